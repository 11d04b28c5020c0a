// A scene or prefab file as the content loader reads it: parsed, built into the running map,
// played for a few frames and destroyed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/Serialization.h"
#include "fuzz/FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Engine& eng = fuzz::Host();
    std::string text(reinterpret_cast<const char*>(data), size);
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        (void)engine::DescribeJsonError(text);
        return 0;
    }
    // A scene's object list is built under one root, as a prefab's children.
    if (j.is_object() && j.contains("objects")) j = nlohmann::json{{"name", "FuzzScene"}, {"children", j["objects"]}};
    engine::Resources::AddPrefab("fuzz/Input", std::move(j));
    engine::GameObject* go = engine::Instantiate("fuzz/Input");
    fuzz::Frames(3);
    if (go && go->IsAlive()) engine::Destroy(go);
    fuzz::Frames(1);
    (void)eng;
    return 0;
}
