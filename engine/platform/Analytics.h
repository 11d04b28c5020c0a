#pragma once
// Analytics: the calls the game makes to the publisher's and the analytics service, kept as a
// local event log. Nothing leaves the machine.
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "engine/platform/PlatformService.h"
#include "engine/platform/WallClock.h"

namespace engine {

enum class ResourceFlow { Source, Sink };
// Which of the two services a call went to (both end in the same log).
enum class AnalyticsChannel { Publisher, Analytics };

struct AnalyticsEvent {
    std::string kind;  // "design", "level_started", "resource_flow", ...
    std::string name;  // event name, level, step id or placement
    AnalyticsChannel channel = AnalyticsChannel::Publisher;
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();  // kind-specific values
};

class Analytics : public PlatformService {
public:
    // Every typed call below ends here.
    virtual void Send(AnalyticsEvent e) = 0;

    void Initialize(AnalyticsChannel channel = AnalyticsChannel::Publisher);
    void Design(std::string_view name, AnalyticsChannel channel = AnalyticsChannel::Publisher);
    void Design(std::string_view name, double value, AnalyticsChannel channel = AnalyticsChannel::Publisher);
    void LevelStarted(int level);
    void LevelCompleted(int level);
    void TutorialStepStarted(std::string_view step);
    void TutorialStepCompleted(std::string_view step);
    void ResourceFlowEvent(ResourceFlow flow, std::string_view currency, double amount,
                           std::string_view itemType, std::string_view itemId);
    void RewardedAdSuggested(std::string_view placement, std::string_view placementType = "Default");
    void GameplayStarted();
    // Events of a feature package (id, and the flag of "enabled" and "suggested").
    void PackageEvent(std::string_view what, std::string_view packageId,
                      std::optional<bool> flag = std::nullopt);
};

// Appends each event as one JSON line to a file (when one is set) and keeps the latest ones in
// memory (a long session would otherwise grow without end; the file has them all).
class LocalAnalytics final : public Analytics {
public:
    static constexpr size_t kMemoryEvents = 1000;

    // An empty `file` keeps events in memory only. `now` stamps each line.
    LocalAnalytics(std::filesystem::path file, std::function<WallTime()> now);
    ~LocalAnalytics() override;

    void Send(AnalyticsEvent e) override;

    // The last kMemoryEvents events, oldest first.
    const std::deque<AnalyticsEvent>& events() const { return events_; }
    size_t Count(std::string_view kind) const;
    // First event of that kind and name, or null.
    const AnalyticsEvent* Find(std::string_view kind, std::string_view name) const;
    void ClearMemory() { events_.clear(); }
    const std::filesystem::path& file() const { return file_; }
    // The line written for an event (also used for the file).
    std::string Line(const AnalyticsEvent& e, long long seq) const;

private:
    std::filesystem::path file_;
    std::function<WallTime()> now_;
    std::deque<AnalyticsEvent> events_;
    std::FILE* out_ = nullptr;
    bool fileFailed_ = false;
    long long seq_ = 0;
};

}  // namespace engine

TY_ENUM(engine::ResourceFlow, {engine::ResourceFlow::Source, "Source"}, {engine::ResourceFlow::Sink, "Sink"});
TY_ENUM(engine::AnalyticsChannel, {engine::AnalyticsChannel::Publisher, "Publisher"},
        {engine::AnalyticsChannel::Analytics, "Analytics"});
