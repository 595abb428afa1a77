#pragma once
// What the field's event cells and defeat rewards ask of the script core,
// which lies above the field: start a script, whether one runs, whether a
// talk is open. The game's start-up installs the core's
// (gInstallGameHooks); the defaults start nothing and see nothing running.
// Main thread only.

#include <cstdint>

struct stcBattleAction;

struct stcScriptPort {
    // Starts script `number` with `action` as its battle action.
    void (*mStartScript)(uint32_t number, stcBattleAction* action);
    bool (*mIsScriptRunning)(uint32_t number);
    bool (*mIsAnyScriptRunning)();
    bool (*mIsTalkActive)();
};
const stcScriptPort& gScriptPort();
// Null puts the defaults back.
void gSetScriptPort(const stcScriptPort* port);
