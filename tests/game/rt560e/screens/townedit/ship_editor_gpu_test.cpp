// Task 47 under an X server of its own, as the program runs and draws it
// (the PC layer's hooks installed as the game installs them, input through
// the program's own poll): the loading icon pulses at (832, 467) while the
// ship part models load; the body chosen in the build then stands on the
// ship (the sample's body model, a red slab, in model row 30); stored into
// the first pirate record, it is the ship the survival floor's own side
// shows. The light is a full white ambient one, so a model shows its
// primitive's own colour.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/screens/townedit/pirate_edit.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/town_ship_sample.h"
#include "tests/game/rt560e/rules/gamefuncs/item_test_tables.h"
#include "tests/game/rt560e/screens/screen_gpu_fixture.h"

namespace ship_editor_gpu_test {

using tisk_test::Rgb;

constexpr int32_t kBodyRow = 30;
constexpr float kFarBackground = 0.9999f;
// The survival run's flag: its floors take the player's own crews.
constexpr int32_t kSurvivalRunFlag = 3433;
// The loading icon (key 64): part 10641 of interface texture 18, 64 x 64.
constexpr int32_t kIconTexture = 18;
constexpr int32_t kIconPart = 10641;
constexpr uint8_t kIconRgb[3] = {40, 220, 40};
clsTovTexture* g_IconTexture = nullptr;

class ShipEditorGpu : public screen_gpu::ScreenGpuTest {
protected:
    void SetUp() override {
        if (!startScreen({{1, 0, ""}})) return;
        Zant::Gra::CGraTexPtr engine;
        const std::vector<uint8_t> texels = [] {
            std::vector<uint8_t> bytes;
            for (int i = 0; i < 64; ++i) bytes.insert(bytes.end(), {kIconRgb[2], kIconRgb[1], kIconRgb[0], 255});
            return bytes;
        }();
        iconEngine = g_GraTexMgr->createTexture(texels.data(), 8, 8, static_cast<uint32_t>(texels.size()),
                                                Zant::Gra::kTexFormatB8G8R8A8, 0, "ShipEditorGpu", 0, false, false);
        ASSERT_TRUE(iconEngine);
        icon = std::make_unique<clsTovTexture>();
        icon->mAppendFrame(iconEngine.get());
        icon->mWidth = icon->mHeight = 8;
        g_IconTexture = icon.get();
        parts = {{kIconPart, 0, 0, 8, 8, 64, 64}};
        gBindTextureInfoTable(parts.data(), static_cast<int32_t>(parts.size()));
        stcUiSources sources{};
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* { return id == kIconTexture ? g_IconTexture : nullptr; };
        sources.mGetText = [](int32_t) -> const char* { return ""; };
        gSetUiSources(sources);
        // The sample's body: its ShipParts.dat row, held by the player.
        for (fixtures::NamedBytes& table : fixtures::TownShipSampleTables())
            if (table.name == "ShipParts.dat") tables.bind(&g_ShipPartsData, table.data, "ShipParts.dat");
        std::memset(g_GameWork.shipBlock, 0, sizeof g_GameWork.shipBlock);
        const fixtures::RowBytes entry = fixtures::ObtainedShipPartEntry(fixtures::kSampleShipBodyKey, 0, 0);
        std::memcpy(g_GameWork.shipBlock, entry.bytes().data(), 16);
        g_GameWork.shipPartCount = 1;
        for (clsPirate& pirate : g_GameWork.pirates) pirate.mReset();
        g_HexMap.mReset();
        tovSetLightDirection(0.0f, -1.0f, 0.0f);
        tovSetLightColor(1.0f, 1.0f, 1.0f);
        tovSetLightColor2(0.0f, 0.0f, 0.0f);
        tovSetLightColor3(0.0f, 0.0f, 0.0f);
    }
    void TearDown() override {
        if (started) {
            for (auto& side : g_PirateShip.mPartModels)
                for (C_TovModel& model : side) {
                    tovReleaseModelInstances(&model);
                    model.mInit();
                }
            for (auto& side : g_PirateShip.mPartActive)
                for (int32_t& active : side) active = 0;
            for (auto& side : g_PirateShip.mPartId)
                for (int16_t& key : side) key = -1;
            tovUnloadObjectRow(kBodyRow);
            gClearGameFlag(kSurvivalRunFlag);
            g_RandomFloorInfo.mInit();
            for (clsPirate& pirate : g_GameWork.pirates) pirate.mReset();
            g_GameWork.shipPartCount = 0;
            std::memset(g_GameWork.shipBlock, 0, sizeof g_GameWork.shipBlock);
            g_GameCamera.mReset();
            gSetUiSources(stcUiSources{});
            gBindTextureInfoTable(nullptr, 0);
            g_IconTexture = nullptr;
        }
        icon.reset();
        iconEngine = nullptr;
        stopScreen();
    }
    // A frame of the task with the decide button (or another) pressed, over
    // a background beyond the game camera's depths.
    std::vector<gra_test::Texel> task(bool decide = false, int32_t button = -1) {
        if (decide) button = g_DecideButton;
        if (button >= 0) cursortest::SetButtons({}, {{button, 2}});
        std::vector<gra_test::Texel> pixels = frame([] { PirateEditTask(1); }, kFarBackground);
        cursortest::ReleaseButtons();
        return pixels;
    }
    static bool iconAt(const std::vector<gra_test::Texel>& pixels) {
        const Rgb c = at(pixels, 832 + 32, 467 + 32);
        return c.g > c.r + 60 && c.g > c.b + 60;
    }
    // The pixels of the rectangle around the screen's centre that show the
    // body's red.
    static int32_t redNearCentre(const std::vector<gra_test::Texel>& pixels) {
        int32_t n = 0;
        for (int y = 192; y < 352; ++y)
            for (int x = 400; x < 560; ++x) {
                const Rgb c = at(pixels, x, y);
                if (c.r > 150 && c.g < 90 && c.b < 90) ++n;
            }
        return n;
    }
    item_tests::BoundTables tables;
    Zant::Gra::CGraTexPtr iconEngine;
    std::unique_ptr<clsTovTexture> icon;
    std::vector<stcTextureInfo> parts;
};

TEST_F(ShipEditorGpu, TheLoadingIconPulsesUntilTheModelsAreInThenTheChosenBodyStandsOnTheShip) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    std::vector<gra_test::Texel> pixels = frame([] { PirateEditTask(0); });
    const Rgb middle = at(pixels, 480, 272);
    EXPECT_LT(middle.r + middle.g + middle.b, 24) << "the loading screen is black";
    int32_t frames = 0, shown = 0;
    while (gPirateEditSceneLoaded() == 0 && frames < 100) {
        pixels = task();
        if (gPirateEditSceneLoaded() == 0 && iconAt(pixels)) ++shown;
        ++frames;
    }
    ASSERT_EQ(gPirateEditSceneLoaded(), 1);
    EXPECT_EQ(shown, frames - 1) << "the icon on every loading frame";
    // The body's model in its row, as the load from the ship part archive
    // leaves it.
    const std::vector<uint8_t> model = fixtures::WriteObf(fixtures::ShipBodyModelSpec());
    ASSERT_TRUE(tovBuildObjectRowFromImage(model.data(), model.size(), kBodyRow));
    pixels = task();
    EXPECT_FALSE(iconAt(pixels)) << "the loading screen is gone";
    EXPECT_EQ(redNearCentre(pixels), 0) << "no ship yet";
    // The main menu's first row (build), the first slot, the edit menu's
    // part slots, the body slot: the body offered and chosen.
    task(true);
    ASSERT_EQ(g_PirateChoiceOpen, 1);
    task(true);
    ASSERT_EQ(g_PirateEdit.mState, 15);
    task(true);
    ASSERT_EQ(g_PirateEdit.mState, 16);
    task(true);
    ASSERT_EQ(g_PirateEdit.mState, 17);
    task(true);
    ASSERT_EQ(g_PirateEdit.mState, 16);
    EXPECT_EQ(g_PirateEdit.mPartKeys[0], fixtures::kSampleShipBodyKey);
    // The camera eases onto the ship.
    for (int32_t i = 0; i < 12; ++i) pixels = task();
    EXPECT_GT(redNearCentre(pixels), 20) << "the body on the ship";

    // Back to the edit menu, its store row, yes: the first pirate record
    // holds the body.
    task(false, g_CancelButton);
    ASSERT_EQ(g_PirateEdit.mState, 15);
    task(false, 1);
    task(true);
    ASSERT_EQ(g_PirateEdit.mState, 18);
    task(false, 3);
    task(true);
    ASSERT_EQ(g_PirateEdit.mState, 15);
    EXPECT_EQ(g_GameWork.pirates[0].mPartIds[0], fixtures::kSampleShipBodyKey);

    // The editor's ship taken away: a survival floor whose first side is the
    // player's own crew sets that side's ship up from the stored record.
    for (C_TovModel& model : g_PirateShip.mPartModels[0]) {
        tovReleaseModelInstances(&model);
        model.mInit();
    }
    for (int32_t& active : g_PirateShip.mPartActive[0]) active = 0;
    gSetGameFlag(kSurvivalRunFlag);
    g_RandomFloorInfo.mFloorPirateIds[0] = kOwnCrewKind;
    const auto floorFrame = [this] {
        return frame(
            [] {
                g_GameCamera.mUpdate();
                g_PirateShip.mUpdate(1);
                g_PirateShip.mDrawParts(1);
            },
            kFarBackground);
    };
    const C_TovModel& part = g_PirateShip.mPartModels[0][0];
    g_GameCamera.mSetTarget(part.mPosition[0] + 6.0f, -12.0f, part.mPosition[2] + 6.0f, 0.0f);
    EXPECT_EQ(redNearCentre(floorFrame()), 0) << "no ship before the floor's set-up";
    ASSERT_EQ(gPirateShipBuildSlot(&g_PirateShip, 0), 1);
    EXPECT_EQ(g_PirateShip.mPartId[0][0], fixtures::kSampleShipBodyKey);
    g_GameCamera.mSetTarget(part.mPosition[0] + 6.0f, -12.0f, part.mPosition[2] + 6.0f, 0.0f);
    EXPECT_GT(redNearCentre(floorFrame()), 20) << "the stored ship on the survival floor";
    gClearGameFlag(kSurvivalRunFlag);
}

}  // namespace ship_editor_gpu_test

