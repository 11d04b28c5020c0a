#pragma once
// The typed values a save holds and their text form. The type travels with each value,
// so reading a key as another type is caught instead of silently converted.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

// A record of a list, kept as data so the cache never shares objects with the game.
struct SavedRecord {
    std::string kind;
    std::string id;
    std::string extra;  // compact JSON written by SaveRecord::WriteExtra; empty when none

    bool operator==(const SavedRecord&) const = default;
};

struct SavedRecordList {
    std::vector<SavedRecord> records;

    bool operator==(const SavedRecordList&) const = default;
};

// Order matters: SaveValueTypeName and the file's type names follow it. Append only.
using SaveValue =
    std::variant<int, int64_t, float, double, bool, std::string, glm::vec3,  //
                 std::vector<int>, std::vector<int64_t>, std::vector<float>, std::vector<double>,
                 std::vector<bool>, std::vector<std::string>, std::vector<glm::vec3>, SavedRecordList>;

using SaveEntries = std::map<std::string, SaveValue, std::less<>>;

namespace detail {
template <class T, class... Ts>
constexpr std::size_t IndexIn(const std::variant<Ts...>*) {
    constexpr bool same[] = {std::is_same_v<T, Ts>...};
    for (std::size_t i = 0; i < sizeof...(Ts); ++i)
        if (same[i]) return i;
    return sizeof...(Ts);
}
}  // namespace detail

template <class T>
inline constexpr std::size_t kSaveValueIndex = detail::IndexIn<T>(static_cast<const SaveValue*>(nullptr));

// What game code may Save/Load directly (record lists go through their own calls).
template <class T>
inline constexpr bool kIsSaveValueType =
    kSaveValueIndex<T> < std::variant_size_v<SaveValue> && !std::is_same_v<T, SavedRecordList>;

// Enums are kept as their integer: int when every value fits, otherwise int64_t.
template <class E>
using SaveEnumStorage = std::conditional_t<(std::numeric_limits<std::underlying_type_t<E>>::digits <= 31 &&
                                            sizeof(std::underlying_type_t<E>) <= sizeof(int)),
                                           int, int64_t>;

// "int", "int64", "float", ... "vec3[]", "records": used in files and messages.
std::string_view SaveValueTypeName(std::size_t index);
inline std::string_view SaveValueTypeName(const SaveValue& v) { return SaveValueTypeName(v.index()); }

// One entry per line, sorted by key, numbers in their shortest exact form:
// the same entries always give the same bytes.
std::string EncodeEntries(const SaveEntries& entries);
// The same into `out` (replaced), so a writer can keep one buffer between saves.
void EncodeEntriesInto(const SaveEntries& entries, std::string& out);

// Parses untrusted text into `out` (cleared first); false with a reason on anything unexpected.
bool DecodeEntries(std::string_view payload, SaveEntries& out, std::string& error);

// Narrows a double read from a file; false when it is beyond float range (the cast would be
// undefined). Values that round to FLT_MAX are fine.
bool NarrowToFloat(double d, float& out);

// The file is JSON, which only holds UTF-8 text.
bool IsValidUtf8(std::string_view s);
// Replaces each byte outside a well-formed UTF-8 sequence with U+FFFD.
std::string ToValidUtf8(std::string_view s);

}  // namespace engine
