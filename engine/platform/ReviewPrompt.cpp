/*
 * Answers review requests and launches without a store: both calls queue an operation in pending_
 * and return it unfinished, and Tick settles it once it has waited frames_ ticks. The result is
 * picked when the call is made, from the script of that step, not when the operation completes.
 */
#include "engine/platform/ReviewPrompt.h"

#include "engine/core/Log.h"

namespace engine {

// Hands out results in the order they were scripted; an empty script means NoError.
ReviewResult LocalReviewPrompt::Next(std::vector<ReviewResult>& script) {
    if (script.empty()) return ReviewResult::NoError;
    ReviewResult r = script.front();
    script.erase(script.begin());
    return r;
}

std::shared_ptr<ReviewOperation> LocalReviewPrompt::RequestReviewInfo() {
    ++requests_;
    Log::Info("Review: review information requested");
    auto op = std::make_shared<ReviewOperation>();
    pending_.push_back({op, Next(requestScript_), false});
    return op;
}

std::shared_ptr<ReviewOperation> LocalReviewPrompt::LaunchReviewFlow(std::shared_ptr<const ReviewInfo> info) {
    auto op = std::make_shared<ReviewOperation>();
    // A null info is not counted as a launch and uses up no scripted result.
    if (!info) {
        // Still answered on a later frame, like every other outcome.
        pending_.push_back({op, ReviewResult::InvalidRequest, true});
        return op;
    }
    ++launches_;
    Log::Info("Review: the review prompt would open here; this build has no store to rate in");
    pending_.push_back({op, Next(launchScript_), true});
    return op;
}

void LocalReviewPrompt::Tick(float) {
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (++it->frames >= frames_) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Due entries have already left pending_, so a request made while one completes cannot disturb
    // the walk above.
    for (auto& p : due) {
        p.op->result = p.result;
        if (p.result == ReviewResult::NoError && !p.launch)
            p.op->info = std::make_shared<ReviewInfo>(ReviewInfo{nextInfo_++});
        if (p.result == ReviewResult::NoError)
            p.op->Complete();
        else
            p.op->Fail(EnumName(p.result));
    }
}

}  // namespace engine
