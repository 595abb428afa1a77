#pragma once
// Free lists: pools of fixed-size slots grown in chunks of N, for objects the
// engine makes and drops in large numbers. The owner constructs its object in
// the slot it takes and destroys it before giving the slot back.
//
//   CFreeList                    single-threaded
//   CFreeListThreadSafe          the same, guarded by a spin lock
//   CFreeListThreadSafeWithTLS   thread-safe, with a per-thread cache of up
//                                to 4 * B - 1 slots in front of the lock
//
// The first chunk lives inside the list object, so the first N objects cost
// no heap memory. Chunks are never released: a list only grows.

#include <cstddef>
#include <cstdint>
#include <new>

#include "core/sync.h"

namespace Zant::Core::Memory {

template <class T, uint32_t N>
class CFreeList {
    static_assert(N > 0, "a chunk holds at least one slot");

public:
    CFreeList() : mSearchFrom(&mFirst) { mFirst.init(0); }
    // Releases nothing: the grown chunks stay until the heap regions go.
    virtual ~CFreeList() = default;
    CFreeList(const CFreeList&) = delete;
    CFreeList& operator=(const CFreeList&) = delete;

    // A slot for one T, or null when no chunk can be grown.
    void* alloc() { return takeSlot(); }
    // An address that lies in no chunk of this list is ignored.
    void free(void* slot) { returnSlot(slot); }

    // Slots handed out from the chunks and not yet returned to them (slots in
    // a thread's cache count as handed out).
    uint64_t countSlotsInUse() const {
        uint64_t used = 0;
        for (const Chunk* chunk = &mFirst; chunk; chunk = chunk->next) used += chunk->used;
        return used;
    }

protected:
    // A free slot links to the next free slot of its chunk through its first
    // 8 bytes.
    union Slot {
        Slot* next;
        alignas(T) unsigned char storage[sizeof(T)];
    };

    // Slots given back wait in a chain; slots never handed out are taken
    // from the top down after them, so that the chunk's memory is touched only
    // as its slots come into use.
    struct Chunk {
        Slot slots[N];
        uint32_t used;
        uint32_t ordinal;  // its place in the list, the embedded chunk 0
        uint32_t untouched;  // slots [0, untouched) were never handed out
        Slot* freeHead;
        Chunk* next;

        void init(uint32_t place) {
            used = 0;
            ordinal = place;
            untouched = N;
            next = nullptr;
            freeHead = nullptr;
        }
        bool hasFree() const { return freeHead != nullptr || untouched > 0; }
        // The last slot given back, else the highest never handed out.
        Slot* take() {
            Slot* slot = freeHead;
            if (slot) freeHead = slot->next;
            else slot = &slots[--untouched];
            ++used;
            return slot;
        }
        bool contains(const void* address) const {
            const auto at = reinterpret_cast<uintptr_t>(address);
            return at >= reinterpret_cast<uintptr_t>(&slots[0]) && at < reinterpret_cast<uintptr_t>(&slots[N]);
        }
    };

    // Takes a slot from the first chunk that has one, growing the list when
    // none has. The search starts where the last one ended: the chunks before
    // it are full, so a list of many chunks is not walked again for each slot.
    void* takeSlot() {
        Chunk* chunk = mSearchFrom;
        while (!chunk->hasFree()) {
            if (!chunk->next && !grow(chunk)) {
                mSearchFrom = chunk;
                return nullptr;
            }
            chunk = chunk->next;
        }
        mSearchFrom = chunk;
        return chunk->take();
    }

    void returnSlot(void* address) {
        for (Chunk* chunk = &mFirst; chunk; chunk = chunk->next) {
            if (!chunk->contains(address)) continue;
            Slot* slot = static_cast<Slot*>(address);
            slot->next = chunk->freeHead;
            chunk->freeHead = slot;
            --chunk->used;
            if (chunk->ordinal < mSearchFrom->ordinal) mSearchFrom = chunk;
            return;
        }
    }

private:
    bool grow(Chunk* last) {
        Chunk* chunk = new (std::nothrow) Chunk;
        if (!chunk) return false;
        chunk->init(last->ordinal + 1);
        last->next = chunk;
        return true;
    }

    // The first chunk that may have a free slot: every chunk before it is full.
    Chunk* mSearchFrom;
    Chunk mFirst;
};

template <class T, uint32_t N>
class CFreeListThreadSafe : public CFreeList<T, N> {
public:
    void* alloc() {
        CSpinLockGuard guard(mLock);
        return this->takeSlot();
    }
    void free(void* slot) {
        CSpinLockGuard guard(mLock);
        this->returnSlot(slot);
    }
    uint64_t countSlotsInUse() {
        CSpinLockGuard guard(mLock);
        return CFreeList<T, N>::countSlotsInUse();
    }

protected:
    CSpinLock mLock;
};

// --- Per-thread caches -------------------------------------------------------

// One thread's cache for one list: a chain of free slots linked through their
// first 8 bytes. `owner` names the list the chain belongs to; a cache whose
// owner is not the list asking (a list that is gone left it) counts as empty.
struct CFreeListThreadCache {
    uint64_t owner;
    void* head;
    uint64_t count;
};

// Every thread has one cache per cached list, indexed by a number the list
// claims when it is made. Constant-initialised: a thread starts with all
// caches empty and nothing to construct.
inline constexpr uint32_t kMaxThreadCachedFreeLists = 64;
extern constinit thread_local CFreeListThreadCache t_FreeListThreadCaches[kMaxThreadCachedFreeLists];

struct CFreeListCacheId {
    uint32_t index;   // kMaxThreadCachedFreeLists when no cache could be claimed
    uint64_t serial;  // unique for the life of the process, never 0
};

// Gives a chain of cached slots back to its list, under the list's lock.
using FreeListGiveBack = void (*)(void* list, void* head);

// Claims a cache number for a list. When all numbers are taken the list runs
// without a cache.
CFreeListCacheId ClaimFreeListCache(void* list, FreeListGiveBack giveBack);
void ReleaseFreeListCache(CFreeListCacheId id);
// Makes sure the calling thread gives its cached slots back to their lists
// when it ends (the main thread's stay: at process exit the heaps are gone).
void GiveBackThreadCachesAtExit();

// The calling thread's cache for a list; null when the list has none.
inline CFreeListThreadCache* ThreadCacheOf(const CFreeListCacheId& id) {
    if (id.index >= kMaxThreadCachedFreeLists) return nullptr;
    CFreeListThreadCache& cache = t_FreeListThreadCaches[id.index];
    if (cache.owner != id.serial) {
        cache = {id.serial, nullptr, 0};
        GiveBackThreadCachesAtExit();
    }
    return &cache;
}

inline void PushCachedSlot(CFreeListThreadCache& cache, void* slot) {
    *static_cast<void**>(slot) = cache.head;
    cache.head = slot;
    ++cache.count;
}

inline void* PopCachedSlot(CFreeListThreadCache& cache) {
    void* slot = cache.head;
    if (slot) {
        cache.head = *static_cast<void**>(slot);
        --cache.count;
    }
    return slot;
}

template <class T, uint32_t N, uint32_t B>
class CFreeListThreadSafeWithTLS : public CFreeListThreadSafe<T, N> {
    static_assert(B > 0, "a batch holds at least one slot");
    using Base = CFreeListThreadSafe<T, N>;

public:
    CFreeListThreadSafeWithTLS() : mCacheId(ClaimFreeListCache(this, giveBack)) {}
    ~CFreeListThreadSafeWithTLS() override { ReleaseFreeListCache(mCacheId); }

    // From the calling thread's cache, refilled with B slots under one lock
    // hold when empty.
    void* alloc() {
        CFreeListThreadCache* cache = ThreadCacheOf(mCacheId);
        if (!cache) return Base::alloc();
        if (cache->count == 0) refill(*cache);
        return PopCachedSlot(*cache);
    }

    // Into the calling thread's cache; when it holds 4 * B slots, the 2 * B
    // most recently freed go back to the chunks under one lock hold.
    void free(void* slot) {
        if (!slot) return;
        CFreeListThreadCache* cache = ThreadCacheOf(mCacheId);
        if (!cache) {
            Base::free(slot);
            return;
        }
        PushCachedSlot(*cache, slot);
        if (cache->count == kCacheLimit) drain(*cache, 2 * B);
    }

    // Slots in the calling thread's cache of this list.
    uint64_t countCachedSlots() const {
        const CFreeListThreadCache* cache = ThreadCacheOf(mCacheId);
        return cache ? cache->count : 0;
    }

private:
    static constexpr uint64_t kCacheLimit = 4 * uint64_t{B};

    void refill(CFreeListThreadCache& cache) {
        CSpinLockGuard guard(this->mLock);
        for (uint32_t i = 0; i < B; ++i) {
            void* slot = this->takeSlot();
            if (!slot) break;
            PushCachedSlot(cache, slot);
        }
    }

    void drain(CFreeListThreadCache& cache, uint64_t count) {
        CSpinLockGuard guard(this->mLock);
        for (uint64_t i = 0; i < count; ++i) this->returnSlot(PopCachedSlot(cache));
    }

    static void giveBack(void* list, void* head) {
        auto* self = static_cast<CFreeListThreadSafeWithTLS*>(list);
        CSpinLockGuard guard(self->mLock);
        while (head) {
            void* next = *static_cast<void**>(head);
            self->returnSlot(head);
            head = next;
        }
    }

    const CFreeListCacheId mCacheId;
};

}  // namespace Zant::Core::Memory
