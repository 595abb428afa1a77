#include "game/rt560e/game/game/game_flow.h"

#include "core/byte_order.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"

namespace {
// The story and event flags are part of the saved game.
uint8_t (&g_GameFlags)[kGameFlagCount / 8] = g_GameWork.GameFlags;

bool InRange(int32_t flag) { return flag >= 0 && flag < kGameFlagCount; }
}  // namespace

int32_t gCheckGameFlag(int32_t flag) {
    if (!InRange(flag)) return 0;
    return (g_GameFlags[flag >> 3] >> (flag & 7)) & 1;
}

void gSetGameFlag(int32_t flag, int32_t value) {
    if (!InRange(flag)) return;
    const uint8_t bit = static_cast<uint8_t>(1u << (flag & 7));
    if (value) {
        g_GameFlags[flag >> 3] |= bit;
    } else {
        g_GameFlags[flag >> 3] &= static_cast<uint8_t>(~bit);
    }
}

void gClearGameFlags() {
    for (uint8_t& byte : g_GameFlags) byte = 0;
}

int32_t gIsSquadModeOn() { return gCheckGameFlag(8611); }

void gOnShipPartRemoved(uint16_t partId) {
    const uint8_t* row = gFindShipPartRow(partId);
    if (row != nullptr) gSetGameFlag(Zant::Core::ReadU16(row + 612), 0);
}

void gResetScreenColourState() {}

void gGameBoot(int32_t) {}
void gIdleTask(int32_t) {}

void gReleaseBootResources() {}

void gUpdateEnvironmentLayers() {}
void gDrawEnvironmentLayers() {}
void gUpdateModelEffects() {}
void gDrawModelEffects() {}
