/*
 * Registers vertex layouts under names and answers questions about them: their text form, their
 * byte sizes and memory for their vertices. registerFormat checks the name, computes offsets and
 * stride in a zero-filled candidate, then either adds the name to an equal layout or appends a new
 * record. The id is the record's index in the deque, which is what lets getFormat and findFormat
 * reach it by plain indexing. The component type table drives both the sizes and the descriptions.
 */
#include "gra/gra_vertex_format.h"

#include <cstring>

#include "gra/gra_frame_allocator.h"
#include "gra/gra_frame_heap.h"

Zant::Gra::CGraVertexFormatRegistry* g_GraVertexFormats = nullptr;

namespace Zant::Gra {

namespace {

struct TypeInfo {
    const char* name;
    uint32_t bytes;
};

constexpr TypeInfo kTypes[kGraVertexTypeCount] = {
    {"skip", 1},  {"float", 4}, {"half", 2},      {"char", 1},       {"short", 2},     {"int", 4},
    {"byte", 1},  {"ushort", 2}, {"uint", 4},     {"char_norm", 1},  {"short_norm", 2}, {"byte_norm", 1},
    {"ushort_norm", 2},
};

// The id of -1 is no index, so this record must not be looked up through getFormat.
const CGraVertexFormat kInvalidFormat = {"invalidate format", -1, {}, 0, 0, 0, {}, {}};

}  // namespace

const char* GraVertexTypeName(uint32_t type) { return type < kGraVertexTypeCount ? kTypes[type].name : nullptr; }

uint32_t GraVertexTypeBytes(uint32_t type) { return type < kGraVertexTypeCount ? kTypes[type].bytes : 0; }

Core::CString CGraVertexFormat::describe() const {
    std::string text = "VertexFormat(";
    text += name;
    text += "): {";
    for (uint32_t i = 0; i < elementCount; ++i) {
        const char* type = GraVertexTypeName(elements[i].type);
        text += type ? type : "?";
        text += std::to_string(elements[i].count);
        // The last element closes the brace, so a list without elements needs the separate close
        // below.
        text += i + 1 < elementCount ? "/" : "}";
    }
    if (elementCount == 0) text += "}";
    return Core::CString(text.c_str());
}

void* CGraVertexFormat::allocVertices(uint32_t vertexCount, int32_t memoryClass) const {
    // Widened before multiplying, so a large vertex count does not wrap at 32 bits.
    const size_t bytes = size_t{vertexCount} * stride;
    switch (memoryClass) {
        case 0: return g_GraFrameHeap ? g_GraFrameHeap->staticHeap.alloc(bytes, 16) : nullptr;
        case 1: return g_GraFrameHeap ? g_GraFrameHeap->dynamicHeap.alloc(bytes, 16) : nullptr;
        case 2: return g_GraFrameAllocator ? g_GraFrameAllocator->alloc(16, bytes) : nullptr;
        default: return nullptr;
    }
}

int32_t CGraVertexFormatRegistry::registerFormat(const CGraVertexElement* elements, uint32_t elementCount,
                                                 const char* name) {
    if (!name || !name[0]) return kNameEmpty;
    // A name is refused even when it comes back with the layout it already stands for.
    if (names.count(name)) return kNameTaken;
    if (elementCount > CGraVertexFormat::kMaxElements || (elementCount && !elements)) return kTooLarge;

    CGraVertexFormat candidate{};
    uint32_t stride = 0;
    for (uint32_t i = 0; i < elementCount; ++i) {
        candidate.elements[i] = elements[i];
        // Float 3, byte_norm 4 and float 2 give sizes 12, 4 and 8, offsets 0, 12 and 16, and a
        // stride of 24. An unknown type has size 0.
        const uint32_t size = (elements[i].count & 0xFF) * GraVertexTypeBytes(elements[i].type);
        // Offsets and sizes are kept in bytes.
        if (size > 0xFF || stride > 0xFF) return kTooLarge;
        candidate.offsets[i] = static_cast<uint8_t>(stride);
        candidate.sizes[i] = static_cast<uint8_t>(size);
        stride += size;
        if (elements[i].type == kGraVertexSkip) ++candidate.skipCount;
    }
    candidate.elementCount = elementCount;
    candidate.stride = stride;

    for (const CGraVertexFormat& format : formats) {
        if (format.elementCount == elementCount && format.stride == stride &&
            std::memcmp(format.elements, candidate.elements, sizeof(CGraVertexElement) * elementCount) == 0) {
            // The record keeps its first name, so describe shows that one for every later name
            // too.
            names.emplace(name, format.id);
            return format.id;
        }
    }
    candidate.id = static_cast<int32_t>(formats.size());
    // The candidate was zero-filled, so the last byte stays a terminator. A name over 63
    // characters is cut here but stays whole as the key in the map.
    std::strncpy(candidate.name, name, CGraVertexFormat::kNameLength - 1);
    formats.push_back(candidate);
    names.emplace(name, candidate.id);
    return candidate.id;
}

CGraVertexFormat* CGraVertexFormatRegistry::findFormat(const char* name) {
    if (!name) return nullptr;
    const auto found = names.find(name);
    return found == names.end() ? nullptr : getFormat(found->second);
}

const CGraVertexFormat* GetInvalidVertexFormat() { return &kInvalidFormat; }

}  // namespace Zant::Gra
