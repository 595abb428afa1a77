#pragma once
// The range overlay of the battle map: coloured cells (attack and effect
// ranges, front cells) kept as a list in g_HexMap with the reach mask beside
// it. Main thread only.

// The kinds of the used entries become none and the count 0.
void gClearRangeOverlay();
