#include "game/rt560e/game/loading/startup_stand_ins.h"

#include <cstdio>

#include "game/wrap/tisk/common/tov_file.h"

stcShipPartStore g_PirateShipParts{};

namespace {

bool Holds(clsFileBase* archive, const char* name) {
    return archive != nullptr && name != nullptr && archive->mGetSize(name) > 0;
}

}  // namespace

int32_t gLoadShipPartPack(void* ship, clsFileBase* archive, const char* name, int32_t part, int32_t step, int32_t*,
                          int32_t*, uint8_t*, void**) {
    if (part < 0 || part > 5 || step < 0 || step > 1 || !Holds(archive, name)) return -1;
    if (step == 0) return 0;
    if (auto* parts = static_cast<stcShipPartStore*>(ship)) parts->mLoadedParts |= 1u << part;
    return 1;
}
