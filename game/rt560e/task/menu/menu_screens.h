#pragma once
// The title and the menu screens as the task table and the frame step reach
// them.
//
// Stand-in until the title and menu screens are built: each task does
// nothing, except the title reload, which runs the data reload on its first
// call (the game texts and the database in the new text language) and
// returns to the title once the load queue has emptied.

#include <cstdint>

void TitleTask(int32_t firstCall);
void TitleReloadTask(int32_t firstCall);
void gDungeonSelectTask(int32_t firstCall);
void gRosterSkillScreenTask(int32_t firstCall);
void gEmptyTask(int32_t firstCall);
void gRosterSelectTask(int32_t firstCall);
void gEventViewerSetupTask(int32_t firstCall);
void gEventViewerTask(int32_t firstCall);
void gFieldOverlayTask(int32_t firstCall);
// Per-frame hook; works only while TASK_FIELD_OVERLAY is current.
void gFieldOverlayFrameHook();

// The name entry as the battle end resets it: the text buffer is cleared and
// the entry mode set. Stand-in until the name entry screen is built: a
// buffer and a mode of its own, which nothing reads yet.
inline constexpr int32_t kNameEntryTextCapacity = 64;
void gNameEntryClearText();
void gSetNameEntryMode(int32_t mode);
const char* gNameEntryText();
int32_t gGetNameEntryMode();

// The dungeon list's state object as the scripts and the battle's exits set
// it: the list kind (first 32-bit field; 0 or 1) and the entry mode (second;
// 0, 1 or 2). Stand-in until the dungeon list is built: the state is kept,
// which nothing reads yet.
struct stcDungeonListState {
    int32_t mKind;
    int32_t mMode;
    uint8_t mClosing;
};
stcDungeonListState* gGetDungeonListState();
void gDungeonListSetMode(stcDungeonListState* state, int32_t mode);
void gDungeonListSetKind(stcDungeonListState* state, int32_t kind);
// The menu screens' function-local state object of facility 200, and the 15
// title-screen actors. Stand-in until the menu screens and the title are
// built: there is nothing to initialise or reset.
void gInitFacility200State();
void gResetTitleActors();
