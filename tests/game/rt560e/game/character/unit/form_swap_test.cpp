/*
 * Checks what happens when a character changes form or leaves. Classes 150 and 160 are two forms
 * of one character: a swap moves the present form into the stash and brings in the other, made new
 * the first time and taken from the stash after that. The fixture builds a roster of two in the
 * global game work and clears it again. The later tests cover what a departure leaves behind:
 * story flags, map records and the groups of the base layout.
 */
#include "game/rt560e/game/character/unit/form_swap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/game/table_fixture.h"

using fixtures::MakePlainMember;
using game_test::BoundTable;

namespace {

// A roster of two: class 10 (number 1) and the form of class 160 at level
// 77 (number 16), named; the items of a new form have rows.
class FormSwap : public ::testing::Test {
protected:
    void SetUp() override {
        gClearGameFlags();
        // The counts go to zero first because Add writes at the place rosterCount names and then
        // raises it.
        g_GameWork.rosterCount = 0;
        g_GameWork.tailGuestCount = 0;
        g_GameWork.spareCharaCount = 0;
        g_GameWork.spareChara[0].mClear();
        Add(10, 1, 3, "leader");
        Add(160, 16, 77, "second form");
    }
    void TearDown() override {
        for (int i = 0; i < 4; ++i) g_GameWork.roster[i].mClear();
        g_GameWork.rosterCount = 0;
        g_GameWork.spareChara[0].mClear();
        g_GameWork.spareCharaCount = 0;
        g_GameWork.charas2[2].mClear();
        // These pointers lead into roster records that were just cleared, so no unit may keep one.
        for (clsCharacter& u : g_BattleUnits) u.mRecord = nullptr;
        gClearGameFlags();
    }
    static void Add(uint16_t classId, int32_t number, int16_t level, const char* name) {
        stcCharaRecord& r = g_GameWork.roster[g_GameWork.rosterCount];
        r.mClear();
        r.classId = classId;
        r.charaNumber = number;
        r.level = level;
        // Holds the record's own place in the roster: 0 for the leader, 1 for the second form.
        r.byte4448 = static_cast<uint8_t>(g_GameWork.rosterCount);
        std::snprintf(r.name, sizeof r.name, "%s", name);
        ++g_GameWork.rosterCount;
    }
    // Searches anew on each call. Swaps can move records, so the tests look a character up again
    // rather than keep an old pointer.
    static stcCharaRecord* OfClass(uint16_t classId) { return gFindRosterCharacterByClass(classId); }

    BoundTable<clsItemDat> mItems{&g_ItemDat, MakePlainMember({fixtures::ItemRow(531, 1, 0), fixtures::ItemRow(1032, 1, 0),
                                                               fixtures::ItemRow(1406, 1, 0)})};
};

// The second argument picks the arriving form: 0 for class 160, 1 for class 150. Asking for the
// present form, or passing a class that is neither, must change nothing and stash nothing.
TEST_F(FormSwap, SwappingTowardTheFormItAlreadyIsDoesNothing) {
    gSwapFormInRoster(OfClass(160), 0);  // toward 160
    EXPECT_EQ(g_GameWork.rosterCount, 2);
    EXPECT_EQ(g_GameWork.spareCharaCount, 0);
    EXPECT_NE(OfClass(160), nullptr);
    gSwapFormInRoster(&g_GameWork.roster[0], 1);  // class 10 is no form
    EXPECT_EQ(g_GameWork.roster[0].classId, 10);
}

TEST_F(FormSwap, TheStashRoundTrip) {
    gSwapFormInRoster(OfClass(160), 1);
    // The first swap makes form 150 new and stashes form 160.
    const stcCharaRecord* made = OfClass(150);
    // Stops the test here, because the lines below read through the pointer.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(OfClass(160), nullptr);
    EXPECT_EQ(made->level, 1500);
    EXPECT_EQ(made->points, 1500u);
    EXPECT_EQ(made->equip[0].itemId, 531);
    EXPECT_EQ(made->equip[1].itemId, 1032);
    EXPECT_EQ(made->equip[2].itemId, 1406);
    EXPECT_EQ(made->charaNumber, 15);
    EXPECT_EQ(g_GameWork.rosterCount, 2);
    ASSERT_EQ(g_GameWork.spareCharaCount, 1);
    EXPECT_EQ(g_GameWork.spareChara[0].classId, 160);
    EXPECT_STREQ(g_GameWork.spareChara[0].name, "second form");

    // Back: the stashed form returns with what it had, and 150 waits.
    gSwapFormInRoster(OfClass(150), 0);
    const stcCharaRecord* back = OfClass(160);
    ASSERT_NE(back, nullptr);
    // Level 77 comes from the stash; a newly made form would not have it.
    EXPECT_EQ(back->level, 77);
    EXPECT_STREQ(back->name, "second form");
    EXPECT_EQ(OfClass(150), nullptr);
    // Still 1: the departing form takes over the stash as the other comes out, so swapping back
    // and forth does not make it grow.
    ASSERT_EQ(g_GameWork.spareCharaCount, 1);
    EXPECT_EQ(g_GameWork.spareChara[0].classId, 150);
    EXPECT_EQ(g_GameWork.spareChara[0].level, 1500);
    EXPECT_EQ(g_GameWork.roster[0].classId, 10) << "the other character keeps its place";
}

TEST_F(FormSwap, NotedUnitsFollowTheirCharacters) {
    // Form first, so that the leader moves down a place when the form leaves.
    std::swap(g_GameWork.roster[0], g_GameWork.roster[1]);
    clsCharacter& formUnit = g_BattleUnits[10];
    clsCharacter& leaderUnit = g_BattleUnits[11];
    formUnit.mActive = leaderUnit.mActive = 0;
    formUnit.mRecord = &g_GameWork.roster[0];
    leaderUnit.mRecord = &g_GameWork.roster[1];
    gSwapFormInRoster(&g_GameWork.roster[0], 1);
    // Checked against a fresh lookup because the leader's record has moved: a pointer left at the
    // old address would show some other record.
    EXPECT_EQ(leaderUnit.mRecord, OfClass(10));
    EXPECT_EQ(formUnit.mRecord, OfClass(150)) << "the leaving form's unit shows the arriving one";
}

// Here the argument is a place in the list instead of a record. The entry is overwritten where it
// stands, so the reference stays good throughout the test.
TEST_F(FormSwap, AnEntryOfTheSecondListSwapsInPlace) {
    stcCharaRecord& entry = g_GameWork.charas2[2];
    entry.mClear();
    entry.classId = 160;
    entry.level = 12;
    gSwapFormInCharas2(2, 1);
    EXPECT_EQ(entry.classId, 150);
    // Roster records carry their place in this byte; an entry of this list gets 255 instead, and
    // no seat.
    EXPECT_EQ(entry.byte4448, 255);
    EXPECT_EQ(entry.seatIndex, -1);
    ASSERT_EQ(g_GameWork.spareCharaCount, 1);
    EXPECT_EQ(g_GameWork.spareChara[0].level, 12);
    gSwapFormInCharas2(2, 1);
    EXPECT_EQ(entry.classId, 150) << "already the arriving form";
    gSwapFormInCharas2(64, 1);  // outside the list: nothing
}

// ---------------------------------------------------------------- story flags

// The class unlock table's rows as the bookkeeping reads them: class 300's
// row (gate 1221, closing 1222, map 3008) counts in the roster; class 370's
// keeps its map and names roster flag 8651; the families' rows (1210 for
// 1215) and class 160's row do not count.
TEST_F(FormSwap, StoryFlagsOfALeavingClass) {
    const struct {
        const char* name;
        uint16_t classId;
        std::vector<int> setBefore;
        // Holds flags the reset turns on, such as 8623 for class 510, as well as flags it must
        // leave alone, such as 1223 next to the cleared 1221 and 1222 of class 300.
        std::vector<int> setAfter;
        std::vector<int> clearAfter;
    } cases[] = {
        {"510", 510, {2231}, {8623}, {2231}},
        {"520 after 510 clears the pair", 520, {8623, 2232, 8620, 2233, 2234}, {}, {8620, 8622, 8623, 2233, 2234, 2232}},
        {"90", 90, {8615, 2220, 2221, 2222}, {2222}, {8615, 2220, 2221}},
        {"a unique class of the table", 300, {1221, 1222, 1223}, {1223}, {1221, 1222}},
        {"a row with a roster flag", 370, {8651, 1221}, {1221}, {8651}},
        {"a generic class whose family row does not count", 1215, {1221, 1222}, {1221, 1222}, {}},
        {"a row that does not count", 160, {1215, 1216}, {1215, 1216}, {}},
        {"a class without a row", 1010, {4001}, {4001}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, flags from an earlier row could satisfy or spoil the checks of this one.
        gClearGameFlags();
        for (int flag : c.setBefore) gPutGameFlag(flag, 1);
        stcCharaRecord record;
        record.mClear();
        record.classId = c.classId;
        gResetClassStoryFlags(&record);
        for (int flag : c.setAfter) EXPECT_NE(gCheckGameFlag(flag), 0) << flag;
        for (int flag : c.clearAfter) EXPECT_EQ(gCheckGameFlag(flag), 0) << flag;
    }
}

TEST_F(FormSwap, TheUnlockRowsMapIsMarkedUnplayedUnlessTheRowKeepsIt) {
    BoundTable<clsDataBase<stcDungeonDat>> dungeons(
        &g_DungeonDat, MakePlainMember({fixtures::RowBytes(156).u16(16, 3008), fixtures::RowBytes(156).u16(16, 6004)}));
    stcMapRecord& map = g_GameWork.mapRecords[5];
    stcMapRecord& kept = g_GameWork.mapRecords[6];
    map.mapId = 3008;
    // Both records start with 1, so a 0 afterwards can only come from the reset: class 300 clears
    // map 3008, while class 370 leaves map 6004 as it is.
    map.value48 = 1;
    kept.mapId = 6004;
    kept.value48 = 1;
    map.active = kept.active = 1;
    for (uint16_t classId : {300, 370}) {
        stcCharaRecord record;
        record.mClear();
        record.classId = classId;
        gResetClassStoryFlags(&record);
    }
    EXPECT_EQ(map.value48, 0);
    EXPECT_EQ(kept.value48, 1);
    // TearDown does not cover the map records, so both are emptied here.
    map = stcMapRecord{};
    kept = stcMapRecord{};
}

// ---------------------------------------------------------------- layout groups

std::vector<const stcCharaRecord*> g_Recalculated;
// Keeps the records in the order of the calls, so a test can check both who was recalculated and
// that nobody else was.
void NoteRecalc(stcCharaRecord* record, int32_t, int32_t) { g_Recalculated.push_back(record); }

// Removing member 1 turns 4, 1, 6 into 4, 6 and an empty place, with a count of 2. The second
// group loses its only member and so its leader, and the group of 2 and 3 is left alone.
TEST_F(FormSwap, ALeavingCharacterLeavesEveryLayoutGroup) {
    stcBaseLayout& layout = g_GameWork.baseLayout;
    layout.groupCount = 3;
    const uint8_t members[3][3] = {{4, 1, 6}, {1, 255, 255}, {2, 3, 255}};
    for (int g = 0; g < 3; ++g) {
        // Marks each place as empty first, since the copy below fills only the first three.
        std::memset(layout.groups[g].members, kNoLayoutMember, sizeof layout.groups[g].members);
        std::memcpy(layout.groups[g].members, members[g], 3);
        layout.groups[g].memberCount = static_cast<uint8_t>(g == 0 ? 3 : g == 1 ? 1 : 2);
        // The first member leads, so member 1 is an ordinary member of the first group but the
        // leader of the second.
        layout.groups[g].leader = members[g][0];
    }
    g_Recalculated.clear();
    const auto savedRecalc = g_RecalcCharacterHook;
    g_RecalcCharacterHook = NoteRecalc;
    gRemoveCharaFromLayoutGroups(1);
    EXPECT_EQ(layout.groups[0].members[0], 4);
    EXPECT_EQ(layout.groups[0].members[1], 6);
    EXPECT_EQ(layout.groups[0].members[2], kNoLayoutMember);
    EXPECT_EQ(layout.groups[0].memberCount, 2);
    EXPECT_EQ(layout.groups[1].memberCount, 0);
    EXPECT_EQ(layout.groups[1].leader, kNoLayoutMember) << "its leader left";
    EXPECT_EQ(layout.groups[2].memberCount, 2);
    // The members left in the groups it left are recalculated: 4 and 6.
    EXPECT_EQ(g_Recalculated, (std::vector<const stcCharaRecord*>{&g_GameWork.roster[4], &g_GameWork.roster[6]}));
    // The hook is global, so the saved one has to return before other tests run.
    g_RecalcCharacterHook = savedRecalc;
    for (int g = 0; g < 3; ++g) layout.groups[g] = stcLayoutGroup{};
    layout.groupCount = 0;
}

}  // namespace
