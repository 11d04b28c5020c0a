/*
 * A panel keeps its own DailyTaskStatEvent, whose record is shared with TaskManager, so completion
 * is written there and the claim is written here. TaskUI creates the rows, fills them through
 * SetContent, listens to OnClaimed and calls Clear before dropping them.
 */
#pragma once
// One row of the daily list: a day's task with its fill, reward and claimed mark.
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/progression/tasks/TaskManager.h"

namespace TaskSystem::UI {

class TaskPanel : public engine::Component {
public:
    static constexpr engine::Color kClaimedColor{0.15f, 0.7f, 0.16f, 1};
    static constexpr engine::Color kOpenColor{0.2f, 0.2f, 0.2f, 1};

    // Raised by Claim once the reward has been handled, not by CheckClaim.
    engine::Event<> OnClaimed;
    engine::Ref<engine::GameObject> check;
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Text> moneyText;
    engine::Ref<engine::Text> moneyText2;
    engine::Ref<engine::Button> claimButton;
    engine::Ref<engine::Image> fill;
    engine::Ref<engine::Transform> icon;
    engine::Ref<engine::Transform> rewardSpawnPoint;
    // Empty until SetContent; an empty one reads as not completed, so it can't be claimed.
    DailyTaskStatEvent currentEvent;

    static void Describe(engine::TypeBuilder<TaskPanel>& t) {
        t.Field("check", &TaskPanel::check);
        t.Field("descriptionText", &TaskPanel::descriptionText);
        t.Field("moneyText", &TaskPanel::moneyText);
        t.Field("moneyText2", &TaskPanel::moneyText2);
        t.Field("claimButton", &TaskPanel::claimButton);
        t.Field("fill", &TaskPanel::fill);
        t.Field("icon", &TaskPanel::icon);
        t.Field("rewardSpawnPoint", &TaskPanel::rewardSpawnPoint);
        t.Method("CheckTask", &TaskPanel::CheckTask);
        t.Method("CheckClaim", &TaskPanel::CheckClaim);
        t.Method("Claim", &TaskPanel::Claim);
        t.Method("Show", &TaskPanel::Show);
        t.Method("ResetAmount", &TaskPanel::ResetAmount);
    }

    void Awake() override;

    void SetContent(const DailyTaskStatEvent& task);
    void CheckTask();
    void CheckClaim();
    void Claim();
    void Show();
    void ResetAmount();
    void Clear();

    // True between the last step and the claim. MarkClaimed tests it first, which keeps repeated
    // calls from paying twice.
    bool Claimable() const { return currentEvent.IsCompleted() && !currentEvent.IsClaim(); }

private:
    // Marks the task claimed and pays its reward, once.
    bool MarkClaimed();
    // Changes the look alone and leaves the record as it is.
    void SetClaimedLook(bool claimed);

    // Kept so that Show and ResetAmount can stop a fill still in motion.
    engine::Tweener fillTween_;
};

}  // namespace TaskSystem::UI
