#pragma once
// Vertex formats: the layout of one vertex as a short list of elements, each
// a component type and a component count. The registry g_GraVertexFormats
// gives every distinct layout a small id (ids are dense, the first format
// registered gets 0) and any number of names. Records never move while the
// registry exists: threads and meshes keep pointers to them.

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "core/string.h"

namespace Zant::Gra {

// Component types of an element, by the code a format stores.
enum EGraVertexElementType : uint32_t {
    kGraVertexSkip = 0,  // occupies its bytes; no input of a program takes it
    kGraVertexFloat = 1,
    kGraVertexHalf = 2,
    kGraVertexChar = 3,
    kGraVertexShort = 4,
    kGraVertexInt = 5,
    kGraVertexByte = 6,
    kGraVertexUshort = 7,
    kGraVertexUint = 8,
    kGraVertexCharNorm = 9,
    kGraVertexShortNorm = 10,
    kGraVertexByteNorm = 11,
    kGraVertexUshortNorm = 12,
};
inline constexpr uint32_t kGraVertexTypeCount = 13;

struct CGraVertexElement {
    uint32_t type;
    uint32_t count;
};

// The type's name as formats are described ("float", "byte_norm", ...), and
// its bytes per component; null and 0 for an unknown code.
const char* GraVertexTypeName(uint32_t type);
uint32_t GraVertexTypeBytes(uint32_t type);

class CGraVertexFormat {
public:
    static constexpr uint32_t kMaxElements = 16;
    static constexpr uint32_t kNameLength = 64;

    // "VertexFormat(name): {float3/byte_norm4/float2}".
    Core::CString describe() const;
    uint32_t vertexBytes(uint32_t vertexCount) const { return vertexCount * stride; }
    // Memory for that many vertices: class 0 from the frame heap's static
    // heap, 1 from its dynamic heap (16-byte aligned), 2 from the frame
    // allocator (valid for three frames); null otherwise or when full.
    void* allocVertices(uint32_t vertexCount, int32_t memoryClass) const;

    char name[kNameLength];  // the first name registered
    int32_t id;              // -1 for the invalid format
    CGraVertexElement elements[kMaxElements];
    uint32_t skipCount;
    uint32_t elementCount;
    uint32_t stride;
    uint8_t offsets[kMaxElements];
    uint8_t sizes[kMaxElements];
};

class CGraVertexFormatRegistry {
public:
    static constexpr int32_t kNameTaken = static_cast<int32_t>(0x80000000u);
    static constexpr int32_t kNameEmpty = static_cast<int32_t>(0x80000001u);
    // More than 16 elements, or a vertex larger than a byte can measure.
    static constexpr int32_t kTooLarge = static_cast<int32_t>(0x80000002u);
    static constexpr uint32_t kReserved = 256;

    CGraVertexFormatRegistry() = default;
    CGraVertexFormatRegistry(const CGraVertexFormatRegistry&) = delete;
    CGraVertexFormatRegistry& operator=(const CGraVertexFormatRegistry&) = delete;

    // The id of the format; an element list already known under another
    // name gives that format's id and the name becomes one more of its names.
    int32_t registerFormat(const CGraVertexElement* elements, uint32_t elementCount, const char* name);
    // The record of a valid id (not checked).
    CGraVertexFormat* getFormat(int32_t id) { return &formats[static_cast<size_t>(id)]; }
    // Null for a name never registered.
    CGraVertexFormat* findFormat(const char* name);
    uint32_t formatCount() const { return static_cast<uint32_t>(formats.size()); }

    std::deque<CGraVertexFormat> formats;  // by id; a deque keeps every record in place
    std::map<std::string, int32_t> names;
};

// The format of a mesh without a vertex buffer: "invalidate format", id -1,
// no elements, stride 0.
const CGraVertexFormat* GetInvalidVertexFormat();

}  // namespace Zant::Gra

extern Zant::Gra::CGraVertexFormatRegistry* g_GraVertexFormats;
