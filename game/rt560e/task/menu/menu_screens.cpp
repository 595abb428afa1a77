/*
 * Empty bodies: a call to any of these changes no state.
 */
#include "game/rt560e/task/menu/menu_screens.h"

void gRosterSkillScreenTask(int32_t) {}
void gRosterSelectTask(int32_t) {}
void gFieldOverlayTask(int32_t) {}
void gFieldOverlayFrameHook() {}

void gInitFacility200State() {}
