// The contested battle's side panel under an X server of its own: each
// unit's HP bar in its column, read back at chosen pixels against a frame
// with no unit.

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/screens/battle/battle_notices.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace side_panel_gpu_test {

using tisk_test::Rgb;

class SidePanelGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        started = true;
    }
    void TearDown() override {
        if (!started) return;
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        stopPresentation();
        GraphicsTest::TearDown();
    }
    // Unit i of the side with full HP, shown and standing on its own.
    clsCharacter* Fighter(int32_t i, int32_t side, stcCharaRecord* record) {
        record->mClear();
        record->classId = 1010;
        record->stat[0] = record->hp = 100;
        clsCharacter& unit = g_BattleUnits[i];
        unit.mActive = 1;
        unit.mSide = static_cast<uint8_t>(side);
        unit.mClassId = 1010;
        unit.mRecord = record;
        unit.mVisible = 1;
        unit.mCarriedBy = -1;
        unit.mGaugeHp = 100;
        return &unit;
    }
    bool started = false;
};

int Distance(const Rgb& x, const Rgb& y) { return std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b); }

// Side 2's bar fills from (43, 139) and side 1's from (827, 139), each 90
// pixels long and 8 high at full HP; a hidden or carried unit shows none.
TEST_F(SidePanelGpu, EachSideShowsItsUnitsHpBarInItsColumn) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const std::vector<gra_test::Texel> empty = frame([] { gDrawSidePanel(1); });
    const struct {
        const char* what;
        void (*change)(clsCharacter& unit);
        bool shown;
    } cases[] = {
        {"a unit in view", [](clsCharacter&) {}, true},
        {"a hidden unit", [](clsCharacter& unit) { unit.mVisible = 0; }, false},
        {"a carried unit", [](clsCharacter& unit) { unit.mCarriedBy = 3; }, false},
    };
    stcCharaRecord left, right;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*Fighter(0, 2, &left));
        c.change(*Fighter(1, 1, &right));
        const std::vector<gra_test::Texel> drawn = frame([] { gDrawSidePanel(1); });
        for (const auto& [x, y] : {std::pair{60, 145}, std::pair{120, 145}, std::pair{844, 145}, std::pair{904, 145}}) {
            EXPECT_EQ(Distance(at(drawn, x, y), at(empty, x, y)) > 20, c.shown) << x << "," << y;
        }
        // Past the fill's end (43 + 90) nothing of the bar's fill shows.
        EXPECT_LE(Distance(at(drawn, 150, 145), at(empty, 150, 145)), 6);
    }
}

// The bar's fill takes the gradient of the unit's gauge colour index: the
// player's side blue, the enemies red, the third side gold; an index beyond
// the table's six rows takes the first.
TEST_F(SidePanelGpu, TheHpBarTakesTheGradientOfItsGaugeColour) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const struct {
        int16_t index;
        bool (*hue)(const Rgb& c);
        const char* what;
    } cases[] = {
        {0, [](const Rgb& c) { return c.b > c.r + 40 && c.b > c.g + 20; }, "blue"},
        {1, [](const Rgb& c) { return c.r > c.g + 40 && c.r > c.b + 40; }, "red"},
        {2, [](const Rgb& c) { return c.r > c.b + 40 && c.g > c.b + 40; }, "gold"},
        {9, [](const Rgb& c) { return c.b > c.r + 40 && c.b > c.g + 20; }, "blue, the first row"},
    };
    stcCharaRecord record;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clsCharacter* unit = Fighter(0, 2, &record);
        unit->mGaugeColour = c.index;
        const std::vector<gra_test::Texel> drawn = frame([] { gDrawSidePanel(1); });
        const Rgb fill = at(drawn, 90, 145);
        EXPECT_TRUE(c.hue(fill)) << fill.r << "," << fill.g << "," << fill.b;
    }
}

// An enemy outside a pirate battle shows its AI type plate right of its
// class icon (from x 138 on its row) for the listed types only.
TEST_F(SidePanelGpu, AListedAiTypeShowsItsPlate) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const std::vector<gra_test::Texel> empty = frame([] { gDrawSidePanel(1); });
    stcCharaRecord record;
    for (const auto& [type, shown] : {std::pair{1, true}, std::pair{99, true}, std::pair{4, false}}) {
        SCOPED_TRACE(type);
        clsCharacter* unit = Fighter(0, 2, &record);
        unit->mAiType = static_cast<int16_t>(type);
        unit->mVisible = 0;  // no HP bar under the plate
        const std::vector<gra_test::Texel> drawn = frame([] { gDrawSidePanel(1); });
        EXPECT_EQ(Distance(at(drawn, 162, 134), at(empty, 162, 134)) > 20, shown);
    }
}

}  // namespace side_panel_gpu_test
