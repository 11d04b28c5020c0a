#pragma once
// Small shared helpers: number texts for the HUD, proper-case names, position arrays.
#include <climits>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"

namespace Extensions {

// a + b added wide, kept within int: a counter at the largest int stays there instead of wrapping.
inline int SaturatingAdd(int a, long long b) {
    long long s = static_cast<long long>(a) + b;
    if (s > INT_MAX) return INT_MAX;
    if (s < INT_MIN) return INT_MIN;
    return static_cast<int>(s);
}

// Below 10000 the plain integer; below a million "12.3k"; above "2.5m". Independent of the
// machine's locale; a midpoint rounds away from zero.
std::string FormatNumber(int num);
// First letter upper case, the rest lower case ("RARE" -> "Rare"); empty stays empty.
std::string ConvertToProperCase(const std::string& word);
std::vector<engine::Vector3> ToPositionArray(const std::vector<engine::Transform*>& list);
std::vector<engine::Vector3> ToPositionArray(const std::vector<engine::Ref<engine::Transform>>& list);
// Removes every point that has another point in the same vertical column below it.
void Sorts(std::vector<engine::Vector3>& list);
// Deactivates the object after `seconds` of game time, through the shared timer.
void Deactive(engine::GameObject* obj, float seconds);

template <typename T>
void Shuffle(std::vector<T>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        size_t j = static_cast<size_t>(engine::Random::Range(static_cast<int>(i), static_cast<int>(list.size())));
        std::swap(list[i], list[j]);
    }
}

}  // namespace Extensions
