#pragma once
#include <cstdint>

// Random floors and pirates as the game's frame and shut-down reach them.
//
// Stand-in until random floors and pirates are built: no floor or crew
// exists and no special dungeon runs.

struct stcFloorModelList {};
struct stcPirateShared {};

// The two model lists of the random floors, and the three shared pirate
// objects.
extern stcFloorModelList g_FloorModelLists[2];
extern stcPirateShared g_PirateShared[3];

// Releases the list's model instances and its shared reference.
void gReleaseFloorModels(stcFloorModelList* list);
// Releases the pirate crews' shared reference.
void gReleasePirateShared(stcPirateShared* object, void* unused);
// While game flag 3433 is set: steps the special-dungeon rules and, unless
// paused, their play clock.
void gUpdateDungeonClock();

// The random-floor mode's own work when a battle is entered. Stand-in until
// the random floors are built: there is none yet.
void gEnterRandomFloorBattle();

// True in map kind 5 while game flag 4230 is clear (sinking terrain).
bool gIsSinkTerrainMode();
// The special-floor rule slots of the current floor holding a passive skill:
// their two values added to `values` and the percent stored; true when one
// matched. None matches until the random floors install their rules
// (and never outside game flag 3433).
// Stand-in until the random floors are built.
extern bool (*g_FloorRulePassiveHook)(int32_t passiveId, int32_t values[2], int32_t* percent);
bool gFindFloorRulePassive(int32_t passiveId, int32_t values[2], int32_t* percent);
// Floors cleared in the survival run (current floor minus its start); 0
// until the survival run installs its count.
// Stand-in until the survival attack mode is built.
extern int32_t (*g_SurvivalFloorsClearedHook)();
int32_t gSurvivalFloorsCleared();

// The pirate ship and crews as the script position targets read them: the
// ship's part slots (points in world units) with the slots its first and
// second parts take and the kind of each side's ship, two crew places and
// the current crew of the random floor, the floor's two special points, the
// floor's pirate id and the random-floor mode.
// Stand-in until random floors and pirates are built: nothing places a ship
// or a crew (every value 0) and no random-floor mode is on.
inline constexpr int32_t kShipPartSlotCount = 12;
struct stcShipPoint {
    float mX, mY, mZ;
};
struct stcPirateShipPlace {
    int32_t mFirstPart;
    int32_t mSecondPart;
    stcShipPoint mSlots[kShipPartSlotCount];
    int32_t mSideKind[2];
};
extern stcPirateShipPlace g_PirateShip;
struct stcPirateCrewPlace {
    int32_t mShipCellX, mShipCellZ, mShipHeight, mShipSpanX, mShipSpanZ;
    int32_t mFloorCellX, mFloorCellZ, mFloorHeight;
    int32_t mMount[6][3];
};
extern stcPirateCrewPlace g_PirateCrew0;
extern stcPirateCrewPlace g_PirateCrew1;
extern stcPirateCrewPlace g_CurrentCrew;
extern stcShipPoint g_FloorSpecialPoints[2];
extern int32_t g_RandomFloorPirateId;
extern bool g_RandomFloorMode;
bool gIsRandomFloorMode();
// The random floor's mode byte, which chooses the floor gimmicks of its
// special floors (0..2 the dungeon kinds). Stand-in until random floors are
// built: mode 0.
extern uint8_t g_RandomFloorModeByte;
