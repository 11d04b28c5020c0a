#pragma once
// Rewarded videos: availability, regular and high-value videos shown by placement name, and the
// started / rewarded / failed / closed callbacks. Every video here is simulated.
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/FieldCodecs.h"
#include "engine/platform/PlatformService.h"

namespace engine {

enum class AdOutcome { Grant, Fail, Close };

struct AdEvent {
    std::string placement;
    bool highValue = false;
};

class RewardedVideo : public PlatformService {
public:
    virtual bool IsAvailable() const = 0;
    virtual bool IsHighValueAvailable() const = 0;
    virtual void PreloadHighValue() = 0;
    // Returns at once; the outcome comes on the events on a later frame.
    virtual void Show(std::string_view placement) = 0;
    virtual void ShowHighValue(std::string_view placement) = 0;
    virtual bool IsShowing() const = 0;

    // Every video fails to show, so the failure paths can be played by hand.
    void SetAlwaysFail(bool on) { alwaysFail_ = on; }
    bool alwaysFail() const { return alwaysFail_; }

    Event<const AdEvent&> started;   // the video opened
    Event<const AdEvent&> rewarded;  // it earned its reward (before it closes)
    Event<const AdEvent&> failed;    // it could not be shown
    Event<const AdEvent&> closed;    // it closed, paid or not

private:
    bool alwaysFail_ = false;
};

// One scripted answer: what happens and how many frames after the request.
struct AdScriptStep {
    AdOutcome outcome = AdOutcome::Grant;
    int frames = 1;
};

// "grant, fail@3, close@2": outcomes with an optional frame count. False with `error` set.
bool ParseAdScript(std::string_view text, std::vector<AdScriptStep>& out, std::string& error);

// Headless: each video plays the next scripted step (default: granted on the next frame).
// `started` comes on the first frame after the request, the outcome after the step's frames.
class ScriptedRewardedVideo final : public RewardedVideo {
public:
    bool IsAvailable() const override { return available_; }
    bool IsHighValueAvailable() const override { return highValueAvailable_; }
    void PreloadHighValue() override { ++preloads_; }
    void Show(std::string_view placement) override { Begin(placement, false); }
    void ShowHighValue(std::string_view placement) override { Begin(placement, true); }
    bool IsShowing() const override { return active_.has_value(); }
    void Tick(float unscaledDt) override;

    void Script(AdOutcome outcome, int frames = 1) { script_.push_back({outcome, frames}); }
    void Script(const std::vector<AdScriptStep>& steps) {
        script_.insert(script_.end(), steps.begin(), steps.end());
    }
    void ClearScript() { script_.clear(); }
    size_t scriptLeft() const { return script_.size(); }
    void SetAvailable(bool on) { available_ = on; }
    void SetHighValueAvailable(bool on) { highValueAvailable_ = on; }

    int preloads() const { return preloads_; }
    // Every request, in order.
    const std::vector<AdEvent>& requests() const { return requests_; }

private:
    struct Active {
        AdEvent ad;
        AdScriptStep step;
        int frames = 0;
        bool started = false;
    };
    void Begin(std::string_view placement, bool highValue);

    std::deque<AdScriptStep> script_;
    std::optional<Active> active_;
    std::vector<Active> refused_;  // failed at once, reported next frame
    std::vector<AdEvent> requests_;
    bool available_ = true, highValueAvailable_ = false;
    int preloads_ = 0;
};

// Desktop: a clearly simulated video overlay that the front end draws from `overlay()`. It
// counts down in real time; when it reaches 0 the reward is granted; the close button ends it
// (early: no reward).
class SimulatedRewardedVideo final : public RewardedVideo {
public:
    struct Overlay {
        bool visible = false;
        std::string placement;
        bool highValue = false;
        float duration = 0;
        float remaining = 0;  // seconds left on the countdown
        bool rewardGranted = false;
        bool closeEnabled = true;  // the close button can be pressed
    };

    explicit SimulatedRewardedVideo(float seconds = 5.0f) : seconds_(seconds > 0 ? seconds : 5.0f) {}
    bool IsAvailable() const override { return true; }
    bool IsHighValueAvailable() const override { return true; }
    void PreloadHighValue() override {}
    void Show(std::string_view placement) override { Begin(placement, false); }
    void ShowHighValue(std::string_view placement) override { Begin(placement, true); }
    bool IsShowing() const override { return overlay_.visible || pending_.has_value(); }
    void Tick(float unscaledDt) override;

    const Overlay& overlay() const { return overlay_; }
    // The overlay's close button.
    void PressClose();
    void SetVideoSeconds(float s) { seconds_ = s > 0 ? s : seconds_; }

private:
    void Begin(std::string_view placement, bool highValue);

    float seconds_;
    Overlay overlay_;
    std::optional<AdEvent> pending_;  // opens on the next frame
    std::vector<AdEvent> refused_;
    bool closePressed_ = false;
};

}  // namespace engine

TY_ENUM(engine::AdOutcome, {engine::AdOutcome::Grant, "Grant"}, {engine::AdOutcome::Fail, "Fail"},
        {engine::AdOutcome::Close, "Close"});
