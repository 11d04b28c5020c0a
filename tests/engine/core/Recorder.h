/*
 * Logs lifecycle calls as "Call:label" strings in one list for the whole test program. A test
 * clears the list, lets the engine run and compares the content, using Filter when only one kind
 * of call matters.
 */
#pragma once
// Components that append their lifecycle calls to a shared log, to pin the frame order.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"

namespace testutil {

// Inline with a local static, so all .cpp files share one list. It keeps its content between tests
// until cleared.
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> v;
    return v;
}

class Recorder : public engine::Component {
public:
    // A "?" in the log means the call came before the label was set.
    std::string label = "?";
    static void Describe(engine::TypeBuilder<Recorder>& t) { t.Field("label", &Recorder::label); }
    void Awake() override { Calls().push_back("Awake:" + label); }
    void OnEnable() override { Calls().push_back("OnEnable:" + label); }
    void Start() override { Calls().push_back("Start:" + label); }
    void Update() override { Calls().push_back("Update:" + label); }
    void LateUpdate() override { Calls().push_back("LateUpdate:" + label); }
    void OnDisable() override { Calls().push_back("OnDisable:" + label); }
    void OnDestroy() override { Calls().push_back("OnDestroy:" + label); }
    void OnApplicationPause(bool p) override { Calls().push_back(std::string(p ? "Pause:" : "Resume:") + label); }
};

// Runs before everything else, like the game's data manager.
class EarlyRecorder : public Recorder {
public:
    // Lower runs earlier; components without a value of their own come after this one.
    static constexpr int kExecutionOrder = -1000;
    static void Describe(engine::TypeBuilder<EarlyRecorder>& t) { t.Field("label", &EarlyRecorder::label); }
};

// Copies the calls that begin with prefix, in logged order; Filter("Start") keeps "Start:late".
inline std::vector<std::string> Filter(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& c : Calls())
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

}  // namespace testutil
