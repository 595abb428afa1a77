// Vertex buffers, the delayed destruction of engine vertex buffers over the
// manager's per-frame updates, and the simple list.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/memory/delay_delete.h"
#include "game/wrap/tisk/common/tov_list.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/graphics/tov_graphics_vertexbuffer.h"
#include "gra/gra_buffer.h"
#include "gra/gra_vertex_format.h"

namespace {

using Zant::Core::intrusive_ptr;
using Zant::Core::Memory::CDelayDeleteMgr;
using Zant::Gra::CGraVertexBuffer;

// ---------------------------------------------------------------- vertex buffers

TEST(TovVertexBufferTest, StorageIsTakenFreedAndTakenAgain) {
    // The count covers the whole process, so the test compares against its value at the start
    // rather than against 0.
    const int32_t live = tovGetLiveVertexBufferCount();
    stcTovVertexBuffer* buffer = nullptr;
    ASSERT_EQ(tovVertexBufferCreate(&buffer), 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(tovGetLiveVertexBufferCount(), live + 1);
    EXPECT_EQ(buffer->data, nullptr);
    EXPECT_EQ(buffer->reserved, 0u);
    // A new buffer is a record without storage; it counts as invalid until an allocation succeeds.
    EXPECT_EQ(tovVertexBufferIsInvalid(buffer), 1);
    EXPECT_EQ(tovVertexBufferGetData(buffer, 0), nullptr);

    ASSERT_EQ(tovVertexBufferAlloc(buffer, 240), 0);
    EXPECT_EQ(buffer->size, 240u);
    EXPECT_EQ(buffer->valid, 1u);
    // Storage starts on a 32-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer->data) % 32, 0u);
    EXPECT_EQ(tovVertexBufferGetData(buffer, 0), buffer->data);
    // The second argument is an offset in bytes, not a vertex index.
    EXPECT_EQ(tovVertexBufferGetData(buffer, 40), static_cast<uint8_t*>(buffer->data) + 40);
    EXPECT_EQ(tovVertexBufferIsInvalid(buffer), 0);
    // A second allocation replaces the first storage.
    static_cast<uint8_t*>(buffer->data)[0] = 7;
    // Only the new size is checked afterwards, so nothing here promises that the old contents
    // carry over.
    ASSERT_EQ(tovVertexBufferResize(buffer, 4000), 0);
    EXPECT_EQ(buffer->size, 4000u);
    // Freeing gives up the storage but keeps the record, which can still be queried;
    // tovVertexBufferDestroy ends the record itself and lowers the live count.
    ASSERT_EQ(tovVertexBufferFree(buffer), 0);
    EXPECT_EQ(tovVertexBufferGetData(buffer, 0), nullptr);
    EXPECT_EQ(buffer->size, 0u);
    EXPECT_EQ(buffer->valid, 0u);
    EXPECT_EQ(tovVertexBufferFree(buffer), 0) << "freeing twice is harmless";
    EXPECT_EQ(tovVertexBufferDestroy(buffer), 0);
    EXPECT_EQ(tovGetLiveVertexBufferCount(), live);
}

TEST(TovVertexBufferTest, NullBuffersAndStorageThatCannotBeHad) {
    // These calls return 0 for success and 1 for failure, so a null buffer is reported rather than
    // dereferenced. The validity query answers 1 for null as well.
    EXPECT_EQ(tovVertexBufferAlloc(nullptr, 16), 1);
    EXPECT_EQ(tovVertexBufferResize(nullptr, 16), 1);
    EXPECT_EQ(tovVertexBufferFree(nullptr), 1);
    EXPECT_EQ(tovVertexBufferDestroy(nullptr), 1);
    EXPECT_EQ(tovVertexBufferIsInvalid(nullptr), 1);
    EXPECT_EQ(tovVertexBufferGetData(nullptr, 0), nullptr);
    tovVertexBufferRelease(nullptr);
    EXPECT_EQ(tovVertexBufferCreate(nullptr), 1);

    stcTovVertexBuffer* buffer = nullptr;
    ASSERT_EQ(tovVertexBufferCreate(&buffer), 0);
    ASSERT_EQ(tovVertexBufferAlloc(buffer, 64), 0);
    // More than the heap holds: the old storage is gone and none came.
    EXPECT_EQ(tovVertexBufferAlloc(buffer, size_t{1} << 40), 1);
    EXPECT_EQ(tovVertexBufferIsInvalid(buffer), 1);
    EXPECT_EQ(buffer->size, 0u);
    tovVertexBufferRelease(buffer);
}

// ---------------------------------------------------------------- delayed deletion

class DelayDeleteTest : public testing::Test {
protected:
    void SetUp() override {
        const Zant::Gra::CGraVertexElement elements[] = {{Zant::Gra::kGraVertexFloat, 3}};
        format.elementCount = 1;
        format.elements[0] = elements[0];
        // Three floats of 4 bytes each make one vertex of 12 bytes.
        format.stride = 12;
    }
    Zant::Gra::CGraVertexFormat format{};
    // Declared after the format and therefore destroyed before it.
    CDelayDeleteMgr manager;
};

// Pairs a delay with the update that must drop the reference, which is one later than the delay.
// Negative delays behave like 0 and drop at the first update.
struct DelayCase {
    int32_t frames;
    int32_t droppedAtUpdate;  // 1-based
};

TEST_F(DelayDeleteTest, ReferenceIsDroppedDuringTheUpdateAfterTheLastFrame) {
    for (const DelayCase c : {DelayCase{3, 4}, DelayCase{0, 1}, DelayCase{1, 2}, DelayCase{-2, 1}, DelayCase{6, 7}}) {
        // The test keeps a reference of its own, so the buffer survives the drop and its count can
        // still be read: 2 while the entry waits, 1 afterwards.
        intrusive_ptr<CGraVertexBuffer> watched(new CGraVertexBuffer(&format, 1, 1));
        ASSERT_TRUE(watched);
        // The holder passes to the delay mechanism with this call; the test does not delete it.
        tovDelayDeleteVertexBuffer(&manager, new VertexBuffer_Data(watched.get()), c.frames);
        EXPECT_EQ(watched->refCount(), 2) << c.frames;
        EXPECT_EQ(manager.count(), 1u) << c.frames;
        // With a delay of 3, updates 1 to 3 leave the count at 2 and update 4 brings it to 1. The
        // loop stops there, so the shared manager is empty again for the next case.
        for (int32_t update = 1; update <= c.droppedAtUpdate; ++update) {
            manager.update();
            const bool dropped = update == c.droppedAtUpdate;
            EXPECT_EQ(watched->refCount(), dropped ? 1 : 2) << "frames " << c.frames << " update " << update;
            EXPECT_EQ(manager.count(), dropped ? 0u : 1u) << "frames " << c.frames << " update " << update;
        }
    }
}

TEST_F(DelayDeleteTest, LastReferenceDestroysTheBufferAndManyEntriesComeAndGo) {
    // More entries than a block of the free list holds.
    for (int i = 0; i < 300; ++i) {
        // The holder has the only reference to its buffer here, so dropping the entry also
        // destroys the buffer.
        tovDelayDeleteVertexBuffer(&manager, new VertexBuffer_Data(new CGraVertexBuffer(&format, 1, 1)), 3);
    }
    EXPECT_EQ(manager.count(), 300u);
    // Three updates leave all 300 entries in place; the fourth removes them together.
    for (int i = 0; i < 3; ++i) manager.update();
    EXPECT_EQ(manager.count(), 300u);
    manager.update();
    EXPECT_EQ(manager.count(), 0u);
    // No manager: at once. No holder: nothing.
    intrusive_ptr<CGraVertexBuffer> watched(new CGraVertexBuffer(&format, 1, 1));
    // The count is back at 1 right after the call, so the holder's reference went without any
    // update.
    tovDelayDeleteVertexBuffer(nullptr, new VertexBuffer_Data(watched.get()), 3);
    EXPECT_EQ(watched->refCount(), 1);
    tovDelayDeleteVertexBuffer(&manager, nullptr, 3);
    EXPECT_EQ(manager.count(), 0u);
}

// ---------------------------------------------------------------- the simple list

std::vector<int> Values(const stcTovList* list) {
    std::vector<int> values;
    for (stcTovListNode* node = tovListFirst(list); node; node = tovListNext(node))
        values.push_back(*static_cast<int*>(tovListData(node)));
    return values;
}

// Follows the backward links but inserts at the front, so a sound list gives the same order as
// Values. A wrong previous link shows up as a difference between the two.
std::vector<int> ValuesBackwards(const stcTovList* list) {
    std::vector<int> values;
    for (stcTovListNode* node = tovListLast(list); node; node = tovListPrev(node))
        values.insert(values.begin(), *static_cast<int*>(tovListData(node)));
    return values;
}

TEST(TovListTest, SuppliedNodesInsertAndRemove) {
    // Node i carries the value i, so the collected values show the order of the nodes.
    int v[5] = {0, 1, 2, 3, 4};
    stcTovListNode nodes[5] = {};
    stcTovList list;
    tovListInit(&list);
    EXPECT_TRUE(tovListIsEmpty(&list));
    EXPECT_EQ(tovListNodeSize(), 24);

    // Into an empty list at the front: first and last are the node.
    EXPECT_EQ(tovListInsertAfter(&list, nullptr, &nodes[1], &v[1]), nullptr);
    EXPECT_EQ(tovListFirst(&list), &nodes[1]);
    EXPECT_EQ(tovListLast(&list), &nodes[1]);
    EXPECT_EQ(tovListCount(&list), 1);

    // The return values differ: tovListPushBack gives the node that was last before,
    // tovListInsertAfter the node that now follows the new one, or null at the end. A null
    // position means the front.
    EXPECT_EQ(tovListPushBack(&list, &nodes[3], &v[3]), &nodes[1]) << "the previous last node";
    EXPECT_EQ(tovListInsertAfter(&list, &nodes[1], &nodes[2], &v[2]), &nodes[3]);
    EXPECT_EQ(tovListInsertAfter(&list, nullptr, &nodes[0], &v[0]), &nodes[1]);
    EXPECT_EQ(tovListInsertAfter(&list, &nodes[3], &nodes[4], &v[4]), nullptr);
    EXPECT_EQ(tovListLast(&list), &nodes[4]);
    EXPECT_EQ(Values(&list), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ValuesBackwards(&list), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(tovListCount(&list), 5);

    // Takes out a middle node, then the first, then the last, since each mends different links:
    // both neighbours, the list's first pointer, or its last pointer.
    tovListRemove(&list, &nodes[2]);
    tovListRemove(&list, &nodes[0]);
    tovListRemove(&list, &nodes[4]);
    EXPECT_EQ(Values(&list), (std::vector<int>{1, 3}));
    EXPECT_EQ(ValuesBackwards(&list), (std::vector<int>{1, 3}));
    EXPECT_EQ(tovListCount(&list), 2);
    // After this only node 1 is left, so the next removal has to reset both the first and the last
    // pointer.
    tovListRemove(&list, &nodes[3]);
    tovListRemove(&list, &nodes[1]);
    EXPECT_EQ(tovListFirst(&list), nullptr);
    EXPECT_EQ(tovListLast(&list), nullptr);
    EXPECT_EQ(tovListCount(&list), 0);
}

TEST(TovListTest, NodesOfTheListStayAllocatedAfterClear) {
    int a = 1, b = 2;
    stcTovList* list = tovListCreate();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(tovListCount(list), 0);
    // With a null node the list allocates one itself. The result is null because there was no last
    // node before.
    EXPECT_EQ(tovListPushBack(list, nullptr, &a), nullptr);
    // Both nodes are remembered before the clear, since the list has no way to reach them
    // afterwards.
    stcTovListNode* first = tovListFirst(list);
    ASSERT_NE(first, nullptr);
    tovListPushBack(list, nullptr, &b);
    stcTovListNode* second = tovListLast(list);
    tovListClear(list);
    EXPECT_TRUE(tovListIsEmpty(list));
    EXPECT_EQ(tovListFirst(list), nullptr);
    // Still the caller's to use and to free.
    EXPECT_EQ(tovListData(first), &a);
    EXPECT_EQ(tovListData(second), &b);
    // Clearing only unlinks, so each allocated node has to be freed singly, and the list from
    // tovListCreate goes back through tovMemFree.
    tovListFreeNode(first);
    tovListFreeNode(second);
    tovMemFree(list);
}

}  // namespace
