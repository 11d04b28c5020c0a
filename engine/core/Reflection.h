#pragma once
// Type information for components and value records: a name, an execution order, the
// editor fields (declared once next to the class) and methods callable by name.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class GameObject;
class Component;
using Json = nlohmann::json;

// Where a field is read from, for error messages, and how references resolve.
struct LoadContext {
    std::string file, object, component, field;
    std::string error;  // first error; a load stops at it
    std::function<GameObject*(const std::string& path)> resolve;
    // Run after every object of the file exists (references), before anything wakes.
    std::vector<std::function<bool()>> fixups;

    bool Fail(const std::string& msg);
    bool Failed() const { return !error.empty(); }
    std::string Where() const;
};

struct WriteContext {
    std::function<std::string(const GameObject*)> pathOf;
};

struct FieldInfo {
    std::string name;
    std::function<bool(void* obj, const Json& j, LoadContext& ctx)> read;
    std::function<Json(const void* obj, WriteContext& ctx)> write;
};

struct MethodInfo {
    std::string name;
    std::string key;  // bytes of the member pointer, to match Invoke(&T::M) with Invoke("M")
    std::function<void(Component*)> call;
};

namespace detail {
template <typename M>
std::string MemberKey(M m) {
    std::string key = "#";
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&m);
    static const char* hex = "0123456789abcdef";
    for (size_t i = 0; i < sizeof(m); ++i) {
        key += hex[p[i] >> 4];
        key += hex[p[i] & 15];
    }
    return key;
}
}  // namespace detail

struct TypeInfo {
    std::string name;
    // Small and dense, in the order types are first used: indexes per-type tables.
    int id = -1;
    int executionOrder = 0;
    bool isComponent = false;
    bool hasFixedUpdate = false, hasUpdate = false, hasLateUpdate = false, hasPause = false;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // Components only: adds a default instance to an object.
    Component* (*add)(GameObject&) = nullptr;

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
};

// Name -> type, for content files.
class TypeRegistry {
public:
    static bool Register(const TypeInfo& t);
    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();
};

std::string DemangledName(const std::type_info& ti);

// Per-type codec: Read(T&, json, ctx) -> bool and Write(const T&, ctx) -> json.
template <typename T, typename Enable = void>
struct FieldCodec;

template <typename T>
concept HasDescribe = requires { &T::Describe; };

template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <typename F, typename C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Field(const char* name, F C::*member) {
        FieldInfo fi;
        fi.name = name;
        fi.read = [member](void* obj, const Json& j, LoadContext& ctx) {
            return FieldCodec<F>::Read(static_cast<T*>(obj)->*member, j, ctx);
        };
        fi.write = [member](const void* obj, WriteContext& ctx) {
            return FieldCodec<F>::Write(static_cast<const T*>(obj)->*member, ctx);
        };
        // A derived class may redeclare a base field: the last declaration wins.
        for (auto& f : info_.fields)
            if (f.name == fi.name) {
                f = std::move(fi);
                return *this;
            }
        info_.fields.push_back(std::move(fi));
        return *this;
    }

    // A number field that must be above `floor`: a length or speed of 0 would stall play.
    template <typename F, typename C>
        requires std::is_base_of_v<C, T> && std::is_arithmetic_v<F>
    TypeBuilder& FieldAbove(const char* name, F C::*member, F floor) {
        Field(name, member);
        FieldInfo& fi = *FindOwn(name);
        fi.read = [read = std::move(fi.read), member, floor](void* obj, const Json& j, LoadContext& ctx) {
            if (!read(obj, j, ctx)) return false;
            if (static_cast<T*>(obj)->*member > floor) return true;
            return ctx.Fail("must be above " + Json(floor).dump() + ", got " + j.dump());
        };
        return *this;
    }

    template <typename C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Method(const char* name, void (C::*m)()) {
        MethodInfo mi;
        mi.name = name;
        mi.key = detail::MemberKey(m);
        mi.call = [m](Component* c) { (static_cast<T*>(c)->*m)(); };
        info_.methods.push_back(std::move(mi));
        return *this;
    }

    TypeBuilder& Order(int order) {
        info_.executionOrder = order;
        return *this;
    }

private:
    FieldInfo* FindOwn(const char* name) {
        for (auto& f : info_.fields)
            if (f.name == name) return &f;
        return nullptr;
    }

    TypeInfo& info_;
};

namespace detail {
int NextTypeId();
Component* AddComponentRaw(GameObject& go, std::unique_ptr<Component> c, const TypeInfo* type);

template <typename T>
TypeInfo* BuildTypeInfo();
}  // namespace detail

// The one TypeInfo of T, built on first use.
template <typename T>
const TypeInfo& TypeOf() {
    static TypeInfo* info = detail::BuildTypeInfo<T>();
    return *info;
}

// Registers T under its name for content files. Use once per type, in its .cpp.
#define TY_CONCAT_INNER(a, b) a##b
#define TY_CONCAT(a, b) TY_CONCAT_INNER(a, b)
#define TY_REGISTER(...) \
    static const bool TY_CONCAT(ty_registered_, __COUNTER__) = ::engine::TypeRegistry::Register(::engine::TypeOf<__VA_ARGS__>())

}  // namespace engine
