#pragma once
// The battle bag (battle phase 70): the party's 64-entry bag for the acting
// unit, eight rows at a time, with sorting, the display mode, sending an
// item to the warehouse after a confirmation, and using an item, which hands
// over to the target choice (phase 71) or a confirmation phase. Input waits
// while a message popup is on screen; the drawing happens every frame. Main
// thread only.

#include <cstdint>

inline constexpr int32_t kBagRows = 8;
inline constexpr int32_t kBagEntries = 64;

// Handler of phase 70: one frame of input, then the drawing.
void gUnitPanel();

// The wheel over the bag: up 8 (not below 0); down 8, or the last page (56)
// when the top plus 16 passes the last entry.
int32_t gBagWheelTop(int32_t top, bool down);
// The top row of a scroll-bar point: 56 x (y - 232) / 205 held to 0..56.
int32_t gBagBarTop(int32_t pointerY);
// The width unit of the help rows by text language: 9, 7 (language 2), else 5.
int32_t gBagHelpColumns(uint32_t language);
