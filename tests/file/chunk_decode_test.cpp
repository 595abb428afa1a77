// Chunk decoding of compressed pack entries, on stored data built here:
// IMY and container blocks, range reads across chunks, one-block files, and
// damaged stored data, which must fail rather than be read out of bounds.
#include <cstring>

#include <gtest/gtest.h>

#include "file/file_handle.h"
#include "file/pack_image.h"
#include "tests/fixtures/cmp_fixtures.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/imy_writer.h"

namespace {

using Zant::File::CChunkDecodeContext;
using Zant::File::decodeChunks;

using Bytes = std::vector<uint8_t>;

// A raw 8-bit IMY image of rows of 8 bytes holding exactly these bytes.
Bytes ImyBlock(const Bytes& plain) {
    fixtures::ImyHeader header;
    header.pitch = 8;
    header.flags = 0x01;  // raw rows
    header.depth = 8;
    header.height = static_cast<uint16_t>(plain.size() / 8);
    return fixtures::MakeImyFile(header, plain);
}

Bytes Slice(const Bytes& bytes, size_t from, size_t count) {
    return Bytes(bytes.begin() + from, bytes.begin() + from + count);
}

// Decodes [offset, offset + size) of the stored data into a buffer of exactly
// that size, so a write past the range is an overflow the sanitizers see.
bool Decode(const Bytes& stored, uint32_t unpackedSize, uint32_t offset, uint32_t size, Bytes* out) {
    out->assign(size, 0xEE);
    const CChunkDecodeContext context = {out->data(), stored.data(), offset, size, static_cast<uint32_t>(stored.size()),
                                         unpackedSize, nullptr, nullptr};
    return decodeChunks(context);
}

void PutU32(Bytes* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(ChunkDecode, RangesAcrossImyAndContainerChunks) {
    const Bytes plain = fixtures::PatternBytes(600);  // chunks of 256: 256, 256, 88
    const Bytes stored = fixtures::MakeChunkedEntry(
        256, {ImyBlock(Slice(plain, 0, 256)), fixtures::EncodeCmpContainer(Slice(plain, 256, 256), "z"),
              ImyBlock(Slice(plain, 512, 88))});
    struct Range {
        uint32_t offset;
        uint32_t size;
    };
    const Range ranges[] = {{0, 600}, {252, 10}, {256, 256}, {500, 100}, {599, 1}, {7, 0}};
    for (const Range r : ranges) {
        Bytes out;
        ASSERT_TRUE(Decode(stored, 600, r.offset, r.size, &out)) << r.offset << "+" << r.size;
        EXPECT_EQ(out, Slice(plain, r.offset, r.size)) << r.offset << "+" << r.size;
    }
}

TEST(ChunkDecode, OneBlockFileCopiesOnlyTheRange) {
    const Bytes plain = fixtures::PatternBytes(3000);
    for (const Bytes& block : {fixtures::EncodeCmpContainer(plain, "s2h"), ImyBlock(Slice(plain, 0, 3000))}) {
        const Bytes stored = fixtures::MakeChunkedEntry(0xFFFFFFFF, {block});
        Bytes out;
        ASSERT_TRUE(Decode(stored, 3000, 1234, 56, &out));
        EXPECT_EQ(out, Slice(plain, 1234, 56));
        ASSERT_TRUE(Decode(stored, 3000, 0, 3000, &out));
        EXPECT_EQ(out, plain);
    }
}

// A whole-file block is decoded into memory of the size the entry claims:
// a claim beyond what an entry may hold is refused before anything is made,
// also when the block itself is sound.
TEST(ChunkDecode, AClaimBeyondWhatAnEntryMayHoldIsRefused) {
    const Bytes plain = fixtures::PatternBytes(3000);
    const Bytes stored = fixtures::MakeChunkedEntry(0xFFFFFFFF, {fixtures::EncodeCmpContainer(plain, "s2h")});
    Bytes out;
    EXPECT_TRUE(Decode(stored, 3000, 0, 3000, &out));
    for (uint64_t claim : {Zant::File::kPackLargestUnpacked + 1, uint64_t{0xFFFFFFFF}}) {
        EXPECT_FALSE(Decode(stored, static_cast<uint32_t>(claim), 0, 3000, &out)) << claim;
    }
}

TEST(ChunkDecode, DamagedStoredDataFails) {
    const Bytes plain = fixtures::PatternBytes(512);
    const Bytes good = fixtures::MakeChunkedEntry(
        256, {ImyBlock(Slice(plain, 0, 256)), fixtures::EncodeCmpContainer(Slice(plain, 256, 256), "z")});

    struct Case {
        const char* what;
        Bytes stored;
        uint32_t unpackedSize;
        uint32_t offset;
        uint32_t size;
    };
    std::vector<Case> cases;
    auto damaged = [&](const char* what, size_t at, uint32_t value) {
        Bytes bytes = good;
        PutU32(&bytes, at, value);
        cases.push_back({what, bytes, 512, 0, 512});
    };
    damaged("chunk size 0", 4, 0);
    damaged("chunk size above 0x20000", 4, 0x20001);
    damaged("negative block offset", 8, 0xFFFFFFF0);
    damaged("block offset inside the header", 8, 4);
    damaged("block offset past the data", 12, static_cast<uint32_t>(good.size()));
    cases.push_back({"table cut short", Slice(good, 0, 10), 512, 0, 512});
    cases.push_back({"chunk table slot past the data",
                     fixtures::MakeChunkedEntry(256, {ImyBlock(Slice(plain, 0, 256))}), 256 * 100, 256 * 99, 10});
    cases.push_back({"neither IMY nor container", fixtures::MakeChunkedEntry(256, {Bytes(300, 0x42)}), 256, 0, 256});
    cases.push_back({"chunk decodes too short",
                     fixtures::MakeChunkedEntry(256, {fixtures::EncodeCmpContainer(Slice(plain, 0, 100), "z")}), 256,
                     150, 50});
    cases.push_back({"chunk decodes past the scratch area",
                     fixtures::MakeChunkedEntry(256, {fixtures::EncodeCmpContainer(Bytes(0x20001, 7), "z")}), 256, 0,
                     256});
    cases.push_back({"range past the unpacked size", good, 512, 500, 20});
    cases.push_back({"one block shorter than the range",
                     fixtures::MakeChunkedEntry(0xFFFFFFFF, {fixtures::EncodeCmpContainer(Slice(plain, 0, 100), "z")}),
                     512, 90, 20});
    {
        Bytes container = fixtures::EncodeCmpContainer(plain, "z");
        container.resize(container.size() - 5);  // the header promises more than is stored
        cases.push_back({"truncated container", fixtures::MakeChunkedEntry(0xFFFFFFFF, {container}), 512, 0, 512});
    }
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_FALSE(Decode(c.stored, c.unpackedSize, c.offset, c.size, &out)) << c.what;
    }
}

}  // namespace
