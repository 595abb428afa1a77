#pragma once
// The base field as the task table and the frame step reach it.
//
// Stand-in until the base field is built: the tasks and the hook do nothing.

#include <cstdint>

// Task entries of TASK_FIELD_WALK and TASK_FIELD_SCRIPT.
void gFieldWalkTask(int32_t firstCall);
void gFieldScriptTask(int32_t firstCall);
// Per-frame hook; works only while task 14 or 52 is current.
void gFieldFrameHook();
// The battle unit index the base field keeps as its current unit; -1 none.
// Stand-in until the base field is built: there is none.
int32_t gGetFieldCurrentUnit();
