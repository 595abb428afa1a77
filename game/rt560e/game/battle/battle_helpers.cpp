/*
 * Answers false on each call without reading a button or option.
 */
#include "game/rt560e/game/battle/battle_helpers.h"

bool gIsQuickModeActive() { return false; }
