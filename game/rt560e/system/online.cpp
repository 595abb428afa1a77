/*
 * Answers online queries with fixed values; an error request only raises the busy flag, and a set
 * value is stored.
 */
#include "game/rt560e/system/online.h"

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
