// A banner and a character popup with its class model under the X server:
// the banner's animation (file 9001, a red square) at the centre of the
// screen for its frames, and the popup's figure (a green square) hidden
// while the window opens and shown beside its texts once it is open. The
// effect tasks run through the draw-callback table as the game frame runs
// them; the window is read back at chosen points.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/add/pc/effect_banners.h"
#include "game/add/pc/effect_chara_popups.h"
#include "game/add/pc/effect_popups.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/kit/system/pause.h"
#include "tests/anm/anm_presentation_fixture.h"
#include "tests/fixtures/anm_writer.h"

namespace effect_banner_popup_gpu_test {

using fixtures::AnmKeyDesc;
using fixtures::AnmRecordDesc;

constexpr uint16_t kBannerFile = 9001;
// A class without a row of the class table: its figure is the animation
// file of the class id.
constexpr uint16_t kClassFigure = 1010;
constexpr int32_t kMotion = 101;
// The class whose model an open single popup shows at 0.4 of its factor.
constexpr uint16_t kSmallShownClass = 480;

// One 64 x 64 square of `colour` centred on the play object, as animation
// `animId` of file `id`.
AnmRecordDesc Square(uint16_t id, int32_t animId, uint32_t colour) {
    AnmRecordDesc r;
    r.id = id;
    r.anims = {{animId, 0}};
    r.headers = {{0, 0, 0, 0, 1}, {0, 0, 0, 1}};
    r.keys.push_back(AnmKeyDesc{});
    r.images.push_back({0, 8, 8, std::vector<uint32_t>(64, colour)});
    r.sprites.push_back({0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 1});
    r.transforms = {{0, 0, 0, 800, 800, 0}};
    r.points = {{4, 4}};
    return r;
}

// Animation 1 of file 9010: a control track whose end key stands at frame
// 5.
constexpr uint16_t kEndKeyFile = 9010;
AnmRecordDesc EndsAtFrameFive() {
    AnmRecordDesc r;
    r.id = kEndKeyFile;
    r.anims = {{1, 0}};
    AnmKeyDesc start;
    AnmKeyDesc end;
    end.frame = 5;
    end.control = 2;
    r.keys = {start, end};
    r.headers = {{0, 0, 0, 2}, {}};
    r.sprites = {{}};
    r.transforms = {{}};
    return r;
}

bool IsRed(const tisk_test::Rgb& c) { return c.r > 200 && c.g < 40 && c.b < 40; }
bool IsGreen(const tisk_test::Rgb& c) { return c.g > 200 && c.r < 40 && c.b < 40; }

class EffectBannerPopupGpu : public anm_test::AnimatedPresentationTest {
protected:
    void SetUp() override {
        if (!startAnimated({Square(kBannerFile, 1, 0xFFFF0000u), Square(kClassFigure, kMotion, 0xFF00FF00u),
                            Square(kSmallShownClass, kMotion, 0xFF00FF00u), EndsAtFrameFive()}))
            return;
        gClearDrawCallbacks();
        gResetEffectPopups();
        gResetEffectPopupCharas();
        gSetGamePaused(0);
    }
    void TearDown() override {
        if (started) {
            for (int32_t i = 0; i < 1000 && gGetDrawCallbackCount() > 0; ++i) gRunDrawCallbacks();
            gResetEffectPopupCharas();
            gResetEffectPopups();
            gClearGameFlags();
        }
        stopAnimated();
    }

    // `count` game frames of the effect tasks and the animations; the last
    // is drawn and read back.
    std::vector<gra_test::Texel> frames(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            gRunDrawCallbacks();
            anmStepAll();
        }
        return frame([] { anmDrawAll(5120.0f); });
    }
};

TEST_F(EffectBannerPopupGpu, ABannerPlaysAtTheCentreOfTheScreenForItsFrames) {
    if (IsSkipped() || HasFailure()) return;
    gEffectBanner(1, 0);
    const auto shown = frames(1);
    EXPECT_TRUE(IsRed(at(shown, 480, 272))) << at(shown, 480, 272).r << "," << at(shown, 480, 272).g;
    EXPECT_TRUE(IsRed(at(shown, 480 - 28, 272 + 28)));
    EXPECT_FALSE(IsRed(at(shown, 480 - 40, 272)));
    EXPECT_FALSE(IsRed(at(shown, 100, 100)));
    // Banner 1 keeps its count for 109 frames + 1; its animation ends with it.
    const auto late = frames(108);
    EXPECT_TRUE(IsRed(at(late, 480, 272)));
    EXPECT_EQ(g_EffectPopupCount, 1);
    const auto ended = frames(2);
    EXPECT_EQ(g_EffectPopupCount, 0);
    EXPECT_FALSE(IsRed(at(ended, 480, 272)));
}

TEST_F(EffectBannerPopupGpu, ACharacterPopupShowsItsClassModelOnceTheWindowIsOpen) {
    if (IsSkipped() || HasFailure()) return;
    static constexpr int32_t kBlue[4] = {16, 16, 64, 128};
    ASSERT_EQ(gEffectCharaPopup(300, 100, 40, 60, kClassFigure, kMotion, 1.0f, 0, 2, kBlue, "ab", "cd", 0, 60, 1), 1);
    // The model stands at (340, 160); while the window opens it is hidden.
    const auto opening = frames(5);
    EXPECT_FALSE(IsGreen(at(opening, 340, 160)));
    const auto open = frames(15);
    EXPECT_TRUE(IsGreen(at(open, 340, 160))) << at(open, 340, 160).r << "," << at(open, 340, 160).g;
    // Shown at three quarters of its display scale factor (3 for a figure
    // of a class): the 64-pixel square is 144 pixels across.
    EXPECT_TRUE(IsGreen(at(open, 340 + 68, 160 + 68)));
    EXPECT_FALSE(IsGreen(at(open, 340 + 76, 160)));
    EXPECT_FALSE(IsGreen(at(open, 600, 400)));
    // 61 updates in all; then the slot's figure is gone.
    const auto ended = frames(45);
    EXPECT_EQ(g_EffectCharaPopupCount, 0);
    EXPECT_FALSE(IsGreen(at(ended, 340, 160)));
}

TEST_F(EffectBannerPopupGpu, OpenPopupsScaleTheirModelsByTheDisplayScaleFactor) {
    if (IsSkipped() || HasFailure()) return;
    static constexpr int32_t kBlue[4] = {16, 16, 64, 128};
    // Scales in 256ths: a class figure's factor is 3; class 480 alone shows
    // at 0.4 of it, every other model (a pair's too) at 0.75, whatever
    // scale the popup was made with.
    struct Case {
        const char* name;
        bool pair;
        int32_t classId;
        int16_t scale;
    };
    const Case cases[] = {
        {"single", false, kClassFigure, 576},
        {"single of class 480", false, kSmallShownClass, 307},
        {"pair", true, kClassFigure, 576},
    };
    for (const Case& c : cases) {
        const int32_t made =
            c.pair ? gEffectCharaPairPopup(100, 100, 0, 0, c.classId, kMotion, 2.0f, c.classId, kMotion, 2.0f, 0, 2,
                                           kBlue, "ab", "cd", 0, 30)
                   : gEffectCharaPopup(100, 100, 0, 0, c.classId, kMotion, 2.0f, 0, 2, kBlue, "ab", "cd", 0, 30, 1);
        ASSERT_EQ(made, 1) << c.name;
        frames(15);
        for (int32_t slot = 0; slot < (c.pair ? 2 : 1); ++slot) {
            const clsAnimPlayManager* shown = g_EffectPopupCharas[slot].mAnim;
            ASSERT_NE(shown, nullptr) << c.name;
            EXPECT_EQ(shown->scaleX, c.scale) << c.name << " slot " << slot;
            EXPECT_EQ(shown->scaleY, c.scale) << c.name << " slot " << slot;
        }
        frames(20);
        ASSERT_EQ(g_EffectCharaPopupCount, 0) << c.name;
    }
}

TEST_F(EffectBannerPopupGpu, APopupOlderThanAGameResetLeavesTheNewPopupsModelAlone) {
    if (IsSkipped() || HasFailure()) return;
    static constexpr int32_t kBlue[4] = {16, 16, 64, 128};
    ASSERT_EQ(gEffectCharaPopup(100, 100, 40, 60, kClassFigure, kMotion, 1.0f, 0, 2, kBlue, "ab", "cd", 0, 30, 1), 1);
    frames(12);
    // The game reset frees the slots without ending the popup; the next
    // popup takes slot 0 again, its model at (640, 360).
    gResetEffectPopups();
    gResetEffectPopupCharas();
    ASSERT_EQ(gEffectCharaPopup(600, 300, 40, 60, kClassFigure, kMotion, 1.0f, 0, 2, kBlue, "ab", "cd", 0, 60, 1), 1);
    ASSERT_EQ(g_EffectCharaSlotMask, 1u);
    // The old popup ends after 31 updates in all; the new one is open then.
    const auto after = frames(25);
    ASSERT_EQ(gGetDrawCallbackCount(), 1) << "the old popup has ended";
    EXPECT_TRUE(IsGreen(at(after, 640, 360)));
    EXPECT_NE(g_EffectPopupCharas[0].mAnim, nullptr);
    EXPECT_EQ(g_EffectCharaPopupCount, 1);
}

TEST_F(EffectBannerPopupGpu, AnAnimationOfZeroFramesEndsAtItsEndKey) {
    if (IsSkipped() || HasFailure()) return;
    stcEffectPlacement at{};
    at.mX = 480.0f, at.mY = 272.0f, at.mDepth = 20.0f;
    gEffectAnime(kEndKeyFile, 1, 0, 100.0f, 100.0f, &at, nullptr, 0);
    ASSERT_EQ(gGetDrawCallbackCount(), 1);
    int32_t updates = 0;
    for (; updates < 30 && gGetDrawCallbackCount() > 0; ++updates) {
        gRunDrawCallbacks();
        anmStepAll();
    }
    // The animation stands on its end key from its fifth step on; the
    // task sees it at its next update.
    EXPECT_EQ(updates, 6);
}

}  // namespace effect_banner_popup_gpu_test
