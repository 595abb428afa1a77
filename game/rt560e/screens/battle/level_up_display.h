#pragma once
// The level-up display of the battle: a unit that gained levels is named in
// a one-line blue message popup with its new level. Units announced
// together (numbered 1, 2, ...) each get their own row, 40 pixels below the
// previous, up to five rows before the rows start again at the top. Main
// thread only.

#include <cstdint>

class clsCharacter;

void gShowLevelUpDisplay(clsCharacter& unit, int32_t number);
