/*
 * Formats numbers and names, builds and thins position lists, and switches objects off later
 * through the GameManager's timer. Apart from that timer the helpers share no state.
 */
#include "game/foundation/Extensions.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "game/foundation/GameManager.h"

namespace Extensions {
namespace {
// value / unit with one decimal, rounded half away from zero, without a trailing ".0".
std::string Abbreviate(long long num, long long unit, const char* suffix) {
    // Counts in tenths of the unit, with integers only. For 12345 and unit 1000, tenthUnit is 100
    // and (12345 + 50) / 100 = 123, which gives "12.3k"; 20000 gives 200 and "20k".
    long long tenthUnit = unit / 10;
    long long tenths = (num + tenthUnit / 2) / tenthUnit;
    std::string s = std::to_string(tenths / 10);
    if (tenths % 10 != 0) s += "." + std::to_string(tenths % 10);
    return s + suffix;
}
}  // namespace

std::string FormatNumber(int num) {
    if (num >= 1000000) return Abbreviate(num, 1000000, "m");
    if (num >= 10000) return Abbreviate(num, 1000, "k");
    return std::to_string(num);
}

std::string ConvertToProperCase(const std::string& word) {
    if (word.empty()) return word;
    std::string s = word;
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    // The cast matters: tolower is undefined for negative values, which a signed char holds for
    // bytes from 0x80 up.
    for (size_t i = 1; i < s.size(); ++i) s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    return s;
}

std::vector<engine::Vector3> ToPositionArray(const std::vector<engine::Transform*>& list) {
    std::vector<engine::Vector3> out;
    out.reserve(list.size());
    // A null entry becomes the zero vector, so out keeps the same indexes as list.
    for (auto* t : list) out.push_back(t ? t->position() : engine::Vector3(0));
    return out;
}

std::vector<engine::Vector3> ToPositionArray(const std::vector<engine::Ref<engine::Transform>>& list) {
    std::vector<engine::Vector3> out;
    out.reserve(list.size());
    for (auto& t : list) out.push_back(t ? t->position() : engine::Vector3(0));
    return out;
}

void Sorts(std::vector<engine::Vector3>& list) {
    std::set<size_t> drop;
    for (auto& a : list)
        for (auto& b : list)
            if (a.y > b.y && a.x == b.x && a != b) {
                size_t first = static_cast<size_t>(std::find(list.begin(), list.end(), a) - list.begin());
                drop.insert(first);
            }
    // Erasing from the highest index down keeps the remaining indexes valid.
    for (auto it = drop.rbegin(); it != drop.rend(); ++it) list.erase(list.begin() + static_cast<long>(*it));
}

void Deactive(engine::GameObject* obj, float seconds) {
    GameManager* gm = Singleton<GameManager>::Instance();
    if (!gm || !gm->Timer()) {
        engine::Log::Error("Extensions::Deactive: no GameManager timer");
        return;
    }
    engine::Ref<engine::GameObject> target(obj);
    // Runs after this function has returned, so the lambda holds its own Ref and tests it before
    // use.
    gm->Timer()->Add(obj, [target] {
        if (target) target->SetActive(false);
    }, seconds);
}

}  // namespace Extensions
