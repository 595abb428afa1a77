#pragma once
// What a ship floor (game flag 3430) keeps of its ship for the boarding
// test (clsCharacter::mCheckShipBoarding): the ship-part grid, 80 x 80 bytes
// indexed x * 80 + z, each the number of the ship part that covers the cell.
// A cell is on the ship when its byte equals the ship's own part number (the
// first byte of g_PirateShip, its side-0 model index); cells with x or z outside 0..78 are off it.
// Reserved rectangle 0 of the map (gamefuncs/reserved_areas.h) is the deck
// area that also counts as aboard. Main thread only.

#include <cstdint>

// Whether cell (x, z) is covered by the ship's own part.
bool gIsCellOnShip(int32_t x, int32_t z);
