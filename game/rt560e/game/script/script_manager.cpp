#include "game/rt560e/game/script/script_manager.h"

#include "game/rt560e/game/game/game_flow.h"

clsScriptManager script;

void clsScriptManager::mUpdateTalk() { mEventFastForwardable = static_cast<uint8_t>(gCheckGameFlag(3599)); }

uint8_t gIsEventFastForwardable() { return script.mEventFastForwardable; }

int32_t gStartScript(int32_t, void*) { return -1; }

void gUpdateScriptEffectObjs() {}
