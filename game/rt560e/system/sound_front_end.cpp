#include "game/rt560e/system/sound_front_end.h"

void gUpdateBgmChange() {}
void gUpdateDelayedSe() {}
