#pragma once
// What the ship editor's building reads of the ShipParts.dat rows and the
// obtained part list, the fit rule of a body, rear and top, and the checks
// a pirate record of the save passes before the editor uses it. Main thread
// only.

#include <cstdint>

class clsPirate;

// ShipParts.dat row fields (616-byte rows).
inline constexpr int32_t kShipPartRowSlotAt = 66;      // signed byte, 0 body .. 5 top
inline constexpr int32_t kShipPartRowFitTypeAt = 68;   // 16-bit
inline constexpr int32_t kShipPartRowPlaceAt = 72;     // x, y, z (32-bit) per body fit type
inline constexpr int32_t kShipPartRowCrewAt = 348;     // 16-bit
inline constexpr int32_t kShipPartRowStatAAt = 350;    // signed byte
inline constexpr int32_t kShipPartRowStatBAt = 351;    // signed byte
inline constexpr int32_t kShipPartRowBonusAt = 353;    // signed byte
inline constexpr int32_t kShipFitTypes = 45;           // placements a row holds
inline constexpr int32_t kShipCrewCapacityMax = 10;
inline constexpr int32_t kShipStatAMax = 9;

// The model row of a part key: key - {70, 139, 195, 259, 315, 371}[slot],
// slot = key / 100 - 1; -1 when the key has no slot or the row falls
// outside its kind's rows (such a key counts as no part).
int32_t gShipPartModelRow(int32_t key);
// The ShipParts.dat row of a usable key (above 0, with a model row), or
// null.
const uint8_t* gShipPartRowOfKey(int32_t key);
// A row's fields; 0 (the fit type -1) for a null row.
int32_t gShipPartFitType(const uint8_t* row);
int32_t gShipPartCrew(const uint8_t* row);
int32_t gShipPartStatA(const uint8_t* row);
int32_t gShipPartStatB(const uint8_t* row);
int32_t gShipPartBonusByte(const uint8_t* row);
// The placement (x, y, z) of a part on a body of fit type t; zeros for a
// type outside the row.
void gShipPartPlacement(const uint8_t* row, int32_t fitType, int32_t out[3]);

// The fit rule over the fit types of body (t0), rear (t2) and top (t5),
// -1 for an empty slot: false when the three cannot stand together.
bool gShipFitTypesAgree(int32_t t0, int32_t t2, int32_t t5);

// The obtained list: the index of the first used entry holding the key
// (-1 none); its bonus and skill; the used entries of a slot in list order
// into `out` (room for `room`), answering their number.
int32_t gShipObtainedIndex(int32_t key);
int32_t gShipObtainedBonus(int32_t key);
int32_t gShipObtainedSkill(int32_t key);
int32_t gShipObtainedOfSlot(int32_t slot, int32_t* out, int32_t room);
bool gShipSlotHasObtained(int32_t slot);

// A pirate record of the save made safe to read: the member count held to
// 15, and a part key without a model row cleared to no part.
void gCheckPirateRecord(clsPirate* record);

// The deck points of a stored ship, found on the deck's cell grids: H is
// the standing height of cell (x, z) at h[z * 80 + x] (below 0 on the
// deck), a cell is free where blocked[z * 80 + x] is 0. `bodyType` is the
// body's fit type, `partBx` the x placement of part 500 and `partKz` the z
// placement of part 200 for that type. Points A and B come with the cells
// (within 0..78) whose corner heights give their heights; a K not found
// leaves k* as they were.
struct stcShipDeckPoints {
    int32_t ax = 0, az = 0, bx = 0, bz = 0, ex = 0, ez = 0;
    int32_t aCellX = 0, aCellZ = 0, bCellX = 0, bCellZ = 0;
    bool kFound = false;
    int32_t kx = 0, kz = 0, kh = 0;
};
void gFindShipDeckPoints(const float* h, const uint8_t* blocked, int32_t bodyType, int32_t partBx, int32_t partKz,
                         stcShipDeckPoints* out);
