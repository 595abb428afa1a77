// The attack target choice driven through the battle task: one task frame a
// frame, the program's own game buttons over a filled input back end, the
// mouse of the cursor tests' fake services, the sounds recorded.

#include "game/rt560e/screens/battle/attack_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/field/hexmap/range_overlay.h"
#include "game/rt560e/screens/battle/choice_windows.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"

namespace {

// Runs the attack target choice one frame at a time through a phase driver and checks the phase,
// the cursor, the queued actions and the sounds after each step. A test places units with Fighter,
// writes the candidate lists and pushes the phase with Open, then sends input with Press, which
// runs exactly one frame. Each test that opens the choice runs a frame without input before it
// sends any. The units, the battle work, the action queue and the map are globals shared by all
// tests, so SetUp and TearDown put them back, and tests that loop over cases reset part of them
// again per case.
constexpr float kTargetGround = -10.0f;
constexpr int32_t kDecideButton = 8, kCancelButton = 7;
// These are bit masks for the mouse state, while the two buttons above are indices used as keys of
// the pressed map, so the two kinds can't be swapped in a Press call.
constexpr uint32_t kWheelUpBit = 0x200000, kWheelDownBit = 0x400000, kLeftPressBit = 0x1;

using fixtures::BattlePhaseDriver;

class AttackTarget : public cursortest::CursorScene {
protected:
    // The base scene is set up first because the map, heights and battle work are then changed on
    // top of it. The driver starts in the command menu phase, which is where a cancelled choice
    // has to return. Unit indices given to Fighter must stay below the 16 records made here.
    void SetUp() override {
        CursorScene::SetUp();
        mRecords.resize(16);
        terraintest::ResetFlatMap(40, 40);
        // The same height is written into each unit by Fighter, so the units stand on the ground
        // of the map.
        cursortest::ResetHeights(kTargetGround);
        g_MapGimmicks.mClear();
        stcBattleWork& w = g_BattleWork;
        // The battle work outlives a test: without these resets a new choice could start with the
        // cursor, scroll position, link step or queue of the one before.
        w.actionCount = w.actionPos = 0;
        w.targetListCursor = w.targetListTop = 0;
        w.lookUnit = -1;
        w.mLinkCount = 0;
        w.mAttackTargetCounts[0] = w.mAttackTargetCounts[1] = 0;
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_UNIT_COMMAND);
        // The end tests would end a battle without a unit on each side.
        cursortest::KeepBattleGoing();
    }
    // The driver goes first, while the scene it ran on still exists, and the base scene goes last.
    // The global units outlive the fixture, so they are made inactive here rather than left for
    // the next test to find.
    void TearDown() override {
        mDriver.reset();
        cursortest::ReleaseButtons();
        cursortest::TheInput() = {};
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        g_BattleWork.actionCount = 0;
        gClearRangeOverlay();
        g_MapGimmicks.mClear();
        terraintest::ResetFlatMap(0, 0);
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    // The side is written both to the record's origin and to the unit itself, and the two have to
    // agree. The height is set after Place so that it replaces whatever Place left there.
    clsCharacter* Fighter(int32_t i, int32_t side, int32_t cx, int32_t cz, uint16_t classId = 1010) {
        stcCharaRecord* r = Record(i, classId);
        r->origin = static_cast<uint8_t>(side);
        r->classByte424 = 3;
        clsCharacter* u = Place(i, r, classId, cx, cz);
        u->mPos[1] = u->mGroundY = kTargetGround;
        u->mSide = static_cast<uint8_t>(side);
        return u;
    }
    // The acting unit 0 at (10, 10) with the listed targets of step 0 (and
    // step 1), phase 30 pushed over the command menu.
    void Open(std::initializer_list<int16_t> first, std::initializer_list<int16_t> second = {}) {
        // The lists are copied without a bounds check, so a caller must stay within the size of
        // mAttackTargets. The cursor and the scroll position are not reset here; a test that opens
        // the choice again has to clear them itself.
        stcBattleWork& w = g_BattleWork;
        w.activeUnit = 0;
        w.mAttackTargetCounts[0] = static_cast<int16_t>(first.size());
        std::copy(first.begin(), first.end(), w.mAttackTargets[0]);
        w.mAttackTargetCounts[1] = static_cast<int16_t>(second.size());
        std::copy(second.begin(), second.end(), w.mAttackTargets[1]);
        gPushBattlePhase(BATTLE_PHASE_ATTACK_TARGET);
    }
    // Buttons, mouse bits and the moved flag are cleared after the frame, so a press lasts for one
    // frame and can't leak into the next. The mouse position is kept on purpose: a test can point
    // at a row first and click it with a later Press.
    void Press(std::initializer_list<int32_t> buttons, uint32_t mouse = 0) {
        std::map<int32_t, int32_t> pressed;
        for (int32_t b : buttons) pressed[b] = 2;
        cursortest::SetButtons({}, pressed);
        cursortest::TheInput().mouseBits = mouse;
        mDriver->Frame();
        cursortest::ReleaseButtons();
        cursortest::TheInput().mouseBits = 0;
        cursortest::TheInput().mouseMoved = false;
    }
    static int32_t Count(int32_t sound, const std::vector<int32_t>& sounds) {
        return static_cast<int32_t>(std::count(sounds.begin(), sounds.end(), sound));
    }
    std::unique_ptr<BattlePhaseDriver> mDriver;
};

// The arguments are the current top, the number of entries, the visible rows and the direction.
// The result stays between 0 and the entries minus the rows: from 12 of 20, a page down would give
// 18 but stops at 14, and from 3 a page up would give -3 but stops at 0.
TEST(ListWheel, PagesBySixAndStopsAtTheEnd) {
    EXPECT_EQ(gListWheelTop(0, 8, 6, true), 2) << "0 + 6 reaches past 8: the last page";
    EXPECT_EQ(gListWheelTop(0, 20, 6, true), 6);
    EXPECT_EQ(gListWheelTop(6, 20, 6, true), 12);
    EXPECT_EQ(gListWheelTop(12, 20, 6, true), 14);
    EXPECT_EQ(gListWheelTop(3, 20, 6, false), 0);
    EXPECT_EQ(gListWheelTop(0, 4, 6, true), 0) << "a short list never scrolls";
}

TEST_F(AttackTarget, MoreThanSixCandidatesScrollBySixWithTheWheel) {
    Fighter(0, 0, 10, 10);
    // The formula gives eight different cells, from (11, 11) for unit 1 to (12, 13) for unit 8,
    // and none of them is the actor's cell (10, 10).
    for (int16_t i = 1; i <= 8; ++i) Fighter(i, 1, 10 + (i % 3), 11 + i / 3);
    Open({1, 2, 3, 4, 5, 6, 7, 8});
    Press({});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_ATTACK_TARGET);
    EXPECT_EQ(g_BattleWork.cursorUnit, 1);
    // Eight candidates in six rows allow a top of at most 2. Index 2 of the list is unit 3, so the
    // cursor unit follows the scrolled list.
    Press({}, kWheelDownBit);
    EXPECT_EQ(g_BattleWork.targetListTop, 2);
    EXPECT_EQ(g_BattleWork.cursorUnit, 3) << "the first visible row";
    Press({}, kWheelUpBit);
    EXPECT_EQ(g_BattleWork.targetListTop, 0);
}

// The drawing hook in the next test captures nothing, so it needs a variable outside the test body
// to store the names it is given.
std::vector<std::string> g_ListedNames;

// The level after an object's name comes from a data text: it is filled as a
// message format, never handed to printf, so conversions it has no value for
// stay as they are.
TEST_F(AttackTarget, AnObjectsLevelTextIsFilledAsAMessageFormat) {
    const std::vector<uint8_t> text = fixtures::MakeGameStringFile({{60125, 0, " Lv%d%s%n"}});
    gLoadGameText(text.data(), text.size());
    // The hooks are copied so that just the name drawing is replaced and the rest keep working.
    // The copy is local, so the saved pointer must be set again before the test returns.
    const stcChoiceWindowHooks* saved = &gChoiceWindowHooks();
    stcChoiceWindowHooks hooks = *saved;
    hooks.mNameWithPortrait = [](int32_t, int32_t, uint32_t, const char* name, int32_t, int32_t, int32_t, int32_t) {
        g_ListedNames.emplace_back(name);
    };
    gSetChoiceWindowHooks(&hooks);
    g_ListedNames.clear();
    Fighter(0, 0, 10, 10);
    clsCharacter* object = Fighter(1, 1, 11, 10);
    object->mRecord->classFamily = 481;  // an object unit of another side
    std::snprintf(object->mRecord->name, sizeof object->mRecord->name, "Crate");
    // The stored level counts from 0 and the text shows it plus one, so 2 appears as Lv3.
    object->mPlacement.pileLevel = 2;
    Open({1});
    Press({});
    // Hooks and text are restored before the assertion, because a failed ASSERT returns at once
    // and would leave the globals pointing at locals that are gone.
    gSetChoiceWindowHooks(saved);
    gLoadGameText(nullptr, 0);
    ASSERT_FALSE(g_ListedNames.empty());
    EXPECT_EQ(g_ListedNames.back(), "Crate Lv3%s%n");
}

TEST_F(AttackTarget, PointingAtARowMovesTheCursorWithOneSound) {
    Fighter(0, 0, 10, 10);
    Fighter(1, 1, 11, 10);
    Fighter(2, 1, 10, 11);
    Open({1, 2});
    Press({});
    // Drops the sounds of the opening frame, so the count below covers the pointing alone.
    mDriver->ClearSounds();
    cursortest::TheInput().mouseX = 600;
    // The rows start at 73 and are 28 high, so 111 lies 10 pixels inside the second row, which
    // spans 101 to 128.
    cursortest::TheInput().mouseY = 73 + 28 + 10;
    // The mouse reports movement in three frames but stays on one row; the sound belongs to the
    // change of row, so it may be heard just once.
    for (int32_t k = 0; k < 3; ++k) {
        cursortest::TheInput().mouseMoved = true;
        mDriver->Frame();
    }
    EXPECT_EQ(g_BattleWork.targetListCursor, 1);
    EXPECT_EQ(g_BattleWork.cursorUnit, 2);
    EXPECT_EQ(Count(2, mDriver->Sounds()), 1);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_ATTACK_TARGET) << "pointing is no decide";
    Press({}, kLeftPressBit);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD) << "a left press on the row decides";
}

TEST_F(AttackTarget, ADecideQueuesTheAttackAndReturnsToTheField) {
    clsCharacter* u = Fighter(0, 0, 10, 10);
    Fighter(1, 1, 11, 10);
    Fighter(2, 0, 9, 10);
    Open({1, 2});
    Press({});
    Press({kDecideButton});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(BattlePhaseDriver::Depth(), 0);
    ASSERT_EQ(g_BattleWork.actionCount, 1);
    const stcBattleAction& a = g_BattleActions[0];
    EXPECT_EQ(a.mGetActor(0), 0);
    EXPECT_EQ(a.mGetTarget(0), 1);
    // A cell is 12 units wide and the action aims at its centre: 11 * 12 + 6 = 138 in x and 10 *
    // 12 + 6 = 126 in z.
    EXPECT_EQ(a.mTargetX, 11 * 12 + 6);
    EXPECT_EQ(a.mTargetZ, 10 * 12 + 6);
    EXPECT_EQ(a.mFacing, 90) << "toward +x";
    EXPECT_EQ(u->mTurnState, 1);
    EXPECT_EQ(u->mAttackTargetCell[0], 11);
    EXPECT_EQ(u->mAttackStartCell[0], 10);
    EXPECT_TRUE(mDriver->Played(1));
}

// The red range cells show while the choice runs and are gone on the first
// frame after it, whether it was decided (the field phase, the attack
// queued) or cancelled (the command menu).
TEST_F(AttackTarget, TheRangeCellsLeaveTheMapWithTheChoice) {
    struct Case {
        const char* what;
        int32_t button;
        int32_t phaseAfter;
    };
    const Case cases[] = {
        {"decided", kDecideButton, BATTLE_PHASE_FIELD},
        {"cancelled", kCancelButton, BATTLE_PHASE_UNIT_COMMAND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for both cases, so each one builds its own driver. The old one is
        // destroyed first, since the assignment alone would construct the new driver while the old
        // is still alive.
        mDriver.reset();
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_UNIT_COMMAND);
        g_BattleWork.actionCount = 0;
        g_BattleWork.targetListCursor = g_BattleWork.targetListTop = 0;
        Fighter(0, 0, 10, 10);
        Fighter(1, 1, 11, 10);
        Open({1});
        Press({});
        // This must hold before the first range entry is read, and it gives the later check for
        // zero its meaning: cells that were never marked would pass it too.
        ASSERT_GT(g_HexMap.m_rangeCount, 0) << "the range is marked while the choice runs";
        EXPECT_EQ(g_HexMap.m_rangeKind[0], 3) << "in light red";
        Press({c.button});
        ASSERT_EQ(BattlePhaseDriver::Phase(), c.phaseAfter);
        mDriver->Frame();
        EXPECT_EQ(g_HexMap.m_rangeCount, 0);
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.phaseAfter);
    }
}

// One attack order queues one action per attack of the unit: its passives
// for a plain attack add attacks (324 only before the unit's first turn
// step), and the ones that find the queue full are left out.
TEST_F(AttackTarget, EachAttackOfTheUnitQueuesItsOwnAction) {
    struct Case {
        const char* what;
        std::vector<uint16_t> passives;
        uint8_t firstTurnByte;
        int32_t alreadyQueued;
        int32_t queued;
    };
    // The last two numbers are the entries already in the queue and the new ones expected.
    // Passives 253 and 324 each add one attack to the plain one, which makes three; a nonzero
    // first turn byte drops the one from 324. In the last case two places are left, so the third
    // attack is not queued.
    const Case cases[] = {
        {"a plain unit", {}, 0, 0, 1},
        {"passive 253", {253}, 0, 0, 2},
        {"passives 253 and 324", {253, 324}, 0, 0, 3},
        {"324 after its first turn step", {253, 324}, 1, 0, 2},
        {"three attacks, room for two", {253, 324}, 0, kBattleActionQueueCapacity - 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mDriver.reset();
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_UNIT_COMMAND);
        g_BattleWork.targetListCursor = g_BattleWork.targetListTop = 0;
        // Only the count is raised, the entries before it are not filled in. That is why the
        // checks below start at alreadyQueued.
        g_BattleWork.actionCount = c.alreadyQueued;
        clsCharacter* u = Fighter(0, 0, 10, 10);
        for (uint16_t id : c.passives) GivePassive(u->mRecord, id);
        u->mTurnBytes[0] = c.firstTurnByte;
        // A decide sets this state to 1, and the same global unit is used again by the next case.
        u->mTurnState = 0;
        Fighter(1, 1, 11, 10);
        Open({1});
        Press({});
        Press({kDecideButton});
        ASSERT_EQ(g_BattleWork.actionCount - c.alreadyQueued, c.queued);
        for (int32_t k = c.alreadyQueued; k < g_BattleWork.actionCount; ++k) {
            EXPECT_EQ(g_BattleActions[k].mGetActor(0), 0);
            EXPECT_EQ(g_BattleActions[k].mGetTarget(0), 1);
        }
        EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    }
}

// Unit 2 is on the actor's own side. The decide takes it from the list like a foe and queues the
// attack without a refusal.
TEST_F(AttackTarget, AnAllyMayBeChosenToo) {
    Fighter(0, 0, 10, 10);
    Fighter(2, 0, 9, 10);
    Open({2});
    Press({});
    Press({kDecideButton});
    EXPECT_EQ(g_BattleWork.actionCount, 1);
    EXPECT_EQ(g_BattleActions[0].mGetTarget(0), 2);
}

TEST_F(AttackTarget, AFullQueueTakesNoNinetySeventhAction) {
    Fighter(0, 0, 10, 10);
    Fighter(1, 1, 11, 10);
    // With the count already at capacity, the decide must leave it unchanged and still go back to
    // the field instead of staying in the choice.
    g_BattleWork.actionCount = kBattleActionQueueCapacity;
    Open({1});
    Press({});
    Press({kDecideButton});
    EXPECT_EQ(g_BattleWork.actionCount, kBattleActionQueueCapacity);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD) << "the rest of the decide runs";
}

TEST_F(AttackTarget, CancelReturnsToTheMenu) {
    Fighter(0, 0, 10, 10);
    Fighter(1, 1, 11, 10);
    Open({1});
    Press({});
    Press({kCancelButton});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_COMMAND);
    EXPECT_EQ(g_BattleWork.actionCount, 0);
    EXPECT_TRUE(mDriver->Played(3));
}

TEST_F(AttackTarget, ALinkedUnitChoosesTwiceAndCancellingTheSecondTakesTheFirstBack) {
    clsCharacter* u = Fighter(0, 0, 10, 10, 1020);
    u->mRecord->linkActive = 1;
    u->mRecord->linkPartner[1] = 0;
    // The two record fields above, on a unit of class 1020, make the link action available.
    // Without it the first decide would end the choice, so the test stops here if that setup no
    // longer works.
    ASSERT_TRUE(u->mCanUseLinkAction());
    Fighter(1, 1, 11, 10);
    Fighter(2, 1, 10, 11);
    Open({1}, {2});
    Press({});
    Press({kDecideButton});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_ATTACK_TARGET) << "the second step";
    EXPECT_EQ(BattlePhaseDriver::Depth(), 2);
    // The link count is the current step and selects the candidate list: at 0 the choice reads the
    // first list, at 1 the second. The second step is pushed over the first, hence the depth of 2,
    // so a cancel can uncover the first again.
    EXPECT_EQ(g_BattleWork.mLinkCount, 1);
    EXPECT_EQ(g_BattleWork.actionCount, 1);
    EXPECT_EQ(u->mTurnState, 0) << "step 0 of a link leaves the act state";

    Press({});
    EXPECT_EQ(g_BattleWork.cursorUnit, 2) << "the second list";
    Press({kCancelButton});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_ATTACK_TARGET) << "back to the first step";
    EXPECT_EQ(g_BattleWork.mLinkCount, 0);
    EXPECT_EQ(g_BattleWork.actionCount, 0) << "the first step's action is taken back";

    // Both steps are chosen again from the start. The queue must end with two actions; three would
    // mean that the cancelled first action had stayed in it.
    Press({});
    Press({kDecideButton});
    Press({});
    Press({kDecideButton});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    ASSERT_EQ(g_BattleWork.actionCount, 2);
    EXPECT_EQ(g_BattleActions[1].mUseSubWeapon, 1) << "the linked byte of step 1";
    EXPECT_EQ(g_BattleActions[1].mGetWeaponSlot(), 1);
    EXPECT_EQ(u->mTurnState, 1);
    EXPECT_EQ(u->mLinkedAttackSwitch, 1);
}

}  // namespace
