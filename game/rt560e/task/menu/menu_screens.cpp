#include "game/rt560e/task/menu/menu_screens.h"

void TitleTask(int32_t) {}
void TitleReloadTask(int32_t) {}
void gDungeonSelectTask(int32_t) {}
void gSubscreenMenuTask(int32_t) {}
void gRosterSkillScreenTask(int32_t) {}
void gEmptyTask(int32_t) {}
void gRosterSelectTask(int32_t) {}
void gEventViewerSetupTask(int32_t) {}
void gEventViewerTask(int32_t) {}
void gFieldOverlayTask(int32_t) {}
void gFieldOverlayFrameHook() {}
