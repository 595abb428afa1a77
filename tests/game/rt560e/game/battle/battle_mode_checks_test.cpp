/*
 * Checks the rules that depend on the kind of battle: the turn limit, the switches and counters of
 * a pirate raid, the battle kind code, whether a map allows captures, and which group a
 * character's companions come from. The rules read global flags, the map type and the battle work,
 * so the tests set those first and then ask. The fixture reloads the game work and zeroes the
 * battle work around a test. The group tests at the end run without it, so they save the map type
 * or flag they change and put it back.
 */
#include "game/rt560e/game/battle/battle_mode_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/rt560e/game/battle/battle_entry.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_record_ops.h"
#include "game/rt560e/game/gamefuncs/group_data.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "tests/fixtures/game_work_writer.h"

namespace {

using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;

// Tests here may leave flags and fields set, as the capture cases do, because the reload clears
// them. State outside the game work and the battle work has to be put back separately, like the
// model hook in TearDown.
class BattleModeChecks : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        g_ReleaseAllObjModelsHook = nullptr;
    }
    // ASSERT_TRUE needs a function that returns void, and when it fails it leaves before the
    // battle work is zeroed.
    static void Reset() {
        const SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        std::memset(&g_BattleWork, 0, sizeof g_BattleWork);
    }
};

struct TurnLimitCase {
    const char* name;
    uint8_t mode, limit;
    uint16_t turn;
    bool passed;
    int32_t left;
};

class TurnLimit : public BattleModeChecks, public ::testing::WithParamInterface<TurnLimitCase> {};

// With mode 1 the turns left are limit + 1 - turn: limit 9 gives 1 on turn 9 and 0 on turn 10,
// when the limit counts as passed. A limit of 0 never passes, yet the same sum gives -9, so a
// caller can't take a negative number as the end. Mode 2 answers 0 turns left without a limit
// being passed.
TEST_P(TurnLimit, CountsOnlyInHeaderModeOneWithALimit) {
    const TurnLimitCase& c = GetParam();
    gSetChrHeaderMode(c.mode);
    gSetChrHeaderParam(c.limit);
    g_GameWork.battleTurn = c.turn;
    EXPECT_EQ(gIsTurnLimitPassed(), c.passed);
    EXPECT_EQ(gGetTurnsLeft(), c.left);
}

const TurnLimitCase kTurnLimitCases[] = {
    {"PirateBattleTurn10OfLimit9", 1, 9, 10, true, 0},
    {"LastTurn", 1, 9, 9, false, 1},
    {"NoLimit", 1, 0, 10, false, -9},
    {"VictoryStepMode", 2, 9, 10, false, 0},
};
// The case names become test names, so they have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Turns, TurnLimit, ::testing::ValuesIn(kTurnLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleModeChecks, TheAutoEndSwitchesAnswerOnlyInARaid) {
    gPutGameFlag(3437, 1);  // 3438 clear: no raid
    gSetAutoEndTurn(5);
    gSetAutoEndTurn2(6);
    // Reads the fields directly: outside a raid the setters drop the value, rather than store it
    // for the getters to hide.
    EXPECT_EQ(g_BattleWork.autoEndTurn, 0);
    EXPECT_EQ(g_BattleWork.autoEndTurn2, 0);
    EXPECT_EQ(gGetAutoEndTurn(), 0);
    EXPECT_FALSE(gIsRaidBothFlags());

    gPutGameFlag(3438, 1);
    EXPECT_TRUE(gIsRaidBothFlags());
    gSetAutoEndTurn(5);
    gSetAutoEndTurn2(6);
    EXPECT_EQ(gGetAutoEndTurn(), 5);
    EXPECT_EQ(gGetAutoEndTurn2(), 6);
    // Taking away one of the two flags is enough: the getter that just answered 5 answers 0, with
    // no setter called in between.
    gPutGameFlag(3437, 0);
    EXPECT_EQ(gGetAutoEndTurn(), 0);
}

struct KindCase {
    const char* name;
    bool pirate, squad;
    int32_t code;
};

class KindCode : public BattleModeChecks, public ::testing::WithParamInterface<KindCase> {};

// The pirate flag outranks the squad flag: with both set the code is 2, not 3.
TEST_P(KindCode, NamesTheTeamThePlayerCommands) {
    const KindCase& c = GetParam();
    gPutGameFlag(3439, c.pirate ? 1 : 0);
    gPutGameFlag(8611, c.squad ? 1 : 0);
    EXPECT_EQ(gGetBattleKindCode(), c.code);
}

const KindCase kKindCases[] = {
    {"Plain", false, false, 0},
    {"Squad", false, true, 3},
    {"Pirate", true, false, 2},
    {"PirateUnderSquadMode", true, true, 2},
};
INSTANTIATE_TEST_SUITE_P(Modes, KindCode, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Kept outside the test so that a lambda without captures can count in it.
int g_ReleasedAll = 0;

// A use is allowed while the count is below the crew value. With a value of 2 the first two uses
// pass, and after them the count is 2 and the menu is closed.
TEST_F(BattleModeChecks, TheRaidCountersLimitTheMenuAndTheEndClearsThemAndReleasesTheModels) {
    gSetRaidCrewValue(2);
    EXPECT_TRUE(gCanRaidUse());
    gCountRaidUse();
    gCountRaidUse();
    EXPECT_FALSE(gCanRaidUse());
    // Mode and limit are made non-zero so that their clearing by gEndPirateRaid can be seen.
    gSetChrHeaderMode(1);
    gSetChrHeaderParam(9);
    g_ReleasedAll = 0;
    g_ReleaseAllObjModelsHook = [] { ++g_ReleasedAll; };
    gEndPirateRaid();
    EXPECT_EQ(g_BattleWork.raidUseCount, 0);
    EXPECT_EQ(g_BattleWork.raidCrewValue, 0);
    EXPECT_EQ(g_BattleWork.g_ChrHeaderMode, 0);
    EXPECT_EQ(g_BattleWork.g_ChrHeaderParam, 0);
    EXPECT_EQ(g_ReleasedAll, 1);
}

int g_PirateSetUps = 0;

// The flag set here and the old use count of 5 are leftovers that the start has to clear. The
// result is the turn value of the selected crew, here 6 from crew 1, and it is also stored as the
// limit on raid uses.
TEST_F(BattleModeChecks, APirateRaidStartedOnItsOwnSetsTheRaidUpAndAnswersTheCrewValue) {
    gPutGameFlag(3432, 1);
    g_BattleWork.raidUseCount = 5;
    g_SelectedCrewIndex = 1;
    g_GameWork.pirates[1].mTurnValue = 6;
    g_PirateSetUps = 0;
    // Starts from the table in force and replaces one step, so the other steps stay as they are.
    stcBattleEntryHooks hooks = gBattleEntryHooks();
    hooks.mEnterPirateBattle = [] {
        ++g_PirateSetUps;
        gSetChrHeaderParam(4);  // the set-up's own limit, overruled after it
    };
    gSetBattleEntryHooks(&hooks);
    EXPECT_EQ(gStartPirateRaid(), 6);
    gSetBattleEntryHooks(nullptr);
    EXPECT_EQ(g_PirateSetUps, 1);
    EXPECT_EQ(g_GameWork.g_MapType, 3);
    for (int32_t flag : {3437, 3431, 3438}) EXPECT_EQ(gCheckGameFlag(flag), 1) << flag;
    EXPECT_EQ(gCheckGameFlag(3432), 0);
    EXPECT_TRUE(gIsRaidBothFlags());
    EXPECT_EQ(g_BattleWork.raidUseCount, 0);
    EXPECT_EQ(g_BattleWork.raidCrewValue, 6);
    EXPECT_EQ(g_BattleWork.g_ChrHeaderMode, 1);
    // The hook stored 4 while the raid was being set up. Finding 9 shows that the raid writes its
    // own limit after the hook, so swapping the two would leave 4.
    EXPECT_EQ(g_BattleWork.g_ChrHeaderParam, 9);
    EXPECT_TRUE(gCanRaidUse());
    // The crew index isn't part of what the fixture's Reset names, so it is put back here.
    g_SelectedCrewIndex = 0;
    for (int32_t flag : {3437, 3431, 3438}) gPutGameFlag(flag, 0);
}

struct CaptureCase {
    const char* name;
    uint8_t mapType;
    int32_t flag;  // set, 0 none
    uint16_t mapId;
    uint32_t value;
    bool allowed;
};

class Capture : public BattleModeChecks, public ::testing::WithParamInterface<CaptureCase> {};

// Map type and flags come first: types 4, 6 and 7 and flags 3437 and 3416 refuse a capture even
// with value 1. After them the value matters on story maps alone: 1203 refuses with 0 and allows
// with 7, while 101 and 1207 allow with 0.
TEST_P(Capture, FollowsTheMapKindFlagsAndStoryMaps) {
    const CaptureCase& c = GetParam();
    g_GameWork.g_MapType = c.mapType;
    g_GameWork.currentMap.mapId = c.mapId;
    // Copied byte by byte to a raw offset, which works whatever the alignment of that offset.
    std::memcpy(reinterpret_cast<uint8_t*>(&g_GameWork.currentMap) + kMapRecordCaptureValueOffset, &c.value,
                sizeof c.value);
    if (c.flag != 0) gPutGameFlag(c.flag, 1);
    EXPECT_EQ(gMapAllowsCapture(), c.allowed);
}

const CaptureCase kCaptureCases[] = {
    {"PlainMap", 1, 0, 101, 0, true},
    {"MapKind4", 4, 0, 101, 1, false},
    {"MapKind6", 6, 0, 101, 1, false},
    {"MapKind7", 7, 0, 101, 1, false},
    {"Flag3437", 1, 3437, 101, 1, false},
    {"Flag3416", 1, 3416, 101, 1, false},
    {"StoryMapWithoutValue", 1, 0, 1203, 0, false},
    {"StoryMapWithValue", 1, 0, 1203, 7, true},
    {"LastStoryMap", 1, 0, 1601, 0, false},
    {"NextToAStoryMap", 1, 0, 1207, 0, true},
};
INSTANTIATE_TEST_SUITE_P(Maps, Capture, ::testing::ValuesIn(kCaptureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace battle_mode_checks_test {

// Which group record a character belongs to: none while excluded; a side
// member by its kind (only 0 and 1 name a record); on the edited-map types
// a character of another side than 0 in record 0.
TEST(CharaGroupData, FollowsTheExclusionTheSideMembershipAndTheMapType) {
    // The exclusion byte beats both ways into a group. A side member needs a non-zero object value
    // and kind 0 or 1, whatever its origin; on map types 6 and 7 an origin other than 0 is enough
    // for record 0.
    const struct {
        const char* name;
        uint8_t mapType, origin, excluded, kind;
        int32_t objectValue;
        int32_t group;  // -1 none
    } cases[] = {
        {"PlainMap", 1, 1, 0, 0, 0, -1},
        {"EditedMapEnemy", 6, 1, 0, 0, 0, 0},
        {"EditedMapType7", 7, 2, 0, 0, 0, 0},
        {"EditedMapParty", 6, 0, 0, 0, 0, -1},
        {"Excluded", 6, 1, 1, 0, 0, -1},
        {"SideMember1", 3, 0, 0, 1, 5, 1},
        {"SideMember0", 3, 0, 0, 0, 5, 0},
        {"SideKindOutOfRange", 3, 0, 0, 2, 5, -1},
        {"KindOfNoGroupRecord", 3, 0, 0, 200, 5, -1},
        {"NoObjectValue", 3, 0, 0, 1, 0, -1},
        {"ExcludedSideMember", 3, 0, 1, 1, 5, -1},
    };
    const uint8_t mapType = g_GameWork.g_MapType;
    for (const auto& c : cases) {
        g_GameWork.g_MapType = c.mapType;
        // A fresh record for each case, so that no byte of the case before stays behind.
        stcCharaRecord record;
        record.mClear();
        record.origin = c.origin;
        record.battleBytes[6] = c.excluded;
        record.objectKind = c.kind;
        record.objectValue = c.objectValue;
        // Compares addresses: the answer has to be the shared record itself, not one with equal
        // contents.
        EXPECT_EQ(gGetCharaGroupData(&record), c.group < 0 ? nullptr : &g_GroupData[c.group]) << c.name;
    }
    EXPECT_EQ(gGetCharaGroupData(nullptr), nullptr);
    g_GameWork.g_MapType = mapType;
}

// The characters of a group: on a played edited map those of the map that
// group record 0 describes, by index below 15; none for a party character or
// an index outside the list.
TEST(GroupCharaRecord, AnEditedMapsCharactersByIndex) {
    auto map = std::make_unique<stcEditedMap>();
    stcGroupData* group = gGetGroupData(0);
    gClearGroupData(group);
    // The owner is set after the clear, because clearing the group also drops its owner, as the
    // last expectation shows.
    gSetGroupOwner(group, map.get());
    const uint8_t mapType = g_GameWork.g_MapType;
    g_GameWork.g_MapType = 7;
    stcCharaRecord enemy;
    enemy.mClear();
    enemy.origin = 1;
    stcCharaRecord party;
    party.mClear();
    EXPECT_EQ(gGetGroupCharaRecord(&enemy, 0), &map->units[0]);
    EXPECT_EQ(gGetGroupCharaRecord(&enemy, 14), &map->units[14]);
    EXPECT_EQ(gGetGroupCharaRecord(&enemy, 15), nullptr);
    EXPECT_EQ(gGetGroupCharaRecord(&enemy, -1), nullptr);
    EXPECT_EQ(gGetGroupCharaRecord(&party, 0), nullptr);
    // The group holds a plain pointer to a map owned by this test. Clearing it here keeps that
    // pointer from outliving the map.
    gClearGroupData(group);
    EXPECT_EQ(gGetGroupCharaRecord(&enemy, 0), nullptr) << "no map behind the group";
    g_GameWork.g_MapType = mapType;
}

// A side member (a special record) takes its characters from the random
// floor's crews: the first crew's members, the second's for side 0 under the
// pirate rules (game flag 3437); by index below 15.
TEST(GroupCharaRecord, ASideMembersCharactersAreItsCrewsMembers) {
    // Object kinds 0 and 1 are special objects (their group data records).
    const uint8_t pirateRules = gCheckGameFlag(3437);
    struct Case {
        const char* name;
        uint8_t side;
        bool pirateRules;
        int32_t index;
        const stcCharaRecord* expected;
    };
    // The object kind serves as the side. The second crew is used for side 0 with flag 3437 set
    // and in no other combination, and index 14 is the last valid one.
    const Case cases[] = {
        {"side 0", 0, false, 0, &g_FloorPirateCrewA.mMembers[0]},
        {"side 1", 1, false, 14, &g_FloorPirateCrewA.mMembers[14]},
        {"side 0 under the pirate rules", 0, true, 3, &g_FloorPirateCrewB.mMembers[3]},
        {"side 1 under the pirate rules", 1, true, 3, &g_FloorPirateCrewA.mMembers[3]},
        {"past the crew", 1, false, 15, nullptr},
        {"before the crew", 0, true, -1, nullptr},
    };
    for (const Case& c : cases) {
        gPutGameFlag(3437, c.pirateRules ? 1 : 0);
        stcCharaRecord member;
        member.mClear();
        member.origin = 1;
        member.objectValue = 1;
        member.objectKind = c.side;
        EXPECT_EQ(gGetGroupCharaRecord(&member, c.index), c.expected) << c.name;
    }
    stcCharaRecord excluded;
    excluded.mClear();
    excluded.objectValue = 1;
    excluded.battleBytes[6] = 1;
    EXPECT_EQ(gGetGroupCharaRecord(&excluded, 0), nullptr) << "an excluded record has no group";
    EXPECT_EQ(gGetGroupCharaRecord(nullptr, 0), nullptr);
    // No fixture resets the flag here, so the value read at the start goes back in.
    gPutGameFlag(3437, pirateRules);
}

}  // namespace battle_mode_checks_test
