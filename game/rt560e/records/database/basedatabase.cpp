/*
 * Binds tables held in memory to an index of 32-bit keys and serves the game's texts by id from
 * such a table. The base class reads the count, places the rows behind the header and reserves the
 * index; clsStringList then fills the keys from its entries, and lookups run a binary search over
 * them. Texts are returned as pointers into the bound buffer, not as copies. The free functions at
 * the end work on the shared list g_GameText, apart from gFindGameTextFault, which examines a
 * buffer without binding it.
 */
#include "game/rt560e/records/database/basedatabase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/byte_order.h"
#include "core/memory/engine_allocator.h"
#include "game/wrap/tisk/common/tov_memory.h"

using Zant::Core::ReadU32;

clsStringList g_GameText;

namespace {

const char kEmptyText[] = "";

}  // namespace

void clsBaseDataBase::mFreeIndex() {
    tovMemFree(mKeys);
    // mFindIndex takes a null index as nothing to search, and a second call cannot hand the same
    // block to tovMemFree again.
    mKeys = nullptr;
}

void clsBaseDataBase::mBind(const uint8_t* buffer, uint64_t size) {
    if (buffer == nullptr || size < kBaseDataBaseHeadSize) {
        mRows = buffer;
        mCount = 0;
        return;
    }
    mRows = buffer + kBaseDataBaseHeadSize;
    // A 16-bit count: the key index takes at most 256 KiB, whatever the file says.
    mCount = Zant::Core::ReadU16(buffer);
    if (mCount != 0) mAllocIndex();
}

// Only reserves room for mCount keys, replacing any earlier index. The caller has to write the
// keys in ascending order before the first search.
int32_t clsBaseDataBase::mAllocIndex() {
    if (mCount == 0) return -1;
    mFreeIndex();
    mKeys = static_cast<uint32_t*>(tovMemAlloc(uint64_t(mCount) * sizeof(uint32_t), 16, __FILE__, __LINE__));
    if (mKeys == nullptr) {
        // Without an index nothing can be searched: the table acts empty.
        mCount = 0;
        return -1;
    }
    return 1;
}

int32_t clsBaseDataBase::mSetCount(uint16_t count) {
    mCount = count;
    return mAllocIndex();
}

// Binary search over ascending unsigned keys. For 30 in 10, 20, 30, 40 the middle is first 1 (20),
// then 2, which is returned. Among equal keys the result is whichever one a middle hits, not
// necessarily the first.
int32_t clsBaseDataBase::mFindIndex(uint32_t key) const {
    if (mKeys == nullptr) return -1;
    int32_t low = 0;
    int32_t high = int32_t(mCount) - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        if (mKeys[middle] == key) return middle;
        if (mKeys[middle] >= key) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return -1;
}

void clsStringList::mBind(const uint8_t* buffer, uint64_t size) {
    if (buffer == nullptr) {
        mRelease();
        return;
    }
    const uint64_t count = size >= kBaseDataBaseHeadSize ? Zant::Core::ReadU16(buffer) : 0;
    mFile = buffer;
    mFileSize = size;
    // Checked before binding because the key loop below reads each announced entry without a
    // bounds test of its own.
    if (size < kBaseDataBaseHeadSize || kBaseDataBaseHeadSize + count * kGameTextEntrySize > size) {
        std::fprintf(stderr,
                     "game text: the file of %llu bytes cannot hold the %llu entries it announces; "
                     "it is taken as a file without entries\n",
                     static_cast<unsigned long long>(size), static_cast<unsigned long long>(count));
        // This path skips the base mBind, so the index of an earlier file is dropped here.
        // mEntries stays non-null, which makes mGetEntry answer with an empty text instead of
        // null.
        mFreeIndex();
        mCount = 0;
        mRows = size >= kBaseDataBaseHeadSize ? buffer + kBaseDataBaseHeadSize : buffer;
        mEntries = mRows;
        return;
    }
    clsBaseDataBase::mBind(buffer, size);
    if (mCount == 0) {
        // The base keeps an earlier index for a count of 0; ids of the new
        // file must not find entries of the old one.
        mFreeIndex();
    }
    mEntries = mRows;
    // Ids are taken in file order without sorting, so the file itself must list them ascending. If
    // the index allocation failed, mCount is 0 and nothing is written through the null mKeys.
    for (uint32_t i = 0; i < mCount; ++i) mKeys[i] = ReadU32(mEntries + i * kGameTextEntrySize);
}

// Asks the base search directly, since this class's own mFindIndex turns a miss into index 0.
bool clsStringList::mHas(uint32_t id) const { return mEntries != nullptr && clsBaseDataBase::mFindIndex(id) >= 0; }

int32_t clsStringList::mFindIndex(uint32_t id) const {
    const int32_t index = clsBaseDataBase::mFindIndex(id);
    return index < 0 ? 0 : index;
}

const char* clsStringList::mGetEntry(uint32_t id) const {
    if (mEntries == nullptr) return nullptr;
    if (mCount == 0) return kEmptyText;
    const uint8_t* entry = mEntries + uint64_t(mFindIndex(id)) * kGameTextEntrySize;
    // The entry's text offset is signed and counts from the end of the header, hence the check for
    // a negative position.
    const int64_t position = int64_t(kBaseDataBaseHeadSize) + int32_t(ReadU32(entry + 8));
    if (position < 0 || uint64_t(position) >= mFileSize) return kEmptyText;
    const uint8_t* text = mFile + position;
    // A terminator must exist before the end of the buffer, so callers can read the result as a C
    // string.
    if (std::memchr(text, 0, mFileSize - uint64_t(position)) == nullptr) return kEmptyText;
    return reinterpret_cast<const char*>(text);
}

uint32_t clsStringList::mGetAttribute(uint32_t id) const {
    if (mEntries == nullptr || mCount == 0) return 0;
    return ReadU32(mEntries + uint64_t(mFindIndex(id)) * kGameTextEntrySize + 4);
}

// The buffer itself is not freed here; only the index belongs to the list.
void clsStringList::mRelease() {
    mFreeIndex();
    mCount = 0;
    mRows = nullptr;
    mEntries = nullptr;
    mFile = nullptr;
    mFileSize = 0;
}

void gLoadGameText(const uint8_t* buffer, uint64_t size) { g_GameText.mBind(buffer, size); }

// Returns null when no fault is found. Stricter than mBind, which checks neither the order of the
// ids nor the texts.
const char* gFindGameTextFault(const uint8_t* buffer, uint64_t size) {
    if (buffer == nullptr || size < kBaseDataBaseHeadSize) return "it is shorter than its header";
    const uint64_t count = Zant::Core::ReadU16(buffer);
    if (kBaseDataBaseHeadSize + count * kGameTextEntrySize > size) return "it cannot hold the entries it announces";
    if (count == 0) return nullptr;
    // Each text ends at its terminator before the file's end when the last
    // byte is one.
    if (buffer[size - 1] != 0) return "its last text is cut off";
    uint32_t previous = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* entry = buffer + kBaseDataBaseHeadSize + i * kGameTextEntrySize;
        const uint32_t id = ReadU32(entry);
        const int64_t position = int64_t(kBaseDataBaseHeadSize) + int32_t(ReadU32(entry + 8));
        // A text must start behind the entry table, while mGetEntry only requires a position
        // inside the file.
        if (position < int64_t(kBaseDataBaseHeadSize + count * kGameTextEntrySize) || uint64_t(position) >= size) {
            return "a text lies outside the file";
        }
        // Equal neighbours pass: ids 3, 7, 7 are accepted, 3, 7, 5 are refused at the third entry.
        if (i > 0 && id < previous) return "its entries are not in the order of their ids";
        previous = id;
    }
    return nullptr;
}

namespace {

// Under ZANT_TRACE_TEXTS each id asked for that the loaded texts lack is
// named once on the error stream, so that a maintainer sees which texts a
// screen draws without having them (the list answers the first entry's text
// for them).
void TraceMissingText(uint32_t id) {
    // The environment is read once, at the first call; later changes to it have no effect.
    static const bool trace = std::getenv("ZANT_TRACE_TEXTS") != nullptr;
    if (!trace || !g_GameText.mIsLoaded() || g_GameText.mHas(id)) return;
    static Zant::Core::CEngineVector<uint32_t> named;
    // The list stays sorted because a new id is inserted at the very place this search returns.
    const auto at = std::lower_bound(named.begin(), named.end(), id);
    if (at != named.end() && *at == id) return;
    named.insert(at, id);
    std::fprintf(stderr, "text: missing %u\n", id);
    std::fflush(stderr);
}

}  // namespace

const char* gGetText(uint32_t id) {
    TraceMissingText(id);
    return g_GameText.mGetEntry(id);
}

const char* gGetTextOrEmpty(uint32_t id) {
    // Null comes back only while no text file is bound.
    const char* text = gGetText(id);
    return text != nullptr ? text : "";
}

uint32_t gGetTextAttribute(uint32_t id) { return g_GameText.mGetAttribute(id); }
