// The item exchange, the one-time and save icon shops, the committee, the
// cheat shop and the enhancement room, run by the task framework with the
// program's hooks: their tables from the fixture writers, their rules in
// tables of cases, and the purchases through injected buttons.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "game/add/pc/effect_popups.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/one_time_offers.h"
#include "game/rt560e/game/game/facility_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/task/facility/cheat_shop.h"
#include "game/rt560e/task/facility/committee_screen.h"
#include "game/rt560e/task/facility/enhancement_room.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/facility/facility_screens.h"
#include "game/rt560e/task/facility/item_exchange.h"
#include "game/rt560e/task/facility/one_time_shop.h"
#include "game/rt560e/task/facility/save_icon_shop.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/facility_rows.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/game/rt560e/task/facility/facility_task_fixture.h"

namespace facility_shops_test {

// The fixture writers' rows are the tables' rows.
static_assert(fixtures::kItemExchangeRowSize == stcItemExchangeDat::kRowSize &&
              fixtures::kSaveIconRowSize == stcSaveIconDat::kRowSize &&
              fixtures::kCheatShopInfoRowSize == stcCheatShopInformationDat::kRowSize &&
              fixtures::kOneTimeHeadSize == kOneTimeOfferHeadSize && fixtures::kOneTimeRowSize == kOneTimeOfferRowSize);

using fixtures::RowBytes;

// Button numbers for Press. The cheat shop tests also pass bare numbers: 2 raises the chosen
// value, 0 lowers it, 13 turns to page two and 5 resets.
constexpr int32_t kDecide = 8, kCancel = 7, kDown = 1;

// Sound numbers in the order played, filled by the hook that SetUp installs. Tests clear it before
// a step so that Heard speaks of that step alone.
std::vector<int32_t> g_Sounds;

// Gives each test a zeroed game work and puts the earlier bytes back afterwards, so no test
// depends on what another left in the global. Tests bind just the tables they need; TearDown
// clears all six whether they were bound or not.
class FacilityShops : public facility_task_fixture::FacilityTaskTest {
protected:
    void SetUp() override {
        // The copy and the zeroing come before the base class's SetUp, so whatever that one writes
        // into the game work is not wiped again.
        saved = std::make_unique<std::vector<uint8_t>>(sizeof(stcGameWork));
        std::memcpy(saved->data(), &g_GameWork, sizeof(stcGameWork));
        std::memset(static_cast<void*>(&g_GameWork), 0, sizeof(stcGameWork));
        FacilityTaskTest::SetUp();
        g_Sounds.clear();
        gSetSePlayedHook([](int32_t n) { g_Sounds.push_back(n); });
        g_EffectPopupCount = 0;
        // Event script 10 goes back to the base when a facility is left.
        LoadScripts({{10, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(55)}).End().Bytes()}});
        // A base field that does nothing, so a test that returns there stays there until it
        // changes the task itself.
        RegisterTask(TASK_BASE_FIELD, [](int32_t) {});
    }
    // Undoes SetUp in reverse: the tables are cleared while the bytes in members still exist, the
    // base class tears down on the test's game work, and the saved bytes go back last.
    void TearDown() override {
        gSetSePlayedHook(nullptr);
        g_EffectPopupCount = 0;
        g_ItemDat.mClear();
        g_ItemExchangeDat.mClear();
        g_SaveIconDat.mClear();
        g_CommitteeDat.mClear();
        g_CheatShopInformationDat.mClear();
        g_OneTimeOfferTable.mClear();
        FacilityTaskTest::TearDown();
        std::memcpy(static_cast<void*>(&g_GameWork), saved->data(), sizeof(stcGameWork));
    }
    // Builds a member from the rows and binds the table to it. The bytes go into members first
    // because they must outlive the call; when members grows, the inner vectors are moved and
    // their buffers keep their addresses. A failed ASSERT here returns from Bind alone: the test
    // is marked failed but runs on.
    template <class Row>
    void Bind(clsDataBase<Row>* table, const std::vector<RowBytes>& rows) {
        members.push_back(fixtures::MakePlainMember(rows));
        ASSERT_TRUE(gBindDataBase(table, members.back().data(), members.back().size(), "test member"));
    }
    // Binds an item table with one row per id, in the order given, with the writer's defaults for
    // the rest. Tests that create or offer items need it bound first.
    void Items(std::initializer_list<uint16_t> ids) {
        std::vector<RowBytes> rows;
        for (uint16_t id : ids) rows.push_back(fixtures::ItemTableRow(id).row());
        Bind(&g_ItemDat, rows);
    }
    // Registers and starts the task, then runs one frame, after which the screens here have built
    // their lists. As in Bind, a failed ASSERT leaves this helper and not the test.
    static void Open(int32_t task, TaskFunction function) {
        RegisterTask(task, function);
        ASSERT_EQ(StartTask(task), 0);
        Frame();
    }
    // One frame with one button. Consecutive calls count as separate presses: 50 calls in the
    // cheat shop test move a rate by 50.
    static void Press(int32_t button) { Frame({{button, 2}}); }
    // True if the number was played at least once since g_Sounds was last cleared; order and
    // repeats do not matter.
    static bool Heard(int32_t n) {
        for (int32_t s : g_Sounds) {
            if (s == n) return true;
        }
        return false;
    }
    // Sets the hit points and raises rosterCount to cover the index, never lowering it. Skipped
    // records count too: Chara(2) alone gives a count of 3 with records 0 and 1 still zeroed. The
    // reference stays valid across later calls, since the roster sits inside the game work.
    static stcCharaRecord& Chara(int32_t i, int64_t hp = 100) {
        stcCharaRecord& c = g_GameWork.roster[i];
        c.hp = hp;
        if (g_GameWork.rosterCount <= i) g_GameWork.rosterCount = static_cast<int16_t>(i + 1);
        return c;
    }

    // Bytes of the game work as they were before the test, held on the heap from SetUp to
    // TearDown.
    std::unique_ptr<std::vector<uint8_t>> saved;
    // Owns the bytes of the members bound through Bind until the fixture object goes.
    std::vector<std::vector<uint8_t>> members;
};

// ---------------------------------------------------------------- exchange

TEST_F(FacilityShops, ExchangeRowsAreOfferedFromTheirThresholdAndOnlyOnce) {
    Items({100, 101, 102, 103});
    Bind(&g_ItemExchangeDat, {fixtures::ItemExchangeRow(0, 100), fixtures::ItemExchangeRow(50, 101),
                              fixtures::ItemExchangeRow(51, 102), fixtures::ItemExchangeRow(0, 103)});
    // Against a tally of 50 the thresholds 0 and 50 pass and 51 does not, which fixes the
    // comparison as "at least".
    gSetExchangeTally(0, 50);
    // Row 3 has threshold 0 and would pass, so its flag is the one thing that keeps it out.
    gExchangeTakenFlags()[3] = 1;
    gBuildItemExchangeOffers();
    ASSERT_EQ(g_ItemExchange.mOfferCount, 2) << "threshold 0 and equal are offered, above and taken are not";
    // mOfferRows turns a place in the list into a table row; mOfferItems uses the same places, so
    // entry 1 of both stands for row 1, item 101.
    EXPECT_EQ(g_ItemExchange.mOfferRows[0], 0);
    EXPECT_EQ(g_ItemExchange.mOfferRows[1], 1);
    EXPECT_EQ(g_ItemExchange.mOfferItems[1].itemId, 101);
    EXPECT_LE(g_ItemExchange.mOfferItems[1].rarity, 7);
}

TEST_F(FacilityShops, ExchangeOffersStopAtTheTakenFlagsRoomAndTheListsCapacity) {
    Items({100});
    // A hundred rows that all pass their threshold, more than either limit admits. The first build
    // is cut by the list's capacity, the second by the room for flags.
    std::vector<RowBytes> rows(100, fixtures::ItemExchangeRow(0, 100));
    Bind(&g_ItemExchangeDat, rows);
    gBuildItemExchangeOffers();
    EXPECT_EQ(g_ItemExchange.mOfferCount, kExchangeOfferCapacity);
    // With rows 0 to 59 taken, rows 60 to 91 remain: 92 - 60 = 32. Had the rows from 92 on been
    // offered as well, the count would be 40.
    for (int32_t i = 0; i < 60; ++i) gExchangeTakenFlags()[i] = 1;
    gBuildItemExchangeOffers();
    EXPECT_EQ(g_ItemExchange.mOfferCount, kExchangeTakenRows - 60) << "rows past 92 have no flag and are not offered";
    EXPECT_EQ(g_GameWork.enemyStatBoost, 0) << "the flags never reach the enemy stat boost";
}

TEST_F(FacilityShops, TakingAnOfferFillsTheBagThenTheWarehouseAndRefusesWhenBothAreFull) {
    Items({100});
    Bind(&g_ItemExchangeDat, {fixtures::ItemExchangeRow(0, 100), fixtures::ItemExchangeRow(0, 100),
                              fixtures::ItemExchangeRow(0, 100)});
    Open(TASK_ITEM_EXCHANGE, gItemExchangeTask);
    ASSERT_EQ(g_ItemExchange.mOfferCount, 3);
    // The first decide moves to state 1 and the second takes the offer. The screen then stays
    // where one decide takes the next offer, which is why the later steps press once.
    Press(kDecide);
    ASSERT_EQ(g_ItemExchange.mState, 1);
    Press(kDecide);
    EXPECT_EQ(gExchangeTakenFlags()[0], 1);
    EXPECT_EQ(gGetItemListCount(0), 1);
    EXPECT_TRUE(Heard(15));
    EXPECT_EQ(g_ItemExchange.mOfferCount, 2);
    EXPECT_EQ(gExchangeTally(0), 0) << "taking does not lower the tally";

    // The bag full: the warehouse, with the item popup.
    stcItemWork filler;
    // The loop inserts until gInsertItem returns a negative value, so the test needs no knowledge
    // of the bag's size. Its empty body is intended.
    filler.mClear();
    filler.mCreate(100, 0, 0);
    while (gInsertItem(0, &filler) >= 0) {
    }
    // The count is kept and compared because the earlier taking may already have added popups.
    const int32_t popups = g_EffectPopupCount;
    Press(kDecide);
    EXPECT_EQ(gExchangeTakenFlags()[1], 1);
    EXPECT_EQ(gGetItemListCount(1), 1);
    EXPECT_GT(g_EffectPopupCount, popups) << "the warehouse popup";
    // Reset so that the count checked after the refusal comes from the refusal.
    g_EffectPopupCount = 0;

    // Both full: refused, the flag stays 0 and the offer stays.
    while (gInsertItem(1, &filler) >= 0) {
    }
    g_Sounds.clear();
    Press(kDecide);
    EXPECT_EQ(gExchangeTakenFlags()[2], 0);
    EXPECT_EQ(g_ItemExchange.mOfferCount, 1);
    EXPECT_TRUE(Heard(4));
    EXPECT_GT(g_EffectPopupCount, 0) << "text 20096";
}

// ---------------------------------------------------------------- one-time shop

TEST_F(FacilityShops, TheOneTimeTablesCountIsHeldToTheFileAndTheFlags) {
    // Columns are the count in the file's head, the rows really present and the count bound. The
    // smallest of head, rows and the 21 flags wins, and a negative head gives 0: head 30 with 25
    // rows binds 21, head 30 with 2 rows binds 2.
    const struct {
        int32_t count;
        int32_t rows;
        int32_t bound;
    } cases[] = {{2, 2, 2}, {30, 2, 2}, {30, 25, 21}, {-5, 3, 0}, {0, 3, 0}, {21, 21, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<RowBytes> rows(static_cast<size_t>(c.rows), fixtures::OneTimeOfferRow(10, "Row"));
        std::vector<uint8_t> file = fixtures::MakeOneTimeOfferFile(c.count, rows);
        // A wrong count is corrected and still succeeds, even when nothing is left to sell; the
        // return value is false just for a file that cannot be read, as in the checks after the
        // loop.
        EXPECT_TRUE(gBindOneTimeOfferTable(file.data(), file.size()));
        EXPECT_EQ(g_OneTimeOfferTable.mCount, c.bound);
        // Cleared while the file's bytes still exist, since file ends with this round of the loop.
        g_OneTimeOfferTable.mClear();
    }
    std::vector<uint8_t> shortFile(5, 0xFF);
    EXPECT_FALSE(gBindOneTimeOfferTable(shortFile.data(), shortFile.size()));
    EXPECT_EQ(g_OneTimeOfferTable.mCount, 0);
    EXPECT_FALSE(gBindOneTimeOfferTable(nullptr, 0));
}

TEST_F(FacilityShops, TheOneTimeShopSellsEachRowOnceAndMoneyEqualToThePriceIsEnough) {
    std::vector<uint8_t> file = fixtures::MakeOneTimeOfferFile(
        2, {fixtures::OneTimeOfferRow(5000, "Lamp", "A lamp"), fixtures::OneTimeOfferRow(9000, "Map", "A map")});
    ASSERT_TRUE(gBindOneTimeOfferTable(file.data(), file.size()));
    // Exactly the first row's price, so a comparison that asked for more than the price would fail
    // here. The purchase leaves 0, which makes the second row too dear later on.
    g_GameWork.mSetMoney(5000);
    Open(TASK_ONE_TIME_SHOP, gOneTimeShopTask);
    // Three decides lead to a purchase: to state 1, to the confirmation in state 2, and the
    // purchase itself.
    Press(kDecide);
    ASSERT_EQ(g_OneTimeShop.mState, 1);
    Press(kDecide);
    ASSERT_EQ(g_OneTimeShop.mState, 2);
    Press(kDecide);
    EXPECT_EQ(g_GameWork.money, 0);
    EXPECT_EQ(gIsOneTimeOfferBought(0), 1);
    EXPECT_TRUE(Heard(15));
    g_Sounds.clear();
    // A row already bought never reaches the confirmation of state 2; the refusal is heard as
    // sound 4.
    Press(kDecide);
    EXPECT_EQ(g_OneTimeShop.mState, 1) << "a bought row is refused";
    EXPECT_TRUE(Heard(4));
    Press(kDown);
    g_Sounds.clear();
    Press(kDecide);
    EXPECT_EQ(g_OneTimeShop.mState, 1) << "too little money";
    EXPECT_GT(g_EffectPopupCount, 0) << "text 20171";
    EXPECT_EQ(gIsOneTimeOfferBought(1), 0);
}

// ---------------------------------------------------------------- save icon shop

TEST_F(FacilityShops, TheSaveIconListTakesUnlockedAndFreeRowsOnly) {
    // An icon's unlock flag is 9000 plus its number. Icon 5 gets its flag although it must stay
    // out, so that its key alone is what excludes it.
    gSetGameFlag(9000 + 2);
    gSetGameFlag(9000 + 5);
    Bind(&g_SaveIconDat, {
                             fixtures::SaveIconRow(100, 7, "Seven"),        // unlocked by entering the shop
                             fixtures::SaveIconRow(-1, 4, "Free"),          // listed without its flag
                             fixtures::SaveIconRow(200, 3, "Locked"),       // no flag
                             fixtures::SaveIconRow(300, 2, "Two"),          // flag set
                             fixtures::SaveIconRow(-1, 150, "Out of range"), // no bought flag
                             fixtures::SaveIconRow(300, 5, "Keyed", 150),   // key 150 not met
                         });
    Open(TASK_SAVE_ICON_SELECT, gSaveIconShopTask);
    // The test set 9002 and 9005 only; 9007 comes from opening the shop, and it must be set before
    // the list is built for row 0 to appear.
    EXPECT_EQ(gCheckGameFlag(9007), 1);
    ASSERT_EQ(g_SaveIconShop.mListedCount, 3);
    // mListed holds table rows, not icon numbers: the last entry is 3, the row of icon 2.
    EXPECT_EQ(g_SaveIconShop.mListed[0], 0);
    EXPECT_EQ(g_SaveIconShop.mListed[1], 1);
    EXPECT_EQ(g_SaveIconShop.mListed[2], 3);
}

TEST_F(FacilityShops, ASaveIconOfPriceMinusOneCostsNothing) {
    Bind(&g_SaveIconDat, {fixtures::SaveIconRow(-1, 4, "Free"), fixtures::SaveIconRow(800, 7, "Seven")});
    g_GameWork.mSetMoney(1000);
    Open(TASK_SAVE_ICON_SELECT, gSaveIconShopTask);
    // Two decides reach the confirmation and the third buys. After that the list is open again, so
    // the second icon takes two decides after the move down.
    Press(kDecide);
    Press(kDecide);
    ASSERT_EQ(g_SaveIconShop.mState, 2);
    Press(kDecide);
    // The bought flags are indexed by icon number, 4 and 7 here, not by table row.
    EXPECT_EQ(g_GameWork.state1506439[4], 1);
    // Subtracting the stored -1 would have left 1001.
    EXPECT_EQ(g_GameWork.money, 1000) << "the stored price -1 takes nothing and gives nothing";
    Press(kDown);
    Press(kDecide);
    Press(kDecide);
    EXPECT_EQ(g_GameWork.state1506439[7], 1);
    // The second icon is paid normally: 1000 - 800 = 200.
    EXPECT_EQ(g_GameWork.money, 200);
}

// ---------------------------------------------------------------- committee

TEST_F(FacilityShops, CommitteeCostsByExpansionCount) {
    // The cost grows tenfold with each expansion from 5000 and is capped: 4 expansions would give
    // 50000000 and cost 9999999. A count of 200 must meet the same cap without overflowing, and a
    // negative count costs as much as none.
    const struct {
        int32_t expansions;
        uint32_t cost;
    } cases[] = {{0, 5000}, {1, 50000}, {3, 5000000}, {4, 9999999}, {9, 9999999}, {200, 9999999}, {-1, 5000}};
    for (const auto& c : cases) EXPECT_EQ(gCommitteeExpansionCost(c.expansions), c.cost) << c.expansions;
}

TEST_F(FacilityShops, TheCommitteeExpandsOneSeatPerVisitFromTheCharactersPoints) {
    stcBaseLayout& layout = g_GameWork.baseLayout;
    // Group 0 has one seat left before the limit of 7 and group 1 has none. The keys repeat the
    // groups' ids in the same order.
    layout.groupCount = 2;
    layout.groups[0].id = 12;
    layout.groups[0].capacity = 6;
    layout.groups[1].id = 13;
    layout.groups[1].capacity = 7;
    layout.keys[0] = 12;
    layout.keys[1] = 13;
    stcCharaRecord& c = Chara(2);
    c.mAddPairEntry(12, 0);
    c.mAddPairEntry(13, 0);
    // Exactly the cost of a first expansion. The committee is paid from the character's points,
    // not from the money.
    c.points = 5000;
    g_ChosenRosterIndex = 2;
    RowBytes row = fixtures::CommitteeRow(12);
    fixtures::WithCommitteeDescription(row, {"One", "Two", "Three"});
    Bind(&g_CommitteeDat, {row});
    Open(TASK_COMMITTEE, gCommitteeTask);
    ASSERT_EQ(g_CommitteeScreen.mCount, 1) << "a committee at 7 seats is not listed";
    Frame();
    // Three decides again, through states 2 and 3, with the expansion on the last one.
    Press(kDecide);
    ASSERT_EQ(g_CommitteeScreen.mState, 2);
    Press(kDecide);
    ASSERT_EQ(g_CommitteeScreen.mState, 3);
    Press(kDecide);
    EXPECT_EQ(c.points, 0u) << "a total of exactly the cost is enough";
    EXPECT_EQ(layout.groups[0].capacity, 7);
    EXPECT_EQ(layout.groups[0].expansionLevel, 1);
    EXPECT_EQ(g_CommitteeScreen.mExpandable[0], 0) << "7 seats: greyed";
    EXPECT_EQ(g_CommitteeScreen.mState, 1);
    g_Sounds.clear();
    Press(kDecide);
    EXPECT_TRUE(Heard(4)) << "one expansion per visit";
    EXPECT_EQ(g_CommitteeScreen.mState, 1);
}

// The committee works on the roster character chosen last, which the game
// work keeps: a game loaded into a program that has chosen nobody yet (its
// field menu's character the first one) still offers that character's
// committees; a chosen index past the roster offers none.
TEST_F(FacilityShops, TheCommitteesCharacterComesBackWithTheSavedGame) {
    stcBaseLayout& layout = g_GameWork.baseLayout;
    layout.groupCount = 1;
    layout.groups[0].id = 12;
    layout.groups[0].capacity = 6;
    layout.keys[0] = 12;
    Chara(0);
    // Character 2 alone has an entry for committee 12, so a listed committee proves that the
    // chosen index was used and not the field menu's character 0.
    Chara(2).mAddPairEntry(12, 0);
    RowBytes row = fixtures::CommitteeRow(12);
    Bind(&g_CommitteeDat, {row});
    RegisterTask(TASK_COMMITTEE, gCommitteeTask);
    ASSERT_EQ(StartTask(TASK_BASE_FIELD), 0);
    // The roster holds three records: 2 has the committee, 0 exists without one, and 255 lies past
    // the end.
    for (const auto& [chosen, listed] : {std::pair<uint8_t, int16_t>{2, 1}, {0, 0}, {255, 0}}) {
        SCOPED_TRACE(int{chosen});
        g_ChosenRosterIndex = chosen;
        // The image is taken after the index is set and the game work is wiped before the load, so
        // what the screen finds can only have come from the image. The next case takes its image
        // from the work loaded here.
        std::vector<uint8_t> image(sizeof(stcGameWork));
        std::memcpy(image.data(), &g_GameWork, image.size());
        std::memset(static_cast<void*>(&g_GameWork), 0, sizeof(stcGameWork));
        g_FieldMenuChara = 0;
        ASSERT_TRUE(gLoadGameWorkImage(image.data(), image.size()));
        // The first frame carries out the change of task, as the id shows; the list is read after
        // one more.
        ChangeTask(TASK_COMMITTEE);
        Frame();
        ASSERT_EQ(gGetCurrentTaskId(), TASK_COMMITTEE);
        Frame();
        EXPECT_EQ(g_CommitteeScreen.mCount, listed);
        // Back to the base, so that the next case enters the committee anew.
        ChangeTask(TASK_BASE_FIELD);
        Frame();
    }
}

// ---------------------------------------------------------------- cheat shop

TEST_F(FacilityShops, TheCheatShopsRatesShareTheBudget) {
    // Word 0 is the budget and words 2 to 4 are the rates that draw on it: 3 x 100 uses up all
    // 300, so the first attempt to raise one must fail.
    gSetGameWorkWord(0, 300);
    for (int32_t w = 2; w <= 4; ++w) gSetGameWorkWord(w, 100);
    gSetGameWorkWord(6, 500);
    Open(TASK_CHEAT_SHOP, gCheatShopTask);
    Press(kDecide);
    ASSERT_EQ(gCheatShop().mState, 1);
    Press(2);
    EXPECT_EQ(gGetGameWorkWord(2), 100) << "no points left";
    for (int32_t i = 0; i < 50; ++i) Press(0);
    EXPECT_EQ(gGetGameWorkWord(2), 50);
    Press(kDown);
    // Ten presses more than there are points: the rate stops at 100 + 50 and the surplus presses
    // change nothing.
    for (int32_t i = 0; i < 60; ++i) Press(2);
    EXPECT_EQ(gGetGameWorkWord(3), 150) << "the 50 points freed";
    EXPECT_EQ(gCheatShopPointsLeft(), 0);
}

TEST_F(FacilityShops, LeavingPageOneSetsTheDifficultyAndPageTwoWrapsTheCrew) {
    gSetGameWorkWord(5, 12);
    gSetGameFlag(3221);
    gSetGameFlag(10004);
    gSetGameWorkWord(12, 18);
    Open(TASK_CHEAT_SHOP, gCheatShopTask);
    Press(kDecide);
    // Cancel is what writes the difficulty: word 5 holds 12 and strengthLevel becomes 112.
    Press(kCancel);
    EXPECT_EQ(g_GameWork.strengthLevel, 112);
    EXPECT_EQ(gCheatShop().mState, 0);
    Press(kDecide);
    Press(13);
    ASSERT_EQ(gCheatShop().mState, 4);
    Press(kDown);
    // With these flags 18 is the last value, so one step up wraps to 0 and one step down returns
    // to 18. That also leaves a value other than 0 for the reset to clear.
    Press(2);
    EXPECT_EQ(gGetGameWorkWord(12), 0);
    Press(0);
    EXPECT_EQ(gGetGameWorkWord(12), 18);
    g_Sounds.clear();
    Press(5);
    EXPECT_EQ(gGetGameWorkWord(12), 0) << "reset with only flag 10004";
    EXPECT_TRUE(Heard(4));
}

TEST_F(FacilityShops, TheCheatShopsBarAndStrengthTexts) {
    // The arguments are value, lower and upper. An empty or reversed range gives 0, which also
    // keeps a zero range from being divided by.
    EXPECT_EQ(gCheatShopBarPercent(250, 0, 500), 50);
    EXPECT_EQ(gCheatShopBarPercent(250, 0, 0), 0) << "no bar when upper is not above lower";
    EXPECT_EQ(gCheatShopBarPercent(5, 10, 3), 0);
    // The cases pin two borders, 4 to 5 and 16 to 17; the other changes of text lie somewhere
    // between 5 and 12 and between 12 and 16.
    const struct {
        int32_t level;
        uint32_t text;
    } cases[] = {{0, 80104}, {4, 80104}, {5, 80105}, {12, 80106}, {16, 80107}, {17, 80108}, {20, 80108}};
    for (const auto& c : cases) EXPECT_EQ(gCheatShopStrengthText(c.level), c.text) << c.level;
    // The flag overrides the level: 20 gave 80108 in the loop. It has to be set after the loop for
    // that reason.
    gSetGameFlag(3414);
    EXPECT_EQ(gCheatShopStrengthText(20), 80113u);
    EXPECT_TRUE(gIsCheatShopSwitchOff(7));
    gSetGameWorkWord(8, 1);
    EXPECT_FALSE(gIsCheatShopSwitchOff(8));
    // Number 11 is not reported as off although the test sets no word for it, so false does not by
    // itself mean switched on.
    EXPECT_FALSE(gIsCheatShopSwitchOff(11));
}

// ---------------------------------------------------------------- enhancement room

TEST_F(FacilityShops, EnhancementRoomsKindsAndPrices) {
    // Kinds do not follow the room order: 83 is kind 3 and 84 is kind 2, and 93 shares the kind of
    // 83. Other rooms give -1.
    const struct {
        int32_t room, kind;
    } rooms[] = {{81, 0}, {82, 1}, {83, 3}, {84, 2}, {85, 4}, {93, 3}, {86, -1}, {80, -1}, {0, -1}};
    for (const auto& r : rooms) EXPECT_EQ(gEnhancementKindOfRoom(r.room), r.kind) << r.room;
    // The modifier is a discount in percent: kind 1 at level 3 costs 8000, and 20 off makes 6400.
    // 150 stops at 0 instead of going negative, and -30 does not raise the price. Kind 1 costs the
    // same at levels 9 and 10, and kind 0 has no price at level 2, its top.
    const struct {
        int32_t modifier, kind, level, price;
    } prices[] = {{0, 1, 9, 20000}, {0, 1, 10, 20000}, {0, 0, 1, 50000}, {0, 0, 2, 0},  {20, 1, 3, 6400},
                  {20, 3, 0, 4000},  {150, 1, 3, 0},    {-30, 1, 3, 8000}, {0, 4, 24, 48000}, {0, 5, 0, 0}};
    for (const auto& p : prices) {
        // The modifier is shared state that stays until it is set again. As the cases stand, the
        // last one leaves it at 0.
        gSetRandomFloorPriceModifier(p.modifier);
        EXPECT_EQ(gEnhancementPrice(p.kind, p.level), p.price) << p.modifier << " " << p.kind << " " << p.level;
    }
}

TEST_F(FacilityShops, OneEnhancementPerVisitFromTheRoomsKind) {
    g_CurrentRoomId = 81;
    stcCharaRecord& c = Chara(0);
    // Chosen so that points cannot explain the later refusal: the first level costs 5000, and the
    // 55000 left would still pay the 50000 of the second.
    c.points = 60000;
    Chara(1, 0);  // HP 0: not listed
    *gEnhancementLevel(&Chara(2), 0) = 2;  // at the top: not listed
    Open(TASK_FACILITY_VARIANT, gEnhancementRoomTask);
    ASSERT_EQ(g_EnhancementRoom.mState, 1);
    ASSERT_EQ(g_EnhancementRoom.mMenuCount, 1);
    EXPECT_EQ(g_EnhancementRoom.mCounts[0], 1);
    Press(kDecide);
    ASSERT_EQ(g_EnhancementRoom.mState, 2);
    Press(kDecide);
    ASSERT_EQ(g_EnhancementRoom.mState, 3);
    Press(kDecide);
    EXPECT_EQ(*gEnhancementLevel(&c, 0), 1);
    EXPECT_EQ(c.points, 55000u);
    EXPECT_TRUE(Heard(52));
    g_EffectPopupCount = 0;
    // The purchase frame does not return to the menu by itself; one more frame does.
    Frame();
    EXPECT_EQ(g_EnhancementRoom.mState, 1) << "the frame after the purchase";
    g_Sounds.clear();
    // The character is below the top level and can pay, so the refusal comes from the limit of one
    // per visit.
    Press(kDecide);
    EXPECT_EQ(g_EnhancementRoom.mState, 1) << "one per visit";
    EXPECT_TRUE(Heard(4));
}

}  // namespace facility_shops_test
