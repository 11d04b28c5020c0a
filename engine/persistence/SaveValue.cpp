// Writing entries as text; SaveValueReader.cpp reads them back.
#include "engine/persistence/SaveValue.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <iterator>
#include <utility>

namespace engine {
namespace {

// Indexed by the variant's index, so the order has to match the alternatives of SaveValue. The
// size comes from the variant: a surplus name does not compile, but a missing one would leave an
// empty name at the end.
constexpr std::array<std::string_view, std::variant_size_v<SaveValue>> kTypeNames = {
    "int",     "int64",   "float",    "double", "bool",     "string", "vec3",   "int[]",
    "int64[]", "float[]", "double[]", "bool[]", "string[]", "vec3[]", "records"};

// Takes unsigned char so that bytes from 0x80 up, the parts of multi-byte UTF-8 characters,
// compare as large numbers and pass through unescaped.
constexpr bool NeedsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

void AppendString(std::string& out, std::string_view s) {
    out += '"';
    // Most keys and texts have nothing to escape: copy them in one go.
    if (std::none_of(s.begin(), s.end(), [](char c) { return NeedsEscape(static_cast<unsigned char>(c)); })) {
        out.append(s);
        out += '"';
        return;
    }
    // Start of the run not yet copied. For a"b the quote at index 1 copies a, moves this to 2 and
    // adds the escape; the append after the loop copies b.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (!NeedsEscape(c)) continue;
        out.append(s.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
                break;
        }
    }
    out.append(s.substr(plain));
    out += '"';
}

// JSON has no NaN or infinity; they travel as strings.
bool AppendNonFinite(std::string& out, double d) {
    if (std::isnan(d))
        out += "\"nan\"";
    else if (std::isinf(d))
        out += d > 0 ? "\"inf\"" : "\"-inf\"";
    else
        return false;
    return true;
}

// Keeps a fraction or exponent so the reader sees a float, and -0.0 keeps its sign.
void AppendNumberText(std::string& out, const char* begin, const char* end) {
    out.append(begin, end);
    // The shortest text of a whole number has no fraction: 3 becomes 3.0, while 2.5 and 1e+20 stay
    // as they are.
    for (const char* p = begin; p != end; ++p)
        if (*p == '.' || *p == 'e') return;
    out += ".0";
}

void AppendFloat(std::string& out, float f) {
    if (AppendNonFinite(out, f)) return;
    char buf[48];
    char* end = fmt::format_to(buf, "{}", f);
    // The reader parses a double and narrows it. For a few floats (7.038531e-26) the shortest
    // float text narrows to a neighbour that way; those get the exact double text instead.
    double d = 0;
    float back = 0;
    // Runs the reader's own steps on the text just made. Bits are compared rather than values, so
    // a lost sign of zero would count as a difference.
    std::from_chars(buf, end, d);
    if (!NarrowToFloat(d, back) || std::bit_cast<uint32_t>(back) != std::bit_cast<uint32_t>(f)) {
        end = fmt::format_to(buf, "{}", static_cast<double>(f));
    }
    AppendNumberText(out, buf, end);
}

void AppendDouble(std::string& out, double d) {
    if (AppendNonFinite(out, d)) return;
    char buf[48];
    char* end = fmt::format_to(buf, "{}", d);
    AppendNumberText(out, buf, end);
}

void AppendValue(std::string& out, int v) { fmt::format_to(std::back_inserter(out), "{}", v); }
void AppendValue(std::string& out, int64_t v) { fmt::format_to(std::back_inserter(out), "{}", v); }
void AppendValue(std::string& out, float v) { AppendFloat(out, v); }
void AppendValue(std::string& out, double v) { AppendDouble(out, v); }
void AppendValue(std::string& out, bool v) { out += v ? "true" : "false"; }
void AppendValue(std::string& out, const std::string& v) { AppendString(out, v); }

void AppendValue(std::string& out, const glm::vec3& v) {
    out += '[';
    AppendFloat(out, v.x);
    out += ", ";
    AppendFloat(out, v.y);
    out += ", ";
    AppendFloat(out, v.z);
    out += ']';
}

void AppendValue(std::string& out, const SavedRecordList& list) {
    out += '[';
    for (std::size_t i = 0; i < list.records.size(); ++i) {
        const SavedRecord& r = list.records[i];
        if (i) out += ", ";
        out += '{';
        // extra is already JSON, so it goes in raw and has to be valid by itself; quoting it would
        // turn it into a string. When it is empty the whole field is left out, since a name
        // without a value would break the JSON.
        if (!r.extra.empty()) {
            out += "\"extra\": ";
            out += r.extra;
            out += ", ";
        }
        out += "\"id\": ";
        AppendString(out, r.id);
        out += ", \"kind\": ";
        AppendString(out, r.kind);
        out += '}';
    }
    out += ']';
}

// Overloads for built-in element types have to be declared above this template: lookup at
// instantiation would not find later ones in this namespace.
template <class T>
void AppendValue(std::string& out, const std::vector<T>& items) {
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        // vector<bool> may hand out a proxy instead of a bool; the cast makes the bool overload an
        // exact match.
        if constexpr (std::is_same_v<T, bool>)
            AppendValue(out, static_cast<bool>(items[i]));
        else
            AppendValue(out, items[i]);
    }
    out += ']';
}

// Length of the UTF-8 sequence starting at s[i], or 0 if it is not well formed.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 are left out because they could only start overlong forms; the raised lower bounds
    // for E0 and F0 refuse the longer ones.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c == 0xE0)
        n = 3, lo = 0xA0;
    else if (c == 0xED)
        n = 3, hi = 0x9F;  // no surrogates
    else if (c >= 0xE1 && c <= 0xEF)
        n = 3;
    else if (c == 0xF0)
        n = 4, lo = 0x90;
    else if (c == 0xF4)
        n = 4, hi = 0x8F;  // nothing past U+10FFFF
    else if (c >= 0xF1 && c <= 0xF3)
        n = 4;
    else
        return 0;
    // The length test comes first: n is at least 2 here, so once it passes the reads below stay
    // inside s. The caller keeps i below s.size().
    if (i + n > s.size() || at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

}  // namespace

// The shortest text of FLT_MAX, 3.4028235e+38, parses to a double slightly above FLT_MAX. It lies
// below the halfway point, so the result is set to FLT_MAX without a cast, while 3.5e38 is
// refused. NaN and infinities pass. On false, out is left unchanged.
bool NarrowToFloat(double d, float& out) {
    constexpr double kMax = std::numeric_limits<float>::max();
    constexpr double kOverflow = 3.4028235677973366e38;  // halfway between FLT_MAX and 2^128
    if (std::isnan(d) || std::isinf(d) || std::fabs(d) <= kMax) {
        out = static_cast<float>(d);
        return true;
    }
    if (std::fabs(d) >= kOverflow) return false;
    out = d < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    return true;
}

std::string_view SaveValueTypeName(std::size_t index) {
    return index < kTypeNames.size() ? kTypeNames[index] : std::string_view("unknown");
}

std::string EncodeEntries(const SaveEntries& entries) {
    std::string out;
    EncodeEntriesInto(entries, out);
    return out;
}

void EncodeEntriesInto(const SaveEntries& entries, std::string& out) {
    out.clear();
    out.reserve(64 + entries.size() * 48);
    out += "{\n";
    std::size_t left = entries.size();
    // A key hp holding the int 5 comes out as "hp": ["int", 5] on its own line. An empty map gives
    // just the two braces.
    for (const auto& [key, value] : entries) {
        AppendString(out, key);
        out += ": [\"";
        out += SaveValueTypeName(value);
        out += "\", ";
        std::visit([&out](const auto& v) { AppendValue(out, v); }, value);
        // left reaches 0 at the last entry, which gets no comma because JSON allows none before
        // the closing brace.
        out += --left ? "],\n" : "]\n";
    }
    out += "}\n";
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8SequenceLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string ToValidUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8SequenceLength(s, i);
        // Skips a single byte, so a valid character right after a broken one survives: E2 82 41
        // gives two replacement characters and then A.
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace engine
