#pragma once
// The assembly as the task table reaches it.
//
// Stand-in until the assembly is built: the tasks do nothing.

#include <cstdint>

void gAssemblyTask(int32_t firstCall);
void gAssemblySessionTask(int32_t firstCall);
