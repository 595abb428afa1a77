/*
 * Checks the achievement rules against a store kept in memory. The fixture passes Unlock and
 * IsUnlocked to the code under test through gSetTrophyStore, so whatever a rule awards ends up in
 * g_unlocked and g_order, which the tests then read back. Tests built on a table call SetUp again
 * for each row, because the store and the game flags are globals that would otherwise carry one
 * row's result into the next. Rules that depend on the program's hooks run between
 * gInstallGameHooks and gRemoveGameHooks.
 */
#include "game/add/pc/trophy.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <set>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/task/field/field_walk.h"
#include "tests/fixtures/database_rows.h"

namespace {

// The achievement store of a test: what is unlocked, in the order unlocked.
std::set<int32_t> g_unlocked;
// Filled only through Unlock. Keys a test puts straight into g_unlocked do not appear here, so
// this list shows just what the code under test awarded.
std::vector<int32_t> g_order;
// A key that is already held is not appended again, because insert then reports false; g_order
// therefore holds a key at most once between two clears.
void Unlock(int32_t key) {
    if (g_unlocked.insert(key).second) g_order.push_back(key);
}
bool IsUnlocked(int32_t key) { return g_unlocked.count(key) != 0; }

// A treasure pick-up's achievement check, with the program's hooks in place.
void TreasurePickUp() {
    gInstallGameHooks();
    gCheckTreasureTrophy();
    gRemoveGameHooks();
}

// The game work's map records as given (active, map id, done word), the
// rest cleared, then the base-objects check with the program's hooks.
struct MapState {
    bool active;
    uint16_t mapId;
    uint16_t done;
};
// Records are filled from index 0 in list order with no bounds check, so the list must not be
// longer than mapRecords. By the expected results, an active record with done 0 and id 5599 blocks
// the award, while a done one (5301), an inactive one (5400) and one with id 5600 do not.
void BaseObjectsCheck(std::initializer_list<MapState> maps) {
    for (stcMapRecord& r : g_GameWork.mapRecords) r = {};
    int32_t i = 0;
    for (const MapState& m : maps) {
        stcMapRecord& r = g_GameWork.mapRecords[i++];
        r.active = m.active ? 1 : 0;
        r.mapId = m.mapId;
        r.value48 = m.done;
    }
    gInstallGameHooks();
    gCheckTrophyBaseObjects();
    gRemoveGameHooks();
    // The records belong to the global game work and the fixture does not reset them, so they are
    // emptied here for the next case.
    for (stcMapRecord& r : g_GameWork.mapRecords) r = {};
}

class TrophyTest : public testing::Test {
protected:
    void SetUp() override {
        g_unlocked.clear();
        g_order.clear();
        // The store is handed over by address, so it is static to stay valid after SetUp returns.
        static const stcTrophyStore store{&Unlock, &IsUnlocked};
        gSetTrophyStore(&store);
        // Rows that set flag 3221 or 2600-2634 would otherwise satisfy the flag conditions of
        // later rows.
        gClearGameFlags();
    }
    void TearDown() override {
        gSetTrophyStore(nullptr);
        gSetClassSetSource(nullptr);
        gClearGameFlags();
    }
    // Inserts into the set directly, which leaves g_order empty. Passing -1 matches no key, so all
    // fifty are held.
    static void unlockZeroTo49Except(int32_t missing) {
        for (int32_t k = 0; k < 50; ++k)
            if (k != missing) g_unlocked.insert(k);
    }
};

// Most limits are tried from both sides, such as 99,999 and 100,000 damage. The whole set is
// compared, so an extra unlock fails a row just as a missing one does.
TEST_F(TrophyTest, GameStatesUnlockTheirIds) {
    const struct {
        const char* name;
        std::function<void()> state;
        std::set<int32_t> unlocked;
    } cases[] = {
        {"damage 99,999", [] { gCheckDamageTrophies(99'999); }, {}},
        {"damage 100,000", [] { gCheckDamageTrophies(100'000); }, {45}},
        {"damage 10^10", [] { gCheckDamageTrophies(10'000'000'000LL); }, {0, 45}},
        {"money 99,999,999", [] { gCheckMoneyTrophy(99'999'999); }, {}},
        {"money 100,000,000", [] { gCheckMoneyTrophy(100'000'000); }, {49}},
        {"target 5109", [] { gCheckBattleTrophies({true, false}, 5109); }, {46}},
        {"target 5110 by an excluded actor", [] { gCheckBattleTrophies({true, true}, 5110); }, {}},
        {"target 5110 without an actor", [] { gCheckBattleTrophies({false, false}, 5110); }, {}},
        {"target 5405 without flag 3221", [] { gCheckBattleTrophies({true, false}, 5405); }, {}},
        {"target 5405 with flag 3221",
         [] {
             // The flag is set inside the lambda because the loop's SetUp clears the flags just
             // before the state runs.
             gPutGameFlag(3221, 1);
             gCheckBattleTrophies({true, false}, 5405);
         },
         {7}},
        {"target 480 with flag 3221",
         [] {
             gPutGameFlag(3221, 1);
             gCheckBattleTrophies({true, false}, 480);
         },
         {1}},
        {"items registered", [] { gCheckTrophy2(true); }, {2}},
        {"items missing", [] { gCheckTrophy2(false); }, {}},
        {"third part registered", [] { gCheckTrophy3(true); }, {3}},
        {"magic registered", [] { gCheckTrophy5(true); }, {5}},
        {"counter 38 at 0", [] { gCheckTrophy38(0); }, {}},
        {"counter 38 at 1", [] { gCheckTrophy38(1); }, {38}},
        {"votes 2", [] { gCheckTrophy40(2); }, {}},
        {"votes 3", [] { gCheckTrophy40(3); }, {40}},
        {"record counter 9", [] { gCheckTrophy41(9); }, {}},
        {"record counter 10", [] { gCheckTrophy41(10); }, {41}},
        {"facility total 29", [] { gCheckTrophy43(29); }, {}},
        {"facility total 30", [] { gCheckTrophy43(30); }, {43}},
        {"facility byte 11", [] { gCheckTrophy44(11); }, {}},
        {"facility byte 12", [] { gCheckTrophy44(12); }, {44}},
        {"item field 299", [] { gCheckTrophy47(299); }, {}},
        {"item field 300", [] { gCheckTrophy47(300); }, {47}},
        // The treasure rule reaches the store through the achievement hook
        // the program installs.
        {"flags 2600-2634 set",
         [] {
             for (int32_t f = 2600; f <= 2634; ++f) gPutGameFlag(f, 1);
             TreasurePickUp();
         },
         {42}},
        {"flag 2634 missing",
         [] {
             // Stops one short: 34 of the 35 flags are set, and that must not be enough.
             for (int32_t f = 2600; f <= 2633; ++f) gPutGameFlag(f, 1);
             TreasurePickUp();
         },
         {}},
        {"no open special map",
         [] { BaseObjectsCheck({{true, 5301, 1}, {false, 5400, 0}, {true, 5600, 0}}); },
         {6}},
        {"an open special map", [] { BaseObjectsCheck({{true, 5301, 1}, {true, 5599, 0}}); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once per test, not once per row, so it is called by hand here.
        SetUp();
        c.state();
        EXPECT_EQ(g_unlocked, c.unlocked);
    }
}

// Keys 0 to 48 are preset, so 49 completes the fifty and 50 must follow without another call. The
// presets bypass g_order, which leaves just these two in it.
TEST_F(TrophyTest, TheLastOfTheFiftyAwardsThePlatinumInTheSameCall) {
    unlockZeroTo49Except(49);
    gUnlockTrophy(49);
    EXPECT_EQ(g_order, (std::vector<int32_t>{49, 50}));
}

// With an empty store, key 51 leaves no trace. With all fifty held, the same key is still not
// stored, but the check behind it awards 50.
TEST_F(TrophyTest, AKeyOutOfRangeUnlocksNothingButStillChecksThePlatinum) {
    gUnlockTrophy(51);
    EXPECT_TRUE(g_unlocked.empty());
    unlockZeroTo49Except(-1);
    gUnlockTrophy(51);
    gUnlockTrophy(-1);
    EXPECT_EQ(g_order, (std::vector<int32_t>{50}));
}

TEST_F(TrophyTest, ThePlatinumItselfIsNotFollowedByTheCheck) {
    gUnlockTrophy(50);
    EXPECT_EQ(g_order, (std::vector<int32_t>{50}));
}

// The second number of a pair is the class id, and a row counts as owned when its id is found
// there. Only an unowned row that passes every filter may hold the award back: 300 does, while
// 1260 and 2299 fall in the special ranges and 2000 does not.
TEST_F(TrophyTest, TheClassSetCountsOnlyGenericIncludedClassesOutsideTheSpecialRanges) {
    const uint16_t pairs[3][2] = {{1, 100}, {2, 0}, {3, 200}};
    const struct {
        const char* name;
        stcTrophyClassRow row;
        bool complete;
    } cases[] = {
        {"owned", {100, true, false, true}, true},
        {"missing", {300, true, false, true}, false},
        {"not generic", {300, false, false, true}, true},
        {"excluded", {300, true, true, true}, true},
        {"no unlock entry", {300, true, false, false}, true},
        {"in 1260-1999", {1260, true, false, true}, true},
        {"in 2210-2299", {2299, true, false, true}, true},
        {"just outside 1260-1999", {2000, true, false, true}, false},
        {"id 0 against an empty pair", {0, true, false, true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Class 200 is owned through the third pair, behind the empty one, so c.row alone decides
        // the result and the search has to go on past a zero.
        const stcTrophyClassRow rows[] = {{200, true, false, true}, c.row};
        gCheckClassSetTrophy(rows, 2, pairs, 3);
        EXPECT_EQ(IsUnlocked(4), c.complete);
    }
}

int g_tierUpdates = 0;
const stcTrophyClassRow kRows[] = {{100, true, false, true}};
const uint16_t kPairs[1][2] = {{1, 100}};
const stcTrophyClassRow* Rows(size_t* count) {
    *count = 1;
    return kRows;
}
// Returns a pointer to the first pair; the count is in pairs, not in single words.
const uint16_t (*Pairs(size_t* count))[2] {
    *count = 1;
    return kPairs;
}

// The first call runs the source's update, finds class 100 owned and unlocks 4. The second must
// stop before the update, which leaves the counter at 1.
TEST_F(TrophyTest, TheFramesCheckStopsOnceTheClassTrophyIsUnlocked) {
    g_tierUpdates = 0;
    static const stcClassSetSource source{[] { ++g_tierUpdates; }, &Rows, &Pairs};
    gSetClassSetSource(&source);
    gCheckAllClassesTrophy();
    gCheckAllClassesTrophy();
    EXPECT_TRUE(IsUnlocked(4));
    EXPECT_EQ(g_tierUpdates, 1);
}

// The all-classes check with the program's hooks, over char.dat as bound: a
// generic class missing from the new-class list keeps the achievement back
// unless its row's exclusion byte is set, and with no table bound (a first
// start before the tables load) nothing has been collected.
TEST_F(TrophyTest, TheClassCheckReadsCharDatAndItsExclusionByte) {
    const struct {
        const char* name;
        bool bound;
        uint8_t missingExcluded;
        bool awarded;
    } cases[] = {
        {"no table loaded", false, 0, false},
        {"a missing class keeps it back", true, 0, false},
        {"an excluded missing class does not", true, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Class 1010 is registered below and 1020 is not, so the exclusion byte of 1020 decides
        // the rows that have a table.
        fixtures::RowBytes missing = fixtures::ClassRow(1020);
        missing.u8(kCharDatExcluded, c.missingExcluded);
        std::vector<uint8_t> rows = fixtures::MakePlainMember({fixtures::ClassRow(1010), missing});
        if (c.bound) {
            ASSERT_TRUE(gBindDataBase(&g_CharacterDat, rows.data(), rows.size(), "char.dat"));
        }
        ASSERT_GE(gAddNewClass(1010), 0);
        gInstallGameHooks();
        gCheckAllClassesTrophy();
        gRemoveGameHooks();
        EXPECT_EQ(IsUnlocked(4), c.awarded);
        // Neither SetUp nor TearDown touches the class table or the new-class list, so each row
        // undoes its own changes. The table is cleared while the bytes in rows still exist.
        g_CharacterDat.mClear();
        for (auto& entry : g_GameWork.newClasses) entry.mSet(0);
    }
}

}  // namespace
