/*
 * Serves typed configuration values with a caller's default for anything absent or of the wrong
 * type. The getters all rest on Find, which for the local form answers only after initialisation.
 * Tick counts down a configurable delay and then calls Finish, which loads the JSON file, marks
 * the configuration ready and notifies those waiting. Restart returns it to the waiting state.
 */
#include "engine/platform/RemoteConfig.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

// Out-of-range values fall back to the default and are not cut down: 3000000000 returns `def`.
int RemoteConfig::GetInt(std::string_view key, int def) const {
    long long v = GetLong(key, def);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return def;
    return static_cast<int>(v);
}

// Accepts only stored integers; a stored 2.0 gives the default, with no rounding.
long long RemoteConfig::GetLong(std::string_view key, long long def) const {
    auto v = Find(key);
    if (v)
        if (auto* i = std::get_if<long long>(&*v)) return *i;
    return def;
}

double RemoteConfig::GetDouble(std::string_view key, double def) const {
    auto v = Find(key);
    if (!v) return def;
    if (auto* d = std::get_if<double>(&*v)) return *d;
    // Whole numbers are widened, since a key without a prefix written as 3 is stored as an
    // integer.
    if (auto* i = std::get_if<long long>(&*v)) return static_cast<double>(*i);
    return def;
}

float RemoteConfig::GetFloat(std::string_view key, float def) const {
    return static_cast<float>(GetDouble(key, def));
}

bool RemoteConfig::GetBool(std::string_view key, bool def) const {
    auto v = Find(key);
    if (v)
        if (auto* b = std::get_if<bool>(&*v)) return *b;
    return def;
}

std::string RemoteConfig::GetString(std::string_view key, const std::string& def) const {
    auto v = Find(key);
    if (v)
        if (auto* s = std::get_if<std::string>(&*v)) return *s;
    return def;
}

// The flag is shared because std::function can be copied, and all copies must count as one. It is
// set before the call, so raising the event again from inside `fn` doesn't run it twice.
std::function<void()> RemoteConfig::Once(std::function<void()> fn) {
    auto fired = std::make_shared<bool>(false);
    return [fired, fn = std::move(fn)] {
        if (*fired) return;
        *fired = true;
        fn();
    };
}

// When already initialised, `fn` runs before this returns and the subscription is empty. Otherwise
// Once keeps a later initialisation, such as one after Restart, from running it again.
Subscription RemoteConfig::WhenInitialized(std::function<void()> fn) {
    if (IsInitialized()) {
        fn();
        return {};
    }
    return initialized_.Subscribe(Once(std::move(fn)));
}

LocalRemoteConfig::LocalRemoteConfig(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<RemoteValue> LocalRemoteConfig::Find(std::string_view key) const {
    // Like the real service: nothing before it has initialised.
    if (!initialized_) return std::nullopt;
    // Overrides win over values from the file.
    if (auto it = overrides_.find(key); it != overrides_.end()) return it->second;
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    return std::nullopt;
}

void LocalRemoteConfig::SetInitDelay(int frames, double seconds) {
    delayFrames_ = std::max(0, frames);
    // An infinite delay would never elapse, so non-finite input means no delay.
    delaySeconds_ = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
}

// Overrides and the configured delay are kept; only the file's values and the progress of the wait
// are dropped.
void LocalRemoteConfig::Restart() {
    initialized_ = false;
    values_.clear();
    frames_ = 0;
    seconds_ = 0;
}

void LocalRemoteConfig::InitializeNow() {
    // Skips the remaining delay. Once initialised it does nothing, so listeners aren't notified
    // again.
    if (!initialized_) Finish();
}

void LocalRemoteConfig::Tick(float unscaledDt) {
    if (initialized_) return;
    ++frames_;
    // The first tick's step covers time from before the wait, so it isn't counted. With a 0.5 s
    // delay and 0.25 s steps, the ticks reach 0, 0.25 and 0.5, finishing on the third.
    if (frames_ > 1) seconds_ += unscaledDt;
    // Both delays must have passed: a delay of 2 frames finishes on the third tick at the
    // earliest. The small tolerance absorbs rounding in the summed steps.
    if (frames_ > delayFrames_ && seconds_ + 1e-9 >= delaySeconds_) Finish();
}

// Adds the usable entries to `out`. A bad entry is logged and skipped without losing the others;
// false is returned only when the text as a whole isn't a JSON object.
bool LocalRemoteConfig::Parse(const std::string& text, const std::string& where,
                              std::map<std::string, RemoteValue, std::less<>>& out) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("RemoteConfig: {} is not a JSON object of values; using the defaults", where);
        return false;
    }
    // Named, not a structured binding: some compilers can't capture those in the lambda below.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        auto bad = [&](const char* want) {
            Log::Warning("RemoteConfig: {}: '{}' should be {}, got {}; ignored", where, key, want, v.dump());
        };
        // A prefix fixes the type a key must have. Without one the JSON type decides, and null,
        // arrays and objects are refused.
        std::string_view k(key);
        if (k.starts_with("I_")) {
            if (v.is_number_integer()) {
                out[key] = v.get<long long>();
            } else if (v.is_number_float() && std::isfinite(v.get<double>()) &&
                       v.get<double>() == std::floor(v.get<double>()) && std::fabs(v.get<double>()) < 9e15) {
                // Takes 5.0 as 5 but refuses 5.5. The 9e15 bound stays below 2^53, where doubles
                // still hold every whole number exactly, and keeps the cast in range.
                out[key] = static_cast<long long>(v.get<double>());
            } else {
                bad("a whole number");
            }
        } else if (k.starts_with("F_")) {
            // Integers are stored as doubles here, so an F_ key written as 3 works with GetDouble
            // but gives GetInt its default.
            if (v.is_number())
                out[key] = v.get<double>();
            else
                bad("a number");
        } else if (k.starts_with("B_")) {
            if (v.is_boolean())
                out[key] = v.get<bool>();
            else
                bad("true or false");
        } else if (v.is_string()) {
            out[key] = v.get<std::string>();
        } else if (v.is_boolean()) {
            out[key] = v.get<bool>();
        } else if (v.is_number_integer()) {
            out[key] = v.get<long long>();
        } else if (v.is_number_float()) {
            out[key] = v.get<double>();
        } else {
            bad("a single value");
        }
    }
    return true;
}

// Initialisation completes even if the file is absent, unreadable or malformed; the getters then
// return overrides or defaults.
void LocalRemoteConfig::Finish() {
    values_.clear();
    std::error_code ec;
    if (!file_.empty() && std::filesystem::exists(file_, ec)) {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        if (!in.good() && !in.eof())
            Log::Error("RemoteConfig: cannot read '{}'; using the defaults", file_.string());
        else
            Parse(ss.str(), "'" + file_.string() + "'", values_);
    }
    // Must precede the notification: Find returns nothing until this is set, so listeners would
    // see only defaults.
    initialized_ = true;
    Log::Debug("RemoteConfig: initialised with {} value(s)", values_.size() + overrides_.size());
    RaiseInitialized();
}

}  // namespace engine
