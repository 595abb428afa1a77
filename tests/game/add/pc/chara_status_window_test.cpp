/*
 * Checks the status window and the summary window through what their functions return, the text
 * they write and the global state they leave. The page tests script a press, poll the input and
 * call the window for one frame, and the returned page tells how the press was taken. The list,
 * scroll bar, layout and naming tests call the helpers directly with a hand-filled record or unit.
 * Pages, flags, text sources, map data and the skill table are globals shared by the tests, so a
 * test that changes one puts it back or clears it at its end or in TearDown.
 */
#include "game/add/pc/chara_status_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/add/pc/chara_summary_window.h"
#include "game/add/pc/pc_status_layouts.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/rt560e/screens/field/field_walk.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/add/pc/pc_screen_fixture.h"
#include "tests/game/rt560e/kit/system/ui_draw_fixture.h"

namespace {

// The common starting point of the tests: cleared, then given a class and a level, so a test sets
// only the fields its rule depends on. The caller owns the record; units merely point at it and
// must not be used after it is gone.
std::unique_ptr<stcCharaRecord> Record() {
    auto record = std::make_unique<stcCharaRecord>();
    record->mClear();
    record->classId = 120;
    record->level = 10;
    return record;
}

// A record holding one equipped passive, with the skill table (kept in
// `table`, which the binding reads from) giving it its value.
std::unique_ptr<stcCharaRecord> RecordWithPassive(int32_t skill, int32_t value, std::vector<uint8_t>& table) {
    // The packed row lives in the caller's vector and g_SkillDat reads from it, so that vector has
    // to stay alive and unchanged until the caller clears g_SkillDat.
    std::vector<fixtures::RowBytes> rows = {fixtures::SkillRow(skill, value)};
    table = fixtures::MakePlainMember(rows);
    // ASSERT cannot be used in a function that returns a value, so a failed binding is only
    // recorded here. The callers stop on it with ASSERT_FALSE(HasFailure()).
    EXPECT_TRUE(gBindDataBase(&g_SkillDat, table.data(), table.size(), "mskill.dat"));
    auto record = Record();
    record->equippedPassive[0] = static_cast<uint16_t>(skill);
    // Slot count and equipped count are both set to 1 to agree with the single entry at index 0.
    record->equippedPassiveSlots = record->equippedPassiveCount = 1;
    return record;
}

// The window over the program's game buttons with scripted presses.
class StatusWindow : public pc_test::PcScreenTest {
protected:
    // The page, the relation view and flag 2512 all decide which page is shown and outlive a test,
    // so each test starts from page 1, view off and flag clear.
    void SetUp() override {
        PcScreenTest::SetUp();
        g_StatusPage = 1;
        g_StatusRelationView = 0;
        gClearGameFlag(2512);
    }
    // The window's own state is put back before the base fixture takes its part down, in the
    // reverse order of SetUp.
    void TearDown() override {
        g_StatusPage = 1;
        g_StatusRelationView = 0;
        gClearGameFlag(2512);
        PcScreenTest::TearDown();
    }
    // One frame with the button newly pressed (-1: none): the page shown.
    int32_t frame(int32_t button, int32_t mode = 10) {
        // The press has to be scripted before poll, which makes it the input of this frame. The
        // window then handles the switch and returns the page after it, so frame(2) on page 1
        // gives 2.
        if (button >= 0) press(button);
        poll();
        return gCharaStatusWindow(48, 27, record.get(), mode, nullptr);
    }
    std::unique_ptr<stcCharaRecord> record = Record();
};

// Page 4 drops out of the cycle in two separate ways: flag 2512 under mode 10, or mode 11 even
// with the flag clear. In both, the press on page 3 leads to 1 instead of 4.
TEST_F(StatusWindow, ButtonTwoCyclesFourPagesOrThreeWithFlag2512) {
    const struct {
        bool flag;
        int32_t mode;
        std::vector<int32_t> pages;
    } cases[] = {
        {false, 10, {2, 3, 4, 1, 2}},
        {true, 10, {2, 3, 1, 2}},
        {false, 11, {2, 3, 1}},
    };
    for (const auto& c : cases) {
        // The flag is written in both directions because the row before may have left it set; the
        // third row needs it clear to show that mode 11 alone cuts the cycle to three pages.
        if (c.flag) gSetGameFlag(2512); else gClearGameFlag(2512);
        g_StatusPage = 1;
        // A frame without a press comes first, to show that drawing alone does not move the page.
        EXPECT_EQ(frame(-1, c.mode), 1);
        for (int32_t expected : c.pages) EXPECT_EQ(frame(2, c.mode), expected) << "flag " << c.flag;
    }
}

// The backward step wraps to whichever page is last at the moment: 1 to 4 with the flag clear, 1
// to 3 with it set.
TEST_F(StatusWindow, ButtonZeroGoesBackFromPageOneToTheLast) {
    EXPECT_EQ(frame(0), 4);
    EXPECT_EQ(frame(0), 3);
    gSetGameFlag(2512);
    // The two presses above left page 3 stored, so page 1 is set again to test the wrap itself and
    // not a step from 3 to 2.
    g_StatusPage = 1;
    EXPECT_EQ(frame(0), 3);
}

// The limit depends on the mode: 5 is out of range under mode 10, while 4 is already out of range
// under mode 11. Either one falls back to page 1, not to the nearest valid page.
TEST_F(StatusWindow, AStoredPageOutOfRangeShowsPageOne) {
    g_StatusPage = 5;
    EXPECT_EQ(frame(-1), 1);
    g_StatusPage = 4;
    EXPECT_EQ(frame(-1, 11), 1);
    // Under mode 10 a stored page 4 stays while flag 2512 is set; the next
    // switch goes on to 1, a backward one to 3.
    gSetGameFlag(2512);
    g_StatusPage = 4;
    EXPECT_EQ(frame(-1), 4);
    EXPECT_EQ(frame(2), 1);
    // The forward press moved the stored page to 1, so 4 is stored again for the backward case.
    g_StatusPage = 4;
    EXPECT_EQ(frame(0), 3);
}

// The cursor and the first row belong to the list of the page being left. Carried over, they could
// point past the end of a shorter list, so a switch sets both to 0.
TEST_F(StatusWindow, ASwitchResetsTheListCursorAndTop) {
    g_StatusListCursor = 3;
    g_StatusListTop = 5;
    frame(2);
    EXPECT_EQ(g_StatusListCursor, 0);
    EXPECT_EQ(g_StatusListTop, 0);
}

// A result of 0 means that no status page was shown. One poll is enough for the direct calls,
// since none of them needs a press.
TEST_F(StatusWindow, SummaryModesNoRecordAndTheRelationViewAnswerOrHold) {
    poll();
    EXPECT_EQ(gCharaStatusWindow(48, 281, record.get(), 0, nullptr), 0);
    EXPECT_EQ(gCharaStatusWindow(48, 281, record.get(), 100, nullptr), 0);
    EXPECT_EQ(gCharaStatusWindow(48, 27, nullptr, 10, nullptr), 0);
    // A unit's record is taken in place of the argument.
    clsCharacter unit;
    unit.mRecord = record.get();
    EXPECT_EQ(gCharaStatusWindow(48, 27, nullptr, 10, &unit), 1);
    clsCharacter bare;
    bare.mRecord = nullptr;
    // The unit wins even when its record is null: the valid record passed as argument is not used
    // as a fallback, and the answer is 0.
    EXPECT_EQ(gCharaStatusWindow(48, 27, record.get(), 10, &bare), 0);
    // The relation view holds the page; a character without relations
    // turns it off.
    record->relation.active[2] = 1;
    gSetStatusRelationView(1);
    // Without the view, button two would go from page 1 to 2. The answer stays 1, and the view is
    // still on afterwards.
    EXPECT_EQ(frame(2), 1);
    EXPECT_EQ(gGetStatusRelationView(), 1);
    // Once the last relation is gone, the next frame turns the view off by itself; no press is
    // needed.
    record->relation.active[2] = 0;
    EXPECT_EQ(frame(-1), 1);
    EXPECT_EQ(gGetStatusRelationView(), 0);
}

// One pair entry moves the box of page 4 down by 40, from 437 to 477. Pages 1 to 3 keep 437 with
// the same record, so the move depends on the page as well as on the entry.
TEST(StatusWindowRules, ThePageBoxMovesBelowACommitteePage) {
    auto record = Record();
    EXPECT_EQ(gStatusPageBoxY(4, record.get()), 437);
    record->pairCount = 1;
    record->pairKey[0] = 5;
    EXPECT_EQ(gStatusPageBoxY(4, record.get()), 477);
    for (int32_t page : {1, 2, 3}) EXPECT_EQ(gStatusPageBoxY(page, record.get()), 437);
}

TEST(StatusWindowRules, TheScrollBarNeverDividesByZero) {
    // Every row fits: the first row stays 0, whatever the pointer.
    EXPECT_EQ(gStatusScrollRow(300, 223, 229, 7, 7), 0);
    EXPECT_EQ(gStatusScrollRow(223, 223, 229, 7, 7), 0);  // 0 / 0 before the mend
    EXPECT_EQ(gStatusScrollRow(300, 223, 61, 1, 1), 0);
    // An empty list is a case of its own. The bar's share of the height, as in 229 * 7 / 14 = 114
    // below, has the entry count as its divisor.
    EXPECT_EQ(gStatusScrollRow(300, 223, 229, 7, 0), 0);
    // 14 entries, 7 shown, H 229: the span is 229 - 114 = 115.
    EXPECT_EQ(gStatusScrollRow(223, 223, 229, 7, 14), 0);
    // The last first-row is 14 - 7 = 7, reached when the pointer has gone the whole span of 115.
    // At 60 pixels 60 * 7 / 115 is 3.65, cut down to row 3. Pointers beyond either end, 900 and 0,
    // are held to rows 7 and 0.
    EXPECT_EQ(gStatusScrollRow(223 + 115, 223, 229, 7, 14), 7);
    EXPECT_EQ(gStatusScrollRow(223 + 60, 223, 229, 7, 14), 3);
    EXPECT_EQ(gStatusScrollRow(900, 223, 229, 7, 14), 7);
    EXPECT_EQ(gStatusScrollRow(0, 223, 229, 7, 14), 0);
}

// The list holds positions in the record's magic arrays, not magic ids. Level -1 marks a forgotten
// entry, while level 0 is still listed.
TEST(StatusWindowRules, TheMagicListLeavesOutForgottenEntriesAndThePartysLearnId10904) {
    auto record = Record();
    record->magicCount = 4;
    const uint16_t ids[4] = {101, 10904, 102, 103};
    const int8_t levels[4] = {1, 2, -1, 0};
    for (int32_t i = 0; i < 4; ++i) {
        record->magicId[i] = ids[i];
        record->magicLevel[i] = levels[i];
    }
    int32_t list[96];
    record->origin = 0;
    // For origin 0, position 1 goes because of its id 10904 and position 2 because of its level
    // -1, which leaves 0 and 3.
    ASSERT_EQ(gStatusMagicList(record.get(), list), 2);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 3);
    // Another origin keeps id 10904, so the list becomes 0, 1, 3; the forgotten entry stays out
    // for both.
    record->origin = 1;
    ASSERT_EQ(gStatusMagicList(record.get(), list), 3);
    EXPECT_EQ(list[1], 1);
    // A count below 0 is taken as an empty list.
    record->magicCount = -3;
    EXPECT_EQ(gStatusMagicList(record.get(), list), 0);
}

// The ids sit on the edges of the ranges: 3001 and 3199 belong, 3000 and 3200 do not, and likewise
// 3549 against 3550, 3705 against 3706, 4400 against 4401 and 5396 against 5397. 4990 belongs
// while its neighbour 4991 does not.
TEST(StatusWindowRules, SpecialClassIds) {
    for (int32_t id : {3001, 3199, 3400, 3549, 3600, 3639, 3700, 3705, 4300, 4400, 5300, 5396, 4990, 20}) {
        EXPECT_TRUE(gIsSpecialClassId(id)) << id;
    }
    for (int32_t id : {3000, 3200, 3550, 3706, 4401, 4991, 5397}) EXPECT_FALSE(gIsSpecialClassId(id)) << id;
}

// ---------------------------------------------------------------- summary

TEST(SummaryWindow, TheClassTextShrinksAbove288Pixels) {
    // The scale brings the text to exactly 288 pixels, here about 0.9965. Text that fits is never
    // stretched, and width 0 gives 1 without a division.
    EXPECT_FLOAT_EQ(gSummaryClassScale(289), 288.0f / 289.0f);
    EXPECT_FLOAT_EQ(gSummaryClassScale(288), 1.0f);
    EXPECT_FLOAT_EQ(gSummaryClassScale(0), 1.0f);
}

// Icons and status box share a line while the box fits to their right. One pixel more and the
// icons move up 40, from 281 to 241, and the box takes the left edge at 48. Without icons the box
// starts at the left edge and nothing moves.
TEST(SummaryWindow, CommitteeIconsGoUpBesideALongStatusLine) {
    int32_t iconY = 0, boxX = 0;
    // 14 icons: f = 568; a box of 86 fits (654), one of 87 does not.
    gUnitCommitteeIconsLayout(48, 281, 86, 14, &iconY, &boxX);
    EXPECT_EQ(iconY, 281);
    EXPECT_EQ(boxX, 48 + 568);
    gUnitCommitteeIconsLayout(48, 281, 87, 14, &iconY, &boxX);
    EXPECT_EQ(iconY, 241);
    EXPECT_EQ(boxX, 48);
    gUnitCommitteeIconsLayout(48, 281, 300, 0, &iconY, &boxX);
    EXPECT_EQ(iconY, 281);
    EXPECT_EQ(boxX, 48);
}

// Rows go up in steps of 25 from the given y, two to a column, and each column is 480 further
// right. Row 4 is the first of the third column: x = 10 + 2 * 480 = 970, y = 100 - 25 = 75.
TEST(SummaryWindow, TheEffectListClimbsThenStartsANewColumn) {
    const struct {
        int32_t i, x, y;
    } rows[] = {{0, 10, 75}, {1, 10, 50}, {2, 490, 75}, {3, 490, 50}, {4, 970, 75}};
    for (const auto& r : rows) {
        int32_t x = 0, y = 0;
        gSkillEffectRowPosition(r.i, 10, 100, &x, &y);
        EXPECT_EQ(x, r.x) << "row " << r.i;
        EXPECT_EQ(y, r.y) << "row " << r.i;
    }
}

TEST(SummaryWindow, ObjectsAndGeoSymbolsAreNamedAsSuch) {
    auto record = Record();
    std::strcpy(record->name, "Ayla");
    std::strcpy(record->title, "Warden");
    char name[128];
    char className[128];
    bool ordinary = false;
    // Without a unit the record alone decides: its name and title are copied out and the class
    // counts as ordinary.
    gComposeSummaryNames(record.get(), nullptr, name, className, &ordinary);
    EXPECT_STREQ(name, "Ayla");
    EXPECT_STREQ(className, "Warden");
    EXPECT_TRUE(ordinary);
    record->classId = 4812;  // 4810-4819 keep their texts and show no badge
    gComposeSummaryNames(record.get(), nullptr, name, className, &ordinary);
    EXPECT_STREQ(className, "Warden");
    EXPECT_FALSE(ordinary);
    clsCharacter unit;
    unit.mRecord = record.get();
    // With a unit at hand, class family 481 makes it an object, so the record's own name must not
    // appear. Only the difference is checked, because the replacing text comes from the text
    // source in use.
    record->classFamily = 481;
    unit.mObjectVariant = 0;  // no effect object
    gComposeSummaryNames(record.get(), &unit, name, className, &ordinary);
    EXPECT_FALSE(ordinary);
    EXPECT_STRNE(name, "Ayla");
}

// An object or geo symbol unit is named by its geo colour: text 50103
// without one, else the colour's name in text 60236, or 60235 on a plain
// grid; colours 8 and above are named as colour 0.
TEST(SummaryWindow, ASymbolIsNamedByItsGeoColour) {
    // The text source is global, so the whole set is saved and only the lookup is replaced. Every
    // other source keeps working as before.
    const stcUiSources saved = gGetUiSources();
    stcUiSources sources = saved;
    // The lambda captures nothing, so it converts to a plain function pointer. Ids not listed
    // answer with an empty string and not null, which keeps formatting and comparing valid.
    sources.mGetText = [](int32_t id) -> const char* {
        switch (id) {
            case 50103: return "Symbol";
            case 50200: return "Geo";
            case 60235: return "Plain %s";
            case 60236: return "Cell %s";
            case 80443: return "Red";
            case 80444: return "Blue";
            case 80450: return "Clear";
            default: return "";
        }
    };
    gSetUiSources(sources);
    auto record = Record();
    std::strcpy(record->name, "Ayla");
    record->classFamily = 481;
    clsCharacter unit;
    unit.mRecord = record.get();
    unit.mObjectVariant = -1;
    struct Case {
        int16_t stored;  // colour + 1
        int32_t plain;
        const char* name;
    };
    // The colour's name is text 80443 plus the colour, and stored is one above the colour. Stored
    // 8 is colour 7, text 80450, "Clear"; stored 9 is colour 8, which is past the end and falls
    // back to colour 0, "Red". Stored 0 means no colour and takes text 50103 whole.
    for (const Case& c : {Case{0, 0, "Symbol"}, Case{1, 0, "Cell Red"}, Case{2, 0, "Cell Blue"},
                          Case{2, 1, "Plain Blue"}, Case{8, 0, "Cell Clear"}, Case{9, 0, "Cell Red"},
                          Case{40, 1, "Plain Red"}}) {
        unit.mGeoColour = c.stored;
        g_HexMap.mRandomFloor = c.plain;
        char name[128];
        char className[128];
        // Starts as true, so the check for false below proves that the call wrote it.
        bool ordinary = true;
        gComposeSummaryNames(record.get(), &unit, name, className, &ordinary);
        EXPECT_STREQ(name, c.name) << c.stored << " " << c.plain;
        EXPECT_STREQ(className, "Geo");
        EXPECT_FALSE(ordinary);
    }
    g_HexMap.mRandomFloor = 0;
    gSetUiSources(saved);
}

// The returned length leaves out the terminator, and 0 goes with an empty string. All the fields a
// bonus can come from are set to 0 first, so the 60 found later can only stem from mLinked = 3.
TEST(SummaryWindow, StatusLinesAreBoundedAndEmptyWithoutABonus) {
    auto record = Record();
    clsCharacter unit;
    unit.mRecord = record.get();
    unit.mComboCount = 0;
    unit.mLinked = 0;
    unit.mLinkCount = 0;
    unit.mBonusLevel = 0;
    unit.mPos[1] = 0.0f;
    char line[64];
    EXPECT_EQ(gBuildUnitStatusLine(&unit, line, sizeof line), 0);
    EXPECT_STREQ(line, "");
    unit.mLinked = 3;
    const int32_t length = gBuildUnitStatusLine(&unit, line, sizeof line);
    EXPECT_GT(length, 0);
    EXPECT_NE(std::string(line).find("60"), std::string::npos);  // 20 per link
    char small[6];
    // Filled with a letter, the buffer has no terminator of its own, so the zero found at the
    // returned length must have been written by the call. Six bytes leave room for at most five
    // characters.
    std::memset(small, 'x', sizeof small);
    const int32_t cut = gBuildUnitStatusLine(&unit, small, sizeof small);
    EXPECT_LE(cut, 5);
    EXPECT_EQ(small[cut], 0);
    EXPECT_EQ(gBuildUnitStatusLine(nullptr, line, sizeof line), 0);
}

// Passive 808 (value 4) for a party member: the cell distance d to the
// map's base point gives 4 x (10 - d); at 10 cells or more, off the party
// or without a base point no line.
TEST(SummaryWindow, ThePartysLineShowsTheDistanceBonusToTheBasePoint) {
    std::vector<uint8_t> skills;
    auto record = RecordWithPassive(808, 4, skills);
    ASSERT_FALSE(HasFailure());
    clsCharacter unit;
    unit.mRecord = record.get();
    unit.mComboCount = 0;
    unit.mLinked = 0;
    unit.mLinkCount = 0;
    unit.mBonusLevel = 0;
    const stcGimmickPos saved = g_MapGimmicks.mStart;
    // The base point is global map data, saved above and put back at the end. The cases change
    // only its present mark, so its cell is the same for all of them.
    g_MapGimmicks.mStart = {114.0f, 138.0f, 1};  // cell (10, 12)
    struct Case {
        const char* what;
        float x, z;
        uint8_t origin;
        bool present;
        const char* number;  // the bonus in the line; null: no line
    };
    // With the passive's value 4, two cells off gives 4 * 8 = 32, on the point 4 * 10 = 40 and
    // nine cells 4 * 1 = 4; at ten the product is 0 and the line disappears. Origin 1 << 2 still
    // counts as the party, so the side is not told by the whole value being 0.
    for (const Case& c : {Case{"two cells off", 150.0f, 150.0f, 0, true, "32"},
                          Case{"on the base point", 125.0f, 155.0f, 1 << 2, true, "40"},
                          Case{"nine cells off", 12.0f, 144.0f, 0, true, "4"},
                          Case{"ten cells off", 0.0f, 144.0f, 0, true, nullptr},
                          Case{"another side", 126.0f, 150.0f, 1, true, nullptr},
                          Case{"no base point", 126.0f, 150.0f, 0, false, nullptr}}) {
        unit.mPos[0] = c.x;
        unit.mPos[1] = 0.0f;
        unit.mPos[2] = c.z;
        record->origin = c.origin;
        g_MapGimmicks.mStart.mPresent = c.present ? 1 : 0;
        char line[64];
        const int32_t length = gBuildUnitStatusLine(&unit, line, sizeof line);
        if (c.number == nullptr) {
            EXPECT_EQ(length, 0) << c.what << ": " << line;
        } else {
            ASSERT_GT(length, 0) << c.what;
            const std::string text(line);
            // Only the end of the line is compared, so the words before the number do not matter.
            // A plain search for "4" would also accept "40".
            EXPECT_EQ(text.substr(text.size() - std::strlen(c.number)), c.number) << c.what << ": " << line;
        }
    }
    g_MapGimmicks.mStart = saved;
    // The table still reads from skills, which ends with this test, so it is cleared here.
    g_SkillDat.mClear();
}

// The shared counter's line takes the position bonus when the unit has no
// counter passive: passive 357 (30) while it stands where it started.
TEST(SummaryWindow, TheCounterLineShowsThePositionBonus) {
    std::vector<uint8_t> skills;
    auto record = RecordWithPassive(357, 30, skills);
    ASSERT_FALSE(HasFailure());
    clsCharacter unit;
    unit.mRecord = record.get();
    unit.mComboCount = 0;
    unit.mLinked = 0;
    // The counter is shared through mLinkCount; combo, link and level bonuses are kept at 0 so
    // that none of them can supply the line or its number.
    unit.mLinkCount = 2;
    unit.mBonusLevel = 0;
    unit.mMoveState = 0;
    unit.mPos[1] = 0.0f;
    char line[64];
    EXPECT_GT(gBuildUnitStatusLine(&unit, line, sizeof line), 0);
    EXPECT_NE(std::string(line).find("30"), std::string::npos) << line;
    unit.mMoveState = 1;  // moved off its start, no passive 349
    unit.mCellX = unit.mCellZ = 10;
    unit.mHomePos[0] = unit.mHomePos[2] = 150.0f;
    unit.mOriginX = unit.mOriginZ = -1000.0f;
    // The link count is still 2, so the empty line shows that the count alone gives nothing: the
    // value came from the position bonus.
    EXPECT_EQ(gBuildUnitStatusLine(&unit, line, sizeof line), 0);
    g_SkillDat.mClear();
}

// A click on the status block turns the summary's page back, except on the
// two walking fields while they walk (base field mode 0, field walk mode
// 0), where the click is the walk's own.
class SummaryBlockClicks : public pc_test::PcScreenTest {
protected:
    void SetUp() override {
        PcScreenTest::SetUp();
        // Empty task bodies let a test make each field the current task without running a real
        // field frame.
        RegisterTask(TASK_BASE_FIELD, [](int32_t) {});
        RegisterTask(TASK_FIELD_WALK, [](int32_t) {});
        g_SummaryPage = 1;
    }
    // The summary page, both field modes and the mouse are shared with other tests and are all
    // returned to their resting values before the base fixture closes.
    void TearDown() override {
        mouseIdle();
        g_SummaryPage = 0;
        g_FieldMode = 0;
        gSetBaseFieldMode(0);
        PcScreenTest::TearDown();
    }
    std::unique_ptr<stcCharaRecord> record = Record();
};

// Each walking field is tried with its own mode at 0 and again with only the other field's mode at
// 0. Looking at the wrong mode would therefore turn the page in the first and third rows and hold
// it in the second and fourth. The title screen ignores both modes.
TEST_F(SummaryBlockClicks, AClickOnTheBlockTurnsThePageExceptWhileAFieldWalks) {
    const struct {
        int32_t task;
        int32_t baseMode;
        int32_t fieldMode;
        bool turns;
    } cases[] = {
        {TASK_BASE_FIELD, 0, 40, false}, {TASK_BASE_FIELD, 50, 0, true}, {TASK_FIELD_WALK, 50, 0, false},
        {TASK_FIELD_WALK, 0, 40, true},  {TASK_TITLE, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "task " << c.task << " base " << c.baseMode << " field " << c.fieldMode);
        ASSERT_EQ(ChangeTask(c.task), 0);
        gSetBaseFieldMode(c.baseMode);
        g_FieldMode = c.fieldMode;
        // Every case starts on page 1, so a turned page is always 0 and a held one stays 1.
        g_SummaryPage = 1;
        mouseAt(48 + 300, 27 + 150, kMouseLeftPress, false);
        gDrawSummaryStatusPage(48, 27, record.get(), 0);
        EXPECT_EQ(g_SummaryPage, c.turns ? 0 : 1);
        // The arrow strips turn it on every screen.
        g_SummaryPage = 1;
        mouseAt(48 + 135, 27 + 120, kMouseLeftPress, false);
        gDrawSummaryStatusPage(48, 27, record.get(), 0);
        EXPECT_EQ(g_SummaryPage, 0);
        // The press is dropped before the next case, so that it is not carried into another task.
        mouseIdle();
    }
}

// Flag 3400 hides the committee icon rows and the unit's status line.
class CommitteeIconRows : public ui_test::UiDrawTest {
protected:
    // The unit only borrows the record, so the pointer is taken away before the base fixture
    // closes and the members are destroyed.
    void TearDown() override {
        gClearGameFlag(3400);
        unit.mRecord = nullptr;
        UiDrawTest::TearDown();
    }
    // Quads and glyphs the two rows drew.
    size_t drawn() {
        // Quads and glyphs are collected separately. The glyphs are cleared before and after the
        // count, so text from an earlier call cannot hide that the rows drew nothing.
        font.glyphs.clear();
        gDrawCharaCommitteeIcons(48, 281, record.get());
        gDrawUnitCommitteeIcons(48, 321, &unit, 0);
        const size_t n = take().size() + font.glyphs.size();
        font.glyphs.clear();
        return n;
    }
    std::unique_ptr<stcCharaRecord> record = Record();
    clsCharacter unit;
};

TEST_F(CommitteeIconRows, FlagThirtyFourHundredHidesTheIconsAndTheStatusLine) {
    // One pair entry and a combo give both rows something to draw. The two counts then differ only
    // in flag 3400, so the fall to 0 is the flag's doing.
    record->mAddPairEntry(4, 0);
    ASSERT_EQ(record->mGetPairCount(), 1);
    unit.mRecord = record.get();
    unit.mComboCount = 2;  // a status line: the combo and its bonus
    gClearGameFlag(3400);
    EXPECT_GT(drawn(), 0u);
    gSetGameFlag(3400);
    EXPECT_EQ(drawn(), 0u);
}

}  // namespace
