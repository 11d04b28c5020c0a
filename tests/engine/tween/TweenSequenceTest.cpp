// Sequences: placement on the timeline, callbacks, nesting, loops, kill and complete.
#include <fmt/format.h>

#include "TweenFixture.h"
#include "engine/core/Log.h"

using namespace engine;
using tweentest::TweenTest;

namespace {

// Builds sequences of tweens and callbacks, steps the engine through them and checks when each
// item starts, ends and reports. Timeline stamps its entries with the engine's time, so one log
// shows both the order and the frame of an event; Mark wraps a tween with a start and an end entry
// before it is handed to a sequence. Other tests use a plain log or a flag and look at how loops,
// kills, pauses and destroyed objects spread between a sequence and its children. Timeline's
// callbacks point back to it, so it must live as long as the tweens it marks.
struct Timeline {
    std::vector<std::string> log;
    std::function<void()> At(const std::string& what) {
        return [this, what] { log.push_back(fmt::format("{:.2f} {}", Time::time(), what)); };
    }
    Tweener Mark(Tweener t, const std::string& name) {
        return t.OnStart(At(name + "+")).OnComplete(At(name + "-"));
    }
};

}  // namespace

TEST_F(TweenTest, SequencePlacesItemsByAppendJoinInsertIntervalAndDelay) {
    Timeline tl;
    Transform *a = Make("A"), *b = Make("B"), *c = Make("C"), *d = Make("D"), *e = Make("E");
    auto move = [&](Transform* t, float dur) { return Tween::LocalMoveX(t, 10, dur).SetEase(Ease::Linear); };
    // A fills 0 to 1 and B joins it at 0. The interval moves the end to 1.5, C runs to 2.5, and E
    // waits 0.25 s and plays 0.5 s, which gives 3.25. D at 0.25 and the callback at 1.0 are placed
    // by absolute time and don't move the end.
    TweenSequence s = Tween::Sequence()
                          .Append(tl.Mark(move(a, 1), "A"))
                          .Join(tl.Mark(move(b, 0.5f), "B"))
                          .AppendInterval(0.5f)
                          .Append(tl.Mark(move(c, 1), "C"))
                          .Insert(0.25f, tl.Mark(move(d, 0.5f), "D"))
                          .InsertCallback(1.0f, tl.At("one"))
                          .AppendCallback(tl.At("end"))
                          .Append(tl.Mark(move(e, 0.5f).SetDelay(0.25f), "E"))
                          .OnStart(tl.At("seq+"))
                          .OnComplete(tl.At("seq-"));
    EXPECT_FLOAT_EQ(s.Duration(), 3.25f);
    // Steps of 0.25 s land on every boundary of this timeline, so the stamps in the log are exact.
    // Items placed at 0 are stamped 0.25, as the first frame is the first to reach them.
    Run(0.5f, 0.25f);
    EXPECT_NEAR(a->localPosition().x, 5, 1e-4f);
    EXPECT_NEAR(b->localPosition().x, 10, 1e-4f);
    EXPECT_NEAR(d->localPosition().x, 5, 1e-4f);
    EXPECT_EQ(c->localPosition().x, 0);  // not reached yet
    Run(3.0f, 0.25f);
    const std::vector<std::string> expected = {"0.25 seq+", "0.25 A+", "0.25 B+",  "0.25 D+",  "0.50 B-",
                                               "0.75 D-",   "1.00 A-", "1.00 one", "1.50 C+",  "2.50 C-",
                                               "2.50 end",  "2.75 E+", "3.25 E-",  "3.25 seq-"};
    EXPECT_EQ(tl.log, expected);
    for (Transform* t : {a, b, c, d, e}) EXPECT_EQ(t->localPosition().x, 10);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, NestedSequencesFireTheirCallbacksInTimelineOrder) {
    std::vector<std::string> log;
    // Keeps only the pointer to the text, which is fine for the string literals passed here but
    // not for a temporary string.
    auto note = [&](const char* what) { return [&log, what] { log.push_back(what); }; };
    Transform* box = Make();
    TweenSequence inner = Tween::Sequence()
                              .AppendCallback(note("in-start"))
                              .Append(Tween::LocalMoveX(box, 1, 0.5f).SetEase(Ease::Linear))
                              .AppendCallback(note("in-end"))
                              .SetLoops(2);
    Tween::Sequence()
        .AppendCallback(note("out-start"))
        .Append(inner)
        .AppendCallback(note("out-mid"))
        .Append(Tween::LocalMoveY(box, 1, 0.5f).SetEase(Ease::Linear))
        .AppendCallback(note("out-end"))
        .OnComplete(note("done"));
    EXPECT_TRUE(inner.IsNested());
    Run(0.75f, 0.25f);
    // The inner sequence lasts 0.5 s a loop, so 0.75 s is half way through its second pass: x is
    // back at 0.5 instead of resting at 1.
    EXPECT_NEAR(box->localPosition().x, 0.5f, 1e-4f);  // restarted for its second loop
    Run(1.0f, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"out-start", "in-start", "in-end", "in-start", "in-end",
                                             "out-mid", "out-end", "done"}));
    EXPECT_EQ(box->localPosition(), Vector3(1, 1, 0));
}

TEST_F(TweenTest, ChainedMovesOfOneValueStartWhereThePreviousEnded) {
    // The chest: up to 800 in 0.4 s, then down to 500 in 0.4 s.
    Transform* chest = Make("Chest");
    chest->MakeRect();
    Tween::Sequence()
        .Append(Tween::AnchorPosY(chest, 800, 0.4f).SetEase(Ease::Linear))
        .Append(Tween::AnchorPosY(chest, 500, 0.4f).SetEase(Ease::Linear));
    Run(0.2f);
    EXPECT_NEAR(chest->rect().anchoredPosition.y, 400, 1e-3f);
    // At 0.6 s the second move is half way from 800 to 500, which is 650. Had it taken its start
    // when it was appended, at 0, it would be at 250.
    Run(0.4f);
    EXPECT_NEAR(chest->rect().anchoredPosition.y, 650, 1e-3f);
    Run(0.2f);
    EXPECT_NEAR(chest->rect().anchoredPosition.y, 500, 1e-3f);
}

TEST_F(TweenTest, KillingASequenceSkipsTheRestCompletingItPlaysTheRestAtOnce) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "complete" : "kill");
        std::vector<std::string> log;
        auto note = [&](const char* what) { return [&log, what] { log.push_back(what); }; };
        Transform* box = Make();
        TweenSequence s =
            Tween::Sequence()
                .Append(Tween::LocalMoveX(box, 1, 1).SetEase(Ease::Linear).OnComplete(note("x")))
                .AppendCallback(note("half"))
                .Append(Tween::LocalMoveY(box, 1, 1).SetEase(Ease::Linear).OnComplete(note("y")))
                .OnComplete(note("done"))
                .OnKill(note("kill"));
        Run(0.5f);
        // With true, the items still ahead are played at once in timeline order and then the
        // sequence completes; with false only OnKill runs and the values stay where they are.
        s.Kill(complete);
        // Outlasts the 1.5 s that remained, so a sequence still alive would add entries or move
        // the box.
        Run(2.0f);
        if (complete) {
            EXPECT_EQ(log, (std::vector<std::string>{"x", "half", "y", "done", "kill"}));
            EXPECT_EQ(box->localPosition(), Vector3(1, 1, 0));
        } else {
            EXPECT_EQ(log, (std::vector<std::string>{"kill"}));
            EXPECT_NEAR(box->localPosition().x, 0.5f, 1e-4f);
            EXPECT_EQ(box->localPosition().y, 0.0f);
        }
    }
}

TEST_F(TweenTest, KillingTheTargetOfANestedTweenKillsItsWholeSequence) {
    Transform* chest = Make("Chest");
    Transform* lid = Make("Lid");
    bool killed = false;
    TweenSequence s = Tween::Sequence()
                          .Append(Tween::Scale(chest, 2, 1))
                          .Append(Tween::LocalRotate(lid, {90, 0, 0}, 1))
                          .OnKill([&] { killed = true; });
    Run(0.5f);
    // The lid's turn begins only at 1 s, yet its target is already found at 0.5 s, since waiting
    // children count as well.
    EXPECT_TRUE(Tween::IsTweening(lid));
    EXPECT_EQ(Tween::Pause(lid), 1);
    EXPECT_FALSE(s.IsPlaying());
    // Returns 1 for the sequence as a whole: the chest's scale ends too, though its object was not
    // named.
    EXPECT_EQ(Tween::Kill(lid), 1);
    EXPECT_TRUE(killed);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(Tween::IsTweening(chest));
}

TEST_F(TweenTest, SequenceLoopsReplayTheirChildren) {
    Transform* box = Make();
    int childDone = 0;
    Tween::Sequence()
        .Append(Tween::LocalMoveX(box, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++childDone; }))
        .SetLoops(2, LoopType::Yoyo);
    Run(1.5f);
    EXPECT_NEAR(box->localPosition().x, 5, 1e-4f);
    Run(0.5f);
    EXPECT_NEAR(box->localPosition().x, 0, 1e-4f);
    // One second out and one back: the child completes at 1 s, and playing it in reverse brings no
    // second completion.
    EXPECT_EQ(childDone, 1);  // the way back does not complete it again

    childDone = 0;
    Tween::Sequence()
        .Append(Tween::LocalMoveX(box, 4, 1).SetEase(Ease::Linear).OnComplete([&] { ++childDone; }))
        .SetLoops(3);
    Run(1.5f);
    // At 1.5 s the second loop is half way from 0 to 4. If the child read its start afresh on each
    // loop, it would begin at 4 and stay there.
    EXPECT_NEAR(box->localPosition().x, 2, 1e-4f);  // restarted from where its first loop began
    Run(1.5f);
    EXPECT_EQ(childDone, 3);
    EXPECT_NEAR(box->localPosition().x, 4, 1e-4f);
}

TEST_F(TweenTest, SequencesRefuseWhatTheyCannotPlay) {
    LogCapture log;
    Transform* box = Make();
    Tweener running = Tween::MoveX(box, 1, 1);
    // One frame is enough to start the tween, and that is what makes the append below refuse it.
    engine.Step(0.1f);
    TweenSequence s = Tween::Sequence().Append(running);
    EXPECT_TRUE(log.Contains("a tween that has started can't join a sequence"));
    EXPECT_FALSE(running.IsNested());

    s.Append(s);
    EXPECT_TRUE(log.Contains("a sequence can't contain itself"));
    s.Append(Tween::HomeIn(box, Vector3(5, 0, 0), 1, 0.1f));
    EXPECT_TRUE(log.Contains("homing move has no fixed length"));
    s.Append(Tween::MoveY(box, 1, 1).SetLoops(-1));
    EXPECT_TRUE(log.Contains("endless loops inside a sequence play once"));
    // The refused items added no length, and the endless move counts for a single pass of 1 s.
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);

    engine.Step(0.1f);
    s.Append(Tween::MoveZ(box, 1, 1));
    EXPECT_TRUE(log.Contains("a sequence that has started can't take more items"));

    Tweener nested = Tween::MoveZ(box, 2, 1);
    Tween::Sequence().Append(nested);
    // The call is only logged and the tween stays active; to stop a nested tween, go through its
    // sequence or its target.
    nested.Kill();
    EXPECT_TRUE(log.Contains("a tween inside a sequence is controlled through its sequence"));
    EXPECT_TRUE(nested.IsActive());
}

TEST_F(TweenTest, ASequencePlaysOnWhenOneChildsObjectIsDestroyed) {
    Transform* coin = Make("Coin");
    Transform* counter = Make("Counter");
    bool done = false;
    // This sequence has no target of its own, so losing the coin doesn't end it and the counter's
    // part still plays to its full value.
    Tween::Sequence()
        .Append(Tween::LocalMoveX(coin, 1, 0.5f))
        .Append(Tween::ScaleY(counter, 2, 0.5f).SetEase(Ease::Linear))
        .OnComplete([&] { done = true; });
    Run(0.2f);
    Destroy(coin->gameObject());
    Run(0.8f);
    EXPECT_TRUE(done);
    EXPECT_EQ(counter->localScale().y, 2.0f);
    // A sequence given a target dies with it instead.
    bool killed = false;
    Tween::Sequence()
        .Append(Tween::ScaleY(counter, 1, 0.5f))
        .SetTarget(counter->gameObject())
        .OnKill([&] { killed = true; });
    Run(0.2f);
    Destroy(counter->gameObject());
    Run(0.5f);
    EXPECT_FALSE(killed);  // silently, like any tween of a destroyed object
    EXPECT_EQ(Tween::ActiveCount(), 0);
}
