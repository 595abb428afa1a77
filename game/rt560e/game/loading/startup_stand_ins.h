#pragma once
// The map-data stores the start-up fills, as the start-up items reach them.
//
// Stand-in until the item symbols are built: the loader checks that its
// pack holds the named entry and answers by steps as the real one does,
// keeping only what it was asked to load; the entries' contents are not
// read. (The pirate ship's part packs are read by gLoadShipKindPackStep,
// randommap/pirate_ship.h.) (The map parts of "cube.pak" are read by the
// terrain, clsHexMap::mReadPartDataStep.)

#include <cstdint>

class clsFileBase;

struct stcItemSymbolStore {
    int32_t mLoaded;
    char mPack[24];
};

// The big and small item symbols.
extern stcItemSymbolStore g_ItemSymbolsBig;
extern stcItemSymbolStore g_ItemSymbolsSmall;

// Steps 0 and 1 answer 0, step 2 answers 1; -1 otherwise or when the pack is
// not in the archive.
void gResetItemSymbolStore(void* store);
int32_t gLoadItemSymbolPack(void* store, clsFileBase* archive, const char* pack, int32_t step, int32_t* value0,
                            int32_t* value1, uint8_t* work, void** output);
