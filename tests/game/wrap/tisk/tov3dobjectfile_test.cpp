// The 3D object file reader: sound files of both versions give their counts
// and parts; every damaged count, offset and index is refused with a reason.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/wrap/tisk/other/tov3dobjectfile.h"
#include "tests/fixtures/obf_writer.h"

namespace tov3dobjectfile_test {
namespace {

// Writes the value low byte first, so 0x40000000 becomes 00 00 00 40. Nothing checks the range:
// the caller must leave four bytes from the given position.
void Put32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Has one texture of each kind, 0 to 2. The second primitive uses texture 2, the highest valid
// index, so a check that is off by one would refuse a sound file.
fixtures::ObfSpec TexturedSpec() {
    fixtures::ObfSpec spec = fixtures::SmallObfSpec();
    spec.textures = {{1, 0, 0, {1, 2, 3, 4}}, {3, 4, 1, {5, 6}}, {1, 0, 2, {7}}};
    spec.primitives[1].texture = 2;
    return spec;
}

// Both versions describe the same content; version 2 adds 24 bytes to each vertex and 24 to each
// primitive header. The checker returns null for a sound file and a reason otherwise.
TEST(ObfReaderTest, SoundFilesOfBothVersionsGiveTheirCountsAndParts) {
    for (uint32_t version : {1u, 2u}) {
        fixtures::ObfSpec spec = TexturedSpec();
        spec.version = version;
        const std::vector<uint8_t> file = fixtures::WriteObf(spec);
        stcObfHeader header{};
        stcObfLayout layout{};
        ASSERT_EQ(tovCheckObjectFileImage(file.data(), file.size(), &header, &layout), nullptr) << version;
        EXPECT_EQ(layout.version, version);
        EXPECT_EQ(layout.vertexCount, 6u);
        EXPECT_EQ(layout.vertexStride, version == 1 ? 36u : 60u);
        EXPECT_EQ(layout.primitiveHeader, version == 1 ? 24u : 48u);
        EXPECT_EQ(layout.textureCount, 3u);
        // The header takes 48 bytes, so the model data runs from there to the texture block.
        EXPECT_EQ(layout.modelDataSize, header.textureOffset - 48);
        EXPECT_EQ(layout.sectionCount[kObfMeshIds], 2u);
        EXPECT_EQ(layout.sectionCount[kObfModelIds], 1u);
        EXPECT_EQ(layout.sectionCount[kObfModels], 1u);
        EXPECT_EQ(layout.sectionCount[kObfNodes], 2u);
        EXPECT_EQ(layout.sectionCount[kObfMeshes], 2u);
        EXPECT_EQ(layout.sectionCount[kObfPrimitives], 2u);
        // Texture records are found by offsets counted from the start of this block, not of the
        // file, so the block is passed with its own size.
        const uint8_t* block = file.data() + header.textureOffset;
        const size_t blockSize = file.size() - header.textureOffset;
        const stcObfTextureRecord second = tovGetObfTextureRecord(block, blockSize, 1);
        EXPECT_EQ(second.frameCount, 3);
        EXPECT_EQ(second.duration, 4);
        EXPECT_EQ(second.kind, 1);
        EXPECT_EQ(second.image[0], 5);
        const stcObfTextureRecord third = tovGetObfTextureRecord(block, blockSize, 2);
        EXPECT_EQ(third.kind, 2);
        EXPECT_EQ(third.image[0], 7) << "kind 2 data starts at +20";
        EXPECT_EQ(third.imageSize, 1u);
    }
}

// A texture offset of 0 means there is no block, and the end of the file then bounds the model
// data.
TEST(ObfReaderTest, WithoutATextureBlockTheVerticesRunToTheEndOfTheFile) {
    const std::vector<uint8_t> file = fixtures::WriteObf(fixtures::SmallObfSpec());
    stcObfHeader header{};
    stcObfLayout layout{};
    ASSERT_EQ(tovCheckObjectFileImage(file.data(), file.size(), &header, &layout), nullptr);
    EXPECT_EQ(header.textureOffset, 0u);
    EXPECT_EQ(layout.textureCount, 0u);
    EXPECT_EQ(layout.modelDataSize, file.size() - 48);
    EXPECT_EQ(layout.vertexCount, 6u);
}

TEST(ObfReaderTest, AFileWithoutKeySectionsIsSound) {
    fixtures::ObfSpec spec = fixtures::SmallObfSpec();
    spec.keys.clear();
    spec.keySets.clear();
    const std::vector<uint8_t> file = fixtures::WriteObf(spec);
    stcObfLayout layout{};
    // The header output is optional: null is passed for it and the layout is still filled in.
    ASSERT_EQ(tovCheckObjectFileImage(file.data(), file.size(), nullptr, &layout), nullptr);
    EXPECT_FALSE(layout.sectionPresent[kObfKeySets]);
    EXPECT_FALSE(layout.sectionPresent[kObfKeys]);
}

// Damages one field at a time in a copy of a sound file. As the edits show, the header holds the
// size at 0, the version at 4, eight section offsets from 8, the vertex offset at 40 and the
// texture offset at 44.
TEST(ObfReaderTest, DamagedFilesAreRefusedWithAReason) {
    const std::vector<uint8_t> sound = fixtures::WriteObf(TexturedSpec());
    // Reads only the low 16 bits of a section's offset, which is enough while the test file stays
    // under 64 KB. The offset counts from the start of the file.
    auto section = [&](uint32_t s) { return sound[8 + 4 * s] | sound[9 + 4 * s] << 8; };
    auto record = [&](uint32_t s, uint32_t i) { return fixtures::ObfRecordOffset(sound, s, i); };
    const uint32_t textureOffset = sound[44] | sound[45] << 8;
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Many indices are the first invalid ones: 6 for six vertices, 3 for three textures, 2 for two
    // meshes, primitives or nodes. Several counts are chosen to overflow 32 bits when multiplied
    // by an entry size: 0x40000001 primitive indices of 4 bytes would come to 4 bytes and seem to
    // fit, so sizes have to be compared without wrapping.
    const std::vector<Case> cases = {
        {"truncated below the header", [](std::vector<uint8_t>& f) { f.resize(40); }},
        {"truncated below its size", [](std::vector<uint8_t>& f) { f.resize(f.size() - 1); }},
        {"version 3", [](std::vector<uint8_t>& f) { Put32(f, 4, 3); }},
        {"size under the header", [](std::vector<uint8_t>& f) { Put32(f, 0, 20); }},
        {"texture offset past the end", [](std::vector<uint8_t>& f) { Put32(f, 44, static_cast<uint32_t>(f.size())); }},
        {"texture offset inside the header", [](std::vector<uint8_t>& f) { Put32(f, 44, 8); }},
        {"vertex offset past the model data", [&](std::vector<uint8_t>& f) { Put32(f, 40, textureOffset + 4); }},
        {"section offset past the end", [](std::vector<uint8_t>& f) { Put32(f, 8 + 4 * 6, 0xFFFFFFF0); }},
        {"huge mesh id count", [&](std::vector<uint8_t>& f) { Put32(f, section(0), 0x40000000); }},
        {"huge primitive count", [&](std::vector<uint8_t>& f) { Put32(f, section(7), 0xFFFFFFFF); }},
        {"primitive record offset out", [&](std::vector<uint8_t>& f) { Put32(f, section(7) + 4, 0x7FFFFFFF); }},
        {"primitive vertex count huge", [&](std::vector<uint8_t>& f) { Put32(f, record(7, 0), 0x3FFFFFFF); }},
        {"primitive vertex index out", [&](std::vector<uint8_t>& f) { Put32(f, record(7, 0) + 48, 6); }},
        {"primitive texture index out", [&](std::vector<uint8_t>& f) { Put32(f, record(7, 0) + 4, 3); }},
        {"primitive texture index below -1", [&](std::vector<uint8_t>& f) { Put32(f, record(7, 0) + 4, 0xFFFFFFFE); }},
        {"mesh primitive index out", [&](std::vector<uint8_t>& f) { Put32(f, record(6, 1) + 28, 2); }},
        {"mesh primitive count huge", [&](std::vector<uint8_t>& f) { Put32(f, record(6, 0), 0x40000001); }},
        {"node mesh index out", [&](std::vector<uint8_t>& f) { Put32(f, record(3, 0), 2); }},
        {"node key set count huge", [&](std::vector<uint8_t>& f) { Put32(f, record(3, 1) + 8, 0xFFFFFFFF); }},
        {"node key set index out", [&](std::vector<uint8_t>& f) { Put32(f, record(3, 1) + 12, 0x00FFFFFF); }},
        {"key set key index out", [&](std::vector<uint8_t>& f) { Put32(f, section(4) + 4, 0x00FFFFFF); }},
        {"model node count negative", [&](std::vector<uint8_t>& f) { Put32(f, record(2, 0), 0xFFFFFFFF); }},
        {"model node index out", [&](std::vector<uint8_t>& f) { Put32(f, record(2, 0) + 28 + 4, 2); }},
        // Node 1 is the child of node 0: making node 0 the child of node 1 closes a ring.
        {"node parents in a ring", [&](std::vector<uint8_t>& f) { f[record(3, 0) + 4] = 1; f[record(3, 0) + 5] = 0; }},
        {"texture count huge", [&](std::vector<uint8_t>& f) { Put32(f, textureOffset, 0x40000000); }},
        {"texture record offset out", [&](std::vector<uint8_t>& f) { Put32(f, textureOffset + 4, 0x10000); }},
        {"texture kind 3", [&](std::vector<uint8_t>& f) {
             // The first record's offset is relative to the texture block, so the block's own
             // offset is added again to reach the kind byte at +3.
             const uint32_t at = f[textureOffset + 4] | f[textureOffset + 5] << 8;
             f[textureOffset + at + 3] = 3;
         }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damages from adding up, so each refusal comes from
        // its own field. The positions used by the edits are taken from the undamaged file.
        std::vector<uint8_t> file = sound;
        c.damage(file);
        const char* reason = tovCheckObjectFileImage(file.data(), file.size(), nullptr, nullptr);
        // Must stop the test on null, because strlen on the next line would read through it.
        ASSERT_NE(reason, nullptr) << c.name;
        EXPECT_GT(std::strlen(reason), 0u) << c.name;
    }
    // A parent later in the list is no ring: node 0 the child of node 1, which has none.
    std::vector<uint8_t> forward = sound;
    // The parent is a 16-bit index at +4 in the node record, low byte first.
    forward[record(3, 0) + 4] = 1;
    forward[record(3, 0) + 5] = 0;
    // 0xFFFF marks a node without a parent. Node 1 was the child of node 0, so leaving its link in
    // place would close the ring that the case above expects to be refused.
    forward[record(3, 1) + 4] = 0xFF;
    forward[record(3, 1) + 5] = 0xFF;
    EXPECT_EQ(tovCheckObjectFileImage(forward.data(), forward.size(), nullptr, nullptr), nullptr);
}

// Checks the parts as a loader would that has read the header first and the model data separately,
// so the sizes in the header must be held against the bytes really supplied.
TEST(ObfReaderTest, ModelDataShorterThanTheHeaderSaysIsRefused) {
    const std::vector<uint8_t> file = fixtures::WriteObf(fixtures::SmallObfSpec());
    stcObfHeader header{};
    ASSERT_TRUE(tovReadObfHeader(file.data(), file.size(), &header));
    const size_t modelData = file.size() - 48;
    // The model data is passed without its 48 header bytes, and the absent texture block as null
    // with size 0.
    EXPECT_EQ(tovCheckObjectFile(header, file.data() + 48, modelData, nullptr, 0, nullptr), nullptr);
    // A single missing byte is enough for a refusal.
    EXPECT_NE(tovCheckObjectFile(header, file.data() + 48, modelData - 1, nullptr, 0, nullptr), nullptr);
    // 47 bytes is one short of a header. This call reports success as true, while the checkers
    // report it as null.
    EXPECT_FALSE(tovReadObfHeader(file.data(), 47, &header));
}

}  // namespace
}  // namespace tov3dobjectfile_test
