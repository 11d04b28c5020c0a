/*
 * Holds the name-to-type registry and the lookups that content loading needs, along with its error
 * text. Types enter the registry as pointers and are found again by exact name. LoadContext
 * collects the place being read and keeps the first failure.
 */
#include "engine/core/Reflection.h"

#include <cxxabi.h>

#include <map>

#include "engine/core/Log.h"

namespace engine {

// Returns false so that a reader can fail and return in one statement. Later errors are ignored,
// as they may only follow from the first.
bool LoadContext::Fail(const std::string& msg) {
    if (error.empty()) error = Where() + ": " + msg;
    return false;
}

std::string LoadContext::Where() const {
    std::string w = file.empty() ? std::string("<memory>") : file;
    if (!object.empty()) w += ", object '" + object + "'";
    if (!component.empty()) w += ", component '" + component + "'";
    if (!field.empty()) w += ", field '" + field + "'";
    return w;
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

namespace {
std::map<std::string, const TypeInfo*, std::less<>>& Names() {
    // Built on first use, because TY_REGISTER calls Register while statics are still being
    // initialised, in no fixed order between source files.
    static std::map<std::string, const TypeInfo*, std::less<>> m;
    return m;
}
}  // namespace

// Keeps the address, so the TypeInfo must outlive the registry. Registering the same one again is
// harmless; a different one under a taken name is refused and the first stays.
bool TypeRegistry::Register(const TypeInfo& t) {
    auto& m = Names();
    auto it = m.find(t.name);
    if (it != m.end() && it->second != &t) {
        Log::Error("TypeRegistry: two types named '{}'", t.name);
        return false;
    }
    m[t.name] = &t;
    return true;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& m = Names();
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> v;
    for (auto& [k, t] : Names()) v.push_back(t);
    return v;
}

namespace detail {
int NextTypeId() {
    static int next = 0;
    return next++;
}
}  // namespace detail

std::string DemangledName(const std::type_info& ti) {
    int status = 0;
    char* d = abi::__cxa_demangle(ti.name(), nullptr, nullptr, &status);
    std::string s = (status == 0 && d) ? d : ti.name();
    // __cxa_demangle allocates its result with malloc, so it is released with free, which also
    // accepts null.
    std::free(d);
    // "a::b::C" -> "a.b.C"; the engine's own namespace is dropped.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += s[i];
        }
    }
    // "engine::ui::Button" ends up as "ui.Button".
    if (out.rfind("engine.", 0) == 0) out = out.substr(7);
    if (out.rfind("game.", 0) == 0) out = out.substr(5);
    return out;
}

}  // namespace engine
