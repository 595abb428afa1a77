/*
 * Decides which crews come to a floor, brings them into the battle and draws the room that
 * follows. gPickFloorCrew stores a crew key per slot in g_RandomFloorInfo and g_FloorCrews,
 * gCrewJoinStep passes the slot to gTryPirateJoin, and a successful join leads to the ship's
 * placement and the next battle phase. Slot 0 has to be picked before slot 1, since the second
 * pick skips the crew of the first. gPlaceFloorMarker and gPickNextRoom stand apart from the
 * crews; both collect what qualifies and then draw from it at random.
 */
#include "game/rt560e/task/battle/pirate_arrival.h"

#include <climits>
#include <cstdio>
#include <iterator>

#include "core/byte_order.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/script/script_manager.h"
#include "platform/os/debug_output.h"
#include "game/rt560e/task/battle/intro_standins.h"
#include "game/rt560e/task/facility/facility_frame.h"

stcFloorCrews g_FloorCrews = {};

namespace {

constexpr int32_t kPaCell = 12;
constexpr int32_t kOpeningTalk = 2796000;
constexpr int32_t kRoomPoolCapacity = 512;

bool PaFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

uint16_t RowU16(const uint8_t* row, int32_t at) { return Zant::Core::ReadU16(row + at); }

const uint8_t* FindShipRow(int32_t key) {
    if (g_ShipDat.mRows == nullptr) return nullptr;
    for (int32_t i = 0; i < g_ShipDat.mCount; ++i) {
        if (RowU16(g_ShipDat.mRows[i].mBytes, kShipRowKey) == key) return g_ShipDat.mRows[i].mBytes;
    }
    return nullptr;
}

// The explored item's category (1..18; 0 for any other).
int32_t ItemCategory() {
    const int32_t kind = g_GameWork.g_ItemWorldItem.kind;
    return kind >= 1 && kind <= 18 ? kind : 0;
}

int32_t RoomLevelPick(int32_t column) {
    return gPickByLevelColumn(&g_RandomFloorInfo, &g_RoomAppearanceData, g_RandomFloorInfo.mCurrentCell, column);
}

struct RoomEntry {
    int32_t kind;
    int32_t weight;
};

// Entries without a positive weight stay out, so a non-empty pool has a positive total. When the
// pool is full, further rooms are dropped without notice.
void AddRoom(RoomEntry* pool, int32_t* n, int32_t kind, int32_t weight) {
    if (weight <= 0 || *n >= kRoomPoolCapacity) return;
    pool[(*n)++] = {kind, weight};
}

bool AllowedLowRoom(int32_t kind) {
    if (kind > 80 || kind == 29 || kind == 30 || kind == 32) return false;
    return kind != 28 || gIsRoom28Allowed();
}

// At a pending level gain of 8 only mRoomByte counts, plus the kind ten above it under flag 3221:
// a byte of 85 admits 85 and 95. At other gains 100 is open and 101 needs flag 2110.
bool AllowedHighRoom(int32_t kind) {
    if (kind <= 80) return false;
    if (g_PendingLevelGain == 8) {
        const int32_t b = g_FloorCrews.mRoomByte;
        return kind == b || (PaFlag(3221) && kind == b + 10);
    }
    return kind == 100 || (kind == 101 && PaFlag(2110));
}

}  // namespace

// The index is set to -1 before the checks, so the caller reads -1 after any failure. Keys of 0 or
// less find nothing.
const uint8_t* gFindPirateRow(int32_t key, int32_t* index) {
    if (index != nullptr) *index = -1;
    if (key <= 0 || g_PirateDat.mRows == nullptr) return nullptr;
    for (int32_t i = 0; i < g_PirateDat.mCount; ++i) {
        if (RowU16(g_PirateDat.mRows[i].mBytes, kPirateRowKey) != key) continue;
        if (index != nullptr) *index = i;
        return g_PirateDat.mRows[i].mBytes;
    }
    return nullptr;
}

int32_t gTryPirateJoin(int32_t slot) {
    stcFloorCrews& c = g_FloorCrews;
    if (slot < 0 || slot >= kCrewSlotCount) return 0;
    // Flag 3437 forces the raid crew in: it skips the checks below and overwrites the crew picked
    // for the slot.
    if (PaFlag(3437)) {
        c.mJoined[slot] = 1;
        c.mCrewId[slot] = c.mRaidCrew;
        g_RandomFloorInfo.mFloorPirateIds[slot] = c.mRaidCrew;
        return c.mRaidCrew;
    }
    const int32_t drawn = g_RandomFloorInfo.mFloorPirateIds[slot];
    // A refusal leaves the slot unchanged, so a later call can try again. Levels ending in 9, such
    // as 9 or 19, take no crew on this path.
    if (gGetRandomFloorLevel() % 10 == 9 || c.mPlaced >= c.mSlotCount || g_GameWork.g_MapType != 3 ||
        c.mJoined[slot] != 0 || c.mPresent[slot] == 0 || drawn <= 0)
        return 0;
    const uint8_t* row = gFindPirateRow(drawn);
    // Under flag 4608 a crew waits for its turn: with a minimum of 5, turn 4 is refused and turn 5
    // passes. The own crew's minimum comes from g_FloorCrews, and for other crews a missing row
    // means no wait.
    if (PaFlag(4608)) {
        const int32_t minTurn = drawn == kOwnCrew ? c.mOwnMinTurn : (row != nullptr ? row[kPirateRowMinTurn] : 0);
        if (g_GameWork.battleTurn < minTurn) return 0;
    }
    const uint8_t* ship = row != nullptr ? FindShipRow(row[kPirateRowShip]) : nullptr;
    const uint8_t part = ship != nullptr ? ship[kShipRowPart] : kNoShipPart;
    c.mShipPart[slot] = part;
    g_PirateShip.mSetSideShipId(slot, part == kNoShipPart ? -1 : part);
    c.mJoined[slot] = 1;
    c.mCrewId[slot] = static_cast<uint8_t>(drawn & 0xFF);
    g_BattleWork.pirateSetupByte = 0;
    return c.mCrewId[slot];
}

// Returns the slot plus one, so 0 can mean that no crew has arrived. The counter drops on each
// call and is not reset here; a count of 2 passes on the second call, and if no unit of the crew
// is active then, the search repeats on later calls.
int32_t gPirateCountdown() {
    stcFloorCrews& c = g_FloorCrews;
    for (int32_t slot = 0; slot < kCrewSlotCount; ++slot) {
        if (c.mPresent[slot] == 0 || c.mCrewId[slot] != kOwnCrew) continue;
        if (--g_BattleWork.pirateCountdown[slot] > 0) continue;
        for (const clsCharacter& u : g_BattleUnits) {
            // The own crew's units fight as pirates of crew 200; only one
            // slot can hold that crew.
            if (u.mActive != 1 || u.mRecord == nullptr) continue;
            if (u.mPirateFlag == 0 || u.mPirateId != kOwnCrew) continue;
            c.mArrived[slot] = 1;
            return slot + 1;
        }
    }
    return 0;
}

void gOpeningTalkStep() {
    if (script.mIsTalkActive()) return;
    script.mStartTalk(kOpeningTalk, 0, 0, nullptr);
    gSetBattlePhaseClear(BATTLE_PHASE_SETUP_10061);
}

void gPlaceFloorMarker() {
    if (g_GameWork.g_MapType != 5 || PaFlag(3435) || g_MapGimmicks.mKind12.mPresent != 0) return;
    if (g_PendingLevelGain != 8) return;
    int32_t sx = 0, sz = 0;
    g_MapGimmicks.mGetStartMarkerCell(&sx, &sz);
    const int32_t kx = clsMapGimmickSet::mCellOf(g_MapGimmicks.mKind11.mX);
    const int32_t kz = clsMapGimmickSet::mCellOf(g_MapGimmicks.mKind11.mZ);
    static int16_t cells[80 * 80][2];
    int32_t n = 0;
    for (int32_t z = 0; z < 80; ++z) {
        for (int32_t x = 0; x < 80; ++x) {
            if (gGetCellStandHeight(x, z) == 0.0f || g_HexMap.mGetCellAttr(x, z) != 0) continue;
            if ((x == sx && z == sz) || (x == kx && z == kz)) continue;
            bool covered = false;
            for (const clsCharacter& u : g_BattleUnits) covered = covered || (u.mIsActive() && u.mOccupiesCell(x, z));
            if (covered) continue;
            cells[n][0] = static_cast<int16_t>(x);
            cells[n][1] = static_cast<int16_t>(z);
            ++n;
        }
    }
    // Every cell that can take the gimmick is drawn at most this often; a
    // floor that refuses them all keeps no marker.
    for (int32_t tries = 0; n > 0 && tries < 1000; ++tries) {
        const int32_t i = gRand(n);
        g_MapGimmicks.mKind12.mX = static_cast<float>(cells[i][0] * kPaCell);
        g_MapGimmicks.mKind12.mZ = static_cast<float>(cells[i][1] * kPaCell);
        if (g_MapGimmicks.mPlaceKind12(cells[i][0] * kPaCell, cells[i][1] * kPaCell) != 0) {
            g_BattleWork.roomEventKind = 2;
            return;
        }
    }
    platform::os::OutputDebugString("floor marker: no cell took the gimmick\n");
    g_BattleWork.roomEventKind = 2;
}

// Draws a room by weight, makes it the current room and returns the result field of its row, or
// -1. Kind 0 draws among the low rooms and kind 2 among the high ones; any other value leaves the
// pool empty.
int32_t gPickNextRoom(int32_t kind) {
    static RoomEntry pool[kRoomPoolCapacity];
    int32_t n = 0;
    if (g_RoomDat.mRows != nullptr) {
        bool rangeEntered = false;
        for (int32_t i = 0; i < g_RoomDat.mCount; ++i) {
            const uint8_t* row = g_RoomDat.mRows[i].mBytes;
            const int32_t room = static_cast<int16_t>(RowU16(row, kRoomRowKind));
            if (kind == 0) {
                if (!AllowedLowRoom(room)) continue;
                if (room == 21) {
                    AddRoom(pool, &n, room, RoomLevelPick(20 * i + 1) + gGetLayoutGroupCountByKey(712));
                } else if (room >= 50 && room <= 79) {
                    // Rooms 50 to 79 share a single entry of kind 50, added at the first such row,
                    // so the number of their rows doesn't raise the chance.
                    if (!rangeEntered) AddRoom(pool, &n, 50, RoomLevelPick(661));
                    rangeEntered = true;
                } else {
                    AddRoom(pool, &n, room, RoomLevelPick(20 * i + 1));
                }
            } else if (kind == 2 && AllowedHighRoom(room)) {
                const int32_t c = ItemCategory();
                AddRoom(pool, &n, room, c != 0 ? row[kRoomRowWeights + c] : row[kRoomRowDefaultWeight]);
            }
        }
    }
    int64_t total = 0;
    for (int32_t i = 0; i < n; ++i) total += pool[i].weight;
    // The 64-bit sum lets an oversized total be caught before it is narrowed for gRand. Returning
    // here leaves the current room and the flags untouched.
    if (total <= 0 || total > INT32_MAX) {
        platform::os::OutputDebugString("next room: no room can be drawn\n");
        return -1;
    }
    int32_t r = gRand(static_cast<int32_t>(total));
    int32_t drawn = pool[n - 1].kind;
    for (int32_t i = 0; i < n; ++i) {
        // With weights 5, 3 and 2, a draw of 6 fails against 5, becomes 1, and falls below 3: the
        // second room wins.
        if (r < pool[i].weight) {
            drawn = pool[i].kind;
            break;
        }
        r -= pool[i].weight;
    }
    g_FloorCrews.mNextRoom = static_cast<uint8_t>(drawn & 0xFF);
    if (drawn == 50) g_FloorCrews.mNextRoom = static_cast<uint8_t>(51 + gRand(19));
    // The next floor is set up in this room.
    g_CurrentRoomId = g_FloorCrews.mNextRoom;
    for (int32_t flag = 3900; flag <= 3999; ++flag) gClearGameFlag(flag);
    for (int32_t i = 0; i < g_RoomDat.mCount; ++i) {
        const uint8_t* row = g_RoomDat.mRows[i].mBytes;
        // Searches for mNextRoom and not for the drawn kind, because a drawn 50 has been replaced
        // by one of 51 to 69. Without such a row the result is -1, though the room is already set
        // and the flags are cleared.
        if (static_cast<int16_t>(RowU16(row, kRoomRowKind)) == g_FloorCrews.mNextRoom)
            return static_cast<int32_t>(Zant::Core::ReadU32(row + kRoomRowResult));
    }
    platform::os::OutputDebugString("next room: no row of the drawn kind\n");
    return -1;
}

bool gIsSpecialRestart() {
    const uint8_t mapType = g_GameWork.g_MapType;
    return PaFlag(3437) || mapType == 6 || mapType == 7 || PaFlag(3433) || gIsSquadModeOn() != 0;
}

// Puts each eligible crew into a list as many times as its weight and draws one entry.
void gPickFloorCrew(int32_t slot) {
    if (slot < 0 || slot >= kCrewSlotCount) return;
    stcFloorCrews& c = g_FloorCrews;
    static int16_t candidates[4096];
    int32_t count = 0;
    int64_t total = 0;
    bool requestPossible = false;
    const int32_t requested = c.mRequestedCrew;
    const clsPirate& own = g_GameWork.pirates[0];
    for (int32_t r = 0; g_PirateDat.mRows != nullptr && r < g_PirateDat.mCount; ++r) {
        const uint8_t* row = g_PirateDat.mRows[r].mBytes;
        const int32_t key = RowU16(row, kPirateRowKey);
        if (key == kOwnCrew && c.mOwnCrewSwitch == 0) continue;
        if (PaFlag(3430) && (key < 101 || key > 199)) continue;
        if (slot == 1 && key == g_RandomFloorInfo.mFloorPirateIds[0]) continue;
        if (key == kOwnCrew && (gCrewMemberCount(&own) == 0 || own.mMembers[0].classId == 0)) continue;
        int32_t weight;
        // Crews 100 to 199 depend on the explored item, so an item without a category gives them
        // no weight. Flag 3430 admits only 101 to 199, and with such an item nobody can be drawn.
        if (key >= 100 && key <= 199) {
            const int32_t cat = ItemCategory();
            weight = cat != 0 ? row[kPirateRowAppearance + cat] : 0;
        } else {
            weight = gPickByLevelColumn(&g_RandomFloorInfo, &g_PirateAppearanceData, g_RandomFloorInfo.mCurrentCell,
                                        20 * r + 1);
        }
        // A requested crew must pass the same filters and have a positive weight; a request cannot
        // bring in a crew that the floor rules out.
        if (key == requested) {
            if (weight <= 0) continue;
            requestPossible = true;
        }
        // A weight of 3 adds three copies. Keys past the list's 4096 places are cut off.
        for (int32_t k = 0; k < weight && count < static_cast<int32_t>(std::size(candidates)); ++k)
            candidates[count++] = static_cast<int16_t>(key);
        total += weight > 0 ? weight : 0;
    }
    int32_t drawn = 0;
    if (total > 0 && count > 0) {
        // Until flag 4214 is set the outcome is fixed: crew 3 in slot 0 and none in slot 1. The
        // candidates then decide only whether anyone comes.
        if (!PaFlag(4214)) {
            c.mPresent[0] = 1;
            c.mCrewId[0] = 3;
            c.mCrewId[1] = 0;
            drawn = slot == 0 ? 3 : 0;
        } else {
            drawn = candidates[gRand(count)];
            if (requested > 0 && requestPossible) drawn = requested;
            c.mPresent[slot] = 1;
            c.mCrewId[slot] = static_cast<uint8_t>(drawn & 0xFF);
        }
    }
    g_RandomFloorInfo.mFloorPirateIds[slot] = static_cast<int16_t>(drawn);
}

void gCrewJoinStep(int32_t slot) {
    // Set before the attempt, because gTryPirateJoin compares it with mSlotCount: outside the raid
    // case, a count of 1 turns the second crew away.
    if (slot == 1) g_FloorCrews.mPlaced = 1;
    if (gTryPirateJoin(slot) == 0) {
        gSetBattlePhase(BATTLE_PHASE_START_10003);
        return;
    }
    const bool first = g_FloorCrews.mShipByte == 2;
    gPlaceJoinedShipPart(slot, slot == 0 ? (first ? 3 : 0) : (first ? 4 : 2));
    gSetBattlePhase(slot == 0 ? BATTLE_PHASE_SETUP_10051 : BATTLE_PHASE_SETUP_10053);
}

// Relies on the slot's side ship id. The ordinary join stores it; the flag 3437 path leaves the
// earlier one in place.
void gPlaceJoinedShipPart(int32_t slot, int32_t mode) {
    if (slot < 0 || slot >= kCrewSlotCount) return;
    // The side's ship model comes in by the placement mode; a crew with a
    // ship part has its model set to its height.
    clsPirateShip& ship = g_PirateShip;
    ship.mPlaceShipModel(ship.mGetSideShipId(slot), mode);
    if (g_FloorCrews.mShipPart[slot] != kNoShipPart) ship.mSetShipModelHeight(ship.mSideModel[slot], slot);
}
