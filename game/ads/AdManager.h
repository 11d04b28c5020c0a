#pragma once
// The one ad manager: every rewarded video's outcome is broadcast to all listeners, each of
// which filters by placement (and by its own offer id in the payload).
//
// For now this is the broadcast side only; showing videos comes with the ad layer itself.
#include <any>
#include <optional>
#include <vector>

#include "game/ads/AdType.h"
#include "game/foundation/Singleton.h"

namespace Monetization {

// A request's payload, handed back unchanged with its outcome. Listeners read it with the
// checked accessors below, never by assuming a type or a length.
using AdValues = std::vector<std::any>;

// The value at `index` when it holds a T, else null.
template <typename T>
const T* AdValue(const AdValues& values, size_t index) {
    return index < values.size() ? std::any_cast<T>(&values[index]) : nullptr;
}
// A number at `index` (int, float or double), else none.
std::optional<double> AdNumber(const AdValues& values, size_t index);

class AdManager : public Singleton<AdManager> {
public:
    engine::Event<AdType, const AdValues&> OnRewarded;
    engine::Event<AdType, const AdValues&> OnFailed;
    // A timed ad boost ended.
    engine::Event<AdType, const AdValues&> OnReset;

    static void Describe(engine::TypeBuilder<AdManager>&) {}
};

}  // namespace Monetization
