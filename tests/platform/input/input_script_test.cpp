#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/backend.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"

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
