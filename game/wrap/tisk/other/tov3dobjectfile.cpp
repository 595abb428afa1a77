/*
 * Validates a 3D object file held in memory and reports where its parts lie, returning null when
 * it is accepted or a fixed text naming the first failed check. tovCheckObjectFileImage reads the
 * header, checks it and splits the image into model data and texture block for tovCheckObjectFile,
 * which turns file offsets into block offsets in the layout. ObfChecker then follows the records
 * using that layout, so the layout must be filled first. Each stage relies on bounds proved by the
 * one before it, so the order of the checks matters.
 */
#include "game/wrap/tisk/other/tov3dobjectfile.h"

#include <initializer_list>

#include "core/byte_order.h"

using Zant::Core::ReadU32;

namespace {

// Reinterprets the 32 bits as signed, so a stored 0xFFFFFFFF reads as -1, which the record checks
// accept as "no texture" or "no mesh".
int32_t ReadI32(const uint8_t* bytes) { return static_cast<int32_t>(ReadU32(bytes)); }

// True when [offset, offset + length) lies within size bytes.
bool Fits(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// The checks of one file, over its model data block.
class ObfChecker {
public:
    ObfChecker(const uint8_t* data, size_t size, stcObfLayout* layout) : mData(data), mSize(size), mLayout(layout) {}

    // Goes from tables to records: record() reads the offset tables without testing them, so they
    // must pass first. Nodes must also come before models, because checkAncestry reads the node
    // records again with no bounds check. Key sets and keys have no counted table here; checkNode
    // bounds them instead.
    const char* check() {
        if (const char* reason = checkCountedTable(kObfMeshIds, 4)) return reason;
        if (const char* reason = checkCountedTable(kObfModelIds, 4)) return reason;
        for (EObfSection section : {kObfModels, kObfNodes, kObfMeshes, kObfPrimitives}) {
            if (const char* reason = checkCountedTable(section, 4)) return reason;
        }
        for (uint32_t i = 0; i < count(kObfPrimitives); ++i) {
            if (const char* reason = checkPrimitive(i)) return reason;
        }
        for (uint32_t i = 0; i < count(kObfMeshes); ++i) {
            if (const char* reason = checkMesh(i)) return reason;
        }
        for (uint32_t i = 0; i < count(kObfNodes); ++i) {
            if (const char* reason = checkNode(i)) return reason;
        }
        for (uint32_t i = 0; i < count(kObfModels); ++i) {
            if (const char* reason = checkModel(i)) return reason;
        }
        return nullptr;
    }

private:
    // An absent section keeps the zero from the layout's reset, so its loop in check() does not
    // run and an index naming one of its records is refused.
    uint32_t count(EObfSection section) const { return mLayout->sectionCount[section]; }

    // A counted table: the count, then count elements of elementSize bytes
    // (the offset tables of the record sections are elements of 4 bytes).
    const char* checkCountedTable(EObfSection section, uint64_t elementSize) {
        if (!mLayout->sectionPresent[section]) return nullptr;
        const uint64_t start = mLayout->sectionStart[section];
        if (!Fits(start, 4 + elementSize * count(section), mSize)) return "a section's table runs past the model data";
        return nullptr;
    }

    // The record `index` of a record section, with `head` bytes checked; null
    // when it does not fit.
    const uint8_t* record(EObfSection section, uint32_t index, uint64_t head) const {
        // Needs index below count(section) and a table already checked. The stored offset counts
        // from the section's start, not the block's: with the section at 100, index 2 reads its
        // offset at 112, and a stored 40 puts the record at 140. The sum is 64-bit, so a huge
        // offset cannot wrap back into the block.
        const uint64_t start = mLayout->sectionStart[section];
        const uint64_t at = start + ReadU32(mData + start + 4 + 4ull * index);
        if (!Fits(at, head, mSize)) return nullptr;
        return mData + at;
    }

    // Bytes from the record to the end of the block. Callers subtract a header length from this
    // unsigned value, which cannot wrap because record() has already proved that many bytes.
    uint64_t remaining(const uint8_t* at) const { return mSize - static_cast<uint64_t>(at - mData); }

    const char* checkPrimitive(uint32_t index) {
        // The vertex indices start after the version's own header, while at least
        // kObfPrimitiveFieldsSize bytes are required in either version. In version 1 a primitive
        // with 3 vertices has its indices at bytes 24 to 35 of the record, yet 48 bytes must still
        // lie inside the block.
        const uint64_t head = mLayout->primitiveHeader;
        const uint8_t* at = record(kObfPrimitives, index, kObfPrimitiveFieldsSize > head ? kObfPrimitiveFieldsSize : head);
        if (!at) return "a primitive record lies outside the model data";
        const uint64_t vertices = ReadU32(at);
        if (vertices * 4 > remaining(at) - head) return "a primitive's vertex indices run past the model data";
        const int32_t texture = ReadI32(at + 4);
        // -1 is accepted as no texture. A file without a texture block has a textureCount of 0, so
        // -1 is then the one value that passes; a count of UINT32_MAX lets every non-negative
        // index through.
        if (texture < -1 || (texture >= 0 && static_cast<uint32_t>(texture) >= mLayout->textureCount)) {
            return "a primitive names a texture the file does not have";
        }
        for (uint64_t v = 0; v < vertices; ++v) {
            if (ReadU32(at + head + 4 * v) >= mLayout->vertexCount) return "a primitive names a vertex the file does not have";
        }
        return nullptr;
    }

    const char* checkMesh(uint32_t index) {
        const uint8_t* at = record(kObfMeshes, index, kObfMeshEntryHeader);
        if (!at) return "a mesh entry lies outside the model data";
        const uint64_t primitives = ReadU32(at);
        if (primitives * 4 > remaining(at) - kObfMeshEntryHeader) return "a mesh entry's primitive list runs past the model data";
        for (uint64_t p = 0; p < primitives; ++p) {
            if (ReadU32(at + kObfMeshEntryHeader + 4 * p) >= count(kObfPrimitives)) {
                return "a mesh entry names a primitive the file does not have";
            }
        }
        return nullptr;
    }

    const char* checkNode(uint32_t index) {
        const uint8_t* at = record(kObfNodes, index, kObfNodeEntryHeader);
        if (!at) return "a node record lies outside the model data";
        const int32_t mesh = ReadI32(at);
        if (mesh < -1 || (mesh >= 0 && static_cast<uint32_t>(mesh) >= count(kObfMeshes))) {
            return "a node record names a mesh the file does not have";
        }
        const uint64_t keySets = ReadU32(at + 8);
        if (keySets * 4 > remaining(at) - kObfNodeEntryHeader) return "a node record's key sets run past the model data";
        // Without the key sections the motion is not read at all.
        if (!mLayout->sectionPresent[kObfKeySets] || !mLayout->sectionPresent[kObfKeys]) return nullptr;
        // Key sets and keys are plain arrays from the section's first byte, so their limit is the
        // number of whole elements up to the end of the block: 100 bytes left give 2 key sets of
        // 40. The header check has already placed both starts inside the block, so the
        // subtractions cannot wrap.
        const uint64_t setCapacity = (mSize - mLayout->sectionStart[kObfKeySets]) / kObfKeySetSize;
        const uint64_t keyCapacity = (mSize - mLayout->sectionStart[kObfKeys]) / kObfKeySize;
        for (uint64_t k = 0; k < keySets; ++k) {
            const uint32_t set = ReadU32(at + kObfNodeEntryHeader + 4 * k);
            if (set >= setCapacity) return "a node record names a key set the file does not have";
            const uint8_t* keys = mData + mLayout->sectionStart[kObfKeySets] + uint64_t{set} * kObfKeySetSize;
            // The ten 4-byte key indices fill the 40 bytes of a key set exactly, so the test of
            // set above covers all these reads.
            for (uint32_t channel = 0; channel < 10; ++channel) {
                if (ReadU32(keys + 4 * channel) >= keyCapacity) return "a key set names a key the file does not have";
            }
        }
        return nullptr;
    }

    const char* checkModel(uint32_t index) {
        const uint8_t* at = record(kObfModels, index, kObfModelEntryHeader);
        if (!at) return "a model entry lies outside the model data";
        const int32_t nodes = ReadI32(at);
        // The sign is tested first, since a negative count cast to 64 bits would become enormous.
        // Passing also limits the allocation in checkAncestry to a size the block can really hold.
        if (nodes < 0 || uint64_t(nodes) * 4 > remaining(at) - kObfModelEntryHeader) {
            return "a model entry's node list runs past the model data";
        }
        for (int32_t n = 0; n < nodes; ++n) {
            const int32_t node = ReadI32(at + kObfModelEntryHeader + 4 * n);
            if (node < 0 || static_cast<uint32_t>(node) >= count(kObfNodes)) {
                return "a model entry names a node the file does not have";
            }
        }
        return checkAncestry(at, nodes);
    }

    // A node's parent is a position in its model's node list; the motion
    // evaluates parents first, so a chain of parents must end.
    const char* checkAncestry(const uint8_t* model, int32_t nodes) {
        // A lone node has no other node to name as parent, so it cannot form a loop.
        if (nodes <= 1) return nullptr;
        auto parentOf = [&](int32_t position) -> int32_t {
            const uint32_t node = ReadU32(model + kObfModelEntryHeader + 4 * static_cast<uint32_t>(position));
            const uint8_t* record = mData + mLayout->sectionStart[kObfNodes] +
                                    ReadU32(mData + mLayout->sectionStart[kObfNodes] + 4 + 4ull * node);
            const int16_t parent = static_cast<int16_t>(Zant::Core::ReadU16(record + 4));
            // A negative parent, the node itself or a position past the list all count as having
            // no parent, which ends the chain.
            return parent < 0 || parent == position || parent >= nodes ? -1 : parent;
        };
        // 0 not seen, 1 on the chain being followed, 2 known to end.
        uint8_t* marks = new uint8_t[static_cast<size_t>(nodes)]();
        if (!marks) return "a model entry's nodes could not be checked";
        const char* reason = nullptr;
        // Follows each chain until it leaves the list or meets a marked position. Meeting a 1
        // means the chain has come back to itself: if 1 names 2 and 2 names 1, starting at 1 marks
        // both and returns to 1. Otherwise the second walk turns the chain's marks to 2, so later
        // chains stop there and each position is marked only once on the way up.
        for (int32_t start = 0; start < nodes && !reason; ++start) {
            int32_t at = start;
            while (at >= 0 && marks[at] == 0) {
                marks[at] = 1;
                at = parentOf(at);
            }
            if (at >= 0 && marks[at] == 1) reason = "a model entry's nodes are their own ancestors";
            for (at = start; at >= 0 && marks[at] == 1; at = parentOf(at)) marks[at] = 2;
        }
        delete[] marks;
        return reason;
    }

    const uint8_t* mData;
    uint64_t mSize;
    stcObfLayout* mLayout;
};

}  // namespace

// Copies the fields without judging their values; tovCheckObfHeader must follow before any offset
// is used. On false, out is left untouched.
bool tovReadObfHeader(const void* bytes, size_t size, stcObfHeader* out) {
    if (!bytes || size < kObfHeaderSize || !out) return false;
    const auto* b = static_cast<const uint8_t*>(bytes);
    out->fileSize = ReadU32(b);
    out->version = ReadU32(b + 4);
    for (uint32_t i = 0; i < kObfSectionCount; ++i) out->sectionOffset[i] = ReadU32(b + 8 + 4 * i);
    out->vertexOffset = ReadU32(b + 40);
    out->textureOffset = ReadU32(b + 44);
    return true;
}

const char* tovCheckObfHeader(const stcObfHeader& header, uint64_t available, uint32_t* modelDataSize) {
    if (header.version != 1 && header.version != 2) return "the object file's version is neither 1 nor 2";
    if (header.fileSize < kObfHeaderSize) return "the object file is shorter than its header";
    if (header.fileSize > available) return "the object file is shorter than its header says";
    if (header.textureOffset != 0 &&
        (header.textureOffset < kObfHeaderSize || !Fits(header.textureOffset, 4, header.fileSize))) {
        return "the object file's texture block lies outside it";
    }
    // Model data stops where the texture block starts: a 1000-byte file with textures at 800 has
    // end 800 and 752 bytes of model data. The vertex offset may equal end, which gives no
    // vertices.
    const uint32_t end = header.textureOffset ? header.textureOffset : header.fileSize;
    if (header.vertexOffset < kObfHeaderSize || header.vertexOffset > end) {
        return "the object file's vertex data lies outside its model data";
    }
    for (uint32_t offset : header.sectionOffset) {
        // Four bytes are required at each section because tovCheckObjectFile reads a count there
        // before any other check of the section.
        if (offset != 0 && (offset < kObfHeaderSize || !Fits(offset, 4, end))) {
            return "an object file section lies outside its model data";
        }
    }
    if (modelDataSize) *modelDataSize = end - kObfHeaderSize;
    return nullptr;
}

// Offsets count from the block's start. The 4-byte head is proved before its kind byte is read,
// and kind 2 then needs 20 bytes. The 64-bit result keeps -1 distinct from every 32-bit count.
int64_t tovCheckObfTextureBlock(const uint8_t* block, size_t size) {
    if (!block || size < 4) return -1;
    const uint64_t count = ReadU32(block);
    if (!Fits(4, count * 4, size)) return -1;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = ReadU32(block + 4 + 4 * i);
        if (!Fits(at, 4, size)) return -1;
        const uint8_t kind = block[at + 3];
        if (kind > 2) return -1;
        if (!Fits(at, kind == 2 ? 20 : 4, size)) return -1;
    }
    return static_cast<int64_t>(count);
}

// Does no checks of its own: the block must have passed tovCheckObfTextureBlock with the same
// size, and index must be below the count it returned. The image pointer points into the block, so
// the block must outlive the record.
stcObfTextureRecord tovGetObfTextureRecord(const uint8_t* block, size_t size, uint32_t index) {
    const uint32_t at = ReadU32(block + 4 + 4ull * index);
    stcObfTextureRecord record{};
    record.frameCount = block[at];
    record.duration = block[at + 2];
    record.kind = block[at + 3];
    const uint32_t image = at + (record.kind == 2 ? 20u : 4u);
    record.image = block + image;
    // An upper bound, not the image's own length, since later records may be included. A kind 2
    // record at 100 in a 500-byte block has its image at 120 and an imageSize of 380.
    record.imageSize = size - image;
    return record;
}

const char* tovCheckObjectFile(const stcObfHeader& header, const uint8_t* modelData, size_t modelDataSize,
                               const uint8_t* textureBlock, size_t textureBlockSize, stcObfLayout* layout) {
    uint32_t expected = 0;
    // Passing the header's own size makes the length test here always hold; the buffer's real
    // length is compared with expected on the next line.
    if (const char* reason = tovCheckObfHeader(header, header.fileSize, &expected)) return reason;
    if (!modelData || modelDataSize < expected) return "the object file's model data is shorter than its header says";
    stcObfLayout local{};
    stcObfLayout& out = layout ? *layout : local;
    // The caller's layout is cleared and filled before the records are checked, so after a failure
    // it may hold partial values and must not be used.
    out = stcObfLayout{};
    out.version = header.version;
    out.modelDataSize = expected;
    out.vertexStride = header.version == 1 ? 36 : 60;
    out.primitiveHeader = header.version == 1 ? 24 : 48;
    out.vertexStart = header.vertexOffset - kObfHeaderSize;
    // Vertices run to the end of the model data and a partial one is dropped: 392 bytes at stride
    // 36 give 10 vertices, with 32 bytes left over.
    out.vertexCount = (expected - out.vertexStart) / out.vertexStride;
    if (header.textureOffset) {
        out.textureBlockSize = header.fileSize - header.textureOffset;
        if (textureBlock) {
            const int64_t textures = tovCheckObfTextureBlock(textureBlock, textureBlockSize);
            if (textures < 0 || textureBlockSize < out.textureBlockSize) return "the object file's texture block is damaged";
            out.textureCount = static_cast<uint32_t>(textures);
        } else {
            // The block is read later: only its count, which bounds the
            // primitives' texture indices, is needed now, and it is checked
            // again when the block arrives.
            out.textureCount = UINT32_MAX;
        }
    }
    for (uint32_t i = 0; i < kObfSectionCount; ++i) {
        if (header.sectionOffset[i] == 0) continue;
        out.sectionPresent[i] = true;
        // A section right after the header gets start 0, the same value as an absent one, so
        // sectionPresent is what tells them apart.
        out.sectionStart[i] = header.sectionOffset[i] - kObfHeaderSize;
        out.sectionCount[i] = ReadU32(modelData + out.sectionStart[i]);
    }
    // Bounded by expected rather than modelDataSize, so surplus bytes in a larger buffer are not
    // accepted as part of the file.
    ObfChecker checker(modelData, expected, &out);
    return checker.check();
}

const char* tovCheckObjectFileImage(const void* image, size_t size, stcObfHeader* header, stcObfLayout* layout) {
    stcObfHeader local{};
    stcObfHeader& h = header ? *header : local;
    if (!tovReadObfHeader(image, size, &h)) return "the object file is shorter than its header";
    uint32_t modelDataSize = 0;
    // Must precede the texture arithmetic below, which relies on textureOffset lying within
    // fileSize. An image longer than fileSize is accepted and its tail ignored.
    if (const char* reason = tovCheckObfHeader(h, size, &modelDataSize)) return reason;
    const auto* bytes = static_cast<const uint8_t*>(image);
    const uint8_t* textures = h.textureOffset ? bytes + h.textureOffset : nullptr;
    const size_t textureSize = h.textureOffset ? h.fileSize - h.textureOffset : 0;
    return tovCheckObjectFile(h, bytes + kObfHeaderSize, modelDataSize, textures, textureSize, layout);
}
