/*
 * Draws all numbers from one shared generator, so every draw moves the same sequence on and
 * reseeding restarts it for all callers.
 */
#include "engine/core/Random.h"

namespace engine {
namespace {
struct RandomState {
    uint64_t seed = 12345;
    std::mt19937_64 gen{12345};
};
RandomState& S() {
    static RandomState s;
    return s;
}
}  // namespace

void Random::Seed(uint64_t seed) {
    S().seed = seed;
    S().gen.seed(seed);
}
uint64_t Random::CurrentSeed() { return S().seed; }

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range returns without using up a draw.
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(S().gen);
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // Draw in [0,1] inclusive so the maximum can come out, as the game expects.
    uint64_t r = S().gen() >> 11;  // 53 bits
    double t = static_cast<double>(r) / static_cast<double>((uint64_t{1} << 53) - 1);
    return static_cast<float>(minInclusive + (maxInclusive - minInclusive) * t);
}

float Random::Value() { return Range(0.0f, 1.0f); }
std::mt19937_64& Random::Engine() { return S().gen; }

}  // namespace engine
