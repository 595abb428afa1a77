#pragma once
// The assembly as the task table and the base field reach it.
//
// Stand-in until the assembly is built: the tasks do nothing, the menu is
// never in any state (0) and its steps do nothing.

#include <cstdint>

void gAssemblyTask(int32_t firstCall);

// Whether the assembly can run and answer its callers. Stand-in until the
// assembly is built: false, so the base and the field enter none of its
// screens, and a wait for its answer entered all the same gives up at once.
bool gAssemblyAvailable();
void gAssemblySessionTask(int32_t firstCall);

// The assembly menu's current state (the base field tests 11, 12, 21 and
// 47).
int32_t gAssemblyGetState();
// The menu's step of its state 11, run by the base field while it waits for
// the return from the assembly.
void gAssemblyStepState11();

// The two result values of the assembly vote that an assembly battle's end
// stores (0 and 1), and the frame of a special defeat window: 198 high,
// 308 wide for text languages 0 and 2, else 332. Stand-in until the assembly
// is built: values of their own, which nothing reads yet.
void gAssemblySetResultA(int32_t value);
void gAssemblySetResultB(int32_t value);
int32_t gAssemblyResultA();
int32_t gAssemblyResultB();
void gDrawSpecialDefeatFrame(int32_t x, int32_t y, uint32_t depth);

// The entry mode of the assembly screen and the mode of the assembly
// session, as the scripts store them. Stand-in until the assembly is built:
// values of their own, which nothing reads yet.
extern int32_t g_AssemblyEntryMode;
extern int32_t g_AssemblySessionMode;
void gSetAssemblyEntryMode(int32_t mode);
void gSetAssemblySessionMode(int32_t mode);
