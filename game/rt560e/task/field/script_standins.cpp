/*
 * Defines the zero-initialised random floor record shared by its readers.
 */
#include "game/rt560e/task/field/script_standins.h"

stcRandomFloorRecord g_RandomFloorRecord = {};
