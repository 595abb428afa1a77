#pragma once
// Pause and freeze of the game frame, and the per-frame draw callbacks.
// Paused stops the simulation steps of the frame; a frozen frame polls no
// input, runs no draw callbacks or task frame hooks and shows black in place
// of the screen task. A freeze request takes effect from the next frame.
//
// The draw callbacks: a pool of 512 functions the frame step calls once a
// frame, by priority (0 first), each with its user data; a callback ends
// itself by answering 0. A full pool refuses a registration.

#include <cstdint>

// paused := flag; running := 1 - flag; 3D animation stops while paused.
void gSetGamePaused(int32_t flag);
// True when paused or the frame is frozen.
bool gIsGamePaused();
// 1, or 0 while paused: the step of frame counters.
int32_t gIsGameRunning();
// freeze request := value.
void gRequestFrameFreeze(int32_t value);
// frozen := the freeze request; once per frame, by the frame step.
void gLatchFrameFreeze();
bool gIsFrameFrozen();

inline constexpr int32_t kDrawCallbackCount = 512;
inline constexpr int32_t kDrawCallbackPriorities = 127;

using DrawCallback = uint8_t (*)(void* user);

struct stcDrawCallback {
    // priority := the value clamped to 0-126.
    void mSetPriority(int32_t priority);

    DrawCallback mCallback;  // null: the slot is free
    void* mUser;
    stcDrawCallback* mNext;  // link within its priority list, rebuilt every run
    uint8_t mPriority;       // 63 at registration
};

// The first slot that is free and unlinked, with priority 63; null when all
// 512 are taken. A freed slot keeps its link until the next run.
stcDrawCallback* gRegisterDrawCallback(DrawCallback callback, void* user);
// Frees a registered slot; null and free slots are ignored.
void gUnregisterDrawCallback(stcDrawCallback* slot);
int32_t gGetDrawCallbackCount();
// Runs the registered draw callbacks (once per frame, not while frozen):
// priorities in increasing order, within one priority the later slots first.
void gRunDrawCallbacks();
// Every slot cleared and the count 0 (the game's start-up).
void gClearDrawCallbacks();
// Always false.
bool gQueryFalse();
