/*
 * Parks pointers with their heap kind in the current slot and hands them back when the ring
 * returns to that slot. push appends, and grow makes room when the slot is full. update advances
 * first and then drains the slot it lands on, so an entry pushed into slot 0 goes at the third
 * update after it.
 */
#include "gra/gra_deferred_free.h"

#include "core/memory/heap.h"
#include "gra/gra_frame_heap.h"

Zant::Gra::CGraDeferredFree* g_GraDeferredFree = nullptr;

namespace Zant::Gra {

namespace {

void FreeByKind(const CGraDeferredFree::Entry& entry) {
    CGraFrameHeap* heap = g_GraFrameHeap;
    switch (entry.kind) {
        case CGraDeferredFree::kStaticHeap:
            if (heap) heap->staticHeap.free(entry.pointer);
            break;
        case CGraDeferredFree::kDynamicHeap:
            if (heap) heap->dynamicHeap.free(entry.pointer);
            break;
        default:
            MemFree(entry.pointer);
            break;
    }
}

}  // namespace

CGraDeferredFree::CGraDeferredFree() : slots{}, current(0) {}

CGraDeferredFree::~CGraDeferredFree() {
    for (Slot& slot : slots) MemFree(slot.entries);
}

bool CGraDeferredFree::grow(Slot& slot) {
    const uint32_t capacity = slot.capacity ? slot.capacity * 2 : kSlotEntries;
    // The result goes through a local, so a failed growth leaves the slot's entries and capacity
    // as they were. The first push allocates 4096 entries, the next growth 8192.
    auto* entries = static_cast<Entry*>(MemRealloc(slot.entries, sizeof(Entry) * capacity));
    if (!entries) return false;
    slot.entries = entries;
    slot.capacity = capacity;
    return true;
}

void CGraDeferredFree::push(void* pointer, uint8_t kind) {
    Slot& slot = slots[current];
    // Without room the block is kept rather than freed early: the GPU may
    // still be reading it.
    if (slot.count == slot.capacity && !grow(slot)) return;
    slot.entries[slot.count++] = {pointer, kind};
}

void CGraDeferredFree::update() {
    current = static_cast<uint16_t>((current + 1) % kSlotCount);
    Slot& slot = slots[current];
    for (uint32_t i = 0; i < slot.count; ++i) FreeByKind(slot.entries[i]);
    slot.count = 0;
}

}  // namespace Zant::Gra
