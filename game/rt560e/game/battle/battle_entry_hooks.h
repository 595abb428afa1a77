#pragma once
// The battle entry's hook table: what the entry reset (battle_entry.h) and
// the pirate raid's start (battle_mode_checks.h) call above the battle state.
// Main thread only.

#include <cstdint>

// The battle entry's work that lies above the battle state: the deploy limit
// of the battle units and the recount of the roster members that may be
// deployed. Installed by the game's start-up (gInstallGameHooks); the
// defaults set no limit and count nothing.
struct stcBattleEntryHooks {
    void (*mSetDeployLimit)(int16_t limit);
    void (*mCountDeployableMembers)();
    // A pirate battle's own entry (the battle task's pirate battle): its
    // record and result cleared, the turn limit taken from the crew. The
    // default does nothing.
    void (*mEnterPirateBattle)();
    // The geo panel chain's counters (events queued, the event being
    // processed, panels changed) cleared. The default does nothing; a table
    // without it (null) is passed over.
    void (*mClearGeoChainCounters)();
    // The slots of the model-effect pool that no figure holds freed, so that
    // no effect of the previous screen lives on into the battle; the models
    // of the figures already on the field (units shown as 3D models, the
    // start marker and gimmicks placed before this reset) stay theirs, since
    // the field draws them. The default does nothing; a table without it
    // (null) is passed over.
    void (*mResetModelEffects)();
};
const stcBattleEntryHooks& gBattleEntryHooks();
// Null puts the defaults back.
void gSetBattleEntryHooks(const stcBattleEntryHooks* hooks);
