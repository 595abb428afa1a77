/*
 * Answers whether background work is in flight by combining a running count with up to eight
 * registered queries, and waits for idle by polling that answer. All shared state is atomic, so no
 * lock is taken.
 */
#include "core/background_work.h"

#include <atomic>
#include <cstdio>

#include "core/sync.h"
#include "core/time.h"

namespace Zant::Core {
namespace {

constexpr int32_t kMaxQueries = 8;
constexpr uint32_t kPollMicroseconds = 100;

std::atomic<int32_t> g_Counted{0};
std::atomic<bool> g_Settled{false};
std::atomic<BackgroundWorkQuery> g_Queries[kMaxQueries];

}  // namespace

void RegisterBackgroundWork(BackgroundWorkQuery busy) {
    if (!busy) return;
    for (std::atomic<BackgroundWorkQuery>& slot : g_Queries) {
        if (slot.load() == busy) return;
    }
    // A separate pass, so that a free slot before an existing registration cannot cause a
    // duplicate.
    for (std::atomic<BackgroundWorkQuery>& slot : g_Queries) {
        BackgroundWorkQuery empty = nullptr;
        // Claims the slot only if it is still null, so two threads cannot take the same one.
        if (slot.compare_exchange_strong(empty, busy)) return;
    }
    std::fprintf(stderr, "background work: more than %d owners; one is not waited for\n", kMaxQueries);
}

void UnregisterBackgroundWork(BackgroundWorkQuery busy) {
    for (std::atomic<BackgroundWorkQuery>& slot : g_Queries) {
        // Renewed for each slot, because a failed exchange overwrites it with the slot's content.
        BackgroundWorkQuery registered = busy;
        slot.compare_exchange_strong(registered, nullptr);
    }
}

void SetBackgroundPollsSettled(bool on) { g_Settled.store(on, std::memory_order_relaxed); }

bool BackgroundPollsSettled() { return g_Settled.load(std::memory_order_relaxed); }

void BeginBackgroundWork() { g_Counted.fetch_add(1); }

void EndBackgroundWork() { g_Counted.fetch_sub(1); }

bool BackgroundWorkBusy() {
    if (g_Counted.load() > 0) return true;
    for (const std::atomic<BackgroundWorkQuery>& slot : g_Queries) {
        const BackgroundWorkQuery busy = slot.load();
        if (busy && busy()) return true;
    }
    return false;
}

bool WaitBackgroundWorkIdle(uint32_t limitMs) {
    // A limit of 50 ms gives 500 polls. Only the sleeps are budgeted, so slow queries lengthen the
    // wait.
    const uint64_t limit = uint64_t{limitMs} * 1000 / kPollMicroseconds;
    for (uint64_t polls = 0; BackgroundWorkBusy(); ++polls) {
        if (polls >= limit) {
            std::fprintf(stderr, "background work: still in flight after %u ms; the frame ends without it\n", limitMs);
            return false;
        }
        SleepMicroseconds(kPollMicroseconds);
    }
    return true;
}

}  // namespace Zant::Core
