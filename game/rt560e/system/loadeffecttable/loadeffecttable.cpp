/*
 * Holds the single effect table loader; gInitSinTable does nothing.
 */
#include "game/rt560e/system/loadeffecttable/loadeffecttable.h"

clsLoadEffectTable g_LoadEffectTable;

void gInitSinTable() {}
