/*
 * Exercises the pack-image reader from table loading and name lookup up to reading entries through
 * the file manager. Images are built in memory as byte vectors by the fixture writers: the table
 * tests load those bytes directly, while the list tests write them into a scratch folder and mount
 * them from there. A lookup yields one reference that combines image number and entry index, and
 * that reference is what the entry queries and the handle pool take. For sorted, shuffled and
 * duplicate tables the expected answers come from two reference searches run over the raw bytes.
 * The manager tests reuse the scratch folder, but mount through g_FileMgr between InitFile and
 * TermFile instead of using the fixture's own list.
 */
#include "file/pack_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/file.h"
#include "file/file_mgr.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/pack_writer.h"

namespace {

using Zant::File::CPackImageList;
using Zant::File::CPackTables;
using Zant::File::kPackNotFound;
using Zant::File::stcPackEntry;

// Images are mounted under this device number, and a name is looked up in them when asked for
// under the same number. The tests use devices 0 and 2 as the ones that must miss.
constexpr int32_t kPackDevice = 1;

// Read callback over a byte vector passed as the context. It fails on a range that leaves the
// vector, as a short file would, which is how the cut-off images are noticed.
bool ReadFromBytes(void* context, uint64_t offset, void* buffer, size_t size) {
    const auto* bytes = static_cast<const std::vector<uint8_t>*>(context);
    // The offset is checked first so that the subtraction cannot wrap. Adding offset and size
    // instead could overflow for the huge offsets some damaged images carry: 2^64 - 5 plus 40
    // gives 35, which looks in range.
    if (offset > bytes->size() || size > bytes->size() - offset) return false;
    std::memcpy(buffer, bytes->data() + offset, size);
    return true;
}

// The context parameter is a plain void pointer, hence the const_cast; ReadFromBytes casts it back
// to a const vector, so the image is not modified.
bool LoadTables(CPackTables* tables, const std::vector<uint8_t>& image) {
    return tables->load(ReadFromBytes, const_cast<std::vector<uint8_t>*>(&image), image.size());
}

enum class Format { kPsFs, kFullFs };

std::vector<uint8_t> MakeImage(Format format, const std::vector<fixtures::PackEntryBytes>& entries) {
    return format == Format::kPsFs ? fixtures::MakePsFsImage(entries) : fixtures::MakeFullFsImage(entries);
}

// Cuts out the bytes as stored, so for a compressed entry this would be the compressed form. The
// entry must lie inside the image, since the iterators are not checked.
std::vector<uint8_t> EntryBytes(const std::vector<uint8_t>& image, const stcPackEntry& entry) {
    return std::vector<uint8_t>(image.begin() + static_cast<ptrdiff_t>(entry.dataOffset),
                                image.begin() + static_cast<ptrdiff_t>(entry.dataOffset + entry.storedSize));
}

// Pack images live in a scratch folder made current, so device paths ("./"
// followed by the name) land there.
class PackImageTest : public testing::Test {
protected:
    // mCurrent takes its path from mFolder, so mFolder has to stay declared before it. Destruction
    // runs the other way round: mPacks goes first, then the old current folder is restored, then
    // the scratch folder goes.
    PackImageTest() : mCurrent(mFolder.path()) {}

    void writeImage(const std::string& name, const std::vector<uint8_t>& bytes) {
        fixtures::WriteFileBytes(mFolder.path() / name, bytes);
    }

    fixtures::TempFolder mFolder;
    fixtures::CurrentFolder mCurrent;
    CPackImageList mPacks;
};

// Runs each lookup test once per format. The same five entries go into both, so the expectations
// may not depend on entry indices, which follow the order of the format's own table.
class PackLookupTest : public PackImageTest, public testing::WithParamInterface<Format> {
protected:
    void SetUp() override {
        // The entries cover a name with mixed case, a one-letter name, an entry without data and
        // sizes that differ from one another. Each pattern has its own seed, so returning a
        // neighbour's data would show.
        mImage = MakeImage(GetParam(), {
                                           fixtures::PlainPackEntry("sound/bgm01.bin", fixtures::PatternBytes(100, 1)),
                                           fixtures::PlainPackEntry("Sound/SE.bin", fixtures::PatternBytes(33, 2)),
                                           fixtures::PlainPackEntry("a", fixtures::PatternBytes(1, 3)),
                                           fixtures::PlainPackEntry("empty.bin", {}),
                                           fixtures::PlainPackEntry("zz/last.dat", fixtures::PatternBytes(7, 4)),
                                       });
        writeImage("banks/sound.pfs", mImage);
        ASSERT_TRUE(mPacks.mount("banks/sound.pfs", kPackDevice, 3, true));
    }

    std::vector<uint8_t> mImage;
};

TEST_P(PackLookupTest, FindsEveryEntryByNameWhateverItsCaseAndOnlyUnderThePackDevice) {
    const struct {
        const char* name;
        size_t size;
        uint32_t seed;
    } cases[] = {
        {"sound/bgm01.bin", 100, 1}, {"SOUND/BGM01.BIN", 100, 1}, {"sound/se.bin", 33, 2},
        {"a", 1, 3},                 {"empty.bin", 0, 0},         {"zz/last.dat", 7, 4},
    };
    // The second argument of lookup is the device the name is asked under, the third the device
    // the packs answer for. A hit needs the two to be equal, which the last two checks of the loop
    // confirm with 2 and 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t ref = mPacks.lookup(c.name, kPackDevice, kPackDevice);
        ASSERT_NE(ref, kPackNotFound);
        EXPECT_EQ(Zant::File::PackRefImage(ref), 0);
        stcPackEntry entry{};
        ASSERT_TRUE(mPacks.entry(ref, &entry));
        EXPECT_EQ(entry.storedSize, c.size);
        // A plain entry reports an unpacked size of 0; a non-zero value is what a compressed entry
        // carries.
        EXPECT_EQ(entry.unpackedSize, 0u);
        EXPECT_EQ(mPacks.dataOffset(ref), entry.dataOffset);
        EXPECT_EQ(EntryBytes(mImage, entry), fixtures::PatternBytes(c.size, c.seed));

        EXPECT_EQ(mPacks.lookup(c.name, 2, kPackDevice), kPackNotFound) << "device 2 never sees packs";
        EXPECT_EQ(mPacks.lookup(c.name, 0, kPackDevice), kPackNotFound);
    }
    // The misses probe the edges of a search: "" and "0" sort before the first name "a", "zzz"
    // sorts after "zz/last.dat", "b" falls between two names, and the two near-copies of
    // "sound/bgm01.bin" are one character short and one too long.
    for (const char* missing : {"", "b", "sound/bgm01.bi", "sound/bgm01.binx", "zzz", "0"}) {
        EXPECT_EQ(mPacks.lookup(missing, kPackDevice, kPackDevice), kPackNotFound) << missing;
    }
}

// The last argument of IsNamePresent decides whether a miss in the packs falls through to a file
// on disk. Thus "plain.bin" is absent with false and present with true, while "none.bin" stays
// absent either way.
TEST_P(PackLookupTest, NameQueriesSeeThePackBeforePlainFiles) {
    fixtures::WriteFileBytes(mFolder.path() / "plain.bin", fixtures::PatternBytes(12));
    EXPECT_TRUE(Zant::File::IsNamePresent(mPacks, kPackDevice, "sound/se.bin", kPackDevice, false));
    EXPECT_FALSE(Zant::File::IsNamePresent(mPacks, kPackDevice, "sound/se.bin", 2, false));
    EXPECT_FALSE(Zant::File::IsNamePresent(mPacks, kPackDevice, "plain.bin", kPackDevice, false));
    EXPECT_TRUE(Zant::File::IsNamePresent(mPacks, kPackDevice, "plain.bin", kPackDevice, true));
    EXPECT_FALSE(Zant::File::IsNamePresent(mPacks, kPackDevice, "none.bin", kPackDevice, true));

    // NamedFileSize has no such switch: it goes on to the file on disk by itself and answers 0
    // when neither place has the name.
    EXPECT_EQ(Zant::File::NamedFileSize(mPacks, kPackDevice, "sound/se.bin", kPackDevice), 33u);
    EXPECT_EQ(Zant::File::NamedFileSize(mPacks, kPackDevice, "plain.bin", 2), 12u);
    EXPECT_EQ(Zant::File::NamedFileSize(mPacks, kPackDevice, "none.bin", kPackDevice), 0u);
}

TEST_P(PackLookupTest, CountsAndNamesEntriesOfMountedImages) {
    EXPECT_EQ(mPacks.entryCount("banks/sound.pfs"), 5u);
    EXPECT_EQ(mPacks.entryCount("banks/other.pfs"), 0u);
    EXPECT_EQ(mPacks.totalEntryCount(), 5u);
    // Names are gathered in a set because their order differs between the formats: one table is
    // sorted by name, the other by name hash. They come back lower-cased, so "Sound/SE.bin"
    // appears as "sound/se.bin".
    std::set<std::string> names;
    for (uint32_t i = 0; i < 5; ++i) names.insert(mPacks.entryName(i));
    EXPECT_EQ(names, (std::set<std::string>{"a", "empty.bin", "sound/bgm01.bin", "sound/se.bin", "zz/last.dat"}));
    // Valid indices run from 0 to 4, so 5 is the first one past the end and gives a null pointer.
    // The overload that takes an image name counts from the start of that image; with one image
    // mounted the two numberings coincide.
    EXPECT_EQ(mPacks.entryName(5), nullptr);
    EXPECT_STREQ(mPacks.entryName("banks/sound.pfs", 0), mPacks.entryName(0u));
    EXPECT_EQ(mPacks.entryName("banks/sound.pfs", 5), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, PackLookupTest, testing::Values(Format::kPsFs, Format::kFullFs));

// Pins the hash to exact values, since the hashes stored in an image are compared with it. Every
// seed byte is first mixed with the length, then character i is folded onto byte i modulo 8.
TEST(PackNameHash, FoldsTheLowerCasedNameOverEightSeededBytes) {
    // "Ab": length 2, so h = seed ^ 2, then h[0] ^= 'a', h[1] ^= 'b'.
    const uint8_t h[8] = {0x54 ^ 2 ^ 'a', 0xA3 ^ 2 ^ 'b', 0x8A ^ 2, 0x2B ^ 2, 0x36 ^ 2, 0x70 ^ 2, 0xDE ^ 2, 0xEF ^ 2};
    uint64_t expected = 0;
    // h[0] ends up as the lowest byte, so the loop starts from h[7]. For "Ab", h[0] is 0x54 ^ 2 ^
    // 0x61 = 0x37 and h[1] is 0xA3 ^ 2 ^ 0x62 = 0xC3, giving 0xEDDC72342988C337 in total.
    for (int i = 7; i >= 0; --i) expected = expected << 8 | h[i];
    EXPECT_EQ(Zant::File::PackNameHash("Ab"), expected);
    // "abcdefghiJ": length 10; bytes 9 and 10 fold over h[0] and h[1] again.
    const uint8_t g[8] = {0x54 ^ 10 ^ 'a' ^ 'i', 0xA3 ^ 10 ^ 'b' ^ 'j', 0x8A ^ 10 ^ 'c', 0x2B ^ 10 ^ 'd',
                          0x36 ^ 10 ^ 'e',       0x70 ^ 10 ^ 'f',       0xDE ^ 10 ^ 'g', 0xEF ^ 10 ^ 'h'};
    expected = 0;
    for (int i = 7; i >= 0; --i) expected = expected << 8 | g[i];
    EXPECT_EQ(Zant::File::PackNameHash("abcdefghiJ"), expected);
}

// A name is cut to 39 characters both when a "PS_FS_V1" table is written and when it is searched,
// so longer names that agree in those 39 are the same name there. The other format keeps and
// compares the whole name.
TEST_F(PackImageTest, LongNamesAreCutAt39CharactersOnlyInPsFsImages) {
    const std::string longName = "folder/a-name-of-forty-five-characters.bin";  // 42
    const std::string name45 = longName + "xyz";
    ASSERT_EQ(name45.size(), 45u);
    writeImage("ps.pfs", fixtures::MakePsFsImage({fixtures::PlainPackEntry(name45, {1, 2, 3})}));
    writeImage("fa.pfs", fixtures::MakeFullFsImage({fixtures::PlainPackEntry(name45, {4, 5})}));
    // The mount order matters to the expectations below. With fa.pfs first, the whole name would
    // be found there, and the shortened names would come back as image 1 instead of image 0.
    ASSERT_TRUE(mPacks.mount("ps.pfs", kPackDevice, 1, true));
    ASSERT_TRUE(mPacks.mount("fa.pfs", kPackDevice, 1, true));

    // Anything sharing the first 39 characters meets the cut entry of the
    // first image; the second answers only to the whole name.
    EXPECT_EQ(mPacks.lookup(name45.c_str(), kPackDevice, kPackDevice), Zant::File::MakePackRef(0, 0));
    EXPECT_EQ(mPacks.lookup(name45.substr(0, 39).c_str(), kPackDevice, kPackDevice), Zant::File::MakePackRef(0, 0));
    EXPECT_EQ(mPacks.lookup((name45.substr(0, 39) + "other").c_str(), kPackDevice, kPackDevice),
              Zant::File::MakePackRef(0, 0));

    // The tables are loaded apart from the list because ps.pfs, being mounted first, would answer
    // these names and hide what the second format does with them.
    CPackTables fullFs;
    const std::vector<uint8_t> image = fixtures::MakeFullFsImage({fixtures::PlainPackEntry(name45, {4, 5})});
    ASSERT_TRUE(LoadTables(&fullFs, image));
    EXPECT_EQ(fullFs.find(name45.c_str()), 0);
    EXPECT_EQ(fullFs.find(name45.substr(0, 39).c_str()), kPackNotFound);
    EXPECT_EQ(fullFs.find(name45.substr(0, 44).c_str()), kPackNotFound);
}

TEST(PackTables, EqualHashesAreToldApartByTheFullNameAndEqualNamesGiveTheLaterEntry) {
    // Same length, and every fold position sees 'a' ^ 'b': equal hashes.
    const std::string first = "aaaaaaaabbbbbbbb";
    // Both names are 16 long, and each of the eight hash bytes takes one 'a' and one 'b', only in
    // opposite order. XOR does not care about order, so the hashes agree and the name text has to
    // decide.
    const std::string second = "bbbbbbbbaaaaaaaa";
    ASSERT_EQ(fixtures::FullFsNameHash(first), fixtures::FullFsNameHash(second));
    const std::vector<uint8_t> image = fixtures::MakeFullFsImage({
        fixtures::PlainPackEntry("x", {0}),
        fixtures::PlainPackEntry(first, {1}),
        fixtures::PlainPackEntry(second, {2}),
        fixtures::PlainPackEntry(first, {3}),
        fixtures::PlainPackEntry("y", {4}),
    });
    CPackTables tables;
    ASSERT_TRUE(LoadTables(&tables, image));

    // Table rows are sorted by hash, so an index says little about which input entry it is. The
    // single data byte, 0 to 4 in input order, identifies the entry instead.
    auto storedByte = [&](int32_t index) {
        stcPackEntry entry{};
        EXPECT_TRUE(tables.entry(static_cast<uint32_t>(index), &entry));
        return image[entry.dataOffset];
    };
    EXPECT_EQ(storedByte(tables.find(second.c_str())), 2);
    EXPECT_EQ(storedByte(tables.find(first.c_str())), 3) << "of two equal names the later one answers";
    // Sixteen 'a's have the same length, but every hash byte takes 'a' twice, which cancels out.
    // The hash therefore differs from the pair above, and the name is absent.
    EXPECT_EQ(tables.find("aaaaaaaaaaaaaaaa"), kPackNotFound);
}

// The formats' own searches, written out from their description: lookups
// must answer as these do, also on tables that are not sorted or hold a name
// twice.
uint64_t Row64(const std::vector<uint8_t>& image, size_t at) {
    // Reads eight bytes, lowest first. Building the value byte by byte keeps the result
    // independent of the host's byte order and of alignment, so any offset within the image will
    // do.
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | image[at + i];
    return value;
}

std::string LowerText(std::string text) {
    // tolower is undefined for negative values other than EOF, which a signed char holds above
    // 0x7F; the cast to unsigned char avoids that.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Binary search that stops at the first equal row it probes. With duplicate names or unsorted rows
// the answer depends on exactly which rows are probed, so the steps here must not be rearranged.
int32_t ReferencePsFsSearch(const std::vector<uint8_t>& image, const std::string& name) {
    const std::string key = LowerText(name).substr(0, 39);
    const uint32_t count = static_cast<uint32_t>(Row64(image, fixtures::kPsFsCountOffset) & 0xFFFFFFFF);
    uint32_t low = 0;
    uint32_t high = count;
    while (low < high) {
        // This takes the lower of two middle rows: for rows 0 to 3 it probes row 1, where the
        // usual low + (high - low) / 2 would probe row 2. As low < high holds, high is at least 1
        // and the subtraction cannot wrap.
        const uint32_t middle = (low + high - 1) / 2;
        const char* row = reinterpret_cast<const char*>(image.data() + fixtures::kPsFsTableOffset +
                                                        fixtures::kPsFsEntrySize * middle);
        // The comparison is case-sensitive against a lower-cased key, so a row whose stored name
        // has a capital letter cannot match. It can still steer the search, as capitals sort below
        // small letters.
        const int order = std::strcmp(key.c_str(), row);
        if (order == 0) return static_cast<int32_t>(middle);
        if (order < 0) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return kPackNotFound;
}

// Finds the first row whose hash is not below the wanted one, then walks the run of equal hashes
// and compares names.
int32_t ReferenceFullFsSearch(const std::vector<uint8_t>& image, const std::string& name) {
    const uint64_t hash = fixtures::FullFsNameHash(name);
    const uint32_t count = static_cast<uint32_t>(Row64(image, fixtures::kFullFsCountOffset) & 0xFFFFFFFF);
    const size_t names = Row64(image, fixtures::kFullFsNamesOffsetField);
    uint32_t low = 0;
    uint32_t high = count;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (Row64(image, fixtures::FullFsEntryOffset(image, middle)) < hash) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    int32_t match = kPackNotFound;
    // The walk does not stop at a match, so the last equal name in the run wins. It ends at the
    // first other hash, which means that in an unsorted table equal hashes further on are not
    // seen. The check on count comes first because low equals count when every probed hash is
    // smaller.
    for (uint32_t i = low; i < count && Row64(image, fixtures::FullFsEntryOffset(image, i)) == hash; ++i) {
        // The row holds its name's offset relative to the names block, not to the start of the
        // image.
        const size_t at = names + Row64(image, fixtures::FullFsEntryOffset(image, i) + fixtures::kFullFsNameOffsetField);
        if (LowerText(name) == reinterpret_cast<const char*>(image.data() + at)) match = static_cast<int32_t>(i);
    }
    return match;
}

// Swaps table rows at random (their data stay where they are), and writes
// one name in upper case, which a "PS_FS_V1" search can never meet.
void ShuffleRows(std::vector<uint8_t>* image, size_t table, size_t rowSize, uint32_t count, uint32_t seed) {
    // std::mt19937 is fully specified by the standard, so a seed gives the same shuffle on every
    // platform and a failing seed can be run again. The count must be at least 1, because the loop
    // starts from count - 1.
    std::mt19937 random(seed);
    for (uint32_t i = count - 1; i > 0; --i) {
        const uint32_t j = random() % (i + 1);
        std::swap_ranges(image->begin() + static_cast<ptrdiff_t>(table + rowSize * i),
                         image->begin() + static_cast<ptrdiff_t>(table + rowSize * (i + 1)),
                         image->begin() + static_cast<ptrdiff_t>(table + rowSize * j));
    }
}

// Checks the loaded tables against the reference searches for 62 entries in both formats, once
// sorted and seven times shuffled. Agreement is what counts: on a shuffled table a name that is
// present may rightly go unfound, as long as both sides say so.
TEST(PackTables, LookupsAnswerAsTheFormatsSearchesDoOnSortedAndUnsortedTables) {
    std::vector<fixtures::PackEntryBytes> entries;
    std::vector<std::string> queries = {"", "missing.bin", "SE/VOICE000.OGG", std::string(45, 'q')};
    for (uint32_t i = 0; i < 60; ++i) {
        // i % 50 makes voice0 to voice9 appear twice, with different data bytes, so that the
        // choice between equal names is covered too.
        const std::string name = "se/voice" + std::to_string(i % 50) + ".ogg";  // ten names twice
        entries.push_back(fixtures::PlainPackEntry(name, {static_cast<uint8_t>(i)}));
        queries.push_back(name);
        queries.push_back(LowerText(name) + "x");
    }
    // Equal "FAFULLFS" hashes: same length, the same bytes folded together.
    entries.push_back(fixtures::PlainPackEntry("aaaaaaaabbbbbbbb", {1}));
    entries.push_back(fixtures::PlainPackEntry("bbbbbbbbaaaaaaaa", {2}));
    queries.push_back("aaaaaaaabbbbbbbb");
    queries.push_back("BBBBBBBBaaaaaaaa");
    // Another arrangement of eight 'a's and eight 'b's. Here position i and position i + 8 hold
    // the same letter and cancel out, so its hash differs from that of the two entries above.
    queries.push_back("abababababababab");
    const uint32_t count = static_cast<uint32_t>(entries.size());

    for (uint32_t seed = 0; seed < 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::vector<uint8_t> psFs = fixtures::MakePsFsImage(entries);
        std::vector<uint8_t> fullFs = fixtures::MakeFullFsImage(entries);
        if (seed != 0) {  // seed 0 keeps the writers' sorted tables
            ShuffleRows(&psFs, fixtures::kPsFsTableOffset, fixtures::kPsFsEntrySize, count, seed);
            ShuffleRows(&fullFs, fixtures::FullFsEntryOffset(fullFs, 0), fixtures::kFullFsEntrySize, count, seed);
            // Puts a capital letter at the start of one row's name, in rows 1 to 7 for the seeds 1
            // to 7. The row becomes unreachable for a lower-cased key and also sorts differently
            // from before.
            psFs[fixtures::kPsFsTableOffset + fixtures::kPsFsEntrySize * (seed % count)] = 'S';
        }
        CPackTables psTables;
        CPackTables fullTables;
        ASSERT_TRUE(LoadTables(&psTables, psFs));
        ASSERT_TRUE(LoadTables(&fullTables, fullFs));
        // Asks for each name in the spelling the loaded tables report, which brings in the row
        // that was just given its capital letter.
        for (uint32_t i = 0; i < count; ++i) {
            queries.push_back(psTables.entryName(i));
            queries.push_back(fullTables.entryName(i));
        }
        for (const std::string& query : queries) {
            EXPECT_EQ(psTables.find(query.c_str()), ReferencePsFsSearch(psFs, query)) << query;
            EXPECT_EQ(fullTables.find(query.c_str()), ReferenceFullFsSearch(fullFs, query)) << query;
        }
        // Drops the 124 names added for this seed, two per row, so that the next seed starts again
        // from the common queries.
        queries.resize(queries.size() - 2 * count);
    }
}

// A reference is the image number times 0x1000000 plus the entry index, so entry 2 of image 1
// would be 0x1000002. "shared" exists in both images, and the one mounted first answers.
TEST_F(PackImageTest, ImagesAreSearchedInMountOrderAndNumberedInPackReferences) {
    writeImage("one.pfs", fixtures::MakePsFsImage({fixtures::PlainPackEntry("shared", {1}),
                                                   fixtures::PlainPackEntry("only-one", {2})}));
    writeImage("two.pfs", fixtures::MakeFullFsImage({fixtures::PlainPackEntry("b", {3}),
                                                     fixtures::PlainPackEntry("shared", {4}),
                                                     fixtures::PlainPackEntry("only-two", {5})}));
    ASSERT_TRUE(mPacks.mount("one.pfs", kPackDevice, 2, true));
    ASSERT_TRUE(mPacks.mount("two.pfs", kPackDevice, 2, true));

    EXPECT_EQ(Zant::File::PackRefImage(mPacks.lookup("shared", kPackDevice, kPackDevice)), 0);
    EXPECT_EQ(Zant::File::PackRefImage(mPacks.lookup("only-one", kPackDevice, kPackDevice)), 0);
    const int32_t ref = mPacks.lookup("only-two", kPackDevice, kPackDevice);
    ASSERT_NE(ref, kPackNotFound);
    EXPECT_EQ(Zant::File::PackRefImage(ref), 1);
    // The entry index is taken from the reference instead of being written out, because the second
    // image orders its rows by hash and not as they are listed above.
    EXPECT_EQ(ref, 0x1000000 + Zant::File::PackRefEntry(ref));
    EXPECT_EQ(mPacks.totalEntryCount(), 5u);
    EXPECT_STREQ(mPacks.imageName(1), "two.pfs");
}

// 5000 bytes in chunks of 0x800 make two chunks of 2048 and one of 904. The entry reports 5000 as
// its unpacked size, while the size query by name gives the stored size.
TEST_F(PackImageTest, ChunkCompressedEntriesReportUnpackedAndStoredSizes) {
    const std::vector<uint8_t> data = fixtures::PatternBytes(5000, 9);
    const fixtures::PackEntryBytes chunked = fixtures::ChunkedPackEntry("voice.bin", data, 0x800);
    writeImage("c.pfs", fixtures::MakeFullFsImage({chunked, fixtures::PlainPackEntry("plain", {7})}));
    ASSERT_TRUE(mPacks.mount("c.pfs", kPackDevice, 1, true));

    stcPackEntry entry{};
    ASSERT_TRUE(mPacks.entry(mPacks.lookup("voice.bin", kPackDevice, kPackDevice), &entry));
    EXPECT_EQ(entry.unpackedSize, data.size());
    EXPECT_EQ(entry.storedSize, chunked.stored.size());
    EXPECT_EQ(Zant::File::NamedFileSize(mPacks, kPackDevice, "voice.bin", kPackDevice), chunked.stored.size());
}

// --- Damaged images -------------------------------------------------------

void PutU64(std::vector<uint8_t>* bytes, size_t at, uint64_t value) {
    // Writes lowest byte first, the counterpart of Row64. The eight bytes must already exist, as
    // the vector is not grown.
    for (int i = 0; i < 8; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
// Used for the entry counts, where the low 32 bits are the ones the reference searches look at
// too.
void PutU32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Both sound images hold "a.bin" with 40 bytes and "b.bin" with 20. The damage below counts on
// these names, sizes and this order, so a change here has to be carried through the table.
std::vector<uint8_t> SoundPsFs() {
    return fixtures::MakePsFsImage({fixtures::PlainPackEntry("a.bin", fixtures::PatternBytes(40, 1)),
                                    fixtures::PlainPackEntry("b.bin", fixtures::PatternBytes(20, 2))});
}

std::vector<uint8_t> SoundFullFs() {
    return fixtures::MakeFullFsImage({fixtures::PlainPackEntry("a.bin", fixtures::PatternBytes(40, 1)),
                                      fixtures::PlainPackEntry("b.bin", fixtures::PatternBytes(20, 2))});
}

// The maker is a plain function pointer, which a lambda converts to only without captures. Each
// call builds a new image, so the damage of one case does not reach another.
struct Corruption {
    const char* what;
    std::vector<uint8_t> (*make)();
};

size_t PsRow(size_t i) { return fixtures::kPsFsTableOffset + fixtures::kPsFsEntrySize * i; }

// Each case spoils a single thing in a sound image, so a refusal can be traced to one check. In
// the wrapping case row 0 gets the offset 2^64 - 5; adding its 40 stored bytes wraps to 35, which
// a check of the sum alone would accept.
const Corruption kCorruptions[] = {
    {"empty file", [] { return std::vector<uint8_t>{}; }},
    {"shorter than a header", [] { auto i = SoundPsFs(); i.resize(12); return i; }},
    {"bad magic", [] { auto i = SoundPsFs(); i[3] = 'X'; return i; }},
    {"lower-case magic", [] { auto i = SoundFullFs(); i[0] = 'f'; return i; }},
    {"ps count past the end", [] { auto i = SoundPsFs(); PutU32(&i, fixtures::kPsFsCountOffset, 3); return i; }},
    {"ps count huge", [] { auto i = SoundPsFs(); PutU32(&i, fixtures::kPsFsCountOffset, 0xFFFFFFFF); return i; }},
    {"ps table cut off", [] { auto i = SoundPsFs(); i.resize(PsRow(1) + 10); return i; }},
    {"ps name without zero",
     [] { auto i = SoundPsFs(); std::memset(i.data() + PsRow(0), 'n', 40); return i; }},
    {"ps offset past the end",
     [] { auto i = SoundPsFs(); PutU64(&i, PsRow(1) + fixtures::kPsFsDataOffsetField, i.size() + 1); return i; }},
    {"ps size past the end",
     [] { auto i = SoundPsFs(); PutU64(&i, PsRow(0) + fixtures::kPsFsStoredSizeField, i.size()); return i; }},
    {"ps offset plus size wraps",
     [] { auto i = SoundPsFs(); PutU64(&i, PsRow(0) + fixtures::kPsFsDataOffsetField, ~uint64_t{0} - 4); return i; }},
    {"ps data overlapping the table",
     [] { auto i = SoundPsFs(); PutU64(&i, PsRow(0) + fixtures::kPsFsDataOffsetField, PsRow(1)); return i; }},
    {"ps data overlapping the header",
     [] { auto i = SoundPsFs(); PutU64(&i, PsRow(1) + fixtures::kPsFsDataOffsetField, 0); return i; }},
    {"fa shorter than its header", [] { auto i = SoundFullFs(); i.resize(40); return i; }},
    {"fa count past the end", [] { auto i = SoundFullFs(); PutU32(&i, fixtures::kFullFsCountOffset, 3); return i; }},
    {"fa count of 2^24", [] { auto i = SoundFullFs(); PutU32(&i, fixtures::kFullFsCountOffset, 0x1000000); return i; }},
    {"fa table offset past the end",
     [] { auto i = SoundFullFs(); PutU64(&i, fixtures::kFullFsTableOffsetField, i.size()); return i; }},
    {"fa names block past the end",
     [] { auto i = SoundFullFs(); PutU64(&i, fixtures::kFullFsNamesSizeField, i.size()); return i; }},
    {"fa names offset wraps",
     [] { auto i = SoundFullFs(); PutU64(&i, fixtures::kFullFsNamesOffsetField, ~uint64_t{0}); return i; }},
    {"fa table overlapping the header",
     [] { auto i = SoundFullFs(); PutU64(&i, fixtures::kFullFsTableOffsetField, 40); return i; }},
    {"fa names overlapping the table",
     [] { auto i = SoundFullFs(); PutU64(&i, fixtures::kFullFsNamesSizeField, 20); return i; }},
    {"fa name offset past the names block",
     [] { auto i = SoundFullFs();
          // The two names take six bytes each with their zeros, so the names block holds offsets 0
          // to 11 and 12 is the first one outside.
          PutU64(&i, fixtures::FullFsEntryOffset(i, 1) + fixtures::kFullFsNameOffsetField, 12); return i; }},
    {"fa name running to the end of the block",
     [] { auto i = SoundFullFs(); i[48 + 11] = 'x'; return i; }},  // the last name's zero
    {"fa data past the end",
     [] { auto i = SoundFullFs();
          // Row 0 stores 40 bytes; claiming 1000 moves the end of its data beyond the end of this
          // small image while its start stays valid.
          PutU64(&i, fixtures::FullFsEntryOffset(i, 0) + fixtures::kFullFsStoredSizeField, 1000); return i; }},
    {"fa data overlapping the names",
     [] { auto i = SoundFullFs();
          // The names block covers bytes 48 to 59, so data starting at 50 would lie over the
          // names.
          PutU64(&i, fixtures::FullFsEntryOffset(i, 0) + fixtures::kFullFsDataOffsetField, 50); return i; }},
    {"fa data overlapping the table",
     [] { auto i = SoundFullFs();
          // Points the second entry's data at the first table row. The range stays inside the
          // image, so a check against the image size alone would let it through.
          PutU64(&i, fixtures::FullFsEntryOffset(i, 1) + fixtures::kFullFsDataOffsetField,
                 fixtures::FullFsEntryOffset(i, 0)); return i; }},
};

// Besides the refusal itself, a failed load must leave nothing half-read: the count is 0 and
// lookups miss, even when the damage sits in a later row and the first one was fine.
TEST(PackTables, DamagedImagesAreRefusedAndLeaveNoTables) {
    for (const Corruption& corruption : kCorruptions) {
        SCOPED_TRACE(corruption.what);
        CPackTables tables;
        EXPECT_FALSE(LoadTables(&tables, corruption.make()));
        EXPECT_EQ(tables.entryCount(), 0u);
        EXPECT_EQ(tables.find("a.bin"), kPackNotFound);
    }
    // The undamaged images load, so each case above fails for its own damage.
    for (const auto& image : {SoundPsFs(), SoundFullFs()}) {
        CPackTables tables;
        EXPECT_TRUE(LoadTables(&tables, image));
        // Row 1 holds in both formats. By name "a.bin" sorts first; by hash the two names differ
        // just in the lowest byte, 0x54 ^ 5 ^ 'a' = 0x30 against 0x33 for 'b', so the order is the
        // same.
        EXPECT_EQ(tables.find("b.bin"), 1);
    }
}

// No entries is a valid image, unlike an empty file. The lookups then have to cope with zero rows,
// and even index 0 has no name.
TEST(PackTables, EmptyImagesOfBothFormatsLoadAndFindNothing) {
    for (const auto& image : {fixtures::MakePsFsImage({}), fixtures::MakeFullFsImage({})}) {
        CPackTables tables;
        EXPECT_TRUE(LoadTables(&tables, image));
        EXPECT_EQ(tables.find("a"), kPackNotFound);
        EXPECT_EQ(tables.entryName(0), nullptr);
    }
}

// A refused mount must not take an image number, because the references already handed out contain
// those numbers. The list therefore still holds one image and two entries after every refusal.
TEST_F(PackImageTest, MountRefusesMissingAndDamagedFilesAndKeepsTheListUnchanged) {
    writeImage("good.pfs", SoundPsFs());
    ASSERT_TRUE(mPacks.mount("good.pfs", kPackDevice, 3, true));
    EXPECT_FALSE(mPacks.mount("missing.pfs", kPackDevice, 3, true));
    for (const Corruption& corruption : kCorruptions) {
        SCOPED_TRACE(corruption.what);
        writeImage("bad.pfs", corruption.make());
        EXPECT_FALSE(mPacks.mount("bad.pfs", kPackDevice, 3, true));
    }
    EXPECT_FALSE(mPacks.mount("good.pfs", kPackDevice, 0, true)) << "an image needs at least one handle";
    EXPECT_FALSE(mPacks.mount("good.pfs", -1, 3, true)) << "no pack device yet";
    EXPECT_EQ(mPacks.imageCount(), 1);
    EXPECT_EQ(mPacks.totalEntryCount(), 2u);
}

// The file on disk is "sound.pfs", so on a case-sensitive file system the mount works only through
// the lower-cased path. The list keeps the name as the caller spelled it.
TEST_F(PackImageTest, UpperCaseFileNamesAreMountedThroughTheLowerCasedDevicePath) {
    writeImage("sound.pfs", SoundPsFs());
    EXPECT_TRUE(mPacks.mount("SOUND.PFS", kPackDevice, 1, true));
    EXPECT_STREQ(mPacks.imageName(0), "SOUND.PFS");
}

// --- The handle pool ------------------------------------------------------

TEST_F(PackImageTest, AnUnthreadedManagerMountsWithThreeHandles) {
    writeImage("p.pfs", SoundPsFs());
    ASSERT_TRUE(mPacks.mount("p.pfs", kPackDevice, 7, false));
    const int32_t ref = mPacks.lookup("a.bin", kPackDevice, kPackDevice);
    EXPECT_NE(mPacks.pooledHandle(ref, 2), nullptr);
    EXPECT_EQ(mPacks.pooledHandle(ref, 3), nullptr);
    EXPECT_EQ(mPacks.pooledHandle(ref, -1), nullptr);
    EXPECT_EQ(mPacks.pooledHandle(kPackNotFound, 0), nullptr);
}

// The free slots act as a stack holding 0, 1, 2 at first. Borrowing takes 2 and then 1; returning
// 2 puts it on top of 0, so the next borrower gets 2 again and not the slot that was never used.
TEST_F(PackImageTest, HandlesAreLentMostRecentlyFreedFirst) {
    writeImage("p.pfs", SoundPsFs());
    ASSERT_TRUE(mPacks.mount("p.pfs", kPackDevice, 3, true));
    const int32_t ref = mPacks.lookup("a.bin", kPackDevice, kPackDevice);
    int32_t a = -1, b = -1, c = -1;
    EXPECT_EQ(mPacks.borrowHandle(ref, &a), mPacks.pooledHandle(ref, 2));
    mPacks.borrowHandle(ref, &b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    mPacks.returnHandle(ref, a);
    mPacks.borrowHandle(ref, &c);
    EXPECT_EQ(c, 2);
    mPacks.returnHandle(ref, b);
    mPacks.returnHandle(ref, c);

    // Borrowing for a name that was not found returns at once with a null file and sets the slot
    // to -1, overwriting the 5 put there beforehand.
    int32_t none = 5;
    EXPECT_EQ(mPacks.borrowHandle(kPackNotFound, &none), nullptr);
    EXPECT_EQ(none, -1);
}

// Six threads share two handles, so most of the time some of them have to wait inside
// borrowHandle. Failures are counted in an atomic and checked once after the join.
TEST_F(PackImageTest, ConcurrentReadersNeverHoldMoreThanThePoolAndEachReadsItsEntry) {
    constexpr int32_t kHandles = 2;
    std::vector<fixtures::PackEntryBytes> entries;
    for (int i = 0; i < 16; ++i) {
        entries.push_back(fixtures::PlainPackEntry("e" + std::to_string(i), fixtures::PatternBytes(4096, i + 1)));
    }
    writeImage("p.pfs", fixtures::MakeFullFsImage(entries));
    ASSERT_TRUE(mPacks.mount("p.pfs", kPackDevice, kHandles, true));

    std::atomic<int> lent{0};
    std::atomic<int> mostLent{0};
    std::atomic<int> inUse[kHandles] = {};
    std::atomic<int> failures{0};
    auto reader = [&](int thread) {
        std::vector<uint8_t> buffer(4096);
        for (int round = 0; round < 200; ++round) {
            // The factor 7 starts the threads on the entries 0, 7, 14, 5, 12 and 3, so they read
            // different data at the same time and a mixed-up read shows in the comparison.
            const int index = (thread * 7 + round) % 16;
            const int32_t ref = mPacks.lookup(("e" + std::to_string(index)).c_str(), kPackDevice, kPackDevice);
            stcPackEntry entry{};
            if (!mPacks.entry(ref, &entry)) {
                ++failures;
                // Nothing has been borrowed yet at this point, so skipping the round leaves no
                // handle to give back.
                continue;
            }
            int32_t slot = -1;
            platform::os::File* file = mPacks.borrowHandle(ref, &slot);
            // The count goes up after borrowing and down before returning, so it can lag behind
            // the real number of lent handles but not exceed it. A value above two would thus be a
            // real breach.
            const int now = ++lent;
            // Raises the maximum without a lock. When the exchange fails, seen is reloaded with
            // the current maximum, and the loop ends once that is no longer below this thread's
            // value.
            for (int seen = mostLent.load(); now > seen && !mostLent.compare_exchange_weak(seen, now);) {
            }
            // The range is tested first so that a bad slot does not index the array. A previous
            // count other than 0 means that two threads hold the same slot at once.
            if (slot < 0 || slot >= kHandles || inUse[slot].fetch_add(1) != 0) ++failures;
            size_t got = 0;
            if (!platform::os::ReadFileAt(file, entry.dataOffset, buffer.data(), buffer.size(), &got) ||
                buffer != fixtures::PatternBytes(4096, static_cast<uint32_t>(index + 1))) {
                ++failures;
            }
            // The mark must be cleared before returnHandle. Afterwards another thread may already
            // have borrowed the slot, and would count a failure although the pool did nothing
            // wrong.
            if (slot >= 0 && slot < kHandles) inUse[slot].fetch_sub(1);
            --lent;
            mPacks.returnHandle(ref, slot);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) threads.emplace_back(reader, t);
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_LE(mostLent.load(), kHandles);
    EXPECT_GE(mostLent.load(), 1);
}

// If the second return added the slot again, two borrowers could hold the same file at once. The
// extra return and the slot that does not exist must both leave the pool at one handle.
TEST_F(PackImageTest, AHandleGivenBackTwiceDoesNotGrowThePool) {
    writeImage("p.pfs", SoundPsFs());
    ASSERT_TRUE(mPacks.mount("p.pfs", kPackDevice, 1, true));
    const int32_t ref = mPacks.lookup("a.bin", kPackDevice, kPackDevice);
    int32_t slot = -1;
    mPacks.borrowHandle(ref, &slot);
    mPacks.returnHandle(ref, slot);
    mPacks.returnHandle(ref, slot);  // ignored
    mPacks.returnHandle(ref, 9);     // not a slot
    int32_t again = -1;
    mPacks.borrowHandle(ref, &again);
    EXPECT_EQ(again, 0);

    // With the only handle lent, a second borrower waits for it.
    std::atomic<bool> borrowed{false};
    std::thread waiter([&] {
        int32_t other = -1;
        mPacks.borrowHandle(ref, &other);
        borrowed = true;
        mPacks.returnHandle(ref, other);
    });
    // Gives the thread time to reach borrowHandle. With a pool that keeps to one handle the check
    // below holds however slowly the thread starts; had the pool grown, the thread would normally
    // have set the flag by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(borrowed.load());
    // This has to come before the join: the waiter is blocked until the handle is free, so joining
    // first would hang.
    mPacks.returnHandle(ref, again);
    waiter.join();
    EXPECT_TRUE(borrowed.load());
}

}  // namespace

// --- Entries read through the file manager ----------------------------------

namespace through_manager {

using Zant::File::CFileHandlePtr;

// The base class is built first, so the scratch folder is already current when InitFile runs.
// TermFile runs in the destructor body, before the base class restores the old folder and removes
// the scratch one. Handles local to a test body are gone by then.
class PackThroughManagerTest : public PackImageTest {
protected:
    PackThroughManagerTest() {
        const FileInitParams params{64, 1, 4, kPackDevice, nullptr};
        InitFile(&params);
    }
    ~PackThroughManagerTest() override { TermFile(); }

    // The handle stays empty when the open fails, so a caller tests it before use.
    CFileHandlePtr openEntry(const char* name, int32_t device = kPackDevice) {
        CFileHandlePtr handle;
        g_FileMgr->open(&handle, name, device, Zant::File::kFileOpenRead, 0, Zant::File::kFileCacheBypass);
        return handle;
    }

    // For a compressed entry, offset and size count unpacked bytes. The buffer starts out as 0xCD,
    // so bytes the read did not write show up when the result is compared.
    std::vector<uint8_t> readRange(const char* name, int32_t offset, uint32_t size) {
        CFileHandlePtr handle = openEntry(name);
        std::vector<uint8_t> bytes(size, 0xCD);
        EXPECT_TRUE(handle && handle->read(bytes.data(), offset, size, Zant::File::kFileModeSync)) << name;
        return bytes;
    }
};

TEST_F(PackThroughManagerTest, PlainAndChunkCompressedEntriesReadBackWholeAndInPart) {
    const std::vector<uint8_t> voice = fixtures::PatternBytes(5000, 9);
    const std::vector<uint8_t> music = fixtures::PatternBytes(3000, 10);
    const std::vector<uint8_t> plain = fixtures::PatternBytes(777, 11);
    const fixtures::PackEntryBytes musicEntry = fixtures::ChunkedPackEntry("music.bin", music, 0xFFFFFFFF, "s2h");
    writeImage("sound.pfs", fixtures::MakeFullFsImage({
                                fixtures::ChunkedPackEntry("voice.bin", voice, 0x800, "z"),
                                musicEntry,
                                fixtures::PlainPackEntry("plain.bin", plain),
                            }));
    ASSERT_TRUE(g_FileMgr->mountPackImage("sound.pfs", 0, 3));

    CFileHandlePtr handle = openEntry("VOICE.BIN");
    ASSERT_TRUE(handle);
    EXPECT_TRUE(handle->isCompressed());
    EXPECT_EQ(handle->size(), voice.size());
    EXPECT_EQ(Zant::File::PackRefImage(handle->packRef()), 0);

    // Reading the whole entry joins three chunks of 2048, 2048 and 904 bytes. The partial read
    // from 0x7FC then takes 4 bytes up to the boundary at 0x800 and 6 after it.
    EXPECT_EQ(readRange("voice.bin", 0, 5000), voice);
    EXPECT_EQ(readRange("music.bin", 0, 3000), music);
    EXPECT_EQ(readRange("plain.bin", 0, 777), plain);
    // Across the end of the first chunk, and inside the last one.
    EXPECT_EQ(readRange("voice.bin", 0x7FC, 10), std::vector<uint8_t>(voice.begin() + 0x7FC, voice.begin() + 0x806));
    // The last chunk starts at 4096 and is shorter than the others, so byte 4990 lies at 894
    // within it and the read ends exactly at the end of the entry.
    EXPECT_EQ(readRange("voice.bin", 4990, 10), std::vector<uint8_t>(voice.end() - 10, voice.end()));
    EXPECT_EQ(readRange("plain.bin", 700, 77), std::vector<uint8_t>(plain.begin() + 700, plain.end()));

    // The size query answers with what the image stores, not the unpacked size.
    EXPECT_EQ(g_FileMgr->getFileSize("music.bin", kPackDevice), musicEntry.stored.size());
    EXPECT_TRUE(g_FileMgr->isPresent("Plain.bin", kPackDevice, false));
}

// An open sizes a compressed entry by the unpacked size it claims: a claim
// beyond what an entry may hold is damage, and the entry does not open (its
// neighbours do), rather than a handle of gigabytes to read into.
TEST_F(PackThroughManagerTest, AnEntryClaimingMoreThanAnEntryMayHoldDoesNotOpen) {
    const std::vector<uint8_t> music = fixtures::PatternBytes(3000, 10);
    fixtures::PackEntryBytes atCap = fixtures::ChunkedPackEntry("at.bin", music, 0xFFFFFFFF, "s2h");
    // The claim is replaced after the entry was packed, so the stored data still unpack to 3000
    // bytes. This handle is opened and asked for its size but not read, which shows that the limit
    // itself is still accepted.
    atCap.unpackedSize = Zant::File::kPackLargestUnpacked;
    fixtures::PackEntryBytes beyond = fixtures::ChunkedPackEntry("beyond.bin", music, 0xFFFFFFFF, "s2h");
    beyond.unpackedSize = Zant::File::kPackLargestUnpacked + 1;
    fixtures::PackEntryBytes huge = fixtures::ChunkedPackEntry("huge.bin", music, 0xFFFFFFFF, "s2h");
    huge.unpackedSize = 0xFFFFFFF0u;
    writeImage("claims.pfs", fixtures::MakeFullFsImage({atCap, beyond, huge,
                                                        fixtures::PlainPackEntry("plain.bin", music)}));
    ASSERT_TRUE(g_FileMgr->mountPackImage("claims.pfs", 0, 3));

    CFileHandlePtr opened = openEntry("at.bin");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->size(), Zant::File::kPackLargestUnpacked);
    EXPECT_FALSE(openEntry("beyond.bin"));
    EXPECT_FALSE(openEntry("huge.bin"));
    EXPECT_EQ(readRange("plain.bin", 0, 3000), music);
}

// Entry indices run on across the images in mount order: 0 and 1 belong to first.pfs, 2 is the
// first entry of second.pfs and 3 is past the end. With an image name given, counting starts at 0
// within that image.
TEST_F(PackThroughManagerTest, TheManagerAnswersQueriesOnMountedImages) {
    writeImage("first.pfs", fixtures::MakePsFsImage({fixtures::PlainPackEntry("b.bin", fixtures::PatternBytes(10)),
                                                     fixtures::PlainPackEntry("a.bin", fixtures::PatternBytes(20))}));
    writeImage("second.pfs", fixtures::MakeFullFsImage({fixtures::PlainPackEntry("c.bin", fixtures::PatternBytes(30))}));
    ASSERT_TRUE(g_FileMgr->mountPackImage("first.pfs", 0, 3));
    ASSERT_TRUE(g_FileMgr->mountPackImage("second.pfs", 0, 3));

    EXPECT_EQ(g_FileMgr->packEntryCount("first.pfs"), 2u);
    EXPECT_EQ(g_FileMgr->packEntryCount("second.pfs"), 1u);
    EXPECT_EQ(g_FileMgr->packEntryCount("third.pfs"), 0u);
    EXPECT_EQ(g_FileMgr->packEntryCount(), 3u);
    EXPECT_STREQ(g_FileMgr->packEntryName(0u), "a.bin");  // the image's sorted order
    EXPECT_STREQ(g_FileMgr->packEntryName(1u), "b.bin");
    EXPECT_STREQ(g_FileMgr->packEntryName(2u), "c.bin");
    EXPECT_EQ(g_FileMgr->packEntryName(3u), nullptr);
    EXPECT_STREQ(g_FileMgr->packEntryName("second.pfs", 0), "c.bin");
    EXPECT_EQ(g_FileMgr->packEntryName("second.pfs", 1), nullptr);
    EXPECT_EQ(g_FileMgr->packEntryName("third.pfs", 0), nullptr);

    // The data offset of an entry: its bytes read straight from the image
    // file there are the entry's.
    CFileHandlePtr entry = openEntry("b.bin");
    ASSERT_TRUE(entry);
    const uint64_t offset = g_FileMgr->packDataOffset(entry.get());
    const std::vector<uint8_t> image = fixtures::ReadFileBytes(mFolder.path() / "first.pfs");
    // Stops the test before the iterators below could run past the end of the image.
    ASSERT_LE(offset + 10, image.size());
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + offset, image.begin() + offset + 10), fixtures::PatternBytes(10));
    fixtures::WriteFileBytes(mFolder.path() / "plain.bin", {1, 2, 3});
    // The temporary handle lives until the end of the whole statement, so the raw pointer stays
    // valid during the call. A plain file and a null handle both give 0.
    EXPECT_EQ(g_FileMgr->packDataOffset(openEntry("plain.bin").get()), 0u);
    EXPECT_EQ(g_FileMgr->packDataOffset(nullptr), 0u);
}

TEST_F(PackThroughManagerTest, ANameUnderAnotherDeviceIsNeverServedFromThePack) {
    writeImage("p.pfs", SoundPsFs());
    ASSERT_TRUE(g_FileMgr->mountPackImage("p.pfs", 0, 3));
    EXPECT_TRUE(openEntry("a.bin", kPackDevice));
    EXPECT_FALSE(openEntry("a.bin", 2));
    // Even with files on disk allowed the name is absent, because no such file has been written
    // yet. This check therefore has to stay ahead of the write below.
    EXPECT_FALSE(g_FileMgr->isPresent("a.bin", 2, true));

    // A plain file of the same name under device 2 is that file.
    fixtures::WriteFileBytes(mFolder.path() / "a.bin", {9, 9});
    CFileHandlePtr file = openEntry("a.bin", 2);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->packRef(), Zant::File::kFileNoPack);
    // Two bytes is the size of the file on disk; the pack's entry of the same name has 40.
    EXPECT_EQ(file->size(), 2u);
}

// Four workers serve 25 reads through two image handles, so workers have to wait for one another
// inside the pool. One entry is compressed, so both ways of reading compete for the same handles.
TEST_F(PackThroughManagerTest, ManyQueuedReadsShareTheImagesPooledHandles) {
    std::vector<fixtures::PackEntryBytes> entries;
    for (uint32_t i = 0; i < 24; ++i) {
        entries.push_back(fixtures::PlainPackEntry("e" + std::to_string(i), fixtures::PatternBytes(20000, i + 1)));
    }
    entries.push_back(fixtures::ChunkedPackEntry("packed", fixtures::PatternBytes(40000, 99), 0x1000));
    writeImage("p.pfs", fixtures::MakePsFsImage(entries));
    ASSERT_TRUE(g_FileMgr->mountPackImage("p.pfs", 0, 2));

    for (int round = 0; round < 3; ++round) {
        std::vector<CFileHandlePtr> handles;
        std::vector<std::vector<uint8_t>> buffers;
        for (uint32_t i = 0; i < 25; ++i) {
            handles.push_back(openEntry(i < 24 ? ("e" + std::to_string(i)).c_str() : "packed"));
            ASSERT_TRUE(handles.back());
            // Buffers are sized by the handle, which for "packed" means the unpacked 40000 bytes.
            // All of them exist before the first read is queued, so no buffer is added while a
            // worker is writing.
            buffers.emplace_back(handles.back()->size());
        }
        for (uint32_t i = 0; i < 25; ++i) {
            handles[i]->read(buffers[i].data(), 0, handles[i]->size(), Zant::File::kFileModeAsync);
        }
        for (uint32_t i = 0; i < 25; ++i) {
            // The wait comes before the comparison and before the buffers go out of scope, since a
            // queued read writes into them from a worker thread.
            Zant::File::WaitFileIdle(handles[i].get());
            EXPECT_EQ(handles[i]->error(), 0);
            EXPECT_EQ(buffers[i], i < 24 ? fixtures::PatternBytes(20000, i + 1) : fixtures::PatternBytes(40000, 99));
        }
        handles.clear();
        // Dropped handles return to the manager's pool in a frame step. Three rounds of 25 need 75
        // handles and the pool has 64, so without this call the third round would run out.
        UpdateFile();
    }
}

}  // namespace through_manager
