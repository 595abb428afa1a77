#pragma once
#include <cstdint>

// Random floors and pirates as the game's frame and shut-down reach them.
//
// Stand-in until random floors and pirates are built: no floor or crew
// exists and no special dungeon runs.

struct stcFloorModelList {
    // The item symbols of the list: how many are placed, whether they take
    // the map colour, and that colour (1.0 neutral) with its fade frames.
    int32_t mPlaced = 0;
    uint8_t mColourSwitch = 0;
    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t mFadeFrames = 0;
};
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
    // The part id of each slot (-1 none) and the parts' colour.
    int32_t mPartIds[kShipPartSlotCount];
    float mColour[4];
    int32_t mColourFrames;
    // Releases the parts' models: every slot's id -1 (the flag also takes
    // the side slots, which the stand-in has none of).
    void mReleaseParts(int32_t flag);
    void mSetPartId(int32_t slot, int32_t id);
    int32_t mGetPartId(int32_t slot) const;
    void mFadeColour(float r, float g, float b, float a, int32_t frames);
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

// ---- What the camera and map script commands use of the random floors and
// pirates, in their least form.
// Stand-in until random floors and pirates are built: the floor's camera
// distance is the middle band; the floor information keeps its pirate rate,
// light values and item byte; the start marker goes on the first free cell
// of the terrain; the extra gimmick, the optional object, the floor objects
// and the properties roll place nothing; the route search walks free cells.
class clsHexMap;
struct stcItemWork;

int32_t gGetFloorCameraDistance();

struct stcRandomFloorInfo {
    uint32_t mPirateRate;
    // Ambient, key and third light.
    float mLight[3];
    uint8_t mItemByte;
    // Rates 100, lights as the map had them, no item byte.
    void mInit();
    void mTakeItemByte(const stcItemWork* item);
};
extern stcRandomFloorInfo g_RandomFloorInfo;
void gRollFloorProperties(stcRandomFloorInfo* info, const stcItemWork* item);
// Ambient 0.1, key 0.5, third 0.7.
void gSetFloorLightDark(stcRandomFloorInfo* info);
// Ambient 0.1 - level / 100 x 0.1, key 0.5, third 0.7.
void gSetFloorLightByLevel(stcRandomFloorInfo* info, int32_t level);

// The two ship slots: in use (a word of 100 holds a ship), a state byte,
// the ship id and six part colour entries each.
struct stcShipSlotState {
    int32_t mInUse[2];
    uint8_t mState[2];
    int32_t mShipId[2];
    uint8_t mPartColour[2][6];
};
extern stcShipSlotState g_ShipSlotState;

// The item symbol lists are g_FloorModelLists.
void gReleaseItemSymbolModels(stcFloorModelList* list);
void gPlaceItemSymbols(stcFloorModelList* list);
void gSetItemSymbolColourSwitch(stcFloorModelList* list, int32_t value);
void gFadeItemSymbolColour(stcFloorModelList* list, float r, float g, float b, float a, int32_t frames);

// Six floor-state values: two -1, four 0.
extern int32_t g_FloorCounters[6];
void gResetFloorCounters();

// The placement record of one floor build.
struct stcFloorPlacement {
    int32_t mStartX = -1;
    int32_t mStartZ = -1;
    bool mRouteFound = false;
};
// 1 when placed.
int32_t gPlaceFloorStartMarker(stcFloorPlacement* record);
int32_t gPlaceFloorExtraGimmick(stcFloorPlacement* record);
void gPlaceFloorOptionalObject(stcFloorPlacement* record);
// Whether free cells of the terrain join the two cells; kept in the record.
bool gFindFloorRoute(stcFloorPlacement* record, int32_t x1, int32_t z1, int32_t x2, int32_t z2);
// The floor set up for its number (the number kept).
extern int32_t g_RandomFloorNumber;
void gSetupRandomFloor(const stcItemWork* item, int32_t floor);
void gPlaceFloorObjects(const stcItemWork* item, int32_t floor);
