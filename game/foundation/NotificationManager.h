#pragma once
// Connects the game to push messaging: dependency check, token, permission, and a log line
// for every received message. Registration happens once per process.
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/PushMessaging.h"

class NotificationManager : public engine::Component {
public:
    static const std::string& Token();
    static engine::PushDependencyStatus dependencyStatus();

    void Awake() override;
    void InitializeMessaging();
    void RequestPermission();
    virtual void OnMessageReceived(const engine::PushMessage& message);
    virtual void OnTokenReceived(const std::string& token);
    void Subscribe(const std::string& topic);
    void Unsubscribe(const std::string& topic);

    // Back to "never registered" (tests start a fresh process this way).
    static void ResetProcessState();

private:
    engine::Routine CheckDependencies();
};
