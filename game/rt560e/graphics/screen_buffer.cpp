/*
 * Provides the four screen-buffer entry points with empty bodies, so calling them changes nothing.
 */
#include "game/rt560e/graphics/screen_buffer.h"

void gInitScreenBuffers() {}
void gTermScreenBuffers() {}
void gUpdateScreenEffects() {}
void gDrawScreenEffects() {}
