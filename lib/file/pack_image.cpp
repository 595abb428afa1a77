/*
 * Reads pack images, single files holding many named entries, in two layouts told apart by an
 * eight-byte magic. CPackTables loads a layout's entry table, checks every offset against the
 * image size and then answers name lookups through a hash index, or by binary search if the index
 * could not be allocated. CPackImage pairs those tables with a pool of open file handles, lent out
 * under a semaphore and a mutex. CPackImageList keeps the mounted images in mount order and turns
 * a name into one reference combining image and entry, which its other methods take to reach the
 * entry's data or a handle.
 */
#include "file/pack_image.h"

#include <cstring>
#include <new>

#include "core/byte_order.h"
#include "core/memory/heap.h"
#include "core/time.h"
#include "file/device.h"
#include "platform/os/file.h"

namespace Zant::File {
namespace {

using Zant::Core::ReadU32;
using Zant::Core::ReadU64;

constexpr char kMagicPsFs[8] = {'P', 'S', '_', 'F', 'S', '_', 'V', '1'};
constexpr char kMagicFullFs[8] = {'F', 'A', 'F', 'U', 'L', 'L', 'F', 'S'};

constexpr uint64_t kPsFsHeaderSize = 16;
constexpr size_t kPsFsEntrySize = 64;
constexpr size_t kPsFsNameField = 40;
// One less than the name field, because a stored name needs its terminating zero inside the 40
// bytes.
constexpr size_t kPsFsKeyLength = 39;
constexpr size_t kFullFsEntrySize = 48;
constexpr uint32_t kMountPauseMicroseconds = 400;

// Mixed into every result of PackNameHash. The hashes stored in a kPackFormatFullFs table are
// compared with those results, so changing a byte here makes the names in existing images
// unfindable.
constexpr uint8_t kHashSeed[8] = {0x54, 0xA3, 0x8A, 0x2B, 0x36, 0x70, 0xDE, 0xEF};



// Changes A to Z and leaves all other bytes alone, whatever the locale, so bytes of multi-byte
// characters pass through and must match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A "PS_FS_V1" key: the name's first 39 characters, lower-cased, so longer
// names meet the entry that was stored under their cut form.
constexpr size_t kPsFsKeyBuffer = 64;

void MakePsFsKey(const char* name, char (&key)[kPsFsKeyBuffer]) {
    size_t i = 0;
    for (; i < kPsFsKeyLength && name[i] != '\0'; ++i) key[i] = LowerAscii(name[i]);
    key[i] = '\0';
}

// Slots of the lookup tables: the bits of a well-mixed 64-bit value.
uint32_t HashSlot(uint64_t hash) { return static_cast<uint32_t>((hash * 0x9E3779B97F4A7C15ull) >> 32); }

uint32_t KeySlot(const char* key) {
    uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
    for (; *key != '\0'; ++key) hash = (hash ^ static_cast<uint8_t>(*key)) * 0x100000001B3ull;
    return HashSlot(hash);
}

// A byte range of the image; ranges are only built after RangeInside, so
// their ends cannot overflow.
struct Range {
    uint64_t offset;
    uint64_t size;
};

// Compares by subtraction because offset + size could wrap around for values read from the image.
// With an image of 100 bytes, offset 90 and size 20, the test is 20 <= 10 and fails.
bool RangeInside(uint64_t offset, uint64_t size, uint64_t imageSize) {
    return offset <= imageSize && size <= imageSize - offset;
}

// Ranges are half open, so neighbours that merely touch do not overlap: 0 to 16 and a range
// starting at 16 pass. An empty range overlaps nothing, wherever it lies.
bool RangesOverlap(const Range& a, const Range& b) {
    return a.size != 0 && b.size != 0 && a.offset < b.offset + b.size && b.offset < a.offset + a.size;
}

// The stored name equals the query once the query is lower-cased.
bool EqualsLowered(const char* stored, const char* query) {
    size_t i = 0;
    for (; stored[i] != '\0' && query[i] != '\0'; ++i) {
        if (stored[i] != LowerAscii(query[i])) return false;
    }
    // Equal here only if both strings ended together. For "ab" against "abc" the loop stops at
    // index 2 and compares the terminator with 'c'.
    return stored[i] == query[i];
}

// The PackReadFn used for real files; the context is the open file. A short read counts as a
// failure, so the loaders never work on a partly filled table.
bool ReadFromFile(void* context, uint64_t offset, void* buffer, size_t size) {
    size_t transferred = 0;
    return platform::os::ReadFileAt(static_cast<platform::os::File*>(context), offset, buffer, size, &transferred) &&
           transferred == size;
}

// The copy belongs to the caller, who frees it with MemFree; null when the allocation fails.
char* CopyText(const char* text) {
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MemAlloc(length + 1));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

// Folds the lower-cased name into eight bytes by XOR, each character going to byte i % 8, on top
// of the seed and the low byte of the length. For "A" the first byte is 0x54 ^ 0x01 ^ 0x61 = 0x34.
// Swapping two characters eight places apart gives the same hash, so a hash match must still be
// confirmed by comparing names.
uint64_t PackNameHash(const char* name) {
    const size_t length = std::strlen(name);
    uint8_t h[8];
    for (int i = 0; i < 8; ++i) h[i] = static_cast<uint8_t>(length) ^ kHashSeed[i];
    for (size_t i = 0; i < length; ++i) h[i % 8] ^= static_cast<uint8_t>(LowerAscii(name[i]));
    return ReadU64(h);
}

// ---------------------------------------------------------------------------
// CPackTables

CPackTables::~CPackTables() { clear(); }

// Returns the object to its empty state, in which find() reports kPackNotFound. Name pointers
// handed out by entryName() or entry() point into the freed tables and die here.
void CPackTables::clear() {
    MemFree(mEntries);
    MemFree(mNames);
    MemFree(mSlots);
    mEntries = nullptr;
    mNames = nullptr;
    mSlots = nullptr;
    mSlotMask = 0;
    mNamesSize = 0;
    mEntryCount = 0;
    mFormat = kPackFormatPsFs;
    std::memset(mHeader, 0, sizeof(mHeader));
}

// Replaces whatever was loaded before, so a failed load leaves the tables empty instead of keeping
// the old ones.
bool CPackTables::load(PackReadFn read, void* context, uint64_t imageSize) {
    clear();
    if (imageSize < kPsFsHeaderSize) return false;
    // A kPackFormatPsFs image may be shorter than the full header, so only the bytes that exist
    // are read; the rest of mHeader stays zero from clear().
    const size_t headerBytes = imageSize < kPackHeaderSize ? static_cast<size_t>(imageSize) : kPackHeaderSize;
    if (!read(context, 0, mHeader, headerBytes)) return false;

    bool loaded = false;
    if (std::memcmp(mHeader, kMagicPsFs, 8) == 0) {
        loaded = loadPsFs(read, context, imageSize);
    } else if (std::memcmp(mHeader, kMagicFullFs, 8) == 0) {
        loaded = loadFullFs(read, context, imageSize);
    }
    // A loader may fail with one or both tables already allocated; clearing here is what frees
    // them.
    if (!loaded) {
        clear();
        return false;
    }
    // Must follow the loaders, since it runs the binary searches over the finished tables. Failing
    // to allocate the index does not fail the load.
    buildIndex();
    return true;
}

// An empty table succeeds with a null pointer. When the read fails the buffer stays in *out, which
// is a member of this object, and load() frees it through clear().
bool CPackTables::readTable(PackReadFn read, void* context, uint64_t offset, size_t size, uint8_t** out) {
    *out = nullptr;
    if (size == 0) return true;
    *out = static_cast<uint8_t*>(MemAlloc(size));
    return *out != nullptr && read(context, offset, *out, size);
}

// The entry table follows the 16-byte header directly. Each 64-byte record holds the name in bytes
// 0 to 39, the unpacked size at 40, the stored size at 48 and the data offset at 56.
bool CPackTables::loadPsFs(PackReadFn read, void* context, uint64_t imageSize) {
    mFormat = kPackFormatPsFs;
    const uint32_t count = ReadU32(mHeader + 8);
    if (count >= kPackMaxEntries) return false;
    const uint64_t tableSize = uint64_t{count} * kPsFsEntrySize;
    if (!RangeInside(kPsFsHeaderSize, tableSize, imageSize)) return false;
    if (!readTable(read, context, kPsFsHeaderSize, tableSize, &mEntries)) return false;
    mEntryCount = count;

    // Header and table together: with 3 entries this covers bytes 0 to 207, so entry data may
    // start at 208 at the earliest.
    const Range reserved[] = {{0, kPsFsHeaderSize + tableSize}};
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = mEntries + size_t{i} * kPsFsEntrySize;
        // Lookups treat the field as a C string, so a name without a terminator inside its 40
        // bytes would let strcmp run on into the following fields.
        if (std::memchr(e, 0, kPsFsNameField) == nullptr) return false;
        const Range data{ReadU64(e + 56), ReadU32(e + 48)};
        if (!RangeInside(data.offset, data.size, imageSize) || RangesOverlap(data, reserved[0])) return false;
    }
    return true;
}

// Names and table may lie anywhere behind the header, in either order. Each 48-byte record holds
// the name hash at 0, the name's offset within the name block at 8, the unpacked size at 16, the
// stored size at 24 and the data offset at 32.
bool CPackTables::loadFullFs(PackReadFn read, void* context, uint64_t imageSize) {
    mFormat = kPackFormatFullFs;
    if (imageSize < kPackHeaderSize) return false;
    const uint32_t count = ReadU32(mHeader + 8);
    if (count >= kPackMaxEntries) return false;
    const Range header{0, kPackHeaderSize};
    const Range names{ReadU64(mHeader + 16), ReadU32(mHeader + 24)};
    const Range table{ReadU64(mHeader + 32), uint64_t{count} * kFullFsEntrySize};
    // Has to come before the overlap tests, which add offset and size and rely on the sum not
    // wrapping.
    if (!RangeInside(names.offset, names.size, imageSize) || !RangeInside(table.offset, table.size, imageSize)) {
        return false;
    }
    if (RangesOverlap(names, header) || RangesOverlap(table, header) || RangesOverlap(names, table)) return false;
    if (!readTable(read, context, table.offset, table.size, &mEntries)) return false;
    if (!readTable(read, context, names.offset, names.size, &mNames)) return false;
    mEntryCount = count;
    mNamesSize = static_cast<uint32_t>(names.size);

    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = mEntries + size_t{i} * kFullFsEntrySize;
        const uint64_t nameOffset = ReadU64(e + 8);
        // The offset test comes first: it keeps the remaining length passed to memchr from
        // wrapping, and with an empty name block, where mNames is null, it rejects the entry
        // before the pointer is used.
        if (nameOffset >= mNamesSize || std::memchr(mNames + nameOffset, 0, mNamesSize - nameOffset) == nullptr) {
            return false;
        }
        const Range data{ReadU64(e + 32), ReadU32(e + 24)};
        if (!RangeInside(data.offset, data.size, imageSize)) return false;
        if (RangesOverlap(data, header) || RangesOverlap(data, names) || RangesOverlap(data, table)) return false;
    }
    return true;
}

// The index and the searches give the same answer for any name, so a missing index costs time but
// changes no result.
int32_t CPackTables::find(const char* name) const {
    if (name == nullptr || mEntryCount == 0) return kPackNotFound;
    if (mSlots) return findIndexed(name);
    if (mFormat == kPackFormatFullFs) {
        const uint64_t hash = PackNameHash(name);
        return scanFullFs(lowerBoundFullFs(hash), hash, name);
    }
    char key[kPsFsKeyBuffer];
    MakePsFsKey(name, key);
    return searchPsFs(key);
}

// Expects the table in ascending strcmp order of the stored names, and a key already lowered and
// cut by MakePsFsKey. Among duplicate names, the one returned depends on which the halving meets
// first; buildIndex() stores exactly that answer.
int32_t CPackTables::searchPsFs(const char* key) const {
    uint32_t low = 0;
    uint32_t high = mEntryCount;
    while (low < high) {
        // Rounds towards the lower half: low 0 and high 4 give 1. Another rounding could pick a
        // different entry among duplicates.
        const uint32_t middle = (low + high - 1) / 2;
        const char* entryName = reinterpret_cast<const char*>(mEntries + size_t{middle} * kPsFsEntrySize);
        const int order = std::strcmp(key, entryName);
        if (order == 0) return static_cast<int32_t>(middle);
        if (order < 0) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return kPackNotFound;
}

// Gives the first entry whose hash is not below the wanted one, or mEntryCount if there is none,
// so callers must check the bound before reading the entry. The table has to be sorted by
// ascending hash.
uint32_t CPackTables::lowerBoundFullFs(uint64_t hash) const {
    uint32_t low = 0;
    uint32_t high = mEntryCount;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (ReadU64(mEntries + size_t{middle} * kFullFsEntrySize) < hash) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

// Equal hashes are told apart by the full name; of equal names the last wins.
int32_t CPackTables::scanFullFs(uint32_t first, uint64_t hash, const char* name) const {
    // Runs to the end of the equal-hash run without stopping at a match, which is how the last of
    // several equal names wins.
    int32_t match = kPackNotFound;
    for (uint32_t i = first; i < mEntryCount && ReadU64(mEntries + size_t{i} * kFullFsEntrySize) == hash; ++i) {
        if (EqualsLowered(entryName(i), name)) match = static_cast<int32_t>(i);
    }
    return match;
}

// Every key an entry answers to is entered with the search's answer for it;
// a key the search cannot find (an unsorted table) is left out, so it is not
// found here either. Any other query matches no entry, and the search finds
// nothing for it too.
void CPackTables::buildIndex() {
    // At least twice as many slots as entries, as a power of two so that a mask can wrap the
    // probe: 5 entries get 16 slots. The slots left empty are what ends a probe for an unknown
    // name.
    uint32_t slotCount = 2;
    while (slotCount < mEntryCount * 2ull && slotCount < (1u << 31)) slotCount *= 2;
    mSlots = static_cast<uint32_t*>(MemCalloc(slotCount, sizeof(uint32_t)));
    if (!mSlots) return;
    mSlotMask = slotCount - 1;
    for (uint32_t i = 0; i < mEntryCount; ++i) {
        uint32_t answer;
        uint32_t slot;
        if (mFormat == kPackFormatPsFs) {
            char key[kPsFsKeyBuffer];
            MakePsFsKey(entryName(i), key);
            const int32_t found = searchPsFs(key);
            // Happens, for example, for a stored name with capitals: the key is lower-cased, but
            // the search compares it with the name as stored.
            if (found == kPackNotFound) continue;
            answer = static_cast<uint32_t>(found);
            for (slot = KeySlot(key) & mSlotMask; mSlots[slot] != 0; slot = (slot + 1) & mSlotMask) {
                // Duplicate names lead to the same answer, so the slot already holding it is
                // reused. Slots store the answer plus one because zero marks an empty slot.
                if (mSlots[slot] == answer + 1) break;
            }
        } else {
            const uint64_t hash = ReadU64(mEntries + size_t{i} * kFullFsEntrySize);
            // Entries with equal hashes share one slot, which points to the first of their run;
            // scanFullFs() walks on from there.
            answer = lowerBoundFullFs(hash);
            if (answer >= mEntryCount || ReadU64(mEntries + size_t{answer} * kFullFsEntrySize) != hash) continue;
            for (slot = HashSlot(hash) & mSlotMask; mSlots[slot] != 0; slot = (slot + 1) & mSlotMask) {
                if (mSlots[slot] == answer + 1) break;
            }
        }
        mSlots[slot] = answer + 1;
    }
}

int32_t CPackTables::findIndexed(const char* name) const {
    if (mFormat == kPackFormatPsFs) {
        char key[kPsFsKeyBuffer];
        MakePsFsKey(name, key);
        for (uint32_t slot = KeySlot(key) & mSlotMask; mSlots[slot] != 0; slot = (slot + 1) & mSlotMask) {
            const uint32_t index = mSlots[slot] - 1;
            // Different keys can land in neighbouring slots, so the full key decides whether this
            // is the entry or the probe goes on.
            if (std::strcmp(key, entryName(index)) == 0) return static_cast<int32_t>(index);
        }
        return kPackNotFound;
    }
    const uint64_t hash = PackNameHash(name);
    for (uint32_t slot = HashSlot(hash) & mSlotMask; mSlots[slot] != 0; slot = (slot + 1) & mSlotMask) {
        const uint32_t first = mSlots[slot] - 1;
        // The scan covers the whole run of this hash, so its answer is final even when it is
        // kPackNotFound.
        if (ReadU64(mEntries + size_t{first} * kFullFsEntrySize) == hash) return scanFullFs(first, hash, name);
    }
    return kPackNotFound;
}

const char* CPackTables::entryName(uint32_t index) const {
    if (index >= mEntryCount) return nullptr;
    if (mFormat == kPackFormatPsFs) return reinterpret_cast<const char*>(mEntries + size_t{index} * kPsFsEntrySize);
    return reinterpret_cast<const char*>(mNames + ReadU64(mEntries + size_t{index} * kFullFsEntrySize + 8));
}

// Leaves *out untouched when the index is out of range. The name is not copied; it points into the
// loaded tables.
bool CPackTables::entry(uint32_t index, stcPackEntry* out) const {
    if (index >= mEntryCount) return false;
    out->name = entryName(index);
    if (mFormat == kPackFormatPsFs) {
        const uint8_t* e = mEntries + size_t{index} * kPsFsEntrySize;
        out->unpackedSize = ReadU64(e + 40);
        out->storedSize = ReadU32(e + 48);
        out->dataOffset = ReadU64(e + 56);
    } else {
        const uint8_t* e = mEntries + size_t{index} * kFullFsEntrySize;
        out->unpackedSize = ReadU64(e + 16);
        out->storedSize = ReadU32(e + 24);
        out->dataOffset = ReadU64(e + 32);
    }
    return true;
}

// ---------------------------------------------------------------------------
// CPackImage

CPackImage::~CPackImage() { close(); }

// Opens the same file handleCount times, loads the tables through the first handle and sets up the
// pool last. Any failure goes through close(), which copes with a half-built state.
bool CPackImage::open(const char* path, int32_t handleCount) {
    close();
    if (handleCount < 1 || path == nullptr || path[0] == '\0') return false;
    mHandles = static_cast<platform::os::File**>(MemCalloc(size_t(handleCount), sizeof(platform::os::File*)));
    mFreeStack = static_cast<int32_t*>(MemCalloc(size_t(handleCount), sizeof(int32_t)));
    if (!mHandles || !mFreeStack) {
        close();
        return false;
    }
    // Set before the first file is opened, so that close() reaches the handles opened so far if a
    // later one fails; the zeroed array marks the others.
    mHandleCount = handleCount;
    for (int32_t i = 0; i < handleCount; ++i) {
        mHandles[i] = platform::os::OpenFile(path, platform::os::FileAccess::kRead,
                                             platform::os::FileDisposition::kOpenExisting);
        // Runs after every open, so mounting with 4 handles asks for 1600 microseconds of sleep in
        // total.
        SleepMicroseconds(kMountPauseMicroseconds);
        if (!mHandles[i]) {
            close();
            return false;
        }
    }

    uint64_t imageSize = 0;
    if (!platform::os::GetFileSize(mHandles[0], &imageSize) || !mTables.load(ReadFromFile, mHandles[0], imageSize)) {
        close();
        return false;
    }

    mMutex.create();
    mSemaphore.create(handleCount, handleCount);
    mSyncCreated = true;
    if (mMutex.unusable || mSemaphore.unusable) {
        // Without them the pool could lend one handle twice.
        close();
        return false;
    }
    // The free slots form a stack: with 3 handles, slot 2 is lent first, and later the slot
    // returned most recently goes out again first.
    for (int32_t i = 0; i < handleCount; ++i) mFreeStack[i] = i;
    mFreeTop = handleCount;
    return true;
}

// Closes lent handles along with free ones and removes the semaphore borrowers wait on, so all
// borrowing must have ended before this is called.
void CPackImage::close() {
    if (mSyncCreated) {
        mMutex.close();
        mSemaphore.close();
        mSyncCreated = false;
    }
    for (int32_t i = 0; mHandles && i < mHandleCount; ++i) {
        if (mHandles[i]) platform::os::CloseFile(mHandles[i]);
    }
    MemFree(mHandles);
    MemFree(mFreeStack);
    mHandles = nullptr;
    mFreeStack = nullptr;
    mHandleCount = 0;
    mFreeTop = 0;
}

// Blocks while every handle is lent out. The caller must give the slot number back through
// returnHandle().
platform::os::File* CPackImage::borrowHandle(int32_t* slot) {
    // Waits before taking the mutex. The other way round, a waiting borrower would hold the lock
    // that returnHandle() needs, and no handle could come back. Each count taken here stands for
    // one slot on the stack, so the decrement below stays at zero or above.
    mSemaphore.wait();
    Zant::Core::CScopedLock lock(mMutex);
    *slot = mFreeStack[--mFreeTop];
    return mHandles[*slot];
}

void CPackImage::returnHandle(int32_t slot) {
    if (slot < 0 || slot >= mHandleCount) return;
    {
        Zant::Core::CScopedLock lock(mMutex);
        // A handle given back twice would let the semaphore run past N.
        if (mFreeTop >= mHandleCount) return;
        mFreeStack[mFreeTop++] = slot;
    }
    // Posted after the slot is on the stack, so a woken borrower finds it there, and after the
    // lock is released, so it need not wait for this thread.
    mSemaphore.post();
}

// Takes neither the semaphore nor the mutex, so the handle returned may be lent to a borrower at
// the same time.
platform::os::File* CPackImage::pooledHandle(int32_t index) const {
    return (index >= 0 && index < mHandleCount) ? mHandles[index] : nullptr;
}

// ---------------------------------------------------------------------------
// CPackImageList

CPackImageList::CPackImageList() { mMountMutex.create(); }

CPackImageList::~CPackImageList() {
    const int32_t count = imageCount();
    for (int32_t i = 0; i < count; ++i) {
        delete mImages[i];
        MemFree(mNames[i]);
    }
    mMountMutex.close();
}

// Images are only ever appended, and stay until the list is destroyed, so references and image
// pointers remain valid while it lives. Without threading the requested handle count is ignored in
// favour of kDefaultHandleCount.
bool CPackImageList::mount(const char* name, int32_t packDevice, int32_t handleCount, bool threaded) {
    if (name == nullptr) return false;
    if (!threaded) handleCount = kDefaultHandleCount;
    if (handleCount < 1) return false;

    Zant::Core::CScopedLock lock(mMountMutex);
    const int32_t count = imageCount();
    if (count >= kMaxImages) return false;
    char* nameCopy = CopyText(name);
    CPackImage* image = new (std::nothrow) CPackImage;
    if (!nameCopy || !image || !image->open(buildPath(packDevice, name), handleCount)) {
        delete image;
        MemFree(nameCopy);
        return false;
    }
    mImages[count] = image;
    mNames[count] = nameCopy;
    // Published last with release order: a reader that loads the new count with acquire order also
    // sees the image and name stored above, without taking the mount mutex.
    mCount.store(count + 1, std::memory_order_release);
    return true;
}

const CPackImage* CPackImageList::image(int32_t index) const {
    return (index >= 0 && index < imageCount()) ? mImages[index] : nullptr;
}

CPackImage* CPackImageList::image(int32_t index) {
    return (index >= 0 && index < imageCount()) ? mImages[index] : nullptr;
}

const char* CPackImageList::imageName(int32_t index) const {
    return (index >= 0 && index < imageCount()) ? mNames[index] : nullptr;
}

const CPackImage* CPackImageList::imageNamed(const char* name) const {
    if (name == nullptr) return nullptr;
    const int32_t count = imageCount();
    for (int32_t i = 0; i < count; ++i) {
        if (std::strcmp(mNames[i], name) == 0) return mImages[i];
    }
    return nullptr;
}

// Images are asked in mount order and the first hit wins, so an entry in an earlier image hides
// one of the same name in a later image.
int32_t CPackImageList::lookup(const char* name, int32_t device, int32_t packDevice) const {
    if (name == nullptr || device != packDevice) return kPackNotFound;
    const int32_t count = imageCount();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = mImages[i]->tables().find(name);
        if (index != kPackNotFound) return MakePackRef(i, index);
    }
    return kPackNotFound;
}

bool CPackImageList::entry(int32_t ref, stcPackEntry* out) const {
    const CPackImage* owner = ref < 0 ? nullptr : image(PackRefImage(ref));
    return owner != nullptr && owner->tables().entry(static_cast<uint32_t>(PackRefEntry(ref)), out);
}

// Zero stands for failure. An entry with data cannot have that offset, since the loaders refuse
// data that overlaps the header.
uint64_t CPackImageList::dataOffset(int32_t ref) const {
    stcPackEntry found{};
    return entry(ref, &found) ? found.dataOffset : 0;
}

// A reference that names no image gives null and slot -1, which returnHandle() ignores, so the
// pair can be called without a check in between.
platform::os::File* CPackImageList::borrowHandle(int32_t ref, int32_t* slot) {
    CPackImage* owner = ref < 0 ? nullptr : image(PackRefImage(ref));
    *slot = -1;
    return owner ? owner->borrowHandle(slot) : nullptr;
}

void CPackImageList::returnHandle(int32_t ref, int32_t slot) {
    if (CPackImage* owner = ref < 0 ? nullptr : image(PackRefImage(ref))) owner->returnHandle(slot);
}

platform::os::File* CPackImageList::pooledHandle(int32_t ref, int32_t index) const {
    const CPackImage* owner = ref < 0 ? nullptr : image(PackRefImage(ref));
    return owner ? owner->pooledHandle(index) : nullptr;
}

uint32_t CPackImageList::entryCount(const char* imageName) const {
    const CPackImage* found = imageNamed(imageName);
    return found ? found->tables().entryCount() : 0;
}

uint32_t CPackImageList::totalEntryCount() const {
    uint32_t total = 0;
    const int32_t count = imageCount();
    for (int32_t i = 0; i < count; ++i) total += mImages[i]->tables().entryCount();
    return total;
}

// Numbers the entries of all images in one sequence, in mount order. With images of 3 and 5
// entries, index 4 skips the first image and becomes entry 1 of the second.
const char* CPackImageList::entryName(uint32_t globalIndex) const {
    const int32_t count = imageCount();
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t entries = mImages[i]->tables().entryCount();
        if (globalIndex < entries) return mImages[i]->tables().entryName(globalIndex);
        globalIndex -= entries;
    }
    return nullptr;
}

const char* CPackImageList::entryName(const char* imageName, uint32_t index) const {
    const CPackImage* found = imageNamed(imageName);
    return found ? found->tables().entryName(index) : nullptr;
}

// ---------------------------------------------------------------------------

bool IsNamePresent(const CPackImageList& packs, int32_t packDevice, const char* name, int32_t device,
                   bool checkFiles) {
    // The packs are searched first, so the device is asked for the file only when no image has the
    // name and checkFiles is set.
    if (packs.lookup(name, device, packDevice) != kPackNotFound) return true;
    return checkFiles && DeviceFileExists(name, device);
}

uint32_t NamedFileSize(const CPackImageList& packs, int32_t packDevice, const char* name, int32_t device) {
    stcPackEntry found{};
    // For a packed entry this is the size of its data as it lies in the image, not the unpacked
    // size.
    if (packs.entry(packs.lookup(name, device, packDevice), &found)) return found.storedSize;
    return DeviceFileSize(name, device);
}

}  // namespace Zant::File
