// Talks: talk.dat as the load queue loads it, the message stream frame by
// frame through the game's own talk update and services, the skips, the
// choices and the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/system/win_target_system.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/flows/script/script_talk.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/wrap/tisk/sound/tov_sound.h"
#include "input/pad.h"
#include "platform/window/window.h"
#include "script_harness.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/input_backend.h"
#include "tests/fixtures/talk_writer.h"

namespace {

using fixtures::TalkRecord;
using fixtures::TalkStream;
using script_test::Bytes;
using script_test::Scripts;

// The option index the text speed is set under. Value 3 gives ten characters a frame and value 0
// gives one character every second frame, so tests that count frames or characters depend on it.
constexpr int32_t kOptionTextSpeed = 17;

// Builds talk records in memory, loads them into the global `script` and steps it frame by frame.
// Input arrives through the held-button states or through the fixture's own mouse, and results are
// read back from the members of `script`, the game flags and the indicator globals. Those globals
// outlive a test, so SetUp gives the ones used here a known start and TearDown resets the scripts
// and puts the mouse pointer back. The order in a test is Load, flags and options, mStartTalk,
// then frames, because mStartTalk already runs the first step of the stream.
class TalkTest : public script_test::ScriptHarness {
protected:
    void SetUp() override {
        ScriptHarness::SetUp();
        // The message voices as the program starts them.
        InitWrapSound();
        gSetOption(kOptionTextSpeed, 3);
        // Cancel held counts as a press of the message window, so a button left held would turn
        // the first page.
        gSetButtonHeld(g_CancelButton, false);
        gSetButtonHeld(g_DecideButton, false);
        mouse.mInit(nullptr);
        mouse.mSetViewport(0, 0, 960, 544);
        mouse.mEnabled = 1;  // as over the game's window
        // The global pointer is aimed at a member of this fixture, so the previous pointer must be
        // back in place before the fixture is destroyed.
        previousMouse = g_PcMouse;
        g_PcMouse = &mouse;
        // A showing indicator changes what a press means: the skip key would act as the second
        // press, and the auto key would be ignored.
        g_SkipIndicatorOn = g_AutoIndicatorOn = 0;
        g_SkipIndicatorTimer = g_AutoIndicatorTimer = 0;
        script.AutoMode = 0;
    }
    void TearDown() override {
        gResetScripts();
        gSetButtonHeld(g_CancelButton, false);
        g_PcMouse = previousMouse;
        ScriptHarness::TearDown();
        TermWrapSound();
    }
    // Loads the scripts and talk.dat through the manager's own load path.
    void Load(const std::vector<TalkRecord>& talks, const Scripts& scripts = {}) {
        LoadDat(fixtures::WriteTalkDat(talks), scripts);
    }
    // Takes talk.dat as raw bytes so that a test can damage them first. The blocks are allocated
    // at the exact byte counts, so a cut file reaches the loader with its cut length. Both copies
    // must be done before mLoadData reads them. A failed ASSERT here leaves this helper only, and
    // the calling test runs on.
    void LoadDat(const Bytes& talk, const Scripts& scripts = {}) {
        const Bytes dat = fixtures::WriteScriptDat(scripts);
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), static_cast<int32_t>(talk.size())));
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        std::memcpy(script.mTalkData, talk.data(), talk.size());
        script.mLoadData();
    }
    // One game frame: the talk update, then the draw-callback pass.
    void Frame() {
        script.mUpdateTalk();
        script_test::StepFrame();
        // Clearing the events last lets the update at the top of the frame see them once. A test
        // that calls mUpdateTalk directly bypasses this and keeps the event standing in `mouse`.
        mouse.mEvents = 0;
    }
    // Frames until the window is fully open (or `limit` frames).
    void UntilOpen(int limit = 30) {
        // The limit keeps a window that never opens from hanging the run. Nothing is asserted
        // here, so such a failure shows up in the caller's next expectation.
        for (int i = 0; i < limit && script.WindowCounter != g_MessageWindowFrames; ++i) Frame();
    }
    // A press of the message window for one frame: the cancel button held.
    void Press() {
        // The button is let go after one Frame, so a single press cannot also answer the next
        // wait.
        gSetButtonHeld(g_CancelButton, true);
        Frame();
        gSetButtonHeld(g_CancelButton, false);
    }
    void MouseAt(int32_t x, int32_t y, uint32_t events) {
        stcPcMouseFrame f{};
        f.mUseMouse = true;
        f.mUsable = true;
        f.mCursorX = static_cast<float>(x);
        f.mCursorY = static_cast<float>(y);
        // The client area equals the 960x544 viewport given in SetUp, so cursor and screen
        // coordinates share one scale.
        f.mClient = {0, 0, 960, 544};
        mouse.mStep(f);
        // Assigned after mStep, so the events the test asks for replace whatever the step left
        // there.
        mouse.mEvents = events;
    }
    // Sets just the first key and the stream. Other keys, flag lists and counts keep the defaults
    // of TalkRecord unless the test fills them in.
    static TalkRecord Talk(int32_t key, const TalkStream& stream) {
        TalkRecord r;
        r.keyA = key;
        r.code = stream.Bytes();
        return r;
    }

    clsPcMouse mouse;
    clsPcMouse* previousMouse = nullptr;
};

// ---- talk.dat and the choice of records

TEST_F(TalkTest, RecordsAreChosenByKeysAndFlagsInFileOrder) {
    TalkRecord flagged = Talk(7, TalkStream().End());
    flagged.keyB = 3;
    // This record needs flag 100 set and flag 200 clear. It stands first in the file, so it wins
    // over `plain` whenever both match.
    flagged.required = {100};
    flagged.excluded = {200};
    TalkRecord plain = Talk(7, TalkStream().End());
    plain.keyB = 4;
    Load({flagged, plain});
    // A key of 0 in the request matches any record. With keys 0,0,0 and flag 100 set the first
    // record answers, index 0; with flag 100 clear the search goes on to index 1. The reverse does
    // not hold: asking for a third key of 5 finds nothing, although the records leave that key at
    // its default.
    struct {
        bool f100, f200;
        int32_t a, b, c;
        int32_t expected;
    } cases[] = {
        {true, false, 7, 3, 0, 0},   {false, false, 7, 3, 0, -1}, {true, true, 7, 3, 0, -1},
        {true, false, 0, 0, 0, 0},   {false, false, 0, 0, 0, 1},  {true, false, 7, 4, 0, 1},
        {true, false, 8, 0, 0, -1},  {true, false, 7, 0, 5, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f100 << c.f200 << " " << c.a << "," << c.b << "," << c.c);
        // Both flags are written for each row, on or off, because they keep their value from the
        // row before.
        gPutGameFlag(100, c.f100);
        gPutGameFlag(200, c.f200);
        EXPECT_EQ(script.mFindTalk(c.a, c.b, c.c), c.expected);
    }
}

TEST_F(TalkTest, FlagCountsAboveTenCountAsTen) {
    TalkRecord r = Talk(1, TalkStream().End());
    r.required = {301, 302, 303, 304, 305, 306, 307, 308, 309, 310};
    r.excluded = {400};  // what an eleventh required flag would read
    // If eleven were read, flag 400 would become a requirement; it is still clear at the first
    // search, so the record would be refused. Getting index 0 shows that the count was cut to ten.
    r.requiredCount = 11;
    r.excludedCount = 60000;
    Load({r});
    for (int32_t flag = 301; flag <= 310; ++flag) gSetGameFlag(flag);
    EXPECT_EQ(script.mFindTalk(1, 0, 0), 0);
    // The excluded list still works with its count of 60000: once flag 400 is set, the same search
    // fails.
    gSetGameFlag(400);
    EXPECT_EQ(script.mFindTalk(1, 0, 0), -1);
}

TEST_F(TalkTest, ADamagedTalkDatLoadsNoTalks) {
    const Bytes good = fixtures::WriteTalkDat({Talk(1, TalkStream().End())});
    // The damage follows the file layout: bytes 4-7 hold the record count and bytes 8-11 the first
    // record's stream offset, both little-endian. Setting byte 11 to 0x80 therefore sets the sign
    // bit of the offset, and a cut to 6 bytes ends in the middle of the count.
    struct {
        const char* name;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"count past the block", [](Bytes& b) { b[4] = 2; }},
        {"huge count", [](Bytes& b) { b[4] = b[5] = b[6] = b[7] = 0xFF; }},
        {"offset past the stream", [](Bytes& b) { b[8] = 1; }},
        {"negative offset", [](Bytes& b) { b[11] = 0x80; }},
        {"cut inside a record", [](Bytes& b) { b.resize(30); }},
        {"cut inside the head", [](Bytes& b) { b.resize(6); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a new copy, so the faults do not add up.
        Bytes bytes = good;
        c.damage(bytes);
        LoadDat(bytes);
        EXPECT_EQ(script.TalkCount, 0);
        EXPECT_EQ(script.mStartTalk(1, 0, 0, nullptr), -1);
        EXPECT_FALSE(script.mIsTalkActive());
    }
    // An intact file must load after the refused ones, which shows that a refusal leaves no state
    // that blocks the next load.
    LoadDat(good);
    EXPECT_EQ(script.TalkCount, 1);
}

TEST_F(TalkTest, FreeingTheDataEndsTheTalk) {
    Load({Talk(1, TalkStream().Line("abc").EndWait())});
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    script.mFreeData();
    EXPECT_FALSE(script.mIsTalkActive());
    EXPECT_EQ(script.TalkCount, 0);
    // The stream's memory has been released by now, so the update must notice that no talk is
    // running and not read on.
    Frame();
    EXPECT_EQ(script.mStartTalk(1, 0, 0, nullptr), -1);
}

// Every talk start refreshes the class unlocks, which begin by clearing the
// four extra-map flags.
TEST_F(TalkTest, StartingATalkRefreshesTheClassUnlocks) {
    Load({Talk(1, TalkStream().Line("abc").EndWait())});
    gSetGameFlag(8700);
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    EXPECT_EQ(gCheckGameFlag(8700), 0);
}

// ---- the stream

TEST_F(TalkTest, TextSpeedsTakeTheirCharactersPerFrame) {
    // At ten characters a frame, 25 characters take three steps: 10, 20, then the last five with
    // the line's end.
    const std::string line(25, 'a');
    Load({Talk(1, TalkStream().Line(line).EndWait().End())});
    // Option 3: ten, ten and five; the first frame opens the window.
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    // These ten come from mStartTalk itself, before any Frame. The text then stands still while
    // the window opens, which is why the next ten appear one frame after UntilOpen.
    EXPECT_EQ(script.LinePos, 10);
    UntilOpen();
    Frame();
    EXPECT_EQ(script.LinePos, 20);
    Frame();
    EXPECT_STREQ(script.Lines[0], line.c_str());
    // The end of the line moves the write position to the next line, so the finished text is
    // checked in Lines[0] and not through LinePos.
    EXPECT_EQ(script.LineIndex, 1);
    gResetScripts();

    // Option 0: one character every second frame.
    gSetOption(kOptionTextSpeed, 0);
    script.SlowToggle = 0;
    // Starting without another Load works because gResetScripts ends the talk but keeps the loaded
    // talk.dat.
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    UntilOpen();
    // Characters may already have been written during opening, so growth is measured from this
    // length.
    const int32_t start = static_cast<int32_t>(std::strlen(script.Lines[0]));
    std::vector<int32_t> lengths;
    for (int i = 0; i < 6; ++i) {
        Frame();
        lengths.push_back(static_cast<int32_t>(std::strlen(script.Lines[0])) - start);
    }
    // Which of two frames writes the character depends on how many frames the opening took. If the
    // first measured frame writes, the lengths run 1,1,2,2,3,3; if not, 0,1,1,2,2,3. Both are one
    // character per two frames.
    const std::vector<int32_t> expected = lengths[0] == 1 ? std::vector<int32_t>{1, 1, 2, 2, 3, 3}
                                                          : std::vector<int32_t>{0, 1, 1, 2, 2, 3};
    EXPECT_EQ(lengths, expected);
}

TEST_F(TalkTest, PagesAndTheEndWaitForAPressAndTheEndCloses) {
    Load({Talk(1, TalkStream().Line("one").Page().Line("two").EndWait().End())});
    gSetGameFlag(50);
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    UntilOpen();
    for (int i = 0; i < 4; ++i) Frame();
    // TalkState tells what the stream is waiting for: 0 nothing, the text runs; 1 a page turn; 2
    // the press at the end; 3 a choice; 4 a timed wait.
    EXPECT_EQ(script.TalkState, 1);
    EXPECT_STREQ(script.Lines[0], "one");
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(script.TalkState, 1) << "waits without a press";
    Press();
    EXPECT_EQ(script.TalkState, 0);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_STREQ(script.Lines[0], "two");
    EXPECT_EQ(script.TalkState, 2);
    Press();
    // The press at the end does not stop the talk at once. It reverses the window's direction, and
    // the talk stays active until WindowCounter is back at 0.
    EXPECT_EQ(script.WindowStep, -1);
    for (int i = 0; i < 20 && script.mIsTalkActive(); ++i) Frame();
    EXPECT_FALSE(script.mIsTalkActive());
    EXPECT_EQ(script.WindowCounter, 0);
    EXPECT_FALSE(gCheckGameFlag(50)) << "the talk's flags 0-99 are cleared at its end";
}

// One control code's effect after the step that reads it.
TEST_F(TalkTest, ControlCodes) {
    struct Case {
        const char* name;
        // The raw stream, with operands low byte first: 2C 01 is flag 300 and 39 30 is 12345. A
        // closing 03 serves as a probe: state 2 is reached only if the code before it consumed
        // exactly its own operands. In FA 02 03, an unskipped 02 would stop at a page wait with
        // state 1.
        std::vector<uint8_t> bytes;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"09 sets a flag", {0x09, 0x2C, 0x01, 0x00}, [] { EXPECT_TRUE(gCheckGameFlag(300)); }},
        {"0A clears a flag", {0x0A, 0x2D, 0x01, 0x00}, [] { EXPECT_FALSE(gCheckGameFlag(301)); }},
        {"07 window type", {0x07, 0x03, 0x02, 0x00},
         [] {
             EXPECT_EQ(script.WindowType, 3);
             EXPECT_EQ(script.WindowParts[kWindowFrame].Animation, 32);
         }},
        {"08 name tag", {0x08, 0x05, 0x00, 0x04, 0x00},
         [] {
             EXPECT_EQ(script.NameTagKey, 5);
             EXPECT_EQ(script.NameTagPlace, 4);
         }},
        {"08 key FFFF hides", {0x08, 0x05, 0x00, 0x04, 0x08, 0xFF, 0xFF, 0x04, 0x00},
         [] { EXPECT_EQ(script.NameTagKey, 0); }},
        {"1E skip key", {0x1E, 0x39, 0x30, 0x00}, [] { EXPECT_EQ(g_TalkSkipKey, 12345); }},
        {"02 page wait", {0x02}, [] { EXPECT_EQ(script.TalkState, 1); }},
        {"03 end wait", {0x03}, [] { EXPECT_EQ(script.TalkState, 2); }},
        {"65 timed wait", {0x65, 0x00, 0x00, 0x01},
         [] {
             EXPECT_EQ(script.TalkState, 4);
             // A wait operand of 0 does not mean no wait; it becomes 999. The third byte goes to
             // the mode.
             EXPECT_EQ(script.TimedWait, 999);
             EXPECT_EQ(script.TimedWaitMode, 1);
             EXPECT_EQ(script.BlinkCounter, 60);
         }},
        {"06 plays a voice and flips the channel", {0x06, 0x10, 0x00, 0x00}, [] { EXPECT_EQ(script.VoiceChannel, 1); }},
        {"05 with a class of no row hides the speaker", {0x05, 0x00, 0x00, 0x03},
         [] {
             EXPECT_EQ(script.SpeakerIcon, -1);
             EXPECT_EQ(script.WindowParts[kWindowSpeaker].Shown, 0);
         }},
        {"64 loads nothing without a picture 1001 or more", {0x64, 0xA0, 0x86, 0x01, 0x03},
         [] {
             // The three operand bytes A0 86 01 make 100000. The code is read in full and then
             // ignored, so the following 03 still takes effect.
             EXPECT_FALSE(script.mHasPendingPortrait());
             EXPECT_EQ(script.TalkState, 2);
         }},
        {"FA skips its operand", {0xFA, 0x02, 0x03}, [] { EXPECT_EQ(script.TalkState, 2); }},
        {"6E on slot 9 reaches nothing", {0x6E, 0xA0, 0xBB, 0x0D, 0x6F, 0x40, 0x0D, 0x03, 0x03},
         [] { EXPECT_EQ(script.TalkState, 2); }},
        {"0E portrait", {0x0E, 0x01, 0x00, 0x69, 0x00, 0x01, 0x00},
         [] {
             // The operands are two 16-bit values and a byte: picture 1, motion 105, flags 1.
             // Picture numbers start at 1 and slots at 0, and the mode is the last two digits of
             // the motion, so 105 gives mode 5.
             const stcPortraitPosition& p = script.Portraits[0];
             EXPECT_EQ(p.Slot, 0);
             EXPECT_EQ(p.Mode, 5);
             EXPECT_EQ(p.Side, -1);
             EXPECT_EQ(p.Flags, 1);
         }},
        {"C9 second part", {0xC9, 0x00, 0x00}, [] {
             EXPECT_EQ(script.WindowParts[kWindowSecond].Animation, 110);
             EXPECT_EQ(script.WindowParts[kWindowSecond].Frame, 11);
         }},
        {"FD ends", {0x09, 0x05, 0x00, 0xFD}, [] {
             EXPECT_FALSE(script.mIsTalkActive());
             // Flag 5 was set just before the end, and flags below 100 are cleared when the talk
             // ends.
             EXPECT_FALSE(gCheckGameFlag(5));
         }},
        {"operand cut by the stream's end", {0x09, 0x05}, [] { EXPECT_FALSE(script.mIsTalkActive()); }},
        {"stream's end", {0x09, 0x05, 0x00}, [] { EXPECT_FALSE(script.mIsTalkActive()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting values must differ from what the codes produce, or a code that does nothing
        // would pass: flag 301 is set for 0A to clear, and the voice channel is 0 so that a flip
        // gives 1.
        gClearGameFlags();
        gSetGameFlag(301);
        g_TalkSkipKey = 0;
        script.VoiceChannel = 0;
        TalkRecord r;
        r.keyA = 1;
        r.code = c.bytes;
        Load({r});
        // No Frame follows, so the checks see exactly the step made by the start. The start
        // returns 0 even for streams that end in that same step.
        ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
        c.check();
        gResetScripts();
    }
}

TEST_F(TalkTest, TextIsHeldToTheLinesAndTheirBytes) {
    // UTF-8 for a fullwidth number sign and a section sign. The talk replaces the first with the
    // first name and the second with the number, giving "Ann and 42".
    const std::string full = "\xEF\xBC\x83 and \xC2\xA7";
    struct {
        const char* name;
        TalkStream stream;
        // Just the listed lines are compared. In the cut-sequence case, E3 81 lacks its third
        // byte, so both bytes go while the y after them stays.
        std::vector<std::string> lines;
    } cases[] = {
        {"substitutions", TalkStream().Line(full).EndWait(), {"Ann and 42"}},
        {"a line stops at its 191st byte", TalkStream().Line(std::string(200, 'x')).EndWait(),
         {std::string(191, 'x')}},
        {"a fourth line is dropped",
         TalkStream().Line("a").Line("b").Line("c").Line("d").EndWait(), {"a", "b", "c"}},
        {"a cut UTF-8 sequence is dropped", TalkStream().Line("x\xE3\x81y").EndWait(), {"xy"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load({Talk(1, c.stream)});
        // Must come before mStartTalk, whose first step already writes text and replaces the
        // marks.
        script.mSetTalkTextsNumber("Ann", "Bob", 42);
        ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
        // The longest case, 200 characters at ten a frame, needs about twenty frames plus the
        // opening, well within 80.
        for (int i = 0; i < 80 && script.TalkState == 0; ++i) Frame();
        EXPECT_EQ(script.TalkState, 2);
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(script.Lines[i], c.lines[i]) << i;
        gResetScripts();
    }
}

// A start steps its stream at once, so a jump code starts a talk from inside a start. Without a
// depth limit, a talk naming its own key would recurse until the stack ran out.
TEST_F(TalkTest, ATalkThatJumpsToItselfWaitsAFrameInsteadOfRecursing) {
    // 0C to its own key: each start steps at once a few levels deep only.
    Load({Talk(1, TalkStream().Code(0x0C).U24(1))});
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_TRUE(script.mIsTalkActive());
    // The nesting count must be back at 0 once the starts have returned, or it would pile up over
    // the 100 frames.
    EXPECT_EQ(script.TalkStartDepth, 0);
}

TEST_F(TalkTest, AJumpToAMissingKeyGoesOn) {
    // No record has key 99, so the jump fails. The stream must then resume right behind the
    // three-byte operand, and flag 400 proves that it did.
    Load({Talk(1, TalkStream().Code(0x0C).U24(99).Code(0x09).U16(400).EndWait())});
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(script.mIsTalkActive());
    EXPECT_TRUE(gCheckGameFlag(400));
}

TEST_F(TalkTest, AScriptStartedByATalkRunsBeforeTheStreamGoesOn) {
    script_test::Scripts scripts = {
        {500, fixtures::ScriptAssembler().Op(0x0a00, {fixtures::Imm(5)}).End().Bytes()}};
    Load({Talk(1, TalkStream().Code(0x0B).U24(500).Code(0x09).U16(401).EndWait())}, scripts);
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    // Code 0B was read in the step made by mStartTalk, so the script runs before the first frame.
    EXPECT_TRUE(script.mIsScriptRunning(500));
    Frame();
    // The flag code directly follows the script code, so a clear flag means that the stream is
    // held while script 500 runs.
    EXPECT_FALSE(gCheckGameFlag(401));
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FALSE(script.mIsScriptRunning(500));
    EXPECT_TRUE(gCheckGameFlag(401));
}

// ---- choices

TalkStream ChoiceStream() {
    // Each choice carries the single byte FF as its own code, so a pick does nothing by itself and
    // the stream goes on with what the caller appends.
    return TalkStream().Line("pick").Choices({{"first", {0xFF}}, {"second", {0xFF}}, {"third", {0xFF}}});
}

TEST_F(TalkTest, ChoicesByMouseAndCancel) {
    struct {
        const char* name;
        bool forbidCancel;
        // Rows are 28 high and start at y 33; the extra 5 puts the cursor inside a row. Row 1 is
        // hit at 33 + 28 + 5 = 66 and row 2 at 94. The flag set is 21 plus the row, counted from
        // 0, so row 2 gives 23.
        int32_t mouseX, mouseY;
        uint32_t events;
        int32_t flag;  // the choice flag set, -1 none (still choosing)
    } cases[] = {
        {"click on row 1", false, 95, 33 + 28 + 5, kMouseLeftPress, 22},
        {"click on row 2", false, 95, 33 + 56 + 5, kMouseLeftPress, 23},
        {"cancel takes the last row", false, 500, 500, kMouseRightPress, 23},
        {"flag 2206 forbids the cancel", true, 500, 500, kMouseRightPress, -1},
        {"a click outside the rows", false, 900, 500, kMouseLeftPress, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load({Talk(1, ChoiceStream().Code(0x03))});
        // Written off as well as on, so the forbidding case does not depend on, or leak into, its
        // neighbours.
        gPutGameFlag(2206, c.forbidCancel);
        ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
        for (int i = 0; i < 40 && script.TalkState != 3; ++i) Frame();
        ASSERT_EQ(script.TalkState, 3);
        EXPECT_EQ(script.ChoiceCount, 3);
        EXPECT_STREQ(script.Choices[2], "third");
        MouseAt(c.mouseX, c.mouseY, c.events);
        // Flags 21-28 last only until the talk's end: look right after the
        // choice.
        script.mUpdateTalk();
        if (c.flag < 0) {
            EXPECT_EQ(script.TalkState, 3);
        } else {
            EXPECT_NE(script.TalkState, 3);
            // Checks the whole range, so a pick that sets the right flag together with a second
            // one fails too.
            for (int32_t f = 21; f <= 28; ++f) EXPECT_EQ(gCheckGameFlag(f) != 0, f == c.flag) << f;
        }
        gResetScripts();
    }
}

// The game's input over pad 0 of a hand-filled back end with the default
// bindings: each Poll holds the buttons given and lets the others go.
class TalkPad {
public:
    TalkPad() : savedSystem(g_WinTargetSystem), savedConfig(g_ConfigManager) {
        // A target system that already exists is used as it is. Otherwise one is built on the fake
        // back end with a made-up window handle, and the same handle is reported as the foreground
        // window.
        if (savedSystem == nullptr) {
            backend = std::make_unique<fixtures::FakeInputBackend>();
            system = std::make_unique<Zant::Core::System::CWinTargetSystem>(platform::window::GetModuleHandle());
            system->hWnd = reinterpret_cast<platform::input::WindowHandle>(uintptr_t{0x4000});
            g_WinTargetSystem = system.get();
            backend->setForeground(system->hWnd);
        }
        config.mSetDefaultKeys();
        g_ConfigManager = &config;
        gInitGameInput();
        gSetScriptedInputMode(0);
        gSetStickAsButtons(0);
        // Starts from a poll with nothing held, so a test's first button counts as newly pressed.
        Poll({});
    }
    ~TalkPad() {
        // The pad is emptied and the input set up anew before the old pointers return. `config`
        // and `system` are members and die after this body, so neither global may still point at
        // them.
        Zant::Input::g_InputPadSlots[0] = Zant::Input::CPad{};
        gInitGameInput();
        gSetStickAsButtons(1);
        g_ConfigManager = savedConfig;
        g_WinTargetSystem = savedSystem;
    }
    void Poll(std::initializer_list<int32_t> buttons) {
        Zant::Input::CPad& pad = Zant::Input::g_InputPadSlots[0];
        pad.held = 0;
        for (int32_t b : buttons) {
            // Translates the game button to a pad bit through the current bindings. A result
            // outside 0-15 has no place in the mask and is skipped.
            const int32_t bit = gPadAssignToBit(b);
            if (bit >= 0 && bit < 16) pad.held |= gPadBitToMask(bit);
        }
        gPollInput();
    }

private:
    Zant::Core::System::CWinTargetSystem* savedSystem;
    clsConfigManager* savedConfig;
    // Both stay null when a target system already existed. The saved pointers above are borrowed
    // and never deleted here.
    std::unique_ptr<fixtures::FakeInputBackend> backend;
    std::unique_ptr<Zant::Core::System::CWinTargetSystem> system;
    clsConfigManager config;
};

// Game button 1 moves the choice down and 3 up, each wrapping; the decide
// button takes the row.
TEST_F(TalkTest, ChoicesByKeys) {
    TalkPad pad;
    Load({Talk(1, ChoiceStream().Code(0x03))});
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    for (int i = 0; i < 40 && script.TalkState != 3; ++i) Frame();
    ASSERT_EQ(script.TalkState, 3);
    // From row 0, button 1 gives 1, 2 and then wraps to 0; button 3 wraps back to 2 and then gives
    // 1. That leaves row 1 for the decide button, hence flag 22 below.
    const struct {
        int32_t button;
        int16_t row;
    } presses[] = {{1, 1}, {1, 2}, {1, 0}, {3, 2}, {3, 1}};
    for (const auto& p : presses) {
        pad.Poll({p.button});
        Frame();
        EXPECT_EQ(script.ChoiceIndex, p.row) << "button " << p.button;
        // A release between presses is needed because the same button comes up again in the table
        // and must count as a new press.
        pad.Poll({});
        Frame();
    }
    EXPECT_EQ(script.TalkState, 3);
    pad.Poll({g_DecideButton});
    // Calls the update alone, since the choice flags would be cleared if the talk reached its end
    // within further frames.
    script.mUpdateTalk();
    EXPECT_NE(script.TalkState, 3);
    for (int32_t f = 21; f <= 28; ++f) EXPECT_EQ(gCheckGameFlag(f) != 0, f == 22) << f;
}

// Game button 6 flips the auto mode while flag 2209 allows it, and shows
// its indicator; a second press waits for the indicator to go.
TEST_F(TalkTest, TheAutoModeKey) {
    TalkPad pad;
    Load({Talk(1, TalkStream().Line("x").EndWait())});
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    pad.Poll({6});
    Frame();
    EXPECT_EQ(script.AutoMode, 0) << "without flag 2209";
    EXPECT_EQ(g_AutoIndicatorOn, 0);
    pad.Poll({});
    Frame();
    gSetGameFlag(2209);
    pad.Poll({6});
    Frame();
    EXPECT_EQ(script.AutoMode, 1);
    EXPECT_EQ(g_AutoIndicatorOn, 1);
    pad.Poll({});
    Frame();
    pad.Poll({6});
    Frame();
    EXPECT_EQ(script.AutoMode, 1) << "the indicator still shows";
    // Released before the wait, so the next poll of button 6 is a new press once the indicator has
    // gone.
    pad.Poll({});
    for (int i = 0; i < 80 && g_AutoIndicatorOn != 0; ++i) Frame();
    ASSERT_EQ(g_AutoIndicatorOn, 0);
    pad.Poll({6});
    Frame();
    EXPECT_EQ(script.AutoMode, 0);
    pad.Poll({});
}

TEST_F(TalkTest, AChoiceCountIsHeldToOneToEight) {
    // Written by hand to exceed the limit. The first 14 carries the count byte and later ones
    // merely separate the entries; an entry is 01, its text, a zero byte and FF.
    TalkStream stream;
    stream.Code(0x14).U8(20);
    for (int i = 0; i < 20; ++i) {
        if (i != 0) stream.Code(0x14);
        stream.Code(0x01).Raw({static_cast<uint8_t>('a' + i), 0, 0xFF});
    }
    stream.Code(0xFD);
    Load({Talk(1, stream)});
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    // There is no text before the list, so the choice is already open after the start, without a
    // frame. The count of 20 is cut to 8.
    EXPECT_EQ(script.TalkState, 3);
    EXPECT_EQ(script.ChoiceCount, 8);

    // A choice list cut by the stream's end ends the talk.
    Load({Talk(1, TalkStream().Code(0x14).U8(2).Code(0x01).Raw({'a', 0}))});
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    EXPECT_FALSE(script.mIsTalkActive());
}

// ---- waits, skips and auto mode

TEST_F(TalkTest, ATimedWaitEndsAfterItsFrames) {
    Load({Talk(1, TalkStream().Line("x").Code(0x65).U16(5).U8(1).Code(0x09).U16(402).EndWait())});
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    for (int i = 0; i < 30 && script.TalkState != 4; ++i) Frame();
    ASSERT_EQ(script.TalkState, 4);
    int frames = 0;
    // The cap of 20 makes a wait that never ends fail the count below instead of looping forever.
    while (script.TalkState == 4 && frames < 20) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 7);  // five counted, one at -1 and the frame that ends it
}

TEST_F(TalkTest, TheTalkSkipNeedsASecondPressWhileTheIndicatorShows) {
    TalkRecord first = Talk(1, TalkStream().Line("long").EndWait().End());
    // Both records share key 1 and this one comes first, so it is picked until flag 410 is set.
    // That makes a restart visible as a different text.
    first.excluded = {410};
    TalkRecord skipped = Talk(1, TalkStream().Line("short").EndWait().End());
    Load({first, skipped});
    // The talk skip is allowed while flag 2203 is set. A completed skip clears it, so it has to be
    // set again for the last part.
    gSetGameFlag(2203);
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    UntilOpen();
    mouse.mEvents = kMouseMiddlePress;
    script.mUpdateTalk();
    EXPECT_EQ(g_SkipIndicatorOn, 1);
    EXPECT_EQ(g_SkipIndicatorTimer, 0);
    // A press before timer 60 does nothing.
    for (int i = 0; i < 10; ++i) Frame();
    mouse.mEvents = kMouseMiddlePress;
    script.mUpdateTalk();
    EXPECT_EQ(g_SkipIndicatorOn, 1);
    EXPECT_TRUE(gCheckGameFlag(2203));
    // Within 60-240 it skips: the talk starts again and may pick another
    // record.
    for (int i = 0; i < 10; ++i) Frame();
    // Set just before the second press, so the restart passes over the first record and takes
    // "short".
    gSetGameFlag(410);
    mouse.mEvents = kMouseMiddlePress;
    script.mUpdateTalk();
    EXPECT_EQ(g_SkipIndicatorOn, 0);
    EXPECT_FALSE(gCheckGameFlag(2203));
    EXPECT_TRUE(script.mIsTalkActive());
    UntilOpen();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_STREQ(script.Lines[0], "short");

    // After the indicator is gone a press shows it again.
    gSetGameFlag(2203);
    mouse.mEvents = kMouseMiddlePress;
    script.mUpdateTalk();
    for (int i = 0; i < 80; ++i) Frame();
    EXPECT_EQ(g_SkipIndicatorOn, 0);
    mouse.mEvents = kMouseMiddlePress;
    script.mUpdateTalk();
    EXPECT_EQ(g_SkipIndicatorOn, 1);
    EXPECT_EQ(g_SkipIndicatorTimer, 0);
}

TEST_F(TalkTest, AnEventSkipStartsEachScriptsSkipScript) {
    // A wait of 1000 cannot run out within this test, so scripts found stopped at the end were
    // ended by the skip.
    const Bytes wait = fixtures::ScriptAssembler().Op(0x0a00, {fixtures::Imm(1000)}).End().Bytes();
    // The first two scripts are running events and the last two their skip scripts: 1300000 leads
    // to 1500000, and 14000123 to 14200002.
    Load({}, {{1300000, wait}, {14000123, wait}, {1500000, wait}, {14200002, wait}});
    ASSERT_GE(gStartScript(1300000, nullptr), 0);
    ASSERT_GE(gStartScript(14000123, nullptr), 0);
    // Flag 3599 makes the event skip available while no talk runs.
    gSetGameFlag(3599);
    gSetGameFlag(2211);
    gSetGameFlag(2212);
    Frame();
    EXPECT_EQ(gIsEventFastForwardable(), 1);
    mouse.mEvents = kMouseMiddlePress;
    script.mUpdateTalk();
    EXPECT_FALSE(gCheckGameFlag(2211));
    EXPECT_TRUE(script.mIsScriptRunning(1500000));
    EXPECT_TRUE(script.mIsScriptRunning(14200002));
    // The replaced scripts are checked a few frames later, while their skip scripts were already
    // running right after the press.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(script.mIsScriptRunning(1300000));
    EXPECT_FALSE(script.mIsScriptRunning(14000123));
}

TEST_F(TalkTest, TheEventSkipIsOfferedOnlyWithoutATalk) {
    Load({Talk(1, TalkStream().Line("x").EndWait())});
    gSetGameFlag(3599);
    Frame();
    EXPECT_EQ(gIsEventFastForwardable(), 1);
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    Frame();
    EXPECT_EQ(gIsEventFastForwardable(), 0);
}

TEST_F(TalkTest, AutoModeAdvancesAfterItsFrames) {
    Load({Talk(1, TalkStream().Line("x").Page().Line("y").EndWait())});
    gSetGameFlag(2209);
    gSetOption(18, 5);
    // Set directly instead of through the button. Flag 2209, set above, is the one that permits
    // auto mode.
    script.AutoMode = 1;
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    for (int i = 0; i < 30 && script.TalkState != 1; ++i) Frame();
    ASSERT_EQ(script.TalkState, 1);
    int frames = 0;
    while (script.TalkState == 1 && frames < 30) {
        Frame();
        ++frames;
    }
    // The exact number of frames is left open; what counts is that the page turned without a press
    // and not before a frame had passed.
    EXPECT_LT(frames, 30);
    EXPECT_GE(frames, 1);
    script.AutoMode = 0;
    for (int i = 0; i < 10 && script.TalkState != 2; ++i) Frame();
    ASSERT_EQ(script.TalkState, 2);
    // Thirty frames were more than enough for auto mode to turn the page, so staying in state 2
    // shows that the wait now needs a press.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(script.TalkState, 2) << "without auto mode the end waits for a press";
}

// What the talk layer draws, observed.
std::vector<std::string> g_TalkTexts;
void ObserveText(int32_t, int32_t, uint32_t, const int32_t*, const char* text, int32_t, float, float) {
    // A null text is recorded as an empty string, because building a std::string from a null
    // pointer is undefined.
    g_TalkTexts.push_back(text != nullptr ? text : "");
}

TEST_F(TalkTest, TheAutoIndicatorNamesTheMode) {
    const Bytes texts = fixtures::MakeGameStringFile({{80075, 0, "skip"}, {80076, 0, "auto on"}, {80077, 0, "auto off"}});
    gLoadGameText(texts.data(), texts.size());
    stcTalkServices services = gTalkServices();
    services.mDrawText = ObserveText;
    gSetTalkServices(&services);
    Load({Talk(1, TalkStream().Line("x").EndWait())});
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    for (uint8_t mode : {1, 0}) {
        script.AutoMode = mode;
        // Switched on by hand with its timer already running, so the next frame draws the
        // indicator without a key press.
        g_AutoIndicatorOn = 1;
        g_AutoIndicatorTimer = 100;
        g_TalkTexts.clear();
        Frame();
        const std::string expected = mode != 0 ? "auto on" : "auto off";
        // Searches the list, since the talk's own text may be drawn in the same frame.
        EXPECT_NE(std::find(g_TalkTexts.begin(), g_TalkTexts.end(), expected), g_TalkTexts.end()) << expected;
    }
    g_AutoIndicatorOn = 0;
    g_GameText.mRelease();
}

// The speaker's portrait is the class icon the game's portrait drawing
// fetches (observed at the texture source it asks).
std::vector<std::pair<int32_t, int32_t>> g_IconAsks;
clsTovTexture* ObserveIconTexture(int32_t icon, int32_t variant) {
    g_IconAsks.emplace_back(icon, variant);
    // Returning no texture is enough here, because the test looks at what was asked for and not at
    // what was drawn.
    return nullptr;
}

TEST_F(TalkTest, TheSpeakerPortraitIsDrawnWithTheWindowTypes1To4) {
    const stcUiSources saved = gGetUiSources();
    stcUiSources sources = saved;
    sources.mGetWfTexture = ObserveIconTexture;
    sources.mIsUniqueClassId = nullptr;
    gSetUiSources(sources);
    // 1 and 4 are the ends of the range with a portrait; 0 and 5 lie just outside it.
    for (uint8_t type : {1, 4, 0, 5}) {
        SCOPED_TRACE(static_cast<int>(type));
        Load({Talk(1, TalkStream().Code(0x07).U8(type).U8(0).Line("x").EndWait())});
        ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
        UntilOpen();
        // The stream has no speaker code, so the icon is put in by hand once the window is open.
        // The list is then cleared, which leaves the requests of a single frame.
        script.SpeakerIcon = 420;
        script.SpeakerParam = 3;
        g_IconAsks.clear();
        Frame();
        using Asks = std::vector<std::pair<int32_t, int32_t>>;
        const Asks expected = type >= 1 && type <= 4 ? Asks{{420, 3}} : Asks{};
        EXPECT_EQ(g_IconAsks, expected);
        gResetScripts();
    }
    gSetUiSources(saved);
}

// ---- portraits

TEST_F(TalkTest, PortraitCommands) {
    struct {
        const char* name;
        // The motion packs two values: the last two digits are the mode and the rest is its speed
        // or length. 1004 is mode 4 with a phase step of 10, and 3014 is mode 14 over 30 frames.
        // Picture 2 lands in slot 1, and picture 0 asks the position to leave.
        int16_t picture, motion;
        std::function<void(const stcPortraitPosition&)> check;
    } cases[] = {
        {"a picture above 8 changes nothing", 9, 105, [](const stcPortraitPosition& p) { EXPECT_EQ(p.Slot, -1); }},
        {"mode 4 enters from the right side", 2, 1004,
         [](const stcPortraitPosition& p) {
             EXPECT_EQ(p.Slot, 1);
             EXPECT_EQ(p.Mode, 4);
             EXPECT_EQ(p.Side, 1);
             EXPECT_EQ(p.PhaseStep, 10);
             // The phase runs down to 0, where the portrait stands at its anchor: 360 at 10 a
             // frame takes 36 frames.
             EXPECT_EQ(p.Phase, 360);
         }},
        {"mode 14 dims over its frames", 1, 3014,
         [](const stcPortraitPosition& p) {
             EXPECT_FLOAT_EQ(p.Brightness.Target, 0.5f);
             EXPECT_EQ(p.Brightness.Frames, 30);
             // Dimming changes the brightness alone, so the movement mode keeps its reset value.
             EXPECT_EQ(p.Mode, 0);
         }},
        {"picture 0 leaves", 0, 105, [](const stcPortraitPosition& p) { EXPECT_EQ(p.Leaving, 1); }},
        {"motion 0 stops", 1, 0,
         [](const stcPortraitPosition& p) {
             EXPECT_EQ(p.Phase, 0);
             EXPECT_EQ(p.Slot, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A reset position has slot -1, so the refused picture 9 must leave exactly that value.
        script.mResetPortraits();
        script.mPortraitCommand(0, c.picture, c.motion, 0);
        c.check(script.Portraits[0]);
    }
    // The vertical modes (7-10) rise to the eased y only with flag bit 2;
    // the others always follow it.
    static std::vector<float> placedY;
    const stcTalkServices saved = gTalkServices();
    stcTalkServices services = saved;
    services.mPortraitPlace = [](int32_t, float, float y, float, float, const int32_t*, int32_t) {
        placedY.push_back(y);
    };
    gSetTalkServices(&services);
    Load({Talk(1, TalkStream().Line("x").EndWait())});
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    // The anchor y is 388 and the eased y is set to 50, so 438 means the offset was applied. Mode
    // 7 stays at 388 with flags 0 and reaches 438 with flags 4, which is bit 2; mode 5 gets 438
    // without the flag.
    const struct {
        int16_t motion;
        uint8_t flags;
        float y;
    } vertical[] = {{507, 0, 388.0f}, {507, 4, 438.0f}, {510, 0, 388.0f}, {505, 0, 438.0f}};
    for (const auto& c : vertical) {
        SCOPED_TRACE(testing::Message() << c.motion << " flags " << int(c.flags));
        script.mResetPortraits();
        // No picture was really loaded, so the slot is marked as loaded by hand to get the
        // portrait placed, and unmarked after the check.
        script.PortraitLoaded[0] = 1;
        script.mPortraitCommand(0, 1, c.motion, c.flags);
        // An easing of zero frames puts y at 50 at once, so the result does not depend on elapsed
        // frames.
        script.Portraits[0].PosY.mStart(50.0f, 0);
        script.Portraits[0].Phase = 0;  // at its anchor
        placedY.clear();
        script.mUpdateTalk();
        ASSERT_FALSE(placedY.empty());
        EXPECT_FLOAT_EQ(placedY.front(), c.y);
        script.PortraitLoaded[0] = 0;
    }
    gResetScripts();
    gSetTalkServices(&saved);

    // A leaving position is reset when its phase runs out.
    script.mResetPortraits();
    // Both portrait codes run in the step made by the start: the first places picture 1, and the
    // second, with picture 0, sends it away.
    Load({Talk(1, TalkStream().Code(0x0E).U16(1).U16(3605).U8(0).Code(0x0E).U16(0).U16(3605).U8(0).EndWait())});
    ASSERT_EQ(script.mStartTalk(1, 0, 0, nullptr), 0);
    EXPECT_EQ(script.Portraits[0].Leaving, 1);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(script.Portraits[0].Slot, -1);
}

}  // namespace
