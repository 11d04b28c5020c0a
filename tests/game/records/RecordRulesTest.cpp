// The records' own rules: the rent lists, the day slot, the departure time, the order panel's
// order and the carpenter's fields.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <locale>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Application.h"
#include "game/mill/machines/Carpenter_Data.h"
#include "game/mill/orders/OrderPanelController_Data.h"
#include "game/mill/orders/ShipMovementController_Data.h"
#include "game/progression/days/DayManager_Data.h"
#include "game/progression/village/RentManager_Data.h"
#include "tests/game/records/RecordTestUtil.h"

using records_test::RecordTest;

namespace {

using Ints = std::vector<int>;

// --- rent ---

struct RentCase {
    const char* name;
    // Given to the record under test and to its reloaded twin alike. Loading pads the lists to
    // this length, while an add for a higher map may make one longer.
    int maps;
    std::function<void(RentManager_Data&)> op;
    // Expected lists after the operation. Maps are numbered from 1, so map n sits at index n - 1.
    Ints rents, specialRents, incomes, specialIncomes;
    // Whether the operation must warn. A false here also fails the case if a warning does appear.
    bool logged;
};

// Runs each operation on a freshly loaded record and compares the lists twice, in memory and after
// a reload. For example 50 and then 25 for map 2 of 3 give {0, 75, 0}, and 40 for map 3 on a
// one-map record grows the list to {0, 0, 40}. A refused operation must leave the lists as they
// were and log a warning.
TEST_F(RecordTest, RentListsKeepEachMapInItsOwnSlot) {
    using R = RentManager_Data;
    // clang-format off
    const std::vector<RentCase> cases = {
        // name, maps, operations, rents, special rents, incomes, special incomes, logged
        {"rent adds up in its map", 3, [](R& r) { r.AddMapRent(2, 50, false); r.AddMapRent(2, 25, false); },
         {0, 75, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, false},
        {"special rent has its own list", 3, [](R& r) { r.AddMapRent(1, 20, true); },
         {0, 0, 0}, {20, 0, 0}, {0, 0, 0}, {0, 0, 0}, false},
        {"rent beyond a short list pads up to its map", 1, [](R& r) { r.AddMapRent(3, 40, false); },
         {0, 0, 40}, {0}, {0}, {0}, false},
        {"rent for map 0 is ignored", 2, [](R& r) { r.AddMapRent(0, 40, false); },
         {0, 0}, {0, 0}, {0, 0}, {0, 0}, true},
        {"rent for a negative map is ignored", 2, [](R& r) { r.AddMapRent(-1, 40, true); },
         {0, 0}, {0, 0}, {0, 0}, {0, 0}, true},
        {"remove clears only its map", 3,
         [](R& r) { r.AddMapRent(1, 10, false); r.AddMapRent(3, 40, false); r.RemoveMapRent(3, false); },
         {10, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, false},
        {"remove beyond the list is ignored", 2, [](R& r) { r.AddMapRent(1, 10, false); r.RemoveMapRent(3, false); },
         {10, 0}, {0, 0}, {0, 0}, {0, 0}, true},
        {"remove for map 0 is ignored", 2, [](R& r) { r.AddMapRent(1, 10, true); r.RemoveMapRent(0, true); },
         {0, 0}, {10, 0}, {0, 0}, {0, 0}, true},
        {"income adds up", 2, [](R& r) { r.AddMapIncome(2, 30, false, false); r.AddMapIncome(2, 30, false, false); },
         {0, 0}, {0, 0}, {0, 60}, {0, 0}, false},
        {"income update replaces", 2, [](R& r) { r.AddMapIncome(2, 30, false, false); r.AddMapIncome(2, 5, true, false); },
         {0, 0}, {0, 0}, {0, 5}, {0, 0}, false},
        {"income beyond a short list pads", 1, [](R& r) { r.AddMapIncome(2, 30, false, true); },
         {0}, {0}, {0}, {0, 30}, false},
        {"income update beyond the list is ignored", 1, [](R& r) { r.AddMapIncome(3, 30, true, false); },
         {0}, {0}, {0}, {0}, true},
        {"income for map 0 is ignored", 1, [](R& r) { r.AddMapIncome(0, 30, false, true); },
         {0}, {0}, {0}, {0}, true},
    };
    // clang-format on
    int n = 0;
    for (const RentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A store of its own for each case. The records share the id "Office", so one common store
        // would carry the rents of one case into the next.
        auto s = std::make_shared<engine::SaveStore>(dir / ("rent" + std::to_string(n++) + ".es3"));
        RentManager_Data rent("Office", c.maps);
        rent.Load(s);
        // Opened after Load, so a warning found below comes from the operation and not from
        // loading.
        engine::LogCapture log;
        c.op(rent);
        EXPECT_EQ(log.Contains("RentManager_Data 'Office'", engine::LogLevel::Warning), c.logged);
        // What is in memory is what a reload finds.
        RentManager_Data reloaded("Office", c.maps);
        // Reads the same store without writing a file first, so this passes only if the operation
        // itself put its result into the store. Where the list outgrew the map count, the reload
        // must keep the extra slots.
        reloaded.Load(s);
        for (const RentManager_Data* r : {&rent, &reloaded}) {
            EXPECT_EQ(r->Rents(), c.rents);
            EXPECT_EQ(r->SpecialRents(), c.specialRents);
            EXPECT_EQ(r->Incomes(), c.incomes);
            EXPECT_EQ(r->SpecialIncomes(), c.specialIncomes);
        }
    }
}

// Covers the three lengths a stored list can have against 3 maps: one entry is padded with zeros,
// four are kept whole, and a list that was never saved becomes three zeros.
TEST_F(RecordTest, RentListsArePaddedToTheMapsAtLoad) {
    store->Save("Office_MapRents", Ints{7});
    store->Save("Office_MapIncomes", Ints{1, 2, 3, 4});
    store->Save("Office_Buildings", std::vector<std::string>{"A", "B", "A"});
    RentManager_Data rent("Office", 3);
    rent.Load(store);
    EXPECT_EQ(rent.Rents(), (Ints{7, 0, 0}));
    EXPECT_EQ(rent.Incomes(), (Ints{1, 2, 3, 4}));  // longer lists are kept
    EXPECT_EQ(rent.SpecialRents(), (Ints{0, 0, 0}));
    // The name is in the list twice. Removal takes the first match and leaves the second, so A, B,
    // A becomes B, A, and the store must already hold the new list without a further save.
    rent.RemoveBuilding("A");
    EXPECT_EQ(rent.Buildings(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(store->Load<std::vector<std::string>>("Office_Buildings", {}),
              (std::vector<std::string>{"B", "A"}));
    // Without a DataManager the built-in configuration has no maps.
    EXPECT_EQ(RentManager_Data("Office").MapCount(), 0);
}

// --- day slot ---

TEST_F(RecordTest, CalculateTempDayWalksTheCycle) {
    struct Case {
        int defaultDay, refreshDay, expected;
    };
    // Days up to RefreshDay are their own slot, and 0 stays 0. The later values here fit a cycle
    // over the last three slots: with RefreshDay 5, day 6 gives 3, day 8 gives 5 and day 9 is back
    // at 3; with RefreshDay 4, day 5 gives 2. With RefreshDay 3 those three slots are the whole
    // range, so day 4 gives 1.
    const Case cases[] = {
        {1, 3, 1}, {2, 3, 2}, {3, 3, 3}, {4, 3, 1}, {5, 3, 2}, {6, 3, 3}, {7, 3, 1},
        {0, 3, 0}, {5, 5, 5}, {6, 5, 3}, {8, 5, 5}, {9, 5, 3}, {3, 4, 3}, {5, 4, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayManager_Data::CalculateTempDay(c.defaultDay, c.refreshDay), c.expected)
            << "DefaultDay " << c.defaultDay << ", RefreshDay " << c.refreshDay;
    EXPECT_EQ(DayManager_Data::CalculateTempDay(), 1);  // built-in DefaultDay 1, RefreshDay 3
}

// --- departure time ---

// A locale that groups digits and uses a decimal comma, to show the text does not follow it.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the group size as a character code, so digits are grouped in threes. A
    // stream that followed this locale would print the year 2024 as 2.024.
    std::string do_grouping() const override { return "\3"; }
};

// Pins the time zone, the clock and the global locale. All three outlast a single test, so
// whatever SetUp changes TearDown must put back, or later tests in the same run would see it.
// RecordTest prepares itself in its member initialisers and has no SetUp of its own to call.
struct DepartureTest : RecordTest {
    // Empty means TZ was not set at all, which is not the same as set to an empty text; TearDown
    // then unsets it again.
    std::optional<std::string> oldTz;
    std::locale oldLocale;

    void SetUp() override {
        // Copied into a string at once, because the setenv below may invalidate the pointer that
        // getenv returned.
        if (const char* tz = std::getenv("TZ")) oldTz = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // With the zone at UTC, local time equals this instant, so LocalNow must give 09:30 on 17
        // May 2026 however long the test runs.
        engine::Application::SetClock([] {
            return std::chrono::system_clock::time_point(
                std::chrono::sys_days{std::chrono::year{2026} / 5 / 17} + std::chrono::hours{9} +
                std::chrono::minutes{30});
        });
        // The locale takes ownership of the facet, so it needs no delete. The call returns the
        // former global locale, which TearDown restores.
        oldLocale = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    }
    void TearDown() override {
        std::locale::global(oldLocale);
        engine::Application::ResetClock();
        // The C library reads TZ again on tzset, so that call has to come after the variable is
        // back in its old state.
        if (oldTz) {
            ::setenv("TZ", oldTz->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
};

// Takes each text through parse, format, store, file and reload, and expects the same second at
// the end.
TEST_F(DepartureTest, TheTextRoundTripsToTheSecondAcrossARestart) {
    // Chosen for the edges: a leap day, one second past the range of a signed 32-bit count from
    // 1970, and the years 1 and 9999. The last two do not fit a 64-bit count of nanoseconds from
    // 1970 either, so the time type has to be coarser.
    const char* texts[] = {"2024-03-05T14:07:09", "2024-02-29T23:59:59", "1999-12-31T00:00:00",
                           "2038-01-19T03:14:08", "0001-01-01T00:00:00", "9999-12-31T23:59:59"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto parsed = ShipMovementController_Data::ParseDateTime(text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(ShipMovementController_Data::FormatDateTime(*parsed), text);

        ShipMovementController_Data ship("Ship");
        ship.Load(store);
        ship.SetShipDepartTime(*parsed);
        EXPECT_EQ(store->Load<std::string>("Ship_depart_time", ""), text);
        // Replaces the store with one read back from the file, so the record below cannot find a
        // value that was merely in memory.
        Restart();
        ShipMovementController_Data back("Ship");
        back.Load(store);
        EXPECT_EQ(back.ShipDepartTime(), *parsed);
    }
    EXPECT_EQ(ShipMovementController_Data::FormatDateTime(ShipMovementController_Data::LocalNow()),
              "2026-05-17T09:30:00");
}

// Each text must be refused by the parser, and a record loading it must fall back to the current
// time with a warning.
TEST_F(DepartureTest, BadTextLoadsAsTheTimeNow) {
    // Several entries have the right length of 19 bytes, such as the one with a plus sign and the
    // one ending in a two-byte digit, so a length check alone would let them through.
    const char* bad[] = {
        "",
        "2024-03-05 14:07:09",  // space instead of T
        "2024-3-05T14:07:09",   // one-digit month
        "2024-02-30T10:00:00",  // no such day
        "2023-02-29T10:00:00",  // not a leap year
        "2024-13-01T10:00:00",  // no such month
        "2024-00-10T10:00:00",
        "2024-03-00T10:00:00",
        "2024-03-05T24:00:00",
        "2024-03-05T14:60:00",
        "2024-03-05T14:07:60",
        "2024-03-05T14:07:09Z",   // a time zone
        "2024-03-05T14:07:09.5",  // a fraction
        " 2024-03-05T14:07:09",
        "05/03/2024 14:07:09",  // another culture's form
        "+024-03-05T14:07:09",
        "2024-03-05T14:07:0x",
        "2024-03-05T14:07:\xD9\xA9",  // a non-ASCII digit, same byte length
    };
    // Taken once for all comparisons; the pinned clock makes the exact equality below hold.
    const auto now = ShipMovementController_Data::LocalNow();
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ShipMovementController_Data::ParseDateTime(text));
        store->Save("Ship_depart_time", std::string(text));
        // A new capture for each text, so a warning about an earlier one cannot satisfy the check.
        engine::LogCapture log;
        ShipMovementController_Data ship("Ship");
        ship.Load(store);
        EXPECT_EQ(ship.ShipDepartTime(), now);
        EXPECT_TRUE(log.Contains("is not a date and time", engine::LogLevel::Warning));
    }
    // A value of another type, and no value at all.
    store->Save("Ship_depart_time", 20240305);
    ShipMovementController_Data typed("Ship");
    typed.Load(store);
    EXPECT_EQ(typed.ShipDepartTime(), now);
    store->DeleteKey("Ship_depart_time");
    // Opened after the wrongly typed value was loaded. A missing key is the normal state of a new
    // save, so it must fall back without a log line and without writing the default into the
    // store.
    engine::LogCapture quiet;
    ShipMovementController_Data fresh("Ship");
    fresh.Load(store);
    EXPECT_EQ(fresh.ShipDepartTime(), now);
    EXPECT_TRUE(quiet.Lines().empty());
    EXPECT_FALSE(store->HasKey("Ship_depart_time"));
}

// --- order panel ---

TEST_F(RecordTest, AClearedOrderStaysClearedAfterARestart) {
    // The stored keys carry the kind in front of the id; the HasKey check further down makes sure
    // that nothing is written under the bare id.
    const std::string p = "OrderPanelController-Panel_2_1_1";
    const OrderItem order{ResourceType::PLANK, "Plank", 40, 1200, 3, 2};
    auto panel = std::make_shared<OrderPanelController_Data>("Panel_2_1_1");
    panel->Load(store);
    EXPECT_FALSE(panel->OrderItem());
    panel->SetOrderItem(order);
    // The default of -1 in these reads differs from each expected value, so a key that was not
    // written fails the check.
    EXPECT_EQ(store->Load<int>(p + "_order_resource_type", -1), 3);
    EXPECT_EQ(store->Load<std::string>(p + "_order_resource_name", ""), "Plank");
    EXPECT_EQ(store->Load<int>(p + "_order_amount", -1), 40);
    EXPECT_EQ(store->Load<int>(p + "_order_reward", -1), 1200);
    EXPECT_EQ(store->Load<int>(p + "_order_gear_reward", -1), 3);
    EXPECT_EQ(store->Load<int>(p + "_order_country_id", -1), 2);
    EXPECT_FALSE(store->HasKey("Panel_2_1_1_order_amount"));

    Restart();
    auto back = std::make_shared<OrderPanelController_Data>("Panel_2_1_1");
    back->Load(store);
    ASSERT_TRUE(back->OrderItem());
    EXPECT_EQ(*back->OrderItem(), order);

    // Clearing must reach the store as well. The amount becomes 0, and a stored amount of 0 loads
    // as no order after the restart.
    back->SetOrderItem(std::nullopt);
    EXPECT_FALSE(back->OrderItem());
    EXPECT_EQ(store->Load<int>(p + "_order_amount", -1), 0);
    Restart();
    auto cleared = std::make_shared<OrderPanelController_Data>("Panel_2_1_1");
    cleared->Load(store);
    EXPECT_FALSE(cleared->OrderItem());

    // A damaged wood type is no order rather than an order of no kind.
    store->Save(p + "_order_amount", 5);
    // The amount was raised to 5 just before, because the 0 left by clearing would already mean no
    // order and the type would not be put to the test.
    store->Save(p + "_order_resource_type", 9);
    engine::LogCapture log;
    auto damaged = std::make_shared<OrderPanelController_Data>("Panel_2_1_1");
    damaged->Load(store);
    EXPECT_FALSE(damaged->OrderItem());
    EXPECT_TRUE(log.Contains("unknown wood type 9", engine::LogLevel::Warning));
}

// --- carpenter ---

TEST_F(RecordTest, CarpenterFieldsTravelInTheListButEveryLoadResetsThem) {
    // Load takes the fields from these keys, although the records have no setters that would write
    // them.
    store->Save("Carpenter_PlankAmount", 4);
    store->Save("Furniture_Order_2_State", static_cast<int>(FurnitureOrderState::IN_PROGRESS));
    auto carpenter = std::make_shared<Carpenter_Data>(Carpenter_Data::kId);
    auto furniture = std::make_shared<FurnitureOrder_Data>("Furniture_Order_2");
    carpenter->Load(store);
    furniture->Load(store);
    EXPECT_EQ(carpenter->PlankAmount, 4);
    EXPECT_EQ(furniture->State, FurnitureOrderState::IN_PROGRESS);
    // Removed for two reasons: the store must be empty for the check on Keys, and the later Load
    // must find nothing to read.
    store->DeleteKey("Carpenter_PlankAmount");
    store->DeleteKey("Furniture_Order_2_State");

    carpenter->PlankAmount = 9;
    carpenter->ShipmentCount = 2;
    furniture->SpawnedObjectCount = 6;
    EXPECT_TRUE(store->Keys().empty());  // fields without setters write nothing
    store->SaveRecordList("Datas", {carpenter, furniture});

    Restart();
    // Creates the records anew from their kinds, in the saved order, with the fields filled from
    // the list and not from single keys.
    auto list = store->LoadRecordList("Datas", DataStruct::Kinds());
    ASSERT_EQ(list.size(), 2u);
    auto c2 = std::dynamic_pointer_cast<Carpenter_Data>(list[0]);
    auto f2 = std::dynamic_pointer_cast<FurnitureOrder_Data>(list[1]);
    ASSERT_TRUE(c2 && f2);
    EXPECT_EQ(c2->PlankAmount, 9);
    EXPECT_EQ(c2->ShipmentCount, 2);
    EXPECT_EQ(f2->SpawnedObjectCount, 6);
    // Load overwrites what the list brought. With no keys present the planks go from 9 to 0, so
    // values from the list last only until the next Load.
    c2->Load(store);
    f2->Load(store);
    EXPECT_EQ(c2->PlankAmount, 0);
    EXPECT_EQ(c2->ShipmentCount, 0);
    EXPECT_EQ(f2->SpawnedObjectCount, 0);
    EXPECT_EQ(f2->State, FurnitureOrderState::IDLE);

    // Fields of the wrong type or an unknown state reject the record, and the list goes on.
    auto strange = std::make_shared<FurnitureOrder_Data>("Furniture_Order_3");
    EXPECT_THROW(strange->ReadExtra(nlohmann::json{{"State", 7}}), std::exception);
    EXPECT_THROW(c2->ReadExtra(nlohmann::json{{"PlankAmount", "many"}}), std::exception);
    // The cast puts a number outside the enum into the saved list, so the refusal is also tested
    // on the way through LoadRecordList.
    strange->State = static_cast<FurnitureOrderState>(7);
    // The broken record goes first, so finding the carpenter afterwards shows that loading went on
    // past it.
    store->SaveRecordList("Datas", {strange, carpenter});
    engine::LogCapture log;
    auto rest = store->LoadRecordList("Datas", DataStruct::Kinds());
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0]->Kind(), "Carpenter_Data");
    EXPECT_TRUE(log.Contains("Furniture_Order_3"));
}

}  // namespace
