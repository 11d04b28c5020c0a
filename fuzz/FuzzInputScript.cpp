// An input script: parsed, then applied to the running map for a few frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/runner/InputScript.h"
#include "engine/core/Resources.h"
#include "fuzz/FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Engine& eng = fuzz::Host();
    std::string text(reinterpret_cast<const char*>(data), size);
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        (void)engine::DescribeJsonError(text);
        return 0;
    }
    app::InputScript script;
    std::string error;
    // A script that fails to parse ends the run before it touches the engine.
    if (!script.Parse(j, "fuzz", error)) return 0;
    double elapsed = 0;
    // Script time runs faster than the map: Apply sees 0, 0.5, up to 5.5 s, while twelve frames
    // advance the game by only 0.4 s.
    for (long f = 1; f <= 12; ++f) {
        if (!script.Apply(eng, f, elapsed)) break;
        fuzz::Frames(1);
        elapsed += 0.5;
    }
    eng.input().ClearAxis("Joystick");
    return 0;
}
