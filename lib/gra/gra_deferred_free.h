#pragma once
// Frees of frame-heap blocks postponed by three frames, so that the GPU may
// still read a block after its owner let it go. Three slots are used in turn;
// an entry pushed while slot k is current is freed by the update that makes
// k current again. Main thread only.

#include <cstdint>

namespace Zant::Gra {

class CGraDeferredFree {
public:
    static constexpr uint32_t kSlotCount = 3;
    // Entries a slot holds from the start; a busier frame grows its slot.
    static constexpr uint32_t kSlotEntries = 4096;

    enum EHeapKind : uint8_t { kEngineHeap = 0, kStaticHeap = 1, kDynamicHeap = 2 };

    struct Entry {
        void* pointer;
        uint8_t kind;
    };
    struct Slot {
        Entry* entries;
        uint32_t count;
        uint32_t capacity;
    };

    CGraDeferredFree();
    // Frees the slots' storage, not their pending entries.
    ~CGraDeferredFree();
    CGraDeferredFree(const CGraDeferredFree&) = delete;
    CGraDeferredFree& operator=(const CGraDeferredFree&) = delete;

    void push(void* pointer, uint8_t kind);
    // The next slot becomes current and its entries are freed by their kind.
    void update();

    Slot slots[kSlotCount];
    uint16_t current;

private:
    static bool grow(Slot& slot);
};

}  // namespace Zant::Gra

extern Zant::Gra::CGraDeferredFree* g_GraDeferredFree;
