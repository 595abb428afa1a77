/*
 * Moves load items from a free slot through a ring to completion and back to the free stack.
 * mQueue takes a slot and mEnqueue appends the item; mUpdate, or mFlush in a loop, steps the rings
 * through mStepRings, which ends by handing finished items to mFreeItem. mInit must come first,
 * because until then the free stack is empty and mAllocItem answers null. Sync-mode changes travel
 * as items too, so that they take effect between the loads queued around them.
 */
#include "game/add/system/load/loadqueue/loadqueue.h"

#include "core/assert.h"
#include "core/memory/heap.h"
#include "game/add/system/load/loadqueue/loadqueue_callback.h"

clsLoadQueueManager* g_LoadQueueMgr = nullptr;

namespace {

constexpr size_t kSlotBlockSize = kLoadQueueSlotSize * kLoadQueueSlotCount;

// The mask works only while the ring size is a power of two: 511 + 1 = 512 becomes 0.
int32_t Wrap(int32_t index) { return index & (kLoadQueueRingSize - 1); }

// The tail is behind the head once it has wrapped: head 510 and tail 2 give -508 + 512 = 4
// entries. Equal indices mean empty, which is why a ring must keep one cell free.
int32_t Length(const stcLoadQueueRing& ring) {
    const int32_t length = ring.mTail - ring.mHead;
    return length >= 0 ? length : length + kLoadQueueRingSize;
}

bool IsRing(int32_t ring) { return ring >= 0 && ring < kLoadQueueRingCount; }

}  // namespace

clsLoadQueueManager::clsLoadQueueManager() = default;

clsLoadQueueManager::~clsLoadQueueManager() { mFreePool(); }

// A block already held is kept and all its slots are stacked as free again, while the rings are
// left alone, so nothing may be queued when this runs.
void clsLoadQueueManager::mInit() {
    if (mSlotBlock == nullptr) mSlotBlock = MemAllocAligned(kLoadQueueSlotAlignment, kSlotBlockSize);
    mFreeCount = 0;
    for (void*& cell : mFreeSlots) cell = nullptr;
    if (mSlotBlock != nullptr) {
        auto* base = static_cast<unsigned char*>(mSlotBlock);
        for (int32_t i = 0; i < kLoadQueueSlotCount; ++i) mFreeSlots[mFreeCount++] = base + i * kLoadQueueSlotSize;
    }
    mNextTicket = 0;
    mBusy = false;
    mSyncMode = 1;
}

void clsLoadQueueManager::mFreePool() {
    if (mSlotBlock != nullptr) MemFree(mSlotBlock);
    mSlotBlock = nullptr;
    // The slots went with the block: none may be handed out any more.
    mFreeCount = 0;
    for (void*& cell : mFreeSlots) cell = nullptr;
}

bool clsLoadQueueManager::mOwnsSlot(const void* item) const {
    if (mSlotBlock == nullptr || item == nullptr) return false;
    const auto* base = static_cast<const unsigned char*>(mSlotBlock);
    const auto* at = static_cast<const unsigned char*>(item);
    // Only exact slot starts pass: an address 600 bytes into the block leaves 600 % 512 = 88 and
    // is refused.
    return at >= base && at < base + kSlotBlockSize && (at - base) % kLoadQueueSlotSize == 0;
}

void* clsLoadQueueManager::mAllocItem() {
    if (mFreeCount <= 0) return nullptr;
    --mFreeCount;
    void* slot = mFreeSlots[mFreeCount];
    mFreeSlots[mFreeCount] = nullptr;
    return slot;
}

void clsLoadQueueManager::mFreeItem(clsLoadQueue* item) {
    if (item == nullptr) return;
    // Items are built by placement new, so the destructor is called by hand and the memory stays
    // in the block. The base pointer must equal the slot start for the slot to be taken back, so
    // an item type needs clsLoadQueue at its very beginning.
    item->~clsLoadQueue();
    // A slot of another block (or of a block already given back) is not
    // stacked: handing it out again would write over foreign memory.
    ZANT_ASSERT(mOwnsSlot(item));
    if (!mOwnsSlot(item) || mFreeCount >= kLoadQueueSlotCount) return;
    mFreeSlots[mFreeCount++] = item;
}

int32_t clsLoadQueueManager::mEnqueue(clsLoadQueue* item, int32_t ring) {
    ZANT_ASSERT(item != nullptr);
    ZANT_ASSERT(IsRing(ring));
    if (item == nullptr) return -1;
    if (!IsRing(ring) || Length(mRings[ring]) >= kLoadQueueRingSize - 1) {
        // A full ring would wrap onto its head and lose every entry in it.
        ZANT_ASSERT(!"load queue ring full");
        // The item is already destroyed when -1 comes back, so the caller must not touch it
        // afterwards.
        mFreeItem(item);
        return -1;
    }
    stcLoadQueueRing& r = mRings[ring];
    // One counter serves the three rings and wraps from 65535 to 0.
    const uint16_t ticket = mNextTicket++;
    r.mEntries[r.mTail] = {item, ticket};
    r.mTail = Wrap(r.mTail + 1);
    return ticket;
}

int32_t clsLoadQueueManager::mRingCount(int32_t ring) const { return IsRing(ring) ? Length(mRings[ring]) : 0; }

bool clsLoadQueueManager::mIsAnyQueued() const {
    for (const stcLoadQueueRing& ring : mRings) {
        if (ring.mHead != ring.mTail) return true;
    }
    return false;
}

bool clsLoadQueueManager::mIsTicketQueued(int32_t ticket) const {
    for (const stcLoadQueueRing& ring : mRings) {
        for (int32_t i = ring.mHead; i != ring.mTail; i = Wrap(i + 1)) {
            if (static_cast<int64_t>(ring.mEntries[i].mTicket) == ticket) return true;
        }
    }
    return false;
}

// Under a sync mode other than 0 queued items do not count as loading; only mBusy from the last
// step can still make this true.
bool clsLoadQueueManager::mIsLoading() const {
    if (mBusy) return true;
    if (mSyncMode != 0) return false;
    return mIsAnyQueued();
}

// `first` stays true until an entry with another ticket has been passed in any ring, so it marks
// the head of the first non-empty ring. With ring 0 empty and tickets 7 and 8 in ring 1, asking
// for 7 answers 1 and asking for 8 answers 0.
int32_t clsLoadQueueManager::mCancelTicket(int32_t ticket) {
    bool first = true;
    for (stcLoadQueueRing& ring : mRings) {
        for (int32_t i = ring.mHead; i != ring.mTail; i = Wrap(i + 1)) {
            if (static_cast<int64_t>(ring.mEntries[i].mTicket) != ticket) {
                first = false;
                continue;
            }
            if (first && i == ring.mHead) return 1;
            clsLoadQueue* item = ring.mEntries[i].mItem;
            if (item) item->mCancel();
            // Closes the gap by moving later entries one place towards the head, which keeps their
            // order. With head 510, tail 2 and the entry at 511 removed, cell 0 moves to 511, cell
            // 1 to 0, and the tail becomes 1.
            for (int32_t j = i; Wrap(j + 1) != ring.mTail; j = Wrap(j + 1)) ring.mEntries[j] = ring.mEntries[Wrap(j + 1)];
            ring.mTail = Wrap(ring.mTail - 1 + kLoadQueueRingSize);
            ring.mEntries[ring.mTail] = {};
            return 0;
        }
    }
    return 2;
}

void clsLoadQueueManager::mSetSyncMode(int32_t mode, int32_t ring) {
    if (!mIsAnyQueued()) {
        mSyncMode = mode;
        return;
    }
    // The change waits for its turn: on ring 2 it is not applied before rings 0 and 1 are empty.
    mQueue<clsLoadQueue_SetSyncMode>(ring, this, mode);
}

void clsLoadQueue_SetSyncMode::mFinish() {
    if (mOwner) mOwner->mSyncMode = mValue;
}

int32_t clsLoadQueueManager::mStepRings() {
    int32_t finished = 0;
    while (finished < mMaxFinishPerUpdate) {
        stcLoadQueueRing* ring = nullptr;
        // The ring is chosen anew on each pass, so an entry newly added to ring 0 goes ahead of a
        // started item in ring 1. That item keeps its state and later resumes without a second
        // mStart.
        for (stcLoadQueueRing& r : mRings) {
            if (r.mHead != r.mTail) {
                ring = &r;
                break;
            }
        }
        if (ring == nullptr) break;

        clsLoadQueue* item = ring->mEntries[ring->mHead].mItem;
        bool done = false;
        // The state tests follow one another without else, so an item that is done at once starts,
        // finishes and frees its slot in a single pass.
        if (item->mState == kLoadItemNew) {
            item->mStart();
            item->mState = kLoadItemStarted;
        }
        if (item->mState == kLoadItemStarted && item->mIsDone()) item->mState = kLoadItemDone;
        if (item->mState == kLoadItemDone) {
            item->mFinish();
            item->mState = kLoadItemFinished;
        }
        done = item->mState == kLoadItemFinished;
        // Read after the step: a sync-mode item that just finished counts.
        if (mSyncMode == 0) mBusy = true;
        // An unfinished head ends the whole step, so nothing behind it or in a later ring
        // overtakes it.
        if (!done) break;

        // The item may have queued more entries, in this ring or another;
        // the head still names it.
        ring->mEntries[ring->mHead] = {};
        ring->mHead = Wrap(ring->mHead + 1);
        mFreeItem(item);
        ++finished;
    }
    return finished;
}

void clsLoadQueueManager::mUpdate() {
    mBusy = false;
    mStepRings();
}

// Polls without pausing, so it returns only if each queued item eventually reports done and
// mMaxFinishPerUpdate is at least 1.
bool clsLoadQueueManager::mFlush() {
    while (mIsAnyQueued()) {
        mBusy = false;
        mStepRings();
    }
    return false;
}

void gLoadQueueSyncBegin(int32_t ring) {
    if (g_LoadQueueMgr == nullptr) return;
    g_LoadQueueMgr->mSetSyncMode(1, ring);
    // While this barrier is queued the rings are not empty, so a following gLoadQueueSyncEnd
    // queues its change behind it instead of switching the mode at once.
    g_LoadQueueMgr->mQueue<clsLoadQueue_Callback>(ring, [] { return true; });
}

void gLoadQueueSyncEnd(int32_t ring) {
    if (g_LoadQueueMgr) g_LoadQueueMgr->mSetSyncMode(0, ring);
}
