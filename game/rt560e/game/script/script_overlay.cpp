/*
 * Defines the one script overlay state, which starts zeroed.
 */
#include "game/rt560e/game/script/script_overlay.h"

stcScriptOverlay g_ScriptOverlay = {};
