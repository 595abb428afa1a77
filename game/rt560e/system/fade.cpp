/*
 * Gives the frame step its two fade calls, both empty.
 */
#include "game/rt560e/system/fade.h"

void gUpdateFade() {}
void gDrawFade() {}
