#include "core/memory/free_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <thread>
#include <vector>

using Zant::Core::Memory::CFreeList;
using Zant::Core::Memory::CFreeListThreadSafe;
using Zant::Core::Memory::CFreeListThreadSafeWithTLS;

namespace {

struct Item {
    uint64_t owner;
    uint64_t sequence;
};

constexpr uint32_t kChunk = 16;

template <class List>
bool InsideObject(const List& list, const void* slot) {
    const auto at = reinterpret_cast<uintptr_t>(slot);
    const auto begin = reinterpret_cast<uintptr_t>(&list);
    return at >= begin && at < begin + sizeof list;
}

// Runs body on a thread of its own and waits for it to end.
template <class Body>
void OnNewThread(Body body) {
    std::thread thread(body);
    thread.join();
}

TEST(FreeList, FreshListHandsOutTheEmbeddedChunkFromTheLastSlotThenGrows) {
    CFreeList<Item, kChunk> list;
    std::vector<void*> slots;
    for (uint32_t i = 0; i < kChunk; ++i) slots.push_back(list.alloc());

    for (uint32_t i = 0; i < kChunk; ++i) {
        ASSERT_TRUE(InsideObject(list, slots[i]));
        if (i > 0) {
            EXPECT_EQ(static_cast<char*>(slots[i - 1]) - static_cast<char*>(slots[i]), ptrdiff_t{sizeof(Item)});
        }
    }
    void* extra = list.alloc();
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(InsideObject(list, extra));
    EXPECT_EQ(list.countSlotsInUse(), kChunk + 1);
}

TEST(FreeList, ReusesTheLastFreedSlotAndIgnoresForeignAddresses) {
    CFreeList<Item, kChunk> list;
    void* a = list.alloc();
    void* b = list.alloc();
    list.free(a);
    EXPECT_EQ(list.alloc(), a);

    Item foreign{};
    list.free(&foreign);
    list.free(nullptr);
    EXPECT_EQ(list.countSlotsInUse(), 2u);
    EXPECT_NE(list.alloc(), &foreign);
    list.free(b);
}

TEST(FreeList, GrownChunksAreReusedAfterEverythingIsFreed) {
    CFreeListThreadSafe<Item, kChunk> list;
    std::set<void*> first;
    for (uint32_t i = 0; i < 3 * kChunk; ++i) first.insert(list.alloc());
    EXPECT_EQ(first.size(), 3 * kChunk);  // all distinct
    EXPECT_EQ(list.countSlotsInUse(), 3 * kChunk);

    for (void* slot : first) list.free(slot);
    EXPECT_EQ(list.countSlotsInUse(), 0u);

    std::set<void*> second;
    for (uint32_t i = 0; i < 3 * kChunk; ++i) second.insert(list.alloc());
    EXPECT_EQ(second, first);  // no new chunk was needed
}

// However many chunks the list has grown, a slot is always taken from the
// first chunk that has one free.
TEST(FreeList, TakesFromTheFirstChunkWithAFreeSlot) {
    CFreeList<Item, kChunk> list;
    std::vector<void*> slots;
    for (uint32_t i = 0; i < 5 * kChunk + 2; ++i) slots.push_back(list.alloc());
    void* inThird = slots[2 * kChunk + 5];
    void* inSecond = slots[kChunk + 3];
    void* inFirst = slots[7];
    list.free(inThird);
    list.free(inSecond);
    EXPECT_EQ(list.alloc(), inSecond);
    list.free(inFirst);
    EXPECT_EQ(list.alloc(), inFirst);
    EXPECT_EQ(list.alloc(), inThird);
    // Then the sixth chunk, the one that was in use; no seventh is grown.
    void* next = list.alloc();
    EXPECT_EQ(static_cast<char*>(slots.back()) - static_cast<char*>(next), ptrdiff_t{sizeof(Item)});
    EXPECT_EQ(list.countSlotsInUse(), 5 * kChunk + 3);
}

// A chunk's memory is written only as its slots come into use: a list of
// large objects does not touch every page of a chunk it has just made.
TEST(FreeList, SlotsNeverHandedOutStayUntouched) {
    using List = CFreeList<Item, kChunk>;
    alignas(List) unsigned char storage[sizeof(List)];
    std::fill(std::begin(storage), std::end(storage), static_cast<unsigned char>(0xA5));
    List* list = new (storage) List;
    auto* first = static_cast<unsigned char*>(list->alloc());
    ASSERT_TRUE(InsideObject(*list, first));
    unsigned char* lowest = first - (kChunk - 1) * sizeof(Item);
    EXPECT_TRUE(std::all_of(lowest, first, [](unsigned char b) { return b == 0xA5; }));
    // A slot given back and taken again, then the next one down.
    list->free(first);
    EXPECT_EQ(list->alloc(), first);
    EXPECT_EQ(list->alloc(), first - sizeof(Item));
    EXPECT_TRUE(std::all_of(lowest, first - sizeof(Item), [](unsigned char b) { return b == 0xA5; }));
    list->~List();
}

TEST(FreeList, SlotsAreAlignedForTheirType) {
    struct alignas(64) Wide {
        char bytes[72];
    };
    CFreeListThreadSafe<Wide, 4> list;
    for (int i = 0; i < 12; ++i) {
        void* slot = list.alloc();
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(slot) % alignof(Wide), 0u);
    }
}

// --- Per-thread caches ---------------------------------------------------------

constexpr uint32_t kBatch = 32;
using CachedList = CFreeListThreadSafeWithTLS<Item, 256, kBatch>;

TEST(FreeListWithCache, FirstAllocTakesOneBatch) {
    auto list = std::make_unique<CachedList>();
    OnNewThread([&] {
        ASSERT_NE(list->alloc(), nullptr);
        EXPECT_EQ(list->countCachedSlots(), kBatch - 1);
        EXPECT_EQ(list->countSlotsInUse(), kBatch);
    });
}

TEST(FreeListWithCache, FreeingFourBatchesReturnsTwoToTheChunks) {
    auto list = std::make_unique<CachedList>();
    std::vector<void*> slots;
    OnNewThread([&] {
        for (uint32_t i = 0; i < 4 * kBatch; ++i) slots.push_back(list->alloc());
        EXPECT_EQ(list->countCachedSlots(), 0u);
    });
    ASSERT_EQ(list->countSlotsInUse(), 4 * kBatch);

    OnNewThread([&] {
        for (uint32_t i = 0; i < 4 * kBatch - 1; ++i) list->free(slots[i]);
        EXPECT_EQ(list->countCachedSlots(), 4 * kBatch - 1);
        EXPECT_EQ(list->countSlotsInUse(), 4 * kBatch);
        list->free(slots.back());
        EXPECT_EQ(list->countCachedSlots(), 2 * kBatch);
        EXPECT_EQ(list->countSlotsInUse(), 2 * kBatch);
        // The most recently freed went back; the next alloc is the newest
        // slot still cached.
        EXPECT_EQ(list->alloc(), slots[2 * kBatch - 1]);
    });
    // The freeing thread gave its cache back as it ended.
    EXPECT_EQ(list->countSlotsInUse(), 1u);
}

TEST(FreeListWithCache, SlotFreedOnAnotherThreadJoinsThatThreadsCache) {
    auto list = std::make_unique<CachedList>();
    void* taken = nullptr;
    OnNewThread([&] { taken = list->alloc(); });
    OnNewThread([&] {
        list->free(taken);
        EXPECT_EQ(list->countCachedSlots(), 1u);
        EXPECT_EQ(list->alloc(), taken);
    });
}

TEST(FreeListWithCache, EndingThreadGivesItsCachedSlotsBack) {
    auto list = std::make_unique<CachedList>();
    OnNewThread([&] {
        void* slot = list->alloc();
        list->free(slot);
        EXPECT_EQ(list->countCachedSlots(), kBatch);
    });
    EXPECT_EQ(list->countSlotsInUse(), 0u);
}

TEST(FreeListWithCache, EachListHasItsOwnCache) {
    auto first = std::make_unique<CachedList>();
    auto second = std::make_unique<CachedList>();
    OnNewThread([&] {
        void* slot = first->alloc();
        second->free(second->alloc());
        EXPECT_EQ(first->countCachedSlots(), kBatch - 1);
        EXPECT_EQ(second->countCachedSlots(), kBatch);
        first->free(slot);
        // Neither list hands out a slot of the other.
        for (int i = 0; i < 100; ++i) {
            void* fromSecond = second->alloc();
            EXPECT_FALSE(InsideObject(*first, fromSecond));
        }
    });
}

TEST(FreeListWithCache, ListMadeAfterAnotherWentAwayStartsWithAnEmptyCache) {
    auto old = std::make_unique<CachedList>();
    old->free(old->alloc());
    EXPECT_EQ(old->countCachedSlots(), kBatch);
    old.reset();
    auto fresh = std::make_unique<CachedList>();
    EXPECT_EQ(fresh->countCachedSlots(), 0u);
    void* slot = fresh->alloc();
    EXPECT_TRUE(InsideObject(*fresh, slot));
}

// Several threads take and give slots, also handing slots to each other.
// Every slot carries its holder's mark: a slot handed out twice at once gets
// overwritten by its second holder (and is a data race under TSan).
TEST(FreeListWithCache, ThreadsNeverShareASlotAndCountsComeOut) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    auto list = std::make_unique<CFreeListThreadSafeWithTLS<Item, 64, 8>>();
    std::mutex exchangeLock;
    std::vector<Item*> exchange;
    std::atomic<int> overwritten{0};

    auto worker = [&](uint64_t id) {
        std::mt19937 random(static_cast<uint32_t>(id));
        std::vector<Item*> held;
        auto release = [&](Item* item) {
            if (item->owner != id) overwritten.fetch_add(1);
            item->owner = 0;
            list->free(item);
        };
        for (int round = 0; round < kRounds; ++round) {
            switch (random() % 4) {
            case 0:
            case 1:
                if (Item* item = static_cast<Item*>(list->alloc())) {
                    *item = {id, static_cast<uint64_t>(round)};
                    held.push_back(item);
                }
                break;
            case 2:
                if (!held.empty()) {
                    release(held.back());
                    held.pop_back();
                }
                break;
            case 3: {
                // Hand the oldest slot over; take one handed over by others.
                std::lock_guard<std::mutex> guard(exchangeLock);
                if (!held.empty()) {
                    held.front()->owner = 0;
                    exchange.push_back(held.front());
                    held.erase(held.begin());
                }
                if (!exchange.empty()) {
                    Item* item = exchange.front();
                    exchange.erase(exchange.begin());
                    item->owner = id;
                    held.push_back(item);
                }
                break;
            }
            }
        }
        for (Item* item : held) release(item);
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back(worker, i + 1);
    for (std::thread& thread : threads) thread.join();
    for (Item* item : exchange) list->free(item);

    EXPECT_EQ(overwritten.load(), 0);
    // The workers' caches went back as they ended; the main thread cached
    // what it freed last.
    EXPECT_EQ(list->countSlotsInUse(), list->countCachedSlots());
}

}  // namespace
