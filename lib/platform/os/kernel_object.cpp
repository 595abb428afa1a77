#include "platform/os/kernel_object.h"

#include <sys/prctl.h>

#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "platform/os/light_event.h"

namespace platform::os {
namespace {

thread_local uint32_t tLastError = kErrorSuccess;

// Linux lets a sleeping thread wake up to 50 us late so that wake-ups can be
// grouped. The engine's short sleeps wait on timers and need their due times
// kept closely, as a raised Windows timer resolution keeps them: a thread
// that waits for a timer drops that slack, once.
void WakeUpPrecisely() {
    thread_local bool precise = false;
    if (precise) return;
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    precise = true;
}

// The handle table. A handle is a slot number and the slot's generation; the
// slot's state word holds the generation, the opens of the handle and the
// calls pinning the slot while they take a reference to its object. A
// closed handle's slot moves to the next generation before it is used again,
// so the old handle matches nothing.
//
// Looking a handle up takes no lock (every wait and signal does it). Making,
// opening by name and the end of a slot take the table lock, which keeps
// opening by name and closing the last handle from crossing each other.
class ObjectTable {
public:
    // A fresh object that does not get a handle is released, not deleted: a
    // started thread holds a reference of its own.
    Handle enter(KernelObject* object, const char* name) {
        std::lock_guard guard(mLock);
        const bool named = name != nullptr && name[0] != '\0';
        if (named) {
            Names& names = mNames[static_cast<int>(object->kind)];
            if (auto found = names.find(name); found != names.end()) {
                const Reopen reopen = addOpen(found->second);
                if (reopen != Reopen::kEnding) {
                    object->release();
                    SetLastError(reopen == Reopen::kOpened ? kErrorAlreadyExists : kErrorNotEnoughMemory);
                    return reopen == Reopen::kOpened ? found->second : nullptr;
                }
                names.erase(found);  // its last handle is being closed right now
                if (object->kind == ObjectKind::kEvent) CountStringNamedEvent(-1);
            }
            // Numbered events keep their names apart from this table.
            if (object->kind == ObjectKind::kEvent) {
                if (const Handle numbered = OpenLightEventByName(name)) {
                    object->release();
                    SetLastError(kErrorAlreadyExists);
                    return numbered;
                }
            }
            object->name = strdup(name);
            if (object->name == nullptr) {
                object->release();
                SetLastError(kErrorNotEnoughMemory);
                return nullptr;
            }
        }
        const uint32_t index = takeSlot();
        if (index == kNoSlot) {
            object->release();
            SetLastError(kErrorNotEnoughMemory);
            return nullptr;
        }
        Slot& slot = slotAt(index);
        slot.object = object;
        const uint32_t generation = GenerationOf(slot.state.load(std::memory_order_relaxed));
        slot.state.store(Pack(generation, 1, 0), std::memory_order_release);
        const Handle handle = MakeHandle(index, generation);
        if (named) {
            mNames[static_cast<int>(object->kind)].emplace(object->name, handle);
            if (object->kind == ObjectKind::kEvent) CountStringNamedEvent(1);
        }
        SetLastError(kErrorSuccess);
        return handle;
    }

    KernelObject* retain(Handle handle) {
        Slot* slot = find(handle);
        if (slot == nullptr) return nullptr;
        uint64_t state = slot->state.load(std::memory_order_acquire);
        do {
            if (!SameGeneration(state, handle) || OpensOf(state) == 0 || PinsOf(state) == kMostPins) {
                return nullptr;
            }
        } while (!slot->state.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel));
        KernelObject* object = slot->object;
        object->retain();
        const uint64_t after = slot->state.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (OpensOf(after) == 0 && PinsOf(after) == 0) endSlot(handle);
        return object;
    }

    // False when the handle is not open.
    bool close(Handle handle) {
        Slot* slot = find(handle);
        if (slot == nullptr) return false;
        uint64_t state = slot->state.load(std::memory_order_acquire);
        do {
            if (!SameGeneration(state, handle) || OpensOf(state) == 0) return false;
        } while (!slot->state.compare_exchange_weak(state, state - kOneOpen, std::memory_order_acq_rel));
        const uint64_t after = state - kOneOpen;
        if (OpensOf(after) == 0 && PinsOf(after) == 0) endSlot(handle);
        return true;
    }

private:
    // State word: generation in bits 32-63, opens in bits 16-31, pins in 0-15.
    static constexpr uint64_t kOneOpen = uint64_t{1} << 16;
    static constexpr uint32_t kMostPins = 0xFFFF;
    static constexpr uint32_t kMostOpens = 0xFFFF;
    static uint64_t Pack(uint32_t generation, uint32_t opens, uint32_t pins) {
        return uint64_t{generation} << 32 | uint64_t{opens} << 16 | pins;
    }
    static uint32_t GenerationOf(uint64_t state) { return static_cast<uint32_t>(state >> 32); }
    static uint32_t OpensOf(uint64_t state) { return static_cast<uint32_t>(state >> 16) & 0xFFFF; }
    static uint32_t PinsOf(uint64_t state) { return static_cast<uint32_t>(state) & 0xFFFF; }

    // Handle value: the generation's low 31 bits in bits 32-62, slot number
    // + 1 below (never 0). Bit 63 marks the handles of numbered events.
    static constexpr uint32_t kHandleGenerationMask = 0x7FFFFFFF;
    static Handle MakeHandle(uint32_t index, uint32_t generation) {
        return reinterpret_cast<Handle>(static_cast<uintptr_t>(
            uint64_t{generation & kHandleGenerationMask} << 32 | (uint64_t{index} + 1)));
    }
    static uint32_t GenerationOfHandle(Handle handle) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) >> 32);
    }
    static bool SameGeneration(uint64_t state, Handle handle) {
        return (GenerationOf(state) & kHandleGenerationMask) == GenerationOfHandle(handle);
    }
    static uint64_t IndexOfHandle(Handle handle) {
        return (reinterpret_cast<uintptr_t>(handle) & 0xFFFFFFFFu) - 1;
    }

    struct Slot {
        std::atomic<uint64_t> state{0};
        KernelObject* object = nullptr;  // set before the slot opens; read while pinned
        uint32_t nextFree = 0;           // under the table lock, while the slot is free
    };
    static constexpr uint32_t kChunkSlots = 1024;
    static constexpr uint32_t kChunkCount = 4096;  // 4 Mi handles at most
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

    Slot& slotAt(uint64_t index) {
        return mChunks[index / kChunkSlots].load(std::memory_order_acquire)[index % kChunkSlots];
    }

    // The slot a handle names, or null for a number no slot has.
    Slot* find(Handle handle) {
        if (handle == nullptr || IsLightHandle(handle)) return nullptr;
        const uint64_t index = IndexOfHandle(handle);
        if (index >= uint64_t{kChunkSlots} * kChunkCount) return nullptr;
        Slot* chunk = mChunks[index / kChunkSlots].load(std::memory_order_acquire);
        return chunk != nullptr ? &chunk[index % kChunkSlots] : nullptr;
    }

    // With the table lock held.
    uint32_t takeSlot() {
        if (mFirstFree != kNoSlot) {
            const uint32_t index = mFirstFree;
            mFirstFree = slotAt(index).nextFree;
            return index;
        }
        if (mSlotCount % kChunkSlots == 0) {
            if (mSlotCount / kChunkSlots == kChunkCount) return kNoSlot;
            void* memory = std::calloc(kChunkSlots, sizeof(Slot));
            if (memory == nullptr) return kNoSlot;
            Slot* chunk = static_cast<Slot*>(memory);
            for (uint32_t i = 0; i < kChunkSlots; ++i) new (&chunk[i]) Slot();
            mChunks[mSlotCount / kChunkSlots].store(chunk, std::memory_order_release);
        }
        return mSlotCount++;
    }

    // With the table lock held: one more open of a named object's handle.
    enum class Reopen { kOpened, kEnding, kFull };
    Reopen addOpen(Handle handle) {
        Slot* slot = find(handle);
        uint64_t state = slot->state.load(std::memory_order_acquire);
        do {
            if (!SameGeneration(state, handle) || OpensOf(state) == 0) return Reopen::kEnding;
            if (OpensOf(state) == kMostOpens) return Reopen::kFull;
        } while (!slot->state.compare_exchange_weak(state, state + kOneOpen, std::memory_order_acq_rel));
        return Reopen::kOpened;
    }

    // Run once, by whoever took the last open or pin away: nothing can reach
    // the slot any more. Frees it for the next generation and drops the
    // handle's reference.
    void endSlot(Handle handle) {
        const uint64_t index = IndexOfHandle(handle);
        KernelObject* object;
        {
            std::lock_guard guard(mLock);
            Slot& slot = slotAt(index);
            object = slot.object;
            slot.object = nullptr;
            if (object->name != nullptr) {
                Names& names = mNames[static_cast<int>(object->kind)];
                if (auto found = names.find(object->name); found != names.end() && found->second == handle) {
                    names.erase(found);
                    if (object->kind == ObjectKind::kEvent) CountStringNamedEvent(-1);
                }
            }
            slot.state.store(Pack(GenerationOfHandle(handle) + 1, 0, 0), std::memory_order_release);
            slot.nextFree = mFirstFree;
            mFirstFree = static_cast<uint32_t>(index);
        }
        object->release();
    }

    template <class Key, class Value>
    using Map = std::unordered_map<Key, Value, std::hash<Key>, std::equal_to<Key>,
                                   SystemAllocator<std::pair<const Key, Value>>>;
    using Names = Map<std::string_view, Handle>;

    std::mutex mLock;
    std::atomic<Slot*> mChunks[kChunkCount] = {};
    uint32_t mSlotCount = 0;
    uint32_t mFirstFree = kNoSlot;
    Names mNames[kObjectKindCount];
};

// Never destroyed: detached threads and the main thread's exit routines close
// handles while the process exits.
ObjectTable& Objects() {
    alignas(ObjectTable) static unsigned char storage[sizeof(ObjectTable)];
    static ObjectTable* table = new (storage) ObjectTable();
    return *table;
}

}  // namespace

KernelObject::~KernelObject() { std::free(name); }

Handle RegisterObject(KernelObject* object, const char* name) {
    if (object != nullptr && TakeFailingCreation()) {
        object->release();
        object = nullptr;
    }
    if (object == nullptr) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    return Objects().enter(object, name);
}

uint32_t GetLastError() { return tLastError; }
void SetLastError(uint32_t error) { tLastError = error; }

KernelObject* RetainObject(Handle handle) {
    KernelObject* object = Objects().retain(handle);
    if (object == nullptr) SetLastError(kErrorInvalidHandle);
    return object;
}

uint32_t WaitForSingleObject(Handle handle, uint32_t timeoutMs) {
    if (IsLightHandle(handle)) return WaitLightEvent(handle, timeoutMs);
    // The wait keeps the object alive should its last handle be closed meanwhile.
    KernelObject* object = RetainObject(handle);
    if (object == nullptr) return kWaitFailed;
    const uint32_t result = object->wait(timeoutMs);
    object->release();
    return result;
}

bool CloseHandle(Handle handle) {
    if (IsLightHandle(handle)) return CloseLightEvent(handle);
    if (!Objects().close(handle)) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return true;
}

uint32_t Waitable::wait(uint32_t timeoutMs) {
    const Clock::time_point deadline = timeoutMs == kInfinite
        ? Clock::time_point::max()
        : Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock guard(mLock);
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (acquire(now)) return kWaitObject0;
        if (now >= deadline) return kWaitTimeout;
        const Clock::time_point signalTime = selfSignalTime();
        if (signalTime != Clock::time_point::max()) WakeUpPrecisely();
        const Clock::time_point wake = std::min(deadline, signalTime);
        if (wake == Clock::time_point::max()) {
            mChanged.wait(guard);
        } else {
            mChanged.wait_until(guard, wake);
        }
    }
}

}  // namespace platform::os
