#pragma once
// The map-data stores the start-up fills, as the start-up items reach them.
//
// Stand-in until the pirate ship is built: its loader checks that its pack
// holds the named entry and answers by steps as the real one does, keeping
// only what it was asked to load; the entries' contents are not read. (The
// item symbols are read into their sets by gLoadItemSymbolDataStep,
// randommap/item_symbols.h.) (The map parts of "cube.pak" are read by the
// terrain, clsHexMap::mReadPartDataStep.)

#include <cstdint>

class clsFileBase;

struct stcShipPartStore {
    uint32_t mLoadedParts;  // bit n: part n
};

// The pirate ship's parts.
extern stcShipPartStore g_PirateShipParts;

// Step 0 answers 0, step 1 ends the part with 1; -1 when the pack is not
// in the archive, the step is not 0 or 1, or the part is not 0-5.
int32_t gLoadShipPartPack(void* ship, clsFileBase* archive, const char* name, int32_t part, int32_t step,
                          int32_t* value0, int32_t* value1, uint8_t* work, void** output);

