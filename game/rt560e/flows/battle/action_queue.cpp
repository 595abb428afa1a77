#include "game/rt560e/flows/battle/action_queue.h"

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"

namespace {

// actionCount held to the records that exist.
int32_t QueuedCount() {
    const int32_t n = g_BattleWork.actionCount;
    return n < 0 ? 0 : (n > kBattleActionQueueCapacity ? kBattleActionQueueCapacity : n);
}

int32_t IssuerOf(const stcBattleAction& action) { return action.mGetActor(0); }

// Moves the records after [first, first + n) down n places and lowers the
// count; the n records freed at the end are left as they were.
void TakeOut(int32_t first, int32_t n, int32_t queued) {
    for (int32_t i = first; i + n < queued; ++i) g_BattleActions[i] = g_BattleActions[i + n];
    g_BattleWork.actionCount = queued - n;
}

template <typename Match>
bool RemoveFirst(Match match) {
    const int32_t queued = QueuedCount();
    for (int32_t i = 0; i < queued; ++i) {
        if (!match(g_BattleActions[i])) continue;
        TakeOut(i, 1, queued);
        g_BattleActions[queued - 1].mClear();
        return true;
    }
    return false;
}

}  // namespace

stcBattleAction* gNextActionSlot() {
    const int32_t n = g_BattleWork.actionCount;
    if (n < 0 || n >= kBattleActionQueueCapacity) return nullptr;
    return &g_BattleActions[n];
}

void gAppendActionSlot() {
    if (g_BattleWork.actionCount < kBattleActionQueueCapacity) ++g_BattleWork.actionCount;
}

bool gIsUnitKeyQueued(int32_t key) {
    const int32_t queued = QueuedCount();
    for (int32_t i = 0; i < queued; ++i) {
        if (IssuerOf(g_BattleActions[i]) == key) return true;
    }
    return false;
}

bool gIsUnitQueued(const clsCharacter* unit) {
    if (unit == nullptr || QueuedCount() == 0) return false;
    return gIsUnitKeyQueued(unit->mUnitIndex);
}

bool gIsTowerQueued(int32_t unit) {
    const clsCharacter* u = gGetBattleUnit(unit);
    if (u == nullptr) return false;
    if (u->mCarriedBy < 0) return gIsUnitKeyQueued(unit);
    // Down the carriers to the bottom of the tower; a broken chain (a loop)
    // stops after as many steps as there are units.
    for (int32_t steps = 0; steps < kBattleUnitCount; ++steps) {
        const clsCharacter* below = gGetBattleUnit(u->mCarriedBy);
        if (below == nullptr) break;
        u = below;
    }
    return gIsUnitKeyQueued(u->mUnitIndex);
}

bool gRemoveActionByKey(int32_t key) {
    return RemoveFirst([key](const stcBattleAction& a) { return IssuerOf(a) == key; });
}

bool gRemoveActionByActor(int32_t unit) {
    return RemoveFirst([unit](const stcBattleAction& a) { return a.mGetActor(0) == unit; });
}

int32_t gRemoveActionsOfActor(int32_t unit) {
    int32_t removed = 0;
    for (;;) {
        const int32_t queued = QueuedCount();
        int32_t found = -1;
        for (int32_t i = 0; i < queued && found < 0; ++i) {
            if (g_BattleActions[i].mGetActor(0) == unit) found = i;
        }
        if (found < 0) return removed;
        int32_t n = g_BattleActions[found].mFollowCount + 1;
        // A follow count past the queue's end takes out what is queued.
        if (found + n > queued) n = queued - found;
        TakeOut(found, n, queued);
        ++removed;
    }
}

clsCharacter* gGetCursorUnitObject() {
    clsCharacter* unit = gGetBattleUnit(g_BattleWork.cursorUnit);
    return unit != nullptr && unit->mIsActive() ? unit : nullptr;
}
