/*
 * Keeps a fixed table of object file rows, from loading to delayed release, and a pool of model
 * nodes beside it. Builders and loaders check a file and end in mSetupRow, which points a row into
 * its model data and makes its textures; mBuildSubsetRow instead assembles a row from another
 * row's meshes. mBuildVertices then converts the vertices for drawing. mUnloadRow moves a row to
 * the pending list, and the frame entry points count that list down. mInit must run first, since
 * the free functions reach the manager through one global pointer.
 */
#include "game/wrap/tisk/other/tov3dmanager.h"

#include <cstring>
#include <new>

#include "core/assert.h"
#include "core/byte_order.h"
#include "core/float_convert.h"
#include "core/intrusive_ptr.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "core/memory/async_memory.h"
#include "core/memory/delay_delete.h"
#include "file/file_handle.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture_create.h"
#include "game/wrap/tisk/graphics/tov_graphics_vertexbuffer.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "game/wrap/tisk/utility/tov_utility_lzs.h"
#include "gra/gra_buffer.h"
#include "gra/gra_vertex_format.h"

// Set by mInit. The free functions at the end of the file test it and report null or failure, or
// do nothing, while it is null.
clsTov3DManager* g_Tov3DManager = nullptr;

namespace {

// Where a node instance keeps what the pool reads and writes.
constexpr size_t kNodeParent = 0;
constexpr size_t kNodeNext = 8;
// One byte inside the unit marks it as taken, so a pool zeroed by mSetup starts with free units
// throughout. Code that fills a node must leave this byte alone, or the pool loses track of the
// unit.
constexpr size_t kNodeInUse = 256;
// One entry for each value a uint16_t can hold, 0 to 65535.
constexpr uint32_t kIndexCount = 65536;

// A size of zero still asks for one byte. A file with no model data therefore gets a non-null
// block, which matters because a non-null modelData is what marks a row as built.
void* Alloc(uint64_t size) { return tovMemAlloc(size ? size : 1, 16, __FILE__, __LINE__); }

float ReadF32(const uint8_t* bytes) {
    const uint32_t bits = Zant::Core::ReadU32(bytes);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The low 8 bits of c x 255 truncated; a file's colour beyond the 64-bit
// range counts as that range's end.
uint32_t ColourByte(float c) { return static_cast<uint32_t>(Zant::Core::TruncateClamped<int64_t>(c * 255.0f)) & 0xFF; }

// Only overwrites the row and releases nothing: whatever the row owned must have been released or
// copied elsewhere before. The state -1 means that there are no converted vertices.
void EmptyRow(stcObfFile& file) {
    file = stcObfFile{};
    file.convertedState = -1;
}

}  // namespace

clsTov3DManager::clsTov3DManager() { mSetup(nullptr, 0); }

// Releases at once instead of queueing, because no later frame will count the pending list down.
// Pending entries own resources that their rows have already given up, so they need a pass of
// their own.
clsTov3DManager::~clsTov3DManager() {
    for (int32_t row = 0; row < kTovObfRowCount; ++row) {
        mReleaseResources(mRows[row]);
        mDropLoadBuffers(row);
    }
    for (int32_t i = 0; i < mPending; ++i) mReleaseResources(mPendingRows[i]);
    mPending = 0;
    tovMemFree(mIndices);
}

// The pool memory stays the caller's: it is used in place, and the destructor does not free it.
// The global pointer is set last, when the rows and the pool are ready.
void clsTov3DManager::mInit(void* buffer, size_t size) {
    mSetup(buffer, size);
    g_Tov3DManager = this;
}

// Runs once from the constructor without a pool and again from mInit with one. The rows are reset
// without being released, so this belongs before the first load.
void clsTov3DManager::mSetup(void* buffer, size_t size) {
    for (int32_t row = 0; row < kTovObfRowCount; ++row) {
        mLoadStates[row] = 0;
        EmptyRow(mRows[row]);
    }
    // The second run keeps the table of the first one instead of allocating another.
    if (!mIndices) mIndices = static_cast<uint16_t*>(Alloc(kIndexCount * sizeof(uint16_t)));
    if (mIndices) {
        // Entry i holds i, so that vertices can be drawn in stored order through an index buffer.
        for (uint32_t i = 0; i < kIndexCount; ++i) mIndices[i] = static_cast<uint16_t>(i);
    }
    mNodePool = static_cast<uint8_t*>(buffer);
    // The division drops a remainder: a buffer of two and a half units gives two nodes, and the
    // tail stays unused.
    mNodeCapacityCount = buffer ? static_cast<uint32_t>(size / kTovModelNodeUnit) : 0;
    mNodeInUse = 0;
    if (buffer) std::memset(buffer, 0, size);
    mPending = 0;
}

// --- node pool -----------------------------------------------------------------

void* clsTov3DManager::mAllocNode() {
    if (!mNodePool || mNodeCapacityCount == 0) return nullptr;
    // The number of units in use serves as a first guess at a free one. While nodes are only
    // taken, it hits at once: with 2 of 4 in use the search starts at unit 2. After frees in the
    // middle the guess may be taken, and the search walks on and wraps, trying 2, 3, 0, 1.
    const uint32_t start = mNodeInUse < mNodeCapacityCount ? mNodeInUse : 0;
    for (uint32_t step = 0; step < mNodeCapacityCount; ++step) {
        const uint32_t index = (start + step) % mNodeCapacityCount;
        uint8_t* unit = mNodePool + size_t{index} * kTovModelNodeUnit;
        if (unit[kNodeInUse]) continue;
        unit[kNodeInUse] = 1;
        // Only the next link is cleared here. The parent link was cleared by mFreeNode or by the
        // zeroed pool, and the rest of a reused unit still holds its former contents.
        std::memset(unit + kNodeNext, 0, sizeof(void*));
        ++mNodeInUse;
        return unit;
    }
    return nullptr;
}

// Takes only pointers that mAllocNode returned, since nothing here tests that the node lies in the
// pool. The links are cleared so that a unit taken again does not point into its old tree.
void clsTov3DManager::mFreeNode(void* node) {
    if (!node) return;
    auto* unit = static_cast<uint8_t*>(node);
    // A unit given back twice is not counted twice.
    if (!unit[kNodeInUse]) return;
    --mNodeInUse;
    std::memset(unit + kNodeParent, 0, sizeof(void*));
    std::memset(unit + kNodeNext, 0, sizeof(void*));
    unit[kNodeInUse] = 0;
}

// --- building rows ----------------------------------------------------------------

bool clsTov3DManager::mSetupRow(int32_t row, const stcObfHeader& header, uint8_t* data, uint32_t dataSize,
                                const uint8_t* textures, size_t textureSize, const stcObfLayout& layout,
                                bool allTextures, const char* textureName, int32_t textureFlag) {
    // Expects a layout that the file check has filled for this very data, because the offsets are
    // used as they stand. The row points into data without copying it, and ownsData stays at its
    // default: a caller that hands the block over sets the flag after success, and after a failure
    // still has to free the block itself.
    stcObfFile& file = mRows[row];
    EmptyRow(file);
    file.version = static_cast<uint8_t>(header.version);
    file.header = header;
    file.modelData = data;
    file.modelDataSize = dataSize;
    for (uint32_t i = 0; i < kObfSectionCount; ++i) {
        file.sectionCount[i] = layout.sectionCount[i];
        // An absent section is a null pointer, so that users can tell it from a section that is
        // present with a count of zero.
        file.section[i] = layout.sectionPresent[i] ? data + layout.sectionStart[i] : nullptr;
    }
    file.vertexCount = layout.vertexCount;
    file.vertices = data + layout.vertexStart;
    // Without a texture block the texture count stays at its empty value, even when the layout
    // names textures.
    if (textures && layout.textureCount) {
        file.textureCount = layout.textureCount;
        file.textures = new clsTovTexture*[layout.textureCount]();
        file.textureInfo = new uint8_t[size_t{layout.textureCount} * 4]();
        if (!file.textures || !file.textureInfo) {
            delete[] file.textures;
            delete[] file.textureInfo;
            EmptyRow(file);
            return false;
        }
        // With allTextures false the table stays filled with nulls, and the paced load makes the
        // textures one per call. mReleaseResources goes through the table in either case.
        for (uint32_t t = 0; allTextures && t < layout.textureCount; ++t) mCreateTexture(row, textures, textureSize, t, textureName, textureFlag);
    }
    // The engine buffer needs the graphics' vertex formats; without them the
    // row draws from its converted vertices alone.
    if (file.vertexCount && g_GraVertexFormats) {
        auto* holder = tovCreateModelVertexBuffer(file.vertexCount);
        if (holder) {
            file.engineBuffer = new VertexBuffer_Data(holder->get());
            delete holder;
        }
    }
    return true;
}

// Fills slot t of the tables that mSetupRow allocated, so it must run after it and with t below
// textureCount. An earlier texture in the slot would be overwritten without release.
void clsTov3DManager::mCreateTexture(int32_t row, const uint8_t* textures, size_t textureSize, uint32_t t,
                                     const char* name, int32_t flag) {
    stcObfFile& file = mRows[row];
    const stcObfTextureRecord record = tovGetObfTextureRecord(textures, textureSize, t);
    file.textures[t] = tovCreateTexture(record.image, record.kind, name, flag, record.imageSize);
    file.textureInfo[4 * t] = record.frameCount;
    // The block has a table of 32-bit record offsets behind its first four bytes, counted from the
    // block's start. For t = 2 the offset is read at byte 12, and the byte taken is the second one
    // of that record.
    file.textureInfo[4 * t + 1] = textures[Zant::Core::ReadU32(textures + 4 + 4 * t) + 1];
    file.textureInfo[4 * t + 2] = record.duration;
    file.textureInfo[4 * t + 3] = record.kind == 1 ? 1 : 0;
}

// Builds the row over the caller's memory: the model data is not copied and ownsData stays unset,
// so the image must outlive the use of the row. The old row is unloaded before the check, so a
// refused image leaves the row empty.
bool clsTov3DManager::mBuildFromImage(const void* image, size_t size, int32_t row) {
    if (!mValidRow(row)) return false;
    mUnloadRow(row);
    stcObfHeader header{};
    stcObfLayout layout{};
    if (tovCheckObjectFileImage(image, size, &header, &layout)) return false;
    auto* bytes = const_cast<uint8_t*>(static_cast<const uint8_t*>(image));
    const uint8_t* textures = header.textureOffset ? bytes + header.textureOffset : nullptr;
    return mSetupRow(row, header, bytes + kObfHeaderSize, layout.modelDataSize, textures,
                     header.textureOffset ? header.fileSize - header.textureOffset : 0, layout);
}

// Like mBuildFromImage, but the row gets its own copy of the model data, so its sections and
// vertices do not depend on the image afterwards.
bool clsTov3DManager::mBuildFromImageCopy(const void* image, size_t size, int32_t row) {
    if (!mValidRow(row)) return false;
    mUnloadRow(row);
    stcObfHeader header{};
    stcObfLayout layout{};
    if (!image || tovCheckObjectFileImage(image, size, &header, &layout)) return false;
    const auto* bytes = static_cast<const uint8_t*>(image);
    auto* data = static_cast<uint8_t*>(Alloc(layout.modelDataSize));
    if (!data) return false;
    std::memcpy(data, bytes + kObfHeaderSize, layout.modelDataSize);
    const uint8_t* textures = header.textureOffset ? bytes + header.textureOffset : nullptr;
    const bool built = mSetupRow(row, header, data, layout.modelDataSize, textures,
                                 header.textureOffset ? header.fileSize - header.textureOffset : 0, layout);
    // The block changes hands only on success. mSetupRow does not free it on failure, so it is
    // freed here.
    if (built) mRows[row].ownsData = 1;
    else tovMemFree(data);
    return built;
}

// Checks header, model data and texture block together, then builds the row with its textures. On
// false the data still belongs to the caller.
bool clsTov3DManager::mSetupRowFromParts(int32_t row, const stcObfHeader& header, uint8_t* data, uint32_t dataSize,
                                         const uint8_t* textures, size_t textureSize, const char* textureName,
                                         int32_t textureFlag) {
    stcObfLayout layout{};
    if (tovCheckObjectFile(header, data, dataSize, textures, textureSize, &layout)) return false;
    return mSetupRow(row, header, data, dataSize, textures, textureSize, layout, true, textureName, textureFlag);
}

// Builds from separately held parts. When textureBytes is null, the texture block is looked for
// behind the model data in dataBytes, as it lies in a whole file. The row does not own the data,
// so dataBytes must stay while the row is in use.
bool clsTov3DManager::mBuildFromImage(const void* headerBytes, const void* dataBytes, size_t dataSize,
                                      const void* textureBytes, size_t textureSize, int32_t row) {
    if (!mValidRow(row)) return false;
    mUnloadRow(row);
    stcObfHeader header{};
    if (!dataBytes || !tovReadObfHeader(headerBytes, kObfHeaderSize, &header)) return false;
    uint32_t modelDataSize = 0;
    // The parts stand for a file of the header's size: the model data and
    // the texture block must both be there in full.
    const uint64_t available = uint64_t{kObfHeaderSize} + dataSize;
    // There is no file to measure, so the header is checked against the size it claims itself, and
    // the real byte counts are compared separately here and below.
    if (tovCheckObfHeader(header, header.fileSize, &modelDataSize) || modelDataSize > dataSize) return false;
    auto* data = const_cast<uint8_t*>(static_cast<const uint8_t*>(dataBytes));
    const uint8_t* textures = static_cast<const uint8_t*>(textureBytes);
    const size_t blockSize = header.textureOffset ? header.fileSize - header.textureOffset : 0;
    if (header.textureOffset && !textures) {
        if (available < header.fileSize) return false;
        // Offsets count from the start of the file, but this buffer starts behind the header. An
        // offset of the header size plus 100 is therefore byte 100 here.
        textures = data + (header.textureOffset - kObfHeaderSize);
        textureSize = blockSize;
    }
    if (header.textureOffset && textureSize < blockSize) return false;
    return mSetupRowFromParts(row, header, data, modelDataSize, header.textureOffset ? textures : nullptr,
                              header.textureOffset ? textureSize : 0, "3D", 1);
}

// Copies n chosen meshes of the source row, with their primitives and vertices, into one new block
// that the target row owns. The first pass adds up sizes, the second writes. A mesh listed twice
// is copied twice. The textures are not copied, only shared with the source.
bool clsTov3DManager::mBuildSubsetRow(int32_t source, int32_t target, int32_t n, const int32_t* meshIndices,
                                      int32_t modelCount) {
    if (!mValidRow(source) || !mValidRow(target) || source == target || n < 0 || modelCount < 0) return false;
    if (n > 0 && !meshIndices) return false;
    const stcObfFile& from = mRows[source];
    if (!from.modelData) return false;
    if (n > 0 && !from.section[kObfMeshes]) return false;
    for (int32_t i = 0; i < n; ++i) {
        if (meshIndices[i] < 0 || static_cast<uint32_t>(meshIndices[i]) >= from.sectionCount[kObfMeshes]) return false;
    }
    // A primitive record is a head followed by one 32-bit vertex index per vertex. Version 1 files
    // have shorter heads and vertices than the others.
    const uint32_t head = from.version == 1 ? 24 : 48;
    const uint32_t stride = from.version == 1 ? 36 : 60;
    // A section starts with a 32-bit count and a table of record offsets counted from the
    // section's own start, so record 0 is found through the word at byte 4 and record 1 through
    // the word at byte 8.
    auto record = [&](EObfSection section, uint32_t index) {
        const uint8_t* start = from.section[section];
        return start + Zant::Core::ReadU32(start + 4 + 4 * index);
    };
    // Sizes first: the chosen meshes' primitives and their vertices.
    uint64_t primitiveTotal = 0, vertexTotal = 0, meshBytes = 0, primitiveBytes = 0;
    // For version 1, a mesh with primitives of 3 and 4 vertices adds 2 primitives, 7 vertices and
    // (24 + 12) + (24 + 16) = 76 bytes of primitive records; the vertices take 7 x 36 = 252 bytes.
    // The sums are 64-bit so that they cannot wrap before the limit is tested.
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* mesh = record(kObfMeshes, static_cast<uint32_t>(meshIndices[i]));
        const uint32_t count = Zant::Core::ReadU32(mesh);
        meshBytes += kObfMeshEntryHeader + 4ull * count;
        primitiveTotal += count;
        for (uint32_t p = 0; p < count; ++p) {
            const uint32_t vertices = Zant::Core::ReadU32(record(kObfPrimitives, Zant::Core::ReadU32(mesh + 28 + 4 * p)));
            vertexTotal += vertices;
            primitiveBytes += head + 4ull * vertices;
        }
    }
    const uint64_t sec0 = 0;
    // The sections lie back to back, each with a count word, its entries and then its records.
    // With n = 2 and modelCount = 1, sec1 is 4 + 8 = 12 and sec6 is 12 + 4 + 4 = 20. The writing
    // pass must fill exactly these sizes.
    const uint64_t sec1 = sec0 + 4 + 4ull * static_cast<uint32_t>(n);
    const uint64_t sec6 = sec1 + 4 + 4ull * static_cast<uint32_t>(modelCount);
    const uint64_t sec7 = sec6 + 4 + 4ull * static_cast<uint32_t>(n) + meshBytes;
    const uint64_t vertexStart = sec7 + 4 + 4 * primitiveTotal + primitiveBytes;
    const uint64_t dataSize = vertexStart + vertexTotal * stride;
    // Room past the end for the fields every primitive is read with.
    const uint64_t blockSize = dataSize + kObfPrimitiveFieldsSize;
    // The header fields set at the end are 32-bit and count from the file start, so the block and
    // a header together must fit that range.
    if (blockSize + kObfHeaderSize > UINT32_MAX) return false;
    auto* block = static_cast<uint8_t*>(Alloc(blockSize));
    if (!block) return false;
    // The model id entries and the room behind the last vertex are written by nothing below, so
    // they have to be zero from here.
    std::memset(block, 0, blockSize);
    auto put = [&](uint64_t at, uint32_t value) { std::memcpy(block + at, &value, 4); };
    put(sec0, static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // Each mesh id entry is a pair of 16-bit numbers; both are the mesh's new position, so the
        // new row numbers its meshes from 0 in the order asked for.
        const int16_t pair[2] = {static_cast<int16_t>(i), static_cast<int16_t>(i)};
        std::memcpy(block + sec0 + 4 + 4 * i, pair, 4);
    }
    put(sec1, static_cast<uint32_t>(n));
    put(sec6, static_cast<uint32_t>(n));
    put(sec7, static_cast<uint32_t>(primitiveTotal));
    // Both cursors count from the start of their section and begin behind the count and the offset
    // table. For two meshes the first mesh record is at 4 + 8 = 12.
    uint64_t meshAt = 4 + 4ull * static_cast<uint32_t>(n);
    uint64_t primitiveAt = 4 + 4 * primitiveTotal;
    uint32_t nextPrimitive = 0, nextVertex = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* mesh = record(kObfMeshes, static_cast<uint32_t>(meshIndices[i]));
        const uint32_t count = Zant::Core::ReadU32(mesh);
        put(sec6 + 4 + 4 * i, static_cast<uint32_t>(meshAt));
        std::memcpy(block + sec6 + meshAt, mesh, kObfMeshEntryHeader);
        for (uint32_t p = 0; p < count; ++p) {
            const uint8_t* primitive = record(kObfPrimitives, Zant::Core::ReadU32(mesh + 28 + 4 * p));
            const uint32_t vertices = Zant::Core::ReadU32(primitive);
            // The mesh's list is rewritten with the new primitive numbers, which run on across
            // meshes: if the first mesh has 2 primitives, the second mesh starts at 2.
            put(sec6 + meshAt + kObfMeshEntryHeader + 4 * p, nextPrimitive);
            put(sec7 + 4 + 4ull * nextPrimitive, static_cast<uint32_t>(primitiveAt));
            std::memcpy(block + sec7 + primitiveAt, primitive, head);
            // Vertices are copied in the order they are used, and one used twice is stored twice.
            // Source indices 7, 9, 7 become 0, 1, 2 in the first primitive, so a primitive's
            // vertices lie in a row in the new vertex block.
            for (uint32_t v = 0; v < vertices; ++v) {
                const uint32_t from_index = Zant::Core::ReadU32(primitive + head + 4 * v);
                put(sec7 + primitiveAt + head + 4 * v, nextVertex);
                std::memcpy(block + vertexStart + uint64_t{nextVertex} * stride,
                            from.vertices + uint64_t{from_index} * stride, stride);
                ++nextVertex;
            }
            primitiveAt += head + 4ull * vertices;
            ++nextPrimitive;
        }
        meshAt += kObfMeshEntryHeader + 4ull * count;
    }
    // The target is given up only now, after the last refusal: when the method returns false, the
    // target row is as it was.
    mUnloadRow(target);
    stcObfFile& file = mRows[target];
    EmptyRow(file);
    file.ownsData = 1;
    file.version = from.version;
    file.header = stcObfHeader{};
    // The sizes in the header and the row leave out the spare room behind the block. The section
    // offsets get the header size added, as in a real file, although the block holds no header.
    file.header.fileSize = static_cast<uint32_t>(kObfHeaderSize + dataSize);
    file.header.version = from.header.version;
    file.header.sectionOffset[kObfMeshIds] = static_cast<uint32_t>(kObfHeaderSize + sec0);
    file.header.sectionOffset[kObfModelIds] = static_cast<uint32_t>(kObfHeaderSize + sec1);
    file.header.sectionOffset[kObfMeshes] = static_cast<uint32_t>(kObfHeaderSize + sec6);
    file.header.sectionOffset[kObfPrimitives] = static_cast<uint32_t>(kObfHeaderSize + sec7);
    file.header.vertexOffset = static_cast<uint32_t>(kObfHeaderSize + vertexStart);
    file.modelData = block;
    file.modelDataSize = static_cast<uint32_t>(dataSize);
    file.sectionCount[kObfMeshIds] = static_cast<uint32_t>(n);
    file.section[kObfMeshIds] = block + sec0;
    file.sectionCount[kObfModelIds] = static_cast<uint32_t>(modelCount);
    file.section[kObfModelIds] = block + sec1;
    file.sectionCount[kObfMeshes] = static_cast<uint32_t>(n);
    file.section[kObfMeshes] = block + sec6;
    file.sectionCount[kObfPrimitives] = static_cast<uint32_t>(primitiveTotal);
    file.section[kObfPrimitives] = block + sec7;
    file.vertexCount = nextVertex;
    file.vertices = block + vertexStart;
    // The tables still belong to the source row. The flag keeps mReleaseResources from freeing
    // them with this row, and they are of use only while the source row keeps them.
    file.sharesTextures = 1;
    file.textureCount = from.textureCount;
    file.textures = from.textures;
    file.textureInfo = from.textureInfo;
    if (file.vertexCount && g_GraVertexFormats) {
        auto* holder = tovCreateModelVertexBuffer(file.vertexCount);
        if (holder) {
            file.engineBuffer = new VertexBuffer_Data(holder->get());
            delete holder;
        }
    }
    return true;
}

// Decodes the stream behind the file's first four bytes and keeps only the model data. On success
// it also finishes the load, which frees the row's load buffers, so a caller whose packed file
// lies in mFileBuffers must detach it first.
bool clsTov3DManager::mBuildFromCompressed(const void* file, size_t size, int32_t row) {
    if (!mValidRow(row)) return false;
    mUnloadRow(row);
    if (!file || size < 4) return false;
    const auto* stream = static_cast<const uint8_t*>(file) + 4;
    // The first decode writes nothing and only gives the unpacked size for the allocation; the
    // second one fills the image.
    const int32_t unpacked = tovLzsDecode(stream, size - 4, nullptr, 0);
    // The header size is cast to signed so that a negative result is refused too. Compared as
    // unsigned, it would look like a huge size.
    if (unpacked < static_cast<int32_t>(kObfHeaderSize)) return false;
    auto* image = static_cast<uint8_t*>(Alloc(static_cast<uint64_t>(unpacked)));
    if (!image) return false;
    bool built = false;
    stcObfHeader header{};
    stcObfLayout layout{};
    // The second decode must yield the same size as the first, or the image may be only partly
    // filled and is not checked further.
    if (tovLzsDecode(stream, size - 4, image, static_cast<uint64_t>(unpacked)) == unpacked &&
        !tovCheckObjectFileImage(image, static_cast<size_t>(unpacked), &header, &layout)) {
        // The row keeps its own copy of the model data; the image goes.
        auto* data = static_cast<uint8_t*>(Alloc(layout.modelDataSize));
        if (data) {
            std::memcpy(data, image + kObfHeaderSize, layout.modelDataSize);
            const uint8_t* textures = header.textureOffset ? image + header.textureOffset : nullptr;
            built = mSetupRow(row, header, data, layout.modelDataSize, textures,
                              header.textureOffset ? header.fileSize - header.textureOffset : 0, layout);
            if (built) mRows[row].ownsData = 1;
            else tovMemFree(data);
        }
    }
    tovMemFree(image);
    if (built) mFinishLoad(row);
    return built;
}

namespace {

// A synchronous load's texture block, once its textures are made: freed on
// the memory thread, so that the loading thread does not wait for it.
void FreeTextureBlockLater(uint8_t* block) {
    if (block == nullptr) return;
    if (g_AsyncMemory) {
        g_AsyncMemory->queueFree(block, true);
    } else {
        tovMemFree(block);
    }
}

}  // namespace

// Marks the row as loaded and drops what the load still holds. A model data block that the row has
// taken over must be out of mLoadData by now, because mDropLoadBuffers frees what it finds there.
void clsTov3DManager::mFinishLoad(int32_t row) {
    mLoadStates[row] = kTovLoadFinished;
    if (mSyncLoading) {
        FreeTextureBlockLater(mFileBuffers[row]);
        // The block now belongs to the queue. Without clearing the pointer, mDropLoadBuffers below
        // would free it a second time.
        mFileBuffers[row] = nullptr;
        mFileBufferSizes[row] = 0;
    }
    mDropLoadBuffers(row);
}

void clsTov3DManager::mDropLoadBuffers(int32_t row) {
    // The header slot is cleared as well, so a later step cannot build from the header of an
    // earlier file.
    std::memset(mHeaderSlots[row], 0, kObfHeaderSize);
    tovMemFree(mFileBuffers[row]);
    mFileBuffers[row] = nullptr;
    mFileBufferSizes[row] = 0;
    // A model data block still here was never handed to the row.
    tovMemFree(mLoadData[row]);
    mLoadData[row] = nullptr;
}

// A damaged file: nothing of it stays, and the row can be loaded again.
int32_t clsTov3DManager::mFailLoad(int32_t row) {
    mDropLoadBuffers(row);
    stcObfFile& file = mRows[row];
    // A load can fail after mSetupRow has filled the row. The row is then released directly, past
    // the pending list of mUnloadRow; only its engine buffer still goes through delayed deletion.
    if (file.modelData) {
        file.releaseImmediate = 1;
        mReleaseResources(file);
    }
    mLoadStates[row] = -1;
    return -1;
}

// --- paced loads ------------------------------------------------------------------

int32_t clsTov3DManager::mLoadObjectFile(clsFileBase* readerArgument, const char* name, int32_t row,
                                         bool compressed) {
    // Does one step per call and does not wait for the file. A plain file goes through states 0 to
    // 5: header, model data and texture block are each requested, waited for and checked. A packed
    // file goes through 6 and 7. The result is 0 to be called again, 1 when loaded and -1 when
    // refused. A refused read keeps the state, so the next call repeats that step.
    if (!mValidRow(row) || !readerArgument || !name) return -1;
    const Zant::Core::intrusive_ptr<clsFileBase> reader(readerArgument);
    int32_t& state = mLoadStates[row];
    // A loaded row is not read again, even under another name, until its state has been reset, as
    // mReleaseRow does.
    if (state == kTovLoadFinished) return 1;
    // A released row starts with the first state of its kind of file.
    if (state == -1) state = compressed ? 6 : 0;
    switch (state) {
        case 0:
            mUnloadRow(row);
            if (!reader->mRead(name, mHeaderSlots[row], kObfHeaderSize, 0)) {
                ZANT_ASSERT(0);
                return -1;
            }
            state = 1;
            return 0;
        case 1:
        case 3:
        case 7:
            if (!tovIsFileIdle(reader.get())) return 0;
            // State 7 has no follow-up state: its work stands after the switch. States 1 and 3
            // move on to 2 and 4, whose work is done by the next call.
            if (state == 7) break;
            ++state;
            return 0;
        case 2: {
            stcObfHeader header{};
            tovReadObfHeader(mHeaderSlots[row], kObfHeaderSize, &header);
            const int32_t entrySize = reader->mGetSize(name);
            uint32_t dataSize = 0;
            // Here the header is checked against the entry's real size. States 4 and 5 pass the
            // header's own fileSize and rely on this check.
            if (entrySize < 0 || tovCheckObfHeader(header, static_cast<uint32_t>(entrySize), &dataSize)) {
                return mFailLoad(row);
            }
            // When the read below is refused, the state stays 2 and this step runs again, so the
            // block of the earlier try is freed first.
            tovMemFree(mLoadData[row]);
            mLoadData[row] = static_cast<uint8_t*>(Alloc(dataSize));
            if (!mLoadData[row]) return mFailLoad(row);
            if (dataSize && !reader->mRead(name, mLoadData[row], dataSize, kObfHeaderSize)) {
                ZANT_ASSERT(0);
                return -1;
            }
            state = 3;
            return 0;
        }
        case 4: {
            stcObfHeader header{};
            tovReadObfHeader(mHeaderSlots[row], kObfHeaderSize, &header);
            uint32_t dataSize = 0;
            tovCheckObfHeader(header, header.fileSize, &dataSize);
            stcObfLayout layout{};
            // Checked without textures, which have not been read yet. Damaged model data is thus
            // refused before the texture block is requested.
            if (tovCheckObjectFile(header, mLoadData[row], dataSize, nullptr, 0, &layout)) return mFailLoad(row);
            if (!header.textureOffset) {
                if (!mSetupRow(row, header, mLoadData[row], dataSize, nullptr, 0, layout)) return mFailLoad(row);
                // The row has taken the block over. The pointer must be cleared before
                // mFinishLoad, which would otherwise free the data under the row.
                mLoadData[row] = nullptr;
                mRows[row].ownsData = 1;
                mFinishLoad(row);
                return 1;
            }
            ZANT_ASSERT(0 == mRows[row].TextureLoadCount);
            // The texture block runs from its offset to the end of the file: a fileSize of 1000
            // with a textureOffset of 600 gives 400 bytes.
            const uint32_t blockSize = header.fileSize - header.textureOffset;
            tovMemFree(mFileBuffers[row]);
            mFileBuffers[row] = static_cast<uint8_t*>(Alloc(blockSize));
            mFileBufferSizes[row] = blockSize;
            if (!mFileBuffers[row]) return mFailLoad(row);
            if (!reader->mRead(name, mFileBuffers[row], blockSize, static_cast<int32_t>(header.textureOffset))) {
                ZANT_ASSERT(0);
                return -1;
            }
            state = 5;
            return 0;
        }
        case 5: {
            if (!tovIsFileIdle(reader.get())) return 0;
            stcObfFile& file = mRows[row];
            // The row is still empty on the first pass through this state, so the setup runs once.
            // Later calls find modelData set and go straight on to the next texture.
            if (!file.modelData) {
                // The block has arrived: the texture indices are checked against it.
                stcObfHeader header{};
                tovReadObfHeader(mHeaderSlots[row], kObfHeaderSize, &header);
                uint32_t dataSize = 0;
                tovCheckObfHeader(header, header.fileSize, &dataSize);
                stcObfLayout layout{};
                if (tovCheckObjectFile(header, mLoadData[row], dataSize, mFileBuffers[row], mFileBufferSizes[row],
                                       &layout) ||
                    !mSetupRow(row, header, mLoadData[row], dataSize, mFileBuffers[row], mFileBufferSizes[row], layout,
                               false)) {
                    return mFailLoad(row);
                }
                mLoadData[row] = nullptr;
                file.ownsData = 1;
                file.TextureLoadCount = 0;
            }
            // One texture is made per call. With 3 textures the first two calls return 0, and the
            // third makes the last one and finishes; with none the first call finishes.
            if (file.TextureLoadCount < file.textureCount) {
                mCreateTexture(row, mFileBuffers[row], mFileBufferSizes[row], file.TextureLoadCount, name, 0);
                ++file.TextureLoadCount;
            }
            if (file.TextureLoadCount < file.textureCount) return 0;
            file.TextureLoadCount = 0;
            mFinishLoad(row);
            return 1;
        }
        case 6: {
            mUnloadRow(row);
            const int32_t size = reader->mGetSize(name);
            // The first four bytes are skipped by the decoder's caller, so a file of 4 bytes or
            // fewer has nothing to unpack.
            if (size <= 4) return mFailLoad(row);
            tovMemFree(mFileBuffers[row]);
            mFileBuffers[row] = static_cast<uint8_t*>(Alloc(static_cast<uint64_t>(size)));
            mFileBufferSizes[row] = static_cast<uint32_t>(size);
            if (!mFileBuffers[row]) return mFailLoad(row);
            if (!reader->mRead(name, mFileBuffers[row], static_cast<uint32_t>(size), 0)) {
                ZANT_ASSERT(0);
                return -1;
            }
            state = 7;
            return 0;
        }
        default:
            return mFailLoad(row);
    }
    // State 7 with the packed file read.
    uint8_t* packed = mFileBuffers[row];
    const uint32_t size = mFileBufferSizes[row];
    // Detached before building, because mBuildFromCompressed ends in mFinishLoad, which would free
    // the packed file that is also freed here.
    mFileBuffers[row] = nullptr;
    mFileBufferSizes[row] = 0;
    const bool built = mBuildFromCompressed(packed, size, row);
    tovMemFree(packed);
    // On success the state has already been set to finished inside mBuildFromCompressed.
    return built ? 1 : mFailLoad(row);
}

// Drives mLoadObjectFile to its end on the calling thread. The results differ from that method's:
// 0 means loaded and 1 means failed.
int32_t clsTov3DManager::mLoadArchiveSync(clsFileBase* reader, const char* name, int32_t row, bool compressed) {
    if (!mValidRow(row) || !reader) return 1;
    mUnloadRow(row);
    mDropLoadBuffers(row);
    // Makes the paced load start from the beginning, also for a row that was finished or halfway
    // through another load.
    mLoadStates[row] = -1;
    // While the flag is set, mFinishLoad passes the file buffer to FreeTextureBlockLater. The
    // destructor clears the flag on each way out of the loop below.
    struct SyncLoading {
        bool& flag;
        explicit SyncLoading(bool& f) : flag(f) { flag = true; }
        ~SyncLoading() { flag = false; }
    } syncLoading(mSyncLoading);
    for (;;) {
        const int32_t result = mLoadObjectFile(reader, name, row, compressed);
        if (result == 1) return 0;
        if (result < 0) {
            // A refused read leaves the state where it was; the row is free again.
            mFailLoad(row);
            return 1;
        }
        // A step may have started a read. Waiting here lets the next call find the file idle
        // instead of polling in a tight loop.
        tovWaitFileIdle(reader);
    }
}

// Returns true on failure and false when the row is loaded. It reads through a file handle of its
// own and uses local buffers, not the row's load buffers. The old row is unloaded first, so a
// failed load leaves it empty.
bool clsTov3DManager::mLoadFileSync(const char* path, int32_t row) {
    if (!mValidRow(row) || !path) return true;
    mUnloadRow(row);
    // The handle holds one reference for the whole load.
    const Zant::File::CFileHandlePtr handle = tovOpenFile(path);
    if (!handle) return true;
    uint8_t headerBytes[kObfHeaderSize];
    if (!handle->read(headerBytes, 0, kObfHeaderSize, 0)) return true;
    Zant::File::WaitFileIdle(handle.get());
    stcObfHeader header{};
    uint32_t dataSize = 0;
    // The handle's error is looked at after the wait, since a read that was accepted can still
    // fail while it runs.
    if (handle->error() < 0 || !tovReadObfHeader(headerBytes, kObfHeaderSize, &header) ||
        tovCheckObfHeader(header, handle->size(), &dataSize)) {
        return true;
    }
    auto* data = static_cast<uint8_t*>(Alloc(dataSize));
    if (!data) return true;
    bool failed = dataSize && !handle->read(data, kObfHeaderSize, dataSize, 0);
    if (!failed && dataSize) {
        Zant::File::WaitFileIdle(handle.get());
        failed = handle->error() < 0;
    }
    uint8_t* textures = nullptr;
    const uint32_t blockSize = header.textureOffset ? header.fileSize - header.textureOffset : 0;
    if (!failed && blockSize) {
        textures = static_cast<uint8_t*>(Alloc(blockSize));
        failed = !textures || !handle->read(textures, static_cast<int32_t>(header.textureOffset), blockSize, 1) ||
                 handle->error() < 0;
    }
    if (!failed) failed = !mSetupRowFromParts(row, header, data, dataSize, textures, blockSize, path, 0);
    // Until the setup succeeds both blocks belong to this method, so the failures of the later
    // reads and of the setup meet here to free them.
    if (failed) {
        tovMemFree(textures);
        tovMemFree(data);
        return true;
    }
    FreeTextureBlockLater(textures);
    // From here mReleaseResources frees the model data with the row. The flag is set after the
    // setup, because mSetupRow empties the row first.
    mRows[row].ownsData = 1;
    mFinishLoad(row);
    return false;
}

// The first of the single steps for callers that pace a load themselves. They return 0 on success
// and 1 on failure and do not move mLoadStates. This one only starts the read; the caller must
// wait for the file before using the header.
int32_t clsTov3DManager::mReadHeader(clsFileBase* readerArgument, const char* name, int32_t row) {
    if (!mValidRow(row) || !readerArgument || !name) return 1;
    const Zant::Core::intrusive_ptr<clsFileBase> reader(readerArgument);
    return reader->mRead(name, mHeaderSlots[row], kObfHeaderSize, 0) ? 0 : 1;
}

// Needs the header that mReadHeader has put in the row's slot, with that read complete. The block
// waits in mLoadData until it is handed over or dropped.
int32_t clsTov3DManager::mReadModelData(clsFileBase* readerArgument, const char* name, int32_t row) {
    if (!mValidRow(row) || !readerArgument || !name) return 1;
    const Zant::Core::intrusive_ptr<clsFileBase> reader(readerArgument);
    stcObfHeader header{};
    tovReadObfHeader(mHeaderSlots[row], kObfHeaderSize, &header);
    const int32_t entrySize = reader->mGetSize(name);
    uint32_t dataSize = 0;
    if (entrySize < 0 || tovCheckObfHeader(header, static_cast<uint32_t>(entrySize), &dataSize)) return 1;
    tovMemFree(mLoadData[row]);
    mLoadData[row] = static_cast<uint8_t*>(Alloc(dataSize));
    if (!mLoadData[row]) return 1;
    if (!dataSize) return 0;
    return reader->mRead(name, mLoadData[row], dataSize, kObfHeaderSize) ? 0 : 1;
}

// Reads a packed file whole into the row's file buffer, for mDecodeAndBuild to unpack once the
// read is complete.
int32_t clsTov3DManager::mReadWholeFile(clsFileBase* readerArgument, const char* name, int32_t row) {
    if (!mValidRow(row) || !readerArgument || !name) return 1;
    const Zant::Core::intrusive_ptr<clsFileBase> reader(readerArgument);
    tovMemFree(mFileBuffers[row]);
    mFileBuffers[row] = nullptr;
    mFileBufferSizes[row] = 0;
    const int32_t size = reader->mGetSize(name);
    if (size <= 0) return 1;
    mFileBuffers[row] = static_cast<uint8_t*>(Alloc(static_cast<uint64_t>(size)));
    if (!mFileBuffers[row]) return 1;
    mFileBufferSizes[row] = static_cast<uint32_t>(size);
    return reader->mRead(name, mFileBuffers[row], static_cast<uint32_t>(size), 0) ? 0 : 1;
}

// Uses up the buffer of mReadWholeFile whether or not the build succeeds, so another try needs
// another read. As in the paced load, the buffer is detached before mBuildFromCompressed can drop
// it.
int32_t clsTov3DManager::mDecodeAndBuild(int32_t row) {
    if (!mValidRow(row) || !mFileBuffers[row]) return 1;
    uint8_t* packed = mFileBuffers[row];
    const uint32_t size = mFileBufferSizes[row];
    mFileBuffers[row] = nullptr;
    mFileBufferSizes[row] = 0;
    const bool built = mBuildFromCompressed(packed, size, row);
    tovMemFree(packed);
    return built ? 0 : 1;
}

// --- vertices ---------------------------------------------------------------------

bool clsTov3DManager::mBuildVertices(int32_t row) {
    // Rewrites the file's float vertices into the layouts used for drawing: 36 bytes become 28 in
    // version 1, and 60 become 40 otherwise. The file's vertices are left as they are, so the
    // method can run again.
    if (!mValidRow(row) || !mRows[row].modelData) return false;
    stcObfFile& file = mRows[row];
    // A second conversion replaces the first, whose buffer would otherwise be lost when
    // file.converted is overwritten.
    if (file.convertedState != -1) mReleaseVertices(row);
    const bool v1 = file.version == 1;
    const uint32_t stride = v1 ? 28 : 40;
    const uint32_t sourceStride = v1 ? 36 : 60;
    if (tovVertexBufferCreate(&file.converted) != 0) return false;
    // A row without vertices asks for zero bytes, and a failed allocation is then no error: the
    // row counts as converted.
    if (tovVertexBufferAlloc(file.converted, size_t{file.vertexCount} * stride) != 0 && file.vertexCount) {
        tovVertexBufferDestroy(file.converted);
        file.converted = nullptr;
        return false;
    }
    file.convertedState = 1;
    file.convertedData = tovVertexBufferGetData(file.converted, 0);
    auto* out = static_cast<uint8_t*>(file.convertedData);
    for (uint32_t v = 0; v < file.vertexCount; ++v) {
        const uint8_t* in = file.vertices + size_t{v} * sourceStride;
        float f[10];
        uint32_t colour;
        if (v1) {
            const float c0 = ReadF32(in + 12), c1 = ReadF32(in + 16), c2 = ReadF32(in + 20), c3 = ReadF32(in + 24);
            // Colour parts are scaled by 255 and truncated, and only the low byte is kept: 0.5
            // gives 127, 1.0 gives 255, and 2.0 gives 510, which wraps to 254 instead of stopping
            // at 255. Here the file's first part ends in the lowest byte.
            colour = ColourByte(c1) << 24 | ColourByte(c2) << 16 | ColourByte(c3) << 8 | ColourByte(c0);
            // The 0.0f holds the place of the packed colour, so that the index matches the output:
            // f[5] belongs at byte 5 x 4 = 20.
            const float values[7] = {ReadF32(in), ReadF32(in + 4), ReadF32(in + 8), 1.0f, 0.0f, ReadF32(in + 28),
                                     ReadF32(in + 32)};
            std::memcpy(f, values, sizeof values);
            std::memcpy(out, f, 16);
            std::memcpy(out + 16, &colour, 4);
            std::memcpy(out + 20, f + 5, 8);
        } else {
            const float c0 = ReadF32(in + 36), c1 = ReadF32(in + 40), c2 = ReadF32(in + 44), c3 = ReadF32(in + 48);
            // The order differs from version 1: the first part goes to the highest byte. Parts
            // 1.0, 0.5, 0, 0 give 0xFF00007F.
            colour = ColourByte(c0) << 24 | ColourByte(c3) << 16 | ColourByte(c2) << 8 | ColourByte(c1);
            // The second position value changes sign here, but not in version 1. The 1.0f and the
            // 0.0f are filled in; the latter is the colour's place at byte 28.
            const float values[10] = {ReadF32(in),      -ReadF32(in + 4), ReadF32(in + 8),  ReadF32(in + 12),
                                      ReadF32(in + 16), ReadF32(in + 20), 1.0f,             0.0f,
                                      ReadF32(in + 52), ReadF32(in + 56)};
            std::memcpy(f, values, sizeof values);
            std::memcpy(out, f, 28);
            std::memcpy(out + 28, &colour, 4);
            std::memcpy(out + 32, f + 8, 8);
        }
        out += stride;
    }
    // Only the 40-byte layout is copied to the engine buffer. Rows of version 1 keep their
    // converted vertices in file.converted alone.
    if (!v1 && file.engineBuffer && file.engineBuffer->buffer && file.vertexCount) {
        file.engineBuffer->buffer->update(0, file.vertexCount * 40, file.convertedData);
    }
    return true;
}

// Frees the converted copy at once, without the wait of mUnloadRow. The file's own vertices stay,
// so mBuildVertices can make the copy again.
void clsTov3DManager::mReleaseVertices(int32_t row) {
    if (!mValidRow(row)) return;
    stcObfFile& file = mRows[row];
    tovVertexBufferDestroy(file.converted);
    file.converted = nullptr;
    file.convertedData = nullptr;
    file.convertedState = -1;
}

// --- release ----------------------------------------------------------------------

void clsTov3DManager::mReleaseResources(stcObfFile& file) {
    // The flags decide what is freed: model data only when the row owns it, texture tables only
    // when they are not another row's. The engine buffer is handed to delayed deletion even when
    // the rest goes now. The record ends empty, so a second call finds nothing left to free.
    if (file.ownsData) tovMemFree(file.modelData);
    if (!file.sharesTextures) {
        for (uint32_t t = 0; file.textures && t < file.textureCount; ++t) tovReleaseTexture(file.textures[t]);
        delete[] file.textures;
        delete[] file.textureInfo;
    }
    if (file.convertedState != -1 || file.converted) tovVertexBufferDestroy(file.converted);
    tovDelayDeleteVertexBuffer(g_DelayDeleteMgr, file.engineBuffer, kTovReleaseDelayFrames);
    EmptyRow(file);
}

// Empties the row but lets its resources live on in the pending list for kTovReleaseDelayFrames
// counted frames, unless the row asks for immediate release. The load state is not touched.
void clsTov3DManager::mUnloadRow(int32_t row) {
    if (!mValidRow(row)) return;
    stcObfFile& file = mRows[row];
    if (!file.modelData) return;
    if (file.releaseImmediate) {
        mReleaseResources(file);
        return;
    }
    for (int32_t i = 0; i < mPending; ++i) {
        // The block's address is compared as well as the row: a row reloaded with other data gets
        // an entry of its own, so one row can wait in the list more than once.
        if (mPendingRow[i] == row && mPendingRows[i].modelData == file.modelData) {
            // Built again over the same block while its release waits: the
            // wait starts again, and what this build made besides goes with it.
            mPendingCountdown[i] = kTovReleaseDelayFrames;
            stcObfFile extra = file;
            // The waiting entry remains the one owner of the block. With the flag cleared,
            // releasing this copy cannot free the block early.
            extra.ownsData = 0;
            mReleaseResources(extra);
            EmptyRow(file);
            return;
        }
    }
    if (mPending >= kTovObfRowCount) {
        // The list is full: the oldest entry goes now to make room.
        mReleaseResources(mPendingRows[0]);
        // The three arrays describe the same entries by index, so they have to move down together.
        std::memmove(mPendingCountdown, mPendingCountdown + 1, sizeof(int32_t) * (kTovObfRowCount - 1));
        std::memmove(mPendingRow, mPendingRow + 1, sizeof(int32_t) * (kTovObfRowCount - 1));
        for (int32_t i = 1; i < kTovObfRowCount; ++i) mPendingRows[i - 1] = mPendingRows[i];
        --mPending;
    }
    // The entry takes over ownership with the plain copy. The row must be emptied afterwards, or
    // the same resources would be released twice.
    mPendingRows[mPending] = file;
    mPendingCountdown[mPending] = kTovReleaseDelayFrames;
    mPendingRow[mPending] = row;
    ++mPending;
    EmptyRow(file);
}

void clsTov3DManager::mProcessPendingReleases() {
    // A skipped draw does not count as a frame, so the wait is measured in frames that were drawn.
    if (tovIsDrawSkipped() || mPending == 0) return;
    int32_t kept = 0;
    // Releases what has run out and closes the gaps in the same pass, keeping the order, oldest
    // first. Countdowns 1, 3, 2 become 0, 2, 1: the first entry is released and the others move to
    // places 0 and 1.
    for (int32_t i = 0; i < mPending; ++i) {
        if (--mPendingCountdown[i] <= 0) {
            mReleaseResources(mPendingRows[i]);
            continue;
        }
        mPendingCountdown[kept] = mPendingCountdown[i];
        mPendingRow[kept] = mPendingRow[i];
        mPendingRows[kept] = mPendingRows[i];
        ++kept;
    }
    mPending = kept;
}

// Besides unloading, this resets the load state to -1. After mUnloadRow alone a finished row would
// still count as loaded, and mLoadObjectFile would return 1 without reading.
void clsTov3DManager::mReleaseRow(int32_t row) {
    if (!mValidRow(row)) return;
    mUnloadRow(row);
    mLoadStates[row] = -1;
    mDropLoadBuffers(row);
}

// Most resources are only queued here; they go with later frame steps or with the destructor.
void clsTov3DManager::mUnloadAll() {
    for (int32_t row = 0; row < kTovObfRowCount; ++row) {
        if (mRows[row].modelData) mUnloadRow(row);
    }
}

// --- queries ----------------------------------------------------------------------

bool clsTov3DManager::mIsIdle() const {
    // A row that is released, not started or finished counts as idle; the states between mean that
    // a load is under way.
    for (int32_t state : mLoadStates) {
        if (state != -1 && state != 0 && state != kTovLoadFinished) return false;
    }
    return true;
}

bool clsTov3DManager::mIsLoaded(int32_t row) const { return mValidRow(row) && mLoadStates[row] == kTovLoadFinished; }

int32_t clsTov3DManager::mLoadState(int32_t row) const { return mValidRow(row) ? mLoadStates[row] : -1; }

stcObfFile* clsTov3DManager::mGetRow(int32_t row) { return mValidRow(row) ? &mRows[row] : nullptr; }

// The flag lives in the row and is reset whenever the row is emptied, so it has to be set again
// after each build.
void clsTov3DManager::mSetReleaseImmediate(int32_t row, uint32_t flag) {
    if (mValidRow(row)) mRows[row].releaseImmediate = flag;
}

uint32_t clsTov3DManager::mIsReleaseImmediate(int32_t row) const {
    return mValidRow(row) ? mRows[row].releaseImmediate : 0;
}

// --- entry points -----------------------------------------------------------------

clsTov3DManager* tov3DManagerInstance() { return g_Tov3DManager; }

// Counts the pending releases without moving the buffer index. Calling this and tov3DManagerFrame
// in one frame shortens the wait by two.
void tov3DManagerFrameStep() {
    if (g_Tov3DManager) g_Tov3DManager->mProcessPendingReleases();
}

void tov3DManagerFrame() {
    if (!g_Tov3DManager) return;
    // Runs 0, 1, 2 and back to 0.
    g_Tov3DManager->mBufferIndex = (g_Tov3DManager->mBufferIndex + 1) % 3;
    g_Tov3DManager->mProcessPendingReleases();
}

void tov3DManagerTerm() {
    if (g_Tov3DManager) g_Tov3DManager->mUnloadAll();
}

stcObfFile* tovGetObjectFileRow(int32_t row) { return g_Tov3DManager ? g_Tov3DManager->mGetRow(row) : nullptr; }

// Null until mBuildVertices has run for the row, even when its file is loaded.
void* tovGetRowVertexData(int32_t row) {
    const stcObfFile* file = tovGetObjectFileRow(row);
    return file ? file->convertedData : nullptr;
}

bool tovRowHasNoVertexData(int32_t row) { return tovGetRowVertexData(row) == nullptr; }

// True only when both the build and the vertex conversion succeed. If only the conversion fails,
// the row stays built and still has to be unloaded. The image is used in place, as in
// mBuildFromImage.
bool tovBuildObjectRowFromImage(const void* image, size_t size, int32_t row) {
    if (!g_Tov3DManager || !g_Tov3DManager->mBuildFromImage(image, size, row)) return false;
    return g_Tov3DManager->mBuildVertices(row);
}

void tovUnloadObjectRow(int32_t row) {
    if (g_Tov3DManager) g_Tov3DManager->mUnloadRow(row);
}

bool tovBuildEffectObjectRow(const void* image, size_t size, int32_t row) {
    return tovBuildObjectRowFromImage(image, size, row);
}

// True means failure, as in mLoadFileSync, so the result of mBuildVertices is turned round.
bool tovLoadObjectFileSync(const char* path, int32_t row) {
    if (!g_Tov3DManager || g_Tov3DManager->mLoadFileSync(path, row)) return true;
    return !g_Tov3DManager->mBuildVertices(row);
}
