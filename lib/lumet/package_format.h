#pragma once
// The layout of an effect package: a 48-byte header with the entry counts and
// the resident size, a table of 32-byte entries, then the typed blocks (within
// the resident part) and the texture blocks (anywhere in the file). Packages
// come from outside, so the parser checks every count, offset, size and type
// code against the bytes before anything is built from them.

#include <cstddef>
#include <cstdint>

#include "core/memory/engine_allocator.h"

namespace Zant::Lumet {

inline constexpr size_t kPackageHeaderSize = 48;
inline constexpr size_t kPackageEntrySize = 32;
inline constexpr size_t kResourceKeySize = 16;
inline constexpr size_t kTextureHeaderSize = 32;
inline constexpr size_t kEmitterRecordSize = 896;
inline constexpr size_t kGroupRecordSize = 16;

enum LumetResourceType : uint32_t {
    kLumetTypeTexture = 0,
    kLumetTypeGroup = 1,
    kLumetTypeAnimation = 2,
    kLumetTypeEmitter = 3,
    kLumetTypeEmitterShader = 4,
};

// Block-relative places of an animation block's eight tables, in the order of
// the animation resource's table slots; the last one is the reference list.
inline constexpr uint32_t kAnimationTableFields[8] = {40, 48, 44, 52, 64, 60, 76, 80};
inline constexpr uint32_t kAnimationRefCountField = 36;  // u16, block-relative
inline constexpr size_t kAnimationMinBlock = 84;

// Up to eight characters of a name, zero padded, the first character lowest.
uint64_t MakeLumetResourceId(const char* name);
// The id's characters up to the first zero, at most eight, into text (9 bytes).
void LumetResourceIdText(uint64_t id, char text[9]);
// 64-bit FNV-1a over the eight bytes of a key, lowest byte first.
uint64_t LumetHashKey(uint64_t key);

struct LumetEntryInfo {
    uint64_t id = 0;
    uint32_t blockSize = 0;
    uint32_t type = 0;
    uint32_t blockOffset = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t entryIndex = 0;
};

struct LumetPackageLayout {
    uint32_t groupLikeCount = 0;  // groups, animations and emitters together
    uint32_t textureCount = 0;
    uint32_t shaderCount = 0;
    uint32_t residentSize = 0;
    // In table order: the typed entries (groups, animations, emitters and
    // emitter shaders), then the textures.
    Zant::Core::CEngineVector<LumetEntryInfo> typed;
    Zant::Core::CEngineVector<LumetEntryInfo> textures;
};

// Parses and checks a package of which the first `available` bytes are at
// hand and whose whole file is `fileSize` bytes long (texture blocks may lie
// past the resident part). Returns null on success, else a text that says
// what is wrong.
const char* ParseLumetPackage(const uint8_t* data, size_t available, uint64_t fileSize, LumetPackageLayout* layout);

// Checks of the header alone: the resident size it announces, or null text on
// success.
const char* ParseLumetPackageHeader(const uint8_t* header, size_t available, uint64_t fileSize, uint32_t* residentSize);

// Whether a texture block's 32-byte header is usable: non-zero depth and
// dimensions, the end marker not set, and its stored pixels inside the block.
bool IsLumetTextureHeaderValid(const uint8_t* header, uint32_t blockSize);

}  // namespace Zant::Lumet
