#pragma once
// The load-queue manager as the game's start-up, loop and shut-down reach it:
// items in three rings served ring 0 first, finished up to a per-update
// limit in a row.
//
// Stand-in until resource loading is built: nothing is ever queued.

#include <cstdint>

class clsLoadQueueManager {
public:
    // Once per main-loop pass, before the presentation layer's frame begin.
    void mUpdate() { mBusy = 0; }
    // Frees the block of item slots, at shut-down.
    void mFreePool() {}
    bool mIsAnyQueued() const { return false; }

    uint16_t mTicketCounter = 0;
    int32_t mItemLimit = 5;  // items that may finish in one update
    uint8_t mSyncMode = 0;
    uint8_t mBusy = 0;
};

extern clsLoadQueueManager* g_LoadQueueMgr;
