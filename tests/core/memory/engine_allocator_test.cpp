/*
 * Checks that CEngineVector takes its storage from the engine heaps, and that a request they
 * cannot meet ends the program with a message naming its size. The failing requests are plain
 * functions listed in a table, and one parameterized death test runs each of them. EXPECT_DEATH
 * runs them in a child process, so the heaps they use up stay intact for other tests.
 */
#include "core/memory/engine_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "core/system/win_target_system.h"
#include "platform/window/window.h"

namespace {

using Zant::Core::CEngineVector;

struct alignas(64) Wide {
    char bytes[64];
};

TEST(EngineAllocatorTest, ContainersLiveInTheEngineHeaps) {
    CEngineVector<int> small{1, 2, 3};
    EXPECT_TRUE(MemIsSmallHeapPointer(small.data()));
    // One byte past the threshold is enough to move the storage to the main heap.
    CEngineVector<char> large(kMemSmallBlockThreshold + 1);
    EXPECT_TRUE(MemIsMainHeapPointer(large.data()));
    CEngineVector<Wide> wide(3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide.data()) % 64, 0u);

    // Grows, copies and moves as any vector does.
    for (int i = 4; i <= 1000; ++i) small.push_back(i);
    CEngineVector<int> copy = small;
    EXPECT_EQ(copy.size(), 1000u);
    EXPECT_EQ(copy[999], 1000);
    EXPECT_TRUE(MemIsEnginePointer(copy.data()));
}

// Takes every block the small-block heap has left, of every size.
void ExhaustTheSmallBlockHeap() {
    // Goes from large to small so that the leftovers of each size are used up by the next; halving
    // 1 gives 0, which ends the loop. The blocks are deliberately never freed.
    for (size_t size = kMemSmallBlockThreshold; size > 0; size /= 2) {
        while (MemAlloc(size) != nullptr) {
        }
    }
}

// After the heap is exhausted, a new-expression still gets null, as its
// caller expects; a container asking for the same ends the program.
void NewGetsNullThenAVectorGrows() {
    // Leaving here prints no report, so the death test fails on the missing message.
    if (new int(1) != nullptr) std::_Exit(3);
    CEngineVector<int> values;
    values.push_back(1);
    // Reached only if the vector got its memory; EXPECT_DEATH counts exit code 0 as not having
    // died.
    std::_Exit(0);
}

void SmallBlockHeapExhausted() {
    ExhaustTheSmallBlockHeap();
    NewGetsNullThenAVectorGrows();
}

void MainHeapExhausted() {
    MemUseMainHeap(true);
    // Big blocks use up most of the heap in few calls before the finer pass below.
    while (MemAlloc(kMemSmallBlockThreshold * 16) != nullptr) {
    }
    ExhaustTheSmallBlockHeap();  // what the main heap has left in smaller pieces
    NewGetsNullThenAVectorGrows();
}

// The system object's hook list, as one of the containers of engine objects.
void SystemObjectHookWithTheHeapExhausted() {
    using Zant::Core::System::CWinTargetSystem;
    // Created while memory remains, so that the hook list's own allocation is the one to fail: two
    // pointers, 16 bytes.
    auto* system = new CWinTargetSystem(platform::window::GetModuleHandle());
    ExhaustTheSmallBlockHeap();
    system->addMessageHook(CWinTargetSystem::WindowMessageHook{nullptr, nullptr});
    std::_Exit(0);
}

void RequestLargerThanTheMainHeap() {
    CEngineVector<char> bytes;
    bytes.reserve(kMemMainHeapSize + 1);
    std::_Exit(0);
}

void RequestBeyondTheAddressSpace() {
    // SIZE_MAX / 32 is 2^59 - 1 blocks; at 64 bytes each the total passes 2^64, so the expected
    // report gives count and block size, not a product.
    Zant::Core::CEngineAllocator<Wide>().allocate(SIZE_MAX / 32);
    std::_Exit(0);
}

struct ExhaustionCase {
    const char* name;
    void (*run)();
    const char* report;
};

// GoogleTest finds this overload by its name and prints the case name instead of the struct's raw
// bytes.
void PrintTo(const ExhaustionCase& c, std::ostream* out) { *out << c.name; }

class EngineAllocatorDeathTest : public testing::TestWithParam<ExhaustionCase> {};

TEST_P(EngineAllocatorDeathTest, EndsTheProgramAndSaysWhy) { EXPECT_DEATH(GetParam().run(), GetParam().report); }

INSTANTIATE_TEST_SUITE_P(
    Requests, EngineAllocatorDeathTest,
    testing::Values(
        ExhaustionCase{"SmallBlockHeapExhausted", &SmallBlockHeapExhausted,
                       "Out of memory: the small-block heap cannot give 4 bytes"},
        ExhaustionCase{"MainHeapExhausted", &MainHeapExhausted, "Out of memory: the main heap cannot give 4 bytes"},
        ExhaustionCase{"SystemObjectHook", &SystemObjectHookWithTheHeapExhausted,
                       "Out of memory: the small-block heap cannot give 16 bytes"},
        ExhaustionCase{"LargerThanTheMainHeap", &RequestLargerThanTheMainHeap,
                       "Out of memory: the main heap cannot give 1610612737 bytes"},
        ExhaustionCase{"BeyondTheAddressSpace", &RequestBeyondTheAddressSpace,
                       "Out of memory: 576460752303423487 blocks of 64 bytes"}),
    [](const testing::TestParamInfo<ExhaustionCase>& info) { return std::string(info.param.name); });

}  // namespace
