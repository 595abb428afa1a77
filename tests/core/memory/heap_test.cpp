/*
 * Checks the process-wide heaps from outside, through the Mem functions and through new and
 * delete. The tests share the live heaps with the test framework and the standard library, so they
 * judge a block by the range its address falls in, and leaks by comparing a statistics reading
 * taken before the work with one taken after it. The request's size chooses the heap: up to
 * kMemSmallBlockThreshold the small one, above it the main one. The last test ends the heaps,
 * which it can do only in a child process.
 */
#include "core/memory/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "tests/fixtures/memory_mappings.h"

namespace heap_test {

namespace {

// Built while the program's globals are initialised, in whatever order that
// puts this file and the heaps.
const std::string g_earlyText(200, 'e');

bool IsAligned(const void* pointer, size_t alignment) {
    return reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
}

// Takes the statistics function as a parameter so that one helper serves both heaps. Callers only
// compare two readings of the same heap, so the absolute value does not matter.
uint64_t NotInUse(bool (*stats)(MemStats*)) {
    MemStats record;
    EXPECT_TRUE(stats(&record));
    return record.word[5];
}

// The 200 characters of g_earlyText exceed a string's inline buffer, so its data is a block taken
// during static initialisation. Finding it in the small heap shows that the heap was set up by
// then.
TEST(EngineHeapsTest, ExistBeforeTheFirstAllocationOfTheProgram) {
    EXPECT_EQ(MemGetMainHeapSize(), kMemMainHeapSize);
    EXPECT_EQ(MemGetSmallHeapSize(), kMemSmallHeapSize);
    EXPECT_TRUE(MemIsSmallHeapPointer(g_earlyText.data()));
    // Registered by the test framework before the program entry.
    EXPECT_TRUE(MemIsEnginePointer(testing::UnitTest::GetInstance()->current_test_info()));
}

// The threshold is inclusive: a request of exactly that size stays in the small heap and one byte
// more goes to the main heap.
TEST(EngineHeapsTest, PublicFunctionsWorkOnTheProcessHeaps) {
    void* small = MemAlloc(kMemSmallBlockThreshold);
    void* large = MemAlloc(kMemSmallBlockThreshold + 1);
    EXPECT_TRUE(MemIsSmallHeapPointer(small));
    EXPECT_TRUE(MemIsMainHeapPointer(large));
    EXPECT_GE(MemGetBlockSize(small), kMemSmallBlockThreshold);

    void* moved = MemRealloc(small, 0, 100000);
    EXPECT_TRUE(MemIsMainHeapPointer(moved));
    // The alignment comes first, then the size. The 100 bytes choose the heap, not the alignment
    // of 4096.
    void* aligned = MemAllocAligned(4096, 100);
    EXPECT_TRUE(MemIsSmallHeapPointer(aligned));
    EXPECT_TRUE(IsAligned(aligned, 4096));
    auto* zeroed = static_cast<unsigned char*>(MemCalloc(3, 10));
    EXPECT_TRUE(std::all_of(zeroed, zeroed + 30, [](unsigned char byte) { return byte == 0; }));
    for (void* block : {moved, large, aligned, static_cast<void*>(zeroed)}) MemFree(block);

    MemStats stats;
    ASSERT_TRUE(MemHeapStats(&stats));
    EXPECT_EQ(stats.word[0], kMemMainHeapSize);
    ASSERT_TRUE(MemSmallHeapStats(&stats));
    EXPECT_EQ(stats.word[0], kMemSmallHeapSize);
    EXPECT_TRUE(MemIsEnginePointer(MemGetSmallHeapBase()));
    // The range is half open: the address just past the main heap's last byte no longer counts as
    // an engine pointer.
    EXPECT_FALSE(MemIsEnginePointer(static_cast<char*>(MemGetMainHeapBase()) + MemGetMainHeapSize()));
}

// The alignment is above what plain operator new promises, so new and delete of this type go
// through the overloads that take std::align_val_t.
struct alignas(256) Wide {
    char bytes[256];
};

TEST(EngineHeapsTest, EveryFormOfNewAndDeleteUsesTheHeaps) {
    // Both readings must come before the first allocation. Each block below is freed again, so a
    // delete that misses its heap shows as a difference at the end.
    uint64_t smallFree = NotInUse(MemSmallHeapStats);
    uint64_t mainFree = NotInUse(MemHeapStats);

    int* single = new int(3);
    EXPECT_TRUE(MemIsSmallHeapPointer(single));
    delete single;
    char* array = new char[40000];
    EXPECT_TRUE(MemIsMainHeapPointer(array));
    delete[] array;
    int* quiet = new (std::nothrow) int[4];
    EXPECT_TRUE(MemIsSmallHeapPointer(quiet));
    delete[] quiet;

    Wide* wide = new Wide;
    EXPECT_TRUE(MemIsSmallHeapPointer(wide));
    EXPECT_TRUE(IsAligned(wide, alignof(Wide)));
    delete wide;
    // 200 elements of 256 bytes make 51200, enough to reach the main heap with an aligned array.
    Wide* wides = new (std::nothrow) Wide[200];
    EXPECT_TRUE(MemIsMainHeapPointer(wides));
    EXPECT_TRUE(IsAligned(wides, alignof(Wide)));
    delete[] wides;

    void* raw = ::operator new(100, std::align_val_t(4096));
    EXPECT_TRUE(IsAligned(raw, 4096));
    ::operator delete(raw, 100, std::align_val_t(4096));
    raw = ::operator new[](100, std::align_val_t(64), std::nothrow);
    EXPECT_TRUE(IsAligned(raw, 64));
    ::operator delete[](raw, std::align_val_t(64), std::nothrow);

    {
        // The inner scope destroys the vector and its strings before the last readings. Fifty
        // characters are too long for the inline buffer, so each string holds a block of its own.
        std::vector<std::string> texts(100, std::string(50, 't'));
        EXPECT_TRUE(MemIsEnginePointer(texts.data()));
        EXPECT_TRUE(MemIsEnginePointer(texts[99].data()));
    }

    EXPECT_EQ(NotInUse(MemSmallHeapStats), smallFree);
    EXPECT_EQ(NotInUse(MemHeapStats), mainFree);
}

bool g_hugeConstructed = false;

struct Huge {
    char bytes[size_t(1) << 32];  // larger than the main heap
    Huge() { g_hugeConstructed = true; }
};

// A new expression skips the constructor on null only when the operator new it calls is declared
// as non-throwing. Callers therefore have to test the result of a plain new.
TEST(EngineHeapsTest, ExhaustionGivesNullWithoutThrowingOrConstructing) {
    Huge* huge = new Huge;
    EXPECT_EQ(huge, nullptr);
    EXPECT_FALSE(g_hugeConstructed);
    EXPECT_EQ(::operator new(size_t(1) << 40), nullptr);
    EXPECT_EQ(::operator new[](size_t(1) << 40, std::align_val_t(64)), nullptr);
    // The product is 2^65 - 8, which does not fit in 64 bits, so the multiplication itself has to
    // be guarded.
    EXPECT_EQ(MemCalloc(SIZE_MAX / 4, 8), nullptr);
}

// Other users of regions (the graphics frame heap) get whole 4 MiB units,
// committed.
TEST(EngineHeapsTest, RegionsComeInCommittedFourMegabyteUnits) {
    EXPECT_EQ(MemReserveRegion(0), nullptr);
    // Rounding this size up to a multiple of 4 MiB would wrap around to zero.
    EXPECT_EQ(MemReserveRegion(SIZE_MAX - 100), nullptr);
    auto* region = static_cast<volatile char*>(MemReserveRegion(1));
    ASSERT_NE(region, nullptr);
    region[0] = 1;
    // 0x3fffff is the last byte of the 4 MiB unit that the one-byte request was rounded up to. An
    // uncommitted page would fault here.
    region[0x3fffff] = 1;
    MemReleaseRegion(const_cast<char*>(region));
}

// The heaps' pages and the regions' are first written in bulk while the
// engine starts: the kernel is asked to back them with 2 MiB pages.
TEST(EngineHeapsTest, HeapsAndRegionsTakeLargePages) {
    if (!fixtures::KernelHasLargePages()) GTEST_SKIP() << "the kernel has no transparent large pages";
    constexpr size_t kLarge = 2 << 20;
    auto* main = static_cast<char*>(MemGetMainHeapBase());
    auto* small = static_cast<char*>(MemGetSmallHeapBase());
    EXPECT_TRUE(fixtures::MappingOf(main + MemGetMainHeapSize() / 2).advisedLargePages());
    EXPECT_TRUE(fixtures::MappingOf(small + MemGetSmallHeapSize() / 2).advisedLargePages());
    auto* region = static_cast<char*>(MemReserveRegion(4 * kLarge));
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(fixtures::MappingOf(region + 2 * kLarge).advisedLargePages());
    MemReleaseRegion(region);
}

// The constructor sets one member and leaves the others alone, so their zeros can come only from
// the operator new inherited from the base.
class Zeroed : public Zant::Core::CZeroFillNew {
public:
    Zeroed() : set(7) {}
    int set;
    int left;
    double number;
    char text[40];
    Zeroed* link;
};

TEST(EngineHeapsTest, ZeroFillNewClearsWhatTheConstructorLeaves) {
    // Dirty the block the next allocation of this size is likely to reuse.
    void* dirty = MemAlloc(sizeof(Zeroed));
    std::memset(dirty, 0xcd, sizeof(Zeroed));
    MemFree(dirty);

    Zeroed* object = new Zeroed;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->set, 7);
    EXPECT_EQ(object->left, 0);
    EXPECT_EQ(object->number, 0.0);
    EXPECT_TRUE(std::all_of(object->text, object->text + 40, [](char c) { return c == 0; }));
    EXPECT_EQ(object->link, nullptr);
    delete object;

    // The array form goes through operator new[], which has to clear all three elements; the last
    // one is checked.
    Zeroed* objects = new Zeroed[3];
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(objects[2].set, 7);
    EXPECT_EQ(objects[2].link, nullptr);
    delete[] objects;
}

// As at the end of the program: the heaps are ended and their regions
// released, then destructors of globals and exit handlers of libraries still
// read, free and allocate engine blocks.
TEST(EngineHeapsDeathTest, BlocksStayUsableAfterTheProgramEntryEnds) {
    // The statement runs in a child process, so the heaps of the other tests stay alive. Its
    // result comes back as the exit code, and std::_Exit skips the exit handlers and global
    // destructors, which could otherwise change it.
    EXPECT_EXIT(
        {
            int* late = new int(1);
            void* smallBase = MemGetSmallHeapBase();
            void* mainBase = MemGetMainHeapBase();
            MemTermHeaps();
            MemReleaseRegion(smallBase);
            MemReleaseRegion(mainBase);
            bool usable = *late == 1;
            delete late;
            int* again = new int(2);
            usable = usable && again != nullptr && MemIsSmallHeapPointer(again);
            delete again;
            std::_Exit(usable ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

}  // namespace heap_test
