/*
 * Runs a load queue manager against items that write each call they get into a shared log, so the
 * order of start, poll, finish, cancel and destruction can be compared as plain text. Items are
 * queued on numbered rings and answer with a ticket, or -1 when refused. Each call to mUpdate then
 * works from ring 0 upwards until an item is not done, the finish limit is reached or nothing is
 * left. The fixture must call mInit before anything is queued and mFreePool while the log still
 * exists. Further cases cover slot and ring limits, sync modes, cancelling and flushing.
 */
#include "game/add/system/load/loadqueue/loadqueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/add/system/load/loadqueue/loadqueue_callback.h"

namespace {

// What the probes did, in order: "start a", "poll a", "finish a", "gone a", "cancel a".
using Log = std::vector<std::string>;

// An item that reports done once it has been polled `pollsUntilDone` times
// (0: done at its first poll after the start).
class Probe : public clsLoadQueue {
public:
    Probe(Log* log, std::string name, int polls = 0) : mLog(log), mName(std::move(name)), mPollsLeft(polls) {}
    ~Probe() override { mLog->push_back("gone " + mName); }
    void mStart() override { mLog->push_back("start " + mName); }
    bool mIsDone() override {
        mLog->push_back("poll " + mName);
        // A negative count returns before the decrement, so it stays negative for good. With 2,
        // the polls see 2, 1 and 0 and answer false, false, true.
        if (mPollsLeft < 0) return false;
        return mPollsLeft-- == 0;
    }
    void mFinish() override { mLog->push_back("finish " + mName); }
    void mCancel() override { mLog->push_back("cancel " + mName); }

    Log* mLog;
    std::string mName;
    int mPollsLeft;  // negative: never done
};

class LoadQueueTest : public testing::Test {
protected:
    void SetUp() override { queue.mInit(); }
    // Members are destroyed in reverse order, so log goes before queue. The pool is released here,
    // while a probe's destructor could still write to the log.
    void TearDown() override { queue.mFreePool(); }

    int32_t Add(int32_t ring, const std::string& name, int polls = 0) {
        return queue.mQueue<Probe>(ring, &log, name, polls);
    }
    // The names of the items finished so far, in order.
    std::vector<std::string> Finished() const {
        std::vector<std::string> names;
        for (const std::string& e : log) {
            // rfind with position 0 can match only at the very start, which makes it a prefix
            // check. "finish " is 7 characters long, so the rest is the name.
            if (e.rfind("finish ", 0) == 0) names.push_back(e.substr(7));
        }
        return names;
    }

    clsLoadQueueManager queue;
    Log log;
};

TEST_F(LoadQueueTest, AnEmptyQueueUpdatesToNothingAndIsNotBusy) {
    queue.mSyncMode = 0;
    // Set beforehand so that the check below proves mUpdate clears the flag, not merely that it
    // starts out false.
    queue.mBusy = true;
    queue.mUpdate();
    EXPECT_FALSE(queue.mBusy);
    EXPECT_FALSE(queue.mIsLoading());
    EXPECT_TRUE(log.empty());
}

TEST_F(LoadQueueTest, AnItemRunsThroughItsStatesAndIsDestroyedBeforeTheNextStarts) {
    Add(0, "a");
    Add(0, "b", 1);
    // "a" is done at its first poll, so the same update goes on to "b". That one answers false
    // once, which ends the update, and finishes in the next.
    queue.mUpdate();
    EXPECT_EQ(log, (Log{"start a", "poll a", "finish a", "gone a", "start b", "poll b"}));
    queue.mUpdate();
    EXPECT_EQ(log.back(), "gone b");
    EXPECT_FALSE(queue.mIsAnyQueued());
}

TEST_F(LoadQueueTest, RingZeroIsServedFirstEvenOverAStartedRingOneItem) {
    Add(1, "slow", 2);  // done at its third poll
    queue.mUpdate();
    EXPECT_EQ(log, (Log{"start slow", "poll slow"}));
    Add(1, "behind");
    Add(0, "urgent");
    queue.mUpdate();
    // The urgent item overtakes; the slow one is polled again only after it,
    // from the state it had reached (not started again).
    EXPECT_EQ(log, (Log{"start slow", "poll slow", "start urgent", "poll urgent", "finish urgent", "gone urgent",
                        "poll slow"}));
    // "slow" has answered false twice, in the first and second updates, so this is its third poll.
    // Once it finishes, "behind" is started and finished in the same update.
    queue.mUpdate();
    EXPECT_EQ(Finished(), (std::vector<std::string>{"urgent", "slow", "behind"}));
}

TEST_F(LoadQueueTest, AnUpdateFinishesAtMostTheLimitOfItems) {
    struct Case {
        int32_t limit;
        std::vector<size_t> finishedAfterEachUpdate;
    };
    for (const Case& c : {Case{5, {5, 6}}, Case{1, {1, 2, 3, 4, 5, 6}}, Case{2, {2, 4, 6}}}) {
        SCOPED_TRACE(c.limit);
        // The queue and log are shared by the three cases. Finished() reads the whole log, so
        // entries left from the previous limit would be counted again.
        log.clear();
        queue.mMaxFinishPerUpdate = c.limit;
        for (int i = 0; i < 6; ++i) Add(0, std::to_string(i));
        for (size_t expected : c.finishedAfterEachUpdate) {
            queue.mUpdate();
            EXPECT_EQ(Finished().size(), expected);
        }
        EXPECT_EQ(Finished(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
        EXPECT_FALSE(queue.mIsAnyQueued());
    }
}

TEST_F(LoadQueueTest, ItemsQueuedByAFinishingItemAreServedInTheSameUpdate) {
    // The callback is not a probe and leaves nothing in the log. "child" overtakes because it is
    // on ring 0, while "sibling" joins ring 1 behind "older".
    queue.mQueue<clsLoadQueue_Callback>(1, [this] {
        Add(0, "child");
        Add(1, "sibling");
        return true;
    });
    Add(1, "older");
    queue.mUpdate();
    EXPECT_EQ(Finished(), (std::vector<std::string>{"child", "older", "sibling"}));
}

TEST_F(LoadQueueTest, AnItemThatNeverFinishesBlocksEveryRingBehindIt) {
    Add(0, "stuck", -1);
    Add(1, "waiting");
    for (int i = 0; i < 3; ++i) queue.mUpdate();
    EXPECT_TRUE(Finished().empty());
    EXPECT_EQ(queue.mRingCount(0), 1);
    EXPECT_EQ(queue.mRingCount(1), 1);
}

TEST_F(LoadQueueTest, TicketsCountUpAndWrapAfter65535) {
    EXPECT_EQ(Add(0, "a"), 0);
    EXPECT_EQ(Add(2, "b"), 1);
    queue.mUpdate();
    // Moving the counter by hand reaches the wrap without queuing 65536 items. Tickets 0 and 1
    // were finished by the update above, so the reissued 0 has no queued double.
    queue.mNextTicket = 65535;
    EXPECT_EQ(Add(0, "c"), 65535);
    EXPECT_EQ(Add(0, "d"), 0);
    EXPECT_TRUE(queue.mIsTicketQueued(65535));
    EXPECT_FALSE(queue.mIsTicketQueued(1));
    EXPECT_FALSE(queue.mIsTicketQueued(12345));
}

TEST_F(LoadQueueTest, SlotsRunOutAfter512AndAFinishedItemsSlotIsReusedFirst) {
    void* first = queue.mAllocItem();
    ASSERT_NE(first, nullptr);
    // The highest slot goes first.
    EXPECT_EQ(first, static_cast<unsigned char*>(queue.mSlotBlock) + (kLoadQueueSlotCount - 1) * kLoadQueueSlotSize);
    std::vector<void*> slots{first};
    for (int i = 1; i < kLoadQueueSlotCount; ++i) slots.push_back(queue.mAllocItem());
    EXPECT_NE(slots.back(), nullptr);
    EXPECT_EQ(queue.mAllocItem(), nullptr);
    EXPECT_EQ(queue.mQueue<Probe>(0, &log, "none"), -1) << "no slot: nothing is made or queued";
    EXPECT_FALSE(queue.mIsAnyQueued());

    // Builds the probe directly in a slot taken earlier, since mQueue could get none. Finishing it
    // frees the one slot available in the pool, so the next allocation has to return slots[7].
    auto* item = new (slots[7]) Probe(&log, "x");
    queue.mEnqueue(item, 0);
    queue.mUpdate();
    EXPECT_EQ(queue.mAllocItem(), slots[7]);
}

TEST_F(LoadQueueTest, AFullRingRefusesTheItemInsteadOfWrappingOntoItsHead) {
    // 511 entries fill a ring; the next would make it look empty.
    for (int i = 0; i < kLoadQueueRingSize - 1; ++i) ASSERT_GE(Add(1, "q", -1), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Add(1, "extra"), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(queue.mRingCount(1), kLoadQueueRingSize - 1);
    EXPECT_EQ(log.back(), "gone extra") << "the refused item is destroyed and its slot given back";
    EXPECT_EQ(queue.mFreeCount, kLoadQueueSlotCount - (kLoadQueueRingSize - 1));
}

TEST_F(LoadQueueTest, SyncModeChangesAtOnceOnAnEmptyQueueElseInQueueOrder) {
    queue.mSetSyncMode(0, 1);
    EXPECT_EQ(queue.mSyncMode, 0);
    EXPECT_FALSE(queue.mIsAnyQueued());

    queue.mSetSyncMode(1, 1);
    Add(1, "a");
    queue.mSetSyncMode(0, 1);
    EXPECT_EQ(queue.mSyncMode, 1) << "waits behind the queued item";
    EXPECT_FALSE(queue.mIsLoading()) << "mode 1 with an item queued";
    // With one finish per update, "a" and the queued mode change fall into separate updates, so
    // the mode can be checked between them.
    queue.mMaxFinishPerUpdate = 1;
    queue.mUpdate();
    EXPECT_EQ(queue.mSyncMode, 1);
    EXPECT_FALSE(queue.mBusy);
    queue.mUpdate();
    EXPECT_EQ(queue.mSyncMode, 0);
    EXPECT_TRUE(queue.mBusy) << "the mode is read after the step that set it";
    EXPECT_TRUE(queue.mIsLoading());
    queue.mUpdate();
    EXPECT_FALSE(queue.mIsLoading()) << "nothing queued and nothing stepped";
}

TEST_F(LoadQueueTest, ModeZeroReportsLoadingWhileAnythingIsQueued) {
    queue.mSyncMode = 0;
    // One false poll makes the item last two updates. The third update steps nothing, and only
    // then does the queue stop reporting loading.
    Add(1, "slow", 1);
    EXPECT_TRUE(queue.mIsLoading());
    queue.mUpdate();
    EXPECT_TRUE(queue.mIsLoading());
    queue.mUpdate();
    EXPECT_TRUE(queue.mIsLoading()) << "an item was stepped in this update";
    queue.mUpdate();
    EXPECT_FALSE(queue.mIsLoading());
}

TEST_F(LoadQueueTest, SyncBeginQueuesTheModeAndABarrierOnTheGlobalManager) {
    g_LoadQueueMgr = &queue;
    queue.mSyncMode = 0;
    Add(0, "a");
    gLoadQueueSyncBegin(0);
    // The three entries are "a", the mode change and the barrier.
    EXPECT_EQ(queue.mRingCount(0), 3);
    queue.mUpdate();
    EXPECT_EQ(queue.mSyncMode, 1);
    EXPECT_FALSE(queue.mIsAnyQueued());
    // The queue is empty by now, so the mode changes at once and no update is needed.
    gLoadQueueSyncEnd(1);
    EXPECT_EQ(queue.mSyncMode, 0);
    g_LoadQueueMgr = nullptr;
}

TEST_F(LoadQueueTest, CancellingAnswersByWhereTheTicketIs) {
    // The ring's head at a non-zero index.
    Add(0, "old");
    queue.mUpdate();
    const int32_t head = Add(0, "head", -1);
    const int32_t middle = Add(0, "middle", -1);
    Add(0, "last", -1);
    // The results seen here are 1 for the item at the front of the queue, which stays, 0 for one
    // that was removed, and 2 for a ticket that is not queued. The front item is kept even though
    // it has not been started.
    EXPECT_EQ(queue.mCancelTicket(head), 1);
    EXPECT_EQ(queue.mRingCount(0), 3);
    EXPECT_EQ(queue.mCancelTicket(middle), 0);
    EXPECT_EQ(queue.mRingCount(0), 2);
    EXPECT_EQ(log.back(), "cancel middle");
    EXPECT_EQ(queue.mRings[0].mEntries[queue.mRings[0].mHead].mItem->mState, kLoadItemNew);
    EXPECT_EQ(static_cast<Probe*>(queue.mRings[0].mEntries[queue.mRings[0].mHead].mItem)->mName, "head");
    // The index wraps at the ring size. "last" has moved up next to the head, so removing "middle"
    // left no gap.
    EXPECT_EQ(static_cast<Probe*>(queue.mRings[0].mEntries[(queue.mRings[0].mHead + 1) % 512].mItem)->mName, "last");
    EXPECT_EQ(queue.mCancelTicket(middle), 2);
    EXPECT_EQ(queue.mCancelTicket(40000), 2);
}

TEST_F(LoadQueueTest, TheStartedHeadOfALaterRingIsCancelledBehindABusyRing) {
    const int32_t started = Add(1, "started", -1);
    queue.mUpdate();
    Add(0, "front", -1);
    // "started" heads ring 1, but ring 0 now holds an item, so it is no longer the front of the
    // whole queue. It is removed although it was already started and polled.
    EXPECT_EQ(queue.mCancelTicket(started), 0);
    EXPECT_EQ(queue.mRingCount(1), 0);
    EXPECT_EQ(log.back(), "cancel started");
}

TEST_F(LoadQueueTest, FlushRunsUntilEveryRingIsEmpty) {
    // Needs four polls, so the flush must go on after polls that answer not done. Being on ring 1,
    // it also finishes after the twelve items queued later on ring 0.
    Add(1, "a", 3);
    for (int i = 0; i < 12; ++i) Add(0, std::to_string(i));
    EXPECT_FALSE(queue.mFlush());
    EXPECT_FALSE(queue.mIsAnyQueued());
    EXPECT_EQ(Finished().size(), 13u);
    EXPECT_EQ(Finished().back(), "a");
}

}  // namespace
