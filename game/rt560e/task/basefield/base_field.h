#pragma once
// The base field: screen task 7, the walkable base between battles. The
// player walks the avatar (g_Cursor, dressed as the leader) among the
// characters seated on the base layout; everything the base offers is a
// numbered mode of this one task, and modes nest through a 16-entry stack so
// that a screen opened from another returns to it. This module holds the
// state object, the mode stack, the frame step with its table of modes, the
// talk-target and seat rules, the set-up of the scene and the walk mode with
// the talk start. Modes whose screens are not built yet do nothing in the
// dispatch. Main thread only.

#include <cstdint>

#include "game/rt560e/game/game/field_pieces.h"
#include "game/rt560e/task/entry/base_field_entry.h"
#include "game/rt560e/task/basefield/base_field_state.h"

class clsCharacter;
struct stcCharaRecord;
struct stcPlacedSeat;

inline constexpr int32_t kBaseFieldModeStackSize = 16;


// Module state.
extern int32_t g_BaseFieldMode;
extern int32_t g_BaseFieldModeStack[kBaseFieldModeStackSize];
extern int32_t g_BaseFieldModeDepth;

// What the scripts set and count of the base field: the cell-marker switch
// and its setting (1 at start), the notice counter that lets one base
// notice through while it is 0, and the two habit id bytes the habit notice
// names.
extern uint8_t g_CellMarkerSwitch;
extern uint8_t g_CellMarkerSetting;
extern uint8_t g_BaseNoticeCounter;
extern uint8_t g_BaseHabitBytes[2];

// ---- Task entry and frame ----
void gBaseFieldTask(int32_t firstCall);
void gBaseFieldMain(stcBaseField* field, int32_t firstCall);
void gBaseFieldSetup(stcBaseField* field);
void gBaseFieldUpdateScene(stcBaseField* field);
// The scene step's pass over the flying objects: one that fell to the ground
// under it or left the base map (x, z outside -12 .. 780) is freed; one
// within a squared distance of 90 of an active unit is freed and the unit
// plays its reaction; the others move by their velocity.
void gStepBaseThrownObjects();
// The camera override: the latch is 1 while game flag 2067 is set; on the
// first frame the flag is clear with the latch set, the camera takes the
// base's saved view (game-work pitch, yaw and distance) and the latch drops.
extern uint8_t g_BaseCameraOverrideLatch;
void gBaseCameraOverrideStep();

// ---- Mode stack ----

// ---- Rules ----
// The talk target for the frame: the highest-indexed active unit in reach
// of the reference point (the seat under the avatar while seat editing or
// showing a status, else the avatar), -1 when none.
int32_t gChooseTalkTarget();
// Under ZANT_TRACE_SCRIPTS, a decide of the free walk that starts no talk
// (no one in reach, or the camera turning or zooming): the avatar's map
// cell and facing, "no talk: N" with N = 1000 x (100 x cell x + cell z)
// plus the facing in degrees, 0-359.
void gTraceWalkWithoutTalk();
// The unit the base field keeps as its current one, as scripts name it (unit
// id 999): the talk target while the base field is set up, else -1.
int32_t gGetFieldCurrentUnit();
// The placed-seat index under the avatar's layout cell, -1 when none.
int32_t gFindSeatUnderAvatar();
// One seat's rating (0-100) as gUpdateSeatRatings computes it.
int32_t gRateSeat(const stcPlacedSeat* seat);
// The rating word of a placed seat (bytes 98-99 of the record).
int32_t gGetSeatRating(const stcPlacedSeat* seat);
void gSetSeatRating(stcPlacedSeat* seat, int32_t rating);
int32_t gGetProposerUnit();
bool gIsAssemblyClass(int32_t classId);

// The description window of the committee piece under the avatar and its
// group panel (walk mode).
void gDrawPieceUnderAvatar();
// The seat's map panel at (48, offset + 27): the map record of the seat
// under the avatar, its area, name, progress and second value. Nothing
// without a seat there, a map id or a record.
void gDrawSeatMapPanel(int32_t offset);

// ---- Roster on the field ----
void gSpawnBaseFieldRoster();
void gRespawnBaseFieldRoster();
void gResetBaseFieldToWalk();
// The script command's layout group (gBaseFieldSetLayoutGroup): only while
// the base field is active, the field objects' show values become `mode`,
// kept as the piece ground raise, and the seat markers are placed again.
void gSetBaseFieldObjectsMode(int32_t mode);

// The hint window of walk mode: its rows (layout editing first, then the
// group menu, each shown while available), the window's top and each row's
// text y (-1 for a row not shown). French rows are 25.2 apart.
struct stcBaseHintLayout {
    int32_t rows;
    int32_t top;
    int32_t layoutY;
    int32_t groupY;
};
stcBaseHintLayout gBaseHintLayout();
// The hint window and its texts (drawn by the scene step in walk mode).
void gDrawBaseHintWindow();

// ---- Walk mode and talking ----
void gWalkModeStep(stcBaseField* field);
// Starts the talk of the unit's character; the script number, 0 when no
// talk started.
int32_t gStartTalkWithUnit(stcBaseField* field, clsCharacter* unit);
// 0 no talk (a geo symbol or an object), 1 a talk, 2 downed.
int32_t gGetTalkKind(stcBaseField* field, const clsCharacter* unit);
// The script number of an ordinary character's talk, with r in 0..4.
int32_t gTalkScriptNumber(const clsCharacter* unit, int32_t r);

// ---- Record views ----
// Fields of the character record the talk rules read that the record does
// not name: the type word is the class family (`classFamily`), the voice
// byte the display variant (`variant`, as the voice commands read it), the
// talk-lock byte `byte4417` (gCharaTalkLock: basefield/base_field_state.h). The action word of a unit is its talk mode
// (`mTalkMode`).
int32_t gCharaTypeWord(const stcCharaRecord* record);
int32_t gCharaVoiceByte(const stcCharaRecord* record);
int32_t gUnitActionWord(const clsCharacter* unit);

