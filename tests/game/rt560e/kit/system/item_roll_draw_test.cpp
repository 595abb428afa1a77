#include "game/rt560e/kit/system/item_roll_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/rules/gamefuncs/item_roll_table.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/kit/system/ui_draw_fixture.h"

namespace {

// The quarter and fixed amount texts are formats from the data files: a
// conversion beyond the one value, or one of another kind, prints as it
// stands.
class RolledEntryDraw : public ui_test::UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        mTexts = fixtures::MakeGameStringFile(
            {{10011, 0, "None"}, {60159, 0, "x%d%%%d"}, {60317, 0, "%d G %s%n"}});
        gLoadGameText(mTexts.data(), mTexts.size());
    }
    void TearDown() override {
        g_GameText.mRelease();
        UiDrawTest::TearDown();
    }
    std::vector<uint8_t> mTexts;
};

TEST_F(RolledEntryDraw, AmountTextsFillOnlyTheValue) {
    struct Case {
        int32_t kind;
        int32_t value;
        const char* shown;
    };
    for (const Case& c : {Case{kRolledQuarterMoney, 250, "250 G %s%n"}, Case{kRolledFixedAmount, 10, "x10%%d"},
                          Case{10, 0, "None"}, Case{kRolledMoney, 1234, "1234"}}) {
        stcRolledItem entry{};
        entry.kind = c.kind;
        entry.value = c.value;
        font.glyphs.clear();
        gDrawRolledEntry(&entry, 10, 20, 20, 0);
        const std::vector<uint32_t> drawn = glyphCodes();
        EXPECT_EQ(drawn, glyphCodesOf({c.shown})) << c.shown;
    }
}

// An item entry goes to the interface's item name drawing with its place
// and the highlight as the style; the hook only records the call.
struct NameCall {
    const stcItemWork* item;
    int32_t x, y;
    uint32_t depth;
    int32_t style, noMark;
};
std::vector<NameCall> g_NameCalls;
int32_t RecordName(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth, int32_t style, int32_t noMark) {
    g_NameCalls.push_back({item, x, y, depth, style, noMark});
    return 0;
}

TEST_F(RolledEntryDraw, AnItemEntryIsTheInterfacesItemName) {
    gSetRolledItemNameHook(RecordName);
    g_NameCalls.clear();
    stcRolledItem entry{};
    entry.kind = kRolledItem;
    gDrawRolledEntry(&entry, 10, 20, 20, 1);
    ASSERT_EQ(g_NameCalls.size(), 1u);
    EXPECT_EQ(g_NameCalls[0].item, &entry.item);
    EXPECT_EQ(g_NameCalls[0].x, 10);
    EXPECT_EQ(g_NameCalls[0].y, 20);
    EXPECT_EQ(g_NameCalls[0].depth, 20u);
    EXPECT_EQ(g_NameCalls[0].style, 1);
    EXPECT_EQ(g_NameCalls[0].noMark, 0);
    EXPECT_TRUE(take().empty()) << "nothing drawn here";
    entry.kind = 4;  // no such kind: nothing
    gDrawRolledEntry(&entry, 10, 20, 20, 1);
    EXPECT_EQ(g_NameCalls.size(), 1u);
    EXPECT_TRUE(take().empty());
    gSetRolledItemNameHook(nullptr);
}

}  // namespace
