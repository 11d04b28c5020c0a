// The building slot's states: placing, finishing, renting (and failing to), cancelling, the
// instant finish, reloads and the special house's glance at the village.
#include "HouseFixture.h"
#include "game/foundation/ui/FloatingUI.h"

namespace {
struct SlotTest : HouseFixture {
    // The village is asked again at each call, so a test that reloads in the middle gets the
    // building of the new scene and not a stale pointer.
    VillageBuilding* House(const std::string& id) { return Village()->FindVillageBuilding(id); }
    // The village loses the house, so renting it fails.
    void HideFromVillage(const std::string& id) { House(id)->targetStatsId = "Gone_" + id; }
};
}  // namespace

TEST_F(SlotTest, APlacedHouseIsBuiltFinishedAndRentedASecondLater) {
    ASSERT_NE(Slot(), nullptr);
    EXPECT_EQ(Slot()->Id(), "BuildingSlot_1");
    EXPECT_EQ(Slot()->GetPath().size(), 3u);
    EXPECT_FALSE(Slot()->NotEmpty());
    Building* site = Place("House_1");
    ASSERT_NE(site, nullptr);
    EXPECT_TRUE(Slot()->NotEmpty());
    EXPECT_FALSE(Slot()->IsCompleted());
    EXPECT_EQ(Slot()->data->BuildingId(), "House_1");

    // The balance and the plank count are read before anything is delivered. The later check then
    // measures the reward alone: a balance of G has to end as G plus the row's Gear.
    const int gears = Stats()->BladeCurrency();
    const int planks = Row("House_1")->ResourceAmount;
    LoadPlanks(planks);
    Enter(site);
    DeliverUpTo(site, planks);
    EXPECT_TRUE(Slot()->IsCompleted()) << "finished, waiting for its rent";
    EXPECT_TRUE(Slot()->NotEmpty());
    // DeliverUpTo has already run half a second after the last plank, so the checks above fall
    // inside the one-second rent delay. This step takes the time to about 1.5 s, past the moment
    // of renting.
    Step(1.0f);
    EXPECT_FALSE(Slot()->NotEmpty());
    EXPECT_FALSE(Slot()->IsCompleted());
    EXPECT_TRUE(House("House_1")->IsVisible());
    // With one house rented, the income for map 1 has to equal that house's own RentPrice; a house
    // registered twice would show here as a doubled sum.
    EXPECT_EQ(Rents()->GetIncome(1), Row("House_1")->RentPrice);
    EXPECT_EQ(Rents()->data->Buildings(), std::vector<std::string>{"House_1"});
    Step(3.0f);  // the gears land
    EXPECT_EQ(Stats()->BladeCurrency(), gears + Row("House_1")->Gear);
    bool opened = false, rented = false;
    for (auto& e : Analytics()->events()) {
        // rfind with start position 0 matches at the front of the name or not at all. It serves as
        // a prefix test, because the name continues after the last colon.
        opened = opened || e.name.rfind("House:House_1_Open:", 0) == 0;
        rented = rented || e.name.rfind("House:House_1_Rent:", 0) == 0;
    }
    EXPECT_TRUE(opened);
    EXPECT_TRUE(rented);
    // The site left the slot; a new house can go on it.
    EXPECT_EQ(Site(), nullptr);
    EXPECT_NE(Place("House_2"), nullptr);
}

TEST_F(SlotTest, AFailedRentKeepsTheFinishedHouseAndAReloadRentsIt) {
    HideFromVillage("House_1");
    Building* site = Place("House_1");
    Slot()->Get();
    // The rent is tried one second after the finish, so 1.2 s is enough for the attempt to have
    // been made and refused.
    Step(1.2f);
    EXPECT_TRUE(Slot()->NotEmpty());
    EXPECT_TRUE(Slot()->IsCompleted());
    EXPECT_EQ(Site(), site) << "the finished house stays on the slot";
    EXPECT_EQ(FloatingUI::Instance()->CurrentText(), "No Rent Slots!");
    EXPECT_TRUE(Rents()->data->Buildings().empty());

    // The next start finds it finished and rents it; the finish-now video is not offered.
    Reload();
    // The site is fetched again because the restart built a new scene; the pointer from before the
    // reload must not be used. Reload has run half a second of the new start, still short of the
    // rent, so the finished house can be seen on the slot.
    ASSERT_NE(Site(), nullptr);
    EXPECT_TRUE(Site()->IsCompleted());
    EXPECT_TRUE(Site()->combine->gameObject()->activeSelf());
    OfficeScreen()->ShowView();
    EXPECT_FALSE(OfficeScreen()->panel->adButton->gameObject()->activeSelf());
    OfficeScreen()->HideView();
    Step(1.2f);
    // HideFromVillage changed the live village object and nothing in the save, so after the
    // restart the house is found again and the same rent succeeds.
    EXPECT_FALSE(Slot()->NotEmpty());
    EXPECT_TRUE(House("House_1")->IsVisible());
}

TEST_F(SlotTest, GetFinishesAPartBuiltHouseAsIfBuiltAndASecondGetDoesNothing) {
    Building* site = Place("House_2");
    // The amount is written straight into the slot's record, which gives a part-built house
    // without a loader or a delivery.
    site->data->SetItemAmount(3);
    const int gears = Stats()->BladeCurrency();
    Slot()->Get();
    EXPECT_TRUE(site->IsCompleted());
    EXPECT_TRUE(site->data->IsCompleted());
    EXPECT_TRUE(Slot()->IsCompleted());
    EXPECT_EQ(Camera(), "BuildingCamera");
    Slot()->Get();  // already finished: nothing more is paid or scheduled
    // The two steps stand on either side of the one-second delay: at 0.5 s the house is still on
    // the slot, at 1.2 s it has been rented.
    Step(0.5f);
    EXPECT_TRUE(Slot()->NotEmpty());
    Step(0.7f);
    EXPECT_FALSE(Slot()->NotEmpty());
    EXPECT_TRUE(House("House_2")->IsVisible());
    Step(3.0f);
    // A second payment would show as twice the Gear value, and a second rent as two entries in the
    // register.
    EXPECT_EQ(Stats()->BladeCurrency(), gears + Row("House_2")->Gear);
    EXPECT_EQ(Rents()->data->Buildings().size(), 1u);
}

TEST_F(SlotTest, CancelEmptiesTheSlotWithoutACardAndANewHouseCanFollow) {
    HUD* hud = Hud();
    // Cards are counted as children of the HUD, so the number from before the cancel is the
    // baseline for "no card".
    const size_t cards = hud->transform()->children().size();
    // An unfinished house: sent away, no card, no village.
    Place("House_1");
    Slot()->Cancel(false);
    EXPECT_FALSE(Slot()->NotEmpty());
    EXPECT_FALSE(Slot()->IsCompleted());
    // The slot's record is empty as soon as Cancel returns, but the site gets a second to leave
    // before its absence is checked.
    Step(1.0f);
    EXPECT_EQ(Site(), nullptr);
    EXPECT_FALSE(House("House_1")->IsVisible());
    EXPECT_EQ(hud->transform()->children().size(), cards);

    // A finished house that couldn't be rented, cancelled: the record is wholly empty and the
    // rent that was due never comes.
    HideFromVillage("House_2");
    Place("House_2");
    Slot()->Get();
    Step(1.2f);
    ASSERT_TRUE(Slot()->IsCompleted());
    Slot()->Cancel(false);
    EXPECT_FALSE(Slot()->NotEmpty());
    EXPECT_FALSE(Slot()->IsCompleted());
    Building* next = Place("House_3");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->ProcessValue(), 0);
    // Place has already run one second, so the new house has stood for three. That is well past
    // the moment when a rent left over from the cancelled house would have come due.
    Step(2.0f);
    EXPECT_TRUE(Slot()->NotEmpty()) << "the new house is not rented by the old one's schedule";
    EXPECT_FALSE(Slot()->IsCompleted());
}

TEST_F(SlotTest, ProgressSurvivesAReloadAndAHouseBuiltAgainStartsFromZero) {
    Building* site = Place("House_1");
    LoadPlanks(5);
    Enter(site);
    DeliverUpTo(site, 5);
    Reload();
    ASSERT_NE(Site(), nullptr);
    EXPECT_EQ(Site()->ProcessValue(), 5);
    EXPECT_EQ(PartsShown(Site()), 2) << "8 pieces x 5/20";
    EXPECT_EQ(Site()->bottomUI->amountText->text, "5/20");
    Slot()->Cancel(false);
    Step(1.0f);
    // Cancel has to clear the saved amount as well as the site; otherwise the same house would
    // start again at 5.
    EXPECT_EQ(Place("House_1")->ProcessValue(), 0);
}

TEST_F(SlotTest, TheSpecialHouseShowsTheVillageForFourSeconds) {
    auto* view = VillageViewManager::Instance();
    ASSERT_NE(view, nullptr);
    Place("Special_1");
    EXPECT_TRUE(Slot()->emptySpecial->activeSelf());
    EXPECT_FALSE(Slot()->emptyRegular->activeSelf());
    Slot()->Get();
    Step(1.0f);  // rented
    EXPECT_FALSE(view->IsAtVillage());
    Step(0.7f);  // the site has risen away
    EXPECT_TRUE(view->IsAtVillage());
    // Time since Get: the view is at the village at 1.7 s and at 5.2 s, and gone at 5.8 s. For a
    // stay of four seconds the switch must have come between 1.2 s and 1.7 s, after the rent and
    // while the site was rising.
    Step(3.5f);
    EXPECT_TRUE(view->IsAtVillage());
    Step(0.6f);
    EXPECT_FALSE(view->IsAtVillage());
    EXPECT_TRUE(Village()->CheckSpecialCompleted(1));
}

TEST_F(SlotTest, DeveloperKeyCFinishesTheHouseOnTheSlot) {
    Place("House_1");
    // The key is down for a single frame and released right after it, so later frames would not
    // see it as held. The house is placed first because the key acts on whatever stands on the
    // slot.
    engine->input().SetKey(engine::KeyCode::C, true);
    engine->Step(kDt);
    engine->input().SetKey(engine::KeyCode::C, false);
    EXPECT_TRUE(Slot()->IsCompleted());
}
