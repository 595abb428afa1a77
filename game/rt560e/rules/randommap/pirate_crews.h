#pragma once
// Pirate crews: a captain and up to fourteen members with their ship, kept
// in clsPirate records (game/game_work_records.h). The battle crew and the
// two crews a random floor handles are globals here; the game work holds
// three more. This holds the crews' tables (pirate.dat, ship.dat,
// ShipParts.dat), the crew fields of a character record, the ship copy and
// the per-side state of a pirate battle; building members and spawning them
// as battle units is in character/unit/pirate_crew_units.h. Main thread
// only.
//
// Rows come from outside: an id the tables lack is never dereferenced, a
// member count is held to 15, and a member whose row is missing is left
// unbuilt.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/game/game_work_records.h"

struct stcCharaRecord;

// pirate.dat row (784 bytes).
inline constexpr size_t kPirateRowSize = 784;
inline constexpr size_t kPirateRowName = 0;
inline constexpr size_t kPirateRowId = 64;
// The ship part a beaten crew leaves (u16; 0 none): a place of our own in
// bytes no other field of the row takes.
inline constexpr size_t kPirateRowRewardPart = 66;
inline constexpr size_t kPirateRowShipValues = 472;  // six bytes, 472..477
inline constexpr size_t kPirateRowMark = 500;
inline constexpr size_t kPirateRowMemberCount = 501;
inline constexpr size_t kPirateRowShipId = 502;
inline constexpr size_t kPirateRowPartChangeTurn = 523;
inline constexpr size_t kPirateRowClasses = 526;       // 15 x u16
inline constexpr size_t kPirateRowLevelPercents = 556;  // 15 x u16
inline constexpr size_t kPirateRowSpawnBytes = 586;    // 15 bytes
inline constexpr size_t kPirateRowPositions = 604;     // 15 x (s32 x, y, z)
// ship.dat row (480 bytes).
inline constexpr size_t kShipRowSize = 480;
inline constexpr size_t kShipRowId = 4;
inline constexpr size_t kShipRowTurnValue = 6;
inline constexpr size_t kShipRowPartIds = 460;  // six x u16, kind 0 first
inline constexpr size_t kShipRowSizeX2 = 472;
inline constexpr size_t kShipRowSizeExtra = 473;
inline constexpr size_t kShipRowSizeX1 = 474;
inline constexpr size_t kShipRowSizeZ1 = 476;
inline constexpr size_t kShipRowSizeZ2 = 477;
inline constexpr size_t kShipRowHeightH1 = 478;
inline constexpr size_t kShipRowHeightH2 = 479;
// ShipParts.dat row (616 bytes): the key (a part of kind k has an id
// 100 (k + 1) + n), one field at 68 (a part's block index, a body's size
// column) and triples of attachment offsets per size column from 72.
inline constexpr size_t kShipPartRowSize = 616;
inline constexpr size_t kShipPartRowId = 0;
inline constexpr size_t kShipPartRowName = 2;  // 64 bytes
inline constexpr size_t kShipPartNameBytes = 64;
inline constexpr size_t kShipPartRowColumn = 68;
inline constexpr size_t kShipPartRowTriples = 72;
inline constexpr int32_t kShipPartColumns = (kShipPartRowSize - kShipPartRowTriples) / 12;

inline constexpr uint16_t kOwnCrewKind = 200;
inline constexpr int32_t kCrewLevelCap = 9999;

// The crew fought in a pirate battle and the two crews of a random floor
// (crew A is also the crew the player designed).
extern clsPirate g_BattlePirateCrew;
extern clsPirate g_FloorPirateCrewA;
extern clsPirate g_FloorPirateCrewB;

// Row lookups by key; null for a key the table lacks.
const uint8_t* gFindPirateDatRow(int32_t id);
const uint8_t* gFindShipDatRow(int32_t id);
const uint8_t* gFindShipPartsRow(int32_t id);
// The attachment triple of a part row for a size column; false (and zeros)
// for a column outside the row.
bool gShipPartTriple(const uint8_t* partRow, int32_t column, int32_t out[3]);

// The crew fields of a character record (bytes of the record that no other
// rule reads): the crew flag, the crew side (0 or 1), the side byte the
// crew fights on, the no-score flag, the deck streak (0..99), the battle
// slot, the id-14 flag and the value a stored member keeps, and the six
// crew-skill words.
uint8_t& gRecordCrewFlag(stcCharaRecord& record);
uint8_t& gRecordCrewSide(stcCharaRecord& record);
uint8_t& gRecordPirateSide(stcCharaRecord& record);
uint8_t& gRecordNoScore(stcCharaRecord& record);
uint8_t& gRecordDeckStreak(stcCharaRecord& record);
uint8_t& gRecordCrewSlot(stcCharaRecord& record);
uint8_t& gRecordCrewId14(stcCharaRecord& record);
uint8_t& gRecordCrewValue(stcCharaRecord& record);
int16_t gRecordCrewSkill(const stcCharaRecord& record, int32_t i);
void gSetRecordCrewSkill(stcCharaRecord& record, int32_t i, int16_t skill);
uint8_t gRecordNoScoreOf(const stcCharaRecord& record);
uint8_t gRecordPirateSideOf(const stcCharaRecord& record);
uint8_t gRecordCrewFlagOf(const stcCharaRecord& record);
uint8_t gRecordCrewSideOf(const stcCharaRecord& record);

// The pirate id of a battle slot (0 or 1; 200 the player's own crew).
int32_t gGetSlotPirateId(int32_t slot);

// Kind, turn value, name, crew skills, part ids and values and the ship
// values (all but 4 and 5) of the source; no members are left.
void gCopyPirateShip(clsPirate* crew, const clsPirate* source);
// The crew's member count held to 15.
int32_t gCrewMemberCount(const clsPirate* crew);


// The per-side state of a pirate battle (sides 0 and 1).
struct stcPirateSideState {
    int32_t mSideFlagA[2];
    int32_t mCrewAlive[2];
    int32_t mSideShip[2];
    int32_t mValue;

    stcPirateSideState() { mReset(); }
    // All seven values 0.
    void mReset();
};
extern stcPirateSideState g_PirateSideState;

// 1 when side 0 or 1 is the own crew (pirate id 200) and its mSideFlagA is
// set.
int32_t gIsOwnCrewSideFlagA(const stcPirateSideState* state);
