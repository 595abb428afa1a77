#include "platform/os/inplace_function.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

#include "core/memory/heap.h"
#include "platform/os/containers.h"

namespace {

using platform::os::InplaceFunction;

// Counts the live copies of a captured value.
struct LiveCount {
    explicit LiveCount(int* live) : live(live) { ++*live; }
    LiveCount(LiveCount&& other) noexcept : live(other.live) { ++*live; }
    LiveCount(const LiveCount& other) : live(other.live) { ++*live; }
    ~LiveCount() { --*live; }
    int* live;
};

TEST(InplaceFunction, CallsWithArgumentsAndResultThroughAConstHolder) {
    const InplaceFunction<int(int&, int), 32> add = [](int& total, int value) { return total += value; };
    int total = 1;
    EXPECT_EQ(add(total, 2), 3);
    EXPECT_EQ(total, 3);

    // A capture that fills the storage is kept whole, and its state changes
    // from call to call as a standard function object's would.
    std::array<uint64_t, 6> words{1, 2, 3, 4, 5, 6};
    const InplaceFunction<uint64_t(), sizeof words> sum = [words]() mutable {
        uint64_t result = 0;
        for (uint64_t& word : words) result += word++;
        return result;
    };
    EXPECT_EQ(sum(), 21u);
    EXPECT_EQ(sum(), 27u);
}

TEST(InplaceFunction, MovesKeepOneLiveCaptureAndReleaseItOnce) {
    int live = 0;
    using Holder = InplaceFunction<int(), 32>;
    {
        Holder first = [count = LiveCount(&live)] { return *count.live; };
        EXPECT_EQ(live, 1);
        Holder second(std::move(first));
        EXPECT_FALSE(first);
        ASSERT_TRUE(second);
        EXPECT_EQ(second(), 1);
        EXPECT_EQ(live, 1);

        Holder third = [count = LiveCount(&live)] { return -1; };
        EXPECT_EQ(live, 2);
        third = std::move(second);  // the old capture of third is released
        EXPECT_EQ(live, 1);
        EXPECT_EQ(third(), 1);
        third = nullptr;
        EXPECT_EQ(live, 0);
        EXPECT_FALSE(third);

        // A vector of holders that grows moves each capture along.
        platform::Vector<Holder> many;
        for (int i = 0; i < 20; ++i) many.emplace_back([i, count = LiveCount(&live)] { return i; });
        EXPECT_EQ(live, 20);
        for (int i = 0; i < 20; ++i) EXPECT_EQ(many[static_cast<size_t>(i)](), i);
    }
    EXPECT_EQ(live, 0);
}

TEST(InplaceFunction, EmptyFunctionRaisesBadFunctionCall) {
    const InplaceFunction<void(), 16> empty{};
    EXPECT_FALSE(empty);
    EXPECT_THROW(empty(), std::bad_function_call);
    const InplaceFunction<bool(int), 16> cleared = nullptr;
    EXPECT_THROW(cleared(1), std::bad_function_call);
}

// What fits is decided when the program is built: a larger capture, one that
// may throw while moving or one of another signature is never taken.
TEST(InplaceFunction, HoldsOnlyWhatFitsItsStorage) {
    using Small = InplaceFunction<void(), 16>;
    auto fits = [a = uint64_t{1}, b = uint64_t{2}] { (void)(a + b); };
    auto tooLarge = [a = std::array<uint64_t, 3>{}] { (void)a; };
    struct ThrowingMove {
        ThrowingMove() = default;
        ThrowingMove(ThrowingMove&&) noexcept(false) {}
        void operator()() {}
    };
    static_assert(Small::Holds<decltype(fits)>);
    static_assert(!Small::Holds<decltype(tooLarge)>);
    static_assert(!Small::Holds<ThrowingMove>);
    static_assert(!Small::Holds<int>);
    static_assert(!InplaceFunction<int(), 16>::Holds<decltype([](int) { return 0; })>);
    static_assert(sizeof(Small) <= 32, "the storage and one pointer");
}

// On an exhausted heap a function object is still made and called whole: it
// takes no block. A standard function object with the same capture asks the
// heap for one.
void InplaceFunctionsOnAnExhaustedHeap() {
    std::array<uint64_t, 8> words{1, 2, 3, 4, 5, 6, 7, 8};
    uint64_t total = 0;
    for (size_t size = kMemSmallBlockThreshold * 64; size > 0; size /= 2) {
        MemUseMainHeap(size > kMemSmallBlockThreshold);
        while (MemAlloc(size) != nullptr) {
        }
    }
    MemUseMainHeap(false);
    InplaceFunction<void(uint64_t&), 72> first = [words](uint64_t& sum) {
        for (uint64_t word : words) sum += word;
    };
    InplaceFunction<void(uint64_t&), 72> moved = std::move(first);
    moved(total);
    if (total != 36) std::_Exit(2);
    std::_Exit(0);
}

TEST(InplaceFunctionDeathTest, IsMadeAndCalledWholeOnAnExhaustedHeap) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(InplaceFunctionsOnAnExhaustedHeap(), testing::ExitedWithCode(0), "");
}

}  // namespace
