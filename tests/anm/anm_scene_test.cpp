// The developer scene: its camera matrices against values worked out by hand,
// and, under the X server, its set-up and frame loop over an animation file
// written into a data folder of its own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "anm/anm_test_scene.h"
#include "core/system_frame.h"
#include "file/file_mgr.h"
#include "framework/moji_font.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_mgr.h"
#include "gra/gra_render_target.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/moji_font_writer.h"
#include "tests/gra/gra_fixture.h"

namespace anm_scene_test {

namespace {

using Matrix = std::array<std::array<float, 4>, 4>;

// The 1e-4 margin absorbs float rounding: the cosine of `kQuarter`, for one, comes out near 0 but
// not exactly 0. EXPECT rather than ASSERT lets the loops go on, so one run reports each element
// that is off.
void ExpectMatrix(const stcTovMatrix& m, const Matrix& expected) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(m.m[i][j], expected[size_t(i)][size_t(j)], 1e-4) << "[" << i << "][" << j << "]";
        }
    }
}

// The expected values follow from t and the clip planes. The y scale is -9 / t: at distance 5120 t
// is 0.41421, giving -21.7279. The x scale is that size times 544 / 960, giving 12.3125. The third
// row holds far / (far - near), 101 / 100 = 1.01 in the first case, and the last row -near times
// that, -10.1 in the second. The 1 in the fourth column carries z into w for the perspective
// divide.
struct ProjectionCase {
    const char* name;
    float distance, nearZ, farZ;
    Matrix expected;
};

// t = tan(pi / (((5120 - a) / 4.5 + a) / 640)): tan(pi / 8) at 5120.
const ProjectionCase kProjections[] = {
    {"Distance5120", 5120, 1, 101,
     {{{12.312492f, 0, 0, 0}, {0, -21.727927f, 0, 0}, {0, 0, 1.01f, 1}, {0, 0, -1.01f, 0}}}},
    {"Distance640", 640, 10, 1010,
     {{{1.8125419f, 0, 0, 0}, {0, -3.1986034f, 0, 0}, {0, 0, 1.01f, 1}, {0, 0, -10.1f, 0}}}},
};

class ProjectionTest : public testing::TestWithParam<ProjectionCase> {};

TEST_P(ProjectionTest, MatchesTheHandValues) {
    stcTovMatrix m;
    anmTestProjection(&m, GetParam().distance, GetParam().nearZ, GetParam().farZ);
    ExpectMatrix(m, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Scene, ProjectionTest, testing::ValuesIn(kProjections),
                         [](const testing::TestParamInfo<ProjectionCase>& info) {
                             // gtest makes this string part of the test's name, so it must be
                             // unique within the table and hold only letters, digits and
                             // underscores.
                             return std::string(info.param.name);
                         });

constexpr float kQuarter = 1.5707963f;

// Matrices are laid out for row vectors, with the translation in the last row. The position is
// negated and turned, and `offset` counts towards z: Translation gives 100 - 3 = 97, and
// TurnedAboutY takes (-1, -2, -3) to (-3, -2, 1).
struct ViewCase {
    const char* name;
    float offset, x, y, z, ax, ay, az;
    Matrix expected;
};

const ViewCase kViews[] = {
    {"OffsetOnly", 800, 0, 0, 0, 0, 0, 0, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 800, 1}}}},
    {"Translation", 100, 1, 2, 3, 0, 0, 0, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -2, 97, 1}}}},
    // The translation is turned with the rotation.
    {"TurnedAboutY", 0, 1, 2, 3, 0, kQuarter, 0, {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {-3, -2, 1, 1}}}},
    {"TurnedAboutX", 0, 0, 0, 5, kQuarter, 0, 0, {{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 5, 0, 1}}}},
    // Y before Z: the other order would give a first row of (0, 1, 0).
    {"YThenZ", 0, 0, 0, 0, 0, kQuarter, kQuarter, {{{0, 0, -1, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}}},
};

class ViewTest : public testing::TestWithParam<ViewCase> {};

TEST_P(ViewTest, MatchesTheHandValues) {
    const ViewCase& c = GetParam();
    stcTovMatrix m;
    anmTestView(&m, c.offset, c.x, c.y, c.z, c.ax, c.ay, c.az);
    ExpectMatrix(m, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Scene, ViewTest, testing::ValuesIn(kViews),
                         [](const testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

// ---- the scene under the X server -------------------------------------------------------------------

using fixtures::AnmKeyDesc;
using fixtures::AnmRecordDesc;

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlack = 0xFF000000u;

// Entry 9010, animation 1: a red 8 x 8 image drawn eight times larger,
// centred on the manager.
AnmRecordDesc RedSquare() {
    AnmRecordDesc r;
    r.id = 9010;
    r.anims = {{1, 0}};
    // Pairs of (frame, control): 1 at frame 0, then 5 at frame 4. They become keys 0 and 1, and
    // the headers below refer to them by that position.
    for (const auto& k : std::vector<std::array<int32_t, 2>>{{0, 1}, {4, 5}}) {
        AnmKeyDesc key;
        key.frame = int16_t(k[0]);
        key.control = uint8_t(k[1]);
        r.keys.push_back(key);
    }
    // Key 2 stays at its defaults and belongs to the second header, whose 2, 1 means one key from
    // index 2; the first header's 0, 2 covers the control keys. A key added above would shift
    // these numbers.
    r.keys.push_back(AnmKeyDesc{});
    r.headers = {{0, 0, 0, 2}, {0, 0, 2, 1}};
    r.images = {{0, 8, 8, std::vector<uint32_t>(64, kRed)}};
    r.sprites = {{0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 1}};
    // 800 is a percentage, so the 8-pixel image comes out 64 pixels wide and high. The point (4,
    // 4) is the middle of the image, which is what centres it.
    r.transforms = {{0, 0, 0, 800, 800, 0}};
    r.points = {{4, 4}};
    return r;
}

// The atlas is made from the glyph list, so `glyphs` has to be filled first. Its two entries are
// the count the debug text test reads back.
fixtures::MojiFontFile SmallFont() {
    fixtures::MojiFontFile f;
    f.glyphs = {{0x01, 0, 0, 0}, {'A', 1, 0, 15}};
    f.image = fixtures::MakeMojiAtlas(f);
    return f;
}

int32_t g_FramesRun = 0;

// Ends the scene's loop after its third frame.
void QuitAfterThree(int32_t frame) {
    // `frame` counts from 0, so frame 2 leaves 3 here.
    g_FramesRun = frame + 1;
    if (frame == 2) g_QuitRequested = true;
}

class AnmSceneTest : public gra_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(startGraphics());
        settle();
        // Turned on before a test body starts, so that the scene's own presents are captured for
        // `readPresented`.
        g_GraMgr->swapChain->debugCapturePresents(true);
        // The file manager is global and may already be running; `ownsFiles` makes TearDown end it
        // only if it was started here.
        if (g_FileMgr == nullptr) {
            const FileInitParams params = {16, 1, 1, 1, nullptr};
            InitFile(&params);
            ownsFiles = true;
        }
    }
    // gtest calls this even after a skipped or failed SetUp. The hook and the quit flag are
    // globals, and a flag left true would carry over into the next test's loop. The scene's
    // objects go before the file manager and the graphics.
    void TearDown() override {
        anmSetTestFrameHook(nullptr);
        g_QuitRequested = false;
        anmTestDebugTerm();
        anmTestSceneTerm();
        if (ownsFiles) TermFile();
        GraphicsTest::TearDown();
    }

    fixtures::TempFolder folder;
    bool ownsFiles = false;
};

TEST_F(AnmSceneTest, RunsFramesUntilTheQuitFlagAndShowsTheAnimation) {
    // Written before the run because the scene looks for the file in the current folder during its
    // set-up.
    fixtures::WriteFileBytes(folder.path() / "anm00000.dat", fixtures::MakeAnmFile({RedSquare()}));
    fixtures::CurrentFolder here(folder.path());
    g_FramesRun = 0;
    anmSetTestFrameHook(QuitAfterThree);
    ASSERT_TRUE(anmTestSceneRun());
    EXPECT_EQ(g_FramesRun, 3);
    ASSERT_NE(g_AnmTestManager, nullptr);
    EXPECT_EQ(g_AnmTestManager->entryId, 9010);
    EXPECT_TRUE(g_AnimeFileTables[0].mIsLoaded());
    const Presented p = readPresented();
    ASSERT_GT(p.width, 0u);
    EXPECT_EQ(p.at(p.width / 2, p.height / 2), kRed) << "the square at the screen centre";
    // A tenth of the way in lies outside the square, so black here shows that red has not simply
    // filled the screen.
    EXPECT_EQ(p.at(p.width / 10, p.height / 10), kBlack);
}

TEST_F(AnmSceneTest, AMissingFileFailsTheSetUpAndRunsNoFrame) {
    fixtures::CurrentFolder here(folder.path());
    g_FramesRun = 0;
    // The hook is installed although no frame is expected: if one did run, `g_FramesRun` would no
    // longer be 0.
    anmSetTestFrameHook(QuitAfterThree);
    EXPECT_FALSE(anmTestSceneRun());
    EXPECT_EQ(g_FramesRun, 0);
    EXPECT_FALSE(g_AnimeFileTables[0].mIsLoaded());
}

// The three attempts share the same globals, so the order matters: the missing and the damaged
// font must each leave null pointers behind, and the last call must still succeed after both
// failures.
TEST_F(AnmSceneTest, TheDebugTextReadsFontBinAndMakesItsTarget) {
    fixtures::CurrentFolder here(folder.path());
    EXPECT_FALSE(anmTestDebugSetUp()) << "no font.bin yet";
    EXPECT_EQ(g_AnmTestText, nullptr);
    fixtures::WriteFileBytes(folder.path() / "font.bin", {1, 2, 3});
    EXPECT_FALSE(anmTestDebugSetUp()) << "a damaged font";
    EXPECT_EQ(g_AnmTestFont, nullptr);
    fixtures::WriteFileBytes(folder.path() / "font.bin", fixtures::MakeMojiFontFile(SmallFont()));
    ASSERT_TRUE(anmTestDebugSetUp());
    ASSERT_NE(g_AnmTestText, nullptr);
    EXPECT_EQ(g_AnmTestFont->glyphCount, 2u);
    EXPECT_EQ(g_AnmTestText->renderer, g_AnmTestRenderer);
    ASSERT_NE(g_AnmTestTarget, nullptr);
    EXPECT_STREQ(g_AnmTestTarget->name.c_str(), "LumetTestRT");
    EXPECT_EQ(g_AnmTestTarget->width, g_GraMgr->backBufferTarget->width);
    EXPECT_EQ(g_AnmTestTarget->height, g_GraMgr->backBufferTarget->height);
}

}  // namespace

}  // namespace anm_scene_test
