// An item symbol data file as the start-up reads it into a symbol set by
// steps (0, 1, 2), served from memory, read twice so that the second copy
// appends to the first; then symbols stamped from every block the set took,
// at cells and heights drawn from the input (a fifth and any placement past
// the grids refused), and the remembered ones replayed. Counts, offsets and
// block sizes come from the input: nothing may be read outside the file,
// outside the blob, or written outside the map's grids.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/randommap/item_symbols.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/fixtures/memory_file.h"

namespace {

volatile float g_SymbolSink = 0.0f;

bool LoadInto(stcItemSymbolSet* set, clsFileBase* file) {
    int32_t count = 0, blobSize = 0;
    uint8_t offsets[4096] = {};
    for (int32_t step = 0; step < 3; ++step) {
        const int32_t answer = gLoadItemSymbolDataStep(set, file, "symbol_big.pak", step, &count, &blobSize, offsets, nullptr);
        if (answer != 0) return answer == 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    fixtures::MemoryFile file(data, size);
    auto set = std::make_unique<stcItemSymbolSet>();
    g_HexMap.mReset();
    if (LoadInto(set.get(), &file)) LoadInto(set.get(), &file);
    // Placements: cell and height from the input's first bytes, five tries.
    for (int32_t i = 0; i < 5; ++i) {
        const uint8_t b = size > size_t(i) ? data[i] : 0;
        const int32_t x = static_cast<int32_t>(b % 90) - 5;
        const int32_t z = static_cast<int32_t>((b * 7) % 90) - 5;
        const int32_t block = set->mDataCount > 0 ? i % (set->mDataCount + 1) : i;
        gAddItemSymbol(set.get(), i, block, kItemSymbolKindFirst, x, static_cast<float>(b) - 128.0f, z, 1);
    }
    gReleaseItemSymbolModels(set.get());
    gReplayItemSymbols(set.get());
    g_SymbolSink = g_SymbolSink + g_HexMap.m_cornerHeights[kHexMapGridSize - 1].h[3];
    gReleaseItemSymbolModels(set.get());
    return 0;
}
