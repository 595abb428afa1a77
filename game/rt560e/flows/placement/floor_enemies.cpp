/*
 * Fills a generated floor with its units and brings more in during battle. gPlaceFloorEnemies runs
 * the steps in a fixed order: reinforcement points, enemy slots, unit order, behaviours, habit
 * units, map objects, class 5222 units. The points come first because they can halve the enemy
 * count and change the guard chance, and the behaviours wait until the slots have filled the group
 * counts. The steps share one cell list as scratch space, the floor info for levels and odds, and
 * the map's taken marks, which keep later picks off used cells. gSpawnReinforcements works on the
 * points left on the map and takes its units from random classes, stored records or placement
 * tables.
 */
#include "game/rt560e/flows/placement/floor_enemies.h"

#include <cstdlib>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/rules/battle/battle_mode_checks.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/character/record_fields.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/enemy_generation.h"
#include "game/rt560e/field/unit/field_rules.h"
#include "game/rt560e/field/unit/item_world_units.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/gamefuncs/chara_creation.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/progress_scaling.h"
#include "game/rt560e/field/cells/reserved_areas.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/floor_backup.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/flows/placement/floor_standins.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/flows/placement/floor_work.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/field/randommap/reach_checks.h"
#include "game/rt560e/field/traceobj/traceobj.h"
#include "game/rt560e/flows/script/sound/sound_commands.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/sound_front_end.h"

// ---- the cell list

void stcFloorCellList::mReset() {
    // Only the counts are cleared; old cell entries stay but can't be reached while the count is
    // 0. A rescan leaves the kind 1 and group counts alone, so this is what starts them afresh for
    // a floor.
    mCellCount = 0;
    mPickedCount = 0;
    mKind1EnemyCount = 0;
    for (int16_t& g : mGroupCounts) g = 0;
}

// The result is an index into mCells, not a cell. It is -1 when the list is empty, when each cell
// has been drawn, or when the picked array is full.
int32_t stcFloorCellList::mDraw() {
    if (mCellCount <= 0) return -1;
    // Every distinct draw is kept: a full list ends the stage.
    if (mPickedCount >= kFloorPickedCapacity || mPickedCount >= mCellCount) return -1;
    // Rolls again until an index comes up that is not in mPicked. The checks above make sure one
    // is left, so the loop can end: with 5 cells and 4 picked, it runs until the fifth is hit.
    for (;;) {
        const int32_t r = gRand(mCellCount);
        bool seen = false;
        for (int32_t i = 0; i < mPickedCount && !seen; ++i) seen = mPicked[i] == r;
        if (seen) continue;
        mPicked[mPickedCount++] = static_cast<int16_t>(r);
        return r;
    }
}

namespace {

struct FloorCell {
    int32_t x, z;
};

// Narrowed to a signed 16-bit value before any threshold or level formula sees it.
int32_t EnemyCounter() { return static_cast<int16_t>(gGetRandomFloorLevel()); }
stcRandomFloorInfo& Info() { return g_RandomFloorInfo; }
// A cell is 12 world units wide, so cell 3 spans 36 to 48 and its centre is 42.
float CellCentre(int32_t c) { return static_cast<float>(12 * c + 6); }
FloorCell CellOfGimmick(const stcGimmickPos& g) { return {clsMapGimmickSet::mCellOf(g.mX), clsMapGimmickSet::mCellOf(g.mZ)}; }

// The range test comes first because callers pass neighbours such as x - 1, which may lie off the
// map. The attribute must be exactly 0 here, while the scan below rejects only attribute 1 for the
// cell itself.
bool Walkable(int32_t x, int32_t z) {
    return x >= 0 && z >= 0 && x < kHexMapCells && z < kHexMapCells && gGetCellStandHeight(x, z) != 0.0f &&
           g_HexMap.mGetCellAttr(x, z) == 0;
}

// A cell off the map counts as not taken, so a caller needs its own range check.
bool CellTaken(int32_t x, int32_t z) {
    return clsHexMap::mHoldsCell(x, z) && g_HexMap.m_cellTaken[clsHexMap::mCellIndex(x, z)] == 1;
}

void TakeCell(int32_t x, int32_t z) {
    if (clsHexMap::mHoldsCell(x, z)) g_HexMap.m_cellTaken[clsHexMap::mCellIndex(x, z)] = 1;
}

// The free-cell scan: every cell with ground, not blocked, not taken, in no
// reserved rectangle, with a walkable neighbour and not excluded.
template <class Excluded>
void ScanFreeCells(stcFloorCellList* list, Excluded excluded) {
    // Starting over also forgets earlier draws, so indices from a previous scan must not be used
    // afterwards. The kind 1 counts are kept, since they build up across the whole floor.
    list->mCellCount = 0;
    list->mPickedCount = 0;
    for (int32_t z = 0; z < kHexMapCells; ++z) {
        for (int32_t x = 0; x < kHexMapCells; ++x) {
            // A stand height of exactly 0 is read as no ground.
            if (gGetCellStandHeight(x, z) == 0.0f || g_HexMap.mGetCellAttr(x, z) == 1 || CellTaken(x, z)) continue;
            if (gFindReservedRectOfCell(x, z) >= 0) continue;
            // One of the four side neighbours must be walkable, which keeps units off isolated
            // cells; diagonals don't count. A taken neighbour still counts, as Walkable does not
            // look at the taken marks.
            if (!Walkable(x + 1, z) && !Walkable(x - 1, z) && !Walkable(x, z + 1) && !Walkable(x, z - 1)) continue;
            if (excluded(x, z)) continue;
            // Coordinates are stored as bytes, so the map side must not exceed 256 cells.
            list->mCells[list->mCellCount][0] = static_cast<uint8_t>(x);
            list->mCells[list->mCellCount][1] = static_cast<uint8_t>(z);
            ++list->mCellCount;
        }
    }
}

// Presence is tested before position, because a removed gimmick can hold -1 coordinates that stand
// for no cell.
bool OnPresentGimmick(const stcGimmickPos& g, int32_t x, int32_t z) {
    if (g.mPresent == 0) return false;
    const FloorCell c = CellOfGimmick(g);
    return c.x == x && c.z == z;
}

bool OnSpecialGimmick(int32_t x, int32_t z) {
    return OnPresentGimmick(g_MapGimmicks.mKind11, x, z) || OnPresentGimmick(g_MapGimmicks.mKind12, x, z) ||
           OnPresentGimmick(g_MapGimmicks.mFloor[0], x, z) || OnPresentGimmick(g_MapGimmicks.mFloor[2], x, z);
}

bool OnSubPoint(int32_t x, int32_t z) {
    for (int32_t n = 0; n < 4; ++n)
        if (g_MapGimmicks.mIsSubNOnCell(x, z, n)) return true;
    return false;
}

// The start marker's cell, replaced under flag 3430 by the ship model's cell when that lookup
// succeeds. If it fails, the marker's cell stands.
FloorCell Anchor() {
    FloorCell a{};
    g_MapGimmicks.mGetStartMarkerCell(&a.x, &a.z);
    if (gCheckGameFlag(3430) != 0) {
        int32_t x = 0, z = 0;
        if (gFloorShipModelCell(0, &x, &z) != 0) a = {x, z};
    }
    return a;
}

// A random free inner cell, taken; false when none was found.
bool RandomFreeCell(int32_t* x, int32_t* z) {
    // On failure x and z keep their old values. The pick already yields cell numbers, so they are
    // cast and not divided by the cell width.
    float fx = 0.0f, fz = 0.0f;
    if (g_HexMap.mPickRandomFreeCell(&fx, &fz, 1, 0) == 0) return false;
    *x = static_cast<int32_t>(fx), *z = static_cast<int32_t>(fz);
    return true;
}

// Takes 64 bits so that callers can multiply level by percentage first and narrow last. Zero and
// negative levels become 1.
int32_t ClampLevel(int64_t level) { return level <= 0 ? 1 : level > 9999 ? 9999 : static_cast<int32_t>(level); }

int32_t ItemRank() { return Info().mItem != nullptr ? Info().mItem->mGetRank() : 0; }

// Rank grows with the item and the floor: item rank 30 on floor 40 gives 2 + 1 + 1 = 4. In 40 of
// 100 rolls 5 is added, capped at 8, so that 4 becomes 8 and a 1 becomes 6. Callers treat -1000 as
// no class found.
int32_t RollEnemyClass() {
    int32_t rank = ItemRank() / 15 + Info().mFloorNumber / 40 + 1;
    if (rank > 4) rank = 4;
    if (gRand(100) < 40) rank = rank + 5 > 8 ? 8 : rank + 5;
    return gPickRandomDungeonEnemy(rank, 1, 0);
}

// ---- reinforcement points (step 2)

bool PointCutsTargets() {
    // Searches from the start marker to each present target and returns true as soon as one is not
    // reached. It judges the map as it stands, so the point being tested must already be placed.
    int32_t sx = 0, sz = 0;
    g_MapGimmicks.mGetStartMarkerCell(&sx, &sz);
    const struct {
        bool present;
        FloorCell cell;
        int32_t index;
    } targets[3] = {
        {g_MapGimmicks.mKind11.mPresent != 0, CellOfGimmick(g_MapGimmicks.mKind11), 0},
        {g_MapGimmicks.mFloor[0].mPresent != 0, CellOfGimmick(g_MapGimmicks.mFloor[0]), 2},
        {g_MapGimmicks.mFloor[2].mPresent != 0, CellOfGimmick(g_MapGimmicks.mFloor[2]), 3},
    };
    for (const auto& t : targets) {
        if (!t.present) continue;
        // The search reports through this slot. A 1 left by an earlier search would otherwise pass
        // for a fresh success.
        g_HexMap.mReached[t.index] = 0;
        stcReachWork work;
        gCellDistanceReach(&work, sx, sz, t.cell.x, t.cell.z, 20.0f, t.index);
        if (g_HexMap.mReached[t.index] != 1) return true;
    }
    return false;
}

// Count and q are in-out: they stay as they are unless the floor passes each gate and has enough
// cells. The gates are map type 3, no flag 3430, not survival sub-mode 2, floor 60 or higher, and
// then an 18 in 100 roll.
void PlaceReinforcementPoints(stcFloorCellList* list, const FloorCell& a, int32_t* count, int32_t* q) {
    const int32_t floor = Info().mFloorNumber;
    if (g_GameWork.g_MapType != 3 || gCheckGameFlag(3430) != 0) return;
    if (gCheckGameFlag(3433) != 0 && gSurvivalSubMode() == 2) return;
    if (floor < 60 || gRand(100) >= 18) return;
    int32_t wanted = 0;
    if (gRand(100) < 50) {
        // Half of the time one or two points are wanted; otherwise two or three below floor 80,
        // and three or four from floor 80 on.
        wanted = gRand(2) + 1;
    } else {
        wanted = floor < 80 ? gRand(2) + 2 : gRand(2) + 3;
    }
    // The anchor cell and its four side neighbours are kept free, as are the cells of the special
    // gimmicks.
    ScanFreeCells(list, [&](int32_t x, int32_t z) {
        if (std::abs(x - a.x) + std::abs(z - a.z) <= 1) return true;
        return OnSpecialGimmick(x, z);
    });
    if (list->mCellCount < wanted) return;
    *count /= 2;
    // The points stand in for half of the enemies: 7 becomes 3, and 1 becomes 0 and is then
    // raised. Without suppression the minimum is 1 and q = 100 makes the guard rolls succeed; with
    // it q is untouched and the minimum is 2.
    if (g_FloorGuardSuppress != 0) {
        if (*count < 1) *count = 2;
    } else {
        *q = 100;
        if (*count < 1) *count = 1;
    }
    for (int32_t s = 0; s < wanted && s < 4; ++s) {
        // Up to 20 cells are tried for a point. A rejected cell stays drawn and taken, so no later
        // try returns to it, and a used-up list ends the placing of all remaining points.
        for (int32_t draw = 0; draw < 20; ++draw) {
            const int32_t r = list->mDraw();
            if (r < 0) return;
            const int32_t x = list->mCells[r][0], z = list->mCells[r][1];
            TakeCell(x, z);
            int32_t classId = -1;
            // In 40 of 100 cases the class is fixed now. Otherwise -1 is stored, which
            // gSpawnReinforcementEnemy takes as an order to draw a class at each arrival.
            if (gRand(100) < 40) classId = RollEnemyClass();
            if (g_MapGimmicks.mPlaceSub(12 * x, 12 * z, s) == 0) continue;
            // When the roll found no class, -1 is stored too, but with 0 arrivals, so the point
            // stays silent on map type 3. Other points get 5 to 10 arrivals, counted down by
            // gSpawnReinforcements.
            g_MapGimmicks.mSubClass[s] = static_cast<int16_t>(classId == -1000 ? -1 : classId);
            g_MapGimmicks.mSubValue[s] = static_cast<int16_t>(classId == -1000 ? 0 : gRand(6) + 5);
            if (g_MapGimmicks.mSubCount < s + 1) g_MapGimmicks.mSubCount = s + 1;
            // Tested only after placing, since the search has to run with the point on the map. A
            // point that cuts nothing off is kept and the next one begins.
            if (!PointCutsTargets()) break;
            // It cuts the start marker off a gimmick: taken back.
            g_MapGimmicks.mSub[s].mPresent = 0;
            // The count falls back to s, the points before this one. One of those may itself be
            // absent after 20 failed tries, so readers must test mPresent and not rely on the
            // count alone.
            g_MapGimmicks.mSub[s].mX = g_MapGimmicks.mSub[s].mZ = -1.0f;
            g_MapGimmicks.mSubCount = s;
        }
    }
}

// ---- one enemy

bool IsBossKind3Anchored() {
    // True for flag 3433 or 3434 together with 3431 and without 3432, or for 3435 together with
    // 3432 and without 3431. Flag 3430 overrules them all. The boss then stands on the kind 11
    // gimmick, not at the stored start cell.
    if (gCheckGameFlag(3430) != 0) return false;
    const bool f3431 = gCheckGameFlag(3431) != 0, f3432 = gCheckGameFlag(3432) != 0;
    return (gCheckGameFlag(3433) != 0 && f3431 && !f3432) || (gCheckGameFlag(3434) != 0 && f3431 && !f3432) ||
           (gCheckGameFlag(3435) != 0 && !f3431 && f3432);
}

// Chooses between paired behaviours in gPlaceFloorEnemy: 18 in place of 13, and 21 in place of 17.
bool HighFloorBehaviour() { return gCheckGameFlag(3430) != 0 || gCheckGameFlag(3221) != 0 || EnemyCounter() > 60; }
// The condition covers the whole "or", so the result is 10 or 0. With 0 the roll below it can't
// succeed, and behaviours 17 and 21 stay out up to level 30 unless flag 3430 is set.
int32_t Behaviour17Threshold() { return gCheckGameFlag(3430) != 0 || EnemyCounter() > 30 ? 10 : 0; }

void CopyName(char (&out)[64], const char* text) { gCopyText(out, sizeof out, text, kMaxNameText); }

// Walks the boss table one row per call, so calling it has a side effect and should happen once
// per boss. The double modulo keeps the row in range even for a negative counter: -1 with 5 rows
// gives row 4. An empty table returns -1 and leaves the counter alone.
int32_t SurvivalBossClass() {
    const int32_t rows = g_SurvivalAttackFloorBossDat.mCount;
    if (rows <= 0 || g_SurvivalAttackFloorBossDat.mRows == nullptr) return -1;
    const int32_t row = ((g_SurvivalBossCounter % rows) + rows) % rows;
    ++g_SurvivalBossCounter;
    const int32_t classId = Zant::Core::ReadU16(g_SurvivalAttackFloorBossDat.mRows[row].mBytes + 2);
    g_SurvivalBossClass = classId;
    return classId;
}

// Turns the unit towards the gimmick when it stands on one of the four side neighbours; a gimmick
// at x + 1 gives -90. From any other cell the random facing from the spawn is kept.
void FaceKind11(clsCharacter* unit, int32_t x, int32_t z) {
    const FloorCell g = CellOfGimmick(g_MapGimmicks.mKind11);
    if (g.x == x + 1 && g.z == z) {
        unit->mSetFacing(-90);
    } else if (g.x == x - 1 && g.z == z) {
        unit->mSetFacing(90);
    } else if (g.x == x && g.z == z + 1) {
        unit->mSetFacing(180);
    } else if (g.x == x && g.z == z - 1) {
        unit->mSetFacing(0);
    }
}

// The first boss of the survival run's queue on the cell, when the run's
// strength cap allows it; the queue gives the record up either way. Null
// when no unit resulted.
clsCharacter* SpawnSurvivalBoss(int32_t x, int32_t z) {
    // An empty queue returns null before anything is released, and gPlaceFloorEnemy then spawns
    // the class it drew.
    const stcCharaRecord* queued = gSurvivalBossRecord();
    if (queued == nullptr) return nullptr;
    clsCharacter* unit = nullptr;
    if (gSurvivalStrengthCap(queued)) {
        const float cx = CellCentre(x), cz = CellCentre(z);
        unit = gGetBattleUnit(gSpawnUnitFromRecord(queued, cx, gGetStandHeight(cx, cz), cz, gRand(4) * 90, false));
        if (unit != nullptr && unit->mRecord != nullptr) {
            // The copy stands on its own, on the enemies' team: its class
            // row looked up again, no pairs, fresh relations.
            unit->mRecord->mUpdateClassRowIndex();
            unit->mRecord->mClearPairList();
            unit->mRecord->relation.mReset();
            unit->mRecord->origin = 1;
            unit->mSide = 1;
            // Its side-bound passive skills follow the side it now fights on.
            gSwapSideSkill(unit->mRecord, gGetBattleKindCode());
        }
    }
    // The release has to follow the spawn, because queued still points at the queue's record while
    // the unit is built from it.
    gSurvivalReleaseBossRecord();
    return unit;
}

// Class ids from 2010 up form groups of ten: 2034 gives (2034 - 2010) / 10 = group 2. The lower
// bound is tested separately because integer division would also turn 2005 into group 0.
void CountKind1(stcFloorCellList* list, const stcCharaRecord* record) {
    if (record == nullptr || !gIsKind1Chara(record)) return;
    ++list->mKind1EnemyCount;
    const int32_t group = (record->classId - 2010) / 10;
    if (record->classId >= 2010 && group < kFloorGroupCount) ++list->mGroupCounts[group];
}

}  // namespace

// Role 0 is an ordinary enemy, 1 a guard on the kind 11 gimmick, 2 a guard on the given cell
// beside it, and 3 to 5 guards on floor gimmicks 0 to 2. A positive bossKind overrides the role.
// Returns 1 when a unit stands and 0 when no class or unit resulted.
int32_t gPlaceFloorEnemy(stcFloorCellList* list, int32_t x, int32_t z, int32_t bossKind, int32_t role) {
    stcRandomFloorInfo& info = Info();
    const bool ship = gCheckGameFlag(3430) != 0;
    // 1.
    int32_t guard = 0;
    // A boss ignores the x and z passed in, so callers must have set mStartX and mStartZ
    // beforehand.
    if (bossKind > 0) {
        x = info.mStartX, z = info.mStartZ;
    } else if (role == 2) {
        guard = 1;
    } else if (role == 1 || (role >= 3 && role <= 5)) {
        // With flag 3430 the caller's cell is used and guard stays 0, so such a unit gets the
        // level, behaviour and title handling of an ordinary enemy.
        if (!ship) {
            const stcGimmickPos& g = role == 1 ? g_MapGimmicks.mKind11 : g_MapGimmicks.mFloor[role - 3];
            const FloorCell c = CellOfGimmick(g);
            x = c.x, z = c.z;
            guard = 1;
        }
    }
    // 2.
    int32_t classId = RollEnemyClass();
    // The class is drawn for bosses as well, even though it may be replaced below, so a failed
    // draw places no boss either.
    if (classId == -1000) return 0;
    const stcItemWork* item = info.mItem;
    if (bossKind == 3 && item != nullptr) {
        if (item->mIsKind1To7() || item->mIsKind9To19()) {
            classId = 4990;
        } else if (item->mIsKind8()) {
            classId = gPickRandomDungeonEnemy(5, 0, 0);
        }
    }
    // Comes after the item's choice and so wins over it. A missing or empty table gives -1 and
    // leaves the earlier class in place.
    if (bossKind > 0 && gCheckGameFlag(3434) != 0) {
        const int32_t survival = SurvivalBossClass();
        if (survival >= 0) classId = survival;
    }
    // 3.
    const int32_t k = info.mSpecialKindCopy;
    // Ordinary enemies get 85 to 115 percent of the floor's level and guards 100 to 130: level 200
    // with a roll of 10 is 190, or 220 for a guard. Bosses scale with k: k = 3 at level 200 gives
    // 15 * 200 / 10 + 3 = 303.
    int64_t level = bossKind == 0 ? int64_t(15 * guard + gRand(31) + 85) * info.mEnemyLevel / 100
                                  : int64_t(k + 12) * info.mEnemyLevel / 10 + k;
    // Multiplies by 2.50 to 4.99, so 200 lands between 500 and 998. The clamp follows, keeping the
    // result at 9999 or below.
    if (ship) level = level * (gRand(250) + 250) / 100;
    const int32_t finalLevel = ClampLevel(level);
    // 4.
    if (bossKind == 3 && IsBossKind3Anchored()) {
        // The added 6 is half a cell, which moves the point from the cell's edge to its middle
        // before it is cut to a cell number. It must precede the spawn, which also covers the
        // queued survival boss.
        x = gTruncToCell(g_MapGimmicks.mKind11.mX + 6.0f);
        z = gTruncToCell(g_MapGimmicks.mKind11.mZ + 6.0f);
    }
    // 5. The survival run's queued boss takes the place of a drawn one.
    clsCharacter* unit = nullptr;
    // The queue is touched only for boss kind 3 under flag 3433, as the conditions are tested from
    // left to right. If it yields no unit, unit is null again and the normal spawn below takes
    // over.
    const bool survivalCopy = bossKind == 3 && gCheckGameFlag(3433) != 0 && (unit = SpawnSurvivalBoss(x, z)) != nullptr;
    // 6.
    if (!survivalCopy) {
        const int32_t index =
            gSpawnEnemy(classId, 1, finalLevel, CellCentre(x), 0.0f, CellCentre(z), gRand(4) * 90, 0, false);
        unit = gGetBattleUnit(index);
    }
    if (unit == nullptr || unit->mRecord == nullptr) return 0;
    stcCharaRecord* record = unit->mRecord;
    // The normal spawn was given height 0, so the real ground height is set here along with the
    // cell.
    unit->mPos[1] = gGetStandHeight(CellCentre(x), CellCentre(z));
    unit->mCellX = static_cast<int16_t>(x), unit->mCellZ = static_cast<int16_t>(z);
    // Also read by gPlaceFloorEnemies, which moves the marked units to the front of the unit
    // order.
    unit->mStandingGuard = guard;
    // 7.
    int16_t behaviour = guard != 0 ? 3 : 2;
    // Only ordinary enemies roll for a special behaviour. Each roll in the kind 1 chain happens
    // only when the ones before it failed, so later behaviours are rarer than their threshold
    // suggests. A kind 1 hit overwrites an earlier 19, though skill 811 stays. Behaviours 15, 16,
    // 17 and 21 are provisional: SpecialBehaviours may set them back to 2.
    if (guard == 0 && bossKind == 0) {
        if (gRand(101) < 10 && gAddSkillId(0, 0, record, 811) > 0) behaviour = 19;
        if (gIsKind1Chara(record)) {
            if (gRand(101) <= 9) {
                behaviour = 14;
                unit->mFormParam = static_cast<uint8_t>(gGetUnitClassFormParam(unit));
                gAddSkillId(1, 0, record, 10911);
            } else if (gRand(101) <= 9) {
                behaviour = HighFloorBehaviour() ? 18 : 13;
                unit->mFormParam = static_cast<uint8_t>(gGetUnitClassFormParam(unit));
                gAddSkillId(1, 0, record, 10911);
            } else if (gRand(101) <= 9) {
                behaviour = 15;
            } else if (gRand(101) <= 9) {
                behaviour = 16;
            } else if (gRand(101) < Behaviour17Threshold()) {
                behaviour = HighFloorBehaviour() ? 21 : 17;
            }
        }
    }
    unit->mAiType = behaviour;
    unit->mAiParam1 = 0;
    // 8. The survival boss keeps the outfit it was queued with.
    if (!survivalCopy) {
        // Outfit and skills must be in place before the recalculation below, which works out the
        // stats from the record. A guard's skills, magic and spells are given at a level 40
        // higher.
        gRollElementResists(record);
        gEquipGeneratedEnemy(record, bossKind);
        gGiveGeneratedEnemySkill(record, info.mEnemySkillLevel + 40 * guard);
        gGiveGeneratedEnemyMagic(record, info.mEnemySkillLevel + 40 * guard);
        if (unit->mDisplayType == 0) gGiveGeneratedEnemySpells(record, info.mEnemySkillLevel + 40 * guard);
    }
    // 11.
    gRecalcCharacter(record, 1, 0);
    // Filled after the recalculation, so the unit starts with full values from its final stats and
    // not from those it was spawned with.
    record->hp = record->stat[0];
    record->sp = record->stat[1];
    // 12.
    if (bossKind > 0) {
        unit->mBossMark = 1;
        // With k = 2 this gives 132 under flag 3431 and 136 without it. A kind 3 boss of an item
        // of rank 40 or more gets 134 or 138, one above the 133 or 137 that k = 3 yields.
        int32_t habit = k + (gCheckGameFlag(3431) != 0 ? 130 : 134);
        if (bossKind == 3 && ItemRank() >= 40) habit = gCheckGameFlag(3431) != 0 ? 134 : 138;
        record->byte4439 = static_cast<uint8_t>(habit);
        unit->mAiType = 1;
        // The title text begins at byte 8 of the row, and the row's remaining length is passed
        // along as the limit for reading it. Without a row the title stays as it was.
        const stcHabitDatRow* row = g_HabitDat.mFindRow(static_cast<uint16_t>(habit));
        if (row != nullptr)
            gCopyText(record->title, sizeof record->title, reinterpret_cast<const char*>(row->mBytes + 8), kMaxNameText,
                      sizeof(stcHabitDatRow) - 8);
        if (gCheckGameFlag(3433) != 0) CopyName(record->title, gGetText(50116));
    } else if (guard != 0) {
        // Role 2 also turns towards the gimmick here, replacing the random facing given at the
        // spawn.
        if (role == 1) CopyName(record->title, gGetText(50085));
        if (role == 2) {
            CopyName(record->title, gGetText(50084));
            FaceKind11(unit, x, z);
        }
        if (role >= 3 && role <= 5) CopyName(record->title, gGetText(50298));
    }
    // 13.
    unit->mLoadWeaponModels();
    unit->mSetWeaponLayers(false);
    unit->mRequestMotion(100);
    // Reached only by units that were really placed, bosses and guards included, so the totals
    // match what stands on the floor.
    CountKind1(list, record);
    return 1;
}

// Rescans the list, which drops earlier draws. Returns 1 only when the full count was placed; on
// the first failure it returns 0 and the units already placed remain.
int32_t gScatterClass5222Units(stcFloorCellList* list, int32_t count, int32_t level) {
    ScanFreeCells(list, [](int32_t x, int32_t z) { return (x == 0 && z == 0) || OnSpecialGimmick(x, z) || OnSubPoint(x, z); });
    if (list->mCellCount == 0) return 0;
    for (int32_t n = 0; n < count; ++n) {
        bool placed = false;
        for (int32_t draws = 0; draws < 1000 && !placed; ++draws) {
            const int32_t r = list->mDraw();
            if (r < 0) return 0;
            const int32_t x = list->mCells[r][0], z = list->mCells[r][1];
            const float height = gGetStandHeight(CellCentre(x), CellCentre(z));
            // Spawned on side 2, so the steps that look for side 1, such as SpecialBehaviours,
            // pass these units by. The level is capped at 9999 before the call.
            const int32_t index =
                gSpawnEnemy(5222, 2, level < 9999 ? level : 9999, CellCentre(x), height, CellCentre(z), gRand(4) * 90, 0, false);
            clsCharacter* unit = gGetBattleUnit(index);
            if (unit == nullptr) continue;
            unit->mAiParam1 = 0;
            unit->mStackCount = static_cast<int16_t>(gCountUnitsInCellAll(x, z, index));
            if (unit->mRecord != nullptr) {
                CopyName(unit->mRecord->name, gGetText(50082));
                CopyName(unit->mRecord->title, gGetText(50082));
            }
            placed = true;
        }
        if (!placed) return 0;
    }
    return 1;
}

// Hands back index, unit and final level through spawn; mUnit is null when no unit resulted, so
// callers test that. Under flag 3430 a level of 100 becomes 250 to 499.
int32_t gSpawnClass5222Unit(stcFloorUnitSpawn* spawn, int32_t x, int32_t z, int32_t level) {
    if (gCheckGameFlag(3430) != 0) level = static_cast<int32_t>(int64_t(level) * (gRand(250) + 250) / 100);
    level = ClampLevel(level);
    spawn->mLevel = level;
    spawn->mIndex = gSpawnEnemy(5222, 2, level, 0.0f, 0.0f, 0.0f, gRand(4) * 90, 0, false);
    spawn->mUnit = gGetBattleUnit(spawn->mIndex);
    if (spawn->mUnit != nullptr) {
        clsCharacter* unit = spawn->mUnit;
        // The unit was spawned at the origin, so position, cell and stack count all have to be set
        // here to agree with each other.
        unit->mPos[0] = CellCentre(x), unit->mPos[2] = CellCentre(z);
        unit->mCellX = static_cast<int16_t>(x), unit->mCellZ = static_cast<int16_t>(z);
        unit->mPos[1] = gGetStandHeight(CellCentre(x), CellCentre(z));
        unit->mStackCount = static_cast<int16_t>(gCountUnitsInCellAll(x, z, spawn->mIndex));
        unit->mAiParam1 = 0;
    }
    return spawn->mIndex;
}

// Under flag 3430 the kind passed in is thrown away: 30 of 101 rolls give kind 1, and the rest
// split 41 to 60 between kinds 0 and 2. The level is then raised to between 1.00 and 1.99 times
// its value.
int32_t gSpawnFloorObjectUnit(stcFloorUnitSpawn* spawn, int32_t x, int32_t z, int32_t level, int32_t kind) {
    if (gCheckGameFlag(3430) != 0) {
        level = static_cast<int32_t>(int64_t(level) * (gRand(100) + 100) / 100);
        if (gRand(101) < 30) {
            kind = 1;
        } else {
            kind = gRand(101) > 59 ? 0 : 2;
        }
    }
    level = level > 9999 ? 9999 : level;
    spawn->mLevel = level;
    spawn->mIndex = gSpawnMapObjectUnit(x, z, level, kind, -1);
    spawn->mUnit = gGetBattleUnit(spawn->mIndex);
    if (spawn->mUnit != nullptr) spawn->mUnit->mRequestMotion(spawn->mUnit->mGetBaseMotion());
    return spawn->mIndex;
}

// Turns the spawned index into success or failure; only an index inside the battle unit array
// counts as placed.
int32_t gPlaceFloorObjectUnit(stcFloorUnitSpawn* spawn, int32_t x, int32_t z, int32_t level, int32_t kind) {
    const int32_t index = gSpawnFloorObjectUnit(spawn, x, z, level, kind);
    return index >= 0 && index < kBattleUnitCount ? 1 : 0;
}

// The first two arguments are percentages and the third outcome gets the rest. With a = 30 and b =
// 50, rolls 0 to 29 give 0, 30 to 79 give 1 and 80 to 99 give 2.
int32_t gRollThreeWay(int32_t a, int32_t b) {
    const int32_t r = gRand(100);
    return r < a ? 0 : r < a + b ? 1 : 2;
}

// Here i is the number of the item's habit entry. The result is 1 whether or not a unit came out,
// so it can't be used as a success test.
int32_t gSpawnHabitUnitAt(stcFloorCellList*, int32_t x, int32_t z, int32_t i) {
    const stcItemWork* item = Info().mItem;
    if (item != nullptr) gSpawnHabitUnit(item->habit, i, x, z, Info().mEnemyLevel, 0);
    return 1;
}

namespace {
// The habit entries of the floor item already out as units on this floor.
bool g_HabitOut[kItemHabitCount] = {};
}  // namespace

// Draws entries at random, passing over empty ones and those already out. The limit of 100 draws
// ends the search when none is left. The count is capped so that i stays inside both the item's
// entries and g_HabitOut.
int32_t gSpawnRandomHabitUnit(int32_t x, int32_t z) {
    const stcItemWork* item = Info().mItem;
    if (item == nullptr) return -1;
    const int32_t count = item->habitSlots < kItemHabitCount ? item->habitSlots : kItemHabitCount;
    if (count <= 0) return -1;
    for (int32_t draws = 0; draws < 100; ++draws) {
        const int32_t i = gRand(count);
        if (item->habit[i].habitId == 0 || g_HabitOut[i]) continue;
        const int32_t index = gSpawnHabitUnit(item->habit, i, x, z, Info().mEnemyLevel, 0);
        // Marked only on success, so an entry whose spawn failed can be drawn again later.
        if (index >= 0) g_HabitOut[i] = true;
        return index;
    }
    return -1;
}

// The result is inverted: 0 means a unit came out and 1 means none did.
int32_t gTrySpawnRandomHabitUnit(stcFloorCellList*, int32_t x, int32_t z) { return gSpawnRandomHabitUnit(x, z) >= 0 ? 0 : 1; }

int32_t gSpawnReinforcementEnemy(int32_t classId, float x, float z, int32_t bonus) {
    int32_t standing = 0;
    // Active units of all sides count, objects do not. With 32 already standing nothing more
    // arrives.
    for (const clsCharacter& unit : g_BattleUnits)
        if (unit.mIsActive() && unit.mRecord != nullptr && !gIsObjectUnit(unit.mRecord)) ++standing;
    if (standing >= 32) return -1;
    stcRandomFloorInfo& info = Info();
    // The same 85 to 115 percent as an ordinary floor enemy, with 15 points more per bonus: level
    // 200, bonus 1 and a roll of 10 give 220.
    const int64_t raw = int64_t(15 * bonus + gRand(31) + 85) * info.mEnemyLevel / 100;
    const int32_t level = ClampLevel(raw);
    if (classId == -1) {
        // There is no + 1 here, unlike RollEnemyClass, so rank 0 can occur. It becomes 1 on the
        // common path. On the 40 in 100 path ranks 0 to 2 become 5 to 7 and anything higher
        // becomes 8.
        int32_t rank = ItemRank() / 15 + info.mFloorNumber / 40;
        if (rank > 4) rank = 4;
        if (gRand(100) >= 40) {
            if (rank == 0) rank = 1;
        } else {
            rank = rank >= 3 ? 8 : rank + 5;
        }
        classId = gPickRandomDungeonEnemy(rank, 1, 0);
        // Covers the -1000 of a failed draw as well as any other id that is not positive.
        if (classId <= 0) return -1;
    }
    const int32_t index = gSpawnEnemy(classId, 1, level, x, 0.0f, z, gRand(4) * 90, bonus, false);
    clsCharacter* unit = gGetBattleUnit(index);
    if (unit == nullptr || unit->mRecord == nullptr) return -1;
    stcCharaRecord* record = unit->mRecord;
    unit->mPos[1] = gGetStandHeight(x, z);
    unit->mAiType = 2;
    gRollElementResists(record);
    gEquipGeneratedEnemy(record, 0);
    gGiveGeneratedEnemySkill(record, info.mEnemySkillLevel + 10 * bonus);
    gGiveGeneratedEnemyMagic(record, info.mEnemySkillLevel + 10 * bonus);
    gGiveGeneratedEnemySpells(record, info.mEnemySkillLevel + 10 * bonus);
    gRecalcCharacter(record, 1, 0);
    record->hp = record->stat[0];
    record->sp = record->stat[1];
    unit->mLoadWeaponModels();
    unit->mSetWeaponLayers(false);
    unit->mRequestMotion(100);
    return index;
}

// Brings in at most one unit per call: the first record that is not out yet and whose turn has
// come. At turn 5 the thresholds 1 to 5 are due, while a threshold below 1 means the record is not
// used.
int32_t gSpawnStoredReinforcement(float x, float z, int32_t turn) {
    stcBattleWork& w = g_BattleWork;
    for (int32_t i = 0; i < kStoredReinforcements; ++i) {
        const stcCharaRecord* stored = w.mStoredReinforcements[i];
        const int32_t threshold = w.mStoredReinforcementTurn[i];
        if (stored == nullptr || threshold < 1 || threshold > turn || w.mStoredReinforcementOut[i] != 0) continue;
        const int32_t index = gSpawnUnitFromRecord(stored, x, gGetStandHeight(x, z), z, gRand(4) * 90, false);
        clsCharacter* unit = gGetBattleUnit(index);
        if (unit == nullptr || unit->mRecord == nullptr) return -1;
        // Set only once the unit exists. A failed spawn returns before it, leaving the record due
        // for a later call.
        w.mStoredReinforcementOut[i] = 1;
        stcCharaRecord& record = *unit->mRecord;
        // It comes with its pairs as stored.
        gCopyMember(record.pairPartner, stored->pairPartner);
        gCopyMember(record.pairKey, stored->pairKey);
        gCopyMember(record.pairValue, stored->pairValue);
        record.pairCount = stored->pairCount;
        unit->mPos[1] = gGetStandHeight(x, z);
        gSetUnitCellFromPosition(unit);
        unit->mAiType = static_cast<int16_t>(w.mStoredReinforcementKind[i]);
        unit->mLoadWeaponModels();
        unit->mSetWeaponLayers(false);
        unit->mSetIdleMotion();
        gRecalcCharacter(&record, unit->mBonusLevel, 0);
        record.hp = record.stat[0];
        record.sp = record.stat[1];
        return index;
    }
    return -1;
}

// Spawns each record of the table whose turn key equals key, all at the same point. It returns
// only the last unit's index, or -1 when none came, so the caller counts one arrival even for
// several units.
int32_t gSpawnTableReinforcements(int32_t table, float x, float z, int32_t key) {
    if (table < 0 || table >= kPlacementTableCount) return -1;
    // The stored count is capped at the table's row capacity, so a larger value can't lead the
    // loop past the rows.
    const int32_t count = g_HexMap.m_placementCounts[table] < kPlacementTableRows ? g_HexMap.m_placementCounts[table]
                                                                                   : kPlacementTableRows;
    int32_t last = -1;
    for (int32_t i = 0; i < count; ++i) {
        stcUnitPlacement p;
        std::memcpy(&p, g_HexMap.m_placementTables[table][i], sizeof p);
        // An actor record places no unit.
        if (p.turnKey == 0 || p.turnKey != key || p.actor != 0) continue;
        const int32_t level = gScaleEnemyLevel(gAdjustLevelCodeByProgress(p.level));
        const int32_t index = gSpawnEnemy(p.classId, p.side, level, x, 0.0f, z, p.facing * 90, p.difficulty, false);
        clsCharacter* unit = gGetBattleUnit(index);
        if (unit == nullptr || unit->mRecord == nullptr) continue;
        stcCharaRecord* record = unit->mRecord;
        unit->mPos[1] = gGetStandHeightExcept(x, z, index);
        unit->mGroundY = unit->mPos[1];
        // A stored state kind of 4 becomes 11 on the unit; other values pass through unchanged.
        unit->mStateKind1 = p.stateKind1 == 4 ? 11 : p.stateKind1;
        unit->mStateKind2 = p.stateKind2 == 4 ? 11 : p.stateKind2;
        unit->mStateParam = p.stateParam;
        for (int32_t k = 0; k < 4; ++k) unit->mPlacement.lowBytes[k] = static_cast<uint8_t>(p.lowValues[k]);
        unit->mPlacement.displayValue = p.displayValue;
        // Only slots that name an item are filled, so an empty one leaves the equipment the spawn
        // gave the unit.
        for (int32_t k = 0; k < 4; ++k) {
            if (p.equipment[k].itemId != 0) record->equip[k].mCreate(static_cast<uint16_t>(p.equipment[k].itemId), 0, 0);
        }
        if (record->classGroup == 48 && unit->mHas2DAnimation()) {
            unit->mObjectVariant = p.objectVariant;
            unit->ChrAnmObj::mSetPose(unit->mGetObjectVariant());
        }
        unit->mLoadWeaponModels();
        unit->mSetWeaponLayers(false);
        unit->mSetIdleMotion();
        gSetUnitCellFromPosition(unit);
        gRecalcCharacter(record, 1, 0);
        record->hp = record->stat[0];
        record->sp = record->stat[1];
        last = index;
    }
    return last;
}

namespace {
constexpr float kReinforcementDistance = 1300.0f, kReinforcementFrames = 20.0f;
constexpr uint32_t kReinforcementTitle = 20361, kReinforcementLine = 20342;
}  // namespace

// Returns the number of points that brought a unit, not the number of units. Map types 6 and 7 use
// stored records, type 3 random classes, and other types the point's own placement table.
int32_t gSpawnReinforcements() {
    const int32_t kind = g_GameWork.g_MapType;
    const bool stored = kind == 6 || kind == 7;
    int32_t spawned = 0;
    for (int32_t n = 0; n < 4 && n < g_MapGimmicks.mSubCount; ++n) {
        const stcGimmickPos& p = g_MapGimmicks.mSub[n];
        if (p.mPresent == 0) continue;
        // Points are stored at their cell's corner, so 6 is added to reach the centre: cell 5 is
        // stored as 60 and gives 66.
        const float x = p.mX + 6.0f, z = p.mZ + 6.0f;
        const int32_t cx = gTruncToCell(x), cz = gTruncToCell(z);
        bool standing = false;
        // A living unit on the cell blocks the point for this call; a unit with 0 hp does not. The
        // skip comes before any arrival is spent, so a blocked point loses nothing.
        for (const clsCharacter& unit : g_BattleUnits)
            standing = standing || (unit.mIsActive() && unit.mGetHp() > 0 && unit.mCellX == cx && unit.mCellZ == cz);
        if (standing) continue;
        int32_t index;
        if (stored) {
            index = gSpawnStoredReinforcement(x, z, g_GameWork.battleTurn);
        } else if (kind == 3) {
            // An arrival is spent for each attempt, even one the spawn refuses because 32 units
            // already stand. A point at 0 is skipped.
            if (g_MapGimmicks.mSubValue[n] <= 0) continue;
            index = gSpawnReinforcementEnemy(g_MapGimmicks.mSubClass[n], x, z, gRand(2));
            --g_MapGimmicks.mSubValue[n];
        } else {
            // Any other map: the records of the point's reserve table whose
            // turn key names the coming turn.
            index = gSpawnTableReinforcements(n, x, z, g_GameWork.battleTurn + 1);
        }
        if (index < 0) continue;
        if (spawned == 0) {
            // The first arrival of the call draws the camera and the cursor.
            const float height = gGetCellStandHeight(cx, cz);
            g_GameCamera.mSetDistance(kReinforcementDistance, kReinforcementFrames);
            g_GameCamera.mSetTarget(x, height, z, kReinforcementFrames);
            gCallMoveTo(&g_Cursor, x, height, z, kReinforcementFrames);
        }
        ++spawned;
        clsCharacter* unit = gGetBattleUnit(index);
        // Gives 10 to 29 points to the unit whose index came back. When a table brought several
        // units, that is the last of them.
        if (unit != nullptr && gCheckGameFlag(3434) != 0) unit->mModePoints = static_cast<int16_t>(10 + gRand(20));
    }
    if (spawned > 0)
        gShowBattleNotice(gGetText(kReinforcementTitle), gGetText(kReinforcementLine), -1, 82, -1, 120, kNoticeRed, 0);
    return spawned;
}

// ---- the floor

namespace {

// Step 4: one enemy slot; -1 when the ship floor's boss found no cell.
int32_t PlaceSlot(stcFloorCellList* list, int32_t k, int32_t q) {
    // Returns 1 for a placed unit, 0 for none, and -1 to abandon the floor. Slot 0 is the boss or
    // the main guard, slots 1 to 3 may guard the floor gimmicks, and the others are ordinary. Map
    // type 5 has its own layout around the kind 11 gimmick.
    stcRandomFloorInfo& info = Info();
    const int32_t b = info.mSpecialKind;
    const bool ship = gCheckGameFlag(3430) != 0;
    const bool kind5 = g_GameWork.g_MapType == 5;
    const bool f3435 = gCheckGameFlag(3435) != 0;
    int32_t x = 0, z = 0;
    const auto ordinary = [&]() { return RandomFreeCell(&x, &z) ? gPlaceFloorEnemy(list, x, z, 0, 0) : 0; };
    if (k == 0 && b > 0) {
        if (kind5) {
            if (f3435) return ordinary();
            const FloorCell c = CellOfGimmick(g_MapGimmicks.mKind11);
            // Stored first because gPlaceFloorEnemy reads a boss's cell from the info and ignores
            // the one passed to it.
            info.mStartX = c.x, info.mStartZ = c.z;
            return gPlaceFloorEnemy(list, c.x, c.z, info.mSpecialKindCopy, 0);
        }
        if (ship) {
            bool found = false;
            // One pick may fail, so it is repeated for a limited number of rounds. If each one
            // fails, the -1 stops the remaining steps of gPlaceFloorEnemies as well.
            for (int32_t round = 0; round < kBossCellRounds && !found; ++round) found = RandomFreeCell(&x, &z);
            if (!found) return -1;
            info.mStartX = x, info.mStartZ = z;
        }
        return gPlaceFloorEnemy(list, info.mStartX, info.mStartZ, info.mSpecialKindCopy, 0);
    }
    if (k == 0) {
        if (kind5) {
            if (!f3435) return gPlaceFloorEnemy(list, 0, 0, 0, 1);
            return ordinary();
        }
        // No guard is placed here when the level plus one is divisible by 5, so levels 4, 9 and 14
        // get an ordinary enemy in this slot.
        if (gRand(100) < q && g_FloorGuardSuppress == 0 && (EnemyCounter() + 1) % 5 != 0) {
            // On a ship floor the guard stands at the ship's cell.
            int32_t sx = 0, sz = 0;
            if (ship && gFloorShipModelCell(0, &sx, &sz) != 0) {
                sx = sx < 0 ? 0 : sx >= g_HexMap.m_width ? g_HexMap.m_width - 1 : sx;
                sz = sz < 0 ? 0 : sz >= g_HexMap.m_height ? g_HexMap.m_height - 1 : sz;
                return gPlaceFloorEnemy(list, sx, sz, 0, 1);
            }
            return gPlaceFloorEnemy(list, 0, 0, 0, 1);
        }
        return ordinary();
    }
    if (kind5) {
        // About half of the time these slots stand beside the kind 11 gimmick: slot 2 at x - 1,
        // slot 3 at x + 1, slot 4 at z - 1 or z + 1. If that cell can't be claimed the slot stays
        // empty and does not fall back to an ordinary enemy.
        if (k == 2 || k == 3 || k == 4) {
            if (gRand(101) < 50 && !f3435) {
                const FloorCell g = CellOfGimmick(g_MapGimmicks.mKind11);
                int32_t cx = g.x, cz = g.z;
                if (k == 2) cx -= 1;
                if (k == 3) cx += 1;
                if (k == 4) cz += gRand(100) < 50 ? -1 : 1;
                if (g_HexMap.mClaimFreeCell(cx, cz) == 1) return gPlaceFloorEnemy(list, cx, cz, 0, 2);
                return 0;
            }
        }
        return ordinary();
    }
    if (b > 0) return ordinary();
    // Slot k guards floor gimmick k - 1, which is role k + 2. When the guard can't be placed, the
    // slot falls through to an ordinary enemy.
    if (k >= 1 && k <= 3 && g_MapGimmicks.mFloor[k - 1].mPresent != 0 && gRand(100) < q && g_FloorGuardSuppress == 0) {
        if (gPlaceFloorEnemy(list, 0, 0, 0, k + 2) != 0) return 1;
    }
    return ordinary();
}

// Settles the behaviours that depend on company, and so has to run after the last slot has added
// to the counts. Types 15, 17 and 21 need three kind 1 enemies on the floor; type 16 needs three
// of its own group. The unit itself is included in the count.
void SpecialBehaviours(const stcFloorCellList* list) {
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mSide != 1 || unit.mRecord == nullptr) continue;
        const int16_t kind = unit.mAiType;
        int32_t count = -1;
        if (kind == 15 || kind == 17 || kind == 21) count = list->mKind1EnemyCount;
        if (kind == 16) {
            const int32_t group = (unit.mRecord->classId - 2010) / 10;
            count = unit.mRecord->classId >= 2010 && group < kFloorGroupCount ? list->mGroupCounts[group] : 0;
        }
        // Still -1 means the behaviour is not one of the four, so the unit keeps it.
        if (count < 0) continue;
        if (count < 3) {
            unit.mAiType = 2;
        } else {
            gAddSkillId(1, 0, unit.mRecord, 10915);
        }
    }
}

void PlaceHabitUnits(stcFloorCellList* list) {
    stcRandomFloorInfo& info = Info();
    if (gCheckGameFlag(3430) != 0) {
        // Under flag 3430 the list is rebuilt from the layout rectangle, clipped to the map, with
        // no test for ground or taken cells. mDraw then keeps the habit units on different cells.
        list->mCellCount = 0, list->mPickedCount = 0;
        for (int32_t x = g_HexMap.mLayoutX0; x < g_HexMap.mLayoutX0 + g_HexMap.mLayoutWidth; ++x) {
            for (int32_t z = g_HexMap.mLayoutZ0; z < g_HexMap.mLayoutZ0 + g_HexMap.mLayoutDepth; ++z) {
                if (x < 0 || z < 0 || x >= kHexMapCells || z >= kHexMapCells) continue;
                if (list->mCellCount >= kFloorCellCapacity) break;
                list->mCells[list->mCellCount][0] = static_cast<uint8_t>(x);
                list->mCells[list->mCellCount][1] = static_cast<uint8_t>(z);
                ++list->mCellCount;
            }
        }
        // No more habit units than the rectangle has cells.
        const int32_t count = g_FloorHabitUnitCount < list->mCellCount ? g_FloorHabitUnitCount : list->mCellCount;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t r = list->mDraw();
            if (r < 0) break;
            gSpawnHabitUnitAt(list, list->mCells[r][0], list->mCells[r][1], i);
            TakeCell(list->mCells[r][0], list->mCells[r][1]);
        }
        return;
    }
    if (gCheckGameFlag(3437) != 0 || info.mSpecialKind != 0) return;
    // At most one habit unit comes out here, with mBlock101 as its percentage. The roll stands
    // first in the condition and so uses a random number even when a later test rules the unit
    // out; reordering would change the sequence of rolls that follows.
    if (gRand(100) < info.mBlock101 && info.mSpecialKindCopy == 0 && info.mFloorEvent[1] == 0 &&
        gCheckGameFlag(3433) == 0 && gCheckGameFlag(3434) == 0 && gCheckGameFlag(3432) == 0) {
        int32_t x = 0, z = 0;
        if (RandomFreeCell(&x, &z)) gTrySpawnRandomHabitUnit(list, x, z);
    }
}

void PlaceMapObjects() {
    stcRandomFloorInfo& info = Info();
    int32_t count = 0;
    if (gCheckGameFlag(3430) != 0) {
        count = g_FloorObjectCount;
    } else {
        // Gives 0 up to and including mBlock21. Floor event 3 replaces that with 8, and flag 3432
        // or 3433, tested last, sets the count to 0 in either case.
        count = gRand(info.mBlock21 + 1);
        if (info.mFloorEvent[3] != 0) {
            count = 8;
            gSetGameFlag(4213);
        }
        if (gCheckGameFlag(3432) != 0 || gCheckGameFlag(3433) != 0) count = 0;
    }
    const int32_t level = gCalcItemWorldEnemyLevel(&g_GameWork.g_ItemWorldItem, EnemyCounter());
    for (int32_t n = 0; n < count; ++n) {
        // The two fields are percentages for kinds 0 and 1, and kind 2 gets the remainder. Under
        // flag 3430 the result has no effect, since gSpawnFloorObjectUnit rolls the kind again.
        const int32_t kind = gRollThreeWay(info.mBlock461Rest, info.mBlock461);
        int32_t x = 0, z = 0;
        // A failed pick costs only this one object; the loop goes on with the next.
        if (!RandomFreeCell(&x, &z)) continue;
        stcFloorUnitSpawn spawn;
        gPlaceFloorObjectUnit(&spawn, x, z, level, kind);
    }
}

void PlaceClass5222(stcFloorCellList* list, const FloorCell& a, int32_t level) {
    stcRandomFloorInfo& info = Info();
    // Scanned again because the steps before this one have taken cells since the last scan.
    ScanFreeCells(list, [&](int32_t x, int32_t z) {
        return (x == a.x && z == a.z) || (x == 0 && z == 0) || OnSpecialGimmick(x, z) || OnSubPoint(x, z);
    });
    const FloorCell k11 = CellOfGimmick(g_MapGimmicks.mKind11);
    if (gCheckGameFlag(3430) != 0) {
        if (list->mCellCount == 0) return;  // nothing to draw from: none is placed
        int32_t minimum = 15, placed = 0;
        // Looks for two cells at least 15 steps from the anchor, counted along x and z. A rejected
        // draw at every 500th step of the countdown lowers the minimum by one, so a small map can
        // still get its units. A spawn that fails costs one draw.
        for (int32_t left = 9999; left > 0 && placed < 2; --left) {
            const int32_t r = gRand(list->mCellCount);
            const int32_t x = list->mCells[r][0], z = list->mCells[r][1];
            if (std::abs(x - a.x) + std::abs(z - a.z) < minimum) {
                if ((left - 1) % 500 == 0 && minimum > 0) --minimum;
                continue;
            }
            stcFloorUnitSpawn spawn;
            gSpawnClass5222Unit(&spawn, x, z, level);
            if (spawn.mUnit == nullptr) continue;
            ++placed;
            // The first unit gets pose 1 and the second pose 2; only the second has its name and
            // title replaced.
            spawn.mUnit->mObjectPose = static_cast<int16_t>(placed);
            if (placed == 2 && spawn.mUnit->mRecord != nullptr) {
                CopyName(spawn.mUnit->mRecord->name, gGetText(50279));
                CopyName(spawn.mUnit->mRecord->title, gGetText(50279));
            }
        }
        // If the search placed nothing, one unit is put on a random listed cell whatever its
        // distance.
        if (placed == 0) {
            const int32_t r = gRand(list->mCellCount);
            stcFloorUnitSpawn spawn;
            gSpawnClass5222Unit(&spawn, list->mCells[r][0], list->mCells[r][1], level);
            if (spawn.mUnit != nullptr) spawn.mUnit->mObjectPose = 1;
        }
        return;
    }
    const bool f3434 = gCheckGameFlag(3434) != 0;
    // Later lines overrule earlier ones, so their order decides. Under flag 3434 the chance is two
    // tries at 20 percent, 36 percent together, and a special kind makes it certain. The last line
    // is a veto that holds against all of them.
    bool wish = gRand(100) < info.mBlock81;
    if (f3434) wish = gRand(100) < 20 || gRand(100) < 20;
    if (g_FloorsSinceClass5222 < 3 && g_MapGimmicks.mKind12.mPresent != 0) wish = false;
    if (!f3434 && info.mSpecialKindCopy != 0) wish = false;
    if (f3434 && info.mSpecialKindCopy != 0) wish = true;
    if (gCheckGameFlag(3433) != 0 || (f3434 && g_MapGimmicks.mKind12.mPresent != 0) || gCheckGameFlag(3432) != 0) wish = false;
    if (!wish || list->mCellCount == 0) return;
    for (int32_t draws = 0; draws < 999; ++draws) {
        const int32_t r = gRand(list->mCellCount);
        const int32_t x = list->mCells[r][0], z = list->mCells[r][1];
        const int32_t da = std::abs(x - a.x) + std::abs(z - a.z), dk = std::abs(x - k11.x) + std::abs(z - k11.z);
        // The cell must be at least 2 steps from both the anchor and the kind 11 gimmick, or at
        // least 5 under flag 3434. If 999 draws find none, no unit is placed and the floor counter
        // is not reset.
        if (f3434 ? (da <= 4 || dk <= 4) : (da < 2 || dk < 2)) continue;
        g_FloorsSinceClass5222 = 0;
        stcFloorUnitSpawn spawn;
        gSpawnClass5222Unit(&spawn, x, z, level);
        return;
    }
}

}  // namespace

// Returns the number of enemies placed by the slots, without habit units, objects or class 5222
// units. It returns -1 when a slot gave up, in which case the later steps have not run.
int32_t gPlaceFloorEnemies(stcFloorCellList* list, int32_t count) {
    stcRandomFloorInfo& info = Info();
    // Without this, entries that came out on the floor before would stay barred on the new one.
    for (bool& out : g_HabitOut) out = false;
    // 1.
    const FloorCell a = Anchor();
    // The guard chance in percent. The points may raise it to 100, but step 3 comes after them and
    // its 0 wins.
    int32_t q = info.mValue40;
    // 2.
    PlaceReinforcementPoints(list, a, &count, &q);
    // 3.
    if (gCheckGameFlag(3431) != 0 && gCheckGameFlag(3432) == 0 && gCheckGameFlag(3430) == 0 &&
        (gCheckGameFlag(3433) != 0 || gCheckGameFlag(3434) != 0))
        q = 0;
    // 4.
    int32_t placed = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t r = PlaceSlot(list, k, q);
        if (r < 0) return -1;
        placed += r;
    }
    const int32_t b = info.mSpecialKind;
    // 5. Guards first in unit order.
    if (g_GameWork.g_MapType == 3 && b == 0) {
        const auto isEnemy = [](const clsCharacter& u) { return u.mIsActive() && u.mSide == 1; };
        // Each enemy that is no guard changes places with the next guard behind it: other, guard,
        // other, guard ends as guard, guard, other, other. Array slots held by units of other
        // sides are left alone.
        for (int32_t i = 0; i < kBattleUnitCount; ++i) {
            if (!isEnemy(g_BattleUnits[i]) || g_BattleUnits[i].mStandingGuard != 0) continue;
            for (int32_t j = i + 1; j < kBattleUnitCount; ++j) {
                if (!isEnemy(g_BattleUnits[j]) || g_BattleUnits[j].mStandingGuard == 0) continue;
                static clsCharacter temp;
                // The whole unit is copied, its slot number included, so the numbers are saved and
                // put back to keep mUnitIndex matching the array position. An index or pointer
                // kept from before the swap may now refer to a different unit.
                const int16_t slotI = g_BattleUnits[i].mUnitIndex, slotJ = g_BattleUnits[j].mUnitIndex;
                temp = g_BattleUnits[i];
                g_BattleUnits[i] = g_BattleUnits[j];
                g_BattleUnits[j] = temp;
                g_BattleUnits[i].mUnitIndex = slotI;
                g_BattleUnits[j].mUnitIndex = slotJ;
                break;
            }
        }
    }
    // 6.
    SpecialBehaviours(list);
    // 7.
    PlaceHabitUnits(list);
    // 8.
    PlaceMapObjects();
    // 9.
    if (gIsSinkTerrainMode()) gPlaceBuriedObjects(&g_RandomFloorWork);
    // 10.
    if (gCheckGameFlag(3430) == 0 && b > 0) return placed;
    // 11.
    const int32_t level = gCalcItemWorldEnemyLevel(&g_GameWork.g_ItemWorldItem, EnemyCounter());
    // Reached on floors without a special kind, or on any floor under flag 3430; the others have
    // already returned.
    PlaceClass5222(list, Anchor(), level);
    // 12.
    if (gCheckGameFlag(3433) != 0 && gSurvivalSubMode() != 1 && gSurvivalSubMode() != 4 && gRand(100) < 100)
        gScatterClass5222Units(list, 1, level);
    return placed;
}

// With one to three bosses the choice is track 16 or 18; otherwise it is 16, 13 or one of the two
// configured tracks. When no flag combination fits, the function returns and the current music
// plays on.
void gStartFloorBgm(int32_t bossCount) {
    const bool f3431 = gCheckGameFlag(3431) != 0, f3430 = gCheckGameFlag(3430) != 0;
    const bool f3432 = gCheckGameFlag(3432) != 0, f3437 = gCheckGameFlag(3437) != 0;
    int32_t bgm = -1;
    if (bossCount >= 1 && bossCount <= 3) {
        if (f3431 && f3430) {
            bgm = 16;
        } else if ((f3431 && !f3430) || f3432) {
            bgm = 18;
        } else {
            return;
        }
    } else if (f3431 && f3430) {
        bgm = 16;
    } else if (f3431 && f3437) {
        bgm = 13;
    } else if (f3431) {
        bgm = gResolveBgmSetting(0);
    } else if (f3432) {
        bgm = gResolveBgmSetting(1);
    } else {
        return;
    }
    const int32_t volume = g_SoundLevels.mBgmVolume;
    // If the track is already the current one, only its volume is set and no change is scheduled.
    if (bgm == g_CurrentBgmId && bgm >= 0) {
        gSetBgmVolume(volume, 1, 0);
        return;
    }
    // A resolved setting may be negative, and then nothing is changed.
    if (bgm < 0) return;
    gScheduleBgmChangeVol(bgm, 30, volume);
}
