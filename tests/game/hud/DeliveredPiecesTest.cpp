// What every map scene carries beside its game: the console marker, the yard sign that comes
// through the delivery service, and the skin stand that waits to be asked.
#include "HudFixture.h"
#include "game/foundation/VurnConsoleController.h"
#include "game/progression/maps/MapUI.h"

namespace {

using DeliveredPiecesTest = HudFixture;

TEST_F(DeliveredPiecesTest, EveryMapCarriesTheMarkerThePlacedSignAndAnIdleSkinStand) {
    for (const char* map : {"Map_1", "Map_2", "Map_3", "Map_4"}) {
        SCOPED_TRACE(map);
        engine->SetBuildList({"Map_1", "Map_2", "Map_3", "Map_4"});
        ASSERT_TRUE(engine->LoadScene(map));
        Step(0.5f);
        EXPECT_EQ(engine->FindObjectsOfType<VurnConsoleController>(true).size(), 1u);
        EXPECT_NE(VurnConsoleController::Instance(), nullptr);

        auto* point = Get<MapSystem::SpawnPoint>("Delivered/SignPoint");
        ASSERT_TRUE(point);
        auto* holder = point->GetComponent<AddressableGameObjectHolder>();
        ASSERT_TRUE(holder);
        engine::GameObject* sign = holder->CurrentObject();
        ASSERT_TRUE(sign) << "delivered once the service is ready";
        EXPECT_EQ(sign->transform()->parent(), point->transform());
        EXPECT_EQ(sign->transform()->localPosition(), engine::Vector3(0, 0, 0));
        EXPECT_TRUE(sign->activeInHierarchy());
        EXPECT_EQ(point->transform()->childCount(), 1);

        auto* stand = Get<SkinGenerator>("Delivered/SkinStand");
        ASSERT_TRUE(stand);
        EXPECT_FALSE(stand->generated);
        auto* skin = stand->assetHolder.Get();
        ASSERT_TRUE(skin);
        EXPECT_TRUE(skin->loadManually);
        EXPECT_TRUE(skin->AddressableInitialized()) << "it heard the service is ready";
        EXPECT_FALSE(skin->CurrentAsset()) << "and loads nothing until asked";
        EXPECT_EQ(stand->transform()->childCount(), 0);
    }
}

// Nothing in the game asks yet; the stand's delivered piece is sound for when something does.
TEST_F(DeliveredPiecesTest, AskedForTheCurrentOpenedMapTheSkinStandPlacesItsPieceOnce) {
    auto* stand = Get<SkinGenerator>("Delivered/SkinStand");
    ASSERT_TRUE(stand);
    auto* maps = MapSystem::MapManager::Instance();
    ASSERT_TRUE(maps);
    stand->CheckSkin(maps->FindMap(2));  // locked: nothing
    Step(0.2f);
    EXPECT_FALSE(stand->generated);
    stand->CheckSkin(maps->FindMap(1));
    Step(0.2f);
    EXPECT_TRUE(stand->generated);
    ASSERT_EQ(stand->transform()->childCount(), 1);
    EXPECT_EQ(stand->transform()->GetChild(0)->gameObject()->name(), "SkinStand");
    stand->CheckSkin(maps->FindMap(1));
    Step(0.2f);
    EXPECT_EQ(stand->transform()->childCount(), 1);
}

}  // namespace
