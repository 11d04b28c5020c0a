/*
 * Turns JSON values into C++ field values and back through specialisations of FieldCodec, one for
 * each kind of field type. Read checks the JSON's shape and range before converting, and reports a
 * bad value through ctx.Fail, whose result it returns; Write builds the JSON form. Lists, arrays
 * and records hand their elements or fields on to other codecs, so a nested value is handled by
 * recursion with the same context. Object references can't be settled while reading, so their
 * codec queues closures in ctx.fixups that fill the fields in afterwards. Those closures hold raw
 * pointers to the field and the context, so neither may move or die before the fixups have run.
 */
#pragma once
// How editor field values are read from and written to content files.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"

namespace engine {

// Enum names for content files: specialise with TY_ENUM. Values may be given by name or number.
template <typename E>
struct EnumTraits {
    // Lets the enum helpers below compile for an enum without a name table: they test this flag
    // with if constexpr and never touch Names(), which exists only in a TY_ENUM specialisation.
    static constexpr bool kDefined = false;
};

// Takes the enum and then {value, "name"} pairs. Use it at global scope with E fully qualified,
// before anything asks for EnumTraits<E>, since a specialisation must precede its first use. The
// table is built on the first call to Names().
#define TY_ENUM(E, ...)                                                       \
    template <>                                                               \
    struct engine::EnumTraits<E> {                                            \
        static constexpr bool kDefined = true;                                \
        static const std::vector<std::pair<E, const char*>>& Names() {        \
            static const std::vector<std::pair<E, const char*>> n{__VA_ARGS__}; \
            return n;                                                         \
        }                                                                     \
    }

template <typename E>
const char* EnumName(E v) {
    // Searches in table order, so if two entries share a value, the one listed first supplies the
    // name.
    if constexpr (EnumTraits<E>::kDefined) {
        for (auto& [val, name] : EnumTraits<E>::Names())
            if (val == v) return name;
    }
    // Empty, not null, both for an enum without a table and for a value its table lacks. The enum
    // codec dereferences the result to tell the two outcomes apart from a real name.
    return "";
}

template <typename E>
bool EnumFromName(std::string_view n, E& out) {
    // The match is exact, including case. On false, out keeps its old value.
    if constexpr (EnumTraits<E>::kDefined) {
        for (auto& [val, name] : EnumTraits<E>::Names())
            if (n == name) {
                out = val;
                return true;
            }
    }
    return false;
}

template <>
struct FieldCodec<bool> {
    static bool Read(bool& v, const Json& j, LoadContext& ctx) {
        // Strict on purpose of type: 0, 1 and "true" are all refused, only a JSON boolean passes.
        if (!j.is_boolean()) return ctx.Fail("expected true or false, got " + j.dump());
        v = j.get<bool>();
        return true;
    }
    static Json Write(const bool& v, WriteContext&) { return v; }
};

namespace detail {
// A number that is a whole value within T's range; false with the reason otherwise.
template <typename T>
bool ReadWhole(T& v, const Json& j, std::string& why) {
    // The limits of T drive every branch below. For uint8_t, 300 fails with "300 is out of range
    // (0 to 255)", and v is written only on success.
    constexpr auto lo = std::numeric_limits<T>::min();
    constexpr auto hi = std::numeric_limits<T>::max();
    auto range = [&] {
        why = j.dump() + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")";
        return false;
    };
    // Must come before the is_number_integer branch, which is also true for unsigned values: a
    // number above the int64_t maximum would be mangled by get<std::int64_t>.
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) return range();
        v = static_cast<T>(u);
        return true;
    }
    // Only negative or signed-stored numbers get here. std::cmp_less and std::cmp_greater compare
    // by mathematical value; with a plain <, -1 against a uint64_t limit of 0 would be converted
    // to a huge positive number and pass as not too small.
    if (j.is_number_integer()) {
        auto i = j.get<std::int64_t>();
        if (std::cmp_less(i, lo) || std::cmp_greater(i, hi)) return range();
        v = static_cast<T>(i);
        return true;
    }
    // Accepts 3.0 as 3 but refuses 3.5. The maximum of a 64-bit type rounds up when turned into a
    // double, so the separate 2^63 bound is what keeps the cast to int64_t defined; floats of that
    // magnitude are refused for every T.
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (!std::isfinite(d) || d != std::floor(d)) {
            why = "expected a whole number, got " + j.dump();
            return false;
        }
        // Compared as doubles: both limits of every integer type of 32 bits or less are exact.
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi) || std::fabs(d) >= 0x1p63) return range();
        v = static_cast<T>(d);
        return true;
    }
    why = "expected a whole number, got " + j.dump();
    return false;
}
}  // namespace detail

// One codec for the integer types other than bool. ReadWhole only supplies the reason; the field
// context is added by going through ctx.Fail.
template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(T& v, const Json& j, LoadContext& ctx) {
        std::string why;
        return detail::ReadWhole(v, j, why) || ctx.Fail(why);
    }
    static Json Write(const T& v, WriteContext&) { return v; }
};

// Finite and within T's range: a larger value would turn into infinity.
template <typename T>
bool FitsFloat(double d) {
    // NaN also yields false, because comparisons with it do. For float, 1e39 is refused as its
    // limit is about 3.4e38, while the same number fits a double.
    return std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max());
}

// Whole JSON numbers are welcome too, so 5 reads as 5.0. The range is tested on the double, before
// narrowing to T.
template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Read(T& v, const Json& j, LoadContext& ctx) {
        if (!j.is_number()) return ctx.Fail("expected a number, got " + j.dump());
        if (!FitsFloat<T>(j.get<double>())) return ctx.Fail(j.dump() + " is out of range for a number here");
        v = j.get<T>();
        return true;
    }
    static Json Write(const T& v, WriteContext&) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(std::string& v, const Json& j, LoadContext& ctx) {
        if (!j.is_string()) return ctx.Fail("expected a string, got " + j.dump());
        v = j.get<std::string>();
        return true;
    }
    static Json Write(const std::string& v, WriteContext&) { return v; }
};

namespace detail {
// Fills out from the front as it checks, so a bad third number leaves the first two already
// overwritten. Callers that must keep the old value on failure read into a local array first. The
// length must be exactly N.
template <int N>
bool ReadFloats(float* out, const Json& j, LoadContext& ctx) {
    if (!j.is_array() || j.size() != N) return ctx.Fail("expected an array of " + std::to_string(N) + " numbers, got " + j.dump());
    for (int i = 0; i < N; ++i) {
        const Json& n = j[static_cast<size_t>(i)];
        if (!n.is_number()) return ctx.Fail("expected numbers, got " + j.dump());
        if (!FitsFloat<float>(n.get<double>())) return ctx.Fail(n.dump() + " is out of range for a number here");
        out[i] = j[static_cast<size_t>(i)].get<float>();
    }
    return true;
}
}  // namespace detail

// The vector codecs pass the address of x and let ReadFloats write on from there, which relies on
// the components being adjacent floats in x, y, z, w order.
template <>
struct FieldCodec<Vector2> {
    static bool Read(Vector2& v, const Json& j, LoadContext& ctx) { return detail::ReadFloats<2>(&v.x, j, ctx); }
    static Json Write(const Vector2& v, WriteContext&) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vector3> {
    static bool Read(Vector3& v, const Json& j, LoadContext& ctx) { return detail::ReadFloats<3>(&v.x, j, ctx); }
    static Json Write(const Vector3& v, WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Vector4> {
    static bool Read(Vector4& v, const Json& j, LoadContext& ctx) { return detail::ReadFloats<4>(&v.x, j, ctx); }
    static Json Write(const Vector4& v, WriteContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Quaternions are written as Euler degrees; four numbers are read as x, y, z, w.
template <>
struct FieldCodec<Quaternion> {
    static bool Read(Quaternion& q, const Json& j, LoadContext& ctx) {
        if (j.is_array() && j.size() == 4) {
            float f[4];
            if (!detail::ReadFloats<4>(f, j, ctx)) return false;
            // The constructor takes w first while the file has it last, hence f[3] in front.
            // Normalising makes hand-typed numbers a unit rotation: [0, 0, 0, 2] becomes w = 1
            // with x, y and z zero.
            q = glm::normalize(Quaternion(f[3], f[0], f[1], f[2]));
            return true;
        }
        // Whatever is not a four-element array ends up here, so a wrong shape is reported as
        // needing 3 numbers.
        Vector3 e;
        if (!detail::ReadFloats<3>(&e.x, j, ctx)) return false;
        q = math::Euler(e);
        return true;
    }
    static Json Write(const Quaternion& q, WriteContext&) {
        Vector3 e = math::ToEuler(q);
        return Json::array({e.x, e.y, e.z});
    }
};

bool ParseColor(const std::string& s, Color& out);
std::string ColorToHex(const Color& c);

template <>
struct FieldCodec<Color> {
    // Three forms are taken: hex text, three numbers with alpha set to 1, or four numbers. [1,
    // 0.5, 0] becomes (1, 0.5, 0, 1). Array components are not clamped here, and c changes only
    // once the whole array has been read.
    static bool Read(Color& c, const Json& j, LoadContext& ctx) {
        if (j.is_string()) {
            if (!ParseColor(j.get<std::string>(), c)) return ctx.Fail("bad colour " + j.dump() + " (use \"#RRGGBB\" or \"#RRGGBBAA\")");
            return true;
        }
        if (j.is_array() && j.size() == 3) {
            float f[3];
            if (!detail::ReadFloats<3>(f, j, ctx)) return false;
            c = Color(f[0], f[1], f[2], 1);
            return true;
        }
        float f[4];
        if (!detail::ReadFloats<4>(f, j, ctx)) return false;
        c = Color(f[0], f[1], f[2], f[3]);
        return true;
    }
    static Json Write(const Color& c, WriteContext&) { return ColorToHex(c); }
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    // Numbers are checked against the underlying type before the cast, so 300 for a uint8_t enum
    // fails instead of wrapping to 44. An enum without a name table takes any number that fits but
    // no strings.
    static bool Read(E& v, const Json& j, LoadContext& ctx) {
        if (j.is_number()) {
            std::underlying_type_t<E> raw{};
            std::string why;
            if (!detail::ReadWhole(raw, j, why)) return ctx.Fail(why);
            v = static_cast<E>(raw);
            // A named enum takes only its named values; another number would index past its tables.
            if (EnumTraits<E>::kDefined && !*EnumName(v)) return ctx.Fail("unknown value " + j.dump());
            return true;
        }
        if (j.is_string()) {
            if (EnumFromName<E>(j.get<std::string>(), v)) return true;
            return ctx.Fail("unknown value " + j.dump());
        }
        return ctx.Fail("expected a name or a number, got " + j.dump());
    }
    static Json Write(const E& v, WriteContext&) {
        const char* n = EnumName(v);
        // A value without a name goes out as its number instead.
        if (n && *n) return n;
        return static_cast<long long>(v);
    }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
    static bool Read(std::vector<T>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) return ctx.Fail("expected a list, got " + j.dump().substr(0, 80));
        // Size first: reference fixups keep pointers into the elements.
        v.clear();
        // Clearing first makes each element freshly built, so nothing from the old list shows
        // through. The list must not grow or shrink after this until the fixups have run, as that
        // could move the elements.
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            // Extends the field name for error messages: element 2 of "points" is read as
            // "points[2]", and nesting gives forms like "rows[1][0]". The name is put back before
            // the result is tested, so a failure restores it too.
            std::string saved = ctx.field;
            ctx.field = saved + "[" + std::to_string(i) + "]";
            bool ok = FieldCodec<T>::Read(v[i], j[i], ctx);
            ctx.field = saved;
            if (!ok) return false;
        }
        return true;
    }
    static Json Write(const std::vector<T>& v, WriteContext& ctx) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(FieldCodec<T>::Write(e, ctx));
        return a;
    }
};

template <typename T, size_t N>
struct FieldCodec<std::array<T, N>> {
    // The length must match exactly; there is no padding or cutting. Elements sit inside the array
    // itself, so pointers kept by fixups stay good as long as the owning object stays put.
    static bool Read(std::array<T, N>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array() || j.size() != N) return ctx.Fail("expected a list of " + std::to_string(N));
        for (size_t i = 0; i < N; ++i)
            if (!FieldCodec<T>::Read(v[i], j[i], ctx)) return false;
        return true;
    }
    static Json Write(const std::array<T, N>& v, WriteContext& ctx) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(FieldCodec<T>::Write(e, ctx));
        return a;
    }
};

// Nested value records: a struct with a static Describe(TypeBuilder<T>&).
bool ReadRecordFields(void* obj, const TypeInfo& type, const Json& j, LoadContext& ctx);
// With the type erased to void*, the caller must pass the TypeInfo that belongs to the object;
// nothing here checks that they match.
Json WriteRecordFields(const void* obj, const TypeInfo& type, WriteContext& ctx);

// Components are left out because they belong to a game object and are referred to through Ref,
// not stored as nested values.
template <typename T>
struct FieldCodec<T, std::enable_if_t<HasDescribe<T> && !std::is_base_of_v<Component, T>>> {
    static bool Read(T& v, const Json& j, LoadContext& ctx) { return ReadRecordFields(&v, TypeOf<T>(), j, ctx); }
    static Json Write(const T& v, WriteContext& ctx) { return WriteRecordFields(&v, TypeOf<T>(), ctx); }
};

// A shared record (table rows that several holders keep): read into a fresh object.
template <typename T>
    requires HasDescribe<T>
struct FieldCodec<std::shared_ptr<T>> {
    // Other holders of the old record keep it unchanged, and a failed read leaves v as it was.
    // Moving the pointer doesn't move the record, so fixups aimed at its fields stay valid.
    static bool Read(std::shared_ptr<T>& v, const Json& j, LoadContext& ctx) {
        auto row = std::make_shared<T>();
        if (!ReadRecordFields(row.get(), TypeOf<T>(), j, ctx)) return false;
        v = std::move(row);
        return true;
    }
    static Json Write(const std::shared_ptr<T>& v, WriteContext& ctx) {
        return v ? WriteRecordFields(v.get(), TypeOf<T>(), ctx) : Json();
    }
};

// References: a path from the root of the file ("Yard/Loader"), or "#id" for an object with
// that id. A component reference takes the first component of its type on that object.
template <typename T>
struct FieldCodec<Ref<T>> {
    static bool Read(Ref<T>& ref, const Json& j, LoadContext& ctx) {
        // Cleared up front, so null, an empty path or a later failed fixup leaves no stale target.
        ref.Reset();
        if (j.is_null()) return true;
        if (!j.is_string()) return ctx.Fail("expected an object path, got " + j.dump());
        std::string path = j.get<std::string>();
        if (path.empty()) return true;
        // Taken now and copied into the closure, because ctx will have moved on to other fields by
        // the time the fixup runs.
        std::string where = ctx.Where();
        Ref<T>* slot = &ref;
        LoadContext* c = &ctx;
        // Delayed because the target may be an object that comes later in the same file. A true
        // result from Read therefore means only that the path was well formed, not that it was
        // found.
        ctx.fixups.push_back([slot, path, where, c]() -> bool {
            GameObject* go = c->resolve ? c->resolve(path) : nullptr;
            if (!go) {
                // Only the first error is kept, but each failing fixup still returns false.
                if (c->error.empty()) c->error = where + ": dangling reference '" + path + "'";
                return false;
            }
            if constexpr (std::is_same_v<T, GameObject>) {
                *slot = Ref<T>(go);
            } else if constexpr (std::is_same_v<T, Transform>) {
                *slot = Ref<T>(go->transform());
            } else {
                // Other types are looked up as components on the object that was found, and an
                // object without one is an error, not an empty reference.
                T* comp = go->GetComponent<T>();
                if (!comp) {
                    if (c->error.empty())
                        c->error = where + ": reference '" + path + "' has no " + TypeOf<T>().name;
                    return false;
                }
                *slot = Ref<T>(comp);
            }
            return true;
        });
        return true;
    }
    static Json Write(const Ref<T>& ref, WriteContext& ctx) {
        T* p = ref.Get();
        // An empty reference, or a context that can't name objects, is written as null, which Read
        // takes back as no target.
        if (!p || !ctx.pathOf) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) return ctx.pathOf(p);
        else return ctx.pathOf(p->gameObject());
    }
};

// Resource reference by path (prefab, sprite, sound, material...). Checked to exist on load.
template <>
struct FieldCodec<AssetPath> {
    static bool Read(AssetPath& a, const Json& j, LoadContext& ctx) {
        // Null and the empty string both mean no resource and skip the existence check.
        if (j.is_null()) {
            a.path.clear();
            return true;
        }
        if (!j.is_string()) return ctx.Fail("expected a resource path, got " + j.dump());
        // Stored before the check, so a missing resource fails the read but leaves its path in the
        // field.
        a.path = j.get<std::string>();
        if (!a.path.empty() && !Resources::Exists(a.path)) return ctx.Fail("missing resource '" + a.path + "'");
        return true;
    }
    static Json Write(const AssetPath& a, WriteContext&) { return a.path; }
};

}  // namespace engine
