#include "game/rt560e/kit/system/online.h"

#include "game/rt560e/records/game/game_flags.h"

namespace {
uint8_t g_OnlineBusy = 0;
int32_t g_OnlineValue = 0;
}  // namespace

void gOnlineNop(void*) {}
void gShowOnlineError(void*) { g_OnlineBusy = 1; }
int32_t gOnlineQueryFalse() { return 0; }
int32_t gOnlineCheckFalse(int32_t) { return 0; }
int32_t gOnlineCheckFalse2(int32_t) { return 0; }
void gOnlineSetValue(int32_t value) { g_OnlineValue = value; }
void gOnlineUpdateNop() {}

void (*g_OnlineSaveHookObserver)() = nullptr;

void gOnlineSaveHook() {
    if (g_OnlineSaveHookObserver) g_OnlineSaveHookObserver();
    // The online service would stamp the save with the clock; there is no
    // service behind the check, so nothing is stamped.
    if (gOnlineCheckFalse(0) != 0 && gCheckGameFlag(2068)) g_OnlineValue = 1;
}

void gOnlineSaveHook2() {}
