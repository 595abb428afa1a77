#pragma once
// The 3D object file ("obf"): a 48-byte header, eight sections (id tables,
// model entries, node records, key sets, keys, mesh entries, primitives),
// the vertex data and an optional texture block. Offsets are from the start
// of the file; the model data block is the file from byte 48 up to the
// texture block (or the end of the file).
//
// Files come from outside, so every count, offset and index the draw and the
// motion follow is checked here before a row is set up over them: a damaged
// file fails its load with a reason instead of being read past its end.

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kObfHeaderSize = 48;
inline constexpr uint32_t kObfSectionCount = 8;
inline constexpr uint32_t kObfKeySetSize = 40;
inline constexpr uint32_t kObfKeySize = 16;
inline constexpr uint32_t kObfModelEntryHeader = 28;
inline constexpr uint32_t kObfNodeEntryHeader = 12;
inline constexpr uint32_t kObfMeshEntryHeader = 28;
// Every primitive is read with the version-2 field positions, whatever its
// version, so this much of each record must lie inside the block.
inline constexpr uint32_t kObfPrimitiveFieldsSize = 48;

enum EObfSection : uint32_t {
    kObfMeshIds = 0,
    kObfModelIds = 1,
    kObfModels = 2,
    kObfNodes = 3,
    kObfKeySets = 4,
    kObfKeys = 5,
    kObfMeshes = 6,
    kObfPrimitives = 7,
};

struct stcObfHeader {
    uint32_t fileSize;
    uint32_t version;
    uint32_t sectionOffset[kObfSectionCount];
    uint32_t vertexOffset;
    uint32_t textureOffset;  // 0: no texture block
};

struct stcObfIdEntry {
    int16_t id;
    int16_t index;
};

// What a checked file gives: every count, and where its parts lie.
struct stcObfLayout {
    uint32_t version;               // 1 or 2
    uint32_t modelDataSize;         // bytes of the model data block
    uint32_t sectionCount[kObfSectionCount];
    uint32_t sectionStart[kObfSectionCount];  // in the model data block; 0 with no section
    bool sectionPresent[kObfSectionCount];
    uint32_t vertexCount;
    uint32_t vertexStart;           // in the model data block
    uint32_t vertexStride;          // 36 or 60
    uint32_t primitiveHeader;       // 24 or 48
    uint32_t textureCount;
    uint32_t textureBlockSize;      // bytes from the texture offset to the end of the file
};

// The header from the first 48 bytes; false when fewer are given.
bool tovReadObfHeader(const void* bytes, size_t size, stcObfHeader* out);

// Checks the header against the bytes the file has (`available`; the header's
// own size must not exceed it) and gives the model data block's size. Null
// when sound, otherwise the reason.
const char* tovCheckObfHeader(const stcObfHeader& header, uint64_t available, uint32_t* modelDataSize);

// Checks the whole file: the header, every section, record and index against
// the model data block, and the texture block (null when the file has none,
// or to be checked later by its count). Fills `layout` when sound; null then,
// otherwise the reason.
const char* tovCheckObjectFile(const stcObfHeader& header, const uint8_t* modelData, size_t modelDataSize,
                               const uint8_t* textureBlock, size_t textureBlockSize, stcObfLayout* layout);

// Checks a whole file image (header, model data and texture block in one).
const char* tovCheckObjectFileImage(const void* image, size_t size, stcObfHeader* header, stcObfLayout* layout);

// One texture record of a checked texture block: its bytes from the image
// data to the end of the block.
struct stcObfTextureRecord {
    uint8_t frameCount;
    uint8_t duration;
    uint8_t kind;  // 0 TXF image, 1 palette image, 2 map texture
    const uint8_t* image;
    size_t imageSize;
};

// The texture count of a texture block, checking the offset table and every
// record head; -1 when the block is damaged.
int64_t tovCheckObfTextureBlock(const uint8_t* block, size_t size);
// Texture record `index` of a checked block.
stcObfTextureRecord tovGetObfTextureRecord(const uint8_t* block, size_t size, uint32_t index);
