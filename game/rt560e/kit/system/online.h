#pragma once
// The online layer the game code calls: there is no online service behind it
// on this platform, so each function is a fixed answer.

#include <cstdint>

void gOnlineNop(void* argument);
// Marks the online layer busy; no notice can be due, so nothing shows.
void gShowOnlineError(void* argument);
int32_t gOnlineQueryFalse();
int32_t gOnlineCheckFalse(int32_t argument);
int32_t gOnlineCheckFalse2(int32_t argument);
// Stores the value; nothing reads it.
void gOnlineSetValue(int32_t value);
void gOnlineUpdateNop();

// The online hooks run after a successful save: the first reads the clock
// only while the online check answers non-zero and game flag 2068 is set,
// which never happens here; the second does nothing.
void gOnlineSaveHook();
void gOnlineSaveHook2();
// Optional hook, observed by tests only: told of every gOnlineSaveHook call.
extern void (*g_OnlineSaveHookObserver)();
