// The assembly menu driven by the program's buttons and the game's hooks, and
// the vote's hall set-up with a seeded gRand over the unit scene's classes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "game/add/pc/effect_popups.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/senator_entry.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "game/rt560e/commands/system/system_commands.h"
#include "game/rt560e/screens/basefield/assembly_in_base.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/rt560e/screens/field/field_setup.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/assembly/assembly.h"
#include "game/rt560e/screens/assembly/assembly_hall.h"
#include "game/rt560e/screens/assembly/bill_rules.h"
#include "game/rt560e/screens/assembly/senator_rules.h"
#include "tests/fixtures/assembly_rows.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace assembly_menu_test {

using game_test::BoundTable;

constexpr int32_t kDecide = 8;
constexpr int32_t kCancel = 7;
constexpr int32_t kHallMapIndex = 3;

std::vector<int32_t>* g_Sounds = nullptr;

class AssemblyMenu : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        if (HasFatalFailure()) return;
        gInstallGameHooks();
        gClearGameFlags();
        gSetGameFlag(1511);  // not the first vote: no opening talk
        cursortest::ResetHeights(-10.0f);
        g_Sounds = &sounds;
        gSetSePlayedHook([](int32_t n) { g_Sounds->push_back(n); });
        savedCount = g_GameWork.rosterCount;
        savedMap = g_GameWork.currentMap;
        savedMapIndex = g_GameWork.currentMapIndex;
        savedMapType = g_GameWork.g_MapType;
        for (int32_t i = 0; i < 3; ++i) Chara(i, 1010);
        g_GameWork.rosterCount = 3;
        std::memset(g_GameWork.block659624, 0, sizeof g_GameWork.block659624);
        g_GameWork.word1505482 = 0;
        g_GameWork.mapRecords[kHallMapIndex].mapId = kAssemblyHallMap;
        g_AssemblyAttendees = {};
        gAssemblyKeepState(0);
    }
    void TearDown() override {
        gSetSePlayedHook(nullptr);
        g_Sounds = nullptr;
        gSetRandScript(nullptr);
        gReleaseAssemblyHall(&g_AssemblySession);
        for (clsCharacter& u : g_BattleUnits) {
            if (u.mIsActive()) u.mRelease();
            u.mSenator = nullptr;
        }
        g_GameWork.mapRecords[kHallMapIndex].mapId = 0;
        g_GameWork.currentMap = savedMap;
        g_GameWork.currentMapIndex = savedMapIndex;
        g_GameWork.g_MapType = savedMapType;
        gResetScripts();
        script.mAbortTalk();
        gResetEffectPopups();  // the refusals' windows
        g_GameWork.rosterCount = savedCount;
        std::memset(g_GameWork.block659624, 0, sizeof g_GameWork.block659624);
        g_GameWork.word1505482 = 0;
        gAssemblySetState(0);
        gClearGameFlags();
        gRemoveGameHooks();
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    static stcCharaRecord& Chara(int32_t i, uint16_t classId) {
        stcCharaRecord& r = g_GameWork.roster[i];
        r.mClear();
        r.classId = classId;
        r.classFamily = static_cast<int16_t>(classId / 10);
        r.hp = 100;
        r.stat[0] = 100;
        r.level = 10;
        r.points = 1000;
        r.byte4448 = static_cast<uint8_t>(i);
        r.seatIndex = -1;
        std::snprintf(r.name, sizeof r.name, "Chara %d", i);
        return r;
    }
    static void Senators(const std::vector<fixtures::SenatorEntryDesc>& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            const std::vector<uint8_t> b = fixtures::SenatorEntryBytes(list[i]);
            std::memcpy(&gSenatorEntries()[i], b.data(), b.size());
        }
        g_GameWork.word1505482 = static_cast<int16_t>(list.size());
    }
    static void Frame(const std::map<int32_t, int32_t>& pressed = {}) {
        cursortest::SetButtons({}, pressed);
        gAssemblyTask(1);
        cursortest::ReleaseButtons();
    }
    // Opens the menu and chooses roster character 0 as the proposer.
    void ChooseFirstProposer() {
        gAssemblyOpen();
        Frame({{kDecide, 2}});
        ASSERT_EQ(gAssemblyGetState(), 2);
        sounds.clear();
    }
    std::vector<int32_t> sounds;
    int16_t savedCount = 0;
    stcMapRecord savedMap = {};
    int16_t savedMapIndex = 0;
    uint8_t savedMapType = 0;
};

TEST_F(AssemblyMenu, TheModeFollowsFlags3431And3415) {
    struct Case {
        bool f3431, f3415;
        int32_t mode;
    };
    for (const Case& c : {Case{true, false, 2}, Case{true, true, 2}, Case{false, true, 0}, Case{false, false, 1}}) {
        gPutGameFlag(3431, c.f3431 ? 1 : 0);
        gPutGameFlag(3415, c.f3415 ? 1 : 0);
        gAssemblyOpen();
        EXPECT_EQ(gAssemblyMode(), c.mode) << c.f3431 << c.f3415;
        EXPECT_EQ(gAssemblyGetState(), 1);
    }
}

// In modes 0 and 2 the base's cursor object walks to the seat of the unit
// that shows the highlighted character (cell x 12, cell z 12 + 12), and the
// camera follows it; mode 1 leaves it, and so does a held button 6; a
// decide in mode 0 takes it to the chosen one's seat too.
TEST_F(AssemblyMenu, TheCursorObjectFollowsTheHighlightedCharacterInModesZeroAndTwo) {
    BoundTable<clsDataBase<stcWishDat>> table(&g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.type = 20})}));
    const int32_t savedFirst = g_GameWork.floorFirstSeat, savedCount = g_GameWork.floorSeatCount;
    const stcPlacedSeat savedSeats[2] = {g_GameWork.seats[0], g_GameWork.seats[1]};
    g_GameWork.floorFirstSeat = 0;
    g_GameWork.floorSeatCount = 2;
    g_GameWork.seats[0].x = 2;
    g_GameWork.seats[0].z = 3;
    g_GameWork.seats[1].x = 5;
    g_GameWork.seats[1].z = 7;
    // Units 20 and 21 show roster characters 0 and 1 on seats 0 and 1.
    for (int32_t i = 0; i < 2; ++i) {
        g_GameWork.roster[i].seatIndex = static_cast<int8_t>(i);
        clsCharacter& u = g_BattleUnits[20 + i];
        u.mRecord = &g_GameWork.roster[i];
        u.mActive = 1;
    }
    struct Case {
        bool f3431, f3415;
        std::set<int32_t> held;
        bool follows;
    };
    for (const Case& c : {Case{false, true, {}, true}, Case{false, false, {}, false}, Case{true, false, {}, true},
                          Case{false, true, {6}, false}}) {
        SCOPED_TRACE(testing::Message() << c.f3431 << c.f3415 << " held " << c.held.size());
        gPutGameFlag(3431, c.f3431 ? 1 : 0);
        gPutGameFlag(3415, c.f3415 ? 1 : 0);
        gAssemblyOpen();
        g_Cursor.mSetPosition(0.0f, -10.0f, 0.0f);
        g_CameraFollowTarget = -1;
        cursortest::SetButtons(c.held, {{1, 2}});  // down to roster character 1
        gAssemblyTask(1);
        cursortest::ReleaseButtons();
        for (int32_t f = 0; f < 12; ++f) g_Cursor.clsMoveObj::mUpdate(0, 0);
        if (c.follows) {
            EXPECT_NEAR(g_Cursor.mPos[0], 60.0f, 0.01f);
            EXPECT_NEAR(g_Cursor.mPos[2], 96.0f, 0.01f);
            EXPECT_EQ(g_CameraFollowTarget, 0);
        } else {
            EXPECT_EQ(g_Cursor.mPos[0], 0.0f);
            EXPECT_EQ(g_Cursor.mPos[2], 0.0f);
            EXPECT_EQ(g_CameraFollowTarget, -1);
        }
    }
    // Mode 0: back up to character 0 with the cursor held back, then a
    // decide walks it there.
    gPutGameFlag(3431, 0);
    gPutGameFlag(3415, 1);
    gAssemblyOpen();
    g_Cursor.mSetPosition(0.0f, -10.0f, 0.0f);
    Frame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 2);
    for (int32_t f = 0; f < 12; ++f) g_Cursor.clsMoveObj::mUpdate(0, 0);
    EXPECT_NEAR(g_Cursor.mPos[0], 24.0f, 0.01f);
    EXPECT_NEAR(g_Cursor.mPos[2], 48.0f, 0.01f);
    for (int32_t i = 0; i < 2; ++i) {
        g_BattleUnits[20 + i].mActive = 0;
        g_BattleUnits[20 + i].mRecord = nullptr;
    }
    g_GameWork.floorFirstSeat = savedFirst;
    g_GameWork.floorSeatCount = savedCount;
    g_GameWork.seats[0] = savedSeats[0];
    g_GameWork.seats[1] = savedSeats[1];
}

// Mode 2's item-entry toggle: button 9 on the proposer list, button 6 or a
// click on the toggle line under the right panel on the bill list, each
// with sound 9; button 5 switches the map's cell markers (the shown byte
// and its copy) on either list.
TEST_F(AssemblyMenu, TheToggleAndTheMarkerButton) {
    BoundTable<clsDataBase<stcWishDat>> table(&g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.type = 20})}));
    gSetGameFlag(3431);
    gAssemblyOpen();
    ASSERT_EQ(gAssemblyMode(), 2);
    Frame({{9, 2}});
    EXPECT_EQ(gAssemblyItemToggle(), 1);
    Frame({{9, 2}});
    EXPECT_EQ(gAssemblyItemToggle(), 0);
    EXPECT_EQ(sounds, (std::vector<int32_t>{9, 9}));
    Frame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 2);
    sounds.clear();
    Frame({{6, 2}});
    EXPECT_EQ(gAssemblyItemToggle(), 1);
    // With the toggle on, the proposer buttons leave the proposer.
    Frame({{13, 2}});
    EXPECT_EQ(gAssemblyProposerIndex(), 0);
    cursortest::TheInput().mouseX = 700;
    cursortest::TheInput().mouseY = 120;
    cursortest::TheInput().mouseBits = 0x1;
    gAssemblyTask(1);
    cursortest::TheInput().mouseBits = 0;
    EXPECT_EQ(gAssemblyItemToggle(), 0) << "the click on the toggle line (652..912, 107..147)";
    EXPECT_EQ(sounds, (std::vector<int32_t>{9, 9}));
    const uint8_t shown = g_FieldGridShown;
    Frame({{5, 2}});
    EXPECT_EQ(g_FieldGridShown, shown != 0 ? 0 : 1);
    EXPECT_EQ(g_GridOverlayOption, g_FieldGridShown);
    Frame({{5, 2}});
    EXPECT_EQ(g_FieldGridShown, shown);
}

TEST_F(AssemblyMenu, AProposerListsItsBillsAndDrawsAttendees) {
    const std::vector<uint8_t> wish = fixtures::MakePlainMember({
        fixtures::WishRow({.baseCost = 100, .type = 20, .name = "Vote"}),
        fixtures::WishRow({.type = 350}),  // types 300-399 only under flag 3413
        fixtures::WishRow({.type = 41}),   // never listed
        fixtures::WishRow({.baseCost = 50, .type = 3}),
    });
    BoundTable<clsDataBase<stcWishDat>> table(&g_WishDat, wish);
    std::vector<fixtures::SenatorEntryDesc> list(7);
    Senators(list);
    ChooseFirstProposer();
    ASSERT_EQ(gAssemblyBillCount(), 2);
    EXPECT_EQ(gAssemblyBillRows()[0], 0);
    EXPECT_EQ(gAssemblyBillRows()[1], 3);
    EXPECT_EQ(gAssemblyGetProposer(), 0);
    ASSERT_EQ(g_AssemblyAttendees.mCount, 7) << "fewer than 36 senators: all of them";
    std::set<int16_t> ids(g_AssemblyAttendees.mIds, g_AssemblyAttendees.mIds + 7);
    EXPECT_EQ(ids.size(), 7u) << "no senator twice";
    EXPECT_EQ(g_AssemblyAttendees.mWeightTotal, 7);
}

// At most 64 bills are listed; the rest are left out (and logged).
TEST_F(AssemblyMenu, AtMost64BillsAreListed) {
    std::vector<fixtures::RowBytes> rows;
    for (int32_t i = 0; i < 70; ++i) rows.push_back(fixtures::WishRow({.type = 20}));
    BoundTable<clsDataBase<stcWishDat>> table(&g_WishDat, fixtures::MakePlainMember(rows));
    ChooseFirstProposer();
    EXPECT_EQ(gAssemblyBillCount(), 64);
    // The list still steps and draws to its end.
    for (int32_t i = 0; i < 70; ++i) Frame({{20, 2}});
    EXPECT_LT(gAssemblyTop() + gAssemblyCursor(), 64);
}

TEST_F(AssemblyMenu, AChosenVoteBillTakesItsCostAndRequestsTheVote) {
    BoundTable<clsDataBase<stcWishDat>> table(
        &g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.baseCost = 100, .type = 20})}));
    ChooseFirstProposer();
    Frame({{kDecide, 2}});
    EXPECT_EQ(gAssemblyResult(), 3);
    EXPECT_EQ(gAssemblyGetState(), 100) << "the menu idles while the vote runs";
    EXPECT_EQ(g_GameWork.roster[0].points, 900u);
    EXPECT_EQ(g_GameWork.mGetCurrentMapRecord()->mapId, kAssemblyHallMap);
    EXPECT_EQ(sounds, std::vector<int32_t>{1});
    ASSERT_NE(gAssemblyCurrentBill(), nullptr);
    EXPECT_EQ(gAssemblyCurrentBill()->mType, 20);
    // The next opening starts without a bill: the row chosen here belongs to
    // this table, and a hall set up later must not read it.
    gAssemblyOpen();
    EXPECT_EQ(gAssemblyCurrentBill(), nullptr);
}

// A vote request without the hall's map fails: result -2, the cost given
// back, sound 4, the menu back on its bill list.
TEST_F(AssemblyMenu, AVoteWithoutTheHallMapFailsAndGivesTheCostBack) {
    BoundTable<clsDataBase<stcWishDat>> table(
        &g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.baseCost = 100, .type = 20})}));
    g_GameWork.mapRecords[kHallMapIndex].mapId = 0;
    ChooseFirstProposer();
    Frame({{kDecide, 2}});
    EXPECT_EQ(gAssemblyResult(), -2);
    EXPECT_EQ(gAssemblyGetState(), 2);
    EXPECT_EQ(g_GameWork.roster[0].points, 1000u);
    EXPECT_EQ(sounds, (std::vector<int32_t>{1, 4}));
}

TEST_F(AssemblyMenu, ARefusedBillTakesNothing) {
    BoundTable<clsDataBase<stcWishDat>> table(
        &g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.baseCost = 5000, .type = 20})}));
    ChooseFirstProposer();
    Frame({{kDecide, 2}});
    EXPECT_EQ(gAssemblyGetState(), 2);
    EXPECT_EQ(g_GameWork.roster[0].points, 1000u);
    EXPECT_EQ(sounds, std::vector<int32_t>{4});
}

TEST_F(AssemblyMenu, CancellingTheBillListShowsTheProposer) {
    BoundTable<clsDataBase<stcWishDat>> table(&g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.type = 20})}));
    for (int32_t i = 0; i < 64; ++i) Chara(i, 1010);
    g_GameWork.rosterCount = 64;
    ChooseFirstProposer();
    for (int32_t i = 0; i < 60; ++i) Frame({{13, 2}});
    EXPECT_EQ(gAssemblyProposerIndex(), 60);
    Frame({{kCancel, 2}});
    EXPECT_EQ(gAssemblyGetState(), 1);
    EXPECT_EQ(gAssemblyTop(), 57);
    EXPECT_EQ(gAssemblyCursor(), 3);
    // The proposer list's cancel leaves the assembly.
    Frame({{kCancel, 2}});
    EXPECT_EQ(gAssemblyResult(), -1);
}

TEST_F(AssemblyMenu, CyclingSkipsCharactersWhoAreNotFit) {
    BoundTable<clsDataBase<stcWishDat>> table(&g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.type = 20})}));
    g_GameWork.roster[1].hp = 0;  // down
    ChooseFirstProposer();
    Frame({{13, 2}});
    EXPECT_EQ(gAssemblyProposerIndex(), 2);
    EXPECT_EQ(sounds, std::vector<int32_t>{9});
    g_GameWork.roster[2].hp = 0;
    sounds.clear();
    Frame({{10, 2}});
    Frame({{10, 2}});
    EXPECT_EQ(gAssemblyProposerIndex(), 0) << "the only fit character stays";
}

// Held, the proposer buttons step every frame as a press does (each frame
// of the hold answers with the button's repeat), either way round the
// roster of three fit characters.
TEST_F(AssemblyMenu, HoldingAProposerButtonStepsEveryFrame) {
    BoundTable<clsDataBase<stcWishDat>> table(&g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.type = 20})}));
    ChooseFirstProposer();
    struct Case {
        int32_t button;
        std::vector<int32_t> proposers;
    };
    for (const Case& c : {Case{13, {1, 2, 0, 1}}, Case{10, {2, 1, 0, 2}}}) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(gAssemblyChooseProposer(0));
        sounds.clear();
        std::vector<int32_t> seen;
        Frame({{c.button, 2}});
        seen.push_back(gAssemblyProposerIndex());
        for (int32_t held = 0; held < 3; ++held) {
            Frame({{c.button, 1}});
            seen.push_back(gAssemblyProposerIndex());
        }
        EXPECT_EQ(seen, c.proposers);
        EXPECT_EQ(sounds, std::vector<int32_t>(4, 9));
        EXPECT_EQ(gAssemblyGetState(), 2);
    }
}

TEST_F(AssemblyMenu, TheSenatorListSortsByItsKey) {
    BoundTable<clsDataBase<stcWishDat>> table(&g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.type = 40})}));
    Senators({{.baseLevel = 5}, {.baseLevel = 9, .presence = 0}, {.baseLevel = 7}, {.baseLevel = 1}});
    ChooseFirstProposer();
    Frame({{kDecide, 2}});
    EXPECT_EQ(gAssemblyGetState(), 30);
    EXPECT_EQ(gAssemblySenatorListCount(), 3) << "the absent senator is not listed";
    Frame({{kCancel, 2}});
    EXPECT_EQ(gAssemblyGetState(), 2);
    EXPECT_EQ(gAssemblyResult(), -2);
}

// ---- the hall

class AssemblyHall : public AssemblyMenu {
protected:
    void Request(uint16_t type, uint8_t level = 0) {
        wish.reset();
        wish = std::make_unique<BoundTable<clsDataBase<stcWishDat>>>(
            &g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.type = type, .level = level})}));
        ChooseFirstProposer();
        Frame({{kDecide, 2}});
        ASSERT_EQ(gAssemblyResult(), 3);
    }
    std::unique_ptr<BoundTable<clsDataBase<stcWishDat>>> wish;
};

// Seven senators sorted by kind k0 >= ... >= k6 vote k3, k1, k2, k0, k4, k5,
// k6: the highest kind moves to the middle.
TEST_F(AssemblyHall, TheHighestKindVotesFromTheMiddle) {
    Senators({{.kind = 10}, {.kind = 70}, {.kind = 30}, {.kind = 50}, {.kind = 20}, {.kind = 60}, {.kind = 40}});
    gSeedRand(7);
    Request(20);
    std::srand(3);
    ASSERT_TRUE(gSetupAssemblyHall(&g_AssemblySession));
    const stcAssemblySession& s = g_AssemblySession;
    EXPECT_EQ(s.mVoterCount, 7);
    EXPECT_EQ(s.mTotalWeight, 70);
    std::vector<int32_t> kinds;
    for (int32_t p = 0; p < s.mVoterCount; ++p) {
        ASSERT_NE(s.mVoterOrder[p], kVoterEmpty);
        kinds.push_back(g_BattleUnits[s.mVoterOrder[p]].mSenator->mKind);
    }
    EXPECT_EQ(kinds, (std::vector<int32_t>{40, 60, 50, 70, 30, 20, 10}));
    EXPECT_GE(s.mPartyLeaderUnit, 0) << "the proposer stands in the hall";
    EXPECT_EQ(g_GameWork.g_MapType, 4);
    EXPECT_GE(gHallBackgroundIndex(), 0);
    EXPECT_LT(gHallBackgroundIndex(), 7);
    EXPECT_EQ(gAssemblyGetState(), 100);
    EXPECT_EQ(s.mState, 1200) << "the bill's opening talk comes first";
    // Each placed senator has its goods and a favour in range.
    for (int32_t p = 0; p < 7; ++p) {
        const clsCharacter& u = g_BattleUnits[s.mVoterOrder[p]];
        EXPECT_GE(u.mFavour, -120);
        EXPECT_LE(u.mFavour, 120);
        EXPECT_EQ(u.mVote, 1);
    }
}

// A senator requiring bill level 5 attends a bill of level 5, not of 4.
TEST_F(AssemblyHall, TheRequiredBillLevelFiltersSenators) {
    for (uint8_t level : {uint8_t{4}, uint8_t{5}}) {
        SCOPED_TRACE(level);
        Senators({{.kind = 10, .requiredLevel = 5}, {.kind = 20}});
        g_AssemblyAttendees = {};
        Request(20, level);
        ASSERT_TRUE(gSetupAssemblyHall(&g_AssemblySession));
        EXPECT_EQ(g_AssemblySession.mVoterCount, level == 5 ? 2 : 1);
        gReleaseAssemblyHall(&g_AssemblySession);
        for (clsCharacter& u : g_BattleUnits) {
            if (u.mIsActive()) u.mRelease();
        }
    }
}

// A special senator kept by its roll that finds no seat beside a unit in 999
// draws is left out; its place in the order stays empty.
TEST_F(AssemblyHall, ASpecialSenatorWithoutNeighboursIsSkippedAfter999Draws) {
    Senators({{.kind = 91}});
    Request(20);
    const int32_t keep[] = {0};  // the keep roll (below 25)
    stcRandScript script;
    script.values = keep;
    script.count = 1;
    gSetRandScript(&script);
    ASSERT_TRUE(gSetupAssemblyHall(&g_AssemblySession));
    gSetRandScript(nullptr);
    EXPECT_EQ(script.asked[0], 101) << "the keep roll";
    for (int32_t i = 1; i < stcRandScript::kAskedCapacity; ++i) EXPECT_EQ(script.asked[i], kHallSeatCount) << i;
    EXPECT_GE(script.askedCount, 1 + kHallSeatDraws);
    EXPECT_EQ(g_AssemblySession.mVoterCount, 0);
    EXPECT_EQ(g_AssemblySession.mVoterOrder[0], kVoterEmpty);
    EXPECT_EQ(g_SpecialSenatorCount, 0);
}

// With flag 1511 clear every special senator is removed and the first vote
// opens with its talk.
TEST_F(AssemblyHall, TheFirstVoteHasNoSpecialSenators) {
    gClearGameFlag(1511);
    Senators({{.kind = 95}, {.kind = 10}});
    Request(20);
    ASSERT_TRUE(gSetupAssemblyHall(&g_AssemblySession));
    EXPECT_EQ(g_AssemblySession.mVoterCount, 1);
    EXPECT_EQ(g_AssemblySession.mState, 1250);
    EXPECT_EQ(gCheckGameFlag(1511), 1);
}

// Party members with passive 721 vote after the senators; the proposer is no
// party candidate.
TEST_F(AssemblyHall, PartyMembersVoteAfterTheSenators) {
    GivePassive(&g_GameWork.roster[0], 721);
    GivePassive(&g_GameWork.roster[2], 721);
    g_GameWork.roster[2].level = 100;
    Senators({{.kind = 10}});
    Request(20);
    ASSERT_TRUE(gSetupAssemblyHall(&g_AssemblySession));
    const stcAssemblySession& s = g_AssemblySession;
    ASSERT_EQ(s.mPartyCandidateCount, 1);
    EXPECT_EQ(s.mPartyCandidates[0], 2);
    EXPECT_EQ(s.mVoterCount, 2);
    EXPECT_EQ(s.mTotalWeight, 10 + 110);
    EXPECT_EQ(s.mVoterOrder[1], s.mPartyVoters[0]);
    EXPECT_EQ(g_GameWork.roster[2].reserve[kRecordPartyMarkReserveByte], 1);
    gReleaseAssemblyHall(&g_AssemblySession);
    EXPECT_EQ(g_GameWork.roster[2].reserve[kRecordPartyMarkReserveByte], 0);
}

// The set-up's bounds: a saved senator count outside 0..128 is held there;
// only a kind with a senator.dat row rolls a status (kind 10 sleeps by its
// row's chance of 100, kind 20 has no row); at most 16 of the party's
// members with passive 721 are candidates.
TEST_F(AssemblyHall, TheSetUpKeepsItsBounds) {
    for (const auto& [word, count] : {std::pair{300, 128}, std::pair{-5, 0}, std::pair{7, 7}}) {
        g_GameWork.word1505482 = static_cast<int16_t>(word);
        EXPECT_EQ(gSenatorCount(), count) << word;
    }
    const BoundTable<clsDataBase<stcSenatorDat>> senatorDat(
        &g_SenatorDat, fixtures::MakePlainMember({fixtures::SenatorDatRow({.key = 10, .sleepChance = 100})}));
    g_GameWork.rosterCount = 20;
    for (int32_t i = 1; i < 20; ++i) GivePassive(&Chara(i, 1010), 721);
    Senators({{.kind = 10}, {.kind = 20}});
    Request(20);
    ASSERT_TRUE(gSetupAssemblyHall(&g_AssemblySession));
    const stcAssemblySession& s = g_AssemblySession;
    EXPECT_EQ(s.mPartyCandidateCount, kPartyVoterCapacity);
    EXPECT_EQ(s.mPartyVoterCount, kPartyVoterCapacity);
    EXPECT_EQ(s.mPartyCandidates[kPartyVoterCapacity - 1], kPartyVoterCapacity) << "in roster order";
    EXPECT_EQ(g_GameWork.roster[19].reserve[kRecordPartyMarkReserveByte], 0) << "past the 16th: no candidate";
    int32_t seen = 0;
    for (int32_t p = 0; p < s.mVoterCount; ++p) {
        const clsCharacter& u = g_BattleUnits[s.mVoterOrder[p]];
        if (u.mSenator == nullptr) continue;
        ++seen;
        ASSERT_NE(u.mRecord, nullptr);
        if (u.mSenator->mKind == 10) {
            EXPECT_NE(u.mRecord->statusValue[2], 0) << "asleep by its row";
        } else {
            EXPECT_EQ(u.mRecord->statusValue[2], 0) << "no row: no sleep";
            EXPECT_EQ(u.mRecord->statusValue[4], 0) << "no row: no contrary mood";
        }
    }
    EXPECT_EQ(seen, 2);
}

// A party candidate who cannot be made a unit (here: one temporary record
// is left free, and the first candidate takes it) stays out of the hall:
// the later candidate is skipped without a vote or a seat, the set-up goes
// on and the proposer (a roster unit, no temporary record) still stands.
TEST_F(AssemblyHall, AnUnspawnablePartyCandidateIsSkipped) {
    std::vector<int32_t> taken;
    bool oneLeft = false;
    for (int32_t i = 0; i < kTempCharaRecordCount; ++i) {
        if (g_TempCharaRecords[i].inUse != 0) continue;
        if (!oneLeft) {
            oneLeft = true;
            continue;
        }
        g_TempCharaRecords[i].mMarkInUse();
        taken.push_back(i);
    }
    GivePassive(&g_GameWork.roster[1], 721);
    GivePassive(&g_GameWork.roster[2], 721);
    Senators({{.kind = 10}});
    Request(20);
    const bool set = gSetupAssemblyHall(&g_AssemblySession);
    const stcAssemblySession s = g_AssemblySession;
    gReleaseAssemblyHall(&g_AssemblySession);
    for (clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive()) u.mRelease();
    }
    for (int32_t i : taken) g_TempCharaRecords[i].inUse = 0;
    ASSERT_TRUE(oneLeft) << "a temporary record was free";
    ASSERT_TRUE(set) << "the set-up goes on without the candidate";
    EXPECT_EQ(s.mPartyCandidateCount, 2);
    ASSERT_EQ(s.mPartyVoterCount, 1) << "the second candidate found no record";
    EXPECT_EQ(s.mVoterCount, 1) << "nor a senator: no record left for one";
    EXPECT_EQ(s.mVoterOrder[0], s.mPartyVoters[0]);
    EXPECT_EQ(s.mVoterOrder[1], kVoterEmpty);
    EXPECT_GE(s.mPartyLeaderUnit, 0) << "the proposer stands in the hall";
    EXPECT_EQ(g_GameWork.roster[2].reserve[kRecordPartyMarkReserveByte], 0) << "the release clears the skipped mark";
}

// A proposer who cannot be made a unit (here: none was chosen) ends the
// set-up as a failed request: the hall released, the menu on its bill list.
TEST_F(AssemblyHall, AnUnplaceableProposerFailsTheSetUp) {
    Senators({{.kind = 10}});
    gAssemblyOpen();
    EXPECT_FALSE(gSetupAssemblyHall(&g_AssemblySession));
    EXPECT_EQ(g_AssemblySession.mPartyLeaderUnit, -1);
    EXPECT_EQ(gAssemblyGetState(), 2);
    EXPECT_EQ(gCheckGameFlag(3285), 0);
    EXPECT_EQ(sounds, std::vector<int32_t>{4});
    for (const clsCharacter& u : g_BattleUnits) EXPECT_FALSE(u.mIsActive()) << "the hall's units are taken off";
}

// The vote's task: entry mode 0 sets the hall up on its first frame; state 0
// walks the cursor.
TEST_F(AssemblyHall, TheSessionTaskSetsTheHallUpOnAFreshEntry) {
    Senators({{.kind = 10}, {.kind = 20}});
    Request(20);
    gSetAssemblySessionEntryMode(0);
    gAssemblySessionTask(0);
    EXPECT_EQ(g_AssemblySession.mVoterCount, 2);
    g_AssemblySession.mState = 0;
    gAssemblySessionTask(1);
    EXPECT_EQ(g_AssemblySession.mState, 0);
    // Entry mode 1 (back from the battle) keeps the hall.
    gSetAssemblySessionEntryMode(1);
    g_AssemblySession.mVoterCount = 99;
    gAssemblySessionTask(0);
    EXPECT_EQ(g_AssemblySession.mVoterCount, 99);
    gSetAssemblySessionEntryMode(0);
}

// The base's way in: the command menu opens the menu (gAssemblyOpen) and the
// base's assembly mode steps it; a chosen vote bill makes the base wait; the
// screen-change command 52 keeps the menu, enters task 9 with entry mode 0,
// and the task's first frame seats the hall.
TEST_F(AssemblyHall, FromTheBaseToASeatedHall) {
    Senators({{.kind = 10}, {.kind = 20}});
    wish = std::make_unique<BoundTable<clsDataBase<stcWishDat>>>(
        &g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.baseCost = 10, .type = 20})}));
    gAssemblyOpen();
    gSetBaseFieldMode(kBaseModeCommandMenu);
    gPushBaseFieldMode(kBaseModeAssembly);
    cursortest::SetButtons({}, {{kDecide, 2}});
    gAssemblyInBaseStep(&g_BaseField);
    cursortest::ReleaseButtons();
    ASSERT_EQ(gAssemblyGetState(), 2);
    cursortest::SetButtons({}, {{kDecide, 2}});
    gAssemblyInBaseStep(&g_BaseField);
    cursortest::ReleaseButtons();
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeAssemblyWait);
    gResetTasks();
    RegisterTask(TASK_ASSEMBLY, gAssemblyTask);
    RegisterTask(TASK_ASSEMBLY_SESSION, gAssemblySessionTask);
    gSetAssemblySessionEntryMode(1);
    EXPECT_EQ(Script::SystemHandlers::OpenFacility(nullptr, nullptr, 52), 1);
    EXPECT_EQ(gGetPendingTaskId(), TASK_ASSEMBLY_SESSION);
    EXPECT_EQ(g_AssemblySessionEntryMode, 0);
    EXPECT_EQ(gAssemblyGetKeepState(), 1);
    RunTasks();  // the switch, at the frame's end
    RunTasks();  // task 9's first frame
    EXPECT_EQ(gGetCurrentTaskId(), TASK_ASSEMBLY_SESSION);
    EXPECT_EQ(g_AssemblySession.mVoterCount, 2) << "the hall is seated";
    EXPECT_GE(g_AssemblySession.mPartyLeaderUnit, 0);
    EXPECT_EQ(gAssemblyGetState(), 100);
    gResetTasks();
    gAssemblyKeepState(0);
    gSetBaseFieldMode(kBaseModeWalk);
}

}  // namespace assembly_menu_test
