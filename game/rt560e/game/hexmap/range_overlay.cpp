/*
 * Empties the range list: the used entries become none, with the count held within the grid,
 * before it is zeroed.
 */
#include "game/rt560e/game/hexmap/range_overlay.h"

#include "game/rt560e/game/hexmap/hexmap.h"

void gClearRangeOverlay() {
    clsHexMap& map = g_HexMap;
    const int32_t count = map.m_rangeCount < 0 ? 0 : (map.m_rangeCount > kHexMapGridSize ? kHexMapGridSize : map.m_rangeCount);
    for (int32_t i = 0; i < count; ++i) map.m_rangeKind[i] = kRangeOverlayNone;
    map.m_rangeCount = 0;
}
