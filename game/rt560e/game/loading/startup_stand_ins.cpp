/*
 * Acts out the three-step load of an item-symbol pack: each step checks that the archive holds the
 * named pack, and the last one writes a loaded mark and the pack's name into the store passed in.
 */
#include "game/rt560e/game/loading/startup_stand_ins.h"

#include <cstdio>

#include "game/wrap/tisk/common/tov_file.h"

stcItemSymbolStore g_ItemSymbolsBig{};
stcItemSymbolStore g_ItemSymbolsSmall{};

namespace {

bool Holds(clsFileBase* archive, const char* name) {
    return archive != nullptr && name != nullptr && archive->mGetSize(name) > 0;
}

void KeepName(char (&out)[24], const char* name) { std::snprintf(out, sizeof out, "%s", name ? name : ""); }

}  // namespace

void gResetItemSymbolStore(void* store) {
    if (store) *static_cast<stcItemSymbolStore*>(store) = {};
}

int32_t gLoadItemSymbolPack(void* store, clsFileBase* archive, const char* pack, int32_t step, int32_t*, int32_t*,
                            uint8_t*, void**) {
    if (step < 0 || step > 2 || !Holds(archive, pack)) return -1;
    // Steps 0 and 1 leave the store untouched, so it shows as loaded after step 2.
    if (step < 2) return 0;
    if (auto* symbols = static_cast<stcItemSymbolStore*>(store)) {
        symbols->mLoaded = 1;
        KeepName(symbols->mPack, pack);
    }
    return 1;
}
