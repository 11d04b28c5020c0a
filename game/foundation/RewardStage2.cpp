/*
 * Drives the chest stage as a chain in which the background button is the gate: it is switched off
 * whenever an animation must finish and on again when the next tap may come. StartAnim queues the
 * cards and opens the gate after the rise; OnClickChest takes one card from the queue and Reveal
 * opens the gate again when the card lands. With the queue empty, a tap leads to Hide, which
 * resets the chest and tells the reward UI. With two cards that makes three taps.
 */
#include "game/foundation/RewardStage2.h"

#include "engine/ui/RectLayout.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/RewardStageTweens.h"

TY_REGISTER(RewardStage2);

using namespace rewardstage;

namespace {
// The two moves of the rise take 0.4 + 0.4 = 0.8 seconds, so taps open 0.2 seconds after the chest
// settles.
constexpr float kRiseTime = 1.0f;
// Equal to the scale at which the landing pulse in Reveal ends; change both together, or the card
// will jump in size.
const engine::Vector3 kCardScale{1.7f, 1.7f, 1.7f};
}  // namespace

void RewardStage2::SetTaps(bool on) { SetActive(bgButton.Get(), on); }

// Asks for the button's state in the hierarchy, so a hidden parent also means no taps.
bool RewardStage2::AcceptsTaps() const {
    engine::Button* b = bgButton.Get();
    return b && b->gameObject()->activeInHierarchy();
}

void RewardStage2::StartAnim(const std::vector<RewardElement*>& cards) {
    // Drops cards left over from a run that was cut short; null entries are left out, so CardsLeft
    // counts only real cards.
    elements.clear();
    for (RewardElement* c : cards)
        if (c) elements.emplace_back(c);

    if (engine::CanvasGroup* g = general.Get()) {
        engine::Tween::Kill(g);
        g->SetAlpha(1);
    }
    if (engine::CanvasGroup* hint = tapToOpen.Get()) {
        engine::Tween::Kill(hint);
        hint->SetAlpha(0);
    }
    SetTaps(false);
    SetActive(chestOpened.Get(), false);
    SetActive(chestClosed.Get(), true);

    if (engine::Transform* c = chest.Get()) {
        engine::Tween::Kill(c);
        SetAnchored(c, {0, 0});
        c->SetLocalScale(engine::Vector3(0));
        engine::Tween::Scale(c, 1.0f, 0.5f).SetUnscaled(true);
        // The moves follow each other while the scale tween above runs beside them: up to 800,
        // then a bounce down to 500. SetTarget ties the sequence to the chest, so that Kill on the
        // chest finds it.
        engine::Tween::Sequence()
            .Append(
                engine::Tween::AnchorPos(c, engine::Vector2(0, 800), 0.4f).SetEase(engine::Ease::OutCubic))
            .Append(
                engine::Tween::AnchorPos(c, engine::Vector2(0, 500), 0.4f).SetEase(engine::Ease::OutBounce))
            .SetTarget(c)
            .SetUnscaled(true);
    }
    if (engine::CanvasGroup* cg = chestCanvasGroup.Get()) {
        engine::Tween::Kill(cg);
        cg->SetAlpha(0);
        Fade(cg, 1, 0.5f);
    }
    SetActive(chestEffect.Get(), false);

    auto risen = [this] {
        SetActive(chestEffect.Get(), true);
        SetTaps(true);
        if (engine::CanvasGroup* hint = tapToOpen.Get()) Fade(hint, 1, 0.2f);
    };
    // Both paths wait kRiseTime in real time; the routine stands in when there is no GameManager
    // or it has no timer.
    GameManager* gm = GameManager::Instance();
    if (::Timer* timer = gm ? gm->Timer() : nullptr)
        timer->Add(this, risen, kRiseTime, true);
    else
        StartRoutine([](std::function<void()> fn) -> engine::Routine {
            // fn is a parameter, so the coroutine keeps its own copy across the wait. A capture
            // would belong to the temporary lambda, which is gone by then.
            co_await engine::WaitForSecondsRealtime(kRiseTime);
            fn();
        }(risen));
}

void RewardStage2::OnClickChest() {
    // Closed first, so a second tap can't take another card while this one is flying. It stays
    // closed if this tap ends the stage.
    SetTaps(false);
    // Read before Reveal replaces latestElement with the new card.
    engine::Transform* previous = latestElement.Get();
    if (elements.empty()) {
        if (previous) {
            // Killed before scaling to 0, since a pulse still running on the card would bring it
            // back into view.
            engine::Tween::Kill(previous);
            previous->SetLocalScale(engine::Vector3(0));
        }
        Hide();
        return;
    }
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem("RewardElement")) item->Play();
    if (previous) {
        engine::Tween::Kill(previous);
        previous->SetLocalScale(engine::Vector3(0));
    } else {
        SetActive(chestOpened.Get(), true);
        SetActive(chestClosed.Get(), false);
    }
    if (engine::Transform* c = chest.Get()) {
        engine::Tween::Kill(c);
        engine::Tween::Sequence()
            .Append(engine::Tween::Scale(c, 1.2f, 0.2f))
            .Append(engine::Tween::Scale(c, 1.0f, 0.1f))
            .SetTarget(c)
            .SetUnscaled(true);
    }
    if (engine::ParticleSystem* confetti = chestConfetti.Get()) confetti->Play();

    // Cards destroyed since they were handed over are skipped.
    while (!elements.empty()) {
        RewardElement* card = elements.front().Get();
        // Removed from the queue before the check, so the loop moves on past a destroyed card.
        elements.erase(elements.begin());
        if (card) {
            Reveal(card);
            return;
        }
    }
    // Reached when the cards left in the queue were all destroyed. Taps must come back here, as no
    // landing will do it; the next tap finds the queue empty and closes the stage.
    latestElement.Reset();
    SetTaps(true);
}

// Moves the card under this stage and flies it from 400 below the centre to the target point. The
// parent is set before the anchors and position, because those are measured against the parent.
void RewardStage2::Reveal(RewardElement* card) {
    engine::Transform* t = card->transform();
    latestElement = t;
    engine::ui::SetParent(t, transform(), true);
    t->rect().anchorMin = {0.5f, 0.5f};
    t->rect().anchorMax = {0.5f, 0.5f};
    t->rect().anchoredPosition = {0, -400, 0};
    card->Show(kCardScale, 0.75f);
    engine::Transform* target = rewardElementTargetPoint.Get();
    // Without a target point the card flies to the centre of the stage.
    const engine::Vector3 to = target ? target->rect().anchoredPosition : engine::Vector3(0);
    engine::Ref<RewardStage2> self(this);
    engine::Ref<RewardElement> shown(card);
    engine::Tween::AnchorPos(t, to, 0.65f)
        .SetEase(engine::Ease::OutCubic)
        .SetUnscaled(true)
        .OnComplete([self, shown] {
            RewardStage2* s = self.Get();
            RewardElement* c = shown.Get();
            // Either object may be destroyed during the 0.65 seconds of flight, so both are looked
            // up again on landing.
            if (!s || !c) return;
            s->SetTaps(true);
            engine::Transform* ct = c->transform();
            engine::Tween::Sequence()
                .Append(engine::Tween::Scale(ct, 1.8f, 0.2f))
                .Append(engine::Tween::Scale(ct, 1.7f, 0.1f))
                .SetTarget(ct)
                .SetUnscaled(true);
            c->DoVfx();
        });
}

void RewardStage2::Hide() {
    engine::CanvasGroup* g = general.Get();
    engine::Ref<RewardStage2> self(this);
    // Shared by the faded and the immediate closing. The chest is reset before Stage2End hands
    // control to the reward UI, so whatever that starts finds the stage cleared.
    auto closed = [self] {
        RewardStage2* s = self.Get();
        if (!s) return;
        s->ResetChest();
        if (RewardSystem::UI::RewardUI* ui = s->rewardUI.Get()) ui->Stage2End();
    };
    if (!g) {
        closed();
        return;
    }
    engine::Tween::Kill(g);
    Fade(g, 0, 0.25f).OnComplete(closed);
}

// Empties the queue and puts the chest back to closed, centred and invisible. The general group
// and the tap hint are not touched; StartAnim sets their alpha.
void RewardStage2::ResetChest() {
    elements.clear();
    SetTaps(false);
    SetActive(chestOpened.Get(), false);
    SetActive(chestClosed.Get(), true);
    if (engine::Transform* c = chest.Get()) {
        engine::Tween::Kill(c);
        SetAnchored(c, {0, 0});
        c->SetLocalScale(engine::Vector3(0));
    }
    if (engine::CanvasGroup* cg = chestCanvasGroup.Get()) {
        engine::Tween::Kill(cg);
        cg->SetAlpha(0);
    }
    SetActive(chestEffect.Get(), false);
}
