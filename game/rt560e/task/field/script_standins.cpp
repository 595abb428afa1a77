#include "game/rt560e/task/field/script_standins.h"

#include <cstdlib>

#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/task/assembly/assembly.h"

namespace {
int32_t g_AssemblyProposerStandIn = -1;
}  // namespace

stcRandomFloorRecord g_RandomFloorRecord = {};

int32_t gAssemblyResult() { return gAssemblyResultA(); }
int32_t gAssemblyGetProposer() { return g_AssemblyProposerStandIn; }
void gSetAssemblyProposerStandIn(int32_t rosterIndex) { g_AssemblyProposerStandIn = rosterIndex; }

void gTownFindFreeSpot(float* x, float* z) {
    if (x == nullptr || z == nullptr) return;
    const auto cx = static_cast<int32_t>(*x / 12.0f), cz = static_cast<int32_t>(*z / 12.0f);
    for (int32_t r = 1; r <= 10; ++r) {
        for (int32_t dz = -r; dz <= r; ++dz) {
            for (int32_t dx = -r; dx <= r; ++dx) {
                if (std::abs(dx) != r && std::abs(dz) != r) continue;
                const int32_t nx = cx + dx, nz = cz + dz;
                if (nx < 0 || nx >= 80 || nz < 0 || nz >= 80 || g_HexMap.mGetCellAttr(nx, nz) != 0) continue;
                *x = static_cast<float>(nx * 12 + 6);
                *z = static_cast<float>(nz * 12 + 6);
                return;
            }
        }
    }
    *x = -1.0f;
    *z = -1.0f;
}
