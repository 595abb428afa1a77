/*
 * Keeps the models and terrain blocks of item symbols and places them on the hex map.
 * gLoadItemSymbolDataStep is called step by step: step 0 appends records, step 1 appends blocks
 * and their blob, and step 2 ends the load. gAddItemSymbol then sets up a model and stamps its
 * block into g_HexMap, so the block has to be loaded before. Remembered placements can be stamped
 * again with gReplayItemSymbols. gUpdateItemSymbols advances the shared colour fade and the
 * models, and gDrawItemSymbols hands that colour to each active model.
 */
#include "game/rt560e/field/randommap/item_symbols.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/common/tov_memory.h"

stcItemSymbolSet g_FloorModelLists[2];

namespace {

using Zant::Core::ReadU32;

// Byte offsets of the header words. The block offsets start at byte 12, the blob follows them, and
// the texture table follows the blob.
constexpr int32_t kHeaderRecordCount = 0;
constexpr int32_t kHeaderBlockCount = 4;
constexpr int32_t kHeaderBlobSize = 8;
constexpr int32_t kHeaderOffsets = 12;
constexpr size_t kVertexSize = sizeof(stcHexVertex);

int16_t ReadS16(const uint8_t* p) { return static_cast<int16_t>(Zant::Core::ReadU16(p)); }

void SymbolLog(const char* name, const char* what) {
    std::fprintf(stderr, "item symbols \"%s\": %s\n", name != nullptr ? name : "", what);
}

// Reads size bytes at offset of the entry, all inside it, and waits for the
// reader; false when the entry is missing, too short or the read fails.
bool ReadEntry(clsFileBase* reader, const char* name, void* out, uint64_t size, uint64_t offset) {
    const int32_t total = reader->mGetSize(name);
    // Because the end lies within an int32_t total, the offset also fits the signed argument of
    // mRead below.
    if (total < 0 || offset + size > static_cast<uint64_t>(total) || size > UINT32_MAX) return false;
    // An empty read succeeds without reaching the reader, so a file with no blocks or an empty
    // blob passes.
    if (size == 0) return true;
    const bool queued = reader->mRead(name, out, static_cast<uint32_t>(size), static_cast<int32_t>(offset));
    // Callers parse or free the buffer right after the return, so the read has to be finished,
    // even if it reported failure.
    tovWaitFileIdle(reader);
    return queued;
}

bool ReadWord(clsFileBase* reader, const char* name, uint64_t offset, uint32_t* value) {
    uint8_t bytes[4];
    if (!ReadEntry(reader, name, bytes, sizeof bytes, offset)) return false;
    *value = ReadU32(bytes);
    return true;
}

// Both sizes are signed 16-bit values in the block's head, so BlockFits has to reject negatives
// before they are multiplied.
int32_t BlockSizeX(const uint8_t* block) { return ReadS16(block + 8); }
int32_t BlockSizeZ(const uint8_t* block) { return ReadS16(block + 10); }

// Whether the block at `offset` of a blob of `size` bytes lies in it whole,
// sizes within the map.
bool BlockFits(const uint8_t* blob, uint64_t size, uint64_t offset) {
    // The head must fit before the sizes inside it may be read.
    if (offset + kItemSymbolBlockHead > size) return false;
    const int32_t sx = BlockSizeX(blob + offset), sz = BlockSizeZ(blob + offset);
    if (sx < 0 || sz < 0 || sx > kHexMapCells || sz > kHexMapCells) return false;
    const uint64_t cells = static_cast<uint64_t>(sx) * static_cast<uint64_t>(sz);
    // Each cell takes one vertex record, one split byte and one attribute byte: a 3 x 4 block
    // needs its head, 12 vertex records and 24 bytes. StampBlock relies on this check and makes
    // none of its own.
    return offset + kItemSymbolBlockHead + cells * (kVertexSize + 2) <= size;
}

// The texture table behind the blob: its count, entries (group below 32,
// index below 4) and images all inside the entry. The start-up makes no
// textures from it, but a file whose table is damaged is refused whole.
bool TexturesFit(clsFileBase* reader, const char* name, uint64_t at, uint64_t total) {
    uint32_t t = 0;
    if (!ReadWord(reader, name, at, &t)) {
        SymbolLog(name, "the texture count could not be read");
        return false;
    }
    const uint64_t entriesAt = at + 4;
    // The 64-bit product keeps a huge count from wrapping; 10 entries take 80 bytes behind the
    // 4-byte count.
    if (entriesAt + uint64_t{8} * t > total) {
        SymbolLog(name, "the texture entries run past the end of the file");
        return false;
    }
    uint64_t images = entriesAt + uint64_t{8} * t;
    for (uint32_t i = 0; i < t; ++i) {
        uint8_t entry[8];
        if (!ReadEntry(reader, name, entry, sizeof entry, entriesAt + uint64_t{8} * i)) {
            SymbolLog(name, "a texture entry could not be read");
            return false;
        }
        const int32_t group = ReadS16(entry + 4), index = ReadS16(entry + 6);
        if (group < 0 || group >= kItemSymbolTextureGroups || index < 0 || index >= kItemSymbolTexturesPerGroup) {
            SymbolLog(name, "a texture's group or index lies outside the set (32 x 4)");
            return false;
        }
        // The first word of an entry is its image's byte size. The running end is tested after
        // each addition, so the loop stops at the first image that does not fit.
        images += ReadU32(entry);
        if (images > total) {
            SymbolLog(name, "the texture images run past the end of the file");
            return false;
        }
    }
    return true;
}

// Step 0: the records after those already read.
int32_t ReadRecords(stcItemSymbolSet* set, clsFileBase* reader, const char* name, int32_t* count) {
    uint32_t r = 0;
    if (!ReadWord(reader, name, kHeaderRecordCount, &r)) {
        SymbolLog(name, "the record count could not be read");
        return -1;
    }
    // Records add up over several loads: a set that holds 120 of 128 takes at most 8 more.
    if (r > static_cast<uint32_t>(kItemSymbolRecordCapacity - set->mRecordCount)) {
        SymbolLog(name, "more records than the set holds (128)");
        return -1;
    }
    if (r > 0 && !ReadEntry(reader, name, set->mRecords[set->mRecordCount], uint64_t{r} * kItemSymbolRecordSize, 0)) {
        SymbolLog(name, "the records could not be read");
        return -1;
    }
    set->mRecordCount += static_cast<int32_t>(r);
    // The caller gets the count of this file alone, while the set keeps the total.
    if (count != nullptr) *count = static_cast<int32_t>(r);
    return 0;
}

// Step 1: the block offsets and the blob, appended to what the set holds.
int32_t ReadBlocks(stcItemSymbolSet* set, clsFileBase* reader, const char* name, int32_t* count, int32_t* blobSize,
                   uint8_t* offsetWords) {
    uint32_t b = 0, s = 0;
    if (!ReadWord(reader, name, kHeaderBlockCount, &b) || !ReadWord(reader, name, kHeaderBlobSize, &s)) {
        SymbolLog(name, "the block header could not be read");
        return -1;
    }
    // This limit also keeps the offsets within the fixed array they are read into below.
    if (b > static_cast<uint32_t>(kItemSymbolBlockCapacity - set->mDataCount)) {
        SymbolLog(name, "more blocks than the set holds (64)");
        return -1;
    }
    // The combined size must fit the signed mBlobSize it is added to at the end.
    if (uint64_t{s} + static_cast<uint64_t>(set->mBlobSize) > INT32_MAX) {
        SymbolLog(name, "the blob is too large");
        return -1;
    }
    uint8_t raw[4 * kItemSymbolBlockCapacity];
    if (!ReadEntry(reader, name, raw, uint64_t{4} * b, kHeaderOffsets)) {
        SymbolLog(name, "the block offsets could not be read");
        return -1;
    }
    // The blob must be inside the entry before anything is allocated.
    const uint64_t blobAt = kHeaderOffsets + uint64_t{4} * b;
    const int32_t total = reader->mGetSize(name);
    if (total < 0 || blobAt + s > static_cast<uint64_t>(total)) {
        SymbolLog(name, "the blob runs past the end of the file");
        return -1;
    }
    if (!TexturesFit(reader, name, blobAt + s, static_cast<uint64_t>(total))) return -1;
    const uint64_t oldSize = static_cast<uint64_t>(set->mBlobSize);
    // Old and new bytes share one block. At least one byte is requested, so an empty blob still
    // gets a pointer of its own.
    uint8_t* blob = static_cast<uint8_t*>(tovMemAlloc(oldSize + s > 0 ? oldSize + s : 1, 16, "rd_itemsymbol", __LINE__));
    if (blob == nullptr) {
        SymbolLog(name, "no memory for the blob");
        return -1;
    }
    // The new bytes go behind the space for the old ones. The set is not changed until all checks
    // have passed, so a failure leaves its earlier blocks usable.
    if (!ReadEntry(reader, name, blob + oldSize, s, blobAt)) {
        tovMemFree(blob);
        SymbolLog(name, "the blob could not be read");
        return -1;
    }
    // Every new block lies whole in the new bytes.
    for (uint32_t k = 0; k < b; ++k) {
        const uint32_t offset = ReadU32(raw + 4 * k);
        // Offsets count from the start of this file's own blob, not from the start of the combined
        // one.
        if (!BlockFits(blob + oldSize, s, offset)) {
            tovMemFree(blob);
            SymbolLog(name, "a terrain block lies outside the blob");
            return -1;
        }
        // Words are handed out as their blocks pass, so after a failure the caller's array may be
        // partly filled.
        if (offsetWords != nullptr) std::memcpy(offsetWords + 4 * k, raw + 4 * k, 4);
    }
    // The earlier blocks move with the blob.
    if (set->mBlob != nullptr) {
        // The set's pointers lead into the old blob and must be rebased before it is freed: a
        // block 200 bytes into the old blob lies 200 bytes into the new one.
        std::memcpy(blob, set->mBlob, oldSize);
        for (int32_t i = 0; i < set->mDataCount; ++i) {
            set->mSymbolData[i] = blob + (set->mSymbolData[i] - set->mBlob);
        }
        tovMemFree(set->mBlob);
    }
    set->mBlob = blob;
    // With 2 blocks and 500 bytes already held, a new block at offset 40 becomes entry 2 at byte
    // 540. This needs the old mDataCount, so the counters are raised only afterwards.
    for (uint32_t k = 0; k < b; ++k) set->mSymbolData[set->mDataCount + static_cast<int32_t>(k)] = blob + oldSize + ReadU32(raw + 4 * k);
    set->mDataCount += static_cast<int32_t>(b);
    set->mBlobSize += static_cast<int32_t>(s);
    if (count != nullptr) *count = static_cast<int32_t>(b);
    if (blobSize != nullptr) *blobSize = static_cast<int32_t>(s);
    return 0;
}

// Writes a block over the map's grids without any bounds test; gAddItemSymbol has checked that it
// fits. The earlier cell contents are not saved.
void StampBlock(const uint8_t* block, int32_t x, float height, int32_t z) {
    const int32_t sx = BlockSizeX(block), sz = BlockSizeZ(block);
    // Behind the head lie three arrays of sx * sz items each: vertices, split bytes, attribute
    // bytes. All run row by row, with sz items to a row.
    const uint8_t* vertices = block + kItemSymbolBlockHead;
    const uint8_t* splits = vertices + static_cast<size_t>(sx) * sz * kVertexSize;
    const uint8_t* attrs = splits + static_cast<size_t>(sx) * sz;
    clsHexMap& map = g_HexMap;
    for (int32_t r = 0; r < sx; ++r) {
        const uint8_t* attrRow = attrs + static_cast<size_t>(r) * sz;
        if (sz > 0 && attrRow[0] == 0) std::fputs("error! OKA SHI JA NA DE SU KA!!!!\n", stderr);
        for (int32_t c = 0; c < sz; ++c) {
            const size_t cell = static_cast<size_t>(r) * sz + c;
            // The block starts one cell past the given position on both axes: x 4 and z 6 put its
            // first cell at row 5, column 7.
            const int32_t at = (x + 1 + r) * kHexMapCells + (z + 1 + c);
            stcHexVertex v;
            // The vertex is copied out, so the blob needs no alignment and keeps its own heights
            // for a later replay.
            std::memcpy(&v, vertices + cell * kVertexSize, sizeof v);
            // Corner heights in the block are relative and are lifted by the symbol's height,
            // while the built heights below become that flat height.
            for (float& h : v.h) h += height;
            map.m_cornerHeights[at] = v;
            for (float& h : map.m_builtCornerHeights[at].h) h = height;
            map.m_splitGrid[at] = splits[cell];
            map.m_cellAttr[at] = attrRow[c];
            map.m_cellClosed[at] = attrRow[c];
        }
    }
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

stcItemSymbolSet::stcItemSymbolSet() {
    std::memset(mSymbolData, 0, sizeof mSymbolData);
    std::memset(mRecords, 0, sizeof mRecords);
    std::memset(mTextures, 0, sizeof mTextures);
    for (C_TovModel& m : mModels) m.mInit();
    // The pointer must be null before mReset runs, since mReset frees whatever it finds there.
    mBlob = nullptr;
    mBlobSize = 0;
    mReset();
}

stcItemSymbolSet::~stcItemSymbolSet() {
    if (mBlob != nullptr) tovMemFree(mBlob);
    mBlob = nullptr;
}

// Empties the set but leaves the models themselves alone. As it also zeroes mModelCount, by which
// gReleaseItemSymbolModels finds its models, they have to be released before this call.
void stcItemSymbolSet::mReset() {
    if (mBlob != nullptr) tovMemFree(mBlob);
    mBlob = nullptr;
    mBlobSize = 0;
    std::memset(mSymbolData, 0, sizeof mSymbolData);
    std::memset(mRecords, 0, sizeof mRecords);
    std::memset(mTextures, 0, sizeof mTextures);
    mRecordCount = mDataCount = mTextureCount = mModelCount = 0;
    std::fill(std::begin(mActive), std::end(mActive), 0);
    std::fill(std::begin(mColour), std::end(mColour), 1.0f);
    std::fill(std::begin(mFadeStep), std::end(mFadeStep), 0.0f);
    mFadeFrames = 0;
    std::fill(std::begin(mPlacedModelId), std::end(mPlacedModelId), 0);
    std::fill(std::begin(mPlacedData), std::end(mPlacedData), 0);
    std::fill(std::begin(mPlacedX), std::end(mPlacedX), 0);
    std::fill(std::begin(mPlacedHeight), std::end(mPlacedHeight), 0.0f);
    std::fill(std::begin(mPlacedZ), std::end(mPlacedZ), 0);
    mPlacedCount = 0;
    mColourSwitch = 0;
}

void stcItemSymbolSet::mReleaseModels() { gReleaseItemSymbolModels(this); }

int32_t stcItemSymbolSet::mFadeColour(float r, float g, float b, float a, int32_t frames) {
    // Without a positive frame count the colour changes at once, and a fade under way is stopped.
    if (frames <= 0) {
        mColour[0] = r, mColour[1] = g, mColour[2] = b, mColour[3] = a;
        mFadeFrames = 0;
        return frames;
    }
    const float n = static_cast<float>(frames);
    // Steps are stored in the order alpha, red, blue, green, unlike mColour; gUpdateItemSymbols
    // reads them back in that order. Red going from 1.0 to 0.2 in 4 frames gives a step of -0.2.
    mFadeStep[0] = (a - mColour[3]) / n;
    mFadeStep[1] = (r - mColour[0]) / n;
    mFadeStep[2] = (b - mColour[2]) / n;
    mFadeStep[3] = (g - mColour[1]) / n;
    mFadeFrames = frames;
    return frames;
}

// Returns 0 when a step is done and another follows, 1 after the last one and -1 on failure. The
// caller counts the steps itself. Loading a further file into the same set appends to it.
int32_t gLoadItemSymbolDataStep(stcItemSymbolSet* set, clsFileBase* reader, const char* name, int32_t step,
                                int32_t* count, int32_t* blobSize, uint8_t* offsets, void**) {
    if (set == nullptr || reader == nullptr || name == nullptr) return -1;
    if (reader->mGetSize(name) <= 0) {
        SymbolLog(name, "not in the archive");
        return -1;
    }
    switch (step) {
        case 0: return ReadRecords(set, reader, name, count);
        case 1: return ReadBlocks(set, reader, name, count, blobSize, offsets);
        case 2:
            // The start-up makes no textures from the file.
            if (count != nullptr) *count = 0;
            return 1;
        default: return -1;
    }
}

bool gAddItemSymbol(stcItemSymbolSet* set, int32_t modelId, int32_t dataIndex, int32_t kind, int32_t x, float height,
                    int32_t z, int32_t remember) {
    if (set == nullptr) return false;
    const int32_t n = set->mModelCount;
    if (n < 0 || n >= kItemSymbolModelCount) {
        SymbolLog("", "a fifth symbol is refused");
        return false;
    }
    // Data indexes run over all loaded files in load order, so a second file's blocks come after
    // those of the first.
    if (dataIndex < 0 || dataIndex >= set->mDataCount || set->mSymbolData[dataIndex] == nullptr) {
        SymbolLog("", "a symbol with a block the set does not hold is refused");
        return false;
    }
    const uint8_t* block = set->mSymbolData[dataIndex];
    // The sums use 64 bits so that an extreme position cannot overflow. A position of -1 is
    // accepted, because the block then begins at row or column 0.
    const int64_t firstRow = int64_t{x} + 1, firstColumn = int64_t{z} + 1;
    if (firstRow < 0 || firstColumn < 0 || firstRow + BlockSizeX(block) > kHexMapCells ||
        firstColumn + BlockSizeZ(block) > kHexMapCells) {
        SymbolLog("", "a symbol reaching past the map's grids is refused");
        return false;
    }
    C_TovModel& model = set->mModels[n];
    model.mSetupById(kind, modelId);
    // One cell is 12 world units, so x 5 puts the model at 60.
    model.mPosition[0] = 12.0f * static_cast<float>(x);
    model.mPosition[1] = height;
    model.mPosition[2] = 12.0f * static_cast<float>(z);
    set->mActive[n] = 1;
    StampBlock(block, x, height, z);
    set->mModelCount = n + 1;
    if (remember != 0) {
        // The record goes into the same slot as the model, so that a replay restores the symbols
        // in their order.
        set->mPlacedModelId[n] = modelId;
        set->mPlacedData[n] = dataIndex;
        set->mPlacedX[n] = x;
        set->mPlacedHeight[n] = height;
        set->mPlacedZ[n] = z;
        set->mPlacedCount = set->mModelCount;
    }
    return true;
}

bool gAddItemSymbolKind21(stcItemSymbolSet* set, int32_t modelId, int32_t dataIndex, int32_t x, float height,
                          int32_t z, int32_t remember) {
    // The only difference from the other wrapper, besides the kind, is that the caller may have
    // the placement remembered.
    return gAddItemSymbol(set, modelId, dataIndex, kItemSymbolKindFirst, x, height, z, remember);
}

bool gAddItemSymbolKind22(stcItemSymbolSet* set, int32_t modelId, int32_t dataIndex, int32_t x, float height,
                          int32_t z) {
    return gAddItemSymbol(set, modelId, dataIndex, kItemSymbolKindSecond, x, height, z, 0);
}

void gReplayItemSymbols(stcItemSymbolSet* set) {
    if (set == nullptr) return;
    const int32_t placed = std::clamp(set->mPlacedCount, 0, kItemSymbolModelCount);
    // Counting from 0 again lets the placements refill the slots from the first one. Nothing is
    // released here, so models still in use need gReleaseItemSymbolModels beforehand.
    set->mModelCount = 0;
    for (int32_t i = 0; i < placed; ++i) {
        // The kind is not recorded, so each placement comes back as the first kind. The last
        // argument of 0 leaves the records as they are, ready for another replay.
        gAddItemSymbol(set, set->mPlacedModelId[i], set->mPlacedData[i], kItemSymbolKindFirst, set->mPlacedX[i],
                       set->mPlacedHeight[i], set->mPlacedZ[i], 0);
    }
    set->mModelCount = placed;
}

void gReleaseItemSymbolModels(stcItemSymbolSet* set) {
    if (set == nullptr) return;
    const int32_t count = std::clamp(set->mModelCount, 0, kItemSymbolModelCount);
    for (int32_t i = 0; i < count; ++i) {
        tovReleaseModelInstances(&set->mModels[i]);
        // The slot is initialised again after its release, ready for the next mSetupById.
        set->mModels[i].mInit();
    }
    set->mModelCount = 0;
}

void gDrawItemSymbols(stcItemSymbolSet* set) {
    if (set == nullptr) return;
    const int32_t count = std::clamp(set->mModelCount, 0, kItemSymbolModelCount);
    for (int32_t i = 0; i < count; ++i) {
        if (set->mActive[i] == 0) continue;
        // The set's colour replaces the model's own on every draw, so a colour set on a single
        // model does not last.
        std::copy(std::begin(set->mColour), std::end(set->mColour), set->mModels[i].mColour);
        set->mModels[i].mDraw();
    }
}

void gSetItemSymbolsActive(stcItemSymbolSet* set, int32_t value) {
    if (set == nullptr) return;
    const int32_t count = std::clamp(set->mModelCount, 0, kItemSymbolModelCount);
    // Only symbols present now are changed; one added later starts active.
    for (int32_t i = 0; i < count; ++i) set->mActive[i] = value;
}

void gUpdateItemSymbols(stcItemSymbolSet* set) {
    if (set == nullptr) return;
    // The fade moves one step per call, so its length counts calls of this method. Clamping stops
    // rounding, or a target outside 0 to 1, from carrying a channel out of range.
    if (set->mFadeFrames > 0) {
        --set->mFadeFrames;
        set->mColour[0] = Clamp01(set->mColour[0] + set->mFadeStep[1]);
        set->mColour[1] = Clamp01(set->mColour[1] + set->mFadeStep[3]);
        set->mColour[2] = Clamp01(set->mColour[2] + set->mFadeStep[2]);
        set->mColour[3] = Clamp01(set->mColour[3] + set->mFadeStep[0]);
    }
    const int32_t count = std::clamp(set->mModelCount, 0, kItemSymbolModelCount);
    // Inactive symbols are updated as well; the active flag only holds back the drawing.
    for (int32_t i = 0; i < count; ++i) set->mModels[i].mUpdate();
}

void gSetItemSymbolColourSwitch(stcItemSymbolSet* set, int32_t value) {
    // Only the low byte is kept, so a value of 256 is stored as 0.
    if (set != nullptr) set->mColourSwitch = static_cast<uint8_t>(value);
}

void gFadeItemSymbolColour(stcItemSymbolSet* set, float r, float g, float b, float a, int32_t frames) {
    if (set != nullptr) set->mFadeColour(r, g, b, a, frames);
}
