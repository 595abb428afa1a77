// The map part data file "cube.pak" as the start-up reads it into the
// terrain by steps (0, 1, 2, then 3 until it ends), served from memory:
// counts, offsets, record extents and texture places come from the input.
// A damaged member must be refused, leaving no part records, and nothing
// may be read outside the member or written outside the map's tables.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/fixtures/memory_file.h"

namespace {

volatile int64_t g_PartSink = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    fixtures::MemoryFile member(data, size);
    uint32_t offsets[1024] = {};
    g_HexMap.mInit();
    bool ok = true;
    for (int32_t step = 0; step < 3 && ok; ++step) ok = g_HexMap.mReadPartDataStep(&member, "cube.pak", step, offsets) >= 0;
    for (int32_t calls = 0; calls < 16 && ok; ++calls)
        if (g_HexMap.mReadPartDataStep(&member, "cube.pak", 3, offsets) != 0) break;
    g_HexMap.mIndexPartsByType();
    // Every record handed out lies inside the block with its cells.
    for (int32_t i = 0; i < g_HexMap.mPartRecordCount(); ++i) {
        const uint8_t* record = g_HexMap.mPartRecord(i);
        int16_t pw, pd;
        std::memcpy(&pw, record + 8, 2);
        std::memcpy(&pd, record + 10, 2);
        const size_t cells = size_t(pw) * size_t(pd);
        // The last byte of the record: its last attribute, or its id's.
        g_PartSink = g_PartSink + record[kPartRecordHead + cells * 18 - 1];
    }
    g_HexMap.mReleasePartTextures();
    return 0;
}
