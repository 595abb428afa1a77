/*
 * Keeps the running totals and floor results of a battle as globals, and reads and writes the
 * floor, visit and stat values packed into an item's tail bytes and word204. Other code fills most
 * of the globals; here they get their starting values, and gResetBattleResults puts part of them
 * back. Ending a battle raises the victory tallies and returns the units to their idle motion.
 */
#include "game/rt560e/flows/battle/battle_results.h"

#include <cstring>

#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/records/game/game_work_tallies.h"

int32_t g_PendingLevelGain = 0;
int32_t g_StepDelay = 30;
int32_t g_RewardTotal = 0;
int32_t g_RewardFloors = 0;
int32_t g_VisitFloors = 0;
// This and g_VisitDefeats are references to counters kept elsewhere, so a write here, the reset
// included, changes those counters themselves.
int32_t& g_VisitEnemies = g_SpawnedEnemyCount;
int32_t& g_VisitDefeats = g_DefeatCounts.battleDefeatCount;
int32_t g_BonusApplied = 0;
int32_t g_CaptureTotal = 0;
int32_t g_CaptureRecords[2] = {};
uint8_t g_ReturnedUnits = 0;
int32_t g_ItemDestination = 0;
uint8_t g_FloorExitGimmick = 0;
int16_t g_FloorBonusCounter = 0;
uint8_t g_FloorBonusPoints = 0;
int16_t g_EffectBonusTotal = 0;
int16_t g_Kind12ExitValue = 0;
uint8_t g_FloorExitByte = 0;
char g_FloorResultName[64] = {};
int16_t g_FloorResultNamePlate = 0;

namespace {

// Byte positions within the item's tail. The depth takes bytes 6 and 7, the eight remainders 8 to
// 15 and the eight qualities 16 to 23, so no field can grow without running into the next.
constexpr int32_t kLastFloor = 0;
constexpr int32_t kExtraBase = 4;
constexpr int32_t kExtraCount = 5;
constexpr int32_t kDepth = 6;
constexpr int32_t kRemainders = 8;
constexpr int32_t kQualities = 16;
// Stands in for a stat outside 0..7, so that callers still get a reference they can write through
// without touching an item. Both stat accessors share it, and it keeps what was last written.
uint8_t g_NoStatByte = 0;

// Copied bytewise, so the position in the tail need not be aligned for a 16-bit value.
int16_t ReadTail16(const stcItemWork* item, int32_t at) {
    int16_t v = 0;
    std::memcpy(&v, &item->tail[at], sizeof v);
    return v;
}
void WriteTail16(stcItemWork* item, int32_t at, int16_t v) { std::memcpy(&item->tail[at], &v, sizeof v); }

}  // namespace

bool gIsAnyUnitGliding() {
    for (const clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive() && unit.mMoveFramesLeft != 0) return true;
    }
    return false;
}

int32_t gItemLastFloor(const stcItemWork* item) { return item->tail[kLastFloor]; }
// One byte is kept, so only floors 0 to 255 read back unchanged.
void gSetItemLastFloor(stcItemWork* item, int32_t floor) { item->tail[kLastFloor] = static_cast<uint8_t>(floor); }
// Read as signed, unlike the floor depth: a stored 0xFFFF comes back as -1.
int32_t gItemMaxFloor(const stcItemWork* item) { return static_cast<int16_t>(item->word204); }
void gSetItemMaxFloor(stcItemWork* item, int32_t floor) { item->word204 = static_cast<uint16_t>(floor); }
int32_t gItemExtraVisitBase(const stcItemWork* item) { return item->tail[kExtraBase]; }
int32_t gItemExtraVisitCount(const stcItemWork* item) { return item->tail[kExtraCount]; }
void gSetItemExtraVisits(stcItemWork* item, int32_t base, int32_t count) {
    item->tail[kExtraBase] = static_cast<uint8_t>(base);
    item->tail[kExtraCount] = static_cast<uint8_t>(count);
}
// The unsigned cast undoes the signed storage: a depth of 40000 is stored as -25536 and reads back
// as 40000.
int32_t gItemFloorDepth(const stcItemWork* item) { return static_cast<uint16_t>(ReadTail16(item, kDepth)); }
void gSetItemFloorDepth(stcItemWork* item, int32_t depth) { WriteTail16(item, kDepth, static_cast<int16_t>(depth)); }
uint8_t& gItemStatRemainder(stcItemWork* item, int32_t stat) {
    return stat >= 0 && stat < 8 ? item->tail[kRemainders + stat] : g_NoStatByte;
}
uint8_t& gItemStatQuality(stcItemWork* item, int32_t stat) {
    return stat >= 0 && stat < 8 ? item->tail[kQualities + stat] : g_NoStatByte;
}

void gResetBattleResults() {
    g_PendingLevelGain = 0;
    // The delay returns to its starting value of 30, not to 0.
    g_StepDelay = 30;
    g_RewardTotal = g_RewardFloors = 0;
    g_VisitFloors = g_VisitEnemies = g_VisitDefeats = 0;
    for (int32_t& c : g_SpecialEnemyCounts) c = 0;
    g_BonusApplied = 0;
    g_CaptureTotal = 0;
    g_ReturnedUnits = 0;
    g_ItemDestination = 0;
}

// Each call raises both tallies and adds 2 to the bonus counter, so it must run once per battle.
void gBattleEndBookkeeping() {
    gRaiseGameWorkTally(GAME_TALLY_VICTORIES);
    gRaiseGameWorkTally(GAME_TALLY_SECOND_VICTORIES);
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive()) unit.mSetIdleMotion();
    }
    g_BattleBonusCounter += 2;
}
