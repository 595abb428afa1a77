// Task 14 under an X server of its own, driven by the program's own input
// poll with the PC layer's popups and base menu installed as the game
// installs them: the right button walks the avatar, decide beside a treasure
// object picks it up into the bag, button 9 opens the base menu and its
// options entry opens the options screen. The avatar's square is drawn
// straight on the screen (world x as x), so the walk shows as a shift across
// the window, read back at chosen pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/field_walk_hooks.h"
#include "game/add/pc/option_menu.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/task.h"
#include "game/add/pc/effect_popups.h"
#include "game/rt560e/screens/field/field_setup.h"
#include "game/rt560e/screens/field/field_walk.h"
#include "tests/anm/anm_presentation_fixture.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/gra/gra_fixture.h"

namespace {

constexpr float kFieldScreenY = 300.0f;
constexpr float kFieldGround = -10.0f;

class FieldWalkGpuTest : public anm_test::AnimatedPresentationTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        if (!startAnimated({cursortest::RedCursorSquare()})) return;
        cursortest::InstallFakeServices();
        terraintest::ResetFlatMap(40, 40);
        cursortest::ResetHeights(kFieldGround);
        gInstallFieldWalkHooks();
        items = std::make_unique<game_test::BoundTable<clsItemDat>>(
            &g_ItemDat, fixtures::MakeItemTable({fixtures::ItemTableRow(101).rank(1).name("Stone").price(5)}));
        for (stcItemWork& i : g_GameWork.bag) i.mClear();
        g_Cursor.mReset();
        g_Cursor.mSetPosition(100.0f, kFieldGround, 100.0f);
        g_Cursor.mGroundY = kFieldGround;
        g_FieldKeepSetup = 1;
        gSetFieldMode(kFieldModeWalk);
        // Entered as the game enters it: the switch requested, then applied
        // at the end of a frame.
        RegisterTask(kFieldWalkTaskId, gFieldWalkTask);
        ChangeTask(kFieldWalkTaskId);
        RunTasks();
    }
    void TearDown() override {
        if (started) {
            gRemoveFieldWalkHooks();
            items.reset();
            for (stcItemWork& i : g_GameWork.bag) i.mClear();
            cursortest::ReleaseButtons();
            cursortest::TheInput() = {};
            g_Cursor.mReset();
            for (clsCharacter& unit : g_BattleUnits) {
                unit.mActive = 0;
                unit.mRecord = nullptr;
            }
            g_FieldKeepSetup = 0;
            gSetFieldMode(0);
            cursortest::RemoveFakeServices();
            terraintest::ResetFlatMap(0, 0);
            cursortest::ResetHeights();
            gResetTasks();
        }
        stopAnimated();
    }
    // One task frame with the input given; the avatar is drawn at its world
    // x and the window read back.
    std::vector<gra_test::Texel> frameWith(const std::set<int32_t>& held, const std::map<int32_t, int32_t>& pressed) {
        cursortest::SetButtons(held, pressed);
        RunTasks();
        cursortest::ReleaseButtons();
        // The objects step as the game frame steps them.
        g_Cursor.clsMoveObj::mUpdate(0, 0);
        const float worldY = g_Cursor.mPos[1], ground = g_Cursor.mGroundY;
        g_Cursor.mPos[1] = kFieldScreenY;
        g_Cursor.mGroundY = kFieldScreenY;
        g_Cursor.mUpdateDisplay(nullptr, 0);
        g_Cursor.mPos[1] = worldY;
        g_Cursor.mGroundY = ground;
        anmStepAll();
        return frame([] { anmDrawAll(5120.0f); });
    }
    bool redAt(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        const tisk_test::Rgb c = at(pixels, x, y);
        return c.r == 255 && c.g == 0 && c.b == 0;
    }
    void Treasure(int32_t i, float x, float z) {
        record = game_test::NewRecord();
        record->inUse = 1;
        record->classId = 5000;
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = record.get();
        u.mActive = u.mPresent = 1;
        u.mUnitIndex = static_cast<int16_t>(i);
        u.mClassWidth = 10.0f;
        u.mTreasureKind = 1;
        u.mAttachTarget = nullptr;
        u.mSetPosition(x, kFieldGround, z);
    }
    std::unique_ptr<game_test::BoundTable<clsItemDat>> items;
    std::unique_ptr<stcCharaRecord> record;
};

TEST_F(FieldWalkGpuTest, TheAvatarWalksPicksUpATreasureAndOpensTheMenuAndTheOptions) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    g_Cursor.mShow(2);
    ASSERT_NE(g_Cursor.mAnim, nullptr);
    g_Cursor.mAnim->screenMode = 1;

    std::vector<gra_test::Texel> pixels = frameWith({}, {});
    const int startX = static_cast<int>(g_Cursor.mPos[0]);
    EXPECT_TRUE(redAt(pixels, startX + 30, static_cast<int>(kFieldScreenY))) << "the avatar before the walk";

    // The right button walks the avatar toward +x.
    for (int32_t i = 0; i < 40; ++i) pixels = frameWith({2}, {});
    pixels = frameWith({}, {});
    const int walkedX = static_cast<int>(g_Cursor.mPos[0]);
    ASSERT_GT(walkedX, startX + 20) << "the avatar did not walk";
    EXPECT_TRUE(redAt(pixels, walkedX + 30, static_cast<int>(kFieldScreenY))) << "the avatar after the walk";
    EXPECT_FALSE(redAt(pixels, startX - 31, static_cast<int>(kFieldScreenY)));

    // A treasure object beside the avatar: decide picks it up.
    Treasure(20, g_Cursor.mPos[0] + 4.0f, g_Cursor.mPos[2]);
    frameWith({}, {});
    ASSERT_EQ(g_FieldTalkTarget, 20);
    // Rarity 3, rank 1, both pick draws past the kind filters, the first row,
    // the special rarity.
    game_test::ScopedRandScript rolls({0, 0, 50, 50, 0, 0});
    frameWith({}, {{g_DecideButton, 2}});
    EXPECT_EQ(g_BattleUnits[20].mActive, 0) << "the object left the field";
    EXPECT_EQ(g_GameWork.bag[0].mGetItemId(), 101) << "the item is in the bag";
    // Its popup holds the walk until it ends.
    for (int32_t i = 0; i < 200 && g_EffectPopupCount > 0; ++i) {
        frameWith({}, {});
        gRunDrawCallbacks();
    }

    // Button 9 opens the base menu; its options entry opens the options.
    frameWith({}, {{9, 2}});
    ASSERT_EQ(g_FieldMode, kFieldModeMenu);
    for (int32_t i = 0; i < 7; ++i) frameWith({}, {{1, 2}});
    EXPECT_EQ(g_FieldMenuState.mMainCursor, 7);
    frameWith({}, {{g_DecideButton, 2}});
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_OPTIONS);
    frameWith({}, {});
    EXPECT_EQ(g_OptionMenuCursor, 0);
    // Cancel leaves the options, cancel again closes the menu.
    frameWith({}, {{g_CancelButton, 2}});
    EXPECT_EQ(g_FieldMenuState.mState, FIELD_MENU_MAIN);
    frameWith({}, {{g_CancelButton, 2}});
    EXPECT_EQ(g_FieldMode, kFieldModeWalk);
}

}  // namespace
