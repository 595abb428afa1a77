/*
 * Builds archive images in memory, some of them damaged on purpose, and checks how CDsarcArchive
 * sorts, finds and reads their entries. Archives made with fromMemory borrow the image, so it has
 * to live as long as they do. The slot tests then search several archives by name and follow the
 * reference counts. The last group loads archives from a temporary folder through the file
 * manager, where parsing belongs to the load and a test has to wait before it trusts the result.
 */
#include "file/dsarc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "file/file_mgr.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/pack_writer.h"

namespace dsarc_test {

namespace {

using Zant::Core::intrusive_ptr;
using Zant::File::CDsarcArchive;

std::vector<std::string> SortedNames(const CDsarcArchive& archive) {
    std::vector<std::string> names;
    // Names come out in the archive's own order, and nothing is sorted here, so callers can check
    // what the archive's sort left behind.
    for (int32_t i = 0; i < archive.entryCount(); ++i) {
        const char* name = archive.entry(i)->name;  // a full name has no terminating zero
        names.emplace_back(name, strnlen(name, Zant::File::kDsarcNameSize));
    }
    return names;
}

// An archive over memory borrows it: the bytes live beside the archive.
struct MemoryArchive {
    explicit MemoryArchive(std::vector<uint8_t> image)
        : bytes(std::move(image)), archive(CDsarcArchive::fromMemory(bytes.data(), uint32_t(bytes.size()))) {}
    CDsarcArchive* operator->() const { return archive.get(); }
    const CDsarcArchive& operator*() const { return *archive; }

    // Must be declared before the archive: members are initialized in this order, and the archive
    // takes a pointer into these bytes. Destruction runs the other way, so the archive lets go
    // before the bytes are freed.
    std::vector<uint8_t> bytes;
    intrusive_ptr<CDsarcArchive> archive;
};

MemoryArchive FromBytes(std::vector<uint8_t> bytes) { return MemoryArchive(std::move(bytes)); }

TEST(DsarcArchive, EntriesAreSortedByLittleEndianNameWordsNotAlphabetically) {
    // The first word of "ab" is 0x6261 and of "ba" 0x6162, so "ba" comes
    // first; "abcdefgh1z" and "abcdefgh2a" differ in the second word only.
    const std::vector<uint8_t> bytes = fixtures::MakeDsarc(
        {{"ab", {1}}, {"abcdefgh1z", {2}}, {"ba", {3}}, {"abcdefgh2a", {4}}}, false);
    // "abcdefgh" fills the whole first word and makes it far larger than 0x6261, so the two long
    // names come last. Their second words are 0x7A31 for "1z" and 0x6132 for "2a", which puts "2a"
    // ahead.
    const auto archive = FromBytes(bytes);
    ASSERT_EQ(archive->entryCount(), 4);
    EXPECT_EQ(SortedNames(*archive), (std::vector<std::string>{"ba", "ab", "abcdefgh2a", "abcdefgh1z"}));
    // "DSARC FL" keys are the positions in the file, moved along by the sort.
    EXPECT_EQ(archive->keyAt(0), 2);
    // The file positions are "ab" 0, "abcdefgh1z" 1, "ba" 2 and "abcdefgh2a" 3, so the sorted
    // order reads 2, 0, 3, 1.
    EXPECT_EQ(archive->keyAt(1), 0);
    EXPECT_EQ(archive->keyAt(2), 3);
    EXPECT_EQ(archive->keyAt(3), 1);
    for (const char* name : {"ab", "ba", "abcdefgh1z", "abcdefgh2a"}) EXPECT_GE(archive->find(name), 0) << name;
}

TEST(DsarcArchive, TheExchangeSortMovesEqualNamesAsTheFormatDoes) {
    // The later "x" is swapped over the two "y"s, which leaves them reversed.
    const auto archive = FromBytes(fixtures::MakeDsarc({{"y", {1}, 10}, {"y", {2}, 20}, {"x", {3}, 30}}, true));
    // The keys start as 10, 20, 30. Position 0 is equal to position 1 and stays, then trades
    // places with the "x" at position 2, giving 30, 20, 10. The last two are equal and are left
    // alone. A stable sort would end with 30, 10, 20.
    ASSERT_EQ(archive->entryCount(), 3);
    EXPECT_EQ(archive->keyAt(0), 30);
    EXPECT_EQ(archive->keyAt(1), 20);
    EXPECT_EQ(archive->keyAt(2), 10);
}

TEST(DsarcArchive, KeyedArchivesWithAnOddCountStartTheirEntriesAfterTheFiller) {
    const std::vector<uint8_t> bytes =
        fixtures::MakeDsarc({{"se/a.wav", fixtures::PatternBytes(10, 1), 700},
                             {"se/b.wav", fixtures::PatternBytes(20, 2), 5},
                             {"se/c.wav", fixtures::PatternBytes(30, 3), 700}},
                            true);
    // Makes sure that the image really has the layout under test before anything is read from it.
    ASSERT_EQ(fixtures::DsarcTableOffset(3, true), 24u);
    const auto archive = FromBytes(bytes);
    ASSERT_EQ(archive->entryCount(), 3);
    EXPECT_EQ(archive->key("se/b.wav"), 5);
    EXPECT_EQ(archive->size("SE/C.WAV"), 30u);
    EXPECT_EQ(std::memcmp(archive->data("se/c.wav"), fixtures::PatternBytes(30, 3).data(), 30), 0);
    // Both "se/a.wav" and "se/c.wav" carry key 700. The names differ only in their fourth byte, so
    // "a" sorts ahead of "c" and is the one returned.
    EXPECT_EQ(archive->indexOfKey(700), archive->find("se/a.wav")) << "the first index with the key";
}

TEST(DsarcArchive, LookupsByIndexNameAndKeyAndWhatTheyGiveWhenNothingMatches) {
    const std::vector<uint8_t> bytes = fixtures::MakeDsarc(
        {{"bgm/title.ogg", fixtures::PatternBytes(64, 1), 11}, {"se/hit.wav", fixtures::PatternBytes(16, 2), 12}},
        true);
    const auto archive = FromBytes(bytes);
    const int32_t hit = archive->find("se/hit.wav");
    ASSERT_GE(hit, 0);
    EXPECT_EQ(archive->entry(hit)->size, 16u);
    // Comparing pointers rather than contents shows that the lookups by index, name and key lead
    // to the same bytes in the image and not to copies.
    EXPECT_EQ(archive->entryData(hit), archive->data("se/hit.wav"));
    EXPECT_TRUE(archive->contains("SE/Hit.wav"));
    EXPECT_TRUE(archive->hasKey(11));
    EXPECT_EQ(archive->entryByKey(12), archive->entry(hit));
    EXPECT_EQ(archive->dataByKey(12), archive->entryData(hit));
    EXPECT_EQ(archive->sizeByKey(11), 64u);

    uint8_t part[6] = {};
    // Offset 10 plus 6 bytes ends exactly at the entry's 16, the largest range allowed from there.
    EXPECT_TRUE(archive->read("se/hit.wav", 10, 6, part));
    EXPECT_EQ(std::memcmp(part, fixtures::PatternBytes(16, 2).data() + 10, 6), 0);
    EXPECT_TRUE(archive->readByKey(11, 0, 6, part));
    EXPECT_EQ(std::memcmp(part, fixtures::PatternBytes(64, 1).data(), 6), 0);

    // Nothing matches: -1, null, 0 or false, and nothing is copied.
    const uint8_t untouched[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    // The buffer still holds bytes from the last good read, so it is refilled with a known pattern
    // that would show any write by a refused read.
    std::memcpy(part, untouched, 6);
    EXPECT_EQ(archive->find("se/miss.wav"), -1);
    // One character too few here and one too many in the next query: a name has to match as a
    // whole, not as a prefix.
    EXPECT_FALSE(archive->contains("se/hit.wa"));
    EXPECT_EQ(archive->data("se/hit.wavx"), nullptr);
    EXPECT_EQ(archive->size("x"), 0u);
    // A missing key is -1 because 0 is a valid key, as the first entry of an archive without
    // stored keys shows.
    EXPECT_EQ(archive->key("x"), -1);
    EXPECT_FALSE(archive->read("x", 0, 6, part));
    EXPECT_FALSE(archive->hasKey(13));
    EXPECT_EQ(archive->indexOfKey(13), -1);
    EXPECT_EQ(archive->entryByKey(13), nullptr);
    EXPECT_EQ(archive->dataByKey(13), nullptr);
    EXPECT_EQ(archive->sizeByKey(13), 0u);
    EXPECT_FALSE(archive->readByKey(13, 0, 6, part));
    EXPECT_EQ(std::memcmp(part, untouched, 6), 0);
}

TEST(DsarcArchive, IndicesAndRangesOutsideTheArchiveAreRefused) {
    const auto archive = FromBytes(fixtures::MakeDsarc({{"a", fixtures::PatternBytes(8)}}, false));
    uint8_t out[16] = {};
    // Index 1 is the first one past the single entry.
    for (int32_t index : {-1, 1, 1000}) {
        EXPECT_EQ(archive->entry(index), nullptr);
        EXPECT_EQ(archive->entryData(index), nullptr);
        EXPECT_EQ(archive->sizeAt(index), 0u);
        EXPECT_EQ(archive->keyAt(index), -1);
        EXPECT_FALSE(archive->readAt(index, 0, 1, out));
    }
    EXPECT_TRUE(archive->readAt(0, 0, 8, out));
    // An empty read may start right at the end of the 8 bytes, but not beyond it, as the offset of
    // 9 below shows.
    EXPECT_TRUE(archive->readAt(0, 8, 0, out));
    EXPECT_FALSE(archive->readAt(0, 1, 8, out));
    EXPECT_FALSE(archive->readAt(0, 9, 0, out));
    // In 32 bits 4 + 0xFFFFFFFF wraps round to 3, which would seem to fit into 8 bytes, so the
    // range check must not rely on that sum.
    EXPECT_FALSE(archive->readAt(0, 4, 0xFFFFFFFF, out));
}

TEST(DsarcArchive, QueriesAreCutAt127CharactersAndComparedOverTheNameField) {
    // With 115 characters the last byte of the 116-byte name field is still zero.
    const std::string name(115, 'n');
    const auto archive = FromBytes(fixtures::MakeDsarc({{name, {1}}}, false));
    EXPECT_EQ(archive->find(name.c_str()), 0);
    EXPECT_EQ(archive->find((name + "more").c_str()), -1) << "the 116th byte differs from the padding";
    // After the cut to 127 characters the query still has an "n" as its 116th byte, where the
    // field holds zero.
    EXPECT_EQ(archive->find(std::string(300, 'n').c_str()), -1);
}

// Writes the low byte first, so 1000 (0x3E8) becomes E8 03 00 00. All four bytes must already
// exist, since the vector is not grown.
void PutU32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(DsarcArchive, DamagedArchivesStayEmpty) {
    // Each case starts from a fresh image, so one kind of damage never carries over into the next.
    const auto good = [](bool keyed) {
        return fixtures::MakeDsarc({{"a.wav", fixtures::PatternBytes(8, 1), 1}, {"b.wav", fixtures::PatternBytes(8, 2), 2}},
                                   keyed);
    };
    // Start of the second row in the archive without keys. The damage below is placed relative to
    // it: the size field is at 116, and byte 127 belongs to the offset.
    const size_t plainRow1 = fixtures::DsarcTableOffset(2, false) + fixtures::kDsarcEntrySize;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", [&] { auto b = good(false); b.resize(15); return b; }()},
        {"bad magic", [&] { auto b = good(false); b[5] = '_'; return b; }()},
        {"zero entries", [&] { auto b = good(false); PutU32(&b, 8, 0); return b; }()},
        {"count past the end", [&] { auto b = good(false); PutU32(&b, 8, 3); return b; }()},
        {"huge count", [&] { auto b = good(true); PutU32(&b, 8, 0xFFFFFFFF); return b; }()},
        {"keys past the end", [&] { auto b = good(true); b.resize(19); return b; }()},
        {"table cut off", [&] { auto b = good(false); b.resize(plainRow1 + 100); return b; }()},
        {"size past the end", [&] { auto b = good(false); PutU32(&b, plainRow1 + 116, 1000); return b; }()},
        {"offset past the end", [&] { auto b = good(false); b[plainRow1 + 127] = 0x80; return b; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty vector may return any pointer from data(), so null is passed explicitly. The
        // case table outlives the archive, which borrows its bytes.
        const auto archive = CDsarcArchive::fromMemory(c.bytes.empty() ? nullptr : c.bytes.data(),
                                                      static_cast<uint32_t>(c.bytes.size()));
        // Damage does not make the creation fail: the caller gets an object without entries that
        // never becomes ready.
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->entryCount(), 0);
        EXPECT_EQ(archive->entry(0), nullptr);
        EXPECT_EQ(archive->find("a.wav"), -1);
        EXPECT_EQ(archive->data("b.wav"), nullptr);
        EXPECT_FALSE(archive->hasKey(1));
        EXPECT_FALSE(archive->isReady());
    }
    // The undamaged images do load, so the refusals above come from the damage and not from the
    // images themselves.
    EXPECT_EQ(FromBytes(good(false))->entryCount(), 2);
    EXPECT_EQ(FromBytes(good(true))->entryCount(), 2);
}

TEST(DsarcArchive, ANameFillingTheWholeFieldIsFoundByAllItsBytes) {
    // A name of 116 characters has no terminating zero in the field.
    const std::string full(116, 'q');
    // Differs from the other name in the 116th byte only, so a comparison that stopped one byte
    // early would confuse the two.
    const std::string other = std::string(115, 'q') + "r";
    for (const bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "keyed" : "plain");
        auto bytes = fixtures::MakeDsarc(
            {{"a.wav", fixtures::PatternBytes(8, 1), 1}, {"b.wav", fixtures::PatternBytes(8, 2), 2}}, keyed);
        const size_t table = fixtures::DsarcTableOffset(2, keyed);
        // Overwrites just the name field of each row. The size and offset behind it stay, so every
        // row keeps its data.
        std::memcpy(bytes.data() + table, full.data(), 116);
        std::memcpy(bytes.data() + table + fixtures::kDsarcEntrySize, other.data(), 116);
        const auto archive = FromBytes(bytes);
        ASSERT_EQ(archive->entryCount(), 2);
        EXPECT_EQ(SortedNames(*archive), (std::vector<std::string>{full, other}));
        EXPECT_EQ(archive->find(full.c_str()), 0);
        EXPECT_EQ(archive->find(other.c_str()), 1);
        // This query has its zero where both stored names have their last letter, so it matches
        // neither.
        EXPECT_EQ(archive->find(std::string(115, 'q').c_str()), -1);
        uint8_t out[8];
        ASSERT_TRUE(archive->read(other.c_str(), 0, 8, out));
        EXPECT_EQ(std::vector<uint8_t>(out, out + 8), fixtures::PatternBytes(8, 2));
        // The keyed image stores key 1 for this row, while the plain one falls back to the row's
        // position, 0.
        EXPECT_EQ(archive->key(full.c_str()), keyed ? 1 : 0);
    }
}

TEST(DsarcArchiveSlots, SearchAllSlotsInOrderOrOnlyTheOneAsked) {
    const std::vector<uint8_t> first = fixtures::MakeDsarc({{"shared", {1}}, {"one", {2}}}, false);
    const std::vector<uint8_t> second = fixtures::MakeDsarc({{"shared", {3}}, {"two", {4}}}, false);
    const auto a = CDsarcArchive::fromMemory(first.data(), static_cast<uint32_t>(first.size()));
    const auto b = CDsarcArchive::fromMemory(second.data(), static_cast<uint32_t>(second.size()));
    Zant::File::CDsarcArchiveSlots slots;
    // Slot 9 is filled before slot 3, so finding the archive in slot 3 first proves that the slot
    // number decides and not the order of the calls.
    slots.set(b.get(), 9);
    slots.set(a.get(), 3);
    // One reference belongs to the local pointer and one to the slot.
    EXPECT_EQ(a->refCount(), 2);

    intrusive_ptr<CDsarcArchive> found;
    int32_t index = -1;
    ASSERT_TRUE(slots.find("shared", -1, &found, &index));
    EXPECT_EQ(found, a);
    ASSERT_TRUE(slots.find("shared", 9, &found, &index));
    EXPECT_EQ(found, b);
    EXPECT_EQ(*static_cast<const uint8_t*>(found->entryData(index)), 3);
    EXPECT_TRUE(slots.find("two", -1, &found, &index));
    EXPECT_FALSE(slots.find("two", 3, &found, &index));
    // Slot 4 is empty, 16 is out of range, and -2 is not taken for "all slots", which only -1
    // means.
    EXPECT_FALSE(slots.find("one", 4, &found, &index));
    EXPECT_FALSE(slots.find("one", 16, &found, &index));
    EXPECT_FALSE(slots.find("one", -2, &found, &index));
    // Drops the reference a search may have left here, so that the counts below include only the
    // locals and the slots.
    found.reset();

    slots.set(b.get(), 3);  // replaces a, which is released
    EXPECT_EQ(a->refCount(), 1);
    // Only the replaced archive had "one". The other now sits in both slots 3 and 9.
    EXPECT_FALSE(slots.find("one", -1, &found, &index));
    slots.clear(3);
    slots.clear(9);
    slots.clear(99);
    slots.set(a.get(), 16);  // ignored
    // Clearing slot 99 and setting slot 16 had no effect, so only the local references remain.
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(b->refCount(), 1);
    EXPECT_FALSE(slots.find("shared", -1, &found, &index));
}

}  // namespace

// --- Archives loaded through the file manager --------------------------------

namespace through_manager {

constexpr int32_t kDevice = 1;

class DsarcThroughManagerTest : public testing::Test {
protected:
    DsarcThroughManagerTest() : mCurrent(mFolder.path()) {
        const FileInitParams params{64, 1, 4, kDevice, nullptr};
        InitFile(&params);
    }
    // The body runs before the members are destroyed, so the file system is shut down while the
    // temporary folder still exists.
    ~DsarcThroughManagerTest() override { TermFile(); }

    // Callers poll isReady: the handle counts as busy until the worker has
    // put its last command away, a moment after the parse ran.
    static bool becomesReady(const CDsarcArchive& archive) {
        // Sleeps at most 5000 times for a millisecond, so a load that never finishes fails the
        // test and does not hang it.
        for (int i = 0; i < 5000 && !archive.isReady(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return archive.isReady();
    }

    // The pointer stays null when the file cannot be found, which callers must check before using
    // it.
    intrusive_ptr<CDsarcArchive> load(const char* name, int32_t mode) {
        intrusive_ptr<CDsarcArchive> archive;
        g_FileMgr->loadArchive(&archive, name, 0, kDevice, Zant::File::kFileOpenRead, 0, mode);
        return archive;
    }

    std::vector<uint8_t> mArchiveBytes = fixtures::MakeDsarc(
        {{"se/hit.wav", fixtures::PatternBytes(300, 1), 4}, {"se/miss.wav", fixtures::PatternBytes(90, 2), 8}}, true);
    fixtures::TempFolder mFolder;
    // Initialized from the folder's path, so it must stay declared after the folder.
    fixtures::CurrentFolder mCurrent;
};

TEST_F(DsarcThroughManagerTest, ASynchronousLoadIsParsedOnReturn) {
    fixtures::WriteFileBytes(mFolder.path() / "se.arc", mArchiveBytes);
    // The device lowers the case of the name, so this finds "se.arc".
    const auto archive = load("SE.ARC", Zant::File::kFileModeSync);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->entryCount(), 2) << "parsed before the load returns";
    EXPECT_EQ(archive->size("se/hit.wav"), 300u);
    EXPECT_EQ(std::memcmp(archive->data("se/miss.wav"), fixtures::PatternBytes(90, 2).data(), 90), 0);
    EXPECT_EQ(archive->key("se/miss.wav"), 8);
    EXPECT_TRUE(becomesReady(*archive));
}

TEST_F(DsarcThroughManagerTest, AnAsynchronousLoadBecomesReadyAfterItsParseRan) {
    fixtures::WriteFileBytes(mFolder.path() / "se.arc", mArchiveBytes);
    const auto archive = load("se.arc", Zant::File::kFileModeAsync);
    ASSERT_TRUE(archive);
    // The load may still be running when it returns, so the entries are looked at only after this
    // wait.
    archive->waitLoaded();
    EXPECT_EQ(archive->entryCount(), 2);
    EXPECT_GE(archive->find("se/hit.wav"), 0);
    EXPECT_TRUE(becomesReady(*archive));
}

TEST_F(DsarcThroughManagerTest, DroppingAnArchiveWhileItLoadsWaitsForTheLoad) {
    fixtures::WriteFileBytes(mFolder.path() / "se.arc", mArchiveBytes);
    for (int i = 0; i < 20; ++i) load("se.arc", Zant::File::kFileModeAsync);  // released at once
    // Every handle goes back to the pool once its close has run.
    for (int i = 0; i < 5000 && g_FileMgr->freeHandleCount() != g_FileMgr->handleCount(); ++i) {
        UpdateFile();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Equal counts mean that none of the 20 dropped loads kept a handle.
    EXPECT_EQ(g_FileMgr->freeHandleCount(), g_FileMgr->handleCount());
}

TEST_F(DsarcThroughManagerTest, MissingDamagedAndEmptyFilesGiveNoUsableArchive) {
    EXPECT_FALSE(load("none.arc", Zant::File::kFileModeSync));

    std::vector<uint8_t> damaged = mArchiveBytes;
    // Byte 8 is the low byte of the entry count, so the count goes from 2 to 9.
    damaged[8] = 9;  // more entries than the file holds
    fixtures::WriteFileBytes(mFolder.path() / "bad.arc", damaged);
    fixtures::WriteFileBytes(mFolder.path() / "empty.arc", {});
    for (const char* name : {"bad.arc", "empty.arc"}) {
        const auto archive = load(name, Zant::File::kFileModeSync);
        ASSERT_TRUE(archive) << name;
        // Without this wait, "not ready" could simply mean that the load is still going on.
        archive->waitLoaded();
        EXPECT_FALSE(archive->isReady()) << name;
        EXPECT_EQ(archive->data("se/hit.wav"), nullptr) << name;
    }
}

TEST_F(DsarcThroughManagerTest, TheArchiveSlotsServeMemoryHandles) {
    const auto archive = CDsarcArchive::fromMemory(mArchiveBytes.data(), static_cast<uint32_t>(mArchiveBytes.size()));
    g_FileMgr->setPack(archive.get(), 5);

    Zant::File::CFileHandlePtr copied;
    // With true the handle gets its own copy of the entry, and -1 searches all slots.
    g_FileMgr->openFromSlots(&copied, "se/hit.wav", true, -1);
    ASSERT_TRUE(copied);
    std::vector<uint8_t> bytes(300);
    EXPECT_TRUE(copied->read(bytes.data(), 0, 300, Zant::File::kFileModeSync));
    EXPECT_EQ(bytes, fixtures::PatternBytes(300, 1));
    EXPECT_NE(copied->data(), archive->data("se/hit.wav"));

    Zant::File::CFileHandlePtr referring;
    // With false the handle points into the archive's image, so that memory must outlive it.
    g_FileMgr->openFromSlots(&referring, "se/miss.wav", false, 5);
    ASSERT_TRUE(referring);
    EXPECT_EQ(referring->data(), archive->data("se/miss.wav"));

    Zant::File::CFileHandlePtr none;
    g_FileMgr->openFromSlots(&none, "se/hit.wav", true, 4);
    EXPECT_FALSE(none);
    g_FileMgr->clearPack(5);
    g_FileMgr->openFromSlots(&none, "se/hit.wav", true, -1);
    EXPECT_FALSE(none);
    // Both handles are still open here, yet only the local reference is left: neither of them
    // keeps the archive alive.
    EXPECT_EQ(archive->refCount(), 1);
}

}  // namespace through_manager

}  // namespace dsarc_test
