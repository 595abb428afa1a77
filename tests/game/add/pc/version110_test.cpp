// The version-110 data as the game uses it: a new game's lists through the
// installed new-game hooks, the bonus entries consumed by the battle's end
// (with the skip the item floor's exit sets), the rewards they raise, the
// event counter's rule and cap, the list guards against a loaded image's
// counts, and the bonus windows stacked below the battle menu.

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/add/task/savetask/bonus_windows.h"
#include "game/rt560e/flows/battle/bonus_gauge.h"
#include "game/rt560e/flows/game/new_game.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/savedata/version110.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/records/game/game_work_guard.h"
#include "tests/game/rt560e/kit/system/ui_draw_fixture.h"

namespace version110_test {

void Scramble() {
    auto* bytes = reinterpret_cast<uint8_t*>(gV110Work());
    for (size_t i = 0; i < sizeof(stcVersion110Work); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
}

// Uses of the two entries on a new game's bonus list.
void BonusUses(int32_t entry1, int32_t entry2) {
    gResetV110BonusList();
    gV110AddCount(gV110BonusList(), 0, entry1);
    gV110AddCount(gV110BonusList(), 1, entry2);
}

// The game work comes back as it was: a new game leaves no trace for the
// tests after.
class Version110 : public ::testing::Test {
protected:
    void SetUp() override { gInstallGameHooks(); }
    void TearDown() override {
        gRemoveGameHooks();
        gSetBonusConsumeSkip(0);
    }
    gameworktest::GameWorkGuard saved;
};

TEST_F(Version110, ANewGameAndAMigrationSetTheListsTheirDefaults) {
    // An older game work brought up to version 110 keeps its once marker.
    Scramble();
    gV110Work()->onceMarker = 1;
    gResetVersion110Data();
    EXPECT_EQ(gV110Work()->onceMarker, 1);
    EXPECT_EQ(gV110Work()->eventCount, 0);

    Scramble();
    gNewGame();
    const stcVersion110Work& w = *gV110Work();
    EXPECT_EQ(w.mode, 0);
    EXPECT_EQ(w.flags, 0u);
    EXPECT_EQ(w.eventCount, 0);
    EXPECT_EQ(w.pointCount, 0);
    EXPECT_EQ(gCheckGameFlag(kV110ResetFlag), 1);
    const struct {
        const char* name;
        const stcV110CountList* list;
        std::vector<int32_t> keys;
        bool allEnabled;
    } lists[] = {
        {"count list", &w.countList, {1, 2, 3}, false},
        {"bonus list", &w.bonusList, {1, 2}, true},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(l.list->count, static_cast<int32_t>(l.keys.size()));
        for (int32_t i = 0; i < kV110ListCapacity; ++i) {
            const stcV110CountRecord& r = l.list->records[i];
            EXPECT_EQ(r.key, i < static_cast<int32_t>(l.keys.size()) ? l.keys[i] : 0) << i;
            EXPECT_EQ(r.count, 0) << i;
            if (l.allEnabled) {
                EXPECT_NE(r.flags & 1u, 0u) << i;
            }
        }
    }
    EXPECT_EQ(w.flagList.count, 0);
    EXPECT_EQ(w.flagListValue, 0);
    EXPECT_EQ(w.flagListValue2, 0);
    for (const stcV110FlagRecord& r : w.flagList.records) EXPECT_EQ(r.key | static_cast<int32_t>(r.flags), 0);
    for (uint8_t b : w.bonusListReserved) ASSERT_EQ(b, 0);
    EXPECT_FALSE(gIsBonus1Active());
    EXPECT_FALSE(gIsBonus2Active());
}

// Each battle's end takes one use of each active entry; the skip the item
// floor's exit sets only clears itself.
TEST_F(Version110, EveryBattleEndConsumesOneUseUnlessTheSkipIsSet) {
    const uint8_t postBattle = g_PostBattleFlag;
    BonusUses(2, 1);
    const struct {
        bool skip;
        int32_t entry1, entry2;
        bool active1, active2;
    } ends[] = {
        {true, 2, 1, true, true},
        {false, 1, 0, true, false},
        {false, 0, 0, false, false},
        {false, 0, 0, false, false},
    };
    int n = 0;
    for (const auto& e : ends) {
        SCOPED_TRACE(n++);
        if (e.skip) gSetBonusConsumeSkip(1);
        gBattleEnd();
        EXPECT_EQ(gV110BonusList()->records[0].count, e.entry1);
        EXPECT_EQ(gV110BonusList()->records[1].count, e.entry2);
        EXPECT_EQ(gIsBonus1Active(), e.active1);
        EXPECT_EQ(gIsBonus2Active(), e.active2);
    }
    g_PostBattleFlag = postBattle;
}

TEST_F(Version110, AnActiveEntryRaisesItsRewardBy500Percent) {
    const struct {
        const char* name;
        int32_t entry1, entry2;
        uint32_t clearFlags1;
        int64_t reward, raised1, raised2;
    } cases[] = {
        {"both active", 1, 1, 0, 7, 42, 42},
        {"entry 1 only", 3, 0, 0, 7, 42, 7},
        {"no use left", 0, 0, 0, 7, 7, 7},
        {"entry 1 switched off", 1, 0, 1, 7, 7, 7},
        {"nothing to raise", 1, 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BonusUses(c.entry1, c.entry2);
        gV110ClearFlags(gV110BonusList(), 0, c.clearFlags1);
        EXPECT_EQ(gRaiseByBonus1(c.reward), c.raised1);
        EXPECT_EQ(gRaiseByBonus2(c.reward), c.raised2);
    }
}

TEST_F(Version110, TheEventCounterCountsItsModeWhileOnUpToItsCap) {
    using Count = void (*)();
    const struct {
        const char* name;
        int32_t mode;
        uint32_t flags;
        Count count;
        int32_t before, after;
    } cases[] = {
        {"defeat counted in mode 1", 1, 1, gCountV110Event1, 5, 6},
        {"subdue counted in mode 3", 3, 1, gCountV110Event3, 0, 1},
        {"subdue not counted in mode 1", 1, 1, gCountV110Event3, 5, 5},
        {"counting off", 1, 0, gCountV110Event1, 5, 5},
        {"other flag bits do not count", 5, 2, gCountV110Event5, 5, 5},
        {"at the cap", 1, 1, gCountV110Event1, kV110EventCap, kV110EventCap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gV110Work()->mode = c.mode;
        gV110Work()->flags = c.flags;
        gV110Work()->eventCount = c.before;
        c.count();
        EXPECT_EQ(gGetV110EventCount(), c.after);
    }
    gV110Work()->pointCount = kV110PointCap - 1;
    gAddV110PointCount(5);
    EXPECT_EQ(gGetV110PointCount(), kV110PointCap);
    gSubV110PointCount(kV110PointCap + 1);
    EXPECT_EQ(gGetV110PointCount(), 0);
}

// A loaded image's count may say anything: an append writes inside the 20
// records or is refused, and indexes outside them change nothing.
TEST_F(Version110, ListsKeepTheirRecordsWhateverTheLoadedCountSays) {
    const struct {
        int32_t count;
        bool appended;
        int32_t at, countAfter;
    } cases[] = {
        {0, true, 0, 1}, {19, true, 19, 20}, {20, false, -1, 20}, {-5, true, 0, 1}, {0x7fffffff, false, -1, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::memset(static_cast<void*>(gV110Work()), 0, sizeof(stcVersion110Work));
        gV110Work()->bonusListReserved[0] = 0x5A;  // the bytes after the records
        gV110BonusList()->count = c.count;
        gV110FlagList()->count = c.count;
        EXPECT_EQ(gV110Append(gV110BonusList(), 9), c.appended);
        EXPECT_EQ(gV110Append(gV110FlagList(), 9), c.appended);
        EXPECT_EQ(gV110Find(gV110BonusList(), 9), c.at);
        EXPECT_EQ(gV110Find(gV110FlagList(), 9), c.at);
        EXPECT_EQ(gV110BonusList()->count, c.appended ? c.countAfter : c.count);
        EXPECT_EQ(gV110Work()->bonusListReserved[0], 0x5A);
    }
    gV110AddCount(gV110CountList(), 20, 5);
    gV110SetFlags(gV110FlagList(), -1, 1);
    EXPECT_FALSE(gV110HasCount(gV110CountList(), 20, 0));
    EXPECT_FALSE(gV110TestFlagsByKey(gV110FlagList(), 12345, 1));
    EXPECT_EQ(gV110Work()->flagListValue, 0);
    EXPECT_EQ(gV110Work()->flagListValue2, 0);
    gV110AddCount(gV110CountList(), 0, 5000);
    EXPECT_EQ(gV110CountList()->records[0].count, kV110RecordCountCap);
}

// The windows below the battle menu, read back by their titles' glyphs.
class BonusWindows : public ui_test::UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        language = gGetLanguageInfo()->mTextLanguage;
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        texts = fixtures::MakeGameStringFile({
            {80397, 0, "%d%%"},
            {80400, 0, "%d%%"},
            {80469, 0, "%d"},
            {501010, 0, "A"},
            {501011, 0, "B"},
            {501012, 0, "Uses"},
        });
        gLoadGameText(texts.data(), texts.size());
        gResetV110BonusList();
    }
    void TearDown() override {
        gLoadGameText(nullptr, 0);
        gSetLanguageInfo(gGetLanguageInfo(), language);
        std::memset(static_cast<void*>(gV110Work()), 0, sizeof(stcVersion110Work));
        UiDrawTest::TearDown();
    }
    // The glyph a one-character text draws at (0, 0): its code and where
    // the font puts it.
    ui_test::Glyph glyphOf(const char* text) {
        font.glyphs.clear();
        const int32_t colour[4] = {128, 128, 128, 128};
        gDrawText(0, 0, 20, colour, text, 7, 0);
        take();
        const ui_test::Glyph g = font.glyphs.at(0);
        font.glyphs.clear();
        return g;
    }
    // The text y of each title drawn ('A' entry 1, 'B' entry 2), in order.
    std::vector<std::pair<char, int32_t>> titles() {
        const ui_test::Glyph a = glyphOf("A"), b = glyphOf("B");
        gDrawBonusWindows(700, 200, 35);
        take();
        std::vector<std::pair<char, int32_t>> seen;
        for (const ui_test::Glyph& g : font.glyphs) {
            if (g.code == a.code) seen.emplace_back('A', g.y - a.y);
            if (g.code == b.code) seen.emplace_back('B', g.y - b.y);
        }
        font.glyphs.clear();
        return seen;
    }
    std::vector<uint8_t> texts;
    uint32_t language = 0;
};

TEST_F(BonusWindows, ActiveEntriesStack104ApartAndAnInactiveOneTakesNoRoom) {
    using Titles = std::vector<std::pair<char, int32_t>>;
    const struct {
        const char* name;
        int32_t entry1, entry2;
        Titles titles;
    } cases[] = {
        {"both", 1, 2, {{'A', 206}, {'B', 310}}},
        {"entry 2 alone", 0, 2, {{'B', 206}}},
        {"entry 1 alone", 3, 0, {{'A', 206}}},
        {"neither", 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BonusUses(c.entry1, c.entry2);
        EXPECT_EQ(gDrawBonus1Window(700, 200, 35), c.entry1 > 0 ? kBonusWindowHeight : 0);
        EXPECT_EQ(gDrawBonus2Window(700, 200, 35), c.entry2 > 0 ? kBonusWindowHeight : 0);
        take();
        font.glyphs.clear();
        EXPECT_EQ(titles(), c.titles);
    }
}

// The window's width follows the text language; the uses left end 10 short
// of its right edge.
TEST_F(BonusWindows, WidthByLanguageAndTheUsesRightAligned) {
    const struct {
        uint32_t language;
        int32_t width;
    } cases[] = {{0, 236}, {2, 212}, {1, 260}, {3, 260}};
    BonusUses(7, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        gSetLanguageInfo(gGetLanguageInfo(), c.language);
        const ui_test::Glyph a = glyphOf("A"), seven = glyphOf("7");
        gDrawBonusWindows(700, 200, 35);
        take();
        // The title is the window's first text, the uses left its last.
        ASSERT_GE(font.glyphs.size(), 2u);
        const int32_t titleX = font.glyphs.front().x - a.x;
        const int32_t usesRight = font.glyphs.back().x - seven.x + gGetTextWidth("7", 1.0f);
        EXPECT_EQ(font.glyphs.front().code, a.code);
        EXPECT_EQ(font.glyphs.back().code, seven.code);
        font.glyphs.clear();
        EXPECT_EQ(titleX, 700 - c.width + c.width / 2 - gGetTextWidth("A", 1.0f) / 2) << "the title centred";
        EXPECT_EQ(usesRight, 690);
    }
}

}  // namespace version110_test
