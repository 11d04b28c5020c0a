#pragma once
// Shows the store's review prompt once, at a fixed step of the level-task chain, and records
// for good that it has done so.
#include <functional>
#include <memory>

#include "engine/platform/ReviewPrompt.h"
#include "game/foundation/RatingManager_Data.h"
#include "game/foundation/Singleton.h"

namespace Rating {

class RatingManager : public Singleton<RatingManager> {
public:
    int _ratingShowLevel = 3;
    static void Describe(engine::TypeBuilder<RatingManager>& t) {
        t.Field("_ratingShowLevel", &RatingManager::_ratingShowLevel);
        t.Method("PresentRatingPopup", &RatingManager::PresentRatingPopup);
    }

    bool RatingPopupShown() const { return _data && _data->RatingPopupShown(); }
    int RatingShowLevel() const { return _ratingShowLevel; }

    void Awake() override;
    engine::Routine GetReviewInfoObject(std::function<void()> onComplete);
    engine::Routine LaunchReviewFlow();
    void PresentRatingPopup();
    // The level-task chain calls this when its step changes to the review step.
    void RequestReview();
    bool hasReviewInfo() const { return _playReviewInfo != nullptr; }

private:
    std::shared_ptr<RatingManager_Data> _data;
    engine::ReviewPrompt* _reviewManager = nullptr;
    std::shared_ptr<const engine::ReviewInfo> _playReviewInfo;
};

}  // namespace Rating
