/*
 * Turns typed analytics calls into events and logs them. Each typed call builds an event with
 * Make, may add values to its fields, and passes it to the virtual Send. LocalAnalytics implements
 * Send: it numbers the event, appends it as a JSON line while the file is usable, then stores it
 * in a bounded queue that Count and Find search. After an open or write error no more lines are
 * written, but the queue carries on.
 */
#include "engine/platform/Analytics.h"

#include <cerrno>
#include <cstring>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

AnalyticsEvent Make(std::string kind, std::string_view name,
                    AnalyticsChannel channel = AnalyticsChannel::Publisher) {
    AnalyticsEvent e;
    e.kind = std::move(kind);
    e.name = std::string(name);
    e.channel = channel;
    return e;
}

}  // namespace

void Analytics::Initialize(AnalyticsChannel channel) { Send(Make("initialize", "", channel)); }

void Analytics::Design(std::string_view name, AnalyticsChannel channel) {
    Send(Make("design", name, channel));
}

void Analytics::Design(std::string_view name, double value, AnalyticsChannel channel) {
    auto e = Make("design", name, channel);
    e.fields["value"] = value;
    Send(std::move(e));
}

// The level goes in twice: as text in the name, so that Find("level_started", "3") works, and as a
// number in the fields.
void Analytics::LevelStarted(int level) {
    auto e = Make("level_started", std::to_string(level));
    e.fields["level"] = level;
    Send(std::move(e));
}

void Analytics::LevelCompleted(int level) {
    auto e = Make("level_completed", std::to_string(level));
    e.fields["level"] = level;
    Send(std::move(e));
}

void Analytics::TutorialStepStarted(std::string_view step) { Send(Make("tutorial_started", step)); }

void Analytics::TutorialStepCompleted(std::string_view step) { Send(Make("tutorial_completed", step)); }

void Analytics::ResourceFlowEvent(ResourceFlow flow, std::string_view currency, double amount,
                                  std::string_view itemType, std::string_view itemId) {
    auto e = Make("resource_flow", currency);
    e.fields["flow"] = flow == ResourceFlow::Source ? "source" : "sink";
    e.fields["currency"] = std::string(currency);
    e.fields["amount"] = amount;
    e.fields["itemType"] = std::string(itemType);
    e.fields["itemId"] = std::string(itemId);
    Send(std::move(e));
}

void Analytics::RewardedAdSuggested(std::string_view placement, std::string_view placementType) {
    auto e = Make("rewarded_ad_suggested", placement);
    e.fields["placementType"] = std::string(placementType);
    Send(std::move(e));
}

void Analytics::GameplayStarted() { Send(Make("gameplay_started", "")); }

// The kind is built from `what`: "enabled" gives "package_enabled". Without a flag the field is
// left out, so an absent flag differs from false.
void Analytics::PackageEvent(std::string_view what, std::string_view packageId, std::optional<bool> flag) {
    auto e = Make("package_" + std::string(what), packageId);
    if (flag) e.fields["flag"] = *flag;
    Send(std::move(e));
}

LocalAnalytics::LocalAnalytics(std::filesystem::path file, std::function<WallTime()> now)
    : file_(std::move(file)), now_(std::move(now)) {}

LocalAnalytics::~LocalAnalytics() {
    if (out_) std::fclose(out_);
}

std::string LocalAnalytics::Line(const AnalyticsEvent& e, long long seq) const {
    nlohmann::ordered_json j;
    j["seq"] = seq;
    // Without a clock the stamp is an empty string, and without an engine frame and time are 0, so
    // these keys are present in every line.
    j["wall"] = now_ ? Application::FormatIsoTime(now_()) : std::string();
    Engine* eng = Engine::TryCurrent();
    j["frame"] = eng ? eng->time().frameCount : 0;
    j["time"] = eng ? eng->time().time : 0.0;
    j["channel"] = e.channel == AnalyticsChannel::Publisher ? "publisher" : "analytics";
    j["kind"] = e.kind;
    j["name"] = e.name;
    // Copied last and at the top level: a field named like one of the keys above, such as "name",
    // replaces that value in the line.
    for (auto& [k, v] : e.fields.items()) j[k] = v;
    // Names come from game code and may hold any bytes: never let one break the log.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void LocalAnalytics::Send(AnalyticsEvent e) {
    ++seq_;
    if (!file_.empty() && !fileFailed_) {
        // The file is opened by the first event, in append mode, so lines from earlier runs stay;
        // seq still starts again at 1.
        if (!out_) {
            std::error_code ec;
            if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
            out_ = std::fopen(file_.c_str(), "ab");
            if (!out_) {
                fileFailed_ = true;
                Log::Error("Analytics: cannot open '{}' ({}); events stay in memory", file_.string(),
                           std::strerror(errno));
            }
        }
        if (out_) {
            std::string line = Line(e, seq_) + "\n";
            if (std::fwrite(line.data(), 1, line.size(), out_) != line.size() || std::fflush(out_) != 0) {
                fileFailed_ = true;
                Log::Error("Analytics: writing '{}' failed; events stay in memory", file_.string());
            }
        }
    }
    // Moved only now, because Line above still reads the event. With 1000 events held, the next
    // one pushes out the oldest.
    events_.push_back(std::move(e));
    if (events_.size() > kMemoryEvents) events_.pop_front();
}

size_t LocalAnalytics::Count(std::string_view kind) const {
    size_t n = 0;
    for (auto& e : events_)
        if (e.kind == kind) ++n;
    return n;
}

// The pointer refers into the queue: it is valid until a later Send drops that event or
// ClearMemory empties the queue.
const AnalyticsEvent* LocalAnalytics::Find(std::string_view kind, std::string_view name) const {
    for (auto& e : events_)
        if (e.kind == kind && e.name == name) return &e;
    return nullptr;
}

}  // namespace engine
