/*
 * Tests key search in the base table class and the lookups of the global text list. The first part
 * drives a small subclass that binds a head and writes the keys itself. The second loads generated
 * text files, whole or damaged, and asks for texts and attributes by id. The list refers to the
 * bytes of the last load, so the fixture keeps every loaded file until the test has ended and
 * releases the list in TearDown.
 */
#include "game/rt560e/records/database/basedatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/database_writer.h"

namespace {

using fixtures::GameTextEntry;
using fixtures::MakeGameStringFile;

void PutU32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) (*bytes)[at + i] = uint8_t(value >> (8 * i));
}

// A key table of its own for the base class: bound to a head, keys filled in.
class BaseTable : public clsBaseDataBase {
public:
    ~BaseTable() override { mFreeIndex(); }
    // The head carries the count in two bytes, low byte first. mBind has to come before the loop,
    // since it makes the mKeys array for that count. The keys must already be sorted, as nothing
    // here sorts them.
    void bindKeys(const std::vector<uint32_t>& keys) {
        std::vector<uint8_t> head = {uint8_t(keys.size()), uint8_t(keys.size() >> 8), 0, 0};
        mHeads.push_back(head);
        mBind(mHeads.back().data(), mHeads.back().size());
        for (size_t i = 0; i < keys.size(); ++i) mKeys[i] = keys[i];
    }

private:
    // Growing the outer vector moves the inner ones without moving their bytes, so pointers into
    // earlier heads stay valid.
    std::vector<std::vector<uint8_t>> mHeads;
};

TEST(BaseDataBase, SearchesTheKeysInUnsignedOrder) {
    BaseTable table;
    // Read as signed numbers, the last two keys would be negative and the list would no longer be
    // in order.
    table.bindKeys({3, 10, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE});
    const struct {
        uint32_t key;
        int32_t index;
    } cases[] = {{3, 0}, {10, 1}, {0x7FFFFFFF, 2}, {0x80000000, 3}, {0xFFFFFFFE, 4},
                 {0, -1}, {11, -1}, {0x80000001, -1}, {0xFFFFFFFF, -1}};
    for (const auto& c : cases) EXPECT_EQ(table.mFindIndex(c.key), c.index) << c.key;
}

TEST(BaseDataBase, ACountOfZeroKeepsTheEarlierIndexAndEverySearchMisses) {
    BaseTable table;
    table.bindKeys({4, 8});
    const uint32_t* earlier = table.mKeys;
    // Only the first two bytes are the count; the 0xFF pair would show up if it were read from all
    // four.
    const std::vector<uint8_t> empty = {0, 0, 0xFF, 0xFF};
    table.mBind(empty.data(), empty.size());
    EXPECT_EQ(table.mKeys, earlier);
    EXPECT_EQ(table.mCount, 0);
    EXPECT_EQ(table.mRows, empty.data() + 4);
    // The kept array still holds 4 and 8, so the misses come from mCount being 0, not from a
    // missing array.
    EXPECT_EQ(table.mFindIndex(4), -1);
    EXPECT_EQ(table.mFindIndex(8), -1);
}

TEST(BaseDataBase, ASetCountOfZeroHasNoIndexToMake) {
    BaseTable table;
    EXPECT_EQ(table.mSetCount(0), -1);
    EXPECT_EQ(table.mSetCount(3), 1);
    EXPECT_NE(table.mKeys, nullptr);
}

// ---------------------------------------------------------------- text list

class GameTextTest : public testing::Test {
protected:
    void TearDown() override { g_GameText.mRelease(); }

    // Keeps the bytes alive as the loaders do, and binds them.
    void load(std::vector<uint8_t> bytes) {
        mFiles.push_back(std::move(bytes));
        gLoadGameText(mFiles.back().data(), mFiles.back().size());
    }
    std::string text(uint32_t id) {
        const char* found = gGetText(id);
        // A null result becomes a visible word, so that it cannot pass for the empty text, and no
        // std::string is built from null.
        return found != nullptr ? std::string(found) : std::string("(null)");
    }

    std::vector<std::vector<uint8_t>> mFiles;
};

const std::vector<GameTextEntry> kThreeTexts = {{10, 100, "ten"}, {20, 200, "twenty"}, {30, 300, "thirty"}};

TEST_F(GameTextTest, NothingIsFoundBeforeTheFirstLoadOrAfterARelease) {
    EXPECT_EQ(gGetText(10), nullptr);
    EXPECT_EQ(gGetTextAttribute(10), 0u);
    load(MakeGameStringFile(kThreeTexts));
    EXPECT_EQ(text(10), "ten");
    g_GameText.mRelease();
    EXPECT_EQ(gGetText(10), nullptr);
    EXPECT_EQ(gGetTextAttribute(20), 0u);
}

TEST_F(GameTextTest, AnIdFindsItsTextAndAnAbsentIdTheFirst) {
    load(MakeGameStringFile(kThreeTexts));
    const struct {
        uint32_t id;
        const char* text;
        uint32_t attribute;
    } cases[] = {{10, "ten", 100},   {20, "twenty", 200}, {30, "thirty", 300},
                 {25, "ten", 100},   {40, "ten", 100},    {0, "ten", 100},
                 {0xFFFFFFFF, "ten", 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.id), c.text) << c.id;
        EXPECT_EQ(gGetTextAttribute(c.id), c.attribute) << c.id;
    }
}

TEST_F(GameTextTest, IdsFrom0x80000000SortAfterTheSmallerOnes) {
    load(MakeGameStringFile({{7, 0, "seven"}, {0x7FFFFFFF, 0, "below"}, {0x80000000, 0, "high"},
                             {0xFFFFFFF0, 0, "top"}}));
    EXPECT_EQ(text(0x80000000), "high");
    EXPECT_EQ(text(0xFFFFFFF0), "top");
    EXPECT_EQ(text(0x7FFFFFFF), "below");
    EXPECT_EQ(text(0x80000001), "seven");
}

// A file that cannot hold the entries it announces, or entries whose texts
// leave the file: never a read past the end, never a text of an earlier file.
TEST_F(GameTextTest, DamagedFilesGiveTheEmptyTextAndNeverAnEarlierFilesText) {
    const std::vector<uint8_t> good = MakeGameStringFile(kThreeTexts);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool logged;
        std::vector<std::pair<uint32_t, std::string>> texts;
    };
    std::vector<Case> cases;
    cases.push_back({"shorter than its head", {3, 0}, true, {{10, ""}, {20, ""}}});
    // Keeps the 4-byte head, two 12-byte entries and half of the third: 34 bytes under a head that
    // still announces three entries.
    cases.push_back({"entries cut", std::vector<uint8_t>(good.begin(), good.begin() + 4 + 12 * 2 + 6), true,
                     {{10, ""}, {30, ""}}});
    cases.push_back({"no entries", MakeGameStringFile({}), false, {{10, ""}, {0, ""}}});
    {
        std::vector<uint8_t> bytes = good;
        PutU32(&bytes, fixtures::GameTextOffsetField(1), uint32_t(bytes.size()));
        cases.push_back({"text offset at the end", bytes, false, {{20, ""}, {30, "thirty"}}});
    }
    {
        std::vector<uint8_t> bytes = good;
        PutU32(&bytes, fixtures::GameTextOffsetField(0), uint32_t(-5));
        // Id 25 is absent and falls back to the first entry, whose offset is the broken one, so it
        // reads empty as well.
        cases.push_back({"text offset before the file", bytes, false, {{10, ""}, {25, ""}, {20, "twenty"}}});
    }
    {
        std::vector<uint8_t> bytes = good;
        bytes.pop_back();  // the last text's terminator
        cases.push_back({"last text unterminated", bytes, false, {{30, ""}, {20, "twenty"}}});
    }
    for (const Case& c : cases) {
        // A sound file goes in first, so that any text left over from it would show up after the
        // damaged load.
        load(good);
        ASSERT_EQ(text(20), "twenty");
        testing::internal::CaptureStderr();
        load(c.bytes);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("game text:") != std::string::npos, c.logged) << c.name << ": " << log;
        for (const auto& [id, expected] : c.texts) EXPECT_EQ(text(id), expected) << c.name << " id " << id;
        // A logged file leaves no entry list at all, so even the fallback to the first entry has
        // nothing to give.
        if (c.logged) {
            EXPECT_EQ(gGetTextAttribute(10), 0u) << c.name;
        }
    }
}

TEST_F(GameTextTest, AReloadSearchesOnlyTheNewFile) {
    load(MakeGameStringFile(kThreeTexts));
    load(MakeGameStringFile({{1, 11, "one"}, {2, 22, "two"}}));
    EXPECT_EQ(text(20), "one");
    EXPECT_EQ(text(2), "two");
    EXPECT_EQ(gGetTextAttribute(30), 11u);
}

}  // namespace
