/*
 * Plays a scripted list of player actions into a running engine. Parse checks the JSON and turns
 * it into events, and Apply, called again and again with the frame number and the elapsed seconds,
 * plays those that have come due and returns false once a quit is played. Timed releases,
 * steering, a wait or a repeat outlast the call that began them, so Apply serves them first,
 * before looking at new events. Time spent in waits and repeats is taken off the clock that "at"
 * is compared with, which moves the later events back by as much. A repeat plays its block through
 * nested scripts of the same class.
 */
#include "app/runner/InputScript.h"

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

namespace app {

// Stops at the first bad event with error set; the events read before it stay in events_, so a
// false result means the script must not be played.
bool InputScript::Parse(const nlohmann::json& j, const std::string& source, std::string& error) {
    events_.clear();
    if (!j.is_object() || !j.contains("events") || !j["events"].is_array()) {
        error = source + ": an input script is an object with an \"events\" list";
        return false;
    }
    static const char* kinds[] = {"joystick", "steer", "key", "click", "tap", "touch", "pause", "quit", "wait", "repeat"};
    size_t idx = 0;
    for (auto& e : j["events"]) {
        // Counted from 0: the third event of the list is reported as "event 2".
        std::string where = source + ": event " + std::to_string(idx++);
        if (!e.is_object()) {
            error = where + " is not an object";
            return false;
        }
        Event ev;
        if (e.contains("at")) {
            if (!e["at"].is_number() || e["at"].get<double>() < 0) {
                error = where + ": \"at\" must be seconds (0 or more)";
                return false;
            }
            ev.at = e["at"].get<double>();
        }
        if (e.contains("frame")) {
            if (!e["frame"].is_number_integer() || e["frame"].get<long>() < 1) {
                error = where + ": \"frame\" must be a frame number from 1";
                return false;
            }
            ev.frame = e["frame"].get<long>();
        }
        // Tests whether the fields were given, not their values, so "at": 0 is accepted. With both
        // given, the event plays at whichever comes due first.
        if (!ev.at && !ev.frame) {
            error = where + ": needs \"at\" (seconds) or \"frame\"";
            return false;
        }
        for (const char* k : kinds)
            if (e.contains(k)) {
                // The event's kind is found by looking for each action name as a key, so a second
                // match means two actions in one object.
                if (!ev.kind.empty()) {
                    error = where + ": one action per event (" + ev.kind + " and " + k + ")";
                    return false;
                }
                ev.kind = k;
            }
        if (ev.kind.empty()) {
            error = where + ": no action (joystick, steer, key, click, tap, touch, pause, quit, wait or repeat)";
            return false;
        }
        const nlohmann::json& v = e[ev.kind];
        // Optional fields: absent gives the default, a wrong type is an error naming the field.
        auto number = [&](const char* key, double def, double& out) {
            if (!e.contains(key)) {
                out = def;
                return true;
            }
            if (!e[key].is_number() || !std::isfinite(e[key].get<double>())) {
                error = where + ": \"" + key + "\" must be a number, got " + e[key].dump();
                return false;
            }
            out = e[key].get<double>();
            return true;
        };
        auto readVec = [&](const nlohmann::json& a, engine::Vector2& out) {
            if (!a.is_array() || a.size() != 2 || !a[0].is_number() || !a[1].is_number()) return false;
            // Written as a negated <= so that NaN fails too, along with numbers too large for a
            // float.
            for (auto& n : a)
                if (!(std::fabs(n.get<double>()) <= FLT_MAX)) return false;
            out = {a[0].get<float>(), a[1].get<float>()};
            return true;
        };
        if (ev.kind == "joystick") {
            // The small allowance lets rounded diagonals pass: [0.70711, 0.70711] has a length of
            // about 1.000005.
            if (!readVec(v, ev.vec) || glm::length(ev.vec) > 1.0001f) {
                error = where + ": \"joystick\" must be [x, y] with length at most 1";
                return false;
            }
            // Without "for" no release is queued, and the stick stays where it is until something
            // else moves or clears it.
            if (!number("for", 0.0, ev.duration)) return false;
        } else if (ev.kind == "steer") {
            if (!v.is_string() || v.get<std::string>().empty()) {
                error = where + ": \"steer\" needs the path of the object to drive to";
                return false;
            }
            ev.text = v.get<std::string>();
            if (e.contains("from")) {
                if (!e["from"].is_string()) {
                    error = where + ": \"from\" must be an object path, got " + e["from"].dump();
                    return false;
                }
                ev.from = e["from"].get<std::string>();
            }
            if (!number("within", 1.0, ev.within) || !number("for", 30.0, ev.duration)) return false;
            if (ev.within <= 0 || ev.duration <= 0) {
                error = where + ": \"within\" and \"for\" must be above 0";
                return false;
            }
        } else if (ev.kind == "key") {
            if (!v.is_string() || engine::KeyFromName(v.get<std::string>()) == engine::KeyCode::None) {
                error = where + ": unknown key " + v.dump();
                return false;
            }
            ev.text = v.get<std::string>();
            if (!number("hold", 0.0, ev.duration)) return false;
        } else if (ev.kind == "click" || ev.kind == "tap") {
            if (!v.is_string() || v.get<std::string>().empty()) {
                error = where + ": \"" + ev.kind + "\" needs an object path";
                return false;
            }
            ev.text = v.get<std::string>();
        } else if (ev.kind == "touch") {
            if (!v.is_string() || (v != "began" && v != "moved" && v != "ended")) {
                error = where + ": \"touch\" is began, moved or ended";
                return false;
            }
            ev.text = v.get<std::string>();
            if (e.contains("finger")) {
                const nlohmann::json& f = e["finger"];
                // Checked as a long long first, so that the conversion to int below can't
                // overflow.
                if (!f.is_number_integer() || f.get<long long>() < 0 || f.get<long long>() > INT_MAX) {
                    error = where + ": \"finger\" must be a whole number from 0, got " + f.dump();
                    return false;
                }
                ev.finger = f.get<int>();
            }
            if (v != "ended" && (!e.contains("pos") || !readVec(e["pos"], ev.vec))) {
                error = where + ": a touch needs \"pos\": [x, y]";
                return false;
            }
        } else if (ev.kind == "wait" || ev.kind == "repeat") {
            // The wait's conditions, or the repeat's "until".
            const nlohmann::json& c = ev.kind == "wait" ? v : (e.contains("until") ? e["until"] : nlohmann::json());
            // A single condition becomes a list of one. A repeat without "until" yields one null
            // here, which the check below refuses, so "until" is required. An empty list passes
            // but never holds, so such a wait lasts its full "for" time.
            std::vector<nlohmann::json> list = c.is_array() ? std::vector<nlohmann::json>(c.begin(), c.end())
                                                            : std::vector<nlohmann::json>{c};
            bool hasText = false;
            for (const nlohmann::json& one : list) {
                const std::string k = one.is_string() ? one.get<std::string>() : "";
                const bool known = k == "arrived" || ((k.rfind("active:", 0) == 0 || k.rfind("inactive:", 0) == 0 ||
                                                       k.rfind("shown:", 0) == 0 || k.rfind("interactable:", 0) == 0 ||
                                                       k.rfind("text:", 0) == 0 ||
                                                       k.rfind("changed:", 0) == 0) &&
                                                      !k.substr(k.find(':') + 1).empty());
                if (!known) {
                    error = where + ": \"" + (ev.kind == "wait" ? "wait" : "until") +
                            "\" is \"active:PATH\", \"inactive:PATH\", \"shown:PATH\", \"text:PATH\" with \"is\" or \"contains\", "
                            "\"changed:PATH\", \"arrived\" or a list of them";
                    return false;
                }
                // One "is" or "contains" serves all the text conditions of the event, so it is
                // checked once after the loop.
                hasText = hasText || k.rfind("text:", 0) == 0;
                ev.any.push_back(k);
            }
            const bool is = e.contains("is") && e["is"].is_string();
            const bool contains = e.contains("contains") && e["contains"].is_string();
            if (hasText && !is && !contains) {
                error = where + ": a text wait needs \"is\" or \"contains\": the text to wait for";
                return false;
            }
            ev.is = is ? e["is"].get<std::string>() : "";
            ev.contains = contains ? e["contains"].get<std::string>() : "";
            ev.duration = e.value("for", 60.0);
            if (ev.duration <= 0) {
                error = where + ": \"for\" must be above 0";
                return false;
            }
            if (ev.kind == "repeat") {
                if (!e.contains("times") || !e["times"].is_number_integer() || e["times"].get<long long>() < 1 ||
                    e["times"].get<long long>() > 10000) {
                    error = where + ": a repeat needs \"times\": at most how many rounds (1 to 10000)";
                    return false;
                }
                ev.times = e["times"].get<int>();
                // The block goes through Parse as a script of its own, so the same rules hold
                // inside it, nested repeats included, and its errors carry the outer event's place
                // in front.
                auto round = std::make_shared<InputScript>();
                if (!round->Parse({{"events", v}}, where + " (repeat)", error)) return false;
                // An empty round counts as finished the moment it is made, so Apply would run
                // through all of its rounds in one call.
                if (round->events_.empty()) {
                    error = where + ": a repeat needs events to play";
                    return false;
                }
                // Kept as the unplayed plan; each round runs on a copy of it.
                ev.block = round;
            }
        } else if (ev.kind == "pause") {
            if (!v.is_boolean()) {
                error = where + ": \"pause\" is true or false";
                return false;
            }
            ev.flag = v.get<bool>();
        }
        events_.push_back(ev);
    }
    return true;
}

bool InputScript::Load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open input script '" + file + "'";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, bad JSON comes back as a discarded value. The text is read into
    // memory first because the error description needs it again.
    auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded()) {
        error = file + ": " + engine::DescribeJsonError(ss.str());
        return false;
    }
    return Parse(j, file, error);
}

namespace {
// A missing object or one without a Text gives an empty string, so for a "changed:" condition a
// text that turns up later with any content counts as changed.
std::string TextOf(engine::GameObject* go) {
    auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : std::string();
}
}  // namespace

// Expects elapsed never to go backwards. The order matters: releases, then steering, then the wait
// or repeat that may hold everything else back, and new events last.
bool InputScript::Apply(engine::Engine& engine, long frame, double elapsed) {
    auto& in = engine.input();
    // The texts for "changed:" are taken on the first call, so a change is measured from the start
    // of the script and not from the start of the wait. A repeat's round is a fresh copy and takes
    // its own when it begins, while the repeat's "until" uses those of the script that holds it.
    if (!started_) {
        started_ = true;
        for (const Event& e : events_)
            for (const std::string& c : e.any)
                if (c.rfind("changed:", 0) == 0) startTexts_.emplace(c.substr(8), TextOf(Find(engine, c.substr(8))));
    }
    // Runs before new events are played, so a key pressed in this call stays down at least until
    // the next one. Pressed at 2.0 s with no hold, it is due at 2.000001 s and let go on the next
    // frame. The 1e-9 absorbs rounding in the sum of frame times.
    for (auto& r : releases_)
        if (elapsed + 1e-9 >= r.at) {
            if (r.kind == "key") in.SetKey(r.key, false);
            else if (r.kind == "joystick") in.ClearAxis("Joystick");
            r.at = -1;
        }
    std::erase_if(releases_, [](const Release& r) { return r.at < 0; });
    // Steering comes before the wait check, so a wait for "arrived" sees an arrival in the same
    // call.
    if (steer_) Steer(engine, elapsed);
    if (wait_) {
        const bool seen = Holds(engine, *wait_);
        // Returning here holds back all new events, those set by "frame" included, while releases
        // and steering above go on.
        if (!seen && elapsed + 1e-9 < wait_->until) return true;
        if (!seen)
            engine::Log::Warning("Input script: wait for '{}' gave up after {:.1f} s", Describe(*wait_),
                                 elapsed - wait_->since);
        // Stops the script's clock for the length of the wait. A wait begun at 2 s and met at 5 s
        // adds 3, so an event at 2.5 plays when elapsed reaches 5.5.
        waited_ += elapsed - wait_->since;
        wait_.reset();
    }
    // Loops because a round may finish in the very call that starts it, and then the next one can
    // begin at once.
    while (repeat_) {
        ActiveRepeat& r = *repeat_;
        if (!r.round->Finished()) {
            // A round sees time from its own start, but "frame" is still the engine's number. A
            // quit inside the round ends the outer script too.
            if (!r.round->Apply(engine, frame, elapsed - r.roundStart)) return false;
            if (!r.round->Finished()) return true;
        }
        // A round is over: stop once what it repeats for shows, or after the last round.
        const bool seen = Holds(engine, r.until);
        // Counts down only when the condition isn't met. With "times" 3, left goes to 2 and 1,
        // each starting another round, then to 0, which stops after the third.
        if (!seen && --r.left > 0) {
            // Copied from the plan again, since the finished round has all its events marked done.
            r.round = std::make_shared<InputScript>(*r.plan);
            r.roundStart = elapsed;
            continue;
        }
        if (!seen)
            engine::Log::Warning("Input script: repeat until '{}' gave up after {:.1f} s", Describe(r.until),
                                 elapsed - r.until.since);
        waited_ += elapsed - r.until.since;
        repeat_.reset();
    }
    const double clock = elapsed - waited_;
    bool keepGoing = true;
    for (auto& e : events_) {
        if (e.done) continue;
        // Uses >= so that an event whose exact frame or time was stepped over still plays. Events
        // due in the same call play in list order, not sorted by time.
        bool due = (e.frame && frame >= *e.frame) || (e.at && clock + 1e-9 >= *e.at);
        if (!due) continue;
        // Marked before it is played, so an event is tried once; a click that finds no object is
        // not repeated on the next frame.
        e.done = true;
        if (e.kind == "wait") {
            ActiveWait w{e.any, e.is, e.contains, elapsed, elapsed + e.duration};
            // A wait that is already met costs no time, and the events after it can play in this
            // same call.
            if (Holds(engine, w)) continue;
            wait_ = w;
            break;  // later events wait with the clock
        }
        if (e.kind == "repeat") {
            // Only the start time of this one matters: a repeat gives up by its number of rounds,
            // not by a time limit. If the condition holds already, no round is played.
            ActiveWait until{e.any, e.is, e.contains, elapsed, elapsed};
            if (Holds(engine, until)) continue;
            repeat_ = std::make_shared<ActiveRepeat>(
                ActiveRepeat{e.block, std::make_shared<InputScript>(*e.block), until, e.times, elapsed});
            // The first round starts right away at its own time 0; a quit among its first events
            // must be passed on.
            if (!repeat_->round->Apply(engine, frame, 0.0)) return false;
            break;  // later events wait with the clock
        }
        if (e.kind == "joystick") {
            // A new hold replaces an older pending release.
            std::erase_if(releases_, [](const Release& r) { return r.kind == "joystick"; });
            // A joystick of [0, 0] lets go of the stick.
            if (glm::length(e.vec) < 1e-6f) in.ClearAxis("Joystick");
            else in.SetAxis("Joystick", e.vec);
            if (e.duration > 0) releases_.push_back({elapsed + e.duration, "joystick"});
            // Otherwise the steering would overwrite this axis on the next call.
            steer_.reset();
        } else if (e.kind == "steer") {
            // A release left over from an earlier joystick event would clear the axis in the
            // middle of the drive.
            std::erase_if(releases_, [](const Release& r) { return r.kind == "joystick"; });
            steer_ = ActiveSteer{e.text, e.from, e.within, elapsed + e.duration};
            // Sets the axis in this call already; it may also end the steering at once when the
            // mover is within reach.
            Steer(engine, elapsed);
        } else if (e.kind == "key") {
            auto k = engine::KeyFromName(e.text);
            in.SetKey(k, true);
            // Held at least one frame so GetKeyDown is seen.
            releases_.push_back({elapsed + std::max(e.duration, 1e-6), "key", k});
        } else if (e.kind == "click" || e.kind == "tap") {
            engine::GameObject* go = Find(engine, e.text);
            if (!go) {
                engine::Log::Warning("Input script: {} on '{}': no active object there", e.kind, e.text);
                continue;
            }
            if (e.kind == "click") in.QueueClick(go);
            else in.QueueTap(go);
        } else if (e.kind == "touch") {
            if (e.text == "began") in.BeginTouch(e.finger, e.vec);
            else if (e.text == "moved") in.MoveTouch(e.finger, e.vec);
            else in.EndTouch(e.finger);
            // The mouse follows the touch with button 0 held until the finger lifts, so code that
            // reads the mouse sees the same press.
            in.SetMousePosition(e.vec);
            in.SetMouseButton(0, e.text != "ended");
        } else if (e.kind == "pause") {
            engine.SendApplicationPause(e.flag);
        } else if (e.kind == "quit") {
            // The loop goes on, so other events due in this call are still played before false is
            // returned.
            keepGoing = false;
        }
    }
    return keepGoing;
}

// A path step "Name#2" is the second active child of that name, as rows built from one
// template stand in a list; other paths are the engine's.
engine::GameObject* InputScript::Find(engine::Engine& engine, const std::string& path) {
    if (path.find('#') == std::string::npos) return engine.FindGameObject(path);
    // The first step is compared whole, so "#" has no special meaning there. Among roots of the
    // same name the lowest instance ID wins, which keeps the choice independent of the order of
    // the search.
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    engine::GameObject* at = nullptr;
    for (engine::Transform* t : engine.FindObjectsOfType<engine::Transform>())
        if (!t->parent() && t->gameObject()->name() == first &&
            (!at || t->gameObject()->GetInstanceID() < at->GetInstanceID()))
            at = t->gameObject();
    // Here from is the slash before the current step. For "Canvas/List/Row#2" the steps are "List"
    // (from 6, next 11) and then "Row" with nth 2. A step without a match leaves at null and ends
    // the walk.
    for (size_t from = slash; at && from != std::string::npos;) {
        const size_t next = path.find('/', from + 1);
        std::string step = path.substr(from + 1, next == std::string::npos ? std::string::npos : next - from - 1);
        int nth = 1;
        if (const size_t hash = step.rfind('#'); hash != std::string::npos) {
            // Numbers start at 1. "#0" or text that isn't a number gives 0, which the countdown
            // below never brings back to 0, so nothing is found.
            nth = std::atoi(step.c_str() + hash + 1);
            step.resize(hash);
        }
        engine::GameObject* found = nullptr;
        for (int i = 0; i < at->transform()->childCount() && !found; ++i) {
            engine::GameObject* c = at->transform()->GetChild(i)->gameObject();
            // The countdown comes last in the test, so only active children of the right name are
            // counted.
            if (c->activeInHierarchy() && c->name() == step && --nth == 0) found = c;
        }
        at = found;
        from = next;
    }
    return at;
}

// One condition of the list is enough.
bool InputScript::Holds(engine::Engine& engine, const ActiveWait& w) const {
    for (const std::string& c : w.any)
        if (Holds(engine, c, w)) return true;
    return false;
}

bool InputScript::Holds(engine::Engine& engine, const std::string& condition, const ActiveWait& w) const {
    // Holds whenever this script has no steering under way: after reaching the target, after
    // giving up, or if none was started.
    if (condition == "arrived") return !steer_;
    const size_t colon = condition.find(':');
    const std::string what = condition.substr(0, colon), path = condition.substr(colon + 1);
    engine::GameObject* go = Find(engine, path);
    if (what == "active") return go != nullptr;
    // An object that doesn't exist counts as inactive too.
    if (what == "inactive") return go == nullptr;
    if (what == "changed") {
        auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
        auto start = startTexts_.find(path);
        // The text must be there to have changed; an object that has vanished doesn't count.
        return text && start != startTexts_.end() && text->text != start->second;
    }
    if (what == "shown") {
        // Active and drawn: no canvas above it is switched off and no group above it is
        // invisible or lets pointers through (a click would be refused).
        if (!go) return false;
        // Starts at the object itself and climbs to the root, since a single switched-off canvas
        // or closed group on the way hides it.
        for (engine::Transform* t = go->transform(); t; t = t->parent()) {
            if (auto* c = t->gameObject()->GetComponent<engine::Canvas>(); c && !c->enabled()) return false;
            if (auto* g = t->gameObject()->GetComponent<engine::CanvasGroup>();
                g && g->enabled() && (g->alpha() <= 0 || !g->blocksRaycasts))
                return false;
        }
        return true;
    }
    // A click there would be taken: shown, and its button (if any) not greyed out.
    if (what == "interactable") return go && !engine::EventSystem::ClickRefusal(go);
    auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
    if (!text) return false;
    // A non-empty "contains" takes precedence over "is"; otherwise the whole text must match
    // exactly.
    return w.contains.empty() ? text->text == w.is : text->text.find(w.contains) != std::string::npos;
}

// Every event played, no wait, steer, round or release still under way.
bool InputScript::Finished() const {
    // Pending releases count as well: a repeat drops its round once finished, and a key still held
    // would then never be let go.
    if (wait_ || steer_ || repeat_ || !releases_.empty()) return false;
    for (const Event& e : events_)
        if (!e.done) return false;
    return true;
}

// Joins the conditions with quotes between them only, as the messages supply the outer pair:
// "active:A" and "arrived" print as 'active:A' or 'arrived'.
std::string InputScript::Describe(const ActiveWait& w) {
    std::string s;
    for (const std::string& c : w.any) s += (s.empty() ? "" : "' or '") + c;
    return s;
}

namespace {
std::string PathOf(engine::GameObject* go) {
    std::string path = go->name();
    for (engine::Transform* p = go->transform()->parent(); p; p = p->parent()) path = p->gameObject()->name() + "/" + path;
    return path;
}
}  // namespace

// Holds the joystick towards the target as a player would, seen through the main camera.
void InputScript::Steer(engine::Engine& engine, double elapsed) {
    auto& in = engine.input();
    // A copy, because steer_ is reset on several paths below.
    const ActiveSteer s = *steer_;
    engine::GameObject* mover = s.from.empty() ? engine::GameObject::FindWithTag("Vehicle") : Find(engine, s.from);
    engine::GameObject* target = nullptr;
    if (s.target.rfind("nearest:", 0) == 0) {
        // The nearest loose object of a kind, as a player heads for the closest log lying in
        // sight; pieces held in a stack (on a vehicle, a pile or a machine) have a parent.
        float best = 1e30f;
        // The 8 is the length of "nearest:"; the rest is a tag. The search is made anew on each
        // call, so once a piece is picked up and gains a parent, the next nearest one becomes the
        // target.
        for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag(s.target.substr(8))) {
            if (!mover || !go->activeInHierarchy() || go->transform()->parent()) continue;
            float d = glm::length(go->transform()->position() - mover->transform()->position());
            if (d < best) {
                best = d;
                target = go;
            }
        }
    } else {
        target = Find(engine, s.target);
    }
    if (!target || !mover) {
        engine::Log::Warning("Input script: steer to '{}': no active {} there", s.target, target ? "vehicle" : "object");
        // Without this the last direction would stay on the axis and the mover would drive on.
        in.ClearAxis("Joystick");
        steer_.reset();
        return;
    }
    // A zone is aimed at its middle, which need not be its object's origin.
    engine::Vector3 aim = target->transform()->position();
    if (auto* zone = target->GetComponent<engine::BoxCollider>(); zone && zone->isTrigger)
        aim = target->transform()->TransformPoint(zone->center);
    engine::Vector3 d = aim - mover->transform()->position();
    // Only the distance on the ground counts for arriving, so a target higher or lower than the
    // mover can still be reached.
    d.y = 0;
    float distance = glm::length(d);
    // Arriving and running out of time both end the steering, and either lets "arrived" hold; only
    // the second, when still too far away, is logged.
    if (distance <= s.within || elapsed + 1e-9 >= s.until) {
        if (distance > s.within)
            engine::Log::Warning("Input script: steer to '{}' gave up {:.1f} m away from '{}'", s.target, distance,
                                 PathOf(target));
        in.ClearAxis("Joystick");
        steer_.reset();
        return;
    }
    const engine::Camera* cam = engine::Camera::main();
    float yaw = cam ? cam->transform()->eulerAngles().y : 0.0f;
    // The heading is measured from +z towards +x, less the camera's turn. For a target straight
    // along +x the heading is 90 degrees: a camera with yaw 0 gives the stick (1, 0), and one with
    // yaw 90 gives (0, 1), straight up. The stick is at full length right up to arrival.
    float angle = std::atan2(d.x, d.z) - glm::radians(yaw);
    in.SetAxis("Joystick", {std::sin(angle), std::cos(angle)});
}

}  // namespace app
