/*
 * Turns cell coordinates and levels into unit spawns for a floor: map objects, one special enemy
 * class and habit units. Beside the spawners stand a weighted type roll, a snapshot of turn status
 * globals and a running total private to this file; the spawners do not touch that total.
 */
#include "game/rt560e/task/battle/intro_standins.h"

#include "game/rt560e/game/battle/field/battle_results.h"

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/task/battle/exit_standins.h"

namespace {
constexpr int32_t kSpecialEnemyClass = 5222;
constexpr int32_t kEnemySide = 2;
constexpr int32_t kCellSize = 12;
}  // namespace

// The inputs a and b are percentages and type 2 gets the rest. With a = 20 and b = 30, a roll of
// 10 gives 0, 35 gives 1 and 60 gives 2.
int32_t gPickObjectType(int32_t a, int32_t b) {
    const int32_t r = gRand(100);
    if (r < a) return 0;
    return r < a + b ? 1 : 2;
}

int32_t gPlaceFloorMapObject(int32_t cx, int32_t cz, int32_t level, int32_t type) {
    return gSpawnMapObjectUnit(cx, cz, level, type, 0);
}

int32_t gPlaceFloorSpecialEnemy(void*, int32_t cx, int32_t cz, int32_t level) {
    // Half a cell is added to reach the centre: cell 3 becomes 3 * 12 + 6 = 42.
    const float x = static_cast<float>(cx * kCellSize + kCellSize / 2);
    const float z = static_cast<float>(cz * kCellSize + kCellSize / 2);
    return gSpawnEnemy(kSpecialEnemyClass, kEnemySide, level, x, gGetCellStandHeight(cx, cz), z, gRand(4) * 90, 0, false);
}

void gSetShipFloorState(int32_t, int32_t) {}
const char* gFormatPassiveSkillText(int32_t, int32_t) { return nullptr; }

stcTurnStatusInputs gGetTurnStatusInputs() {
    // Value-initialised first, so a member not assigned below does not hold garbage.
    stcTurnStatusInputs in{};
    in.mChosenChara = g_ExploredCharacter;
    in.mSurvivalTitle = gSurvivalModeText();
    in.mPendingLevel = g_PendingLevelGain;
    return in;
}

bool gIsRoom28Allowed() { return false; }


namespace {
int32_t g_CharaFloorValue = 0;
}  // namespace

bool gSpawnFloorPrizeObject(void*, int32_t cx, int32_t cz, int32_t level, int32_t type) {
    // Levels are capped at 9999, and a negative spawn result is reported as failure.
    return gSpawnMapObjectUnit(cx, cz, level > 9999 ? 9999 : level, type, 0) >= 0;
}

int32_t gSpawnFloorResident(void*, int32_t cx, int32_t cz, int32_t slot, int32_t) {
    gSpawnHabitUnit(g_GameWork.floorItem.habit, slot, cx, cz, 1, 0);
    return 1;
}

void gCharaFloorAddValue(void*, int32_t n) { g_CharaFloorValue += n; }
int32_t gCharaFloorValue() { return g_CharaFloorValue; }

bool gIsPirateBattleCrewSlot(int32_t) { return false; }
void gFindZoneCentres() {}
void gCountRaidTeamUnits() {}
void gUpdateRaidZoneCounts() {}

