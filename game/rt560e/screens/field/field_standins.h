#pragma once
// What the walkable field calls of work that is not built yet, each in the
// least form the field needs. Each line names the work that replaces it.
// Main thread only.

#include <cstdint>

