#include "game/rt560e/task/menu/menu_screens.h"

void gDungeonSelectTask(int32_t) {}
void gSubscreenMenuTask(int32_t) {}
void gRosterSkillScreenTask(int32_t) {}
void gRosterSelectTask(int32_t) {}
void gEventViewerSetupTask(int32_t) {}
void gEventViewerTask(int32_t) {}
void gFieldOverlayTask(int32_t) {}
void gFieldOverlayFrameHook() {}

namespace {
char g_NameEntryText[kNameEntryTextCapacity] = {};
int32_t g_NameEntryMode = 0;
}  // namespace

void gNameEntryClearText() { g_NameEntryText[0] = '\0'; }
void gSetNameEntryMode(int32_t mode) { g_NameEntryMode = mode; }
const char* gNameEntryText() { return g_NameEntryText; }
int32_t gGetNameEntryMode() { return g_NameEntryMode; }

stcDungeonListState* gGetDungeonListState() {
    static stcDungeonListState state{};
    return &state;
}
void gDungeonListSetMode(stcDungeonListState* state, int32_t mode) { state->mMode = mode; }
void gDungeonListSetKind(stcDungeonListState* state, int32_t kind) { state->mKind = kind; }
void gInitFacility60State() {}
void gInitFacility200State() {}
