#pragma once
// What the base field's modes share of it: its state object with the room
// editor it holds, the mode stack, the leader and talk units, the command
// menu's rows, the selected seats and their ratings, the availability
// tests of the layout and group menus, the group panel and the base field's
// hooks into the PC layer. Defined by the base field (base_field.cpp).
// Main thread only.

#include <cstdint>

#include "game/rt560e/task/entry/base_field_entry.h"

class clsCharacter;
struct stcCharaRecord;

// ---- The room editor (modes 190 and 191: basefield/room_editor.h)
inline constexpr int32_t kRoomEditorGridSize = 11;
inline constexpr int32_t kRoomEditorGridCells = kRoomEditorGridSize * kRoomEditorGridSize;
inline constexpr int32_t kRoomEditorDisplacedCapacity = 32;

struct stcRoomEditor {
    int16_t request = -1;  // screen pushed at the end of the step, -1 none
    int16_t stack[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int16_t depth = 0;
    uint32_t reset = 0;  // the request replaces the whole stack
    uint32_t pop = 0;    // drop the top screen
    int32_t cursor = 0;  // list row 0-7
    int32_t top = 0;     // list first row
    int32_t rotation = 0;
    uint16_t rooms[48] = {};  // piece indices, 0xFFFF empty
    uint16_t roomCount = 0;
    int32_t displacementState = 0;
    int32_t questionOpen = 0;
    int32_t questionCursor = 1;  // 0 yes, 1 no
    int32_t questionTop = 0;
    uint16_t displaced[kRoomEditorDisplacedCapacity] = {};  // unique ids
    uint16_t displacedCount = 0;
    uint32_t shapeEdit = 0;
    int32_t gridX = 5;
    int32_t gridY = 5;
    int32_t shape[kRoomEditorGridCells] = {};  // row-major, 1 a group cell
    int32_t shapeCount = 0;
    int32_t fixed[kRoomEditorGridCells] = {};  // 1 a built cell, 2 its cell 1
    int32_t fixedCount = 0;
    int32_t groupIndex = -1;
    int32_t capacity = 0;
    uint32_t resetQuestion = 0;
    int32_t resetCursor = 1;
    int32_t resetTop = 0;

    // The list position of the cursor (top + cursor).
    int32_t mListPosition() const { return top + cursor; }
    // The screen on top: 0 when the stack is empty.
    int32_t mTopScreen() const { return depth > 0 && depth <= 16 ? stack[depth - 1] : 0; }
};

// The base field's state (g_BaseField).
struct stcBaseField {
    // 1 between the set-up and gLeaveBaseField.
    int32_t active = 0;
    // The yes/no dialog of seat editing.
    int32_t removeDialogOpen = 0;
    int32_t removeDialogCursor = 0;
    int32_t removeDialogScroll = 0;
    // 1 after the set-up: the walk and edit screens show the seat panels.
    uint8_t groupPanelToggle = 0;
    // The room editor of modes 190 and 191.
    stcRoomEditor roomEditor;
};

// ---- Module state
extern int32_t g_LeaderUnit;
extern int32_t g_TalkTarget;
extern int32_t g_SeatUnderAvatar;
extern int32_t g_ProposerUnit;
extern int32_t g_BaseCommandRow;
extern int32_t g_BaseCommandSavedRow;
extern uint8_t g_SelectedSeatCount;
extern int32_t g_SelectedSeats[16];

// ---- Mode stack (gSetBaseFieldMode: entry/base_field_entry.h)
int32_t gGetBaseFieldMode();
// Saves the current mode and makes `mode` current; answers the mode that was
// current. A push onto a full stack is refused (reported, nothing changes).
int32_t gPushBaseFieldMode(int32_t mode);
// The mode saved n pushes ago (1: the last); 0 when fewer are saved.
int32_t gPeekBaseFieldMode(int32_t n);
// Restores saved modes, up to n of them, while any is saved.
void gPopBaseFieldMode(int32_t n);

// ---- Leader, seats and menus
void gSpawnLeaderUnit(int32_t rosterIndex);
void gPlaceLeaderAtSeat(int32_t release);
// The seat ratings of every placed seat of the layout grid.
void gUpdateSeatRatings();
bool gIsLayoutEditAvailable();
bool gIsGroupMenuAvailable();
int32_t gIsRoomEditBlocked();
// The talk-lock byte of a character record (`byte4417`).
int32_t gCharaTalkLock(const stcCharaRecord* record);
// The panel of a piece group: its name, text 10161 and its members (the
// leader highlighted); nothing for the group hosted by piece 1. With
// rightAligned set the panel ends at x.
void gDrawLayoutGroupPanel(int32_t key, int32_t x, int32_t y, int32_t rightAligned);

// What the base field asks of the PC layer's windows and popups. Installed
// by the game's start-up (gInstallGameHooks).
struct stcBaseFieldHooks {
    // Message popups on screen (g_EffectPopupCount).
    int32_t (*mEffectPopupCount)();
    // The character status window (x, y, record, mode, unit): its page.
    int32_t (*mCharaStatusWindow)(int32_t x, int32_t y, const stcCharaRecord* record, int32_t mode,
                                  clsCharacter* unit);
    // The summary window of a unit (x, y, unit, mode).
    void (*mDrawUnitSummaryWindow)(int32_t x, int32_t y, clsCharacter* unit, int32_t mode);
    // The row of a character's committee icons.
    void (*mDrawCharaCommitteeIcons)(int32_t x, int32_t y, const stcCharaRecord* record);
    // A red message window of two texts at y for a number of frames.
    void (*mRedMessageWindow)(int32_t y, int32_t frames, int32_t text1, int32_t text2);
    // Turns the status window's relation view off; whether it was on.
    int32_t (*mCloseRelationView)();
    // A character's name in the small style, in the given colour.
    void (*mDrawCharaNameSmall)(int32_t x, int32_t y, const int32_t colour[4], const stcCharaRecord* record);
};
const stcBaseFieldHooks& gBaseFieldHooks();
// Null puts the defaults back.
void gSetBaseFieldHooks(const stcBaseFieldHooks* hooks);
