/*
 * Parses an archive image into a sorted entry table with a parallel key array, and answers lookups
 * from them. Lookups by name or key first find a sorted index, and the index calls then reach the
 * entry's bytes, which stay in the image and are not copied by the parse. The entry pointer
 * doubles as the sign that parsing is done: readers load it first and treat null as an empty
 * archive. The slot class at the end holds references to several archives and searches them by
 * name.
 */
#include "file/dsarc.h"

#include <cstring>
#include <new>
#include <utility>

#include "core/byte_order.h"
#include "core/memory/heap.h"

namespace Zant::File {
namespace {

using Zant::Core::ReadU32;
using Zant::Core::ReadU64;

constexpr char kMagicPlain[8] = {'D', 'S', 'A', 'R', 'C', ' ', 'F', 'L'};
constexpr char kMagicKeyed[8] = {'D', 'S', 'A', 'R', 'C', 'I', 'D', 'X'};
constexpr size_t kQueryCapacity = 128;
constexpr size_t kNameWords = 14;



// The archive's name order: fourteen little-endian u64 words, then one u32.
int CompareNames(const char* a, const char* b) {
    const auto* pa = reinterpret_cast<const uint8_t*>(a);
    const auto* pb = reinterpret_cast<const uint8_t*>(b);
    for (size_t w = 0; w < kNameWords; ++w) {
        // Little-endian words make the last of eight characters weigh most, so this is not
        // alphabetical order: "ab" reads as 0x6261 and "ba" as 0x6162, which puts "ba" first. A
        // sort or search using strcmp would miss entries.
        const uint64_t x = ReadU64(pa + w * 8);
        const uint64_t y = ReadU64(pb + w * 8);
        if (x != y) return x < y ? -1 : 1;
    }
    const uint32_t x = ReadU32(pa + kNameWords * 8);
    const uint32_t y = ReadU32(pb + kNameWords * 8);
    if (x != y) return x < y ? -1 : 1;
    return 0;
}

// A name may fill all 116 bytes without a terminating zero: names are always
// compared over the whole field. Only data outside the image are refused.
bool EntryIsSound(const stcDsarcEntry& entry, uint32_t imageSize) {
    // Subtracting after the first test avoids the overflow that offset + size could have. In an
    // image of 100 bytes, offset 90 allows size 10 but not 11.
    return entry.offset <= imageSize && entry.size <= imageSize - entry.offset;
}

// Exchange sort: every later entry that compares lower than position j is
// swapped into it, keys moving along. Its order of equal names is part of
// the format, so no other sort is used.
void SortEntries(stcDsarcEntry* entries, uint16_t* keys, uint32_t count) {
    for (uint32_t j = 0; j + 1 < count; ++j) {
        for (uint32_t k = j + 1; k < count; ++k) {
            // Strictly lower, so equal names are not swapped with each other, yet they can still
            // change order: b1, b2, a becomes a, b2, b1 when a is swapped with b1.
            if (CompareNames(entries[k].name, entries[j].name) < 0) {
                std::swap(entries[j], entries[k]);
                std::swap(keys[j], keys[k]);
            }
        }
    }
}

}  // namespace

Zant::Core::intrusive_ptr<CDsarcArchive> CDsarcArchive::fromMemory(const void* image, uint32_t size) {
    CDsarcArchive* archive = new (std::nothrow) CDsarcArchive;
    if (!archive) return {};
    archive->mImage = static_cast<uint8_t*>(const_cast<void*>(image));
    // A null image gives an empty archive, not a null result; only a failed allocation returns
    // null.
    archive->mImageSize = image ? size : 0;
    archive->parse();
    return archive;
}

void CDsarcArchive::freeTables() {
    MemFree(mEntries.exchange(nullptr, std::memory_order_acq_rel));
    MemFree(mKeys);
    mKeys = nullptr;
    mCount = 0;
}


void CDsarcArchive::parse() {
    freeTables();
    if (mImage == nullptr || mImageSize < kDsarcHeaderSize) return;
    const bool keyed = std::memcmp(mImage, kMagicKeyed, 8) == 0;
    if (!keyed && std::memcmp(mImage, kMagicPlain, 8) != 0) return;
    const uint32_t count = ReadU32(mImage + 8);
    if (count == 0) return;

    uint64_t entriesOffset = kDsarcHeaderSize;
    // An odd number of keys is padded by two bytes, keeping the entries on a multiple of four: 3
    // keys give 16 + 6 + 2 = 24, and 4 keys give 16 + 8 = 24.
    if (keyed) entriesOffset += uint64_t{count} * 2 + (count % 2 == 1 ? 2 : 0);
    // Computed in 64 bits, since a claimed count of 33554432 times 128 is 2^32 and would wrap to 0
    // in 32.
    const uint64_t tableSize = uint64_t{count} * kDsarcEntrySize;
    if (entriesOffset > mImageSize || tableSize > mImageSize - entriesOffset) return;

    auto* entries = static_cast<stcDsarcEntry*>(MemAlloc(static_cast<size_t>(tableSize)));
    auto* keys = static_cast<uint16_t*>(MemAlloc(size_t{count} * sizeof(uint16_t)));
    bool sound = entries != nullptr && keys != nullptr;
    for (uint32_t i = 0; sound && i < count; ++i) {
        std::memcpy(&entries[i], mImage + entriesOffset + uint64_t{i} * kDsarcEntrySize, kDsarcEntrySize);
        sound = EntryIsSound(entries[i], mImageSize);
        const uint8_t* keyBytes = mImage + kDsarcHeaderSize + size_t{i} * 2;
        keys[i] = keyed ? static_cast<uint16_t>(keyBytes[0] | keyBytes[1] << 8) : static_cast<uint16_t>(i);
    }
    if (!sound) {
        MemFree(entries);
        MemFree(keys);
        return;
    }
    SortEntries(entries, keys, count);
    mKeys = keys;
    mCount = count;
    // The release store pairs with the acquire load in table(): a reader that sees the entries
    // also sees the keys and count written above.
    mEntries.store(entries, std::memory_order_release);
}

int32_t CDsarcArchive::entryCount() const { return table() ? static_cast<int32_t>(mCount) : 0; }

const stcDsarcEntry* CDsarcArchive::entry(int32_t index) const {
    const stcDsarcEntry* entries = table();
    if (!entries || index < 0 || static_cast<uint32_t>(index) >= mCount) return nullptr;
    return &entries[index];
}

const void* CDsarcArchive::entryData(int32_t index) const {
    const stcDsarcEntry* found = entry(index);
    return found ? mImage + found->offset : nullptr;
}

uint32_t CDsarcArchive::sizeAt(int32_t index) const {
    const stcDsarcEntry* found = entry(index);
    return found ? found->size : 0;
}

// Keys span 0 to 65535, so -1 cannot be mistaken for one.
int32_t CDsarcArchive::keyAt(int32_t index) const { return entry(index) ? mKeys[index] : -1; }

bool CDsarcArchive::readAt(int32_t index, uint32_t offset, uint32_t size, void* destination) const {
    const stcDsarcEntry* found = entry(index);
    if (!found || offset > found->size || size > found->size - offset) return false;
    if (size != 0) std::memcpy(destination, mImage + found->offset + offset, size);
    return true;
}

int32_t CDsarcArchive::find(const char* name) const {
    const stcDsarcEntry* entries = table();
    if (!entries || name == nullptr) return -1;
    // Zero-filled because the comparison covers the whole 116-byte field, padding included.
    char query[kQueryCapacity] = {};
    for (size_t i = 0; i + 1 < kQueryCapacity && name[i] != '\0'; ++i) {
        const char c = name[i];
        query[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    uint32_t low = 0;
    uint32_t high = mCount;
    while (low < high) {
        // Takes the lower middle: 0 to 4 probes 1, 0 to 5 probes 2. Among equal names the probe
        // order decides which index is returned, so changing this formula can change the entry
        // found.
        const uint32_t middle = (low + high - 1) / 2;
        const int order = CompareNames(query, entries[middle].name);
        if (order == 0) return static_cast<int32_t>(middle);
        if (order < 0) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return -1;
}

int32_t CDsarcArchive::indexOfKey(uint16_t key) const {
    if (!table()) return -1;
    // A linear scan, because the keys follow the name order and are not sorted themselves.
    for (uint32_t i = 0; i < mCount; ++i) {
        if (mKeys[i] == key) return static_cast<int32_t>(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------

void CDsarcArchiveSlots::set(CDsarcArchive* archive, int32_t slot) {
    if (slot >= 0 && slot < kDsarcArchiveSlots) mSlots[slot] = archive;
}

void CDsarcArchiveSlots::clear(int32_t slot) {
    if (slot >= 0 && slot < kDsarcArchiveSlots) mSlots[slot].reset();
}

bool CDsarcArchiveSlots::find(const char* name, int32_t slot, Zant::Core::intrusive_ptr<CDsarcArchive>* archive,
                              int32_t* index) const {
    const int32_t first = slot == -1 ? 0 : slot;
    const int32_t last = slot == -1 ? kDsarcArchiveSlots - 1 : slot;
    // Slot 16 fails the upper test and -2 the lower one, so only -1 and real slots reach the loop.
    if (first < 0 || last >= kDsarcArchiveSlots) return false;
    for (int32_t i = first; i <= last; ++i) {
        const int32_t found = mSlots[i] ? mSlots[i]->find(name) : -1;
        if (found >= 0) {
            *archive = mSlots[i];
            *index = found;
            // The caller now holds its own reference, so the archive outlives a later change of
            // the slot. On false both outputs are left as they were.
            return true;
        }
    }
    return false;
}

}  // namespace Zant::File
