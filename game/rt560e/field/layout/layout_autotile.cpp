/*
 * Sorts the seat table into per-cell grids and picks for each layout cell the tile variant that
 * fits its neighbours. gBuildLayoutFloorGrids has to run first, because the variants read the
 * floor grid it fills; gRebuildLayoutVariants then asks gLayoutAutotileVariant for every cell.
 * That method turns the eight neighbours into a bit mask, which gLayoutVariantOfMask maps to a
 * variant. Seats are looked up live through gFindSeatAt, so the variants need a rebuild after
 * seats or groups change.
 */
#include "game/rt560e/field/layout/layout_autotile.h"

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"

namespace {

constexpr uint16_t kFloorTileRowId = 1000;

bool OnLayoutGrid(int32_t x, int32_t y) { return x >= 0 && x < kLayoutGridSize && y >= 0 && y < kLayoutGridSize; }

// A neighbour belongs to the centre's region (the rule of the overlay's
// borders): see gLayoutAutotileVariant.
bool SameRegion(const stcLayoutFloorGrids& grids, const stcPlacedSeat* centre, int32_t x, int32_t y) {
    if (!OnLayoutGrid(x, y)) return false;
    // A centre without a seat compares as flag94 of 1, so it joins with seats that carry that
    // value.
    const uint8_t blocked = centre == nullptr ? 1 : centre->flag94;
    const stcPlacedSeat* other = gFindSeatAt(x, y);
    const bool openCentre = centre == nullptr || centre->flag94 != 0;
    if (other != nullptr) {
        // Between seats the flags must match first; two seats with flag94 of 0 must also share a
        // group.
        return other->flag94 == blocked &&
               (openCentre || gSeatsShareGroup(&g_GameWork.baseLayout, centre, other));
    }
    // A neighbour without a seat joins only through its floor tile, and never to a centre seat
    // whose flag94 is 0.
    return grids.floor[x * kLayoutGridSize + y] == 0 && openCentre;
}

}  // namespace

void gBuildLayoutFloorGrids(stcLayoutFloorGrids* grids) {
    std::memset(grids->variant, 255, sizeof grids->variant);
    std::memset(grids->floor, 255, sizeof grids->floor);
    for (int16_t& seat : grids->seat) seat = -1;
    const uint32_t rows = g_SeatDat.mRows == nullptr ? 0u : g_SeatDat.mCount;
    for (uint32_t i = 0; i < rows; ++i) {
        const uint8_t* row = g_SeatDat.mRows[i].mBytes;
        const int32_t cell = gGetSeatRowPackedPosition(row);
        const int32_t x = gLayoutCellX(cell);
        const int32_t y = gLayoutCellY(cell);
        // Rows whose map cell lies off the layout grid have no cell to mark.
        if (!OnLayoutGrid(x, y)) continue;
        if (Zant::Core::ReadU16(row) < kFloorTileRowId) {
            // When several rows share a cell, the last one in table order stays.
            grids->seat[x * kLayoutGridSize + y] = static_cast<int16_t>(i);
        } else {
            grids->floor[x * kLayoutGridSize + y] = 0;
        }
    }
}

int32_t gLayoutVariantOfMask(uint32_t mask) {
    const bool py = (mask & 1u) != 0, ny = (mask & 2u) != 0, nx = (mask & 4u) != 0, px = (mask & 8u) != 0;
    const bool a = (mask & 16u) != 0;   // (-x, +y)
    const bool b = (mask & 32u) != 0;   // (+x, +y)
    const bool c = (mask & 64u) != 0;   // (-x, -y)
    const bool d = (mask & 128u) != 0;  // (+x, -y)
    const int32_t edges = (py ? 1 : 0) | (ny ? 2 : 0) | (nx ? 4 : 0) | (px ? 8 : 0);
    switch (edges) {
    case 0: return 11;
    case 1: return 6;
    case 2: return 4;
    case 4: return 3;
    case 8: return 5;
    case 1 | 2: return 13;
    case 4 | 8: return 12;
    // A corner counts only when both edges beside it are set. Mask 21 (+y, -x and their corner)
    // gives 16, mask 5 without the corner gives 40, and mask 17 ignores its corner and gives 6.
    case 1 | 4: return a ? 16 : 40;
    case 2 | 4: return c ? 18 : 41;
    case 1 | 8: return b ? 0 : 32;
    case 2 | 8: return d ? 2 : 33;
    case 1 | 2 | 4: return a && c ? 17 : a ? 45 : c ? 43 : 47;
    case 1 | 2 | 8: return b && d ? 1 : b ? 34 : d ? 36 : 38;
    case 1 | 4 | 8: return a && b ? 8 : a ? 42 : b ? 44 : 46;
    case 2 | 4 | 8: return c && d ? 10 : c ? 37 : d ? 35 : 39;
    default: break;
    }
    // All four edges: by the corners a, b, c, d as bits 3, 2, 1, 0.
    static constexpr uint8_t kAllEdges[16] = {14, 15, 23, 28, 7, 27, 25, 20, 31, 26, 29, 22, 30, 19, 21, 9};
    // Corners a and d alone give index 8 + 1 = 9, so variant 26; all four give index 15, variant
    // 9.
    return kAllEdges[(a ? 8 : 0) | (b ? 4 : 0) | (c ? 2 : 0) | (d ? 1 : 0)];
}

int32_t gLayoutAutotileVariant(const stcLayoutFloorGrids* grids, int32_t x, int32_t y) {
    const stcPlacedSeat* centre = gFindSeatAt(x, y);
    if (centre == nullptr && (!OnLayoutGrid(x, y) || grids->floor[x * kLayoutGridSize + y] != 0)) return -1;
    // The order is the bit order gLayoutVariantOfMask decodes; the two must change together.
    static constexpr int32_t kNeighbours[8][2] = {{0, 1},  {0, -1}, {-1, 0}, {1, 0},
                                                  {-1, 1}, {1, 1},  {-1, -1}, {1, -1}};
    uint32_t mask = 0;
    for (int32_t bit = 0; bit < 8; ++bit) {
        if (SameRegion(*grids, centre, x + kNeighbours[bit][0], y + kNeighbours[bit][1])) mask |= 1u << bit;
    }
    return gLayoutVariantOfMask(mask);
}

void gRebuildLayoutVariants(stcLayoutFloorGrids* grids) {
    for (int32_t x = 0; x < kLayoutGridSize; ++x) {
        for (int32_t y = 0; y < kLayoutGridSize; ++y) {
            const int32_t variant = gLayoutAutotileVariant(grids, x, y);
            // An empty cell thus looks the same in this grid as one enclosed on all eight sides;
            // only the seats and the floor grid tell them apart.
            grids->variant[x * kLayoutGridSize + y] = static_cast<uint8_t>(variant < 0 ? 9 : variant);
        }
    }
}

// The low byte is 0 in every case, so an alpha can be or-ed in without masking. Ids not listed, 0
// and negatives included, take the default.
uint32_t gLayoutGroupColour(int32_t groupId) {
    switch (groupId) {
    case 1: return 0;
    case 2:
    case 19: return 0x0000FF00u;
    case 3:
    case 21: return 0x00FF0000u;
    case 4:
    case 23: return 0xFF000000u;
    case 5:
    case 24: return 0x00FFFF00u;
    case 6:
    case 25: return 0xFFFF0000u;
    case 7:
    case 26: return 0x307F6000u;
    case 8:
    case 27: return 0x7F603000u;
    case 11:
    case 28: return 0xFF00FF00u;
    case 14:
    case 29: return 0x00000000u;
    case 15:
    case 30: return 0x40407F00u;
    case 17:
    case 31: return 0xFFFFFF00u;
    default: return 0x7F000000u;
    }
}
