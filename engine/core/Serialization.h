#pragma once
// Scenes and prefabs as JSON: building object trees, instantiating prefabs, cloning objects.
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Resources.h"

namespace engine {

// Layer names for content ("Default", "UI", and those the game adds).
struct Layers {
    static int NameToLayer(std::string_view name);  // -1 when unknown
    static std::string LayerToName(int layer);
    static void SetName(int layer, std::string name);
};

// Reads a component's fields from an object of field values ("type"/"enabled" excluded).
bool ReadComponentFields(Component& c, const Json& j, LoadContext& ctx);

// Builds the objects described by `objects` (a list of object entries) into the engine's
// current build (Engine::BeginBuild must be active). Returns false with ctx.error set.
bool BuildObjects(const Json& objects, Transform* parent, LoadContext& ctx, std::vector<GameObject*>& built);

// The scene source used by the engine: content/scenes/<name>.scene.json.
bool LoadSceneFromContent(Scene& scene, std::string& error);
void InstallContentSceneSource(Engine& engine);

// Instantiates a prefab now (Awake/OnEnable run before this returns). Null on error (logged).
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(std::string_view prefabPath, Transform* parent = nullptr);
GameObject* Instantiate(std::string_view prefabPath, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Copies a live object tree (references inside it are remapped to the copy).
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// An object tree as content JSON (for cloning and debugging).
Json SerializeObject(const GameObject* root);

}  // namespace engine
