#pragma once
// The title and the menu screens as the task table and the frame step reach
// them.
//
// Stand-in until the title and menu screens are built: each task does
// nothing, except the title reload, which runs the data reload on its first
// call (the game texts and the database in the new text language) and
// returns to the title once the load queue has emptied.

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

// The menu screens' function-local state object of facility 200, and the 15
// title-screen actors. Stand-in until the menu screens and the title are
// built: there is nothing to initialise or reset.
void gInitFacility200State();
void gResetTitleActors();
