/*
 * Runs frees, fills and copies through CAsyncMemoryThread and checks that they take effect in the
 * order they were queued. Most tests swap in a free routine that only logs addresses, then drain
 * the queue with waitIdle, shutdown or destruction and compare the log with the expected order.
 * The log and the gate are globals shared with the thread that runs the routine, so the fixture
 * resets them before it creates each memory object.
 */
#include "core/memory/async_memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/memory/heap.h"

using Zant::Core::Memory::CAsyncMemoryThread;

namespace {

// What the test free routine saw, in order. The routine holds back at the
// blocker address until the gate opens.
std::mutex g_FreedLock;
std::vector<void*> g_Freed;
std::atomic<bool> g_GateOpen{true};
char g_Blocker;

void RecordFree(void* pointer) {
    // Waits before taking the lock, so Freed() can still read the log while the routine is held
    // here.
    if (pointer == &g_Blocker) {
        while (!g_GateOpen.load()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    std::lock_guard<std::mutex> guard(g_FreedLock);
    // Nothing is released, which is why tests can queue the addresses of locals and statics.
    g_Freed.push_back(pointer);
}

std::vector<void*> Freed() {
    std::lock_guard<std::mutex> guard(g_FreedLock);
    return g_Freed;
}

class AsyncMemory : public testing::Test {
protected:
    void SetUp() override {
        g_Freed.clear();
        g_GateOpen = true;
        memory = std::make_unique<CAsyncMemoryThread>();
    }
    void TearDown() override {
        // The gate opens first, because shutdown would otherwise wait on a routine still held at
        // the blocker.
        g_GateOpen = true;
        memory->shutdown();
    }
    void useTestFreeRoutine() { memory->setFreeRoutine(RecordFree); }

    std::unique_ptr<CAsyncMemoryThread> memory;
};

uint64_t SmallHeapBytesNotInUse() {
    MemStats stats;
    MemSmallHeapStats(&stats);
    return stats.word[5];
}

TEST_F(AsyncMemory, QueuedFreeGoesToTheEngineHeapByDefault) {
    memory->queueFree(MemAlloc(64));  // warms up both threads
    memory->waitIdle();

    const uint64_t before = SmallHeapBytesNotInUse();
    void* block = MemAlloc(1000);
    // Shows that the block really came out of the small heap; without this, the equality below
    // could hold even if nothing had been freed.
    ASSERT_LT(SmallHeapBytesNotInUse(), before);
    memory->queueFree(block);
    memory->waitIdle();
    EXPECT_EQ(SmallHeapBytesNotInUse(), before);
    EXPECT_EQ(memory->pending(), 0);
}

TEST_F(AsyncMemory, WaitIdleReturnsOnlyAfterTheQueuedFree) {
    useTestFreeRoutine();
    int token;
    memory->queueFree(&token);
    memory->waitIdle();
    EXPECT_EQ(Freed(), (std::vector<void*>{&token}));
}

TEST_F(AsyncMemory, FillsCopiesAndFreesRunInQueueOrderThroughTheFreeRoutine) {
    useTestFreeRoutine();
    unsigned char buffer[16];
    const char hello[] = "hello";
    char source[4] = {'a', 'b', 'c', 'd'};
    int freed;

    // Each step overwrites part of the one before: bytes 0-4 become "hello", byte 1 becomes 'E',
    // bytes 8-11 become "abcd", and the rest keep 0xAA. A different order would leave different
    // bytes.
    memory->queueFill(buffer, 0x1AA, sizeof buffer);  // only the low byte counts
    memory->queueCopy(buffer, hello, 5, false);
    memory->queueFill(buffer + 1, 'E', 1);
    // Passing true sends source to the free routine after the copy, so it is logged ahead of
    // freed.
    memory->queueCopy(buffer + 8, source, sizeof source, true);
    memory->queueFree(&freed);
    memory->waitIdle();

    const unsigned char expected[16] = {'h', 'E', 'l', 'l', 'o', 0xAA, 0xAA, 0xAA,
                                        'a', 'b', 'c', 'd', 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof buffer), 0);
    EXPECT_EQ(Freed(), (std::vector<void*>{source, &freed}));
}

TEST_F(AsyncMemory, RequestsFromTwoThreadsRunInTheOrderTheyWereAppended) {
    useTestFreeRoutine();
    static char tokens[2][400];
    std::mutex appendLock;
    std::vector<void*> appended;
    auto producer = [&](int which) {
        for (char& token : tokens[which]) {
            // One lock covers both the queueing and the note of it, so the other producer cannot
            // slip in between and make appended differ from the queue order.
            std::lock_guard<std::mutex> guard(appendLock);
            memory->queueFree(&token);
            appended.push_back(&token);
        }
    };
    std::thread first(producer, 0);
    std::thread second(producer, 1);
    first.join();
    second.join();
    memory->waitIdle();
    EXPECT_EQ(Freed(), appended);
}

TEST_F(AsyncMemory, SynchronousModeFinishesTheWorkBeforeReturning) {
    std::vector<unsigned char> buffer(4096, 0);
    memory->setSynchronous(true);
    memory->queueFill(buffer.data(), 0x5A, 4096);
    EXPECT_EQ(memory->pending(), 0);
    EXPECT_EQ(buffer.front(), 0x5A);
    EXPECT_EQ(buffer.back(), 0x5A);
    memory->setSynchronous(false);
}

TEST_F(AsyncMemory, ShutdownRunsEverythingStillQueued) {
    useTestFreeRoutine();
    // With the gate closed the first free cannot finish, so pending() reads a steady 1 + 10 = 11.
    g_GateOpen = false;
    memory->queueFree(&g_Blocker);
    int tokens[10];
    for (int& token : tokens) memory->queueFree(&token);
    unsigned char filled = 0;
    memory->queueFill(&filled, 7, 1, false);
    EXPECT_EQ(memory->pending(), 11);  // the uncounted fill is not counted

    std::thread opener([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        g_GateOpen = true;
    });
    memory->shutdown();
    opener.join();

    std::vector<void*> expected{&g_Blocker};
    for (int& token : tokens) expected.push_back(&token);
    EXPECT_EQ(Freed(), expected);
    EXPECT_EQ(filled, 7);
    EXPECT_EQ(memory->pending(), 0);
}

TEST_F(AsyncMemory, DestroyingWithoutShutdownStillRunsTheQueue) {
    useTestFreeRoutine();
    int token;
    memory->queueFree(&token);
    // There is no waitIdle here, so the destructor itself has to finish the queued free before it
    // returns.
    memory.reset();
    EXPECT_EQ(Freed(), (std::vector<void*>{&token}));
    memory = std::make_unique<CAsyncMemoryThread>();  // for TearDown
}

}  // namespace
