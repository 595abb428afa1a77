#pragma once
// The skill entry line (a passive skill or a magic by its listed id, with
// its kind icon and level badge) and the passive skill's help bar, which the
// unit magic and skill screens and the skill equip screen draw.

#include <cstdint>

// Colour type: 0 base, 1 shade, 2 white, 3 blue, 4 (64, 64, 128, 128). An id
// of 0 or without a row shows text 10012. Answers 0.
int32_t gDrawSkillEntry(int32_t id, int32_t level, int32_t x, int32_t y, uint32_t depth, int32_t colourType);
// The same line for an mskill.dat row: the name at x + 26, the level badge
// at the given depth; a null row or one of id 0 shows text 10011 at
// (x + 28, y). Answers 0.
int32_t gDrawSkillEntryRow(const uint8_t* row, int32_t level, int32_t x, int32_t y, uint32_t depth,
                           int32_t colourType);
// The mskill.dat row's description in the help bar at y (195 when
// negative); nothing for id 0 or an id without a row.
void gDrawPassiveHelpBarById(int32_t id, int32_t y);
// The row's description in the help bar at y 477; nothing for a null row
// or while game flag 4093 is set.
void gDrawPassiveHelpBar(const uint8_t* row);
