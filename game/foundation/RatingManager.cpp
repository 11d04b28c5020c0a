/*
 * Runs the store review in two steps: request a review info object, then launch the flow with it.
 * RequestReview chains both, while PresentRatingPopup runs only the second with whatever info is
 * held. The saved flag is checked at the start of each step, so once it is set both end at once.
 */
#include "game/foundation/RatingManager.h"

#include "engine/platform/Platform.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/PlayerStats.h"

TY_REGISTER(Rating::RatingManager);

namespace Rating {

void RatingManager::Awake() {
    if (auto* dm = Singleton<DataManager>::Instance()) _data = dm->GetData<RatingManager_Data>(RatingManager_Data::kId);
    else engine::Log::Error("RatingManager: no DataManager in the scene");
    // Stays null once the prompt has been recorded; both steps check the pointer before using it.
    if (!RatingPopupShown()) _reviewManager = &engine::Platform().review();
}

engine::Routine RatingManager::GetReviewInfoObject(std::function<void()> onComplete) {
    if (RatingPopupShown() || !_reviewManager) co_return;
    engine::Log::Info("Getting Review Info Object");
    auto op = _reviewManager->RequestReviewInfo();
    co_await engine::WaitAsync(op);
    if (op->result != engine::ReviewResult::NoError) {
        engine::Log::Error("RatingError-GetReviewInfoObject: {}", engine::EnumName(op->result));
        // Leaves without calling onComplete, so a failed request launches nothing and the flag
        // stays unset for another try.
        co_return;
    }
    engine::Log::Info("Review Info Object assigned");
    _playReviewInfo = op->info;
    if (onComplete) onComplete();
}

engine::Routine RatingManager::LaunchReviewFlow() {
    if (RatingPopupShown()) co_return;
    if (_playReviewInfo && _reviewManager) {
        engine::Log::Info("Launching Review Flow");
        auto op = _reviewManager->LaunchReviewFlow(_playReviewInfo);
        co_await engine::WaitAsync(op);
        // Dropped before the result is looked at, so one info object serves one launch, and a
        // failed launch needs a new request.
        _playReviewInfo.reset();
        if (op->result != engine::ReviewResult::NoError) {
            engine::Log::Error("RatingError-LaunchReviewFlow: {}", engine::EnumName(op->result));
            co_return;
        }
        engine::Log::Info("Review Flow finished");
        if (_data) _data->SetRatingPopupShown(true);
        co_return;
    }
    auto* stats = Singleton<PlayerStats>::Instance();
    // Reached with no info in hand. The comparison is strict: with _ratingShowLevel at 3, level 4
    // sets the flag and level 3 does not.
    if (stats && stats->Level() > _ratingShowLevel && _data) _data->SetRatingPopupShown(true);
}

void RatingManager::PresentRatingPopup() { StartRoutine(LaunchReviewFlow()); }

void RatingManager::RequestReview() {
    StartRoutine(GetReviewInfoObject([this] { StartRoutine(LaunchReviewFlow()); }));
}

}  // namespace Rating
