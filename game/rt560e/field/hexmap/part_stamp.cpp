// Map part stamping and the small cell edits beside it.

#include "game/rt560e/field/hexmap/part_stamp.h"

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_parts.h"

namespace {

constexpr int32_t kFlagSpecialDungeon = 3433;
constexpr int32_t kInnerBorder = 24;

// The slot 0 values kept for slot 1 on special floors.
int32_t g_KeptPartX = 0;
int32_t g_KeptPartZ = 0;
// A slot 1 placement on such a floor reads what the last slot 0 placement there left in these
// values, so slot 0 has to be placed first; until then they are 0.
int32_t g_KeptPartBase = 0;

// Corner order written from the source corners, by rotation.
constexpr int32_t kCornerOrder[4][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}, {3, 2, 1, 0}, {1, 3, 0, 2}};

}  // namespace

// For these types gPlaceMapPart drops only its test against placed parts; event areas and map
// bounds hold for them as for other types.
bool gIsOverlapPartType(int32_t type) {
    switch (type) {
        case 2:
        case 4:
        case 101:
        case 201:
        case 301:
        case 401:
        case 501:
        case 601: return true;
        default: return false;
    }
}

// ---- event areas --------------------------------------------------------------------

int32_t clsHexMap::mOverlapsEventArea(int32_t x, int32_t z, int32_t width, int32_t depth, int32_t skip) const {
    // On a special floor with m_eventAreaFlag at 0 the areas grow by one cell on each side: an
    // area at x 10 with width 5 then blocks x 9 to 15 instead of 10 to 14.
    const int32_t m = gCheckGameFlag(kFlagSpecialDungeon) != 0 && m_eventAreaFlag == 0 ? 1 : 0;
    for (int32_t i = 0; i < kEventAreaCapacity; ++i) {
        const stcEventArea& a = m_eventAreas[i];
        // The loop walks the full capacity and not the count, so an entry at (0, 0) has to pass as
        // unused. skip leaves out one entry by its index; -1 leaves out none.
        if (i == skip || (a.x == 0 && a.z == 0)) continue;
        if (a.x - m < x + width && x < a.x + a.width + m && a.z - m < z + depth && z < a.z + a.depth + m) return 1;
    }
    return 0;
}

int32_t clsHexMap::mIsCellInEventArea(int32_t cx, int32_t cz) const {
    // Unused entries need no test of their own as long as their width or depth is 0, because the
    // end is exclusive.
    for (const stcEventArea& a : m_eventAreas)
        if (a.x <= cx && cx < a.x + a.width && a.z <= cz && cz < a.z + a.depth) return 1;
    return 0;
}

// ---- cell edits -----------------------------------------------------------------------

void clsHexMap::mResetPartSlots() {
    // A record of -1 marks the slot as free, which gPlaceMapPart skips in its overlap test; the
    // other fields keep their old values.
    for (stcMapPartSlot& slot : m_partSlots) slot.record = -1;
}

void clsHexMap::mRaiseCellCorners(int32_t cx, int32_t cz, float delta) {
    if (!mHoldsCell(cx, cz)) return;
    stcHexVertex& v = m_cornerHeights[mCellIndex(cx, cz)];
    for (float& h : v.h) {
        const float sum = h + delta;
        // Each corner is judged alone and keeps its old height when the sum would pass -1: -3 with
        // a delta of 1 becomes -2, with 2.5 it stays -3. m_builtCornerHeights is not touched, so
        // the next mBuildTerrainMesh undoes the change.
        if (sum <= -1.0f) h = sum;
    }
}

bool clsHexMap::mIsAreaTaken(int32_t x, int32_t z, int32_t width, int32_t depth) const {
    if (mOverlapsEventArea(x, z, width, depth, -1) != 0) return true;
    for (int32_t cx = x; cx < x + width; ++cx) {
        for (int32_t cz = z; cz < z + depth; ++cz) {
            // Cells off the map are passed over, not counted as taken, so a caller that needs the
            // area inside the map has to check the bounds itself.
            if (cx < 0 || cz < 0 || cx >= m_width || cz >= m_height || cx >= kHexMapMaxCells || cz >= kHexMapMaxCells)
                continue;
            // Attribute 0 is what makes the area taken here; it passes only while its cells on the
            // map are non-zero.
            if (m_cellAttr[mCellIndex(cx, cz)] == 0) return true;
        }
    }
    return false;
}

// ---- the stamp ------------------------------------------------------------------------

void gStampPartCells(clsHexMap* map, const uint8_t* record, int32_t x, int32_t base, int32_t z, int32_t turn,
                     bool clearBlocked) {
    if (map == nullptr || record == nullptr || turn < 0 || turn > 3) return;
    const int32_t pw = static_cast<int16_t>(Zant::Core::ReadU16(record + 8));
    const int32_t pd = static_cast<int16_t>(Zant::Core::ReadU16(record + 10));
    const uint8_t* corners = record + kPartRecordHead;
    // Three blocks of pw x pd entries follow the head: corners, split bytes, attribute bytes. A 3
    // x 2 part has six stcHexVertex, then six splits, then six attributes.
    const uint8_t* splits = corners + static_cast<size_t>(pw) * pd * sizeof(stcHexVertex);
    const uint8_t* attrs = splits + static_cast<size_t>(pw) * pd;
    const float lift = static_cast<float>(base) - 12.0f;
    for (int32_t si = 0; si < pw; ++si) {
        for (int32_t t = 0; t < pd; ++t) {
            int32_t cx, cz;
            switch (turn) {
                // Source z runs along the map's x and source x against its z, so the footprint
                // becomes pd x pw: the first cell of a 3 x 2 part lands at (x, z + 2).
                case 1: cx = x + t, cz = z + pw - 1 - si; break;
                case 2: cx = x + pw - 1 - si, cz = z + pd - 1 - t; break;
                case 3: cx = x + pd - 1 - t, cz = z + si; break;
                default: cx = x + si, cz = z + t; break;
            }
            // Cells are dropped one by one, so a part that hangs over the edge still stamps the
            // cells that fit.
            if (!clsHexMap::mHoldsCell(cx, cz)) continue;
            const int32_t cell = si * pd + t;
            const int32_t at = clsHexMap::mCellIndex(cx, cz);
            stcHexVertex source;
            // Copied out because the record is a byte block that need not be aligned for floats.
            std::memcpy(&source, corners + static_cast<size_t>(cell) * sizeof source, sizeof source);
            stcHexVertex& out = map->m_cornerHeights[at];
            // The corners have to turn with the cell. With turn 1, corner 0 (low x, low z) takes
            // source corner 2, the one at high x and low z.
            for (int32_t k = 0; k < 4; ++k) out.h[k] = source.h[kCornerOrder[turn][k]] + lift;
            const uint8_t split = splits[cell];
            map->m_splitGrid[at] = turn == 0 ? split : (split != 0 ? 1 : 0);
            const uint8_t attr = turn == 0 ? attrs[cell] : (attrs[cell] != 0 ? 1 : 0);
            map->m_cellClosed[at] = attr;
            map->m_cellAttr[at] = attr;
            // This must follow the height write above, since out is the same m_cornerHeights
            // entry. Both height grids end at 0, so a later mBuildTerrainMesh keeps the cell at 0.
            if (clearBlocked && attr != 0) {
                map->m_builtCornerHeights[at] = {};
                out = {};
            }
        }
    }
}

int32_t gPlaceMapPart(clsHexMap* map, int32_t slot, int32_t id, int32_t x, int32_t base, int32_t z, int32_t rotation,
                      int32_t unchecked) {
    if (map == nullptr || slot < 0 || slot >= kMapPartSlotCount || x < 0 || z < 0) return 0;
    // 1. The record (index 0 when no record has the id).
    int32_t index = 0;
    for (int32_t i = 0; i < kPartRecordCapacity; ++i) {
        const uint8_t* r = map->mPartRecord(i);
        if (r != nullptr && static_cast<int32_t>(Zant::Core::ReadU32(r + 16)) == id) {
            index = i;
            break;
        }
    }
    const uint8_t* record = map->mPartRecord(index);
    // For an unknown id the call fails here only when record 0 is missing.
    if (record == nullptr) return 0;
    const int32_t pw = static_cast<int16_t>(Zant::Core::ReadU16(record + 8));
    const int32_t pd = static_cast<int16_t>(Zant::Core::ReadU16(record + 10));
    // 2.
    const int32_t turn = rotation == 90 ? 1 : rotation == 180 ? 2 : rotation == 270 ? 3 : 0;
    // An odd number of quarter turns swaps the sides: a 3 x 2 part covers 2 x 3 cells. The tests
    // below and the slot use the swapped sizes.
    const int32_t w = turn % 2 == 0 ? pw : pd;
    const int32_t d = turn % 2 == 0 ? pd : pw;
    // 3.
    if (map->m_eventAreaSwitch != 0) {
        const int32_t m = gCheckGameFlag(kFlagSpecialDungeon) != 0 && map->m_eventAreaFlag == 0 ? 1 : 0;
        const int32_t count = map->m_eventAreaCount < kEventAreaCapacity ? map->m_eventAreaCount : kEventAreaCapacity;
        for (int32_t i = 0; i < count; ++i) {
            const stcEventArea& a = map->m_eventAreas[i];
            if (a.x == 0 && a.z == 0) continue;
            if (a.x - m < x + w && x < a.x + a.width + m && a.z - m < z + d && z < a.z + a.depth + m) return 0;
        }
    }
    // 4.
    if (!gIsOverlapPartType(gPartRowType(gFindPartRow(id)))) {
        for (const stcMapPartSlot& s : map->m_partSlots) {
            if (s.record == -1) continue;
            // Ends are exclusive, so a part may start at x 20 where another has endX 20.
            if (s.firstX < x + w && x < s.endX && s.firstZ < z + d && z < s.endZ) return 0;
        }
    }
    // 5.
    if (unchecked == 0) {
        if (x + w > map->m_width || z + d > map->m_height) return 0;
        const int32_t kind = g_GameWork.g_MapType;
        // Map types other than 5 and 6 also keep the last 24 cells free: on a map 80 wide, x + w
        // may reach 56 at most.
        if (kind != 5 && kind != 6 && (x + w > map->m_width - kInnerBorder || z + d > map->m_height - kInnerBorder))
            return 0;
    }
    // 6.
    stcMapPartSlot& s = map->m_partSlots[slot];
    // The tests come before the first write, so a result of 0 leaves slot and terrain as they
    // were. Reusing a slot replaces its entry but does not take back the cells stamped for it.
    s = {x, z, x + w, z + d, base, 12, index, rotation};
    // 7.
    if (gGetRandomFloorLevel() % 10 == 9 && g_GameWork.g_MapType != 5) {
        if (slot == 0) {
            g_KeptPartX = x;
            g_KeptPartZ = z;
            g_KeptPartBase = base;
        } else if (slot == 1) {
            s.firstX = g_KeptPartX;
            s.firstZ = g_KeptPartZ;
            s.base = g_KeptPartBase;
        }
    }
    // 8.
    gStampPartCells(map, record, x, base, z, turn, unchecked == 0);
    return 1;
}
