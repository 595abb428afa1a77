/*
 * Takes regions of address space through reserve, commit, write, decommit and release, and checks
 * what their pages hold after a step. Touches that must fail run in a child process, and
 * large-page advice is read back from the kernel's list of mappings through the fixtures. A range
 * has to be reserved before it can be committed, and a region is released by its start address
 * alone. The last test turns from regions to malloc.
 */
#include "platform/os/memory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/os/handle.h"
#include "tests/fixtures/memory_mappings.h"

namespace os = platform::os;

namespace memory_test {
namespace {

TEST(MemoryTest, PageSizeAndGranularity) {
    const size_t page = os::GetPageSize();
    EXPECT_GE(page, 4096u);
    // A power of two has a single bit set, so masking it with itself less one leaves nothing: 4096
    // & 4095 is 0.
    EXPECT_EQ(page & (page - 1), 0u);
    EXPECT_EQ(os::GetAllocationGranularity(), 64u * 1024);
}

TEST(MemoryTest, CommittedRegionHoldsDataUntilDecommitted) {
    constexpr size_t kSize = 4 * 1024 * 1024;
    auto* base = static_cast<unsigned char*>(os::ReserveRegion(kSize));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % os::GetAllocationGranularity(), 0u);

    ASSERT_TRUE(os::CommitRegion(base, kSize));
    std::memset(base, 0xA5, kSize);
    EXPECT_EQ(base[kSize - 1], 0xA5);

    // Decommitting part of it drops those pages' contents only.
    const size_t page = os::GetPageSize();
    ASSERT_TRUE(os::DecommitRegion(base + page, page));
    ASSERT_TRUE(os::CommitRegion(base + page, page));
    // The page committed again reads as zero. The other two bytes sit right against its edges, so
    // a decommit rounded too far either way would show.
    EXPECT_EQ(base[page], 0);
    EXPECT_EQ(base[page - 1], 0xA5);
    EXPECT_EQ(base[2 * page], 0xA5);

    EXPECT_TRUE(os::ReleaseRegion(base));
    EXPECT_FALSE(os::ReleaseRegion(base));
    EXPECT_EQ(os::GetLastError(), os::kErrorInvalidAddress);
}

TEST(MemoryTest, ReservedButUncommittedMemoryCannotBeTouched) {
    auto* base = static_cast<volatile char*>(os::ReserveRegion(1024 * 1024));
    ASSERT_NE(base, nullptr);
    // The write runs in a child process, which dies of it; the test itself goes on with the region
    // unchanged. Because base points to volatile, the compiler cannot drop the store.
    EXPECT_DEATH(base[100] = 1, "");
    ASSERT_TRUE(os::CommitRegion(const_cast<char*>(base), 4096));
    ASSERT_TRUE(os::DecommitRegion(const_cast<char*>(base), 4096));
    EXPECT_DEATH(base[100] = 1, "");
    os::ReleaseRegion(const_cast<char*>(base));
}

TEST(MemoryTest, EngineSizedRegionReservesAndCommitsWhole) {
    constexpr size_t kMainHeapSize = 0x60000000;  // 1.5 GiB, touched only where written
    auto* base = static_cast<char*>(os::ReserveRegion(kMainHeapSize));
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(os::CommitRegion(base, kMainHeapSize));
    base[0] = 1;
    base[kMainHeapSize - 1] = 2;
    EXPECT_TRUE(os::ReleaseRegion(base));
}

TEST(MemoryTest, OnlyReservedRangesCanBeCommitted) {
    constexpr size_t kSize = 256 * 1024;
    char* base = static_cast<char*>(os::ReserveRegion(kSize));
    ASSERT_NE(base, nullptr);
    int onTheStack = 0;
    EXPECT_FALSE(os::CommitRegion(&onTheStack, sizeof onTheStack));
    EXPECT_EQ(os::GetLastError(), os::kErrorInvalidAddress);
    // Starts 16 bytes before the end and asks for 32, so half the range is reserved and half is
    // not; the call must fail as a whole.
    EXPECT_FALSE(os::CommitRegion(base + kSize - 16, 32));  // runs past the end
    EXPECT_FALSE(os::DecommitRegion(&onTheStack, sizeof onTheStack));
    EXPECT_FALSE(os::CommitRegion(base, 0));
    EXPECT_FALSE(os::ReleaseRegion(base + 4096));  // not the start of a reservation
    EXPECT_FALSE(os::ReleaseRegion(nullptr));
    EXPECT_EQ(os::ReserveRegion(0), nullptr);
    EXPECT_TRUE(os::ReleaseRegion(base));
}

// Only the whole 2 MiB pages inside the range are advised; the rest of the
// region, and what it holds, stays as it was.
TEST(MemoryTest, LargePagesAreAdvisedForTheWholeLargePagesOfARange) {
    if (!fixtures::KernelHasLargePages()) GTEST_SKIP() << "the kernel has no transparent large pages";
    constexpr size_t kLarge = 2 << 20;
    constexpr size_t kSize = 5 * kLarge;
    auto* base = static_cast<unsigned char*>(os::ReserveRegion(kSize));
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(os::CommitRegion(base, kSize));
    std::memset(base, 0x5A, kSize);
    // Rounds base + 4096 up to a 2 MiB boundary, the first large page wholly inside the advised
    // range. With base at 0x10000000 that is 0x10200000. Whatever the alignment of base, at least
    // three whole large pages follow from there, so first + 2 * kLarge is inside too.
    const uintptr_t firstLarge = (reinterpret_cast<uintptr_t>(base) + 4096 + kLarge - 1) & ~(kLarge - 1);
    auto* first = reinterpret_cast<unsigned char*>(firstLarge);

    os::AdviseLargePages(base + 4096, kSize - 8192);
    EXPECT_TRUE(fixtures::MappingOf(first).advisedLargePages());
    EXPECT_TRUE(fixtures::MappingOf(first + 2 * kLarge).advisedLargePages());
    EXPECT_FALSE(fixtures::MappingOf(base).advisedLargePages());
    EXPECT_FALSE(fixtures::MappingOf(first - 1).advisedLargePages());
    EXPECT_FALSE(fixtures::MappingOf(base + kSize - 1).advisedLargePages());
    EXPECT_EQ(first[0], 0x5A);
    EXPECT_EQ(base[kSize - 1], 0x5A);

    // A range with no whole large page in it changes nothing.
    os::AdviseLargePages(base + kSize - kLarge, kLarge - 1);
    // One byte short of 2 MiB cannot hold a whole large page at any alignment.
    EXPECT_FALSE(fixtures::MappingOf(base + kSize - 1).advisedLargePages());

    // Decommitting still drops the contents.
    ASSERT_TRUE(os::DecommitRegion(first, kLarge));
    ASSERT_TRUE(os::CommitRegion(first, kLarge));
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[kLarge], 0x5A);
    EXPECT_TRUE(os::ReleaseRegion(base));
}

#if !defined(ZANT_SANITIZE_ADDRESS) && !defined(ZANT_SANITIZE_THREAD)
// A block the size of a screen's texture comes from the grown main heap, on
// advised pages, instead of a mapping of its own; freed, its memory stays
// there for the next.
TEST(MemoryTest, TheLibraryHeapKeepsTextureSizedBlocksOnAdvisedPages) {
    if (!fixtures::KernelHasLargePages()) GTEST_SKIP() << "the kernel has no transparent large pages";
    os::PrepareLibraryHeap();
    constexpr size_t kTexture = 1280 * 720 * 4;
    // The volatile pointer keeps the compiler from removing the malloc and free as a pair without
    // effect.
    void* volatile block = std::malloc(kTexture);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kTexture);
    const fixtures::Mapping mapping = fixtures::MappingOf(block);
    EXPECT_EQ(mapping.name, "[heap]");
    EXPECT_TRUE(fixtures::MappingOf(static_cast<char*>(block) + kTexture - 1).advisedLargePages());
    // sbrk(0) gives the current end of the heap. If free handed the memory back to the kernel,
    // this end would move down.
    const void* const top = sbrk(0);
    std::free(block);
    EXPECT_EQ(sbrk(0), top) << "the freed block stays in the heap";
}
#endif

}  // namespace

}  // namespace memory_test
