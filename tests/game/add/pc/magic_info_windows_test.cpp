// The rules the magic information windows show (strength words, effect and
// attack-kind lines, the range diagram) and the map completion window's
// count and progress flags.

#include "game/add/pc/magic_info_windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/add/pc/chara_status_window.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_status_layouts.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_unlocks.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/add/pc/popup_text_probe.h"

namespace {

// Values of kind 1 are added up, then each kind 79 raises the sum according to the counter. With a
// counter of 10 the step is 1.4 times, fraction dropped: 50 becomes 70, and 20 becomes 28. With a
// counter of 0 the sum stays at 20. The index is the sum divided by 5, so 14 gives 2, 28 gives 5,
// and 40 would give 8 but is held at 7.
TEST(MagicInfoRules, TheStrengthIndexIsTheKind1SumByFiveCappedAtSeven) {
    // Magics 803, 804 and 805 leave the plain rule: a sum of 30 would give 6, but they give 3, 4
    // and 5. A sum of 5 gives 803 index 0 instead of 1, so the result does not go below zero.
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
        // The value is an int8_t, which a stream would print as a character, hence the cast.
        EXPECT_EQ(gMagicStrengthSum(c.kinds, c.values, c.counter), c.sum) << c.magicId << " " << int(c.values[0]);
        EXPECT_EQ(gMagicStrengthIndex(c.magicId, c.kinds, c.values, c.counter), c.index)
            << c.magicId << " " << int(c.values[0]);
    }
}

// The builder returns the id of the text it chose, so the cases can check the choice without
// comparing strings.
TEST(MagicInfoRules, TheEffectLineChoosesItsTextByTypeIdAndLevel) {
    char out[256];
    const uint8_t none[5] = {1, 0, 0, 0, 0};
    const int8_t values[5] = {20, 3, 0, 0, 0};
    // Types 2 and 4 choose by level and then by power: for type 4, 999 still gives 60286 and 1000
    // gives 60287. Types 5 and 6 choose by the first kind, with 60284 for an unlisted kind such as
    // 99. Some magic ids override their type's choice: 10941 turns 60152 into 80926 for the same
    // kind 11. Type 7 has no line and returns 0.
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
        // The kinds are rebuilt for each case and only the first entry varies; the shared values
        // stay fixed.
        uint8_t kinds[5];
        std::memcpy(kinds, none, sizeof kinds);
        kinds[0] = c.kind0;
        EXPECT_EQ(gBuildMagicEffectLine(out, sizeof out, c.id, c.level, c.type, c.power, kinds, values, 0), c.text)
            << c.id << " type " << c.type << " level " << c.level;
    }
}

// For type 2 the sources are tried in order: the help format, the magic's own attack kind, then
// the character's weapon kind, and 60276 when there is no character. Types 3 and 4 have texts of
// their own.
TEST(MagicInfoRules, TheAttackKindLine) {
    stcCharaRecord record;
    record.mClear();
    record.attackType = 4;
    EXPECT_EQ(gMagicAttackKindText(2, 0, 3, nullptr), 60279) << "a help format chooses first";
    // A format that is set but out of range ends the search; it does not fall back to 60276.
    EXPECT_EQ(gMagicAttackKindText(2, 0, 8, nullptr), 0) << "a format above 7 is an empty line";
    EXPECT_EQ(gMagicAttackKindText(2, 5, 0, nullptr), 60280);
    EXPECT_EQ(gMagicAttackKindText(2, 0, 0, &record), 60278) << "the weapon kind of the character";
    EXPECT_EQ(gMagicAttackKindText(2, 0, 0, nullptr), 60276);
    EXPECT_EQ(gMagicAttackKindText(3, 0, 0, nullptr), 60283);
    EXPECT_EQ(gMagicAttackKindText(4, 0, 0, nullptr), 60281);
    EXPECT_EQ(gMagicAttackKindText(6, 0, 0, nullptr), 60276);
}

// The grid has 17 rows and 11 columns with the user at row 11, column 5. Shape 0 counts steps
// along rows and columns, so range 3 covers 4 + 8 + 12 = 24 cells. Shape 1 keeps only the four
// straight lines, 4 * 3 = 12.
TEST(MagicInfoRules, TheRangeDiagramMarksTheCellsInReach) {
    // The array is left uninitialised and reused, so each call must write the unmarked cells too.
    // Cell [10][4] shows this: it is 1 after the first call and must be 0 after the second.
    uint8_t cells[17][11];
    EXPECT_EQ(gMarkMagicRangeCells(3, 0, cells), 24);
    EXPECT_EQ(cells[11][5], 0) << "the user's own cell";
    EXPECT_EQ(cells[10][4], 1);
    EXPECT_EQ(gMarkMagicRangeCells(3, 1, cells), 12);
    EXPECT_EQ(cells[10][4], 0) << "off the straight lines";
    // Three rows above the user, the last cell in reach on that line.
    EXPECT_EQ(cells[8][5], 1);
    EXPECT_EQ(gMarkMagicRangeCells(0, 0, cells), 0);
    // Cells beyond the grid are left out: range 20 fills all but the user.
    EXPECT_EQ(gMarkMagicRangeCells(20, 0, cells), 17 * 11 - 1);
}

// Map records and game flags are globals, so they are cleared on both sides of each test;
// leftovers would change the counts.
class MapCompletion : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        for (stcMapRecord& r : g_GameWork.mapRecords) r = stcMapRecord{};
        for (int32_t f = 2251; f <= 2255; ++f) gClearGameFlag(f);
        for (int32_t f = 1504; f <= 1507; ++f) gClearGameFlag(f);
        // These are the visited flags: a map's flag number is its id. The range covers the default
        // ids for records 0 to 18, and the next line covers ids passed explicitly. A test using
        // another id has to extend this list.
        for (int32_t id = 5301; id < 5320; ++id) gClearGameFlag(id);
        for (int32_t id : {5200, 5500, 5600}) gClearGameFlag(id);
    }
    // Record i counts as map 5301 + i, visited; cleared when asked.
    static void Map(int32_t i, bool cleared, int32_t id = 0) {
        stcMapRecord& r = g_GameWork.mapRecords[i];
        // A record needs the active mark to be counted at all, while visited comes from the game
        // flag and cleared from value48.
        r.active = 1;
        r.mapId = static_cast<uint16_t>(id != 0 ? id : 5301 + i);
        r.value48 = cleared ? 1 : 0;
        gSetGameFlag(r.mapId);
    }
};

// Two of ten maps make 20 %, enough for flag 2251.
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
    // With 1504 set, only the rate still holds back the second flag.
    gSetGameFlag(1504);
    gDrawMapCompletionWindow(0, 0, 1);
    EXPECT_EQ(gCheckGameFlag(2252), 0) << "40 % is needed for the second";
}

// Only records 0 and 4 pass every condition, and only record 0 is cleared, which gives 1 of 2, or
// 50 %.
TEST_F(MapCompletion, OnlyCountedMapsOfTheFirst400RecordsCount) {
    Map(0, true);
    Map(1, true, 5200);   // outside 5301-5599
    Map(2, true, 5600);
    // The id is in range and the map is cleared, but active stays 0, so that alone keeps the
    // record out.
    g_GameWork.mapRecords[3].mapId = 5400;  // not open
    g_GameWork.mapRecords[3].value48 = 1;
    Map(4, false);         // visited, not cleared
    // Id 5500 would count, so the record's index is the only reason it is left out: the search
    // ends at record 399.
    Map(400, true, 5500);  // stored, never searched
    const stcMapCompletion c = gCountMapCompletion();
    EXPECT_EQ(c.total, 2);
    EXPECT_EQ(c.cleared, 1);
    EXPECT_EQ(c.rate, 50);
}

// With a total of 0 the rate must come out as 0 without a division.
TEST_F(MapCompletion, NoCountedMapShowsRateZeroAndSetsNothing) {
    const stcMapCompletion c = gCountMapCompletion();
    EXPECT_EQ(c.total, 0);
    EXPECT_EQ(c.rate, 0);
    gDrawMapCompletionWindow(0, 0, 1);
    for (int32_t f = 2251; f <= 2255; ++f) EXPECT_EQ(gCheckGameFlag(f), 0) << f;
}

// The rate is 100 % and flags 1504 to 1507 are all set, so only the limit of one flag per call
// spreads the five flags over five calls.
TEST_F(MapCompletion, TheFlagsFollowOneAnotherAtMostOneACall) {
    for (int32_t i = 0; i < 5; ++i) Map(i, true);
    for (int32_t f = 1504; f <= 1507; ++f) gSetGameFlag(f);
    for (int32_t step = 0; step < 5; ++step) {
        gDrawMapCompletionWindow(0, 0, 1);
        // Checking all five flags after each call catches a skipped flag as well as an early one:
        // after step 2, 2251 to 2253 are set and the last two are clear.
        for (int32_t f = 2251; f <= 2255; ++f) EXPECT_EQ(gCheckGameFlag(f) != 0, f <= 2251 + step) << step << " " << f;
    }
}

}  // namespace

namespace {

// The windows' lines as a player reads them, from fixture magic.dat,
// magicpower.dat, magicspendSP.dat, dungeon.dat and mitem.dat rows.
const char* InfoText(int32_t id) {
    // An id without a case gives an empty text, so a window asking for other rows adds no words to
    // the probed lines.
    switch (id) {
        case 60370: return "SP ";
        case 60286: return "%s at %d";
        case 60285: return "%s";
        case 60162: return "Fair";
        case 60282: return "Slash";
        case 60409: return "Foe";
        case 80487: return "Elements";
        case 10498: return " none";
        case 600013: return " Fire";
        case 60358: return "Reach %d";
        case 60264: return "Lv";
        default: return "";
    }
}

// The row vectors are members so that the bytes handed to gBindDataBase last for the whole test;
// TearDown clears the tables before the vectors are destroyed.
class MagicInfoText : public ::testing::Test {
protected:
    void SetUp() override {
        stcUiSources sources{};
        sources.mGetText = InfoText;
        gSetUiSources(sources);
        // The language setting is shared, so the old value is kept for TearDown. Language 0 is
        // used because the expected window positions depend on it.
        savedLanguage = gGetLanguageInfo()->mTextLanguage;
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        fixtures::RowBytes magic = fixtures::MagicRow(10, 2);
        fixtures::MagicAreaFields area;
        // The magic row points to its power and SP cost by row id, so these two numbers must match
        // the ids of the cost rows bound below.
        area.powerRow = 5;
        area.spCostRow = 6;
        area.range = 2;
        fixtures::WithMagicArea(magic, area);
        // The five kinds start at byte 312 and their values at 317, so kind 1 has the value 14.
        magic.u8(312, 1).u8(313, 21).u8(317, 14).u8(kMagicRowTargetKind, 2).u8(kMagicRowAttackKind, 3);
        magicRows = fixtures::MakePlainMember({magic});
        ASSERT_TRUE(gBindDataBase(&g_MagicDat, magicRows.data(), magicRows.size(), "magic.dat"));
        // The list is indexed by magic level, so level 1 reads 20 here and 4 from the SP row
        // below.
        powerRows = fixtures::MakePlainMember({fixtures::CostRow(5, {0, 20, 40})});
        ASSERT_TRUE(gBindDataBase(&g_MagicPowerDat, powerRows.data(), powerRows.size(), "magicpower.dat"));
        costRows = fixtures::MakePlainMember({fixtures::CostRow(6, {3, 4, 5})});
        ASSERT_TRUE(gBindDataBase(&g_MagicSpendSPDat, costRows.data(), costRows.size(), "magicspendSP.dat"));
    }
    void TearDown() override {
        g_MagicDat.mClear();
        g_MagicPowerDat.mClear();
        g_MagicSpendSPDat.mClear();
        g_DungeonDat.mClear();
        gSetUiSources(stcUiSources{});
        gSetLanguageInfo(gGetLanguageInfo(), savedLanguage);
    }
    std::vector<uint8_t> magicRows, powerRows, costRows, dungeonRows;
    uint32_t savedLanguage = 0;
    pc_test::TextProbeFont probe;
};

// Follows one magic row through its linked tables to the drawn text. The probe's lines carry no
// spaces, which is why "%s at %d" is expected as "Fairat120".
TEST_F(MagicInfoText, TheBareRowWindowReadsItsCostPowerAndReach) {
    const stcMagicDatRow* row = g_MagicDat.mFindRow(10);
    ASSERT_NE(row, nullptr);
    gDrawMagicRowInfoWindow(400, 100, row, 1);
    const auto lines = probe.takeLines();
    std::vector<std::string> shown;
    for (const auto& [y, text] : lines) shown.push_back(text);
    // English moves the window 120 to the left; lines 28 apart from y + 6.
    ASSERT_GE(shown.size(), 6u);
    // The lines are indexed from here on, so the size has to be asserted first.
    EXPECT_EQ(shown[0], "SP4") << "the SP row's value at level 1";
    EXPECT_EQ(shown[1], "Fairat120") << "sum 14 is index 2; power 20 + 100";
    EXPECT_EQ(shown[2], "Slash");
    EXPECT_EQ(shown[3], "Foe");
    EXPECT_EQ(shown[4], "ElementsFire");
    EXPECT_EQ(shown[5], "Reach2");
    // takeLines has emptied the probe, so the window is drawn again before its x position is asked
    // for: 400 - 120 + 10 = 290.
    gDrawMagicRowInfoWindow(400, 100, row, 1);
    EXPECT_EQ(probe.firstX(lines.begin()->first), 290) << "text x = window x - 120 + 10";
}

// Covers both ways of having no magic: an id that no bound row has, and a null pointer in place of
// the magic.
TEST_F(MagicInfoText, TheLevelWindowDrawsNothingForAnIdThatIsNoMagic) {
    stcCharaRecord record;
    record.mClear();
    gDrawMagicLevelInfoWindow(&record, 9999, 1, 1);
    EXPECT_TRUE(probe.takeLines().empty());
    gDrawMagicInfoWindow(0, 0, &record, nullptr, 1);
    EXPECT_TRUE(probe.takeLines().empty());
}

// Both rows store level 30, but only map 1705 goes through gAdjustRankByChapter. The expected
// value comes from that same function, so the test fixes which maps are adjusted, not by how much.
TEST_F(MagicInfoText, TheDungeonWindowLowersTheLevelOfChapterMaps) {
    fixtures::RowBytes chapter = fixtures::DungeonMapRow(1705, 0);
    chapter.u16(kDungeonRowBaseLevel, 30).u16(kDungeonRowCount1, 7);
    fixtures::RowBytes plain = fixtures::DungeonMapRow(5000, 0);
    plain.u16(kDungeonRowBaseLevel, 30);
    dungeonRows = fixtures::MakePlainMember({chapter, plain});
    ASSERT_TRUE(gBindDataBase(&g_DungeonDat, dungeonRows.data(), dungeonRows.size(), "dungeon.dat"));
    const stcDungeonDat* rows = g_DungeonDat.mRows;
    EXPECT_EQ(gDungeonInfoLevel(&rows[0]), gAdjustRankByChapter(30));
    EXPECT_EQ(gDungeonInfoLevel(&rows[1]), 30);
    gDrawDungeonInfoWindow(&rows[1], 100, 50, 0);
    const auto lines = probe.takeLines();
    bool levelShown = false;
    // The label and the number must share a line; which line it is does not matter.
    for (const auto& [y, text] : lines)
        if (text.find("Lv") != std::string::npos && text.find("30") != std::string::npos) levelShown = true;
    EXPECT_TRUE(levelShown);
}

TEST_F(MagicInfoText, TheStatusWindowsMagicPageShowsTheSelectedMagicsWindow) {
    stcCharaRecord record;
    record.mClear();
    record.classId = 120;
    record.level = 10;
    record.magicCount = 1;
    record.magicId[0] = 10010;  // magic 10
    record.magicLevel[0] = 1;
    record.magicSkillLevel[0] = 1;
    const int32_t savedPage = g_StatusPage;
    g_StatusPage = 3;
    // The list position is global too; zero for both selects the record's first magic.
    g_StatusListTop = g_StatusListCursor = 0;
    gCharaStatusWindow(48, 27, &record, 10, nullptr);
    // The x position has to be read before takeLines, which empties the probe.
    const int32_t firstX = probe.firstX(27 + 168 + 6);
    const auto lines = probe.takeLines();
    const auto line = lines.find(27 + 168 + 6);
    ASSERT_NE(line, lines.end()) << "the window's first line at y + 174";
    EXPECT_EQ(line->second.rfind("SP", 0), 0u) << line->second;
    EXPECT_EQ(firstX, 657);
    // Drawing the same page without magic shows that the line at that height came from the magic
    // window and not from the page itself.
    record.magicCount = 0;
    gCharaStatusWindow(48, 27, &record, 10, nullptr);
    EXPECT_EQ(probe.takeLines().count(27 + 168 + 6), 0u) << "no magic: no window";
    g_StatusPage = savedPage;
}

// In the special mode a rank-13 character's help row follows the mode: 9098
// while its switch is on (the score counts), 9097 in mode 1, else 9099.
TEST_F(MagicInfoText, ARankThirteenCharactersHelpInTheSpecialModeFollowsTheMode) {
    // Builds a help row of 386 bytes: the id in the first two, the text from byte 2 onward.
    const auto helpRow = [](uint16_t id, const char* text) {
        fixtures::RowBytes row(386);
        row.u16(0, id);
        for (size_t i = 0; text[i] != 0; ++i) row.u8(2 + i, static_cast<uint8_t>(text[i]));
        return row;
    };
    std::vector<uint8_t> help = fixtures::MakePlainMember(
        {helpRow(9097, "ClockRun"), helpRow(9098, "ScoreRun"), helpRow(9099, "OtherRun")});
    ASSERT_TRUE(gBindDataBase(&g_CharacterHelpDat, help.data(), help.size(), "charhelp.dat"));
    stcCharaRecord record;
    record.mClear();
    record.rankValue = 131;
    record.level = 1;
    const int32_t savedPage = g_StatusPage;
    g_StatusPage = 1;
    using Start = void (*)(const clsPirate*);
    // The start functions share one signature, so a table can pair each mode with the help text it
    // should show.
    const struct {
        Start start;
        const char* text;
    } cases[] = {{gSurvivalStartMode0, "ScoreRun"}, {gSurvivalStartMode1, "ClockRun"},
                 {gSurvivalStartMode4, "OtherRun"}};
    gSetGameFlag(kSurvivalModeFlag);
    for (const auto& c : cases) {
        // The record stays the same across the cases, so a changed text can only come from the
        // mode just started.
        c.start(nullptr);
        gCharaStatusWindow(48, 27, &record, 10, nullptr);
        const auto lines = probe.takeLines();
        const auto line = lines.find(27 + 224);
        ASSERT_NE(line, lines.end()) << c.text;
        EXPECT_EQ(line->second, c.text);
    }
    gSurvivalEnd();
    g_StatusPage = savedPage;
    // The help table is not among those TearDown clears, and its bytes belong to a local vector,
    // so it is cleared here while they still exist.
    g_CharacterHelpDat.mClear();
}

// The item row gives id 700 an entry in the item table, while the name searched for is the one
// written into the work record.
TEST_F(MagicInfoText, TheItemProgressWindowShowsTheItemsName) {
    std::vector<uint8_t> items = fixtures::MakePlainMember({fixtures::ItemRow(700, 12, 1)});
    ASSERT_TRUE(gBindDataBase(&g_ItemDat, items.data(), items.size(), "mitem.dat"));
    stcItemWork item;
    item.itemId = 700;
    std::strcpy(item.name, "Lantern");
    gDrawItemProgressWindow(&item, 10, 10);
    bool named = false;
    // Any line may carry the name, so the window's layout can change without breaking this test.
    for (const auto& [y, text] : probe.takeLines())
        if (text.find("Lantern") != std::string::npos) named = true;
    EXPECT_TRUE(named);
    // TearDown leaves this table alone, so it is cleared before the local item rows go away.
    g_ItemDat.mClear();
}

}  // namespace
