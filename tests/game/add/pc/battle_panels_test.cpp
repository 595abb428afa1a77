// The battle gauge and the damage forecast read back as the quads they
// queue.
#include "game/add/pc/battle_panels.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/kit/system/ui_draw_fixture.h"

namespace {

// Saves the gauge's global value and level around each test and drops the unit records a test has
// put in place, since those point at storage of the test's own.
class BattlePanels : public ui_test::UiDrawTest {
protected:
    void SetUp() override {
        UiDrawTest::SetUp();
        std::vector<stcTextureInfo> parts;
        // All fifteen parts share one cell, because these tests tell quads apart by place, size
        // and colour, not by picture.
        for (int32_t id = 10721; id <= 10735; ++id) parts.push_back({id, 0, 0, 8, 8, 8, 8});
        setParts(parts);
        savedValue = g_GameWork.bonusGaugeFraction;
        savedLevel = g_GameWork.bonusGaugeLevel;
    }
    void TearDown() override {
        g_GameWork.bonusGaugeFraction = savedValue;
        g_GameWork.bonusGaugeLevel = savedLevel;
        for (clsCharacter& unit : g_BattleUnits) unit.mRecord = nullptr;
        UiDrawTest::TearDown();
    }
    uint16_t savedValue = 0, savedLevel = 0;
};

// The product is cut, not rounded: 99 x 1.197 = 118.5 gives 118 and 50 x 1.197 = 59.85 gives 59.
TEST_F(BattlePanels, TheGaugeBarIsTheValueTimes1197Thousandths) {
    const struct {
        uint16_t value, level;
        int32_t bar;
        uint32_t colour;  // as the vertices hold it: alpha, blue, green, red
    } cases[] = {
        {99, 9, 118, 0x6e7f7f7f},
        {50, 0, 59, 0x6e780000},
        {0, 4, 0, 0x6e1a6618},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        g_GameWork.bonusGaugeFraction = c.value;
        g_GameWork.bonusGaugeLevel = c.level;
        gDrawBattleGaugePanel(100, 200, 35);
        const std::vector<ui_test::Quad> quads = take();
        std::vector<const ui_test::Quad*> bars;
        // The bar and its cap share y 240 (200 + 40) and height 16. Quads of no width are left
        // out, so a value of 0 leaves the cap alone. The pointers refer into quads, which must
        // stay unchanged while they are used.
        for (const ui_test::Quad& q : quads)
            if (q.y == 240 && q.h == 16 && q.w > 0) bars.push_back(&q);
        ASSERT_FALSE(bars.empty());
        // The cap is queued after the bar, so it is the last match whether or not there is a bar.
        const ui_test::Quad& cap = *bars.back();
        EXPECT_EQ(cap.x, 100 + 77 + c.bar);  // the end cap follows the bar
        EXPECT_EQ(cap.w, 10);
        EXPECT_EQ(cap.top, c.colour);  // the level's colour, alpha 110
        if (c.bar > 0) {
            ASSERT_EQ(bars.size(), 2u);
            EXPECT_EQ(bars.front()->x, 177);
            EXPECT_EQ(bars.front()->w, c.bar);
        }
    }
}

TEST_F(BattlePanels, ForecastBars) {
    // The full width is 336 pixels. 100 of 200 HP gives 168, and a hit of 50 gives 84. Healing of
    // 20 is measured by its size, 33.6 cut to 33, and a hit of 1000 is held at 336. A hidden
    // target gets two full bars whatever its numbers are. A maximum of zero or less gives empty
    // bars, but the colour still follows the estimate against the HP: 10 against 0 is lethal, 1
    // against 5 is not.
    const struct {
        const char* name;
        int64_t hp, maxHp, estimate;
        bool known;
        int32_t hpWidth, damageWidth;
        int32_t colour[4];
    } cases[] = {
        {"a survivable hit", 100, 200, 50, true, 168, 84, {128, 128, 64, 128}},
        {"healing", 100, 200, -20, true, 168, 33, {64, 128, 64, 128}},
        {"a lethal hit beyond the maximum", 100, 200, 1000, true, 168, 336, {128, 32, 32, 128}},
        {"a hidden target", 100, 200, 1000, false, 336, 336, {64, 64, 64, 128}},
        {"no maximum HP", 0, 0, 10, true, 0, 0, {128, 32, 32, 128}},
        {"a negative maximum HP", 5, -3, 1, true, 0, 0, {128, 128, 64, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const stcForecastBars bars = gMeasureForecastBars(c.hp, c.maxHp, c.estimate, c.known);
        EXPECT_EQ(bars.hpWidth, c.hpWidth);
        EXPECT_EQ(bars.damageWidth, c.damageWidth);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(bars.damageColour[i], c.colour[i]);
    }
}

TEST_F(BattlePanels, ATargetIsKnownWithinATwentiethMoreOfTheActorsStatsOrByItsClass) {
    stcCharaRecord actor, target;
    actor.mClear();
    target.mClear();
    // Only stats 2 to 7 are filled, and the limit itself still counts as known: a target sum of
    // 720 passes and 721 does not.
    for (int32_t i = 2; i <= 7; ++i) actor.stat[i] = 100;  // 600 x 1.2 = 720
    // The map kind is a global that TearDown does not restore, so the test puts it back itself.
    const uint8_t savedKind = g_GameWork.g_MapType;
    // With the reveal byte set only the stats decide.
    target.reserve[kRecordRevealReserveByte] = 1;
    // The target's other stats are zero, so this one is its whole sum.
    target.stat[4] = 720;
    EXPECT_TRUE(gIsForecastTargetKnown(&actor, &target));
    target.stat[4] = 721;
    EXPECT_FALSE(gIsForecastTargetKnown(&actor, &target));
    // With it clear, a class outside the unlock range (index 0) is known,
    // except on map kinds 6 and 7.
    target.reserve[kRecordRevealReserveByte] = 0;
    // The target's sum is still 721, so the stats cannot make it known and the result rests on the
    // class and map kind alone. Kinds 5 and 6 test the border.
    const struct {
        uint8_t mapKind;
        bool known;
    } cases[] = {{0, true}, {5, true}, {6, false}, {7, false}};
    for (const auto& c : cases) {
        g_GameWork.g_MapType = c.mapKind;
        EXPECT_EQ(gIsForecastTargetKnown(&actor, &target), c.known) << int(c.mapKind);
    }
    g_GameWork.g_MapType = savedKind;
}

TEST_F(BattlePanels, NineTargetsListSevenRows) {
    // Unit 0 acts and units 1 to 9 are the targets, hence ten records. They are static because the
    // global units point at them until TearDown.
    static stcCharaRecord records[10];
    for (int32_t i = 0; i < 10; ++i) {
        records[i].mClear();
        records[i].hp = 50;
        records[i].stat[0] = 100;
        g_BattleUnits[i].mRecord = &records[i];
    }
    const int32_t targets[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // take() empties the queue, so that the next call returns only what the forecast draws.
    take();
    gDrawDamageForecast(10, 20, nullptr, &g_BattleUnits[0], targets, 9, 0, 0);
    const std::vector<ui_test::Quad> quads = take();
    // The HP bar of each row is one gradient quad 6 high at x + 10.
    std::vector<int32_t> rows;
    // 50 of 100 HP fills half of 336, so a width of 168 picks out the HP bars.
    for (const ui_test::Quad& q : quads)
        if (q.x == 20 && q.h == 6 && q.w == 168) rows.push_back(q.y);
    ASSERT_EQ(rows.size(), 7u);
    // The first bar is at y 77 and the seventh at 245, six steps of 28 lower; the last two targets
    // get no row.
    EXPECT_EQ(rows.front(), 20 + 42 + 15);
    EXPECT_EQ(rows.back(), 20 + 42 + 28 * 6 + 15);
}

TEST_F(BattlePanels, TheBonusPanelShowsTheFirstBonusThatApplies) {
    // Passive values: 335 none, 349 only in its own case, 357 a stand-still
    // bonus of 30.
    struct Case {
        const char* name;
        std::vector<uint16_t> passives;
        uint8_t combo, link;
        int16_t counter;
        bool offTurnStart;
        int32_t moved;
        // The title tells which bonus was chosen; 10144 is the entry for none.
        int32_t title;
        int64_t number, value;
        bool hasValue;
    };
    const Case cases[] = {
        {"a combo of 2 shows 3", {}, 2, 0, 0, false, 1, 10130, 3, 0, true},
        {"a moved unit off its start cell loses combo and link", {}, 2, 3, 0, true, 1, 10144, 0, 0, false},
        {"without the moved flag the combo stays", {}, 2, 0, 0, true, 0, 10130, 3, 0, true},
        {"the counter with the stand-still bonus and no passive 349 shows 0", {357}, 0, 0, 2, false, 1, 10132, 0,
         30, true},
        {"the counter on the start cell with passive 349: 2 x 5 over 5", {349}, 0, 0, 2, false, 1, 10132, 2, 10,
         true},
        {"the link byte 3: 20 each", {}, 0, 3, 0, false, 1, 10137, 3, 60, true},
        {"nothing: the entry of no bonus", {}, 0, 0, 0, false, 1, 10144, 0, 0, false},
    };
    // The tables hold rows for 349 (value 5) and 357 (value 30) only, so these two numbers feed
    // the expected values: 2 x 5 = 10 for the counter and 30 for standing still.
    std::vector<fixtures::RowBytes> rows = {fixtures::SkillRow(349, 5), fixtures::SkillRow(357, 30)};
    // The bound table refers to this local buffer, so g_SkillDat is cleared at the end, before the
    // buffer goes.
    std::vector<uint8_t> skills = fixtures::MakePlainMember(rows);
    ASSERT_TRUE(gBindDataBase(&g_SkillDat, skills.data(), skills.size(), "mskill.dat"));
    static stcCharaRecord record;
    clsCharacter& unit = g_BattleUnits[3];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record.mClear();
        for (uint16_t id : c.passives) {
            // Appends at the next free slot and keeps the slot count and the passive count equal.
            const uint16_t n = record.equippedPassiveSlots;
            record.equippedPassive[n] = id;
            record.equippedPassiveSlots = record.equippedPassiveCount = static_cast<uint16_t>(n + 1);
        }
        unit.mRecord = &record;
        unit.mCellX = 10;
        unit.mCellZ = 10;
        unit.mPos[0] = unit.mPos[2] = 126.0f;
        unit.mPos[1] = 0.0f;
        // The home position equals the unit's own unless the case wants it away from its start;
        // then it is 24 units off on both axes.
        unit.mHomePos[0] = unit.mHomePos[2] = c.offTurnStart ? 150.0f : 126.0f;
        unit.mOriginX = unit.mOriginZ = -1000.0f;
        // Only the case whose single passive is 349 gets move state 1; the others, the one with
        // 357 included, run with 0.
        unit.mMoveState = c.passives.size() == 1 && c.passives[0] == 349 ? 1 : 0;
        unit.mComboCount = c.combo;
        unit.mLinked = c.link;
        unit.mLinkCount = c.counter;
        unit.mBonusLevel = 0;
        // The unit holds several counters at once, and the order of choice decides. In the second
        // case combo 2 and link 3 are both set, yet neither may be chosen.
        const stcUnitBonusEntry e = gChooseUnitBonusEntry(&unit, c.moved);
        EXPECT_EQ(e.title, c.title);
        EXPECT_EQ(e.number, c.number);
        EXPECT_EQ(e.hasValue, c.hasValue);
        // A zero in the table means that the value is not compared, as in the combo cases, where
        // only the title, number and hasValue are checked.
        if (c.value != 0) {
            EXPECT_EQ(e.value, c.value);
        }
    }
    unit.mRecord = nullptr;
    g_SkillDat.mClear();
}

// The corner counter shows the value's size in the battle number font
// (parts 10290-10299), never in the small font (10027-10036), beside its
// mark, part 10304.
TEST_F(BattlePanels, TheCornerCounterShowsTheSizeInTheBattleNumberFont) {
    std::vector<stcTextureInfo> parts;
    // Each part's u is its id less 10000, so a quad's u names the part it was drawn from: 27 is
    // part 10027 and 297 is part 10297.
    for (int32_t id = 10027; id <= 10037; ++id) parts.push_back({id, id - 10000, 0, 8, 8, 8, 8});
    for (int32_t id = 10290; id <= 10300; ++id) parts.push_back({id, id - 10000, 0, 8, 8, 8, 8});
    parts.push_back({10304, 304, 0, 8, 8, 8, 8});
    setParts(parts);
    // Both signs must give the same picture, because only the size is shown.
    for (int32_t value : {-7, 7}) {
        SCOPED_TRACE(value);
        take();
        gDrawCornerCounter(100, value);
        const std::vector<ui_test::Quad> quads = take();
        int32_t battleDigits = 0, smallDigits = 0, marks = 0;
        for (const ui_test::Quad& q : quads) {
            // Digit 7 of the battle font is 10290 + 7, so u 297.
            if (q.u == 297) {
                ++battleDigits;
                EXPECT_EQ(q.y, 102);
                EXPECT_GT(q.x, 812) << "the battle routine ends the number at x + 24";
                EXPECT_LT(q.x, 826);
            }
            if (q.u >= 27 && q.u <= 37) ++smallDigits;
            if (q.u == 300) ADD_FAILURE() << "the size is drawn without a sign";
            if (q.u == 304) {
                ++marks;
                EXPECT_EQ(q.x, 834);
                EXPECT_EQ(q.y, 109);
            }
        }
        EXPECT_EQ(battleDigits, 1);
        EXPECT_EQ(smallDigits, 0);
        EXPECT_EQ(marks, 1);
    }
}

TEST_F(BattlePanels, TheInfoPanelShowsTheBonusOnlyInModeOneWithoutFlag3400) {
    static stcCharaRecord records[2];
    for (stcCharaRecord& r : records) {
        r.mClear();
        r.hp = 50;
        r.stat[0] = 100;
    }
    g_BattleUnits[0].mRecord = &records[0];
    g_BattleUnits[1].mRecord = &records[1];
    const int32_t targets[1] = {1};
    const struct {
        const char* name;
        uint8_t mode;
        bool flag3400;
        bool forecast;
    } cases[] = {
        {"mode 0: the forecast", 0, false, true},
        {"mode 1: the bonus window", 1, false, false},
        {"mode 1 under flag 3400: the forecast", 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are global, so each case starts from a cleared set and then sets 3400 only if
        // it asks for it.
        gClearGameFlags();
        if (c.flag3400) gSetGameFlag(3400);
        g_BonusPanelMode = c.mode;
        take();
        gDrawActionInfoPanel(10, 20, nullptr, &g_BattleUnits[0], targets, 1, 0, 0, 1);
        const std::vector<ui_test::Quad> quads = take();
        // The forecast row's HP bar: a quad 6 high at x + 10, 168 wide.
        bool bar = false;
        // The target has 50 of 100 HP, so its bar is 168 wide. The bar stands for the whole
        // forecast: without it, the bonus window took its place.
        for (const ui_test::Quad& q : quads) bar = bar || (q.x == 20 && q.h == 6 && q.w == 168);
        EXPECT_EQ(bar, c.forecast);
        EXPECT_EQ(g_BonusPanelMode, c.mode) << "no button pressed";
    }
    // Neither the flags nor the panel mode is reset by TearDown, so later tests depend on these
    // two lines.
    gClearGameFlags();
    g_BonusPanelMode = 0;
}

}  // namespace
