#pragma once
// The title and the menu screens as the task table and the frame step reach
// them.
//
// The title (TitleTask) and its reload (TitleReloadTask) are in
// game/rt560e/task/title and game/rt560e/task/titlereload.
// Stand-in until the menu screens are built: each of the others does nothing.

#include <cstdint>

void TitleTask(int32_t firstCall);
void TitleReloadTask(int32_t firstCall);
void gDungeonSelectTask(int32_t firstCall);
void gSubscreenMenuTask(int32_t firstCall);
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
// The menu screens' two function-local state objects of facilities 60 and
// 200. Stand-in until the menu screens are built: there is nothing to
// initialise or reset.
void gInitFacility60State();
void gInitFacility200State();
