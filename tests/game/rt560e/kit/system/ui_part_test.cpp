// Interface parts, number fonts, the text core and its inline symbols, over
// the packet manager without a device.
#include "game/rt560e/kit/system/ui_part.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/add/settings/configmanager.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/kit/system/ui_draw_fixture.h"

namespace {

using ui_test::Quad;
using ui_test::UiDrawTest;

// Texel size is twice the drawn size, so a check on tw or th cannot pass by reading the pixel size
// instead: Row(10102, 30, 20, 16, 32) is 30 x 20 pixels on screen cut from 60 x 40 texels at (16,
// 32).
stcTextureInfo Row(int32_t id, int32_t w, int32_t h, int32_t u = 0, int32_t v = 0) {
    return {id, u, v, w * 2, h * 2, w, h};
}

// Digits 0-9 of a number font at base, each `width` wide, minus and plus
// glyphs, and the group separator (base + 18).
std::vector<stcTextureInfo> NumberFont(int32_t base, int32_t width) {
    std::vector<stcTextureInfo> rows;
    // Each glyph's u is 8 times its place after the base, which is how the tests tell glyphs apart
    // in the queue: digit 2 has u 16, the minus at base + 10 has 80 and the plus at base + 11 has
    // 88. The separator's 200 lies outside that range.
    for (int32_t i = 0; i < 12; ++i) rows.push_back(Row(base + i, width, 16, i * 8, 0));
    rows.push_back(Row(base + 18, 4, 3, 200, 0));
    return rows;
}

// The language is global state that changes text widths and substitutions, so it goes back to 0 on
// both sides of each test. A test may then switch language and leave it switched.
class UiPart : public UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        gSetLanguageInfo(gGetLanguageInfo(), 0);
    }
    void TearDown() override {
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        UiDrawTest::TearDown();
    }
};

TEST_F(UiPart, LookupFindsEveryRowByBinarySearchAndNothingForZeroOrAbsentIds) {
    std::vector<stcTextureInfo> parts;
    // The ids run 3, 10, 17 and so on up to 2999, leaving six absent ids between neighbours for
    // the failed lookups.
    for (int32_t id = 3; id < 3000; id += 7) parts.push_back(Row(id, id % 50, 1));
    setParts(parts);
    for (const stcTextureInfo& row : rows) {
        const stcTextureInfo* found = gFindTextureInfo(row.mId);
        ASSERT_NE(found, nullptr) << row.mId;
        EXPECT_EQ(found->mId, row.mId);
    }
    // These misses cover each way a search can end: 1 before the first row, 4 between 3 and 10,
    // 3000 and 3004 past the last row 2999, and zero and a negative id.
    for (int32_t id : {0, 1, 4, 3000, 3004, -7}) EXPECT_EQ(gFindTextureInfo(id), nullptr) << id;
    // The row count stays at 5 while the table is null, so the lookup has to heed the pointer and
    // not the count alone. Id 3 was found a moment ago, which shows that the old table is really
    // gone.
    gBindTextureInfoTable(nullptr, 5);
    EXPECT_EQ(gFindTextureInfo(3), nullptr);
}

TEST_F(UiPart, PartSizesComeFromTheRowUnlessGiven) {
    setParts({Row(10102, 30, 20, 16, 32)});
    struct Case {
        int32_t width, height, part;
        std::vector<int32_t> drawn;  // w, h; empty: nothing drawn
    };
    // A size of -1 takes that side from the row, each side on its own: -1 by 24 gives the row's 30
    // by the caller's 24. Part 0 and the absent 10103 have no row and must queue nothing, not even
    // an empty quad.
    const Case cases[] = {
        {-1, 24, 10102, {30, 24}},
        {-1, -1, 10102, {30, 20}},
        {50, 5, 10102, {50, 5}},
        {-1, -1, 0, {}},
        {-1, -1, 10103, {}},
    };
    for (const Case& c : cases) {
        gDrawUiPart(5, 100, 200, 20, c.width, c.height, c.part, kUiColorWhite, 7, 1);
        const std::vector<Quad> quads = take();
        if (c.drawn.empty()) {
            EXPECT_TRUE(quads.empty()) << c.part;
            continue;
        }
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].texture, texture(5));
        EXPECT_EQ(quads[0].x, 100);
        EXPECT_EQ(quads[0].y, 200);
        EXPECT_EQ(quads[0].w, c.drawn[0]);
        EXPECT_EQ(quads[0].h, c.drawn[1]);
        // The texel rectangle is always the row's.
        EXPECT_EQ(quads[0].u, 16);
        EXPECT_EQ(quads[0].v, 32);
        EXPECT_EQ(quads[0].tw, 60);
        EXPECT_EQ(quads[0].th, 40);
        // The queue holds the layer multiplied by 4096, so layer 7 reads back as 28672, and the
        // depth as a fraction of 65535.
        EXPECT_EQ(quads[0].layer, 7 * 4096);
        EXPECT_FLOAT_EQ(quads[0].depth, 20.0f / 65535.0f);
    }
    // A texture the registry does not have draws nothing.
    removeTexture(5);
    gDrawUiPart(5, 100, 200, 20, -1, -1, 10102, kUiColorWhite, 7, 1);
    EXPECT_TRUE(take().empty());
}

TEST_F(UiPart, ScaledPartsTakePercentagesOfTheRowSize) {
    setParts({Row(10040, 31, 17)});
    // Percentages are applied in whole pixels and round down: half of 31 x 17 is 15 x 8, and 10
    // percent of 17 is 1.
    const int32_t cases[][4] = {{100, 100, 31, 17}, {50, 50, 15, 8}, {200, 10, 62, 1}};
    for (const auto& c : cases) {
        gDrawUiPartScaled(1, 0, 0, 0, c[0], c[1], 10040, kUiColorWhite, 7, 1);
        const std::vector<Quad> quads = take();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].w, c[2]) << c[0];
        EXPECT_EQ(quads[0].h, c[3]) << c[1];
    }
}

TEST_F(UiPart, NumberGlyphsStandRightAlignedAStepApart) {
    setParts(NumberFont(10027, 20));
    // Glyphs are queued from the ones digit leftwards with the sign last, so index 0 is the
    // rightmost. The first stands at 500 - 2 - 15 = 483 and each later one 15 further left. At 20
    // pixels wide, neighbours overlap by 5.
    gDrawNumberFont(10027, 500, 10, 20, kUiColorWhite, -120, 7);
    const std::vector<Quad> quads = take();
    ASSERT_EQ(quads.size(), 4u);
    // 0, 2, 1 and the minus sign, step 15.
    const int32_t xs[] = {483, 468, 453, 438};
    const int32_t us[] = {0, 16, 8, 80};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quads[i].x, xs[i]) << i;
        EXPECT_EQ(quads[i].u, us[i]) << i;
        EXPECT_EQ(quads[i].w, 20);
    }
    // Base 0 and an absent base draw nothing; a missing digit keeps its step.
    gDrawNumberFont(0, 500, 10, 20, kUiColorWhite, 5, 7);
    gDrawNumberFont(20000, 500, 10, 20, kUiColorWhite, 5, 7);
    EXPECT_TRUE(take().empty());
    std::vector<stcTextureInfo> gap = NumberFont(10027, 20);
    // Removing the third row takes away digit 2. Of 123 the 3 stays at 483 and the 1 at 453, with
    // the place at 468 left empty instead of the 1 moving up.
    gap.erase(gap.begin() + 2);
    setParts(gap);
    gDrawNumberFont(10027, 500, 10, 20, kUiColorWhite, 123, 7);
    const std::vector<Quad> gapped = take();
    ASSERT_EQ(gapped.size(), 2u);
    EXPECT_EQ(gapped[0].x, 483);
    EXPECT_EQ(gapped[1].x, 453);
}

TEST_F(UiPart, GroupSeparatorsFollowEveryThirdDigitWithAnotherDigitAfterIt) {
    setParts(NumberFont(10027, 20));
    struct Case {
        int64_t value;
        std::vector<int32_t> separatorXs;
    };
    // A separator needs a fourth digit, and the minus is not one: -123 has none, while -1234 has
    // one at 505 - 60 = 445. In 1234567 the second follows three steps of 15 later, at 400.
    const Case cases[] = {
        {1234567, {500 + 5 - 4 * 15, 500 + 5 - 7 * 15}},
        {123, {}},
        {-123, {}},
        {-1234, {500 + 5 - 4 * 15}},
        {0, {}},
    };
    for (const Case& c : cases) {
        gDrawNumberFontGrouped(10027, 500, 10, 20, kUiColorWhite, c.value, 7);
        std::vector<int32_t> separators;
        for (const Quad& q : take()) {
            // Only the separator row has u 200, so this picks separators out from among the
            // digits. They are drawn 15 wide, the digit step, although their row is 4 wide, and
            // one layer above the digits' 7.
            if (q.u == 200) {
                separators.push_back(q.x);
                EXPECT_EQ(q.w, 15);
                EXPECT_EQ(q.h, 3);
                EXPECT_EQ(q.layer, 8 * 4096);
            }
        }
        EXPECT_EQ(separators, c.separatorXs) << c.value;
    }
}

TEST_F(UiPart, SignedNumbersShowPlusForPositivesOnly) {
    setParts(NumberFont(10027, 20));
    struct Case {
        int64_t value;
        std::vector<int32_t> us;
    };
    // The sign comes after the digits in the queue: 5 gives u 40 and then 88 for the plus, or 80
    // for the minus, and zero carries no sign. The smallest 64-bit value is the edge case, as its
    // magnitude does not fit in int64_t. Its empty list is not compared; the branch below checks
    // it by count and by last glyph.
    const Case cases[] = {{0, {0}}, {5, {40, 88}}, {-5, {40, 80}}, {INT64_MIN, {}}};
    for (const Case& c : cases) {
        gDrawNumberFontSigned(10027, 500, 10, 20, kUiColorWhite, c.value, 7);
        std::vector<int32_t> us;
        for (const Quad& q : take()) us.push_back(q.u);
        if (c.value == INT64_MIN) {
            // 19 digits and the minus, no overflow.
            EXPECT_EQ(us.size(), 20u);
            EXPECT_EQ(us.back(), 80);
            continue;
        }
        EXPECT_EQ(us, c.us) << c.value;
    }
}

TEST_F(UiPart, ScaledBattleNumbersStepByThePercent) {
    std::vector<stcTextureInfo> parts = NumberFont(10280, 40);
    setParts(parts);
    // At 50 percent the 40 x 16 glyphs become 20 x 8 and stand 20 apart. The 2 comes first at 300
    // - 2 - 20 = 278, then the 4 at 258.
    gDrawBattleNumberFontScaled(300, 0, 0, kUiColorWhite, 42, 50, 7);
    const std::vector<Quad> quads = take();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].texture, texture(15));
    EXPECT_EQ(quads[0].x, 300 - 2 - 20);
    EXPECT_EQ(quads[1].x, 300 - 2 - 40);
    EXPECT_EQ(quads[0].w, 20);
    EXPECT_EQ(quads[0].h, 8);
}

TEST_F(UiPart, IconPartsOfIndexesReuseTheIdsBelowFrom112On) {
    std::vector<stcTextureInfo> parts;
    for (int32_t id = 10100; id < 10260; ++id) parts.push_back(Row(id, 24, 24, id - 10100, 0));
    setParts(parts);
    // The id is 10114 plus the index up to 111, which gives 10225. From 112 the sum drops by 6, so
    // 112 gives 10220, the id index 106 also has, and at 128 it drops by 12, giving 10230. The
    // pairs 111/112 and 127/128 pin both edges.
    const int32_t cases[][2] = {{0, 10114}, {111, 10225}, {112, 10220}, {127, 10235}, {128, 10230}};
    for (const auto& c : cases) {
        gDrawIconPart(0, 0, 0, c[0], 24, 24, kUiColorWhite, 7);
        const std::vector<Quad> quads = take();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].u, c[1] - 10100) << c[0];
        EXPECT_EQ(quads[0].texture, texture(7));
    }
}

TEST_F(UiPart, ClassIconsRoundToTensExceptForUniqueClasses) {
    // char.dat rows: class id, icon id (u16 at 416); the first row of a class
    // gives its icon.
    std::vector<fixtures::RowBytes> rows;
    // Class 1234 appears twice, with the second row's 999 as a decoy: a lookup that took the last
    // match would answer 990 and not 450.
    for (const auto& [classId, icon] : {std::pair<uint16_t, uint16_t>{1234, 457}, {5401, 31}, {1234, 999}}) {
        rows.push_back(fixtures::ClassRow(classId));
        rows.back().u16(416, icon);
    }
    std::vector<uint8_t> member = fixtures::MakePlainMember(rows);
    ASSERT_TRUE(gBindDataBase(&g_CharacterDat, member.data(), member.size(), "char.dat"));
    // Only the low 16 bits of the argument name the class: 0x10000 + 1234 answers like 1234, and
    // 0x10000 like 0. Icon 457 rounds down to 450, while class 5401 keeps its 31 unrounded. A
    // class without a row, such as 1911, gives -1.
    const int32_t cases[][2] = {{0, -1}, {0x10000, -1}, {1234, 450}, {0x10000 + 1234, 450}, {5401, 31}, {1911, -1}};
    for (const auto& c : cases) EXPECT_EQ(gClassIconId(c[0]), c[1]) << c[0];
    // The class table is global, so it is emptied here while the bytes it was bound to still
    // exist.
    g_CharacterDat.mClear();
}

// --- the text core

class TextCore : public UiPart {
protected:
    // Sets the language and leaves it set, so a measurement made directly after this call still
    // runs in that language.
    int32_t width(const char* text, uint32_t language) {
        gSetLanguageInfo(gGetLanguageInfo(), language);
        return gMeasureText(text, 1.0f);
    }
    // Returns the codes as the font receives them, after substitution and in drawing order. The
    // half-width switch is raised for this one draw and lowered again, or it would change the
    // widths and codes of later calls in the same test.
    std::vector<uint32_t> drawnCodes(const char* text, uint32_t language, uint8_t halfWidth = 0) {
        gSetLanguageInfo(gGetLanguageInfo(), language);
        font.glyphs.clear();
        font.mHalfWidth = halfWidth;
        gDrawTextCore(0, 0, 20, nullptr, text, 1.0f, 1.0f, 7, 1);
        font.mHalfWidth = 0;
        std::vector<uint32_t> codes;
        for (const auto& glyph : font.glyphs) codes.push_back(glyph.code);
        return codes;
    }
};

TEST_F(TextCore, WidthsOfTextByLanguage) {
    struct Case {
        const char* text;
        uint32_t language;
        int32_t width;
    };
    // Korean gives 4 x 24 + 12 = 108, its letters wide and its space the 12-pixel one. The final
    // "b" of the skipped sequences is a literal of its own because a \x escape swallows each hex
    // digit after it, and b is a hex digit.
    const Case cases[] = {
        // Two two-letter words: the letters plus one space of 6 or 12.
        {"ab cd", 0, 46},
        {"ab cd", 1, 52},
        {"ab cd", 2, 46},
        {"ab cd", 3, 108},  // Korean letters are full-width
        // "l" moves one pixel right and advances one more.
        {"l", 0, 11},
        // A two-byte character and a three-byte one.
        {"\xC3\xA9", 0, 13},
        {"\xE3\x81\x82", 0, 24},
        // U+00A0 is a narrow space: 12 in Japanese, 6 elsewhere.
        {"\xC2\xA0", 1, 12},
        {"\xC2\xA0", 0, 6},
        // 5- and 6-byte sequences are skipped without advancing.
        {"a\xF8\x88\x80\x80\x80" "b", 0, 20},
        {"a\xFC\x84\x80\x80\x80\x80" "b", 0, 20},
        // A sequence cut short by the terminator ends the text there.
        {"ab\xE3\x81", 0, 20},
        {"ab\xF0\x9F", 0, 20},
        {"\xC3", 0, 0},
        // Digits in Japanese become full-width (24 each).
        {"12", 1, 48},
        {"12", 0, 20},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(width(c.text, c.language), c.width) << c.text << " in " << c.language;
    }
    EXPECT_EQ(gMeasureText(nullptr, 1.0f), 0);
}

TEST_F(TextCore, TheEndBoundStopsTheWalkInsideASequence) {
    gSetLanguageInfo(gGetLanguageInfo(), 0);
    // The walk never reads past `end`, even with no terminator there.
    const char bytes[] = {'a', 'b', '\xE3', '\x81', '\x82', 'c'};
    // With a start of 0 the returned x is the width. A bound after "ab" gives 20; one byte short
    // of the full sequence still gives 20, since a partial character neither draws nor advances.
    // The complete sequence adds 24 for 44, and the "c" 10 more for 54.
    EXPECT_EQ(gDrawTextCoreBounded(0, 0, 0, nullptr, bytes, bytes + 2, 1.0f, 1.0f, 0, 0), 20);
    EXPECT_EQ(gDrawTextCoreBounded(0, 0, 0, nullptr, bytes, bytes + 4, 1.0f, 1.0f, 0, 0), 20);
    EXPECT_EQ(gDrawTextCoreBounded(0, 0, 0, nullptr, bytes, bytes + 5, 1.0f, 1.0f, 0, 0), 44);
    EXPECT_EQ(gDrawTextCoreBounded(0, 0, 0, nullptr, bytes, bytes + 6, 1.0f, 1.0f, 0, 0), 54);
}

TEST_F(TextCore, SubstitutionsByLanguage) {
    const uint32_t A = gPackedCode('A'), one = gPackedCode('1');
    // Expected codes pass through gPackedCode because the font is handed characters in that packed
    // form, not as plain code points.
    const uint32_t fullA = gPackedCode(0xFF21), full1 = gPackedCode(0xFF11);
    struct Case {
        const char* text;
        uint32_t language;
        uint8_t halfWidth;
        std::vector<uint32_t> codes;
    };
    // Languages 3 and 4 widen letters and digits, language 1 digits only, and 0 and 2 neither. The
    // half-width switch suppresses the widening in 3 and 5. The last three rows work on single
    // characters: full-width full stop to ".", backslash to the full-width yen sign, and
    // half-width corner brackets to their full-width forms.
    const Case cases[] = {
        {"A1", 3, 0, {fullA, full1}},
        {"A1", 0, 0, {A, one}},
        {"A1", 2, 0, {A, one}},
        {"A1", 1, 0, {A, full1}},
        {"A1", 3, 1, {A, one}},
        {"A1", 4, 0, {fullA, full1}},
        {"A1", 5, 1, {A, one}},
        {"\xEF\xBC\x8E", 3, 0, {gPackedCode('.')}},
        {"\\", 0, 0, {gPackedCode(0xFFE5)}},
        {"\xEF\xBD\xA2\xEF\xBD\xA3", 0, 0, {gPackedCode(0x300C), gPackedCode(0x300D)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drawnCodes(c.text, c.language, c.halfWidth), c.codes) << c.text << " in " << c.language;
    }
}

TEST_F(TextCore, GlyphOffsetsMoveOnlyTheDrawing) {
    gSetLanguageInfo(gGetLanguageInfo(), 0);
    font.glyphs.clear();
    // Offsets and advances both scale. The "l" is drawn 1 x 2 right of its place and advances (10
    // + 1) x 2 = 22, so "p" starts at 122; "p" and "A" advance 20 each and the text ends at 162.
    // The cell of 24 becomes 48 wide by 72 high under the scales 2 and 3.
    const int32_t end = gDrawTextCore(100, 50, 20, nullptr, "lpA", 2.0f, 3.0f, 7, 1);
    ASSERT_EQ(font.glyphs.size(), 3u);
    EXPECT_EQ(font.glyphs[0].x, 102);  // "l" 1 x 2 to the right
    EXPECT_EQ(font.glyphs[0].y, 50);
    EXPECT_EQ(font.glyphs[1].x, 100 + 22);
    EXPECT_EQ(font.glyphs[1].y, 53);  // "p" 1 x 3 lower
    EXPECT_EQ(font.glyphs[2].y, 50);
    EXPECT_EQ(font.glyphs[0].w, 48);
    EXPECT_EQ(font.glyphs[0].h, 72);
    EXPECT_EQ(end, 100 + 22 + 20 + 20);
    // Measuring draws nothing.
    font.glyphs.clear();
    gMeasureText("lpA", 1.0f);
    EXPECT_TRUE(font.glyphs.empty());
    // The alternate advances.
    font.mAltAdvance = 1;
    // Two letters measure 22 through the alternate advances, against 20 through the normal ones.
    // The switch is lowered again afterwards because the font serves the whole test.
    EXPECT_EQ(gMeasureText("ab", 1.0f), 22);
    font.mAltAdvance = 0;
}

// Text drawing with button symbols needs two things in place: a configuration reachable through
// the global pointer, and rows for the symbol parts. A symbol whose row is left out here falls
// back to a font glyph, which some tests rely on.
class InlineSymbols : public TextCore {
protected:
    void SetUp() override {
        TextCore::SetUp();
        config.mSetDefaultKeys();
        // The global points into this fixture, so TearDown must null it before the object is
        // destroyed.
        g_ConfigManager = &config;
        std::vector<stcTextureInfo> parts;
        // Each part's u is its id modulo 200, so a test can name the part it expects: 10888 reads
        // back as 88. The two wide parts below share u 0 and are told apart by width, 48 against
        // 54.
        for (int32_t id = 10860; id < 11100; ++id) parts.push_back(Row(id, 24, 24, id % 200, 0));
        parts.push_back(Row(10094, 48, 24, 0, 100));
        parts.push_back(Row(10107, 54, 24, 0, 120));
        setParts(parts);
    }
    void TearDown() override {
        g_ConfigManager = nullptr;
        TextCore::TearDown();
    }
    // The symbols drawn for a text: {texture id, part u, width}.
    std::vector<std::vector<int32_t>> symbols(const char* text) {
        font.glyphs.clear();
        gDrawTextCore(0, 0, 20, nullptr, text, 1.0f, 1.0f, 7, 1);
        std::vector<std::vector<int32_t>> out;
        for (const Quad& q : take()) {
            int32_t id = -1;
            for (int32_t t = 0; t < 64; ++t) {
                if (q.texture == texture(t)) id = t;
            }
            out.push_back({id, q.u, q.w});
        }
        return out;
    }
    clsConfigManager config;
};

TEST_F(InlineSymbols, TheDecideSymbolShowsTheDevicesIcon) {
    const char* decide = "\xE2\x97\x8B";  // U+25CB
    const int32_t keyK = 37;
    config.mKey1[g_DecideButton] = keyK;
    int32_t kSlot = -1;
    // Searches for the slot whose icon index is the bound key, since the expected part is 10947
    // plus that slot. The assertion afterwards matters: with kSlot still -1 the cases would
    // quietly expect part 10946.
    for (int32_t slot = 0; slot < kKeyIconCount; ++slot) {
        if (config.mGetKeyIconIndex(slot) == static_cast<uint64_t>(keyK)) kSlot = slot;
    }
    ASSERT_GE(kSlot, 0);
    struct Case {
        int32_t device;
        int32_t padSlot;
        std::vector<std::vector<int32_t>> drawn;
    };
    // With device 4 the icon follows the bound key; with 1, 2 and 3 it follows the pad slot
    // assigned to the button. Slot 1 therefore gives part 10888 on device 1 but 10883 on device 2.
    const Case cases[] = {
        {4, 1, {{43, (10947 + kSlot) % 200, 24}}},
        {1, 1, {{43, 10888 % 200, 24}}},
        {2, 1, {{43, 10883 % 200, 24}}},
        // The wide PlayStation symbol comes from texture 4, 48 wide.
        {2, 5, {{4, 0, 48}}},
        {3, 12, {{43, 10941 % 200, 24}}},
    };
    for (const Case& c : cases) {
        config.mButtonGuide = c.device;
        config.mPadAssign[g_DecideButton] = c.padSlot;
        EXPECT_EQ(symbols(decide), c.drawn) << "device " << c.device;
        EXPECT_TRUE(font.glyphs.empty());
        // Measuring has to agree with drawing, or text after the symbol would be misplaced. The
        // advance here is exactly the drawn width, 24 or 48, with nothing added.
        EXPECT_EQ(gMeasureText(decide, 1.0f), c.drawn[0][2]);
    }
    // A stick slot shows nothing: the character falls back to the font.
    config.mButtonGuide = 1;
    // Slot 17 has no icon, and the result must be one ordinary glyph: neither a gap nor a symbol
    // and a glyph together.
    config.mPadAssign[g_DecideButton] = 17;
    EXPECT_TRUE(symbols(decide).empty());
    ASSERT_EQ(font.glyphs.size(), 1u);
    EXPECT_EQ(font.glyphs[0].code, gPackedCode(0x25CB));
}

TEST_F(InlineSymbols, OtherSymbolsAndTheSwitch) {
    config.mButtonGuide = 4;
    // A wide symbol advances its width plus 2.
    EXPECT_EQ(gMeasureText("\xCE\xB5", 1.0f), 56);
    // Absent parts fall back to the glyph.
    EXPECT_EQ(gMeasureText("\xCF\x89", 1.0f), 24);
    // With the symbols off, U+25CB is a glyph.
    font.mInlineSymbols = 0;
    // With symbols on, these two bytes are the narrow space of 6 in this language. Switched off,
    // they reach the font like any other character, and it answers 24.
    EXPECT_EQ(gMeasureText("\xC2\xA0", 1.0f), 24);
    font.mInlineSymbols = 1;
    // The half-width draw switches symbols off for the call only.
    const int32_t white[4] = {128, 128, 128, 128};
    font.glyphs.clear();
    // The same character that measured 56 as a symbol comes out here as a single glyph. Both
    // switches must then read as before the call, or later text would lose its symbols or stay
    // narrow.
    gDrawTextHalfWidth(0, 0, 20, white, "\xCE\xB5", 1.0f, 1.0f, 7);
    EXPECT_EQ(font.glyphs.size(), 1u);
    EXPECT_EQ(font.mInlineSymbols, 1);
    EXPECT_EQ(font.mHalfWidth, 0);
    take();
}

}  // namespace

namespace {

class Composites : public TextCore {
protected:
    void SetUp() override {
        TextCore::SetUp();
        // The plate needs an end piece 114 wide and a middle piece 10 wide. The digits are 12 wide
        // here, not 20 as in the number tests, so they stand 9 apart.
        std::vector<stcTextureInfo> parts = {Row(10309, 114, 90), Row(10310, 10, 90), Row(10039, 10, 16)};
        for (int32_t i = 0; i < 10; ++i) parts.push_back(Row(10027 + i, 12, 16, 12 * i));
        setParts(parts);
    }
    // The left and right ends of the quads of one texture.
    std::pair<int32_t, int32_t> span(const std::vector<Quad>& quads, const clsTovTexture* of) {
        int32_t left = 1 << 20, right = -(1 << 20);
        for (const Quad& q : quads) {
            if (q.texture != of) continue;
            left = std::min({left, q.x, q.x + q.w});
            right = std::max({right, q.x, q.x + q.w});
        }
        return {left, right};
    }
};

TEST_F(Composites, TheCaptionPlateIsSizedToItsText) {
    struct Case {
        std::string text;
        int32_t left, width;
    };
    // "abcd" is 40 pixels wide; 17 a and an i 174.
    const Case cases[] = {{"abcd", 100 - 17, 228}, {std::string(17, 'a') + "i", 100, 328}};
    for (const Case& c : cases) {
        font.glyphs.clear();
        gDrawCaptionPlate(100, 50, c.text.c_str(), 40, 20);
        const auto [left, right] = span(take(), texture(13));
        EXPECT_EQ(left, c.left) << c.text;
        EXPECT_EQ(right - left, c.width) << c.text;
        ASSERT_FALSE(font.glyphs.empty());
        EXPECT_EQ(font.glyphs[0].x, 177);
        EXPECT_EQ(font.glyphs[0].y, 117);
    }
}

TEST_F(Composites, TheHelpBarShrinksTextWiderThan846) {
    const int32_t white[4] = {128, 128, 128, 128};
    struct Case {
        std::string text;
        int32_t cell;
    };
    // The two texts sit on either side of the limit: 84 x 10 + 6 = 846 keeps the full cell of 24,
    // and 83 x 10 + 11 + 6 = 847 shrinks it. The result is 21, a clear step down; fitting 847 into
    // 846 would have needed hardly any change.
    const Case cases[] = {{std::string(84, 'a') + " ", 24}, {std::string(83, 'a') + "l ", 21}};
    for (const Case& c : cases) {
        font.glyphs.clear();
        gDrawHelpBar(c.text.c_str(), white, 400, 20, 0);
        take();
        ASSERT_FALSE(font.glyphs.empty());
        EXPECT_EQ(font.glyphs[0].w, c.cell) << c.text.size();
        EXPECT_EQ(font.glyphs[0].x, 60);
        EXPECT_EQ(font.glyphs[0].y, 408);
        EXPECT_EQ(font.glyphs[0].halfWidth, 0);
    }
}

TEST_F(Composites, FractionsPutTheSlashBeforeTheMaximum) {
    const int32_t white[4] = {128, 128, 128, 128};
    // The queue holds the maximum's digits first, then the slash, then the current value, each
    // number from its ones digit. Index 3 is therefore the slash, and index 4 the 5 of 45, at 254.
    gDrawFraction(300, 0, 20, white, 45, 120, 0, 7);
    std::vector<int32_t> xs;
    for (const Quad& q : take()) xs.push_back(q.x);
    // Three digits of 120 ending at 310, the slash at 300 - 10 x 3 - 5, and
    // 45 ending at 300 - 10 x 3 - 15 + 10 (its 5 one step of 9 and 2 left).
    ASSERT_EQ(xs.size(), 6u);
    EXPECT_EQ(xs[3], 265);
    EXPECT_EQ(xs[4], 300 - 30 - 15 + 10 - 2 - 9);
}

TEST_F(Composites, HalfWidthOnlyForFlagOne) {
    const int32_t white[4] = {128, 128, 128, 128};
    // Flag 2 is included to show that the test is for exactly 1, not for any nonzero value. The
    // switch must be down again after each draw, because the font object is shared by the calls.
    for (const int32_t flag : {0, 1, 2}) {
        font.glyphs.clear();
        gDrawText(0, 0, 20, white, "a", 7, flag);
        ASSERT_EQ(font.glyphs.size(), 1u);
        EXPECT_EQ(font.glyphs[0].halfWidth, flag == 1 ? 1 : 0) << flag;
        EXPECT_EQ(font.mHalfWidth, 0);
    }
    take();
    EXPECT_EQ(gCreateTexture(nullptr, 3, "x", 0, 0), nullptr);
}

// A font manager keeping its own switches: the text core reads those.
class OwnSwitchesFont : public ui_test::RecordingFont {
public:
    uint8_t& mHalfWidthFlag() override { return half; }
    uint8_t& mInlineSymbolsFlag() override { return symbols; }
    uint8_t half = 0;
    uint8_t symbols = 1;
};

TEST_F(Composites, TheFontManagersOwnSwitchesAreHonoured) {
    OwnSwitchesFont own;
    // The font is a local object installed globally, so the fixture's font has to be put back
    // before this function returns. Only EXPECT checks stand in between; an ASSERT that failed
    // would leave early and skip that step.
    gSetTextFont(&own);
    gSetLanguageInfo(gGetLanguageInfo(), 1);
    // A space in Japanese is 12, 6 with the half-width font.
    EXPECT_EQ(gMeasureText(" ", 1.0f), 12);
    own.half = 1;
    EXPECT_EQ(gMeasureText(" ", 1.0f), 6);
    own.half = 0;
    const int32_t white[4] = {128, 128, 128, 128};
    // This call changes both switches while it draws and must restore them through the same
    // accessors: half back to 0 and symbols back to 1.
    gDrawTextHalfWidth(0, 0, 20, white, "a", 1.0f, 1.0f, 7);
    EXPECT_EQ(own.half, 0);
    EXPECT_EQ(own.symbols, 1);
    take();
    gSetTextFont(&font);
}

}  // namespace
