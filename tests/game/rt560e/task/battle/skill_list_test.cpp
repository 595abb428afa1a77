/*
 * Checks the battle's skill list and the area-size choice that can follow it, from small index
 * sums up to whole key presses. The plain tests call the helper functions with tables of numbers.
 * The scene tests bind skill rows, place units, enter a phase, send keys or mouse bits, and then
 * read the phase and the selection left in g_BattleWork. The drawing tests swap in hooks that
 * record what a frame drew. Much of the state is global (map type, window skin, game flags, the
 * mark of skill 10901), so tests that change the map type or the skin put them back before they
 * end.
 */
#include "game/rt560e/task/battle/skill_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rt560e/game/battle/battle_entry.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/chara_creation.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/game/game/unit_rules_reserve.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/task/battle/choice_windows.h"
#include "game/rt560e/task/battle/command_menu.h"
#include "game/rt560e/task/battle/command_services.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/task/battle/command_scene.h"

namespace {

using namespace commandtest;


// The magic.dat fields the phases read lie where the row writer puts them.
static_assert(kMagicDatHeightUp == fixtures::kMagicRowHeightUp);
static_assert(kMagicDatHeightDown == fixtures::kMagicRowHeightDown);
// The id's offset is pinned as a plain number, so moving the field in the header stops the build
// here instead of letting rows be looked up by the wrong bytes.
static_assert(kMagicDatSkillId == 40);

// Choices are numbered down columns of three, so with n 5 the first column holds 0 to 2 and the
// second 3 and 4. Left and right keep the row and wrap between columns; where a short column lacks
// that row, the last choice is taken, so left from 2 gives 4. Up and down wrap over the entries
// the column really has, so up from 3 gives 4. With one choice the index stays 0.
TEST(AreaSizeChoice, StepsInColumnsOfThreeAndWraps) {
    struct Case {
        int32_t n, from, direction, to;
    };
    const Case cases[] = {
        {5, 1, kRight, 4}, {5, 4, kRight, 1}, {5, 0, kLeft, 3}, {5, 2, kLeft, 4}, {5, 4, kLeft, 1},
        {5, 0, kUp, 2},    {5, 3, kUp, 4},    {5, 4, kDown, 3}, {5, 2, kDown, 0}, {5, 0, kDown, 1},
        {9, 8, kRight, 2}, {9, 6, kDown, 7},  {1, 0, kRight, 0}, {1, 0, kUp, 0},
    };
    for (const Case& c : cases) {
        bool reset = false;
        EXPECT_EQ(gStepAreaChoice(c.from, c.n, c.direction, &reset), c.to)
            << "n " << c.n << " from " << c.from << " direction " << c.direction;
    }
}

// The value is the index of the first visible row. A notch moves it by six, then it is held
// between 0 and the entry count less the six visible rows: from 12 of 20 entries, 18 is cut to 14,
// and from 1 a step back would be -5 and becomes 0.
TEST(SkillListWheel, PagesBySixWithinTheList) {
    EXPECT_EQ(gSkillListWheel(0, 7, true), 1);
    EXPECT_EQ(gSkillListWheel(0, 20, true), 6);
    EXPECT_EQ(gSkillListWheel(6, 20, true), 12);
    EXPECT_EQ(gSkillListWheel(12, 20, true), 14);
    EXPECT_EQ(gSkillListWheel(1, 7, false), 0);
    EXPECT_EQ(gSkillListWheel(12, 20, false), 6);
}

// The expected rows fit the pointer's share of the bar taken over the whole entry count, cut to a
// whole number and then held to the last page. At y 110 that is 56 * 20 / 168 = 6.67, so 6; at y
// 221 it is 19, held to 20 - 6 = 14. With seven entries y 200 gives 6, held to 1.
TEST(SkillListBar, ThePointerAlongTheBarGivesTheFirstRowWithinTheList) {
    const struct {
        int32_t y, entries, first;
    } cases[] = {
        {54, 20, 0},    // the bar's top
        {110, 20, 6},   // a third of the way down (56 of 168)
        {221, 20, 14},  // the bottom: the last page
        {40, 20, 0},    // above the bar
        {400, 20, 14},  // below it
        {200, 7, 1},    // seven entries: one row to scroll
    };
    for (const auto& c : cases) EXPECT_EQ(gSkillListBarFirst(c.y, c.entries), c.first) << c.y << " " << c.entries;
}

// Size n costs n times the level-one cost, so the number of payable sizes is the SP divided by
// that cost, rounded down and capped at the choices on offer: 29 / 10 leaves 2. A cost of 0 must
// not reach the division, and it makes the full count payable.
TEST(AreaSizeChoice, TheSpPaysForTheSizesBelowItOverTheLevelOneCost) {
    const struct {
        int64_t sp, cost;
        int32_t count, affordable;
    } cases[] = {
        {30, 10, 5, 3},   // sizes 1-3 at 10 SP a level
        {29, 10, 5, 2},
        {100, 10, 5, 5},  // never more than the choices
        {0, 10, 5, 0},
        {5, 0, 9, 9},     // a skill that costs nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(gAreaChoicesAffordable(c.sp, c.cost, c.count), c.affordable) << c.sp << " SP at " << c.cost;
}

// The gauge is relative to the current level: the value is the experience gained since that
// level's threshold and the maximum is the distance to the next one. With 200 experience at level
// 2 the value is 200 - 150 = 50 and the maximum 300 - 150 = 150. In these rows the maximum is 50 *
// (level + 1), so level 9 needs 500.
TEST(SkillListColumns, TheGaugeRunsFromTheLevelsCostToTheNext) {
    stcCharaRecord r;
    r.mClear();
    const struct {
        int8_t level;
        uint32_t exp;
        int64_t value, max;
    } cases[] = {
        {0, 0, 0, 50},       // level 0: 0 of 50
        {2, 200, 50, 150},   // 150 for level 2, 300 for level 3
        {9, 2250, 0, 500},   // just reached level 9
        {-1, 30, 30, 50},    // a damaged level reads as 0
    };
    for (const auto& c : cases) {
        r.magicLevel[3] = c.level;
        r.magicExp[3] = c.exp;
        const stcSkillUseGauge g = gSkillUseGauge(&r, 3);
        EXPECT_EQ(g.mValue, c.value) << int(c.level);
        EXPECT_EQ(g.mMax, c.max) << int(c.level);
    }
    // Valid slots run from 0 to 95. A slot beyond them, or a null record, yields a maximum of 0
    // instead of a read outside the arrays, so a caller that divides by the maximum has to test it
    // first.
    EXPECT_EQ(gSkillUseGauge(&r, 96).mMax, 0);  // past the slots
    EXPECT_EQ(gSkillUseGauge(nullptr, 0).mMax, 0);
}

TEST(SkillListColumns, TheHeightWindowShowsTheLimitsOrNoLimitAtNinetyNine) {
    stcMagicDatRow row{};
    row.mBytes[kMagicDatHeightUp] = 15;
    row.mBytes[kMagicDatHeightDown] = 7;
    stcSkillHeightLines lines;
    gFormatSkillHeightLines(&row, &lines);
    EXPECT_EQ(lines.mWindowHeight, 96);
    EXPECT_NE(std::string(lines.mUp).find("15"), std::string::npos);
    // The leading space matters: a one-digit limit is padded to two places so that the numbers
    // line up.
    EXPECT_NE(std::string(lines.mDown).find(" 7"), std::string::npos);
    // A 99 in the upper limit alone switches the window to its shorter form. The lower limit is
    // still 7 in the row, yet its line must no longer show it.
    row.mBytes[kMagicDatHeightUp] = 99;
    gFormatSkillHeightLines(&row, &lines);
    EXPECT_EQ(lines.mWindowHeight, 68);
    EXPECT_EQ(std::string(lines.mUp).find("99"), std::string::npos);
    EXPECT_EQ(std::string(lines.mDown).find("7"), std::string::npos);
    // The same struct is passed again, so the 0 shows that a null row overwrites the earlier
    // height of 68.
    gFormatSkillHeightLines(nullptr, &lines);
    EXPECT_EQ(lines.mWindowHeight, 0);
}

class SkillList : public CommandScene {
protected:
    void Open(int8_t shortcut = -1) {
        // The shortcut kind decides where cancel leads: -1 goes back to the unit command menu, 0
        // goes straight to the field. It is written before the phase is entered, so the phase
        // never starts with the value of an earlier Open.
        g_BattleWork.mShortcutKind = shortcut;
        Enter(BATTLE_PHASE_UNIT_COMMAND, BATTLE_PHASE_SKILL_LIST);
    }
};

// With seven skills and six visible rows there is just one row to scroll. A notch asks for six
// rows, and the list's limit of 7 - 6 turns that into a first row of 1.
TEST_F(SkillList, SevenSkillsShowSixRowsAndTheWheelScrollsByOne) {
    std::vector<SkillDesc> skills;
    std::vector<uint16_t> ids;
    for (uint16_t id : {10001, 10002, 10003, 10004, 10011, 10012, 10013}) {
        skills.push_back({id, commandtest::kAreaCentre});
        ids.push_back(id);
    }
    BindSkills(skills);
    Actor(0, 20, 20, ids);
    Open();
    cursortest::TheInput().mouseBits = 0x400000;  // wheel down
    Frames(1);
    // The input is global and keeps its bits, so they are cleared by hand once the frame has read
    // them.
    cursortest::TheInput().mouseBits = 0;
    EXPECT_EQ(g_BattleMenuWork.mSkillListFirst, 1);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_LIST);
}

TEST_F(SkillList, HoldingTheLeftButtonOnTheScrollBarMovesTheListWithoutDeciding) {
    std::vector<SkillDesc> skills;
    std::vector<uint16_t> ids;
    for (uint16_t id : {10001, 10002, 10003, 10004, 10011, 10012, 10013}) {
        skills.push_back({id, commandtest::kAreaCentre});
        ids.push_back(id);
    }
    BindSkills(skills);
    Actor(0, 20, 20, ids);
    Open();
    // The pointer is put over the scroll bar. Height 200 with seven entries is the case from the
    // bar table above that gives a first row of 1.
    cursortest::TheInput().mouseX = 610;
    cursortest::TheInput().mouseY = 200;
    cursortest::TheInput().mouseBits = 0x1;  // left button
    Frames(1);
    cursortest::TheInput().mouseBits = 0;
    EXPECT_EQ(g_BattleMenuWork.mSkillListFirst, 1);
    // The left button also serves to decide on a row, so staying in the list phase shows that the
    // bar took the click for itself.
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_LIST);
}

TEST_F(SkillList, DecideFillsTheSelectionFromTheRow) {
    // After the id and the area come the range 4, the upper height limit 15 and the lower height
    // limit 7, the same numbers expected in g_BattleWork below.
    SkillDesc s{10001, commandtest::kAreaCross, 4, 15, 7};
    BindSkills({s});
    clsCharacter* u = Actor(0, 20, 20, {10001});
    // Starts at a value other than 0, so that the 0 expected after deciding proves a write.
    u->mMoveMode = 1;
    Open();
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_TARGET_AREA);
    EXPECT_EQ(u->mMoveMode, 0) << "a unit that has not moved aims as on its first move";
    EXPECT_EQ(g_BattleWork.mSkillSlot, 0);
    EXPECT_EQ(g_BattleWork.mRange, 4);
    EXPECT_EQ(g_BattleWork.mHeightLimitUp, 15);
    EXPECT_EQ(g_BattleWork.mHeightLimitDown, 7);
    // The row counts area shapes from 1 because 0 means a free area, while the selection counts
    // from 0; hence the minus one.
    EXPECT_EQ(g_BattleWork.mAreaChoice, commandtest::kAreaCross - 1);
    EXPECT_EQ(g_BattleWork.mAreaFacing, u->mGetFacingDirection());
}

// An area of 0 in the row sends the decision to the size choice instead of straight to targeting.
// At level 3 the limit is 4 sizes, and the choice begins at index 0, the smallest size.
TEST_F(SkillList, AFreeAreaSkillGoesToTheSizeChoiceLimitedByItsLevel) {
    BindSkills({{10001, 0}});
    Actor(0, 20, 20, {10001}, 100, 3);
    Open();
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_CONFIRM);
    EXPECT_EQ(g_BattleWork.mAreaChoiceLimit, 4);
    EXPECT_EQ(g_BattleWork.mAreaChoice, 0);

    // Flag 4094 lifts the limit to the full nine sizes whatever the level. The list is opened and
    // decided again because the limit is worked out on that path.
    gSetGameFlag(4094);
    Open();
    Press(kDecide);
    EXPECT_EQ(g_BattleWork.mAreaChoiceLimit, 9);
}

// The row's straight-line flag gives range shape 1: the four lines through
// the user, so a diagonal cell the diamond would take is out of range.
TEST_F(SkillList, AStraightLineSkillAimsAlongTheFourLinesOnly) {
    // The range is 2. The enemy at (21, 21) is one step along each axis from the user at (20, 20),
    // a distance of 2 that the diamond would accept; the one at (22, 20) is also 2 away but lies
    // on a line.
    SkillDesc s{10001, commandtest::kAreaCentre, 2};
    s.straightLine = 1;
    BindSkills({s});
    Actor(0, 20, 20, {10001});
    Enemy(1, 21, 21);
    Enemy(2, 22, 20);
    Open();
    Press(kDecide);
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_TARGET_AREA);
    EXPECT_EQ(g_BattleWork.mRangeShape, 1);
    // A cell is 12 units wide, so cell * 12 + 6 puts the cursor in its middle: cell 21 is at 258.
    g_Cursor.mSetPosition(21 * 12 + 6, 10.0f, 21 * 12 + 6);  // diagonal, two steps away
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_TARGET_AREA);
    // The refusal must leave nothing behind: the phase stays in targeting and no action is queued.
    EXPECT_EQ(g_BattleWork.actionCount, 0);
    g_Cursor.mSetPosition(22 * 12 + 6, 10.0f, 20 * 12 + 6);  // on the line
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(g_BattleWork.actionCount, 1);

    // The same skill is bound again without the flag, to show that the shape is rewritten on each
    // decision and does not stay at 1 from the run before.
    BindSkills({{10001, commandtest::kAreaCentre, 2}});
    Open();
    Press(kDecide);
    EXPECT_EQ(g_BattleWork.mRangeShape, 0) << "without the flag the range is the diamond";
}

// A skill without an attack area reaches 3 plus the user's passives 635, 48
// and 413, the adjacent allies' 862, the best ally aura 193 and level / 3,
// within 1..9 (each passive of the scene is worth 1).
TEST_F(SkillList, AFreeAreaSkillsRangeAddsThePassivesAndTheLevel) {
    const struct {
        const char* what;
        std::vector<uint16_t> own, ally;
        int32_t level;
        bool allyAdjacent;
        int32_t range;
    } cases[] = {
        {"plain", {}, {}, 1, true, 3},
        {"level 6", {}, {}, 6, true, 5},
        {"own 635, 48 and 413", {635, 48, 413}, {}, 1, true, 6},
        {"an adjacent ally's 862", {}, {862}, 1, true, 4},
        {"an adjacent ally's aura 193", {}, {193}, 1, true, 4},
        {"a distant ally gives nothing", {}, {862, 193}, 1, false, 3},
        {"capped at 9", {635, 48, 413}, {862, 193}, 9, true, 9},
    };
    for (const auto& c : cases) {
        BindSkills({{10001, 0}});
        // Both units are set up anew for each case. The expected numbers rely on this, since
        // passives kept from an earlier case would add to the next one.
        clsCharacter* u = Actor(0, 20, 20, {10001}, 100, c.level);
        for (uint16_t p : c.own) GivePassive(u->mRecord, p);
        // At x 21 the ally stands next to the user, at x 25 it is five cells away and gives
        // neither 862 nor 193.
        clsCharacter* ally = Actor(1, c.allyAdjacent ? 21 : 25, 20, {});
        for (uint16_t p : c.ally) GivePassive(ally->mRecord, p);
        // The user is named as the active unit after the ally has been placed, so that the list
        // opens for unit 0.
        g_BattleWork.activeUnit = 0;
        Open();
        Press(kDecide);
        ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_CONFIRM) << c.what;
        EXPECT_EQ(g_BattleWork.mRange, c.range) << c.what;
        // The phase and the helper must agree, as other code may ask the helper for the range
        // without opening the list.
        EXPECT_EQ(gGetFreeSkillRange(*u, g_MagicDat.mFindRow(10001)), c.range) << c.what;
    }
}

// The tower a tower skill reaches by is the whole carried tower, an object
// character in it as well (as the command menu counts it).
TEST_F(SkillList, ATowerSkillCountsAnObjectCarriedInTheTower) {
    BindSkills({{951, commandtest::kAreaCentre}});
    clsCharacter* u = Actor(0, 20, 20, {951});
    clsCharacter* object = Actor(1, 20, 20, {});
    // Class group 51 makes this unit an object character, the kind that a count of ordinary units
    // could pass over.
    object->mRecord->classGroup = 51;
    // Carrying is a link held at both ends: the carrier names the carried unit and the carried
    // unit names its carrier. Both are set here and both are undone at the end.
    u->mCarrying = 1;
    object->mCarriedBy = 0;
    g_BattleWork.activeUnit = 0;
    Open();
    Press(kDecide);
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_TARGET_AREA);
    // The 1 is the number of carried units, here just the object. Had it been left out, the range
    // would be the one for an empty tower.
    EXPECT_EQ(g_BattleWork.mRange, gGetTowerAttackRange(1, g_MagicDat.mFindRow(951)));
    u->mCarrying = -1;
    object->mCarriedBy = -1;
}

TEST_F(SkillList, UnderFlag3400EverySkillCostsNothing) {
    BindSkills({{10001, commandtest::kAreaCentre}});
    Actor(0, 20, 20, {10001}, 0);
    Open();
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_LIST);  // 10 SP it does not have
    // The flag is set while the list is still open, and the next press succeeds with 0 SP. The
    // cost is therefore not fixed when the list is entered.
    gSetGameFlag(3400);
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_TARGET_AREA);
}

// Covers the rule that refuses a skill on the current map type. The pairs differ by skill: 10901
// passes on type 3 but not on 1, 13081 passes on 7 but not on 3, and 10001 has no such tie. Flag
// 3430 refuses 10901 even on type 3, where it would otherwise pass.
TEST_F(SkillList, SkillsBoundToMapTypesAreRefusedElsewhere) {
    BindSkills({{10901}, {10903}, {10905}, {10906}, {13081}, {10001}});
    const uint8_t savedType = g_GameWork.g_MapType;
    const struct {
        uint16_t skill;
        uint8_t mapType;
        bool flag3430;
        bool blocked;
    } cases[] = {
        {10901, 3, false, false}, {10901, 1, false, true}, {10901, 3, true, true}, {10903, 3, false, false},
        {10903, 5, false, true},  {10905, 5, false, false}, {10906, 3, false, false}, {10906, 6, false, true},
        {13081, 7, false, false}, {13081, 3, false, true},  {10001, 1, false, false},
    };
    for (const auto& c : cases) {
        g_GameWork.g_MapType = c.mapType;
        if (c.flag3430) gSetGameFlag(3430);
        const stcMagicDatRow* row = g_MagicDat.mFindRow(c.skill);
        ASSERT_NE(row, nullptr) << c.skill;
        EXPECT_EQ(gIsSkillBlockedHere(row), c.blocked) << c.skill << " on map type " << int(c.mapType);
        // Cleared after each case, set or not, so that the flag cannot reach the next one.
        gClearGameFlag(3430);
    }
    g_GameWork.g_MapType = savedType;
}

// Being listed and being usable are separate checks. On map type 5 the list still shows 10903,
// although the test above has the same skill refused there. Skill 13091 appears for team 1 and is
// left out for team 0.
TEST_F(SkillList, TheListLeavesOutSkillsOfOtherMapsAndTeams) {
    BindSkills({{10001}, {10903}, {10904}, {13091}});
    clsCharacter* u = Actor(0, 10, 10, {10001, 10903, 10904, 13091});
    const uint8_t savedType = g_GameWork.g_MapType;
    const struct {
        uint8_t mapType;
        uint8_t team;
        std::vector<uint16_t> listed;
    } cases[] = {
        {1, 0, {10001}},
        {3, 0, {10001, 10903, 10904}},
        {5, 1, {10001, 10903, 13091}},
    };
    for (const auto& c : cases) {
        g_GameWork.g_MapType = c.mapType;
        u->mRecord->origin = c.team;
        int16_t slots[96];
        // The function fills in slot indexes of the record and returns how many there are. Entries
        // from n onwards are not written to by this contract, so the loop stops at n and turns
        // each slot into a skill id through its learned id.
        const int32_t n = gListUsableSkills(u->mRecord, slots, 96, 0);
        std::vector<uint16_t> listed;
        for (int32_t i = 0; i < n; ++i) listed.push_back(gSkillIdFromLearnId(u->mRecord->magicId[slots[i]]));
        // Whole vectors are compared, so the order of the list counts as well as its content.
        EXPECT_EQ(listed, c.listed) << "map type " << int(c.mapType) << " team " << int(c.team);
    }
    u->mRecord->origin = 0;
    g_GameWork.g_MapType = savedType;
}

// Hidden slots and weapon skills the character cannot wield stay out of the
// list: a slot below level 0 or with bit 7 of its flag byte, a weapon row of
// another kind (unless a linked partner's weapon is of it), and every weapon
// row for a class of category 1.
TEST_F(SkillList, TheListLeavesOutHiddenSlotsAndWeaponsTheCharacterCannotWield) {
    commandtest::SkillDesc sword{10002};
    // The weapon kind this row asks for. The character meets it when attackType is 3, or through
    // an active link.
    sword.weaponKind = 3;
    BindSkills({{10001}, sword});
    clsCharacter* u = Actor(0, 10, 10, {10001, 10002});
    stcCharaRecord& r = *u->mRecord;
    const int32_t plain = SlotOf(&r, 10001), weapon = SlotOf(&r, 10002);
    // The scene's class rows are its own bytes: the category is set in place.
    uint8_t* classRow = const_cast<uint8_t*>(r.mGetClassRow());
    ASSERT_NE(classRow, nullptr);
    // The byte belongs to the class row and not to the character, so it is saved here and written
    // back after the loop.
    const uint8_t savedCategory = classRow[kClassRowCategoryByte];
    ASSERT_GE(plain, 0);
    ASSERT_GE(weapon, 0);
    const struct {
        const char* name;
        int8_t plainLevel;
        uint8_t plainFlag;
        uint8_t attackType;
        bool linked;
        uint8_t category;
        std::vector<uint16_t> listed;
    } cases[] = {
        {"both usable", 1, 1, 3, false, 0, {10001, 10002}},
        {"a slot below level 0", -1, 1, 3, false, 0, {10002}},
        {"a slot whose flag hides it", 1, 0x81, 3, false, 0, {10002}},
        {"another weapon in hand", 1, 1, 2, false, 0, {10001}},
        {"the partner's weapon", 1, 1, 2, true, 0, {10001, 10002}},
        {"a class of category 1", 1, 1, 3, false, 1, {10001}},
    };
    for (const auto& c : cases) {
        r.magicLevel[plain] = c.plainLevel;
        r.magicGrowFlag[plain] = c.plainFlag;
        r.attackType = c.attackType;
        r.linkActive = c.linked ? 1 : 0;
        r.linkPartner[1] = c.linked ? 1 : -1;
        // The kind is 3 in every case, the unlinked ones included. In "another weapon in hand" it
        // is therefore the inactive link that keeps 10002 out, not a missing weapon.
        r.equip[1].kind = 3;
        classRow[kClassRowCategoryByte] = c.category;
        int16_t slots[96];
        const int32_t n = gListUsableSkills(&r, slots, 96, 0);
        std::vector<uint16_t> listed;
        for (int32_t i = 0; i < n; ++i) listed.push_back(gSkillIdFromLearnId(r.magicId[slots[i]]));
        EXPECT_EQ(listed, c.listed) << c.name;
    }
    classRow[kClassRowCategoryByte] = savedCategory;
}

// The refusals that follow the battle's state: 10901 once a battle (the
// mark a new battle clears), 13091/13092 with a window skin or no unit of
// team 2, 13132/13202 outside the survival mode or with a skin, 13191/13212
// with no deployment left, healing rows under the mode points.
TEST_F(SkillList, RefusalsFollowTheBattlesStateAndCounts) {
    commandtest::SkillDesc heal{10010};
    // Type 4 marks the row as healing, which is what the mode-points case looks at; 10001 under
    // the same flag stays allowed.
    heal.type = 4;
    BindSkills({{10901}, {13091}, {13132}, {13212}, heal, {10001}});
    const uint8_t savedType = g_GameWork.g_MapType;
    const int32_t savedDeploy = gGetDeployableCount();
    // Type 3 is held for the whole table because 10901 is allowed on it, so a refusal comes from
    // the state under test and not from the map.
    g_GameWork.g_MapType = 3;
    clsCharacter* enemy = Enemy(5, 30, 30);
    enemy->mSide = 2;
    const struct {
        const char* name;
        uint16_t skill;
        uint8_t used10901;
        int32_t skin;
        bool team2;
        std::vector<int32_t> flags;
        int32_t deployable;
        bool blocked;
    } cases[] = {
        {"10901 not used yet", 10901, 0, 0, true, {}, 1, false},
        {"10901 used", 10901, 1, 0, true, {}, 1, true},
        {"13091 plain", 13091, 0, 0, true, {}, 1, false},
        {"13091 with a skin", 13091, 0, 1, true, {}, 1, true},
        {"13091 with no team 2", 13091, 0, 0, false, {}, 1, true},
        {"13132 in the survival mode", 13132, 0, 0, true, {3433}, 1, false},
        {"13132 outside it", 13132, 0, 0, true, {}, 1, true},
        {"13132 with a skin", 13132, 0, 2, true, {3433}, 1, true},
        {"13212 with a deployment", 13212, 0, 0, true, {}, 1, false},
        {"13212 with none", 13212, 0, 0, true, {}, 0, true},
        {"healing", 10010, 0, 0, true, {}, 1, false},
        {"healing under the mode points", 10010, 0, 0, true, {3434}, 1, true},
        {"an ordinary skill under them", 10001, 0, 0, true, {3434}, 1, false},
    };
    for (const auto& c : cases) {
        // Each case writes the complete state, including values it does not care about, so the
        // rows can be reordered or added to freely.
        g_BattleCommandSwitch = c.used10901;
        gSetWindowSkin(c.skin);
        // The side 2 unit stays in place and is switched on or off; an inactive unit does not
        // count as a member of team 2.
        enemy->mActive = c.team2 ? 1 : 0;
        for (int32_t f : c.flags) gSetGameFlag(f);
        gSetDeployableCount(c.deployable);
        EXPECT_EQ(gIsSkillBlockedHere(g_MagicDat.mFindRow(c.skill)), c.blocked) << c.name;
        for (int32_t f : c.flags) gClearGameFlag(f);
    }
    gSetWindowSkin(0);
    g_BattleCommandSwitch = 0;
    gSetDeployableCount(savedDeploy);
    g_GameWork.g_MapType = savedType;
}

// Using 10901 marks it for the battle: a second use is refused until a new
// battle's set-up.
TEST_F(SkillList, SkillTenNineOhOneIsUsedOncePerBattle) {
    BindSkills({{10901}});
    const uint8_t savedType = g_GameWork.g_MapType;
    g_GameWork.g_MapType = 3;
    Actor(0, 20, 20, {10901});
    g_BattleCommandSwitch = 0;
    Open();
    Press(kDecide);
    // This skill needs no target, so the decision passes over the targeting phase and ends in the
    // field.
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(g_BattleCommandSwitch, 1);
    EXPECT_TRUE(gIsSkillBlockedHere(g_MagicDat.mFindRow(10901)));
    g_BattleCommandSwitch = 0;
    g_GameWork.g_MapType = savedType;
}

TEST_F(SkillList, SkillTenNineOhOneTakesEffectAtOnceAndGainsUseExperience) {
    BindSkills({{10901}});
    const uint8_t savedType = g_GameWork.g_MapType;
    g_GameWork.g_MapType = 3;
    clsCharacter* u = Actor(0, 20, 20, {10901});
    const int32_t slot = SlotOf(u->mRecord, 10901);
    ASSERT_GE(slot, 0);
    u->mRecord->magicGrowFlag[slot] = 1;
    const uint32_t before = u->mRecord->magicExp[slot];
    // Stops any shake left from before, so that the amplitude read below comes from this skill.
    g_GameCamera.mShakeVertical(0.0f, 0);
    Open();
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_FLOAT_EQ(g_GameCamera.mShakeVerticalAmp, 8.0f) << "the camera shakes, 8 over 15 frames";
    // Frames may already have passed during the press, so the remaining count is checked as a
    // range from 1 to 15 and not as an exact number.
    EXPECT_GT(g_GameCamera.mShakeFrames, 0);
    EXPECT_LE(g_GameCamera.mShakeFrames, 15);
    g_GameCamera.mShakeVertical(0.0f, 0);
    EXPECT_EQ(u->mTurnState, 2);
    EXPECT_EQ(u->mRecord->sp, 90);  // 10 SP at level 1
    EXPECT_GT(u->mRecord->magicExp[slot], before);
    // Once used, the battle refuses it until the next battle starts.
    EXPECT_EQ(g_BattleCommandSwitch, 1);
    // The battle's own set-up clears the mark, which also leaves the global at 0 for the next
    // test.
    gResetBattleOnEntry();
    EXPECT_EQ(g_BattleCommandSwitch, 0);
    g_GameWork.g_MapType = savedType;
}

TEST_F(SkillList, CancelReturnsToTheMenuOrToTheField) {
    BindSkills({{10001, commandtest::kAreaCentre}});
    Actor(0, 20, 20, {10001});
    Open(-1);
    Press(kCancel);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_UNIT_COMMAND);
    Open(0);
    Press(kCancel);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    // Leaving for the field also has to empty the phase stack, or a later cancel could return to a
    // phase that is over.
    EXPECT_EQ(g_BattleWork.phaseDepth, 0);
}

// What the list and the size choice drew through the PC layer's hooks.
struct ListSeen {
    std::vector<int32_t> gaugeY;
    int64_t gaugeValue = -1, gaugeMax = -1;
    int32_t gaugeX = -1, gaugeWidth = -1;
    int32_t windowX = -1, windowY = -1, windowLevel = -1;
    const stcMagicDatRow* windowRow = nullptr;
    int32_t gridX = -1, gridY = -1, gridCount = -1, gridAffordable = -1;
    std::vector<int32_t> iconNameY;
    int32_t iconKind = -1;
    int32_t arrowsY = -1, arrowsHeight = -1, arrowsTotal = -1;
};
// Global because the hooks are lambdas without captures and have no other way to reach the running
// test.
ListSeen g_ListSeen;

class SkillListDrawn : public CommandScene {
protected:
    void SetUp() override {
        CommandScene::SetUp();
        g_ListSeen = ListSeen{};
        // Starts from the hooks in use, so that the ones not replaced below keep working.
        mHooks = gChoiceWindowHooks();
        mHooks.mGaugeBar = [](int32_t x, int32_t y, uint32_t, int32_t w, int64_t value, int64_t max, const int32_t*) {
            g_ListSeen.gaugeY.push_back(y);
            g_ListSeen.gaugeX = x;
            g_ListSeen.gaugeWidth = w;
            g_ListSeen.gaugeValue = value;
            g_ListSeen.gaugeMax = max;
        };
        mHooks.mMagicInfoWindow = [](int32_t x, int32_t y, const stcCharaRecord*, const stcMagicDatRow* row,
                                     int32_t level) {
            g_ListSeen.windowX = x;
            g_ListSeen.windowY = y;
            g_ListSeen.windowRow = row;
            g_ListSeen.windowLevel = level;
        };
        mHooks.mSkillNameWithIcon = [](int32_t x, int32_t y, uint32_t, int32_t kind, int32_t, const char*,
                                       const int32_t*) {
            EXPECT_EQ(x, 58);
            g_ListSeen.iconNameY.push_back(y);
            g_ListSeen.iconKind = kind;
        };
        mHooks.mScrollArrows = [](int32_t x, int32_t y, int32_t w, int32_t h, int32_t, int32_t visible, int32_t total) {
            EXPECT_EQ(x, 48);
            EXPECT_EQ(w, 554);
            EXPECT_EQ(visible, 6);
            g_ListSeen.arrowsY = y;
            g_ListSeen.arrowsHeight = h;
            g_ListSeen.arrowsTotal = total;
        };
        mHooks.mAreaChoiceGrid = [](int32_t x, int32_t y, int32_t count, int32_t affordable) {
            g_ListSeen.gridX = x;
            g_ListSeen.gridY = y;
            g_ListSeen.gridCount = count;
            g_ListSeen.gridAffordable = affordable;
        };
        gSetChoiceWindowHooks(&mHooks);
    }
    void TearDown() override {
        // The hooks are taken out first, since they point into this fixture. The skill table is
        // then put back for a similar reason: the bytes bound by a test belong to mSkillTable and
        // go away with it.
        gSetChoiceWindowHooks(nullptr);
        g_SkillDat.mRows = mSavedSkillRows;
        g_SkillDat.mCount = mSavedSkillCount;
        CommandScene::TearDown();
    }
    // An mskill.dat row for the learned id with its kind icon byte.
    void BindSkillRow(uint16_t learnId, uint8_t iconKind) {
        // Remembers the table in use before replacing it, so call this at most once in a test; a
        // second call would save the test's own rows.
        mSavedSkillRows = g_SkillDat.mRows;
        mSavedSkillCount = g_SkillDat.mCount;
        mSkillTable = fixtures::MakePlainMember({fixtures::SkillRow(learnId, 1).u8(10, iconKind)});
        ASSERT_TRUE(gBindDataBase(&g_SkillDat, mSkillTable.data(), mSkillTable.size(), "mskill.dat"));
    }
    stcChoiceWindowHooks mHooks{};
    std::vector<uint8_t> mSkillTable;
    // Also saved when the fixture is built, so TearDown restores the right table in tests that
    // never call BindSkillRow.
    stcSkillDat* mSavedSkillRows = g_SkillDat.mRows;
    uint16_t mSavedSkillCount = g_SkillDat.mCount;
};

TEST_F(SkillListDrawn, EachRowHasItsGaugeAndTheCursorSkillItsMagicWindow) {
    BindSkills({{10001, commandtest::kAreaCentre}, {10002, commandtest::kAreaCentre}});
    clsCharacter* u = Actor(0, 20, 20, {10001, 10002}, 100, 2);
    const int32_t slot = SlotOf(u->mRecord, 10002);
    ASSERT_GE(slot, 0);
    BindSkillRow(u->mRecord->magicId[slot], 3);  // only the second skill has an mskill.dat row
    u->mRecord->magicLevel[slot] = 2;
    u->mRecord->magicExp[slot] = 200;
    g_BattleWork.mShortcutKind = -1;
    Enter(BATTLE_PHASE_UNIT_COMMAND, BATTLE_PHASE_SKILL_LIST);
    // The cursor is placed after entering the phase, so the drawn frame has it on the second
    // skill.
    g_BattleMenuWork.mSkillListRow = 1;
    g_BattleMenuWork.mSkillListFirst = 0;
    Frames(1);
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_LIST);
    // Rows are 28 apart, starting at 57, and the gauge sits 9 below the row's top. The vector
    // gathers calls across frames, so this exact match also needs just one drawn frame.
    EXPECT_EQ(g_ListSeen.gaugeY, (std::vector<int32_t>{57 + 9, 85 + 9}));
    EXPECT_EQ(g_ListSeen.gaugeX, 327);
    EXPECT_EQ(g_ListSeen.gaugeWidth, 128);
    EXPECT_EQ(g_ListSeen.gaugeValue, 50);  // the second row's: 200 past level 2's 150
    EXPECT_EQ(g_ListSeen.gaugeMax, 150);
    EXPECT_EQ(g_ListSeen.windowX, 48);
    EXPECT_EQ(g_ListSeen.windowY, 242);
    EXPECT_EQ(g_ListSeen.windowRow, g_MagicDat.mFindRow(10002));
    EXPECT_EQ(g_ListSeen.iconNameY, (std::vector<int32_t>{85 - 3}));  // the second row's name, with its icon
    EXPECT_EQ(g_ListSeen.iconKind, 3);
    EXPECT_EQ(g_ListSeen.arrowsTotal, -1) << "two skills need no scroll arrows";
}

TEST_F(SkillListDrawn, SevenSkillsShowTheScrollArrows) {
    std::vector<SkillDesc> skills;
    std::vector<uint16_t> ids;
    for (uint16_t id : {10001, 10002, 10003, 10004, 10011, 10012, 10013}) {
        skills.push_back({id, commandtest::kAreaCentre});
        ids.push_back(id);
    }
    BindSkills(skills);
    Actor(0, 20, 20, ids);
    g_BattleWork.mShortcutKind = -1;
    Enter(BATTLE_PHASE_UNIT_COMMAND, BATTLE_PHASE_SKILL_LIST);
    Frames(1);
    EXPECT_EQ(g_ListSeen.arrowsY, 39);
    // Six rows of 28 plus 33, less 12, make 189: the height follows the visible rows and not the
    // seven entries.
    EXPECT_EQ(g_ListSeen.arrowsHeight, 6 * 28 + 33 - 12);
    EXPECT_EQ(g_ListSeen.arrowsTotal, 7);
    EXPECT_EQ(g_ListSeen.gaugeY.size(), 6u);
}

TEST_F(SkillListDrawn, TheSizeGridDimsTheSizesTheSpCannotPay) {
    BindSkills({{10001, 0}});
    Actor(0, 20, 20, {10001}, 30);
    // The selection is filled in by hand because the test enters the size choice directly, without
    // the decision in the list that would set it.
    g_BattleWork.mSkillSlot = 0;
    g_BattleWork.mAreaChoiceLimit = 5;
    g_BattleWork.mAreaChoice = 0;
    Enter(BATTLE_PHASE_SKILL_LIST, BATTLE_PHASE_SKILL_CONFIRM);
    Frames(1);
    EXPECT_EQ(g_ListSeen.gridX, 48);
    EXPECT_EQ(g_ListSeen.gridY, 27);
    EXPECT_EQ(g_ListSeen.gridCount, 5);
    EXPECT_EQ(g_ListSeen.gridAffordable, 3);  // 30 SP at 10 a level
}

// Adds nothing to the scene; it gives the tests of the size choice a suite name of their own.
class AreaChoicePhase : public CommandScene {};

TEST_F(AreaChoicePhase, DecideRefusesASizeTheSpCannotPay) {
    BindSkills({{10001, 0}});
    Actor(0, 20, 20, {10001}, 30);
    g_BattleWork.mSkillSlot = 0;
    g_BattleWork.mAreaChoiceLimit = 5;
    g_BattleWork.mAreaChoice = 3;  // size 4: 40 SP
    Enter(BATTLE_PHASE_SKILL_LIST, BATTLE_PHASE_SKILL_CONFIRM);
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_CONFIRM);
    // Index 3 heads the second column, so left leads to index 0 in the same row.
    Press(kLeft);  // size 1: 10 SP
    EXPECT_EQ(g_BattleWork.mAreaChoice, 0);
    Press(kDecide);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_TARGET_AREA);
}

// Runs the index steps through real key presses with five sizes: 1 to 4, then a wrap back to 1,
// then down to 2. Cancel returns to the phase named first in Enter.
TEST_F(AreaChoicePhase, RightStepsAColumnAndCancelReturnsToTheList) {
    BindSkills({{10001, 0}});
    Actor(0, 20, 20, {10001});
    g_BattleWork.mSkillSlot = 0;
    g_BattleWork.mAreaChoiceLimit = 5;
    g_BattleWork.mAreaChoice = 1;
    Enter(BATTLE_PHASE_SKILL_LIST, BATTLE_PHASE_SKILL_CONFIRM);
    Press(kRight);
    EXPECT_EQ(g_BattleWork.mAreaChoice, 4);
    Press(kRight);
    EXPECT_EQ(g_BattleWork.mAreaChoice, 1);
    Press(kDown);
    EXPECT_EQ(g_BattleWork.mAreaChoice, 2);
    Press(kCancel);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SKILL_LIST);
}

}  // namespace
