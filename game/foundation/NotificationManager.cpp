/*
 * Registers the process with the push service on the first Awake and keeps the token, status and
 * subscriptions in a static PushState that outlives scene changes. Awake starts a dependency
 * check; if that reports Available, the handlers are attached and permission is requested,
 * otherwise the status is logged as an error.
 */
#include "game/foundation/NotificationManager.h"

#include "engine/platform/Platform.h"

TY_REGISTER(NotificationManager);

namespace {
// The process's one registration: map scenes come and go, the push service stays.
struct PushState {
    bool started = false;
    std::string token;
    engine::PushDependencyStatus status = engine::PushDependencyStatus::Other;
    engine::Subscription tokenSub, messageSub;
};
// Built on the first call, so it is ready whichever static function asks first.
PushState& State() {
    static PushState s;
    return s;
}
}  // namespace

const std::string& NotificationManager::Token() { return State().token; }
engine::PushDependencyStatus NotificationManager::dependencyStatus() { return State().status; }

void NotificationManager::ResetProcessState() {
    auto& s = State();
    // Handlers are detached before the state is cleared; with started false again, the next Awake
    // registers anew.
    s.tokenSub.Reset();
    s.messageSub.Reset();
    s = PushState{};
}

void NotificationManager::Awake() {
    if (State().started) return;  // already registered by an earlier scene
    // Set before the routine starts, so a second Awake during the wait doesn't begin another
    // check.
    State().started = true;
    StartRoutine(CheckDependencies());
}

engine::Routine NotificationManager::CheckDependencies() {
    auto& push = engine::Platform().push();
    auto check = push.CheckDependencies();
    co_await engine::WaitAsync(check);
    // Until this point dependencyStatus() returns Other, the initial value.
    State().status = check->status;
    if (check->status == engine::PushDependencyStatus::Available) {
        InitializeMessaging();
    } else {
        engine::Log::Error("Could not resolve all {} dependencies: {}", push.serviceName(), engine::EnumName(check->status));
    }
}

void NotificationManager::InitializeMessaging() {
    auto& push = engine::Platform().push();
    // Process-wide handlers: they must outlive this scene's object.
    State().tokenSub = push.tokenReceived.Subscribe([](const std::string& t) {
        State().token = t;
        engine::Log::Info("Received Registration Token: ");
    });
    State().messageSub = push.messageReceived.Subscribe([](const engine::PushMessage&) {
        // The contents are the player's: only that one arrived is logged.
        engine::Log::Info("Received a new message");
    });
    engine::Log::Info("Push messaging initialised");
    // Asked last, so a token that follows the permission finds its handler attached.
    RequestPermission();
}

void NotificationManager::RequestPermission() { engine::Platform().push().RequestPermission(); }

void NotificationManager::OnMessageReceived(const engine::PushMessage&) { engine::Log::Info("Received a new message"); }

void NotificationManager::OnTokenReceived(const std::string& token) {
    State().token = token;
    engine::Log::Info("Received Registration Token: ");
}

void NotificationManager::Subscribe(const std::string& topic) {
    engine::Log::Info("Subbing {}", topic);
    engine::Platform().push().SubscribeTopic(topic);
    // Logged once the call returns; it doesn't by itself show that the service has accepted the
    // topic.
    engine::Log::Info("Subbed {}", topic);
}

void NotificationManager::Unsubscribe(const std::string& topic) {
    engine::Log::Info("unSubbing {}", topic);
    engine::Platform().push().UnsubscribeTopic(topic);
    engine::Log::Info("unSubbed {}", topic);
}
