#pragma once
// The walkable field as the task table and the frame step reach it: task 14
// (the field walk, field_walk.h), task 52 (the field script task) and the
// field scene hook the game frame calls.

#include <cstdint>

// Task entries of TASK_FIELD_WALK and TASK_FIELD_SCRIPT.
void gFieldWalkTask(int32_t first);
// The field script task (field_script.h).
void gFieldScriptTask(int32_t first);
// Per-frame hook of the game frame; works only while task 14 or 52 is
// current (gFieldSceneHook).
void gFieldFrameHook();
