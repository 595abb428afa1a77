/*
 * Holds the pause and freeze flags of the frame and runs a pool of prioritised draw callbacks. A
 * freeze is requested at one point and latched at another, so the flag stays the same between
 * latches. The callback lists are rebuilt from the pool at each run.
 */
#include "game/rt560e/kit/system/pause.h"

#include "game/wrap/tisk/utility/tov_utility_framework.h"

namespace {
int32_t g_Paused = 0;
int32_t g_Running = 1;
int32_t g_FreezeRequest = 0;
int32_t g_Frozen = 0;
}  // namespace

// The flag has to be 0 or 1, since running and the animation switch are computed as 1 - flag.
void gSetGamePaused(int32_t flag) {
    g_Paused = flag;
    g_Running = 1 - flag;
    tovSet3DAnimationEnabled(static_cast<uint8_t>(1 - flag));
}

bool gIsGamePaused() { return g_Paused != 0 || g_Frozen != 0; }
int32_t gIsGameRunning() { return g_Running; }

void gRequestFrameFreeze(int32_t value) { g_FreezeRequest = value; }
// The request is not cleared, so the freeze lasts until a 0 is requested and latched.
void gLatchFrameFreeze() { g_Frozen = g_FreezeRequest; }
bool gIsFrameFrozen() { return g_Frozen != 0; }

namespace {
stcDrawCallback g_DrawCallbacks[kDrawCallbackCount];
stcDrawCallback* g_DrawCallbackHeads[kDrawCallbackPriorities];
int32_t g_DrawCallbackCount = 0;
}  // namespace

void stcDrawCallback::mSetPriority(int32_t priority) {
    // 126 is the last index of the 127 list heads.
    mPriority = static_cast<uint8_t>(priority < 0 ? 0 : priority > 126 ? 126 : priority);
}

stcDrawCallback* gRegisterDrawCallback(DrawCallback callback, void* user) {
    for (stcDrawCallback& slot : g_DrawCallbacks) {
        // A freed slot that still has a link may be part of the list being walked, so it is passed
        // over.
        if (slot.mCallback || slot.mNext) continue;
        slot.mCallback = callback;
        slot.mUser = user;
        slot.mPriority = 63;
        ++g_DrawCallbackCount;
        return &slot;
    }
    return nullptr;
}

void gUnregisterDrawCallback(stcDrawCallback* slot) {
    if (!slot || !slot->mCallback) return;
    // mNext is kept so that a run in progress can step on from this slot.
    slot->mCallback = nullptr;
    slot->mUser = nullptr;
    --g_DrawCallbackCount;
}

int32_t gGetDrawCallbackCount() { return g_DrawCallbackCount; }

void gRunDrawCallbacks() {
    for (stcDrawCallback*& head : g_DrawCallbackHeads) head = nullptr;
    for (stcDrawCallback& slot : g_DrawCallbacks) {
        if (slot.mCallback) {
            slot.mNext = g_DrawCallbackHeads[slot.mPriority];
            g_DrawCallbackHeads[slot.mPriority] = &slot;
        } else {
            slot.mNext = nullptr;
        }
    }
    for (stcDrawCallback* head : g_DrawCallbackHeads) {
        for (stcDrawCallback* slot = head; slot; slot = slot->mNext) {
            // An earlier callback of this run may have unregistered this one.
            if (!slot->mCallback) continue;
            const uint8_t keep = slot->mCallback(slot->mUser);
            if (keep == 0 && slot->mCallback) gUnregisterDrawCallback(slot);
        }
    }
}

void gClearDrawCallbacks() {
    for (stcDrawCallback& slot : g_DrawCallbacks) slot = {};
    g_DrawCallbackCount = 0;
}

bool gQueryFalse() { return false; }
