/*
 * Plays out rewarded videos as a series of events. In both classes Begin only records a request,
 * either as the video to play or as a refusal, and Tick raises the events, so handlers run from
 * the frame loop and not inside Show. ScriptedRewardedVideo takes outcomes and frame counts from
 * queued steps, which ParseAdScript can read from text; SimulatedRewardedVideo counts an overlay
 * down in real time and keeps it open until its close button is pressed.
 */
#include "engine/platform/RewardedVideo.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string o(s);
    for (auto& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return o;
}

}  // namespace

// Steps gather in a local list and reach `out` only when the whole text is good, so a failure
// leaves `out` as it was. "grant, fail@3" appends Grant after 1 frame and Fail after 3.
bool ParseAdScript(std::string_view text, std::vector<AdScriptStep>& out, std::string& error) {
    std::vector<AdScriptStep> steps;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view item = Trim(
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // One past the end stops the loop. A trailing comma leaves start equal to text.size(), so
        // "grant," gets one more pass and fails on an empty step.
        start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        if (item.empty()) {
            // Wholly blank text is the one empty item allowed: it succeeds and adds nothing.
            if (comma == std::string_view::npos && steps.empty() && Trim(text).empty()) break;
            error = "empty step in ad script '" + std::string(text) + "'";
            return false;
        }
        AdScriptStep step;
        std::string_view name = item;
        if (auto at = item.find('@'); at != std::string_view::npos) {
            name = Trim(item.substr(0, at));
            std::string_view num = Trim(item.substr(at + 1));
            auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), step.frames);
            // Comparing p with the end rejects leftovers, as in "3x", which from_chars alone would
            // read as 3.
            if (ec != std::errc() || p != num.data() + num.size() || step.frames < 1) {
                error = "bad frame count in ad step '" + std::string(item) + "' (want a whole number from 1)";
                return false;
            }
        }
        std::string n = Lower(name);
        if (n == "grant")
            step.outcome = AdOutcome::Grant;
        else if (n == "fail")
            step.outcome = AdOutcome::Fail;
        else if (n == "close")
            step.outcome = AdOutcome::Close;
        else {
            error = "unknown ad outcome '" + std::string(name) + "' (grant, fail or close)";
            return false;
        }
        steps.push_back(step);
    }
    out.insert(out.end(), steps.begin(), steps.end());
    return true;
}

// ------------------------------------------------------------------ scripted

void ScriptedRewardedVideo::Begin(std::string_view placement, bool highValue) {
    AdEvent ad{std::string(placement), highValue};
    requests_.push_back(ad);
    bool can = highValue ? highValueAvailable_ : available_;
    // A refused request stays in requests_ but uses up no scripted step.
    if (alwaysFail() || !can || active_) {
        if (active_)
            Log::Warning("RewardedVideo: '{}' asked for while another video plays; it fails", placement);
        refused_.push_back({ad, {AdOutcome::Fail, 1}});
        return;
    }
    AdScriptStep step;
    if (!script_.empty()) {
        step = script_.front();
        script_.pop_front();
    }
    step.frames = std::max(1, step.frames);
    active_ = Active{ad, step};
}

void ScriptedRewardedVideo::Tick(float) {
    // Moved out first, so a handler that asks again and is refused adds to the next frame's list,
    // not to the one being walked.
    auto refused = std::move(refused_);
    refused_.clear();
    for (auto& r : refused) failed.Raise(r.ad);
    if (!active_) return;
    Active& a = *active_;
    ++a.frames;
    // A Fail step never raises started. With a frame count of 1, started and the outcome come in
    // the same Tick.
    if (!a.started && a.step.outcome != AdOutcome::Fail) {
        a.started = true;
        started.Raise(a.ad);
    }
    if (!active_ || active_->frames < active_->step.frames) return;
    // Emptied before the outcome is raised, so handlers see IsShowing() as false and their next
    // request is not refused as overlapping.
    Active done = std::move(*active_);
    active_.reset();
    switch (done.step.outcome) {
        case AdOutcome::Grant:
            rewarded.Raise(done.ad);
            closed.Raise(done.ad);
            break;
        case AdOutcome::Close:
            closed.Raise(done.ad);
            break;
        case AdOutcome::Fail:
            failed.Raise(done.ad);
            break;
    }
}

// ------------------------------------------------------------------ simulated overlay

void SimulatedRewardedVideo::Begin(std::string_view placement, bool highValue) {
    AdEvent ad{std::string(placement), highValue};
    if (alwaysFail() || IsShowing()) {
        refused_.push_back(ad);
        return;
    }
    pending_ = ad;
}

void SimulatedRewardedVideo::PressClose() {
    // The press is only remembered here; Tick does the closing. Without a visible overlay it is
    // dropped.
    if (overlay_.visible && overlay_.closeEnabled) closePressed_ = true;
}

void SimulatedRewardedVideo::Tick(float unscaledDt) {
    auto refused = std::move(refused_);
    refused_.clear();
    for (auto& r : refused) failed.Raise(r);

    if (overlay_.visible) {
        AdEvent ad{overlay_.placement, overlay_.highValue};
        if (!overlay_.rewardGranted) {
            overlay_.remaining = std::max(0.0f, overlay_.remaining - unscaledDt);
            // A press already waiting when the countdown reaches 0 wins, and the video closes
            // unpaid.
            if (overlay_.remaining <= 0 && !closePressed_) {
                overlay_.rewardGranted = true;
                rewarded.Raise(ad);
            }
        }
        if (closePressed_) {
            closePressed_ = false;
            overlay_ = Overlay{};
            closed.Raise(ad);
        }
    }
    // Comes last, so a new overlay loses no time on the frame it opens, and a Show made by a
    // closed handler opens within this same Tick.
    if (pending_ && !overlay_.visible) {
        AdEvent ad = std::move(*pending_);
        pending_.reset();
        overlay_ = Overlay{true, ad.placement, ad.highValue, seconds_, seconds_, false, true};
        Log::Info("RewardedVideo: simulated video for '{}' ({} s)", ad.placement, seconds_);
        started.Raise(ad);
    }
}

}  // namespace engine
