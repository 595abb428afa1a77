/*
 * Holds the out-of-line part of the flag access: the layout checks, the whole-array clears and the
 * report for a bad number. A clear works on whole bytes, so it needs no range check.
 */
#include "game/rt560e/game/game/game_flags.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/os/debug_output.h"

// The arrays are part of the save image: their places and sizes are fixed.
static_assert(offsetof(stcGameWork, GameFlags) == 210);
// The arrays lie back to back: 210 + 20000 / 8 = 2710, and two battle sides of 256 / 8 = 32 bytes
// end at 2774.
static_assert(offsetof(stcGameWork, BattleFlags) == 2710);
static_assert(offsetof(stcGameWork, SubFlags) == 2774);
static_assert(sizeof(stcGameWork::GameFlags) * 8 == kGameFlagCount);
static_assert(sizeof(stcGameWork::BattleFlags[0]) * 8 == kBattleFlagCount);
static_assert(sizeof(stcGameWork::SubFlags) * 8 == kSubFlagCount);

int32_t gIsSquadModeOn() { return gCheckGameFlag(8611); }

int32_t g_FieldLockMask = 0;
int32_t g_RuntimeSwitch = 0;

int32_t gGetRuntimeSwitch() { return g_RuntimeSwitch; }

void gReportFlagOutOfRange(const char* operation, int32_t n) {
    char line[96];
    std::snprintf(line, sizeof line, "%s: flag %d is out of range; ignored\n", operation, static_cast<int>(n));
    platform::os::OutputDebugString(line);
}

void gClearGameFlags() { std::memset(g_GameWork.GameFlags, 0, sizeof g_GameWork.GameFlags); }

void gClearBattleFlags(int32_t side) {
    std::memset(ZantGameFlags::BattleSide(side), 0, sizeof g_GameWork.BattleFlags[0]);
}
