// Units onto the map and off it again.

#include "game/rt560e/game/character/unit/unit_spawn.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/assert.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/reserved_areas.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/mapedit/map_edit.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/game/character/unit/magic_borrowing.h"
#include "game/rt560e/game/character/unit/situational_bonus.h"
#include "game/rt560e/game/game/text_copy.h"

// Raised by CountSpawned at the end of each successful build; nothing here sets it back to 0.
int32_t g_SpawnedEnemyCount = 0;

namespace {

void NoRequest(int32_t) {}

const stcSpawnHooks kDefaultHooks = {NoRequest};
// Never null: gSetSpawnHooks swaps a null for the defaults, so callers use it unchecked.
const stcSpawnHooks* g_Hooks = &kDefaultHooks;

// Cells along each side of the square map. A cell is 12 units wide, so cell c has its centre at c
// * 12 + 6.
constexpr int32_t kMapCells = 80;

// The record keeps its strength index in byte 9068, a byte no other rule
// reads; the unit keeps it as its spawn mark.

int32_t IndexOf(const clsCharacter* unit) {
    const ptrdiff_t i = unit - g_BattleUnits;
    return i >= 0 && i < kBattleUnitCount ? static_cast<int32_t>(i) : -1;
}

// Only looks for a slot and doesn't reserve it. The slot stays free until the unit's setup makes
// it active, so a second call before that returns the same index.
int32_t FirstFreeUnit() {
    for (int32_t i = 0; i < kBattleUnitCount; ++i)
        if (g_BattleUnits[i].mActive == 0) return i;
    return -1;
}

// A temporary record that now holds a character, so the next take passes
// it over.
stcCharaRecord* TakeTempRecord() {
    const int32_t i = gTakeTempCharaRecord();
    if (i < 0) return nullptr;
    stcCharaRecord* r = &g_TempCharaRecords[i];
    return r;
}

// Counts on map types 3 and 5 only, and only units of object kind 0 outside the two class
// families. With exclude3D, units with a 3D model are left out too; BuildOnRecord asks for that in
// the Spawn and Build variants.
void CountSpawned(const clsCharacter* unit, bool exclude3D) {
    const uint8_t kind = g_GameWork.g_MapType;
    if (kind != 3 && kind != 5) return;
    if (unit->mGetObjectKind() != 0) return;
    if (unit->mRecord != nullptr && unit->mRecord->mIsClassFamily370or523()) return;
    if (exclude3D && unit->mHas3DModel()) return;
    ++g_SpawnedEnemyCount;
}

void SetReferenceCell(clsCharacter* unit, float x, float z) {
    // A position far off the map (a script's) gives a cell as far off.
    unit->mCellX = static_cast<int16_t>(gTruncToCell(x));
    unit->mCellZ = static_cast<int16_t>(gTruncToCell(z));
}

// Spawn and Build take the same path: throw range, first motion and marker flags are set. Into and
// Copy instead refresh the areas, learn magic around the unit and set the reference cell. Copy
// alone starts from a finished record, so its strength isn't scaled and no weapon models are
// loaded.
enum class Variant { Spawn, Build, Into, Copy };

// The shared body of the four builders; the unit and a filled record are in
// hand.
int32_t BuildOnRecord(Variant v, clsCharacter* unit, stcCharaRecord* r, int32_t classId, float x, float y, float z,
                      int32_t facing, int32_t strength, bool merge) {
    // Everything but a copy was just filled from its class row and still needs the strength
    // scaling.
    const bool fromClass = v != Variant::Copy;
    // 4.
    if (fromClass) {
        // Scales stat 8 by the percentage for the strength: a base of 1000 at 150 percent becomes
        // 1500. This has to come before the recalculation below, which works on the scaled value.
        const int64_t base = r->stat[8];
        const int64_t percent = gEnemyStrengthPercent(strength);
        // A base beyond any class row's would overflow the product: it is
        // scaled after the division instead.
        r->stat[8] = base > INT64_MAX / 2000 || base < -(INT64_MAX / 2000) ? base / 100 * percent : base * percent / 100;
    }
    gRecalcCharacter(r, 0, 0);
    // Units start with full HP and SP, read from stats 0 and 1 after the recalculation. A copy
    // made in squad mode is the exception and keeps its current values.
    if (fromClass || gIsSquadModeOn() == 0) {
        r->hp = r->stat[0];
        r->sp = r->stat[1];
    }
    // 5.
    unit->mSetup(classId, r, -1, false);
    unit->mCopyRecordStats();
    if (fromClass) unit->mLoadWeaponModels();
    unit->mSetWeaponLayers(false);
    // 6.
    if (gIsKind1Chara(r) && merge && r->merge.memberCount <= 0) {
        unit->mMergeWith(nullptr, r->merge.memberCount == 0 ? 3 : 0);
        // The bonus is worked out after the merge, because the merge changes the unit it is judged
        // on. The recalculation then takes it in, and the gauge follows last since HP may have
        // moved.
        const int32_t bonus = gCalcSituationalBonus(unit);
        unit->mBonusLevel = static_cast<int16_t>(bonus);
        gRecalcCharacter(r, bonus, 1);
        // A unit whose origin differs from the current battle kind gets its HP and SP restored
        // after the recalculation.
        if (r->origin != gGetBattleKindCode()) r->mRestoreHpSp();
        unit->mSetHpGauge(r->hp, 0);
    }
    // 7.
    unit->mSetPosition(x, y, z);
    unit->mSetHomePosition(x, y, z, static_cast<int16_t>(facing));
    unit->mSetFacing(facing);
    unit->mSpawnMark = r->byte9068;
    // Only these two variants take the throw range and marker flags from the record; the other two
    // do their area work further down.
    const bool extras = v == Variant::Spawn || v == Variant::Build;
    if (extras) {
        unit->mThrowRange = static_cast<int16_t>(r->mGetThrowRange());
        // A timed motion of one frame: the first update brings the unit to
        // its standing motion.
        unit->mMotionTimer = 1;
        std::memcpy(unit->mMarkerFlags, r->unitMarkerFlags, sizeof unit->mMarkerFlags);
    }
    // Ties the unit to its temporary record by slot number, which the builders store in tempSlot
    // before coming here.
    unit->mRecordIndex = static_cast<int16_t>(r->tempSlot);
    unit->mSide = r->origin;
    unit->mDirMode = 1;
    unit->mPresent = 1;
    unit->mSetHpGauge(r->hp, 0);
    // The saved position takes the unit's current turn target along, so it is written after the
    // setup.
    unit->mSetSavedPosition(x, y, z, unit->mTurnTarget);
    // These steps look at the unit's surroundings and therefore follow the positioning.
    if (v == Variant::Into || v == Variant::Copy) {
        unit->mRefreshAreas(false);
        gLearnMagicAroundUnit(unit);
        SetReferenceCell(unit, x, z);
    }
    // 8.
    CountSpawned(unit, extras);
    gSwapSideSkill(r, gGetBattleKindCode());
    // Comes last so that the final cell is taken from the position set above, also where
    // SetReferenceCell has already written one.
    gSetUnitCellFromPosition(unit);
    return 0;
}

// Shared front half of the class-based builders: takes a temporary record, fills it from the class
// and hands both to BuildOnRecord. Returns -1 for a null unit or when no temporary record is left,
// before the unit is touched.
int32_t BuildFromClass(Variant v, clsCharacter* unit, int32_t classId, int32_t side, int32_t level, float x, float y,
                       float z, int32_t facing, int32_t strength, bool merge) {
    if (unit == nullptr) return -1;
    // Object classes have no strength grade, whatever the caller passes.
    if (gIsObjectClassId(classId)) strength = 0;
    stcCharaRecord* r = TakeTempRecord();
    if (r == nullptr) return -1;
    const int32_t slot = static_cast<int32_t>(r - g_TempCharaRecords);
    // The class fill goes first; the in-use mark, origin, slot and strength are written afterwards
    // so that the fill can't overwrite them.
    gCreateCharaFromClass(r, static_cast<uint16_t>(classId), level, side);
    r->mMarkInUse();
    r->origin = static_cast<uint8_t>(side);
    unit->mRecord = r;
    // Building into a given unit doesn't mark the class for the map edit shop; Spawn and Build do.
    if (v != Variant::Into) gMarkMapEditShopClass(classId);
    r->tempSlot = static_cast<uint8_t>(slot);
    // Stored within 0 to 16: 20 is kept as 16 and -1 as 0. BuildOnRecord later copies the byte to
    // the unit's spawn mark.
    r->byte9068 = static_cast<uint8_t>(strength < 0 ? 0 : strength > 16 ? 16 : strength);
    return BuildOnRecord(v, unit, r, classId, x, y, z, facing, strength, merge);
}

}  // namespace

const stcSpawnHooks& gSpawnHooks() { return *g_Hooks; }
// Keeps the pointer, not a copy, so the table has to outlive its use.
void gSetSpawnHooks(const stcSpawnHooks* hooks) { g_Hooks = hooks != nullptr ? hooks : &kDefaultHooks; }

// Two single ids and two closed ranges: 5002 and 5299 belong, 5003 and 5300 don't.
bool gIsObjectClassId(int32_t classId) {
    return classId == 4810 || classId == 4811 || (classId >= 5000 && classId <= 5002) ||
           (classId >= 5100 && classId <= 5299);
}

// Puts a unit on the map with the caller's own record instead of a temporary copy. The mode goes
// to mSetup unchanged. The result is 0 even when a null argument makes it do nothing, so callers
// that need to know must check their arguments first.
int32_t gPlaceUnit(int32_t mode, clsCharacter* unit, stcCharaRecord* record, float x, float y, float z,
                   int32_t facing) {
    if (unit == nullptr || record == nullptr) return 0;
    unit->mSetup(record->classId, record, mode, false);
    unit->mCopyRecordStats();
    unit->mSetWeaponLayers(false);
    unit->mSetPosition(x, y, z);
    unit->mDirMode = 1;
    unit->mSetFacing(facing);
    unit->mSetSavedPosition(x, y, z, unit->mTurnTarget);
    unit->mPresent = 1;
    unit->mSetHpGauge(record->hp, 0);
    // The cell is truncated from x and z here; callers that need the map's own rule call
    // gSetUnitCellFromPosition afterwards.
    SetReferenceCell(unit, x, z);
    return 0;
}

int32_t gPlaceUnitObject(clsCharacter* unit, stcCharaRecord* record, float x, float y, float z, int32_t facing) {
    return gPlaceUnit(-1, unit, record, x, y, z, facing);
}

int32_t gPlaceUnitObjectMode0(clsCharacter* unit, stcCharaRecord* record, float x, float y, float z, int32_t facing) {
    return gPlaceUnit(0, unit, record, x, y, z, facing);
}

// Places a character from the 64 roster entries and returns the unit's index, or -1 for a bad
// index or a full unit array.
int32_t gSpawnUnitFromRoster(int32_t rosterIndex, float x, float y, float z, int32_t facing) {
    if (rosterIndex < 0 || rosterIndex >= 64) return -1;
    const int32_t i = FirstFreeUnit();
    if (i < 0) return -1;
    clsCharacter* unit = &g_BattleUnits[i];
    // The slot may hold values from an earlier unit, so it is reset before the index is written
    // and the setup runs.
    unit->mResetUnitState();
    unit->mUnitIndex = static_cast<int16_t>(i);
    gPlaceUnit(-1, unit, g_GameWork.mGetCharacter(rosterIndex), x, y, z, facing);
    unit->mDetachSharedMarker();
    gSetUnitCellFromPosition(unit);
    // Follows the cell update, so that the move origin starts from the final place.
    unit->mResetMoveOrigin();
    return i;
}

// The same for the second character list, with setup mode 4 and a display scale in percent. Here a
// character without HP can be placed as well.
int32_t gSpawnListedCharaUnit(int32_t listIndex, float x, float y, float z, int32_t facing, int32_t scalePercent) {
    if (listIndex < 0 || listIndex >= 64) return -1;
    clsCharacter* unit = gAllocBattleUnit(false);
    if (unit == nullptr) return -1;
    stcCharaRecord* record = &g_GameWork.charas2[listIndex];
    gPlaceUnit(4, unit, record, x, y, z, facing);
    unit->mDetachSharedMarker();
    gSetUnitCellFromPosition(unit);
    unit->mSetupGuestDisplay(scalePercent);
    unit->mHideWeaponLayers(false);
    // A character without HP stays on the map, but loses its markers and gets motion 620 in place
    // of the one from the setup.
    if (record->hp <= 0) {
        unit->mReleaseMarkers();
        unit->mMotionCode = 620;
    }
    return unit->mUnitIndex;
}

// The unit gets its own temporary copy, so what happens to it never reaches the caller's record.
// Returns -1 when an argument is null or no temporary record is free.
int32_t gBuildUnitFromRecordCopy(clsCharacter* unit, const stcCharaRecord* record, float x, float y, float z,
                                 int32_t facing, bool merge) {
    if (unit == nullptr || record == nullptr) return -1;
    stcCharaRecord* r = TakeTempRecord();
    if (r == nullptr) return -1;
    const int32_t slot = static_cast<int32_t>(r - g_TempCharaRecords);
    *r = *record;
    r->mMarkInUse();
    // Pairs and relations belong to the original character, so the copy starts without them.
    r->mClearPairList();
    std::memset(&r->relation, 0, sizeof r->relation);
    unit->mRecord = r;
    r->tempSlot = static_cast<uint8_t>(slot);
    // The copied stat 8 is used as it is: the Copy variant skips the scaling, so a record that was
    // scaled to 1500 stays at 1500 and isn't raised a second time.
    return BuildOnRecord(Variant::Copy, unit, r, r->classId, x, y, z, facing, r->byte9068, merge);
}

// Builds into the slot the caller names and returns 0 on success, not the index.
int32_t gSpawnUnitFromRecordAt(int32_t unitIndex, const stcCharaRecord* record, float x, float y, float z,
                               int32_t facing, bool merge) {
    clsCharacter* unit = gGetBattleUnit(unitIndex);
    if (unit == nullptr) return -1;
    unit->mUnitIndex = static_cast<int16_t>(unitIndex);
    return gBuildUnitFromRecordCopy(unit, record, x, y, z, facing, merge) < 0 ? -1 : 0;
}

int32_t gSpawnUnitFromRecord(const stcCharaRecord* record, float x, float y, float z, int32_t facing, bool merge) {
    const int32_t i = FirstFreeUnit();
    if (i < 0) return -1;
    clsCharacter* unit = &g_BattleUnits[i];
    // The index is written only after a successful build, so a failed one leaves mUnitIndex alone.
    if (gBuildUnitFromRecordCopy(unit, record, x, y, z, facing, merge) < 0) return -1;
    unit->mUnitIndex = static_cast<int16_t>(i);
    gSetUnitCellFromPosition(unit);
    return i;
}

// Builds a unit of a class in the first free slot and returns that slot's index; -1 means that no
// unit or no temporary record was free.
int32_t gSpawnEnemy(int32_t classId, int32_t side, int32_t level, float x, float y, float z, int32_t facing,
                    int32_t strength, bool merge) {
    const int32_t i = FirstFreeUnit();
    if (i < 0) return -1;
    clsCharacter* unit = &g_BattleUnits[i];
    if (BuildFromClass(Variant::Spawn, unit, classId, side, level, x, y, z, facing, strength, merge) < 0) {
        // The slot looked at keeps a cell of its own position, as before.
        gSetUnitCellFromPosition(unit);
        return -1;
    }
    unit->mUnitIndex = static_cast<int16_t>(i);
    return i;
}

int32_t gSpawnEnemyIntoUnit(clsCharacter* unit, int32_t classId, int32_t side, int32_t level, float x, float y,
                            float z, int32_t facing, int32_t strength, bool merge) {
    // Only a unit that sits in g_BattleUnits gets its array index; one kept elsewhere, such as a
    // scratch unit, holds on to the index it has. Null falls through to BuildFromClass, which
    // answers -1.
    if (unit != nullptr && IndexOf(unit) >= 0) unit->mUnitIndex = static_cast<int16_t>(IndexOf(unit));
    return BuildFromClass(Variant::Into, unit, classId, side, level, x, y, z, facing, strength, merge);
}

int32_t gBuildEnemyUnit(clsCharacter* unit, int32_t classId, int32_t side, int32_t level, float x, float y, float z,
                        int32_t facing, int32_t strength, bool merge) {
    if (unit != nullptr && IndexOf(unit) >= 0) unit->mUnitIndex = static_cast<int16_t>(IndexOf(unit));
    return BuildFromClass(Variant::Build, unit, classId, side, level, x, y, z, facing, strength, merge);
}

int32_t gSpawnMapObjectUnit(int32_t cx, int32_t cz, int32_t level, int32_t type, int32_t facingStep) {
    // Any type other than 1 or 2 gives class 5000.
    const int32_t classId = type == 1 ? 5001 : type == 2 ? 5002 : 5000;
    // -1 asks for a random quarter turn; the steps 0 to 3 become 0, 90, 180 and 270 degrees.
    if (facingStep == -1) facingStep = gRand(4);
    // Spawned at the map's origin first and moved below, since the stand height is only looked up
    // for the target cell.
    const int32_t i = gSpawnEnemy(classId, 2, level, 0.0f, 0.0f, 0.0f, facingStep * 90, 0, false);
    if (i < 0) return -1;
    clsCharacter* unit = &g_BattleUnits[i];
    if (unit->mRecord != nullptr)
        gCopyText(unit->mRecord->name, sizeof unit->mRecord->name, gGetText(50308), kMaxNameText);
    unit->mCellX = static_cast<int16_t>(cx);
    unit->mCellZ = static_cast<int16_t>(cz);
    // The centre of the cell: cell 3 lies at 3 * 12 + 6 = 42.
    const float x = static_cast<float>(cx * 12 + 6), z = static_cast<float>(cz * 12 + 6);
    unit->mSetPosition(x, gGetStandHeight(x, z), z);
    gSetUnitCellFromPosition(unit);
    // Without this the move origin would still belong to the place the unit was spawned at.
    unit->mResetMoveOrigin();
    return i;
}

// ---------------------------------------------------------------- random floors

namespace {

// The classes a random floor may draw from. The draw in gPlaceRandomFloorObjects uses the number
// 38 itself, so both have to change together.
constexpr int32_t kFloorObjectClasses[38] = {
    5100, 5101, 5102, 5103, 5104, 5105, 5106, 5107, 5108, 5109, 5110, 5111, 5200, 5201, 5202, 5204, 5205, 5206, 5207,
    5208, 5209, 5212, 5213, 5217, 5218, 5219, 5290, 5291, 5292, 5293, 5294, 5296, 5297, 5298, 5299, 5227, 5228, 5229};

// cx and cz are cell numbers, not map positions, and are cast back to integers when a candidate is
// drawn.
struct stcFloorCandidate {
    float cx, height, cz;
};

// Kept in static storage: the list is large and rebuilt per floor.
stcFloorCandidate g_FloorCandidates[kMapCells * kMapCells];
// Can't pass the array's end: the scan adds each of the 80 * 80 cells once at most.
int32_t g_FloorCandidateCount = 0;

// Rounds down, also below zero: -1.0 lies in cell -1, where a plain cast would give cell 0.
int32_t CellOf(float v) { return static_cast<int32_t>(std::floor(v / 12.0f)); }

// True for the cell itself and its four side neighbours; a diagonal one has distance 2 and isn't
// near.
bool IsNear(int32_t cx, int32_t cz, int32_t px, int32_t pz) { return std::abs(cx - px) + std::abs(cz - pz) <= 1; }

// Tests the whole footprint of each active unit, so a large unit blocks more than its centre cell.
bool CoveredByUnit(int32_t cx, int32_t cz) {
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mActive != 0 && u.mOccupiesCell(cx, cz)) return true;
    return false;
}

}  // namespace

// Fills fixed-size arrays for the caller. Only the first three of the six points come from the
// gimmicks; the last three are always absent, at -1. The four further points carry no presence
// flag.
void gGetBattleSpecialPoints(bool present[6], float points[6][2], float further[4][2]) {
    const clsMapGimmickSet& g = g_MapGimmicks;
    const stcGimmickPos* optional[3] = {&g.mStart, &g.mKind11Companion, &g.mKind12Companion};
    for (int32_t i = 0; i < 6; ++i) {
        present[i] = i < 3 && optional[i]->mPresent != 0;
        points[i][0] = i < 3 ? optional[i]->mX : -1.0f;
        points[i][1] = i < 3 ? optional[i]->mZ : -1.0f;
    }
    for (int32_t i = 0; i < 4; ++i) {
        further[i][0] = g.mSub[i].mX;
        further[i][1] = g.mSub[i].mZ;
    }
}

bool gHasBattleSpecialPoint0() { return g_MapGimmicks.mStart.mPresent != 0; }

// Scatters up to five objects over the floor. It first lists the cells that qualify, then draws a
// cell and a class at random until the wanted number stands or too many tries in a row have
// failed.
void gPlaceRandomFloorObjects() {
    // 1.
    g_FloorCandidateCount = 0;
    // 2.
    bool present[6];
    float points[6][2], further[4][2];
    gGetBattleSpecialPoints(present, points, further);
    int32_t special[6][2], more[4][2];
    for (int32_t i = 0; i < 6; ++i) special[i][0] = CellOf(points[i][0]), special[i][1] = CellOf(points[i][1]);
    for (int32_t i = 0; i < 4; ++i) more[i][0] = CellOf(further[i][0]), more[i][1] = CellOf(further[i][1]);
    // 3.
    for (int32_t cz = 0; cz < kMapCells; ++cz) {
        for (int32_t cx = 0; cx < kMapCells; ++cx) {
            const float x = static_cast<float>(cx * 12 + 6), z = static_cast<float>(cz * 12 + 6);
            const float height = g_HexMap.mGetHeightAt(x, z);
            // Only cells with a height value of -12 or less qualify: -12 stays in, -11.9 is passed
            // over.
            if (height > -12.0f) continue;
            if (g_HexMap.mGetCellAttr(cx, cz) != 0) continue;
            bool skip = false;
            // Absent points are skipped through their flag; the four further points below are
            // always kept clear.
            for (int32_t i = 0; i < 6 && !skip; ++i) skip = present[i] && IsNear(cx, cz, special[i][0], special[i][1]);
            for (int32_t i = 0; i < 4 && !skip; ++i) skip = IsNear(cx, cz, more[i][0], more[i][1]);
            if (skip || CoveredByUnit(cx, cz)) continue;
            g_FloorCandidates[g_FloorCandidateCount++] = {static_cast<float>(cx), height, static_cast<float>(cz)};
        }
    }
    // 4.
    const int32_t wanted = gRand(6);
    int32_t placed = 0, failures = 0;
    // Static to keep 6400 bytes off the stack, which is why it has to be cleared on each call.
    static bool used[kMapCells][kMapCells];
    std::memset(used, 0, sizeof used);
    const int32_t floorLevel = gGetRandomFloorLevel();
    while (placed < wanted && g_FloorCandidateCount > 0) {
        // A drawn candidate stays in the list and can come up again; the used table then turns it
        // down.
        const stcFloorCandidate& c = g_FloorCandidates[gRand(g_FloorCandidateCount)];
        const int32_t cx = static_cast<int32_t>(c.cx), cz = static_cast<int32_t>(c.cz);
        if (gFindReservedRectOfCell(cx, cz) >= 0 || used[cx][cz] || g_MapGimmicks.mIsAnyOnCell(cx, cz)) {
            // Counts failures in a row, since a placed object sets it back to 0. The seventeenth
            // ends the loop, which keeps a crowded floor from looping forever.
            if (++failures > 16) break;
            continue;
        }
        const float x = static_cast<float>(cx * 12 + 6), z = static_cast<float>(cz * 12 + 6);
        const float y = gGetStandHeight(x, z);
        // 85 to 115 percent of the floor level, rounded down: on level 50 this gives 42 to 57.
        const int32_t level = (85 + gRand(31)) * floorLevel / 100;
        const int32_t classId = kFloorObjectClasses[gRand(38)];
        // Class 5298 is dropped half the time. Drops by class draw a new cell and class and don't
        // count as failures.
        if (classId == 5298 && gRand(100) < 50) continue;
        // These four need floor level 40, and then only one draw in four is kept.
        if (classId == 5105 || classId == 5106 || classId == 5109 || classId == 5110) {
            if (floorLevel < 40) continue;
            if (gRand(100) < 75) continue;
        }
        // These two need floor level 80, with the same one in four.
        if (classId == 5107 || classId == 5108) {
            if (floorLevel < 80) continue;
            if (gRand(100) < 75) continue;
        }
        // The model is asked for before the unit of that class is built.
        g_Hooks->mRequestClassModel(classId);
        // The facing is -90, 0, 90 or 180 degrees, the side is 2 and the strength 0.
        const int32_t index = gSpawnEnemy(classId, 2, level, x, y, z, gRand(4) * 90 - 90, 0, false);
        if (index < 0) {
            // Nothing was placed: no stack height to write, and the next
            // try would find no room either.
            if (++failures > 16) break;
            continue;
        }
        clsCharacter& unit = g_BattleUnits[index];
        int16_t stack = 0;
        // Counts the other object units already on this cell, leaving out those in life state 2.
        // The new object takes the count as its stack place: with two below it, it gets 2.
        for (int32_t k = 0; k < kBattleUnitCount; ++k) {
            const clsCharacter& o = g_BattleUnits[k];
            if (k == index || o.mActive == 0 || o.mRecord == nullptr) continue;
            if (gGetUnitLifeState(&o) == 2 || !gIsObjectUnit(o.mRecord)) continue;
            if (o.mCellX == cx && o.mCellZ == cz) ++stack;
        }
        unit.mStackCount = stack;
        used[cx][cz] = true;
        // These three classes also register a cell that reacts to units.
        if (classId == 5200 || classId == 5201 || classId == 5229) unit.mAddUnitEventCell();
        failures = 0;
        ++placed;
    }
}

// ---------------------------------------------------------------- taking off

void gReleaseBattleUnits(int32_t mode) {
    // Mode 0 takes all units off, mode 1 keeps those of side 0; any other value does nothing.
    if (mode != 0 && mode != 1) return;
    for (clsCharacter& u : g_BattleUnits) {
        if (mode == 1 && u.mSide == 0) continue;
        u.mRelease();
        // Cleared after the release, which may still need the record.
        u.mRecord = nullptr;
    }
}

// Compares the record's address, so a temporary copy of a character isn't found through the
// original. Returns the array index; units in life state 2 or with a negative mUnitIndex are
// passed over.
int32_t gFindUnitIndexOfRecord(const stcCharaRecord* record) {
    if (record == nullptr) return -1;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        if (u.mActive == 0 || u.mUnitIndex < 0 || gGetUnitLifeState(&u) == 2) continue;
        if (u.mRecord == record) return i;
    }
    return -1;
}

// Counts every active unit of any side that isn't in life state 2.
int32_t gCountLivingUnits() {
    int32_t n = 0;
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mActive != 0 && gGetUnitLifeState(&u) != 2) ++n;
    return n;
}
