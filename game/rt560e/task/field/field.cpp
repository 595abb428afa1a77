/*
 * Answers each query for the current unit with -1, none.
 */
#include "game/rt560e/task/field/field.h"

int32_t gGetFieldCurrentUnit() { return -1; }
