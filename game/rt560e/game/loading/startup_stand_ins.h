#pragma once
// The map-data stores the start-up fills, as the start-up items reach them.
//
// Stand-in until the map part data file, the pirate ship and the item
// symbols are built: each loader checks that its pack holds the named entry
// and answers by steps as the real one does, keeping only what it was asked
// to load; the entries' contents are not read. (The terrain itself is put in
// its initial state by the cube item's start.)

#include <cstdint>

class clsFileBase;

struct stcCubeModelStore {
    int32_t mLoaded;  // 1 once step 3 found the pack
    int32_t mSorted;
    char mPack[24];
};
struct stcShipPartStore {
    uint32_t mLoadedParts;  // bit n: part n
};
struct stcItemSymbolStore {
    int32_t mLoaded;
    char mPack[24];
};

// The cube models of the battle map, the pirate ship's parts and the big and
// small item symbols.
extern stcCubeModelStore g_HexMapCubeModels;
extern stcShipPartStore g_PirateShipParts;
extern stcItemSymbolStore g_ItemSymbolsBig;
extern stcItemSymbolStore g_ItemSymbolsSmall;

// Steps 0-3; -1 when the archive is busy, the step is not one of them or
// the pack is not in the archive, 0 while a step leaves work, 1 at step 3.
void gResetCubeModels(void* store);
int32_t gLoadCubeModels(void* store, clsFileBase* archive, const char* pack, int32_t step, uint8_t* work);
void gSortCubeModels(void* store);
// Step 0 answers 0, step 1 ends the part with 1; -1 when the pack is not
// in the archive, the step is not 0 or 1, or the part is not 0-5.
int32_t gLoadShipPartPack(void* ship, clsFileBase* archive, const char* name, int32_t part, int32_t step,
                          int32_t* value0, int32_t* value1, uint8_t* work, void** output);
// Steps 0 and 1 answer 0, step 2 answers 1; -1 otherwise or when the pack is
// not in the archive.
void gResetItemSymbolStore(void* store);
int32_t gLoadItemSymbolPack(void* store, clsFileBase* archive, const char* pack, int32_t step, int32_t* value0,
                            int32_t* value1, uint8_t* work, void** output);
