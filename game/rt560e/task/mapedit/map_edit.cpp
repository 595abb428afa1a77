#include "game/rt560e/task/mapedit/map_edit.h"

clsMapEdit* g_MapEdit = nullptr;

void MapEditTask(int32_t) {}

int32_t gMapEditShopNth(clsMapEdit*, int32_t, int32_t, int32_t) { return 0; }
int32_t gMapEditFindPart(clsMapEdit*, int32_t, int32_t) { return -1; }
void gMapEditPlaceObjects(clsMapEdit*) {}
void gMapEditReleaseObjectUnits(clsMapEdit*) {}
