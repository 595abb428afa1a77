// A ship part pack as the start-up reads it (steps 0 and 1), served from
// memory, then every block the pack gave stamped into the terrain at cells
// and heights the input chooses: the block count, blob size, offsets and
// block sizes come from the input. A damaged pack must be refused, and
// nothing may be read outside the pack or written outside the map's grids.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/fixtures/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 20)) return 0;
    // The first four bytes choose the kind, the corner cell and the height;
    // the rest is the pack.
    const int32_t kind = data[0] % kShipKindCount;
    const int32_t cx = static_cast<int32_t>(data[1] % 84) - 2;
    const int32_t cz = static_cast<int32_t>(data[2] % 84) - 2;
    const int32_t height = static_cast<int8_t>(data[3]);
    fixtures::MemoryFile pack(data + 4, size - 4);
    static clsPirateShip ship;
    ship.mFreePacks();
    g_HexMap.mInit();
    int32_t count = 0, blobSize = 0;
    uint8_t offsets[4 * kShipKindBlocks] = {};
    void* blob = nullptr;
    if (gLoadShipKindPackStep(&ship, &pack, "ship.pak", kind, 0, &count, &blobSize, offsets, &blob) == 0) {
        gLoadShipKindPackStep(&ship, &pack, "ship.pak", kind, 1, &count, &blobSize, offsets, &blob);
    }
    for (int32_t j = 0; j < ship.mKindBlockCount[kind]; ++j) {
        gStampShipBlock(ship.mKindBlocks[kind][j], cx + j % 3, cz - j % 2, height, j % 2);
    }
    ship.mFreePacks();
    return 0;
}
