#pragma once
// Pirate crews on random floors: the crew slots of the floor, the draw of a
// slot's crew when the floor is built, the join test that lets a crew come
// on board at the start of a player turn, the arrival countdown of the
// player's own crew, the opening talk, the choice of the next room, the
// special-floor marker and the restart choice test. Main thread only.

#include <cstdint>

inline constexpr int32_t kCrewSlotCount = 2;
inline constexpr uint8_t kOwnCrew = 200;
inline constexpr uint8_t kNoShipPart = 0xFF;

// The floor's crew slots. The random floor's set-up fills them; the battle
// reads and advances them.
struct stcFloorCrews {
    uint8_t mSlotCount;                  // crew slots of this floor
    uint8_t mPlaced;                     // crews placed; the slot the next test looks at
    uint8_t mPresent[kCrewSlotCount];
    uint8_t mJoined[kCrewSlotCount];
    uint8_t mCrewId[kCrewSlotCount];     // pirate.dat key; 200 the player's own crew
    uint8_t mShipPart[kCrewSlotCount];   // kNoShipPart none
    int32_t mArrived[kCrewSlotCount];    // the arrival flag of the floor state
    int32_t mOwnCrewSwitch;              // the player's crew may be drawn
    int32_t mOwnMinTurn;                 // its minimum turn under game flag 4608
    uint8_t mRaidCrew;                   // the fixed crew of a raid (game flag 3437), set up as 200
    uint8_t mNextRoom;                   // the room kind gPickNextRoom chose
    uint8_t mRoomByte;                   // the room the pending level counter asks for
    int16_t mRequestedCrew;              // a crew asked for by the story (0 none)
    uint8_t mShipByte;                   // 2 chooses the first mode of each pair
};
extern stcFloorCrews g_FloorCrews;

// Field offsets of a pirate.dat row (784 bytes) and a room table row (92).
inline constexpr int32_t kPirateRowKey = 64;
inline constexpr int32_t kPirateRowShip = 502;
inline constexpr int32_t kPirateRowMinTurn = 503;
inline constexpr int32_t kPirateRowAppearance = 503;  // + item category 1..18
inline constexpr int32_t kPirateRowResidents = 522;
inline constexpr int32_t kPirateRowObjects = 523;
inline constexpr int32_t kPirateRowExtraClasses = 524;  // five 16-bit class ids
inline constexpr int32_t kPirateRowSkills = 534;        // six 16-bit skill ids
inline constexpr int32_t kShipRowKey = 4;
inline constexpr int32_t kShipRowPart = 460;
inline constexpr int32_t kRoomRowResult = 0;
inline constexpr int32_t kRoomRowKind = 4;
inline constexpr int32_t kRoomRowWeights = 5;  // + item category 1..18
inline constexpr int32_t kRoomRowDefaultWeight = 24;

// The pirate.dat row of a key (null for none) and its index (-1).
const uint8_t* gFindPirateRow(int32_t key, int32_t* index = nullptr);

// Whether the crew of the slot joins now: its id byte, or 0.
int32_t gTryPirateJoin(int32_t slot);
// One turn of the own crew's countdowns: slot + 1 of a crew arriving now, 0.
int32_t gPirateCountdown();
// Phase 10060: the opening talk once no talk is active.
void gOpeningTalkStep();
// The marker of a special floor at battle set-up.
void gPlaceFloorMarker();
// The next room kind (0 or 2 from the callers): the chosen room's result id,
// -1 when no room can be chosen.
int32_t gPickNextRoom(int32_t kind);
// The restart choice of phase 99 takes the special handler.
bool gIsSpecialRestart();
// Draws the crew of a slot while the floor is built.
void gPickFloorCrew(int32_t slot);
// Phases 10050 (slot 0) and 10052 (slot 1, the crews placed set to 1): the
// join test; on a join the ship part is placed (mode 3 or 0, 4 or 2, the
// first when the floor's ship byte is 2) and the crew's placement follows
// (10051, 10053); otherwise the turn start (10003).
void gCrewJoinStep(int32_t slot);
// The joined crew's ship part placed on the map after a join test.
void gPlaceJoinedShipPart(int32_t slot, int32_t mode);
