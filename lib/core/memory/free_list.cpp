/*
 * Records which live list holds each cache number, so that a thread that ends can return its
 * cached slots. A list claims a number and a serial when made and clears the entry when destroyed.
 * A thread registers its exit routine once, however many lists it uses.
 */
#include "core/memory/free_list.h"

#include "platform/os/thread.h"

namespace Zant::Core::Memory {

constinit thread_local CFreeListThreadCache t_FreeListThreadCaches[kMaxThreadCachedFreeLists] = {};

namespace {

// The cached lists alive now, by cache number. A thread that ends finds here
// whether the list its cache belongs to still exists.
struct CacheOwner {
    void* list;
    uint64_t serial;
    FreeListGiveBack giveBack;
};

constinit CSpinLock g_CacheOwnersLock;
constinit CacheOwner g_CacheOwners[kMaxThreadCachedFreeLists] = {};
constinit uint64_t g_NextCacheSerial = 1;

// Global initialisers run on the main thread.
const uint64_t g_MainThreadId = platform::os::GetCurrentThreadId();

constinit thread_local bool t_GiveBackRegistered = false;

void GiveBackThreadCaches(void*) {
    CSpinLockGuard guard(g_CacheOwnersLock);
    for (uint32_t index = 0; index < kMaxThreadCachedFreeLists; ++index) {
        CFreeListThreadCache& cache = t_FreeListThreadCaches[index];
        const CacheOwner& owner = g_CacheOwners[index];
        // Numbers are reused but serials are not: if a list with serial 5 goes and one with serial
        // 9 claims its number, a cache still marked 5 is dropped, not given to the new list.
        // Holding the owners lock keeps the list from finishing its destruction meanwhile.
        if (cache.head && owner.list && owner.serial == cache.owner) owner.giveBack(owner.list, cache.head);
        cache = {};
    }
}

}  // namespace

CFreeListCacheId ClaimFreeListCache(void* list, FreeListGiveBack giveBack) {
    CSpinLockGuard guard(g_CacheOwnersLock);
    const uint64_t serial = g_NextCacheSerial++;
    uint32_t index = 0;
    while (index < kMaxThreadCachedFreeLists && g_CacheOwners[index].list) ++index;
    // With every number taken, index stays at the limit, which ThreadCacheOf answers with null.
    if (index < kMaxThreadCachedFreeLists) g_CacheOwners[index] = {list, serial, giveBack};
    return {index, serial};
}

void ReleaseFreeListCache(CFreeListCacheId id) {
    if (id.index >= kMaxThreadCachedFreeLists) return;
    CSpinLockGuard guard(g_CacheOwnersLock);
    g_CacheOwners[id.index] = {};
}

void GiveBackThreadCachesAtExit() {
    if (t_GiveBackRegistered) return;
    t_GiveBackRegistered = true;
    if (platform::os::GetCurrentThreadId() == g_MainThreadId) return;
    platform::os::AtThreadExit(GiveBackThreadCaches, nullptr);
}

}  // namespace Zant::Core::Memory
