#include "game/rt560e/task/mapedit/map_edit.h"

clsMapEdit* g_MapEdit = nullptr;

void MapEditTask(int32_t) {}
