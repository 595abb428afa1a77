/*
 * Tests of the animation file tables: files are built in memory from record descriptions, loaded
 * into slots of the global g_AnimeFileTables, then looked up in one table or across the slots. The
 * damage tests alter a valid file and expect both the raw check and the packed load to refuse it.
 * The archive tests load the same contents from an archive, at once or in steps; a stepped load is
 * started once and then driven by mUpdateLoad until that returns false. MadeTextures records the
 * textures made, so the tests also see what a load creates and an unload releases.
 */
#include "anm/anm_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/wrap/tisk/common/tov_file.h"
#include "tests/anm/anm_test_util.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/wrap/tisk/archive_fixture.h"

namespace {

using anmtest::AnmTest;
using anmtest::MadeTextures;
using fixtures::AnmRecordDesc;

// The base record of these tests: animation id 1 starting at header 0, with no keys, sprites or
// images. Tests add the parts they look at.
AnmRecordDesc Entry(uint16_t id) {
    AnmRecordDesc r;
    r.id = id;
    r.anims = {{1, 0}};
    r.headers = {{}, {}};
    return r;
}

// A record with two images (one of each format) and one palette.
AnmRecordDesc Pictured(uint16_t id) {
    AnmRecordDesc r = Entry(id);
    // Each image gives its format, width, height and pixels: two 32-bit colours for format 0,
    // three palette indexes for format 9.
    r.images = {{0, 2, 1, {0x11223344u, 0xAABBCCDDu}}, {9, 3, 1, {5, 6, 7}}};
    std::array<uint32_t, 256> palette{};
    // The low byte equals the index, so a colour read back tells its palette entry: entry 9 is
    // 0x01020309.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = 0x01020300u + i;
    r.palettes = {palette};
    return r;
}

std::vector<uint16_t> Ids(const clsAnimeFileTable& table) {
    std::vector<uint16_t> ids;
    for (int32_t i = 0; i < table.mGetEntryCount(); ++i) {
        ids.push_back(const_cast<clsAnimeFileTable&>(table).mGetEntry(i)->id);
    }
    return ids;
}

// ---- lookups ---------------------------------------------------------------------------------------

using AnmFileTest = AnmTest;

TEST_F(AnmFileTest, EntriesStoredOutOfOrderComeOutSortedAndAreFound) {
    // Id 10 is stored twice to show that sorting keeps duplicates: the table holds four entries,
    // not three.
    LoadSlot(5, {Entry(30), Entry(10), Entry(20), Entry(10)});
    clsAnimeFileTable& table = g_AnimeFileTables[5];
    EXPECT_TRUE(table.mIsLoaded());
    EXPECT_EQ(Ids(table), (std::vector<uint16_t>{10, 10, 20, 30}));
    for (int32_t id : {10, 20, 30}) {
        const stcAnmEntry* entry = table.mFindEntry(id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->id, id);
        // For the duplicated id 10 it is left open which of the two entries is found, as long as
        // the table and the search over all slots agree on it.
        EXPECT_EQ(anmFindEntry(id), entry);
        EXPECT_EQ(anmFindTableIndex(id), 5);
    }
    // 15 lies between two stored ids, so a search that settled for the nearest entry would fail
    // here.
    EXPECT_EQ(table.mFindEntry(15), nullptr);
    EXPECT_EQ(anmFindEntry(15), nullptr);
    EXPECT_EQ(anmFindTableIndex(15), -1);
}

TEST_F(AnmFileTest, TheLowerSlotWinsAndAnEmptySlotPassesTheSearchOn) {
    LoadSlot(0, std::vector<AnmRecordDesc>{});
    // Slot 7 is filled before slot 3, so the win of slot 3 for id 44 comes from its lower index
    // and not from the order of loading.
    LoadSlot(7, {Entry(44), Entry(45)});
    LoadSlot(3, {Entry(44)});
    // A file without records still counts as loaded; its slot must answer null and not end the
    // search over the slots.
    EXPECT_TRUE(g_AnimeFileTables[0].mIsLoaded());
    EXPECT_EQ(g_AnimeFileTables[0].mFindEntry(44), nullptr);
    EXPECT_EQ(anmFindTableIndex(44), 3);
    EXPECT_EQ(anmFindEntry(44), g_AnimeFileTables[3].mFindEntry(44));
    EXPECT_EQ(anmFindTableIndex(45), 7);
    g_AnimeFileTables[3].mUnload();
    g_AnimeFileTables[3].mClear();
    EXPECT_EQ(anmFindTableIndex(44), 7);
}

TEST_F(AnmFileTest, RecordSizesThatAreNoMultipleOfFourAreRoundedDown) {
    std::vector<AnmRecordDesc> records = {Entry(1), Entry(2), Entry(3)};
    // Sizes 3 and 1 bytes too large must both round down to the true record length. Used as
    // stored, they would make the walk read the next record from a shifted place, and ids 2 and 3
    // would not come out.
    records[0].sizeSlack = 3;
    records[1].sizeSlack = 1;
    records[1].params = {7, 8, 9};
    LoadSlot(1, records);
    EXPECT_EQ(Ids(g_AnimeFileTables[1]), (std::vector<uint16_t>{1, 2, 3}));
    int32_t params[3] = {};
    // Start 0 and count 3 cover exactly the three parameters of record 2. The same count from
    // start 1 would need a fourth.
    ASSERT_TRUE(anmFindEntry(2)->mGetParams(0, 3, params));
    EXPECT_EQ(params[2], 9);
    // Tables end where the next begins: no read runs into the next record.
    EXPECT_FALSE(anmFindEntry(2)->mGetParams(1, 3, params));
}

TEST_F(AnmFileTest, ImagesAndPalettesBecomeTexturesInTheEngineByteOrder) {
    LoadSlot(2, {Pictured(900)});
    const stcAnmEntry* entry = anmFindEntry(900);
    ASSERT_NE(entry, nullptr);
    // Behind the shadow at index 0 come the two images in file order at 1 and 2, then the palette
    // at 3. The index checks below rely on this order.
    ASSERT_EQ(MadeTextures().size(), 3u + 1u);  // the shadow first
    const anmtest::MadeTexture& direct = MadeTextures()[1];
    EXPECT_EQ(direct.format, 0x2000001u);
    EXPECT_EQ(direct.width, 2u);
    // Stored most significant byte first, handed over least significant first.
    EXPECT_EQ(direct.pixels, (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11, 0xDD, 0xCC, 0xBB, 0xAA}));
    const anmtest::MadeTexture& indexed = MadeTextures()[2];
    EXPECT_EQ(indexed.format, 0x800005u);
    // Indexed pixels are one byte each, so the byte order does not touch them.
    EXPECT_EQ(indexed.pixels, (std::vector<uint8_t>{5, 6, 7}));
    const anmtest::MadeTexture& palette = MadeTextures()[3];
    EXPECT_EQ(palette.width, 256u);
    EXPECT_EQ(palette.height, 1u);
    // Four bytes per colour put entry 9 at bytes 36 to 39; its value 0x01020309 comes out low byte
    // first.
    EXPECT_EQ(std::vector<uint8_t>(palette.pixels.begin() + 4 * 9, palette.pixels.begin() + 4 * 10),
              (std::vector<uint8_t>{0x09, 0x03, 0x02, 0x01}));
    EXPECT_EQ(anmtest::IndexOf(entry->mImageTexture(0)), 1);
    EXPECT_EQ(anmtest::IndexOf(entry->mImageTexture(1)), 2);
    EXPECT_EQ(entry->mImageTexture(2), nullptr);
    EXPECT_EQ(anmtest::IndexOf(entry->mPaletteTexture(0)), 3);
    g_AnimeFileTables[2].mUnload();
    // Starts at 1 because the shadow texture does not belong to this table and is not part of its
    // unload.
    for (size_t i = 1; i < MadeTextures().size(); ++i) EXPECT_TRUE(MadeTextures()[i].released) << i;
}

TEST_F(AnmFileTest, EachRecordTakesItsOwnShareOfTheInfoTables) {
    AnmRecordDesc a = Pictured(1);
    AnmRecordDesc b = Entry(2);
    b.images = {{9, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}}};
    // The image infos lie in file order, so record 2, stored first, owns the 4 wide image and
    // record 1 the 2 and 3 wide ones. If shares were dealt out after sorting by id, record 1 would
    // get the widths 4 and 2, and record 2 the width 3.
    LoadSlot(4, {b, a});
    stcAnmImageInfo info;
    ASSERT_TRUE(anmFindEntry(2)->mGetImageInfo(0, &info));
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.format, 9);
    ASSERT_TRUE(anmFindEntry(1)->mGetImageInfo(1, &info));
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(anmFindEntry(1)->paletteCount, 1);
    EXPECT_EQ(anmFindEntry(2)->paletteCount, 0);
}

// ---- damaged files ---------------------------------------------------------------------------------

void PutU32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
    // Low byte first: 0x7FFFFFF0 is written as F0 FF FF 7F. The caller must make sure that all
    // four bytes lie inside the vector.
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
void PutU16(std::vector<uint8_t>* bytes, size_t at, uint16_t value) {
    (*bytes)[at] = static_cast<uint8_t>(value);
    (*bytes)[at + 1] = static_cast<uint8_t>(value >> 8);
}

struct DamageCase {
    // Becomes part of the test name, so it must be unique and made of letters and digits.
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*damage)(std::vector<uint8_t>* file);
};

// The offsets follow from the layout: a 16 byte header that starts with the size of part 1, then
// part 1 with the records, whose last bytes are the info tables. A record has its size at +0, its
// palette count at +12 and its image count at +14.
const DamageCase kDamage[] = {
    {"TruncatedInPart2", [](std::vector<uint8_t>* f) { f->resize(f->size() - 1); }},
    {"TruncatedInTheHeader", [](std::vector<uint8_t>* f) { f->resize(10); }},
    {"Part1SizeBeyondTheFile", [](std::vector<uint8_t>* f) { PutU32(f, 0, 0x7FFFFFF0); }},
    {"InfoTablesLargerThanPart1", [](std::vector<uint8_t>* f) { PutU32(f, 8, 0x10000000); }},
    {"MoreRecordsThanFit", [](std::vector<uint8_t>* f) { PutU32(f, 16, 1000); }},
    {"RecordSizeBelowItsHead", [](std::vector<uint8_t>* f) { PutU32(f, fixtures::AnmRecordOffset(*f, 0), 8); }},
    {"RecordSizeZero", [](std::vector<uint8_t>* f) { PutU32(f, fixtures::AnmRecordOffset(*f, 0), 0); }},
    {"RecordLongerThanPart1",
     [](std::vector<uint8_t>* f) { PutU32(f, fixtures::AnmRecordOffset(*f, 0), 0x100000); }},
    {"MoreImagesThanInfos", [](std::vector<uint8_t>* f) { PutU16(f, fixtures::AnmRecordOffset(*f, 0) + 14, 9); }},
    {"NegativeImageCount",
     [](std::vector<uint8_t>* f) { PutU16(f, fixtures::AnmRecordOffset(*f, 0) + 14, 0xFFFF); }},
    {"MorePalettesThanInfos",
     [](std::vector<uint8_t>* f) { PutU16(f, fixtures::AnmRecordOffset(*f, 0) + 12, 2); }},
    {"PixelsBeyondPart2",
     [](std::vector<uint8_t>* f) {
         // f points to the vector, so f[0][1] is byte 1 of the file. The file has two image infos
         // and one palette info of 16 bytes each at the end of part 1, hence the first one at 48
         // bytes before that end. Changing the images or palettes of Pictured moves it.
         const uint32_t part1 = f[0][0] | f[0][1] << 8 | f[0][2] << 16 | f[0][3] << 24;
         // First image info: width at +4.
         PutU16(f, 16 + part1 - 48 + 4, 0x4000);
     }},
    {"PaletteBeyondPart2",
     [](std::vector<uint8_t>* f) {
         const uint32_t part1 = f[0][0] | f[0][1] << 8 | f[0][2] << 16 | f[0][3] << 24;
         // The palette info is the last 16 bytes of part 1. The value is close to the 32-bit
         // limit: adding the 1024 bytes of a palette in 32 bits would wrap round to 0x300 and look
         // small.
         PutU32(f, 16 + part1 - 16 + 12, 0xFFFFFF00u);
     }},
};

// AnmTest is already a test class, so only the parameter interface is added; TestWithParam would
// bring in a second testing::Test base.
class AnmDamageTest : public AnmTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(AnmDamageTest, ADamagedFileIsRefusedAndLeavesTheSlotEmpty) {
    std::vector<uint8_t> file = fixtures::MakeAnmFile({Pictured(77)});
    // The undamaged file must pass first, otherwise the refusal below would prove nothing about
    // the damage.
    ASSERT_TRUE(anmCheckFile(file.data(), file.size()));
    GetParam().damage(&file);
    EXPECT_FALSE(anmCheckFile(file.data(), file.size()));
    // Packed after the damage, so the loader meets the bad contents in the unpacked data.
    const std::vector<uint8_t> packed = fixtures::MakeAnmLzs(file);
    clsAnimeFileTable& table = g_AnimeFileTables[6];
    EXPECT_FALSE(table.mLoadLzsImage(packed.data(), packed.size()));
    EXPECT_TRUE(table.mLoadFailed());
    EXPECT_FALSE(table.mIsLoaded());
    EXPECT_EQ(table.mGetLoadState(), 0);
    EXPECT_EQ(anmFindEntry(77), nullptr);
    // The slot takes a sound file afterwards.
    LoadSlot(6, {Pictured(77)});
    EXPECT_NE(anmFindEntry(77), nullptr);
    // The failure mark belongs to the last load: a good one takes it back.
    EXPECT_FALSE(table.mLoadFailed());
}

INSTANTIATE_TEST_SUITE_P(Files, AnmDamageTest, testing::ValuesIn(kDamage),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST_F(AnmFileTest, TableIndexesOutsideTheirTablesReadNothing) {
    AnmRecordDesc r = Entry(5);
    // Two keys, at frames 0 and 4, make 0 and 1 the valid indexes. Both the first index past the
    // end and -1 must be refused.
    r.keys = anmtest::ControlKeys({{0, 1}, {4, 2}});
    r.sprites = {{}};
    LoadSlot(8, {r});
    const stcAnmEntry* entry = anmFindEntry(5);
    stcAnmKey key;
    stcAnmSprite sprite;
    stcAnmAnimRef ref;
    EXPECT_TRUE(entry->mGetKey(1, &key));
    EXPECT_EQ(key.frame, 4);
    EXPECT_FALSE(entry->mGetKey(2, &key));
    EXPECT_FALSE(entry->mGetKey(-1, &key));
    EXPECT_TRUE(entry->mGetSprite(0, &sprite));
    EXPECT_FALSE(entry->mGetSprite(1, &sprite));
    EXPECT_TRUE(entry->mGetAnim(0, &ref));
    EXPECT_FALSE(entry->mGetAnim(1, &ref));
}

// ---- loads through archives ------------------------------------------------------------------------

class AnmArchiveTest : public tisktest::ArchiveTest {
protected:
    void SetUp() override {
        tisktest::ArchiveTest::SetUp();
        anmtest::StartLibrary();
        plain = fixtures::MakeAnmFile({Pictured(300), Entry(301)});
        // The same contents are stored plain and packed, so both ways of loading can be checked
        // against the same ids.
        writeFile("anm.dat", fixtures::MakeArchive({{"anm00300.dat", plain},
                                                    {"anm00300.lzs", fixtures::MakeAnmLzs(plain)},
                                                    {"broken.lzs", {1, 2, 3, 4, 5, 6}}}));
        writeFile("anm00300.dat", plain);
        archive = g_FileRegistry->mGetTovArchive("anm.dat");
        ASSERT_TRUE(archive);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the archive is let go while the library and the file layer
        // below it are still up.
        archive.reset();
        anmtest::StopLibrary();
        tisktest::ArchiveTest::TearDown();
    }

    // Occupies the archive's file handle, so its reads wait behind the hold.
    void holdArchive(filetest::Hold* hold) {
        // The caller has to open the hold before it waits for the archive to become idle, or the
        // wait would not end.
        Zant::File::CFileHandlePtr handle(archive->mGetHandle());
        holdWorker(hold, handle);
    }

    std::vector<uint8_t> plain;
    // Keeps the archive alive for the whole test, since the tables are handed only its raw
    // pointer.
    clsFileArchivePtr archive;
};

TEST_F(AnmArchiveTest, APlainFileLoadsInStepsOneReadPerStep) {
    clsAnimeFileTable& table = g_AnimeFileTables[20];
    ASSERT_TRUE(table.mStartLoadDat(archive.get(), "anm00300.dat"));
    EXPECT_EQ(table.mGetLoadState(), 1);
    // A second start is refused while the load is pending.
    EXPECT_FALSE(table.mStartLoadLzs(archive.get(), "anm00300.lzs"));

    filetest::Hold hold;
    holdArchive(&hold);
    // True means the load is still pending, not that it moved on; the state tells the progress: 1
    // and 2 while part 1 is awaited, 3 for part 2, 0 when idle.
    EXPECT_TRUE(table.mUpdateLoad());
    EXPECT_EQ(table.mGetLoadState(), 1) << "a busy file keeps the state";
    hold.release.open();
    tovWaitFileIdle(archive.get());
    EXPECT_TRUE(table.mUpdateLoad());
    EXPECT_EQ(table.mGetLoadState(), 2);

    filetest::Hold hold2;
    holdArchive(&hold2);
    EXPECT_TRUE(table.mUpdateLoad());
    EXPECT_EQ(table.mGetLoadState(), 2) << "part 2 waits for part 1";
    hold2.release.open();
    tovWaitFileIdle(archive.get());
    // Nothing can be found while only part 1 has been asked for.
    EXPECT_EQ(anmFindEntry(300), nullptr);
    // Part 2 is issued, and taken at once when its read is already done.
    if (table.mUpdateLoad()) {
        EXPECT_EQ(table.mGetLoadState(), 3);
        tovWaitFileIdle(archive.get());
        EXPECT_FALSE(table.mUpdateLoad());
    }
    EXPECT_EQ(table.mGetLoadState(), 0);
    EXPECT_TRUE(table.mIsLoaded());
    EXPECT_NE(anmFindEntry(300), nullptr);
    EXPECT_EQ(anmFindTableIndex(301), 20);
    EXPECT_FALSE(table.mUpdateLoad());
}

TEST_F(AnmArchiveTest, APackedFileRunsItsLastStatesInOneStep) {
    clsAnimeFileTable& table = g_AnimeFileTables[21];
    ASSERT_TRUE(table.mStartLoadLzs(archive.get(), "anm00300.lzs"));
    EXPECT_EQ(table.mGetLoadState(), 4);
    tovWaitFileIdle(archive.get());
    // A single call takes the load from state 4 to its end; false here means finished, as the
    // state and the lookup confirm.
    EXPECT_FALSE(table.mUpdateLoad());
    EXPECT_EQ(table.mGetLoadState(), 0);
    EXPECT_NE(anmFindEntry(301), nullptr);
}

TEST_F(AnmArchiveTest, UnloadInTheMiddleOfASteppedLoadFinishesItFirst) {
    clsAnimeFileTable& table = g_AnimeFileTables[22];
    ASSERT_TRUE(table.mStartLoadDat(archive.get(), "anm00300.dat"));
    // No mUpdateLoad has run yet, so the unload itself must bring the pending read to its end
    // before it frees anything.
    table.mUnload();
    EXPECT_EQ(table.mGetLoadState(), 0);
    EXPECT_TRUE(table.mIsLoaded()) << "the finished load marked the slot before it was unloaded";
    EXPECT_EQ(anmFindEntry(300), nullptr);
    for (size_t i = 1; i < MadeTextures().size(); ++i) EXPECT_TRUE(MadeTextures()[i].released) << i;
}

TEST_F(AnmArchiveTest, SynchronousLoadsFromTheArchiveAndFromAFile) {
    // The slots are used in falling order on purpose: the lowest slot wins, so each load takes
    // over id 300 from the one before, and the index proves that this very load delivered it.
    EXPECT_TRUE(g_AnimeFileTables[23].mLoadDatFromArchive(archive.get(), "anm00300.dat"));
    EXPECT_EQ(anmFindTableIndex(300), 23);
    EXPECT_TRUE(g_AnimeFileTables[12].mLoadLzs(archive.get(), "anm00300.lzs"));
    EXPECT_EQ(anmFindTableIndex(300), 12);
    EXPECT_TRUE(g_AnimeFileTables[11].mLoadDat("anm00300.dat"));
    EXPECT_EQ(anmFindTableIndex(300), 11);
}

TEST_F(AnmArchiveTest, MissingMembersFilesAndDamagedDataReportFailure) {
    clsAnimeFileTable& table = g_AnimeFileTables[24];
    EXPECT_FALSE(table.mLoadDat("no-such-file.dat"));
    EXPECT_FALSE(table.mLoadDatFromArchive(archive.get(), "missing.dat"));
    EXPECT_FALSE(table.mLoadLzs(archive.get(), "missing.lzs"));
    // A missing member is refused at the start, whereas a damaged one starts normally and fails
    // only in mUpdateLoad.
    EXPECT_FALSE(table.mStartLoadDat(archive.get(), "missing.dat"));
    EXPECT_FALSE(table.mStartLoadLzs(archive.get(), "missing.lzs"));
    EXPECT_FALSE(table.mLoadDatFromArchive(nullptr, "anm00300.dat"));
    EXPECT_FALSE(table.mLoadLzs(archive.get(), "broken.lzs"));
    EXPECT_TRUE(table.mLoadFailed());
    // A failed load leaves the table idle, so a new one can be started without clearing it.
    ASSERT_TRUE(table.mStartLoadLzs(archive.get(), "broken.lzs"));
    tovWaitFileIdle(archive.get());
    EXPECT_FALSE(table.mUpdateLoad());
    EXPECT_TRUE(table.mLoadFailed());
    EXPECT_EQ(table.mGetLoadState(), 0);
    EXPECT_FALSE(table.mIsLoaded());
    // A plain member read as plain, but cut short inside its archive.
    writeFile("short.dat", fixtures::MakeArchive({{"anm.dat", std::vector<uint8_t>(plain.begin(), plain.end() - 9)}}));
    clsFileArchivePtr shortArchive = g_FileRegistry->mGetTovArchive("short.dat");
    ASSERT_TRUE(shortArchive);
    ASSERT_TRUE(table.mStartLoadDat(shortArchive.get(), "anm.dat"));
    while (table.mUpdateLoad()) tovWaitFileIdle(shortArchive.get());
    EXPECT_TRUE(table.mLoadFailed());
    EXPECT_EQ(anmFindEntry(300), nullptr);
}

}  // namespace
