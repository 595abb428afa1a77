#pragma once
// The load queue: every asynchronous load of the game is a load item that
// lives in one 512-byte slot of the one manager, waits in one of three
// priority rings and is stepped on the main thread once per frame. Only the
// head of the first non-empty ring is ever in progress; up to
// mMaxFinishPerUpdate items finish in one update, stopping at the first one
// that is not done.
//
// Main thread only: enqueueing, the per-frame update and every item call.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// ---- Load items ---------------------------------------------------------------------

// The base of every load item. The manager alone writes mState:
// 0 new, 1 started, 2 done, 3 finished.
class clsLoadQueue {
public:
    clsLoadQueue() = default;
    virtual ~clsLoadQueue() = default;
    clsLoadQueue(const clsLoadQueue&) = delete;
    clsLoadQueue& operator=(const clsLoadQueue&) = delete;

    // Begins the work; never blocks.
    virtual void mStart() {}
    // Cheap; may be asked any number of times.
    virtual bool mIsDone() { return false; }
    // Runs once, on the main thread, and hands the result to its owner.
    virtual void mFinish() {}
    virtual void mCancel() {}

    int32_t mState = 0;
};

inline constexpr int32_t kLoadItemNew = 0;
inline constexpr int32_t kLoadItemStarted = 1;
inline constexpr int32_t kLoadItemDone = 2;
inline constexpr int32_t kLoadItemFinished = 3;

inline constexpr size_t kLoadQueueSlotSize = 512;
inline constexpr int32_t kLoadQueueSlotCount = 512;
inline constexpr size_t kLoadQueueSlotAlignment = 16;
inline constexpr int32_t kLoadQueueRingCount = 3;
inline constexpr int32_t kLoadQueueRingSize = 512;  // holds at most 511 entries
inline constexpr int32_t kLoadQueueDefaultFinishLimit = 5;

// ---- The manager --------------------------------------------------------------------

struct stcLoadQueueEntry {
    clsLoadQueue* mItem;
    uint32_t mTicket;  // the 16-bit ticket, zero-extended
};

struct stcLoadQueueRing {
    stcLoadQueueEntry mEntries[kLoadQueueRingSize];
    int32_t mHead;  // the oldest entry
    int32_t mTail;  // where the next entry goes
};

class clsLoadQueueManager {
public:
    clsLoadQueueManager();
    ~clsLoadQueueManager();
    clsLoadQueueManager(const clsLoadQueueManager&) = delete;
    clsLoadQueueManager& operator=(const clsLoadQueueManager&) = delete;

    // Takes the block of slots from the engine heap and stacks the slots so
    // that the highest is handed out first.
    void mInit();
    // Gives the block back; items still queued are not destroyed.
    void mFreePool();

    // A free slot, or null when all are taken.
    void* mAllocItem();
    // Destroys the item in place and gives its slot back.
    void mFreeItem(clsLoadQueue* item);

    // Appends the item to the ring (0, 1 or 2; 0 is served first) and answers
    // its ticket 0-65535. A full ring or a bad ring refuses the item: it is
    // destroyed in its slot and the answer is -1.
    int32_t mEnqueue(clsLoadQueue* item, int32_t ring);

    int32_t mRingCount(int32_t ring) const;
    bool mIsRingBusy(int32_t ring) const { return mRingCount(ring) > 0; }
    bool mIsAnyQueued() const;
    bool mIsTicketQueued(int32_t ticket) const;
    // True while an item was stepped under sync mode 0 in this frame's
    // update; with sync mode 0 also while anything is queued.
    bool mIsLoading() const;
    // 1: the ticket is the entry the next update steps (nothing changes);
    // 0: its item was cancelled and the entry removed; 2: not queued.
    int32_t mCancelTicket(int32_t ticket);
    // At once when nothing is queued, else in queue order on the ring.
    void mSetSyncMode(int32_t mode, int32_t ring);

    // The per-frame step.
    void mUpdate();
    // Updates until every ring is empty; always false.
    bool mFlush();

    // Takes a slot, constructs T in it from the arguments and appends it to
    // the ring. The ticket, or -1 when no slot is free (nothing is made).
    template <class T, class... Args>
    int32_t mQueue(int32_t ring, Args&&... args) {
        static_assert(sizeof(T) <= kLoadQueueSlotSize, "a load item must fit one slot");
        static_assert(alignof(T) <= kLoadQueueSlotAlignment, "a load item must fit the slot alignment");
        void* slot = mAllocItem();
        if (slot == nullptr) return -1;
        T* item = new (slot) T(std::forward<Args>(args)...);
        return mEnqueue(item, ring);
    }

    // Fields in their order: the slot block, the free stack, the rings.
    void* mSlotBlock = nullptr;
    void* mFreeSlots[kLoadQueueSlotCount] = {};
    int32_t mFreeCount = 0;
    stcLoadQueueRing mRings[kLoadQueueRingCount] = {};
    uint16_t mNextTicket = 0;
    bool mBusy = false;
    int32_t mSyncMode = 1;
    // How many items one update may finish; the load programs store 1 or 5.
    int32_t mMaxFinishPerUpdate = kLoadQueueDefaultFinishLimit;

private:
    bool mOwnsSlot(const void* item) const;
    // One pass of the update's steps; the number finished.
    int32_t mStepRings();
};

extern clsLoadQueueManager* g_LoadQueueMgr;

// Changes its manager's sync mode in queue order.
class clsLoadQueue_SetSyncMode : public clsLoadQueue {
public:
    clsLoadQueue_SetSyncMode(clsLoadQueueManager* owner, int32_t value) : mOwner(owner), mValue(value) {}
    bool mIsDone() override { return true; }
    void mFinish() override;

    clsLoadQueueManager* mOwner;
    int32_t mValue;
};

// Sync mode 1 in queue order on the ring, then a barrier item that is done
// at once.
void gLoadQueueSyncBegin(int32_t ring);
// Sync mode 0 in queue order on the ring.
void gLoadQueueSyncEnd(int32_t ring);
