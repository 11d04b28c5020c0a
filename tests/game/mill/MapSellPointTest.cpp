// Every map's sell point keeps the money tokens waiting on it in a record of its own, so tokens
// left on one map never show on (or vanish from) another map's sell point.
#include "../world/WorldFixture.h"
#include "engine/core/Serialization.h"
#include "game/mill/economy/MoneyPoint.h"

namespace {
struct MapSellPointTest : WorldFixture {};
}  // namespace

TEST_F(MapSellPointTest, EachMapsMoneyPointSavesUnderItsOwnId) {
    engine::InstallContentSceneSource(*engine);
    const char* maps[] = {"Map_1", "Map_2", "Map_3", "Map_4"};
    engine->SetBuildList({maps[0], maps[1], maps[2], maps[3]});
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(maps[n - 1]);
        ASSERT_TRUE(engine->LoadScene(maps[n - 1]));
        Step();
        std::vector<MoneyPoint*> points = engine->FindObjectsOfType<MoneyPoint>(true);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0]->id, "MoneyPoint_" + std::to_string(n));
        ASSERT_TRUE(points[0]->data);
        EXPECT_EQ(points[0]->data->Id, points[0]->id);
    }
}
