#pragma once
// What the walkable field calls of work that is not built yet, each in the
// least form the field needs. Each line names the work that replaces it.
// Main thread only.

#include <cstdint>

// ---- assembly
// Stand-in until the assembly's entry from the field is built: nothing to
// prepare.
void gAssemblyPrepare();
// Stand-in until the assembly's vote return is built: nothing to step.
void gAssemblyStepState12();
