#pragma once
// The screens the base command menu opens that the base field runs in its
// own modes: the character list (11) and the status viewer behind it (12),
// the bag and warehouse (13), the party list (161), the options screen
// (140) and the confirmation dialog (150). Main thread only.

#include <cstdint>

// One frame of one of these modes; false for a mode that is not one of them.
bool gBaseMenuScreenStep(int32_t mode);
