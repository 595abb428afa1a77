/*
 * Provides the tint call with an empty body, so calling it draws nothing.
 */
#include "game/rt560e/game/gamefuncs/screen_tint.h"

void gDrawScreenTint() {}
