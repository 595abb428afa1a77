#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gpu/frame_gate.h"
#include "platform/input/backend.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/file_fixtures.h"

namespace pi = platform::input;

namespace input_script_test {

constexpr uint8_t kKeyK = 0x25;
constexpr uint8_t kKeyW = 0x11;
constexpr uint8_t kKeyUp = 0xC8;

// The script's events as the SDL back end sees them, pass by pass; needs no
// display.
class InputScript : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(backend.start()); }
    void TearDown() override {
        pi::LoadInputScript("", nullptr);
        backend.stop();
    }

    void load(const std::string& text) {
        std::string error;
        ASSERT_TRUE(pi::LoadInputScript(text, &error)) << error;
    }
    // One pass; the keys down after it.
    std::vector<uint8_t> step() {
        pi::StepInputScript(nullptr);
        uint8_t keys[256];
        backend.readKeyboard(keys);
        return std::vector<uint8_t>(keys, keys + 256);
    }

    pi::Backend& backend = pi::CurrentBackend();
};

TEST_F(InputScript, KeysGoDownAndUpOnTheirFramesAndPressesHoldTheirFrames) {
    load("seed 77\n"
         "# the title\n"
         "0 press K 2   # decide\n"
         "3 down W\n"
         "3 press Up\n"
         "6 up W\n");
    EXPECT_TRUE(pi::InputScriptActive());
    EXPECT_EQ(pi::InputScriptSeed(), 77u);
    // Frame by frame: K, W and Up.
    const int expected[][3] = {{1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 1}, {0, 1, 1},
                               {0, 1, 1}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}};
    for (size_t frame = 0; frame < std::size(expected); ++frame) {
        const std::vector<uint8_t> keys = step();
        EXPECT_EQ(keys[kKeyK] != 0, expected[frame][0] != 0) << "frame " << frame;
        EXPECT_EQ(keys[kKeyW] != 0, expected[frame][1] != 0) << "frame " << frame;
        EXPECT_EQ(keys[kKeyUp] != 0, expected[frame][2] != 0) << "frame " << frame;
    }
}

TEST_F(InputScript, AWaitHoldsTheCountUntilItsEventAndTheCountRestartsThere) {
    load("wait task: 7\n"
         "1 press K 1\n"
         "wait task: 7\n"
         "0 press W 1\n");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(step()[kKeyK], 0) << "no event yet, pass " << i;
    pi::NoteInputScriptEvent("task: 6");
    pi::NoteInputScriptEvent("task: 77");
    EXPECT_EQ(step()[kKeyK], 0) << "another event meets no wait";
    pi::NoteInputScriptEvent("task: 7");
    // The wait is met on the next pass, frame 0; K goes down on frame 1.
    EXPECT_EQ(step()[kKeyK], 0);
    EXPECT_EQ(pi::InputScriptClock(), 1000000000);
    EXPECT_NE(step()[kKeyK], 0);
    EXPECT_EQ(pi::InputScriptClock(), 1000000000 + 16667);
    // The second wait needs an event of its own: the first one is spent.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(step()[kKeyW], 0);
    // An event noted before the script gets to its wait still meets it.
    pi::NoteInputScriptEvent("task: 7");
    EXPECT_NE(step()[kKeyW], 0);
    EXPECT_EQ(step()[kKeyW], 0);
}

// A wait is met by a noting after the one that met the wait before it:
// events noted in order on one pass meet their waits in one step, and an
// earlier screen's noting of a text meets no later wait of it.
TEST_F(InputScript, ANotingFromBeforeTheLastWaitsEventMeetsNoLaterWait) {
    load("wait task: 9\n"
         "wait talk: 5\n"
         "0 press K 1\n"
         "wait music: 0\n"
         "0 press W 1\n");
    pi::NoteInputScriptEvent("music: 0");  // the list's first state, before the hall
    pi::NoteInputScriptEvent("task: 9");
    pi::NoteInputScriptEvent("talk: 5");
    const std::vector<uint8_t> first = step();
    EXPECT_NE(first[kKeyK], 0) << "both waits are met on the pass after their events";
    EXPECT_EQ(first[kKeyW], 0) << "the early noting met the later wait";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(step()[kKeyW], 0) << "the early noting met the later wait";
    pi::NoteInputScriptEvent("music: 0");
    EXPECT_NE(step()[kKeyW], 0);
}

// A wait that is never met stops the script after its ten minutes of
// passes, with a line that names it; nothing after it runs.
TEST_F(InputScript, AWaitNeverMetStopsTheScript) {
    load("unpaced\n"
         "wait task: 99\n"
         "0 press K\n");
    testing::internal::CaptureStderr();
    bool pressed = false;
    for (int pass = 0; pass <= 36000; ++pass) {
        pi::StepInputScript(nullptr);
        if (pass == 35999) {
            EXPECT_TRUE(pi::InputScriptUnpaced()) << "stopped early";
        }
    }
    pi::NoteInputScriptEvent("task: 99");
    for (int pass = 0; pass < 3; ++pass) pressed |= step()[kKeyK] != 0;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("input script: stopped: the wait for \"task: 99\" (line 2) was not met in 36000 passes"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("input script: done"), std::string::npos) << log;
    EXPECT_FALSE(pressed) << "a line after the stopped wait ran";
    EXPECT_FALSE(pi::InputScriptUnpaced()) << "a stopped script is paced again";
}

TEST_F(InputScript, MarksAndTheEndAreWrittenToStandardError) {
    load("2 mark the title\n");
    testing::internal::CaptureStderr();
    step();
    step();
    const std::string early = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    step();
    step();
    const std::string late = testing::internal::GetCapturedStderr();
    EXPECT_EQ(early, "");
    EXPECT_NE(late.find("input script: mark the title (pass 2)\n"), std::string::npos) << late;
    EXPECT_NE(late.find("input script: done"), std::string::npos) << late;
}

TEST_F(InputScript, APadButtonIsAVirtualXboxStylePadsButton) {
    load("0 press pad.a 3\n"
         "0 down pad.dpup\n");
    step();
    pi::XInputGamepad pad{};
    ASSERT_TRUE(backend.readGamepad(0, &pad)) << "the script's pad is XInput user 0";
    EXPECT_EQ(pad.buttons & (pi::kXInputA | pi::kXInputDpadUp), pi::kXInputA | pi::kXInputDpadUp);
    step();
    step();
    step();
    ASSERT_TRUE(backend.readGamepad(0, &pad));
    EXPECT_EQ(pad.buttons & (pi::kXInputA | pi::kXInputDpadUp), pi::kXInputDpadUp);
}

// Captures: the line in the log on its pass, the picture asked of that
// pass's present in the capture folder, and the frame gate open only on the
// passes a picture is taken of and the two before each, when they are known
// (after the last wait).
TEST_F(InputScript, CapturesAskForTheirPassesPicturesAndOnlyThoseFramesAreDrawn) {
    fixtures::TempFolder folder;
    const fixtures::ScopedEnv captures("ZANT_CAPTURE_DIR", (folder.path().string() + "/").c_str());
    const fixtures::ScopedEnv drawAll("ZANT_DRAW_ALL_FRAMES", nullptr);
    load("5 capture the title\n"
         "6 press K\n"
         "wait task: 4\n"
         "1 capture load screen\n"
         "9 capture base-2\n");
    std::vector<int> drawn;
    std::string log;
    for (int pass = 0; pass < 12; ++pass) {
        if (pass == 8) pi::NoteInputScriptEvent("task: 4");
        testing::internal::CaptureStderr();
        step();
        log += testing::internal::GetCapturedStderr();
        drawn.push_back(platform::gpu::FramesDrawn() ? 1 : 0);
        if (pass == 5 || pass == 9) {
            EXPECT_TRUE(platform::gpu::CapturePending()) << "pass " << pass;
            platform::gpu::WritePendingCapture(0, 0);  // no present here: only the request ends
        }
        EXPECT_FALSE(platform::gpu::CapturePending() && pass != 5 && pass != 9) << "pass " << pass;
    }
    // Passes 3-5 for the title; the wait is met on pass 8, whose frame 1 is
    // pass 9: the wait's own pass is drawn, the one before it could not be
    // known; base-2 on frame 9, pass 17.
    EXPECT_EQ(drawn, (std::vector<int>{0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0}));
    EXPECT_NE(log.find("input script: capture the title (pass 5)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("input script: capture load screen (pass 9)\n"), std::string::npos) << log;
    for (int pass = 12; pass < 18; ++pass) {
        step();
        EXPECT_EQ(platform::gpu::FramesDrawn(), pass >= 15) << "pass " << pass;
    }
    EXPECT_TRUE(platform::gpu::CapturePending());
    platform::gpu::WritePendingCapture(0, 0);
    // After the last line nothing is drawn any more.
    step();
    EXPECT_FALSE(platform::gpu::FramesDrawn());
    // Ending the script opens the gate again.
    pi::LoadInputScript("", nullptr);
    EXPECT_TRUE(platform::gpu::FramesDrawn());
}

TEST_F(InputScript, WithoutACaptureFolderOrWithAllFramesDrawnTheGateStaysOpen) {
    fixtures::TempFolder folder;
    const char* const cases[][2] = {{nullptr, nullptr}, {"", nullptr}, {"FOLDER", "1"}};
    for (const auto& c : cases) {
        const std::string where = c[0] && std::string(c[0]) == "FOLDER" ? folder.path().string() : (c[0] ? c[0] : "");
        const fixtures::ScopedEnv captures("ZANT_CAPTURE_DIR", c[0] ? where.c_str() : nullptr);
        const fixtures::ScopedEnv drawAll("ZANT_DRAW_ALL_FRAMES", c[1]);
        load("3 capture shot\n");
        testing::internal::CaptureStderr();
        for (int pass = 0; pass < 6; ++pass) {
            step();
            EXPECT_TRUE(platform::gpu::FramesDrawn()) << where << " pass " << pass;
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("input script: capture shot (pass 3)"), std::string::npos) << log;
        EXPECT_EQ(platform::gpu::CapturePending(), c[0] != nullptr && *c[0] != '\0') << where;
        platform::gpu::WritePendingCapture(0, 0);
    }
}

// Unpaced while the script has lines left. Both of its clocks stand still
// while it waits, however many passes the wait takes: the frame clock
// counts the frames the script counted, the script clock adds a step for
// each wait met.
TEST_F(InputScript, AnUnpacedScriptIsUnpacedUntilItsEndAndItsClocksStandStillWhileItWaits) {
    load("0 press K\n");
    EXPECT_FALSE(pi::InputScriptUnpaced()) << "a script is paced unless it says otherwise";
    load("unpaced\n"
         "1 press W 1\n"
         "wait task: 7\n"
         "2 press K 1\n");
    EXPECT_TRUE(pi::InputScriptUnpaced());
    EXPECT_EQ(pi::InputScriptFrameClock(), 0);
    step();
    step();  // frame 1: W, and the script comes to its wait
    for (int pass = 2; pass < 9; ++pass) {
        step();
        EXPECT_EQ(pi::InputScriptFrameClock(), 16667) << "pass " << pass;
        EXPECT_EQ(pi::InputScriptClock(), 16667) << "pass " << pass;
    }
    pi::NoteInputScriptEvent("task: 7");
    step();  // pass 9: the wait is met, frame 0
    EXPECT_EQ(pi::InputScriptFrameClock(), 16667);
    EXPECT_EQ(pi::InputScriptClock(), 1000000000);
    step();
    step();  // frame 2: K, held a frame
    EXPECT_EQ(pi::InputScriptFrameClock(), 3 * 16667);
    EXPECT_EQ(pi::InputScriptClock(), 1000000000 + 2 * 16667);
    EXPECT_TRUE(pi::InputScriptUnpaced()) << "its last key is still down";
    step();
    EXPECT_FALSE(pi::InputScriptUnpaced()) << "a script at its end is paced again";
    step();
    EXPECT_EQ(pi::InputScriptFrameClock(), 5 * 16667) << "counting on after the end";
}

TEST(InputScriptFile, LinesThatCannotBeUnderstoodAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"0 press K\nK press 0\n", "line 2: a line starts with a frame number"},
        {"5 press K\n4 press K\n", "line 2: the frame goes back from 5"},
        {"0 press NoSuchKey\n", "line 1: \"NoSuchKey\" is neither a key name"},
        {"0 press pad.nosuch\n", "line 1: \"pad.nosuch\" is neither"},
        {"0 tap K\n", "line 1: unknown event \"tap\""},
        {"0 down K 3\n", "line 1: only a press takes a hold"},
        {"0 press K 0\n", "line 1: only a press takes a hold"},
        {"0 press K 3 more\n", "line 1: words after the event"},
        {"\n\nwait\n", "line 3: a wait names no event"},
        {"0 mark\n", "line 1: a mark has no label"},
        {"seed -1\n", "line 1: the seed is not a number"},
        {"-3 press K\n", "line 1: a line starts with a frame number"},
        {"unpaced now\n", "line 1: words after unpaced"},
        {"0 capture\n", "line 1: a capture has no label"},
        {"0 capture ../up\n", "line 1: a capture's label holds only"},
        {"0 capture a/b\n", "line 1: a capture's label holds only"},
        {"0 capture the base\n1 capture the_base\n", "line 2: the capture \"the_base\" names the file"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(pi::LoadInputScript(c.text, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.text << " -> " << error;
        EXPECT_FALSE(pi::InputScriptActive()) << "a refused script runs nothing";
        EXPECT_EQ(pi::InputScriptSeed(), 1u);
    }
    // A wait's frames start again from 0.
    std::string error;
    EXPECT_TRUE(pi::LoadInputScript("5 press K\nwait task: 4\n0 press K\n", &error)) << error;
    pi::LoadInputScript("", nullptr);
    EXPECT_FALSE(pi::InputScriptActive());
}

}  // namespace input_script_test
