#pragma once
// The one seedable random source. Integer ranges exclude the maximum, float ranges include it.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static void Seed(uint64_t seed);
    static uint64_t CurrentSeed();
    // [minInclusive, maxExclusive); returns min when max <= min.
    static int Range(int minInclusive, int maxExclusive);
    // [min, max] inclusive.
    static float Range(float minInclusive, float maxInclusive);
    // [0, 1] inclusive.
    static float Value();
    static std::mt19937_64& Engine();
};

}  // namespace engine
