/*
 * Keeps the town's residents where its record puts them and fills the floors of a run with units.
 * In town, gPlaceTownResidents matches active units to the resident list by class, moves or
 * rebuilds them, and appends those that had to find a new spot. On a floor, gPopulateRunFloor
 * gathers free cells into g_FloorPopulation, rolls for a habit event there, and then stages it or
 * scatters the habits before treasure and a special enemy take further cells. The snapshot pair
 * copies units out by cell and later spawns them again, so a save has to come before the restore.
 */
#include "game/rt560e/screens/field/field_residents.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/enemy_generation.h"
#include "game/rt560e/field/unit/geo_layout.h"
#include "game/rt560e/field/unit/item_world_units.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/kit/system/convenience/convenience.h"
#include "game/rt560e/screens/townedit/town_edit.h"

// Only the first g_FieldSnapshotCount entries are valid. A save starts again from zero; a restore
// reads the entries and leaves them in place.
stcFieldSnapshotEntry g_FieldSnapshot[kFieldSnapshotCapacity];
int32_t g_FieldSnapshotCount = 0;
// Shared by the floor helpers below: the candidate cells, which of them are used, and the event
// the Try functions chose for the Stage functions to carry out.
stcFloorPopulation g_FloorPopulation = {};
// One counter for each row of kKinds in FloorPlaceSpecialEnemy. They run on from floor to floor,
// so the talk scripts of a kind follow in turn.
uint8_t g_SpecialEnemyCounters[5] = {};

namespace {

stcTownRecord& TownRecordOfGame() { return g_GameWork.TownRecord; }
// The accessors check an index against the first size and then use it on the record's arrays, so
// the two must not drift apart.
static_assert(kTownResidentCapacity == kTownRecordUnits);

struct stcResidentMotion {
    int16_t mClass;
    uint8_t mMotion;
};
// Searched from the front by class; a class that is not listed has no motion of its own, and
// gResidentMotion answers -1 for it.
constexpr stcResidentMotion kResidentMotions[24] = {
    {3001, 6},  {3002, 7},  {3003, 1},  {3004, 2},  {3005, 3},  {3006, 4},  {3008, 10}, {3009, 8},
    {3010, 5},  {3011, 9},  {3114, 15}, {3115, 14}, {3116, 16}, {3119, 21}, {3121, 23}, {3534, 20},
    {3540, 24}, {3022, 26}, {3023, 25}, {3018, 30}, {3021, 28}, {3012, 29}, {3015, 31}, {3024, 32},
};

// Exactly the cells used by the two kStages tables below. A cell added to a stage must be added
// here too, or scattered units could already hold it.
constexpr int32_t kReservedCells[12][2] = {{41, 42}, {41, 43}, {42, 43}, {41, 39}, {41, 40}, {42, 39},
                                           {43, 41}, {43, 40}, {42, 40}, {39, 41}, {40, 41}, {39, 40}};

// Cells are 12 units wide and the cast cuts toward zero: 30.0 gives cell 2, but -5.0 gives cell 0.
// Test for a position of -1 before converting it.
int32_t CellOf(float v) { return static_cast<int32_t>(v / 12.0f); }

void ResidentShowMotion(clsCharacter& unit, int32_t classId) {
    const int32_t motion = gResidentMotion(classId);
    if (motion < 0) return;
    unit.mAnimVariant = static_cast<int16_t>(motion);
    unit.mCreateAnimation(9004, -1, motion);
    unit.mSetVisibleQuiet(1);
}

void ResidentMoveTo(clsCharacter& unit, float x, float y, float z) { unit.mSetPosition(x, y, z); }

// The roster character whose number is uid; -1 none.
int32_t ResidentRosterIndex(uint64_t uid) {
    // The clamp keeps a bad count from reading past the 64 roster places.
    const int32_t count = g_GameWork.rosterCount < 0 ? 0 : (g_GameWork.rosterCount > 64 ? 64 : g_GameWork.rosterCount);
    for (int32_t i = 0; i < count; ++i) {
        // The step through uint32_t keeps a negative number from being sign-extended: -1 is
        // compared as 4294967295.
        if (static_cast<uint64_t>(static_cast<uint32_t>(g_GameWork.roster[i].charaNumber)) == uid) return i;
    }
    return -1;
}

// The unit rebuilt as roster character r, standing for the resident.
void ResidentRebuild(clsCharacter& unit, int32_t r, const stcTownResident& e) {
    // Name, talk script and talk mode are taken before mRelease, because the unit is then built
    // anew from the roster record.
    char name[64] = {};
    const stcCharaRecord* old = unit.mRecord;
    if (old != nullptr) gCopyText(name, sizeof name, old->name, kMaxNameText, sizeof old->name);
    const uint32_t talk = unit.mTalkScript;
    const int16_t mode = unit.mTalkMode;
    unit.mRelease();
    if (gBuildUnitFromRecordCopy(&unit, &g_GameWork.roster[r], e.mX, e.mY, e.mZ, e.mFacing, false) != 0 ||
        unit.mRecord == nullptr) {
        return;
    }
    stcCharaRecord* record = unit.mRecord;
    // It stands on the town's side, and its copy is marked as the town's.
    unit.mSide = 2;
    record->origin = 2;
    // Equipment is cleared before the recalculation so that the stats come out without items. Only
    // then are they copied to the unit and its weapon models loaded.
    for (stcItemWork& item : record->equip) item.mClear();
    gRecalcCharacter(record, 0, 0);
    unit.mCopyRecordStats();
    unit.mLoadWeaponModels();
    unit.mSetLayerAnimation(1, 0, 0);
    unit.mSetLayerAnimation(2, 0, 0);
    // The build brought in the roster character's name; the resident goes on under the name it had
    // before.
    std::memcpy(record->name, name, sizeof name);
    unit.mSetTalkScript(talk, mode);
    unit.mResidentMark = 1;
    unit.mRequestMotion(gIsKind1ClassId(record->classId) ? 100 : 0);
}

// The first list entry with the unit's class decides, and the search ends there. A unit whose
// class is not in the list stays as it is.
void ResidentPlaceUnit(clsCharacter& unit) {
    const int32_t count = gGetTownResidentCount();
    for (int32_t i = 0; i < count; ++i) {
        const stcTownResident e = gGetTownResident(i);
        if (e.mClassId != unit.mClassId) continue;
        // Both coordinates at exactly -1 mark a resident without a spot. The test must come before
        // any cell is worked out, since CellOf would turn -1 into cell 0.
        if (e.mX == -1.0f && e.mZ == -1.0f) {
            unit.mRelease();
            return;
        }
        // A kept entry is only moved. Otherwise its uid is looked up in the roster: a match
        // rebuilds the unit as that character, no match just moves it, and both then get the class
        // motion.
        if (e.mKept != 0) {
            ResidentMoveTo(unit, e.mX, e.mY, e.mZ);
        } else {
            const int32_t r = ResidentRosterIndex(e.mUid);
            if (r >= 0) {
                ResidentRebuild(unit, r, e);
            } else {
                ResidentMoveTo(unit, e.mX, e.mY, e.mZ);
            }
            ResidentShowMotion(unit, e.mClassId);
        }
        unit.mSetFacing(e.mFacing);
        // The cell and ground height must follow the position, because the last pass of
        // gPlaceTownResidents tests the attribute of this cell.
        unit.mCellX = static_cast<int16_t>(CellOf(e.mX));
        unit.mCellZ = static_cast<int16_t>(CellOf(e.mZ));
        unit.mGroundY = e.mY;
        unit.mSetGravity(kDefaultGravity, false);
        // Under ZANT_TRACE_SCRIPTS: the class and the cell it stands on.
        gTraceScriptStart("town resident", 10000 * static_cast<int64_t>(e.mClassId) + 100 * unit.mCellX + unit.mCellZ);
        return;
    }
}

bool RemovedTownClass(int32_t classId) {
    return classId == 5000 || classId == 5001 || classId == 5002 || classId == 5224 || classId == 5225 ||
           classId == 5226;
}

// ---- floor population

// The cells active units stand on, rebuilt for each population.
bool g_FloorTaken[kFloorCells][kFloorCells];

void FloorMarkUnits() {
    std::memset(g_FloorTaken, 0, sizeof g_FloorTaken);
    for (const clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive()) continue;
        const int32_t x = CellOf(unit.mPos[0]), z = CellOf(unit.mPos[2]);
        // Units standing outside the grid are left out rather than written past the table.
        if (x >= 0 && x < kFloorCells && z >= 0 && z < kFloorCells) g_FloorTaken[x][z] = true;
    }
}

// A stand height of exactly 0 counts as no floor, and a nonzero attribute closes the cell.
bool FloorOpenCell(int32_t x, int32_t z) {
    return gGetCellStandHeight(x, z) != 0.0f && g_HexMap.mGetCellAttr(x, z) == 0;
}

// Asks for an open cell with its four direct neighbours open too, no unit on it and no
// reservation. Diagonals are not looked at here; FloorAreaClear covers them. The caller keeps x
// and z inside the grid, as g_FloorTaken is indexed unchecked.
bool FloorCandidateCell(int32_t x, int32_t z) {
    if (!FloorOpenCell(x, z) || !FloorOpenCell(x + 1, z) || !FloorOpenCell(x - 1, z) || !FloorOpenCell(x, z + 1) ||
        !FloorOpenCell(x, z - 1)) {
        return false;
    }
    if (gIsReservedFloorCell(x, z) || g_FloorTaken[x][z]) return false;
    return !(x == 17 && z == 17);
}

// mUsed holds indices into mCandidates, not cells, so it means nothing once the candidates are
// collected again.
bool FloorCandidateUsed(int32_t c) {
    for (int32_t i = 0; i < g_FloorPopulation.mUsedCount; ++i) {
        if (g_FloorPopulation.mUsed[i] == c) return true;
    }
    return false;
}

bool FloorAreaClear(int32_t x, int32_t z) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
        for (int32_t dz = -1; dz <= 1; ++dz) {
            if (!FloorOpenCell(x + dx, z + dz)) return false;
        }
    }
    return true;
}

// A random candidate not yet taken (and with a clear 3 x 3 area when asked)
// within `tries`; it becomes taken. -1 when none was found.
int32_t FloorTakeCandidate(int32_t tries, bool clearArea) {
    stcFloorPopulation& p = g_FloorPopulation;
    // A used or cramped candidate still costs a try, so -1 can come back while free candidates
    // remain.
    for (int32_t t = 0; t < tries; ++t) {
        if (p.mCandidateCount == 0) return -1;
        const int32_t c = gRand(p.mCandidateCount);
        if (FloorCandidateUsed(c)) continue;
        const auto x = static_cast<int32_t>(p.mCandidates[c][0]), z = static_cast<int32_t>(p.mCandidates[c][1]);
        if (clearArea && !FloorAreaClear(x, z)) continue;
        if (p.mUsedCount < kFloorCandidateCapacity) p.mUsed[p.mUsedCount++] = static_cast<uint16_t>(c);
        return c;
    }
    return -1;
}

// Takes the result of a spawn directly: a negative index means no unit, and nothing is done.
void FloorPlayHabitMotion(int32_t unit, int32_t motion) {
    if (unit < 0) return;
    clsCharacter& u = g_BattleUnits[unit];
    u.mAnimVariant = static_cast<int16_t>(motion);
    u.mCreateAnimation(9004, -1, motion);
}

int32_t FloorSpawnHabit(const stcItemWork& item, int32_t i, int32_t x, int32_t z, int32_t facing, int32_t level) {
    const int32_t unit = gSpawnHabitUnit(item.habit, i, x, z, level, 0);
    if (unit >= 0) g_BattleUnits[unit].mSetFacing(facing);
    return unit;
}

// The lists hold slot numbers of item.habit, not habit ids, and they overlap: a slot in t is also
// in d and s.
struct stcFloorLists {
    int32_t s[kItemHabitCount], b[kItemHabitCount], g[kItemHabitCount], d[kItemHabitCount], t[kItemHabitCount];
    int32_t ns = 0, nb = 0, ng = 0, nd = 0, nt = 0;
};

// Sorts the filled slots by habit id. With ids 111, 35 and 20 in slots 0, 1 and 2, s gets 0, 1, 2,
// b gets 0, d gets 1, 2 and t only 2, because ids 30 to 39 are kept out of it.
stcFloorLists FloorSortHabits(const stcItemWork& item) {
    stcFloorLists l;
    // The item's own slot count is capped by the array size, so a larger value cannot read past
    // item.habit.
    const int32_t capacity = item.habitSlots > kItemHabitCount ? kItemHabitCount : item.habitSlots;
    for (int32_t i = 0; i < capacity; ++i) {
        const stcItemHabit& h = item.habit[i];
        if (h.habitId == 0 || h.multiplier == 0) continue;
        l.s[l.ns++] = i;
        if (h.habitId == 111) l.b[l.nb++] = i;
        if (h.habitId == 112) l.g[l.ng++] = i;
        if (h.habitId < 111) {
            l.d[l.nd++] = i;
            if (h.habitId < 30 || h.habitId > 39) l.t[l.nt++] = i;
        }
    }
    return l;
}

int32_t FloorEventBonus() { return g_RandomFloorInfo.mEventBonus; }

// Needs one habit 111 and two habits below 111. It only decides and leaves slots and child id in
// g_FloorPopulation; FloorStageCombination makes the change to the item.
bool FloorTryCombination(stcItemWork& item, const stcFloorLists& l) {
    stcFloorPopulation& p = g_FloorPopulation;
    if (l.nb == 0 || l.nd < 2) return false;
    for (int32_t n = 0; n < l.nb; ++n) {
        const int32_t b = l.b[gRand(l.nb)];
        const int32_t i1 = gRand(l.nd);
        // Draws from one fewer and steps over i1, which gives two different entries without
        // rerolling. With nd 4 and i1 1, a draw of 0 stays 0, and draws of 1 and 2 become 2 and 3.
        int32_t i2 = gRand(l.nd - 1);
        if (i2 >= i1) ++i2;
        const int32_t d1 = l.d[i1], d2 = l.d[i2];
        const int32_t r = g_HabitComb.mFindIndex(item.habit[d1].habitId);
        const int32_t c = g_HabitComb.mFindIndex(item.habit[d2].habitId);
        // The same row and column are read in two tables: one holds the percent chance for the
        // pair, the other the habit that comes of it.
        const int32_t chance = g_HabitComb.mGetCell(r, c);
        int32_t kind = g_HabitCombChild.mGetCell(r, c);
        // The child takes a slot of its own, so a full item cannot combine.
        if (item.mCountHabits() >= item.habitSlots) return false;
        // With a habit value of 30 and a bonus of 10, rolls 0 to 39 pass. Failing here ends the
        // whole attempt, while failing the pair's chance below goes on to the next round.
        if (gRand(100) >= gGetHabitValue(item.habit[b]) + FloorEventBonus()) return false;
        if (gRand(100) < chance) {
            // A child id from 30 to 39 is drawn again by weight: rolls 0 to 9 give 31, 10 to 29
            // give 32, 30 to 59 give 33, and 60 to 100 give 34.
            if (kind / 10 == 3) {
                const int32_t roll = gRand(101);
                kind = roll < 10 ? 31 : roll < 30 ? 32 : roll > 59 ? 34 : 33;
            }
            p.mCombination = 1;
            p.mBase = static_cast<uint8_t>(b);
            p.mPartner1 = static_cast<uint8_t>(d1);
            p.mPartner2 = static_cast<uint8_t>(d2);
            p.mChildKind = static_cast<uint16_t>(kind);
            return true;
        }
    }
    return false;
}

// Tried only when no combination came about. Each habit 112 on the item buys one round, and a
// failed roll moves on to the next. Source and target cannot be the same slot, since t holds only
// ids below 111.
bool FloorTryGrowth(const stcItemWork& item, const stcFloorLists& l) {
    stcFloorPopulation& p = g_FloorPopulation;
    if (l.ng == 0 || l.nt == 0) return false;
    for (int32_t n = 0; n < l.ng; ++n) {
        const int32_t g = l.g[gRand(l.ng)];
        const int32_t t = l.t[gRand(l.nt)];
        if (gRand(100) < gGetHabitValue(item.habit[g]) + FloorEventBonus()) {
            p.mGrowth = 1;
            p.mSource = static_cast<uint8_t>(g);
            p.mTarget = static_cast<uint8_t>(t);
            return true;
        }
    }
    return false;
}

void FloorStageCombination(stcItemWork& item, int32_t level) {
    // Each of the four layouts has a row of cell x, cell z and facing for the base, the first
    // partner and the second partner, in the order of who.
    static constexpr int32_t kStages[4][3][3] = {
        {{41, 42, 0}, {41, 43, 90}, {42, 43, -90}},
        {{41, 40, 180}, {41, 39, 90}, {42, 39, -90}},
        {{42, 40, 90}, {43, 40, 0}, {43, 41, 180}},
        {{40, 41, -90}, {39, 41, -180}, {39, 40, 0}},
    };
    stcFloorPopulation& p = g_FloorPopulation;
    gSetGameFlag(4222);
    const int32_t layout = gRand(4);
    const int32_t who[3] = {p.mBase, p.mPartner1, p.mPartner2};
    int32_t units[3];
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t* cell = kStages[layout][k];
        units[k] = FloorSpawnHabit(item, who[k], cell[0], cell[1], cell[2], level);
    }
    // One draw serves all three so that their scripts belong together: a draw of 3 gives 4800004,
    // 4802004 and 4804004. gRestoreFieldSnapshot tells partners by these ranges.
    const uint32_t talk = 4800001u + static_cast<uint32_t>(gRand(10));
    if (units[0] >= 0) g_BattleUnits[units[0]].mTalkScript = talk;
    if (units[1] >= 0) g_BattleUnits[units[1]].mTalkScript = talk + 2000;
    if (units[2] >= 0) g_BattleUnits[units[2]].mTalkScript = talk + 4000;
    FloorPlayHabitMotion(units[1], 11);
    FloorPlayHabitMotion(units[2], 11);
    // The number of habits serves as the index of the new one. The item's slot limit was tested in
    // FloorTryCombination; this test guards the array itself.
    const int32_t at = item.mCountHabits();
    if (at < 0 || at >= kItemHabitCount) return;
    stcItemHabit& h = item.habit[at];
    h.habitId = p.mChildKind;
    h.randomByte = static_cast<uint8_t>(gRandomByte());
    h.multiplier = 0;
    const stcHabitDatRow* row = g_HabitDat.mFindRow(p.mChildKind);
    // The formula comes from the child's table row, or is 3 when the child has no row.
    item.mCalcHabitLevel(&h, row != nullptr ? row->mBytes[kHabitDatFormula] : 3, 0, 0,
                         g_RandomFloorInfo.mGrowthBonus);
}

void FloorStageGrowth(stcItemWork& item, int32_t level) {
    // Cell x, cell z and facing, first for the source and then for the target. Like the
    // combination stages, these must stay within kReservedCells.
    static constexpr int32_t kStages[4][2][3] = {
        {{41, 42, 0}, {41, 43, 180}},
        {{41, 39, 0}, {41, 40, 180}},
        {{43, 41, 180}, {43, 40, 0}},
        {{39, 41, -180}, {39, 40, 0}},
    };
    stcFloorPopulation& p = g_FloorPopulation;
    gSetGameFlag(4221);
    const int32_t layout = gRand(4);
    const int32_t g = FloorSpawnHabit(item, p.mSource, kStages[layout][0][0], kStages[layout][0][1],
                                      kStages[layout][0][2], level);
    const int32_t t = FloorSpawnHabit(item, p.mTarget, kStages[layout][1][0], kStages[layout][1][1],
                                      kStages[layout][1][2], level);
    // Source and target draw their scripts separately here. Both lie from 4900001 up, the bound at
    // which gRestoreFieldSnapshot gives motion 12.
    if (g >= 0) g_BattleUnits[g].mTalkScript = 4900001u + static_cast<uint32_t>(gRand(10));
    if (t >= 0) g_BattleUnits[t].mTalkScript = 4902001u + static_cast<uint32_t>(gRand(10));
    FloorPlayHabitMotion(g, 12);
    FloorPlayHabitMotion(t, 12);
    stcItemHabit& target = item.habit[p.mTarget];
    const stcHabitDatRow* row = g_HabitDat.mFindRow(target.habitId);
    const int32_t formula = row != nullptr ? row->mBytes[kHabitDatFormula] : -1;
    // Without a table row the cap is the present level and the formula is -1, which adds nothing,
    // so the habit stays unchanged.
    const int32_t cap =
        row != nullptr ? static_cast<int32_t>(Zant::Core::ReadU32(row->mBytes + kHabitDatCap)) : target.habitLevel;
    // Only the target's level is written; the source's value just decides the size of the gain.
    target.habitLevel = gHabitGrowthValue(target.habitLevel, gGetHabitValue(item.habit[p.mSource]), formula, cap,
                                          g_RandomFloorInfo.mGrowthBonus);
}

void FloorPlaceHabits(const stcItemWork& item, const stcFloorLists& l, int32_t level) {
    bool placed[kItemHabitCount] = {};
    for (int32_t n = 0; n < l.ns; ++n) {
        int32_t entry = -1;
        // Looks for a habit not yet placed, at most 24 draws a round. When all draws hit placed
        // ones the round is passed over, so a habit can be missing from the floor.
        for (int32_t t = 0; t < 24 && entry < 0; ++t) {
            const int32_t k = gRand(l.ns);
            if (!placed[k]) entry = k;
        }
        if (entry < 0) continue;
        const int32_t c = FloorTakeCandidate(25, true);
        // Running out of cells ends the placing altogether, as later rounds draw from the same
        // candidates.
        if (c < 0) return;
        placed[entry] = true;
        const auto x = static_cast<int32_t>(g_FloorPopulation.mCandidates[c][0]);
        const auto z = static_cast<int32_t>(g_FloorPopulation.mCandidates[c][1]);
        // entry is a place in the list s; l.s[entry] is the habit slot the spawn needs.
        const int32_t unit = gSpawnHabitUnit(item.habit, l.s[entry], x, z, level, 0);
        if (unit >= 0) g_BattleUnits[unit].mSetTalkScript(4500001u + static_cast<uint32_t>(gRand(30)), 0);
    }
}

void FloorPlaceTreasure(const stcItemWork& item, int32_t floor, int32_t level) {
    // On floor 35 with rarity 2 the first draw is 0 to 2 and halves to 0 or 1, then come 1 and a
    // draw of 0 to 2, so 1 to 4 objects.
    const int32_t n = gRand(floor / 10) / 2 + 1 + gRand(item.rarity + 1);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = FloorTakeCandidate(24, false);
        if (c < 0) return;
        gSpawnMapObjectUnit(static_cast<int32_t>(g_FloorPopulation.mCandidates[c][0]),
                            static_cast<int32_t>(g_FloorPopulation.mCandidates[c][1]), level, 0, -1);
    }
}

void FloorPlaceSpecialEnemy(int32_t level) {
    if (gRand(100) >= 50) return;
    // Class id and the number of talk scripts it goes through before starting over.
    static constexpr int32_t kKinds[5][2] = {{2070, 5}, {2040, 11}, {5401, 2}, {5404, 5}, {80, 2}};
    const int32_t kind = gRand(5);
    const int32_t c = FloorTakeCandidate(10, true);
    if (c < 0) return;
    const auto x = static_cast<int32_t>(g_FloorPopulation.mCandidates[c][0]);
    const auto z = static_cast<int32_t>(g_FloorPopulation.mCandidates[c][1]);
    // The middle of the cell: cell 5 spans 60 to 72 and gives 66.
    const float wx = static_cast<float>(x * 12 + 6), wz = static_cast<float>(z * 12 + 6);
    const int32_t classId = kKinds[kind][0], cycle = kKinds[kind][1];
    const int32_t unit = gSpawnEnemy(classId, 2, level, wx, gGetCellStandHeight(x, z), wz, 90 * gRand(4), 0, false);
    if (unit < 0) return;
    clsCharacter& u = g_BattleUnits[unit];
    uint8_t& counter = g_SpecialEnemyCounters[kind];
    if (u.mRecord != nullptr) {
        const char* name = gGetText(50101);
        std::snprintf(u.mRecord->name, sizeof u.mRecord->name, "%s", name != nullptr ? name : "");
    }
    // For class 2070 with its counter at 3 this is (207000 + 3 + 460001) * 10 = 6670040.
    u.mTalkScript = static_cast<uint32_t>((classId * 100 + counter % cycle + 460001) * 10);
    u.mRequestMotion(100);
    // Moves on only after a spawn that worked, and wraps at the cycle: with a cycle of 2 it runs
    // 0, 1, 0.
    counter = static_cast<uint8_t>(counter + 1 >= cycle ? 0 : counter + 1);
    u.mSetPosition(wx, gGetCellStandHeight(x, z), wz);
}

}  // namespace

// ---------------------------------------------------------------- town list

int32_t gGetTownResidentCount() {
    // Clamped on reading as well as on writing, so callers may loop up to the result whatever the
    // record holds.
    const int32_t count = TownRecordOfGame().mUnitCount;
    return count < 0 ? 0 : (count > kTownResidentCapacity ? kTownResidentCapacity : count);
}

void gSetTownResidentCount(int32_t count) {
    TownRecordOfGame().mUnitCount =
        static_cast<int16_t>(count < 0 ? 0 : (count > kTownResidentCapacity ? kTownResidentCapacity : count));
}

// Returns a copy, so a change has to go back through gSetTownResident. An index out of range gives
// a default entry.
stcTownResident gGetTownResident(int32_t i) {
    if (i < 0 || i >= kTownResidentCapacity) return {};
    const stcTownRecord& r = TownRecordOfGame();
    stcTownResident e;
    e.mClassId = r.mUnitClass[i];
    e.mX = r.mUnitX[i];
    e.mY = r.mUnitY[i];
    e.mZ = r.mUnitZ[i];
    e.mFacing = r.mUnitFacing[i];
    e.mKept = r.mUnitOwn[i];
    e.mUid = r.mUnitKey[i];
    return e;
}

// An index out of range is ignored without notice, and the count is left alone;
// gAppendTownResident is what makes the list longer.
void gSetTownResident(int32_t i, const stcTownResident& e) {
    if (i < 0 || i >= kTownResidentCapacity) return;
    stcTownRecord& r = TownRecordOfGame();
    r.mUnitClass[i] = e.mClassId;
    r.mUnitX[i] = e.mX;
    r.mUnitY[i] = e.mY;
    r.mUnitZ[i] = e.mZ;
    r.mUnitFacing[i] = e.mFacing;
    r.mUnitOwn[i] = e.mKept;
    r.mUnitKey[i] = e.mUid;
}

// The entry is written before the count grows to take it in. A full list stays as it was and the
// answer is false.
bool gAppendTownResident(const stcTownResident& e) {
    const int32_t count = gGetTownResidentCount();
    if (count >= kTownResidentCapacity) return false;
    gSetTownResident(count, e);
    gSetTownResidentCount(count + 1);
    return true;
}

int32_t gResidentMotion(int32_t classId) {
    for (const stcResidentMotion& m : kResidentMotions) {
        if (m.mClass == classId) return m.mMotion;
    }
    return -1;
}

// Works in passes whose order matters: listed residents go to their spots first, then unwanted
// units leave, then the height grid is rebuilt, and only then are units on closed cells given new
// places.
void gPlaceTownResidents() {
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mRecord == nullptr || unit.mAnim == nullptr) continue;
        ResidentPlaceUnit(unit);
    }
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive() && unit.mRecord != nullptr && RemovedTownClass(unit.mRecord->classId)) unit.mRelease();
    }
    if (g_BattleUnits[56].mIsActive()) g_BattleUnits[56].mRelease();
    gResetBgColours();
    gBuildCellHeightGrid(false);
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mRecord == nullptr) continue;
        if (g_HexMap.mGetCellAttr(unit.mCellX, unit.mCellZ) == 0) continue;
        float x = unit.mPos[0], z = unit.mPos[2];
        // The search gets the current list length and changes x and z in place. Each unit placed
        // below adds an entry, so the next call sees a longer list.
        clsTownEdit::mFindFreeCell(&x, &z, gGetTownResidentCount());
        // A resident the list has no room for goes as one without a spot.
        if (x < 0.0f || z < 0.0f || gGetTownResidentCount() >= kTownResidentCapacity) {
            unit.mRelease();
            continue;
        }
        const float y = gGetStandHeight(x, z);
        unit.mSetPosition(x, y, z);
        unit.mCellX = static_cast<int16_t>(CellOf(x));
        unit.mCellZ = static_cast<int16_t>(CellOf(z));
        unit.mGroundY = y;
        // Added as kept and with uid 0, so the next placing simply moves the unit here and does
        // not look in the roster.
        gAppendTownResident({static_cast<int16_t>(unit.mRecord->classId), x, y, z, unit.mFacing, 1, 0});
    }
}

// ---------------------------------------------------------------- snapshot

void gSaveFieldSnapshot() {
    g_FieldSnapshotCount = 0;
    // Text ids of names; a unit whose name begins with one of them is not saved.
    static constexpr uint32_t kSkippedNames[3] = {70047, 70048, 70049};
    for (const clsCharacter& unit : g_BattleUnits) {
        if (g_FieldSnapshotCount >= kFieldSnapshotCapacity) break;
        const stcCharaRecord* r = unit.mRecord;
        if (!unit.mIsActive() || r == nullptr || !r->mIsInUse() || gGetUnitLifeState(&unit) == 2 ||
            r->classFamily == 481) {
            continue;
        }
        bool skipped = false;
        for (uint32_t text : kSkippedNames) {
            const char* name = gGetText(text);
            // Missing or empty text is passed over, since an empty prefix would fit any name.
            if (name != nullptr && name[0] != '\0' && gStrPrefixEquals(r->name, name) != 0) skipped = true;
        }
        if (skipped) continue;
        stcFieldSnapshotEntry& e = g_FieldSnapshot[g_FieldSnapshotCount++];
        // The record is copied whole, so the entry does not depend on the unit living on. Position
        // is kept only as a cell, and the restore puts the unit in its middle.
        e.mRecord = *r;
        e.mCellX = CellOf(unit.mPos[0]);
        e.mCellZ = CellOf(unit.mPos[2]);
        e.mFacing = unit.mFacing;
        e.mTalkScript = unit.mTalkScript;
    }
}

void gRestoreFieldSnapshot() {
    const int32_t count = g_FieldSnapshotCount < 0 ? 0
                          : (g_FieldSnapshotCount > kFieldSnapshotCapacity ? kFieldSnapshotCapacity
                                                                          : g_FieldSnapshotCount);
    for (int32_t i = 0; i < count; ++i) {
        const stcFieldSnapshotEntry& e = g_FieldSnapshot[i];
        bool taken = false;
        // Checked afresh for each entry, so units restored earlier in this loop block a cell just
        // as those already present do.
        for (const clsCharacter& unit : g_BattleUnits) {
            if (unit.mIsActive() && gGetUnitLifeState(&unit) != 2 && CellOf(unit.mPos[0]) == e.mCellX &&
                CellOf(unit.mPos[2]) == e.mCellZ) {
                taken = true;
                break;
            }
        }
        if (taken) continue;
        const auto x = static_cast<float>(e.mCellX * 12 + 6), z = static_cast<float>(e.mCellZ * 12 + 6);
        const int32_t unit =
            gSpawnUnitFromRecord(&e.mRecord, x, gGetCellStandHeight(e.mCellX, e.mCellZ), z, e.mFacing, false);
        if (unit < 0) continue;
        clsCharacter& u = g_BattleUnits[unit];
        u.mTalkScript = e.mTalkScript;
        u.mRequestMotion(100);
        // The bounds follow the scripts given at staging: 4900001 is the lowest of a growth pair
        // and 4802001 the lowest of a combination partner. The combination base, at 4800001 to
        // 4800010, lies below both and gets no motion.
        if (e.mTalkScript >= 4900001u) {
            FloorPlayHabitMotion(unit, 12);
        } else if (e.mTalkScript >= 4802001u) {
            FloorPlayHabitMotion(unit, 11);
        }
    }
    // The same closing steps as in gPopulateRunFloor, run after the last spawn so that they take
    // in the restored units.
    gBuildCellHeightGrid(false);
    const int32_t floor = gGetRandomFloorLevel();
    gCalcItemWorldEnemyLevel(&g_GameWork.g_ItemWorldItem, floor);
    gRollGeoLayout(&g_HexMap, floor & 1);
    gRefreshAllUnits(0, false);
}

// ---------------------------------------------------------------- floors

bool gIsReservedFloorCell(int32_t x, int32_t z) {
    for (const auto& c : kReservedCells) {
        if (c[0] == x && c[1] == z) return true;
    }
    return false;
}

int32_t gCollectFloorCandidates() {
    stcFloorPopulation& p = g_FloorPopulation;
    p.mCandidateCount = 0;
    // The used list must be emptied along with the candidates, because its indices refer to the
    // old list.
    p.mUsedCount = 0;
    FloorMarkUnits();
    for (int32_t z = 0; z < kFloorCells; ++z) {
        for (int32_t x = 0; x < kFloorCells; ++x) {
            if (!FloorCandidateCell(x, z)) continue;
            float* c = p.mCandidates[p.mCandidateCount++];
            c[0] = static_cast<float>(x);
            c[1] = static_cast<float>(z);
            c[2] = 0.0f;
        }
    }
    return p.mCandidateCount;
}

// Adds a gain that depends on the formula. For v 200, g 90, formula 0 and bonus 50, the gain is
// 200 * 5 * 2 / 100 = 20, the bonus adds 10, and the result is 230, or 220 under a cap of 220.
// Formulas other than 0, 1, 2 and 7 gain nothing.
int32_t gHabitGrowthValue(int32_t v, int32_t g, int32_t formula, int32_t cap, int32_t growthBonus) {
    // The gain doubles from 81 on; 80 itself does not double it.
    const int64_t f = g > 80 ? 2 : 1;
    int64_t i = 0;
    if (formula == 0) {
        i = static_cast<int64_t>(v) * 5 * f / 100;
        // Small levels round down to no gain, so at least 1 is given: a level of 10 would come to
        // 50 / 100 = 0.
        if (i < 1) i = 1;
    } else if (formula == 1 || formula == 2) {
        i = static_cast<int64_t>(v) * 25 * f / 1000;
        if (i < 1) i = 1;
    } else if (formula == 7) {
        i = 1;
    }
    // The bonus is a percentage of the gain, not of the level, and is cut to a whole number: a
    // gain of 1 with a bonus of 50 adds nothing extra.
    int64_t value = v + i + i * growthBonus / 100;
    if (value > cap) value = cap;
    return static_cast<int32_t>(value);
}

void gPopulateRunFloor() {
    stcFloorPopulation& p = g_FloorPopulation;
    // Built before the candidates are collected, as these are judged by stand height.
    gBuildCellHeightGrid(false);
    p.mCombination = p.mGrowth = 0;
    gCollectFloorCandidates();
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    const int32_t floor = gGetRandomFloorLevel();
    const int32_t level = gCalcItemWorldEnemyLevel(&item, floor);
    // Sorted before any staging, so a habit born on this floor is not in the lists.
    const stcFloorLists lists = FloorSortHabits(item);
    if (!FloorTryCombination(item, lists)) FloorTryGrowth(item, lists);
    // An event takes the place of the scattered habits: only its two or three units appear, on
    // reserved cells that the treasure and the special enemy cannot draw.
    if (p.mCombination != 0) {
        FloorStageCombination(item, level);
    } else if (p.mGrowth != 0) {
        FloorStageGrowth(item, level);
    } else {
        FloorPlaceHabits(item, lists, level);
    }
    // Treasure draws first and the special enemy picks from what is left; both share the used list
    // with the scattered habits.
    FloorPlaceTreasure(item, floor, level);
    FloorPlaceSpecialEnemy(level);
    gBuildCellHeightGrid(false);
    gRollGeoLayout(&g_HexMap, floor & 1);
    gRefreshAllUnits(0, false);
    gClearGameFlag(2344);
    gClearGameFlag(2345);
}
