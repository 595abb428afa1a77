/*
 * Holds a pointer to the current hook table, at first one of functions that do nothing, so the
 * battle entry can call through it before another is installed.
 */
#include "game/rt560e/game/battle/battle_entry_hooks.h"

namespace {

void NoDeployLimit(int16_t) {}
void NoDeployCount() {}
void NoPirateEntry() {}
void NoGeoChainCounters() {}
void NoModelEffects() {}
const stcBattleEntryHooks kDefaultEntryHooks = {NoDeployLimit, NoDeployCount, NoPirateEntry, NoGeoChainCounters,
                                                NoModelEffects};
const stcBattleEntryHooks* g_EntryHooks = &kDefaultEntryHooks;

}  // namespace

const stcBattleEntryHooks& gBattleEntryHooks() { return *g_EntryHooks; }
void gSetBattleEntryHooks(const stcBattleEntryHooks* hooks) {
    // Only the pointer is kept, so the table must outlive its use.
    g_EntryHooks = hooks != nullptr ? hooks : &kDefaultEntryHooks;
}
