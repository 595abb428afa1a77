/*
 * Holds battle state that outlasts a single action: the party snapshot, the list of tactics cells
 * and the places of ship crews. gSavePartySnapshot copies the party, its items and money out of
 * the game work, and gRestorePartySnapshot writes them back in matching blocks, so the two must
 * change together. The crew functions copy member coordinates into global tables, and the
 * remaining ones answer small questions from the game flags, the current map and a hook.
 */
#include "game/rt560e/game/battle/battle_state.h"

#include <cstring>

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/randommap/survival_mode.h"


namespace {


// Holds the same map ids as CaptureAsksForValue in battle_mode_checks.cpp; a change to one list
// alone makes the revive and capture rules differ.
bool MapAsksForPermission(int32_t mapId) {
    static constexpr int32_t kMaps[] = {108,  204,  205,  206,  306,  506,  607,  708,  808,  809,  1007,
                                        1008, 1201, 1202, 1203, 1204, 1205, 1206, 1301, 1401, 1501, 1601};
    for (int32_t map : kMaps) {
        if (map == mapId) return true;
    }
    return false;
}

}  // namespace

bool gIsPirateBattle() { return gCheckGameFlag(3439) != 0; }

// Follows the same steps as gMapAllowsCapture, down to the same record value, so a listed map with
// value 0 refuses both.
bool gIsReviveAllowed() {
    const uint8_t kind = g_GameWork.g_MapType;
    if (kind == 4 || kind == 6 || kind == 7) return false;
    if (gCheckGameFlag(3437) != 0 || gCheckGameFlag(3416) != 0) return false;
    if (MapAsksForPermission(g_GameWork.currentMap.mapId)) return gGetMapRecordCaptureValue(g_GameWork.currentMap) != 0;
    return true;
}

void gCopyObtainedList(stcListedItemList* destination, const stcListedItemList* source) {
    if (destination == nullptr || source == nullptr) return;
    *destination = *source;
}

namespace {

// The version-110 block as the snapshot's four blocks.
constexpr size_t kBlockB = sizeof(stcPartySnapshot::mWorkBlockB);
constexpr size_t kBlockC = sizeof(stcPartySnapshot::mWorkBlockC);
// Save and restore step through the block by these sizes, so one block B and three of block C's
// size must cover it exactly.
static_assert(kBlockB + 3 * kBlockC == sizeof(stcVersion110Work));

// The ship parts obtained on the current map: entries of kind 3 of the
// obtained-item list whose map is the current one, ten at most.
void NoteShipParts(stcPartySnapshot& snapshot, const stcGameWork& work) {
    // Parts of an earlier save are wiped first, so a shorter list leaves no old ids behind.
    for (int16_t& part : snapshot.mShipParts) part = 0;
    snapshot.mShipPartCount = 0;
    const stcListedItemList& list = work.listedItemList;
    // The stored count is held to 16 entries, so a count of 20 reads 16 and a negative one reads
    // none.
    const int32_t n = list.listedItemCount < 16 ? list.listedItemCount : 16;
    for (int32_t i = 0; i < n && snapshot.mShipPartCount < kSnapshotShipPartCapacity; ++i) {
        const stcItemSlot536& entry = list.listedItems[i];
        if (entry.value0 != kObtainedShipPart || entry.mapId != work.currentMap.mapId) continue;
        snapshot.mShipParts[snapshot.mShipPartCount++] = static_cast<int16_t>(entry.value4);
    }
}

}  // namespace

// Does nothing in squad mode, so the snapshot then keeps whatever it held before. Only ship parts
// of the current map are noted, which ties the save to the map that is loaded at that moment.
void gSavePartySnapshot(stcPartySnapshot* snapshot, stcGameWork* work) {
    if (snapshot == nullptr || work == nullptr || gIsSquadModeOn() != 0) return;
    stcPartySnapshot& s = *snapshot;
    stcGameWork& w = *work;
    gCopyMember(s.mRoster, w.roster);
    s.mRosterCount = w.rosterCount;
    gCopyMember(s.mStoredCharacters, w.guests);
    s.mWorkBlockA = w.g_ItemWorldItem;
    gCopyMember(s.mBag, w.bag);
    gCopyMember(s.mWarehouse, w.warehouse);
    gCopyMember(s.mItemCounts, w.g_ItemListCounts);
    gCopyObtainedList(&s.mObtainedList, &w.listedItemList);
    s.mWorkValue = w.word1506424;
    s.mMoney = w.money;
    s.mBaseReserve = static_cast<uint8_t>(gDeployableByte(w));
    NoteShipParts(s, w);
    const auto* block = reinterpret_cast<const uint8_t*>(&w.version110Block);
    std::memcpy(s.mWorkBlockB, block, kBlockB);
    // Block C starts right after B, and D and E follow at steps of kBlockC; the restore uses the
    // same offsets.
    std::memcpy(s.mWorkBlockC, block + kBlockB, kBlockC);
    std::memcpy(s.mWorkBlockD, block + kBlockB + kBlockC, kBlockC);
    std::memcpy(s.mWorkBlockE, block + kBlockB + 2 * kBlockC, kBlockC);
}

// Squad mode is refused here as in the save, since no snapshot was taken under it.
void gRestorePartySnapshot(stcPartySnapshot* snapshot, stcGameWork* work) {
    if (snapshot == nullptr || work == nullptr || gIsSquadModeOn() != 0) return;
    const stcPartySnapshot& s = *snapshot;
    stcGameWork& w = *work;
    gCopyMember(w.roster, s.mRoster);
    // The count goes back with its records: a character captured or recruited
    // during the battle is not left counted over a record the copy replaced.
    w.rosterCount = s.mRosterCount < 0 ? 0 : s.mRosterCount > 64 ? 64 : s.mRosterCount;
    // Must come after the roster copy, which would otherwise bring the saved flags back. Records
    // past the count keep theirs.
    for (int32_t i = 0; i < w.rosterCount; ++i) w.roster[i].flag8403 = 0;
    gCopyMember(w.guests, s.mStoredCharacters);
    w.g_ItemWorldItem = s.mWorkBlockA;
    gCopyMember(w.bag, s.mBag);
    gCopyMember(w.warehouse, s.mWarehouse);
    gCopyMember(w.g_ItemListCounts, s.mItemCounts);
    gCopyObtainedList(&w.listedItemList, &s.mObtainedList);
    w.word1506424 = s.mWorkValue;
    w.money = s.mMoney;
    gDeployableByte(w) = static_cast<int8_t>(s.mBaseReserve);
    const int32_t parts = s.mShipPartCount < kSnapshotShipPartCapacity ? s.mShipPartCount : kSnapshotShipPartCapacity;
    // The ids were stored as signed 16-bit values; the cast turns them back, so that one above
    // 32767 is not passed as a negative number.
    for (int32_t i = 0; i < parts; ++i) gRemoveShipPart(static_cast<uint16_t>(s.mShipParts[i]));
    auto* block = reinterpret_cast<uint8_t*>(&w.version110Block);
    std::memcpy(block, s.mWorkBlockB, kBlockB);
    std::memcpy(block + kBlockB, s.mWorkBlockC, kBlockC);
    std::memcpy(block + kBlockB + kBlockC, s.mWorkBlockD, kBlockC);
    std::memcpy(block + kBlockB + 2 * kBlockC, s.mWorkBlockE, kBlockC);
}

// The state lives in a game flag, so the snapshot argument is not used and may be null. Any
// nonzero value is stored as 1.
void gSetSnapshotFlag(stcPartySnapshot*, int32_t on) { gPutGameFlag(kSnapshotFlag, on != 0 ? 1 : 0); }

// Resets only the choice fields; the saved party stays ready to be restored.
void gResetRetryChoice(stcPartySnapshot* snapshot) {
    if (snapshot == nullptr) return;
    snapshot->mChoiceCursor = 0;
    snapshot->mChoiceCursor2 = 0;
    snapshot->mChoiceState = 0;
    snapshot->mChoiceShown = 0;
}

namespace {

// Only the first g_TacticsCellCount rows are valid, in the order they were added.
int16_t g_TacticsCells[kTacticsCellListCapacity][2];
int32_t g_TacticsCellCount = 0;

}  // namespace

// False means either that the cell is already listed or that the list is full. Cells are stored as
// 16-bit values, so coordinates must fit that range for the duplicate check to match them.
bool gAddTacticsCell(int32_t cx, int32_t cz) {
    for (int32_t i = 0; i < g_TacticsCellCount; ++i)
        if (g_TacticsCells[i][0] == cx && g_TacticsCells[i][1] == cz) return false;
    if (g_TacticsCellCount >= kTacticsCellListCapacity) return false;
    g_TacticsCells[g_TacticsCellCount][0] = static_cast<int16_t>(cx);
    g_TacticsCells[g_TacticsCellCount][1] = static_cast<int16_t>(cz);
    ++g_TacticsCellCount;
    return true;
}

// The old rows stay in memory, but the count keeps gGetTacticsCell from reaching them.
void gClearTacticsCells() { g_TacticsCellCount = 0; }

int32_t gGetTacticsCellCount() { return g_TacticsCellCount; }

// On a bad index out is left untouched, so the caller must check the answer before reading it.
bool gGetTacticsCell(int32_t i, int32_t out[2]) {
    if (i < 0 || i >= g_TacticsCellCount) return false;
    out[0] = g_TacticsCells[i][0];
    out[1] = g_TacticsCells[i][1];
    return true;
}

// Each quadrant is 90 degrees wide around 0, 90, 180 or -90: 44 gives 0, 45 gives 1, 135 and -136
// give 2, and -46 gives 3. Angles must already lie within -180 to 180, since 270 would give 2
// while the equal -90 gives 3.
int32_t gAngleQuadrant(int32_t angle) {
    if (angle >= -45 && angle <= 44) return 0;
    if (angle >= 45 && angle <= 134) return 1;
    if (angle >= -135 && angle <= -46) return 3;
    return 2;
}

int32_t g_ShipPointTable[15][3] = {};
stcUnitPlacementList g_UnitPlacementList = {};
const int16_t* (*g_PirateGoalCellHook)(int32_t side) = nullptr;

// The point table has 15 literal rows and both fill loops index the crew's member arrays, so these
// sizes must stay equal.
static_assert(kPirateMemberCount == 15 && kUnitPlacementListSize == kPirateMemberCount);
static_assert(kShipBattleSideByte < sizeof(stcGameWork));

// A null crew writes zeros to all rows, so places of an earlier crew do not remain.
void gFillShipPointTable(const clsPirate* crew) {
    for (int32_t i = 0; i < kPirateMemberCount; ++i) {
        g_ShipPointTable[i][0] = crew != nullptr ? crew->mMemberX[i] : 0;
        g_ShipPointTable[i][1] = crew != nullptr ? crew->mMemberY[i] : 0;
        g_ShipPointTable[i][2] = crew != nullptr ? crew->mMemberZ[i] : 0;
    }
}

// In random floor mode the selected crew is asked for on each call, so the answer follows a change
// of selection.
const clsPirate* gGetOwnShipCrew() { return gIsRandomFloorMode() ? gGetSelectedCrew() : &g_FloorPirateCrewA; }

void gFillUnitPlacementList(const clsPirate* crew) {
    // Cleared before the null check, so a missing crew leaves an empty list with count 0.
    g_UnitPlacementList = {};
    if (crew == nullptr) return;
    for (int32_t i = 0; i < kUnitPlacementListSize; ++i) {
        g_UnitPlacementList.mCoords[i][0] = crew->mMemberX[i];
        g_UnitPlacementList.mCoords[i][1] = crew->mMemberY[i];
        g_UnitPlacementList.mCoords[i][2] = crew->mMemberZ[i];
    }
    // Coordinates are copied for all slots, used or not; the count tells readers how many members
    // the crew has.
    g_UnitPlacementList.mCount = static_cast<uint8_t>(gCrewMemberCount(crew));
}

// Packs the cell into one number, the first coordinate in the low half and the second in the high
// half: (3, 5) gives 5 * 65536 + 3 = 327683. A missing hook or cell gives 0, the same as cell (0,
// 0).
int32_t gGetPirateBattleCell(int32_t i) {
    if ((i != 0 && i != 1) || g_PirateGoalCellHook == nullptr) return 0;
    const int16_t* cell = g_PirateGoalCellHook(i);
    if (cell == nullptr) return 0;
    // The casts to uint16_t stop a negative first coordinate from spreading its sign bits over the
    // second.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(cell[0])) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(cell[1])) << 16));
}

// Returns a reference into the raw bytes of the game work, so assigning to it changes the game
// work itself.
uint8_t& gShipBattleSide() { return reinterpret_cast<uint8_t*>(&g_GameWork)[kShipBattleSideByte]; }

int32_t gGetSideShipKind(int32_t side) { return side == 0 || side == 1 ? gGetSlotPirateId(side) : 0; }

int32_t g_BattleBonusCounter = 0;
// The text sits in one static buffer that the next call overwrites, so a caller that keeps the
// name must copy it.
const char* gGetBattleStageName() {
    constexpr size_t kNameBytes = 62;
    static char s_StageName[kNameBytes + 1];
    // The field may fill all 62 bytes without a terminator, so the scan is bounded and the buffer
    // has one byte more for the zero.
    const uint8_t* name = g_GameWork.currentMap.bytes58;
    size_t n = 0;
    while (n < kNameBytes && name[n] != 0) ++n;
    std::memcpy(s_StageName, name, n);
    s_StageName[n] = '\0';
    return s_StageName;
}
