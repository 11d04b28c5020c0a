#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace engine;

// Writing the value a transform already holds is no change: neither its stamp nor its
// children's world stamp moves (nor the UI's layout clock for a rect). Any other value,
// even one a rounding step away, is a change that reaches the children.
TEST(TransformStamp, EqualWritesAreNoChangeOthersReachTheChildren) {
    Engine engine;
    auto* other = GameObject::Create("Other")->transform();
    other->SetPosition({0, 5, 0});
    struct Case {
        const char* name;
        std::function<void(Transform*)> same, differ;
        std::function<void(Transform*)> prepare = nullptr;
    };
    const Case cases[] = {
        {"local position", [](Transform* t) { t->SetLocalPosition(t->localPosition()); },
         [](Transform* t) { t->SetLocalPosition(t->localPosition() + Vector3(0, 1, 0)); }},
        {"position a rounding step off", [](Transform* t) { t->SetPosition(t->position()); },
         [](Transform* t) {
             Vector3 p = t->position();
             p.x = std::nextafter(p.x, 100.0f);
             t->SetPosition(p);
         }},
        {"local rotation", [](Transform* t) { t->SetLocalRotation(t->localRotation()); },
         [](Transform* t) { t->SetLocalRotation(math::Euler({0, 45, 0})); }},
        {"rotation", [](Transform* t) { t->SetRotation(t->rotation()); },
         [](Transform* t) { t->SetRotation(math::Euler({10, 0, 0})); }},
        {"euler angles", [](Transform* t) { t->SetLocalEulerAngles({0, 30, 0}); },
         [](Transform* t) { t->SetLocalEulerAngles({0, 31, 0}); },
         [](Transform* t) { t->SetLocalEulerAngles({0, 30, 0}); }},
        {"scale", [](Transform* t) { t->SetLocalScale(t->localScale()); },
         [](Transform* t) { t->SetLocalScale({2, 2, 3}); }},
        {"parent", [](Transform* t) { t->SetParent(t->parent()); },
         [other](Transform* t) { t->SetParent(other); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* holder = GameObject::Create("Holder")->transform();
        auto* t = GameObject::Create("Node", holder)->transform();
        auto* child = GameObject::Create("Child", t)->transform();
        t->SetLocalPosition({1, 2, 3});
        t->SetLocalRotation(Quaternion(0, 0, 1, 0));  // a half turn, exact in floats
        if (c.prepare) c.prepare(t);
        t->SetLocalScale({2, 2, 2});
        t->MakeRect();
        const uint64_t stamp = t->changeStamp(), childStamp = child->worldChangeStamp();
        const uint64_t layout = Transform::LayoutClock();
        c.same(t);
        EXPECT_EQ(t->changeStamp(), stamp);
        EXPECT_EQ(child->worldChangeStamp(), childStamp);
        EXPECT_EQ(Transform::LayoutClock(), layout);
        c.differ(t);
        EXPECT_GT(t->changeStamp(), stamp);
        EXPECT_GT(child->worldChangeStamp(), childStamp);
        // The layout reads rects and local positions, not turns or scales.
        const std::string_view n = c.name;
        const bool turnsOrScales = n == "local rotation" || n == "rotation" || n == "euler angles" || n == "scale";
        if (turnsOrScales) EXPECT_EQ(Transform::LayoutClock(), layout);
        else EXPECT_GT(Transform::LayoutClock(), layout);
    }
}
