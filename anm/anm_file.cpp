/*
 * Loads animation files into table slots and answers lookups of their entries by id. A file is a
 * header followed by part 1, with the records and info rows, and part 2, with pixels and palettes.
 * Each loader, immediate or stepped by mUpdateLoad, ends in mFinishLoad, which checks both parts,
 * binds one entry per record, makes the textures, frees part 2 and sorts the entries by id.
 * Entries keep pointers into part 1, so it has to live as long as they do. Failures after a load
 * has begun end in mFail, which leaves the table empty.
 */
#include "anm/anm_file.h"

#include <cstdio>
#include <cstring>

#include "anm/anm_play.h"
#include "anm/anm_texture.h"
#include "core/assert.h"
#include "core/byte_order.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/utility/tov_utility_lzs.h"
#include "gra/gra_tex_format.h"

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

// The lookups at the end of the file search these slots in index order, and mUnload works out a
// table's slot number from its address in this array.
clsAnimeFileTable g_AnimeFileTables[kAnmFileTableCount];

namespace {

constexpr const char* kTag = "tovanm";

// The cast keeps the bits and only changes the sign: 0xFFFF reads as -1, which lets CheckParts
// refuse negative counts.
int16_t ReadS16(const uint8_t* p) { return static_cast<int16_t>(ReadU16(p)); }
int32_t ReadS32(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }

uint8_t* Alloc(size_t size, size_t alignment) {
    // A size of zero still takes one byte, so an empty part gives a real pointer and the loaders
    // can treat null as a failed allocation and nothing else.
    void* block = tovMemAlloc(size == 0 ? 1 : size, alignment, kTag, __LINE__);
    if (block != nullptr) std::memset(block, 0, size == 0 ? 1 : size);
    return static_cast<uint8_t*>(block);
}

// Takes the pointer by reference so that the owner's copy is null afterwards and a later mFail or
// mUnload does not free the block again.
void Free(uint8_t*& block) {
    tovMemFree(block);
    block = nullptr;
}

stcAnmFileHeader ParseHeader(const uint8_t* bytes) {
    return {ReadU32(bytes), ReadU32(bytes + 4), ReadU32(bytes + 8), ReadU32(bytes + 12)};
}

// The records area of part 1: from byte 16 to the image-info table.
bool RecordsEnd(const stcAnmFileHeader& header, uint64_t* end) {
    // Worked in 64 bits because the two counts together can pass 32 bits. The info rows sit at the
    // tail of part 1: if they take 96 bytes of a 400-byte part, the records end at 304. The size
    // is tested against the records offset first, so the subtraction in the second test cannot
    // wrap.
    const uint64_t infos = kAnmInfoSize * (uint64_t(header.imageInfoCount) + header.paletteInfoCount);
    if (header.part1Size < kAnmPart1RecordsOffset || infos > header.part1Size - kAnmPart1RecordsOffset) return false;
    *end = header.part1Size - infos;
    return true;
}

// Checks parts 1 and 2 whole: the record walk, each record's counts against
// the info tables, and each image's and palette's bytes against part 2.
bool CheckParts(const stcAnmFileHeader& header, const uint8_t* part1, const uint8_t* part2) {
    uint64_t recordsEnd = 0;
    if (!RecordsEnd(header, &recordsEnd)) return false;
    const uint32_t count = ReadU32(part1);
    // Bounds the count by the smallest possible record before the walk starts and before
    // mBuildEntries sizes the entry array from the same number.
    if (count > (recordsEnd - kAnmPart1RecordsOffset) / kAnmRecordHeadSize) return false;
    const uint8_t* imageInfo = part1 + recordsEnd;
    const uint8_t* paletteInfo = imageInfo + kAnmInfoSize * header.imageInfoCount;
    uint64_t images = 0;
    uint64_t palettes = 0;
    uint64_t at = kAnmPart1RecordsOffset;
    for (uint32_t i = 0; i < count; ++i) {
        // Neither subtraction here can wrap: RecordsEnd puts the end at or after the first record,
        // and a step is at most the record's size, which was checked against the bytes left.
        if (recordsEnd - at < kAnmRecordHeadSize) return false;
        const uint8_t* record = part1 + at;
        const uint32_t size = ReadU32(record);
        if (size < kAnmRecordHeadSize || size > recordsEnd - at) return false;
        const int16_t animCount = ReadS16(record + 6);
        const int16_t paletteCount = ReadS16(record + 12);
        const int16_t imageCount = ReadS16(record + 14);
        if (animCount < 0 || paletteCount < 0 || imageCount < 0) return false;
        // Image and palette rows are handed out in record order, so running totals are compared
        // with the header's counts. Records with 2, 0 and 3 images use rows 0 to 1, none, and 2 to
        // 4. mBuildEntries advances the same way and relies on this check.
        if (images + imageCount > header.imageInfoCount) return false;
        if (palettes + paletteCount > header.paletteInfoCount) return false;
        for (int32_t k = 0; k < imageCount; ++k) {
            const uint8_t* info = imageInfo + kAnmInfoSize * (images + k);
            const uint64_t pixels = uint64_t(ReadU16(info + 4)) * ReadU16(info + 6);
            // A format other than these two counts as zero bytes, so only its offset is checked.
            // The file still loads, and mCreateTextures leaves that image without a texture.
            const uint64_t bytes = info[0] == kAnmImageFormat32 ? pixels * 4 : info[0] == kAnmImageFormat8 ? pixels : 0;
            if (ReadU32(info + 12) + bytes > header.part2Size) return false;
        }
        for (int32_t k = 0; k < paletteCount; ++k) {
            const uint8_t* info = paletteInfo + kAnmInfoSize * (palettes + k);
            if (uint64_t(ReadU32(info + 12)) + kAnmPaletteBytes > header.part2Size) return false;
        }
        images += imageCount;
        palettes += paletteCount;
        // Steps by whole 4-byte words, rounding down: a size of 1003 moves on by 1000.
        // mBuildEntries must use the same step, or it would bind records at places that were not
        // checked here.
        at += (size / 4) * 4;
    }
    (void)part2;
    return true;
}

// The sum is made in 64 bits, so two large part sizes cannot wrap into a small total. Bytes after
// part 2 are accepted.
bool HeaderFits(const stcAnmFileHeader& header, uint64_t available) {
    uint64_t recordsEnd = 0;
    return RecordsEnd(header, &recordsEnd) &&
           kAnmFileHeaderSize + uint64_t(header.part1Size) + header.part2Size <= available;
}

// Blocks until the read is over, so the destination is filled when this returns true. Starting the
// read is not enough: the handle's error is looked at only after the wait, and a missing handle
// counts as failure.
bool ReadAndWait(clsFileBase* archive, const char* name, void* destination, uint32_t size, int32_t offset) {
    if (!archive->mRead(name, destination, size, offset)) return false;
    tovWaitFileIdle(archive);
    const Zant::File::CFileHandle* handle = archive->mGetHandle();
    return handle != nullptr && handle->error() >= 0;
}

}  // namespace

// ---- entries ---------------------------------------------------------------------------------

namespace {

// Common path of the table getters. It bounds the index by the count mBind worked out, then passes
// the element's address to the reader. On false the reader is not run, so the caller's output
// keeps its old contents.
template <class F>
bool Element(const stcAnmEntry& entry, int32_t table, int32_t index, F read) {
    if (index < 0 || index >= entry.counts[table] || entry.tables[table] == nullptr) return false;
    read(entry.tables[table] + int64_t(index) * kAnmTableElementSize[table]);
    return true;
}

}  // namespace

bool stcAnmEntry::mGetAnim(int32_t index, stcAnmAnimRef* out) const {
    // The table's count comes from the gap between offsets and can be larger than the number of
    // animations the record declares, so the declared number is a second limit.
    if (index >= animCount) return false;
    return Element(*this, kAnmTableAnims, index, [&](const uint8_t* p) { *out = {ReadU16(p), ReadS16(p + 2)}; });
}

bool stcAnmEntry::mGetHeader(int32_t index, stcAnmTrackHeader* out) const {
    return Element(*this, kAnmTableHeaders, index, [&](const uint8_t* p) {
        *out = {ReadU32(p), ReadS32(p + 4), ReadS16(p + 8), ReadS16(p + 10), ReadS16(p + 12), ReadS16(p + 14)};
    });
}

bool stcAnmEntry::mGetKey(int32_t index, stcAnmKey* out) const {
    return Element(*this, kAnmTableKeys, index, [&](const uint8_t* p) {
        *out = {ReadS16(p), p[2], p[3], ReadS16(p + 4), ReadS16(p + 6), ReadS16(p + 8), ReadS16(p + 10)};
    });
}

// Reads the size from the record's own table, whereas mGetImageInfo reads the info rows at the end
// of part 1.
bool stcAnmEntry::mGetImageSize(int32_t index, uint16_t* width, uint16_t* height) const {
    return Element(*this, kAnmTableImageSizes, index, [&](const uint8_t* p) {
        *width = ReadU16(p + 4);
        *height = ReadU16(p + 6);
    });
}

bool stcAnmEntry::mGetSprite(int32_t index, stcAnmSprite* out) const {
    return Element(*this, kAnmTableSprites, index, [&](const uint8_t* p) {
        *out = {ReadS16(p),      ReadS16(p + 2),  p[4],           p[5],           p[6], p[7],
                ReadS16(p + 8), ReadS16(p + 10), ReadS16(p + 12), ReadS16(p + 14), ReadS16(p + 16)};
    });
}

bool stcAnmEntry::mGetTransform(int32_t index, stcAnmTransform* out) const {
    return Element(*this, kAnmTableTransforms, index, [&](const uint8_t* p) {
        *out = {ReadS16(p), ReadS16(p + 2), ReadS32(p + 4), ReadS16(p + 8), ReadS16(p + 10), ReadS32(p + 12)};
    });
}

bool stcAnmEntry::mGetPoint(int32_t index, stcAnmPoint* out) const {
    return Element(*this, kAnmTablePoints, index, [&](const uint8_t* p) { *out = {ReadS16(p), ReadS16(p + 2)}; });
}

bool stcAnmEntry::mGetColourSet(int32_t index, stcAnmColourSet* out) const {
    return Element(*this, kAnmTableColourSets, index, [&](const uint8_t* p) {
        for (int i = 0; i < 5; ++i) out->colour[i] = ReadU32(p + 4 * i);
    });
}

// All or nothing: the whole range is checked before the first write. With 10 parameters, index 8
// and count 3 reach 11 and nothing is written. The sum is 64-bit so a large index cannot overflow.
bool stcAnmEntry::mGetParams(int32_t index, int32_t count, int32_t* out) const {
    if (index < 0 || count <= 0 || int64_t(index) + count > counts[kAnmTableParams]) return false;
    for (int32_t i = 0; i < count; ++i) {
        Element(*this, kAnmTableParams, index + i, [&](const uint8_t* p) { out[i] = ReadS32(p); });
    }
    return true;
}

bool stcAnmEntry::mGetImageInfo(int32_t index, stcAnmImageInfo* out) const {
    if (index < 0 || index >= imageCount || imageInfo == nullptr) return false;
    const uint8_t* p = imageInfo + kAnmInfoSize * index;
    *out = {p[0], ReadU16(p + 4), ReadU16(p + 6), ReadU32(p + 12)};
    return true;
}

// Null means either an index out of range or an image whose texture was not made, so callers have
// to handle it even for a valid index.
clsTovTexture* stcAnmEntry::mImageTexture(int32_t index) const {
    return index >= 0 && index < imageCount && imageTextures != nullptr ? imageTextures[index] : nullptr;
}

clsTovTexture* stcAnmEntry::mPaletteTexture(int32_t index) const {
    return index >= 0 && index < paletteCount && paletteTextures != nullptr ? paletteTextures[index] : nullptr;
}

// Points the entry into the record without copying it, so the record must outlive the entry.
// Returns the record's stored size, which mBuildEntries uses to find the next one. The texture
// pointers are cleared without being freed, so earlier textures have to be released before binding
// again.
uint32_t stcAnmEntry::mBind(const uint8_t* recordStart, size_t available) {
    record = recordStart;
    id = ReadU16(recordStart + 4);
    animCount = ReadS16(recordStart + 6);
    paletteCount = ReadS16(recordStart + 12);
    imageCount = ReadS16(recordStart + 14);
    value20 = ReadS32(recordStart + 20);
    value24 = ReadS32(recordStart + 24);
    for (int32_t t = 0; t < kAnmTableCount; ++t) offsets[t] = ReadS32(recordStart + 28 + 4 * t);
    const uint32_t size = ReadU32(recordStart);
    if (size < available) available = size;
    // A table reaches to the nearest offset above its own, or to the end of
    // the record; one that starts outside the record holds nothing.
    for (int32_t t = 0; t < kAnmTableCount; ++t) {
        const int64_t start = offsets[t];
        if (start < 0 || uint64_t(start) > available) {
            tables[t] = nullptr;
            counts[t] = 0;
            continue;
        }
        // The file gives offsets but no lengths. In a 200-byte record with tables at 100 and 160,
        // the first gets 60 bytes, which makes 5 elements of 12 bytes; a leftover part of an
        // element is dropped. The comparison is strict, so two tables with the same offset both
        // get the full extent instead of one becoming empty.
        int64_t end = int64_t(available);
        for (int32_t o = 0; o < kAnmTableCount; ++o) {
            if (offsets[o] > start && offsets[o] < end) end = offsets[o];
        }
        tables[t] = recordStart + start;
        const int64_t elements = (end - start) / kAnmTableElementSize[t];
        counts[t] = elements > INT32_MAX ? INT32_MAX : int32_t(elements);
    }
    imageTextures = nullptr;
    paletteTextures = nullptr;
    imageInfo = nullptr;
    paletteInfo = nullptr;
    paletteBytes = nullptr;
    return size;
}

// Needs mBind first for the id and the counts. The two row pointers must already stand at this
// entry's first image and palette row. Part 2 has to be writable, because 32-bit pixels are
// reordered inside it.
void stcAnmEntry::mCreateTextures(const uint8_t* images, const uint8_t* palettes, uint8_t* part2, size_t part2Size) {
    char imageName[64];
    char paletteName[64];
    // Only the entry's id goes into the name, so all images of one entry share a name, and so do
    // its palettes.
    std::snprintf(imageName, sizeof imageName, "QuillomarshImageTexture_%d", int(id));
    std::snprintf(paletteName, sizeof paletteName, "QuillomarshPaletteTexture_%d", int(id));
    imageInfo = images;
    paletteInfo = palettes;
    if (imageCount > 0) {
        imageTextures = static_cast<clsTovTexture**>(
            tovMemAlloc(sizeof(clsTovTexture*) * imageCount, 16, kTag, __LINE__));
        // Cleared so that slots whose texture is not made read as null in the getters and on
        // release.
        if (imageTextures != nullptr) std::memset(imageTextures, 0, sizeof(clsTovTexture*) * imageCount);
    }
    if (paletteCount > 0) {
        paletteTextures = static_cast<clsTovTexture**>(
            tovMemAlloc(sizeof(clsTovTexture*) * paletteCount, 16, kTag, __LINE__));
        if (paletteTextures != nullptr) std::memset(paletteTextures, 0, sizeof(clsTovTexture*) * paletteCount);
        paletteBytes = Alloc(kAnmPaletteBytes * paletteCount, 16);
    }
    for (int32_t i = 0; i < imageCount && imageTextures != nullptr; ++i) {
        stcAnmImageInfo info;
        mGetImageInfo(i, &info);
        const size_t pixels = size_t(info.width) * info.height;
        uint8_t* data = part2 + info.offset;
        clsTovTexture* texture = nullptr;
        if (info.format == kAnmImageFormat32 && info.offset + pixels * 4 <= part2Size) {
            // Reverses the four bytes of each pixel in place to reach the B8G8R8A8 order: stored
            // bytes 1, 2, 3, 4 become 4, 3, 2, 1.
            for (size_t p = 0; p < pixels; ++p) {
                uint8_t* px = data + 4 * p;
                const uint8_t a = px[0], b = px[1];
                px[0] = px[3];
                px[1] = px[2];
                px[2] = b;
                px[3] = a;
            }
            texture = anmMakeTexture(data, info.width, info.height, Zant::Gra::kTexFormatB8G8R8A8, imageName);
        } else if (info.format == kAnmImageFormat8 && info.offset + pixels <= part2Size) {
            texture = anmMakeTexture(data, info.width, info.height, Zant::Gra::kTexFormatFont8, imageName);
        }
        // A missing texture is reported but does not stop the load; the slot stays null and the
        // remaining images are still made.
        if (texture == nullptr) Zant::Core::ReportAssertion("0", kTag, __LINE__);
        imageTextures[i] = texture;
    }
    for (int32_t i = 0; i < paletteCount && paletteTextures != nullptr && paletteBytes != nullptr; ++i) {
        const uint32_t offset = ReadU32(palettes + kAnmInfoSize * i + 12);
        if (uint64_t(offset) + kAnmPaletteBytes > part2Size) continue;
        uint8_t* out = paletteBytes + kAnmPaletteBytes * i;
        for (size_t c = 0; c < 256; ++c) {
            // The same byte reversal as for 32-bit images, but written to paletteBytes, which the
            // entry owns and keeps until mReleaseTextures, while part 2 is freed after the build.
            for (int b = 0; b < 4; ++b) out[4 * c + b] = part2[offset + 4 * c + 3 - b];
        }
        clsTovTexture* texture = anmMakeTexture(out, 256, 1, Zant::Gra::kTexFormatB8G8R8A8, paletteName);
        if (texture == nullptr) Zant::Core::ReportAssertion("0", kTag, __LINE__);
        paletteTextures[i] = texture;
    }
}

// The arrays are set to null at the end, so a second call finds no textures to free. The counts
// stay as bound.
void stcAnmEntry::mReleaseTextures() {
    for (int32_t i = 0; imageTextures != nullptr && i < imageCount; ++i) anmFreeTexture(imageTextures[i]);
    for (int32_t i = 0; paletteTextures != nullptr && i < paletteCount; ++i) anmFreeTexture(paletteTextures[i]);
    tovMemFree(imageTextures);
    tovMemFree(paletteTextures);
    tovMemFree(paletteBytes);
    imageTextures = nullptr;
    paletteTextures = nullptr;
    paletteBytes = nullptr;
}

// ---- the slot --------------------------------------------------------------------------------

clsAnimeFileTable::clsAnimeFileTable() = default;

clsAnimeFileTable::~clsAnimeFileTable() { mArchive.reset(); }

// Forgets the pointers without freeing them, so the loaders call mUnload first; the other order
// would lose the blocks.
void clsAnimeFileTable::mClear() {
    mPart1 = nullptr;
    mEntries = nullptr;
    mEntryCount = 0;
    mEntryCapacity = 0;
    mLoaded = 0;
    mLoadState = 0;
    mPart2 = nullptr;
}

// A missing archive or handle counts as a failure, so a load step cannot go on to use a buffer
// that no read has filled.
bool clsAnimeFileTable::mFileFailed() const {
    const Zant::File::CFileHandle* handle = mArchive ? mArchive->mGetHandle() : nullptr;
    return handle == nullptr || handle->error() < 0;
}

// Frees what is needed only during a load. Part 1 is left out because the entries point into it.
void clsAnimeFileTable::mFreeBuffers() {
    Free(mPacked);
    Free(mUnpacked);
    Free(mPart2);
    mPackedSize = 0;
    mUnpackedSize = 0;
}

// Common end of failed loads: it returns to state 0 so that a new load can start, and sets mFailed
// until one succeeds. There are no textures to release here, because the old ones went with
// mUnload and mFinishLoad can fail only before new ones are made.
void clsAnimeFileTable::mFail() {
    mFreeBuffers();
    Free(mPart1);
    tovMemFree(mEntries);
    mEntries = nullptr;
    mEntryCount = 0;
    mEntryCapacity = 0;
    mLoaded = 0;
    mImageInfo = nullptr;
    mPaletteInfo = nullptr;
    mLoadState = 0;
    mArchive.reset();
    mFailed = true;
}

// The second argument is the size of the whole file, not of the bytes passed in: the archive
// loaders hand over just the header with the full size. The values are copied to mHeader, so the
// caller may free the bytes afterwards.
bool clsAnimeFileTable::mAdoptHeader(const uint8_t* bytes, size_t available) {
    if (available < kAnmFileHeaderSize) return false;
    mHeader = ParseHeader(bytes);
    return HeaderFits(mHeader, available);
}

bool clsAnimeFileTable::mFinishLoad() {
    if (!CheckParts(mHeader, mPart1, mPart2)) return false;
    // Located from the end of part 1 backwards: the palette rows are last and the image rows lie
    // just before them. CheckParts has to pass first, since it proves that both fit.
    mPaletteInfo = mPart1 + mHeader.part1Size - kAnmInfoSize * mHeader.paletteInfoCount;
    mImageInfo = mPaletteInfo - kAnmInfoSize * mHeader.imageInfoCount;
    mLoaded = 1;
    if (!mBuildEntries()) return false;
    mFailed = false;
    return true;
}

bool clsAnimeFileTable::mBuildEntries() {
    // Must come before the entries are cleared, or the pointers to their textures would be lost.
    mReleaseTextures();
    const int32_t count = int32_t(ReadU32(mPart1));
    if (mEntries != nullptr && mEntryCapacity < count) {
        tovMemFree(mEntries);
        mEntries = nullptr;
    }
    if (mEntries == nullptr) {
        // Takes room for at least one entry, so a file with no records still gets a valid array
        // and is not mistaken for a failed allocation.
        mEntries = static_cast<stcAnmEntry*>(tovMemAlloc(sizeof(stcAnmEntry) * (count > 0 ? count : 1), 16, kTag, __LINE__));
        if (mEntries == nullptr) return false;
        mEntryCapacity = count;
    }
    std::memset(mEntries, 0, sizeof(stcAnmEntry) * (count > 0 ? count : 1));
    mEntryCount = count;
    const size_t recordsEnd = size_t(mImageInfo - mPart1);
    const uint8_t* images = mImageInfo;
    const uint8_t* palettes = mPaletteInfo;
    size_t at = kAnmPart1RecordsOffset;
    for (int32_t i = 0; i < count; ++i) {
        stcAnmEntry& entry = mEntries[i];
        // Binding comes first because it sets the counts that mCreateTextures and the two row
        // pointers below depend on.
        const uint32_t size = entry.mBind(mPart1 + at, recordsEnd - at);
        entry.mCreateTextures(images, palettes, mPart2, mHeader.part2Size);
        images += kAnmInfoSize * entry.imageCount;
        palettes += kAnmInfoSize * entry.paletteCount;
        at += (size / 4) * 4;
    }
    // The textures hold their own copies of the pixels.
    Free(mPart2);
    // Sorting waits until the loop is over because the info rows are dealt out in file order. Each
    // entry takes its pointers along when it moves.
    mSortEntries();
    return true;
}

// Selection sort by ascending id, the order mFindEntry's binary search needs. Entries with equal
// ids are all kept.
void clsAnimeFileTable::mSortEntries() {
    for (int32_t i = 0; i + 1 < mEntryCount; ++i) {
        int32_t smallest = i;
        for (int32_t j = i + 1; j < mEntryCount; ++j) {
            if (mEntries[j].id < mEntries[smallest].id) smallest = j;
        }
        if (smallest != i) {
            const stcAnmEntry swap = mEntries[i];
            mEntries[i] = mEntries[smallest];
            mEntries[smallest] = swap;
        }
    }
}

// Prepares a zeroed part 1 and entry array without loading a file. If part 1 already exists it
// returns true at once and does not compare sizes. Both blocks are taken or neither is kept.
bool clsAnimeFileTable::mReserve(size_t part1Size, int32_t count) {
    if (mPart1 != nullptr) return true;
    mPart1 = Alloc(part1Size, 16);
    mEntries = static_cast<stcAnmEntry*>(tovMemAlloc(sizeof(stcAnmEntry) * (count > 0 ? count : 1), 16, kTag, __LINE__));
    if (mPart1 == nullptr || mEntries == nullptr) {
        Free(mPart1);
        tovMemFree(mEntries);
        mEntries = nullptr;
        return false;
    }
    std::memset(mEntries, 0, sizeof(stcAnmEntry) * (count > 0 ? count : 1));
    mEntryCapacity = count;
    return true;
}

stcAnmEntry* clsAnimeFileTable::mGetEntry(int32_t index) {
    // Bounded by the capacity, not the count, so entries set aside by mReserve can be reached
    // before mEntryCount covers them.
    return mEntries != nullptr && index >= 0 && index < mEntryCapacity ? &mEntries[index] : nullptr;
}

void clsAnimeFileTable::mReleaseTextures() {
    for (int32_t i = 0; mEntries != nullptr && i < mEntryCount; ++i) mEntries[i].mReleaseTextures();
}

// Runs a pending load to its end instead of dropping it, because a read in progress still writes
// to this table's buffers. After that the order matters: play items let go, textures are released
// through the entries, and only then are part 1 and the entries freed.
void clsAnimeFileTable::mUnload() {
    while (mUpdateLoad()) tovWaitFileIdle(mArchive.get());
    // The play items still showing this table's entries let go of them
    // first.
    const bool inSlots = this >= g_AnimeFileTables && this < g_AnimeFileTables + kAnmFileTableCount;
    // A table outside the global array has no slot number and passes -1.
    g_AnmTableControl.mForgetEntries(mEntries, mEntryCapacity, inSlots ? static_cast<int32_t>(this - g_AnimeFileTables) : -1);
    mReleaseTextures();
    Free(mPart1);
    tovMemFree(mEntries);
    mEntries = nullptr;
    mEntryCapacity = 0;
    mImageInfo = nullptr;
    mPaletteInfo = nullptr;
    mArchive.reset();
}

const stcAnmEntry* clsAnimeFileTable::mFindEntry(int32_t id) const {
    // While a stepped load is under way part 1 can exist before the entries do, so both are tested
    // and the lookup finds nothing until the entries are built.
    if (mPart1 == nullptr || mEntries == nullptr) return nullptr;
    int32_t low = 0;
    int32_t high = mEntryCount - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const int32_t found = mEntries[middle].id;
        if (found < id) {
            low = middle + 1;
        } else if (found > id) {
            high = middle - 1;
        } else {
            // With repeated ids the first one the halving meets is returned: for 7, 7, 9 that is
            // the middle entry, not the first.
            return &mEntries[middle];
        }
    }
    return nullptr;
}

// ---- loads -------------------------------------------------------------------------------------

bool clsAnimeFileTable::mLoadDat(const char* path) {
    if (mLoadState != 0) return false;
    Zant::File::CFileHandlePtr handle = tovOpenFile(path);
    if (!handle) return false;
    // The old contents are dropped only after the file has opened, so a path that cannot be opened
    // leaves the table as it was.
    mUnload();
    mClear();
    Zant::File::WaitFileIdle(handle.get());
    if (!handle->readAll(Zant::File::kFileModeSync, true) || handle->error() < 0 || handle->data() == nullptr) {
        mFail();
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(handle->data());
    if (!mAdoptHeader(bytes, handle->size())) {
        mFail();
        return false;
    }
    mPart1 = Alloc(mHeader.part1Size, 16);
    mPart2 = Alloc(mHeader.part2Size, 16);
    if (mPart1 == nullptr || mPart2 == nullptr) {
        mFail();
        return false;
    }
    std::memcpy(mPart1, bytes + kAnmFileHeaderSize, mHeader.part1Size);
    std::memcpy(mPart2, bytes + kAnmFileHeaderSize + mHeader.part1Size, mHeader.part2Size);
    handle.reset();
    if (!mFinishLoad()) {
        mFail();
        return false;
    }
    return true;
}

bool clsAnimeFileTable::mLoadDatFromArchive(clsFileBase* archive, const char* name) {
    if (mLoadState != 0 || !archive || name == nullptr || !archive->mExists(name)) return false;
    mUnload();
    mClear();
    // The header is checked against the member's full size before either part is allocated or
    // read.
    const int32_t memberSize = archive->mGetSize(name);
    uint8_t head[kAnmFileHeaderSize];
    if (!ReadAndWait(archive, name, head, sizeof head, 0) || !mAdoptHeader(head, size_t(memberSize))) {
        mFail();
        return false;
    }
    mPart1 = Alloc(mHeader.part1Size, 16);
    mPart2 = Alloc(mHeader.part2Size, 16);
    if (mPart1 == nullptr || mPart2 == nullptr ||
        !ReadAndWait(archive, name, mPart1, mHeader.part1Size, int32_t(kAnmFileHeaderSize)) ||
        !ReadAndWait(archive, name, mPart2, mHeader.part2Size,
                     int32_t(kAnmFileHeaderSize + mHeader.part1Size)) ||
        !mFinishLoad()) {
        mFail();
        return false;
    }
    return true;
}

// Starts a load in steps: it issues the header read and returns, and mUpdateLoad does the rest.
// The old contents go before the name is checked, so a false result can leave the table empty.
bool clsAnimeFileTable::mStartLoadDat(clsFileBase* archive, const char* name) {
    if (mLoadState != 0) return false;
    mUnload();
    mClear();
    if (!archive || name == nullptr || !archive->mExists(name)) return false;
    mArchive = archive;
    // Kept as a copy because states 1 and 2 start further reads by name after this call has
    // returned.
    std::snprintf(mName, sizeof mName, "%s", name);
    mPackedSize = size_t(archive->mGetSize(name));
    // The header lands in the packed buffer's place: the header copy is read
    // whole before state 1 looks at it.
    mPacked = Alloc(kAnmFileHeaderSize, 16);
    if (mPacked == nullptr || !mArchive->mRead(mName, mPacked, kAnmFileHeaderSize, 0)) {
        mFail();
        return false;
    }
    mLoadState = 1;
    return true;
}

// The packed file needs a single read, so the load goes straight to state 4, where mUpdateLoad
// unpacks it once the read is over.
bool clsAnimeFileTable::mStartLoadLzs(clsFileBase* archive, const char* name) {
    if (mLoadState != 0) return false;
    mUnload();
    mClear();
    if (!archive || name == nullptr) return false;
    const int32_t size = archive->mGetSize(name);
    if (size <= 0) return false;
    mArchive = archive;
    std::snprintf(mName, sizeof mName, "%s", name);
    mPacked = Alloc(size_t(size), 128);
    mPackedSize = size_t(size);
    if (mPacked == nullptr) {
        mArchive.reset();
        return false;
    }
    if (!mArchive->mRead(mName, mPacked, uint32_t(size), 0)) {
        mFail();
        return false;
    }
    mLoadState = 4;
    return true;
}

// Unpacks and builds within one call, passing through states 5 to 7 on the way. On false the state
// and buffers are left as they stand, and each caller runs mFail to clear them. The stream starts
// after the first 4 bytes.
bool clsAnimeFileTable::mDecodePacked(const uint8_t* packed, size_t size) {
    // State 4: the unpack buffer of the size the stream's header gives.
    if (size < 4) return false;
    // Called without an output buffer to learn the unpacked size. The limit below follows from 255
    // / 3 = 85 bytes out per byte in: 12 packed bytes may claim up to 12 * 85 + 255 = 1275.
    const int32_t unpacked = tovLzsDecode(packed + 4, size - 4, nullptr, 0);
    // A token of three bytes yields at most 255: a header claiming more
    // than the stream can make is refused before its buffer is taken.
    if (unpacked < int32_t(kAnmFileHeaderSize) || uint64_t(unpacked) > uint64_t(size) * 85 + 255) return false;
    mUnpacked = Alloc(size_t(unpacked), 128);
    if (mUnpacked == nullptr) return false;
    mUnpackedSize = size_t(unpacked);
    // State 5.
    mLoadState = 5;
    // The second pass must yield exactly the size the first one gave, or the buffer is not fully
    // decoded.
    if (tovLzsDecode(packed + 4, size - 4, mUnpacked, mUnpackedSize) != unpacked) return false;
    // When the caller passed mPacked itself, the packed argument points to freed memory from here
    // on; the later steps read only mUnpacked. A buffer given to mLoadLzsImage stays with its
    // caller.
    Free(mPacked);
    // State 6: the header and the two parts.
    mLoadState = 6;
    if (!mAdoptHeader(mUnpacked, mUnpackedSize)) return false;
    mPart1 = Alloc(mHeader.part1Size, 128);
    mPart2 = Alloc(mHeader.part2Size, 16);
    if (mPart1 == nullptr || mPart2 == nullptr) return false;
    // State 7.
    mLoadState = 7;
    std::memcpy(mPart1, mUnpacked + kAnmFileHeaderSize, mHeader.part1Size);
    std::memcpy(mPart2, mUnpacked + kAnmFileHeaderSize + mHeader.part1Size, mHeader.part2Size);
    Free(mUnpacked);
    if (!mFinishLoad()) return false;
    mLoadState = 0;
    mArchive.reset();
    return true;
}

bool clsAnimeFileTable::mLoadLzs(clsFileBase* archive, const char* name) {
    if (mLoadState != 0 || !archive || name == nullptr) return false;
    const int32_t size = archive->mGetSize(name);
    if (size <= 0) return false;
    mUnload();
    mClear();
    mPacked = Alloc(size_t(size), 16);
    mPackedSize = size_t(size);
    if (mPacked == nullptr || !ReadAndWait(archive, name, mPacked, uint32_t(size), 0) ||
        !mDecodePacked(mPacked, mPackedSize)) {
        mFail();
        return false;
    }
    return true;
}

bool clsAnimeFileTable::mLoadLzsImage(const void* packed, size_t size) {
    if (mLoadState != 0 || packed == nullptr) return false;
    mUnload();
    mClear();
    if (!mDecodePacked(static_cast<const uint8_t*>(packed), size)) {
        mFail();
        return false;
    }
    return true;
}

// Moves a started load forward without blocking. True means there is more to wait for, so call
// again; false means no load is running, whether it finished, failed or never started, and mFailed
// tells a failure apart. A break out of the switch leads to mFail.
bool clsAnimeFileTable::mUpdateLoad() {
    switch (mLoadState) {
    case 0:
        return false;
    case 1:
        // Every state waits for its own read to end before checking the handle and touching the
        // buffer, because the read may still be filling it.
        if (!tovIsFileIdle(mArchive.get())) return true;
        if (mFileFailed() || !mAdoptHeader(mPacked, mPackedSize)) break;
        // The header values are already copied to mHeader, so the small header buffer can go
        // before part 1 is read.
        Free(mPacked);
        mPart1 = Alloc(mHeader.part1Size, 16);
        if (mPart1 == nullptr ||
            !mArchive->mRead(mName, mPart1, mHeader.part1Size, int32_t(kAnmFileHeaderSize)))
            break;
        mLoadState = 2;
        return true;
    case 2:
        if (!tovIsFileIdle(mArchive.get())) return true;
        if (mFileFailed()) break;
        mPart2 = Alloc(mHeader.part2Size, 128);
        if (mPart2 == nullptr || !mArchive->mRead(mName, mPart2, mHeader.part2Size,
                                                  int32_t(kAnmFileHeaderSize + mHeader.part1Size)))
            break;
        mLoadState = 3;
        [[fallthrough]];
    case 3:
        if (!tovIsFileIdle(mArchive.get())) return true;
        if (mFileFailed() || !mFinishLoad()) break;
        mLoadState = 0;
        mArchive.reset();
        return false;
    case 4:
        if (!tovIsFileIdle(mArchive.get())) return true;
        if (mFileFailed() || !mDecodePacked(mPacked, mPackedSize)) break;
        // mDecodePacked has already returned to state 0 and let go of the archive.
        return false;
    default:
        break;
    }
    mFail();
    return false;
}

// ---- lookups across the slots -------------------------------------------------------------------

const stcAnmEntry* anmFindEntry(int32_t id) {
    // If an id is in several slots, the lowest slot wins. anmFindTableIndex searches in the same
    // order, so both functions agree on the table.
    for (clsAnimeFileTable& table : g_AnimeFileTables) {
        if (const stcAnmEntry* entry = table.mFindEntry(id)) return entry;
    }
    return nullptr;
}

int32_t anmFindTableIndex(int32_t id) {
    for (int32_t i = 0; i < kAnmFileTableCount; ++i) {
        if (g_AnimeFileTables[i].mFindEntry(id) != nullptr) return i;
    }
    return -1;
}

// Applies the loaders' checks to a whole file in memory without allocating or changing anything.
// The size is tested first because ParseHeader reads the header with no check of its own, and
// HeaderFits must pass before CheckParts may read the parts.
bool anmCheckFile(const uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size < kAnmFileHeaderSize) return false;
    const stcAnmFileHeader header = ParseHeader(bytes);
    return HeaderFits(header, size) && CheckParts(header, bytes + kAnmFileHeaderSize,
                                                  bytes + kAnmFileHeaderSize + header.part1Size);
}

