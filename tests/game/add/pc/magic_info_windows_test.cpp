// The rules the magic information windows show (strength words, effect and
// attack-kind lines, the range diagram) and the map completion window's
// count and progress flags.

#include "game/add/pc/magic_info_windows.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"

namespace {

TEST(MagicInfoRules, TheStrengthIndexIsTheKind1SumByFiveCappedAtSeven) {
    const struct {
        int32_t magicId;
        uint8_t kinds[5];
        int8_t values[5];
        int32_t counter;
        int32_t sum, index;
    } cases[] = {
        {100, {1, 1, 0, 0, 0}, {30, 7, 0, 0, 0}, 0, 37, 7},
        {100, {1, 1, 0, 0, 0}, {30, 10, 0, 0, 0}, 0, 40, 7},
        {100, {1, 0, 0, 0, 0}, {14, 0, 0, 0, 0}, 0, 14, 2},
        {100, {1, 79, 0, 0, 0}, {50, 0, 0, 0, 0}, 10, 70, 7},
        {100, {1, 79, 0, 0, 0}, {20, 0, 0, 0, 0}, 10, 28, 5},
        {100, {1, 79, 0, 0, 0}, {20, 0, 0, 0, 0}, 0, 20, 4},
        // The fifth kind 79 steps once more: 20 -> 28 -> 39.
        {100, {1, 79, 0, 0, 79}, {20, 0, 0, 0, 0}, 10, 39, 7},
        {803, {1, 0, 0, 0, 0}, {30, 0, 0, 0, 0}, 0, 30, 3},
        {804, {1, 0, 0, 0, 0}, {30, 0, 0, 0, 0}, 0, 30, 4},
        {805, {1, 0, 0, 0, 0}, {30, 0, 0, 0, 0}, 0, 30, 5},
        {803, {1, 0, 0, 0, 0}, {5, 0, 0, 0, 0}, 0, 5, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gMagicStrengthSum(c.kinds, c.values, c.counter), c.sum) << c.magicId << " " << int(c.values[0]);
        EXPECT_EQ(gMagicStrengthIndex(c.magicId, c.kinds, c.values, c.counter), c.index)
            << c.magicId << " " << int(c.values[0]);
    }
}

TEST(MagicInfoRules, TheEffectLineChoosesItsTextByTypeIdAndLevel) {
    char out[256];
    const uint8_t none[5] = {1, 0, 0, 0, 0};
    const int8_t values[5] = {20, 3, 0, 0, 0};
    const struct {
        int32_t id, level, type;
        int64_t power;
        uint8_t kind0;
        int32_t text;
    } cases[] = {
        {100, 0, 2, 50, 1, 60285},   {100, 1, 2, 50, 1, 60286},   {100, 1, 2, 900, 1, 60287},
        {100, 1, 4, 999, 1, 60286},  {100, 1, 4, 1000, 1, 60287}, {10905, 1, 2, 0, 1, 60284},
        {13042, 1, 3, 0, 1, 80910},  {13062, 1, 2, 0, 1, 60379},  {13212, 1, 2, 0, 1, 80909},
        {100, 1, 5, 0, 11, 60152},   {100, 1, 5, 0, 121, 80915},  {100, 1, 5, 0, 99, 60284},
        {10941, 1, 5, 0, 11, 80926}, {100, 1, 6, 0, 82, 80940},   {100, 1, 6, 0, 25, 60379},
        {100, 1, 6, 0, 99, 60284},   {100, 1, 7, 0, 1, 0},
    };
    for (const auto& c : cases) {
        uint8_t kinds[5];
        std::memcpy(kinds, none, sizeof kinds);
        kinds[0] = c.kind0;
        EXPECT_EQ(gBuildMagicEffectLine(out, sizeof out, c.id, c.level, c.type, c.power, kinds, values, 0), c.text)
            << c.id << " type " << c.type << " level " << c.level;
    }
}

TEST(MagicInfoRules, TheAttackKindLine) {
    stcCharaRecord record;
    record.mClear();
    record.attackType = 4;
    EXPECT_EQ(gMagicAttackKindText(2, 0, 3, nullptr), 60279) << "a help format chooses first";
    EXPECT_EQ(gMagicAttackKindText(2, 0, 8, nullptr), 0) << "a format above 7 is an empty line";
    EXPECT_EQ(gMagicAttackKindText(2, 5, 0, nullptr), 60280);
    EXPECT_EQ(gMagicAttackKindText(2, 0, 0, &record), 60278) << "the weapon kind of the character";
    EXPECT_EQ(gMagicAttackKindText(2, 0, 0, nullptr), 60276);
    EXPECT_EQ(gMagicAttackKindText(3, 0, 0, nullptr), 60283);
    EXPECT_EQ(gMagicAttackKindText(4, 0, 0, nullptr), 60281);
    EXPECT_EQ(gMagicAttackKindText(6, 0, 0, nullptr), 60276);
}

TEST(MagicInfoRules, TheRangeDiagramMarksTheCellsInReach) {
    uint8_t cells[17][11];
    EXPECT_EQ(gMarkMagicRangeCells(3, 0, cells), 24);
    EXPECT_EQ(cells[11][5], 0) << "the user's own cell";
    EXPECT_EQ(cells[10][4], 1);
    EXPECT_EQ(gMarkMagicRangeCells(3, 1, cells), 12);
    EXPECT_EQ(cells[10][4], 0) << "off the straight lines";
    EXPECT_EQ(cells[8][5], 1);
    EXPECT_EQ(gMarkMagicRangeCells(0, 0, cells), 0);
    // Cells beyond the grid are left out: range 20 fills all but the user.
    EXPECT_EQ(gMarkMagicRangeCells(20, 0, cells), 17 * 11 - 1);
}

class MapCompletion : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        for (stcMapRecord& r : g_GameWork.mapRecords) r = stcMapRecord{};
        for (int32_t f = 2251; f <= 2255; ++f) gClearGameFlag(f);
        for (int32_t f = 1504; f <= 1507; ++f) gClearGameFlag(f);
        for (int32_t id = 5301; id < 5320; ++id) gClearGameFlag(id);
        for (int32_t id : {5200, 5500, 5600}) gClearGameFlag(id);
    }
    // Record i counts as map 5301 + i, visited; cleared when asked.
    static void Map(int32_t i, bool cleared, int32_t id = 0) {
        stcMapRecord& r = g_GameWork.mapRecords[i];
        r.active = 1;
        r.mapId = static_cast<uint16_t>(id != 0 ? id : 5301 + i);
        r.value48 = cleared ? 1 : 0;
        gSetGameFlag(r.mapId);
    }
};

TEST_F(MapCompletion, TenMapsTwoClearedSetTheFirstFlagOnce) {
    for (int32_t i = 0; i < 10; ++i) Map(i, i < 2);
    const stcMapCompletion c = gCountMapCompletion();
    EXPECT_EQ(c.total, 10);
    EXPECT_EQ(c.visited, 10);
    EXPECT_EQ(c.cleared, 2);
    EXPECT_EQ(c.rate, 20);
    gDrawMapCompletionWindow(0, 0, 0);
    EXPECT_EQ(gCheckGameFlag(2251), 0) << "nothing with the show flag clear";
    gDrawMapCompletionWindow(0, 0, 1);
    EXPECT_NE(gCheckGameFlag(2251), 0);
    gSetGameFlag(1504);
    gDrawMapCompletionWindow(0, 0, 1);
    EXPECT_EQ(gCheckGameFlag(2252), 0) << "40 % is needed for the second";
}

TEST_F(MapCompletion, OnlyCountedMapsOfTheFirst400RecordsCount) {
    Map(0, true);
    Map(1, true, 5200);   // outside 5301-5599
    Map(2, true, 5600);
    g_GameWork.mapRecords[3].mapId = 5400;  // not open
    g_GameWork.mapRecords[3].value48 = 1;
    Map(400, true, 5500);  // stored, never searched
    const stcMapCompletion c = gCountMapCompletion();
    EXPECT_EQ(c.total, 2);
    EXPECT_EQ(c.cleared, 1);
    EXPECT_EQ(c.rate, 50);
}

TEST_F(MapCompletion, NoCountedMapShowsRateZeroAndSetsNothing) {
    const stcMapCompletion c = gCountMapCompletion();
    EXPECT_EQ(c.total, 0);
    EXPECT_EQ(c.rate, 0);
    gDrawMapCompletionWindow(0, 0, 1);
    for (int32_t f = 2251; f <= 2255; ++f) EXPECT_EQ(gCheckGameFlag(f), 0) << f;
}

TEST_F(MapCompletion, TheFlagsFollowOneAnotherAtMostOneACall) {
    for (int32_t i = 0; i < 5; ++i) Map(i, true);
    for (int32_t f = 1504; f <= 1507; ++f) gSetGameFlag(f);
    for (int32_t step = 0; step < 5; ++step) {
        gDrawMapCompletionWindow(0, 0, 1);
        for (int32_t f = 2251; f <= 2255; ++f) EXPECT_EQ(gCheckGameFlag(f) != 0, f <= 2251 + step) << step << " " << f;
    }
}

}  // namespace
