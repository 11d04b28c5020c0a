/*
 * Base fixture and scene builders shared by the physics tests. PhysicsTest owns an Engine, creates
 * zones, bodies and walls in it, and advances it one fixed step per frame. Zones and bodies carry
 * a TriggerLog that appends to one shared log, which a test reads through TakeLog after stepping.
 */
#pragma once
// Small scene helpers for the physics tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Physics.h"

namespace phys_test {

using namespace engine;

// A function-local static in an inline function, so all test files linked together share this one
// vector.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Writes "Enter:Self:Other" for every trigger call it gets.
class TriggerLog : public Component {
public:
    std::string label;
    void OnTriggerEnter(Collider* o) override { Write("Enter", o); }
    void OnTriggerStay(Collider* o) override { Write("Stay", o); }
    void OnTriggerExit(Collider* o) override { Write("Exit", o); }

private:
    void Write(const char* what, Collider* o) {
        std::string self = label.empty() ? gameObject()->name() : label;
        Log().push_back(std::string(what) + ":" + self + ":" + o->gameObject()->name());
    }
};

struct PhysicsTest : ::testing::Test {
    static constexpr float kDt = 0.02f;  // one fixed step per frame
    Engine engine;
    // Declared after engine on purpose: members are initialised in order, so the engine exists
    // before the world is fetched.
    PhysicsWorld& world = Physics::World();

    PhysicsTest() {
        // The log outlives a single test, so entries from the previous one are dropped here.
        Log().clear();
        engine.time().fixedDeltaTime = kDt;
    }

    GameObject* Zone(const std::string& name, Vector3 pos, Vector3 size = Vector3(2)) {
        auto* g = GameObject::Create(name);
        g->transform()->SetPosition(pos);
        auto* b = g->AddComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = true;
        g->AddComponent<TriggerLog>();
        return g;
    }
    GameObject* Body(const std::string& name, Vector3 pos, float radius = 0.5f) {
        auto* g = GameObject::Create(name);
        g->transform()->SetPosition(pos);
        g->AddComponent<SphereCollider>()->radius = radius;
        g->AddComponent<Rigidbody>();
        g->AddComponent<TriggerLog>();
        return g;
    }
    GameObject* Wall(const std::string& name, Vector3 pos, Vector3 size, int layer = 0) {
        auto* g = GameObject::Create(name);
        g->SetLayer(layer);
        g->transform()->SetPosition(pos);
        g->AddComponent<BoxCollider>()->size = size;
        return g;
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Step(kDt);
    }
    std::vector<std::string> TakeLog() {
        // Copies before clearing, so each call returns only the events since the last one.
        auto v = Log();
        Log().clear();
        return v;
    }
};

}  // namespace phys_test
