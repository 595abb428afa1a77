// Under AddressSanitizer the engine heaps keep what is not a live block
// poisoned, so faults in blocks from the heaps are caught as in the system's
// own heap.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>

#include "core/memory/heap.h"

#if defined(ZANT_SANITIZE_ADDRESS)

#include <sanitizer/lsan_interface.h>

namespace {

struct Fault {
    const char* name;
    size_t size;
    ptrdiff_t offset;  // from the block's start
    bool freeFirst;
};

class HeapSanitizerDeathTest : public testing::TestWithParam<Fault> {};

TEST_P(HeapSanitizerDeathTest, IsCaught) {
    const Fault& fault = GetParam();
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile char*>(MemAlloc(fault.size));
            if (fault.freeFirst) MemFree(const_cast<char*>(block));
            block[fault.offset] = 1;
        },
        "AddressSanitizer");
}

INSTANTIATE_TEST_SUITE_P(Faults, HeapSanitizerDeathTest,
                         testing::Values(Fault{"OneBytePastTheRequest", 100, 100, false},
                                         Fault{"PastTheRoundedSize", 96, 130, false},
                                         Fault{"OneByteBeforeTheBlock", 100, -1, false},
                                         Fault{"LargeBlockOverrun", 100000, 100000, false},
                                         Fault{"OverrunOfAVeryLargeBlock", 3 << 20, 3 << 20, false},
                                         Fault{"UseAfterFree", 100, 10, true},
                                         Fault{"UseAfterFreeOfALargeBlock", 100000, 50000, true}),
                         [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

TEST(HeapSanitizerTest, TheWholeRequestIsUsable) {
    auto* block = static_cast<char*>(MemAlloc(100));
    for (int i = 0; i < 100; ++i) block[i] = static_cast<char>(i);
    auto* grown = static_cast<char*>(MemRealloc(block, 40000));  // moves to the main heap
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[99], 99);
    grown[39999] = 1;
    MemFree(grown);
}

void* g_holder = nullptr;

// The leak checker does not know the heaps' regions by itself: a block of the
// system's heap reachable only through an engine block would look leaked.
TEST(HeapSanitizerTest, SystemBlocksHeldByEngineBlocksAreNotLeaks) {
    auto** holder = static_cast<void**>(MemAlloc(sizeof(void*)));
    *holder = std::malloc(100);
    g_holder = holder;
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
    std::free(*holder);
    MemFree(holder);
    g_holder = nullptr;
}

}  // namespace

#endif
