// The weapon-kind menus of side 2 (game flag 3438) driven through the battle
// task: the list of phase 700 and the two-row menu of phase 10.

#include "game/rt560e/screens/battle/weapon_kind_menus.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/screens/battle/command_menu.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "game/rt560e/screens/battle/status_phases.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"

namespace {

// Steps weapon kinds through the list and the command menu with injected buttons and reads back
// records, sounds, phases and the budget of changes. The fixture puts three side-2 units in slots
// 0 to 2 and a side-0 unit in slot 3, all of kind 1, with five changes allowed. A step alters the
// unit's record at once; leaving then asks whether to keep it. Keeping adds the changes to
// raidUseCount, while the second choice puts the old kinds back. Menu state, flags and hooks are
// global, so each case depends on their being reset.
constexpr int32_t kDecideKey = 8, kCancelKey = 7, kRightKey = 2, kDownKey = 1, kResetKey = 6;

using fixtures::BattlePhaseDriver;

class WeaponKinds : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        terraintest::ResetFlatMap(30, 30);
        cursortest::ResetHeights(-10.0f);
        gClearGameFlags();
        // This flag turns the menus on and has to follow the clearing of all flags above.
        gSetGameFlag(3438);
        for (int32_t i = 0; i < 3; ++i) crew[i] = Unit(i, 2, 10 + i, 10);
        // The side-0 unit is there to be left out: the list must hold three units, not four.
        player = Unit(3, 0, 5, 5);
        // Five allowed and none used leaves five changes, enough for each of the three crew
        // members to change once.
        g_BattleWork.raidCrewValue = 5;
        g_BattleWork.raidUseCount = 0;
        g_WeaponKindMenuState = stcWeaponKindMenuState{};
        cursortest::KeepBattleGoing();
    }
    void TearDown() override {
        // The driver is dropped before the buttons, flags and units that its frames read are
        // reset.
        mDriver.reset();
        cursortest::ReleaseButtons();
        cursortest::TheInput() = {};
        gClearGameFlags();
        g_BattleWork.raidCrewValue = g_BattleWork.raidUseCount = 0;
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        terraintest::ResetFlatMap(0, 0);
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    clsCharacter* Unit(int32_t i, int32_t side, int32_t cx, int32_t cz) {
        stcCharaRecord* r = Record(i, 1010, 100, 100);
        // Every unit starts with kind 1, so a case can tell a changed kind simply by its not being
        // 1.
        r->attackType = 1;
        clsCharacter* u = Place(i, r, 1010, cx, cz);
        u->mSide = static_cast<uint8_t>(side);
        return u;
    }
    void OpenList() {
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        // Cell 3,3 holds no unit, so the cursor starts away from the crew and the player.
        BattlePhaseDriver::PutCursorOn(3, 3);
        gOpenWeaponKindList();
        gPushBattlePhase(BATTLE_PHASE_MENU_700);
    }
    void Press(std::map<int32_t, int32_t> pressed) {
        // One call runs two frames, so checks made after it see the state after the idle frame. An
        // empty map gives two idle frames, which is enough to let a menu draw.
        cursortest::SetButtons({}, pressed);
        mDriver->Frame();
        cursortest::ReleaseButtons();
        mDriver->Frame();  // a frame with nothing pressed between presses
    }
    // Sets the row directly instead of pressing down. With the top at 0 and the crew in slots 0 to
    // 2, row n is crew[n].
    void Row(int32_t row) { g_BattleWork.unitListCursor = row, g_BattleWork.unitListTop = 0; }

    clsCharacter* crew[3] = {};
    clsCharacter* player = nullptr;
    std::unique_ptr<BattlePhaseDriver> mDriver;
};

TEST_F(WeaponKinds, TheListHoldsTheActiveSide2FightersInUnitOrder) {
    int16_t list[kBattleUnitCount];
    ASSERT_EQ(gListWeaponKindUnits(list, kBattleUnitCount), 3);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[2], 2);
    // An inactive unit drops out of the list although its slot and record remain.
    crew[1]->mActive = 0;
    EXPECT_EQ(gListWeaponKindUnits(list, kBattleUnitCount), 2);
    EXPECT_TRUE(gWeaponKindMenusOn());
    // Flag 3438 is still set here, so 3439 alone switches the menus off.
    gSetGameFlag(3439);
    EXPECT_FALSE(gWeaponKindMenusOn()) << "not in a pirate battle";
}

TEST_F(WeaponKinds, WithNoChangesLeftOnlyAUnitChangedThisVisitMayStep) {
    // Two allowed and two already used leave 0, which is the state this case needs before the list
    // opens.
    g_BattleWork.raidCrewValue = 2;
    g_BattleWork.raidUseCount = 2;
    OpenList();
    EXPECT_EQ(gWeaponKindRemaining(), 0);
    Row(0);
    Press({{kRightKey, 2}});
    EXPECT_EQ(crew[0]->mRecord->attackType, 1) << "unchanged unit: refused";
    EXPECT_TRUE(mDriver->Played(4));
    // A unit already changed in this visit (its saved kind differs) steps.
    int16_t changed = 1;
    // Asks the game for the kind that follows 1 for class 1010, so the case does not depend on a
    // fixed number.
    gStepItemKindForward(1010, &changed);
    ASSERT_NE(changed, 1);
    // Written after OpenList, so the record differs from the kind the visit began with and the
    // unit counts as changed.
    crew[1]->mRecord->attackType = static_cast<uint8_t>(changed);
    Row(1);
    // Drops the refusal sound of the first press, so what is heard next belongs to the second.
    mDriver->ClearSounds();
    Press({{kRightKey, 2}});
    EXPECT_NE(crew[1]->mRecord->attackType, changed);
    EXPECT_TRUE(mDriver->Played(2));
}

TEST_F(WeaponKinds, ConfirmingThreeChangesCountsThemAgainstTheBudget) {
    OpenList();
    for (int32_t row = 0; row < 3; ++row) {
        Row(row);
        Press({{kRightKey, 2}});
        EXPECT_NE(crew[row]->mRecord->attackType, 1) << row;
    }
    // Cancel does not leave while changes are pending; it opens the leave question, which is
    // confirm state 1.
    Press({{kCancelKey, 2}});
    ASSERT_EQ(g_WeaponKindMenuState.mConfirmState, 1);
    EXPECT_EQ(g_WeaponKindMenuState.mPending, 3);
    Press({{kDecideKey, 2}});  // choice 0: keep
    // The count goes from 0 to 3 only now, once the changes are kept.
    EXPECT_EQ(g_BattleWork.raidUseCount, 3);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(g_WeaponKindMenuState.mConfirmState, 0);
    for (clsCharacter* u : crew) EXPECT_NE(u->mRecord->attackType, 1) << "the kinds stay";
}

TEST_F(WeaponKinds, LeavingWithTheSecondChoicePutsEveryKindBack) {
    OpenList();
    Row(2);
    Press({{kRightKey, 2}});
    Press({{kCancelKey, 2}});
    // The leave question opens on choice 0, so one step down reaches the choice that undoes the
    // changes.
    Press({{kDownKey, 2}});
    Press({{kDecideKey, 2}});
    EXPECT_EQ(crew[2]->mRecord->attackType, 1);
    EXPECT_EQ(g_BattleWork.raidUseCount, 0);
}

TEST_F(WeaponKinds, CancelWithoutChangesLeavesAndTheCursorGoesBack) {
    // The middle of cell 3,5: 3 * 12 + 6 = 42 and 5 * 12 + 6 = 66.
    g_Cursor.mPos[0] = 42.0f;
    g_Cursor.mPos[2] = 66.0f;
    // OpenList is not used here because it moves the cursor to cell 3,3, and the position set
    // above would be lost before the list could return to it.
    mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
    gOpenWeaponKindList();
    gPushBattlePhase(BATTLE_PHASE_MENU_700);
    Row(1);
    mDriver->Frame();  // the cursor glides onto the unit of row 1
    Press({{kCancelKey, 2}});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
    // The cursor glides back over several frames, so the case runs twenty and allows half a unit
    // of difference.
    for (int32_t f = 0; f < 20; ++f) mDriver->Frame();
    EXPECT_NEAR(g_Cursor.mPos[0], 42.0f, 0.5f);
    EXPECT_NEAR(g_Cursor.mPos[2], 66.0f, 0.5f);
}

TEST_F(WeaponKinds, Button6WithoutChangesOpensNothing) {
    OpenList();
    mDriver->ClearSounds();
    Press({{kResetKey, 2}});
    EXPECT_TRUE(mDriver->Played(4));
    EXPECT_EQ(g_WeaponKindMenuState.mConfirmState, 0);
    Row(0);
    Press({{kRightKey, 2}});
    Press({{kResetKey, 2}});
    // State 2 is the reset question, apart from the leave question's state 1. It opens on choice
    // 1, whereas leaving opens on 0.
    EXPECT_EQ(g_WeaponKindMenuState.mConfirmState, 2) << "with a change: the reset question";
    EXPECT_EQ(g_WeaponKindMenuState.mConfirmChoice, 1);
}

TEST_F(WeaponKinds, TheCommandMenuRowsDecideNothingAndTheStatus) {
    mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
    // The command menu works on the acting unit, not on a list row, so unit 1 is chosen here.
    g_BattleWork.activeUnit = 1;
    gResetCommandMenu();
    gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
    Press({{kDecideKey, 2}});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_COMMAND) << "row 0: nothing";
    Press({{kRightKey, 2}});
    EXPECT_EQ(g_WeaponKindMenuState.mPending, 1);
    Press({{kDownKey, 2}});
    Press({{kDecideKey, 2}});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_STATUS_VIEW2);
    // Takes the status phase off by hand, which makes the command menu current again for the
    // cancel.
    gPopBattlePhase();
    Press({{kCancelKey, 2}});
    EXPECT_EQ(g_WeaponKindMenuState.mConfirmState, 1) << "a changed kind asks first";
    Press({{kDecideKey, 2}});
    EXPECT_EQ(g_BattleWork.raidUseCount, 1);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD);
}

int32_t g_WkCounterY = -1, g_WkCounterValue = -1;

TEST_F(WeaponKinds, TheMenuShowsTheCornerCounterOfTheCursorsCell) {
    // Copies the current hooks and replaces one entry. The copy is local, so the hooks are
    // withdrawn before the case ends.
    stcFieldHudHooks hud = gFieldHudHooks();
    hud.mDrawCornerCounter = [](int32_t y, int32_t value) {
        g_WkCounterY = y;
        g_WkCounterValue = value;
    };
    gSetFieldHudHooks(&hud);
    mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
    g_BattleWork.activeUnit = 1;
    gResetCommandMenu();
    gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
    // With both at -1 just before the frames, a counter that is never drawn fails the check on y.
    g_WkCounterY = g_WkCounterValue = -1;
    Press({});
    gSetFieldHudHooks(nullptr);
    EXPECT_EQ(g_WkCounterY, 27);
    EXPECT_EQ(g_WkCounterValue, static_cast<int32_t>(gGetStandHeight(g_Cursor.mPos[0], g_Cursor.mPos[2])));
}

struct ShownStatus {
    // The -1 and null defaults make a window that was never shown fail the checks.
    int32_t x = -1, y = -1, mode = -1;
    const stcCharaRecord* chara = nullptr;
};
ShownStatus g_ShownStatus;

int32_t ObserveStatusWindow(int32_t x, int32_t y, int32_t mode, const stcCharaRecord* chara, const clsCharacter*) {
    g_ShownStatus = ShownStatus{x, y, mode, chara};
    return 0;
}

TEST_F(WeaponKinds, TheListShowsTheStatusOfTheCursorUnit) {
    // Static because its address is handed to the hooks at the end and has to stay valid after the
    // case. It is filled by a separate assignment, since a static's initialiser would run only
    // once.
    static stcStatusPhaseHooks saved;
    saved = gStatusPhaseHooks();
    stcStatusPhaseHooks hooks = saved;
    hooks.mStatusWindow = ObserveStatusWindow;  // observes what the list shows
    gSetStatusPhaseHooks(&hooks);
    OpenList();
    Row(1);
    mDriver->Frame();
    EXPECT_EQ(g_ShownStatus.x, 48);
    EXPECT_EQ(g_ShownStatus.y, 281);
    EXPECT_EQ(g_ShownStatus.mode, 100);
    EXPECT_EQ(g_ShownStatus.chara, crew[1]->mRecord);
    gSetStatusPhaseHooks(&saved);
}

TEST_F(WeaponKinds, ANewKindGivesItsSpecialSkillUnlessTheUnitIsOnThePlayersSide) {
    struct Case {
        int32_t kind;
        int32_t side;
        bool link;  // learns 10911
        bool lift;  // learns 10915
    };
    // Kinds 13, 14 and 18 teach 10911; 15, 16, 17 and 21 teach 10915; 12 and 19 teach neither. The
    // last two rows repeat 13 and 21 on side 0, where nothing may be learnt.
    const Case cases[] = {
        {13, 2, true, false}, {14, 2, true, false}, {18, 2, true, false}, {15, 2, false, true},
        {16, 2, false, true}, {17, 2, false, true}, {21, 2, false, true}, {12, 2, false, false},
        {19, 2, false, false}, {13, 0, false, false}, {21, 0, false, false},
    };
    for (const Case& c : cases) {
        // Slot 0 is built anew for each row, since a skill left from the row before would fail
        // those that expect none.
        clsCharacter* u = Unit(0, c.side, 10, 10);
        u->mRecord->classMagicSlots = 4;
        u->mRecord->attackType = static_cast<uint8_t>(c.kind);
        u->mApplyWeaponKindSkills();
        // The search gives an index, so zero or more means the skill was found.
        EXPECT_EQ(gFindSkillId(1, 0, u->mRecord, 10911) >= 0, c.link) << c.kind << " side " << c.side;
        EXPECT_EQ(gFindSkillId(1, 0, u->mRecord, 10915) >= 0, c.lift) << c.kind << " side " << c.side;
    }
}

}  // namespace
