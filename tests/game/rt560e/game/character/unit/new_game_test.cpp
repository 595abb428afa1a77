/*
 * Builds a new game in g_GameWork and checks its starting state, what a new cycle keeps or
 * returns, how route flags are chosen and locked, and whether a saved image restores the same
 * game. The tests share that one global block, which TearDown zeroes together with the flags, and
 * an item table stays bound because items take their names from it. A save runs in a fixed order:
 * prepare the summary, copy the bytes, load the image, then apply the settings. The last tests
 * cover the capture permission of a map and the hooks through which the cursor is placed.
 */
#include "game/rt560e/game/character/unit/new_game.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/character/unit/battle_watch.h"
#include "game/rt560e/game/game/unit_rules_reserve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

#include "anm/anm_play.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using fixtures::ItemTableRow;
using game_test::BoundTable;

// Offset inside stcItemWork of the byte that marks an item as renamed; a load keeps the stored
// name where it is 1.
constexpr size_t kItemRenameByte = 472;

// Only item 2031, the one a new game puts in the bag, gets the given name. Binding the table again
// under another name lets a test see which names are refreshed from it.
std::vector<uint8_t> Items(const char* name) {
    return fixtures::MakeItemTable({ItemTableRow(2031).price(10).kind(3).name(name), ItemTableRow(201).kind(3),
                                    ItemTableRow(101).kind(3), ItemTableRow(1001).kind(3)});
}

class NewGame : public ::testing::Test {
protected:
    void SetUp() override {
        gClearGameFlags();
        mItems = std::make_unique<BoundTable<clsItemDat>>(&g_ItemDat, Items("Herb"));
    }
    void TearDown() override {
        mItems.reset();
        gClearGameFlags();
        // Zeroed in place, so later tests do not start with this one's roster, bag or options.
        std::memset(static_cast<void*>(&g_GameWork), 0, sizeof g_GameWork);
    }
    static std::vector<uint16_t> BagIds() {
        std::vector<uint16_t> ids;
        // Empty slots have id 0 and are skipped; the rest keep their bag order.
        for (const stcItemWork& item : g_GameWork.bag)
            if (item.itemId != 0) ids.push_back(item.itemId);
        return ids;
    }

    std::unique_ptr<BoundTable<clsItemDat>> mItems;
};

TEST_F(NewGame, StartsWithTheFirstPartyAndTheBasics) {
    gInitNewGameWork(nullptr, &g_GameWork);
    const stcGameWork& w = g_GameWork;
    const uint16_t party[8] = {10, 20, 1010, 1030, 1050, 2060, 2070, 2070};
    ASSERT_EQ(w.rosterCount, 8);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(w.roster[i].classId, party[i]) << i;
        EXPECT_EQ(w.roster[i].level, 1) << i;
    }
    EXPECT_EQ(w.tailGuestCount, 14);
    EXPECT_EQ(w.guestCount, 0);
    // The roster is filled from both ends: the party takes slots 0 to 7 and the 14 tail guests
    // take 50 to 63, leaving 8 to 49 empty.
    for (int32_t i = 64 - 14; i < 64; ++i) EXPECT_NE(w.roster[i].classId, 0) << i;
    for (int32_t i = 8; i < 64 - 14; ++i) EXPECT_EQ(w.roster[i].classId, 0) << i;
    EXPECT_EQ(BagIds(), (std::vector<uint16_t>{2031, 2031, 2031}));
    EXPECT_EQ(w.money, 300);
    EXPECT_EQ(w.editPoints, 1000);
    for (int32_t option = 25; option <= 28; ++option) EXPECT_EQ(w.optionBytes[option], 8) << option;
    EXPECT_EQ(w.optionBytes[30], 1);
    EXPECT_EQ(w.g_CameraDistance, 800);
    EXPECT_EQ(w.fieldState[3], 234);
    EXPECT_EQ(w.fieldState[4], 456);
    // Followers are stored by charaNumber and not by roster index.
    EXPECT_EQ(w.followers[0], w.roster[1].charaNumber);
    EXPECT_EQ(w.followers[1], w.roster[2].charaNumber);
    EXPECT_EQ(w.gameWorkWords[0], 320);
    EXPECT_EQ(w.gameWorkWords[6], 110);
    // Two limits of 10 share one word, one in the low and one in the high 16 bits, which makes
    // 655370.
    EXPECT_EQ(w.partyLimit, 10 | (10 << 16));
    for (int32_t flag : {3410, 3609, 2502, 2520, 2529, 2230, 6325, 8342}) EXPECT_EQ(gCheckGameFlag(flag), 1) << flag;
}

TEST_F(NewGame, FillsTheSenatorsFromTheirRows) {
    // Two rows of 102 bytes with the name at byte 6. The vector is zeroed, so the copied text is
    // terminated without writing its zero.
    std::vector<uint8_t> rows(2 * 102, 0);
    std::memcpy(rows.data() + 6, "First", 5);
    std::memcpy(rows.data() + 102 + 6, "Second", 6);
    g_SenatorDat.mCount = 2;
    // The table only points into the local vector, so it is cleared before the vector goes away.
    g_SenatorDat.mRows = reinterpret_cast<stcSenatorDat*>(rows.data());
    gInitNewGameWork(nullptr, &g_GameWork);
    g_SenatorDat.mClear();
    EXPECT_EQ(g_GameWork.word1505482, 2);
    // Entries in the block are 82 bytes long with the name at byte 15 and a mark at byte 80, so
    // the second entry has them at 97 and 162.
    EXPECT_STREQ(reinterpret_cast<const char*>(g_GameWork.block659624 + 82 + 15), "Second");
    EXPECT_EQ(g_GameWork.block659624[82 + 80], 1);
}

TEST_F(NewGame, NewCycleKeepsWhatTheNextStoryNeeds) {
    gInitNewGameWork(nullptr, &g_GameWork);
    stcGameWork& w = g_GameWork;
    // These flags sit on both sides of the kept ranges: 149 and 374 must clear while 150 and 373
    // stay, and 1479 and 1600 must clear around 1480 to 1599.
    for (int32_t flag : {149, 150, 373, 374, 1479, 1600, 2100, 5000}) gPutGameFlag(flag, 1);
    for (int32_t flag = 1480; flag <= 1599; ++flag) gPutGameFlag(flag, 1);
    stcCharaRecord& leader = w.roster[0];
    leader.level = 120;
    leader.statusValue[3] = 5;
    leader.statusTurns[3] = 2;
    leader.situational[0] = 7;
    leader.battleTotals[2] = 99;
    leader.origin = 1;
    // Remembered now, because the new cycle keeps equipment and level while it wipes status,
    // situational values and battle totals.
    const uint16_t firstItem = leader.equip[0].itemId;
    // Close to the ceiling: one new cycle gives 254, two more stop at 255 instead of wrapping to
    // 0.
    w.cycleCount = 253;

    gStartNewCycle();
    struct Case {
        int32_t flag;
        int32_t set;
    };
    // Flag 2000 is not among those raised above, yet it must be set once the new cycle has begun.
    for (const Case& c : {Case{149, 0}, Case{150, 1}, Case{373, 1}, Case{374, 0}, Case{1479, 0}, Case{1480, 1},
                          Case{1599, 1}, Case{1600, 0}, Case{2100, 0}, Case{5000, 0}, Case{2000, 1}})
        EXPECT_EQ(gCheckGameFlag(c.flag), c.set) << c.flag;
    // The range is kept but for 1504-1508, which the cycle's last step clears.
    for (int32_t flag = 1480; flag <= 1599; ++flag)
        ASSERT_EQ(gCheckGameFlag(flag), flag < 1504 || flag > 1508 ? 1 : 0) << flag;
    EXPECT_EQ(leader.level, 120);
    EXPECT_EQ(leader.equip[0].itemId, firstItem);
    EXPECT_EQ(leader.statusValue[3], 0);
    EXPECT_EQ(leader.statusTurns[3], 0);
    EXPECT_EQ(leader.situational[0], 0);
    EXPECT_EQ(leader.battleTotals[2], 0);
    EXPECT_EQ(leader.origin, 0);
    EXPECT_EQ(leader.battleCount, 1);
    EXPECT_EQ(w.cycleCount, 254);
    gStartNewCycle();
    gStartNewCycle();
    EXPECT_EQ(w.cycleCount, 255);
    // A battle count of 200 is its ceiling; below that a new cycle adds one, as the leader's first
    // step to 1 showed.
    leader.battleCount = 200;
    gStartNewCycle();
    EXPECT_EQ(leader.battleCount, 200);
}

// The classes the later story lends go back to the tail, from the party first
// and else from the second list, and the flags that held their places clear;
// a lent class the new cycle leaves alone stays in the party.
TEST_F(NewGame, NewCycleReturnsLentClassesToTheTail) {
    gInitNewGameWork(nullptr, &g_GameWork);
    stcGameWork& w = g_GameWork;
    // Both counts are taken before the lent classes are added, so the totals at the end show how
    // many moved.
    const int32_t party = w.rosterCount;
    const int32_t tail = w.tailGuestCount;
    const uint16_t added[] = {260, 1240, 420, 430};
    // Appended straight after the last party member, in slots that are still empty because the
    // tail guests stand at the far end.
    for (uint16_t c : added) w.roster[w.rosterCount++].classId = c;
    // Class 430 also stands in the second list: the party's copy goes.
    w.charas2[0].classId = 430;
    w.charas2[1].classId = 410;
    w.charas2Count = 2;
    for (int32_t flag : {8659, 8660, 8661}) gPutGameFlag(flag, 1);

    gStartNewCycle();
    auto inParty = [&w](uint16_t c) {
        for (int32_t i = 0; i < w.rosterCount; ++i)
            if (w.roster[i].classId == c) return true;
        return false;
    };
    auto inTail = [&w](uint16_t c) {
        // The tail grows downward from slot 64, so its start has to be worked out from the count.
        for (int32_t i = 64 - w.tailGuestCount; i < 64; ++i)
            if (w.roster[i].classId == c) return true;
        return false;
    };
    struct Case {
        uint16_t classId;
        // Where a record of the class is expected after the new cycle. 430 is in two places
        // because only the party's copy moves.
        bool party, tail, second;
    };
    for (const Case& c : {Case{260, false, true, false}, Case{1240, true, false, false},
                          Case{420, false, true, false}, Case{430, false, true, true},
                          Case{410, false, true, false}}) {
        bool second = false;
        for (int32_t i = 0; i < w.charas2Count; ++i) second = second || w.charas2[i].classId == c.classId;
        EXPECT_EQ(inParty(c.classId), c.party) << c.classId;
        EXPECT_EQ(inTail(c.classId), c.tail) << c.classId;
        EXPECT_EQ(second, c.second) << c.classId;
    }
    // Of the four classes added, 260, 420 and 430 leave again and 1240 stays, hence one more in
    // the party. The tail gains those three and 410 from the second list, which shrinks from two
    // to one.
    EXPECT_EQ(w.rosterCount, party + 1);
    EXPECT_EQ(w.tailGuestCount, tail + 4);
    EXPECT_EQ(w.charas2Count, 1);
    for (int32_t flag : {8659, 8660, 8661}) EXPECT_EQ(gCheckGameFlag(flag), 0) << flag;
}

// The leader's relations choose one route; 2104 outranks the others.
TEST_F(NewGame, RouteFlagsKeepOneRoute) {
    gInitNewGameWork(nullptr, &g_GameWork);
    stcGameWork& w = g_GameWork;
    stcCharaRecord& leader = w.roster[0];
    stcCharaRecord& second = w.roster[1];  // class 20
    stcCharaRecord& sixth = w.roster[5];
    sixth.classId = 60;
    // Relations name their partner by charaNumber, so the two candidates need distinct numbers.
    second.charaNumber = 2;
    sixth.charaNumber = 6;
    struct Relation {
        const stcCharaRecord* partner;
        uint16_t row;
    };
    struct Case {
        std::vector<Relation> relations;
        bool locked;
        std::vector<int32_t> set;
    };
    // Row 5 with the second member chooses 2100, and row 4 chooses nothing. Adding the sixth
    // member with row 1 gives 2104 alone, without 2100.
    const Case cases[] = {
        {{{&second, 5}}, false, {2100}},
        {{{&second, 5}, {&sixth, 1}}, false, {2104}},
        {{{&second, 4}}, false, {}},
        {{{&second, 5}, {&sixth, 1}}, true, {2105}},
    };
    for (const Case& c : cases) {
        for (int32_t f = 2100; f <= 2105; ++f) gPutGameFlag(f, 0);
        // A leftover route: an update without the lock has to clear it, while one under 2105 has
        // to leave it standing.
        gPutGameFlag(2102, 1);
        if (c.locked) gPutGameFlag(2105, 1);
        // The relation slots are reused from case to case, so an earlier partner would otherwise
        // still count.
        std::memset(&leader.relation, 0, sizeof leader.relation);
        for (size_t j = 0; j < c.relations.size(); ++j) {
            leader.relation.active[j] = 1;
            leader.relation.state[j] = 1;
            leader.relation.partner[j] = c.relations[j].partner->charaNumber;
            leader.relation.rowId[j] = c.relations[j].row;
        }
        gUpdateRouteFlags(&leader);
        std::vector<int32_t> set;
        for (int32_t f = 2100; f <= 2105; ++f)
            if (gCheckGameFlag(f) != 0) set.push_back(f);
        if (c.locked) {
            // Once 2105 is set the relations are no longer looked at, so the set stays exactly as
            // it was before the call.
            EXPECT_EQ(set, (std::vector<int32_t>{2102, 2105}));
        } else {
            EXPECT_EQ(set, c.set);
        }
    }
}

// A watched battle locks the route once the leader reaches level 500.
TEST_F(NewGame, RouteLocksAtLevelFiveHundred) {
    gInitNewGameWork(nullptr, &g_GameWork);
    stcCharaRecord& leader = g_GameWork.roster[0];
    struct Case {
        bool watched;
        bool flagged;  // an outsider struck the army this battle
        int16_t level;
        bool locked;
    };
    // The third case meets all conditions and locks. The others each break one: level 499, no
    // watch, or an outsider's strike.
    for (const Case& c : {Case{true, false, 499, false}, Case{false, false, 500, false}, Case{true, false, 500, true},
                          Case{true, true, 500, false}}) {
        for (int32_t f = 2100; f <= 2105; ++f) gPutGameFlag(f, 0);
        gPutGameFlag(2101, 1);
        // The reset comes first and the flag is written last, so that neither the reset nor the
        // start of the watch can undo what the case sets.
        gResetBattleStats();
        if (c.watched) gStartBattleWatch();
        g_BattleStats.mWatchFlag = c.flagged ? 1 : 0;
        leader.level = c.level;
        gLockRouteFlags();
        EXPECT_EQ(gCheckGameFlag(2105), c.locked ? 1 : 0) << c.level;
        // Locking swaps the chosen route flag for 2105, so exactly one of the two is set either
        // way.
        EXPECT_EQ(gCheckGameFlag(2101), c.locked ? 0 : 1) << c.level;
    }
    gResetBattleStats();
}

// Saved, loaded and brought into force: the same game; a renamed item keeps
// its name, the others take the names of the current tables.
TEST_F(NewGame, SaveLoadAndApplyGiveTheSameGame) {
    gInitNewGameWork(nullptr, &g_GameWork);
    stcGameWork& w = g_GameWork;
    stcItemWork& renamed = w.bag[1];
    std::strcpy(renamed.name, "Keepsake");
    // Marks the second item as renamed. The other two keep a 0 here and so take the table's name
    // on loading.
    reinterpret_cast<uint8_t*>(&renamed)[kItemRenameByte] = 1;
    w.money = 4321;
    // Has to run before the bytes are copied, since it fills in the version and the leader's level
    // that belong in the image.
    gPrepareSaveSummary();
    EXPECT_EQ(w.version, 110u);
    EXPECT_EQ(w.leaderLevel, 1);
    const std::vector<uint8_t> image(gGameWorkBytes(), gGameWorkBytes() + kGameWorkSize);

    // With the block zeroed, whatever is found afterwards came from the image or from applying it.
    // The reference w stays valid, because the global is overwritten in place.
    std::memset(static_cast<void*>(&g_GameWork), 0, sizeof g_GameWork);
    // Released before the new table is made. A plain assignment would construct the new binding
    // first and destroy the old one last.
    mItems.reset();
    mItems = std::make_unique<BoundTable<clsItemDat>>(&g_ItemDat, Items("Tonic"));
    ASSERT_TRUE(gLoadGameWorkImage(image.data(), image.size()));
    gApplyLoadedGameSettings();

    EXPECT_EQ(w.money, 4321);
    EXPECT_EQ(w.rosterCount, 8);
    EXPECT_EQ(w.tailGuestCount, 14);
    EXPECT_EQ(w.roster[2].classId, 1010);
    EXPECT_EQ(BagIds(), (std::vector<uint16_t>{2031, 2031, 2031}));
    EXPECT_STREQ(w.bag[0].name, "Tonic");
    EXPECT_STREQ(w.bag[1].name, "Keepsake");
    EXPECT_STREQ(w.bag[2].name, "Tonic");
    EXPECT_EQ(w.partyLimit, 10 | (10 << 16));
}

// The unit and script rules' own game-work values come back with a load.
TEST_F(NewGame, TheUnitRulesValuesSurviveASaveAndALoad) {
    gInitNewGameWork(nullptr, &g_GameWork);
    EXPECT_EQ(g_FacilityGradeByte, 0);
    // Both values are set before the image is taken and are not zero, so finding them after the
    // load shows that they travelled with it.
    g_FacilityGradeByte = 5;
    g_BattleCommandSwitch = 1;
    gPrepareSaveSummary();
    const std::vector<uint8_t> image(gGameWorkBytes(), gGameWorkBytes() + kGameWorkSize);
    std::memset(static_cast<void*>(&g_GameWork), 0, sizeof g_GameWork);
    ASSERT_TRUE(gLoadGameWorkImage(image.data(), image.size()));
    gApplyLoadedGameSettings();
    EXPECT_EQ(g_FacilityGradeByte, 5);
    EXPECT_EQ(g_BattleCommandSwitch, 1);
    g_BattleCommandSwitch = 0;
}

// Counts a damaged image brings along are held to their arrays before the
// settings walk them.
TEST_F(NewGame, AppliedSettingsCheckTheImageFirst) {
    gInitNewGameWork(nullptr, &g_GameWork);
    stcGameWork& w = g_GameWork;
    w.tailGuestCount = 30000;
    w.guestCount = -7;
    w.charas2Count = 250;
    w.roster[0].forgottenCount = 9000;
    gApplyLoadedGameSettings();
    // Party and tail share the 64 slots, so their sum is what has to fit: beside a party of 8, at
    // most 56 tail guests remain. Only the bounds are checked here, not the values chosen within
    // them.
    EXPECT_LE(w.tailGuestCount + w.rosterCount, 64);
    EXPECT_GE(w.guestCount, 0);
    EXPECT_LE(w.charas2Count, 64);
    EXPECT_LE(w.roster[0].forgottenCount, 160);
}

// The program's own new game, nothing installed: the starting classes are
// entered and committees 2 and 29 are available.
TEST_F(NewGame, EntersTheStartingClassesAndCommittees2And29) {
    gNewGame();
    for (int32_t id : {1010, 1020, 1050, 2020, 2060, 2070}) {
        EXPECT_TRUE(gIsInNewClassList(id)) << id;
        EXPECT_GE(gFindUnlockedClass(id), 0) << id;
    }
    EXPECT_GE(gFindCommitteeKey(2), 0);
    EXPECT_GE(gFindCommitteeKey(29), 0);
    // Committee 3 is the counterexample; a lookup that found everything would pass the two checks
    // above.
    EXPECT_LT(gFindCommitteeKey(3), 0);
}

// What the outside work is asked for: recorded by the hooks below.
struct Asked {
    std::vector<std::vector<float>> cursor;
    std::vector<int32_t> facings;
};
// At namespace scope, so that hooks without captures can write to it.
Asked g_Asked;

// The new game and a load hand the cursor to its owner and set the
// animation library's draw mode.
// A story map's permission to capture comes with its dungeon row (row bytes
// 75 and 76, copied into the record's words at 156 and 158): a row with
// four entries and every other byte set, but those two 0, gives a record
// that asks for the permission in vain; either byte alone grants it.
TEST_F(NewGame, AStoryMapsCapturePermissionComesWithItsDungeonRow) {
    for (const auto& [byte75, byte76, allowed] : {std::tuple{0, 0, false}, {1, 0, true}, {0, 9, true}}) {
        SCOPED_TRACE(testing::Message() << byte75 << " " << byte76);
        // Filled with 0xFF so that a copy from the wrong byte would grant the permission even in
        // the case of two zeros. Byte 78 is the entry count, and the entries after it are zeroed.
        std::vector<uint8_t> row(stcDungeonDat::kRowSize, 0xFF);
        row[78] = 4;
        std::memset(row.data() + 79, 0, row.size() - 79);
        // Written after the fill, which would otherwise leave 0xFF in both.
        row[75] = static_cast<uint8_t>(byte75);
        row[76] = static_cast<uint8_t>(byte76);
        g_GameWork.currentMap = stcMapRecord{};
        gCopyDungeonRowToMapRecord(row.data(), &g_GameWork.currentMap);
        // The map id is set after the copy, so the filler in the row cannot change it.
        g_GameWork.currentMap.mapId = 1203;
        g_GameWork.g_MapType = 1;
        gClearGameFlags();
        EXPECT_EQ(gGetMapRecordCaptureValue(g_GameWork.currentMap) != 0, allowed);
        EXPECT_EQ(gMapAllowsCapture(), allowed);
    }
}

TEST_F(NewGame, OutsideWorkIsAskedFor) {
    // Starts from the hooks in force and replaces two, so the others keep working.
    stcNewGameHooks hooks = gNewGameHooks();
    hooks.mPlaceCursor = [](float x, float y, float z) { g_Asked.cursor.push_back({x, y, z}); };
    hooks.mSetCursorFacing = [](int32_t f) { g_Asked.facings.push_back(f); };
    gSetNewGameHooks(&hooks);
    g_Asked = {};
    gInitNewGameWork(nullptr, &g_GameWork);
    // The x and z are the 234 and 456 that a new game also stores in fieldState[3] and
    // fieldState[4].
    EXPECT_EQ(g_Asked.cursor, (std::vector<std::vector<float>>{{234.0f, -69.0f, 456.0f}}));
    EXPECT_EQ(anmGetDrawFlagMode(), 1);

    struct Case {
        int8_t option30, option31;
        int32_t mode;
    };
    // The draw mode is 1 when either option 30 or option 31 is set.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{0, 1, 1}}) {
        g_Asked = {};
        // Starts from the opposite mode, so the expected one can only come from applying the
        // settings.
        anmSetDrawFlagMode(1 - c.mode);
        g_GameWork.optionBytes[30] = c.option30;
        g_GameWork.optionBytes[31] = c.option31;
        // Slots 3, 4 and 5 hold the cursor's x, z and facing, and a load has to hand exactly these
        // to the hooks, once.
        g_GameWork.fieldState[3] = 120;
        g_GameWork.fieldState[4] = 48;
        g_GameWork.fieldState[5] = 90;
        gApplyLoadedGameSettings();
        EXPECT_EQ(anmGetDrawFlagMode(), c.mode);
        ASSERT_EQ(g_Asked.cursor.size(), 1u);
        EXPECT_EQ(g_Asked.cursor[0][0], 120.0f);
        EXPECT_EQ(g_Asked.cursor[0][2], 48.0f);
        EXPECT_EQ(g_Asked.facings, (std::vector<int32_t>{90}));
    }
    // The installed hooks are a local of this test, so they are taken out before it ends.
    gSetNewGameHooks(nullptr);
    anmSetDrawFlagMode(0);
}

}  // namespace
