// The unlock pads of Map_1 paid from the wallet: how long a payment runs, what it charges when
// money arrives meanwhile or the loader leaves, what the purchase tells the task chain and
// analytics; the day and level gates with their marker; the listeners that mirror a pad.
#include "ProgressionFixture.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Graphic.h"
#include "game/progression/maps/UnlockGates.h"
#include "game/progression/maps/UnlockListener.h"

using namespace engine;
using UnlockSystem::UnlockController;
using UnlockSystem::UnlockListener;

namespace {

// The pads are paid from the real wallet and watched from outside: Watch counts purchases and
// records each shortfall as the pad's id with the amount still missing. The subscriptions are kept
// in the fixture because their handlers write to its members.
struct UnlockSpotTest : ProgressionFixture {
    std::vector<Subscription> subs;
    std::vector<std::pair<std::string, int>> shortfalls;
    int unlocked = 0;

    UnlockController* Spot(const std::string& name = "DebarkerSpot") { return Get<UnlockController>("Mill/" + name); }
    void Watch(UnlockController* spot) {
        // Watch is called once per pad and before any payment. A second call would add another
        // pair of handlers and count each purchase twice.
        subs.push_back(spot->OnUnlocked.Subscribe([this](const std::string&) { ++unlocked; }));
        subs.push_back(spot->OnCouldntUnlocked.Subscribe(
            [this](const std::string& id, int left) { shortfalls.emplace_back(id, left); }));
    }
    std::string Missing(UnlockController* spot) {
        auto* label = spot->transform()->Find("Price/Amount")->gameObject()->GetComponent<TextMesh>();
        return label ? label->text : "";
    }
    Collider* LoaderCollider() { return Find("Yard/Loader")->GetComponent<Collider>(); }
    // The guarded object placed by a purchase (the template keeps the pad's id as its name).
    GameObject* Placed(const std::string& id) {
        // Only direct children of the mill are searched and the first match is returned. The
        // result is null as long as the purchase has not placed the object.
        for (Transform* t : Find("Mill")->transform()->children())
            if (t->gameObject()->name() == id) return t->gameObject();
        return nullptr;
    }
    size_t Designs(const std::string& name) {
        size_t n = 0;
        for (auto& e : Analytics()->events())
            if (e.kind == "design" && e.name == name) ++n;
        return n;
    }
    size_t UnlockSinks(const std::string& id) {
        size_t n = 0;
        // A purchase is a money flow with item type "unlock", this pad's id and the direction
        // "sink". All three must match, so income and other spending are left out of the count.
        for (const AnalyticsEvent* e : Flows("money"))
            if (e->fields["itemType"] == "unlock" && e->fields["itemId"] == id && e->fields["flow"] == "sink") ++n;
        return n;
    }
};

}  // namespace

TEST_F(UnlockSpotTest, APaymentRunsForTheTimeTheMissingAmountAsksAndNoLonger) {
    struct Case {
        int remaining;
        float seconds;
    };
    // The time follows the missing amount and not what the wallet holds. For 100 the wallet has
    // 99, which as a missing amount would take 0.25 s, but the payment still runs for 0.5 s.
    const Case cases[] = {{99, 0.25f}, {100, 0.5f}, {400, 0.8f}, {1000, 1.25f}, {1500, 1.5f}, {5000, 2.0f}};
    UnlockController* spot = Spot();
    for (const Case& c : cases) {
        // The same pad serves all cases, so what the previous one paid has to be wiped. After the
        // first case 98 is recorded, and a price of 100 would then leave only 2 missing and give
        // the shortest time.
        spot->data->SetPriceAmount(0);
        spot->price = c.remaining;
        Stats()->SetMoney(c.remaining - 1);  // one short: the payment ends without a purchase
        spot->Interact();
        // The end is bracketed by three ticks on either side: money must remain three ticks before
        // the expected time and be gone three ticks after it.
        Step(c.seconds - 3 * kDt);
        EXPECT_GT(Stats()->CurrentMoney(), 0) << c.remaining << ": still paying";
        Step(6 * kDt);
        EXPECT_EQ(Stats()->CurrentMoney(), 0) << c.remaining;
        EXPECT_EQ(spot->data->PriceAmount(), c.remaining - 1) << c.remaining;
    }
    EXPECT_FALSE(spot->Unlocked());
}

TEST_F(UnlockSpotTest, AFullPaymentBuysThePadOnceAndPopsTheMachineUp) {
    UnlockController* spot = Spot();
    Watch(spot);
    spot->price = 500;
    Stats()->SetMoney(2000);
    spot->Interact();
    Step(0.4f);
    // A coin lands while the pad drains the wallet: it stays in the wallet.
    Stats()->AddMoney(7);
    // 500 missing takes 0.8 s, so the coin lands halfway and this step ends at 0.85 s, just after
    // the purchase.
    Step(0.45f);
    // 2000 - 500 + 7 = 1507. A payment that wrote back a balance worked out at its start would
    // lose the 7.
    EXPECT_EQ(Stats()->CurrentMoney(), 1507);
    EXPECT_TRUE(spot->Unlocked());
    EXPECT_TRUE(spot->data->Unlocked());
    EXPECT_EQ(spot->data->PriceAmount(), 500);
    EXPECT_FALSE(spot->gameObject()->activeSelf());
    EXPECT_EQ(unlocked, 1);
    EXPECT_TRUE(shortfalls.empty());

    // The machine carries the pad's id, "DebarkerMachine", and not the name of the spot object.
    GameObject* machine = Placed("DebarkerMachine");
    ASSERT_TRUE(machine);
    // Only about 0.05 s has passed since the purchase, so the machine is caught while it grows.
    // Another 0.35 s brings it to full height.
    EXPECT_LT(machine->transform()->localScale().y, 1.0f) << "still rising";
    Step(0.35f);
    EXPECT_NEAR(machine->transform()->localScale().y, 1.0f, 1e-3);
    EXPECT_EQ(UnlockSinks("DebarkerMachine"), 1u);
    EXPECT_EQ(Designs("DebarkerMachine:UnlockedDay:1"), 1u);

    // Back on the pad after the purchase: nothing is charged again.
    spot->OnTriggerEnter(LoaderCollider());
    spot->Interact();
    Step(1.0f);
    EXPECT_EQ(Stats()->CurrentMoney(), 1507);
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(UnlockSinks("DebarkerMachine"), 1u);
}

TEST_F(UnlockSpotTest, AShortWalletPaysWhatItHoldsAndTheRestAfterARestart) {
    UnlockController* spot = Spot();
    Watch(spot);
    spot->price = 500;
    Stats()->SetMoney(300);
    spot->Interact();
    // One second is longer than the 0.8 s that 500 asks for, so the payment has ended by itself
    // with the wallet drained.
    Step(1.0f);
    EXPECT_EQ(Stats()->CurrentMoney(), 0);
    EXPECT_EQ(spot->data->PriceAmount(), 300);
    EXPECT_FALSE(spot->Unlocked());
    // 500 - 300 = 200, and the label and the shortfall event have to agree on it.
    EXPECT_EQ(Missing(spot), "200");
    ASSERT_EQ(shortfalls.size(), 1u);
    EXPECT_EQ(shortfalls[0], std::make_pair(std::string("DebarkerMachine"), 200));
    // With an empty wallet the zone fires for nothing but the shortfall.
    spot->Interact();
    // The second visit moves no money, so it reports the same 200 again and leaves the recorded
    // 300 alone.
    ASSERT_EQ(shortfalls.size(), 2u);
    EXPECT_EQ(shortfalls[1].second, 200);

    DataManager::Instance()->SaveData();
    Restart();
    // The restart builds the map anew, so the pad has to be looked up again; the old pointer
    // belongs to the scene before it.
    spot = Spot();
    EXPECT_EQ(spot->data->PriceAmount(), 300);
    // The shipped pad costs 100; the partial payment is read against the same price.
    spot->price = 500;
    // Awake runs once more so that the label is worked out from the price just set: 500 less the
    // 300 loaded from the save.
    spot->Awake();
    EXPECT_EQ(Missing(spot), "200");
    Stats()->SetMoney(1000);
    spot->Interact();
    // Only 200 is missing now, which takes 0.5 s. The full 500 would need 0.8 s and still be
    // running here.
    Step(0.6f);
    // 1000 - 200 = 800: the 300 paid before the restart is not charged again.
    EXPECT_EQ(Stats()->CurrentMoney(), 800);
    EXPECT_TRUE(spot->Unlocked());
}

TEST_F(UnlockSpotTest, ThePriceDisplayShowsTheMissingAmountAndThePaidShare) {
    GameObject* go = GameObject::Create("Display");
    auto* ui = go->AddComponent<UnlockSystem::UI::UnlockUI>();
    auto* fill = go->AddComponent<Image>();
    ui->fill = fill;
    ui->amountMesh = go->AddComponent<TextMesh>();
    // The text is what is missing and the share is what is paid: 300 of 500 gives "200" and 0.6.
    // Large amounts are shortened, so 12500 becomes "12.5k". A price of zero must give an empty
    // bar and not a division by zero.
    struct Case {
        int value, max;
        const char* text;
        float share;
    } cases[] = {{300, 500, "200", 0.6f}, {0, 100, "100", 0}, {0, 12500, "12.5k", 0}, {100, 100, "0", 1}, {0, 0, "0", 0}};
    for (const Case& c : cases) {
        ui->SetContent(c.value, c.max);
        EXPECT_EQ(ui->amountMesh->text, c.text) << c.value << "/" << c.max;
        EXPECT_FLOAT_EQ(fill->fillAmount(), c.share) << c.value << "/" << c.max;
    }
}

TEST_F(UnlockSpotTest, LeavingThePadHalfwayKeepsWhatWasPaidAndTheNextVisitChargesOnlyTheRest) {
    UnlockController* spot = Spot();
    Watch(spot);
    spot->price = 1000;  // 1.25 s
    Stats()->SetMoney(5000);
    spot->OnTriggerEnter(LoaderCollider());
    spot->Interact();
    // The exit comes about halfway through the 1.25 s. The exact sum depends on how the payment
    // runs, so the test reads it and checks only its limits.
    Step(0.6f);
    Stats()->AddMoney(40);  // a coin lands meanwhile
    spot->OnTriggerExit(LoaderCollider());
    const int paid = spot->data->PriceAmount();
    EXPECT_GT(paid, 0);
    EXPECT_LT(paid, 1000);
    // What left the wallet must equal what the pad recorded, with the coin of 40 on top: 5000 + 40
    // - paid.
    EXPECT_EQ(Stats()->CurrentMoney(), 5040 - paid);
    // This wait runs past the moment at which the first payment would have finished, so one still
    // running would show.
    Step(1.0f);
    EXPECT_EQ(spot->data->PriceAmount(), paid) << "the payment stopped with the exit";
    EXPECT_EQ(Stats()->CurrentMoney(), 5040 - paid);
    EXPECT_TRUE(shortfalls.empty()) << "a stopped payment reports no shortfall";

    spot->OnTriggerEnter(LoaderCollider());
    spot->Interact();
    // Less than 1000 is missing now, which takes at most 0.8 s, so 1.3 s is ample.
    Step(1.3f);
    EXPECT_TRUE(spot->Unlocked());
    // 5040 - 1000 = 4040, however the price was split between the two visits.
    EXPECT_EQ(Stats()->CurrentMoney(), 4040) << "the two visits charged the price once";
    EXPECT_EQ(unlocked, 1);
}

TEST_F(UnlockSpotTest, AnEmptyWalletNeverArmsThePad) {
    UnlockController* spot = Spot();
    Stats()->SetMoney(0);
    spot->OnTriggerEnter(LoaderCollider());
    // The wallet is looked at when the loader enters. The test therefore leaves the pad and enters
    // again after adding money, and only then expects it to be armed.
    EXPECT_FALSE(spot->interaction->processing);
    spot->OnTriggerExit(LoaderCollider());
    Stats()->SetMoney(10);
    spot->OnTriggerEnter(LoaderCollider());
    EXPECT_TRUE(spot->interaction->processing);
    spot->OnTriggerExit(LoaderCollider());
    EXPECT_FALSE(spot->interaction->processing);
}

TEST_F(UnlockSpotTest, EachPadIdCountsItsOwnTask) {
    auto* tasks = Levels();
    ASSERT_TRUE(tasks);
    struct Target {
        TaskType type;
        const char* id;
    };
    // The three machines share one task type and differ by id, so the type alone cannot decide.
    // The forklift target is the opposite case: each of the three forklift pads counts for it.
    const Target targets[] = {{TaskType::OPEN_MACHINE, "Debarker"},
                              {TaskType::OPEN_MACHINE, "Canting"},
                              {TaskType::OPEN_MACHINE, "Resaw"},
                              {TaskType::OPEN_REALTOR, "Office"},
                              {TaskType::OPEN_FORKLIFT, ""}};
    struct Case {
        const char* spot;
        int counts;  // index into targets, or -1 for none
    } cases[] = {{"DebarkerMachine", 0}, {"CantingMachine", 1},   {"ResawMachine", 2},     {"Office", 3},
                 {"Forklift-Debarker", 4}, {"Forklift-Canting", 4}, {"Forklift-Resaw", 4}, {"Garage", -1}};
    // A bare pad is enough, since CheckProcess is called directly and needs no purchase. Only its
    // id changes from case to case.
    auto* pad = GameObject::Create("Pad")->AddComponent<UnlockController>();
    for (const Case& c : cases)
        for (int t = 0; t < static_cast<int>(std::size(targets)); ++t) {
            auto stat = std::make_shared<LevelTaskStats>();
            stat->Type = targets[t].type;
            stat->Id = targets[t].id;
            // Three are needed so that a single count cannot finish the task. If it did, the chain
            // could move on and the counter read below would belong to another task.
            stat->NumberOfProcess = 3;
            tasks->SetCurrentTask(0, 0, stat);
            tasks->currentLevelTaskStatEvent->Counter = 0;
            pad->id = c.spot;
            pad->CheckProcess();
            // Each of the 8 pads is tried against each of the 5 targets. A pad must raise the
            // counter for its own target and for no other, and the garage for none.
            EXPECT_EQ(tasks->currentLevelTaskStatEvent->Counter, t == c.counts ? 1 : 0)
                << c.spot << " against " << engine::EnumName(targets[t].type) << " " << targets[t].id;
        }
}

TEST_F(UnlockSpotTest, APadBehindALevelShowsItsMarkerUntilTheLevelIsReached) {
    // The shipped canting pad asks for level 2.
    GameObject* canting = Find("Mill/CantingSpot");
    EXPECT_FALSE(canting->activeSelf());
    auto markers = [this] {
        // The markers stand beside the pads as children of the mill. They are collected afresh on
        // each call because reaching a level removes some of them.
        std::vector<GameObject*> out;
        for (Transform* t : Find("Mill")->transform()->children())
            if (auto* o = t->gameObject()->GetComponent<UnlockSystem::UnlockObject>()) out.push_back(o->gameObject());
        return out;
    };
    // A marker may show its text on a mesh or on a UI label, so the mesh is tried first and the
    // label second.
    auto lockText = [](GameObject* marker) {
        auto* o = marker->GetComponent<UnlockSystem::UnlockObject>();
        if (TextMesh* m = o->levelMesh.Get()) return m->text;
        if (Text* t = o->levelText.Get()) return t->text;
        return std::string();
    };
    std::vector<std::string> texts;
    for (GameObject* m : markers()) texts.push_back(lockText(m));
    // Sorting makes the check independent of the order in which the markers were created.
    std::sort(texts.begin(), texts.end());
    // The canting machine's and its forklift's pads ask for level 2, the resaw's and its
    // forklift's for level 3.
    EXPECT_EQ(texts, (std::vector<std::string>{"UNLOCK LEVEL 2", "UNLOCK LEVEL 2", "UNLOCK LEVEL 3", "UNLOCK LEVEL 3"}));

    // The level is written straight into the data, so the event has to be raised by hand for the
    // gates to look again.
    Stats()->data->SetLevel(2);
    Stats()->OnLevelUpdated.Raise();
    Step(kDt);  // the old marker goes at the end of the frame
    EXPECT_TRUE(canting->activeSelf());
    texts.clear();
    for (GameObject* m : markers()) texts.push_back(lockText(m));
    EXPECT_EQ(texts, (std::vector<std::string>{"UNLOCK LEVEL 3", "UNLOCK LEVEL 3"}));
}

TEST_F(UnlockSpotTest, TheDayAndLevelGatesTable) {
    ASSERT_TRUE(Days());
    GameObject* parent = GameObject::Create("Gates");
    GameObject* shown = GameObject::Create("DayAndLevel", parent->transform());
    auto* visible = shown->AddComponent<UnlockSystem::VisibleController>();
    // This gate needs day 3 and level 5 together. The other one works the opposite way: its object
    // is visible only below level 4 and puts up no marker.
    visible->requiredDay = 3;
    visible->requiredLevel = 5;
    visible->unlockObject.path = "Prefabs/UnlockObjects/LevelLock";
    GameObject* hidden = GameObject::Create("BelowLevel", parent->transform());
    hidden->AddComponent<UnlockSystem::HiddenController>()->requiredLevel = 4;
    Step(kDt);  // Start

    struct Case {
        int day, level;
        bool visibleShown, markerShown, hiddenShown;
    } cases[] = {
        {3, 4, false, true, false},  // level short
        {2, 5, false, true, false},  // day short
        {3, 3, false, true, true},   // below the hidden gate's level
        {3, 5, true, false, false},  // both reached
        {9, 9, true, false, false},
    };
    for (const Case& c : cases) {
        // Setting the day announces nothing here. The level event follows once both values are in
        // place, so the gates judge them together.
        Days()->data->SetDay(c.day);
        Stats()->data->SetLevel(c.level);
        Stats()->OnLevelUpdated.Raise();
        Step(kDt);
        const std::string at = "day " + std::to_string(c.day) + " level " + std::to_string(c.level);
        EXPECT_EQ(shown->activeSelf(), c.visibleShown) << at;
        EXPECT_EQ(hidden->activeSelf(), c.hiddenShown) << at;
        std::vector<UnlockSystem::UnlockObject*> markers;
        // The marker is a sibling of the gated object, so it can stay visible while that object is
        // inactive.
        for (Transform* t : parent->transform()->children())
            if (auto* o = t->gameObject()->GetComponent<UnlockSystem::UnlockObject>()) markers.push_back(o);
        // The first three cases all keep the gate shut, so a gate that added a marker on each
        // event would have three by then. The assert also protects the access to markers[0].
        ASSERT_EQ(markers.size(), c.markerShown ? 1u : 0u) << at << ": one marker at most";
        if (c.markerShown) {
            const auto* m = markers[0];
            const std::string text = m->levelMesh ? m->levelMesh->text : m->levelText ? m->levelText->text : "";
            // The marker names the level even when only the day is missing, as on day 2 with level
            // 5.
            EXPECT_EQ(text, "UNLOCK LEVEL 5") << at;
            EXPECT_EQ(markers[0]->transform()->position(), shown->transform()->position()) << at;
        }
    }
}

TEST_F(UnlockSpotTest, AListenerFollowsItsPadAndHearsAPurchaseOnceAfterARebind) {
    UnlockController* spot = Spot();
    auto* listener = Get<UnlockListener>("Mill/Debarker");
    EXPECT_FALSE(listener->IsUnlocked());
    // The listener found the pad by its id when the map loaded, without a direct reference.
    EXPECT_EQ(listener->CurrentController(), spot);
    EXPECT_EQ(listener->TargetControllerTransform(), spot->MoneyTarget());
    int heard = 0;
    std::vector<int> missing;
    subs.push_back(listener->OnUnlocked.Subscribe([&](const std::string& id) {
        EXPECT_EQ(id, "DebarkerMachine");
        ++heard;
    }));
    subs.push_back(listener->OnCouldntUnlocked.Subscribe([&](const std::string&, int left) { missing.push_back(left); }));

    Stats()->SetMoney(0);
    spot->Interact();
    // 100 is the pad's shipped price with nothing paid yet.
    EXPECT_EQ(missing, std::vector<int>{100});
    // The listener is bound again twice because a leftover subscription would make it report the
    // purchase more than once; heard must still end at 1.
    listener->SetUnlockController();
    listener->SetUnlockController();
    spot->Interact();
    // The pad reports this second shortfall too, but after a re-bind the listener passes on
    // purchases only.
    EXPECT_EQ(missing.size(), 1u) << "a re-bound listener leaves the shortfall alone";

    Stats()->SetMoney(100);
    spot->Interact();
    // 100 missing takes 0.5 s, so the purchase is complete by now.
    Step(0.6f);
    ASSERT_TRUE(spot->Unlocked());
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(listener->IsUnlocked());
    EXPECT_TRUE(listener->gameObject()->activeSelf());

    // A listener whose pad is already bought starts unlocked; one whose id matches no pad stays
    // locked and shows per its flag.
    GameObject* late = GameObject::Create("Late");
    auto* bought = late->AddComponent<UnlockListener>();
    bought->id = "DebarkerMachine";
    GameObject* stray = GameObject::Create("Stray");
    auto* none = stray->AddComponent<UnlockListener>();
    none->id = "NoSuchPad";
    none->isActive = false;
    // Awake is called by hand once the ids are set, so that each listener looks for its pad under
    // the right id.
    bought->Awake();
    none->Awake();
    Step(kDt);
    EXPECT_TRUE(bought->IsUnlocked());
    EXPECT_FALSE(none->IsUnlocked());
    EXPECT_FALSE(stray->activeSelf());
}

TEST_F(UnlockSpotTest, TheUpgradeCentreListenerIsReboundOnceTheDebarkerIsBought) {
    // The centre's listener mirrors a forklift pad that appears only after it woke, so only a
    // re-bind finds it.
    GameObject* centreObject = Find("UpgradeCenter");
    ASSERT_TRUE(centreObject);
    // The map's own forklift pad stands from the start; this test's pad stands in for a late one.
    GameObject* shipped = Find("Mill/ForkliftDebarkerSpot");
    ASSERT_TRUE(shipped);
    // The pad is destroyed at once and not at the end of the frame. Otherwise the centre's Awake,
    // called a few lines below, could still find it and bind to it.
    engine->DestroyImmediate(shipped);
    auto* centre = centreObject->AddComponent<UnlockListener>();
    centre->id = "Forklift-Debarker";
    // No pad carries this id at the moment, so the listener wakes with nothing to follow.
    centre->Awake();
    GameObject* padObject = GameObject::Create("ForkliftPad");
    auto* pad = padObject->AddComponent<UnlockController>();
    pad->id = "Forklift-Debarker";
    pad->unlockObject = Resources::LoadPrefab("Prefabs/UnlockObjects/DebarkerMachine");
    auto* helper = GameObject::Create("Helper")->AddComponent<UnlockListenerHelper>();
    // The debarker's listener is handed over here, while the helper has to find the forklift
    // listener by itself.
    helper->_debarkerListener = Get<UnlockListener>("Mill/Debarker");
    EXPECT_EQ(helper->_forkliftListener.Get(), centre);
    Step(kDt);  // Start
    // The pad exists by now, yet the listener stays unbound: it does not search again on its own.
    EXPECT_EQ(centre->CurrentController(), nullptr);

    helper->HandleOnUnlocked("CantingMachine");  // another pad's news changes nothing
    EXPECT_EQ(centre->CurrentController(), nullptr);

    Stats()->SetMoney(100);
    // Buying the debarker starts the chain: the pad tells its listener, the listener tells the
    // helper, and the helper binds the centre again, which now finds the late pad.
    Spot()->Interact();
    Step(0.6f);
    ASSERT_TRUE(Spot()->Unlocked());
    EXPECT_EQ(centre->CurrentController(), pad);

    int heard = 0;
    subs.push_back(centre->OnUnlocked.Subscribe([&](const std::string& id) {
        EXPECT_EQ(id, "Forklift-Debarker");
        ++heard;
    }));
    // The debarker took the first 100, so the wallet is filled again for the second pad.
    Stats()->SetMoney(100);
    pad->Interact();
    Step(0.6f);
    EXPECT_TRUE(pad->Unlocked());
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(centre->IsUnlocked());
}
