// Path tweens: through every point in the given time, waypoint and update callbacks,
// look-ahead orientation, speed-based length, pause and resume on the way.
#include "TweenFixture.h"
#include "engine/tween/TweenPath.h"

using namespace engine;
using tweentest::ExpectNear;
using tweentest::TweenTest;

namespace {

// A square route of three legs of 10 units, starting where the mover stands.
const std::vector<Vector3> kRoute = {{10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

struct Passage {
    int waypoint;
    float time;
    Vector3 where;
};

}  // namespace

TEST_F(TweenTest, PathPassesThroughEveryPointInOrderWithinItsDuration) {
    for (PathType type : {PathType::Linear, PathType::CatmullRom}) {
        SCOPED_TRACE(EnumName(type));
        Transform* truck = Make("Truck");
        std::vector<Passage> passed;
        int updates = 0;
        bool done = false;
        PathOptions opts;
        opts.type = type;
        Tweener t = Tween::Path(truck, kRoute, 3.0f, opts).SetEase(Ease::Linear);
        t.OnWaypointChange([&](int w) {
             passed.push_back({w, t.Elapsed(), truck->position()});
         })
            .OnUpdate([&] { ++updates; })
            .OnComplete([&] { done = true; });
        Run(3.0f, 0.01f);
        EXPECT_TRUE(done);
        EXPECT_EQ(updates, 300);
        ExpectNear(truck->position(), kRoute.back(), 1e-5f);
        ASSERT_EQ(passed.size(), 3u);
        for (int w = 0; w < 3; ++w) {
            EXPECT_EQ(passed[static_cast<size_t>(w)].waypoint, w);
            // Each point is passed in the frame that reaches it, within one frame's travel.
            ExpectNear(passed[static_cast<size_t>(w)].where, kRoute[static_cast<size_t>(w)], 0.2f);
        }
        if (type == PathType::Linear) {
            // Equal legs: one second each.
            EXPECT_NEAR(passed[0].time, 1.0f, 0.011f);
            EXPECT_NEAR(passed[1].time, 2.0f, 0.011f);
        }
    }
}

TEST_F(TweenTest, CatmullRomCurveGoesExactlyThroughItsPoints) {
    const std::vector<Vector3> pts = {{0, 0, 0}, {5, 2, 0}, {10, 0, 3}, {4, 1, 8}};
    TweenPath path;
    path.Build({0, 0, 0}, pts, PathType::CatmullRom, 10);
    EXPECT_EQ(path.waypointCount(), 4);  // the first point sits on the start and isn't repeated
    float chords = 0;
    for (size_t w = 0; w < pts.size(); ++w) {
        ExpectNear(path.PointAt(path.WaypointDistance(static_cast<int>(w))), pts[w], 1e-5f);
        if (w > 0) chords += glm::length(pts[w] - pts[w - 1]);
    }
    EXPECT_GE(path.length(), chords - 1e-3f);
    ExpectNear(path.PointAt(-1), pts.front());
    ExpectNear(path.PointAt(1e6f), pts.back());
}

TEST_F(TweenTest, PathLooksAheadAlongTheRoute) {
    Transform* forklift = Make("Forklift");
    PathOptions opts;
    opts.type = PathType::Linear;
    opts.lookAhead = 0.1f;
    Tween::Path(forklift, kRoute, 3.0f, opts).SetEase(Ease::Linear);
    Run(0.5f);  // on the first leg, heading +x
    ExpectNear(forklift->forward(), {1, 0, 0}, 1e-3f);
    Run(1.0f);  // on the second leg, heading +z
    ExpectNear(forklift->forward(), {0, 0, 1}, 1e-3f);
    Run(1.5f);  // at the end it keeps its last heading, along the final leg
    ExpectNear(forklift->forward(), {-1, 0, 0}, 1e-2f);
}

TEST_F(TweenTest, SpeedBasedPathTakesItsLengthOverTheSpeed) {
    Transform* truck = Make("Truck");
    PathOptions opts;
    opts.type = PathType::Linear;
    bool done = false;
    Tweener t = Tween::Path(truck, kRoute, 5.0f, opts).SetSpeedBased().SetEase(Ease::Linear).OnComplete([&] {
        done = true;
    });
    EXPECT_EQ(t.Duration(), -1.0f);  // known once it starts
    engine.Step(0.1f);
    EXPECT_NEAR(t.Duration(), 6.0f, 1e-4f);
    Run(5.8f);
    EXPECT_FALSE(done);
    Run(0.1f);
    EXPECT_TRUE(done);

    // Moves and turns by speed too.
    Transform* box = Make("Box");
    Tweener m = Tween::MoveX(box, 8, 4).SetSpeedBased().SetEase(Ease::Linear);
    Tweener r = Tween::Rotate(box, {0, 90, 0}, 45).SetSpeedBased();
    engine.Step(0.1f);
    EXPECT_NEAR(m.Duration(), 2.0f, 1e-4f);
    EXPECT_NEAR(r.Duration(), 2.0f, 1e-3f);
}

TEST_F(TweenTest, PausedPathStaysPutAndResumesFromWhereItStopped) {
    // A forklift runs out of battery half way: every tween on it pauses, then resumes.
    Transform* forklift = Make("Forklift");
    PathOptions opts;
    opts.type = PathType::Linear;
    std::vector<int> waypoints;
    bool done = false;
    Tween::Path(forklift, kRoute, 3.0f, opts)
        .SetEase(Ease::Linear)
        .OnWaypointChange([&](int w) { waypoints.push_back(w); })
        .OnComplete([&] { done = true; });
    Run(1.5f);
    ExpectNear(forklift->position(), {10, 0, 5});
    EXPECT_EQ(Tween::Pause(forklift->gameObject()), 1);
    Run(2.0f);
    ExpectNear(forklift->position(), {10, 0, 5});
    EXPECT_FALSE(done);
    EXPECT_EQ(Tween::Play(forklift->gameObject()), 1);
    Run(1.4f);
    EXPECT_FALSE(done);
    Run(0.1f);
    EXPECT_TRUE(done);
    EXPECT_EQ(waypoints, (std::vector<int>{0, 1, 2}));
}

TEST_F(TweenTest, LocalPathFollowsItsParentAndReversedRoutesWork) {
    Transform* yard = Make("Yard");
    yard->SetPosition({100, 0, 0});
    Transform* cart = Make("Cart", yard);
    std::vector<Vector3> back(kRoute.rbegin(), kRoute.rend());
    PathOptions opts;
    opts.type = PathType::Linear;
    std::vector<int> order;
    Tween::LocalPath(cart, back, 3.0f, opts).SetEase(Ease::Linear).OnWaypointChange([&](int w) {
        order.push_back(w);
    });
    Run(3.0f);
    ExpectNear(cart->localPosition(), {10, 0, 0});
    ExpectNear(cart->position(), {110, 0, 0});
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}
