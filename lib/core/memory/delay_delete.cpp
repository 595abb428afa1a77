#include "core/memory/delay_delete.h"

#include <cstring>

#include "core/memory/heap.h"

Zant::Core::Memory::CDelayDeleteMgr* g_DelayDeleteMgr = nullptr;

namespace Zant::Core::Memory {

namespace {

constexpr uint32_t kInitialCapacity = 128;

CDelayDeleteMgr::CDelayDeleteBase** AllocateEntries(uint32_t capacity) {
    return static_cast<CDelayDeleteMgr::CDelayDeleteBase**>(MemAlloc(capacity * sizeof(void*)));
}

}  // namespace

CDelayDeleteMgr::CDelayDeleteMgr() : mEntries(AllocateEntries(kInitialCapacity)), mCount(0), mCapacity(0) {
    if (mEntries) mCapacity = kInitialCapacity;
}

CDelayDeleteMgr::~CDelayDeleteMgr() {
    flush();
    MemFree(mEntries);
}

void CDelayDeleteMgr::append(CDelayDeleteBase* entry) {
    if (mCount == mCapacity) {
        const uint32_t capacity = mCapacity ? 2 * mCapacity : kInitialCapacity;
        CDelayDeleteBase** grown = AllocateEntries(capacity);
        // Without room for it the entry releases its object at once, as one
        // that could not be made does, instead of leaking it.
        if (!grown) {
            delete entry;
            return;
        }
        if (mCount) std::memcpy(grown, mEntries, mCount * sizeof *grown);
        MemFree(mEntries);
        mEntries = grown;
        mCapacity = capacity;
    }
    mEntries[mCount++] = entry;
}

void CDelayDeleteMgr::releaseAtOnce(CDelayDeleteBase* entry) { entry->~CDelayDeleteBase(); }

// Compacts in place, keeping push order. Entries pushed by a destructor that
// runs during the pass land behind the ones seen and wait for the next update.
void CDelayDeleteMgr::update() {
    const uint32_t seen = mCount;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < seen; ++i) {
        CDelayDeleteBase* entry = mEntries[i];
        if (entry->tick()) mEntries[kept++] = entry;
    }
    for (uint32_t i = seen; i < mCount; ++i) mEntries[kept++] = mEntries[i];
    mCount = kept;
}

void CDelayDeleteMgr::flush() {
    while (mCount != 0) update();
}

}  // namespace Zant::Core::Memory
