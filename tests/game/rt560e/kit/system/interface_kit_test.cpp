// The 2D text helpers, icons and numbers, draw callbacks, the screen fade,
// the window kit and the scene helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include <string>
#include <vector>

#include "core/system/win_target_system.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "tests/game/rt560e/kit/system/ui_draw_fixture.h"
#include "tests/fixtures/input_backend.h"

namespace {

using ui_test::Quad;
using ui_test::UiDrawTest;

// The size goes in twice and v is fixed at 0. Giving each part its own u lets a test tell from a
// quad's u which part was drawn.
stcTextureInfo Row(int32_t id, int32_t w, int32_t h, int32_t u = 0) { return {id, u, 0, w, h, w, h}; }

// Colour channels run to 128 here, not 255: in the gradient test further down a channel of 128
// reaches the quad as 0xFF.
constexpr int32_t kWhite[4] = {128, 128, 128, 128};

TEST(Utf8Helpers, CountingAndOffsets) {
    struct Count {
        const char* text;
        int32_t chars;
    };
    // The literals are split after the last escape because a hex escape takes in each hex digit
    // that follows. Without the split, "\xBF" and "abc" would be read as one oversized escape,
    // while "z" is no hex digit and can follow directly.
    const Count counts[] = {
        {"\xEF\xBB\xBF" "abc", 3},
        {"abc", 3},
        {"", 0},
        {"\xE3\x81\x82z", 2},
        // A lone continuation byte is one character.
        {"\x80" "a", 2},
        // FE counts as a 6-byte character but never past the terminator.
        {"a\xFE", 2},
        {"\xF0\x9F", 1},
        // A mark cut short is no mark.
        {"\xEF\xBB", 1},
    };
    for (const Count& c : counts) EXPECT_EQ(gGetTextLayout()->gCountUtf8Chars(c.text), c.chars) << c.text;
    EXPECT_EQ(gGetTextLayout()->gCountUtf8Chars(nullptr), 0);

    struct Offset {
        const char* text;
        int32_t n;
        int32_t offset;
    };
    // The offset is in bytes and n counts characters. A leading mark is skipped even for n = 0, so
    // the answer there is 3 and not 0. Asking for a character beyond the terminator gives -1:
    // "abc" still has offset 3 for n = 3, its end, but none for n = 4.
    const Offset offsets[] = {
        {"abc", 3, 3},
        {"abc", 4, -1},
        {"abc", 0, 0},
        {"\xEF\xBB\xBF" "abc", 0, 3},
        {"\xEF\xBB\xBF" "abc", 1, 4},
        {"\xE3\x81\x82z", 1, 3},
        // A stray byte is stepped over without counting.
        {"\x80z", 1, 2},
        // A cut sequence ends at the terminator; the next one is beyond.
        {"a\xE3\x81", 2, 3},
        {"a\xE3\x81", 3, -1},
    };
    for (const Offset& c : offsets) EXPECT_EQ(gUtf8CharOffset(c.text, c.n), c.offset) << c.text << " " << c.n;
    // A null text answers 0 even for n = 2, unlike a text that is too short, which answers -1.
    EXPECT_EQ(gUtf8CharOffset(nullptr, 2), 0);
}

// Publishes its own configuration as the global one for the length of a test. The object is a
// member and dies with the fixture, so TearDown has to clear the global pointer first.
class ButtonIcons : public testing::Test {
protected:
    void SetUp() override {
        config.mSetDefaultKeys();
        g_ConfigManager = &config;
    }
    void TearDown() override { g_ConfigManager = nullptr; }
    // Searches the icon slots for a key code and returns the first match, or -1. The expected
    // keyboard parts are built from it as 10947 plus the slot, so the cases do not depend on the
    // order of the slots.
    int32_t keySlot(uint64_t key) {
        for (int32_t slot = 0; slot < kKeyIconCount; ++slot) {
            if (config.mGetKeyIconIndex(slot) == key) return slot;
        }
        return -1;
    }
    clsConfigManager config;
};

// Kind 0 is looked up through action slot 8 on both sides: mPadAssign[8] for a pad and mKey1[8]
// for the keyboard. That is why the keyboard case for kind 0 expects the icon of key 37.
TEST_F(ButtonIcons, PartsByKindAndDevice) {
    config.mPadAssign[8] = 1;
    config.mPadAssign[7] = 12;
    config.mKey1[8] = 37;
    config.mKey1[0] = 203;
    config.mKey1[23] = 30;
    struct Case {
        int32_t kind, device, part;
    };
    const Case cases[] = {
        {0, 1, 10888},
        {0, 2, 10883},
        {1, 1, 10896},
        {1, 2, 10868},
        {1, 3, 10944},
        {10, 1, 11082},
        {12, 2, 10868},
        {13, 3, 10943},
        {0, 4, 10947 + keySlot(37)},
        {12, 4, 11076},
        {13, 4, 11075},
        {10, 4, 11049},
        // A kind outside the table is answered unchanged.
        {30, 1, 30},
        {9, 4, 9},
    };
    for (const Case& c : cases) EXPECT_EQ(gGetButtonIconPart(c.kind, c.device), c.part) << c.kind << "/" << c.device;
    // The other pad: by the physical button of the slot.
    config.mPadAssign[8] = 3;
    // For device 3 the lookup takes two steps: mPadAssign[8] gives 3, then mPadRemap[3] gives the
    // button whose icon is shown. With 2 there the part is 10909, with 13 it is 10942, though the
    // assignment itself has not changed.
    config.mPadRemap[3] = 2;
    EXPECT_EQ(gGetButtonIconPart(0, 3), 10909);
    config.mPadRemap[3] = 13;
    EXPECT_EQ(gGetButtonIconPart(0, 3), 10942);
    // Above 4: the current device.
    config.mButtonGuide = 4;
    // -1 + 6 is 5, one above the last device number. The device then comes from mButtonGuide, so
    // the answer equals that of the direct case {0, 4}.
    EXPECT_EQ(gGetButtonIconPart(0, -1 + 6), 10947 + keySlot(37));
    EXPECT_EQ(gGetKeyIconPart(37), 10947 + keySlot(37));
    EXPECT_EQ(gGetKeyIconPart(0xFFFF), 11022);
}

TEST(Icons, DigitCountsWidthsAndSymbolWidths) {
    // The minus sign takes a place too, so -5 counts 2. INT64_MIN has 19 digits and a sign, which
    // makes 20; its absolute value does not fit an int64_t, so the count must not rest on a plain
    // negation.
    const int64_t digits[][2] = {{-5, 2}, {0, 1}, {1000000, 7}, {9, 1}, {10, 2}, {INT64_MIN, 20}};
    for (const auto& c : digits) EXPECT_EQ(gCountDigits(c[0]), c[1]) << c[0];
    // The width is the digit count times a width per style: three digits give 3 * 16 = 48 for
    // style 1, 3 * 24 = 72 for style 0 and 3 * 12 = 36 for style 2. Style 3 has no width and gives
    // 0.
    EXPECT_EQ(gNumberWidth(123, 1), 48);
    EXPECT_EQ(gNumberWidth(123, 0), 72);
    EXPECT_EQ(gNumberWidth(123, 2), 36);
    EXPECT_EQ(gNumberWidth(123, 3), 0);
    // Numbers outside the table, such as -1 and 118, have width 0, and so do some inside it, such
    // as 0 and 76. A width of 0 therefore does not show that a number is out of range.
    const int32_t widths[][2] = {{0, 0},  {1, 12},  {19, 12}, {20, 24},  {39, 16}, {42, 43}, {63, 444},
                                 {105, 24}, {117, 24}, {118, 0}, {-1, 0},  {76, 0},  {107, 32}};
    for (const auto& c : widths) EXPECT_EQ(gGetSymbolWidth(c[0]), c[1]) << c[0];
    // 0 and -1 are different answers: ids 101, 103 and 145 give index 0, while 104 and 146 give
    // -1. The drawing test below expects no quad for 104 and 146.
    const int32_t ids[][2] = {{0, 10},  {7, 17},   {8, 19},   {72, 84},  {76, 94}, {78, 93},
                              {81, 118}, {100, 158}, {101, 0}, {103, 0}, {118, 94}, {145, 0},
                              {104, -1}, {146, -1}};
    for (const auto& c : ids) EXPECT_EQ(gIconIndexOfId(c[0]), c[1]) << c[0];
    int32_t texture = 0, part = 0;
    ASSERT_TRUE(gFindIcon(64, &texture, &part));
    EXPECT_EQ(texture, 18);
    EXPECT_EQ(part, 10641);
    ASSERT_TRUE(gFindIcon(66, &texture, &part));
    EXPECT_EQ(part, 10205);
    ASSERT_TRUE(gFindIcon(107, &texture, &part));
    EXPECT_EQ(part, 10263);
    // Whether an icon exists is told by the return value. The outputs still hold the values of the
    // earlier calls here, so they are not looked at.
    EXPECT_FALSE(gFindIcon(40, &texture, &part));
    EXPECT_FALSE(gFindIcon(118, &texture, &part));
}

class Numbers : public UiDrawTest {};

TEST_F(Numbers, RatioRightAlignedEndsAtX) {
    std::vector<stcTextureInfo> parts;
    for (int32_t i = 0; i < 12; ++i) parts.push_back(Row(10027 + i, 12, 16, i * 12));
    parts.push_back(Row(10039, 12, 16, 200));
    setParts(parts);
    // Draws 12 and 345 with x = 500. Six characters of 12 pixels take 72 pixels, so the text has
    // to start well to the left of x to end near it.
    gDrawRatio(500, 0, 20, kWhite, 2, 1, 12, 345, 7);
    // Starting at -1 makes a call that draws nothing fail the lower bound below.
    int32_t right = -1;
    for (const Quad& q : take()) right = std::max(right, q.x + q.w);
    // The slash and the digits end within the 72 pixels left of x.
    EXPECT_LE(right, 500 + 10 - 2);
    // Together the bounds ask for a right edge between 488 and 508. Text that began at x instead
    // of ending there would pass 508 by far.
    EXPECT_GE(right, 500 - 72 + 60);
}

TEST_F(Numbers, IconsByIdAndIdsWithoutAnEntry) {
    std::vector<stcTextureInfo> parts;
    // Each part's u is its id less 10100, so the u of a quad names the part that was drawn.
    for (int32_t id = 10100; id < 10300; ++id) parts.push_back(Row(id, 24, 24, id - 10100));
    setParts(parts);
    gDrawIconById(0, 0, 0, 0, 0, 0, kWhite, 7);
    std::vector<Quad> quads = take();
    ASSERT_EQ(quads.size(), 1u);
    // Id 0 has icon index 10, as the table in the earlier test shows, and the parts count from
    // 10114. The part is 10124, which Row placed at u = 24.
    EXPECT_EQ(quads[0].u, 10114 + 10 - 10100);
    EXPECT_EQ(quads[0].w, 24);
    for (int32_t id : {104, 117, 146, -1}) gDrawIconById(0, 0, 0, id, 0, 0, kWhite, 7);
    EXPECT_TRUE(take().empty());
}

// --- draw callbacks

std::vector<std::string> g_Calls;
// Logs the string passed as user data and answers 1, which keeps the callback registered for the
// next run. The user pointer must therefore point to a terminated string.
uint8_t Keep(void* user) {
    g_Calls.push_back(static_cast<const char*>(user));
    return 1;
}
// Logs like Keep but answers 0, which ends the callback after this one call.
uint8_t Once(void* user) {
    g_Calls.push_back(static_cast<const char*>(user));
    return 0;
}

// The callback pool is global and the tests register pointers to their local arrays. Clearing it
// on both sides keeps a later run from calling back with an array that no longer exists.
class DrawCallbacks : public testing::Test {
protected:
    void SetUp() override {
        gClearDrawCallbacks();
        g_Calls.clear();
    }
    void TearDown() override { gClearDrawCallbacks(); }
};

TEST_F(DrawCallbacks, RunByPriorityThenLaterSlotsFirst) {
    char a[] = "slot0", b[] = "slot1", c[] = "slot2";
    stcDrawCallback* s0 = gRegisterDrawCallback(Keep, a);
    stcDrawCallback* s1 = gRegisterDrawCallback(Keep, b);
    stcDrawCallback* s2 = gRegisterDrawCallback(Keep, c);
    ASSERT_TRUE(s0 && s1 && s2);
    // 63 is the priority a new callback starts with. Lower numbers run first, so the two slots
    // lowered to 5 come before slot1, and between those two the later slot goes first.
    EXPECT_EQ(s1->mPriority, 63);
    s0->mSetPriority(5);
    s2->mSetPriority(5);
    gRunDrawCallbacks();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"slot2", "slot0", "slot1"}));
    // Priorities are clamped to 0 through 126: 500 becomes 126 and -3 becomes 0.
    s1->mSetPriority(500);
    EXPECT_EQ(s1->mPriority, 126);
    s1->mSetPriority(-3);
    EXPECT_EQ(s1->mPriority, 0);
    EXPECT_EQ(gGetDrawCallbackCount(), 3);
}

TEST_F(DrawCallbacks, AFalseAnswerEndsTheCallbackAndItsLinkedSlotWaitsForTheNextRun) {
    char once[] = "once", keep[] = "keep";
    stcDrawCallback* first = gRegisterDrawCallback(Keep, keep);
    stcDrawCallback* second = gRegisterDrawCallback(Once, once);
    gRunDrawCallbacks();
    // Both callbacks still have the starting priority, so the later slot runs first.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"once", "keep"}));
    EXPECT_EQ(gGetDrawCallbackCount(), 1);
    // The freed slot still links to the first one: a registration passes it.
    stcDrawCallback* third = gRegisterDrawCallback(Keep, keep);
    EXPECT_NE(third, second);
    // The slots lie in one array, so a greater address means a later slot. The new callback took
    // the slot after the freed one.
    EXPECT_GT(third, second);
    gRunDrawCallbacks();
    // Two calls came from the first run and two from this one, by the first and third callbacks.
    // The ended one adds nothing.
    EXPECT_EQ(g_Calls.size(), 4u);
    // After that run the slot is free for the taking.
    EXPECT_EQ(gRegisterDrawCallback(Keep, keep), second);
    // Three callbacks are live here: first, third and the one that just took the freed slot. The
    // first release lowers the count to 2; repeating it or passing null changes nothing.
    gUnregisterDrawCallback(first);
    gUnregisterDrawCallback(first);
    gUnregisterDrawCallback(nullptr);
    EXPECT_EQ(gGetDrawCallbackCount(), 2);
}

// With each slot taken a registration returns null, so callers have to check the pointer before
// setting a priority. The refused call leaves the count as it was.
TEST_F(DrawCallbacks, AFullPoolRefuses) {
    char tag[] = "x";
    for (int32_t i = 0; i < kDrawCallbackCount; ++i) ASSERT_NE(gRegisterDrawCallback(Keep, tag), nullptr);
    EXPECT_EQ(gRegisterDrawCallback(Keep, tag), nullptr);
    EXPECT_EQ(gGetDrawCallbackCount(), kDrawCallbackCount);
}

// --- the screen fade

class ScreenFade : public UiDrawTest {
protected:
    // The fade, the pause flag and the task list are global, so they are reset on both sides of a
    // test. Part 10641 is the one gFindIcon gives for icon 64 on texture 18; it lets the loading
    // icon be drawn as a second quad.
    void SetUp() override {
        UiDrawTest::SetUp();
        g_ScreenFade = {};
        gSetGamePaused(0);
        gResetTasks();
        setParts({Row(10641, 40, 40)});
    }
    void TearDown() override {
        g_ScreenFade = {};
        gSetGamePaused(0);
        gResetTasks();
        UiDrawTest::TearDown();
    }
};

// The bodies are empty because the fade depends on which task is running, not on what the task
// does.
void TitleTask(int32_t) {}
void OpeningTask(int32_t) {}

TEST_F(ScreenFade, LevelsMoveToTheTargetAndBlendBelowFullCover) {
    // A target of 127 is raised to 129, just past the full cover at 128. Over 30 frames the step
    // is 129 / 30 = 4.3, which is checked below.
    EXPECT_EQ(gStartFade(127, 30), 129);
    EXPECT_TRUE(gIsFading());
    std::vector<int32_t> blended;
    for (int i = 0; i < 30; ++i) {
        // Update moves the level and draw puts out one quad the size of the screen. Emptying the
        // recorder in each round keeps the count at one per frame.
        gUpdateFade();
        gDrawFade();
        const std::vector<Quad> quads = take();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].w, 960);
        EXPECT_EQ(quads[0].h, 544);
        EXPECT_EQ(quads[0].layer, 0xB000);
        blended.push_back(gGetFadeLevel() < 128);
    }
    EXPECT_EQ(gGetFadeLevel(), 129);
    EXPECT_FALSE(gIsFading());
    EXPECT_TRUE(gIsFadeShown());
    EXPECT_NEAR(g_ScreenFade.mStep, 4.3f, 1e-4f);
    gStartFade(0, 30);
    for (int i = 0; i < 30; ++i) gUpdateFade();
    EXPECT_EQ(gGetFadeLevel(), 0);
    EXPECT_FALSE(gIsFadeShown());
    // At level 0 with no fade under way the cover is left out altogether instead of being drawn
    // transparent.
    gDrawFade();
    EXPECT_TRUE(take().empty());
}

TEST_F(ScreenFade, ZeroFramesJumpsAndPauseHoldsTheLevel) {
    // With 0 frames the level is set inside gStartFade. No gUpdateFade call is needed and nothing
    // is divided by the frame count.
    gStartFade(64, 0);
    EXPECT_EQ(gGetFadeLevel(), 64);
    EXPECT_TRUE(gIsFadeShown());
    gStartFade(0, 0);
    EXPECT_FALSE(gIsFadeShown());
    gStartFade(100, 10);
    gSetGamePaused(1);
    gUpdateFade();
    EXPECT_EQ(gGetFadeLevel(), 0);
    // The level is still 0, yet the cover is drawn because a fade has been started. Pause holds
    // back the update and not the drawing.
    gDrawFade();
    EXPECT_EQ(take().size(), 1u);
    gSetGamePaused(0);
    gUpdateFade();
    // 100 over 10 frames moves 10 per update. The paused update is not made up for afterwards, so
    // the level is 10 and not 20.
    EXPECT_EQ(gGetFadeLevel(), 10);
}

TEST_F(ScreenFade, TheLoadingIconShowsAfterThreeHundredBlackFramesOutsideTheExcludedTasks) {
    for (int32_t task : {TASK_TITLE, TASK_OPENING}) {
        // Tasks and fade start afresh for each round, since covered frames counted under one task
        // would otherwise shift the result of the next.
        gResetTasks();
        g_ScreenFade = {};
        RegisterTask(TASK_TITLE, TitleTask);
        RegisterTask(TASK_OPENING, OpeningTask);
        StartTask(task);
        gStartFade(255, 0);
        int32_t firstIcon = -1;
        for (int32_t frame = 1; frame <= 400; ++frame) {
            // The loop calls only the drawing, so the covered frames are counted by gDrawFade and
            // not by gUpdateFade.
            gDrawFade();
            const std::vector<Quad> quads = take();
            // The cover is the first quad and the icon the second, so two quads mean that the icon
            // has appeared.
            if (quads.size() == 2 && firstIcon < 0) {
                firstIcon = frame;
                EXPECT_EQ(quads[1].x, 763);
                EXPECT_EQ(quads[1].y, 434);
                EXPECT_EQ(quads[1].texture, texture(18));
            }
        }
        // Under the title task the icon first shows on frame 302. Under the opening task it stays
        // away for the 400 frames and firstIcon keeps its -1.
        EXPECT_EQ(firstIcon, task == TASK_TITLE ? 302 : -1) << task;
    }
    // A coloured cover is not black: the count starts again.
    gSetFadeColor(10, 20, 30);
    gStartFade(-255, 0);
    gDrawFade();
    EXPECT_EQ(g_ScreenFade.mCoveredFrames, 0);
    take();
}

TEST(ValueFade, MovesFromStartToTargetAfterItsDelay) {
    clsFade<QX207::clsVector3> fade;
    EXPECT_TRUE(fade.mIsIdle());
    // The last two arguments are the duration and the delay. The first step of 1 is used up by the
    // delay and leaves the start value; the second covers a quarter of the duration, so y is 20 /
    // 4 = 5.
    fade.mBegin({0, 0, 0}, {10, 20, 30}, 4.0f, 1.0f);
    fade.mStep(1.0f);
    EXPECT_EQ(fade.mCurrent.x, 0.0f);
    fade.mStep(1.0f);
    EXPECT_FLOAT_EQ(fade.mCurrent.y, 5.0f);
    // A step far past the end stops at the target. The start value is then set to the target as
    // well, so the finished fade holds one value.
    fade.mStep(10.0f);
    EXPECT_TRUE(fade.mIsIdle());
    EXPECT_EQ(fade.mCurrent.z, 30.0f);
    EXPECT_EQ(fade.mStart.z, 30.0f);
    clsFade<clsColor> colour;
    colour.mBegin({0x00000000}, {0x80402000}, 2.0f, 0.0f);
    colour.mStep(1.0f);
    // Each byte is blended by itself: halfway from 0, 0x80 becomes 0x40, 0x40 becomes 0x20 and
    // 0x20 becomes 0x10. Blending the value as one number could carry between channels.
    EXPECT_EQ(colour.mCurrent.mValue, 0x40201000u);
}

// --- the window kit

class WindowKit : public UiDrawTest {
protected:
    // Skin and option 23 are global and choose the parts and the texture, so each test starts with
    // both at 0. Parts from 10357 on are 10 pixels high and those before it 6, which gives the
    // frame tests two edge heights.
    void SetUp() override {
        UiDrawTest::SetUp();
        gSetWindowSkin(0);
        gSetOption(23, 0);
        std::vector<stcTextureInfo> parts;
        for (int32_t id = 10321; id <= 10374; ++id) parts.push_back(Row(id, 10, id >= 10357 ? 10 : 6, id - 10300));
        parts.push_back(Row(10102, 20, 20));
        setParts(parts);
    }
    void TearDown() override {
        gSetWindowSkin(0);
        UiDrawTest::TearDown();
    }
};

TEST_F(WindowKit, FramesNeedTwentyPixelsAndTwoEdgeHeights) {
    struct Case {
        int32_t width, height;
        size_t quads;
    };
    // The limits are two edges in each direction: 2 * 10 = 20 wide and 2 * 6 = 12 high. At exactly
    // 20 the nine quads are still drawn, with a middle of width 0.
    const Case cases[] = {{19, 40, 0}, {20, 40, 9}, {100, 12, 9}, {100, 11, 0}};
    for (const Case& c : cases) {
        gDrawWindowFrame(50, 60, 40, c.width, c.height, 7);
        const std::vector<Quad> quads = take();
        ASSERT_EQ(quads.size(), c.quads) << c.width << "x" << c.height;
        if (quads.empty()) continue;
        // The nine quads go row by row from the top left, so 1 is the top middle, 4 the centre and
        // 7 the bottom middle.
        EXPECT_EQ(quads[0].texture, texture(9));
        EXPECT_EQ(quads[1].x, 60);
        EXPECT_EQ(quads[1].w, c.width - 20);
        EXPECT_EQ(quads[2].x, 50 + c.width - 10);
        EXPECT_EQ(quads[4].y, 66);
        EXPECT_EQ(quads[4].h, c.height - 12);
        EXPECT_EQ(quads[7].y, 60 + c.height - 6);
    }
    // The window-design option picks the other texture; skin 3 has 10-pixel edges.
    gSetOption(23, 1);
    gDrawWindowFrameSkin3(0, 0, 40, 100, 20, 7);
    std::vector<Quad> quads = take();
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_EQ(quads[0].texture, texture(8));
    EXPECT_EQ(quads[0].u, 10357 - 10300);
    // The box is large enough for the edge sizes used here, so it is the 4, one past skin 3, that
    // makes the call draw nothing.
    gDrawWindowFrameCore(0, 0, 40, 100, 40, 4, 7, kUiColorWhite);
    EXPECT_TRUE(take().empty());
}

// The bar has two ends of 12 pixels, so a length of 180 leaves 156 between them. With 6 of 10 rows
// visible the thumb's middle is 156 * 6 / 10 = 93. Row 4 is the last scroll position, 10 - 6,
// which puts the thumb at 156 - 93 = 63.
TEST_F(WindowKit, ScrollBarThumb) {
    struct Case {
        int32_t length, first, visible, total;
        int32_t thumbY, thumbHeight;
    };
    const Case cases[] = {
        {180, 4, 6, 10, 63, 93},
        {180, 0, 6, 10, 0, 93},
        // Total 0: the thumb spans the track and never moves.
        {180, 5, 6, 0, 0, 156},
        // A short list's thumb is at least 14 high.
        {60, 0, 1, 100, 0, 14},
    };
    for (const Case& c : cases) {
        gDrawScrollBar(10, 100, 40, 99, c.length, c.first, c.visible, c.total);
        const std::vector<Quad> quads = take();
        ASSERT_EQ(quads.size(), 6u);
        EXPECT_EQ(quads[1].h, c.length - 24);
        EXPECT_EQ(quads[3].y, 100 + c.thumbY) << c.first;
        EXPECT_EQ(quads[3].x, 20);
        EXPECT_EQ(quads[4].h, c.thumbHeight);
        // The thumb has two 12-pixel ends of its own around the middle part. For the case with
        // total 0 this gives 12 + 156 + 12 = 180, the full length.
        EXPECT_EQ(quads[5].y, 100 + c.thumbY + c.thumbHeight + 12);
        // A smaller depth is nearer, so the thumb lies over the track.
        EXPECT_LT(quads[3].depth, quads[0].depth);
    }
    // A length of 23 is one short of the two 12-pixel ends, so nothing is drawn.
    gDrawScrollBar(10, 100, 40, 99, 23, 0, 1, 1);
    EXPECT_TRUE(take().empty());
}

TEST_F(WindowKit, CursorArrowBobsAndSitsNearer) {
    const uint32_t frames[] = {0, 4, 8, 12, 16, 20, 24, 28, 32};
    const int32_t bobs[] = {5, 6, 5, 2, -2, -5, -2, 2, 5};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(gCursorArrowBob(frames[i], 1), bobs[i]) << frames[i];
    // With 0 as the second argument the arrow stands still. At frame 12 it would otherwise be off
    // by 2.
    EXPECT_EQ(gCursorArrowBob(12, 0), 0);
    gDrawCursorArrow(100, 50, 20, 0);
    gDrawCursorArrow(100, 50, 0, 0);
    const std::vector<Quad> quads = take();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].x, 77);
    EXPECT_EQ(quads[0].texture, texture(5));
    // The arrow is drawn one depth step nearer than asked, 19 for 20. At depth 0 there is no
    // nearer step, and it stays at 0 instead of going below.
    EXPECT_FLOAT_EQ(quads[0].depth, 19.0f / 65535.0f);
    EXPECT_FLOAT_EQ(quads[1].depth, 0.0f);
}

TEST_F(WindowKit, SkinsRewriteTheColourSets) {
    // 256 leaves skin 0 in force with its base colour of 20.
    gSetWindowSkin(256);
    EXPECT_EQ(gGetWindowSkin(), 0);
    EXPECT_EQ(g_UiColorBase[0], 20);
    // Setting a skin rewrites the global colour arrays in place, so a colour copied out before the
    // change no longer matches. TearDown sets skin 0 again for this reason.
    gSetWindowSkin(2);
    EXPECT_EQ(g_UiColorBase[0], 110);
    EXPECT_EQ(g_UiColorShade[3], 64);
    EXPECT_EQ(g_UiColorRed[1], 64);
    gSetWindowSkin(1);
    EXPECT_EQ(g_UiColorBlue[2], 128);
}

TEST_F(WindowKit, RectanglesAndBoxes) {
    gDrawRectOutline(10, 20, 5, 100, 50, 3, kWhite, 7);
    std::vector<Quad> quads = take();
    ASSERT_EQ(quads.size(), 4u);
    // The strips lie inside the rectangle: the bottom one starts at 20 + 50 - 3 = 67 and the right
    // one at 10 + 100 - 3 = 107.
    EXPECT_EQ(quads[1].y, 67);
    EXPECT_EQ(quads[3].x, 107);
    gDrawPlainBox(0, 0, 5, 10, 100, kWhite);
    quads = take();
    ASSERT_EQ(quads.size(), 9u);
    int32_t right = 0, bottom = 0;
    for (const Quad& q : quads) {
        right = std::max(right, q.x + q.w);
        bottom = std::max(bottom, q.y + q.h);
    }
    // The box was asked to be 10 wide but comes out 32 wide, while the height of 100 is kept.
    EXPECT_EQ(right, 32);
    EXPECT_EQ(bottom, 100);
    gDrawBevelRect(0, 0, 5, 20, 10, 7);
    EXPECT_EQ(take().size(), 5u);
    gDrawTitledWindow(0, 0, 40, 100, 40, 7);
    quads = take();
    ASSERT_EQ(quads.size(), 10u);
    // The first nine quads are the frame. The tenth is an untextured bar, 8 pixels narrower than
    // the window.
    EXPECT_EQ(quads[9].texture, nullptr);
    EXPECT_EQ(quads[9].w, 92);
    EXPECT_EQ(quads[9].h, 21);
}

TEST_F(WindowKit, TheOrnamentedPanelIsMirroredOnTheRight) {
    setParts({Row(10311, 86, 94), Row(10312, 4, 94), Row(10313, 86, 4), Row(10314, 4, 4), Row(10315, 86, 30),
              Row(10316, 4, 30), Row(10317, 54, 50), Row(10318, 36, 20), Row(10319, 36, 20)});
    gDrawUiPanel(100, 50, 200, 150);
    const std::vector<Quad> quads = take();
    ASSERT_EQ(quads.size(), 13u);
    // W = 118, H = 120, the right edge at 100 + 118 + 172.
    EXPECT_EQ(quads[1].x, 186);
    EXPECT_EQ(quads[1].w, 118);
    // A negative width mirrors a quad and makes it run leftwards from x. This corner covers 390
    // back to 304, which is where the top middle ends: 186 + 118.
    EXPECT_EQ(quads[2].x, 390);
    EXPECT_EQ(quads[2].w, -86);
    EXPECT_EQ(quads[3].h, 120);
    EXPECT_EQ(quads[6].y, 50 + 120 + 94);
    // The whole panel is 118 + 172 = 290 wide, so its middle is at 145. Taking off half of the
    // 36-pixel ornament centres it.
    EXPECT_EQ(quads[9].x, 100 + 145 - 18);
    EXPECT_EQ(quads[10].y, 50 + 120 + 124);
    EXPECT_EQ(quads[11].x, 81);
    EXPECT_EQ(quads[11].y, 50 + 140 - 25);
    // The side ornaments stand out by 19 pixels on both sides: the left one starts at 100 - 19 =
    // 81 and the mirrored one at 390 + 19 = 409.
    EXPECT_EQ(quads[12].x, 100 + 118 + 191);
    EXPECT_EQ(quads[12].w, -54);
    for (const Quad& q : quads) {
        EXPECT_EQ(q.texture, texture(13));
        EXPECT_FLOAT_EQ(q.depth, 35.0f / 65535.0f);
    }
    // A box too small keeps its corners and ornaments with empty middles.
    gDrawUiPanelDepth(0, 0, 20, 10, 10);
    const std::vector<Quad> small = take();
    ASSERT_EQ(small.size(), 13u);
    // The middles have to stop at 0, because a negative width would be drawn as a mirrored quad.
    EXPECT_EQ(small[1].w, 0);
    EXPECT_EQ(small[3].h, 0);
}

TEST_F(WindowKit, GradientBoxesShadeBothHalvesAndLimitTheAlpha) {
    const int32_t a[4] = {128, 0, 0, 128};
    const int32_t b[4] = {0, 128, 0, 100};
    // The box is split into two halves of 41 / 2 = 20 rows, so the odd row is not covered. The
    // upper half runs from a to b and the lower one back from b to a, which puts b in the middle.
    gDrawGradientBox(10, 20, 30, 100, 41, a, b, 64, 7);
    const std::vector<Quad> quads = take();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].y, 20);
    EXPECT_EQ(quads[0].h, 20);
    EXPECT_EQ(quads[1].y, 40);
    EXPECT_EQ(quads[1].h, 20);
    EXPECT_EQ(quads[0].texture, nullptr);
    // Red and green at full intensity; both alphas limited to 64 (128 of 255).
    const uint32_t red = 0x800000FF, green = 0x8000FF00;
    // Red sits in the lowest byte of the packed colour and alpha in the highest.
    EXPECT_EQ(quads[0].top, red);
    EXPECT_EQ(quads[0].bottom, green);
    EXPECT_EQ(quads[1].top, green);
    EXPECT_EQ(quads[1].bottom, red);
}

// --- scene helpers

TEST(SceneHelpers, LightSlotsFallBackToTheDefault) {
    // The slots are global, so the slot is cleared before the test and again after it was set. A
    // slot that is not set answers with slot 4, the default, and an index outside the slots, such
    // as 9, does the same.
    gClearSceneColorSlot(2);
    EXPECT_EQ(gGetSceneColorSlot(2), &g_SceneLights.mSlots[4]);
    gSetSceneColorSlot(2, 1);
    EXPECT_EQ(gGetSceneColorSlot(2), &g_SceneLights.mSlots[2]);
    EXPECT_EQ(gGetSceneColorSlot(2)->mKind, 1);
    gClearSceneColorSlot(2);
    EXPECT_EQ(gGetSceneColorSlot(9), &g_SceneLights.mSlots[4]);
    // Zeroed first, so the values checked below can only come from the init call.
    stcSceneLight light{};
    gInitDirectionalLight(&light);
    EXPECT_EQ(light.mSet, 1);
    EXPECT_FLOAT_EQ(light.mPower, 5.0f);
    EXPECT_FLOAT_EQ(light.mViewMatrix[3][3], 512.0f);
}

TEST(SceneHelpers, TheViewCentreProjectsToTheScreenCentre) {
    stcTovMatrix identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    // With identity matrices the point passes through unchanged, and x = y = 0 lands at half of
    // 960 and half of 544.
    tovSetCameraMatrices(&identity, &identity);
    const float centre[4] = {0.0f, 0.0f, 0.5f, 1.0f};
    float out[4];
    gWorldToScreen(out, centre);
    EXPECT_FLOAT_EQ(out[0], 480.0f);
    EXPECT_FLOAT_EQ(out[1], 272.0f);
    uint16_t w = 0, h = 0;
    gGetScreenSize(&w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 544);
    EXPECT_EQ(gGetDrawLayer(), 0);
}

}  // namespace

namespace {

// The list-cursor step with scripted presses (each counts as newly pressed
// for one poll).
class ListCursor : public testing::Test {
protected:
    // The system object gets the same window handle that the backend reports as the foreground
    // window. The globals must be in place before gInitGameInput, and the first poll with no press
    // gives later polls a state to compare with.
    void SetUp() override {
        const auto window = reinterpret_cast<platform::input::WindowHandle>(uintptr_t{0x4000});
        backend.setForeground(window);
        system = std::make_unique<Zant::Core::System::CWinTargetSystem>(platform::window::GetModuleHandle());
        system->hWnd = window;
        g_WinTargetSystem = system.get();
        config.mSetDefaultKeys();
        g_ConfigManager = &config;
        gInitGameInput();
        gSetScriptedInputMode(1);
        gPollInput();
    }
    // The globals point at members of this fixture, so they are cleared before the members are
    // destroyed.
    void TearDown() override {
        gSetScriptedInputMode(0);
        g_ConfigManager = nullptr;
        g_WinTargetSystem = nullptr;
    }
    // Scripts a press unless the button is negative, polls, then moves the cursor. The poll has to
    // come between the two, since it turns the scripted press into a new one. The -9 values show
    // up if the call leaves its output unwritten, and the global copy of the result must agree
    // with the output.
    stcListCursor step(int32_t button, int32_t row, int32_t top, int32_t total, int32_t visible, uint8_t noPage) {
        if (button >= 0) gSetScriptedButton(button, 1, 0);
        gPollInput();
        stcListCursor out{-9, -9};
        gUpdateListCursor(&out, row, top, total, visible, noPage);
        EXPECT_EQ(g_ListCursorResult.mRow, out.mRow);
        EXPECT_EQ(g_ListCursorResult.mTop, out.mTop);
        return out;
    }
    fixtures::FakeInputBackend backend;
    std::unique_ptr<Zant::Core::System::CWinTargetSystem> system;
    clsConfigManager config;
};

constexpr int32_t kUp = 3, kDown = 1, kPageUp = 11, kPageDown = 14, kNone = -1;

TEST_F(ListCursor, StepsWrapsAndPages) {
    struct Case {
        int32_t button, row, top, total, visible;
        uint8_t noPage;
        int32_t row2, top2;
    };
    // The chosen item is top + row. Up from item 0 wraps to item 9, shown as row 5 under top 4.
    // Page down moves by the visible rows: from item 3 to 13, then from 13 to 19, where the list
    // ends. Page up from 19 goes to 9, placed on row 0.
    const Case cases[] = {
        {kUp, 0, 0, 10, 6, 0, 5, 4},
        {kDown, 5, 4, 10, 6, 0, 0, 0},
        {kDown, 5, 2, 10, 6, 0, 5, 3},
        {kPageDown, 5, 2, 10, 6, 1, 5, 2},
        {kPageDown, 3, 0, 20, 10, 0, 9, 4},
        {kPageDown, 9, 4, 20, 10, 0, 9, 10},
        {kPageUp, 9, 10, 20, 10, 0, 0, 9},
        {kUp, 2, 3, 20, 10, 0, 1, 3},
        {kNone, 2, 3, 20, 10, 0, 2, 3},
        // Fewer items than rows: no scrolling.
        {kDown, 2, 0, 3, 10, 0, 0, 0},
        {kUp, 0, 0, 3, 10, 0, 2, 0},
        // An empty list answers {0, 0} without reading a button.
        {kDown, 4, 4, 0, 6, 0, 0, 0},
        // A row and top far outside the list come back to its ends.
        {kNone, -2139993548, -1031319904, 10, 6, 0, 0, 0},
        {kDown, INT32_MAX, INT32_MAX, 10, 6, 0, 5, 4},
        {kPageUp, INT32_MIN, INT32_MIN, 20, 10, 0, 0, 0},
        {kPageDown, INT32_MAX, 0, 20, 10, 0, 9, 10},
    };
    for (const Case& c : cases) {
        const stcListCursor out = step(c.button, c.row, c.top, c.total, c.visible, c.noPage);
        EXPECT_EQ(out.mRow, c.row2) << c.button << " from " << c.row << "," << c.top;
        EXPECT_EQ(out.mTop, c.top2) << c.button << " from " << c.row << "," << c.top;
    }
    stcListCursor packed{};
    gSetScriptedButton(kDown, 1, 0);
    gPollInput();
    // The packed form holds the top in the upper 32 bits and the row in the lower ones, here top 2
    // and row 5. The result matches the case above that scrolls from the same place.
    gUpdateListCursorPacked(&packed, (uint64_t{2} << 32) | 5, 10, 6, 0);
    EXPECT_EQ(packed.mRow, 5);
    EXPECT_EQ(packed.mTop, 3);
}

}  // namespace
