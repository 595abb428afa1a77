/*
 * Reads package headers, tables and block fields out of raw bytes and checks offsets and counts
 * before anything is built from them. ParseLumetPackageHeader finds the resident size;
 * ParseLumetPackage calls it again, then walks the table into lists of typed blocks and textures.
 * A refusal is a text and success is null; a refused layout may be partly filled and must not be
 * used. The small functions before them pack, unpack and hash the 64-bit ids.
 */
#include "lumet/package_format.h"

#include "core/byte_order.h"

namespace Zant::Lumet {

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;
using Zant::Core::ReadU64;

// The first character goes into the lowest byte: "abc" becomes 0x636261. Characters after the
// eighth are dropped, and a null or empty name gives 0.
uint64_t MakeLumetResourceId(const char* name) {
    uint64_t id = 0;
    for (int i = 0; i < 8 && name != nullptr && name[i] != 0; ++i) {
        // The step through uint8_t stops a character of 0x80 or above, where char is signed, from
        // filling the higher bytes with ones.
        id |= static_cast<uint64_t>(static_cast<uint8_t>(name[i])) << (8 * i);
    }
    return id;
}

// Reverses the packing, 0x636261 back to "abc". The first zero byte ends the text, and a full
// eight characters put the terminator in text[8].
void LumetResourceIdText(uint64_t id, char text[9]) {
    int i = 0;
    for (; i < 8; ++i) {
        const char c = static_cast<char>(id >> (8 * i));
        if (c == 0) break;
        text[i] = c;
    }
    text[i] = 0;
}

// FNV-1a over the eight bytes, lowest first, so the result does not depend on the machine's byte
// order.
uint64_t LumetHashKey(uint64_t key) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (int i = 0; i < 8; ++i) {
        hash ^= (key >> (8 * i)) & 0xFF;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

namespace {

// Subtracting instead of adding keeps huge sizes from wrapping: offset 100 plus size 2^64 - 16
// would wrap to 84 and pass a limit of 200, but here the size exceeds 200 - 100 and fails.
bool Fits(uint64_t offset, uint64_t size, uint64_t limit) { return offset <= limit && size <= limit - offset; }

// The checks of one typed block's own fields; the block lies within the
// resident part already.
const char* CheckTypedBlock(const uint8_t* block, uint32_t blockSize, uint32_t type) {
    switch (type) {
        case kLumetTypeGroup: {
            if (blockSize < 24) return "group block too small";
            const int32_t count = static_cast<int32_t>(ReadU32(block + 16));
            if (count < 0) return "group record count negative";
            if (!Fits(24, uint64_t(count) * kGroupRecordSize, blockSize)) return "group records past their block";
            return nullptr;
        }
        case kLumetTypeAnimation: {
            if (blockSize < kAnimationMinBlock) return "animation block too small";
            for (uint32_t field : kAnimationTableFields) {
                if (ReadU32(block + field) > blockSize) return "animation table offset past its block";
            }
            const uint32_t refs = ReadU16(block + kAnimationRefCountField);
            // Four bytes per reference: 5 references at offset 96 need a block of at least 116
            // bytes.
            if (!Fits(ReadU32(block + 80), uint64_t(refs) * 4, blockSize)) return "animation reference list past its block";
            return nullptr;
        }
        case kLumetTypeEmitter: {
            if (blockSize < 16 + 20) return "emitter block too small";
            const uint32_t count = ReadU16(block + 24);
            // The stored offset counts from byte 16 of the block, so a value of 20 puts the
            // records at byte 36.
            const uint64_t records = 16ull + ReadU32(block + 32);
            if (!Fits(records, uint64_t(count) * kEmitterRecordSize, blockSize)) return "emitter records past their block";
            return nullptr;
        }
        case kLumetTypeEmitterShader:
            return nullptr;
        default:
            return "unknown resource type code";
    }
}

}  // namespace

// loadFile calls this with just the header in memory, before it allocates; residentSize is written
// on success alone.
const char* ParseLumetPackageHeader(const uint8_t* header, size_t available, uint64_t fileSize, uint32_t* residentSize) {
    if (available < kPackageHeaderSize || fileSize < kPackageHeaderSize) return "package shorter than its header";
    const uint32_t resident = ReadU32(header + 32);
    if (resident < kPackageHeaderSize) return "resident size smaller than the header";
    if (resident > fileSize) return "resident size past the end of the file";
    *residentSize = resident;
    return nullptr;
}

const char* ParseLumetPackage(const uint8_t* data, size_t available, uint64_t fileSize, LumetPackageLayout* layout) {
    uint32_t resident = 0;
    if (const char* error = ParseLumetPackageHeader(data, available, fileSize, &resident)) return error;
    if (available < resident) return "resident part incomplete";
    // Summed in 64 bits, since five 32-bit counts could wrap. Once the table fits the resident
    // size, the casts back to 32 bits lose nothing.
    const uint64_t groupLike = uint64_t(ReadU32(data + 4)) + ReadU32(data + 8) + ReadU32(data + 16);
    const uint64_t textures = ReadU32(data + 12);
    const uint64_t shaders = ReadU32(data + 20);
    const uint64_t entries = groupLike + textures + shaders;
    if (!Fits(kPackageHeaderSize, entries * kPackageEntrySize, resident)) return "resource table past the resident part";
    layout->groupLikeCount = static_cast<uint32_t>(groupLike);
    layout->textureCount = static_cast<uint32_t>(textures);
    layout->shaderCount = static_cast<uint32_t>(shaders);
    layout->residentSize = resident;
    layout->typed.clear();
    layout->textures.clear();
    layout->typed.reserve(groupLike + shaders);
    layout->textures.reserve(textures);
    uint64_t shadersSeen = 0;
    for (uint64_t i = 0; i < entries; ++i) {
        const uint8_t* entry = data + kPackageHeaderSize + i * kPackageEntrySize;
        LumetEntryInfo info;
        info.entryIndex = static_cast<int32_t>(i);
        info.blockOffset = ReadU32(entry + 16);
        // Typed entries come first: with 3 group-like, 1 shader and 2 textures, entries 0 to 3 are
        // typed, 4 and 5 textures. A typed entry supplies just the offset; id, size and type come
        // from the block.
        if (i < groupLike + shaders) {
            if (!Fits(info.blockOffset, kResourceKeySize, resident)) return "typed block past the resident part";
            const uint8_t* block = data + info.blockOffset;
            info.id = ReadU64(block);
            info.blockSize = ReadU32(block + 8);
            info.type = ReadU32(block + 12);
            if (info.blockSize < kResourceKeySize || !Fits(info.blockOffset, info.blockSize, resident)) {
                return "typed block size past the resident part";
            }
            if (info.type == kLumetTypeTexture) return "texture type code in a typed block";
            if (const char* error = CheckTypedBlock(block, info.blockSize, info.type)) return error;
            if (info.type == kLumetTypeEmitterShader) ++shadersSeen;
            layout->typed.push_back(info);
        } else {
            // A texture block may lie outside the resident part, so its key is taken from the
            // table entry and its extent is measured against the file size.
            info.id = ReadU64(entry);
            info.blockSize = ReadU32(entry + 8);
            info.type = ReadU32(entry + 12);
            info.width = ReadU32(entry + 20);
            info.height = ReadU32(entry + 24);
            if (info.type != kLumetTypeTexture) return "texture entry with another type code";
            if (info.blockSize < kResourceKeySize + kTextureHeaderSize || !Fits(info.blockOffset, info.blockSize, fileSize)) {
                return "texture block past the end of the file";
            }
            layout->textures.push_back(info);
        }
    }
    // The resource array holds every typed entry that is not a shader; the
    // counts must agree with the blocks, or the arrays would be overrun.
    if (shadersSeen != shaders) return "emitter-shader count disagrees with the blocks";
    return nullptr;
}

// Needs 32 readable bytes at header. The last test adds in 64 bits, so a first word near 2^32
// cannot wrap to a small sum.
bool IsLumetTextureHeaderValid(const uint8_t* header, uint32_t blockSize) {
    if (header[14] == 0 || ReadU16(header + 8) == 0 || ReadU16(header + 10) == 0) return false;
    if (ReadU32(header + 28) == 0xFFFFFFFFu) return false;
    return uint64_t(ReadU32(header)) + kResourceKeySize + kTextureHeaderSize <= blockSize;
}

}  // namespace Zant::Lumet
