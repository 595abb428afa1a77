/*
 * Chooses the cells of a random floor's start marker, its requested gimmicks and one optional
 * object, mostly by drawing cells and testing them until one passes or the tries run out. The
 * start marker has to be placed first, because the reach tests for the gimmicks on most floors
 * start from its cell. The floor level picks one of three strategies for both the marker and the
 * gimmicks. The ring distance in g_HexMap links the two steps: it steers both, and is cleared once
 * all requested gimmicks are placed. Results go into the caller's stcFloorPlaceTry, whose try
 * count also serves as the signal to give up.
 */
#include "game/rt560e/flows/placement/floor_markers.h"

#include <cmath>
#include <cstdlib>

#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/flows/placement/floor_standins.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/field/randommap/reach_checks.h"

namespace {

// Width of the border in cells. The literals 21, 24, 27, 48 and 96 further down are derived from
// it, so they must change with it.
constexpr int32_t kInner = 24;
constexpr int32_t kListCapacity = 575;

int32_t MarkerCounter() { return static_cast<int16_t>(gGetRandomFloorLevel()); }
// True for levels 9, 19, 29 and so on, as 19 % 10 is 9. Map type 5 never counts and goes through
// the general strategy.
bool IsTenthFloor() { return MarkerCounter() % 10 == 9 && g_GameWork.g_MapType != 5; }
bool IsFifthFloor() { return MarkerCounter() % 10 == 4 && g_GameWork.g_MapType != 5; }
int32_t BossX() { return g_HexMap.m_floorValues[1]; }
int32_t BossZ() { return g_HexMap.m_floorValues[2]; }
// A cell of the map (not the stored border) of attribute 0.
bool FreeCell(int32_t x, int32_t z) {
    // The bounds are tested before the attribute is read, so callers may pass cells that lie off
    // the map.
    return x >= 0 && z >= 0 && x < g_HexMap.m_width && z < g_HexMap.m_height && g_HexMap.mGetCellAttr(x, z) == 0;
}

bool PlaceMarker(stcFloorPlaceTry* t, int32_t x, int32_t z) {
    // A refusal leaves the try record untouched, so the caller's loop simply goes round again.
    if (!FreeCell(x, z)) return false;
    if (g_MapGimmicks.mPlaceStartMarker(12 * x, 12 * z) == 0) return false;
    t->mCellX = x, t->mCellZ = z;
    t->mMarkerX = 12 * x, t->mMarkerZ = 12 * z;
    t->mPlaced = 1;
    return true;
}

// The special room of the tenth floors: a cell whose reach distance from
// the boss cell is above 8.
void MarkerInSpecialRoom(stcFloorPlaceTry* t) {
    const int32_t id = g_RandomFloorInfo.mLayoutPartId;
    const int32_t w = g_HexMap.mGetPartExtentX(id), d = g_HexMap.mGetPartExtentZ(id);
    if (w < 1 || d < 1 || w > kHexMapCells || d > kHexMapCells) {
        // Using up the tries makes gPlaceFloorStartMarker return 0 on its next pass instead of
        // repeating a search that cannot succeed.
        t->mTries = kStartMarkerTries;
        return;
    }
    static int32_t xs[kHexMapGridSize], zs[kHexMapGridSize];
    int32_t count = 0;
    stcReachWork work;
    for (int32_t x = kInner; x < kInner + w; ++x) {
        for (int32_t z = kInner; z < kInner + d; ++z) {
            // Only cells with a reach distance of 9 or more are listed. Whether a cell is free is
            // left to PlaceMarker, so a blocked draw costs one try.
            if (gReachDistance(&work, BossX(), BossZ(), x, z, 20.0f) <= 8) continue;
            xs[count] = x, zs[count] = z;
            ++count;
        }
    }
    if (count == 0) {
        t->mTries = kStartMarkerTries;
        return;
    }
    const int32_t i = gRand(count);
    PlaceMarker(t, xs[i], zs[i]);
}

// The fourth floors: a free inner cell, or one of the middle free column.
void MarkerOnFifthFloor(stcFloorPlaceTry* t) {
    int32_t xs[kListCapacity], zs[kListCapacity];
    int32_t f = 0;
    const int32_t shape = g_RandomFloorInfo.mLayoutChoiceA;
    const int32_t x1 = g_HexMap.m_width - kInner, z1 = g_HexMap.m_height - kInner;
    const auto add = [&](int32_t x, int32_t z) {
        // Cells past the capacity are dropped without notice: a fully free inner area of 24 by 24
        // has 576 cells and loses the last one.
        if (f < kListCapacity && FreeCell(x, z)) xs[f] = x, zs[f] = z, ++f;
    };
    if (shape == 0 || shape == 1) {
        for (int32_t z = kInner; z < z1; ++z)
            for (int32_t x = kInner; x < x1; ++x) add(x, z);
    } else if (shape == 2) {
        // Finds the first and last inner columns that hold a free cell and takes the one halfway.
        // With 24 and 31 that is 24 + 7 / 2 = 27; if column 27 has no free cell, the list stays
        // empty.
        int32_t left = -1, right = -1;
        for (int32_t x = kInner; x < x1; ++x) {
            for (int32_t z = kInner; z < z1; ++z) {
                if (!FreeCell(x, z)) continue;
                if (left < 0) left = x;
                right = x;
                break;
            }
        }
        if (left >= 0) {
            const int32_t mid = left + (right - left) / 2;
            for (int32_t z = kInner; z < z1; ++z) add(mid, z);
        }
    }
    // Bounds the distinct cells tried: a fifth of the list, and at least one cell, is left out. 40
    // cells give 32 draws and 4 cells give 3. A list of one cell or none, as with a shape other
    // than 0 to 2, gives no draw and the search ends.
    const int32_t keep = f * 2 / 10 > 1 ? f * 2 / 10 : 1;
    const int32_t draws = f - keep;
    bool drawn[kListCapacity] = {};
    for (int32_t n = 0, guard = 0; n < draws && guard < 100 * kListCapacity; ++guard) {
        const int32_t i = gRand(f);
        // A repeated index does not count as a draw; the guard bounds the loop however many
        // repeats come up.
        if (drawn[i]) continue;
        drawn[i] = true;
        ++n;
        if (PlaceMarker(t, xs[i], zs[i])) return;
    }
    t->mTries = kStartMarkerTries;
}

void MarkerElsewhere(stcFloorPlaceTry* t) {
    const int32_t iw = g_HexMap.m_width - 48, id = g_HexMap.m_height - 48;
    int32_t x = 0, z = 0;
    if (g_HexMap.mRingDistance != 0) {
        // The four strips form a band three cells wide along the inner edge, each leaving one
        // corner to its neighbour so that none overlap. For an inner size of 24 by 24, case 0
        // covers x 24 to 26 and z 27 to 47.
        switch (gRand(4)) {
            case 0: x = 24 + gRand(3), z = 27 + gRand(id - 3); break;
            case 1: x = 27 + gRand(iw - 3), z = 21 + id + gRand(3); break;
            case 2: x = 24 + gRand(iw - 3), z = 24 + gRand(3); break;
            default: x = 21 + iw + gRand(3), z = 24 + gRand(id - 3); break;
        }
    } else {
        x = 24 + gRand(iw), z = 24 + gRand(id);
        if (gIsSinkTerrainMode()) {
            const int32_t variant = g_RandomFloorInfo.mLayoutChoiceB;
            // These variants replace the drawn cell with a fixed one, so each retry tests the same
            // cell; other variants keep the draw.
            if (variant == 2 || variant == 4) x = 35, z = 32;
            if (variant == 3) x = 41, z = 33;
        }
    }
    PlaceMarker(t, x, z);
}

// The gimmick of request slot j; 1 when placed.
int32_t PlaceSlotGimmick(int32_t j, int32_t x, int32_t z) {
    switch (j) {
        case 0: return g_MapGimmicks.mPlaceKind11(12 * x, 12 * z);
        case 2: return g_MapGimmicks.mPlaceFloorGimmick1(12 * x, 12 * z);
        case 3: return g_MapGimmicks.mPlaceFloorGimmick3(12 * x, 12 * z);
        // Slot 1 places nothing but reports success. Outside the tenth floors it still needs a
        // cell that passes the caller's tests.
        default: return 1;
    }
}

// The reach test from the start marker's cell to (x, z) for index j.
bool ReachesFromStart(int32_t x, int32_t z, float climb, int32_t j, int32_t* distance) {
    int32_t sx = 0, sz = 0;
    g_MapGimmicks.mGetStartMarkerCell(&sx, &sz);
    // Cleared before each test, otherwise a mark left by an earlier cell would make this one look
    // reached.
    g_HexMap.mReached[j] = 0;
    stcReachWork work;
    *distance = gCellDistanceReach(&work, sx, sz, x, z, climb, j);
    return g_HexMap.mReached[j] == 1;
}

// Only the boss cell itself is refused.
bool IsBossCell(int32_t x, int32_t z) { return x == BossX() && z == BossZ(); }

bool SlotOnTenthFloor(stcFloorPlaceTry* t, int32_t j) {
    if (j == 1) return true;  // nothing to place: the request counts as met
    for (t->mTries = 0; t->mTries < kGimmickTries;) {
        ++t->mTries;
        if (g_HexMap.mMinReachDistance > 11) --g_HexMap.mMinReachDistance;
        // Draws from the 3 by 3 block around the boss cell, so a boss at x 40 gives 39 to 41. No
        // reach test is made here.
        const int32_t x = BossX() - 1 + gRand(3), z = BossZ() - 1 + gRand(3);
        if (!FreeCell(x, z)) continue;
        if (PlaceSlotGimmick(j, x, z) == 1) {
            t->mPlacedX = x, t->mPlacedZ = z, t->mPlaced = 1;
            return true;
        }
    }
    return false;
}

// The first or last inner column (row for shape 2) holding a free cell, one
// of its free cells drawn.
bool EdgeCell(bool first, int32_t* outX, int32_t* outZ) {
    const int32_t shape = g_RandomFloorInfo.mLayoutChoiceA;
    // Shape 2 is scanned by rows, the others by columns; line is the fixed coordinate and a runs
    // along it.
    const bool rows = shape == 2;
    const int32_t lines = rows ? g_HexMap.m_height : g_HexMap.m_width;
    const int32_t span = rows ? g_HexMap.m_width : g_HexMap.m_height;
    int32_t cells[kHexMapCells];
    for (int32_t k = 0; k < lines - 2 * kInner + 1; ++k) {
        const int32_t line = first ? kInner + k : lines - kInner - k;
        int32_t count = 0;
        for (int32_t a = kInner; a < span - kInner && count < kHexMapCells; ++a) {
            const int32_t x = rows ? a : line, z = rows ? line : a;
            if (FreeCell(x, z)) cells[count++] = a;
        }
        // A line with no free cell is skipped and the scan moves one line further in from its
        // edge.
        if (count == 0) continue;
        const int32_t a = cells[gRand(count)];
        *outX = rows ? a : line, *outZ = rows ? line : a;
        return true;
    }
    return false;
}

bool SlotOnFifthFloor(stcFloorPlaceTry* t, int32_t j, int32_t placedSoFar) {
    int32_t x = -1, z = -1;
    // The first request met goes to the first edge and later ones to the last. The cell is drawn
    // once, before the loop, so every try tests that same cell.
    const bool listed = EdgeCell(placedSoFar == 0, &x, &z);
    for (t->mTries = 0; t->mTries < kGimmickTries;) {
        ++t->mTries;
        if (!listed) continue;
        if (!FreeCell(x, z) || IsBossCell(x, z)) continue;
        if (!ReachesFromStart(x, z, 20.0f, j, &t->mReach)) continue;
        if (PlaceSlotGimmick(j, x, z) == 1) {
            t->mPlacedX = 12 * x, t->mPlacedZ = 12 * z, t->mPlaced = 1;
            return true;
        }
    }
    return false;
}

bool SlotElsewhere(stcFloorPlaceTry* t, int32_t j) {
    const int32_t ring = g_HexMap.mRingDistance;
    for (t->mTries = 0; t->mTries < kGimmickTries;) {
        ++t->mTries;
        int32_t x = 0, z = 0;
        if (ring != 0) {
            int32_t sx = 0, sz = 0;
            g_MapGimmicks.mGetStartMarkerCell(&sx, &sz);
            const int32_t h = gRand(ring);
            // The two offsets add up to the ring distance: ring 10 with h 3 gives (3, 7), so a
            // start at (40, 40) leads to (43, 47), or to (37, 33) when flipped. The flip is made
            // only if both coordinates stay above 24.
            int32_t dx = h, dz = ring - h;
            if (gRand(2) == 0 && sx - dx > 24 && sz - dz > 24) dx = -dx, dz = -dz;
            x = sx + dx, z = sz + dz;
            g_HexMap.mMinReachDistance = static_cast<int16_t>(ring);
        } else {
            // The lowering carries over from try to try and to later slots, stopping at 11: from
            // 14 it gets there in three tries.
            if (g_HexMap.mMinReachDistance > 11) --g_HexMap.mMinReachDistance;
            x = 24 + gRand(g_HexMap.m_width - 48), z = 24 + gRand(g_HexMap.m_height - 48);
            if (gIsSinkTerrainMode()) {
                const int32_t variant = g_RandomFloorInfo.mLayoutChoiceB;
                if (variant == 2) x = 35, z = 46;
                if (variant == 3) x = 35, z = 43;
                if (variant == 4) x = gRand(100) < 50 ? 40 : 30, z = 42;
            }
        }
        if (!FreeCell(x, z) || IsBossCell(x, z)) continue;
        const float climb = g_GameWork.g_MapType == 5 ? 85.0f : 20.0f;
        if (!ReachesFromStart(x, z, climb, j, &t->mReach)) continue;
        // The offsets fix only the straight grid distance; this also refuses cells whose reach
        // distance differs from the ring, such as those behind a detour.
        if (ring != 0 && t->mReach != ring) continue;
        if (PlaceSlotGimmick(j, x, z) == 1) {
            t->mPlacedX = 12 * x, t->mPlacedZ = 12 * z, t->mPlaced = 1;
            return true;
        }
    }
    return false;
}

}  // namespace

int32_t gPlaceFloorStartMarker(stcFloorPlaceTry* t) {
    g_MapGimmicks.mKind11.mPresent = 0;
    g_MapGimmicks.mKind12.mPresent = 0;
    // The inner width plus inner height is the limit for the ring. On a 72 by 72 map that is 48,
    // so a ring of 49 is dropped, and the gimmicks then use the general draw too.
    if (g_HexMap.m_width + g_HexMap.m_height - 96 < g_HexMap.mRingDistance) g_HexMap.mRingDistance = 0;
    while (t->mPlaced == 0) {
        ++t->mTries;
        // The count goes up before this test, so a helper that sets it to the limit ends the
        // search here. The caller must pass a record with mPlaced at 0, or no search is made.
        if (t->mTries >= kStartMarkerTries) return 0;
        if (IsTenthFloor()) {
            MarkerInSpecialRoom(t);
        } else if (IsFifthFloor()) {
            MarkerOnFifthFloor(t);
        } else {
            MarkerElsewhere(t);
        }
    }
    return 1;
}

int32_t gPlaceFloorExtraGimmick(stcFloorPlaceTry* t) {
    if (gCheckGameFlag(3430) != 0) {
        int32_t dockX = 0, dockZ = 0;
        if (gFloorShipDockCell(0, &dockX, &dockZ) != 0) {
            for (int32_t& r : g_HexMap.mReached) r = 0;
            g_HexMap.mMinReachDistance = 5;
            stcReachWork work;
            gCellDistanceReach(&work, dockX, dockZ, g_HexMap.m_width / 2, g_HexMap.m_height / 2, 36.0f, 0);
            // An unreached map centre rejects the floor only while the placement counter is below
            // 35; from 35 on it is accepted anyway. Without a dock cell the test is skipped.
            if (g_HexMap.mReached[0] != 1 && g_HexMap.mPlacementCounter < 35) return 0;
        }
        g_MapGimmicks.mKind11.mPresent = 0;
        g_MapGimmicks.mKind11.mX = g_MapGimmicks.mKind11.mZ = -1.0f;
        g_MapGimmicks.mResetKind11();
        // On this path the request slots are not looked at and the ring distance is left as it
        // was.
        return 1;
    }
    int32_t placed = 0;
    for (int32_t j = 0; j < 4; ++j) {
        if (g_MapGimmicks.mFloorRequests[j] == 0) continue;
        t->mTries = 0;
        t->mPlaced = 0;
        bool ok = false;
        if (IsTenthFloor()) {
            ok = SlotOnTenthFloor(t, j);
        } else if (IsFifthFloor()) {
            ok = SlotOnFifthFloor(t, j, placed);
        } else {
            ok = SlotElsewhere(t, j);
        }
        // One failed request fails the whole step. Gimmicks already placed stay, and the ring
        // distance is not cleared.
        if (!ok) return 0;
        ++placed;
    }
    g_HexMap.mRingDistance = 0;
    return 1;
}

int32_t gPlaceFloorOptionalObject(stcFloorPlaceTry* t) {
    const int32_t counter = MarkerCounter();
    bool wanted = false;
    if (gCheckGameFlag(3434) != 0 && gCheckGameFlag(3433) == 0) {
        wanted = gModeStageCounter() == 7 && counter % 10 != 9;
        // The counter restarts as soon as the object is wanted, even if no cell is found for it
        // below.
        if (wanted) gModeStageCounter() = 0;
    } else if (gCheckGameFlag(3433) == 0 && gCheckGameFlag(3434) == 0) {
        const int32_t since = gFloorsSinceKind12();
        // More than 3 floors since the last one makes it certain, 2 or 3 leave it to a roll, and
        // fewer rule it out. A marker value of 10 gives a 30 percent chance.
        wanted = gCheckGameFlag(3430) == 0 && counter % 10 != 9 && g_RandomFloorInfo.mFloorEvent[2] == 0 &&
                 (since > 3 || (since >= 2 && gRand(100) < g_RandomFloorInfo.mMarkerValue + 20));
    }
    if (!wanted) {
        g_MapGimmicks.mKind12.mPresent = 0;
        g_MapGimmicks.mResetKind12();
        return 0;
    }
    for (int32_t draws = 0; draws < kKind12Draws; ++draws) {
        // Draws over the whole map except its last column and row, not just the inner area.
        const int32_t x = gRand(g_HexMap.m_width - 1), z = gRand(g_HexMap.m_height - 1);
        if (!FreeCell(x, z) || g_MapGimmicks.mPlaceKind12(12 * x, 12 * z) != 1) continue;
        t->mPlacedX = 12 * x, t->mPlacedZ = 12 * z, t->mPlaced = 1;
        // Reset only on success, so after a failed search the count still stands for a later
        // floor.
        gFloorsSinceKind12() = 0;
        return 1;
    }
    // Tells a wanted object that found no cell apart from 0, where none was wanted.
    return -1;
}
