// The pirate ship editor: the object's size, the 244 ship part model names
// and rows, the load six kinds side by side (over a loader that finishes
// each model after k steps), task 47's loading screen until every model is
// loaded, and the camera's turn.

#include "game/rt560e/screens/townedit/pirate_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/fade.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace pirate_edit_test {

TEST(ShipPartModels, The244NamesAndRowsFollowTheKindsInOrder) {
    std::vector<std::string> names;
    std::set<int32_t> rows;
    char name[32];
    int32_t row = 0;
    for (int32_t n = 0; n < kShipModelCount; ++n) {
        ASSERT_TRUE(gShipPartModelName(n, name, &row)) << n;
        names.emplace_back(name);
        rows.insert(row);
    }
    EXPECT_FALSE(gShipPartModelName(kShipModelCount, name, &row));
    EXPECT_FALSE(gShipPartModelName(-1, name, &row));
    EXPECT_EQ(rows.size(), 244u);
    EXPECT_EQ(*rows.begin(), 30);
    EXPECT_EQ(*rows.rbegin(), 273);
    const struct {
        int32_t n;
        const char* name;
        int32_t row;
    } golden[] = {
        {0, "ship_body_01.lzs", 30},     {3, "ship_body_11.lzs", 33},     {30, "ship_body_221.lzs", 60},
        {31, "ship_head_01.lzs", 61},    {74, "ship_head_191.lzs", 104},  {75, "ship_rear_01.lzs", 105},
        {110, "ship_rear_171.lzs", 140}, {111, "ship_side_01_l.lzs", 141}, {154, "ship_side_191_l.lzs", 184},
        {155, "ship_side_01_r.lzs", 185}, {198, "ship_side_191_r.lzs", 228}, {199, "ship_top_01.lzs", 229},
        {221, "ship_top_81.lzs", 251},   {243, "ship_top_201.lzs", 273},
    };
    for (const auto& g : golden) {
        ASSERT_TRUE(gShipPartModelName(g.n, name, &row));
        EXPECT_STREQ(name, g.name) << g.n;
        EXPECT_EQ(row, g.row) << g.n;
    }
    // Every name once, and the table's whole text as it stands.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 244u);
    std::string all;
    for (const std::string& s : names) all += s.substr(5, s.size() - 9) + ",";
    EXPECT_EQ(all.find("body_01,body_02,body_03,body_11,body_12,body_13,body_21,body_22,body_23,body_31,"), 0u);
    EXPECT_NE(all.find("body_201,body_211,body_221,head_01,"), std::string::npos);
    EXPECT_NE(all.find("rear_63,rear_71,rear_81,rear_91,rear_92,rear_93,rear_101,rear_102,rear_103,rear_111,"),
              std::string::npos);
    EXPECT_NE(all.find("top_71,top_81,top_82,top_83,"), std::string::npos);
    EXPECT_NE(all.find("side_121_r,side_131_r,side_132_r,side_133_r,side_141_r,"), std::string::npos);
}

// A loader that finishes each model after k steps (k by kind), failing the
// models listed; it records the rows it was asked for.
struct FakeLoader {
    int32_t steps[kShipModelKinds] = {1, 1, 1, 1, 1, 1};
    std::set<int32_t> failing;
    std::map<int32_t, int32_t> calls;  // row -> steps taken
    std::vector<int32_t> order;
};
FakeLoader* g_Fake = nullptr;

int32_t FakeLoad(const char*, int32_t row, int32_t) {
    FakeLoader& f = *g_Fake;
    f.order.push_back(row);
    const int32_t taken = ++f.calls[row];
    if (f.failing.count(row) != 0) return -1;
    int32_t kind = 0;
    while (kind + 1 < kShipModelKinds && row >= kShipModelFirstRow[kind + 1]) ++kind;
    return taken >= f.steps[kind] ? 1 : 0;
}

class ShipModelLoad : public ::testing::Test {
protected:
    void SetUp() override {
        editor = std::make_unique<clsPirateEdit>();
        g_Fake = &fake;
    }
    void TearDown() override { g_Fake = nullptr; }
    int32_t FramesToLoad(int32_t limit = 1000) {
        int32_t frames = 0;
        while (!BuildShipPartModelNames(editor.get(), FakeLoad) && frames < limit) ++frames;
        return frames;
    }
    FakeLoader fake;
    std::unique_ptr<clsPirateEdit> editor;
};

TEST_F(ShipModelLoad, TheLoadEndsWithTheSlowestKindAndLeavesFinishedKindsAlone) {
    const struct {
        int32_t steps[kShipModelKinds];
        int32_t frames;  // the calls after step 0 that answer false
    } cases[] = {
        {{1, 1, 1, 1, 1, 1}, 44},       // the top's 45 models, one a frame
        {{2, 1, 1, 1, 1, 1}, 61},       // the body's 31 models, two frames each
        {{1, 1, 3, 1, 1, 1}, 107},      // the rear's 36 models, three each
    };
    for (const auto& c : cases) {
        fake = FakeLoader{};
        std::copy(std::begin(c.steps), std::end(c.steps), fake.steps);
        editor->mModelLoadStep = 0;
        EXPECT_FALSE(BuildShipPartModelNames(editor.get(), FakeLoad)) << "step 0 only releases";
        EXPECT_TRUE(fake.order.empty());
        EXPECT_EQ(FramesToLoad(), c.frames);
        for (int32_t kind = 0; kind < kShipModelKinds; ++kind) EXPECT_EQ(gShipModelsLoaded(kind), kShipModelKindCount[kind]);
        // Each row was asked exactly its steps: nothing after it finished.
        for (int32_t row = 30; row <= 273; ++row) {
            int32_t kind = 0;
            while (kind + 1 < kShipModelKinds && row >= kShipModelFirstRow[kind + 1]) ++kind;
            EXPECT_EQ(fake.calls[row], c.steps[kind]) << row;
        }
        // Once loaded, every later call answers true without loading.
        const size_t before = fake.order.size();
        EXPECT_TRUE(BuildShipPartModelNames(editor.get(), FakeLoad));
        EXPECT_EQ(fake.order.size(), before);
    }
}

TEST_F(ShipModelLoad, AFailedModelCountsAsDoneAndReEnteringLoadsAfresh) {
    fake.failing = {30, 31, 273};
    fake.steps[0] = 5;  // would never finish the failing rows otherwise
    editor->mModelLoadStep = 0;
    BuildShipPartModelNames(editor.get(), FakeLoad);
    FramesToLoad();
    EXPECT_EQ(fake.calls[30], 1);
    EXPECT_EQ(fake.calls[273], 1);
    EXPECT_EQ(gShipModelsLoaded(0), 31);
    // The kinds advance side by side: the first frame asks the first row of
    // each kind, in kind order.
    const std::vector<int32_t> first(fake.order.begin(), fake.order.begin() + 6);
    EXPECT_EQ(first, (std::vector<int32_t>{30, 61, 105, 141, 185, 229}));
    editor->mModelLoadStep = 0;
    fake = FakeLoader{};
    EXPECT_FALSE(BuildShipPartModelNames(editor.get(), FakeLoad));
    EXPECT_EQ(gShipModelsLoaded(5), 0) << "the counters start again";
    FramesToLoad();
    EXPECT_EQ(fake.calls[229], 1);
}

// ---- task 47

class PirateTaskScene : public cursortest::CursorScene {
protected:
    void TearDown() override {
        gStartFade(0, 0);
        gPirateEditSetState(0);
        cursortest::ReleaseButtons();
        CursorScene::TearDown();
    }
    void LoadScene() {
        PirateEditTask(0);
        for (int32_t f = 0; f < 100 && gPirateEditSceneLoaded() == 0; ++f) PirateEditTask(1);
        ASSERT_EQ(gPirateEditSceneLoaded(), 1);
    }
};

TEST_F(PirateTaskScene, OnlyTheLoadingScreenRunsUntilEveryModelIsLoaded) {
    PirateEditTask(0);
    EXPECT_EQ(gPirateEditSceneLoaded(), 0);
    EXPECT_EQ(g_PirateEdit.mBgmId, 56);
    // Without the archive each model fails at once: the top's 45 models take
    // 45 frames; no state runs before, whatever the input.
    g_PirateEdit.mState = 33;
    int32_t frames = 0;
    while (gPirateEditSceneLoaded() == 0 && frames < 100) {
        cursortest::SetButtons({}, {{g_CancelButton, 2}});
        PirateEditTask(1);
        ++frames;
        if (gPirateEditSceneLoaded() == 0) {
            EXPECT_EQ(g_PirateEdit.mState, 33);
        }
    }
    EXPECT_EQ(frames, 45);
    EXPECT_EQ(g_PirateEdit.mState, 0) << "the editor reset once loaded";
    EXPECT_EQ(g_PirateEdit.mAutoSpin, 1);
    EXPECT_EQ(g_PirateEdit.mBgm, 13);
}

TEST_F(PirateTaskScene, TheYawWrapsAtTwoPiAndStaysWithAutoSpinOffAndNoButton) {
    LoadScene();
    const float twoPi = 2.0f * 3.1415927f;
    g_PirateEdit.mState = 15;
    // Turning down past -2 pi comes back by 2 pi.
    g_PirateEdit.mAutoSpin = 1;
    g_PirateEdit.mSpinDir = 0;
    g_GameCamera.mAngles[1] = -twoPi + 0.001f;
    cursortest::ReleaseButtons();
    PirateEditTask(1);
    EXPECT_NEAR(g_GameCamera.mBaseAngles[1], 0.001f - 3.1415927f / 720.0f, 1e-4f);
    // Turning up to 2 pi goes down by 2 pi.
    g_PirateEdit.mSpinDir = 1;
    g_GameCamera.mAngles[1] = twoPi - 0.001f;
    PirateEditTask(1);
    EXPECT_NEAR(g_GameCamera.mBaseAngles[1], 3.1415927f / 720.0f - 0.001f, 1e-4f);
    // Auto-spin off, no button: no turn.
    g_PirateEdit.mAutoSpin = 0;
    g_GameCamera.mAngles[1] = 1.0f;
    g_GameCamera.mBaseAngles[1] = 1.0f;
    PirateEditTask(1);
    EXPECT_FLOAT_EQ(g_GameCamera.mBaseAngles[1], 1.0f);
    // Button 10 held turns direction 0 by a degree more; button 6 held stops
    // the extra step.
    g_PirateEdit.mSpinDir = 0;
    cursortest::Hold({10});
    PirateEditTask(1);
    EXPECT_FLOAT_EQ(g_PirateEdit.mSpinStep, 3.1415927f / 180.0f);
    cursortest::Hold({10, 6});
    PirateEditTask(1);
    EXPECT_FLOAT_EQ(g_PirateEdit.mSpinStep, 0.0f);
    // Outside states 15-19 and 21 the camera does not turn.
    g_PirateEdit.mState = 6;
    g_PirateEdit.mAutoSpin = 1;
    cursortest::ReleaseButtons();
    g_GameCamera.mAngles[1] = 0.5f;
    g_GameCamera.mBaseAngles[1] = 0.5f;
    PirateEditTask(1);
    EXPECT_FLOAT_EQ(g_GameCamera.mBaseAngles[1], 0.5f);
}

}  // namespace pirate_edit_test
