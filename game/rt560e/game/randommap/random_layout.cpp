/*
 * Fills a hex map with randomly drawn parts and answers how many were placed, or 0 when the floor
 * has to be given up. gBuildRandomLayout clears the map, chooses a mode from the game flags, the
 * level and the map kind, and draws a route record which that mode accepts. Its main loop then
 * hands slot after slot to Attempt, which takes a part from PickPart, a place and a base height by
 * mode. The Layout struct carries the state between these steps. Meshes, textures and item symbols
 * come last because they depend on the parts that stand.
 */
#include "game/rt560e/game/randommap/random_layout.h"

#include <cstring>
#include <initializer_list>

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/gamefuncs/reserved_areas.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/mapedit/map_edit.h"
#include "game/rt560e/game/hexmap/dimensionmap.h"
#include "game/rt560e/game/hexmap/eventarea.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/hexmap/map_parts.h"
#include "game/rt560e/game/hexmap/part_stamp.h"
#include "game/rt560e/game/randommap/item_symbols.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/wrap/tisk/other/tov3dmanager.h"

// Drawn when the first part of a mode-2 floor is chosen; the second part's type and the four
// corner places are derived from it, so it must not change in between.
int32_t g_LayoutRoomType = 100;
// Redrawn only in mode 1. Other modes keep the earlier value, which still goes into
// mLayoutChoiceA.
int32_t g_LayoutPatternVariant = 0;
int32_t g_LayoutSelector = 0;
// -1 matches no selector, so the first draw is unrestricted; after that the same selector is never
// drawn twice running.
int32_t g_LayoutPreviousSelector = -1;
void (*g_LayoutCursorHook)(float x, float z) = nullptr;

namespace {

constexpr int32_t kFlagItemWorld = 3430;
constexpr int32_t kFlagSpecialDungeon = 3433;
constexpr int32_t kFlagModePoints = 3434;
constexpr int32_t kFlagRankedParts = 3435;
constexpr int32_t kFlagEncounter = 3437;
constexpr int32_t kFlagRing = 3413;
// Size of the id and mesh arrays; both placing loops stop at this count.
constexpr int32_t kMaxParts = 90;
constexpr int32_t kAttempts = 12;
constexpr int32_t kRingAttempts = 64;
// Mode 7 ends its main stage at slot 4, so the ring stage runs from slot 5 up to this one.
constexpr int32_t kRingLastSlot = 23;
// Bounds the redraw loops, so that a column holding nothing but refused parts cannot hang the
// build.
constexpr int32_t kRedraws = 4096;
constexpr int32_t kPartMeshSourceRow = 10;
// Cells kept as a border on each side; the 48 in the size sums is this border twice.
constexpr int32_t kLayoutInner = 24;

bool Flag(int32_t n) { return gCheckGameFlag(n) != 0; }

int32_t TypeOfId(int32_t id) { return gPartRowType(gFindPartRow(id)); }

// Types that must keep rotation 0: 1 to 4, and the pairs 100/101, 200/201 up to 600/601. For
// example 301 stays unturned, while 302 may be turned.
bool UnturnedType(int32_t t) {
    return (t >= 1 && t <= 4) || (t >= 100 && t <= 601 && (t % 100 == 0 || t % 100 == 1) && t / 100 <= 6);
}

// Answers the part id of the first matching row, not the row index. The -1 for a missing type
// becomes part 1 at the end of PickPart.
int32_t FirstRowOfType(int32_t type) {
    for (int32_t i = 0; i < gPartRowCount(); ++i)
        if (gPartRowType(i) == type) return gPartRowId(i);
    return -1;
}

// Corner offsets of the mode-2 rooms for slots 2..5.
void RoomCorner(int32_t roomType, int32_t k, int32_t* dx, int32_t* dz) {
    // Bit 1 of k selects the far x and bit 0 the far z; a clear bit gives -1, one cell before the
    // border's end. Room type 200 with k = 2 gives (18, -1).
    static constexpr int32_t kFar[3][2] = {{18, 18}, {18, 16}, {20, 20}};
    const int32_t r = roomType == 200 ? 1 : roomType == 300 ? 2 : 0;
    *dx = (k & 2) != 0 ? kFar[r][0] : -1;
    *dz = (k & 1) != 0 ? kFar[r][1] : -1;
}

// Working state of one build. placed counts the parts on the map and indexes ids, while
// stagePlaced counts only those of the main stage and selects the special parts of modes 2 and 7.
// Neither moves when an attempt fails, so both can lag behind the slot number.
struct Layout {
    clsHexMap* map;
    int32_t mode = 0;
    int32_t level = 0;
    int32_t kind = 0;
    // Raw bytes of the drawn route record. It must be set before the first Attempt, since PickPart
    // reads it without a null test.
    const uint8_t* route = nullptr;
    int32_t category = 0;
    // Last slot of the main stage, inclusive; -1 means that no slot runs.
    int32_t limit = 0;
    int32_t placed = 0;
    int32_t stagePlaced = 0;
    // Part row indexes, not part ids, with -1 in the unused entries.
    int16_t ids[kMaxParts];
    bool sink = false;
    // Height drawn for the first mode-2 part and reused for the second, so that both get the same
    // base.
    int32_t roomH = 0;
    // Extents of mode 7's first part, from which the places of the next four are measured.
    int32_t pw0 = 0, pd0 = 0;
    int32_t walkX = 34, walkZ = 32;
    int32_t spiralDir = 0, spiralRun = 1, spiralCount = 0, spiralTurns = 0;
    uint8_t symbols[kHexMapGridSize];

    int32_t width() const { return map->m_width; }
    int32_t height() const { return map->m_height; }
    // Tells whether slot i is one of the last slots, which go to the rim of the finished ground.
    // With limit 87, categories 1 and 2 use slot 87 and category 3 uses slots 86 and 87; category
    // 0 has none.
    bool edgeSlot(int32_t i) const {
        if (mode != 0 && mode != 1) return false;
        return ((category == 1 || category == 2) && i == limit) || (category == 3 && i >= limit - 1);
    }
    // Samples the middle of a 12-unit cell. The cast drops the fraction, so -11.9 becomes -11 and
    // is not open, while -12.5 becomes -12 and is.
    bool openAt(int32_t cx, int32_t cz) const {
        return static_cast<int32_t>(map->mGetHeightAt(12.0f * cx + 6.0f, 12.0f * cz + 6.0f)) <= -12;
    }
};

// Chooses the part id for a slot. Modes 2, 5 and 7 go by the number of parts already placed rather
// than by i, so a special part that fails in one slot is tried again in the next.
int32_t PickPart(Layout& b, int32_t i, int32_t attempt) {
    // The column is a little-endian 16-bit value, taken only when its low byte is below 20;
    // otherwise column 0 is used. Bytes 5 and 1 give 5 + 256 = 261.
    const int32_t column = b.route[0] < 20 ? static_cast<int16_t>(b.route[0] | b.route[1] << 8) : 0;
    int32_t id = -1;
    switch (b.mode) {
        case 0:
        case 9:
            if (b.mode == 0 && b.edgeSlot(i)) return 1;
            for (int32_t r = 0; r < kRedraws; ++r) {
                id = gPickWeightedPart(column);
                // From the third attempt on, type 8 and these ids are refused, so a slot that has
                // failed twice moves on to other parts. If every redraw is refused, part 1 is
                // used.
                const bool late = attempt >= 2 && (TypeOfId(id) == 8 || id == 1 || id == 1053 || id == 1054 || id == 1055);
                if (!late) break;
                id = -1;
            }
            break;
        case 1:
            id = gRand(100) < 20 ? 1 : 9;
            // The percentage is drawn even for an edge slot, which then overrides it.
            if (b.edgeSlot(i)) id = 1;
            break;
        case 2:
            if (b.stagePlaced == 0) {
                static constexpr int32_t kRooms[5] = {100, 200, 300, 500, 400};
                if (b.level >= 90) {
                    g_LayoutRoomType = 600;
                } else {
                    // A larger n only opens more of the list: up to level 29 types 100 and 200, up
                    // to 59 also 300 and 500, and up to 89 also 400.
                    const int32_t n = b.level <= 29 ? 2 : b.level <= 59 ? 4 : 5;
                    g_LayoutRoomType = kRooms[gRand(n)];
                }
                id = b.map->mPickPartOfType(static_cast<uint16_t>(g_LayoutRoomType));
                // The start marker's placement looks for its cell in this room.
                g_RandomFloorInfo.mLayoutPartId = static_cast<int16_t>(id);
            } else if (b.stagePlaced == 1) {
                // The second part is the partner type of the room, for example 301 for room 300.
                id = b.map->mPickPartOfType(static_cast<uint16_t>(g_LayoutRoomType + 1));
            } else if (b.stagePlaced <= 5) {
                id = 1;
            } else {
                id = b.map->mPickPartOfType(9);
            }
            break;
        case 3:
        case 4:
            if (b.sink) return 1;
            for (int32_t r = 0; r < kRedraws; ++r) {
                id = gPickWeightedPart(column);
                const int32_t t = TypeOfId(id);
                if (Flag(kFlagRankedParts) && (t == 7 || t == 8)) break;
                // Types 1 to 4 are drawn again here, since they are not wanted as ordinary ground
                // in these modes.
                if (t >= 1 && t <= 4) {
                    id = -1;
                    continue;
                }
                break;
            }
            return id;
        case 5:
            if (b.placed == 0) {
                id = FirstRowOfType(6);
                break;
            }
            for (int32_t r = 0; r < kRedraws; ++r) {
                id = gPickWeightedPart(column);
                const int32_t t = TypeOfId(id);
                if (t < 1 || t > 4) break;
                id = -1;
            }
            break;
        case 7: id = b.placed == 0 ? FirstRowOfType(5) : 16; break;
        default: id = 1; break;
    }
    // Catches a missing type as well as exhausted redraws.
    return id <= 0 ? 1 : id;
}

// The sinking-terrain walker's step for slot i.
void WalkStep(Layout& b, int32_t i) {
    // Slot 0 sets the start cell and takes no step, so its retries all use the same place.
    if (i == 0) {
        b.walkX = 34;
        b.walkZ = 32;
        return;
    }
    auto dz = [&](int32_t d) { b.walkZ += d; };
    auto dx = [&](int32_t d) { b.walkX += d; };
    switch (g_LayoutSelector) {
        case 0:
        // Square spiral with runs of 1, 1, 2, 2, 3, 3 cells, the run growing at every second turn.
        // From (34,32) it goes to (34,31), (33,31), (33,32), (33,33). Unless a place is refused,
        // slots 0 to 8 fill a 3 by 3 square and slots 0 to 24 a 5 by 5 one.
        case 1: {
            static constexpr int32_t kStep[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
            dx(kStep[b.spiralDir][0]);
            dz(kStep[b.spiralDir][1]);
            if (++b.spiralCount == b.spiralRun) {
                b.spiralCount = 0;
                b.spiralDir = (b.spiralDir + 1) % 4;
                if (++b.spiralTurns % 2 == 0) ++b.spiralRun;
            }
            break;
        }
        // A snake of three columns of 15 cells, x 34 to 36 and z 32 to 46. Slots 15 and 30 step
        // sideways, and after slot 44 the walker stands still.
        case 2:
            if (i <= 14) dz(1);
            else if (i == 15) dx(1);
            else if (i <= 29) dz(-1);
            else if (i == 30) dx(1);
            else if (i <= 44) dz(1);
            break;
        // Three columns of 12 cells, then a jump to (37,32) at slot 36 for an arm three cells
        // wide. In the arm each group of three slots takes one x step and two z steps, whose
        // direction alternates.
        case 3:
            if (i <= 11) dz(1);
            else if (i == 12 || i == 24) dx(1);
            else if (i <= 23) dz(-1);
            else if (i <= 35) dz(1);
            else if (i == 36) b.walkX = 37, b.walkZ = 32;
            else if (i <= 38) dz(1);
            else if (i <= 50) {
                const int32_t k = (i - 39) % 3, run = (i - 39) / 3;
                if (k == 0) dx(1);
                else dz(run % 2 == 0 ? -1 : 1);
            }
            break;
        // Three columns of 9 cells, then a jump to (30,41) at slot 27 for a bar three cells wide
        // across their end, walked in the same groups of three up to x 40.
        default:
            if (i <= 8) dz(1);
            else if (i == 9 || i == 18) dx(1);
            else if (i <= 17) dz(-1);
            else if (i <= 26) dz(1);
            else if (i == 27) b.walkX = 30, b.walkZ = 41;
            else if (i <= 29) dz(1);
            else if (i <= 59) {
                const int32_t k = (i - 30) % 3, run = (i - 30) / 3;
                if (k == 0) dx(1);
                else dz(run % 2 == 0 ? -1 : 1);
            }
            break;
    }
}

// Rows x0..x1 holding an open cell, and the first and last columns.
bool OpenBounds(const Layout& b, int32_t* x0, int32_t* x1, int32_t* zFirst, int32_t* zLast) {
    *x0 = *x1 = *zFirst = *zLast = -1;
    // x rises through the scan, so the first hit is the lowest x and the latest hit the highest. z
    // starts again for each x and therefore needs real comparisons. With no open cell all four
    // stay -1.
    for (int32_t x = 0; x < b.width(); ++x)
        for (int32_t z = 0; z < b.height(); ++z)
            if (b.openAt(x, z)) {
                if (*x0 < 0) *x0 = x;
                *x1 = x;
                if (*zFirst < 0 || z < *zFirst) *zFirst = z;
                if (z > *zLast) *zLast = z;
            }
    return *x0 >= 0;
}

// One attempt at slot i; true when a part was placed.
bool Attempt(Layout& b, int32_t i, int32_t attempt) {
    clsHexMap* map = b.map;
    const int32_t id = PickPart(b, i, attempt);
    const int32_t pw = map->mGetPartExtentX(id), pd = map->mGetPartExtentZ(id);
    const int32_t w = b.width(), h = b.height();
    bool special = false;
    int32_t x = 0, z = 0;
    // Keeps the whole part inside the border. A part as large as the inner area is refused first,
    // because the random range would be empty. With w = 80 and pw = 9, x falls in 24 to 46 and the
    // part ends at 54 at most.
    auto randomPlace = [&]() {
        if (pw >= w - 48 || pd >= h - 48) return false;
        x = kLayoutInner + gRand(w - pw - 48);
        z = kLayoutInner + gRand(h - pd - 48);
        return true;
    };
    // Edge slots are the last of the stage, so the open cells measured here are those of the parts
    // already down. With no open ground there is no rim, and the attempt fails.
    if (b.edgeSlot(i)) {
        special = true;
        int32_t x0, x1, zFirst, zLast;
        if (!OpenBounds(b, &x0, &x1, &zFirst, &zLast)) return false;
        const bool nearSide = (b.category == 3 && i == b.limit - 1) || (b.category == 1 && i == b.limit);
        if (b.mode == 0) {
            x = x0 + gRand(x1 - x0 - 1);
            z = nearSide ? 23 : h - 25;
        } else if (b.category == 3 && i == b.limit - 1) {
            x = x0 + gRand(x1 - x0 - 1);
            z = zFirst - 1;
            // The part goes one cell before the first open column, so the cell next to it must be
            // open; otherwise a new x is tried.
            if (!b.openAt(x, zFirst)) return false;
        } else {
            const int32_t column = b.category == 1 ? zFirst : zLast;
            int32_t rows[16];
            int32_t n = 0;
            // Gathers the open cells along the outermost column, so that the part always touches
            // ground. The list stops at 16 entries, the size of the array.
            for (int32_t r = x0; r <= x1 && n < 16; ++r)
                if (b.openAt(r, column)) rows[n++] = r;
            if (n == 0) return false;
            x = rows[gRand(n)];
            z = b.category == 1 ? zFirst - 1 : zLast + 1;
        }
    } else if (b.mode == 1) {
        if (pw >= w - 48 || pd >= h - 48) return false;
        // Paths through a 5 by 5 grid of blocks, a block number being 5 * bz + bx; 17 is bx 2, bz
        // 3. The middle path has 11 blocks and the others 9, padded with zeros that the length
        // test keeps out of use.
        static constexpr int32_t kBlocks[3][11] = {{2, 7, 12, 17, 20, 21, 22, 23, 24},
                                                   {2, 7, 11, 12, 13, 16, 18, 20, 21, 23, 24},
                                                   {0, 5, 10, 11, 12, 13, 14, 19, 24}};
        const int32_t listLength = g_LayoutPatternVariant == 1 ? 11 : 9;
        const int32_t per = b.limit / listLength;
        // Slots are shared evenly along the path. With limit 89 and 9 blocks, each block gets 9
        // slots, and slots from 81 on run past the list and fall back to block 0.
        const int32_t entry = per > 0 ? i / per : listLength;
        const int32_t k = entry < listLength ? kBlocks[g_LayoutPatternVariant][entry] : 0;
        const int32_t bw = (w - 48 + 4) / 5, bd = (h - 48 + 4) / 5;
        const int32_t bx = k % 5, bz = k / 5;
        const int32_t rx = gRand(bw - pw), rz = gRand(bd - pd);
        int32_t jx = 0, jz = 0;
        // One time in four the place is shifted by up to two cells on each axis, in either
        // direction.
        if (gRand(100) < 25) {
            jx = gRand(2);
            jz = gRand(2);
            if (gRand(100) < 10) ++jx;
            if (gRand(100) < 10) ++jz;
            if (gRand(2) == 1) jx = -jx;
            if (gRand(2) == 1) jz = -jz;
        }
        // The last terms draw the blocks together: x moves by +2 in block column 0 down to -2 in
        // column 4, z by +1 down to -3.
        x = kLayoutInner + bw * bx + rx + jx + (2 - bx);
        z = kLayoutInner + bd * bz + rz + jz + (1 - bz);
    } else if (b.mode == 2 && b.stagePlaced <= 5) {
        if (b.stagePlaced <= 1) {
            x = z = 27;
            if (b.stagePlaced == 0) {
                // Middle cell of the room's first part; an extent of 12 gives 27 + 6 = 33.
                map->m_floorValues[1] = static_cast<int16_t>(27 + pw / 2);
                map->m_floorValues[2] = static_cast<int16_t>(27 + pd / 2);
            }
        } else {
            int32_t dx, dz;
            RoomCorner(g_LayoutRoomType, b.stagePlaced - 2, &dx, &dz);
            x = kLayoutInner + dx;
            z = kLayoutInner + dz;
            special = true;
        }
    } else if ((b.mode == 3 || b.mode == 4) && b.sink) {
        x = b.walkX;
        z = b.walkZ;
    } else if (b.mode == 7) {
        // The first part stands at (38,38) and the next four at its corners, their far sides moved
        // out by its extents. With extents of 7 the far corner part lands at (45,45).
        static constexpr int32_t kRing[5][2] = {{38, 38}, {35, 35}, {35, 38}, {38, 35}, {38, 38}};
        const int32_t s = b.stagePlaced < 5 ? b.stagePlaced : 4;
        x = kRing[s][0] + (s == 3 || s == 4 ? b.pw0 : 0);
        z = kRing[s][1] + (s == 2 || s == 4 ? b.pd0 : 0);
        special = s >= 1;
    } else if (!randomPlace()) {
        return false;
    }
    // Only the part's origin is tested. Special parts are exempt because they belong on or beyond
    // the rim, and the first mode-2 part and the remaining modes are not held to this rule.
    const bool innerRule = b.mode == 0 || b.mode == 1 || b.mode == 9 || (b.mode == 2 && b.stagePlaced >= 1);
    if (innerRule && !special &&
        (x < kLayoutInner || x >= w - kLayoutInner || z < kLayoutInner || z >= h - kLayoutInner))
        return false;
    // Base value.
    const int32_t hr = b.route[13];
    int32_t base;
    if (b.mode == 7) {
        base = b.stagePlaced == 0 ? -36 : -12;
    } else if (b.kind != 5) {
        if (Flag(kFlagItemWorld)) {
            // With hr = 24 this gives -12 down to -35.
            base = -gRand(hr) - 12;
        } else {
            int32_t hh = special ? -12 : -gRand(hr);
            if (b.mode == 2 && b.stagePlaced == 0) b.roomH = hh;
            if (b.mode == 2 && b.stagePlaced == 1) hh = b.roomH;
            // Replaces the -12 of special parts for the four corners, whose base is then -36.
            if (b.mode == 2 && b.stagePlaced >= 2 && b.stagePlaced <= 5) hh = -24;
            base = hh - 12;
        }
    } else {
        if (!b.sink) {
            base = -12 * (2 + gRand(2));
        } else {
            const int32_t r = b.level % 10;
            // The last digit of the level sets the height in steps of 12: level 14 gives -12,
            // level 17 gives -24.
            const int32_t u = r < 2 ? 0 : r < 5 ? -12 : r < 8 ? -24 : -36;
            if (g_LayoutSelector != 1) {
                base = u - 12;
            } else {
                // The limits 1, 9, 25 and 49 are the squares the spiral completes, so each ring
                // gets its own terrace, 12 above the ring inside it. At level 13 the rings lie at
                // -48, -36, -24, -12 and 0.
                base = i == 0 ? u - 36 : i < 9 ? u - 24 : i < 25 ? u - 12 : i < 49 ? u : u + 12;
            }
        }
        if (Flag(kFlagRankedParts)) base = -12 * (2 + gRand(hr + 1));
    }
    const int32_t rotation = UnturnedType(TypeOfId(id)) ? 0 : 90 * gRand(4);
    // A 0 means the part was refused; returning before the counters move lets the next attempt use
    // the same part index.
    if (gPlaceMapPart(map, b.placed, id, x, base, z, rotation, special ? 1 : 0) == 0) return false;
    if (b.mode == 7 && b.placed == 0) {
        b.pw0 = pw;
        b.pd0 = pd;
    }
    b.ids[b.placed] = static_cast<int16_t>(gFindPartRow(id));
    ++b.placed;
    ++b.stagePlaced;
    // Special parts are marked for the item symbols, and their cells get attribute 1, which
    // RingHasOpenCell and EventAreaOpens do not accept as open. The mark covers 3 by 3 cells in
    // mode 7 and a single cell elsewhere.
    if (special) {
        const int32_t n = b.mode == 7 ? 3 : 1;
        for (int32_t cx = x; cx < x + n; ++cx)
            for (int32_t cz = z; cz < z + n; ++cz) {
                if (cx < 0 || cz < 0 || cx >= w || cz >= h || !clsHexMap::mHoldsCell(cx, cz)) continue;
                b.symbols[clsHexMap::mCellIndex(cx, cz)] = 1;
                map->m_cellAttr[clsHexMap::mCellIndex(cx, cz)] = 1;
            }
    }
    return true;
}

// Walks the one-cell frame around the part's rectangle and looks for an open cell, so that a new
// part joins existing ground. Corners are left out because they touch the part only diagonally.
bool RingHasOpenCell(const clsHexMap& map, int32_t x, int32_t z, int32_t pw, int32_t pd) {
    for (int32_t cx = x - 1; cx <= x + pw; ++cx)
        for (int32_t cz = z - 1; cz <= z + pd; ++cz) {
            const bool edge = cx == x - 1 || cx == x + pw || cz == z - 1 || cz == z + pd;
            const bool corner = (cx == x - 1 || cx == x + pw) && (cz == z - 1 || cz == z + pd);
            if (!edge || corner || !clsHexMap::mHoldsCell(cx, cz) || cx < 0 || cz < 0) continue;
            const int32_t at = clsHexMap::mCellIndex(cx, cz);
            if (map.m_cellClosed[at] == 0 && map.m_cellAttr[at] == 0) return true;
        }
    return false;
}

// Adds parts around mode 7's centre, going round its four sides by slot. Each pass either raises i
// or, after 64 failed attempts, lowers last, so the loop always ends; a failed slot is tried again
// on the same side at the cost of one part.
void RingStage(Layout& b) {
    clsHexMap* map = b.map;
    int32_t last = kRingLastSlot;
    for (int32_t i = b.limit + 1; i <= last && b.placed < kMaxParts;) {
        const int32_t q = (i - 1) % 4;
        bool done = false;
        for (int32_t attempt = 0; attempt < kRingAttempts && !done; ++attempt) {
            const int32_t id = map->mPickPartOfType(9);
            int32_t dx, dz;
            switch (q) {
                // Slot 5 is the first to come here: x 45 to 51 and z 38 to 44.
                case 0: dx = 7 + gRand(7), dz = gRand(7); break;
                case 1: dx = -gRand(7), dz = gRand(7); break;
                case 2: dx = gRand(7), dz = 7 + gRand(7); break;
                default: dx = gRand(7), dz = -gRand(7); break;
            }
            const int32_t x = 38 + dx, z = 38 + dz;
            const int32_t base = -gRand(12) - 24;
            const int32_t pw = map->mGetPartExtentX(id), pd = map->mGetPartExtentZ(id);
            if (!RingHasOpenCell(*map, x, z, pw, pd)) continue;
            if (gPlaceMapPart(map, b.placed, id, x, base, z, 90 * gRand(4), 0) == 0) continue;
            b.ids[b.placed++] = static_cast<int16_t>(gFindPartRow(id));
            done = true;
        }
        if (done) {
            ++i;
        } else {
            --last;
        }
    }
}

// The same frame test as RingHasOpenCell, made around an event area: one open cell beside it, not
// at a corner, is enough. Cells beyond 78 are passed over.
bool EventAreaOpens(const clsHexMap& map, const stcEventArea& a) {
    for (int32_t cx = a.x - 1; cx <= a.x + a.width; ++cx)
        for (int32_t cz = a.z - 1; cz <= a.z + a.depth; ++cz) {
            const bool edge = cx == a.x - 1 || cx == a.x + a.width || cz == a.z - 1 || cz == a.z + a.depth;
            const bool corner = (cx == a.x - 1 || cx == a.x + a.width) && (cz == a.z - 1 || cz == a.z + a.depth);
            if (!edge || corner || cx > 78 || cz > 78 || !clsHexMap::mHoldsCell(cx, cz)) continue;
            const int32_t at = clsHexMap::mCellIndex(cx, cz);
            if (map.m_cellClosed[at] == 0 && map.m_cellAttr[at] == 0) return true;
        }
    return false;
}

// Each listed mode has its own byte in the record that admits it; modes 3, 4 and 7 take any
// record. In modes 0 and 1, event area mode 1 also asks for at least 7 in bytes 2 and 3.
bool RouteAccepts(const uint8_t* r, int32_t mode, const clsHexMap& map) {
    bool ok;
    switch (mode) {
        case 0: ok = r[6] != 0; break;
        case 1: ok = r[7] != 0; break;
        case 2: ok = r[8] != 0; break;
        case 5: ok = r[11] != 0; break;
        case 9: ok = r[12] != 0; break;
        default: return true;
    }
    if (ok && (mode == 0 || mode == 1) && map.m_eventAreaMode == 1) ok = r[2] >= 7 && r[3] >= 7;
    return ok;
}

// The route record: drawn by weight + 1 within the level's group until the
// mode accepts one; -1 when none of the group does.
int32_t PickRoute(int32_t level, int32_t mode, const clsHexMap& map) {
    // Levels 1 to 10 are group 0, 11 to 20 group 1, and levels past the table use the last group.
    int32_t group = (level - 1) / 10;
    if (group >= gRouteGroupCount()) group = gRouteGroupCount() - 1;
    if (group < 0) group = 0;
    const int32_t first = gRouteGroupFirst(group);
    const int32_t last = gRouteGroupCount() > 0 ? gRouteGroupLast(group) : gRouteRecordCount() - 1;
    int32_t total = 0;
    bool anyAccepts = false;
    for (int32_t k = first; k <= last; ++k)
        if (const uint8_t* r = gRouteRecord(k)) {
            // The added 1 lets a record of weight 0 be drawn too. Weights 0 and 2 give a total of
            // 4: pick 0 takes the first record, picks 1 to 3 the second.
            total += r[14] + 1;
            anyAccepts = anyAccepts || RouteAccepts(r, mode, map);
        }
    // Without this test the loop below would never end for a group in which no record fits.
    if (!anyAccepts) return -1;
    for (;;) {
        int32_t pick = gRand(total);
        for (int32_t k = first; k <= last; ++k) {
            const uint8_t* r = gRouteRecord(k);
            if (r == nullptr) continue;
            if (pick >= r[14] + 1) {
                pick -= r[14] + 1;
                continue;
            }
            // A refused record leads to a fresh draw over the whole group, so the accepted ones
            // keep their odds relative to each other.
            if (RouteAccepts(r, mode, map)) return k;
            break;
        }
    }
}

// The item symbols of modes 0, 1, 2 and 7, with the values of the floor
// item's kind byte and the floor's level value: the first value picks the
// symbol's terrain block (below the set's 64), the second its model.
void PlaceItemSymbols(const Layout& b) {
    if (b.mode != 0 && b.mode != 1 && b.mode != 2 && b.mode != 7) return;
    const int32_t levelValue =
        gPickByLevelColumn(&g_RandomFloorInfo, &g_ItemWorldInfo, g_RandomFloorInfo.mCurrentCell, 421);
    int32_t a = 0, v = 0;
    gLayoutSymbolValues(g_GameWork.g_ItemWorldItem.kind, levelValue, &a, &v);
    stcItemSymbolSet* first = &g_FloorModelLists[0];
    stcItemSymbolSet* second = &g_FloorModelLists[1];
    if (b.mode == 7) {
        // These fixed cells match the places of the four corner parts when the first part's
        // extents are 7.
        static constexpr int32_t kRingCells[4][2] = {{35, 35}, {35, 45}, {45, 35}, {45, 45}};
        for (const auto& c : kRingCells) gAddItemSymbolKind21(first, v, a, c[0], -24.0f, c[1], 1);
        return;
    }
    if (b.mode == 2) {
        // The same corners that slots 2 to 5 were placed on, with the height read from the
        // finished map.
        for (int32_t k = 0; k < 4; ++k) {
            int32_t dx, dz;
            RoomCorner(g_LayoutRoomType, k, &dx, &dz);
            const int32_t x = kLayoutInner + dx, z = kLayoutInner + dz;
            const float height = b.map->mGetHeightAt(12.0f * x + 6.0f, 12.0f * z + 6.0f);
            gAddItemSymbolKind22(second, v, a, x, height, z);
        }
        return;
    }
    // The grid is indexed as the map's cells, which start at -1.
    for (int32_t at = 0; at < kHexMapGridSize; ++at)
        if (b.symbols[at] != 0)
            gAddItemSymbolKind22(second, v, a, at / kHexMapCells - 1, -36.0f, at % kHexMapCells - 1);
}

// Each return after gSetFloorTemplateLevel has to pass through here, or the template level would
// stay set.
int32_t Finish(int32_t answer) {
    gRestoreFloorTemplateLevel();
    return answer;
}

}  // namespace

// Gives two numbers for a symbol from the item's kind and the level value; either pointer may be
// null. Key 4 with level value 0 has first 15, second 30 and raise 2, so the answers are 17 and
// 32. The first never exceeds 49.
void gLayoutSymbolValues(int32_t key, int32_t levelValue, int32_t* a, int32_t* b) {
    // Rows by key: 0 and 16-18, 20-31 (45, 90); 1 none; 2-8 rising by 5;
    // 9-15 and 19 (40, 80).
    int32_t first;
    if (key == 1) first = 0;
    else if (key >= 2 && key <= 8) first = 5 * (key - 1);
    else if ((key >= 9 && key <= 15) || key == 19) first = 40;
    else first = 45;
    int32_t second = key == 1 ? 0 : 2 * first;
    const int32_t raise = levelValue < -13 ? 0 : levelValue <= -6 ? 1 : levelValue <= 5 ? 2 : levelValue <= 13 ? 3 : 4;
    if (a != nullptr) *a = first + raise;
    if (b != nullptr) *b = second + raise;
}

// Builds the whole layout in map and answers the number of placed parts. On 0 the map has already
// been reset and may hold some parts, so it is not the map that was there before.
int32_t gBuildRandomLayout(clsHexMap* map) {
    if (map == nullptr) return 0;
    g_RandomFloorInfo.mLayoutPartId = 0;
    // 1. Preparation.
    gSetFloorTemplateLevel();
    const int32_t level = Flag(kFlagModePoints) ? g_FloorTemplateLevel : gGetRandomFloorLevel();
    map->mReset();
    // Cells begin closed and, further down, with attribute 1; the open-cell tests count a cell
    // only once both are 0.
    std::memset(map->m_cellClosed, 1, sizeof map->m_cellClosed);
    if (Flag(kFlagSpecialDungeon)) map->m_eventAreaFlag = gSurvivalLayoutChance(gSurvivalFloorsCleared()) ? 1 : 0;
    map->mResetPartSlots();
    // No ship model or part stands on a new layout.
    g_PirateShip.mModelCount = 0;
    g_PirateShip.mModelActive[0] = g_PirateShip.mModelActive[1] = 0;
    for (auto& side : g_PirateShip.mPartActive) {
        for (int32_t& active : side) active = 0;
    }
    for (clsDimensionMap& d : g_DimensionMaps) d.mInUse = 0;
    for (stcGimmickPos* g : {&g_MapGimmicks.mKind11, &g_MapGimmicks.mKind12, &g_MapGimmicks.mFloor[0],
                             &g_MapGimmicks.mFloor[1], &g_MapGimmicks.mFloor[2]}) {
        g->mX = g->mZ = 0.0f;
        g->mPresent = 0;
    }
    map->m_floorValues[1] = map->m_floorValues[2] = 0;
    map->m_width = map->m_height = kHexMapCells;
    g_BattleMapLoaded = 1;
    std::memset(map->m_cellAttr, 1, sizeof map->m_cellAttr);
    std::memset(map->m_cellFlags2, 1, sizeof map->m_cellFlags2);
    std::memset(map->m_cellZone, 255, sizeof map->m_cellZone);
    std::memset(map->m_eventAreas, 0, sizeof map->m_eventAreas);

    Layout b;
    b.map = map;
    b.level = level;
    b.kind = g_GameWork.g_MapType;
    std::memset(b.ids, 0xFF, sizeof b.ids);
    std::memset(b.symbols, 0, sizeof b.symbols);
    // 2. Mode.
    if (Flag(kFlagItemWorld)) b.mode = 5;
    else if (Flag(kFlagEncounter)) b.mode = 9;
    else if (level % 10 == 9) {
        b.mode = b.kind == 5 ? 4 : 2;
        // Turns the event areas off for these floors, so neither the roll below nor the later
        // opening test runs.
        map->m_eventAreaSwitch = 0;
    } else if (b.kind == 5) b.mode = 3;
    else if (Flag(kFlagRing)) b.mode = 7;
    else if (level % 10 == 4) b.mode = Flag(kFlagSpecialDungeon) ? 0 : 1;
    else b.mode = 0;
    b.sink = (b.mode == 3 || b.mode == 4) && gIsSinkTerrainMode();
    // 3. Route record.
    const int32_t route = PickRoute(level, b.mode, *map);
    // No record of the level's group suits the mode.
    if (route < 0) return Finish(0);
    b.route = gRouteRecord(route);
    // 4. Floor values.
    map->m_floorPartCount = gRand(b.route[16]) + b.route[15];
    gRollFloorSize(&map->m_width, b.mode, route);
    map->m_partMode = 1;
    map->m_partMeshCount = 89;
    // The last slot is included, so this allows 88, 5 or 90 slots.
    b.limit = b.mode == 0 ? 87 : b.mode == 7 ? 4 : 89;
    // Leaves the main stage without a single slot.
    if (Flag(kFlagEncounter) && g_PirateKindByte == 2) b.limit = -1;
    const bool eventTest = map->m_eventAreaSwitch != 0;
    if (eventTest) {
        const int32_t count = map->m_eventAreaCount < kEventAreaCapacity ? map->m_eventAreaCount : kEventAreaCapacity;
        for (int32_t k = 0; k < count; ++k)
            if (!gRollEventArea(k, b.mode, route)) return Finish(0);
    }
    if (b.mode == 1) g_LayoutPatternVariant = gRand(3);
    g_RandomFloorInfo.mLayoutChoiceA = static_cast<uint8_t>(g_LayoutPatternVariant);
    const int32_t c = gRand(100);
    // Odds of 50, 20, 20 and 10 percent; edgeSlot reads the result in modes 0 and 1.
    b.category = c < 50 ? 0 : c < 70 ? 1 : c < 90 ? 2 : 3;
    if (b.kind == 5) {
        int32_t s;
        // Redraws until the selector differs from the previous floor's.
        do {
            s = gRand(5);
        } while (s == g_LayoutPreviousSelector);
        g_LayoutSelector = g_LayoutPreviousSelector = s;
        g_RandomFloorInfo.mLayoutChoiceB = static_cast<uint8_t>(s);
        map->m_floorPartCount = s == 0 ? 7 : s == 1 ? 8 : 10;
    }
    for (stcItemSymbolSet& list : g_FloorModelLists) gReleaseItemSymbolModels(&list);
    // 5. Main stage.
    for (int32_t i = 0; i <= b.limit && b.placed < kMaxParts; ++i) {
        if (b.sink) {
            // Selector 0 uses slots 0 to 30 fully, drops about a third of 31 to 55 and ends there.
            // A dropped slot takes no step, so the spiral goes on without a gap.
            if (g_LayoutSelector == 0 && (i >= 56 || (i >= 31 && gRand(100) < 35))) continue;
        }
        if (b.sink && g_LayoutSelector == 1) {
            const int32_t r = b.level % 10;
            const int32_t u = r < 2 ? 0 : r < 5 ? -12 : r < 8 ? -24 : -36;
            // The same terrace sum as in Attempt, and the two must agree. Terraces above 0 are
            // dropped: on levels ending in 0 or 1 that is every slot from 49 on.
            const int32_t base = i == 0 ? u - 36 : i < 9 ? u - 24 : i < 25 ? u - 12 : i < 49 ? u : u + 12;
            if (base > 0 || i >= 81) continue;
        }
        for (int32_t attempt = 0; attempt < kAttempts; ++attempt) {
            // Steps once per attempt, not per slot, so a refused cell is left behind and the retry
            // uses the next one.
            if (b.sink) WalkStep(b, i);
            if (Attempt(b, i, attempt)) break;
        }
    }
    // 6.
    if (b.mode == 7) RingStage(b);
    // 7. Checks.
    if (Flag(kFlagItemWorld)) {
        const int32_t count = map->m_eventAreaCount < kEventAreaCapacity ? map->m_eventAreaCount : kEventAreaCapacity;
        for (int32_t k = 0; k < count; ++k)
            if (!gPlaceEventAreaAtEdge(k)) return Finish(0);
    }
    // Special dungeon floors outside mode 5 are tested only when m_eventAreaFlag was set during
    // the preparation.
    if (eventTest && (b.mode == 5 || !Flag(kFlagSpecialDungeon) || map->m_eventAreaFlag != 0)) {
        const int32_t count = map->m_eventAreaCount < kEventAreaCapacity ? map->m_eventAreaCount : kEventAreaCapacity;
        for (int32_t k = 0; k < count; ++k)
            if (!EventAreaOpens(*map, map->m_eventAreas[k])) return Finish(0);
    }
    // 8. Finishing: one mesh per placed part from the part meshes' row.
    map->m_partMeshCount = b.placed;
    int32_t meshes[kMaxParts];
    for (int32_t k = 0; k < b.placed; ++k) {
        map->m_meshIds[k] = b.ids[k];
        meshes[k] = b.ids[k];
    }
    // The row gets just the placed parts' meshes, in placing order, so mesh k belongs to part k.
    if (g_Tov3DManager != nullptr && b.placed > 0) {
        g_Tov3DManager->mBuildSubsetRow(kPartMeshSourceRow, kHexMapPartMeshRow, b.placed, meshes, 0);
        g_Tov3DManager->mBuildVertices(kHexMapPartMeshRow);
    }
    map->mPlacePartMeshes();
    static constexpr int32_t kSets[9] = {13, 15, 16, 17, 18, 24, 25, 27, 28};
    int32_t set;
    // -1 lets each part choose its own texture entry; the sinking modes set one entry for the
    // whole floor.
    int32_t fixedEntry = -1;
    switch (b.mode) {
        case 2: {
            static constexpr int32_t kRoomSets[4] = {19, 20, 22, 23};
            set = kRoomSets[gRand(4)];
            break;
        }
        case 3: {
            static constexpr int32_t kSinkSets[3] = {21, 26, 14};
            set = kSinkSets[gRand(3)];
            fixedEntry = 2 * gRand(2);
            break;
        }
        case 4:
            set = 6;
            fixedEntry = 2;
            break;
        default: set = kSets[gRand(9)]; break;
    }
    map->m_partTextureRow = static_cast<int16_t>(set);
    for (int32_t k = 0; k < b.placed; ++k) {
        int32_t entry;
        // Entries are always 0 or 2. In mode 2 the two room parts get different ones, and in mode
        // 7 parts 1 to 4 stand out from the rest.
        if (fixedEntry >= 0) entry = fixedEntry;
        else if (b.mode == 2) entry = k == 0 ? 0 : k == 1 ? 2 : 2 * gRand(2);
        else if (b.mode == 7) entry = k >= 1 && k <= 4 ? 2 : 0;
        else entry = 2 * gRand(2);
        map->m_partMeshes[k].mTextures = &map->m_partTextures[set][entry];
        gMarkFloorThemeSeen(set, entry);
    }
    if (b.mode == 7) {
        map->m_partSetNumber = set;
        // Attributes and corner heights are stored back to back, so m_savedTerrain must hold both,
        // and a reader must use the same offset.
        std::memcpy(map->m_savedTerrain, map->m_cellAttr, sizeof map->m_cellAttr);
        std::memcpy(map->m_savedTerrain + sizeof map->m_cellAttr, map->m_cornerHeights, sizeof map->m_cornerHeights);
        // 456 is 38 cells of 12 units, the origin of the first part; the 492 below is cell 41,
        // three cells further in.
        if (g_LayoutCursorHook != nullptr) g_LayoutCursorHook(456.0f, 456.0f);
        g_MapGimmicks.mStart.mX = g_MapGimmicks.mStart.mZ = 492.0f;
    }
    if (b.mode == 4) {
        float fx = 0.0f, fz = 0.0f;
        // Mode 4 has no room part to give these two values, so a free cell is picked now that the
        // ground is complete.
        map->mPickRandomFreeCell(&fx, &fz, 1, 0);
        map->m_floorValues[1] = static_cast<int16_t>(fx);
        map->m_floorValues[2] = static_cast<int16_t>(fz);
    }
    // Has to follow the placing, since mode 2 reads the ground height under its symbols.
    PlaceItemSymbols(b);
    for (clsDimensionMap& d : g_DimensionMaps) d.mMesh.mSetCount(0);
    // 9. The placed event areas are the floor's reserved rectangles, which
    // its set-up raises.
    if (map == &g_HexMap) gTakeEventAreasAsReservedRects();
    return Finish(map->m_partMeshCount);
}
