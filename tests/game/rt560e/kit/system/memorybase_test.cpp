/*
 * Checks that objects of classes derived from clsMemoryBase come from the engine's small heap,
 * aligned to 16 bytes and labelled with the base header's tag, and that deleting them gives the
 * space back. The free byte count is taken before the allocation and compared after it and after
 * the delete.
 */
#include "game/rt560e/kit/system/memorybase.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/memory/heap.h"

namespace {

class clsItemSelect : public clsMemoryBase {
public:
    // Needed because the test deletes a clsItemRename through a pointer to this class.
    virtual ~clsItemSelect() = default;
    int32_t mCursor = 3;
};

class clsItemRename : public clsItemSelect {
public:
    char mName[40] = "Blade";
};

uint64_t SmallHeapBytesNotInUse() {
    MemStats stats;
    EXPECT_TRUE(MemSmallHeapStats(&stats));
    return stats.word[5];
}

TEST(MemoryBase, DerivedObjectsLiveInTheEngineHeapWithTheHeadersTag) {
    const uint64_t before = SmallHeapBytesNotInUse();
    clsItemSelect* item = new clsItemRename();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(MemIsEnginePointer(item));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(item) % 16, 0u);
    const stcTovAllocLabel label = tovGetLastAllocLabel();
    EXPECT_STREQ(label.tag, "game/rt560e/system/memorybase.h");
    EXPECT_EQ(label.line, 11);
    EXPECT_EQ(item->mCursor, 3);
    EXPECT_STREQ(static_cast<clsItemRename*>(item)->mName, "Blade");
    EXPECT_TRUE(MemIsSmallHeapPointer(item));
    EXPECT_LT(SmallHeapBytesNotInUse(), before);
    // Deleted through the base: the block returns to the engine heap.
    delete item;
    EXPECT_EQ(SmallHeapBytesNotInUse(), before);
}

}  // namespace
