#pragma once
// A minimal doubly linked list whose nodes the caller may supply (from
// per-frame memory, say) or leave to the list. Nodes the list allocates are
// never freed by it: removal and clearing only unlink, and the caller frees
// them with tovListFreeNode. Main thread only.

#include <cstdint>

struct stcTovListNode {
    stcTovListNode* next;
    stcTovListNode* prev;
    void* data;
};

struct stcTovList {
    stcTovListNode* first;
    stcTovListNode* last;
    int32_t count;
};

// A list record from the presentation layer's heap; null when none is left.
stcTovList* tovListCreate();
void tovListInit(stcTovList* list);
// Appends the node (a new one when null) holding data; returns the node that
// was last before. Null and nothing appended when no node can be had.
stcTovListNode* tovListPushBack(stcTovList* list, stcTovListNode* node, void* data);
// Inserts the node (a new one when null) after the position, or first when
// the position is null; returns the node that now follows it.
stcTovListNode* tovListInsertAfter(stcTovList* list, stcTovListNode* position, stcTovListNode* node, void* data);
// Unlinks the node; its own links are left as they were and it is not freed.
void tovListRemove(stcTovList* list, stcTovListNode* node);
// Unlinks every node; none is freed.
void tovListClear(stcTovList* list);
stcTovListNode* tovListFirst(const stcTovList* list);
stcTovListNode* tovListLast(const stcTovList* list);
int32_t tovListCount(const stcTovList* list);
bool tovListIsEmpty(const stcTovList* list);
stcTovListNode* tovListNext(const stcTovListNode* node);
stcTovListNode* tovListPrev(const stcTovListNode* node);
void* tovListData(const stcTovListNode* node);
// The size of a node a caller supplies: 24.
int32_t tovListNodeSize();
// Frees a node the list allocated.
void tovListFreeNode(stcTovListNode* node);
