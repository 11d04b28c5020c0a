#pragma once
// A JSON timeline of input for headless runs: joystick holds, key presses, UI clicks by
// object path, taps on world objects, raw touches, pause and quit.
//
// {"events": [
//   {"at": 1.0, "joystick": [0, 1], "for": 2.0},
//   {"frame": 120, "key": "Space"},
//   {"at": 2.0, "steer": "Mill/Debarker", "within": 1.5, "for": 20},
//   {"at": 2.5, "steer": "nearest:Resource", "within": 0.5, "for": 5},   (nearest loose one)
//   {"at": 3.0, "key": "W", "hold": 0.5},
//   {"at": 4.0, "click": "HUD/Canvas/StartButton"},
//   {"at": 4.2, "click": "UI/Upgrades/Content/Row#2/Buy"},    (the second active "Row")
//   {"at": 5.0, "tap": "Yard/Harvester"},
//   {"at": 6.0, "touch": "began", "finger": 0, "pos": [540, 1400]},
//   {"at": 7.0, "pause": true},
//   {"at": 8.0, "wait": "active:UI/Popup/Close", "for": 30},   (also "inactive:", "text:" + "is")
//   {"at": 8.2, "wait": "shown:UI/Seeds/Common"},              (active; no canvas above it off, no group see-through)
//   {"at": 8.3, "wait": "interactable:UI/Orders/Add"},          (a click there would be taken: shown, its
//                                                   button not greyed out)
//   {"at": 8.5, "wait": "text:HUD/Task", "contains": "5/5"},
//   {"at": 8.6, "wait": "arrived", "for": 20},                 (the last steer reached or gave up)
//   {"at": 8.65, "wait": "changed:Day/DayCanvas/Widget/DayText"},  (its text is not what it was
//                                                   when the round, or the script, began)
//   {"at": 8.7, "repeat": [{"at": 0, "steer": "Pile"}, {"at": 0, "wait": "arrived"}],
//    "until": "inactive:Pile/Log", "times": 5},
//   {"at": 9.0, "quit": true}
// ]}
// A wait holds the script's clock until what it names shows (or its "for" runs out): every
// later "at" counts from the moment the wait ended, so a script follows what it sees, not
// the clock. "wait" may also be a list of conditions: it ends when any one of them holds.
// A repeat plays its own events (their "at" counts from the round's start) round after round
// until its "until" condition holds at the end of a round, at most "times" rounds; it holds
// the outer clock as a wait does.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace app {

class InputScript {
public:
    struct Event {
        std::optional<double> at;
        std::optional<long> frame;
        std::string kind;  // joystick, steer, key, click, tap, touch, pause, quit, wait
        engine::Vector2 vec{0, 0};
        std::string text;
        double duration = 0;  // joystick and steer "for", key "hold"
        std::string from;     // steer: the driven object (default: the one tagged "Vehicle")
        std::vector<std::string> any;  // wait: conditions, any of which ends it
        std::string is;       // wait "text:": the text to wait for
        std::string contains;  // wait "text:": a part of the text to wait for
        std::shared_ptr<const InputScript> block;  // repeat: the round's events
        int times = 1;                       // repeat: at most this many rounds
        double within = 1;    // steer: close enough, in metres
        int finger = 0;
        bool flag = false;
        bool done = false;
    };

    bool Parse(const nlohmann::json& j, const std::string& source, std::string& error);
    bool Load(const std::string& file, std::string& error);

    // Applies everything due by this frame (1-based) and time (seconds since start), before
    // the frame runs. Returns false once a quit event has fired.
    bool Apply(engine::Engine& engine, long frame, double elapsed);
    size_t size() const { return events_.size(); }

private:
    struct Release {
        double at;
        std::string kind;
        engine::KeyCode key = engine::KeyCode::None;
    };
    // A steer holds the joystick towards its target until it is near or its time is up.
    struct ActiveSteer {
        std::string target, from;
        double within;
        double until;
    };
    void Steer(engine::Engine& engine, double elapsed);
    // A wait that is holding the script's clock.
    struct ActiveWait {
        std::vector<std::string> any;
        std::string is, contains;
        double since, until;
    };
    bool Holds(engine::Engine& engine, const ActiveWait& w) const;
    bool Holds(engine::Engine& engine, const std::string& condition, const ActiveWait& w) const;
    // A repeat that is holding the script's clock while its rounds play.
    struct ActiveRepeat {
        std::shared_ptr<const InputScript> plan;
        std::shared_ptr<InputScript> round;
        ActiveWait until;
        int left;
        double roundStart;
    };
    bool Finished() const;
    static engine::GameObject* Find(engine::Engine& engine, const std::string& path);
    static std::string Describe(const ActiveWait& w);

    std::vector<Event> events_;
    // The texts "changed:" conditions compare with, taken when this script or round began.
    std::map<std::string, std::string> startTexts_;
    bool started_ = false;
    std::optional<ActiveSteer> steer_;
    std::optional<ActiveWait> wait_;
    std::shared_ptr<ActiveRepeat> repeat_;
    double waited_ = 0;  // seconds the clock was held by waits
    std::vector<Release> releases_;
};

}  // namespace app
