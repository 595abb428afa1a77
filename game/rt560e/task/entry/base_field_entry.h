#pragma once
// What the screens outside the base field call of it: the state object and
// its leaving, the mode they return it to, the camera's follow target, the
// leader's seat and the seated roster units, and the small world rules the
// field walk and the assembly share with it (a layout cell's world point,
// the depth bias, the pointer over a figure). Defined by the base field's
// own screens. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcBaseField;
struct stcCharaRecord;

inline constexpr int32_t kBaseFieldTaskId = 7;

// The modes the frame step dispatches on (the others have no row yet).
enum : int32_t {
    kBaseModeWalk = 0,
    kBaseModeStatus = 10,
    kBaseModeCharaList = 11,
    kBaseModeStatusViewer = 12,
    kBaseModeBag = 13,
    kBaseModeSeatEdit = 20,
    kBaseModeSeatEditMarker = 30,
    kBaseModeCommandMenu = 50,
    kBaseModeAssembly = 60,
    kBaseModeAssemblyWait = 70,
    kBaseModeTalkWait = 100,
    kBaseModeTalkRelease = 120,
    kBaseModeOptions = 140,
    kBaseModeConfirm = 150,
    kBaseModeTalkToWalk = 160,
    kBaseModePartyList = 161,
    kBaseModeRoomEditInit = 190,
    kBaseModeRoomEdit = 191,
    kBaseModeTortureEntry = 220,
    kBaseModeTorture = 221,
    kBaseModeTransferTo = 250,
    kBaseModeTransferToScreen = 251,
    kBaseModeTransferFrom = 260,
    kBaseModeTransferFromScreen = 261,
    kBaseModeRelationChart = 270,
    kBaseModeRelationPartner = 271,
    kBaseModeEntryTalks = 280,
};

// The one base field state object, alive for the whole run.
extern stcBaseField g_BaseField;
// Before the switch to the field script task: the scene is taken down.
void gLeaveBaseField(stcBaseField* field);

// ---- Mode stack
// Empties the stack.
void gSetBaseFieldMode(int32_t mode);

// ---- Camera and roster
// What the camera follows: below 0 nothing, 0 the avatar, 1-999 battle unit
// t - 1, 1001 and up event actor t - 1001.
extern int32_t g_CameraFollowTarget;
// The view of a return from an assembly vote: the camera, following nothing,
// looks at the assembly's stage, and the cursor stands there hidden.
void gViewAssemblyStage();
extern int32_t g_LeaderRosterIndex;
int32_t gSpawnRosterUnitAtSeat(int32_t rosterIndex);
void gPlaceLeaderAtSeatKeepUnit();
void gSetProposerUnit(int32_t unit);
// 1 when the character may be dismissed: its class passes gIsAssemblyClass
// and no in-use member of a pirate crew or unit of an edited map is it (by
// its unique id).
int32_t gIsCharaDismissable(const stcCharaRecord* record);

// ---- World rules
// The world point of a layout cell: (x * 12, stand height, z * 12 + 12).
void gLayoutCellToWorld(int32_t x, int32_t z, float out[3]);
int32_t gGetFieldDepthBias();
// The mouse pointer lies on the unit's figure: the 24-wide quad of its
// display height around its anchor, projected to the screen; with
// levelEdges its lower and upper edges are levelled first (the field walk's
// talk quad).
bool gIsPointerOnFigure(clsCharacter* unit, bool levelEdges);
