#include "game/ads/AdManager.h"

TY_REGISTER(Monetization::AdManager);

namespace Monetization {

std::optional<double> AdNumber(const AdValues& values, size_t index) {
    if (const int* i = AdValue<int>(values, index)) return *i;
    if (const float* f = AdValue<float>(values, index)) return *f;
    if (const double* d = AdValue<double>(values, index)) return *d;
    return std::nullopt;
}

}  // namespace Monetization
