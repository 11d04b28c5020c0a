#pragma once
// The platform services of one engine, chosen once at start-up: headless forms by default,
// each replaceable (desktop forms, test doubles). Reach it as
// `Engine::Current().Service<PlatformServices>()` or `Platform()`.
#include <memory>

#include "engine/platform/Analytics.h"
#include "engine/platform/AssetDelivery.h"
#include "engine/platform/AudioSource.h"
#include "engine/platform/AudioSystem.h"
#include "engine/platform/Connectivity.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/MetaFeatures.h"
#include "engine/platform/Privacy.h"
#include "engine/platform/PushMessaging.h"
#include "engine/platform/RemoteConfig.h"
#include "engine/platform/ReviewPrompt.h"
#include "engine/platform/RewardedVideo.h"
#include "engine/platform/WallClock.h"

namespace engine {

class Engine;

class PlatformServices {
public:
    // Files go to the data folder of Application as it is at this moment:
    // analytics.jsonl, remote-config.json (read if present) and meta-features.prefs.
    explicit PlatformServices(Engine& engine);
    ~PlatformServices();
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;

    WallClock& clock() { return *clock_; }
    WallTime Now() const { return clock_->Now(); }
    RewardedVideo& ads() { return *ads_; }
    Analytics& analytics() { return *analytics_; }
    RemoteConfig& remoteConfig() { return *remote_; }
    Privacy& privacy() { return *privacy_; }
    Connectivity& connectivity() { return *connectivity_; }
    Haptics& haptics() { return *haptics_; }
    PushMessaging& push() { return *push_; }
    ReviewPrompt& review() { return *review_; }
    MetaFeatures& meta() { return *meta_; }
    AssetDelivery& assets() { return *assets_; }
    AudioSystem& audio() { return *audio_; }

    // Replacements (a null pointer is ignored). Operations of a replaced service stop advancing.
    void SetClock(std::unique_ptr<WallClock> c);
    void SetAds(std::unique_ptr<RewardedVideo> s);
    void SetAnalytics(std::unique_ptr<Analytics> s);
    void SetRemoteConfig(std::unique_ptr<RemoteConfig> s);
    void SetPrivacy(std::unique_ptr<Privacy> s);
    void SetHttpTransport(std::unique_ptr<HttpTransport> t) { connectivity_->SetTransport(std::move(t)); }
    void SetHaptics(std::unique_ptr<Haptics> s);
    void SetPush(std::unique_ptr<PushMessaging> s);
    void SetReview(std::unique_ptr<ReviewPrompt> s);
    void SetMeta(std::unique_ptr<MetaFeatures> s);
    void SetAssets(std::unique_ptr<AssetDelivery> s);
    void SetAudioOutput(std::unique_ptr<AudioOutput> o) { audio_->SetOutput(std::move(o)); }

    // The desktop build's forms: the simulated video overlay, controller rumble (through
    // `rumble`, none when empty) and libcurl for the connectivity check.
    void UseDesktopForms(RumbleHaptics::Rumble rumble = {});

    // The headless forms, or null once replaced.
    ScriptedRewardedVideo* scriptedAds() { return dynamic_cast<ScriptedRewardedVideo*>(ads_.get()); }
    SimulatedRewardedVideo* simulatedAds() { return dynamic_cast<SimulatedRewardedVideo*>(ads_.get()); }
    LocalAnalytics* localAnalytics() { return dynamic_cast<LocalAnalytics*>(analytics_.get()); }
    LocalRemoteConfig* localRemoteConfig() { return dynamic_cast<LocalRemoteConfig*>(remote_.get()); }
    LocalPrivacy* localPrivacy() { return dynamic_cast<LocalPrivacy*>(privacy_.get()); }
    RecordingHaptics* recordingHaptics() { return dynamic_cast<RecordingHaptics*>(haptics_.get()); }
    LocalPushMessaging* localPush() { return dynamic_cast<LocalPushMessaging*>(push_.get()); }
    LocalReviewPrompt* localReview() { return dynamic_cast<LocalReviewPrompt*>(review_.get()); }
    LocalAssetDelivery* localAssets() { return dynamic_cast<LocalAssetDelivery*>(assets_.get()); }
    HeadlessAudioOutput* headlessAudio() { return dynamic_cast<HeadlessAudioOutput*>(&audio_->output()); }

private:
    void Tick();
    void WireMeta();

    Engine& engine_;
    int system_ = 0;
    double lastTick_ = 0;
    std::unique_ptr<WallClock> clock_;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<RewardedVideo> ads_;
    std::unique_ptr<RemoteConfig> remote_;
    std::unique_ptr<Privacy> privacy_;
    std::unique_ptr<Connectivity> connectivity_;
    std::unique_ptr<Haptics> haptics_;
    std::unique_ptr<PushMessaging> push_;
    std::unique_ptr<ReviewPrompt> review_;
    std::unique_ptr<MetaFeatures> meta_;
    Subscription metaEvents_;
    std::unique_ptr<AssetDelivery> assets_;
    std::unique_ptr<AudioSystem> audio_;
};

// The current engine's platform services.
PlatformServices& Platform();

}  // namespace engine
