/*
 * Three empty functions: calling them in whatever order changes nothing.
 */
#include "game/wrap/tisk/sound/tov_sound_voice.h"

void InitWrapSound() {}
void UpdateWrapSound() {}
void TermWrapSound() {}
