/*
 * Keeps a doubly linked list in which each node carries an opaque data pointer that the list never
 * reads or frees. Push and insert share one helper that takes the caller's node or allocates one,
 * then link it and raise the count; removal undoes the links and lowers the count. The ends,
 * neighbour links and count are updated together without a lock, so a node must be in one list at
 * most.
 */
#include "game/wrap/tisk/common/tov_list.h"

#include "game/wrap/tisk/common/tov_memory.h"

static_assert(sizeof(stcTovListNode) == 24);

namespace {

constexpr size_t kAlignment = 16;

// A supplied node comes back with its old contents, which is fine because both callers overwrite
// next, prev and data.
stcTovListNode* NodeOrNew(stcTovListNode* node) {
    if (node) return node;
    node = static_cast<stcTovListNode*>(tovMemAlloc(sizeof(stcTovListNode), kAlignment, __FILE__, __LINE__));
    if (node) *node = stcTovListNode{nullptr, nullptr, nullptr};
    return node;
}

}  // namespace

stcTovList* tovListCreate() {
    auto* list = static_cast<stcTovList*>(tovMemAlloc(sizeof(stcTovList), kAlignment, __FILE__, __LINE__));
    if (list) tovListInit(list);
    return list;
}

void tovListInit(stcTovList* list) {
    list->first = nullptr;
    list->last = nullptr;
    list->count = 0;
}

// Null is returned for a first node as well as for a failed allocation; the count tells them
// apart, since it rises only on success.
stcTovListNode* tovListPushBack(stcTovList* list, stcTovListNode* node, void* data) {
    node = NodeOrNew(node);
    if (!node) return nullptr;
    stcTovListNode* previousLast = list->last;
    node->prev = previousLast;
    node->next = nullptr;
    if (previousLast) previousLast->next = node;
    node->data = data;
    ++list->count;
    list->last = node;
    if (!list->first) list->first = node;
    return previousLast;
}

stcTovListNode* tovListInsertAfter(stcTovList* list, stcTovListNode* position, stcTovListNode* node, void* data) {
    node = NodeOrNew(node);
    if (!node) return nullptr;
    if (position) {
        node->prev = position;
        // The successor has to be taken from position before position->next is overwritten, or the
        // tail of the list would be lost. With A, B and position A, the new N gets next B, B.prev
        // becomes N, and B is returned.
        node->next = position->next;
        if (node->next) node->next->prev = node;
        position->next = node;
        node->data = data;
        if (list->last == position) list->last = node;
        if (!list->first) list->first = node;
    } else {
        node->prev = nullptr;
        node->next = list->first;
        if (list->first) list->first->prev = node;
        node->data = data;
        list->first = node;
        if (!list->last) list->last = node;
    }
    ++list->count;
    return node->next;
}

// The node must belong to this list, as the count drops without a membership check. Its next link
// still works afterwards, so a loop can step on from it until it is freed.
void tovListRemove(stcTovList* list, stcTovListNode* node) {
    if (!node) return;
    if (list->first == node) list->first = node->next;
    if (list->last == node) list->last = node->prev;
    if (node->next) node->next->prev = node->prev;
    if (node->prev) node->prev->next = node->next;
    --list->count;
}

void tovListClear(stcTovList* list) {
    while (list->first) tovListRemove(list, list->first);
    list->count = 0;
}

stcTovListNode* tovListFirst(const stcTovList* list) { return list->first; }
stcTovListNode* tovListLast(const stcTovList* list) { return list->last; }
int32_t tovListCount(const stcTovList* list) { return list->count; }
bool tovListIsEmpty(const stcTovList* list) { return list->count == 0; }
stcTovListNode* tovListNext(const stcTovListNode* node) { return node->next; }
stcTovListNode* tovListPrev(const stcTovListNode* node) { return node->prev; }
void* tovListData(const stcTovListNode* node) { return node->data; }
int32_t tovListNodeSize() { return static_cast<int32_t>(sizeof(stcTovListNode)); }
void tovListFreeNode(stcTovListNode* node) { tovMemFree(node); }
