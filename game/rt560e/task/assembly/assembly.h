#pragma once
// The assembly as the task table and the base field reach it.
//
// Stand-in until the assembly is built: the tasks do nothing, the menu is
// never in any state (0) and its steps do nothing.

#include <cstdint>

void gAssemblyTask(int32_t firstCall);
void gAssemblySessionTask(int32_t firstCall);

// The assembly menu's current state (the base field tests 11, 12, 21 and
// 47).
int32_t gAssemblyGetState();
// The menu's step of its state 11, run by the base field while it waits for
// the return from the assembly.
void gAssemblyStepState11();
