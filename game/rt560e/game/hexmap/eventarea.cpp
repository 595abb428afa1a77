#include "game/rt560e/game/hexmap/eventarea.h"

clsEventArea g_EventArea;

void gResetEventArea(clsEventArea*) {}
