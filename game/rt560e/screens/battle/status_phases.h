#pragma once
// The status and equipment phases over the battle map: the status of the
// roster character under the roster list's cursor (phase 17), the item and
// equipment screen of the acting unit (18), the status of the acting unit
// (19) and of the unit under the map cursor (22). Main thread only.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;

void gRosterStatusPhase();
void gUnitItemPhase();
void gUnitStatusPhase();
void gCursorUnitStatusPhase();

// The roster list's cursor step of phase 17 (buttons 13 next, 10 previous)
// over `count` entries: row and first row of the list.
void gStepRosterStatusCursor(int32_t* row, int32_t* top, int32_t count, bool next);

// The screens the phases show, which lie above the battle task.
struct stcStatusPhaseHooks {
    // The status window of a character at (x, y) in the mode; the window's
    // page state (5 lets the map cursor move). Installed by the game's
    // start-up (gInstallGameHooks).
    int32_t (*mStatusWindow)(int32_t x, int32_t y, int32_t mode, const stcCharaRecord* chara,
                             const clsCharacter* unit);
    // The box of a character's eight aptitudes at (x, y). Installed by the
    // game's start-up (gInstallGameHooks); the default draws nothing.
    int32_t (*mStatsBox)(int32_t x, int32_t y, const stcCharaRecord* chara);
    // The item and equipment screen; non-zero when it closed. Installed by
    // the game's start-up (gInstallGameHooks); the default closes at once.
    int32_t (*mItemMenu)(int32_t mode, stcCharaRecord* chara, clsCharacter* unit);
    // Puts the item screen's cursors back at the column before the battle
    // opens it. Installed by the game's start-up (gInstallGameHooks); the
    // default has no cursors to reset.
    void (*mResetItemMenuCursor)(int32_t column);
    // The status window's shared page state (5 lets the map cursor move).
    // Installed by the game's start-up (gInstallGameHooks); the default
    // answers 0.
    int32_t (*mStatusPageState)();
};
const stcStatusPhaseHooks& gStatusPhaseHooks();
// Null puts the defaults back.
void gSetStatusPhaseHooks(const stcStatusPhaseHooks* hooks);
