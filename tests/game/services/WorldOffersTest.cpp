// Offers in the yard: spots and their visibility windows, the power-up stations, the reward
// pads, the toolbox kiosk and the harvester's extend button, on the real Map_1.
#include <nlohmann/json.hpp>

#include <set>
#include <tuple>

#include "engine/core/Pool.h"
#include "engine/core/Serialization.h"
#include "engine/physics/Collider.h"
#include "game/ads/AdToolbox.h"
#include "game/ads/LoaderPowerUpStations.h"
#include "game/ads/MegaBladePowerUpAdButtonController.h"
#include "game/ads/RVPopupUI.h"
#include "game/ads/StackRewardAd.h"
#include "game/ads/WorldRVController.h"
#include "game/foundation/Timer.h"
#include "game/mill/economy/InventoryManager.h"
#include "game/mill/economy/Money.h"
#include "game/progression/maps/MapTransition.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/items/Resource.h"
#include "game/world/vehicles/VehicleCollector.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/VehicleLoaderPowerUp.h"
#include "tests/game/progression/ProgressionFixture.h"

using namespace engine;
using Monetization::AdValues;
using nlohmann::json;

namespace {

// Runs the yard's video offers on a live map: spots decide when an offer shows, and the station,
// pad or kiosk they carry hands out the reward. Tests build a spot from JSON fields or take one
// the map placed, change a level, balance, stock or loader flag, and read the visibility after a
// handler or a Step. In a paid flow the video's answer is scripted before the request, the popup
// or kiosk then asks for it, and a Step lets the grant arrive. Ids and logs run on within a test,
// so several checks compare with a value read beforehand.
struct WorldOffersTest : ProgressionFixture {
    // A spot built from fields, as a scene would place it.
    WorldRVController* Spot(json fields) {
        // Being static, the counter runs on across tests in the same process, so a new spot
        // doesn't reuse the path of a prefab registered earlier.
        static int n = 0;
        const std::string path = "Tests/Spot_" + std::to_string(n++);
        fields["type"] = "WorldRVController";
        Resources::AddPrefab(path, json{{"name", path}, {"position", {36, 0, 36}}, {"components", json::array({fields})}});
        GameObject* go = Instantiate(std::string_view(path));
        Step(kDt);  // Start
        return go ? go->GetComponent<WorldRVController>() : nullptr;
    }
    GameObject* Make(json prefab) {
        static int n = 0;
        const std::string path = "Tests/Object_" + std::to_string(n++);
        prefab["position"] = {36, 0, 36};
        Resources::AddPrefab(path, std::move(prefab));
        GameObject* go = Instantiate(std::string_view(path));
        // One frame passes before the object is handed out. The result may be null, as when the
        // prefab's content is refused, so callers that expect a failure test for it.
        Step(kDt);
        return go;
    }
    void SetLevel(int level) {
        // Writing the level into the data alone doesn't tell the listeners, so the event is raised
        // by hand straight after it.
        Stats()->data->SetLevel(level);
        Stats()->OnLevelUpdated.Raise();
    }
    VehicleEngine::VehicleLoader* Loader() { return engine->FindObjectOfType<VehicleEngine::VehicleLoader>(true); }
    VehicleCollector* Cab() { return Loader()->Collector(); }
    void SetFull(bool full) {
        Cab()->isFull = full;
        Cab()->OnUpdated.Raise();
    }
    template <typename T>
    T* OfferOf(WorldRVController* spot) {
        // A spot whose template couldn't be loaded has no _RVObject, and this then gives null
        // instead of reaching through it.
        return spot && spot->_RVObject ? spot->_RVObject->GetComponent<T>() : nullptr;
    }
    template <typename T>
    T* OfferAt(const std::string& spotPath) {
        GameObject* go = Find(spotPath);
        return go ? OfferOf<T>(go->GetComponent<WorldRVController>()) : nullptr;
    }
    RVPopupUI* Popup() { return RVPopupUI::Instance(); }
    // A paid video: granted, then closed, as the video service reports both.
    void PaidVideos(int n = 1) {
        Online();
        // The grants are queued before anything asks for them. A test that claims twice passes 2,
        // as the re-armed cant pad does.
        Platform().scriptedAds()->Script(AdOutcome::Grant, n);
    }
    size_t Suggested(const std::string& placement) {
        size_t count = 0;
        // Matches on the event name over the whole log of the test, so a second showing of the
        // same offer raises the result to 2.
        for (auto& e : Analytics()->events()) count += e.name == placement;
        return count;
    }
    size_t Requests(const std::string& placement) {
        size_t count = 0;
        for (auto& r : Platform().scriptedAds()->requests()) count += r.placement == placement;
        return count;
    }
};

TEST_F(WorldOffersTest, IntervalsHoldTheirLowerBoundAndNotTheUpper) {
    LevelInterval level;
    level._showLevel = 3;
    level._hideLevel = 5;
    DayInterval day;
    day._showDay = 3;
    day._hideDay = 5;
    AmountInterval amount;
    amount._minAmount = 3;
    amount._maxAmount = 5;
    // All three kinds are asked through the base pointer, so the same bounds must give the same
    // answers whether they count levels, days or amounts.
    for (BaseInterval* i : std::initializer_list<BaseInterval*>{&level, &day, &amount}) {
        EXPECT_EQ(i->VisibleBound(), 3);
        EXPECT_EQ(i->HiddenBound(), 5);
        const bool expected[] = {false, true, true, false};  // 2, 3, 4, 5
        for (int v = 2; v <= 5; ++v) EXPECT_EQ(i->ShouldBeVisible(v), expected[v - 2]) << v;
    }
    BaseInterval base;
    EXPECT_FALSE(base.ShouldBeVisible(0));
}

TEST_F(WorldOffersTest, MoneyWindowIsAHysteresisAndItsHideWaitsTwentySeconds) {
    MoneyInterval window;
    window._minMoney = 100;
    window._maxMoney = 500;
    // The order of the rows matters, because the window remembers its state. At 120 it is still
    // closed, since it opens at 100 or less. At 300 it keeps what it had: open after 100, closed
    // after 500.
    const struct {
        int money;
        bool shown;
    } steps[] = {{600, false}, {120, false}, {100, true}, {300, true}, {500, false}, {300, false}};
    for (auto s : steps) EXPECT_EQ(window.ShouldBeVisible(s.money), s.shown) << s.money;

    // The same sequence on a spot: a show is at once, a hide 20 s after the balance left.
    WorldRVController* spot = Spot({{"_type", "AdGearReward"},
                                    {"_moneyVisible", true},
                                    {"_moneyIntervals", json::array({{{"_minMoney", 100}, {"_maxMoney", 500}}})}});
    ASSERT_TRUE(spot);
    Stats()->SetMoney(600);
    Stats()->SetMoney(120);
    EXPECT_FALSE(spot->IsVisible());
    Stats()->SetMoney(100);
    EXPECT_TRUE(spot->IsVisible());
    Stats()->SetMoney(300);
    EXPECT_TRUE(spot->IsVisible());
    // Showing the spot at 100 didn't withdraw the two hides already waiting. Both fall due within
    // these 25 s and take the spot away, although the balance of 300 lies inside the window.
    Step(25);
    EXPECT_FALSE(spot->IsVisible()) << "the hides scheduled at 600 and 120 ran, untagged";
    Stats()->SetMoney(300);
    EXPECT_TRUE(spot->IsVisible()) << "still inside the window: the next change shows it again";
    Stats()->SetMoney(500);
    // The two steps bracket the delay: at 19 s the spot is still there, at 21 s the 20 s have
    // passed.
    Step(19);
    EXPECT_TRUE(spot->IsVisible());
    Step(2);
    EXPECT_FALSE(spot->IsVisible());
    // The window closed at 500, so 300 isn't low enough to open it again; that would take 100 or
    // less.
    Stats()->SetMoney(300);
    EXPECT_FALSE(spot->IsVisible());
    EXPECT_FALSE(spot->_RVObject->activeSelf());
}

TEST_F(WorldOffersTest, LoaderFullHideRestartsAndOneSpotNeverCancelsAnothersHide) {
    json fields = {{"_type", "AdMagnet"}, {"_loaderCapactyVisible", true}};
    WorldRVController* a = Spot(fields);
    WorldRVController* b = Spot(fields);
    ASSERT_TRUE(a && b && a->_loaderCollector && b->_loaderCollector);
    EXPECT_NE(a->LoaderHideTag(), b->LoaderHideTag());
    // b's hide is pending first, so a withdrawal by a shared tag would take b's.
    Cab()->isFull = true;
    b->HandleLoaderCollectorUpdate();
    a->HandleLoaderCollectorUpdate();  // both shown, both hide at 60
    EXPECT_TRUE(a->IsVisible() && b->IsVisible());
    Step(30);
    a->HandleLoaderCollectorUpdate();  // a's hide restarts: now at 90
    // The clock stands at 61 s: b's hide was due at 60 and has run, while a's was moved to 90. The
    // next 30 s bring it to 91, past a's as well.
    Step(31);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible()) << "b's own hide still ran at 60";
    Step(30);
    EXPECT_FALSE(a->IsVisible());
    // Not full hides at once.
    SetFull(true);
    EXPECT_TRUE(a->IsVisible());
    SetFull(false);
    EXPECT_FALSE(a->IsVisible());
}

TEST_F(WorldOffersTest, LevelThresholdRefusesShowsUntilTheLevelUpReRunsTheRule) {
    // The interval of this spot is measured against TaskStatIndex, not the player's level. Index 3
    // lies inside 3 to 5, so at level 4 it is only the threshold of 5 that keeps the spot hidden.
    Levels()->TaskStatIndex = 3;
    WorldRVController* spot = Spot({{"_type", "AdLogItem"},
                                    {"_taskVisible", true},
                                    {"_appearLevelTreshold", 5},
                                    {"_levelIntervals", json::array({{{"_showLevel", 3}, {"_hideLevel", 5}}})}});
    ASSERT_TRUE(spot);
    SetLevel(4);
    spot->HandleLevelTaskChanged(nullptr);
    EXPECT_FALSE(spot->IsVisible());
    SetLevel(5);
    EXPECT_TRUE(spot->IsVisible()) << "the level-up re-runs the task rule";
    // The level stays at 5 from here on, so the index alone decides. 3 and 4 are inside the
    // interval, 5 is its excluded upper bound and 2 lies below it.
    const struct {
        int index;
        bool shown;
    } cases[] = {{4, true}, {5, false}, {3, true}, {2, false}};
    for (auto c : cases) {
        Levels()->TaskStatIndex = c.index;
        spot->HandleLevelTaskChanged(nullptr);
        EXPECT_EQ(spot->IsVisible(), c.shown) << c.index;
    }
    // A mode that waits for its own trigger: the level-up doesn't show a planter-mode spot.
    WorldRVController* planter = Spot({{"_type", "AdMysteryFertilizer"}, {"_planterVisible", true}});
    // Level 6 raises the same event that brought the task spot back, but nothing has triggered the
    // planter rule.
    SetLevel(6);
    EXPECT_FALSE(planter->IsVisible());
}

TEST_F(WorldOffersTest, ReArmAfterTheDelayAtTheNextDayOrNever) {
    // Both results are read in one run, first after 11 s and then after the day change. The timed
    // row is therefore true in both columns: its 10 s had already brought it back before the day
    // ended.
    struct Case {
        const char* name;
        float resetTime;
        bool resetOnDay;
        bool backAfterDelay, backAfterDay;
    } cases[] = {
        {"never", 0, false, false, false},
        {"timed", 10, false, true, true},
        {"daily", 0, true, false, true},
    };
    for (const Case& c : cases) {
        WorldRVController* spot = Spot({{"_type", "AdPlankReward"},
                                        {"_startVisible", true},
                                        {"_resetTime", c.resetTime},
                                        {"_resetOnDay", c.resetOnDay}});
        auto* pad = OfferOf<Monetization::AdPlankReward>(spot);
        ASSERT_TRUE(pad) << c.name;
        // Hiding the pad and reporting it used puts the spot in the state after a claim, without
        // going through a popup or a video.
        pad->HideObject();
        spot->RVUsed();
        Step(11);
        EXPECT_EQ(pad->Available(), c.backAfterDelay) << c.name;
        spot->HandleNextDay();
        EXPECT_EQ(pad->Available(), c.backAfterDay) << c.name;
    }
}

TEST_F(WorldOffersTest, IdsCountUpInWakeOrderAndSceneIdsStayInTheirOwnRange) {
    // The map's own spots have drawn ids by now, so the expected ones are counted from the current
    // value and not from a fixed number.
    const int next = WorldRVController::_RV_Counter;
    WorldRVController* a = Spot({{"_type", "AdGearReward"}});
    WorldRVController* b = Spot({{"_type", "AdMagnet"}});
    EXPECT_EQ(a->OfferId(), next);
    EXPECT_EQ(b->OfferId(), next + 1);
    EXPECT_EQ(a->Offer()->RVId(), next);
    EXPECT_EQ(a->Offer()->GetWorldRVController(), a);
    // Map_1's own spots took theirs earlier; its cash pile carries the reserved first one.
    auto* pile = Find("WorldOffers/CashPileZone/CashPile")->GetComponent<Monetization::AdCashPileReward>();
    EXPECT_EQ(pile->RVId(), WorldRVController::kSceneIdFloor);
    for (auto* spot : engine->FindObjectsOfType<WorldRVController>(true)) EXPECT_LT(spot->OfferId(), 1000000);

    // A zone id below the reserved range is refused with the content error.
    {
        // The capture lives only in this block, so the check for the missing template below can't
        // be satisfied by a line logged here.
        LogCapture capture(false);
        GameObject* bad = Make({{"name", "BadZone"},
                                {"components", json::array({{{"type", "CashpileZoneController"}, {"_rvId", 12}}})}});
        EXPECT_EQ(bad, nullptr);
        bool named = false;
        for (auto& l : capture.Lines()) named = named || l.text.find("_rvId") != std::string::npos;
        EXPECT_TRUE(named);
    }
    // A spot whose template is missing logs, takes no id and shows nothing.
    {
        LogCapture capture(false);
        WorldRVController* none = Spot({{"_type", "Trailer"}, {"_startVisible", true}});
        ASSERT_TRUE(none);
        EXPECT_FALSE(none->IsVisible());
        // Without an offer the id stays at -1 and the counter isn't used up. _startVisible doesn't
        // help, as there is no object to show.
        EXPECT_EQ(none->OfferId(), -1);
        bool logged = false;
        for (auto& l : capture.Lines()) logged = logged || l.text.find("Prefabs/Monetization/Trailer") != std::string::npos;
        EXPECT_TRUE(logged);
    }
}

TEST_F(WorldOffersTest, MagnetIsGrantedOnceThoughAFailureFollowsEveryPaidVideo) {
    WorldRVController* spot = Spot({{"_type", "AdMagnet"}, {"_startVisible", true}, {"_resetTime", 120}});
    auto* magnet = OfferOf<AdMagnet>(spot);
    auto* power = engine->FindObjectOfType<VehicleEngine::VehicleLoaderPowerUp>(true);
    ASSERT_TRUE(magnet && power);
    int started = 0;
    auto token = power->OnPowerUpLoader.Subscribe([&](VehicleEngine::PowerEvent& row, bool on) {
        // Adds 1 only when a magnet is switched on. Its later switch-off, or another kind of
        // power-up, adds 0 and can't hide a double grant.
        started += row.Type == PowerType::Magnet && on;
    });
    magnet->ShowCanvas();
    ASSERT_TRUE(Popup()->Panel());
    EXPECT_EQ(Popup()->Panel()->gameObject()->name(), "MagnetPanel");
    // The popup carries the id of the offer that opened it. The same id comes back in the reward's
    // payload and tells the stations which of them was paid for.
    EXPECT_EQ(Popup()->RvId(), magnet->RVId());
    EXPECT_EQ(Suggested("MAGNET_REWARD"), 1u);
    PaidVideos();
    Popup()->GetReward();
    Step(1);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(power->MagnetActive());
    EXPECT_FALSE(magnet->ObjectShown());
    EXPECT_EQ(Popup()->Panel(), nullptr);
    EXPECT_TRUE(spot->IsInvoking(&WorldRVController::ResetRV));
    // Another station's id in the payload grants nothing here.
    Ads()->OnRewarded.Raise(AdType::MAGNET_REWARD, AdValues{magnet->RVId() + 100});
    EXPECT_EQ(started, 1);
    // The re-arm was scheduled with 120 s when the offer was used, so a further 121 s is past it
    // wherever in the earlier step the grant arrived.
    Step(121);
    EXPECT_TRUE(magnet->ObjectShown());
}

TEST_F(WorldOffersTest, FreeMagnetsShareTheirIdSoOnePressServesThemAll) {
    // Two copies are made from the same description. _object names the child Body, so the root
    // stays in place while ObjectShown reports on that part.
    json station = {{"name", "Free"},
                    {"components", json::array({{{"type", "FreeAdMagnet"}, {"_object", "Body"}, {"popupName", "MagnetPanel"}}})},
                    {"children", json::array({{{"name", "Body"}},
                                              {{"name", "Zone"}, {"components", json::array({{{"type", "InteractionController"}}})}}})}};
    auto* a = Make(station)->GetComponent<FreeAdMagnet>();
    auto* b = Make(station)->GetComponent<FreeAdMagnet>();
    ASSERT_TRUE(a && b);
    const size_t suggested = Analytics()->events().size();
    a->ShowCanvas();
    EXPECT_EQ(Popup()->RvId(), FreeAdMagnet::kFreeId);
    EXPECT_EQ(Analytics()->events().size(), suggested) << "a free magnet is no ad";
    // No video is scripted and no time is stepped: the claim must take effect within this call.
    // Both stations answer to kFreeId, so the press on a's popup hides b too.
    Popup()->GetReward();
    EXPECT_FALSE(a->ObjectShown());
    EXPECT_FALSE(b->ObjectShown());
    EXPECT_TRUE(engine->FindObjectOfType<VehicleEngine::VehicleLoaderPowerUp>(true)->MagnetActive());
    EXPECT_TRUE(Platform().scriptedAds()->requests().empty());
}

TEST_F(WorldOffersTest, FertiliserCountsOnlyThePlanterAndFertilisesThePreviousForest) {
    WorldRVController* spot = Spot({{"_type", "AdMysteryFertilizer"}, {"_startVisible", true}});
    auto* station = OfferOf<AdMysteryFertilizer>(spot);
    ASSERT_TRUE(station && station->interaction);
    GameObject* car = engine->CreateGameObject("Car");
    car->SetTag("Vehicle");
    auto* carBox = car->AddComponent<BoxCollider>();
    // The trigger is called directly with a collider, so the boxes needn't overlap and only the
    // tag of the object decides. The name text stays for Vehicle and gives way for Planter.
    station->OnTrigger(true, carBox);
    EXPECT_TRUE(station->_nameText->activeSelf()) << "the loader doesn't count here";
    GameObject* planter = engine->CreateGameObject("Planter");
    planter->SetTag("Planter");
    auto* planterBox = planter->AddComponent<BoxCollider>();
    station->OnTrigger(true, planterBox);
    EXPECT_FALSE(station->_nameText->activeSelf());

    station->ShowCanvas();
    EXPECT_EQ(Popup()->Panel()->gameObject()->name(), "FertilizerPanel");
    PaidVideos();
    Popup()->GetReward();
    Step(1);
    EXPECT_EQ(Requests("MYSTERY_FERTILIZER_AD"), 1u);
    // An index of 0 or more means that some forest has been fertilised; the test doesn't pin down
    // which one.
    EXPECT_GE(ForestManager::Instance()->FertilisedForestIndex(), 0);
    EXPECT_FALSE(station->ObjectShown());
    EXPECT_EQ(Suggested("MYSTERY_FERTILIZER_AD"), 0u) << "the fertiliser sends no suggested-ad notice";
    // Called directly, since this spot has no reset time to wait for. The body comes back, but the
    // button starts at scale 0.
    station->ResetRV();
    EXPECT_TRUE(station->ObjectShown());
    EXPECT_EQ(station->button->localScale(), Vector3(0, 0, 0));
}

TEST_F(WorldOffersTest, GearAndCashAmountsFollowTheLevelAndStopAtTheirCaps) {
    // Gears are the base plus the increase for each level: 2 + 1 * 5 = 7, while 2 + 1 * 12 = 14
    // stops at 10. All zeros give 0, with no minimum reward.
    const struct {
        int base, increase, level, gears;
    } gears[] = {{2, 1, 5, 7}, {2, 1, 12, 10}, {0, 0, 1, 0}};
    for (auto g : gears) EXPECT_EQ(AdGearReward::GearsFor(g.base, g.increase, g.level), g.gears) << g.level;
    // With 10 to a token, 100 + 55 * 3 = 265 gives 26 and the odd 5 is dropped. 100 + 55 * 200 =
    // 11100 would be 1110 tokens and stops at 750. A sum of 5 doesn't reach one token.
    const struct {
        int base, increase, level, tokens;
    } cash[] = {{100, 55, 3, 26}, {100, 55, 200, 750}, {5, 0, 1, 0}};
    for (auto c : cash)
        EXPECT_EQ(Monetization::AdCashPileReward::TokensFor(c.base, c.increase, c.level), c.tokens) << c.level;

    auto* pile = Find("WorldOffers/CashPileZone/CashPile")->GetComponent<Monetization::AdCashPileReward>();
    // The amounts have to be in place before SetLevel, whose event makes the pile work out its
    // reward again. The label shows tokens times value, so 26 tokens read +260 and not the 265
    // they came from.
    pile->_baseMoney = 100;
    pile->_moneyIncrease = 55;
    pile->_tokenValue = 10;
    SetLevel(3);
    EXPECT_EQ(pile->rewardAmount, 26);
    EXPECT_EQ(pile->_rewardCountText->text, "+260");
    SetLevel(200);
    EXPECT_EQ(pile->_rewardCountText->text, "+7500");
}

TEST_F(WorldOffersTest, CashPileLaysTokensTheLoaderPicksUpAndComesBackWhenTheWalletRunsLow) {
    auto* zone = Find("WorldOffers/CashPileZone")->GetComponent<CashpileZoneController>();
    auto* pile = zone->_cashpileRV.Get();
    ASSERT_TRUE(pile);
    EXPECT_FALSE(pile->gameObject()->activeSelf()) << "hidden until the wallet runs low in the zone";
    Stats()->SetMoney(50);
    EXPECT_FALSE(pile->gameObject()->activeSelf()) << "the loader is elsewhere";
    zone->SetInZone(true);
    // The balance of 50 was already low but came while the loader was outside. This new change is
    // the first one made with the zone entered, and it brings the pile out.
    Stats()->SetMoney(40);
    ASSERT_TRUE(pile->gameObject()->activeSelf());
    Step(kDt);
    PaidVideos();
    pile->ShowPopup();
    EXPECT_EQ(Popup()->Panel()->gameObject()->name(), "CashPilePanel");
    Popup()->GetReward();
    Step(0.2f);
    const int tokens = static_cast<int>(pile->Live().size());
    // Tokens are limited by the places on the stack as well as by the level's reward, so the
    // smaller of the two is expected.
    EXPECT_EQ(tokens, std::min(pile->rewardAmount, pile->stackController->Capacity()));
    EXPECT_FALSE(pile->Available());
    // Spending down to 100 or less while in the zone: available again at once, the tokens
    // still lying keep their places.
    Stats()->SetMoney(30);
    EXPECT_TRUE(pile->Available());
    EXPECT_EQ(static_cast<int>(pile->Live().size()), tokens);
    EXPECT_EQ(pile->stackController->FilledPointCount(), tokens);
    // A collected token frees its place at the next re-arm.
    pile->Live().front()->Collect(Loader()->transform());
    Step(2);
    pile->ResetRV();
    EXPECT_EQ(pile->stackController->FilledPointCount(), tokens - 1);
}

TEST_F(WorldOffersTest, WoodPadFillsWhatFitsAndHandsItToTheLoader) {
    struct Case {
        int amount;
        int created;  // the grid: 6 slots of 2, a plank takes 1
    } cases[] = {{4, 4}, {12, 12}, {20, 12}};
    for (const Case& c : cases) {
        WorldRVController* spot = Spot({{"_type", "AdPlankReward"}, {"_startVisible", true}});
        auto* pad = OfferOf<Monetization::AdPlankReward>(spot);
        ASSERT_TRUE(pad);
        // Room is for 6 * 2 = 12 planks. 4 and 12 fit as they are, 20 is cut to 12, and the 8 left
        // over are not created.
        pad->UpdateReward(c.amount);
        PaidVideos();
        pad->ShowPopup();
        EXPECT_EQ(Popup()->Panel()->gameObject()->name(), "PlankPanel");
        Popup()->GetReward();
        Step(0.2f);
        EXPECT_EQ(static_cast<int>(pad->RewardCount()), c.created) << c.amount;
        EXPECT_FALSE(pad->Available());
        // Every piece went to the loader, or waits on the pad where the loader had no room.
        for (Resource* r : pad->Live()) {
            EXPECT_EQ(r->Type(), ResourceType::PLANK);
            EXPECT_TRUE(r->IsCollected() || r->transform()->parent() == pad->stackController->transform());
        }
        // The popup is shared, so it is closed before the next round opens it for a new pad.
        Popup()->HidePanel();
    }
}

TEST_F(WorldOffersTest, RearmedWoodPadKeepsThePlacesOfWoodStillLyingOnIt) {
    WorldRVController* spot = Spot({{"_type", "AdCantLogReward"}, {"_startVisible", true}});
    auto* pad = OfferOf<Monetization::AdCantLogRewad>(spot);
    ASSERT_TRUE(pad);
    pad->UpdateReward(5);
    pad->loader = {};  // no loader to take them: they wait on the pad
    PaidVideos(2);
    pad->ShowPopup();
    Popup()->GetReward();
    Step(0.2f);
    ASSERT_EQ(pad->RewardCount(), 5u);
    // Re-arming makes the offer claimable again and recounts the occupied slots from the wood
    // still there. Had the count gone back to 0, the second reward would be laid on top of the
    // first.
    pad->ResetRV();
    EXPECT_EQ(pad->stackController->FilledPointCount(), 5) << "the lying cants keep their slots";
    pad->ShowPopup();
    Popup()->GetReward();
    Step(0.2f);
    // The second claim also asks for 5, but 8 slots less the 5 taken leave 3, so the pad ends with
    // 5 + 3 = 8.
    EXPECT_EQ(pad->RewardCount(), 8u) << "only the 3 free slots of 8 were filled";
    // Equal positions collapse into one entry of the set, so 8 entries for 8 pieces prove that no
    // two share a place.
    std::set<std::tuple<float, float, float>> places;
    for (Resource* r : pad->Live()) {
        const Vector3 p = r->transform()->localPosition();
        places.insert({p.x, p.y, p.z});
    }
    EXPECT_EQ(places.size(), 8u) << "no new cant landed on a lying one";
}

TEST_F(WorldOffersTest, LogPadFindsItsLogWithoutAForestAndAfterAFailedDelivery) {
    const int v = Monetization::AdLogReward::VisualLevel();
    EXPECT_GE(v, 1);
    WorldRVController* spot = Spot({{"_type", "AdLogItem"}, {"_startVisible", true}});
    auto* pad = OfferOf<Monetization::AdLogReward>(spot);
    ASSERT_TRUE(pad);
    const std::string fallback = "Prefabs/Trees/Common/Logs/Log_" + std::to_string(v);
    struct Case {
        int mapIndex;
        float answeredWithin;  // seconds
    } cases[] = {
        {1, 0},                                                  // the first map loads by path
        {3, 1},                                                  // delivered (the same log)
        {9, Monetization::AdLogReward::kDeliveryWait + 0.5f},    // no such delivery: the fallback
    };
    for (Case c : cases) {
        MapSystem::MapTransition::Instance()->mapIndex = c.mapIndex;
        std::string got;
        int calls = 0;
        // The answer may come inside this call or after some steps. For the first map nothing is
        // stepped before got is checked, so there it has to be immediate.
        pad->GetTemplate([&](const std::string& path) {
            got = path;
            ++calls;
        });
        if (c.answeredWithin > 0) Step(c.answeredWithin);
        EXPECT_EQ(got, fallback) << c.mapIndex;
        // Steps past the whole delivery wait, so an answer arriving on top of the fallback would
        // raise calls to 2. The callback refers to got and calls, so it must also be finished
        // before this round ends.
        Step(Monetization::AdLogReward::kDeliveryWait + 1);
        EXPECT_EQ(calls, 1) << c.mapIndex;
    }
    // And the paid video still puts logs on the loader when the delivery fails.
    pad->UpdateReward(2);
    PaidVideos();
    pad->ShowPopup();
    Popup()->GetReward();
    Step(1);
    EXPECT_EQ(pad->RewardCount(), 0u) << "waiting for the delivery";
    Step(Monetization::AdLogReward::kDeliveryWait + 0.5f);
    ASSERT_EQ(pad->RewardCount(), 2u);
    for (Resource* r : pad->Live()) {
        EXPECT_EQ(r->Type(), ResourceType::LOG);
        EXPECT_TRUE(r->IsCollected());
    }
}

TEST_F(WorldOffersTest, ToolboxSizesItsBuffsAndEndsThemAtTheDayPauseAndResume) {
    Cab()->currentCapacity = 12;
    Cab()->stackController->SetCapacity(12);
    auto* harvester = engine->FindObjectOfType<VehicleEngine::VehicleHarvester>(true);
    ASSERT_TRUE(harvester);
    harvester->durability = 30;
    auto* toolbox = OfferAt<Monetization::AdToolbox>("WorldOffers/ToolboxSpot");
    ASSERT_TRUE(toolbox);
    // The buffs are sized from the vehicles as they are now, which is why capacity and durability
    // were set first. 20 percent gives a speed factor of 1.2, 12 * 0.2 = 2.4 rounded up to 3
    // places, and 30 * 0.2 = 6 of durability.
    toolbox->UpdateReward(20);
    EXPECT_FLOAT_EQ(toolbox->VehicleSpeedIncrease, 1.2f);
    EXPECT_EQ(toolbox->LoaderCapacityIncrease, 3);
    EXPECT_EQ(toolbox->HarvesterCooldownIncrease, 6);
    EXPECT_EQ(toolbox->_percentTexts[0]->text, "+20%");
    EXPECT_EQ(Monetization::AdToolbox::PercentText(12.5f), "+12.5%");

    int resets = 0;
    auto token = Ads()->OnReset.Subscribe([&](AdType, const AdValues&) { ++resets; });
    toolbox->OnApplicationPause(true);
    toolbox->OnApplicationPause(false);
    // Pausing and resuming each send a reset for speed, capacity and cooldown, 3 + 3 = 6.
    EXPECT_EQ(resets, 6) << "three resets on each notice, with no buff running too";

    // A capacity buff held by the loader is taken back whole, whatever amount the reset carries.
    const int capacity = Cab()->Capacity();
    Ads()->OnRewarded.Raise(AdType::TOOLBOX_VEHICLE_CAPACITY, AdValues{3});
    EXPECT_EQ(Cab()->Capacity(), capacity + 3);
    toolbox->UpdateReward(50);  // the percent changed since the buff was bought
    toolbox->ResetBuffs();
    EXPECT_EQ(Cab()->Capacity(), capacity);
    const float durability = harvester->durability;
    Ads()->OnRewarded.Raise(AdType::TOOLBOX_VEHICLE_COOLDOWN, AdValues{6});
    // The reset carries -15 although 6 was granted. The harvester must take back what it received,
    // or its durability would end 9 below the start.
    Ads()->OnReset.Raise(AdType::TOOLBOX_VEHICLE_COOLDOWN, AdValues{-15});
    EXPECT_FLOAT_EQ(harvester->durability, durability);

    resets = 0;
    toolbox->HideObject();
    toolbox->OnNextDay();
    EXPECT_EQ(resets, 3);
    EXPECT_TRUE(toolbox->ObjectShown());
}

TEST_F(WorldOffersTest, ToolboxPanelSuggestsThreeVideosAndOnePaidVideoHidesEveryKiosk) {
    auto* first = OfferAt<Monetization::AdToolbox>("WorldOffers/ToolboxSpot");
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->gameObject()->activeSelf()) << "the kiosk comes from day 2 on";
    // Setting the day doesn't notify the spot by itself, so its day handler is called next and
    // shows the kiosk.
    Days()->data->SetDay(2);
    Find("WorldOffers/ToolboxSpot")->GetComponent<WorldRVController>()->HandleNextDay();
    EXPECT_TRUE(first->gameObject()->activeSelf());
    // A second kiosk outside any spot. It is there to show that the reward reaches kiosks other
    // than the one that was clicked.
    GameObject* other = Instantiate(std::string_view("Prefabs/Monetization/Toolbox"));
    Step(kDt);
    auto* second = other->GetComponent<Monetization::AdToolbox>();
    first->ShowObject();
    first->HideUI(true);
    first->ShowUI();  // the hide slide is killed, so it can't switch the canvas off later
    Step(0.5f);
    EXPECT_TRUE(first->canvas->enabled());
    // A pivot of 0 is where the panel rests when it is fully slid in, so the show ran to its end
    // despite the hide started just before.
    EXPECT_NEAR(first->uiPanel->rect().pivot.y, 0, 1e-3f);
    for (const char* p : {"TOOLBOX_VEHICLE_SPEED", "TOOLBOX_VEHICLE_CAPACITY", "TOOLBOX_VEHICLE_COOLDOWN"})
        EXPECT_EQ(Suggested(p), 1u) << p;

    PaidVideos();
    first->OnClickSpeed();
    Step(1);
    EXPECT_EQ(Requests("TOOLBOX_VEHICLE_SPEED"), 1u);
    EXPECT_FALSE(first->ObjectShown());
    EXPECT_FALSE(second->ObjectShown());
    EXPECT_FALSE(first->canvas->enabled());
}

TEST_F(WorldOffersTest, ExtendOfferSuggestsAndAsksOnlyForBoomerangAndNoCooldown) {
    GameObject* slot = Find("UI/HarvesterCanvas/ExtendOfferSlot");
    ASSERT_TRUE(slot);
    auto* offer = slot->GetComponent<Monetization::AdPowerUpExtendUI>();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->timeText->text, "+" + std::to_string(Config()->PowerupRVTime));
    const struct {
        PowerType type;
        const char* placement;  // none: no notice, no request
    } cases[] = {{PowerType::Boomerang, "POWERUP_EXTEND_BOOMERANG"},
                 {PowerType::NoCooldown, "POWERUP_EXTEND_NOCOOLDOWN"},
                 {PowerType::MegaBlade, nullptr},
                 {PowerType::Magnet, nullptr}};
    Online();
    for (auto c : cases) {
        auto row = std::make_shared<VehicleEngine::PowerEvent>();
        row->Type = c.type;
        // Both logs run on through the cases, so each round is judged by what it adds. For a type
        // without a placement the two sizes must not change at all.
        const size_t events = Analytics()->events().size();
        const size_t asked = Platform().scriptedAds()->requests().size();
        slot->SetActive(true);
        offer->ShowExtendPowerUp(5, row);
        Step(2);
        // After 2 of 5 seconds the bar has run down to 1 - 2 / 5 = 0.6.
        EXPECT_NEAR(offer->fill->fillAmount(), 0.6f, 0.02f);
        offer->ShowExtendPowerUp(5, row);  // a new offer counts from 0
        EXPECT_EQ(offer->elapsedTime, 0);
        offer->OnClickButton();
        Step(0.5f);
        EXPECT_FALSE(slot->activeSelf());
        if (c.placement) {
            // Two notices, because the offer was shown twice in this round. The click makes only
            // one request.
            EXPECT_EQ(Suggested(c.placement), 2u) << c.placement;
            ASSERT_EQ(Platform().scriptedAds()->requests().size(), asked + 1);
            EXPECT_EQ(Platform().scriptedAds()->requests().back().placement, c.placement);
        } else {
            EXPECT_EQ(Analytics()->events().size(), events) << EnumName(c.type);
            EXPECT_EQ(Platform().scriptedAds()->requests().size(), asked) << EnumName(c.type);
        }
    }
    // The mega blade is owned: its video button stays hidden and its flag down.
    EXPECT_FALSE(Find("UI/HarvesterCanvas/MegaBladeAdButton/View")->activeSelf());
    EXPECT_FALSE(MegaBladePowerUpAdButtonController::AdPowerUpActive);
    // Left alone it closes by itself after its time, asking nothing.
    slot->SetActive(true);
    // An offer without a power-up row is accepted here, as the countdown needs only its 5 seconds;
    // the step of 5.2 s takes it past the end.
    offer->ShowExtendPowerUp(5, nullptr);
    Step(5.2f);
    EXPECT_FALSE(slot->activeSelf());
    EXPECT_FALSE(offer->isCounting);
}

}  // namespace

// The yard's debarked-log and cant pads, as Map_1 places them: shown while the yard is short of
// their wood, from a level on, and after a paid video they fill the loader.
TEST_F(WorldOffersTest, MapsMillWoodPadsShowWhileTheirWoodRunsShortFromTheirLevel) {
    auto* inventory = InventorySystem::InventoryManager::Instance();
    ASSERT_TRUE(inventory);
    const struct {
        const char* spot;
        const char* panel;
        ResourceType wood;
        // Points at the register's own counter, so a stock can be set without spawning wood. The
        // spot isn't told about such a write, and its inventory handler is called after it.
        int* count;
        int fromLevel;
        int amount;
    } cases[] = {{"WorldOffers/DebarkedLogSpot", "DebarkedLogPanel", ResourceType::DEBARKED_LOG,
                  &inventory->DebarkedLogCount, 3, 8},
                 {"WorldOffers/CantSpot", "CantPanel", ResourceType::CANT, &inventory->CantCount, 4, 6}};
    for (const auto& c : cases) {
        auto* spot = Get<WorldRVController>(c.spot);
        ASSERT_TRUE(spot);
        // The stock is set to 0 as well, so the wood rule alone would show the pad and only the
        // level can be what holds it back.
        SetLevel(1);
        *c.count = 0;
        spot->HandleInventoryUpdate(nullptr);
        EXPECT_FALSE(spot->IsVisible()) << c.spot << ": below its level";
        SetLevel(c.fromLevel);
        // Fewer than 3 pieces show the pad, 3 hide it. The row with 1 comes last so that the pad
        // is back on view for the claim below.
        const struct {
            int stock;
            bool shown;
        } stocks[] = {{0, true}, {2, true}, {3, false}, {1, true}};
        for (auto k : stocks) {
            *c.count = k.stock;
            spot->HandleInventoryUpdate(nullptr);
            EXPECT_EQ(spot->IsVisible(), k.shown) << c.spot << " with " << k.stock << " in the yard";
        }
        // Each wood has its own pad class, so the right one is looked up by type and then handled
        // through the common base.
        Monetization::ResourceStackRewardAd* pad = nullptr;
        if (c.wood == ResourceType::DEBARKED_LOG)
            pad = OfferOf<Monetization::AdDebarkedLogReward>(spot);
        else
            pad = OfferOf<Monetization::AdCantLogRewad>(spot);
        ASSERT_TRUE(pad) << c.spot;
        EXPECT_EQ(pad->rewardAmount, c.amount);
        PaidVideos();
        pad->ShowPopup();
        ASSERT_TRUE(Popup()->Panel());
        EXPECT_EQ(Popup()->Panel()->gameObject()->name(), c.panel);
        Popup()->GetReward();
        Step(0.2f);
        EXPECT_FALSE(pad->Available());
        ASSERT_FALSE(pad->Live().empty()) << c.spot;
        for (Resource* r : pad->Live()) EXPECT_EQ(r->Type(), c.wood);
        EXPECT_TRUE(spot->IsInvoking(&WorldRVController::ResetRV)) << "re-armed after its delay";
        Popup()->HidePanel();
    }
}

// The beginner's magnet in the yard: a plain claim, no video, and gone from level 4 on.
TEST_F(WorldOffersTest, MapsFreeMagnetGrantsWithoutAVideoUntilLevelFour) {
    SetLevel(1);
    ASSERT_TRUE(Active("WorldOffers/FreeMagnet"));
    auto* magnet = Get<FreeAdMagnet>("WorldOffers/FreeMagnet");
    ASSERT_TRUE(magnet && magnet->ObjectShown());
    magnet->ShowCanvas();
    ASSERT_TRUE(Popup()->Panel());
    EXPECT_EQ(Popup()->Panel()->gameObject()->name(), "FreeMagnetPanel");
    // No video has been scripted or asked for, so the magnet that follows can only come from the
    // claim itself.
    Popup()->GetReward();
    Step(0.1f);
    EXPECT_TRUE(engine->FindObjectOfType<VehicleEngine::VehicleLoaderPowerUp>(true)->MagnetActive());
    EXPECT_FALSE(magnet->ObjectShown());
    EXPECT_TRUE(Platform().scriptedAds()->requests().empty());
    const struct {
        int level;
        bool there;
    } cases[] = {{3, true}, {4, false}, {7, false}};
    for (auto c : cases) {
        SetLevel(c.level);
        // Active looks at the station's own object, not at the body hidden by the claim. The used
        // magnet therefore still counts as there at level 3, and the whole station goes at 4.
        EXPECT_EQ(Active("WorldOffers/FreeMagnet"), c.there) << c.level;
    }
}
