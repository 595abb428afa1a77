#pragma once
// The tactics map: the battle's picture of who stands where, seen from one
// moving unit. Every move-range build and several selections first clear it
// and mark the other units, the gimmicks and the closed map areas on the
// tactics cell codes (gamefuncs/battle_cell_grids.h: 0..63 a step count
// where a move may end, 252 passable but no stop, 253 a unit to pass or a
// tower top, 254 closed, 255 free); the size check then decides where a
// merged unit, which covers several cells, can stand. One instance,
// g_TacticsMap; its contents belong to the last build. Main thread only.

#include <cstdint>

#include "game/rt560e/field/cells/battle_cell_grids.h"

class clsCharacter;
class clsHexMap;
struct stcCharaRecord;

// Build flags: a unit that would be marked 253 counts as free (255); other
// units stand at their planned cell (route entry [route length]); towers
// are not opened for stacking.
inline constexpr int32_t kTacticsFreeAllies = 2;
inline constexpr int32_t kTacticsPlannedCells = 4;
inline constexpr int32_t kTacticsNoTowers = 8;

// The working heights of a build, index z x 80 + x: a copy of the cell
// stand heights, a cell under a tower of objects carrying its top.
extern int16_t g_ReachHeights[kBattleGridSize];

// The record bytes the marking reads: how the unit passes other units (0:
// its own side 253, others 254; 1: both 253; other values: no obstacle),
// whether the start marker is closed to it although it is of the party, and
// its teleport value (99 or more: it moves straight to its target): the
// record's per-battle bytes 4 and 16 and its byte 4445, which no other rule
// reads.
uint8_t& gRecordPassMode(stcCharaRecord& record);
uint8_t& gRecordStartMarkerFlag(stcCharaRecord& record);
uint8_t& gRecordTeleport(stcCharaRecord& record);

inline constexpr int32_t kFrontierCapacity = kBattleGridSize;
inline constexpr int32_t kPushListCapacity = 32;

class clsTacticsMap {
public:
    // Nobody on any cell until the first marking.
    clsTacticsMap();
    // Steps and codes to 255, the working heights from the stand heights,
    // nobody on any cell, no push marks, no area seen.
    void mClear();
    // Marks every other unit, the gimmicks and the closed areas for the
    // mover.
    void mMarkUnits(const clsCharacter& mover, int32_t flags);
    // Every cell the unit may not stand on gets 254.
    void mCloseUnstandableCells(const clsCharacter& unit);
    // A line mover (line-move mode 1): every cell sharing no line with a
    // cell of its footprint (at its cell or held cell) gets 254.
    void mCloseOffLineCells(const clsCharacter& unit);
    // Where a merged unit fits: cells where an extra footprint cell would
    // lie outside, on a closed cell or unit that cannot be pushed aside, or
    // more than 12 higher become 252; cells it fits on only by pushing
    // units aside become 255 with a push mark. With startMarker set, a
    // party unit may not stop on a present start marker (252). Nothing for
    // a unit that is not merged.
    void mSetUnitSizeCheck(const clsCharacter& unit, int32_t startMarker);
    // Whether the other unit can be pushed one cell away from (x, z), where
    // the mover wants to stand.
    bool mCanPushAside(const clsCharacter& mover, int32_t x, int32_t z, const clsCharacter& other) const;
    bool mIsPushStand(int32_t x, int32_t z) const;
    // Whether the other unit may be put down on (x, z); `unit` (or null) is
    // a unit whose own cells count free.
    bool mIsCellFreeFor(const clsCharacter* unit, const clsCharacter& other, int32_t x, int32_t z) const;
    // The unit on the cell by the last marking, -1 none.
    int32_t mGetUnitAt(int32_t x, int32_t z) const;

    // Builds without a fill; each clears and marks first.
    void mBuildOccupancy(const clsCharacter& unit, int32_t flags);
    void mBuildStandMap(const clsCharacter& unit, int32_t flags);
    void mBuildTurnChangeMap(const clsCharacter& unit, int32_t flags);
    void mBuildLineMap(const clsCharacter& unit, int32_t flags);
    void mBuildBasic(const clsCharacter& unit, int32_t flags);
    // The move-range build of the computer units' planning
    // (battle/field/move_range.cpp).
    void mBuildPlanRange(clsHexMap* terrain, clsCharacter& unit, int32_t flags);

    // Indexed x x 80 + z.
    int16_t mUnitAt[kBattleGridSize];
    uint8_t mPushStand[kBattleGridSize];
    int32_t mAreaSideSeen[9][4];
    clsHexMap* mTerrain = nullptr;
    // The fill's frontier: every reached cell once, in the order reached.
    int32_t mFrontierCount = 0;
    int16_t mFrontierX[kFrontierCapacity];
    int16_t mFrontierZ[kFrontierCapacity];

private:
    bool mMapUsesAreas() const;
    // Whether the area closure closes area i's cells to the side.
    bool mClosesArea(int32_t area, int32_t side) const;
    void mCloseGimmicks(const clsCharacter& mover, bool always);
    void mSetOrigin(const clsCharacter& unit);
};

extern clsTacticsMap g_TacticsMap;

// The unit that the battle's cell grid records on a cell: the tactics map's
// unit grid of the last marking; -1 for none and outside the 80 x 80 grid.
// The units below reach it through their hooks (chara_unit_hooks.h).
int32_t gGetCellUnit(int32_t cx, int32_t cz);

// For the mover's footprint cells 1..n-1 placed at (x, z), each unit on
// them that can be pushed aside, into list (at most max); the count.
int32_t gListPushedUnits(const clsTacticsMap* map, const clsCharacter& mover, int32_t x, int32_t z, int32_t* list,
                         int32_t max);
