#pragma once
// The pirate ship's obtained parts: 16-byte entries in the game work's ship
// block (300 of them), each a ShipParts.dat row with a random skill of its
// kind and a random level, for the ship editor. In-use entries stay packed
// at the front; shipPartCount counts them. Main thread only.

#include <cstdint>

// One entry as the saved image holds it.
struct stcShipPartEntry {
    int32_t inUse;  // 1 in use
    uint16_t partId;
    uint8_t pad6[2];
    int32_t skillId;  // a ShipPartsSkill.dat id, 0 none
    uint8_t level;
    uint8_t pad13[3];
};
static_assert(sizeof(stcShipPartEntry) == 16);

// The encyclopedia's mark for an obtained part. Installed by the game's
// start-up (gInstallGameHooks: the encyclopedia's ship part marks); nothing
// is marked without it.
extern void (*g_RegisterShipPartInEncyclopedia)(uint16_t partId);

// The deck side grid: 80 x 80 bytes indexed x * 80 + z, each the side (0 or
// 1) whose stamped part made the cell an open deck cell, kNoShipDeck (-1)
// on no deck; the boarding test (character/unit/ship_boarding.h), the
// pirate battle and the script system calls that sink a ship read it. Cells
// with x or z outside 0..78 are on no deck. It starts with no deck and the
// map's reset clears it (gClearShipPartGrid).
inline constexpr int32_t kShipGridSide = 80;
inline constexpr uint8_t kNoShipDeck = 0xff;
extern uint8_t g_ShipPartGrid[kShipGridSide * kShipGridSide];
void gClearShipPartGrid();

// The ShipParts.dat row of the part (first with the id), or null.
const uint8_t* gFindShipPartRow(uint16_t partId);
// Entry i (0-299) of the ship block, copied out and back.
stcShipPartEntry gGetShipPartEntry(int32_t i);
void gSetShipPartEntry(int32_t i, const stcShipPartEntry& entry);

// Adds the part with a random skill and level and sets its story flag: 1, or
// 0 for a part without a row, one already held, or no free entry.
int32_t gObtainShipPart(uint16_t partId);
// Takes the part out, closing up the entries after it, and undoes what
// holding it set.
void gRemoveShipPart(uint16_t partId);
// Undoes what holding a ship part set: its story flag is cleared. (The map
// records stay alone: which entry of the ship-part flag table names a map,
// and which field of it is reset, is not laid out.)
void gOnShipPartRemoved(uint16_t partId);
bool gHasShipPart(uint16_t partId);
// Orders the counted entries by part id.
void gSortShipParts();
// Flag 2060 when flags 1954 and 3220 are both set.
void gShipPartSetBonus();
