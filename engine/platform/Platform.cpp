/*
 * Builds the default set of platform services for one engine, lets each be swapped, and advances
 * them from a single system in the input phase. Each frame Tick measures the elapsed unscaled time
 * and passes the same step to every service in its list. Package events from the meta features are
 * forwarded to analytics through a subscription that has to be renewed whenever the meta service
 * is replaced.
 */
#include "engine/platform/Platform.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"

namespace engine {
namespace {

const char* PackageEventName(PackageEventKind k) {
    switch (k) {
        case PackageEventKind::Registered:
            return "registered";
        case PackageEventKind::Installed:
            return "installed";
        case PackageEventKind::Enabled:
            return "enabled";
        case PackageEventKind::Suggested:
            return "suggested";
        case PackageEventKind::Triggered:
            return "triggered";
    }
    // Reached only by a value outside the enumerators.
    return "event";
}

// Gives an empty path when there is no data folder, which MetaFeatures takes as memory only. A
// failure to create the folder is swallowed through the error code, and the path is returned
// regardless.
std::filesystem::path DataFile(const char* name) {
    const auto& dir = Application::persistentDataPath();
    if (dir.empty()) return {};
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir / name;
}

// Assigning destroys the old service, so references obtained from the accessors before the swap
// are no longer valid.
template <typename T>
void Replace(std::unique_ptr<T>& slot, std::unique_ptr<T> next) {
    if (next) slot = std::move(next);
}

}  // namespace

PlatformServices::PlatformServices(Engine& engine) : engine_(engine) {
    clock_ = std::make_unique<ApplicationClock>();
    // Reads clock_ at each call instead of capturing the clock itself, so analytics and the meta
    // features follow a later SetClock. The clock is made first so that `now` already works while
    // the other services are constructed.
    auto now = [this] { return clock_->Now(); };
    analytics_ = std::make_unique<LocalAnalytics>(DataFile("analytics.jsonl"), now);
    ads_ = std::make_unique<ScriptedRewardedVideo>();
    remote_ = std::make_unique<LocalRemoteConfig>(DataFile("remote-config.json"));
    privacy_ = std::make_unique<LocalPrivacy>();
    // Headless runs never touch the network: the check answers from a script until a real
    // transport is chosen.
    connectivity_ = std::make_unique<Connectivity>(std::make_unique<ScriptedTransport>());
    haptics_ = std::make_unique<RecordingHaptics>();
    push_ = std::make_unique<LocalPushMessaging>();
    review_ = std::make_unique<LocalReviewPrompt>();
    meta_ = std::make_unique<MetaFeatures>(DataFile("meta-features.prefs"), now);
    // Needs meta_ to exist, since it subscribes to that object's event.
    WireMeta();
    assets_ = std::make_unique<LocalAssetDelivery>();
    audio_ = std::make_unique<AudioSystem>(std::make_unique<HeadlessAudioOutput>());
    // Starting from the engine's current time keeps the first step from including everything that
    // ran before construction.
    lastTick_ = engine_.time().unscaledTime;
    // Before other input systems, so their handlers see this frame's results.
    system_ = engine_.AddSystem(
        Phase::Input, [this] { Tick(); }, -100);
}

// The system's callback captures `this`, so it is removed before the members are destroyed.
PlatformServices::~PlatformServices() { engine_.RemoveSystem(system_); }

void PlatformServices::WireMeta() {
    // analytics_ is looked up for each event, so SetAnalytics needs no new subscription.
    metaEvents_ = meta_->packageEvent.Subscribe([this](const PackageEventInfo& e) {
        analytics_->PackageEvent(PackageEventName(e.kind), e.id, e.flag);
    });
}

void PlatformServices::Tick() {
    double now = engine_.time().unscaledTime;
    // Subtracted as doubles and narrowed afterwards, to keep small steps precise at large times.
    // If time moves back from 5.0 to 4.0 the step is 0, and the next one is measured from 4.0.
    float dt = static_cast<float>(std::max(0.0, now - lastTick_));
    lastTick_ = now;
    // Collected anew each frame so that replaced services are picked up. The clock is absent
    // because it is read on demand, not ticked.
    PlatformService* all[] = {analytics_.get(),    ads_.get(),     remote_.get(), privacy_.get(),
                              connectivity_.get(), haptics_.get(), push_.get(),   review_.get(),
                              meta_.get(),         assets_.get(),  audio_.get()};
    for (auto* s : all) s->Tick(dt);
}

void PlatformServices::SetClock(std::unique_ptr<WallClock> c) { Replace(clock_, std::move(c)); }
void PlatformServices::SetAds(std::unique_ptr<RewardedVideo> s) { Replace(ads_, std::move(s)); }
void PlatformServices::SetAnalytics(std::unique_ptr<Analytics> s) { Replace(analytics_, std::move(s)); }
void PlatformServices::SetRemoteConfig(std::unique_ptr<RemoteConfig> s) { Replace(remote_, std::move(s)); }
void PlatformServices::SetPrivacy(std::unique_ptr<Privacy> s) { Replace(privacy_, std::move(s)); }
void PlatformServices::SetHaptics(std::unique_ptr<Haptics> s) { Replace(haptics_, std::move(s)); }
void PlatformServices::SetPush(std::unique_ptr<PushMessaging> s) { Replace(push_, std::move(s)); }
void PlatformServices::SetReview(std::unique_ptr<ReviewPrompt> s) { Replace(review_, std::move(s)); }
void PlatformServices::SetAssets(std::unique_ptr<AssetDelivery> s) { Replace(assets_, std::move(s)); }

// Can't use Replace alone: the subscription belongs to the old object's event, so it is dropped
// while that object still exists, then made again on the new one. A null pointer returns early and
// leaves the wiring intact.
void PlatformServices::SetMeta(std::unique_ptr<MetaFeatures> s) {
    if (!s) return;
    metaEvents_.Reset();
    meta_ = std::move(s);
    WireMeta();
}

void PlatformServices::UseDesktopForms(RumbleHaptics::Rumble rumble) {
    SetAds(std::make_unique<SimulatedRewardedVideo>());
    SetHaptics(std::make_unique<RumbleHaptics>(std::move(rumble)));
    // Swaps only the transport; the Connectivity object and references to it stay.
    SetHttpTransport(std::make_unique<CurlTransport>());
}

// Resolved through the current engine on each call, so a kept reference belongs to the engine that
// was current then.
PlatformServices& Platform() { return Engine::Current().Service<PlatformServices>(); }

}  // namespace engine
