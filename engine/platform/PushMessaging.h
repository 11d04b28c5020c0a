#pragma once
// Push messaging: dependency check, permission request, registration token and incoming
// messages. Deliveries may come from any thread; they are handed to the game on the main
// thread at the next frame.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Scene.h"
#include "engine/platform/PlatformService.h"

namespace engine {

// Whether the messaging components this build relies on are present and usable.
enum class PushDependencyStatus {
    Available,
    Missing,
    Disabled,
    UpdateRequired,
    PermissionDenied,
    Other,
};

struct PushNotification {
    std::string title, body;
    std::optional<std::string> channelId;  // the notification channel, when sent with one
};

struct PushMessage {
    std::string from;  // sender id, may be empty
    std::optional<PushNotification> notification;
    std::string link;
    std::vector<std::pair<std::string, std::string>> data;  // in the order sent
};

class PushDependencyCheck : public AsyncOperation {
public:
    PushDependencyStatus status = PushDependencyStatus::Other;
};

class PushMessaging : public PlatformService {
public:
    virtual const char* serviceName() const { return "push messaging"; }
    // The result arrives on a later frame.
    virtual std::shared_ptr<PushDependencyCheck> CheckDependencies() = 0;
    // Fire and forget: the answer is not reported.
    virtual void RequestPermission() = 0;
    virtual void SubscribeTopic(const std::string& topic) = 0;
    virtual void UnsubscribeTopic(const std::string& topic) = 0;

    Event<const std::string&> tokenReceived;
    Event<const PushMessage&> messageReceived;
};

// Headless and desktop: nothing arrives unless a test or script delivers it.
class LocalPushMessaging final : public PushMessaging {
public:
    std::shared_ptr<PushDependencyCheck> CheckDependencies() override;
    void RequestPermission() override;
    void SubscribeTopic(const std::string& topic) override;
    void UnsubscribeTopic(const std::string& topic) override;
    void Tick(float unscaledDt) override;

    void SetDependencyStatus(PushDependencyStatus s) { status_ = s; }
    // Safe from any thread; raised on the main thread at the next frame.
    void DeliverToken(std::string token);
    void DeliverMessage(PushMessage message);

    int permissionRequests() const { return permissionRequests_; }
    const std::vector<std::string>& topics() const { return topics_; }

private:
    PushDependencyStatus status_ = PushDependencyStatus::Available;
    std::vector<std::shared_ptr<PushDependencyCheck>> checks_;
    std::mutex mutex_;
    std::vector<std::string> tokens_;
    std::vector<PushMessage> messages_;
    int permissionRequests_ = 0;
    std::vector<std::string> topics_;
};

}  // namespace engine

TY_ENUM(engine::PushDependencyStatus, {engine::PushDependencyStatus::Available, "Available"},
        {engine::PushDependencyStatus::Missing, "Missing"},
        {engine::PushDependencyStatus::Disabled, "Disabled"},
        {engine::PushDependencyStatus::UpdateRequired, "UpdateRequired"},
        {engine::PushDependencyStatus::PermissionDenied, "PermissionDenied"},
        {engine::PushDependencyStatus::Other, "Other"});
