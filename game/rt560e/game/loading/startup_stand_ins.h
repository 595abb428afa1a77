#pragma once
// The map-data stores the start-up fills, as the start-up items reach them.
//
// Stand-in until the pirate ship and the item symbols are built: each
// loader checks that its pack holds the named entry and answers by steps as
// the real one does, keeping only what it was asked to load; the entries'
// contents are not read. (The map parts of "cube.pak" are read by the
// terrain, clsHexMap::mReadPartDataStep.)

#include <cstdint>

class clsFileBase;

struct stcShipPartStore {
    uint32_t mLoadedParts;  // bit n: part n
};
struct stcItemSymbolStore {
    int32_t mLoaded;
    char mPack[24];
};

// The pirate ship's parts and the big and small item symbols.
extern stcShipPartStore g_PirateShipParts;
extern stcItemSymbolStore g_ItemSymbolsBig;
extern stcItemSymbolStore g_ItemSymbolsSmall;

// Step 0 answers 0, step 1 ends the part with 1; -1 when the pack is not
// in the archive, the step is not 0 or 1, or the part is not 0-5.
int32_t gLoadShipPartPack(void* ship, clsFileBase* archive, const char* name, int32_t part, int32_t step,
                          int32_t* value0, int32_t* value1, uint8_t* work, void** output);
// Steps 0 and 1 answer 0, step 2 answers 1; -1 otherwise or when the pack is
// not in the archive.
void gResetItemSymbolStore(void* store);
int32_t gLoadItemSymbolPack(void* store, clsFileBase* archive, const char* pack, int32_t step, int32_t* value0,
                            int32_t* value1, uint8_t* work, void** output);
