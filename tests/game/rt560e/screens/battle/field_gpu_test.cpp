// The field phase under an X server of its own: a battle driven through the
// battle task by the program's own input poll and the cursor's mouse
// services. A key steps the map cursor one cell; a drag picks the unit
// under the cursor and drops it on a reachable cell, where the accepted
// order puts the cursor and the unit walks. The cursor's square is drawn
// straight on the screen (world x as x, its height as y), so every move
// shows as a shift across the window, read back at chosen pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "anm/anm_play.h"
#include "game/add/pc/game_hooks.h"
#include "game/add/system/load/loadqueue/resource_registry.h"
#include "anm/tovanm.h"
#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/chara_utils.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/team_recount.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/reach_overlay.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "game/rt560e/screens/battle/field_phase.h"
#include "game/rt560e/screens/battle/target_area.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/anm/anm_presentation_fixture.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/gra/gra_fixture.h"

namespace {

constexpr float kScreenY = 300.0f;
constexpr float kFieldGroundY = -10.0f;

class FieldGpuTest : public anm_test::AnimatedPresentationTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        if (!startAnimated({cursortest::RedCursorSquare()})) return;
        cursortest::InstallFakeServices();
        terraintest::ResetFlatMap(40, 40);
        cursortest::ResetHeights(kFieldGroundY);
        gInitCellIndexTable();
        mDriver = std::make_unique<fixtures::BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        cursortest::KeepBattleGoing();
        g_CameraFocus = -1;
        g_BattleWork.mCellCycleIndex = 0;
        g_BattleWork.busyCountdown = 0;
    }
    void TearDown() override {
        if (started) {
            mDriver.reset();
            cursortest::ReleaseButtons();
            cursortest::TheInput() = {};
            g_Cursor.mReset();
            for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
            cursortest::RemoveFakeServices();
            terraintest::ResetFlatMap(0, 0);
            cursortest::ResetHeights();
            g_CameraFocus = 0;
        }
        if (mRegistry) unbindWhiteOverlay();
        stopAnimated();
    }
    // An own fighter without a display: move 3, jump 12.
    void Fighter(int32_t i, int32_t cx, int32_t cz) {
        stcCharaRecord& r = mRecord;
        r.mClear();
        r.inUse = 1;
        r.hp = r.stat[0] = 50;
        r.move = 3;
        r.param662 = 12;
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = u.mPresent = u.mVisible = 1;
        u.mUnitIndex = static_cast<int16_t>(i);
        u.mSide = 0;
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        u.mCarriedBy = u.mCarrying = -1;
        u.mMoveState = u.mActionState = 0;
        u.mSetPosition(static_cast<float>(cx * 12 + 6), kFieldGroundY, static_cast<float>(cz * 12 + 6));
        gSetUnitCellFromPosition(&u);
        gRecountTeams(g_BattleTeams);
    }
    // One battle frame with the input given; the objects step as the game
    // frame steps them; the cursor is drawn and the window read back.
    std::vector<gra_test::Texel> frameWith(const std::map<int32_t, int32_t>& pressed, uint32_t mouse) {
        cursortest::SetButtons({}, pressed);
        cursortest::TheInput().mouseBits = mouse;
        mDriver->Frame();
        cursortest::ReleaseButtons();
        cursortest::TheInput().mouseBits = 0;
        cursortest::TheInput().mouseMoved = false;
        g_Cursor.clsMoveObj::mUpdate(0, 0);
        return drawCursor();
    }
    std::vector<gra_test::Texel> drawCursor() {
        g_Cursor.mPos[1] = kScreenY;
        g_Cursor.mGroundY = kScreenY;
        g_Cursor.mUpdateDisplay(nullptr, 0);
        anmStepAll();
        return frame([] { anmDrawAll(5120.0f); });
    }
    // The terrain drawn from straight above, two screen pixels a world unit;
    // the camera is put back to identity after.
    std::vector<gra_test::Texel> drawMapFromAbove() {
        stcTovMatrix view{}, projection{};
        for (int i = 0; i < 4; ++i) view.m[i][i] = 1.0f;
        const float w = 1000.0f;
        projection.m[0][0] = w * 2.0f / 480.0f;
        projection.m[3][0] = -w;
        projection.m[2][1] = -w * 2.0f / 272.0f;
        projection.m[3][1] = w;
        projection.m[1][2] = w * 0.01f;
        projection.m[3][2] = w * 0.5f;
        projection.m[3][3] = w;
        tovSetCameraMatrices(&view, &projection);
        std::vector<gra_test::Texel> pixels = frame([] { g_HexMap.mDraw(0); });
        stcTovMatrix identity{};
        for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
        tovSetCameraMatrices(&identity, &identity);
        return pixels;
    }
    bool redAt(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        const tisk_test::Rgb c = at(pixels, x, y);
        return c.r == 255 && c.g == 0 && c.b == 0;
    }
    // The square spans x - 32 .. x + 31 around the cursor's world x.
    void expectSquareAt(const std::vector<gra_test::Texel>& pixels, int x, const char* what) {
        EXPECT_TRUE(redAt(pixels, x + 30, static_cast<int>(kScreenY))) << what;
        EXPECT_FALSE(redAt(pixels, x + 34, static_cast<int>(kScreenY))) << what;
    }
    static void pointerOn(int32_t cx, int32_t cz) {
        cursortest::TheInput().underPointer.clear();
        cursortest::TheInput().underPointer.insert({cx, cz});
    }
    // The two parts that close the queue strip, 10307 green and 10308 blue,
    // 16 x 16 each on one sheet, texture 0 of the interface.
    void bindStripParts() {
        const int w = 32, h = 16;
        std::vector<uint8_t> bytes;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool green = x < 16;
                bytes.insert(bytes.end(), {uint8_t(green ? 0 : 255), uint8_t(green ? 255 : 0), 0, 0xFF});
            }
        }
        Zant::Gra::CGraTexPtr engine = g_GraTexMgr->createTexture(bytes.data(), uint32_t(w), uint32_t(h),
                                                                  uint32_t(bytes.size()), Zant::Gra::kTexFormatB8G8R8A8,
                                                                  0, "FieldGpuStrip", 0, false, false);
        ASSERT_TRUE(engine);
        mStripTexture = std::make_unique<clsTovTexture>();
        mStripTexture->mAppendFrame(engine.get());
        mStripTexture->mWidth = w;
        mStripTexture->mHeight = h;
        g_StripSheet = mStripTexture.get();
        mParts = {{10307, 0, 0, 16, 16, 16, 16}, {10308, 16, 0, 16, 16, 16, 16}};
        gBindTextureInfoTable(mParts.data(), int32_t(mParts.size()));
        stcUiSources sources{};
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* { return id == 0 ? g_StripSheet : nullptr; };
        gSetUiSources(sources);
    }
    // The overlay texture (the registry's texture 19) a plain white one, and
    // the game's hooks installed to draw through it.
    void bindWhiteOverlay(const char* name) {
        const std::vector<uint8_t> texels(4 * 4 * 4, 255);
        Zant::Gra::CGraTexPtr engine = g_GraTexMgr->createTexture(texels.data(), 4, 4, uint32_t(texels.size()),
                                                                  Zant::Gra::kTexFormatB8G8R8A8, 0, name, 0, false,
                                                                  false);
        ASSERT_TRUE(engine);
        mOverlay = std::make_unique<clsTovTexture>();
        mOverlay->mAppendFrame(engine.get());
        mOverlay->mWidth = mOverlay->mHeight = 4;
        mRegistry = std::make_unique<clsResourceRegistry>();
        mRegistry->mSetTexture(19, mOverlay.get());
        mSavedRegistry = g_ResourceRegistry;
        g_ResourceRegistry = mRegistry.get();
        gInstallGameHooks();
    }
    void unbindWhiteOverlay() {
        gRemoveGameHooks();
        g_ResourceRegistry = mSavedRegistry;
        mRegistry.reset();
        mOverlay.reset();
    }
    void unbindStripParts() {
        gSetUiSources(stcUiSources{});
        gBindTextureInfoTable(nullptr, 0);
        g_StripSheet = nullptr;
        mStripTexture.reset();
    }
    std::unique_ptr<fixtures::BattlePhaseDriver> mDriver;
    stcCharaRecord mRecord;
    static inline clsTovTexture* g_StripSheet = nullptr;
    std::unique_ptr<clsTovTexture> mStripTexture;
    std::vector<stcTextureInfo> mParts;
    std::unique_ptr<clsTovTexture> mOverlay;
    std::unique_ptr<clsResourceRegistry> mRegistry;
    clsResourceRegistry* mSavedRegistry = nullptr;
};

TEST_F(FieldGpuTest, AKeyStepsTheCursorAndADragDropsTheUnitOnAReachableCell) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    g_Cursor.mShow(2);
    ASSERT_NE(g_Cursor.mAnim, nullptr);
    g_Cursor.mAnim->screenMode = 1;
    Fighter(2, 10, 10);
    fixtures::BattlePhaseDriver::PutCursorOn(9, 10);

    std::vector<gra_test::Texel> pixels = frameWith({}, 0);
    expectSquareAt(pixels, 9 * 12 + 6, "the cursor on its first cell");

    // The direction key: one cell toward +x, over the frames of a step.
    pixels = frameWith({{2, 2}}, 0);
    for (int32_t i = 0; i < 12; ++i) pixels = frameWith({}, 0);
    EXPECT_EQ(fixtures::BattlePhaseDriver::CursorCellX(), 10);
    EXPECT_EQ(g_BattleWork.cursorUnit, 2) << "the unit is under the cursor";
    expectSquareAt(pixels, 10 * 12 + 6, "the cursor stepped onto the unit's cell");

    // The drag: picked on the cursor's cell, the pointer moved, let go over
    // a cell two steps away.
    pointerOn(10, 10);
    frameWith({}, kMouseLeftPress | kMouseLeftHeld);
    ASSERT_EQ(g_FieldPickedUnit, 2);
    cursortest::TheInput().mouseMoved = true;
    pointerOn(12, 10);
    frameWith({}, kMouseLeftHeld);
    EXPECT_EQ(gIsReachMaskSet(12, 10), 1) << "the picked unit's reach is shown";
    pixels = frameWith({}, kMouseLeftRelease);
    EXPECT_TRUE(mDriver->Played(1)) << "the order was accepted";
    EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_EVENT_21);
    expectSquareAt(pixels, 12 * 12 + 6, "the cursor on the drop cell");
    for (int32_t i = 0; i < 80 && fixtures::BattlePhaseDriver::Phase() == BATTLE_PHASE_EVENT_21; ++i) frameWith({}, 0);
    EXPECT_NE(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_EVENT_21) << "the walk ended";
    EXPECT_EQ(g_BattleUnits[2].mCellX, 12) << "the unit walked there";
    EXPECT_EQ(g_BattleUnits[2].mCellZ, 10) << "the unit walked there";
}

// The HUD of the field phase read back: with an order of the player's unit
// queued, a battle frame draws the queue strip's closing parts where the
// strip has eased to (206 x 0.35 = 72 right, 3 down: parts at (120, 30) and
// (161, 50)) at the strip's alpha, and nothing there without an order.
TEST_F(FieldGpuTest, TheHudDrawsTheQueueStripWhereItHasEased) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    bindStripParts();
    gResetFieldHud();
    Fighter(2, 10, 10);
    fixtures::BattlePhaseDriver::PutCursorOn(10, 10);
    g_BattleWork.actionCount = g_BattleWork.actionPos = 0;
    const std::vector<gra_test::Texel> without = frame([&] { mDriver->Frame(); });
    ASSERT_EQ(g_BattleWork.cursorUnit, 2);

    stcBattleAction* order = gNextActionSlot();
    ASSERT_NE(order, nullptr);
    order->mClear();
    order->mAddActor(2);
    gAppendActionSlot();
    const std::vector<gra_test::Texel> with = frame([&] { mDriver->Frame(); });
    EXPECT_EQ(gFieldHudState().mStripX, 72);
    EXPECT_EQ(gFieldHudState().mStripY, 3);
    const auto distance = [](const tisk_test::Rgb& a, const tisk_test::Rgb& b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    const tisk_test::Rgb green = at(with, 128, 38);
    const tisk_test::Rgb blue = at(with, 169, 58);
    EXPECT_GT(distance(green, at(without, 128, 38)), 40)
        << "part 10307 is drawn: " << green.r << " " << green.g << " " << green.b;
    // At the strip's alpha, 128 - 72 x 112 / 206 = 89 of 128, over the grey
    // 64 of the frame: green 64 + 191 x 89 / 128 = 197, red 64 x 39 / 128 = 19.
    EXPECT_NEAR(green.g, 197, 8) << "the parts fade with the strip";
    EXPECT_NEAR(green.r, 19, 8);
    EXPECT_NEAR(green.b, 19, 8);
    EXPECT_GT(distance(blue, at(without, 169, 58)), 40) << "part 10308 is drawn";
    EXPECT_NEAR(blue.b, 197, 8);
    EXPECT_NEAR(blue.r, 19, 8);
    EXPECT_LE(distance(at(with, 100, 38), at(without, 100, 38)), 6) << "left of the strip nothing changed";

    g_BattleWork.actionCount = 0;
    gResetFieldHud();
    unbindStripParts();
}


// The reach of the unit a drag picks, drawn through the game's own wiring
// (the overlay texture is the registry's texture 19, white here) and read
// back under a camera that looks straight down, two pixels to a world unit:
// the cells within its move of 3 show the reach blue at the overlay's alpha
// over the grey frame, the cells beyond stay grey.
TEST_F(FieldGpuTest, ThePickedUnitsReachIsDrawnOverTheMap) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    ASSERT_NO_FATAL_FAILURE(bindWhiteOverlay("FieldGpuReach"));

    Fighter(2, 10, 10);
    fixtures::BattlePhaseDriver::PutCursorOn(10, 10);
    frameWith({}, 0);
    ASSERT_EQ(g_BattleWork.cursorUnit, 2);
    pointerOn(10, 10);
    frameWith({}, kMouseLeftPress | kMouseLeftHeld);
    ASSERT_EQ(g_FieldPickedUnit, 2);
    cursortest::TheInput().mouseMoved = true;
    pointerOn(12, 10);
    frameWith({}, kMouseLeftHeld);
    ASSERT_EQ(gIsReachMaskSet(12, 10), 1);

    const std::vector<gra_test::Texel> pixels = drawMapFromAbove();

    const auto cell = [&](int32_t cx, int32_t cz) { return at(pixels, (cx * 12 + 6) * 2, (cz * 12 + 6) * 2); };
    // Reach colour 64, 64, 128 of 128 at alpha 96 of 128 over the grey 64.
    const double a = kOverlayAlphaDefault / 128.0;
    const tisk_test::Rgb reach{int(127.5 * a + 64 * (1 - a) + 0.5), int(127.5 * a + 64 * (1 - a) + 0.5),
                               int(255 * a + 64 * (1 - a) + 0.5)};
    for (const auto& [cx, cz] : {std::pair{12, 10}, std::pair{10, 13}, std::pair{9, 10}}) {
        const tisk_test::Rgb got = cell(cx, cz);
        EXPECT_NEAR(got.r, reach.r, 6) << "reach cell " << cx << "," << cz;
        EXPECT_NEAR(got.b, reach.b, 6) << "reach cell " << cx << "," << cz;
    }
    for (const auto& [cx, cz] : {std::pair{14, 10}, std::pair{10, 14}, std::pair{20, 20}}) {
        const tisk_test::Rgb got = cell(cx, cz);
        EXPECT_NEAR(got.r, 64, 4) << "no reach at " << cx << "," << cz;
        EXPECT_NEAR(got.b, 64, 4) << "no reach at " << cx << "," << cz;
    }

    frameWith({}, kMouseLeftRelease);
    unbindWhiteOverlay();
}

// The target area of a skill (phase 62) marks its range around the acting
// unit over the map, and a key moves the map cursor within it.
TEST_F(FieldGpuTest, TheTargetAreasRangeIsDrawnOverTheMapAroundTheUnit) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    ASSERT_NO_FATAL_FAILURE(bindWhiteOverlay("FieldGpuRange"));

    // A skill of attack area 1 and range 2, learned by the fighter at (10, 10).
    fixtures::RowBytes row = fixtures::MagicRow(10001);
    fixtures::MagicAreaFields f;
    f.attackArea = 1;
    f.range = 2;
    f.heightUp = f.heightDown = 20;
    fixtures::WithMagicArea(row, f);
    std::vector<uint8_t> magic = fixtures::MakePlainMember({row});
    ASSERT_TRUE(gBindDataBase(&g_MagicDat, magic.data(), magic.size(), "magic.dat"));
    Fighter(2, 10, 10);
    mRecord.sp = mRecord.stat[1] = 100;
    mRecord.magicId[0] = gLearnIdFromSkillId(10001);
    mRecord.magicSkillLevel[0] = 1;
    mRecord.magicCount = 1;
    stcBattleWork& w = g_BattleWork;
    w.activeUnit = 2;
    w.mSkillSlot = 0;
    w.mRange = 2;
    w.mRangeShape = 0;
    w.mAreaChoice = 0;
    w.mAreaFacing = 0;
    w.mHeightLimitUp = w.mHeightLimitDown = 20;
    gPrepareTargetMove(g_BattleUnits[2]);
    fixtures::BattlePhaseDriver::PutCursorOn(10, 10);
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_SKILL_LIST);
    gPushBattlePhase(BATTLE_PHASE_TARGET_AREA);
    frameWith({}, 0);
    // The direction key moves the cursor one cell toward +x; the range
    // stays around the unit.
    frameWith({{2, 2}}, 0);
    for (int32_t i = 0; i < 12; ++i) frameWith({}, 0);
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_TARGET_AREA);
    EXPECT_EQ(fixtures::BattlePhaseDriver::CursorCellX(), 11);

    const std::vector<gra_test::Texel> pixels = drawMapFromAbove();

    const auto cell = [&](int32_t cx, int32_t cz) { return at(pixels, (cx * 12 + 6) * 2, (cz * 12 + 6) * 2); };
    // Range colour 80, 80, 255 of 128 at the overlay's alpha over the grey 64.
    const double a = kOverlayAlphaDefault / 128.0;
    const int red = int(255.0 * 80 / 128 * a + 64 * (1 - a) + 0.5), blue = int(255 * a + 64 * (1 - a) + 0.5);
    for (const auto& [cx, cz] : {std::pair{10, 10}, std::pair{12, 10}, std::pair{11, 11}, std::pair{10, 8}}) {
        const tisk_test::Rgb got = cell(cx, cz);
        EXPECT_NEAR(got.r, red, 6) << "range cell " << cx << "," << cz;
        EXPECT_NEAR(got.b, blue, 6) << "range cell " << cx << "," << cz;
    }
    for (const auto& [cx, cz] : {std::pair{13, 10}, std::pair{12, 12}, std::pair{10, 7}}) {
        const tisk_test::Rgb got = cell(cx, cz);
        EXPECT_NEAR(got.r, 64, 4) << "outside the range at " << cx << "," << cz;
        EXPECT_NEAR(got.b, 64, 4) << "outside the range at " << cx << "," << cz;
    }

    // Decide on a foe at the cursor, inside the range: the area (one cell)
    // takes it, an action record is filled and the battle is back on the
    // field.
    std::vector<uint8_t> areas =
        fixtures::MakeAttackMapMember({fixtures::AttackAreaEntry(1, 0, 1)}, {fixtures::AttackCell(0, 0, 1)});
    ASSERT_TRUE(gBindDataBase(&g_AttackMapDataBase, areas.data(), areas.size(), "AttackMap.dat"));
    uint8_t savedRelations[4][4];
    std::memcpy(savedRelations, g_TeamRelations, sizeof savedRelations);
    const uint8_t savedRelationMode = g_TeamRelationMode;
    gSetTeamRelations(0);
    stcCharaRecord foeRecord;
    foeRecord.mClear();
    foeRecord.inUse = 1;
    foeRecord.hp = foeRecord.stat[0] = 50;
    clsCharacter& foe = g_BattleUnits[3];
    foe.mRecord = &foeRecord;
    foe.mActive = foe.mPresent = foe.mVisible = 1;
    foe.mUnitIndex = 3;
    foe.mSide = 1;
    foe.mFootprintCount = 1;
    foe.mFootprint[0] = {0, 0};
    foe.mCarriedBy = foe.mCarrying = -1;
    foe.mSetPosition(11 * 12 + 6, kFieldGroundY, 10 * 12 + 6);
    gSetUnitCellFromPosition(&foe);
    gRecountTeams(g_BattleTeams);
    for (stcBattleAction& a : g_BattleActions) a.mClear();
    w.actionCount = 0;
    frameWith({{8, 2}}, 0);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(w.actionCount, 1);
    const stcBattleAction& action = g_BattleActions[0];
    EXPECT_EQ(action.mGetActor(0), 2);
    EXPECT_EQ(action.mSkillId, 10001);
    EXPECT_EQ(action.mTargetCount, 1);
    EXPECT_EQ(action.mTargets[0], 3);
    EXPECT_EQ(action.mTargetX, 11 * 12 + 6);
    EXPECT_EQ(action.mTargetZ, 10 * 12 + 6);

    foe.mActive = 0;
    foe.mRecord = nullptr;
    for (stcBattleAction& a : g_BattleActions) a.mClear();
    w.actionCount = 0;
    std::memcpy(g_TeamRelations, savedRelations, sizeof savedRelations);
    g_TeamRelationMode = savedRelationMode;
    g_AttackMapDataBase.mClear();
    gClearTargetMarks();
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    g_MagicDat.mClear();
    unbindWhiteOverlay();
}

}  // namespace
