/*
 * Keeps the battle action queue as a packed array whose live records are those below
 * g_BattleWork.actionCount. Adding takes two steps: fill the record from gGetFreeActionSlot, then
 * call gAppendActionSlot to make it count. Lookup and removal match a unit only as a record's
 * first actor.
 */
#include "game/rt560e/task/battle/command_standins.h"

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/unit/battle_action.h"

stcBattleAction* gGetFreeActionSlot() {
    const int32_t n = g_BattleWork.actionCount;
    if (n < 0 || n >= kBattleActionQueueCapacity) return nullptr;
    return &g_BattleActions[n];
}

void gAppendActionSlot() {
    if (g_BattleWork.actionCount < kBattleActionQueueCapacity) ++g_BattleWork.actionCount;
}

bool gIsUnitActionQueued(int32_t unit) {
    for (int32_t i = 0; i < g_BattleWork.actionCount && i < kBattleActionQueueCapacity; ++i) {
        if (g_BattleActions[i].mActorCount > 0 && g_BattleActions[i].mActors[0] == unit) return true;
    }
    return false;
}

bool gRemoveQueuedActionOf(int32_t unit) {
    const int32_t n = g_BattleWork.actionCount < kBattleActionQueueCapacity ? g_BattleWork.actionCount
                                                                             : kBattleActionQueueCapacity;
    for (int32_t i = 0; i < n; ++i) {
        if (g_BattleActions[i].mActorCount <= 0 || g_BattleActions[i].mActors[0] != unit) continue;
        // Moving the later records down keeps their order. Removing index 0 of 3 moves 1 to 0 and
        // 2 to 1, then clears index 2.
        for (int32_t j = i; j + 1 < n; ++j) g_BattleActions[j] = g_BattleActions[j + 1];
        g_BattleActions[n - 1].mClear();
        --g_BattleWork.actionCount;
        return true;
    }
    return false;
}
