#pragma once
// Remote values: typed getters with defaults, filled from an optional local file after a
// simulated initialisation. Keys carry their type: "I_" whole number, "F_" number, "B_" bool.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Event.h"
#include "engine/platform/PlatformService.h"

namespace engine {

using RemoteValue = std::variant<bool, long long, double, std::string>;

class RemoteConfig : public PlatformService {
public:
    virtual bool IsInitialized() const = 0;
    // The stored value of a key, if any.
    virtual std::optional<RemoteValue> Find(std::string_view key) const = 0;

    // `def` when the key is absent or holds another type.
    int GetInt(std::string_view key, int def) const;
    long long GetLong(std::string_view key, long long def) const;
    double GetDouble(std::string_view key, double def) const;
    float GetFloat(std::string_view key, float def) const;
    bool GetBool(std::string_view key, bool def) const;
    std::string GetString(std::string_view key, const std::string& def) const;
    bool Has(std::string_view key) const { return Find(key).has_value(); }

    // Runs `fn` at once when already initialised, otherwise once when it happens.
    Subscription WhenInitialized(std::function<void()> fn);
    template <LifetimeOwner O>
    void WhenInitialized(const O* owner, std::function<void()> fn) {
        if (IsInitialized()) {
            fn();
            return;
        }
        (void)initialized_.Subscribe(owner, Once(std::move(fn)));
    }

protected:
    // Implementations call this when they have initialised (handlers run once each).
    void RaiseInitialized() { initialized_.Raise(); }

private:
    static std::function<void()> Once(std::function<void()> fn);
    Event<> initialized_;
};

// Reads `file` (a flat JSON object) when the simulated initialisation ends. Entries whose value
// does not fit their key's type are logged and ignored.
class LocalRemoteConfig final : public RemoteConfig {
public:
    explicit LocalRemoteConfig(std::filesystem::path file);

    bool IsInitialized() const override { return initialized_; }
    std::optional<RemoteValue> Find(std::string_view key) const override;
    void Tick(float unscaledDt) override;

    // Initialisation ends at the start of the first frame after `frames` frames and `seconds` of
    // real time have passed since it began.
    void SetInitDelay(int frames, double seconds = 0);
    // Begins again: not initialised, values dropped, the file read anew when it ends.
    void Restart();
    void InitializeNow();
    // A value set in code wins over the file (tests, scripts).
    void SetValue(const std::string& key, RemoteValue v) { overrides_[key] = std::move(v); }
    const std::filesystem::path& file() const { return file_; }

    // Parses file text into values; bad entries are logged and skipped. False when the text is
    // not a JSON object at all.
    static bool Parse(const std::string& text, const std::string& where,
                      std::map<std::string, RemoteValue, std::less<>>& out);

private:
    void Finish();

    std::filesystem::path file_;
    std::map<std::string, RemoteValue, std::less<>> values_, overrides_;
    int delayFrames_ = 0;
    double delaySeconds_ = 0;
    int frames_ = 0;
    double seconds_ = 0;
    bool initialized_ = false;
};

}  // namespace engine
