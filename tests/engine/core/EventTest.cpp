/*
 * Pins the rules of Event and its Subscription tokens. A raise walks the handlers present when it
 * began, in the order they subscribed, skipping those removed meanwhile. A subscription ends with
 * its token, unless the token was released, or with the component it was made for.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

using namespace engine;

namespace {
// out must be set before an event is raised, as On writes through it unchecked. Tag and value
// share one number: tag 1 with value 5 gives 105.
struct Listener : Component {
    std::vector<int>* out = nullptr;
    int tag = 0;
    void On(int v) { out->push_back(tag * 100 + v); }
};
}  // namespace

TEST(EventTest, RaisesInSubscriptionOrderOverASnapshot) {
    Engine engine;
    Event<int> ev;
    std::vector<int> calls;
    // Declared outside the handler so that the token outlives the call; a local one would
    // unsubscribe straight away.
    Subscription late;
    auto a = ev.Subscribe([&](int v) {
        calls.push_back(1);
        // Added during a raise: not called by this raise.
        late = ev.Subscribe([&](int) { calls.push_back(9); });
        (void)v;
    });
    Subscription b;
    Subscription c = ev.Subscribe([&](int) { calls.push_back(3); });
    // Subscribed after c though declared before it: 3 comes before 4 because subscription order
    // counts.
    b = ev.Subscribe([&](int) { calls.push_back(4); });
    ev.Raise(0);
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 4}));
    calls.clear();
    // Drops the handler added by the first raise. The second raise adds another, which isn't
    // called by that raise either.
    late.Reset();
    ev.Raise(0);
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 4}));
}

TEST(EventTest, RemovalDuringRaiseSkipsTheRemovedHandler) {
    Engine engine;
    Event<> ev;
    std::vector<int> calls;
    Subscription second;
    auto first = ev.Subscribe([&] {
        calls.push_back(1);
        second.Reset();
    });
    second = ev.Subscribe([&] { calls.push_back(2); });
    auto third = ev.Subscribe([&] { calls.push_back(3); });
    ev.Raise();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    // The removed handler is gone from the event too, leaving the first and third.
    EXPECT_EQ(ev.Count(), 2u);
}

TEST(EventTest, TokenUnsubscribesWhenItDiesAndReleaseKeepsIt) {
    Engine engine;
    Event<> ev;
    int n = 0;
    { auto t = ev.Subscribe([&] { ++n; }); }
    ev.Raise();
    EXPECT_EQ(n, 0);
    ev.Subscribe([&] { ++n; }).Release();
    ev.Raise();
    EXPECT_EQ(n, 1);
}

TEST(EventTest, DestroyedOwnerIsNeverCalled) {
    Engine engine;
    // Outlives this test's engine, so both subscriptions must be gone by the end.
    static Event<int> processWide;  // static events work the same
    std::vector<int> out;
    auto* a = GameObject::Create("A")->AddComponent<Listener>();
    a->out = &out;
    a->tag = 1;
    auto* b = GameObject::Create("B")->AddComponent<Listener>();
    b->out = &out;
    b->tag = 2;
    // No token is kept: the subscription is tied to the component passed in.
    processWide.Subscribe(a, &Listener::On);
    processWide.Subscribe(b, &Listener::On);
    processWide.Raise(5);
    engine.Destroy(a->gameObject());
    processWide.Raise(6);
    EXPECT_EQ(out, (std::vector<int>{105, 205, 206}));
    engine.Destroy(b->gameObject());
    EXPECT_TRUE(processWide.Empty());
}

TEST(EventTest, EventDestroyedInsideItsOwnRaiseIsSafe) {
    Engine engine;
    auto ev = std::make_unique<Event<>>();
    int n = 0;
    auto t1 = ev->Subscribe([&] { ev.reset(); });
    auto t2 = ev->Subscribe([&] { ++n; });
    ev->Raise();
    // The second handler still runs after the first has destroyed the event.
    EXPECT_EQ(n, 1);
}
