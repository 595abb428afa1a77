/*
 * Checks three separate parts of the battle state: whether a map allows revives, the snapshot of
 * the party that can be saved and restored, and the angle from one cell to another. The snapshot
 * tests share one pattern: write a value, save, change it, restore and read it back. They all use
 * the one snapshot that gGetPartySnapshot hands out, and it isn't cleared between tests, so a test
 * has to save before it relies on a restore.
 */
#include "game/rt560e/game/battle/battle_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "tests/fixtures/game_work_writer.h"

namespace {

using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;

// There is a TearDown but no SetUp: a test cleans up behind itself and relies on the one before it
// having done the same. Flags and roster records left set are cleared by the reload.
class BattleState : public ::testing::Test {
protected:
    void TearDown() override {
        const SavedRecordBytes image(SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
    }
};

struct ReviveCase {
    const char* name;
    uint8_t mapType;
    int32_t flag;  // set, 0 none
    uint16_t mapId;
    int32_t permissions;
    bool allowed;
};

class Revive : public BattleState, public ::testing::WithParamInterface<ReviveCase> {};

// Both questions are asked for the same map, so a rule added to one of them alone fails here. A
// value of 1 doesn't help on map types 4 and 7 or under the two flags; on story map 1206 it
// decides.
TEST_P(Revive, FollowsTheMapAndItsPermissions) {
    const ReviveCase& c = GetParam();
    g_GameWork.g_MapType = c.mapType;
    g_GameWork.currentMap.mapId = c.mapId;
    if (c.flag != 0) gPutGameFlag(c.flag, 1);
    // The permission count is the map record's capture value.
    const uint32_t value = static_cast<uint32_t>(c.permissions);
    std::memcpy(reinterpret_cast<uint8_t*>(&g_GameWork.currentMap) + kMapRecordCaptureValueOffset, &value, sizeof value);
    EXPECT_EQ(gIsReviveAllowed(), c.allowed);
    EXPECT_EQ(gMapAllowsCapture(), c.allowed) << "one permission for revives and captures";
}

const ReviveCase kReviveCases[] = {
    {"PlainMap", 1, 0, 101, 0, true},
    {"MapKind4", 4, 0, 101, 1, false},
    {"MapKind7", 7, 0, 101, 1, false},
    {"Flag3437", 1, 3437, 101, 1, false},
    {"Flag3416", 1, 3416, 101, 1, false},
    {"StoryMapWithoutPermission", 1, 0, 1206, 0, false},
    {"StoryMapWithPermission", 1, 0, 1206, 2, true},
};
INSTANTIATE_TEST_SUITE_P(Maps, Revive, ::testing::ValuesIn(kReviveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One field of the game work that the snapshot carries: written before the
// save (`before`), changed after it (`after`), read back after the restore.
// The version-110 block as the bytes the snapshot copies.
uint8_t* V110Bytes() { return reinterpret_cast<uint8_t*>(&g_GameWork.version110Block); }

// The functions take and return 64 bits so that fields of different widths fit one table. The
// narrower ones cast, so the test values have to stay small enough for a single byte.
struct SnapshotField {
    const char* name;
    void (*write)(int64_t value);
    int64_t (*read)();
};

// Several entries sit far into their arrays, such as bag slot 63, warehouse slot 998 and byte 3135
// of the version-110 block, so a copy that ends too early is noticed. Money is scaled by
// 1000000007: the 7 becomes 7000000049, more than 32 bits hold, and a shortened copy would not
// divide back to 7.
const SnapshotField kSnapshotFields[] = {
    {"RosterRecord", [](int64_t v) { g_GameWork.roster[3].hp = v; }, [] { return int64_t{g_GameWork.roster[3].hp}; }},
    {"StoredCharacter", [](int64_t v) { g_GameWork.guests[15].chara.level = static_cast<int16_t>(v); },
     [] { return int64_t{g_GameWork.guests[15].chara.level}; }},
    {"BlockA", [](int64_t v) { g_GameWork.g_ItemWorldItem.itemId = static_cast<uint16_t>(v); },
     [] { return int64_t{g_GameWork.g_ItemWorldItem.itemId}; }},
    {"Bag", [](int64_t v) { g_GameWork.bag[63].itemId = static_cast<uint16_t>(v); },
     [] { return int64_t{g_GameWork.bag[63].itemId}; }},
    {"Warehouse", [](int64_t v) { g_GameWork.warehouse[998].itemId = static_cast<uint16_t>(v); },
     [] { return int64_t{g_GameWork.warehouse[998].itemId}; }},
    {"ItemCounts", [](int64_t v) { g_GameWork.g_ItemListCounts[1] = static_cast<uint16_t>(v); },
     [] { return int64_t{g_GameWork.g_ItemListCounts[1]}; }},
    {"ObtainedListCount", [](int64_t v) { g_GameWork.listedItemList.listedItemCount = static_cast<uint8_t>(v); },
     [] { return int64_t{g_GameWork.listedItemList.listedItemCount}; }},
    {"ObtainedListEntry", [](int64_t v) { g_GameWork.listedItemList.listedItems[15].item.itemId = static_cast<uint16_t>(v); },
     [] { return int64_t{g_GameWork.listedItemList.listedItems[15].item.itemId}; }},
    {"WorkValue", [](int64_t v) { g_GameWork.word1506424 = static_cast<int16_t>(v); },
     [] { return int64_t{g_GameWork.word1506424}; }},
    {"Money", [](int64_t v) { g_GameWork.money = v * 1000000007; }, [] { return g_GameWork.money / 1000000007; }},
    {"BaseReserve", [](int64_t v) { gDeployableByte(g_GameWork) = static_cast<int8_t>(v); },
     [] { return int64_t{gDeployableByte(g_GameWork)}; }},
    {"BlockB", [](int64_t v) { V110Bytes()[0] = static_cast<uint8_t>(v); },
     [] { return int64_t{V110Bytes()[0]}; }},
    {"BlockC", [](int64_t v) { V110Bytes()[64] = static_cast<uint8_t>(v); },
     [] { return int64_t{V110Bytes()[64]}; }},
    {"BlockD", [](int64_t v) { V110Bytes()[64 + 1024 + 5] = static_cast<uint8_t>(v); },
     [] { return int64_t{V110Bytes()[64 + 1024 + 5]}; }},
    {"BlockE", [](int64_t v) { V110Bytes()[3135] = static_cast<uint8_t>(v); },
     [] { return int64_t{V110Bytes()[3135]}; }},
};

class SnapshotRoundTrip : public BattleState, public ::testing::WithParamInterface<SnapshotField> {};

TEST_P(SnapshotRoundTrip, TheRestoreGivesTheSavedValueBackAndSquadModeCopiesNothing) {
    const SnapshotField& f = GetParam();
    stcPartySnapshot* snapshot = gGetPartySnapshot();
    // 7 goes into the snapshot and 9 replaces it in the game work, so reading 7 after the restore
    // can only come from the snapshot.
    f.write(7);
    gSavePartySnapshot(snapshot, &g_GameWork);
    f.write(9);
    gRestorePartySnapshot(snapshot, &g_GameWork);
    EXPECT_EQ(f.read(), 7);

    // In squad mode neither the save nor the restore copies anything.
    gPutGameFlag(8611, 1);
    f.write(11);
    gSavePartySnapshot(snapshot, &g_GameWork);
    gRestorePartySnapshot(snapshot, &g_GameWork);
    // The snapshot still holds 7, so a restore that copied would show 7 here. The 11 alone doesn't
    // prove that the save was skipped, since a save and a restore that both copied would also give
    // 11; the last restore settles that.
    EXPECT_EQ(f.read(), 11);
    // The flag has to be off before the last restore, or that one would copy nothing either.
    gPutGameFlag(8611, 0);
    gRestorePartySnapshot(snapshot, &g_GameWork);
    EXPECT_EQ(f.read(), 7) << "the squad-mode save left the snapshot as it was";
}
INSTANTIATE_TEST_SUITE_P(Fields, SnapshotRoundTrip, ::testing::ValuesIn(kSnapshotFields),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleState, ARestoreBringsTheRosterCountBackWithItsRecords) {
    stcGameWork& w = g_GameWork;
    w.rosterCount = 3;
    for (int32_t i = 0; i < 3; ++i) w.roster[i].classId = static_cast<uint16_t>(100 + i);
    // Set before the save, so a plain copy would bring the 1 back. That record 1 ends at 0 while
    // record 5 keeps its 1 shows the clearing by the saved count of 3.
    w.roster[1].flag8403 = 1;
    w.roster[5].flag8403 = 1;
    gSavePartySnapshot(gGetPartySnapshot(), &w);
    // A capture during the battle adds a roster character.
    w.roster[3].classId = 555;
    w.rosterCount = 4;
    gRestorePartySnapshot(gGetPartySnapshot(), &w);
    EXPECT_EQ(w.rosterCount, 3) << "no count left over a record the copy replaced";
    // Slot 3 was empty at the save, so the captured character with class 555 disappears along with
    // the count of 4.
    EXPECT_EQ(w.roster[3].classId, 0);
    EXPECT_EQ(w.roster[1].flag8403, 0) << "the absent flag of the counted records is cleared";
    EXPECT_EQ(w.roster[5].flag8403, 1) << "records past the count keep theirs";
}

// Twelve of the 14 entries qualify, but the snapshot has room for ten: it keeps 300 to 309. The
// restore takes those ten away, so 14 - 10 = 4 parts remain. Among them are 310 and 311, which did
// qualify but came after the tenth.
TEST_F(BattleState, TheSnapshotRemembersTenShipPartsOfTheMapAndTheRestoreRemovesThem) {
    stcGameWork& w = g_GameWork;
    w.currentMap.mapId = 1201;
    stcListedItemList& list = w.listedItemList;
    list.listedItemCount = 14;
    // Entries 0-11 ship parts of this map (ids 300..311), 12 a part of another
    // map, 13 another kind.
    for (int32_t i = 0; i < 14; ++i) {
        stcItemSlot536& e = list.listedItems[i];
        // Entry 13 fails by its kind and entry 12 by its map id. Both still get a part id, so a
        // missing check on either would let them in.
        e.value0 = i == 13 ? 2 : kObtainedShipPart;
        e.value4 = static_cast<uint32_t>(300 + i);
        e.mapId = i == 12 ? 1202 : 1201;
    }
    for (int32_t i = 0; i < 14; ++i) {
        stcShipPartEntry entry{};
        entry.inUse = 1;
        entry.partId = static_cast<uint16_t>(300 + i);
        gSetShipPartEntry(i, entry);
    }
    // The count is set by hand to match the 14 entries written above, because the expected 4 is
    // counted down from it.
    w.shipPartCount = 14;
    stcPartySnapshot* snapshot = gGetPartySnapshot();
    gSavePartySnapshot(snapshot, &w);
    // Stops here on a wrong count, since the loop below reads ten entries.
    ASSERT_EQ(snapshot->mShipPartCount, 10);
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(snapshot->mShipParts[i], 300 + i);

    gRestorePartySnapshot(snapshot, &w);
    EXPECT_EQ(w.shipPartCount, 4);
    for (int32_t i = 0; i < 10; ++i) EXPECT_FALSE(gHasShipPart(static_cast<uint16_t>(300 + i))) << i;
    for (int32_t i = 10; i < 14; ++i) EXPECT_TRUE(gHasShipPart(static_cast<uint16_t>(300 + i))) << i;
}

// The setter takes the snapshot, but the value can be read back through the game flags, which is
// where other code can ask for it.
TEST_F(BattleState, TheSnapshotFlagIsGameFlag2061) {
    gSetSnapshotFlag(gGetPartySnapshot(), 1);
    EXPECT_NE(gCheckGameFlag(2061), 0);
    gSetSnapshotFlag(gGetPartySnapshot(), 0);
    EXPECT_EQ(gCheckGameFlag(2061), 0);
}

struct FacingCase {
    const char* name;
    int32_t x0, z0, x1, z1;
    int32_t angle;
};

class Facing : public BattleState, public ::testing::WithParamInterface<FacingCase> {};

// The sign of the larger difference, first cell minus second, picks the angle. From (5, 0) to (0,
// 1) x differs by 5 and z by -1, which gives 90; from (1, 0) to (0, 5) z differs by -5, which
// gives 180. On a tie z decides, so (3, 3) to (0, 0) gives 0, and two equal cells give 180 because
// a z difference of 0 doesn't count as positive.
TEST_P(Facing, FollowsTheLargerDistance) {
    const FacingCase& c = GetParam();
    EXPECT_EQ(gGetFacingAngle(c.x0, c.z0, c.x1, c.z1), c.angle);
}

const FacingCase kFacingCases[] = {
    {"EastOfTheTarget", 5, 0, 0, 1, 90},   {"WestOfTheTarget", 0, 1, 5, 0, -90},
    {"NorthOfTheTarget", 0, 5, 1, 0, 0},   {"SouthOfTheTarget", 1, 0, 0, 5, 180},
    {"DiagonalGoesByZ", 3, 3, 0, 0, 0},    {"SameCell", 2, 2, 2, 2, 180},
};
INSTANTIATE_TEST_SUITE_P(Cells, Facing, ::testing::ValuesIn(kFacingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
