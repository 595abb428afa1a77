/*
 * Keeps a list of coloured cells in g_HexMap as four parallel byte arrays (x, z, kind, mode) under
 * one count, with at most one entry a cell. Setting a cell searches the list, then changes,
 * appends or removes its entry; clearing empties it. Drawing walks the entries and hands each to
 * gDrawOverlayCellQuad, while the rebuild only sets the vertex count of the range array to match
 * the list.
 */
#include "game/rt560e/field/hexmap/range_overlay.h"

#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/overlay_quads.h"

namespace {

constexpr int32_t kRangeKinds = 5;
constexpr uint8_t kRangeColours[kRangeKinds][3] = {
    {255, 255, 255}, {80, 80, 255}, {80, 255, 255}, {255, 80, 80}, {255, 0, 0}};

// Limits the stored count to 0..kHexMapGridSize, so a bad count cannot drive the loops past the
// grid size.
int32_t UsedEntries(const clsHexMap& map) {
    return map.m_rangeCount < 0 ? 0 : (map.m_rangeCount > kHexMapGridSize ? kHexMapGridSize : map.m_rangeCount);
}

}  // namespace

void gSetRangeOverlayCell(int32_t x, int32_t z, int32_t kind, int32_t mode) {
    // Cells are kept as bytes: a cell off the 80 x 80 grid would land on
    // another cell's entry.
    if (x < 0 || z < 0 || x >= kHexMapCells || z >= kHexMapCells) return;
    clsHexMap& map = g_HexMap;
    const int32_t count = UsedEntries(map);
    int32_t i = 0;
    while (i < count && !(map.m_rangeX[i] == x && map.m_rangeZ[i] == z)) ++i;
    if ((kind & 0x80) != 0) {
        if (i == count) return;
        // Shifts the four arrays together, or an entry would take on another's colour or mode.
        // Removing B from A, B, C leaves A, C in their old order.
        for (int32_t j = i; j + 1 < count; ++j) {
            map.m_rangeX[j] = map.m_rangeX[j + 1];
            map.m_rangeZ[j] = map.m_rangeZ[j + 1];
            map.m_rangeKind[j] = map.m_rangeKind[j + 1];
            map.m_rangeMode[j] = map.m_rangeMode[j + 1];
        }
        map.m_rangeCount = count - 1;
        return;
    }
    if (i == count) {
        if (count >= kHexMapGridSize) return;
        map.m_rangeX[i] = static_cast<uint8_t>(x);
        map.m_rangeZ[i] = static_cast<uint8_t>(z);
        map.m_rangeCount = count + 1;
    }
    map.m_rangeKind[i] = static_cast<uint8_t>(kind);
    map.m_rangeMode[i] = static_cast<uint8_t>(mode);
}

void gClearRangeOverlay() {
    clsHexMap& map = g_HexMap;
    const int32_t count = UsedEntries(map);
    for (int32_t i = 0; i < count; ++i) map.m_rangeKind[i] = kRangeOverlayNone;
    map.m_rangeCount = 0;
}

void gRebuildRangeOverlay() { g_HexMap.m_rangeArray.mSetCount(UsedEntries(g_HexMap) * 6); }

void gDrawRangeOverlay() {
    const clsHexMap& map = g_HexMap;
    const int32_t count = UsedEntries(map);
    // The reach alpha only decides whether to draw; the quads themselves use m_rangeAlpha.
    if (count == 0 || map.m_reachAlpha == 0) return;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = map.m_rangeX[i], z = map.m_rangeZ[i];
        // The mode was stored as an unsigned byte, so the cast brings its sign back: -3 is kept as
        // 253 and read as -3. Modes outside -128..127 do not survive.
        const int32_t mode = static_cast<int8_t>(map.m_rangeMode[i]);
        bool flat = false;
        float top = 0.0f;
        if (mode != 0) {
            const float cx = static_cast<float>(x * 12), cz = static_cast<float>(z * 12);
            const float ground = gGetGroundHeight(cx, cz);
            top = gGetUnitsTopHeight(cx, cz, mode < 0 ? -mode : -1);
            // Equal heights also count as flat. With ground -12 and top -20 the quad lies flat at
            // -20; with ground -12 and top 0 it follows the corners.
            flat = !(ground < top);
        }
        // A kind outside the colour table is drawn as kind 0 instead of reading past the table.
        const uint8_t kind = map.m_rangeKind[i] < kRangeKinds ? map.m_rangeKind[i] : 0;
        gDrawOverlayCellQuad(x, z, flat, top, kRangeColours[kind], map.m_rangeAlpha, -5.0f);
    }
}
