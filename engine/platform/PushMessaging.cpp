/*
 * Queues dependency checks, tokens and messages, and hands them out in Tick: checks first, then
 * tokens, then messages. Only the token and message queues are guarded by the mutex; the checks,
 * topics and counters are not, so they belong to one thread.
 */
#include "engine/platform/PushMessaging.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<PushDependencyCheck> LocalPushMessaging::CheckDependencies() {
    auto op = std::make_shared<PushDependencyCheck>();
    checks_.push_back(op);
    return op;
}

void LocalPushMessaging::RequestPermission() {
    ++permissionRequests_;
    Log::Info("Push: notification permission requested");
}

void LocalPushMessaging::SubscribeTopic(const std::string& topic) {
    // Subscribing twice keeps one entry.
    if (std::find(topics_.begin(), topics_.end(), topic) == topics_.end()) topics_.push_back(topic);
}

void LocalPushMessaging::UnsubscribeTopic(const std::string& topic) { std::erase(topics_, topic); }

void LocalPushMessaging::DeliverToken(std::string token) {
    std::lock_guard lock(mutex_);
    tokens_.push_back(std::move(token));
}

void LocalPushMessaging::DeliverMessage(PushMessage message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
}

void LocalPushMessaging::Tick(float) {
    // Taken out first, so a check requested while another completes waits for the next tick. The
    // status reported is the one set at this moment, not at the request.
    auto checks = std::move(checks_);
    checks_.clear();
    for (auto& c : checks) {
        c->status = status_;
        c->Complete();
    }
    std::vector<std::string> tokens;
    std::vector<PushMessage> messages;
    {
        // Held only for the swap: a handler may call DeliverToken or DeliverMessage without
        // deadlocking, and what it adds arrives next tick.
        std::lock_guard lock(mutex_);
        tokens.swap(tokens_);
        messages.swap(messages_);
    }
    // Tokens and message contents are private to the player: log that they came, not what.
    for (auto& t : tokens) {
        Log::Info("Push: registration token received");
        tokenReceived.Raise(t);
    }
    for (auto& m : messages) {
        Log::Info("Push: message received ({} data entr{})", m.data.size(), m.data.size() == 1 ? "y" : "ies");
        messageReceived.Raise(m);
    }
}

}  // namespace engine
