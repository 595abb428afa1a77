#pragma once
// The title and the menu screens as the task table and the frame step reach
// them.
//
// The title (TitleTask) and its reload (TitleReloadTask) are in
// game/rt560e/task/title and game/rt560e/task/titlereload.
// Stand-in until the menu screens are built: each of the others does nothing.

#include <cstdint>

// The dungeon list (task 10), the event viewer (tasks 50, 51) and the name
// entry, which the task table and the other screens reach through here.
#include "game/rt560e/task/menu/dungeon_list.h"
#include "game/rt560e/task/menu/event_viewer.h"
#include "game/rt560e/task/menu/name_entry.h"

void TitleTask(int32_t firstCall);
void TitleReloadTask(int32_t firstCall);
void gRosterSkillScreenTask(int32_t firstCall);
void gEmptyTask(int32_t firstCall);
void gRosterSelectTask(int32_t firstCall);
void gFieldOverlayTask(int32_t firstCall);
// Per-frame hook; works only while TASK_FIELD_OVERLAY is current.
void gFieldOverlayFrameHook();

// The menu screens' function-local state object of facility 200. Stand-in
// until the menu screens are built: there is nothing to initialise or reset.
void gInitFacility200State();
