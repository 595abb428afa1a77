// "hex" terrain entries from outside bytes, read into the terrain map with
// and without their marker block, then every cell of the grid queried.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/rt560e/field/hexmap/hexmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool initialised = [] {
        g_HexMap.mInit();
        return true;
    }();
    (void)initialised;
    // A copy of exactly the input's size, so that a read past it is seen.
    const std::vector<uint8_t> entry(data, data + size);
    volatile float sink = 0.0f;
    for (int32_t skipMarkers : {0, 1}) {
        g_HexMap.mReadHex(entry.data(), static_cast<uint32_t>(entry.size()), 0, skipMarkers);
        for (int32_t cx = -1; cx <= kHexMapMaxCells; ++cx) {
            for (int32_t cz = -1; cz <= kHexMapMaxCells; ++cz) {
                sink = sink + g_HexMap.mGetCellHeight(cx, cz) + g_HexMap.mGetCellAttr(cx, cz);
            }
        }
    }
    return 0;
}
