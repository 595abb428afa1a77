/*
 * Raises sink terrain cells in steps of 12 height units and keeps the grids that count landings on
 * them. A raise moves a cell's corners, its stand height and the mesh of a map part there
 * together; the area passes then rebuild the reach count grids. For landings,
 * mSinkCollectCandidates fills a list that gSinkCommitCandidates moves into the marks and heights,
 * which mSinkMarkLanding also writes directly. A commit with keep 0 clears those grids first, so
 * marks made before it are lost.
 */
#include "game/rt560e/field/unit/sink_terrain.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_lookups.h"

#include "game/rt560e/field/unit/battle_cell_units.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/rules/randommap/random_floor.h"

namespace {

constexpr float kSunkDepth = -24.0f;
constexpr int32_t kSinkCell = 12;

// The map part placed on the cell: its slot, or -1.
int32_t FindPartAtCell(int32_t cx, int32_t cz) {
    for (int32_t i = 0; i < kMapPartSlotCount; ++i) {
        const stcMapPartSlot& part = g_HexMap.m_partSlots[i];
        if (part.record < 0) continue;
        // The end columns and rows are exclusive: a part with firstX 4 and endX 6 covers cells 4
        // and 5. Where parts overlap, the lowest slot wins.
        if (cx >= part.firstX && cx < part.endX && cz >= part.firstZ && cz < part.endZ) return i;
    }
    return -1;
}

// The raise of one cell (cx, cz) by n cells.
void RaiseCellAt(int32_t cx, int32_t cz, int32_t n) {
    if (!clsHexMap::mHoldsCell(cx, cz)) return;
    // The stand height is read before the corners move, so the shift is added to the old value
    // exactly once.
    const float stand = gGetCellStandHeight(cx, cz);
    const float shift = static_cast<float>(n * kSinkCell);
    stcHexVertex& corners = g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(cx, cz)];
    for (float& h : corners.h) h += shift;
    gSetCellStandHeight(cx, cz, stand + shift);
    const int32_t part = FindPartAtCell(cx, cz);
    if (part >= 0) {
        // The part's mesh moves to the ground now found at the cell's point;
        // the slot keeps the base it was stamped with, which a restored floor
        // places its meshes by again.
        const float ground = g_HexMap.mGetHeightAt(static_cast<float>(cx * kSinkCell), static_cast<float>(cz * kSinkCell));
        g_HexMap.mSetPartMeshHeight(part, ground);
    }
}

float CornerHeight(int32_t cx, int32_t cz) {
    return g_HexMap.mGetHeightAt(static_cast<float>(cx * kSinkCell), static_cast<float>(cz * kSinkCell));
}

}  // namespace

// Takes world coordinates, not cell indices. The limit is two steps of 12 below zero and is
// inclusive, so a height of exactly -24 counts as sunk.
bool gIsCellSunk(int32_t x, int32_t z) {
    if (!gIsSinkTerrainMode()) return false;
    return g_HexMap.mGetHeightAt(static_cast<float>(x), static_cast<float>(z)) <= kSunkDepth;
}

void gRaiseCell(int32_t x, int32_t z, int32_t n) {
    // The cell of a world coordinate, one lower for a negative one.
    const int32_t cx = x >= 0 ? x / kSinkCell : (x + 1) / kSinkCell - 1;
    const int32_t cz = z >= 0 ? z / kSinkCell : (z + 1) / kSinkCell - 1;
    RaiseCellAt(cx, cz, n);
}

void gRaiseSinkArea(int32_t n) {
    // Only cells deeper than the raise itself are moved, so none ends above zero by it: for n 2
    // the limit is -24, and a corner at -36 comes up to -12.
    const float below = static_cast<float>(n * -kSinkCell);
    for (int32_t cx = kSinkRegionFirstX; cx <= kSinkRegionLastX; ++cx) {
        for (int32_t cz = kSinkRegionFirstZ; cz <= kSinkRegionLastZ; ++cz) {
            if (CornerHeight(cx, cz) < below) RaiseCellAt(cx, cz, n);
        }
    }
    gBuildReachCountGrids();
}

void gLiftAllSunkCells() {
    for (int32_t cx = kSinkRegionFirstX; cx <= kSinkRegionLastX; ++cx) {
        for (int32_t cz = kSinkRegionFirstZ; cz <= kSinkRegionLastZ; ++cz) {
            const float h = CornerHeight(cx, cz);
            if (h < -static_cast<float>(kSinkCell)) {
                // Truncation keeps whole steps only: -36 gives 2 steps and ends at -12, while -30
                // gives 1 and ends at -18.
                RaiseCellAt(cx, cz, static_cast<int32_t>((h + kSinkCell) / -static_cast<float>(kSinkCell)));
            }
        }
    }
    gBuildReachCountGrids();
}

// ---------------------------------------------------------------- landings

uint8_t g_SinkLandingMarks[kSinkCells][kSinkCells];
int16_t g_SinkLandingCount[kSinkCells][kSinkCells];
int16_t g_SinkLandingHeights[kSinkCells][kSinkCells][kSinkHeightsPerCell];
stcSinkCandidate g_SinkCandidates[kSinkCandidateCapacity];
int16_t g_SinkCandidateCount = 0;
int16_t g_SinkCandidateTotal = 0;
int16_t g_SinkOnRaisedCount = 0;
int32_t g_GeoCellHits[kSinkCells][kSinkCells];

namespace {

// The landing neighbours, then the rest of the candidate offsets.
constexpr int32_t kSinkOffsets[12][2] = {{-1, 0}, {1, 0},   {0, -1}, {0, 1},  {-1, -1}, {1, -1},
                                         {-1, 1}, {1, 1},   {-2, 0}, {2, 0},  {0, -2},  {0, 2}};
// mSinkMarkLanding uses just the first four offsets, the side neighbours, so the order of the
// table matters.
constexpr int32_t kLandingNeighbours = 4;

bool SinkCellInside(int32_t x, int32_t z) { return x >= 0 && x < kSinkCells && z >= 0 && z < kSinkCells; }

// The ground at a cell's corner point, truncated.
int32_t SinkCornerGround(int32_t x, int32_t z) {
    return static_cast<int32_t>(gGetGroundHeight(static_cast<float>(x * kSinkCell), static_cast<float>(z * kSinkCell)));
}

void RecordLandingHeight(int32_t x, int32_t z, int32_t height) {
    int16_t& count = g_SinkLandingCount[z][x];
    // Heights beyond the cell's capacity are dropped silently. The grids are indexed by z first,
    // then x.
    if (count < kSinkHeightsPerCell) g_SinkLandingHeights[z][x][count++] = static_cast<int16_t>(height);
}

bool HasLandingHeight(int32_t x, int32_t z, int32_t height) {
    for (int32_t i = 0; i < g_SinkLandingCount[z][x]; ++i) {
        if (g_SinkLandingHeights[z][x][i] == height) return true;
    }
    return false;
}

void AddLandingMark(int32_t x, int32_t z) {
    // Stops at 255, because a wrap to 0 would make mSinkMarkLanding take the cell for unmarked.
    if (g_SinkLandingMarks[z][x] < 255) ++g_SinkLandingMarks[z][x];
    ++g_GeoCellHits[z][x];
}

bool SpecialObjectAt(int32_t x, int32_t z, int32_t height) {
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mCellX == x && u.mCellZ == z && gIsSinkSpecialObject(&u) && static_cast<int32_t>(u.mPos[1]) == height)
            return true;
    }
    return false;
}

void AppendCandidate(int32_t x, int32_t height, int32_t z) {
    // A full list drops further candidates without a sign to the caller.
    if (!gSinkAcceptCandidate(x, height, z) || g_SinkCandidateCount >= kSinkCandidateCapacity) return;
    g_SinkCandidates[g_SinkCandidateCount++] = {static_cast<int16_t>(x), static_cast<int16_t>(height),
                                                static_cast<int16_t>(z)};
}

}  // namespace

void gSinkClearLandingMarks() {
    std::memset(g_SinkLandingMarks, 0, sizeof g_SinkLandingMarks);
    // The stored heights can stay as they are, since a count of 0 keeps the old ones from being
    // read.
    std::memset(g_SinkLandingCount, 0, sizeof g_SinkLandingCount);
    g_SinkOnRaisedCount = 0;
}

void gSinkClearCandidates() { g_SinkCandidateCount = 0; }

bool gSinkAcceptCandidate(int32_t, int32_t, int32_t) { return gIsSinkTerrainMode(); }

void gSinkCommitCandidates(int32_t keep) {
    if (!gIsSinkTerrainMode()) return;
    if (keep == 0) {
        gSinkClearLandingMarks();
        g_SinkCandidateTotal = 0;
    }
    for (int32_t i = 0; i < g_SinkCandidateCount; ++i) {
        const stcSinkCandidate& c = g_SinkCandidates[i];
        // Candidates outside the grid leave no mark but are still part of the total below.
        if (!SinkCellInside(c.mX, c.mZ)) continue;
        RecordLandingHeight(c.mX, c.mZ, c.mHeight);
        AddLandingMark(c.mX, c.mZ);
    }
    // The sum is formed in 32 bits and capped before it is narrowed, so the total cannot turn
    // negative.
    g_SinkCandidateTotal = static_cast<int16_t>(std::min<int32_t>(g_SinkCandidateTotal + g_SinkCandidateCount, INT16_MAX));
    g_SinkCandidateCount = 0;
}

bool gIsSinkSpecialObject(const clsCharacter* unit) {
    return unit != nullptr && unit->mIsActive() && gGetUnitLifeState(unit) != 2 && unit->mGeoColour == 7 &&
           unit->mIsSpecialObject();
}

// Family 481 is exempt whatever its group. In groups 51 and 52 the ids 5211, 5215 and 5290 to 5299
// are not, apart from 5295, which is.
bool clsCharacter::mIsGeoExempt() const {
    if (mRecord == nullptr) return false;
    if (mRecord->classFamily == 481) return true;
    if (mRecord->classGroup != 51 && mRecord->classGroup != 52) return false;
    const int32_t id = mRecord->classId;
    if (id == 5211 || id == 5215) return false;
    if (id >= 5290 && id <= 5299 && id != 5295) return false;
    return true;
}

void clsCharacter::mSinkMarkLanding() {
    if (!gIsSinkTerrainMode()) return;
    const int32_t x = mCellX, z = mCellZ;
    if (!SinkCellInside(x, z)) return;
    const int32_t y = static_cast<int32_t>(mPos[1]);
    // The unit marks its own cell only when it is at ground height and the cell has no mark yet,
    // so a second unit there adds nothing.
    if (y == static_cast<int32_t>(gGetGroundHeight(mPos[0], mPos[2])) && g_SinkLandingMarks[z][x] == 0) {
        g_SinkLandingMarks[z][x] = 1;
        RecordLandingHeight(x, z, y);
        ++g_GeoCellHits[z][x];
    }
    // Adds one at most, even with special objects both a step above and a step below.
    if (SpecialObjectAt(x, z, y + kSinkCell) || SpecialObjectAt(x, z, y - kSinkCell)) ++g_SinkOnRaisedCount;
    for (int32_t i = 0; i < kLandingNeighbours; ++i) {
        const int32_t nx = x + kSinkOffsets[i][0], nz = z + kSinkOffsets[i][1];
        // Only a neighbour whose ground is exactly one step lower counts: for a unit at 24 that is
        // ground at 12.
        if (!SinkCellInside(nx, nz) || SinkCornerGround(nx, nz) != y - kSinkCell) continue;
        if (!HasLandingHeight(nx, nz, y)) {
            AddLandingMark(nx, nz);
            RecordLandingHeight(nx, nz, y - kSinkCell);
        }
        if (SpecialObjectAt(nx, nz, y)) ++g_SinkOnRaisedCount;
    }
}

void clsCharacter::mSinkCollectCandidates(int32_t mode) {
    if (!gIsSinkTerrainMode()) return;
    const int32_t x = mCellX, z = mCellZ;
    int32_t c = static_cast<int32_t>(gGetStandHeight(mPos[0], mPos[2]));
    const int32_t ground = static_cast<int32_t>(gGetGroundHeight(mPos[0], mPos[2]));
    const int32_t id = mRecord != nullptr ? mRecord->classId : 0;
    // The step is added before the own-cell test and the neighbour scan, so both work from the
    // raised level.
    if (mode == 1 && (id == 5211 || id == 5215) && ground != c) c += kSinkCell;
    if (ground == c && SinkCellInside(x, z)) AppendCandidate(x, c, z);
    for (const auto& d : kSinkOffsets) {
        const int32_t nx = x + d[0], nz = z + d[1];
        if (!SinkCellInside(nx, nz)) continue;
        const int32_t g = SinkCornerGround(nx, nz);
        // Tries the unit's level and two steps down, for example 24, 12 and 0. The ground can
        // equal only one of them, so a neighbour yields at most one candidate.
        for (int32_t level = c; level >= c - 2 * kSinkCell; level -= kSinkCell) {
            if (g == level) AppendCandidate(nx, level, nz);
        }
    }
}
