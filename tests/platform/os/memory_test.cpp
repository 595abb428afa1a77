#include "platform/os/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/os/handle.h"

namespace os = platform::os;

namespace {

TEST(MemoryTest, PageSizeAndGranularity) {
    const size_t page = os::GetPageSize();
    EXPECT_GE(page, 4096u);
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
    EXPECT_FALSE(os::CommitRegion(base + kSize - 16, 32));  // runs past the end
    EXPECT_FALSE(os::DecommitRegion(&onTheStack, sizeof onTheStack));
    EXPECT_FALSE(os::CommitRegion(base, 0));
    EXPECT_FALSE(os::ReleaseRegion(base + 4096));  // not the start of a reservation
    EXPECT_FALSE(os::ReleaseRegion(nullptr));
    EXPECT_EQ(os::ReserveRegion(0), nullptr);
    EXPECT_TRUE(os::ReleaseRegion(base));
}

}  // namespace
