/*
 * Exercises the readers for the two archive formats, the registry that shares them and the file
 * helpers, using small archives built in memory and written to disk. A test gets a reader through
 * g_FileRegistry or constructs one itself, looks up entry sizes, then reads and compares bytes
 * with the pattern they were made from. Reads through an open handle finish in the background, so
 * a buffer is compared only after ReadEntry or tovWaitFileIdle. A whole-file image serves entries
 * only once mValidateImage has accepted it. Damaged inputs are made by patching or cutting a good
 * archive, so that one fault at a time decides the result.
 */
#include "game/wrap/tisk/common/tov_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "file/dsarc.h"
#include "tests/fixtures/pack_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/wrap/tisk/archive_fixture.h"

namespace {

using fixtures::PatternBytes;
using tisktest::ArchiveTest;
using tisktest::Slice;

// Overwrites two bytes in place, low byte first. The vector is not grown and the index is not
// checked, so at + 1 must lie inside it.
void PutU16(std::vector<uint8_t>* bytes, size_t at, uint16_t value) {
    (*bytes)[at] = static_cast<uint8_t>(value);
    (*bytes)[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Little-endian like PutU16, so a patched magic reads backwards as a number: 0x50564F55 lands as
// 55 4F 56 50, which is "UOVP".
void PutU32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// ---- TOVPACK -----------------------------------------------------------------------

using TovPackTest = ArchiveTest;

// The entries differ in both size and pattern seed, so a read from the wrong offset cannot pass by
// chance. The second entry is read before the first to show that reads do not depend on the order
// of the table.
TEST_F(TovPackTest, EntriesAreReadWholeAndInPartsAtTheirOffsets) {
    const std::vector<uint8_t> first = PatternBytes(100, 1);
    const std::vector<uint8_t> second = PatternBytes(37, 2);
    writeFile("pack.dat", fixtures::MakeTovPack({{"first.bin", first}, {"second.bin", second}}));

    clsFileTovPtr pack = g_FileRegistry->mGetTovPack("pack.dat");
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->mGetCount(), 2);
    EXPECT_TRUE(pack->mIsNamed("pack.dat"));
    EXPECT_FALSE(pack->mIsClosed());
    EXPECT_EQ(pack->mGetSize("first.bin"), 100);
    EXPECT_EQ(pack->mGetSize("second.bin"), 37);
    EXPECT_EQ(ReadEntry(pack.get(), "second.bin", 37), second);
    EXPECT_EQ(ReadEntry(pack.get(), "first.bin", 100), first);
    // A part: the offset counts from the entry's data; the size is the caller's.
    EXPECT_EQ(ReadEntry(pack.get(), "first.bin", 10, 40), Slice(first, 40, 10));
    // The caller may read on past the entry while it stays in the archive.
    std::vector<uint8_t> across = Slice(first, 90, 10);
    // Bytes 90 to 99 of the first entry, then the first 5 of the second: 15 in all. This holds
    // because the writer lays entry data end to end without padding.
    across.insert(across.end(), second.begin(), second.begin() + 5);
    EXPECT_EQ(ReadEntry(pack.get(), "first.bin", 15, 90), across);
    // Entry data begin right after the two-entry table, so the last read, 15 bytes from offset 90,
    // leaves the position 90 + 15 = 105 past it.
    EXPECT_EQ(pack->mGetPosition(), int32_t(fixtures::TovPackEntryOffset(2) + 105));
}

// Used for both formats, although their matching rules run in opposite directions.
struct TovLookupCase {
    const char* request;
    int32_t size;  // -1: nothing found
};

// A stored name matches when the request begins with it, ignoring letter case, and the first match
// in table order wins. "Font.ffm" therefore gives 5 from "Font" and does not get as far as
// "font.ffm" with 7, while "fon" is shorter than both names and finds nothing.
TEST_F(TovPackTest, StoredNamesMatchAsCaseFoldedPrefixesOfTheRequest) {
    writeFile("pack.dat", fixtures::MakeTovPack({{"data.bin", PatternBytes(3)},
                                                 {"Font", PatternBytes(5)},
                                                 {"font.ffm", PatternBytes(7)},
                                                 {"a_[z]", PatternBytes(9)}}));
    clsFileTovPtr pack = g_FileRegistry->mGetTovPack("pack.dat");
    ASSERT_TRUE(pack);
    // The bracket names guard the case folding: '[' and '{' differ by 0x20 just as 'A' and 'a' do,
    // so folding by that bit alone would wrongly let "a_{z}" match "a_[z]".
    const TovLookupCase cases[] = {
        {"data.bin", 3},      {"DATA.BIN", 3},   {"DATA.BIN.old", 3}, {"data.bi", -1}, {"", -1},
        {"Font.ffm", 5},      {"FONT", 5},       {"fonts", 5},        {"fon", -1},     {"a_[z]", 9},
        {"A_[Z]", 9},         {"a_{z}", -1},     {"missing", -1},
    };
    for (const TovLookupCase& c : cases) {
        EXPECT_EQ(pack->mGetSize(c.request), c.size) << c.request;
        // Comparing with size > 0 works here because no entry in this pack is empty; an entry of
        // size 0 counts as absent for mExists.
        EXPECT_EQ(pack->mExists(c.request), c.size > 0) << c.request;
    }
}

// An empty name is a prefix of any request, so it hides whatever follows it in the table. "x" is
// found first with 2, but "y" stops at the empty name with 4 and its own 6 is not reached.
TEST_F(TovPackTest, AnEmptyStoredNameMatchesEveryRequestAndTheFirstMatchWins) {
    writeFile("pack.dat", fixtures::MakeTovPack({{"x", PatternBytes(2)}, {"", PatternBytes(4)}, {"y", PatternBytes(6)}}));
    clsFileTovPtr pack = g_FileRegistry->mGetTovPack("pack.dat");
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->mGetSize("x"), 2);
    EXPECT_EQ(pack->mGetSize("y"), 4);
    EXPECT_EQ(pack->mGetSize("anything"), 4);
}

// A name of 32 characters leaves no room for a terminator, so the comparison has to stop at the
// field's end. Running on into the next field would make these lookups fail; the request of 31
// characters fails because it is shorter than the stored name.
TEST_F(TovPackTest, ANameFillingAllThirtyTwoBytesIsTakenWhole) {
    const std::string full(32, 'n');
    writeFile("pack.dat", fixtures::MakeTovPack({{full, PatternBytes(8)}}));
    clsFileTovPtr pack = g_FileRegistry->mGetTovPack("pack.dat");
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->mGetSize(full.c_str()), 8);
    EXPECT_EQ(pack->mGetSize((full + ".more").c_str()), 8);
    EXPECT_EQ(pack->mGetSize(std::string(31, 'n').c_str()), -1);
}

TEST_F(TovPackTest, EntriesWithoutDataOrOfSizeZero) {
    // The third value, true, makes the writer store the entry's size without giving it data.
    writeFile("pack.dat", fixtures::MakeTovPack({{"nodata", PatternBytes(12), true}, {"empty", {}}}));
    clsFileTovPtr pack = g_FileRegistry->mGetTovPack("pack.dat");
    ASSERT_TRUE(pack);
    // No data: the stored size is reported, the read refused.
    EXPECT_EQ(pack->mGetSize("nodata"), 12);
    EXPECT_TRUE(pack->mExists("nodata"));
    uint8_t buffer[12] = {};
    EXPECT_FALSE(pack->mRead("nodata", buffer, sizeof(buffer), 0));
    // Size 0: absent for mExists, yet it is there and reads.
    EXPECT_EQ(pack->mGetSize("empty"), 0);
    EXPECT_FALSE(pack->mExists("empty"));
    EXPECT_TRUE(pack->mRead("empty", buffer, 0, 0));
}

// A count of 0 is valid, unlike in version-2 archives, where it is refused. Even the empty request
// finds nothing, as there is no stored name to compare.
TEST_F(TovPackTest, APackOfNoEntriesOpensAndFindsNothing) {
    writeFile("pack.dat", fixtures::MakeTovPack({}));
    clsFileTovPtr pack = g_FileRegistry->mGetTovPack("pack.dat");
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->mGetCount(), 0);
    EXPECT_EQ(pack->mGetSize(""), -1);
}

// One change to a good pack. The meaning of value depends on at: a number to write, or the new
// file length when at is SIZE_MAX.
struct TovDamageCase {
    const char* what;
    size_t at;       // offset patched, or SIZE_MAX for a cut
    uint32_t value;  // the u32 written there, or the length kept
};

TEST_F(TovPackTest, DamagedOrForeignFilesDoNotOpen) {
    const std::vector<uint8_t> good = fixtures::MakeTovPack({{"a", PatternBytes(20)}, {"b", PatternBytes(20)}});
    // The two entries hold 40 data bytes, less than one more table entry needs, so a count of 3
    // already runs past the file. 0x05D1745E entries of 44 bytes make 2^32 + 40, which a 32-bit
    // product would reduce to 40 and accept.
    const TovDamageCase cases[] = {
        {"magic", 0, 0x50564F55},  // "UOVP"
        {"magic terminator", 4, 0x204B4341},  // "ACK "
        {"count past the file", fixtures::kTovPackCountOffset, 3},
        {"count whose table size wraps 32 bits", fixtures::kTovPackCountOffset, 0x05D1745E},
        {"count at its largest", fixtures::kTovPackCountOffset, 0xFFFFFFFF},
        {"cut inside the header", SIZE_MAX, 15},
        {"cut inside the table", SIZE_MAX, uint32_t(fixtures::TovPackEntryOffset(1) + 10)},
        {"empty file", SIZE_MAX, 0},
    };
    for (const TovDamageCase& c : cases) {
        std::vector<uint8_t> bytes = good;
        if (c.at == SIZE_MAX) {
            bytes.resize(c.value);
        } else {
            PutU32(&bytes, c.at, c.value);
        }
        const std::string name = std::string(c.what) + ".dat";
        writeFile(name, bytes);
        // Each damaged file is tried twice: directly, where the failed reader must stay closed and
        // find nothing, and through the registry, which must return null and keep no entry for the
        // failed pack.
        clsFile_TOV reader;
        EXPECT_FALSE(reader.mOpen(name.c_str())) << c.what;
        EXPECT_TRUE(reader.mIsClosed()) << c.what;
        EXPECT_EQ(reader.mGetSize("a"), -1) << c.what;
        EXPECT_FALSE(g_FileRegistry->mGetTovPack(name.c_str())) << c.what;
        EXPECT_EQ(g_FileRegistry->mTovPackCount(), 0u) << c.what;
    }
}

TEST_F(TovPackTest, EntriesWhoseDataLeaveTheArchiveAreRefused) {
    std::vector<uint8_t> bytes = fixtures::MakeTovPack({{"inside", PatternBytes(16)}, {"outside", PatternBytes(16)}});
    const size_t outside = fixtures::TovPackEntryOffset(1);
    // The entry's 16 bytes end exactly at the end of the file, so a size of 17 is the smallest one
    // that leaves it.
    PutU32(&bytes, outside + fixtures::kTovPackSizeField, 17);  // one byte past the end
    writeFile("pack.dat", bytes);
    clsFileTovPtr pack = g_FileRegistry->mGetTovPack("pack.dat");
    ASSERT_TRUE(pack);
    const stcTovPackEntry* entry = nullptr;
    // mFind tells a damaged entry from a missing one, whereas mGetSize gives -1 for both.
    EXPECT_EQ(pack->mFind("outside", &entry), TovLookup::kDamaged);
    EXPECT_EQ(pack->mGetSize("outside"), -1);
    uint8_t buffer[32] = {};
    EXPECT_FALSE(pack->mRead("outside", buffer, 1, 0));
    // Reads of a sound entry stay inside the archive whatever the caller asks.
    EXPECT_TRUE(pack->mRead("inside", buffer, 32, 0));
    // The accepted read fills the buffer in the background, so it has to finish before the buffer
    // is used again.
    tovWaitFileIdle(pack.get());
    // Offset 48 lies 16 bytes past the 32 bytes of data. The next line goes back further than the
    // whole file is long, which is before its first byte wherever the entry starts, and the last
    // asks for a size that would wrap a 32-bit sum.
    EXPECT_FALSE(pack->mRead("inside", buffer, 1, 32 + 16 - 0));
    EXPECT_FALSE(pack->mRead("inside", buffer, 1, -1 - int32_t(bytes.size())));
    EXPECT_FALSE(pack->mRead("inside", buffer, 0xFFFFFFFF, 0));
    // The archive is still sound for what lies inside it.
    EXPECT_EQ(ReadEntry(pack.get(), "inside", 16), PatternBytes(16));
}

// Lookups need only the table in memory, while reads need the handle. Closing does not unregister
// the pack, so the next mGetTovPack reopens this same object and pointers already held become
// usable again.
TEST_F(TovPackTest, CloseKeepsTheTableButRefusesReads) {
    writeFile("pack.dat", fixtures::MakeTovPack({{"a", PatternBytes(4)}}));
    clsFileTovPtr pack = g_FileRegistry->mGetTovPack("pack.dat");
    ASSERT_TRUE(pack);
    pack->mClose();
    EXPECT_TRUE(pack->mIsClosed());
    EXPECT_EQ(pack->mGetSize("a"), 4);
    uint8_t buffer[4] = {};
    EXPECT_FALSE(pack->mRead("a", buffer, 4, 0));
    // Get-or-open brings a registered pack without a handle back in.
    EXPECT_EQ(g_FileRegistry->mGetTovPack("pack.dat"), pack);
    EXPECT_FALSE(pack->mIsClosed());
    EXPECT_EQ(ReadEntry(pack.get(), "a", 4), PatternBytes(4));
}

TEST_F(TovPackTest, SequentialReadsAdvanceThePosition) {
    const std::vector<uint8_t> bytes = fixtures::MakeTovPack({{"a", PatternBytes(8)}});
    writeFile("pack.dat", bytes);
    clsFile_TOV pack;
    ASSERT_TRUE(pack.mOpen("pack.dat"));
    uint8_t head[8] = {};
    uint8_t next[8] = {};
    // Opening leaves the position just behind the one-entry table, which is where the data of "a"
    // begin.
    EXPECT_EQ(pack.mGetPosition(), int32_t(fixtures::TovPackEntryOffset(1)));
    ASSERT_TRUE(pack.mRead("a", head, 4, 0));
    // mReadNext takes no name or offset and continues where the previous read ended, here at byte
    // 4 of the entry.
    ASSERT_TRUE(pack.mReadNext(next, 4));
    // One wait covers both reads; neither buffer may be compared before it.
    tovWaitFileIdle(&pack);
    EXPECT_EQ(std::vector<uint8_t>(head, head + 4), Slice(PatternBytes(8), 0, 4));
    EXPECT_EQ(std::vector<uint8_t>(next, next + 4), Slice(PatternBytes(8), 4, 4));
    // 4 + 4 bytes use up the single 8-byte entry, which is the last thing in the file.
    EXPECT_EQ(pack.mGetPosition(), int32_t(bytes.size()));
}

// ---- version-2 archives ------------------------------------------------------------

using VersionTwoTest = ArchiveTest;

// mGetTovArchive loads only the name index and reads data through the handle, hence a name image
// but no whole image. A second request for the path returns the registered reader, so the count
// stays at 1.
TEST_F(VersionTwoTest, OpenedArchivesReadEntriesThroughTheHandle) {
    const std::vector<uint8_t> one = PatternBytes(300, 3);
    const std::vector<uint8_t> two = PatternBytes(50, 4);
    writeFile("arc.dat", fixtures::MakeArchive({{"one.bin", one}, {"dir/two.bin", two}}));
    clsFileArchivePtr archive = g_FileRegistry->mGetTovArchive("arc.dat");
    ASSERT_TRUE(archive);
    EXPECT_TRUE(archive->mHasNameImage());
    EXPECT_FALSE(archive->mHasWholeImage());
    EXPECT_EQ(archive->mGetSize("one.bin"), 300);
    EXPECT_EQ(archive->mGetSize("dir/two.bin"), 50);
    EXPECT_TRUE(archive->mIsIndexSound());
    EXPECT_EQ(ReadEntry(archive.get(), "dir/two.bin", 50), two);
    EXPECT_EQ(ReadEntry(archive.get(), "one.bin", 100, 150), Slice(one, 150, 100));
    EXPECT_EQ(g_FileRegistry->mGetTovArchive("arc.dat"), archive);
    EXPECT_EQ(g_FileRegistry->mArchiveCount(), 1u);
}

// The reverse of the TOVPACK rule: the stored name must begin with the request, and case matters.
// "a" finds "a.dat", "a.dat.x" is longer than any name it could match, and the empty request takes
// the first record.
TEST_F(VersionTwoTest, RequestsMatchCaseSensitivelyAsPrefixesOfStoredNames) {
    writeFile("arc.dat", fixtures::MakeArchive({{"a.dat", PatternBytes(1)}, {"ab.dat", PatternBytes(2)},
                                                {"Font.ffm", PatternBytes(3)}}));
    clsFileArchivePtr archive = g_FileRegistry->mGetTovArchive("arc.dat");
    ASSERT_TRUE(archive);
    const TovLookupCase cases[] = {
        {"a", 1},        {"a.dat", 1}, {"ab", 2},          {"ab.dat", 2}, {"A", -1},
        {"a.dat.x", -1}, {"Font", 3},  {"font.ffm", -1},   {"", 1},       {"Font.ffm", 3},
    };
    for (const TovLookupCase& c : cases) EXPECT_EQ(archive->mGetSize(c.request), c.size) << c.request;
}

TEST_F(VersionTwoTest, RecordsStartingAtOrPastSizeMinusTheRequestAreNotConsidered) {
    // One record "xy": S = 13, so a request of n bytes is looked at only
    // while 10 < 13 - n.
    writeFile("arc.dat", fixtures::MakeArchive({{"xy", PatternBytes(5)}}));
    clsFileArchivePtr archive = g_FileRegistry->mGetTovArchive("arc.dat");
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->mGetSize("x"), 5);
    EXPECT_EQ(archive->mGetSize("xy"), 5);
    // S at most 10 + n: nothing.
    std::vector<uint8_t> bytes = fixtures::MakeArchive({{"xy", PatternBytes(5)}}, 0);
    // Lowering S from 13 to 12 leaves 10 < 12 - 1 true for "x" but makes 10 < 12 - 2 false for
    // "xy", although the name's bytes are still in the file.
    PutU32(&bytes, fixtures::kArchiveNamesSizeOffset, 12);
    writeFile("short.dat", bytes);
    clsFileArchivePtr cut = g_FileRegistry->mGetTovArchive("short.dat");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->mGetSize("x"), 5);
    EXPECT_EQ(cut->mGetSize("xy"), -1);
}

// The order is load, wait until idle, validate, then look up. Being idle is not enough: sizes stay
// at -1 until mValidateImage has checked the image.
TEST_F(VersionTwoTest, WholeFileLoadsServeNothingUntilValidatedThenCopyAtOnce) {
    const std::vector<uint8_t> data = PatternBytes(4000, 5);
    writeFile("pack.dat", fixtures::MakeArchive({{"tex/a.txf", data}, {"tex/b.txf", PatternBytes(9, 6)}}));
    // mAdd registers a reader without opening it; mGetArchive then loads the file into that reader
    // instead of adding another.
    g_FileRegistry->mAdd("pack.dat");
    clsFileArchivePtr archive = g_FileRegistry->mGetArchive("pack.dat");
    ASSERT_TRUE(archive);
    EXPECT_EQ(g_FileRegistry->mArchiveCount(), 1u) << "the reader added first is brought in";
    EXPECT_FALSE(archive->mHasNameImage());
    EXPECT_TRUE(archive->mHasWholeImage());
    EXPECT_EQ(archive->mGetSize("tex/a.txf"), -1);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return tovIsFileIdle(archive.get()); }));
    EXPECT_EQ(archive->mGetSize("tex/a.txf"), -1) << "not served before validation";
    archive->mValidateImage();
    EXPECT_TRUE(archive->mIsImageValid());
    EXPECT_EQ(archive->mGetSize("tex/a.txf"), 4000);
    // A copy: the data are there when mRead returns, no wait.
    std::vector<uint8_t> part(100);
    // 3900 + 100 is exactly 4000, so this reads the tail of the entry right up to its last byte.
    ASSERT_TRUE(archive->mRead("tex/a.txf", part.data(), 100, 3900));
    EXPECT_EQ(part, Slice(data, 3900, 100));
    EXPECT_FALSE(archive->mRead("tex/b.txf", part.data(), 100, 0)) << "past the end of the image";
    EXPECT_EQ(g_FileRegistry->mFind("pack.dat"), archive);
    // Removal drops only the registry's reference. The local pointer keeps the reader and its
    // image alive, so lookups still work afterwards.
    g_FileRegistry->mRemove("pack.dat");
    EXPECT_FALSE(g_FileRegistry->mFind("pack.dat"));
    EXPECT_EQ(archive->mGetSize("tex/b.txf"), 9) << "the reader lives on while referenced";
}

// Both archives have one 3-letter name and 16 data bytes, so their layouts agree and an offset
// taken from one fits the other. Looking up "one" uses the index of a.dat, the bytes come from
// b.dat, and "uno" is unknown because the index of b.dat is not consulted.
TEST_F(VersionTwoTest, WithBothImagesNamesComeFromTheIndexAndDataFromTheWholeImage) {
    writeFile("a.dat", fixtures::MakeArchive({{"one", PatternBytes(16, 1)}}));
    writeFile("b.dat", fixtures::MakeArchive({{"uno", PatternBytes(16, 2)}}));
    clsFile_Archive archive;
    ASSERT_TRUE(archive.mOpen("a.dat"));
    ASSERT_TRUE(archive.mLoadImage("b.dat"));
    tovWaitFileIdle(&archive);
    archive.mValidateImage();
    ASSERT_TRUE(archive.mHasNameImage() && archive.mIsImageValid());
    std::vector<uint8_t> bytes(16);
    ASSERT_TRUE(archive.mRead("one", bytes.data(), 16, 0));
    EXPECT_EQ(bytes, PatternBytes(16, 2));
    EXPECT_EQ(archive.mGetSize("uno"), -1);
}

// Version and count are 16-bit fields, and 0x8000 is -32768 when read as signed, so a test for
// zero alone would let it through.
TEST_F(VersionTwoTest, HeadersOtherThanVersionTwoWithEntriesAreRefused) {
    struct Case {
        const char* what;
        size_t at;
        uint16_t value;
    } cases[] = {
        {"version 1", fixtures::kArchiveVersionOffset, 1},
        {"version 3", fixtures::kArchiveVersionOffset, 3},
        {"count 0", fixtures::kArchiveCountOffset, 0},
        {"count below 0", fixtures::kArchiveCountOffset, 0x8000},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = fixtures::MakeArchive({{"x", PatternBytes(4)}});
        PutU16(&bytes, c.at, c.value);
        writeFile("bad.dat", bytes);
        clsFile_Archive opened;
        EXPECT_FALSE(opened.mOpen("bad.dat")) << c.what;
        EXPECT_EQ(opened.mGetSize("x"), -1) << c.what;
        EXPECT_FALSE(g_FileRegistry->mGetTovArchive("bad.dat")) << c.what;

        // Loading and checking are separate steps: mLoadImage succeeds on a bad header because it
        // only brings the bytes in, and mValidateImage is what refuses them.
        clsFile_Archive loaded;
        ASSERT_TRUE(loaded.mLoadImage("bad.dat")) << c.what;
        tovWaitFileIdle(&loaded);
        loaded.mValidateImage();
        EXPECT_FALSE(loaded.mIsImageValid()) << c.what;
        EXPECT_EQ(loaded.mGetSize("x"), -1) << c.what;
        EXPECT_FALSE(loaded.mRead("x", nullptr, 0, 0)) << c.what;
    }
    EXPECT_EQ(g_FileRegistry->mArchiveCount(), 0u);
}

// Position and size of the name block are signed 32-bit values that must describe a range inside
// the file. A position of 0x7FFFFFFF plus any size above 0 overflows to a negative sum, which a
// plain comparison with the file length would accept.
TEST_F(VersionTwoTest, NameBlocksOutsideTheArchiveAreRefused) {
    const std::vector<uint8_t> good = fixtures::MakeArchive({{"x", PatternBytes(4)}});
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"block past the end", fixtures::kArchiveNamesSizeOffset, 100},
        {"position past the end", fixtures::kArchivePositionOffset, 1000},
        {"negative position", fixtures::kArchivePositionOffset, 0xFFFFFFF0},
        {"negative size", fixtures::kArchiveNamesSizeOffset, 0xFFFFFFFF},
        {"sum that wraps", fixtures::kArchivePositionOffset, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        PutU32(&bytes, c.at, c.value);
        writeFile("bad.dat", bytes);
        clsFile_Archive opened;
        EXPECT_FALSE(opened.mOpen("bad.dat")) << c.what;
        EXPECT_FALSE(opened.mCanServe()) << c.what;
        clsFile_Archive loaded;
        ASSERT_TRUE(loaded.mLoadImage("bad.dat")) << c.what;
        // No wait comes between load and validation here, so the outcome must not depend on the
        // load having finished before this call.
        loaded.mValidateImage();
        EXPECT_FALSE(loaded.mIsImageValid()) << c.what;
    }
    for (size_t cut : {size_t{0}, size_t{5}, size_t{27}}) {
        writeFile("cut.dat", Slice(good, 0, cut));
        clsFile_Archive opened;
        EXPECT_FALSE(opened.mOpen("cut.dat")) << cut;
        clsFile_Archive loaded;
        // A cut file may be refused by mLoadImage already or only by validation. Either is
        // accepted, as long as no valid image results.
        if (loaded.mLoadImage("cut.dat")) loaded.mValidateImage();
        EXPECT_FALSE(loaded.mIsImageValid()) << cut;
    }
}

// The walk steps by the record's length plus 11, so -11 gives a step of 0 and -20 a step of -9.
// 0xFFFF is -1 and would move on by 10, one less than a record with an empty name takes, and so
// land inside the same record.
TEST_F(VersionTwoTest, ARecordLengthThatDoesNotAdvanceEndsTheWalkAsDamaged) {
    // Length -11 would keep the walk on the same record for ever; -20 would
    // turn it back before the block.
    for (uint16_t length : {uint16_t(0xFFF5), uint16_t(0xFFEC), uint16_t(0xFFFF)}) {
        std::vector<uint8_t> bytes =
            fixtures::MakeArchive({{"first", PatternBytes(4)}, {"second", PatternBytes(6)}, {"third", PatternBytes(8)}});
        // Only the second record is patched: the first shows that lookups before the damage still
        // work, the third that nothing behind it can be reached.
        PutU16(&bytes, fixtures::ArchiveRecordOffset(bytes, 1), length);
        // Each length is tried on the index read by mOpen and on a validated whole image, as both
        // must walk the records by the same rules.
        for (bool whole : {false, true}) {
            writeFile("bad.dat", bytes);
            clsFile_Archive archive;
            if (whole) {
                ASSERT_TRUE(archive.mLoadImage("bad.dat"));
                archive.mValidateImage();
            } else {
                ASSERT_TRUE(archive.mOpen("bad.dat"));
            }
            clsFile_Archive::stcRecord record = {};
            EXPECT_EQ(archive.mFind("first", &record), TovLookup::kFound) << length;
            EXPECT_EQ(archive.mFind("second", &record), TovLookup::kFound) << "matched before its length is used";
            EXPECT_EQ(archive.mFind("third", &record), TovLookup::kDamaged) << length;
            EXPECT_EQ(archive.mGetSize("third"), -1);
            EXPECT_FALSE(archive.mExists("third"));
            EXPECT_FALSE(archive.mIsIndexSound()) << length;
        }
    }
}

// A bad record costs only its own entry: the archive still opens and "in" keeps its size, but
// mIsIndexSound turns false for the whole index.
TEST_F(VersionTwoTest, RecordsWhoseDataLeaveTheArchiveAreRefused) {
    std::vector<uint8_t> bytes = fixtures::MakeArchive({{"in", PatternBytes(4)}, {"out", PatternBytes(4)}});
    const size_t record = fixtures::ArchiveRecordOffset(bytes, 1);
    struct Case {
        const char* what;
        size_t field;
        uint32_t value;
    } cases[] = {
        {"offset past the end", fixtures::kArchiveRecordOffsetField, uint32_t(bytes.size())},
        {"negative offset", fixtures::kArchiveRecordOffsetField, 0xFFFFFFFC},
        {"size past the end", fixtures::kArchiveRecordSizeField, uint32_t(bytes.size())},
        {"negative size", fixtures::kArchiveRecordSizeField, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = bytes;
        // Only the record of "out" is changed, one field at a time, so the other field stays valid
        // and cannot cause the refusal.
        PutU32(&damaged, record + c.field, c.value);
        writeFile("bad.dat", damaged);
        for (bool whole : {false, true}) {
            clsFile_Archive archive;
            if (whole) {
                ASSERT_TRUE(archive.mLoadImage("bad.dat"));
                archive.mValidateImage();
            } else {
                ASSERT_TRUE(archive.mOpen("bad.dat"));
            }
            EXPECT_EQ(archive.mGetSize("in"), 4) << c.what;
            EXPECT_EQ(archive.mGetSize("out"), -1) << c.what;
            EXPECT_FALSE(archive.mIsIndexSound()) << c.what;
            uint8_t buffer[8] = {};
            EXPECT_FALSE(archive.mRead("out", buffer, 4, 0)) << c.what;
            // "in" has a sound record, so these two are refused for the caller's range alone: one
            // starts before the archive, the other past its end.
            EXPECT_FALSE(archive.mRead("in", buffer, 4, -100)) << c.what;
            EXPECT_FALSE(archive.mRead("in", buffer, 8, int32_t(bytes.size()))) << c.what;
        }
    }
}

// The index is sound when every record names data inside the archive, with
// zero bytes after the last record or none; a pack cut short is not.
TEST_F(VersionTwoTest, TheIndexIsSoundOnlyWhenEveryRecordFitsTheArchive) {
    // The name block closes the file, followed here by 16 zero bytes. Cutting 20 bytes removes
    // those zeros and the last 4 bytes of the record of "second"; keeping 60 bytes ends the file
    // within the 100 bytes of entry data.
    const std::vector<uint8_t> padded =
        fixtures::MakeArchive({{"first", PatternBytes(40)}, {"second", PatternBytes(60)}}, 16);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool sound;
    } cases[] = {
        {"zeros after the records", padded, true},
        {"cut in its last record", std::vector<uint8_t>(padded.begin(), padded.end() - 20), false},
        {"cut in its data", std::vector<uint8_t>(padded.begin(), padded.begin() + 60), false},
    };
    for (const auto& c : cases) {
        writeFile("cut.dat", c.bytes);
        for (bool whole : {false, true}) {
            clsFile_Archive archive;
            if (whole) {
                ASSERT_TRUE(archive.mLoadImage("cut.dat"));
                archive.mValidateImage();
            } else {
                // The result is left unchecked because a cut archive may fail to open; a reader
                // that did not open must report an unsound index too.
                archive.mOpen("cut.dat");
            }
            EXPECT_EQ(archive.mIsIndexSound(), c.sound) << c.what << (whole ? " (whole)" : "");
        }
    }
}

TEST_F(VersionTwoTest, MissingFilesRegisterNothing) {
    EXPECT_FALSE(g_FileRegistry->mGetTovArchive("none.dat"));
    EXPECT_FALSE(g_FileRegistry->mGetArchive("none.dat"));
    EXPECT_FALSE(g_FileRegistry->mGetTovPack("none.dat"));
    EXPECT_EQ(g_FileRegistry->mArchiveCount(), 0u);
    EXPECT_EQ(g_FileRegistry->mTovPackCount(), 0u);
    // A path the open buffer cannot hold is refused rather than cut.
    const std::string longName = std::string(122, 'p') + ".dat";
    writeFile(longName, fixtures::MakeArchive({{"x", PatternBytes(4)}}));
    EXPECT_FALSE(g_FileRegistry->mGetTovArchive(longName.c_str()));
    const std::string fits = std::string(121, 'p') + ".dat";
    writeFile(fits, fixtures::MakeArchive({{"x", PatternBytes(4)}}));
    EXPECT_TRUE(g_FileRegistry->mGetTovArchive(fits.c_str()));
}

// ---- registry ----------------------------------------------------------------------

using RegistryTest = ArchiveTest;

// mAdd does not look for an existing reader, unlike the get functions. Readers of the same path
// are kept in the order added, and mFind and mRemove both act on the first, so a second removal is
// needed to clear the path.
TEST_F(RegistryTest, AddingAPathTwiceRegistersTwoReadersAndRemoveDropsTheFirst) {
    clsFileArchivePtr first = g_FileRegistry->mAdd("same.dat");
    clsFileArchivePtr second = g_FileRegistry->mAdd("same.dat");
    clsFileArchivePtr other = g_FileRegistry->mAdd("other.dat");
    ASSERT_TRUE(first && second && other);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->mIsClosed());
    EXPECT_EQ(g_FileRegistry->mFind("same.dat"), first);
    EXPECT_FALSE(g_FileRegistry->mFind("SAME.DAT")) << "paths compare exactly";
    g_FileRegistry->mRemove("unknown.dat");
    EXPECT_EQ(g_FileRegistry->mArchiveCount(), 3u);
    g_FileRegistry->mRemove("same.dat");
    EXPECT_EQ(g_FileRegistry->mFind("same.dat"), second);
    EXPECT_EQ(g_FileRegistry->mArchiveCount(), 2u);
    g_FileRegistry->mRemove("same.dat");
    EXPECT_EQ(g_FileRegistry->mFind("other.dat"), other);
    EXPECT_EQ(g_FileRegistry->mArchiveCount(), 1u);
    // With the registry's reference dropped by the first removal, the local pointer is the only
    // one left.
    EXPECT_EQ(first->refCount(), 1) << "only the test holds it now";
}

// Both archives hold an entry named "e" with different bytes, so the contents show which list
// served the read. These calls use only readers already registered and return the one used, so
// that the caller can wait on it.
TEST_F(RegistryTest, ReadsByArchivePathGoThroughTheFirstRegisteredReader) {
    writeFile("arc.dat", fixtures::MakeArchive({{"e", PatternBytes(8, 7)}}));
    writeFile("pack.dat", fixtures::MakeTovPack({{"e", PatternBytes(8, 8)}}));
    ASSERT_TRUE(g_FileRegistry->mGetTovArchive("arc.dat"));
    ASSERT_TRUE(g_FileRegistry->mGetTovPack("pack.dat"));
    std::vector<uint8_t> bytes(8);
    clsFileArchivePtr archive = g_FileRegistry->mReadArchiveEntry("arc.dat", "e", bytes.data(), 8, 0);
    ASSERT_TRUE(archive);
    tovWaitFileIdle(archive.get());
    EXPECT_EQ(bytes, PatternBytes(8, 7));
    clsFileTovPtr pack = g_FileRegistry->mReadTovEntry("pack.dat", "e", bytes.data(), 8, 0);
    ASSERT_TRUE(pack);
    tovWaitFileIdle(pack.get());
    EXPECT_EQ(bytes, PatternBytes(8, 8));
    EXPECT_EQ(g_FileRegistry->mFindTovPack("pack.dat"), pack);
    // The lists are apart: a pack is not found as an archive and the other way round.
    EXPECT_FALSE(g_FileRegistry->mReadArchiveEntry("pack.dat", "e", bytes.data(), 8, 0));
    EXPECT_FALSE(g_FileRegistry->mReadTovEntry("arc.dat", "e", bytes.data(), 8, 0));
    // A missing entry still returns the archive; nothing is read.
    EXPECT_TRUE(g_FileRegistry->mReadArchiveEntry("arc.dat", "none", bytes.data(), 8, 0));
}

// Asking for id 7 again with another path returns the first archive without loading the other
// file, so a caller must not reuse an id for different contents. The failed load for id 8 leaves
// no entry, which keeps the count at 1.
TEST_F(RegistryTest, DsarcArchivesAreKeptByIdAndLoadedOnce) {
    writeFile("se.dsarc", fixtures::MakeDsarc({{"hit.wav", PatternBytes(10)}}, false));
    writeFile("other.dsarc", fixtures::MakeDsarc({{"x.wav", PatternBytes(3)}}, false));
    EXPECT_FALSE(g_FileRegistry->mFindDsarc(7));
    DsarcArchivePtr archive = g_FileRegistry->mGetDsarc(7, "se.dsarc", 0);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->size("hit.wav"), 10u);
    EXPECT_EQ(g_FileRegistry->mGetDsarc(7, "other.dsarc", 0), archive) << "the id decides, not the path";
    EXPECT_EQ(g_FileRegistry->mFindDsarc(7), archive);
    EXPECT_FALSE(g_FileRegistry->mGetDsarc(8, "missing.dsarc", 0));
    EXPECT_EQ(g_FileRegistry->mDsarcCount(), 1u);
    // The result is the number of archives dropped, so removing the same id again gives 0 and does
    // no harm.
    EXPECT_EQ(g_FileRegistry->mRemoveDsarc(7), 1);
    EXPECT_EQ(g_FileRegistry->mRemoveDsarc(7), 0);
    EXPECT_FALSE(g_FileRegistry->mFindDsarc(7));
    EXPECT_EQ(archive->size("hit.wav"), 10u) << "the caller's reference keeps it";
}

TEST_F(RegistryTest, FileHelpersOpenPlainFilesAndWaitForReads) {
    writeFile("plain.bin", PatternBytes(64));
    Zant::File::CFileHandlePtr handle = tovOpenFile("plain.bin");
    ASSERT_TRUE(handle);
    EXPECT_FALSE(tovOpenFile("missing.bin"));
    // A null reader and one that was never opened both count as idle, so callers may poll without
    // checking first.
    EXPECT_TRUE(tovIsFileIdle(nullptr));
    clsFile_Archive closed;
    EXPECT_TRUE(tovIsFileIdle(&closed));
    // Nothing is asserted here: the call only has to return, since a closed reader has no read to
    // wait for.
    tovWaitFileIdle(&closed);
}

// The archive exists only inside the mounted image, not as a file of its own. It is stored as
// "./font/font_en.dat" but requested without the leading "./", so the two spellings must lead to
// the same entry, and the mount has to come before the lookup.
TEST_F(RegistryTest, ArchivesInsideAMountedPackImageAreFound) {
    const std::vector<uint8_t> font = fixtures::MakeArchive({{"font.ffm", PatternBytes(20)}});
    writeFile("fonts.pack", fixtures::MakePsFsImage({fixtures::PlainPackEntry("./font/font_en.dat", font)}));
    ASSERT_TRUE(tovMountPack("fonts.pack"));
    EXPECT_FALSE(tovMountPack("missing.pack"));
    clsFileArchivePtr archive = g_FileRegistry->mGetTovArchive("font/font_en.dat");
    ASSERT_TRUE(archive);
    EXPECT_EQ(ReadEntry(archive.get(), "font.ffm", 20), PatternBytes(20));
}

}  // namespace
