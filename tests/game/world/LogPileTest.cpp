/*
 * Builds a small pile of three pieces and follows it from being taken, through a save and a
 * restart, to the next load. Taking the last piece marks the pile as collected and hides it, but
 * only using a piece marks it as completed, and that alone keeps it away after a reload. Each test
 * therefore saves before it restarts and then builds the pile again, since the old pointers are
 * gone. The last test does the same across two maps.
 */
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "game/progression/maps/MapTransition.h"
#include "game/world/forest/LogsPickController.h"

struct LogPileTest : WorldFixture {
    // A pile of a released log, a log placed unreleased and a cant placed unreleased.
    LogsPickController* Pile() {
        static int n = 0;
        engine::GameObject* go = Make("Test/Pile" + std::to_string(n++), R"({"name": "Pile",
          "components": [{"type": "LogsPickController", "resourceType": "LOG", "fill": "Marker/Fill"}],
          "children": [
            {"prefab": "Prefabs/Item/Common/Log", "name": "Open", "components": [{"type": "Resource", "released": true}]},
            {"prefab": "Prefabs/Item/Common/Log", "name": "Held"},
            {"prefab": "Prefabs/Item/Common/Cant", "name": "Cant"},
            {"name": "Marker", "components": [{"type": "CanvasGroup"}], "children": [{"name": "Fill"}]}]})");
        // The pile gathers its pieces and sets their released state on its first frame.
        Step();
        return go->GetComponent<LogsPickController>();
    }
    Resource* Piece(LogsPickController* pile, const char* name) {
        return pile->transform()->Find(name)->gameObject()->GetComponent<Resource>();
    }
    // Each piece gets a new cab as its parent, so it really leaves the pile.
    void Take(Resource* piece) {
        engine::GameObject* cab = engine::GameObject::Create("Cab");
        piece->Release();  // the loader only takes released pieces
        ASSERT_TRUE(piece->Collect(engine::Vector3(0, 1, 0), engine::Vector3(0), cab->transform(),
                                   VehicleType::Loader, false));
    }
};

TEST_F(LogPileTest, CantsAreCollectableAtOnceOtherPiecesKeepTheirPlacedState) {
    LogsPickController* pile = Pile();
    ASSERT_EQ(pile->logs.size(), 3u);
    struct Case {
        const char* name;
        bool released;
    };
    for (Case c : {Case{"Open", true}, Case{"Held", false}, Case{"Cant", true}})
        EXPECT_EQ(Piece(pile, c.name)->IsReleased(), c.released) << c.name;
}

TEST_F(LogPileTest, PileGoesWhenAllIsTakenAndComesBackUnlessAPieceWasUsed) {
    LogsPickController* pile = Pile();
    Take(Piece(pile, "Open"));
    Take(Piece(pile, "Held"));
    // Long enough for the pile to hide if it were going to. With one of three pieces left it must
    // not.
    Run(0.5f);
    EXPECT_TRUE(pile->gameObject()->activeSelf());  // the cant still lies there
    EXPECT_FALSE(pile->data->Collected());
    Resource* cant = Piece(pile, "Cant");
    Take(cant);
    EXPECT_TRUE(pile->data->Collected());
    // The record changes at once with the last piece, while the object is hidden a little later.
    Run(0.3f);
    EXPECT_FALSE(pile->gameObject()->activeSelf());

    // Taken but never used: the next load brings the pile back.
    DataManager::Instance()->SaveData();
    Restart();
    pile = Pile();
    EXPECT_TRUE(pile->gameObject()->activeSelf());
    EXPECT_FALSE(pile->data->Collected());

    // Taken and one piece used: gone for good.
    Resource* held = Piece(pile, "Held");
    for (const char* name : {"Open", "Held", "Cant"}) Take(Piece(pile, name));
    // Clearing stands for the piece being used up. One out of three is enough to complete the
    // pile.
    held->Clear();
    EXPECT_TRUE(pile->data->Completed());
    DataManager::Instance()->SaveData();
    Restart();
    pile = Pile();
    EXPECT_FALSE(pile->gameObject()->activeSelf());
}

TEST_F(LogPileTest, AFinishedPileOnOneMapDoesNotHideThePileOfAnother) {
    LogsPickController* pile = Pile();
    Resource* open = Piece(pile, "Open");
    for (const char* name : {"Open", "Held", "Cant"}) Take(Piece(pile, name));
    open->Clear();
    ASSERT_TRUE(pile->data->Completed());
    DataManager::Instance()->SaveData();
    Restart([] {
        auto* map = engine::GameObject::Create("Map")->AddComponent<MapSystem::MapTransition>();
        // Set before the pile is built, so the pile reads its record for map 2. The content is the
        // same as on the first map, and only the map index tells the two records apart.
        map->mapIndex = 2;
    });
    pile = Pile();
    EXPECT_TRUE(pile->gameObject()->activeSelf());
    EXPECT_FALSE(pile->data->Completed());
}
