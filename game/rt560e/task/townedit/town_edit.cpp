#include "game/rt560e/task/townedit/town_edit.h"

clsTownEdit* g_TownEdit = nullptr;

void TownEditTask(int32_t) {}
void PirateEditTask(int32_t) {}

void gTownEditLoadBaseTerrain(clsTownEdit*, int32_t, int32_t) {}
void gTownEditBuildBaseTerrain(clsTownEdit*) {}
