#include <gtest/gtest.h>

#include "game/foundation/Singleton.h"

using namespace engine;

namespace TestSystem {
class Manager : public Singleton<Manager> {};
}  // namespace TestSystem
using TestSystem::Manager;

TEST(SingletonTest, FindsTheOneInstanceAndRefusesDuplicates) {
    Engine engine;
    EXPECT_EQ(Singleton<Manager>::Instance(), nullptr);  // none: no message
    auto* a = GameObject::Create("A");
    a->SetActive(false);
    auto* m = a->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), m);  // inactive objects count
    auto* b = GameObject::Create("B")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), m);  // cached
    // Destroying the uncached duplicate still empties the cache; the next call searches again.
    engine.Destroy(b->gameObject());
    EXPECT_EQ(Manager::Instance(), m);
    GameObject::Create("C")->AddComponent<Manager>();
    engine.Destroy(GameObject::Create("D"));  // an unrelated object changes nothing
    {
        // Cached and alive: still returned without a search.
        EXPECT_EQ(Manager::Instance(), m);
    }
    engine.Destroy(m->gameObject());
    LogCapture log;
    GameObject::Create("E")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("Expected exactly 1 TestSystem.Manager but found 2"));
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_EQ(log.Count("Expected exactly 1"), 2u);
}
