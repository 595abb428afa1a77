#include "platform/os/light_event.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>


#include "platform/os/sync.h"
#include "platform/os/thread.h"

namespace platform::os {
namespace {

// A handle of the arena: this bit, a bit for handles opened by name, the
// slot's generation (30 bits) and the slot number. Handles of the handle
// table never carry the first bit.
constexpr uint64_t kLightBit = uint64_t{1} << 63;
constexpr uint64_t kOpenedBit = uint64_t{1} << 62;
constexpr uint32_t kGenerationMask = 0x3FFFFFFF;
// Handles of events over their creators' records (CreateNumberedEventIn): this
// bit, and the event's number in bits 0-31.
constexpr uint64_t kRecordBit = uint64_t{1} << 61;

// Every field is atomic: a creation under a name reads the names of events
// that other threads are making and closing meanwhile. The name is kept as
// its parts, copied into the slot; a tag too long for it is kept in the
// interned tags.
constexpr int kPrefixWords = 1;  // 7 characters
constexpr int kTagWords = 2;     // 15 characters

// One cache line: a thousand events made together touch no more lines than
// they must. The state lives in the creator's word, or in the slot's own.
struct alignas(64) LightEvent {
    // The slot's generation (bits 32-63), advanced when the last handle
    // closes, and the open handles (bits 0-31; 0 while the slot is free).
    std::atomic<uint64_t> life;
    std::atomic<EventWord*> word;
    std::atomic<const char*> longTag;
    std::atomic<uint64_t> prefix[kPrefixWords];
    std::atomic<uint64_t> tag[kTagWords];
    std::atomic<uint32_t> number;
    EventWord ownWord;
    uint32_t nextFree;  // under g_FreeLock, while free
    // Held while the state is reached through a creator's word, and while
    // the creator's close moves the state into ownWord: a handle opened by
    // name never touches the creator's word after that close.
    std::atomic<uint32_t> handOver;
};
static_assert(sizeof(LightEvent) == 64);

uint32_t GenerationOf(uint64_t life) { return static_cast<uint32_t>(life >> 32); }
uint32_t OpensOf(uint64_t life) { return static_cast<uint32_t>(life); }
uint64_t Life(uint32_t generation, uint32_t opens) { return uint64_t{generation} << 32 | opens; }

// Copies a text into the words, zero-padded; false when it does not fit
// (with its terminating zero).
bool StoreText(std::atomic<uint64_t>* words, int count, const char* text) {
    const size_t length = std::strlen(text);
    if (length >= static_cast<size_t>(count) * 8) return false;
    // Each word is put together in a register: bytes copied into a word in
    // memory and read back as a whole would wait on the narrow stores.
    for (int i = 0; i < count; ++i) {
        uint64_t word = 0;
        const size_t offset = static_cast<size_t>(i) * 8;
        for (size_t k = 0; k < 8 && offset + k < length; ++k) {
            word |= uint64_t{static_cast<uint8_t>(text[offset + k])} << (8 * k);
        }
        words[i].store(word, std::memory_order_relaxed);
    }
    return true;
}

void LoadText(const std::atomic<uint64_t>* words, int count, char* text) {
    for (int i = 0; i < count; ++i) {
        const uint64_t word = words[i].load(std::memory_order_relaxed);
        for (size_t k = 0; k < 8; ++k) text[static_cast<size_t>(i) * 8 + k] = static_cast<char>(word >> (8 * k));
    }
}

constexpr uint32_t kChunkSlots = 1024;
constexpr uint32_t kChunkCount = 4096;  // 4 Mi events at most
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

std::atomic<LightEvent*> g_Chunks[kChunkCount];
std::atomic<uint32_t> g_SlotCount{0};  // slots ever handed out
std::mutex g_FreeLock;
uint32_t g_FirstFree = kNoSlot;

std::atomic<int> g_StringNamedEvents{0};
thread_local int tFailingCreations = 0;

LightEvent& SlotAt(uint32_t index) {
    return g_Chunks[index / kChunkSlots].load(std::memory_order_acquire)[index % kChunkSlots];
}

// ---- interned tags ------------------------------------------------------------
// Tags too long for a slot, kept once for the life of the process.

struct Interned {
    Interned* next;
    char text[1];
};
std::mutex g_InternLock;
Interned* g_Interned = nullptr;
uint32_t g_InternedCount = 0;
// Beyond this many texts, a text not kept yet is kept only when it must be
// (CreateLightEvent's long tags); records then fall back to the arena.
constexpr uint32_t kMostInternedForRecords = 4096;

const char* Intern(const char* text, bool mustKeep = true) {
    std::lock_guard guard(g_InternLock);
    for (Interned* at = g_Interned; at; at = at->next) {
        if (std::strcmp(at->text, text) == 0) return at->text;
    }
    if (!mustKeep && g_InternedCount >= kMostInternedForRecords) return nullptr;
    ++g_InternedCount;
    const size_t length = std::strlen(text);
    auto* made = static_cast<Interned*>(std::malloc(sizeof(Interned) + length));
    if (!made) return nullptr;
    std::memcpy(made->text, text, length + 1);
    made->next = g_Interned;
    g_Interned = made;
    return made->text;
}

// Each thread remembers the texts it had kept last, by the address it gave
// them at: the same tag given again costs a comparison, not the lock. (The
// comparison is needed: a buffer may hold another text by now.)
constexpr uint32_t kRememberedTexts = 4;
struct RememberedTexts {
    const char* given[kRememberedTexts];
    const char* kept[kRememberedTexts];
    uint32_t next;
};
constinit thread_local RememberedTexts tRemembered = {};

const char* InternRemembered(const char* text) {
    for (uint32_t i = 0; i < kRememberedTexts; ++i) {
        if (tRemembered.given[i] == text && std::strcmp(tRemembered.kept[i], text) == 0) return tRemembered.kept[i];
    }
    const char* kept = Intern(text, false);
    if (!kept) return nullptr;
    const uint32_t at = tRemembered.next++ % kRememberedTexts;
    tRemembered.given[at] = text;
    tRemembered.kept[at] = kept;
    return kept;
}

// ---- free slots -----------------------------------------------------------------
// Each thread keeps a few free slots; it takes and gives them to the shared
// chain in batches.

constexpr uint32_t kCachedSlots = 32;
constexpr uint32_t kSlotBatch = 16;

struct SlotCache {
    uint32_t count;
    uint32_t slots[kCachedSlots];
    bool giveBackAtExit;
};
constinit thread_local SlotCache tSlots = {};

void GiveBackSlots(uint32_t count) {
    std::lock_guard guard(g_FreeLock);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = tSlots.slots[--tSlots.count];
        SlotAt(index).nextFree = g_FirstFree;
        g_FirstFree = index;
    }
}

void GiveBackAllSlots(void*) { GiveBackSlots(tSlots.count); }

// With g_FreeLock held: a slot never used before; kNoSlot when the arena is full.
uint32_t FreshSlot() {
    const uint32_t index = g_SlotCount.load(std::memory_order_relaxed);
    if (index % kChunkSlots == 0) {
        if (index / kChunkSlots == kChunkCount) return kNoSlot;
        void* memory = std::aligned_alloc(alignof(LightEvent), kChunkSlots * sizeof(LightEvent));
        if (!memory) return kNoSlot;
        std::memset(memory, 0, kChunkSlots * sizeof(LightEvent));
        auto* chunk = static_cast<LightEvent*>(memory);
        for (uint32_t i = 0; i < kChunkSlots; ++i) new (&chunk[i]) LightEvent();
        g_Chunks[index / kChunkSlots].store(chunk, std::memory_order_release);
    }
    g_SlotCount.store(index + 1, std::memory_order_release);
    return index;
}

uint32_t TakeSlot() {
    if (tSlots.count == 0) {
        if (!tSlots.giveBackAtExit) {
            tSlots.giveBackAtExit = true;
            AtThreadExit(GiveBackAllSlots, nullptr);
        }
        std::lock_guard guard(g_FreeLock);
        while (tSlots.count < kSlotBatch) {
            uint32_t index = g_FirstFree;
            if (index != kNoSlot) {
                g_FirstFree = SlotAt(index).nextFree;
            } else {
                index = FreshSlot();
                if (index == kNoSlot) break;
            }
            tSlots.slots[tSlots.count++] = index;
        }
        if (tSlots.count == 0) return kNoSlot;
    }
    return tSlots.slots[--tSlots.count];
}

void GiveSlot(uint32_t index) {
    if (tSlots.count == kCachedSlots) GiveBackSlots(kSlotBatch);
    tSlots.slots[tSlots.count++] = index;
}

// ---- handles ----------------------------------------------------------------------

Handle MakeLightHandle(uint32_t index, uint32_t generation, bool openedByName = false) {
    const uint64_t value =
        kLightBit | (openedByName ? kOpenedBit : 0) | uint64_t{generation & kGenerationMask} << 32 | index;
    return reinterpret_cast<Handle>(static_cast<uintptr_t>(value));
}

// The open event a handle names, or null with the last error set.
LightEvent* Find(Handle handle) {
    const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
    const auto index = static_cast<uint32_t>(value);
    if ((value & kLightBit) == 0 || index >= g_SlotCount.load(std::memory_order_acquire)) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    LightEvent& event = SlotAt(index);
    const uint64_t life = event.life.load(std::memory_order_acquire);
    if ((GenerationOf(life) & kGenerationMask) != (static_cast<uint32_t>(value >> 32) & kGenerationMask) ||
        OpensOf(life) == 0) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    return &event;
}

// One more open of the event in the slot, unless its last handle is closing
// or the slot holds another event by now.
bool AddOpen(uint32_t index, uint32_t generation) {
    LightEvent& event = SlotAt(index);
    uint64_t life = event.life.load(std::memory_order_acquire);
    do {
        if (GenerationOf(life) != generation || OpensOf(life) == 0 || OpensOf(life) == 0xFFFFFFFFu) return false;
    } while (!event.life.compare_exchange_weak(life, life + 1, std::memory_order_acq_rel));
    return true;
}

// Whether `name` is the event's: "<prefix><number>_<tag>", cut to 255
// characters.
bool NameIs(const char* name, const LightEvent& event) {
    char prefix[kPrefixWords * 8];
    LoadText(event.prefix, kPrefixWords, prefix);
    const size_t prefixLength = strnlen(prefix, sizeof prefix);
    if (prefixLength == sizeof prefix || std::strncmp(name, prefix, prefixLength) != 0) return false;
    char shortTag[kTagWords * 8];
    const char* tag = event.longTag.load(std::memory_order_relaxed);
    if (!tag) {
        LoadText(event.tag, kTagWords, shortTag);
        if (strnlen(shortTag, sizeof shortTag) == sizeof shortTag) return false;
        tag = shortTag;
    }
    char full[256];
    FormatNumberedName(full, prefix, event.number.load(std::memory_order_relaxed), tag);
    return std::strcmp(full, name) == 0;
}

}  // namespace

static_assert((kLightBit | kRecordBit) == kRecordEventHandleBits);

// Looks at no more than the 8 bytes a fitting prefix may take.
bool FitsLightEventPrefix(const char* prefix) {
    for (size_t at = 0; at < kPrefixWords * 8; ++at) {
        if (prefix[at] == '\0') return true;
    }
    return false;
}

bool IsLightHandle(Handle handle) {
    return (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)) & kLightBit) != 0;
}

void FormatNumberedName(char (&name)[256], const char* prefix, uint32_t number, const char* tag) {
    std::snprintf(name, sizeof name, "%s%d_%s", prefix, static_cast<int>(number), tag);
}

namespace {

// Over a word of the caller's, or the slot's own word; `init` sets the state
// up as made, else it stays as it is (an event that was living already).
Handle MakeLightEvent(const char* prefix, uint32_t number, const char* tag, EventWord* word, bool init,
                      bool manualReset, bool initiallySignalled) {
    const uint32_t index = TakeSlot();
    if (index == kNoSlot) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    LightEvent& event = SlotAt(index);
    const char* longTag = nullptr;
    if (!StoreText(event.prefix, kPrefixWords, prefix)) {
        GiveSlot(index);
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    if (!StoreText(event.tag, kTagWords, tag)) {
        longTag = Intern(tag);
        if (!longTag) {
            GiveSlot(index);
            SetLastError(kErrorNotEnoughMemory);
            return nullptr;
        }
    }
    if (!word) word = &event.ownWord;
    if (init) word->init(manualReset, initiallySignalled);
    event.word.store(word, std::memory_order_relaxed);
    event.longTag.store(longTag, std::memory_order_relaxed);
    event.number.store(number, std::memory_order_relaxed);
    const uint32_t generation = GenerationOf(event.life.load(std::memory_order_relaxed));
    event.life.store(Life(generation, 1), std::memory_order_release);
    SetLastError(kErrorSuccess);
    return MakeLightHandle(index, generation);
}

}  // namespace

// ---- events over their creators' records -----------------------------------------
// Each thread enters the records it makes in a table of its own, so that
// making and closing one takes plain stores and no locked step: only the
// thread that owns a table fills its free entries, and only a record's close
// empties its entry (on whatever thread). An opening by name, which is rare,
// looks through every table. It keeps the records it looks at from being
// closed under it by raising g_Opening and then making every thread of the
// process pass a full memory barrier (membarrier): a close that emptied its
// entry before that barrier is not seen by the opening, and one that empties
// it after sees g_Opening and waits for the opening under g_RecordLock.
// Where the barrier is not to be had, records are made as arena events.
//
// An entry whose bit 0 is set belongs to a record that an opening holds or
// has made its twin for: its close then takes g_RecordLock.

namespace {

constexpr uintptr_t kRecordHeld = 1;
constexpr uint32_t kTableEntries = 4096;
constexpr uint32_t kMostTables = 128;
// A creation looks at this many entries for a free one before it makes an
// arena event instead: a table full of long-lived events costs no more.
constexpr uint32_t kLooksForFreeEntry = 64;
constexpr int kTableShift = 54;
constexpr int kEntryShift = 32;

struct RecordTable {
    std::atomic<uintptr_t> entries[kTableEntries];
    std::atomic<bool> owned;
};

std::atomic<RecordTable*> g_Tables[kMostTables];
std::atomic<uint32_t> g_TableCount{0};
std::mutex g_TableLock;
std::mutex g_RecordLock;
std::atomic<uint32_t> g_Opening{0};

struct TableUse {
    RecordTable* table;
    uint32_t tableIndex;
    uint32_t cursor;
    bool looked;  // a table was asked for (none may have been had)
    // The last prefix, kept for the life of the process, that fit a record
    // event: the same prefix again needs no look at its text.
    const char* fittingPrefix;
};
constinit thread_local TableUse tTable = {};

void GiveUpTable(void*) {
    if (tTable.table) tTable.table->owned.store(false, std::memory_order_release);
    tTable.table = nullptr;
}

// The calling thread's table; null when none can be had (then the thread
// makes arena events). A table of a thread that ended is taken over with the
// entries its events still hold.
RecordTable* ThreadTable() {
    if (tTable.table || tTable.looked) return tTable.table;
    tTable.looked = true;
    if (!ProcessWideFenceAvailable()) return nullptr;
    std::lock_guard guard(g_TableLock);
    const uint32_t count = g_TableCount.load(std::memory_order_relaxed);
    RecordTable* table = nullptr;
    uint32_t index = 0;
    for (; index < count; ++index) {
        RecordTable* candidate = g_Tables[index].load(std::memory_order_relaxed);
        if (!candidate->owned.load(std::memory_order_acquire)) {
            table = candidate;
            break;
        }
    }
    if (!table) {
        if (count == kMostTables) return nullptr;
        void* memory = std::calloc(1, sizeof(RecordTable));
        if (!memory) return nullptr;
        table = new (memory) RecordTable();
        index = count;
        g_Tables[index].store(table, std::memory_order_release);
        g_TableCount.store(count + 1, std::memory_order_release);
    }
    table->owned.store(true, std::memory_order_relaxed);
    tTable.table = table;
    tTable.tableIndex = index;
    AtThreadExit(GiveUpTable, nullptr);
    return table;
}

bool IsRecordHandle(Handle handle) { return IsRecordEventHandle(handle); }

Handle MakeRecordHandle(uint32_t tableIndex, uint32_t entry, uint32_t number) {
    const uint64_t value = kLightBit | kRecordBit | uint64_t{tableIndex} << kTableShift |
                           uint64_t{entry} << kEntryShift | number;
    return reinterpret_cast<Handle>(static_cast<uintptr_t>(value));
}

// The entry a record handle names; null for a handle no table gave.
std::atomic<uintptr_t>* EntryOf(Handle handle) {
    const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
    const auto tableIndex = static_cast<uint32_t>(value >> kTableShift) & (kMostTables - 1);
    const auto entry = static_cast<uint32_t>(value >> kEntryShift) & (kTableEntries - 1);
    RecordTable* table = tableIndex < g_TableCount.load(std::memory_order_acquire)
        ? g_Tables[tableIndex].load(std::memory_order_acquire)
        : nullptr;
    return table ? &table->entries[entry] : nullptr;
}

// The open record a handle names, or null with the last error set.
NumberedEventRecord* FindRecord(Handle handle, uintptr_t* entryValue = nullptr) {
    std::atomic<uintptr_t>* entry = EntryOf(handle);
    const uintptr_t value = entry ? entry->load(std::memory_order_acquire) : 0;
    auto* record = reinterpret_cast<NumberedEventRecord*>(value & ~kRecordHeld);
    if (!record || record->number != static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle))) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    if (entryValue) *entryValue = value;
    return record;
}

// The close of a record found in its entry, which held `value`; `emptied`:
// the caller has emptied the entry already and seen an opening or a twin.
bool CloseFoundRecord(NumberedEventRecord* record, std::atomic<uintptr_t>& entry, uintptr_t value,
                      bool emptied = false) {
    const bool held = (value & kRecordHeld) != 0;
    if (!held && !emptied) {
        // Once empty, the entry may be the owner's again at once: it is not
        // touched after this store.
        entry.store(0, std::memory_order_release);
        // Only the compiler must keep the store before the look: the
        // opening's barrier orders the two for the processor.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (g_Opening.load(std::memory_order_acquire) == 0 && !record->twin) return true;
    }
    // Opened by name (or being looked at by an opening): the twin goes the
    // way of a creator's handle, and those opened by name carry on with the
    // state as it is now.
    Handle twin;
    {
        std::lock_guard guard(g_RecordLock);
        twin = record->twin;
        record->twin = nullptr;
        if (held) entry.store(0, std::memory_order_release);
    }
    if (twin) CloseLightEvent(twin);
    return true;
}

bool CloseRecordEvent(Handle handle) {
    uintptr_t value;
    NumberedEventRecord* record = FindRecord(handle, &value);
    if (!record) return false;
    return CloseFoundRecord(record, *EntryOf(handle), value);
}

// The number printed with %d at `text`, if one starts there.
bool ReadPrintedNumber(const char* text, uint32_t* number) {
    const bool negative = *text == '-';
    if (negative) ++text;
    int64_t value = 0;
    int digits = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (++digits > 10) return false;
        value = value * 10 + (*text - '0');
    }
    if (digits == 0) return false;
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    *number = static_cast<uint32_t>(static_cast<int32_t>(value));
    return true;
}

// The record event of that name in the entry, opened once more through the
// twin made for it now; null when it is not that event.
Handle OpenRecordEntry(const char* name, std::atomic<uintptr_t>& entry, uintptr_t value) {
    auto* record = reinterpret_cast<NumberedEventRecord*>(value);
    char full[256];
    FormatNumberedName(full, record->prefix, record->number, record->tag);
    if (std::strcmp(full, name) != 0) return nullptr;
    // Held, its close waits for g_RecordLock; a close that emptied the entry
    // first waits for it anyway, and the event is then closing.
    if (!entry.compare_exchange_strong(value, value | kRecordHeld, std::memory_order_acq_rel)) return nullptr;
    const Handle twin = MakeLightEvent(record->prefix, record->number, record->tag, &record->word, false, false, false);
    if (twin) {
        const auto twinValue = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(twin));
        const auto index = static_cast<uint32_t>(twinValue);
        const uint32_t generation = static_cast<uint32_t>(twinValue >> 32) & kGenerationMask;
        if (AddOpen(index, generation)) {
            record->twin = twin;
            return MakeLightHandle(index, generation, true);
        }
        CloseLightEvent(twin);
    }
    uintptr_t held = value | kRecordHeld;
    entry.compare_exchange_strong(held, value, std::memory_order_acq_rel);
    return nullptr;
}

// With g_RecordLock held: the record event of that name, opened once more;
// null when there is none.
Handle OpenRecordEventByName(const char* name) {
    const uint32_t tables = g_TableCount.load(std::memory_order_acquire);
    if (tables == 0) return nullptr;
    // The numbers the name may carry: the prefix is at most 7 characters,
    // so the number starts within 8.
    uint32_t numbers[8];
    uint32_t numberCount = 0;
    for (size_t at = 0; at < 8 && name[at] != '\0'; ++at) {
        if (ReadPrintedNumber(name + at, &numbers[numberCount])) ++numberCount;
    }
    if (numberCount == 0) return nullptr;
    struct OpeningGuard {
        OpeningGuard() {
            g_Opening.store(1, std::memory_order_relaxed);
            FlushProcessWriteBuffers();
        }
        ~OpeningGuard() { g_Opening.store(0, std::memory_order_release); }
    } opening;
    for (uint32_t t = 0; t < tables; ++t) {
        RecordTable* table = g_Tables[t].load(std::memory_order_acquire);
        for (std::atomic<uintptr_t>& entry : table->entries) {
            const uintptr_t value = entry.load(std::memory_order_acquire);
            // A held entry has its twin in the arena already.
            if (value == 0 || (value & kRecordHeld) != 0) continue;
            const uint32_t number = reinterpret_cast<const NumberedEventRecord*>(value)->number;
            if (std::find(numbers, numbers + numberCount, number) == numbers + numberCount) continue;
            if (const Handle opened = OpenRecordEntry(name, entry, value)) return opened;
        }
    }
    return nullptr;
}

}  // namespace

namespace {

// Puts the record into the free entry `at` of the calling thread's table and
// answers its handle.
Handle EnterRecord(std::atomic<uintptr_t>& entry, uint32_t at, NumberedEventRecord* record, uint32_t number,
                   const char* prefix, const char* tag) {
    record->number = number;
    record->prefix = prefix;
    record->tag = tag;
    record->twin = nullptr;
    entry.store(reinterpret_cast<uintptr_t>(record), std::memory_order_release);
    SetLastError(kErrorSuccess);
    return MakeRecordHandle(tTable.tableIndex, at, number);
}

// A numbered event over its creator's record; it is entered in the arena only
// when it is opened by name, or when the making thread has no free entry of
// its table of records at hand (then it is made as by CreateLightEvent over
// the record's word).
Handle MakeRecordEvent(NumberedEventRecord* record, bool manualReset, bool initiallySignalled, const char* prefix,
                       uint32_t number, const char* tag, bool textsKept) {
    record->word.init(manualReset, initiallySignalled);
    RecordTable* table = ThreadTable();
    const char* keptPrefix = !table ? nullptr : textsKept ? prefix : InternRemembered(prefix);
    const char* keptTag = !keptPrefix ? nullptr : textsKept ? tag : InternRemembered(tag);
    if (keptTag) {
        for (uint32_t look = 0; look < kLooksForFreeEntry; ++look) {
            const uint32_t at = tTable.cursor++ % kTableEntries;
            std::atomic<uintptr_t>& entry = table->entries[at];
            if (entry.load(std::memory_order_acquire) != 0) continue;
            return EnterRecord(entry, at, record, number, keptPrefix, keptTag);
        }
    }
    return MakeLightEvent(prefix, number, tag, &record->word, false, manualReset, initiallySignalled);
}

}  // namespace

Handle CreateNumberedEventIn(NumberedEventRecord* record, bool manualReset, bool initiallySignalled,
                             const char* prefix, uint32_t number, const char* tag, bool textsKept) {
    // The usual case in a few steps (jobs make an event each): texts kept
    // for the life of the process with a prefix seen to fit, the thread's
    // table at hand with its next entry free, no event made under a name of
    // its own alive, no failure asked for. The rest is MakeRecordEvent's.
    if (textsKept && prefix == tTable.fittingPrefix && tTable.table && tFailingCreations <= 0 &&
        !StringNamedEventsLive()) {
        const uint32_t at = tTable.cursor % kTableEntries;
        std::atomic<uintptr_t>& entry = tTable.table->entries[at];
        if (entry.load(std::memory_order_acquire) == 0) {
            tTable.cursor = at + 1;
            record->word.init(manualReset, initiallySignalled);
            return EnterRecord(entry, at, record, number, prefix, tag);
        }
    }
    Handle made = nullptr;
    if (CreateOutsideTheArena(manualReset, initiallySignalled, prefix, number, tag, &made)) return made;
    if (textsKept) tTable.fittingPrefix = prefix;
    return MakeRecordEvent(record, manualReset, initiallySignalled, prefix, number, tag, textsKept);
}

Handle CreateLightEvent(bool manualReset, bool initiallySignalled, const char* prefix, uint32_t number,
                        const char* tag, EventWord* word) {
    return MakeLightEvent(prefix, number, tag, word, true, manualReset, initiallySignalled);
}

namespace {

class HandOverGuard {
public:
    explicit HandOverGuard(LightEvent& event) : mEvent(event) {
        while (mEvent.handOver.exchange(1, std::memory_order_acquire) != 0) {
            while (mEvent.handOver.load(std::memory_order_relaxed) != 0) {
            }
        }
    }
    ~HandOverGuard() { mEvent.handOver.store(0, std::memory_order_release); }
    HandOverGuard(const HandOverGuard&) = delete;
    HandOverGuard& operator=(const HandOverGuard&) = delete;

private:
    LightEvent& mEvent;
};

// A wait through a creator's word does not sleep on that word: its creator
// may close the event and reuse the word meanwhile. It looks at the state
// under the guard and sleeps a millisecond at most between looks (this is
// the path of events opened by name while their creator lives, which the
// engine does not take).
constexpr uint32_t kLookAgainMs = 1;

uint32_t WaitThroughCreatorsWord(LightEvent& event, uint32_t timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        EventWord* word;
        uint32_t seen;
        {
            HandOverGuard guard(event);
            word = event.word.load(std::memory_order_acquire);
            if (word == &event.ownWord) break;
            if (word->wait(0) == kWaitObject0) return kWaitObject0;
            seen = word->state.load(std::memory_order_relaxed);
        }
        if (timeoutMs == 0 || (timeoutMs != kInfinite && Clock::now() >= deadline)) return kWaitTimeout;
        // Only the kernel reads the word here, and a word reused meanwhile
        // merely ends the sleep early.
        WaitOnAddress(&word->state, seen, kLookAgainMs);
    }
    if (timeoutMs == kInfinite) return event.ownWord.wait(kInfinite);
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return event.ownWord.wait(0);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    return event.ownWord.wait(static_cast<uint32_t>(left));
}

}  // namespace

bool SetLightEvent(Handle handle, bool signalled) {
    EventWord* word;
    if (IsRecordHandle(handle)) {
        NumberedEventRecord* record = FindRecord(handle);
        if (!record) return false;
        word = &record->word;
    } else {
        LightEvent* event = Find(handle);
        if (!event) return false;
        word = event->word.load(std::memory_order_acquire);
        if (word != &event->ownWord) {
            HandOverGuard guard(*event);
            word = event->word.load(std::memory_order_acquire);
            if (signalled) {
                word->set();
            } else {
                word->reset();
            }
            return true;
        }
    }
    if (signalled) {
        word->set();
    } else {
        word->reset();
    }
    return true;
}

EventWord* GetEventWord(Handle handle) {
    if (!IsLightHandle(handle)) return nullptr;
    if (IsRecordHandle(handle)) {
        NumberedEventRecord* record = FindRecord(handle);
        return record ? &record->word : nullptr;
    }
    LightEvent* event = Find(handle);
    if (!event) return nullptr;
    EventWord* word = event->word.load(std::memory_order_acquire);
    return word == &event->ownWord ? nullptr : word;
}

uint32_t WaitLightEvent(Handle handle, uint32_t timeoutMs) {
    if (IsRecordHandle(handle)) {
        NumberedEventRecord* record = FindRecord(handle);
        return record ? record->word.wait(timeoutMs) : kWaitFailed;
    }
    LightEvent* event = Find(handle);
    if (!event) return kWaitFailed;
    EventWord* word = event->word.load(std::memory_order_acquire);
    if (word != &event->ownWord) return WaitThroughCreatorsWord(*event, timeoutMs);
    return word->wait(timeoutMs);
}

bool CloseNumberedEventIn(NumberedEventRecord* record, Handle handle) {
    if (!IsRecordHandle(handle)) return CloseHandle(handle);
    // The handle's entry holds the record unless the handle is stale: then
    // the look-up through the handle tells.
    std::atomic<uintptr_t>* entry = EntryOf(handle);
    if (!entry || record->number != static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle))) {
        return CloseRecordEvent(handle);
    }
    const uintptr_t value = entry->load(std::memory_order_acquire);
    if (value == reinterpret_cast<uintptr_t>(record)) {
        // CloseFoundRecord's usual case, in place: neither opened by name
        // nor looked at by an opening.
        entry->store(0, std::memory_order_release);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (g_Opening.load(std::memory_order_acquire) == 0 && !record->twin) return true;
        return CloseFoundRecord(record, *entry, value, true);
    }
    if ((value & ~kRecordHeld) == reinterpret_cast<uintptr_t>(record)) return CloseFoundRecord(record, *entry, value);
    return CloseRecordEvent(handle);
}

bool CloseLightEvent(Handle handle) {
    if (IsRecordHandle(handle)) return CloseRecordEvent(handle);
    LightEvent* event = Find(handle);
    if (!event) return false;
    const auto generation = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) >> 32) & kGenerationMask;
    uint64_t life = event->life.load(std::memory_order_acquire);
    uint64_t after;
    do {
        if ((GenerationOf(life) & kGenerationMask) != generation || OpensOf(life) == 0) {
            SetLastError(kErrorInvalidHandle);
            return false;
        }
        after = OpensOf(life) == 1 ? Life(GenerationOf(life) + 1, 0) : life - 1;
    } while (!event->life.compare_exchange_weak(life, after, std::memory_order_acq_rel));
    if (OpensOf(after) == 0) {
        GiveSlot(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)));
    } else if (EventWord* word = event->word.load(std::memory_order_acquire);
               word != &event->ownWord && (reinterpret_cast<uintptr_t>(handle) & kOpenedBit) == 0) {
        // The creator's word goes with its handle; the handles opened by
        // name carry on with the state as it is now.
        HandOverGuard guard(*event);
        word = event->word.load(std::memory_order_acquire);
        event->ownWord.state.store(word->state.load(std::memory_order_acquire) & ~EventWord::kWaiters,
                                   std::memory_order_relaxed);
        event->word.store(&event->ownWord, std::memory_order_release);
    }
    return true;
}

Handle OpenLightEventByName(const char* name) {
    // Under the lock, a record cannot be given its twin between the look
    // through the arena and the look through the records.
    std::lock_guard guard(g_RecordLock);
    const uint32_t slots = g_SlotCount.load(std::memory_order_acquire);
    for (uint32_t index = 0; index < slots; ++index) {
        LightEvent& event = SlotAt(index);
        const uint64_t life = event.life.load(std::memory_order_acquire);
        if (OpensOf(life) == 0 || !NameIs(name, event)) continue;
        if (AddOpen(index, GenerationOf(life))) return MakeLightHandle(index, GenerationOf(life), true);
    }
    return OpenRecordEventByName(name);
}

bool StringNamedEventsLive() { return g_StringNamedEvents.load(std::memory_order_acquire) != 0; }

void CountStringNamedEvent(int change) { g_StringNamedEvents.fetch_add(change, std::memory_order_acq_rel); }

bool TakeFailingCreation() {
    if (tFailingCreations <= 0) return false;
    --tFailingCreations;
    return true;
}

void DebugFailObjectCreations(int count) { tFailingCreations = count; }

}  // namespace platform::os
