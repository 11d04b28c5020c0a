#pragma once
// In-app review prompt: ask for the review information, then launch the review flow with it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "engine/core/Scene.h"
#include "engine/platform/PlatformService.h"

namespace engine {

enum class ReviewResult { NoError, Unavailable, NetworkError, InvalidRequest, InternalError };

// What the flow needs; only valid for one launch.
struct ReviewInfo {
    int id = 0;
};

class ReviewOperation : public AsyncOperation {
public:
    ReviewResult result = ReviewResult::NoError;
    std::shared_ptr<const ReviewInfo> info;  // set by a successful information request
};

class ReviewPrompt : public PlatformService {
public:
    virtual std::shared_ptr<ReviewOperation> RequestReviewInfo() = 0;
    virtual std::shared_ptr<ReviewOperation> LaunchReviewFlow(std::shared_ptr<const ReviewInfo> info) = 0;
};

// Nothing to rate on this build: each step logs and answers on a later frame. Results can be
// scripted per step (in order) to play the error paths.
class LocalReviewPrompt final : public ReviewPrompt {
public:
    std::shared_ptr<ReviewOperation> RequestReviewInfo() override;
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(std::shared_ptr<const ReviewInfo> info) override;
    void Tick(float unscaledDt) override;

    void ScriptRequest(ReviewResult r) { requestScript_.push_back(r); }
    void ScriptLaunch(ReviewResult r) { launchScript_.push_back(r); }
    // Frames each step takes (at least 1).
    void SetFrames(int frames) { frames_ = frames < 1 ? 1 : frames; }
    int requests() const { return requests_; }
    int launches() const { return launches_; }

private:
    struct Pending {
        std::shared_ptr<ReviewOperation> op;
        ReviewResult result;
        bool launch;
        int frames = 0;
    };
    static ReviewResult Next(std::vector<ReviewResult>& script);

    std::vector<Pending> pending_;
    std::vector<ReviewResult> requestScript_, launchScript_;
    int frames_ = 1;
    int requests_ = 0, launches_ = 0, nextInfo_ = 1;
};

}  // namespace engine

TY_ENUM(engine::ReviewResult, {engine::ReviewResult::NoError, "NoError"},
        {engine::ReviewResult::Unavailable, "Unavailable"},
        {engine::ReviewResult::NetworkError, "NetworkError"},
        {engine::ReviewResult::InvalidRequest, "InvalidRequest"},
        {engine::ReviewResult::InternalError, "InternalError"});
