// The garage and the loader's skins: what a fresh save wears, previews and leaving the screen,
// buying, free and video parts, the daily-reward set, the panels' states and order, the video
// allowance, the tutorial step and the trailer's panels.
#include "WorldFixture.h"
#include "engine/core/Serialization.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Platform.h"
#include "game/ads/AdManager.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/VehicleTrailer.h"
#include "game/world/vehicles/customization/CustomizationUI.h"
#include "game/world/vehicles/customization/Garage.h"

using namespace Customization;
using PT = CustomizablePartType;
using PS = CustomizablePartSet;
using State = CustomizablePanelState;

namespace {
// One entry for each part type, for tests that repeat a check across a whole set. Their order has
// no effect on the results.
constexpr PT kTypes[] = {PT::TIRE, PT::BODY, PT::TRAILER, PT::BUCKET};

// Build fills every pointer in here again, so a test that calls Build a second time must fetch its
// parts, panels and managers anew. Whatever it kept from before belongs to the scene that was torn
// down.
struct GarageFixture : WorldFixture {
    Garage* garage = nullptr;
    CustomizationUI* ui = nullptr;
    VehicleEngine::VehicleLoader* loader = nullptr;
    TutorialManager* tutorial = nullptr;
    // Cleared as the last step of Build, so the events counted by a test are those raised after
    // the set-up.
    engine::LocalAnalytics* log = nullptr;

    // The assets are locked before Build because the parts and the garage come to life there. An
    // unlock left from elsewhere would otherwise stand before the test begins.
    void SetUp() override {
        WorldFixture::SetUp();
        for (const char* id : {"Skin_TITAN_TIRE", "Skin_TITAN_BODY", "Skin_TITAN_TRAILER", "Skin_TITAN_BUCKET", "Daily"})
            engine::Platform().meta().Asset(id).SetUnlocked(false);
        Build();
    }
    // The managers, the screen, the garage and the real loader, as a map builds them.
    void Build(std::function<void(GameConfig&)> tune = {}) {
        // The order matters. The services are created inside the restart, and tune runs before any
        // prefab is instantiated, so a changed row or skin switch is already in the config when
        // the parts first read it.
        Restart([] {
            auto* g = engine::GameObject::Create("Services");
            g->AddComponent<TaskSystem::LevelTaskManager>();
            g->AddComponent<Monetization::AdManager>();
        });
        if (tune) tune(*DataManager::Instance()->Config());
        // Level 2 allows the ULTIMATE body, which needs level 2, and keeps the SUPREME one, which
        // needs level 4, locked. The price and state checks lean on that gap.
        Stats()->data->SetLevel(2);
        // Two chained steps: completing OpenGarage starts OpenGarageUI, which starts nothing after
        // it. Neither is running yet; a test begins the chain with StartEvent.
        tutorial = Make("Test/GarageTutorial", R"({"name": "Tutorial", "components": [{"type": "TutorialManager", "events": [
            {"Action": "OpenGarage", "Description": "", "shouldTriggerNextStep": true},
            {"Action": "OpenGarageUI", "Description": "", "shouldTriggerNextStep": false}]}]})")
                       ->GetComponent<TutorialManager>();
        ui = engine::Instantiate(std::string_view("Prefabs/UI/Customization/CustomizationCanvas"))
                 ->GetComponent<CustomizationUI>();
        // Away from the loader, whose zone would otherwise open the garage by itself.
        garage = engine::Instantiate(std::string_view("Prefabs/Buildings/Garage"), engine::Vector3(30, 0, 30),
                                     engine::math::Identity())
                     ->GetComponent<Garage>();
        loader = engine::Instantiate(std::string_view("Prefabs/Vehicles/Loader"))
                     ->GetComponent<VehicleEngine::VehicleLoader>();
        // Gives the new objects two frames to start before their parts are gathered.
        Step(2);
        // The argument includes inactive children. On a fresh save only the four original parts
        // are shown, so without it the other twenty would be missing from the list.
        parts = loader->gameObject()->GetComponentsInChildren<CustomizablePart>(true);
        log = engine::Platform().localAnalytics();
        if (log) log->ClearMemory();
    }
    std::vector<CustomizablePart*> parts;  // the loader's and its trailer's, taken while both are one
    const std::vector<CustomizablePart*>& Parts() const { return parts; }
    // Compares type and set alone, so a part that has no config row is found as well. Returns null
    // if no part has the combination.
    CustomizablePart* Part(PT type, PS set) {
        for (CustomizablePart* p : Parts())
            if (p->Type() == type && p->ColorSet() == set) return p;
        return nullptr;
    }
    // Null has two causes: there is no such part, or the part exists but was given no panel, as
    // happens when its row is missing.
    CustomizablePanel* Panel(PT type, PS set) {
        CustomizablePart* p = Part(type, set);
        return p ? p->Panel() : nullptr;
    }
    // Looks the trailer up as a direct child of the loader and uses the result unconditionally, so
    // it needs the trailer to hang there still. The tests call it before Connect.
    VehicleEngine::VehicleTrailer* Trailer() {
        return loader->transform()->Find("Trailer")->gameObject()->GetComponent<VehicleEngine::VehicleTrailer>();
    }
    // Reads the part's own switch and ignores its parents. A null part counts as not shown, so a
    // false result alone does not prove that the part exists.
    bool Shown(CustomizablePart* p) { return p && p->gameObject()->activeSelf(); }
    // Lets half a second of game time pass, since the opening is not finished within the call
    // itself.
    void OpenScreen() {
        garage->Open();
        Run(0.5f);
    }
    // Closes through the screen and not through the garage, as a player would. The garage has to
    // follow by itself, which is what the checks on isOpen and OnOpened rely on.
    void CloseScreen() {
        ui->Close();
        Run(0.5f);
    }
    // Searching backwards from position 0 can match only at the start of the name. The prefix
    // "Garage:" therefore counts "Garage:BUCKET_ULTIMATE:2" but not a name that has it further in.
    int DesignEvents(const std::string& prefix) {
        int n = 0;
        for (const auto& e : log->events())
            if (e.kind == "design" && e.name.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    // Covers only the elements listed in changingFields, the ones a panel switches by state; an
    // empty reference is skipped.
    std::vector<std::string> VisibleElements(CustomizablePanel* p) {
        std::vector<std::string> out;
        for (auto& ref : p->changingFields)
            if (ref && ref->activeSelf()) out.push_back(ref->name());
        // Sorted, so the order of the fields in the prefab does not matter. Expected lists must be
        // written in alphabetical order to match.
        std::sort(out.begin(), out.end());
        return out;
    }
};
}  // namespace

TEST_F(GarageFixture, AFreshSaveOwnsAndWearsTheOriginalPartsAndHidesTheRest) {
    std::set<std::string> names;
    // Four types in six sets.
    ASSERT_EQ(Parts().size(), 24u);
    for (CustomizablePart* p : Parts()) {
        // The second member of the result is false for a name already seen. Names must be unique
        // because a video reward tells the garage which part to give by this name.
        EXPECT_TRUE(names.insert(p->gameObject()->name()).second) << p->gameObject()->name();
        ASSERT_TRUE(p->IsValid());
        // Owned, worn and visible are three separate facts, and on a fresh save each must hold for
        // exactly the original parts. They are checked one by one because a part can be owned
        // without being worn, or previewed without being owned.
        EXPECT_EQ(p->IsPurchased(), p->IsOriginal()) << p->gameObject()->name();
        EXPECT_EQ(p->IsActive(), p->IsOriginal()) << p->gameObject()->name();
        EXPECT_EQ(Shown(p), p->IsOriginal()) << p->gameObject()->name();
    }
    for (PT type : kTypes) EXPECT_EQ(garage->ActivePart(type), Part(type, PS::ORIGINAL));
    EXPECT_EQ(garage->parts.size(), 24u);
    // The worn flag is written at the first load, so the save knows the default.
    auto* saved = DataManager::Instance();
    ASSERT_TRUE(saved);
    auto body = saved->GetData<CustomizablePart_Data>("CustomizablePart_Body_Original");
    EXPECT_TRUE(body->IsActive());
    EXPECT_TRUE(body->IsPurchased());
}

TEST_F(GarageFixture, TheSkinSwitchShowsTheConfiguredSetWhateverWasBought) {
    // Bought and worn in an earlier session: the ultimate body.
    Part(PT::BODY, PS::ULTIMATE)->data->SetIsPurchased(true);
    // Makes the part the worn one through the garage's own path. Ownership was set directly on the
    // record, so no price or level comes into it.
    Garage::Instance()->OnActivePartChanged(Part(PT::BODY, PS::ULTIMATE));
    // The second build stands for the next session, this time with the switch on and a body set
    // that differs from both the original and the bought one.
    Build([](GameConfig& c) {
        c.ChooseSkin = true;
        c.BodySkin = PS::SUPREME;
    });
    Step(2);
    EXPECT_TRUE(Shown(Part(PT::BODY, PS::SUPREME)));
    EXPECT_FALSE(Shown(Part(PT::BODY, PS::ULTIMATE)));
    EXPECT_FALSE(Shown(Part(PT::BODY, PS::ORIGINAL)));
    // The tuning names a set for the body only, so the tyres stay as they were.
    EXPECT_TRUE(Shown(Part(PT::TIRE, PS::ORIGINAL)));
}

TEST_F(GarageFixture, APreviewLastsUntilTheScreenClosesAndOneCloseRunsTheExitOnce) {
    int closed = 0;
    // Adds one for a false and nothing for a true, so openings leave the count alone and a
    // repeated exit would show as an extra one.
    auto watch = garage->OnOpened.Subscribe([&](bool open) { closed += open ? 0 : 1; });
    OpenScreen();
    EXPECT_TRUE(garage->isOpen);
    garage->Open();  // already open: nothing
    // A preview swaps what is visible for this type only while the screen is open; the part is
    // neither paid for nor owned. The original has to be hidden meanwhile, or two bodies would
    // show at once.
    Panel(PT::BODY, PS::TITAN)->OnClickPreview();
    EXPECT_TRUE(Shown(Part(PT::BODY, PS::TITAN)));
    EXPECT_FALSE(Shown(Part(PT::BODY, PS::ORIGINAL)));
    EXPECT_EQ(garage->PreviewPart(PT::BODY), Part(PT::BODY, PS::TITAN));
    CloseScreen();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(garage->isOpen);
    EXPECT_TRUE(Shown(Part(PT::BODY, PS::ORIGINAL)));
    EXPECT_FALSE(Shown(Part(PT::BODY, PS::TITAN)));
    // Hidden and shown again (the level gate does that): still one exit per close.
    garage->gameObject()->SetActive(false);
    // If becoming active added a second listener for the close, the next exit would run twice and
    // the count would end at 3 instead of 2.
    garage->gameObject()->SetActive(true);
    OpenScreen();
    CloseScreen();
    EXPECT_EQ(closed, 2);
}

// Follows one purchase through money, part, panels, analytics and save, then goes back to the
// original part, and finally tries two purchases that must be refused.
TEST_F(GarageFixture, APurchaseTakesExactlyThePriceWearsThePartAndFreesTheOldOne) {
    CustomizablePanel* bucket = Panel(PT::BUCKET, PS::ULTIMATE);
    // Read from the row, so the test keeps working when the table's price changes.
    const int price = bucket->Stats()->Price;
    ASSERT_GT(price, 0);
    // The 7 left over shows that exactly the price was taken. With the bare price, a purchase that
    // simply emptied the purse would pass too.
    Stats()->SetMoney(price + 7);
    OpenScreen();
    bucket->OnClickPurchase();
    EXPECT_EQ(Stats()->CurrentMoney(), 7);
    CustomizablePart* bought = Part(PT::BUCKET, PS::ULTIMATE);
    EXPECT_TRUE(bought->IsPurchased());
    EXPECT_TRUE(bought->IsActive());
    EXPECT_FALSE(Part(PT::BUCKET, PS::ORIGINAL)->IsActive());
    EXPECT_EQ(bucket->PanelState(), State::PurchasedSelected);
    // The replaced part stays owned and its panel offers to select it again, which the second half
    // of the test makes use of.
    EXPECT_EQ(Panel(PT::BUCKET, PS::ORIGINAL)->PanelState(), State::PurchasedNotSelected);
    EXPECT_TRUE(Panel(PT::BUCKET, PS::ORIGINAL)->notSelectedButton->activeSelf());
    const engine::AnalyticsEvent* flow = log->Find("resource_flow", "money");
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->fields["amount"], price);
    EXPECT_EQ(flow->fields["itemType"], "garage_purchase");
    EXPECT_EQ(flow->fields["itemId"], "ULTIMATE_BUCKET");
    EXPECT_TRUE(log->Find("design", "Garage:BUCKET_ULTIMATE:2"));
    // Both records are written: the old part is no longer worn in the save either.
    auto* dm = DataManager::Instance();
    EXPECT_FALSE(dm->GetData<CustomizablePart_Data>("CustomizablePart_Bucket_Original")->IsActive());
    EXPECT_TRUE(dm->GetData<CustomizablePart_Data>("CustomizablePart_Bucket_Ultimate")->IsActive());
    // Wearing the original again: one worn part per type.
    Panel(PT::BUCKET, PS::ORIGINAL)->OnClickSelect();
    int worn = 0;
    // Each comparison adds 1 or 0, giving the number of worn buckets. A count of 2 would mean the
    // old part kept its flag, and 0 that the type was left with nothing.
    for (CustomizablePart* p : Parts()) worn += p->Type() == PT::BUCKET && p->IsActive();
    EXPECT_EQ(worn, 1);
    EXPECT_TRUE(Part(PT::BUCKET, PS::ORIGINAL)->IsActive());
    // Short of money, or below the part's level however much is held: nothing is bought.
    struct Case {
        PT type;
        PS set;
        int money;
    };
    // The first case is one coin short of the body's price of 500, at a sufficient level. The
    // second has far more than enough money but is at level 2 where 4 is needed. Each fails for
    // one reason only.
    for (const Case& c : {Case{PT::BODY, PS::ULTIMATE, 499}, Case{PT::BODY, PS::SUPREME, 100000}}) {
        Stats()->SetMoney(c.money);
        Panel(c.type, c.set)->OnClickPurchase();
        // A refusal must leave the money untouched as well as the part; taking the price first and
        // checking afterwards would show here.
        EXPECT_EQ(Stats()->CurrentMoney(), c.money);
        EXPECT_FALSE(Part(c.type, c.set)->IsPurchased());
    }
}

TEST_F(GarageFixture, TheDailyRewardEquipsTheWholeTitanSetOnceAndRegularUnlocksDoNotLoop) {
    // The set includes a trailer part, so the trailer is hitched first and given time to settle.
    // Its parts remain reachable through the list taken in Build.
    Trailer()->Connect(loader);
    Run(0.6f);
    // The garage's own purchases unlock as regular ones: ignored.
    engine::Platform().meta().Asset("Daily").Unlock(true, false);
    EXPECT_FALSE(Part(PT::BODY, PS::TITAN)->IsPurchased());
    // Locked again so that the next unlock is a real change and not a repeat of the ignored one.
    engine::Platform().meta().Asset("Daily").SetUnlocked(false);
    // With false as the first argument the unlock is not a regular purchase, and the garage treats
    // it as the reward.
    engine::Platform().meta().Asset("Daily").Unlock(false, false);
    for (PT type : kTypes) {
        CustomizablePart* p = Part(type, PS::TITAN);
        EXPECT_TRUE(p->IsPurchased()) << p->gameObject()->name();
        EXPECT_TRUE(p->IsActive()) << p->gameObject()->name();
        EXPECT_TRUE(Shown(p)) << p->gameObject()->name();
        EXPECT_FALSE(Shown(Part(type, PS::ORIGINAL)));
        // Equipping a part unlocks its own asset too. Those unlocks reach the garage again, so
        // they must count as regular ones or the reward would start over.
        EXPECT_TRUE(p->DailyRewardAsset()->IsUnlocked());
    }
    // One event for each of the four parts. A larger number would mean that the unlocks had fed
    // back into the garage.
    EXPECT_EQ(DesignEvents("Garage:"), 4);
}

TEST_F(GarageFixture, BuyingTheLastTitanPartFinishesTheSet) {
    // Level and money are set high enough to take both limits out of the test, leaving the order
    // of purchases as the only thing that varies.
    Stats()->data->SetLevel(6);
    Stats()->SetMoney(100000);
    OpenScreen();
    const PT order[] = {PT::TIRE, PT::BODY, PT::BUCKET, PT::TRAILER};
    for (PT type : order) {
        // No trailer is hitched, so the trailer's panel is not on display, but its purchase
        // handler is called directly and still buys the part.
        Panel(type, PS::TITAN)->OnClickPurchase();
        engine::UnlockableAsset* asset = Part(type, PS::TITAN)->DailyRewardAsset();
        ASSERT_TRUE(asset);
        EXPECT_TRUE(asset->IsUnlocked());
        EXPECT_TRUE(asset->lastRegularPurchase());
        // After the tyres, the body and the bucket one part is still missing, so the flag stays
        // false. Only the trailer, bought last, completes the set.
        EXPECT_EQ(asset->lastSetFinished(), type == PT::TRAILER) << engine::EnumName(type);
    }
    EXPECT_EQ(DesignEvents("Garage:"), 4);
}

TEST_F(GarageFixture, PanelsStandByLevelThenPriceWithinEachSet) {
    // Builds the set panels without opening the screen, since the order does not depend on an
    // opening.
    ui->Init();
    ASSERT_EQ(ui->setPanels.size(), 6u);
    for (auto& ref : ui->setPanels) {
        ASSERT_EQ(ref->partPanels.size(), 4u);
        // Starts at 1 to compare each panel with the one before it; sorted neighbours make the
        // whole row sorted. A level 2 part priced 500 may follow a free level 2 part, and a level
        // 4 part may follow both at any price.
        for (size_t i = 1; i < ref->partPanels.size(); ++i) {
            const CustomizableStats* a = ref->partPanels[i - 1]->Stats();
            const CustomizableStats* b = ref->partPanels[i]->Stats();
            EXPECT_TRUE(a->RequiredLevel < b->RequiredLevel ||
                        (a->RequiredLevel == b->RequiredLevel && a->Price <= b->Price))
                << engine::EnumName(ref->partSet);
        }
    }
    // The free tyres come first in their set.
    auto& ultimate = ui->setPanels[1];
    EXPECT_EQ(ultimate->partSet, PS::ULTIMATE);
    EXPECT_EQ(ultimate->partPanels.front()->Part(), Part(PT::TIRE, PS::ULTIMATE));
}

TEST_F(GarageFixture, EachStateShowsItsElementsAndPicture) {
    CustomizablePanel* body = Panel(PT::BODY, PS::ULTIMATE);    // level 2, priced
    CustomizablePanel* tire = Panel(PT::TIRE, PS::ULTIMATE);    // level 2, free
    CustomizablePanel* supreme = Panel(PT::BODY, PS::SUPREME);  // level 4
    using V = std::vector<std::string>;
    // The first fields are what goes into a panel: money, a running video offer, and the two flags
    // on the part's record. The rest is what must come out: the state, the visible elements and
    // which picture is used.
    struct Case {
        CustomizablePanel* panel;
        int money;
        bool offer;
        bool owned, worn;
        State state;
        V visible;
        bool lockedPicture;
    };
    // The level is checked first, so 100000 coins do not open the SUPREME body. For the other body
    // 500 is just enough and 499 is not. An offer swaps the price elements for the video button
    // without changing the state, and it has no effect on a part that is locked, free or already
    // owned.
    const std::vector<Case> cases = {
        {supreme, 100000, false, false, false, State::Locked, V{"LockedBg", "Money", "NotEnoughMoney", "Render"}, true},
        {supreme, 100000, true, false, false, State::Locked, V{"LockedBg", "Money", "NotEnoughMoney", "Render"}, true},
        {body, 500, false, false, false, State::NotPurchasedEnoughMoney, V{"EnoughMoney", "Money", "NotPreviewBg", "Render"}, false},
        {body, 500, true, false, false, State::NotPurchasedEnoughMoney, V{"NotPreviewBg", "Render", "WatchAd"}, false},
        {body, 499, false, false, false, State::NotPurchasedNotEnoughMoney, V{"Money", "NotEnoughMoney", "NotPreviewBg", "Render"}, false},
        {body, 0, true, false, false, State::NotPurchasedNotEnoughMoney, V{"NotPreviewBg", "Render", "WatchAd"}, false},
        {tire, 0, false, false, false, State::NotPurchasedEnoughMoney, V{"Free", "NotPreviewBg", "Render"}, false},
        {tire, 0, true, false, false, State::NotPurchasedEnoughMoney, V{"Free", "NotPreviewBg", "Render"}, false},
        {body, 0, false, true, false, State::PurchasedNotSelected, V{"NotPreviewBg", "Render", "Select"}, false},
        {body, 0, true, true, true, State::PurchasedSelected, V{"NotPreviewBg", "Render", "Selected"}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Stats()->SetMoney(c.money);
        // Every input is written for each case because the cases share three panels, and a flag
        // left by an earlier one would change the result. SetPanelState comes last, since it works
        // the state out from these values.
        c.panel->Part()->data->SetIsPurchased(c.owned);
        c.panel->Part()->data->SetIsActive(c.worn);
        c.panel->SetIsShowingAd(c.offer);
        c.panel->SetPanelState();
        EXPECT_EQ(c.panel->PanelState(), c.state) << "case " << i;
        EXPECT_EQ(VisibleElements(c.panel), c.visible) << "case " << i;
        const CustomizableStats* s = c.panel->Stats();
        EXPECT_EQ(c.panel->renderImage->sprite.path, c.lockedPicture ? s->LockedRender : s->Render) << "case " << i;
    }
    EXPECT_EQ(supreme->lockedLevelText->text, "LEVEL 4");
    // The text keeps the row's price even though the last body case, an owned part, hides the
    // money element.
    EXPECT_EQ(body->moneyText->text, "500");
}

TEST_F(GarageFixture, OneVideoOfferPerOpeningWhileTheAllowanceLasts) {
    // Without money, the priced part later in the test can only come from the reward.
    Stats()->SetMoney(0);
    OpenScreen();
    // The first unowned part of the first set with one is the free tyre: the offer goes
    // there and shows nowhere.
    EXPECT_EQ(ui->AdPanel(), Panel(PT::TIRE, PS::ULTIMATE));
    for (auto& ref : ui->setPanels)
        for (auto& p : ref->partPanels) EXPECT_FALSE(p->watchAdButton->activeInHierarchy());
    // Costs nothing, so it works with an empty purse. Once the tyre is owned, the next opening has
    // to pick another part of the set.
    Panel(PT::TIRE, PS::ULTIMATE)->OnClickPurchase();
    CloseScreen();
    OpenScreen();
    CustomizablePanel* offered = ui->AdPanel();
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->Part()->ColorSet(), PS::ULTIMATE);
    EXPECT_TRUE(offered->watchAdButton->activeInHierarchy());
    // The flags are added up over all panels because an offer can be set on a panel whose button
    // is hidden, as with the free tyre.
    int offers = 0;
    for (auto& ref : ui->setPanels)
        for (auto& p : ref->partPanels) offers += p->isShowingAd();
    EXPECT_EQ(offers, 1);
    // Rewards naming another part, or of another kind, change nothing.
    auto* ads = Monetization::AdManager::Instance();
    const std::string name = offered->Part()->gameObject()->name();
    // Three rewards that must be ignored: the right kind with an unknown part, the right part with
    // another kind, and the right kind with no name at all. The last one also checks that an empty
    // argument list is handled.
    ads->OnRewarded.Raise(AdType::CUSTOMIZATION_REWARD, {std::string("Loader_BODY_NOWHERE")});
    ads->OnRewarded.Raise(AdType::MAGNET_REWARD, {name});
    ads->OnRewarded.Raise(AdType::CUSTOMIZATION_REWARD, {});
    EXPECT_FALSE(offered->Part()->IsPurchased());
    // Ignored rewards must not use up the allowance either, or the player would lose the video
    // without getting a part.
    EXPECT_EQ(garage->dayAdRewardCount, 1);
    ads->OnRewarded.Raise(AdType::CUSTOMIZATION_REWARD, {name});
    EXPECT_TRUE(offered->Part()->IsPurchased());
    EXPECT_TRUE(offered->Part()->IsActive());
    // A part won by video is not charged for; the money is still the 0 set at the start.
    EXPECT_EQ(Stats()->CurrentMoney(), 0);
    EXPECT_EQ(garage->dayAdRewardCount, 0);
    CloseScreen();
    OpenScreen();
    // The allowance has gone from 1 to 0, so this opening offers no video although unowned parts
    // remain.
    for (auto& ref : ui->setPanels)
        for (auto& p : ref->partPanels) EXPECT_FALSE(p->watchAdButton->activeInHierarchy());
    CloseScreen();
    // A level-up gives the allowance back.
    Stats()->OnLevelUpdated.Raise();
    EXPECT_EQ(garage->dayAdRewardCount, 1);
}

TEST_F(GarageFixture, TheFreePartEndsTheTutorialStepAndScrollingComesBackByAnyPath) {
    ASSERT_TRUE(tutorial->StartEvent("OpenGarage"));
    // Opening completes the first step, and its trigger flag starts the second at once. The screen
    // must therefore set up its tutorial view for a step that begins while it is opening.
    OpenScreen();
    EXPECT_TRUE(tutorial->EventIsCompleted("OpenGarage"));
    ASSERT_TRUE(tutorial->EventIsActive("OpenGarageUI"));
    EXPECT_TRUE(ui->tutorialPanel->activeSelf());
    // Scrolling is held so the free tyre stays where the tutorial points. It has to come back when
    // the step ends, or the other sets would be out of reach.
    EXPECT_FALSE(ui->scrollRect->enabled());
    EXPECT_TRUE(Panel(PT::TIRE, PS::ULTIMATE)->tutorialPanel->activeSelf());
    Panel(PT::TIRE, PS::ULTIMATE)->OnClickPurchase();
    EXPECT_TRUE(tutorial->EventIsCompleted("OpenGarageUI"));
    EXPECT_FALSE(ui->tutorialPanel->activeSelf());
    EXPECT_TRUE(ui->scrollRect->enabled());
    EXPECT_FALSE(Panel(PT::TIRE, PS::ULTIMATE)->tutorialPanel->activeSelf());
    EXPECT_TRUE(Part(PT::TIRE, PS::ULTIMATE)->IsActive());
}

TEST_F(GarageFixture, TheStepCompletedElsewhereAlsoGivesScrollingBack) {
    ASSERT_TRUE(tutorial->StartEvent("OpenGarage"));
    OpenScreen();
    ASSERT_FALSE(ui->scrollRect->enabled());
    // Ends the step without a purchase. Scrolling must therefore depend on the step being
    // completed and not on the purchase handler, which never runs here.
    tutorial->CompleteEvent("OpenGarageUI");
    EXPECT_TRUE(ui->scrollRect->enabled());
    EXPECT_FALSE(ui->tutorialPanel->activeSelf());
}

TEST_F(GarageFixture, TrailerPanelsShowOnlyWithAHitchedTrailer) {
    OpenScreen();
    // The panel object itself is switched off, not just its buttons, so an absent trailer leaves
    // no empty place for its part.
    EXPECT_FALSE(Panel(PT::TRAILER, PS::ULTIMATE)->gameObject()->activeSelf());
    EXPECT_TRUE(Panel(PT::BODY, PS::ULTIMATE)->gameObject()->activeSelf());
    CloseScreen();
    ASSERT_TRUE(Trailer()->Connect(loader));
    Run(0.6f);
    ASSERT_TRUE(loader->Trailer());
    // The screen is opened again after hitching because the panels are checked against the trailer
    // on opening.
    OpenScreen();
    EXPECT_TRUE(Panel(PT::TRAILER, PS::ULTIMATE)->gameObject()->activeSelf());
}

TEST_F(GarageFixture, AToolboxBoostPlaysTheEffectATenthOfASecondLater) {
    auto* skins = loader->transform()->Find("Root/Visual/Skins")->gameObject()->GetComponent<CustomizableController>();
    ASSERT_TRUE(skins);
    engine::ParticleSystem* fx = skins->effect.Get();
    ASSERT_TRUE(fx);
    auto* ads = Monetization::AdManager::Instance();
    ads->OnRewarded.Raise(AdType::MAGNET_REWARD, {});
    ads->OnRewarded.Raise(AdType::TOOLBOX_VEHICLE_CAPACITY, {3});
    // Three frames still lie within the delay; the run of 0.1 seconds after them goes past its
    // end.
    Step(3);
    EXPECT_FALSE(fx->isPlaying());
    Run(0.1f);
    EXPECT_TRUE(fx->isPlaying());
    Run(0.1f);
    // The boost also stretches the skins node in height, read here while the effect is under way.
    EXPECT_GT(skins->transform()->localScale().y, 1.0f);
}

TEST_F(GarageFixture, APartWithoutARowIsHiddenAndLeftOutOfTheGarage) {
    Build([](GameConfig& c) {
        // The remove-and-erase pair takes out the single row for this type and set. Empty entries
        // in the table are kept, and the lambda tests for them before reading a row.
        auto& rows = c.CustomizableStats;
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [](const auto& r) { return r && r->PartType == PT::BODY && r->ColorSet == PS::SUPREME; }),
                   rows.end());
    });
    CustomizablePart* orphan = Part(PT::BODY, PS::SUPREME);
    ASSERT_TRUE(orphan);
    EXPECT_FALSE(orphan->IsValid());
    // No row means no save record, so code that goes through all parts has to ask IsValid before
    // it touches data.
    EXPECT_FALSE(orphan->data);
    EXPECT_FALSE(Shown(orphan));
    // One fewer than the 24 parts on the vehicles: the garage does not register a part it has no
    // price or level for.
    EXPECT_EQ(garage->parts.size(), 23u);
    EXPECT_FALSE(orphan->Panel());
}

TEST_F(GarageFixture, TheFreeSkinTaskCountsAFreePartTakenBeforeIt) {
    // The level-2 tutorial has the player take the only free part long before the task chain
    // asks for a free skin: the task, once current, is done at once instead of never.
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    ASSERT_NE(tasks, nullptr);
    auto row = std::make_shared<LevelTaskStats>();
    row->Type = TaskType::GARAGE_PURCHASE_FREE_SKIN;
    row->NumberOfProcess = 1;
    // The untaken case runs first, so the tyre cannot already be owned from the other one.
    struct Case {
        bool takenBefore;
        bool doneAtOnce;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        Build();
        // Fetched again in each round, because Build has replaced the services and the earlier
        // pointer refers to the old manager.
        tasks = TaskSystem::LevelTaskManager::Instance();
        if (c.takenBefore) Panel(PT::TIRE, PS::ULTIMATE)->OnClickPurchase();
        ASSERT_EQ(Part(PT::TIRE, PS::ULTIMATE)->IsPurchased(), c.takenBefore);
        // Set after the purchase on purpose. The purchase event has already passed, so the task
        // can only be complete if it looks at what is owned when it becomes current.
        tasks->SetCurrentTask(1, 14, row);
        EXPECT_EQ(tasks->currentLevelTaskStatEvent->IsCompleted(), c.doneAtOnce) << c.takenBefore;
    }
    // Not yet taken: the purchase completes it as before.
    Panel(PT::TIRE, PS::ULTIMATE)->OnClickPurchase();
    EXPECT_TRUE(tasks->currentLevelTaskStatEvent->IsCompleted());
}
