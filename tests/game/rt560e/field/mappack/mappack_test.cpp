// The map pack reader over a map archive in a temporary folder: loads in one
// call and by steps, lookups by extension, release, and packs that are
// missing or damaged.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/rt560e/records/game/map_backdrop.h"
#include "game/rt560e/field/mappack/mappack.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/lzs_writer.h"
#include "tests/fixtures/map_pack_writer.h"
#include "tests/fixtures/tov_archive_writer.h"

namespace {

using fixtures::MapPackEntryBytes;
using fixtures::MapPackEntryName;

std::vector<uint8_t> Bytes(size_t n, uint8_t fill) { return std::vector<uint8_t>(n, fill); }

// Pack (1, 2): hex, obf, obf2 and two records named chr (the first wins).
std::vector<uint8_t> Pack102() {
    return fixtures::MakeMapPackImage({{MapPackEntryName(1, 2, "hex"), Bytes(40, 0x11)},
                                       {MapPackEntryName(1, 2, "obf"), Bytes(24, 0x22)},
                                       {MapPackEntryName(1, 2, "obf2"), Bytes(8, 0x33)},
                                       {MapPackEntryName(1, 2, "chr"), Bytes(4, 0x44)},
                                       {MapPackEntryName(1, 2, "chr"), Bytes(4, 0x55)}});
}

// Every test gets a fresh file system, file registry and closed reader. The reader is closed
// before the registry is deleted, and the registry before the file system stops, the reverse of
// the set-up.
class MapPackTest : public filetest::FileSystemTest {
protected:
    void SetUp() override {
        start();
        g_FileRegistry = new clsFileRegistry;
        g_MapBackdropTextureId = 0;
    }
    void TearDown() override {
        pack.mClose();
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        stop();
    }

    // The map archive with the members given, and the reader opened on it.
    void Archive(const std::vector<fixtures::ArchiveEntryBytes>& members) {
        // The archive has to be on disk before the reader opens it.
        writeFile(kMapPackArchivePath, fixtures::MakeArchive(members));
        pack.mOpen();
        ASSERT_TRUE(pack.mIsOpen());
    }

    // Steps the load a frame at a time, file deliveries between; the
    // answers in order (ends at the first 0).
    std::vector<int32_t> Step(int32_t area, int32_t sub) {
        // The order matters: mFree sets the map number back to 0, 0 when a pack is loaded, so the
        // number is given after it.
        pack.mSetEntryName(area, sub);
        pack.mFree();
        pack.mSetMapNumber(area, sub);
        std::vector<int32_t> answers;
        void* slot = nullptr;
        StepUntil([&] {
            // 1 means call again and 0 means finished, whether the load worked or not; mLoadFailed
            // tells the two apart.
            answers.push_back(pack.mLoadStep(&slot));
            return answers.back() == 0;
        });
        EXPECT_EQ(slot, nullptr);
        return answers;
    }

    static std::string Text(const uint8_t* data, size_t n) { return std::string(data, data + n); }

    clsMapPack pack;
};

TEST_F(MapPackTest, EntriesAreFoundByExtensionCaseFoldedOverTheWholeName) {
    // Member names are built from three digits of area and two of sub number: map00102 is area 1,
    // sub 2.
    Archive({{"map00102.lzs", fixtures::MakeMapPackMember(Pack102())}});
    // mLoad answers false on success and true on failure.
    ASSERT_FALSE(pack.mLoad(1, 2));
    EXPECT_EQ(pack.mGetEntryCount(), 5u);

    uint32_t left = 0;
    const uint8_t* hex = pack.mFindEntry("HEX", &left);
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex[0], 0x11);
    // The count runs on through the entries that follow, 80 bytes here for an entry of 40, so it
    // bounds a read but does not give the entry's size.
    EXPECT_EQ(left, 40u + 24 + 8 + 4 + 4) << "the bytes to the image's end";
    EXPECT_EQ(pack.mFindEntry("ob"), nullptr) << "a prefix of obf is not obf";
    ASSERT_NE(pack.mFindEntry("obf"), nullptr);
    EXPECT_EQ(pack.mFindEntry("obf")[0], 0x22) << "obf, not obf2";
    ASSERT_NE(pack.mFindEntry("obf2"), nullptr);
    EXPECT_EQ(pack.mFindEntry("obf2")[0], 0x33);
    EXPECT_EQ(pack.mFindEntry("chr")[0], 0x44) << "the first of two records of one name";
    EXPECT_EQ(pack.mFindEntry("chr5"), nullptr);

    int32_t area = -1, sub = -1;
    pack.mGetMapNumber(&area, &sub);
    EXPECT_EQ(area, 1);
    EXPECT_EQ(sub, 2);
}

TEST_F(MapPackTest, FreeReleasesThePackTheMapNumberAndTheBackdrop) {
    Archive({{"map00102.lzs", fixtures::MakeMapPackMember(Pack102())}});
    g_MapBackdropTextureId = 7;
    pack.mFree();
    // With no pack loaded mFree returns without touching the backdrop id, so an id set by other
    // code survives the call.
    EXPECT_EQ(g_MapBackdropTextureId, 7) << "nothing loaded: nothing changes";

    ASSERT_FALSE(pack.mLoad(1, 2));
    pack.mFree();
    EXPECT_FALSE(pack.mIsLoaded());
    EXPECT_EQ(pack.mFindEntry("hex"), nullptr);
    int32_t area = -1, sub = -1;
    pack.mGetMapNumber(&area, &sub);
    EXPECT_EQ(area, 0);
    EXPECT_EQ(sub, 0);
    EXPECT_EQ(g_MapBackdropTextureId, 0);
}

TEST_F(MapPackTest, ALoadReplacesThePackBeforeIt) {
    const std::vector<uint8_t> other =
        fixtures::MakeMapPackImage({{MapPackEntryName(3, 1, "hex"), Bytes(16, 0x66)}});
    Archive({{"map00102.lzs", fixtures::MakeMapPackMember(Pack102())},
             {"map00301.lzs", fixtures::MakeMapPackMember(other)}});
    ASSERT_FALSE(pack.mLoad(1, 2));
    // No mFree comes between the two loads: the second drops the first pack itself, so obf, which
    // only the first one had, is gone.
    ASSERT_FALSE(pack.mLoad(3, 1));
    EXPECT_EQ(pack.mGetEntryCount(), 1u);
    ASSERT_NE(pack.mFindEntry("hex"), nullptr);
    EXPECT_EQ(pack.mFindEntry("hex")[0], 0x66);
    EXPECT_EQ(pack.mFindEntry("obf"), nullptr);
}

TEST_F(MapPackTest, AStepwiseLoadTakesSixStepsAndLeavesTheStateReady) {
    Archive({{"map00102.lzs", fixtures::MakeMapPackMember(Pack102())}});
    // The second round starts with a pack already loaded, which shows that the load state returns
    // to its start after a finished load.
    for (int round = 0; round < 2; ++round) {
        const std::vector<int32_t> answers = Step(1, 2);
        // A lower bound, since waiting for the file deliveries may add steps.
        ASSERT_GE(answers.size(), 6u);
        for (size_t i = 0; i + 1 < answers.size(); ++i) EXPECT_EQ(answers[i], 1) << "step " << i;
        EXPECT_EQ(answers.back(), 0);
        EXPECT_EQ(gGetMapPackLoadState(), 0);
        EXPECT_FALSE(pack.mLoadFailed());
        ASSERT_NE(pack.mFindEntry("obf2"), nullptr) << "round " << round;
        EXPECT_EQ(pack.mFindEntry("obf2")[0], 0x33);
    }
}

TEST_F(MapPackTest, APackWithoutEntriesLoadsAndFindsNothing) {
    Archive({{"map00500.lzs", fixtures::MakeMapPackMember(fixtures::MakeMapPackImage({}))}});
    ASSERT_FALSE(pack.mLoad(5, 0));
    // An empty pack still counts as loaded, so a missing entry says nothing about whether the load
    // worked.
    EXPECT_TRUE(pack.mIsLoaded());
    EXPECT_EQ(pack.mGetEntryCount(), 0u);
    EXPECT_EQ(pack.mFindEntry("hex"), nullptr);
}

TEST_F(MapPackTest, ARecordNameOfTwentyEightBytesIsComparedWithinItsRecord) {
    // "map00102." and 19 more letters: 28 bytes, no terminator in the record.
    const std::string extension = "abcdefghijklmnopqrs";
    // The prefix takes 9 bytes and the extension 19, which fills the 28-byte name field and leaves
    // no room for a terminator.
    const std::string name = MapPackEntryName(1, 2, extension);
    ASSERT_EQ(name.size(), 28u);
    std::vector<uint8_t> image = fixtures::MakeMapPackImage({{name, Bytes(4, 0x77)}});
    Archive({{"map00102.lzs", fixtures::MakeMapPackMember(image)}});
    ASSERT_FALSE(pack.mLoad(1, 2));
    ASSERT_NE(pack.mFindEntry(extension.c_str()), nullptr);
    EXPECT_EQ(pack.mFindEntry(extension.c_str())[0], 0x77);
    // At 29 characters the last one would be compared with a byte after the name field if the
    // comparison did not stop at 28.
    EXPECT_EQ(pack.mFindEntry((extension + "t").c_str()), nullptr) << "a longer name does not match";
}

TEST_F(MapPackTest, AnOffsetOutsideTheImageIsAMissingEntry) {
    // The third value sets an entry's offset by hand, counted from the start of the data. The data
    // is the 8 bytes of hex, so offset 8 is the first one past the end.
    std::vector<uint8_t> image = fixtures::MakeMapPackImage(
        {{MapPackEntryName(1, 2, "hex"), Bytes(8, 1)}, {MapPackEntryName(1, 2, "obf"), {}, 8},
         {MapPackEntryName(1, 2, "chr"), {}, 0x7FFFFFF0}});
    Archive({{"map00102.lzs", fixtures::MakeMapPackMember(image)}});
    ASSERT_FALSE(pack.mLoad(1, 2));
    EXPECT_NE(pack.mFindEntry("hex"), nullptr);
    EXPECT_EQ(pack.mFindEntry("obf"), nullptr) << "starts at the image's end";
    EXPECT_EQ(pack.mFindEntry("chr"), nullptr);
}

// Members that cannot be a pack: the load answers true and holds nothing;
// the stepwise load ends with 0 and the failure flag.
TEST_F(MapPackTest, MissingAndDamagedPacksFailBothLoads) {
    std::vector<uint8_t> hugeCount = Pack102();
    // The first four bytes are the entry count, low byte first: this makes it 0x0FFFFFFF, or
    // 268,435,455 entries, in an image that holds five.
    hugeCount[0] = 0xFF, hugeCount[1] = 0xFF, hugeCount[2] = 0xFF, hugeCount[3] = 0x0F;
    std::vector<uint8_t> truncated = fixtures::MakeMapPackMember(Pack102());
    // Takes 6 bytes off the packed stream, so it ends before the image is complete.
    truncated.resize(truncated.size() - 6);
    std::vector<uint8_t> tooBig = {0, 0, 0, 0};
    // The four bytes put in front stand for the member's head before the stream. The size is
    // 16,777,217, a single byte above the limit.
    const std::vector<uint8_t> bigStream = fixtures::MakeLzsStream((16u << 20) + 1, 0xFE, {});
    tooBig.insert(tooBig.end(), bigStream.begin(), bigStream.end());
    std::vector<uint8_t> empty = {0, 0, 0, 0};
    const std::vector<uint8_t> emptyStream = fixtures::MakeLzsStream(0, 0xFE, {});
    empty.insert(empty.end(), emptyStream.begin(), emptyStream.end());
    std::vector<uint8_t> shortImage = {0, 0, 0, 0};
    const std::vector<uint8_t> shortStream = fixtures::EncodeLzs(Bytes(8, 0));
    shortImage.insert(shortImage.end(), shortStream.begin(), shortStream.end());

    // The sub number also names the member under area 9, so each case is loaded as map (9, sub).
    struct Case {
        const char* what;
        int32_t sub;
        std::vector<uint8_t> member;  // empty: no member
    } cases[] = {
        {"absent member", 1, {}},
        {"short head", 2, Bytes(10, 0)},
        {"huge entry count", 3, fixtures::MakeMapPackMember(hugeCount)},
        {"truncated stream", 4, truncated},
        {"unpacked size above 16 MiB", 5, tooBig},
        {"unpacked size 0", 6, empty},
        {"image shorter than its head", 7, shortImage},
    };
    std::vector<fixtures::ArchiveEntryBytes> members = {{"map00102.lzs", fixtures::MakeMapPackMember(Pack102())}};
    for (const Case& c : cases) {
        // The first case adds no member, so its load fails at the lookup of the name.
        if (!c.member.empty()) members.push_back({MapPackEntryName(9, c.sub, "lzs"), c.member});
    }
    Archive(members);
    for (const Case& c : cases) {
        // A sound pack is loaded before every damaged one, so the checks below also show that a
        // failed load drops the pack held before it.
        ASSERT_FALSE(pack.mLoad(1, 2)) << c.what;
        EXPECT_TRUE(pack.mLoad(9, c.sub)) << c.what;
        EXPECT_FALSE(pack.mIsLoaded()) << c.what;
        EXPECT_EQ(pack.mFindEntry("hex"), nullptr) << c.what;

        const std::vector<int32_t> answers = Step(9, c.sub);
        EXPECT_EQ(answers.back(), 0) << c.what;
        EXPECT_TRUE(pack.mLoadFailed()) << c.what;
        // A failure also returns the state to 0; otherwise the next stepwise load would not begin
        // at its first step.
        EXPECT_EQ(gGetMapPackLoadState(), 0) << c.what;
        EXPECT_FALSE(pack.mIsLoaded()) << c.what;
    }
    // The reader goes on serving sound packs.
    EXPECT_FALSE(pack.mLoad(1, 2));
    EXPECT_NE(pack.mFindEntry("hex"), nullptr);
}

TEST_F(MapPackTest, WithoutTheArchiveEveryLoadFails) {
    // No archive was written, so the open fails. Loads may still be called on the closed reader
    // and answer as failures.
    pack.mOpen();
    EXPECT_FALSE(pack.mIsOpen());
    EXPECT_TRUE(pack.mLoad(1, 2));
    const std::vector<int32_t> answers = Step(1, 2);
    EXPECT_EQ(answers.back(), 0);
    EXPECT_TRUE(pack.mLoadFailed());
}

}  // namespace
