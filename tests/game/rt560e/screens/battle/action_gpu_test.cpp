// The action queue under an X server of its own: a battle in phase 300
// with two plain attacks queued on one target (the range cells of their target
// choice left on the map, gone once they have run), driven through the
// battle task's own dispatch one frame at a time, with the program's hooks and
// action scripts that strike the target and end a few frames later. The
// chain panel's parts are solid green regions of texture 15, read back at
// chosen pixels: the chain row shows only while the second attack, which
// continues the chain, plays. A skill over a cross of cells fells two
// enemies at once, and the window frames of their reward popups (parts of
// texture 9, a colour of their own) are found on the screen. An attack that
// fells a foe gives its actor the experience of a new level, and the level-up
// popup shows the actor and its level at the top of the screen for its 90
// frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "game/add/pc/effect_popups.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/rules/character/chara_exp.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/defeat_rewards.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/range_overlay.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/battle/action_run.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/exec_standins.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/fixtures/script_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/rt560e/screens/battle/battle_hud_gpu.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using fixtures::Imm;
using tisk_test::Rgb;

constexpr uint32_t kPanelGreen = 0xFF00C000;
constexpr uint32_t kWindowMagenta = 0xFFC828A0;  // red 200, green 40, blue 160
constexpr uint16_t kCrossSkill = 10001;
constexpr int16_t kCrossArea = 1;
constexpr int32_t kWaitFrames = 0x0a00;
constexpr int32_t kBattleHit = 0x7228;

// The attack strikes every target, then waits and ends.
std::vector<uint8_t> StrikeScript() {
    fixtures::ScriptAssembler a;
    a.Op(kBattleHit, {Imm(202), Imm(30)}).Op(kWaitFrames, {Imm(4)}).End();
    return a.Bytes();
}
std::vector<uint8_t> WaitScript(int32_t frames) {
    fixtures::ScriptAssembler a;
    a.Op(kWaitFrames, {Imm(frames)}).End();
    return a.Bytes();
}

bool Near(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

class ActionGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        started = true;
        cursortest::InstallFakeServices();
        terraintest::ResetFlatMap(80, 80);
        g_BattleWork = stcBattleWork{};
        gSetTeamRelations(0);
        gClearDrawCallbacks();
        gSetGamePaused(0);
        gInstallGameHooks();
        buildPanel();  // over the start-up's interface sources
        g_ActionQueue = {};
        gClearUnitActionFields();
        for (stcBattleAction& a : g_BattleActions) a.mClear();
        loadScripts({{12000100, StrikeScript()}, {12000000 + kCrossSkill, StrikeScript()}, {12000003, WaitScript(1)}});
        savedMoney = g_GameWork.money;
        gResetEffectPopups();
        gResetDefeatRewardLines();
        gClearAttachedEffects();
    }
    void TearDown() override {
        if (started) {
            gResetScripts();
            for (int32_t i = 0; i < 20; ++i) gRunDrawCallbacks();
            script.mFreeData();
            gClearDrawCallbacks();
            gRemoveGameHooks();
            for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
            g_BattleWork.actionCount = 0;
            gResetEffectPopups();
            gResetDefeatRewardLines();
            gClearAttachedEffects();
            g_GameWork.money = savedMoney;
            gResetTasks();
            g_MagicDat.mClear();
            g_AttackMapDataBase.mClear();
            g_MagicSpendSPDat.mClear();
            g_MagicPowerDat.mClear();
            tables.clear();
            cursortest::RemoveFakeServices();
            terraintest::ResetFlatMap(0, 0);
            gSetUiSources(stcUiSources{});
            gBindTextureInfoTable(nullptr, 0);
            textures.clear();
            stopPresentation();
            GraphicsTest::TearDown();
        }
    }

    void loadScripts(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& scripts) {
        const std::vector<uint8_t> dat = fixtures::WriteScriptDat(scripts);
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), 16));
        std::memset(script.mTalkData, 0, 16);
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        script.mLoadData();
    }

    // Texture 15 solid green; the chain panel's parts 10300-10303 cover it.
    void buildPanel() {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 16 * 16; ++i) {
            const uint32_t c = kPanelGreen;
            bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
        }
        Zant::Gra::CGraTexPtr engine = g_GraTexMgr->createTexture(bytes.data(), 16, 16, uint32_t(bytes.size()),
                                                                  Zant::Gra::kTexFormatB8G8R8A8, 0, "ActionGpu", 0,
                                                                  false, false);
        ASSERT_TRUE(engine);
        textures.push_back(std::make_unique<clsTovTexture>());
        textures.back()->mAppendFrame(engine.get());
        textures.back()->mWidth = 16;
        textures.back()->mHeight = 16;
        g_Panel = textures.back().get();
        g_Window = solidTexture(kWindowMagenta);
        for (int32_t id = 10300; id <= 10303; ++id) parts.push_back({id, 0, 0, 16, 16, 16, 16});
        // The nine window frame parts of the first skin, ten wide and six
        // high as the frame's corners and edges are.
        for (int32_t id = 10321; id <= 10329; ++id) parts.push_back({id, 0, 0, 16, 16, 10, 6});
        gBindTextureInfoTable(parts.data(), int32_t(parts.size()));
        stcUiSources sources{};
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* {
            return id == 15 ? g_Panel : id == 9 ? g_Window : nullptr;
        };
        gSetUiSources(sources);
    }
    clsTovTexture* solidTexture(uint32_t c) {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 16 * 16; ++i)
            bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
        Zant::Gra::CGraTexPtr engine = g_GraTexMgr->createTexture(bytes.data(), 16, 16, uint32_t(bytes.size()),
                                                                  Zant::Gra::kTexFormatB8G8R8A8, 0, "ActionGpu", 0,
                                                                  false, false);
        if (!engine) return nullptr;
        textures.push_back(std::make_unique<clsTovTexture>());
        textures.back()->mAppendFrame(engine.get());
        textures.back()->mWidth = 16;
        textures.back()->mHeight = 16;
        return textures.back().get();
    }

    // magic.dat with one weapon-damage skill over a cross of five cells,
    // its area, SP cost and power rows.
    void bindCrossSkill() {
        fixtures::RowBytes row = fixtures::MagicRow(kCrossSkill, 2);
        fixtures::MagicAreaFields f;
        f.powerRow = 1;
        f.spCostRow = 1;
        f.range = 3;
        f.attackArea = uint16_t(kCrossArea);
        f.heightUp = f.heightDown = 20;
        fixtures::WithMagicArea(row, f);
        row.u8(323, 20).u8(324, 20).u8(342, 20).u8(343, 20);
        using fixtures::AttackCell;
        bind(&g_MagicDat, fixtures::MakePlainMember({row}));
        bind(&g_AttackMapDataBase,
             fixtures::MakeAttackMapMember({fixtures::AttackAreaEntry(kCrossArea, 0, 5)},
                                           {AttackCell(0, 0, 1), AttackCell(1, 0, 1), AttackCell(-1, 0, 1),
                                            AttackCell(0, 1, 1), AttackCell(0, -1, 1)}));
        bind(&g_MagicSpendSPDat, fixtures::MakePlainMember({fixtures::CostRow(1, {0, 10, 20})}));
        bind(&g_MagicPowerDat, fixtures::MakePlainMember({fixtures::CostRow(1, {0, 25, 50})}));
    }
    template <class Table>
    void bind(Table* table, std::vector<uint8_t> bytes) {
        tables.push_back(std::make_unique<std::vector<uint8_t>>(std::move(bytes)));
        ASSERT_TRUE(gBindDataBase(table, tables.back()->data(), tables.back()->size(), "ActionGpu member"));
    }

    // A fighter whose stats come from its base stats through the program's
    // recalculation, as every refresh after a hit computes them again; HP
    // and SP full.
    clsCharacter* unit(int32_t i, int32_t cx, int32_t cz, uint8_t side) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        r.classId = 1020;
        r.level = 10;
        r.origin = side;
        const int64_t base[8] = {100, 20, 30, 10, 10, 10, 30, 10};
        for (int32_t k = 0; k < 8; ++k) r.stat[8 + k] = base[k];
        gRecalcCharacter(&r, 0, 1);
        r.hp = r.stat[0];
        r.sp = r.stat[1];
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = u.mPresent = 1;
        u.mUnitIndex = int16_t(i);
        u.mSide = side;
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        u.mCarriedBy = u.mCarrying = -1;
        u.mSetPosition(float(cx * 12 + 6), 10.0f, float(cz * 12 + 6));
        gSetUnitCellFromPosition(&u);
        return &u;
    }
    static void queueAttack(int32_t actor, int32_t target) {
        stcBattleAction* a = gNextActionSlot();
        ASSERT_NE(a, nullptr);
        a->mClear();
        a->mAddActor(actor);
        a->mAddTarget(0, target);
        a->mTargetX = int16_t(g_BattleUnits[target].mCellX * 12 + 6);
        a->mTargetZ = int16_t(g_BattleUnits[target].mCellZ * 12 + 6);
        gAppendActionSlot();
    }
    // One battle frame through the task's dispatch, drawn and read back,
    // then the scripts' step.
    std::vector<gra_test::Texel> battleFrame() {
        std::vector<gra_test::Texel> pixels = frame([] { BattleTask(1); });
        gRunDrawCallbacks();
        return pixels;
    }

    bool started = false;
    int64_t savedMoney = 0;
    static inline clsTovTexture* g_Panel = nullptr;
    static inline clsTovTexture* g_Window = nullptr;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> tables;
    std::vector<std::unique_ptr<clsTovTexture>> textures;
    std::vector<stcTextureInfo> parts;
    std::vector<stcCharaRecord> records = std::vector<stcCharaRecord>(4);
};

TEST_F(ActionGpu, TwoAttacksOnOneTargetChainAndStrike) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    unit(0, 10, 10, 0);
    unit(2, 12, 10, 0);
    clsCharacter* target = unit(1, 11, 10, 1);
    const int64_t fullHp = target->mRecord->hp;
    queueAttack(0, 1);
    queueAttack(2, 1);
    // The light red range cells of the attacker's target choice.
    for (const auto& [x, z] : {std::pair{11, 10}, std::pair{9, 10}, std::pair{10, 11}, std::pair{10, 9}})
        gSetRangeOverlayCell(x, z, 3, 0);
    ASSERT_EQ(g_HexMap.m_rangeCount, 4);
    gSetBattlePhaseClear(BATTLE_PHASE_ACTIONS);
    fixtures::RuleDraws draws(11);

    const Rgb green = {0, 192, 0};
    bool sawFirst = false, sawSecond = false;
    int32_t frames = 0;
    for (; frames < 300 && gGetBattlePhase() == BATTLE_PHASE_ACTIONS; ++frames) {
        const int32_t pos = g_BattleWork.actionPos;
        const int32_t state = pos < g_BattleWork.actionCount ? g_BattleActions[pos].mQueueState : -1;
        const std::vector<gra_test::Texel> pixels = battleFrame();
        if (state != 3) continue;
        // The frame a record waits for its script: the panel shows.
        EXPECT_TRUE(Near(at(pixels, 100, 490), green)) << "the total row, record " << pos;
        if (pos == 0 && !sawFirst) {
            sawFirst = true;
            EXPECT_FALSE(Near(at(pixels, 100, 440), green)) << "no chain row on the first attack";
        }
        if (pos == 1 && !sawSecond) {
            sawSecond = true;
            EXPECT_TRUE(Near(at(pixels, 100, 440), green)) << "the chain row on the second attack";
        }
    }
    EXPECT_TRUE(sawFirst);
    EXPECT_TRUE(sawSecond);
    EXPECT_NE(gGetBattlePhase(), BATTLE_PHASE_ACTIONS) << "phase 300 handed back to the field";
    EXPECT_EQ(g_BattleActions[0].mScriptDone, 1);
    EXPECT_EQ(g_BattleActions[1].mScriptDone, 1);
    EXPECT_EQ(g_BattleActions[1].mChainCount, 1);
    // Each strike takes its own computed damage off the target, no more.
    const int64_t first = g_BattleActions[0].mResult[0], second = g_BattleActions[1].mResult[0];
    EXPECT_GT(first, 0) << "the first strike hurts";
    EXPECT_GT(second, 0) << "the second strike hurts";
    EXPECT_EQ(target->mRecord->hp, fullHp - first - second) << "the strikes landed";
    EXPECT_EQ(g_HexMap.m_rangeCount, 0) << "no range cell left on the map by the attacks";
    const std::vector<gra_test::Texel> after = battleFrame();
    EXPECT_FALSE(Near(at(after, 100, 490), green)) << "no panel once the queue is done";
}

// One skill strikes a cross of cells and fells both enemies on it; once
// their defeat animations end, their rewards (money and experience attached
// to them) show as two popups centred across the screen, the first at y 194
// and the second at y 272.
TEST_F(ActionGpu, TwoEnemiesFelledByOneSkillShowTheirRewardPopupsCentred) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    bindCrossSkill();
    if (HasFailure()) return;
    gResetTasks();
    RegisterTask(TASK_BATTLE, BattleTask);
    ChangeTask(TASK_BATTLE);
    cursortest::KeepBattleGoing();

    clsCharacter* actor = unit(0, 10, 10, 0);
    stcCharaRecord* ra = actor->mRecord;
    ra->magicId[0] = gLearnIdFromSkillId(kCrossSkill);
    ra->magicLevel[0] = ra->magicSkillLevel[0] = 1;
    ra->magicCount = 1;
    // Two enemies of the group that yields rewards, above and below the
    // cross's centre (12, 10); the actor stands two cells away, outside it.
    clsCharacter* enemies[2] = {unit(1, 12, 9, 1), unit(2, 12, 11, 1)};
    const int64_t amounts[2] = {300, 40};
    for (int32_t k = 0; k < 2; ++k) {
        enemies[k]->mRecord->classId = 5000;
        enemies[k]->mRecord->hp = 5;
        stcAttachedEffect* e = gAllocAttachedEffect();
        ASSERT_NE(e, nullptr);
        e->mKind = k == 0 ? 1 : 2;  // money, then experience
        e->mValue = amounts[k];
        enemies[k]->mSetAttachedEffect(e);
    }
    const int64_t moneyBefore = g_GameWork.money;
    const int64_t expBefore = ra->exp;

    stcBattleAction* a = gNextActionSlot();
    ASSERT_NE(a, nullptr);
    a->mClear();
    a->mAddActor(0);
    a->mSetSkill(kCrossSkill, kCrossArea);
    a->mAddTarget(0, 1);  // as the aiming left it; the start gathers the area's targets again
    a->mTargetX = int16_t(12 * 12 + 6);
    a->mTargetZ = int16_t(10 * 12 + 6);
    // The area, its centre and turn, and the cell the actor aimed from.
    const int16_t words[6] = {kCrossArea, 12, 10, 0, actor->mCellX, actor->mCellZ};
    for (int32_t k = 0; k < 6; ++k) actor->mCommandWords[k] = words[k];
    gAppendActionSlot();
    gSetBattlePhaseClear(BATTLE_PHASE_ACTIONS);
    fixtures::RuleDraws draws(11);

    // The popups' draws and the scripts run inside the captured frame.
    const auto step = [this] { return frame([] { BattleTask(1); gRunDrawCallbacks(); }); };
    int32_t frames = 0;
    for (; frames < 300 && gGetBattlePhase() == BATTLE_PHASE_ACTIONS; ++frames) step();
    ASSERT_NE(gGetBattlePhase(), BATTLE_PHASE_ACTIONS) << "the action has played";
    EXPECT_EQ(g_BattleActions[0].mTargetCount, 2) << "the cross holds both enemies";
    EXPECT_EQ(enemies[0]->mRecord->hp, 0);
    EXPECT_EQ(enemies[1]->mRecord->hp, 0);
    // Their defeat animations end on one frame: both lines open together.
    for (; frames < 600 && g_EffectMessageCount == 0; ++frames) step();
    ASSERT_EQ(g_EffectMessageCount, 2) << "two reward popups after " << frames << " frames";
    EXPECT_EQ(g_GameWork.money, moneyBefore + amounts[0]);
    EXPECT_EQ(ra->exp, expBefore + amounts[1]);
    // Past the frames of their opening, the windows stand at full size.
    std::vector<gra_test::Texel> pixels;
    for (int32_t i = 0; i < 15; ++i) pixels = step();

    const Rgb magenta = {200, 40, 160};
    constexpr int32_t kWidth = 960, kHeight = 544;
    // Where the colour covers row y: its first and last x (-1 none).
    const auto spanOnRow = [&](int32_t y) {
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < kWidth; ++x) {
            if (!Near(at(pixels, x, y), magenta)) continue;
            if (first < 0) first = x;
            last = x;
        }
        return std::pair<int32_t, int32_t>(first, last);
    };
    // The first row at or below `from` where the colour covers column x.
    const auto firstOnColumn = [&](int32_t x, int32_t from) {
        for (int32_t y = from; y < kHeight; ++y) {
            if (Near(at(pixels, x, y), magenta)) return y;
        }
        return -1;
    };
    for (const int32_t top : {194, 272}) {
        SCOPED_TRACE(top);
        // The frame's top edge row: no text reaches it.
        const auto [first, last] = spanOnRow(top + 2);
        ASSERT_GE(first, 0) << "a popup's frame on row " << top + 2;
        EXPECT_NEAR((first + last + 1) / 2.0, kWidth / 2.0, 1.0)
            << "centred across the screen: " << first << ".." << last;
        // Down its left edge column, left of the text, from the gap above it:
        // the window's top.
        EXPECT_EQ(firstOnColumn(first + 3, top - 8), top);
    }
}

// The level-up display over the same battle: char.dat's row of the
// fighters' class with experience factor 1 (each level needs what the
// experience table gives it), the experience rates of a new game, and the
// texts in blocks of their own colour.
class LevelUpGpu : public ActionGpu {
protected:
    void SetUp() override {
        ActionGpu::SetUp();
        if (!started) return;
        bind(&g_CharacterDat, fixtures::MakePlainMember({fixtures::ClassGrowthRow(1020, 1)}));
        gBuildExpTable();
        for (int32_t w = 2; w <= 4; ++w) {
            savedRates[w - 2] = gGetGameWorkWord(w);
            gSetGameWorkWord(w, 100);
        }
        battlegpu::UseHudText(&font);
    }
    void TearDown() override {
        if (started) {
            battlegpu::ReleaseHudText();
            for (int32_t w = 2; w <= 4; ++w) gSetGameWorkWord(w, savedRates[w - 2]);
            g_CharacterDat.mClear();
            gClearUnitDefeatInfo();
        }
        ActionGpu::TearDown();
    }

    battlegpu::ColourBlockFont font;
    uint16_t savedRates[3] = {};
};

// Mira, one point short of level 10, fells a foe of 1 HP with a plain attack
// through the queue; the defeat's experience takes her to level 10, and once
// the action has played the popup "Mira  Lv 10" opens for 90 frames: a window
// of one line (40 high) at the top, y 82, centred across the screen, its
// text in the battle's blue, a block for each letter and digit and the
// window between them and where the spaces stand. It is drawn in full from
// its twelfth frame to its eightieth and is gone after its ninetieth.
TEST_F(LevelUpGpu, ALevelGainedByADefeatShowsItsPopupForNinetyFrames) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    gResetTasks();
    RegisterTask(TASK_BATTLE, BattleTask);
    ChangeTask(TASK_BATTLE);
    cursortest::KeepBattleGoing();
    gClearUnitDefeatInfo();
    clsCharacter* actor = unit(0, 10, 10, 0);
    stcCharaRecord* mira = actor->mRecord;
    std::snprintf(mira->name, sizeof mira->name, "Mira");
    mira->level = 9;
    const int64_t levelTen = gGetExpForLevel(0, 10);
    ASSERT_GT(levelTen, 0);
    mira->exp = levelTen - 1;
    unit(1, 11, 10, 1)->mRecord->hp = 1;
    queueAttack(0, 1);
    gSetBattlePhaseClear(BATTLE_PHASE_ACTIONS);
    fixtures::RuleDraws draws(11);

    // The popups' draws and the scripts run inside the captured frame.
    const auto step = [this] { return frame([] { BattleTask(1); gRunDrawCallbacks(); }); };
    const std::vector<gra_test::Texel> field = step();
    int32_t frames = 1;
    for (; frames < 400 && g_EffectMessageCount == 0; ++frames) step();
    ASSERT_EQ(g_EffectMessageCount, 1) << "one popup after " << frames << " frames";
    EXPECT_EQ(mira->level, 10) << "the defeat's experience reached level 10";
    EXPECT_GE(mira->exp, levelTen);
    EXPECT_EQ(g_BattleUnits[1].mRecord->hp, 0) << "the foe fell";

    // The popup opened on the last frame stepped: its first.
    // "Mira  Lv 10": eight blocks, three of the text core's narrow spaces
    // and the margins.
    constexpr int32_t kSpace = 6;
    constexpr int32_t kWidth = 8 * battlegpu::kBlockGlyph + 3 * kSpace + 20;
    constexpr int32_t kLeft = (960 - kWidth) / 2, kTop = 82, kHeight = 40;
    const Rgb frameColour = {200, 40, 160};
    const Rgb blue = {g_UiColorBlue[0] * 255 / 128, g_UiColorBlue[1] * 255 / 128, g_UiColorBlue[2] * 255 / 128};
    const char* const text = "Mira  Lv 10";
    // The window's corners and edges, and along the text's middle row each
    // letter's and digit's block (in the text's colour) with the window
    // after it, and the window where a space stands.
    const auto checkShown = [&](const std::vector<gra_test::Texel>& pixels) {
        EXPECT_TRUE(Near(at(pixels, kLeft + 2, kTop + 2), frameColour)) << "top left";
        EXPECT_TRUE(Near(at(pixels, kLeft + kWidth - 3, kTop + kHeight - 3), frameColour)) << "bottom right";
        EXPECT_FALSE(Near(at(pixels, kLeft - 3, kTop + 20), frameColour)) << "left of the window";
        EXPECT_FALSE(Near(at(pixels, kLeft + kWidth + 2, kTop + 20), frameColour)) << "right of it";
        EXPECT_FALSE(Near(at(pixels, 480, kTop - 3), frameColour)) << "above it";
        EXPECT_FALSE(Near(at(pixels, 480, kTop + kHeight + 2), frameColour)) << "below it: one line";
        const int32_t y = kTop + 6 + 10;
        int32_t x = kLeft + 10;
        for (int32_t i = 0; text[i] != '\0'; ++i) {
            SCOPED_TRACE(testing::Message() << "character " << i << " '" << text[i] << "' at x " << x);
            if (text[i] == ' ') {
                EXPECT_TRUE(Near(at(pixels, x + kSpace / 2, y), frameColour));
                x += kSpace;
                continue;
            }
            const Rgb middle = at(pixels, x + battlegpu::kBlockGlyph / 2, y);
            EXPECT_TRUE(Near(middle, blue)) << middle.r << "," << middle.g << "," << middle.b;
            EXPECT_TRUE(Near(at(pixels, x + battlegpu::kBlockGlyph - 1, y), frameColour)) << "after it";
            x += battlegpu::kBlockGlyph;
        }
        EXPECT_EQ(x + 10, kLeft + kWidth) << "the text fills the window";
    };

    std::vector<gra_test::Texel> pixels;
    int32_t shown = 1;
    for (; shown < 12; ++shown) pixels = step();
    {
        SCOPED_TRACE("twelfth frame");
        checkShown(pixels);
    }
    for (; shown < 80; ++shown) pixels = step();
    EXPECT_EQ(g_EffectMessageCount, 1);
    {
        SCOPED_TRACE("eightieth frame");
        checkShown(pixels);
    }
    for (; shown < 91; ++shown) pixels = step();
    EXPECT_EQ(g_EffectMessageCount, 0) << "closed after its 90 frames";
    for (const auto& [x, y] : {std::pair{kLeft + 2, kTop + 2}, std::pair{480, kTop + 20},
                               std::pair{kLeft + kWidth - 3, kTop + kHeight - 3}}) {
        const Rgb now = at(pixels, x, y), before = at(field, x, y);
        EXPECT_TRUE(Near(now, before)) << x << "," << y << ": " << now.r << "," << now.g << "," << now.b;
    }
}

}  // namespace
