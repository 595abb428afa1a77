// Units the battle moves or brings in, drawn under an X server of their own
// as their classes' figures seen from the side (battle_figures_gpu.h): the
// actor's class red, the foes' blue, on ground at -10 (the figures' feet at
// screen y 290). A knock-back skill played through the action queue shows
// its target drawn at the end of its push and no longer where it stood; a
// story map's reinforcement point shows the unit its reserve table keys to
// the coming turn once the player's turn is ended through the battle menu
// and the turn flow has run, and nothing there before.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "game/add/pc/effect_popups.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/action_queue.h"
#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/new_game.h"
#include "game/rt560e/game/character/unit/team_recount.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/task/battle/action_run.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/rt560e/task/battle/battle_setup.h"
#include "game/rt560e/task/battle/exec_standins.h"
#include "game/rt560e/task/battle/turn_flow.h"
#include "tests/fixtures/action_script_fake.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/chr_entry_writer.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/task/battle/battle_figures_gpu.h"
#include "tests/game/rt560e/task/battle/command_scene.h"

namespace unit_moves_gpu_test {

constexpr uint16_t kActorClass = 1020, kFoeClass = 1010;
constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;
constexpr float kGround = -10.0f;

class UnitMovesGpu : public battlegpu::FiguresGpuTest {
protected:
    UnitMovesGpu() : FiguresGpuTest({{kActorClass, kRed}, {kFoeClass, kBlue}}, kGround) {}
    void prepareFigures() override {
        g_BattleWork = stcBattleWork{};
        g_BattleWork.activeUnit = -1;
        gSetTeamRelations(0);
        gInstallGameHooks();
        g_ActionQueue = {};
        gClearUnitActionFields();
        for (stcBattleAction& a : g_BattleActions) a.mClear();
        cursortest::KeepBattleGoing();
    }
    void releaseFigures() override {
        gResetScripts();
        gRemoveGameHooks();
        gResetEffectPopups();
        commandtest::ClearSkillTables();
        g_BattleWork.actionCount = 0;
    }
    // A fighter of the class on the cell, set up with its class's display:
    // HP and SP 100, level 10, side and team as given.
    clsCharacter* fighter(int32_t i, uint16_t classId, uint8_t side, int32_t cx, int32_t cz) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        r.classId = classId;
        r.classFamily = int16_t(classId / 10);
        r.classGroup = uint16_t(classId / 100);
        r.hp = r.stat[0] = 100;
        r.sp = r.stat[1] = 100;
        r.level = 10;
        r.move = 3;
        r.origin = side;
        r.seatIndex = -1;
        clsCharacter& u = g_BattleUnits[i];
        u.mUnitIndex = int16_t(i);
        u.mSetup(classId, &r, -1, false);
        u.mActive = u.mPresent = u.mVisible = 1;
        u.mSetPosition(float(cellCentre(cx)), kGround, float(cellCentre(cz)));
        u.mGroundY = kGround;
        u.mSetFacing(0);
        gSetUnitCellFromPosition(&u);
        u.mCopyRecordStats();
        u.mCarriedBy = u.mCarrying = -1;
        u.mSide = side;
        gRecountTeams(g_BattleTeams);
        return &u;
    }
    bool figureOnCell(const std::vector<gra_test::Texel>& pixels, int32_t cx, uint32_t argb) const {
        return shows(pixels, figureX(float(cellCentre(cx))), figureMiddleY(kGround), argb);
    }

    std::vector<stcCharaRecord> records = std::vector<stcCharaRecord>(4);
};

// A skill over its centre cell that pushes its target two cells, without
// damage, used by the red actor on (10, 10) against the blue foe beside it on
// (11, 10): the queue plays it, and the foe is drawn on (13, 10) at the end
// of its push and on (11, 10) no more.
TEST_F(UnitMovesGpu, AKnockedBackTargetIsDrawnAtTheEndOfItsPush) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    constexpr uint16_t kPush = 10002;
    commandtest::SkillDesc skill{kPush, commandtest::kAreaCentre};
    skill.knockback = 2;
    skill.powerRow = 0;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> tables;
    commandtest::BindSkillTables(tables, {skill});
    fixtures::ActionScriptFake scripts({12000000u + kPush}, 1);
    ASSERT_TRUE(scripts.Loaded());
    clsCharacter* actor = fighter(0, kActorClass, 0, 10, 10);
    stcCharaRecord* a = actor->mRecord;
    a->magicId[0] = gLearnIdFromSkillId(kPush);
    a->magicLevel[0] = a->magicSkillLevel[0] = 1;
    a->magicCount = 1;
    clsCharacter* foe = fighter(1, kFoeClass, 1, 11, 10);

    const std::vector<gra_test::Texel> before = drawnUnits();
    EXPECT_TRUE(figureOnCell(before, 10, kRed)) << "the actor";
    EXPECT_TRUE(figureOnCell(before, 11, kBlue)) << "the foe where it stands";
    EXPECT_FALSE(figureOnCell(before, 13, kBlue));

    // The skill queued as the aiming leaves it: centred on the foe's cell.
    stcBattleAction* action = gNextActionSlot();
    ASSERT_NE(action, nullptr);
    action->mClear();
    action->mAddActor(0);
    action->mSetSkill(kPush, commandtest::kAreaCentre);
    action->mAddTarget(0, 1);
    action->mTargetX = int16_t(cellCentre(11));
    action->mTargetZ = int16_t(cellCentre(10));
    const int16_t words[6] = {commandtest::kAreaCentre, 11, 10, 0, actor->mCellX, actor->mCellZ};
    for (int32_t k = 0; k < 6; ++k) actor->mCommandWords[k] = words[k];
    gAppendActionSlot();
    fixtures::RuleDraws draws(50);
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_ACTIONS);
    for (int32_t f = 0; f < 600 && fixtures::BattlePhaseDriver::Phase() == BATTLE_PHASE_ACTIONS; ++f) {
        frame([&] { driver.Frame(); });
        gRunDrawCallbacks();
    }
    ASSERT_NE(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_ACTIONS) << "the queue played";
    EXPECT_GT(foe->mGetHp(), 0);
    EXPECT_EQ(foe->mCellX, 13);

    const std::vector<gra_test::Texel> after = drawnUnits();
    EXPECT_TRUE(figureOnCell(after, 10, kRed)) << "the actor stays";
    EXPECT_TRUE(figureOnCell(after, 13, kBlue)) << "the foe at the end of its push";
    EXPECT_FALSE(figureOnCell(after, 11, kBlue)) << "and no more where it stood";
    EXPECT_FALSE(figureOnCell(after, 12, kBlue)) << "nor between";
}

// A story map whose dungeon row puts reinforcement point 0 on (30, 31), its
// reserve table holding a blue foe keyed to turn 2. Through the battle's own
// set-up, the battle menu's end of turn (button 9, down, decide) and the turn
// flow, the foe arrives on the point: drawn there once the field is back in
// turn 2, nothing there in turn 1.
TEST_F(UnitMovesGpu, AStoryMapsReinforcementIsDrawnOnItsPointInItsTurn) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    g_GameWork.g_MapType = 1;
    fixtures::DungeonListFields map;
    map.mapId = 901;
    map.pointCells = {{30, 31}};
    gCopyDungeonRowToMapRecord(fixtures::DungeonListRow(map).bytes().data(), &g_GameWork.currentMap);
    fixtures::UnitPlacementRecord foe;
    foe.classId = kFoeClass;
    foe.level = 7;
    foe.side = 1;
    foe.turnKey = 2;
    const std::vector<uint8_t> entry = fixtures::MakeChrEntry({foe});
    g_HexMap.mClearPlacementTables();
    g_HexMap.mStorePlacementEntry(entry.data(), static_cast<uint32_t>(entry.size()), 2);
    gSetupBattleStandard();
    ASSERT_TRUE(g_MapGimmicks.mIsSubNOnCell(30, 31, 0)) << "the point";
    fighter(0, kActorClass, 0, 10, 10);
    g_GameWork.battleTurn = 1;
    fixtures::BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    fixtures::BattlePhaseDriver::PutCursorOn(10, 10);

    const std::vector<gra_test::Texel> before = drawnUnits();
    EXPECT_TRUE(figureOnCell(before, 10, kRed)) << "the player's fighter";
    EXPECT_FALSE(figureOnCell(before, 30, kBlue)) << "nothing on the point in turn 1";

    // A battle frame with the scripts' and popups' step, drawn.
    const auto step = [&] {
        frame([&] {
            driver.Frame();
            gRunDrawCallbacks();
        });
    };
    const auto press = [&](int32_t button) {
        cursortest::SetButtons({}, {{button, 2}});
        step();
        cursortest::ReleaseButtons();
    };
    press(9);
    ASSERT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_BATTLE_MENU) << "button 9 opens the battle menu";
    press(commandtest::kDown);
    press(commandtest::kDecide);
    bool turnFlow = false;
    for (int32_t f = 0; f < 900; ++f) {
        step();
        turnFlow = turnFlow || fixtures::BattlePhaseDriver::Phase() == BATTLE_PHASE_TURN_FLOW;
        if (turnFlow && fixtures::BattlePhaseDriver::Phase() == BATTLE_PHASE_FIELD) break;
    }
    ASSERT_TRUE(turnFlow) << "the turn was ended";
    EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD) << "the field came back, turn flow state " << g_TurnFlowState << " popups " << g_EffectMessageCount << " " << g_EffectPopupCount;
    EXPECT_EQ(g_GameWork.battleTurn, 2);

    const std::vector<gra_test::Texel> after = drawnUnits();
    EXPECT_TRUE(figureOnCell(after, 30, kBlue)) << "the reinforcement on its point";
    EXPECT_TRUE(figureOnCell(after, 10, kRed)) << "the player's fighter stays";
    g_HexMap.mClearPlacementTables();
    g_MapGimmicks.mClear();
    g_GameWork.currentMap = stcMapRecord{};
    g_GameWork.g_MapType = 0;
    g_GameWork.battleTurn = 0;
}

}  // namespace unit_moves_gpu_test
