// A facility reached from the base as the game reaches it, on the screen:
// the task framework runs the base field (task 7); the avatar walks to a
// character with the right button and decide starts its talk from a fixture
// talk.dat, whose code starts an event script running the screen-change
// command for screen 320. Task 58, which no screen of the game registers,
// holds a test facility built on the shared frame: caption plate, money box
// and an item in the menu preview. An injected cancel starts event script
// 10; the facility stays current until that script's screen change (55)
// brings the base field back. Every interface part is a solid cell of one
// texture, so a pixel tells which part covers it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/facility_work.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/rt560e/screens/facility/cheat_shop.h"
#include "game/rt560e/screens/facility/colour_variant.h"
#include "game/rt560e/screens/facility/services/colour_flags.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/rt560e/screens/facility/facility_screens.h"
#include "game/rt560e/screens/facility/hospital.h"
#include "game/rt560e/screens/facility/item_shop.h"
#include "game/rt560e/screens/facility/menu_preview.h"
#include "game/rt560e/screens/facility/services/encyclopedia.h"
#include "game/rt560e/screens/facility/services/facility_services.h"
#include "game/rt560e/screens/facility/skill_facility.h"
#include "game/rt560e/rules/gamefuncs/squad.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/screens/basefield/base_field_drawn_fixture.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace facility_gpu_test {

using namespace base_field_drawn_fixture;

constexpr int32_t kTestFacilityTask = 58;
constexpr int32_t kTestFacilityScreen = 320;
constexpr uint32_t kEnterScript = 5000;
constexpr int32_t kPreviewX = 600, kPreviewY = 150, kPreviewW = 212, kPreviewH = 188;
constexpr int32_t kPlateCell = 50, kFrameCell = 40;
// The look preview's figures: green blocks, tall enough to stand out of
// their shadows.
constexpr int16_t kPreviewAnime = 3000;
fixtures::AnmRecordDesc PreviewFigure(int32_t id) {
    return fixtures::StandingFigure(static_cast<uint16_t>(id), 0xFF00FF00u, 1200);
}
// Green pixels of the figure in a box of the screen (x0, y0)-(x1, y1).
int32_t PreviewPixels(const std::vector<gra_test::Texel>& pixels, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t n = 0;
    for (int32_t y = std::max(0, y0); y < std::min(544, y1); ++y) {
        for (int32_t x = std::max(0, x0); x < std::min(960, x1); ++x) {
            const gra_test::Texel& t = pixels[size_t(y) * 960 + size_t(x)];
            if (t[1] > 0.6f && t[0] < 0.3f && t[2] < 0.3f) ++n;
        }
    }
    return n;
}

stcItemWork g_ShownItem;
int32_t g_FacilityFrames = 0;

// The test facility: the shared frame with the hospital's caption, the money
// box and the shown item in the menu preview; cancel leaves.
void TestFacilityTask(int32_t firstCall) {
    if (firstCall == 0) {
        gFacilityReset();
        if (g_MenuPreview == nullptr) gMenuPreviewInit();
        g_MenuPreview->mOpen();
    }
    ++g_FacilityFrames;
    gFacilityBackground();
    DrawFacilityCaption(1, 35, 20);
    gFacilityHooks().mDrawMoneyBox(724, 432, 35);
    g_MenuPreview->mShowItem(&g_ShownItem, kPreviewX, kPreviewY, 1, kPreviewW, kPreviewH);
    if (gFacilityLeaveOnCancel()) gMenuPreviewClose();
    gFacilityDrawTail();
}

// The drawn base with the caption plate's parts (cell 50; the window frames
// are cell 40), the hospital caption's text, an item row for the shown item,
// and the task table as far as this route needs it.
class FacilityGpu : public BaseFieldDrawnGpu {
protected:
    void SetUp() override {
        BaseFieldDrawnGpu::SetUp();
        if (!started) return;
        if (g_AnmTableControl.managers.mCapacity == 0) {
            ASSERT_TRUE(g_AnmTableControl.mInit());
        }
        part(10309, kPlateCell, 114, 70);
        part(10310, kPlateCell, 8, 70);
        texts = fixtures::MakeGameStringFile({{50275, 0, "Infirmary"}});
        gLoadGameText(texts.data(), texts.size());
        items = fixtures::MakePlainMember({fixtures::ItemRow(3000, 1, 2)});
        ASSERT_TRUE(gBindDataBase(&g_ItemDat, items.data(), items.size(), "mitem.dat"));
        g_ShownItem = stcItemWork();
        g_ShownItem.itemId = 3000;
        g_ShownItem.iconOverride = 4321;  // its picture's anime id
        g_FacilityFrames = 0;
        // The base field was entered by a screen change and stands already:
        // its frames are not first calls. The test facility takes a task
        // number no screen uses.
        gResetTasks();
        RegisterTask(TASK_IDLE, [](int32_t) {});
        RegisterTask(TASK_BASE_FIELD, gBaseFieldTask);
        RegisterTask(kTestFacilityTask, TestFacilityTask);
        ASSERT_EQ(StartTask(TASK_IDLE), 0);
        ASSERT_EQ(ChangeTask(TASK_BASE_FIELD), 0);
        RunTasks();
        ASSERT_EQ(gGetCurrentTaskId(), TASK_BASE_FIELD);
        g_TaskTable.mFirstCall = 1;
    }
    void TearDown() override {
        if (started) {
            if (g_MenuPreview != nullptr) gMenuPreviewClose();
            gResetTasks();
            gLoadGameText(nullptr, 0);
            g_ItemDat.mClear();
        }
        BaseFieldDrawnGpu::TearDown();
    }

    // One drawn frame of the game's order: the scripts' frame budget, the
    // current task, the switch it asked for, then the talk's step.
    std::vector<gra_test::Texel> gameStep(const std::set<int32_t>& held,
                                          const std::map<int32_t, int32_t>& pressed = {}) {
        cursortest::SetButtons(held, pressed);
        std::vector<gra_test::Texel> pixels = frame([this] {
            gBeginScriptFrame();
            RunTasks();
            script.mUpdateTalk();
            if (animations) {
                anmStepAll();
                anmDrawAll(g_GameCamera.mGetEasedDistance());
            }
        }, animations ? 0.99999f : 0.9f);
        cursortest::ReleaseButtons();
        // The avatar steps as the game frame steps it.
        g_Cursor.clsMoveObj::mUpdate(0, 0);
        return pixels;
    }
    void LoadTalkAndScripts(int32_t key, int32_t screen = kTestFacilityScreen) {
        const std::vector<uint8_t> talk = fixtures::WriteTalkDat(
            {{key, 0, 0, {}, {}, fixtures::TalkStream().Code(0x0B).U24(kEnterScript).End().Bytes()}});
        const std::vector<uint8_t> dat = fixtures::WriteScriptDat({
            {10, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(55)}).End().Bytes()},
            {kEnterScript, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(screen)}).End().Bytes()},
        });
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), static_cast<int32_t>(talk.size())));
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        std::memcpy(script.mTalkData, talk.data(), talk.size());
        script.mLoadData();
    }
    // The left cap of the caption plate: (806 - text width) / 2, shifted
    // left by half the shortfall of a text narrower than 74.
    static int32_t PlateLeft(const char* text) {
        const int32_t width = gGetTextWidth(text, 1.0f);
        return (806 - width) / 2 + std::min(width - 74, 0) / 2;
    }

    std::vector<uint8_t> texts, items;
    // The animation library steps and draws its figures in each game step.
    bool animations = false;
};

TEST_F(FacilityGpu, TheBaseTalkOpensTheFacilityAndCancelBringsTheBaseBack) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    const int32_t plateX = PlateLeft("Infirmary") + 20;
    const int32_t frameX = kPreviewX + 4, frameY = kPreviewY + kPreviewH / 2;
    auto pixels = gameStep({});
    EXPECT_FALSE(near(at(pixels, plateX, 20), Cell(kPlateCell))) << "no caption on the base";
    EXPECT_FALSE(near(at(pixels, frameX, frameY), Cell(kFrameCell))) << "no preview on the base";

    // The right button walks the avatar to the character.
    for (int32_t frames = 0; frames < 400 && g_TalkTarget != 3; ++frames) gameStep({2});
    ASSERT_EQ(g_TalkTarget, 3) << "the avatar never reached the character";

    // Decide starts the character's talk (action word 0, flag 1300 clear:
    // 10 x (320000 + 1000 x 1 + 123) + r); its code starts the script that
    // changes the screen.
    {
        game_test::ScopedRandScript rolls({4});
        LoadTalkAndScripts(10 * (320000 + 1000 + 123) + 4);
        gameStep({}, {{8, 2}});
    }
    for (int32_t frames = 0; frames < 10 && gGetCurrentTaskId() != kTestFacilityTask; ++frames) pixels = gameStep({});
    ASSERT_EQ(gGetCurrentTaskId(), kTestFacilityTask) << "the talk's screen change never opened the facility";
    EXPECT_EQ(g_BaseField.active, 0) << "leaving the base takes its scene down";
    pixels = gameStep({});
    EXPECT_TRUE(near(at(pixels, plateX, 20), Cell(kPlateCell))) << "the caption plate at the top";
    EXPECT_TRUE(near(at(pixels, frameX, frameY), Cell(kFrameCell))) << "the preview's frame";
    ASSERT_NE(g_MenuPreview, nullptr);
    ASSERT_NE(g_MenuPreview->mPlayer, nullptr);
    EXPECT_TRUE(g_MenuPreview->mPlayer->mIsVisible()) << "the item's picture";

    // Cancel: script 10 starts and the facility stays until its screen
    // change lands.
    const int32_t before = g_FacilityFrames;
    gameStep({}, {{7, 2}});
    EXPECT_EQ(g_FacilityFrames, before + 1);
    EXPECT_EQ(g_MenuPreview->mPlayer, nullptr) << "leaving gives the preview's player back";
    for (int32_t frames = 0; frames < 10 && gGetCurrentTaskId() != TASK_BASE_FIELD; ++frames) pixels = gameStep({});
    EXPECT_EQ(gGetCurrentTaskId(), TASK_BASE_FIELD) << "script 10's screen change brings the base back";
    pixels = gameStep({});
    EXPECT_FALSE(near(at(pixels, plateX, 20), Cell(kPlateCell))) << "no caption once the base is back";
    EXPECT_EQ(g_BaseField.active, 1) << "the base field set up again";
}

// The encyclopedia (screen 230, task 46) reached by the same talk: its item
// book's list window on the left, then, after an injected page turn, the
// record page's panel across the middle, the book's list gone.
TEST_F(FacilityGpu, TheEncyclopediaShowsItsItemBookThenARecordPageAfterAPageTurn) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    RegisterTask(TASK_ENCYCLOPEDIA, gEncyclopediaTask);
    gRebuildEncyclopedia(1);
    for (int32_t frames = 0; frames < 400 && g_TalkTarget != 3; ++frames) gameStep({2});
    ASSERT_EQ(g_TalkTarget, 3) << "the avatar never reached the character";
    {
        game_test::ScopedRandScript rolls({4});
        LoadTalkAndScripts(10 * (320000 + 1000 + 123) + 4, 230);
        gameStep({}, {{8, 2}});
    }
    std::vector<gra_test::Texel> pixels;
    for (int32_t frames = 0; frames < 10 && gGetCurrentTaskId() != TASK_ENCYCLOPEDIA; ++frames) pixels = gameStep({});
    ASSERT_EQ(gGetCurrentTaskId(), TASK_ENCYCLOPEDIA) << "screen 230 never opened the encyclopedia";
    pixels = gameStep({});
    ASSERT_EQ(g_Encyclopedia.mState, 1);
    const int32_t listX = 42, listY = 300, gapX = 500, pageX = 400, pageY = 300;
    EXPECT_FALSE(near(at(pixels, listX, listY), Cell(kFrameCell))) << "no book on the top menu";

    pixels = gameStep({}, {{8, 2}});
    ASSERT_EQ(g_Encyclopedia.mState, 2);
    pixels = gameStep({});
    EXPECT_TRUE(near(at(pixels, listX, listY), Cell(kFrameCell))) << "the item book's list window";
    EXPECT_FALSE(near(at(pixels, gapX, pageY), Cell(kFrameCell))) << "right of the list, below the coverage panel";

    gameStep({}, {{7, 2}});
    gameStep({});
    ASSERT_EQ(g_Encyclopedia.mState, 1);
    gameStep({}, {{1, 2}});
    gameStep({}, {{8, 2}});
    ASSERT_EQ(g_Encyclopedia.mState, 3) << "entry 1 is the record pages";
    gameStep({}, {{13, 2}});
    ASSERT_EQ(g_Encyclopedia.mState, 11) << "the page turn slides";
    for (int32_t frames = 0; frames < 20 && g_Encyclopedia.mState != 3; ++frames) pixels = gameStep({});
    ASSERT_EQ(g_Encyclopedia.mState, 3);
    EXPECT_EQ(g_Encyclopedia.mCursor[1], 1) << "the second page";
    pixels = gameStep({});
    EXPECT_TRUE(near(at(pixels, pageX, pageY), Cell(kFrameCell))) << "the record page's panel";
    EXPECT_FALSE(near(at(pixels, 880, pageY), Cell(kFrameCell))) << "the panel ends at x 820";
}

// The squad selection (screen 1500, task 57) reached by the same talk: a
// category, the stage, a leader and three members picked by injected input;
// the two lists' windows stand left and right while the leader is chosen,
// and the start question's window across the middle after the members.
TEST_F(FacilityGpu, TheSquadSelectionPicksALeaderAndThreeMembersByInput) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    RegisterTask(TASK_SQUAD_SELECT, gSquadSelectTask);
    for (int32_t frames = 0; frames < 400 && g_TalkTarget != 3; ++frames) gameStep({2});
    ASSERT_EQ(g_TalkTarget, 3) << "the avatar never reached the character";
    {
        game_test::ScopedRandScript rolls({4});
        LoadTalkAndScripts(10 * (320000 + 1000 + 123) + 4, 1500);
        gameStep({}, {{8, 2}});
    }
    std::vector<gra_test::Texel> pixels;
    for (int32_t frames = 0; frames < 10 && gGetCurrentTaskId() != TASK_SQUAD_SELECT; ++frames) pixels = gameStep({});
    ASSERT_EQ(gGetCurrentTaskId(), TASK_SQUAD_SELECT) << "screen 1500 never opened the squad selection";
    // Five characters of the lowest category and one stage.
    const std::vector<stcCharaRecord> savedRoster(g_GameWork.roster, g_GameWork.roster + 6);
    const int16_t savedCount = g_GameWork.rosterCount;
    const stcMapRecord savedStage = g_GameWork.mapRecords[3];
    for (int32_t i = 0; i < 5; ++i) {
        stcCharaRecord& r = g_GameWork.roster[i];
        r.mClear();
        r.inUse = 1;
        r.level = 1;
        r.classId = 1230;
        std::snprintf(r.name, sizeof r.name, "Fighter %d", i);
    }
    g_GameWork.rosterCount = 5;
    g_GameWork.mapRecords[3] = stcMapRecord{};
    g_GameWork.mapRecords[3].mapId = 9101;
    g_GameWork.mapRecords[3].active = 1;
    g_GameWork.mapRecords[3].value56 = 1;
    gSetGameFlag(4631);
    pixels = gameStep({});
    stcSquad* squad = gGetSquad();
    ASSERT_EQ(squad->mState, kSquadTopMenu);
    const int32_t leftX = 42, rightX = 604, listY = 150, middleX = 480, questionY = 200;
    EXPECT_FALSE(near(at(pixels, leftX, listY), Cell(kFrameCell))) << "no list on the top menu";
    EXPECT_TRUE(near(at(pixels, 912 - 356 + 2, 420), Cell(kFrameCell))) << "the top menu's window at the right";
    for (int32_t step = 0; step < 4; ++step) gameStep({}, {{8, 2}});
    ASSERT_EQ(squad->mState, kSquadChooseLeader) << "category 0, its sub-window, the stage";
    pixels = gameStep({});
    EXPECT_TRUE(near(at(pixels, leftX, listY), Cell(kFrameCell))) << "the candidates' window";
    EXPECT_TRUE(near(at(pixels, rightX, listY), Cell(kFrameCell))) << "the chosen leader's window";
    gameStep({}, {{8, 2}});
    EXPECT_EQ(squad->mLeaderCount, 1);
    gameStep({}, {{9, 2}});
    ASSERT_EQ(squad->mState, kSquadChooseMembers);
    for (int32_t i = 0; i < 3; ++i) gameStep({}, {{8, 2}});
    EXPECT_EQ(squad->mMemberCount, 3);
    EXPECT_EQ(squad->mChosenMembers[2], 3);
    pixels = gameStep({});
    EXPECT_FALSE(near(at(pixels, middleX, questionY), Cell(kFrameCell))) << "no question yet";
    gameStep({}, {{9, 2}});
    ASSERT_EQ(squad->mState, kSquadConfirmStart) << "a candidate is left: the start asks";
    pixels = gameStep({});
    EXPECT_TRUE(near(at(pixels, middleX, questionY), Cell(kFrameCell))) << "the start question's window";
    for (int32_t i = 0; i < 6; ++i) g_GameWork.roster[i] = savedRoster[size_t(i)];
    g_GameWork.rosterCount = savedCount;
    g_GameWork.mapRecords[3] = savedStage;
    gSquadReset(squad);
    squad->mLeaderCount = squad->mMemberCount = 0;
    gClearGameFlag(8611);
    gClearGameFlag(4631);
}

// The spell and skill facility (screen 120, task 13) by the same talk: a
// spell learned by injected input; the points box stands at the top right
// on the character list and not on the menu, and the points are paid.
TEST_F(FacilityGpu, TheSkillFacilityLearnsASpellAndShowsThePointsBox) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    RegisterTask(TASK_SKILL_FACILITY, gSkillFacilityTask);
    std::vector<uint8_t> skills = fixtures::MakePlainMember([] {
        fixtures::RowBytes passive = fixtures::SkillRow(300, 0);
        fixtures::RowBytes spell = fixtures::SkillRow(10101, 0);
        fixtures::WithSkillOffer(passive, 100);
        fixtures::WithSkillOffer(spell, 250);
        return std::vector<fixtures::RowBytes>{passive, spell};
    }());
    ASSERT_TRUE(gBindDataBase(&g_SkillDat, skills.data(), skills.size(), "mskill.dat"));
    for (int32_t frames = 0; frames < 400 && g_TalkTarget != 3; ++frames) gameStep({2});
    ASSERT_EQ(g_TalkTarget, 3) << "the avatar never reached the character";
    {
        game_test::ScopedRandScript rolls({4});
        LoadTalkAndScripts(10 * (320000 + 1000 + 123) + 4, 120);
        gameStep({}, {{8, 2}});
    }
    const stcCharaRecord savedChara = g_GameWork.roster[0];
    const int16_t savedCount = g_GameWork.rosterCount;
    stcCharaRecord& r = g_GameWork.roster[0];
    r.mClear();
    r.inUse = 1;
    r.hp = r.stat[0] = 50;
    r.level = 5;
    r.classId = 1230;
    r.points = 1000;
    r.classMagicSlots = 4;
    r.equippedPassiveSlots = 2;
    std::snprintf(r.name, sizeof r.name, "Learner");
    g_GameWork.rosterCount = 1;
    std::vector<gra_test::Texel> pixels;
    for (int32_t frames = 0; frames < 10 && gGetCurrentTaskId() != TASK_SKILL_FACILITY; ++frames) pixels = gameStep({});
    ASSERT_EQ(gGetCurrentTaskId(), TASK_SKILL_FACILITY) << "screen 120 never opened the facility";
    pixels = gameStep({});
    ASSERT_EQ(g_SkillFacility.mState, 1);
    const int32_t boxX = 656, boxY = 92;
    EXPECT_FALSE(near(at(pixels, boxX, boxY), Cell(kFrameCell))) << "no points box on the menu";
    gameStep({}, {{8, 2}});
    ASSERT_EQ(g_SkillFacility.mState, 2) << "entry 0: learn spells";
    pixels = gameStep({});
    EXPECT_TRUE(near(at(pixels, boxX, boxY), Cell(kFrameCell))) << "the points box";
    EXPECT_TRUE(near(at(pixels, 52, 150), Cell(kFrameCell))) << "the character list's window";
    gameStep({}, {{8, 2}});
    ASSERT_EQ(g_SkillFacility.mState, 4);
    gameStep({}, {{8, 2}});
    ASSERT_EQ(g_SkillFacility.mState, 5);
    pixels = gameStep({});
    EXPECT_TRUE(near(at(pixels, 342, 230), Cell(kFrameCell))) << "the learning question's box";
    gameStep({}, {{8, 2}});
    EXPECT_EQ(r.points, 750u) << "250 paid";
    EXPECT_GE(gFindSkillId(1, 0, &r, 10101), 0) << "the spell joins the spell list";
    g_GameWork.roster[0] = savedChara;
    g_GameWork.rosterCount = savedCount;
    g_SkillDat.mClear();
}

// The cheat shop (screen 310, task 54) reached by the same talk: its menu
// at the bottom right, then, after an injected decide, page 1: the rates'
// panel on the left and the explanation panel on the right, with the gap
// between them left open.
TEST_F(FacilityGpu, TheCheatShopsFirstPageShowsItsRatesAndExplanationPanels) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    RegisterTask(TASK_CHEAT_SHOP, gCheatShopTask);
    for (int32_t frames = 0; frames < 400 && g_TalkTarget != 3; ++frames) gameStep({2});
    ASSERT_EQ(g_TalkTarget, 3) << "the avatar never reached the character";
    {
        game_test::ScopedRandScript rolls({4});
        LoadTalkAndScripts(10 * (320000 + 1000 + 123) + 4, 310);
        gameStep({}, {{8, 2}});
    }
    std::vector<gra_test::Texel> pixels;
    for (int32_t frames = 0; frames < 10 && gGetCurrentTaskId() != TASK_CHEAT_SHOP; ++frames) pixels = gameStep({});
    ASSERT_EQ(gGetCurrentTaskId(), TASK_CHEAT_SHOP) << "screen 310 never opened the cheat shop";
    pixels = gameStep({});
    ASSERT_EQ(gCheatShop().mState, 0);
    // Points on the panels' left borders (the frames' parts).
    const int32_t ratesX = 52, ratesY = 240, explanationX = 524, explanationY = 300, gapX = 514;
    EXPECT_FALSE(near(at(pixels, ratesX, ratesY), Cell(kFrameCell))) << "no rates on the menu";
    EXPECT_TRUE(near(at(pixels, 766, 440), Cell(kFrameCell))) << "the menu at the bottom right";

    gameStep({}, {{8, 2}});
    ASSERT_EQ(gCheatShop().mState, 1);
    pixels = gameStep({});
    EXPECT_TRUE(near(at(pixels, ratesX, ratesY), Cell(kFrameCell))) << "the rates' panel";
    EXPECT_TRUE(near(at(pixels, explanationX, explanationY), Cell(kFrameCell))) << "the explanation panel";
    EXPECT_FALSE(near(at(pixels, gapX, ratesY), Cell(kFrameCell))) << "between the panels";
    gameStep({}, {{7, 2}});
    EXPECT_EQ(gCheatShop().mState, 0) << "cancel leaves the page";
}

// The item shop (screen 70, task 11) reached by the same talk: a purchase
// by injected input. The stock list's window stands on the left once Buy is
// chosen, the question's window at the right over the list, and the bought
// item goes to the bag for its price.
TEST_F(FacilityGpu, TheItemShopSellsAnItemByInjectedInput) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    RegisterTask(TASK_FACILITY_SCRIPT_MENU, gFacilityScriptMenuTask);
    // Flag 2302's stock names items 2002-2111.
    std::vector<fixtures::RowBytes> rows;
    for (uint16_t id = 2002; id <= 2111; ++id) rows.push_back(fixtures::ItemTableRow(id).price(100).kind(20).name("Herb").row());
    std::vector<uint8_t> stockItems = fixtures::MakePlainMember(rows);
    ASSERT_TRUE(gBindDataBase(&g_ItemDat, stockItems.data(), stockItems.size(), "mitem.dat"));
    const int64_t keptMoney = g_GameWork.money;
    std::vector<stcItemWork> keptBag(std::begin(g_GameWork.bag), std::end(g_GameWork.bag));
    const uint16_t keptBagCount = g_GameWork.g_ItemListCounts[0];
    for (stcItemWork& e : g_GameWork.bag) e.mClear();
    g_GameWork.g_ItemListCounts[0] = 0;
    g_GameWork.money = 100000;
    const int64_t keptSpent = gGetShopTotalSpent();
    for (int32_t frames = 0; frames < 400 && g_TalkTarget != 3; ++frames) gameStep({2});
    ASSERT_EQ(g_TalkTarget, 3) << "the avatar never reached the character";
    {
        game_test::ScopedRandScript rolls({4});
        LoadTalkAndScripts(10 * (320000 + 1000 + 123) + 4, 70);
        gameStep({}, {{8, 2}});
    }
    gSetGameFlag(2302);
    std::vector<gra_test::Texel> pixels;
    for (int32_t frames = 0; frames < 10 && gGetCurrentTaskId() != TASK_FACILITY_SCRIPT_MENU; ++frames) {
        pixels = gameStep({});
    }
    ASSERT_EQ(gGetCurrentTaskId(), TASK_FACILITY_SCRIPT_MENU) << "screen 70 never opened the shop";
    pixels = gameStep({});
    ASSERT_EQ(g_FacilityState, 0);
    ASSERT_GT(g_GameWork.shopItemCount, 0) << "the first frame rolls the stock";
    const uint16_t first = g_ShopItemList[0].itemId;
    const int64_t price = gShopBuyPrice(&g_ShopItemList[0]);
    // Points on the stock list's left border, in the question's window right
    // of the preview and above the side window, and in the menu's window.
    const int32_t listX = 50, listY = 400, questionX = 880, questionY = 355, menuX = 726, menuY = 420;
    EXPECT_TRUE(near(at(pixels, menuX, menuY), Cell(kFrameCell))) << "the menu's window";
    EXPECT_FALSE(near(at(pixels, listX, listY), Cell(kFrameCell))) << "no stock list on the menu";

    gameStep({}, {{8, 2}});
    ASSERT_EQ(g_FacilityState, 1) << "Buy";
    pixels = gameStep({});
    EXPECT_TRUE(near(at(pixels, listX, listY), Cell(kFrameCell))) << "the stock list";
    EXPECT_FALSE(near(at(pixels, questionX, questionY), Cell(kFrameCell))) << "no question yet";
    gameStep({}, {{8, 2}});
    pixels = gameStep({});
    EXPECT_TRUE(near(at(pixels, questionX, questionY), Cell(kFrameCell))) << "the purchase question";
    EXPECT_TRUE(near(at(pixels, listX, listY), Cell(kFrameCell))) << "the list stays under it";
    gameStep({}, {{8, 2}});
    pixels = gameStep({});
    EXPECT_FALSE(near(at(pixels, questionX, questionY), Cell(kFrameCell))) << "the question closes";
    EXPECT_EQ(g_GameWork.bag[0].itemId, first) << "the item is in the bag";
    EXPECT_EQ(g_GameWork.money, 100000 - price);
    EXPECT_EQ(gGetShopTotalSpent(), keptSpent + price);
    gClearGameFlag(2302);
    for (stcItemWork& e : g_ShopItemList) e.mClear();
    g_GameWork.shopItemCount = 0;
    std::copy(keptBag.begin(), keptBag.end(), std::begin(g_GameWork.bag));
    g_GameWork.g_ItemListCounts[0] = keptBagCount;
    g_GameWork.money = keptMoney;
    gSetShopTotalSpent(keptSpent);
}

// The hospital (screen 80, task 12) reached by the same talk: the heal
// list's window across the top with the chosen character's status window
// below it and the total's window at the right, then a heal by decide.
TEST_F(FacilityGpu, TheHospitalsHealListShowsItsWindowsAndHealsByInput) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    RegisterTask(TASK_HOSPITAL, gHospitalTask);
    const stcCharaRecord savedChara = g_GameWork.roster[0];
    const int16_t savedCount = g_GameWork.rosterCount;
    const int64_t keptMoney = g_GameWork.money, keptHp = g_HospitalHpTotal;
    stcCharaRecord& r = g_GameWork.roster[0];
    r.mClear();
    r.inUse = 1;
    r.level = 1;
    r.stat[0] = 100;
    r.hp = 40;  // 60 missing: 20
    r.stat[1] = r.sp = 10;
    std::snprintf(r.name, sizeof r.name, "Patient");
    g_GameWork.rosterCount = 1;
    g_GameWork.money = 500;
    g_HospitalHpTotal = 0;
    for (int32_t frames = 0; frames < 400 && g_TalkTarget != 3; ++frames) gameStep({2});
    ASSERT_EQ(g_TalkTarget, 3) << "the avatar never reached the character";
    {
        game_test::ScopedRandScript rolls({4});
        LoadTalkAndScripts(10 * (320000 + 1000 + 123) + 4, 80);
        gameStep({}, {{8, 2}});
    }
    std::vector<gra_test::Texel> pixels;
    for (int32_t frames = 0; frames < 10 && gGetCurrentTaskId() != TASK_HOSPITAL; ++frames) pixels = gameStep({});
    ASSERT_EQ(gGetCurrentTaskId(), TASK_HOSPITAL) << "screen 80 never opened the hospital";
    pixels = gameStep({});
    ASSERT_EQ(g_FacilityState, 0);
    // The heal list's window (48, 102; one row: 61 high) on its left
    // border; the total's window (724, 364) on its bottom edge.
    const int32_t listX = 50, listY = 140, belowListY = 175, totalX = 800, totalY = 428;
    EXPECT_FALSE(near(at(pixels, listX, listY), Cell(kFrameCell))) << "no heal list on the menu";

    gameStep({}, {{8, 2}});
    ASSERT_EQ(g_FacilityState, 1) << "Heal";
    pixels = gameStep({});
    EXPECT_TRUE(near(at(pixels, listX, listY), Cell(kFrameCell))) << "the heal list's window";
    EXPECT_FALSE(near(at(pixels, listX, belowListY), Cell(kFrameCell))) << "one row: the window ends at y 163";
    EXPECT_TRUE(near(at(pixels, totalX, totalY), Cell(kFrameCell))) << "the total's window";
    gameStep({}, {{8, 2}});
    EXPECT_EQ(g_GameWork.money, 480) << "the quote: 60 HP missing";
    EXPECT_EQ(g_HospitalHpTotal, 60);
    pixels = gameStep({});
    EXPECT_TRUE(near(at(pixels, listX, listY), Cell(kFrameCell))) << "the list stays for the next heal";
    g_GameWork.roster[0] = savedChara;
    g_GameWork.rosterCount = savedCount;
    g_GameWork.money = keptMoney;
    g_HospitalHpTotal = keptHp;
}

// The colour variant facility (screen 150, task 39) reached by the same
// talk: injected buttons choose the character and a look it owns; the
// owned-looks list's window stands on the left while the preview shows the
// highlighted look, the class's figure drawn by the animation library at
// the preview actor's foot right of the lists (none on the menu), and the
// confirmed change gives the character the look.
TEST_F(FacilityGpu, AColourChangeByInjectedButtonsWithItsPreview) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    RegisterTask(TASK_CLASS_LIST, gColourVariantTask);
    // The first roster character, a humanoid of class 10 in variant 0, owns
    // variant 2 of its family; all put back at the end.
    stcCharaRecord& chara = g_GameWork.roster[0];
    std::vector<uint8_t> keptChara(sizeof(stcCharaRecord));
    std::memcpy(keptChara.data(), &chara, sizeof chara);
    const int16_t keptCount = g_GameWork.rosterCount;
    const uint16_t classId = 10;
    chara.classId = classId;
    chara.classFamily = 1;
    chara.hp = 100;
    chara.variant = 0;
    if (g_GameWork.rosterCount < 1) g_GameWork.rosterCount = 1;
    const int32_t flag = gGetColourFlag(classId, 2);
    const int32_t kept = gCheckGameFlag(flag);
    // The class's row (a 2D figure of animation 3000) and its figure, a
    // green block on its foot point, which the preview's display shows.
    fixtures::RowBytes classRow = fixtures::ClassRow(classId, kPreviewAnime);
    classRow.u8(kClassRowDisplayType, 1).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
    game_test::BoundTable<clsDataBase<stcCharacterDat>> classes(&g_CharacterDat, fixtures::MakePlainMember({classRow}));
    anmInit();
    const std::vector<uint8_t> figures = fixtures::MakeAnmLzs(fixtures::MakeAnmFile(
        {PreviewFigure(kPreviewAnime), PreviewFigure(kPreviewAnime + 1), PreviewFigure(kPreviewAnime + 4)}));
    ASSERT_TRUE(g_AnimeFileTables[3].mLoadLzsImage(figures.data(), figures.size()));
    animations = true;
    for (int32_t frames = 0; frames < 400 && g_TalkTarget != 3; ++frames) gameStep({2});
    ASSERT_EQ(g_TalkTarget, 3) << "the avatar never reached the character";
    {
        game_test::ScopedRandScript rolls({4});
        LoadTalkAndScripts(10 * (320000 + 1000 + 123) + 4, 150);
        gameStep({}, {{8, 2}});
    }
    std::vector<gra_test::Texel> pixels;
    // The base's walk and talk keep their own flags: the colour is owned
    // from the screen change on.
    gSetGameFlag(flag);
    for (int32_t frames = 0; frames < 10 && gGetCurrentTaskId() != TASK_CLASS_LIST; ++frames) pixels = gameStep({});
    ASSERT_EQ(gGetCurrentTaskId(), TASK_CLASS_LIST) << "screen 150 never opened the colour variant facility";
    for (int32_t frames = 0; frames < 10 && g_ColourVariant.mState == 0; ++frames) pixels = gameStep({});
    ASSERT_EQ(g_ColourVariant.mState, 1);
    EXPECT_FALSE(near(at(pixels, 52, 90), Cell(kFrameCell))) << "no list on the menu";
    EXPECT_EQ(PreviewPixels(pixels, 0, 0, 960, 544), 0) << "no preview on the menu";
    gameStep({}, {{8, 2}});
    ASSERT_EQ(g_ColourVariant.mState, 2);
    pixels = gameStep({});
    EXPECT_TRUE(near(at(pixels, 52, 90), Cell(kFrameCell))) << "the owned-looks list";
    EXPECT_GT(PreviewPixels(pixels, 480, 0, 960, 544), 8) << "the preview at the right shows the character";
    EXPECT_EQ(g_ColourVariant.mShownClass, classId) << "the preview shows the character";
    gameStep({}, {{8, 2}});
    ASSERT_EQ(g_ColourVariant.mState, 3);
    int32_t choice = -1;
    const stcColourEntry& entry = g_ColourVariant.mOwned[g_ColourVariant.mSelected];
    for (int32_t k = 0; k < entry.mCount; ++k) {
        if (entry.mIsColour[k] != 0 && entry.mChoices[k] == 2) choice = k;
    }
    ASSERT_GE(choice, 0);
    for (int32_t k = 0; k < choice; ++k) gameStep({}, {{1, 2}});
    pixels = gameStep({});
    EXPECT_EQ(g_ColourVariant.mShownClass, classId);
    EXPECT_EQ(g_EventActors[0].mActive, 1) << "the preview's actor stands";
    EXPECT_EQ(g_EventActors[0].mClassId, classId);
    // The highlighted look's figure stands on the preview actor's foot,
    // right of the lists.
    ASSERT_NE(g_EventActors[0].mAnim, nullptr);
    const int32_t footX = static_cast<int32_t>(480.0f + g_EventActors[0].mAnim->screenX);
    const int32_t footY = static_cast<int32_t>(272.0f + g_EventActors[0].mAnim->screenY);
    EXPECT_GT(footX, 480);
    EXPECT_GT(PreviewPixels(pixels, footX - 20, footY - 80, footX + 20, footY + 10), 8) << "the preview's figure";
    gameStep({}, {{8, 2}});
    ASSERT_EQ(g_ColourVariant.mState, 4);
    gameStep({}, {{8, 2}});
    EXPECT_EQ(chara.variant, 2) << "the look changed";
    std::memcpy(static_cast<void*>(&chara), keptChara.data(), sizeof chara);
    g_GameWork.rosterCount = keptCount;
    gPutGameFlag(flag, kept);
    animations = false;
    g_EventActors[0].mReset();
    anmReleaseAllPlayManagers();
    anmTerm();
    for (clsAnimeFileTable& table : g_AnimeFileTables) table.mClear();
}

// The encyclopedia's books drawn: an item obtained in bands 1 and 4 shows
// those bands' mark icons in its row and the preview's frame beside the
// list; a ship part obtained shows its picture, cell 1 of the picture
// texture (texture 27: its left cell red, its right cell green).
TEST_F(FacilityGpu, TheBooksShowMarkIconsThePreviewFrameAndAShipPartsPicture) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    constexpr int32_t kMarkCells[3] = {51, 52, 53};
    for (int32_t b = 0; b < 3; ++b) part(10261 + b, kMarkCells[b], 34, 31);
    fixtures::ItemTableRow sword(3000);
    sword.bookCategory(1).bookNumber(0).rank(10).icon(4321).name("Sword");
    items = fixtures::MakeItemTable({sword});
    ASSERT_TRUE(gBindDataBase(&g_ItemDat, items.data(), items.size(), "mitem.dat"));
    std::vector<uint8_t> ships = fixtures::MakeShipPartTable(
        {fixtures::ShipPartRow(101).bookCategory(0).encyclopediaIndex(0).name("Mast").description(0, "A tall mast.")});
    ASSERT_TRUE(gBindDataBase(&g_ShipPartsData, ships.data(), ships.size(), "ShipParts.dat"));
    std::vector<uint8_t> texels;
    for (int32_t y = 0; y < 192; ++y) {
        for (int32_t x = 0; x < 384; ++x) texels.insert(texels.end(), {0, uint8_t(x < 192 ? 0 : 220), uint8_t(x < 192 ? 220 : 0), 255});
    }
    Zant::Gra::CGraTexPtr engine = g_GraTexMgr->createTexture(texels.data(), 384, 192, uint32_t(texels.size()),
                                                              Zant::Gra::kTexFormatB8G8R8A8, 0, "ShipPictures", 0,
                                                              false, false);
    ASSERT_TRUE(engine);
    static clsTovTexture* pictures = nullptr;
    clsTovTexture pictureTexture;
    pictureTexture.mAppendFrame(engine.get());
    pictureTexture.mWidth = 384;
    pictureTexture.mHeight = 192;
    pictures = &pictureTexture;
    stcUiSources sources = gGetUiSources();
    sources.mGetTexture = [](int32_t id) -> clsTovTexture* { return id == 27 ? pictures : g_DrawnTexture; };
    gSetUiSources(sources);
    RegisterTask(TASK_ENCYCLOPEDIA, gEncyclopediaTask);
    gRebuildEncyclopedia(1);
    *gItemMark(0) = 1 | 4;
    *gShipPartMark(0) = 1;
    ASSERT_EQ(ChangeTask(TASK_ENCYCLOPEDIA), 0);
    gameStep({});
    gameStep({});
    ASSERT_EQ(g_Encyclopedia.mState, 1);
    for (int32_t i = 0; i < 3; ++i) gameStep({}, {{8, 2}});
    ASSERT_EQ(g_Encyclopedia.mDepth, 3) << "the item book's first category";
    std::vector<gra_test::Texel> pixels = gameStep({});
    // The sword's row (y 117): mark columns from x 326, 48 apart.
    const int32_t markY = 129;
    EXPECT_TRUE(near(at(pixels, 338, markY), Cell(kMarkCells[0]))) << "band 1's icon";
    EXPECT_FALSE(near(at(pixels, 386, markY), Cell(kMarkCells[1]))) << "band 2 not obtained";
    EXPECT_TRUE(near(at(pixels, 434, markY), Cell(kMarkCells[2]))) << "band 4's icon";
    EXPECT_TRUE(near(at(pixels, 704, 270), Cell(kFrameCell))) << "the preview's frame at (700, 108), 188 high";

    for (int32_t i = 0; i < 3; ++i) gameStep({}, {{7, 2}});
    gameStep({});
    ASSERT_EQ(g_Encyclopedia.mState, 1);
    for (int32_t i = 0; i < 3; ++i) gameStep({}, {{1, 2}});
    gameStep({}, {{8, 2}});
    ASSERT_EQ(g_Encyclopedia.mState, 5) << "entry 3 is the ship parts book";
    gameStep({}, {{8, 2}});
    ASSERT_EQ(g_Encyclopedia.mDepth, 2);
    pixels = gameStep({});
    const Rgb picture = at(pixels, 596, 185);
    EXPECT_GT(picture.g, picture.r + 100) << "cell 1 of the picture texture: part 101's picture";
    gameStep({}, {{1, 2}});
    gSetUiSources(stcUiSources{});
    pictures = nullptr;
    g_ShipPartsData.mClear();
    *gItemMark(0) = 0;
    *gShipPartMark(0) = 0;
}

// The record pages' percentages: " 50.00%" starts at x (its first glyph a
// space, 6 pixels wide) or ends at x; a percentage not shown is the blank
// text at x + 120. Every other glyph is a light block of the 14-pixel cell.
TEST_F(FacilityGpu, PercentagesStartOrEndAtTheirPointAndAHiddenOneShowsTheBlankText) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    texts = fixtures::MakeGameStringFile({{80467, 0, "%"}, {10498, 0, "-"}});
    gLoadGameText(texts.data(), texts.size());
    const auto pixels = frame([] {
        gDrawPercent(100, 300, 20, g_UiColorBase, 0.5f, 1);
        gDrawPercent(100, 350, 20, g_UiColorBase, 0.5f, 0);
        gDrawPercentRight(400, 400, 20, g_UiColorBase, 0.5f, 1);
    });
    const auto lit = [&pixels](int32_t x, int32_t y) { return at(pixels, x, y).r > 200; };
    EXPECT_TRUE(lit(110, 308)) << "the 5 right of x";
    EXPECT_FALSE(lit(102, 308)) << "the leading space";
    EXPECT_FALSE(lit(226, 308));
    EXPECT_TRUE(lit(226, 358)) << "the blank text at x + 120";
    EXPECT_FALSE(lit(110, 358)) << "and no percentage";
    EXPECT_TRUE(lit(392, 408)) << "the % ends at x";
    EXPECT_FALSE(lit(406, 408));
    EXPECT_TRUE(lit(320, 408)) << "the 5, seven cells left of x";
}

}  // namespace facility_gpu_test
