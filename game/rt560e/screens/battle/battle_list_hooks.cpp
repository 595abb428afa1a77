/*
 * Holds the one set of callbacks that the battle's lists draw through and ask for clicks. It
 * starts out with functions that do nothing, and the setter copies the caller's struct, so all six
 * pointers must be filled: a null one is not replaced here.
 */
#include "game/rt560e/screens/battle/battle_list_hooks.h"

namespace {

void NoNameLine(int32_t, int32_t, uint32_t, const char*, int32_t, int32_t, int32_t, int32_t) {}
void NoCharaName(int32_t, int32_t, uint32_t, const stcCharaRecord*, int32_t, int32_t) {}
void NoClassLine(int32_t, int32_t, const stcCharaRecord*, int32_t) {}
void NoIcons(int32_t, int32_t, const stcCharaRecord*) {}
void NoArrows(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
bool NoClick(int32_t, int32_t, int32_t, int32_t) { return false; }

constexpr stcBattleListHooks kNoListHooks = {NoNameLine, NoCharaName, NoClassLine, NoIcons, NoArrows, NoClick};
stcBattleListHooks g_ListHooks = kNoListHooks;

}  // namespace

const stcBattleListHooks& gBattleListHooks() { return g_ListHooks; }
void gSetBattleListHooks(const stcBattleListHooks* hooks) { g_ListHooks = hooks != nullptr ? *hooks : kNoListHooks; }
