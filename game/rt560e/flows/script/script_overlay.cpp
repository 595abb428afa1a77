/*
 * Holds the one shared overlay state, starting with empty object slots.
 */
#include "game/rt560e/flows/script/script_overlay.h"

stcScriptOverlay g_ScriptOverlay = {};
