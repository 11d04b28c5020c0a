/*
 * Turns JSON object trees into live game objects and live objects back into JSON. BuildOne creates
 * an entry's object, applies its fields and descends into its children or its prefab; fixups
 * gathered in the LoadContext run only once the whole tree exists, so they can reach objects that
 * come later in the file. Each file and each prefab instance resolves references in a FileScope of
 * its own. Failures travel up as false, with the context naming the object, component and field.
 * Copying a live object serializes it and sends the result down the same building path.
 */
#include "engine/core/Serialization.h"

#include <cstdio>
#include <map>
#include <set>

namespace engine {
namespace {

// Built on first use and changed by Layers::SetName. Numbers without an entry, such as 3 at the
// start, are valid layers with no name.
std::map<int, std::string>& LayerNames() {
    static std::map<int, std::string> m{{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
    return m;
}

// Keys allowed in an object entry. BuildOne fails on others, so a new key must be added here as
// well as read; whatever SerializeTree writes has to be in this set too.
const std::set<std::string>& ObjectKeys() {
    static const std::set<std::string> k{"name", "id", "tag", "layer", "active", "position", "rotation", "scale",
                                         "rect", "components", "children", "prefab", "overrides", "comment"};
    return k;
}

// Ids and paths of the objects of one file, for references.
struct FileScope {
    // Keys are stored without the leading '#'.
    std::map<std::string, GameObject*> ids;
    // Top-level objects in build order; "." means the first.
    std::vector<GameObject*> roots;
};

// Tries "#id", "@slot:generation" and "." first, then a path that starts with a root's name. With
// roots A and B, "B/Door" picks B and looks for "Door" below it. Returns null when nothing fits.
GameObject* ResolveInScope(const FileScope& scope, const std::string& path) {
    if (path.empty()) return nullptr;
    if (path[0] == '#') {
        auto it = scope.ids.find(path.substr(1));
        return it == scope.ids.end() ? nullptr : it->second;
    }
    if (path[0] == '@') {
        // A live object outside a cloned tree: "@slot:generation".
        unsigned slot = 0, gen = 0;
        // "@12:3" gives slot 12 and generation 3; unless both numbers parse, the reference finds
        // nothing.
        if (std::sscanf(path.c_str() + 1, "%u:%u", &slot, &gen) != 2) return nullptr;
        Object* o = detail::ObjectSlots::Get(slot, gen);
        // The slot may hold some other kind of object, for which the cast gives null.
        return dynamic_cast<GameObject*>(o);
    }
    if (path == ".") return scope.roots.empty() ? nullptr : scope.roots.front();
    auto slash = path.find('/');
    std::string first = path.substr(0, slash);
    // A root with the right name but without the rest of the path doesn't end the search, so a
    // later root of the same name still gets its turn.
    for (GameObject* r : scope.roots)
        if (r->name() == first) {
            if (slash == std::string::npos) return r;
            if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
        }
    // Prefabs: relative to the root.
    if (scope.roots.size() == 1)
        if (Transform* t = scope.roots.front()->transform()->Find(path)) return t->gameObject();
    return nullptr;
}

// Sets only what the entry contains, so an override of a prefab instance leaves the other values
// alone. Success clears the context's component and field; failure leaves them on the faulty key.
bool ReadTransform(GameObject* go, const Json& e, LoadContext& ctx) {
    Transform* t = go->transform();
    ctx.component = "Transform";
    if (e.contains("position")) {
        ctx.field = "position";
        Vector3 p;
        if (!FieldCodec<Vector3>::Read(p, e["position"], ctx)) return false;
        t->SetLocalPosition(p);
    }
    if (e.contains("rotation")) {
        ctx.field = "rotation";
        Quaternion q;
        if (!FieldCodec<Quaternion>::Read(q, e["rotation"], ctx)) return false;
        t->SetLocalRotation(q);
    }
    if (e.contains("scale")) {
        ctx.field = "scale";
        Vector3 s;
        if (e["scale"].is_number()) {
            // Checked as a double before narrowing: 1e300 is a valid double but doesn't fit a
            // float.
            if (!FitsFloat<float>(e["scale"].get<double>())) return ctx.Fail(e["scale"].dump() + " is out of range");
            s = Vector3(e["scale"].get<float>());
        }
        else if (!FieldCodec<Vector3>::Read(s, e["scale"], ctx)) return false;
        t->SetLocalScale(s);
    }
    if (e.contains("rect")) {
        ctx.field = "rect";
        const Json& r = e["rect"];
        if (!r.is_object()) return ctx.Fail("expected an object");
        // Has to come before rect(), whose data the keys below fill in.
        t->MakeRect();
        RectData& d = t->rect();
        static const std::set<std::string> keys{"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta", "anchor"};
        for (auto& [k, v] : r.items()) {
            ctx.field = "rect." + k;
            if (!keys.count(k)) return ctx.Fail("unknown field");
            bool ok = true;
            if (k == "anchorMin") ok = FieldCodec<Vector2>::Read(d.anchorMin, v, ctx);
            else if (k == "anchorMax") ok = FieldCodec<Vector2>::Read(d.anchorMax, v, ctx);
            else if (k == "anchor") {
                // Shorthand for a single anchor point: [0.5, 0.5] sets anchorMin and anchorMax
                // alike.
                ok = FieldCodec<Vector2>::Read(d.anchorMin, v, ctx);
                d.anchorMax = d.anchorMin;
            } else if (k == "pivot") ok = FieldCodec<Vector2>::Read(d.pivot, v, ctx);
            else if (k == "sizeDelta") ok = FieldCodec<Vector2>::Read(d.sizeDelta, v, ctx);
            else if (k == "anchoredPosition") {
                // Two numbers set x and y with z at 0. Any other shape is read as a Vector3, which
                // is what SerializeTree's three numbers need.
                if (v.is_array() && v.size() == 2) {
                    Vector2 a;
                    ok = FieldCodec<Vector2>::Read(a, v, ctx);
                    d.anchoredPosition = Vector3(a, 0);
                } else {
                    ok = FieldCodec<Vector3>::Read(d.anchoredPosition, v, ctx);
                }
            }
            if (!ok) return false;
        }
    }
    ctx.component.clear();
    ctx.field.clear();
    return true;
}

// With mergeIntoExisting, the nth entry of a type changes the object's nth component of that type,
// and entries beyond those add new ones. Given one such component and two entries, the first entry
// changes it and the second adds another. Without merging, each entry adds a component.
bool ApplyComponents(GameObject* go, const Json& list, LoadContext& ctx, bool mergeIntoExisting) {
    if (!list.is_array()) return ctx.Fail("'components' must be a list");
    std::map<const TypeInfo*, int> seen;
    for (auto& cj : list) {
        ctx.field.clear();
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            ctx.component = "?";
            return ctx.Fail("component entry without a \"type\"");
        }
        std::string typeName = cj["type"].get<std::string>();
        ctx.component = typeName;
        const TypeInfo* t = TypeRegistry::Find(typeName);
        if (!t || !t->isComponent) return ctx.Fail("unknown component type");
        Component* c = nullptr;
        if (mergeIntoExisting) {
            int n = seen[t]++;
            int k = 0;
            // The type test comes first, so k counts only components of this type.
            for (auto& existing : go->components())
                if (&existing->Type() == t && k++ == n) {
                    c = existing.get();
                    break;
                }
        }
        if (!c) {
            if (t->name == "Transform") return ctx.Fail("the transform is set by position/rotation/scale");
            c = go->AddComponent(*t);
            if (!c) return ctx.Fail("component can't be created");
        }
        if (!ReadComponentFields(*c, cj, ctx)) return false;
    }
    ctx.component.clear();
    return true;
}

// Declared ahead because BuildOne and BuildChildren call each other.
bool BuildOne(const Json& e, Transform* parent, LoadContext& ctx, std::vector<GameObject*>& built, FileScope& scope,
              int depth, bool top = false);

// Children are built with `top` false: they don't become roots of the scope and are reached by a
// path through their parent, or by id.
bool BuildChildren(const Json& e, GameObject* go, LoadContext& ctx, std::vector<GameObject*>& built, FileScope& scope,
                   int depth) {
    if (!e.contains("children")) return true;
    const Json& kids = e["children"];
    if (!kids.is_array()) return ctx.Fail("'children' must be a list");
    for (auto& k : kids)
        if (!BuildOne(k, go->transform(), ctx, built, scope, depth + 1, false)) return false;
    return true;
}

// An instance's overrides of objects inside it, by path from its root: what a map changes in a
// shared part (layout, ids, prices, references to the rest of the scene). Read in the
// instance's file scope, so references may point anywhere in the scene.
bool ApplyOverrides(GameObject* root, const Json& overrides, LoadContext& ctx, std::vector<GameObject*>& built,
                    FileScope& scope, int depth) {
    // Narrower than ObjectKeys: name, id, tag, layer, prefab and overrides are refused here.
    static const std::set<std::string> keys{"active", "position", "rotation", "scale", "rect", "components", "children",
                                            "comment"};
    if (!overrides.is_object()) {
        ctx.field = "overrides";
        return ctx.Fail("'overrides' must map paths inside the instance to changes");
    }
    for (auto& [path, o] : overrides.items()) {
        ctx.object = root->name() + "/" + path;
        ctx.component.clear();
        ctx.field.clear();
        Transform* t = root->transform()->Find(path);
        if (!t) return ctx.Fail("override of a missing object");
        if (!o.is_object()) return ctx.Fail("an override must be an object");
        // All keys of an override are checked before any of its changes is applied.
        for (auto& [k, v] : o.items())
            if (!keys.count(k)) {
                ctx.field = k;
                return ctx.Fail("unknown override key");
            }
        GameObject* go = t->gameObject();
        if (o.contains("active")) {
            if (!o["active"].is_boolean()) {
                ctx.field = "active";
                return ctx.Fail("expected true or false");
            }
            go->SetActive(o["active"].get<bool>());
        }
        if (!ReadTransform(go, o, ctx)) return false;
        if (o.contains("components") && !ApplyComponents(go, o["components"], ctx, true)) return false;
        // Adds to the children the object already has. Their ids go into the instancing file's
        // scope, not the prefab's.
        if (!BuildChildren(o, go, ctx, built, scope, depth)) return false;
    }
    return true;
}

// Builds the prefab in a context and scope of its own, then applies the entry on top. Ids inside
// the prefab stay private to the instance, so two instances of one prefab don't clash; the id on
// the entry itself enters the outer scope.
bool BuildPrefabInstance(const Json& e, Transform* parent, LoadContext& ctx, std::vector<GameObject*>& built,
                         FileScope& scope, int depth, bool top) {
    // The entry's own fields are checked before anything is built from it.
    for (const char* key : {"name", "tag", "id"})
        if (e.contains(key) && !e[key].is_string()) {
            ctx.field = key;
            return ctx.Fail("expected a string, got " + e[key].dump());
        }
    if (e.contains("active") && !e["active"].is_boolean()) {
        ctx.field = "active";
        return ctx.Fail("expected true or false, got " + e["active"].dump());
    }
    std::string path = e["prefab"].get<std::string>();
    std::string err;
    auto prefab = Resources::LoadPrefab(path, &err);
    if (!prefab) return ctx.Fail(err);
    // The prefab's own file scope first; a shared map part may also name what the instancing
    // file built before it (the warehouse a tutorial step points at).
    LoadContext inner;
    inner.file = prefab->file;
    FileScope innerScope;
    // innerScope is captured by reference, which holds because the inner fixups run before this
    // function returns. The prefab's own objects win over outer ones of the same name.
    inner.resolve = [&innerScope, outer = ctx.resolve](const std::string& p) {
        if (GameObject* go = ResolveInScope(innerScope, p)) return go;
        return outer ? outer(p) : nullptr;
    };
    std::vector<GameObject*> innerBuilt;
    // The depth carries over into the prefab, so one that includes itself reaches the limit in
    // BuildOne instead of recursing forever.
    if (!BuildOne(prefab->root, parent, inner, innerBuilt, innerScope, depth + 1, true)) {
        // Objects built before the failure still go to the caller, which needs the full list to
        // discard them.
        built.insert(built.end(), innerBuilt.begin(), innerBuilt.end());
        return ctx.Fail("in prefab '" + path + "': " + inner.error);
    }
    // Runs before the entry renames the root. A reference "Door/Handle" inside the prefab
    // therefore still matches its root "Door", even if this instance is to be called "FrontDoor".
    for (auto& f : inner.fixups)
        if (!f()) {
            built.insert(built.end(), innerBuilt.begin(), innerBuilt.end());
            return ctx.Fail("in prefab '" + path + "': " + inner.error);
        }
    built.insert(built.end(), innerBuilt.begin(), innerBuilt.end());
    if (innerBuilt.empty()) return ctx.Fail("prefab '" + path + "' built nothing");
    // An object is listed before its children, so the first one is the prefab's root, also when
    // that root is itself a prefab instance.
    GameObject* go = innerBuilt.front();
    // Overrides from the instance entry.
    if (e.contains("name")) go->SetName(e["name"].get<std::string>());
    ctx.object = go->name();
    if (e.contains("tag")) go->SetTag(e["tag"].get<std::string>());
    if (e.contains("active")) go->SetActive(e["active"].get<bool>());
    if (!ReadTransform(go, e, ctx)) return false;
    // Merging makes these entries change the prefab's own components rather than add a second set.
    if (e.contains("components") && !ApplyComponents(go, e["components"], ctx, true)) return false;
    if (e.contains("id")) {
        std::string id = e["id"].get<std::string>();
        if (scope.ids.count(id)) return ctx.Fail("duplicate id '" + id + "'");
        scope.ids[id] = go;
    }
    if (top) scope.roots.push_back(go);
    if (e.contains("overrides") && !ApplyOverrides(go, e["overrides"], ctx, built, scope, depth)) return false;
    return BuildChildren(e, go, ctx, built, scope, depth);
}

// Builds one entry and everything below it, parent first, since a child needs its parent's
// transform when it is created. `built` receives the objects in that order, and on failure it
// still holds those made so far.
bool BuildOne(const Json& e, Transform* parent, LoadContext& ctx, std::vector<GameObject*>& built, FileScope& scope,
              int depth, bool top) {
    ctx.component.clear();
    ctx.field.clear();
    // Top-level entries have depth 0, and each level of children or prefabs adds one; 64 is the
    // last depth accepted.
    if (depth > 64) return ctx.Fail("objects nested too deep (a prefab including itself?)");
    if (!e.is_object()) return ctx.Fail("object entry must be a JSON object");
    for (auto& [k, v] : e.items()) {
        if (!ObjectKeys().count(k)) {
            ctx.object = e.contains("name") && e["name"].is_string() ? e["name"].get<std::string>() : "?";
            ctx.field = k;
            return ctx.Fail("unknown object key");
        }
    }
    // A missing key is a success and leaves `out` as it was, so an entry without a name stays
    // "GameObject". The lambda returns false only for a value of the wrong type.
    auto str = [&](const char* key, std::string& out) -> bool {
        if (!e.contains(key)) return true;
        if (!e[key].is_string()) {
            ctx.field = key;
            return ctx.Fail("expected a string");
        }
        out = e[key].get<std::string>();
        return true;
    };
    if (e.contains("prefab")) {
        // A prefab entry's errors name the entry, not the object built before it.
        ctx.object = e.contains("name") && e["name"].is_string() ? e["name"].get<std::string>()
                     : e["prefab"].is_string() ? e["prefab"].get<std::string>()
                                               : std::string("?");
        if (!e["prefab"].is_string()) return ctx.Fail("'prefab' must be a resource path");
        return BuildPrefabInstance(e, parent, ctx, built, scope, depth, top);
    }
    if (e.contains("overrides")) {
        ctx.object = e.value("name", std::string("?"));
        ctx.field = "overrides";
        return ctx.Fail("only a prefab instance has overrides");
    }
    std::string name = "GameObject", tag, id;
    if (!str("name", name) || !str("tag", tag) || !str("id", id)) return false;
    ctx.object = name;
    GameObject* go = Engine::Current().CreateGameObject(name, parent);
    // Listed at once, before anything can fail, so the object isn't lost to the caller's cleanup.
    built.push_back(go);
    if (top) scope.roots.push_back(go);
    if (!tag.empty()) go->SetTag(tag);
    if (!id.empty()) {
        // Ids must be unique within a file, or "#id" would be ambiguous.
        if (scope.ids.count(id)) return ctx.Fail("duplicate id '" + id + "'");
        scope.ids[id] = go;
    }
    if (e.contains("layer")) {
        const Json& l = e["layer"];
        // Stays -1 for a value that is neither an integer nor a string, and an unknown name gives
        // -1 too, so the range test below catches these as well as numbers such as 32.
        int layer = -1;
        if (l.is_number_integer()) layer = l.get<int>();
        else if (l.is_string()) layer = Layers::NameToLayer(l.get<std::string>());
        if (layer < 0 || layer > 31) {
            ctx.field = "layer";
            return ctx.Fail("unknown layer " + l.dump());
        }
        go->SetLayer(layer);
    }
    if (e.contains("active")) {
        if (!e["active"].is_boolean()) {
            ctx.field = "active";
            return ctx.Fail("expected true or false");
        }
        go->SetActive(e["active"].get<bool>());
    }
    if (!ReadTransform(go, e, ctx)) return false;
    // No merging for a new object: two entries of one type make two components.
    if (e.contains("components") && !ApplyComponents(go, e["components"], ctx, false)) return false;
    return BuildChildren(e, go, ctx, built, scope, depth);
}

// Climbs from the target to the root collecting names, then joins them in reverse: a Hand under an
// Arm under the root gives "Arm/Hand", and the root itself gives ".". A target outside the tree
// becomes "@slot:generation", which ResolveInScope turns back into the live object.
std::string PathWithin(const GameObject* root, const GameObject* target) {
    std::vector<std::string> parts;
    for (const Transform* t = target->transform(); t; t = t->parent()) {
        if (t->gameObject() == root) {
            std::string p = ".";
            for (auto it = parts.rbegin(); it != parts.rend(); ++it) p = (p == ".") ? *it : p + "/" + *it;
            return p;
        }
        parts.push_back(t->gameObject()->name());
    }
    return "@" + std::to_string(target->SlotIndex()) + ":" + std::to_string(target->SlotGeneration());
}

// Leaves out values that match a new object's defaults: tag "Untagged", layer 0, active. The
// transform is written in local space, as ReadTransform expects it.
Json SerializeTree(const GameObject* go, const GameObject* root, WriteContext& wctx) {
    Json e;
    e["name"] = go->name();
    if (go->tag() != "Untagged") e["tag"] = go->tag();
    if (go->layer() != 0) e["layer"] = go->layer();
    if (!go->activeSelf()) e["active"] = false;
    const Transform* t = go->transform();
    WriteContext w;
    e["position"] = FieldCodec<Vector3>::Write(t->localPosition(), w);
    e["rotation"] = Json::array({t->localRotation().x, t->localRotation().y, t->localRotation().z, t->localRotation().w});
    e["scale"] = FieldCodec<Vector3>::Write(t->localScale(), w);
    if (t->isRect()) {
        const RectData& d = t->rect();
        e["rect"] = {{"anchorMin", {d.anchorMin.x, d.anchorMin.y}},
                     {"anchorMax", {d.anchorMax.x, d.anchorMax.y}},
                     {"pivot", {d.pivot.x, d.pivot.y}},
                     {"anchoredPosition", {d.anchoredPosition.x, d.anchoredPosition.y, d.anchoredPosition.z}},
                     {"sizeDelta", {d.sizeDelta.x, d.sizeDelta.y}}};
    }
    Json comps = Json::array();
    for (auto& c : go->components()) {
        // The transform was written above under its own keys, and ApplyComponents refuses to add
        // one from the list.
        if (!c->IsAlive() || dynamic_cast<const Transform*>(c.get())) continue;
        // Reading looks the type up by name, so it must be in the registry before a copy is built.
        TypeRegistry::Register(c->Type());
        Json cj = WriteRecordFields(c.get(), c->Type(), wctx);
        // Set after the fields, so the entry's type name replaces a field that is also called
        // "type".
        cj["type"] = c->Type().name;
        if (!c->enabled()) cj["enabled"] = false;
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) e["components"] = std::move(comps);
    Json kids = Json::array();
    for (Transform* ch : t->children()) kids.push_back(SerializeTree(ch->gameObject(), root, wctx));
    if (!kids.empty()) e["children"] = std::move(kids);
    return e;
}

// Builds the whole tree between BeginBuild and EndBuild, then commits it or hands every built
// object to DiscardBuilt and returns null. A null pos or rot keeps the value from the JSON.
GameObject* InstantiateJson(const Json& root, const std::string& file, Transform* parent, const Vector3* pos,
                            const Quaternion* rot) {
    Engine& eng = Engine::Current();
    LoadContext ctx;
    ctx.file = file;
    FileScope scope;
    // Refers to the local scope, so the fixups have to run before this function returns.
    ctx.resolve = [&scope](const std::string& p) { return ResolveInScope(scope, p); };
    std::vector<GameObject*> built;
    eng.BeginBuild();
    bool ok = BuildOne(root, parent, ctx, built, scope, 0, true);
    if (ok)
        for (auto& f : ctx.fixups)
            if (!f()) {
                ok = false;
                break;
            }
    // Reached on success and on failure, so that each BeginBuild gets its EndBuild.
    eng.EndBuild();
    if (!ok || built.empty()) {
        Log::Error("Instantiate failed: {}", ctx.error.empty() ? std::string("nothing built") : ctx.error);
        eng.DiscardBuilt(built);
        return nullptr;
    }
    GameObject* go = built.front();
    // World space, unlike the JSON's local values, and set before the commit so that the objects
    // wake in their final place.
    if (pos) go->transform()->SetPosition(*pos);
    if (rot) go->transform()->SetRotation(*rot);
    const Ref<GameObject> alive(go);  // waking may destroy it at once (outside a frame)
    eng.CommitBuilt(built);
    // A null result can thus also mean that the object was built and then destroyed while waking.
    return alive.Get();
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // The map is ordered by number, so if two layers share a name, the lower one is returned.
    for (auto& [i, n] : LayerNames())
        if (n == name) return i;
    return -1;
}
std::string Layers::LayerToName(int layer) {
    // Uses find rather than operator[], which would add an empty name for an unnamed layer.
    auto it = LayerNames().find(layer);
    return it == LayerNames().end() ? std::string() : it->second;
}
void Layers::SetName(int layer, std::string name) {
    // Numbers outside 0 to 31 are ignored without an error; BuildOne accepts the same range.
    if (layer < 0 || layer > 31) return;
    LayerNames()[layer] = std::move(name);
}

// Reads "#RRGGBB" or "#RRGGBBAA" in either letter case, with alpha at 255 when absent. "#FF8000"
// gives 255, 128, 0, 255, which is about (1, 0.502, 0, 1). `out` is left untouched on failure.
bool ParseColor(const std::string& s, Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    unsigned v[4] = {0, 0, 0, 255};
    // Two digits per channel: 7 characters give 3 rounds, 9 give 4.
    for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        unsigned x = 0;
        for (int k = 0; k < 2; ++k) {
            char c = s[1 + i * 2 + static_cast<size_t>(k)];
            // Makes room for the next digit: for "80", x goes from 8 to 128.
            x <<= 4;
            if (c >= '0' && c <= '9') x |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') x |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') x |= static_cast<unsigned>(c - 'A' + 10);
            else return false;
        }
        v[i] = x;
    }
    out = Color(static_cast<float>(v[0]) / 255.f, static_cast<float>(v[1]) / 255.f, static_cast<float>(v[2]) / 255.f,
                static_cast<float>(v[3]) / 255.f);
    return true;
}

std::string ColorToHex(const Color& c) {
    // Clamping keeps each channel to two digits, and adding 0.5 rounds to the nearest step: 0.5
    // becomes 127.5, then 128, written as "80".
    auto b = [](float f) { return static_cast<unsigned>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", b(c.r), b(c.g), b(c.b), b(c.a));
    return buf;
}

namespace {
// In a component entry "type" and "enabled" belong to the entry; in a nested record they are
// ordinary fields when the record has them.
bool ReadFields(void* obj, const TypeInfo& type, const Json& j, LoadContext& ctx, bool component) {
    // The value is cut to 60 characters, so that a large one doesn't swamp the message.
    if (!j.is_object()) return ctx.Fail("expected an object of fields for " + type.name + ", got " + j.dump().substr(0, 60));
    // Prefix for nested names: a "color" inside "light" is reported as "light.color". Each key
    // starts again from this prefix.
    std::string base = ctx.field;
    for (auto& [k, v] : j.items()) {
        if (k == "comment") continue;
        // A nested record without such fields skips these two keys instead of failing on them.
        if ((k == "type" || k == "enabled") && (component || !type.FindField(k))) continue;
        ctx.field = base.empty() ? k : base + "." + k;
        const FieldInfo* f = type.FindField(k);
        if (!f) return ctx.Fail("unknown field of " + type.name);
        if (!f->read(obj, v, ctx)) return false;
    }
    ctx.field = base;
    return true;
}
}  // namespace

// Keeps ctx.field as the prefix, so errors in a nested record show the path to it;
// ReadComponentFields starts from an empty one.
bool ReadRecordFields(void* obj, const TypeInfo& type, const Json& j, LoadContext& ctx) {
    return ReadFields(obj, type, j, ctx, false);
}

// Writes every described field, defaults included, so reading the result back sets them all.
Json WriteRecordFields(const void* obj, const TypeInfo& type, WriteContext& ctx) {
    Json j = Json::object();
    for (auto& f : type.fields) j[f.name] = f.write(obj, ctx);
    return j;
}

bool ReadComponentFields(Component& c, const Json& j, LoadContext& ctx) {
    // Handled here because ReadFields passes over "enabled" for components. A missing key leaves
    // the component's state alone.
    if (j.contains("enabled")) {
        if (!j["enabled"].is_boolean()) {
            ctx.field = "enabled";
            return ctx.Fail("expected true or false");
        }
        c.SetEnabled(j["enabled"].get<bool>());
    }
    std::string saved = ctx.field;
    ctx.field.clear();
    bool ok = ReadFields(&c, c.Type(), j, ctx, true);
    ctx.field = saved;
    return ok;
}

// All entries share one scope, so an object can refer to any other in the list, and fixups wait
// until the last entry is built.
bool BuildObjects(const Json& objects, Transform* parent, LoadContext& ctx, std::vector<GameObject*>& built) {
    if (!objects.is_array()) return ctx.Fail("'objects' must be a list");
    FileScope scope;
    ctx.resolve = [&scope](const std::string& p) { return ResolveInScope(scope, p); };
    for (auto& e : objects)
        if (!BuildOne(e, parent, ctx, built, scope, 0, true)) return false;
    for (auto& f : ctx.fixups)
        if (!f()) return false;
    // The resolver refers to the local scope, so neither it nor a fixup that uses it may be called
    // once this has returned.
    ctx.fixups.clear();
    ctx.resolve = nullptr;
    return true;
}

// A scene named "Town" is looked up as "scenes/Town" with the suffix ".scene.json". Apart from
// "objects", top-level keys of the file are ignored.
bool LoadSceneFromContent(Scene& scene, std::string& error) {
    std::string err;
    auto j = Resources::LoadJson("scenes/" + scene.name(), &err, ".scene.json");
    if (!j) {
        error = err;
        return false;
    }
    LoadContext ctx;
    ctx.file = Resources::Find("scenes/" + scene.name(), ".scene.json")->string();
    if (!j->is_object() || !j->contains("objects")) {
        error = ctx.file + ": a scene file needs an \"objects\" list";
        return false;
    }
    std::vector<GameObject*> built;
    // With a null parent, the listed entries become root objects.
    if (!BuildObjects((*j)["objects"], nullptr, ctx, built)) {
        error = ctx.error;
        return false;
    }
    return true;
}

// Call this before loading scenes that should come from content files; it hands
// LoadSceneFromContent to the engine as its source.
void InstallContentSceneSource(Engine& engine) { engine.SetSceneSource(LoadSceneFromContent); }

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    // Without a given pose, the prefab's own position and rotation stay in force.
    return InstantiateJson(prefab.root, prefab.file, parent, nullptr, nullptr);
}
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    return InstantiateJson(prefab.root, prefab.file, parent, &position, &rotation);
}
// A prefab that can't be loaded is logged and gives null, so callers have to check the result.
GameObject* Instantiate(std::string_view prefabPath, Transform* parent) {
    std::string err;
    auto p = Resources::LoadPrefab(prefabPath, &err);
    if (!p) {
        Log::Error("Instantiate: {}", err);
        return nullptr;
    }
    return Instantiate(*p, parent);
}
GameObject* Instantiate(std::string_view prefabPath, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    std::string err;
    auto p = Resources::LoadPrefab(prefabPath, &err);
    if (!p) {
        Log::Error("Instantiate: {}", err);
        return nullptr;
    }
    return Instantiate(*p, position, rotation, parent);
}

// References within the tree become paths from its root, so a copy points at its own parts.
// References to objects outside it name a live slot, which makes the JSON fit for copying at run
// time rather than for keeping.
Json SerializeObject(const GameObject* root) {
    WriteContext w;
    w.pathOf = [root](const GameObject* g) { return PathWithin(root, g); };
    return SerializeTree(root, root, w);
}

GameObject* Instantiate(GameObject* original, Transform* parent) {
    if (!original || !original->IsAlive()) {
        Log::Error("Instantiate: the original object is gone");
        return nullptr;
    }
    // The copy goes through JSON, so it carries what the type descriptions and the object's own
    // keys cover; other run-time state starts fresh.
    Json j = SerializeObject(original);
    // A copy of an inactive template stays inactive only if asked; keep the original's flag.
    return InstantiateJson(j, "<copy of " + original->name() + ">", parent, nullptr, nullptr);
}

GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    if (!original || !original->IsAlive()) {
        Log::Error("Instantiate: the original object is gone");
        return nullptr;
    }
    // The given pose is applied after the build and replaces the local one copied from the
    // original.
    Json j = SerializeObject(original);
    return InstantiateJson(j, "<copy of " + original->name() + ">", parent, &position, &rotation);
}

}  // namespace engine
