/*
 * Tests how classes, committee bills and ministry posts become open, and how story flags change
 * ranks and party limits. The functions under test work on the global g_GameWork and the game
 * flags, so the fixture resets the parts it uses before and after a test. A test then fills in a
 * roster, flags or play records, calls an update, and reads the lists back through NewClasses and
 * Unlocked. Several tests go through tables of cases placed on both sides of a limit. The run-time
 * switch and the added-class hook live outside the cleared state, so the tests that set them put
 * them back themselves.
 */
#include "game/rt560e/game/gamefuncs/class_unlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using fixtures::MakePlainMember;
using game_test::BoundTable;

// One roster entry as a test writes it. The family is not given, because SetRoster derives it from
// classId. An origin other than 0 marks a character of another side, whose level must not open
// anything.
struct Member {
    uint16_t classId;
    int16_t level;
    uint8_t origin = 0;
};

// A game work with empty unlock lists and the roster given.
class Unlocks : public ::testing::Test {
protected:
    void SetUp() override {
        Clear();
    }
    void TearDown() override {
        Clear();
    }
    // Also called between the cases of a table, so that a class or flag from one case cannot make
    // the next one pass. State that a new test touches has to be added here, or it leaks into
    // later tests.
    static void Clear() {
        gClearGameFlags();
        // An entry is one packed word with the class id in its upper 16 bits, and 0 means empty.
        for (auto& e : g_GameWork.newClasses) e.mSet(0);
        std::memset(g_GameWork.unlockedClasses, 0, sizeof g_GameWork.unlockedClasses);
        g_GameWork.g_UnlockedClassCount = 0;
        // The first two bytes of this block hold the copy of the unlocked count that CountCopy
        // reads.
        std::memset(g_GameWork.state1505780, 0, sizeof g_GameWork.state1505780);
        std::memset(g_GameWork.unlockWords, 0, sizeof g_GameWork.unlockWords);
        std::memset(g_GameWork.unlockBytes, 0, sizeof g_GameWork.unlockBytes);
        std::memset(g_GameWork.unlockWords2238040, 0, sizeof g_GameWork.unlockWords2238040);
        std::memset(&g_GameWork.playRecords, 0, sizeof g_GameWork.playRecords);
        std::memset(&g_GameWork.baseLayout, 0, sizeof g_GameWork.baseLayout);
        for (auto& r : g_GameWork.roster) r.mClear();
        g_GameWork.rosterCount = 0;
    }
    // Clears the whole roster before writing, so a shorter list leaves no records of a longer one
    // behind. There must be no more members than the roster has records.
    static void SetRoster(const std::vector<Member>& members) {
        for (auto& r : g_GameWork.roster) r.mClear();
        g_GameWork.rosterCount = static_cast<int16_t>(members.size());
        for (size_t i = 0; i < members.size(); ++i) {
            stcCharaRecord& r = g_GameWork.roster[i];
            r.classId = members[i].classId;
            // The family is the class id without its last digit: 1010 and 1015 both belong to 101.
            r.classFamily = static_cast<int16_t>(members[i].classId / 10);
            r.level = members[i].level;
            r.origin = members[i].origin;
        }
    }
    // Collects the ids in array order and skips empty entries. It does not sort, so comparing the
    // result with an ascending list also checks the order of the entries.
    static std::vector<int32_t> NewClasses() {
        std::vector<int32_t> ids;
        for (const auto& e : g_GameWork.newClasses) {
            if (e.mGet() >> 16) ids.push_back(static_cast<int32_t>(e.mGet() >> 16));
        }
        return ids;
    }
    // Returns id and value pairs in list order. This list keeps the order in which classes were
    // added, unlike the sorted new-class list.
    static std::vector<std::pair<int32_t, int32_t>> Unlocked() {
        std::vector<std::pair<int32_t, int32_t>> list;
        for (int32_t i = 0; i < g_GameWork.g_UnlockedClassCount; ++i)
            list.emplace_back(g_GameWork.unlockedClasses[i].classId, g_GameWork.unlockedClasses[i].value);
        return list;
    }
    // The unlocked count is kept a second time at the start of state1505780. Tests compare this
    // copy to see that additions and removals update both.
    static uint16_t CountCopy() {
        uint16_t copy;
        std::memcpy(&copy, g_GameWork.state1505780, sizeof copy);
        return copy;
    }
};

TEST_F(Unlocks, TheNewClassListStaysSortedWithEmptyEntriesFirst) {
    // The list has 294 entries and fills from the end, so the first class lands at index 293.
    // Adding the larger 2010 takes 293 and pushes 1011 down to 292.
    EXPECT_EQ(gAddNewClass(1011), 293);
    EXPECT_EQ(gAddNewClass(2010), 293);
    EXPECT_EQ(gFindNewClassIndex(1011), 292);
    EXPECT_EQ(gAddNewClass(1011), 292) << "a present class keeps its entry";
    // 1500 belongs between 1011 and 2010. It takes index 292 and 1011 moves on to 291.
    EXPECT_EQ(gAddNewClass(1500), 292);
    EXPECT_EQ(NewClasses(), (std::vector<int32_t>{1011, 1500, 2010}));
    // An absent id within the unlockable range gives -1, while an id outside it gives 0. A result
    // of 0 therefore does not prove that the class stands in the first entry.
    EXPECT_EQ(gFindNewClassIndex(1020), -1);
    EXPECT_EQ(gFindNewClassIndex(999), 0) << "outside the unlockable range";
    EXPECT_EQ(gFindNewClassIndex(2300), 0);
    // Addition accepts ids from 3000 although the search treats 2300 as out of range. With three
    // classes present, 291 more fill the list.
    for (int32_t id = 3000; NewClasses().size() < 294; ++id) ASSERT_GE(gAddNewClass(id), 0);
    EXPECT_EQ(gAddNewClass(1012), -1) << "full";
    EXPECT_TRUE(gIsInNewClassList(1500));
    // Id 0 is what an empty entry carries, so it must not count as a listed class.
    EXPECT_FALSE(gIsInNewClassList(0));
}

// Counts the hook's calls and also picks the class it adds: 1501 on the first call, 1502 on the
// second.
int g_HookCalls = 0;
// A check that brings the tiers up to date adds classes of its own.
void AddingHook() {
    // Raised before the nested addition, so a hook that was called again from inside it would show
    // up as a higher count and a further class.
    ++g_HookCalls;
    gAddNewClass(1500 + g_HookCalls);
}

// The hook itself calls gAddNewClass. Its nested addition must reach the list without starting the
// hook again, otherwise the two would call each other until the list was full.
TEST_F(Unlocks, TheAddedClassCheckRunsOnceForEachOuterAddition) {
    g_NewClassAddedHook = AddingHook;
    gAddNewClass(1011);
    EXPECT_EQ(g_HookCalls, 1);
    EXPECT_EQ(NewClasses(), (std::vector<int32_t>{1011, 1501}));
    gAddNewClass(1011);
    EXPECT_EQ(g_HookCalls, 1) << "present: no check";
    gAddNewClass(1012);
    EXPECT_EQ(g_HookCalls, 2);
    // Clear does not touch the hook. Left in place, it would add classes of its own in later
    // tests.
    g_NewClassAddedHook = nullptr;
}

TEST_F(Unlocks, RemovingAClassCanTakeItOffTheUnlockedListToo) {
    // The third argument is the value stored with the class on the unlocked list, here 5 for the
    // three classes.
    for (int32_t id : {1500, 1011, 2010}) gUnlockListedClass(id, 0, 5);
    EXPECT_EQ(Unlocked(), (std::vector<std::pair<int32_t, int32_t>>{{1500, 5}, {1011, 5}, {2010, 5}}));
    // With a second argument of 0 the class leaves the new-class list alone, and the unlocked list
    // still has three entries. With 1, as for 1500 below, it leaves both, and the later entries
    // close the gap in their old order.
    gRemoveNewClass(1011, 0);
    EXPECT_EQ(NewClasses(), (std::vector<int32_t>{1500, 2010}));
    EXPECT_EQ(Unlocked().size(), 3u);
    gRemoveNewClass(1500, 1);
    EXPECT_EQ(Unlocked(), (std::vector<std::pair<int32_t, int32_t>>{{1011, 5}, {2010, 5}}));
    EXPECT_EQ(CountCopy(), 2);
}

TEST_F(Unlocks, ListedClassesAndRangeModes) {
    // Mode 1 of the listed unlock leaves the classes below 2000 out of the
    // unlocked list, but not out of the new-class list.
    gUnlockListedClass(1300, 1, 0);
    gUnlockListedClass(2040, 1, 3);
    // 2300 lies outside the unlockable range and reaches neither list.
    gUnlockListedClass(2300, 0, 0);
    EXPECT_EQ(NewClasses(), (std::vector<int32_t>{1300, 2040}));
    EXPECT_EQ(Unlocked(), (std::vector<std::pair<int32_t, int32_t>>{{2040, 3}}));

    // A refused class gives -1 and an accepted one its own id. Mode 0 takes 1000 to 2299, mode 1
    // refuses 1999 and takes 2000, and mode 2 takes 5000 but not 1000. The cases run one after
    // another on the same list, without a Clear between them.
    const struct {
        int32_t id, mode, result;
    } cases[] = {{999, 0, -1},  {1000, 0, 1000}, {2298, 0, 2298}, {2299, 0, 2299}, {2300, 0, -1},
                 {1999, 1, -1}, {2000, 1, 2000}, {2299, 1, -1},   {2297, 1, 2297}, {5000, 2, 5000},
                 {1000, 2, -1}};
    for (const auto& c : cases) EXPECT_EQ(gAddUnlockedClass(c.id, c.mode, 1), c.result) << c.id << " mode " << c.mode;
}

// A tier opens the next class once its own level is reached. 1010 needs 15 and 1011 needs 40, so a
// 1010 at 45 still does not open 1012. Family 1030 adds up its first three tiers: 20 + 20 + 10 =
// 50 opens 1033, and 49 does not.
TEST_F(Unlocks, ClassTiersOpenByLevel) {
    const struct {
        const char* name;
        std::vector<Member> roster;
        std::vector<int32_t> opened;
        std::vector<int32_t> closed;
    } cases[] = {
        {"tier 0 of 1010 at 45 opens 1011 only", {{1010, 45}}, {1011}, {1012}},
        {"tier 1 needs a 1011 of level 40", {{1010, 45}, {1011, 40}}, {1011, 1012}, {1013}},
        {"one short", {{1010, 14}, {1011, 39}}, {}, {1011, 1012}},
        {"family 1030 pools its first three tiers", {{1030, 20}, {1031, 20}, {1032, 10}}, {1033}, {1031, 1032, 1034}},
        {"family 1030 one level short", {{1030, 20}, {1031, 20}, {1032, 9}}, {}, {1033}},
        {"another side does not count", {{1010, 99, 1}}, {}, {1011}},
        {"the last tier of 1200", {{1204, 1440}}, {1205}, {1201}},
        {"a story class base", {{2010, 15}}, {2011}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both modes apply the same level rules but write to different lists: mode 0 to the
        // new-class list, mode 1 to the unlocked list.
        for (int32_t mode : {0, 1}) {
            // Without this the classes opened in mode 0 would still be listed when mode 1 is
            // checked.
            Clear();
            SetRoster(c.roster);
            gUpdateClassTierUnlocks(mode);
            for (int32_t id : c.opened) {
                EXPECT_EQ(mode == 0 ? gIsInNewClassList(id) : gFindUnlockedClass(id) >= 0, true) << id << " mode " << mode;
            }
            // Closed classes are looked up in both lists whatever the mode, so a class written to
            // the wrong list is caught too.
            for (int32_t id : c.closed) {
                EXPECT_FALSE(gIsInNewClassList(id)) << id;
                EXPECT_LT(gFindUnlockedClass(id), 0) << id;
            }
            // The list that the mode does not serve must stay empty.
            EXPECT_TRUE(mode == 0 ? Unlocked().empty() : NewClasses().empty());
        }
    }
}

TEST_F(Unlocks, RosterMaxima) {
    // Two records of class 1010 and one of 1015 share family 101, so the class maximum (30) and
    // the family maximum (50) differ. The 1020 at level 80 has origin 2 and must not count.
    SetRoster({{1010, 30}, {1015, 50}, {1010, 12}, {1020, 80, 2}});
    EXPECT_EQ(gMaxLevelInFamily(101), 50);
    EXPECT_EQ(gMaxLevelOfClass(1010), 30);
    EXPECT_EQ(gMaxLevelOfClass(1020), 0) << "not of the player's side";
    // No matching member gives 0, which is below any positive level a rule asks for.
    EXPECT_EQ(gMaxLevelInFamily(999), 0);
    g_GameWork.roster[0].byte4417 = 9;
    g_GameWork.roster[2].byte4417 = 4;
    // The argument picks the byte to compare: 4417 reads byte4417, where 9 beats 4. The argument
    // 20000 gives 0.
    EXPECT_EQ(gMaxRosterByte(4417), 9);
    EXPECT_EQ(gMaxRosterByte(20000), 0);
}

TEST_F(Unlocks, StartingClassesLeaveOutTheCompoundOnes) {
    gInitStartingClasses();
    const std::vector<int32_t> ids = NewClasses();
    for (int32_t id : {1010, 1020, 1030, 1031, 1032, 1040, 1041, 1042, 1050, 1090, 2020, 2060, 2070}) {
        EXPECT_TRUE(gIsInNewClassList(id)) << id;
        EXPECT_GE(gFindUnlockedClass(id), 0) << id;
    }
    // 1033 shares a family with the starting classes 1031 and 1032, but it opens by their pooled
    // levels, and the roster is empty here.
    for (int32_t id : {1060, 1160, 1200, 1210, 1300, 1033}) EXPECT_FALSE(gIsInNewClassList(id)) << id;
    // As many as the ids checked above, so no further class has slipped in.
    EXPECT_EQ(ids.size(), 13u);
    EXPECT_EQ(CountCopy(), 13);
    // The unlocked list is in order of addition, so its last entry is 2020 although 2070 is the
    // largest id.
    EXPECT_EQ(Unlocked().back(), (std::pair<int32_t, int32_t>{2020, 0}));
}

TEST_F(Unlocks, RefreshAppendsCompoundTierCommitteeAndPostUnlocks) {
    // Level 20 in family 101 meets the compound row of class 1080 (any one
    // family at 20) and no other; tier 1010 opens 1011 at 15.
    SetRoster({{1010, 20}});
    g_GameWork.playRecords.bytes0[0] = 1;  // bill 3
    g_GameWork.baseLayout.pieces[0].id = 6;  // bill 6 already built
    g_GameWork.baseLayout.pieceCount = 1;
    g_GameWork.playRecords.bytes0[1] = 1;
    BoundTable<clsDataBase<stcCommitteeDat>> committees(
        &g_CommitteeDat, MakePlainMember({fixtures::CommitteeRow(3), fixtures::CommitteeRow(6),
                                          fixtures::CommitteeRow(4), fixtures::CommitteeRow(3)}));
    // Post rows: open (no requirement), open (roster of 1 reached), closed
    // (roster of 2), open with story flag 900.
    BoundTable<clsDataBase<stcMinistryMapData>> posts(
        &g_MinistryMapData, MakePlainMember({fixtures::MinistryRow(0), fixtures::MinistryRow(1).u16(180, 1).u16(182, 1),
                                             fixtures::MinistryRow(2).u16(180, 1).u16(182, 2),
                                             fixtures::MinistryRow(3, 900)}));
    // One call handles compound rows, class tiers, committee bills and ministry posts.
    gRefreshUnlocks();
    // The compound unlock comes first and carries the value 1. The tier unlock follows with 0.
    EXPECT_EQ(Unlocked(), (std::vector<std::pair<int32_t, int32_t>>{{1080, 1}, {1011, 0}}));
    EXPECT_EQ(CountCopy(), 2);
    // Two rows of the committee table carry key 3. The search finds it at index 0.
    EXPECT_EQ(gFindCommitteeKey(3), 0);
    EXPECT_EQ(gFindCommitteeKey(6), -1) << "already in the base layout";
    EXPECT_EQ(gFindCommitteeKey(4), -1) << "chapter 1";
    EXPECT_EQ(g_GameWork.unlockBytes[0], 1);
    EXPECT_TRUE(gIsMinistryPostOpen(0));
    EXPECT_TRUE(gIsMinistryPostOpen(1));
    EXPECT_FALSE(gIsMinistryPostOpen(2));
    EXPECT_TRUE(gIsMinistryPostOpen(3));
    // The test never sets flag 900. The refresh does so when it opens the post whose row names
    // that flag.
    EXPECT_EQ(gCheckGameFlag(900), 1);

    gRefreshUnlocks();  // nothing twice
    EXPECT_EQ(Unlocked().size(), 2u);
    EXPECT_EQ(g_GameWork.unlockBytes[0], 1);
    // The index is the place in the post list, not the table row: rows 0, 1 and 3 are open, so row
    // 3 stands at 2.
    EXPECT_EQ(gFindMinistryPost(3), 2);
}

TEST_F(Unlocks, CommitteeAndPostListsStopWhenFull) {
    // Committee keys run from 1 here, while posts are table rows and begin at 0, so row 0 must
    // count as a real post.
    for (int32_t id = 1; id <= 64; ++id) EXPECT_EQ(gAddCommitteeKey(id), id);
    EXPECT_EQ(gAddCommitteeKey(65), -1);
    // A key that is present is still reported when the list is full, so the search has to come
    // before the test for room.
    EXPECT_EQ(gAddCommitteeKey(64), 64) << "present";
    for (int32_t row = 0; row < 32; ++row) EXPECT_EQ(gAddMinistryPost(row), row);
    EXPECT_EQ(gAddMinistryPost(32), -1);
    EXPECT_FALSE(gIsMinistryPostOpen(32));
}

TEST_F(Unlocks, CommitteeBillsOpenByRecordsAndChapters) {
    const struct {
        const char* name;
        int32_t id;
        // Flags to set first. The chapter follows from them: 199, 299 and 399 make it chapter 4,
        // since counting starts at 1.
        std::vector<int32_t> flags;
        // A plain function pointer is enough because the lambdas capture nothing. It receives
        // records that Clear has just zeroed.
        void (*set)(stcPlayRecords&);
        bool open;
    } cases[] = {
        {"3 by record byte 0", 3, {}, [](stcPlayRecords& p) { p.bytes0[0] = 1; }, true},
        {"3 closed", 3, {}, [](stcPlayRecords&) {}, false},
        {"8 by record byte 6", 8, {}, [](stcPlayRecords& p) { p.bytes0[6] = 1; }, true},
        {"14 at ten", 14, {}, [](stcPlayRecords& p) { p.counters8[0] = 10; }, true},
        {"14 at nine", 14, {}, [](stcPlayRecords& p) { p.counters8[0] = 9; }, false},
        {"19 at thirty", 19, {}, [](stcPlayRecords& p) { p.counters8[3] = 30; }, true},
        {"31 at fifty", 31, {}, [](stcPlayRecords& p) { p.counters8[4] = 50; }, true},
        {"30 at four", 30, {}, [](stcPlayRecords& p) { p.counters8[5] = 4; }, true},
        {"4 in chapter 4", 4, {199, 299, 399}, [](stcPlayRecords&) {}, true},
        {"4 in chapter 3", 4, {199, 299}, [](stcPlayRecords&) {}, false},
        {"26 in chapter 8", 26, {199, 299, 399, 499, 599, 699, 799}, [](stcPlayRecords&) {}, true},
        {"2512 closes every bill", 3, {2512}, [](stcPlayRecords& p) { p.bytes0[0] = 1; }, false},
        {"an unknown bill", 99, {}, [](stcPlayRecords& p) { std::memset(&p, 0xff, sizeof p); }, false},
    };
    // Counter bills are tried at their limit, and bill 14 also one below it. The unknown bill 99
    // gets records filled with 0xff, which shows that a bill without a rule stays closed however
    // high the records are.
    for (const auto& c : cases) {
        Clear();
        for (int32_t flag : c.flags) gPutGameFlag(flag, 1);
        c.set(g_GameWork.playRecords);
        EXPECT_EQ(gIsCommitteeBillOpen(c.id), c.open) << c.name;
    }
}

// Bill 11 opens by its counter in the game work or by the game flow's
// run-time switch.
TEST_F(Unlocks, Bill11OpensWhileTheRuntimeSwitchIsOn) {
    Clear();
    EXPECT_FALSE(gIsCommitteeBillOpen(11));
    // This switch is not part of g_GameWork, so neither Clear nor TearDown resets it. The test has
    // to turn it off again before it ends.
    g_RuntimeSwitch = 1;
    EXPECT_TRUE(gIsCommitteeBillOpen(11));
    gPutGameFlag(2512, 1);
    EXPECT_FALSE(gIsCommitteeBillOpen(11)) << "flag 2512 closes every bill";
    g_RuntimeSwitch = 0;
    gPutGameFlag(2512, 0);
    // The answer is worked out anew on the call: having been open a moment ago does not keep the
    // bill open.
    EXPECT_FALSE(gIsCommitteeBillOpen(11));
}

TEST_F(Unlocks, Bill24OpensWithAStatOfTwentyMillion) {
    SetRoster({{1010, 1}, {1020, 1, 1}});
    // This record is well above the limit, so the bill would open at once if origin were ignored.
    g_GameWork.roster[1].stat[2] = 30000000;  // another side
    g_GameWork.roster[0].stat[2] = 19999999;
    EXPECT_FALSE(gIsCommitteeBillOpen(24));
    g_GameWork.roster[0].stat[2] = 20000000;
    EXPECT_TRUE(gIsCommitteeBillOpen(24));
    // Stat 2 goes back to 0 so that the next check rests on stat 7 alone. Either of the two is
    // enough at exactly 20000000.
    g_GameWork.roster[0].stat[2] = 0;
    g_GameWork.roster[0].stat[7] = 20000000;
    EXPECT_TRUE(gIsCommitteeBillOpen(24));
}

TEST_F(Unlocks, StoryChapterAndRankAdjustments) {
    EXPECT_EQ(gGetStoryChapter(), 1);
    // The chapter is 1 plus the number of flags set without a gap from 199 upwards. Seven flags,
    // 199 to 799, give 8, and ten, 199 to 1099, give 11.
    for (int32_t flag = 199; flag <= 799; flag += 100) gPutGameFlag(flag, 1);
    EXPECT_EQ(gGetStoryChapter(), 8);
    gPutGameFlag(999, 1);
    EXPECT_EQ(gGetStoryChapter(), 8) << "899 is still clear";
    for (int32_t flag = 199; flag <= 1099; flag += 100) gPutGameFlag(flag, 1);
    EXPECT_EQ(gGetStoryChapter(), 11);

    // Nothing changes unless flag 2670 is set, and 1099 or 2111 ends the adjustment. With 2670
    // alone, 50 becomes 10 and 40 stops at the lowest value, 1. Flag 499 counts here even with 199
    // clear, though gGetStoryChapter would still say chapter 1: 30 then becomes 6.
    const struct {
        std::vector<int32_t> flags;
        int32_t value, result;
    } cases[] = {
        {{2670, 499}, 30, 6},     {{2670, 499}, 3, 1},        {{2670}, 50, 10},  {{2670}, 40, 1},
        {{2670, 199, 999}, 10, 6}, {{499}, 30, 30},           {{2670, 1099}, 30, 30}, {{2670, 2111}, 30, 30},
    };
    for (const auto& c : cases) {
        gClearGameFlags();
        for (int32_t flag : c.flags) gPutGameFlag(flag, 1);
        EXPECT_EQ(gAdjustRankByChapter(c.value), c.result) << c.value << " with " << c.flags.size() << " flags";
    }
    gClearGameFlags();
    gPutGameFlag(2670, 1);
    // The adjustment covers items 1701 to 1716, 6001 to 6004 and 7001 to 7016. The neighbours
    // tried below keep their 45.
    for (int32_t item : {1701, 1716, 6001, 6004, 7001, 7016}) EXPECT_EQ(gAdjustRankForItem(45, item), 5) << item;
    for (int32_t item : {1700, 1717, 6005, 7017}) EXPECT_EQ(gAdjustRankForItem(45, item), 45) << item;
}

TEST_F(Unlocks, EnemyItemRanksAndPartyLimits) {
    // The cap is 34, or 39 with flag 3221. Raising adds one but behaves differently at the top:
    // without the flag 50 comes down to 34, while with it 40 still becomes 41 and values from 41
    // on stay as they are, so 60 remains 60.
    const struct {
        bool flag3221;
        int32_t rank, capped, raised;
    } cases[] = {{false, 10, 10, 11}, {false, 33, 33, 34}, {false, 34, 34, 34}, {false, 50, 34, 34},
                 {true, 34, 34, 35},  {true, 39, 39, 40},  {true, 40, 39, 41},  {true, 41, 39, 41}, {true, 60, 39, 60}};
    for (const auto& c : cases) {
        gPutGameFlag(3221, c.flag3221);
        EXPECT_EQ(gCapEnemyItemRank(c.rank), c.capped) << c.rank << " " << c.flag3221;
        EXPECT_EQ(gRaiseEnemyItemRank(c.rank), c.raised) << c.rank << " " << c.flag3221;
    }
    EXPECT_EQ(gSetPartyLimits(), 0);
    // Two limits are packed into one word, one in each 16-bit half. Flag 1300 moves both from 10
    // to 40, and the return value tells which pair was set.
    EXPECT_EQ(g_GameWork.partyLimit, 10 << 16 | 10);
    gPutGameFlag(1300, 1);
    EXPECT_EQ(gSetPartyLimits(), 1);
    EXPECT_EQ(g_GameWork.partyLimit, 40 << 16 | 40);
    EXPECT_EQ(gGetFixedMapId30001(), 30001);
}

}  // namespace
