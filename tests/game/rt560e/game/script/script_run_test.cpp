// The interpreter frame by frame: the decoder, waits, loops, starts and
// stops of scripts, with the game's own wiring (draw callbacks, pause,
// game reset) and a table of recording fakes in place of the command
// groups not built here.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/script/script_services.h"
#include "game/rt560e/system/pause.h"
#include "script_harness.h"

namespace script_test {
namespace {

using namespace Script;
using fixtures::Imm;
using fixtures::ScriptAssembler;
using fixtures::Var;

// One line of the log that kNote writes: its operand, the script that ran it, and the loop counter
// at that moment. The order of the log is the order of execution.
struct Record {
    int32_t value;
    uint32_t number;
    int32_t loopCounter;
};
std::vector<Record> g_Log;
int32_t g_RewindsLeft = 0;
std::vector<int32_t> g_RewoundSeen;

// A handler's answer steers the decoder: 0 ends the work's step for this frame, 1 goes on with the
// next command. The result of the start is ignored, so a caller whose call is refused simply
// carries on.
int32_t Call(clsScriptDecoder*, stcScriptCallContext* c, Math::clsInt24<unsigned int> number) {
    gStartChildScript(number.mValue(), c->mWork->Action, c->mWork);
    return 1;
}
int32_t End(clsScriptDecoder*, stcScriptCallContext* c) {
    // A work must outlive its children. While one is left, the cursor goes back over this command,
    // so the same End is decoded again in the next frame; only without children is the script
    // reported as ended.
    if (c->mWork->mHasChildren()) {
        c->mWork->mRewind(c->mLength);
        return 0;
    }
    *c->mEnded = 1;
    return 0;
}
int32_t WaitChildren(clsScriptDecoder*, stcScriptCallContext* c) {
    if (!c->mWork->mHasChildren()) return 1;
    c->mWork->mRewind(c->mLength);
    return 0;
}
int32_t Yield(clsScriptDecoder*, stcScriptCallContext*) { return 0; }
int32_t Loop(clsScriptDecoder*, stcScriptCallContext* c, short first, short last) {
    c->mWork->mPushLoop(first, last);
    return 1;
}
int32_t LoopEnd(clsScriptDecoder*, stcScriptCallContext* c) {
    c->mWork->mEndLoop();
    return 1;
}
// The frame in which the script resumes is not counted, hence n - 1: a wait of 1 stores 0 and
// resumes on the next frame, a wait of 3 stores 2 and resumes on the third. Zero and negative
// waits do not stop the step at all.
int32_t WaitFrames(clsScriptDecoder*, stcScriptCallContext* c, short n) {
    if (n <= 0) return 1;
    c->mWork->WaitCount = n - 1;
    return 0;
}
int32_t WaitFlag(clsScriptDecoder*, stcScriptCallContext* c, short flag) {
    if (gCheckGameFlag(flag) != 0) return 1;
    // Stepping back by the command's own length makes the flag be tested again each frame until it
    // is set.
    c->mWork->mRewind(c->mLength);
    return 0;
}
int32_t RewindTimes(clsScriptDecoder*, stcScriptCallContext* c, short) {
    // Logged before anything else, so the list holds one entry for each run of the command,
    // including the last one that goes on.
    g_RewoundSeen.push_back(c->mWork->Rewound);
    // The decrement follows the test: starting from 2, the command rewinds at 2 and at 1 and goes
    // on at 0, which makes three runs.
    if (g_RewindsLeft-- <= 0) return 1;
    c->mWork->mRewind(c->mLength);
    return 0;
}
int32_t WaitButton(clsScriptDecoder*, stcScriptCallContext* c, unsigned short n) {
    c->mWork->WaitMode = 2;
    // An operand of 0 becomes the count 9999, the wait that lasts as long as a voice plays; other
    // operands count frames as kWaitFrames does.
    c->mWork->WaitCount = n == 0 ? 9999 : n - 1;
    return 0;
}
int32_t Note(clsScriptDecoder*, stcScriptCallContext* c, unsigned short value) {
    // Variables are read as floats, even the loop counter, so the value is converted back to an
    // integer for the log.
    float counter = 0;
    c->mWork->mGetVariable(kScriptVarLoopCounter, &counter);
    g_Log.push_back({value, c->mWork->Number, static_cast<int32_t>(counter)});
    return 1;
}
int32_t FullReset(clsScriptDecoder*, stcScriptCallContext* c) {
    // The handler only raises the request and ends its script. The game reset itself runs later,
    // outside the handler, once the work has been dealt with.
    script.AllReset = 1;
    *c->mEnded = 1;
    return 0;
}
// Hands its operand back as the answer, so a script can choose what the decoder is told.
int32_t Answer(clsScriptDecoder*, stcScriptCallContext*, signed char value) { return value; }

// Each value is the two opcode bytes put together, the first in the high byte: 0x0a12 is the form
// built with 0x0a and 0x12. A value here must match its form below, or the assembled script names
// a different command.
enum : int32_t {
    kCall = 0x0100,
    kEnd = 0x0108,
    kWaitChildren = 0x0120,
    kYield = 0x0148,
    kLoop = 0x0150,
    kLoopEnd = 0x0158,
    kWaitFrames = 0x0a00,
    kWaitFlag = 0x0a10,
    kRewindTimes = 0x0a12,
    kWaitButton = 0x0a30,
    kNote = 0x1e28,
    kFullReset = 0x78a8,
    kAnswer = 0x8c10,
};

// The type arguments are the operands the form reads from the script and passes to the handler, so
// they must agree with the handler's parameters after the context.
template <class... T>
using Form = clsTypedCommandForm<clsScriptDecoder, T...>;
Form<Code::t24> g_Call(1, 0x00, Call);
Form<> g_End(1, 0x08, End);
Form<> g_WaitChildren(1, 0x20, WaitChildren);
Form<> g_Yield(1, 0x48, Yield);
Form<short, short> g_Loop(1, 0x50, Loop);
Form<> g_LoopEnd(1, 0x58, LoopEnd);
Form<short> g_WaitFrames(0x0a, 0x00, WaitFrames);
Form<short> g_WaitFlag(0x0a, 0x10, WaitFlag);
Form<short> g_RewindTimes(0x0a, 0x12, RewindTimes);
Form<unsigned short> g_WaitButton(0x0a, 0x30, WaitButton);
Form<unsigned short> g_Note(0x1e, 0x28, Note);
Form<> g_FullReset(0x78, 0xa8, FullReset);
Form<signed char> g_Answer(0x8c, 0x10, Answer);
// The decoder keeps a pointer to this table and the table points at the forms, so all of them have
// static storage. A form missing here would make its opcode unknown and end the script.
clsScriptCommandForm* const kFakeTable[] = {&g_Call,       &g_End,        &g_WaitChildren, &g_Yield,   &g_Loop,
                                            &g_LoopEnd,    &g_WaitFrames, &g_WaitFlag,     &g_RewindTimes,
                                            &g_WaitButton, &g_Note,       &g_FullReset,    &g_Answer};

// Recording fakes for the press and the message voices.
bool g_Pressed = false;
bool g_VoicePlaying = false;
std::vector<int32_t> g_StoppedVoices;
int32_t g_GameResets = 0;

class ScriptRun : public ScriptHarness {
protected:
    void SetUp() override {
        ScriptHarness::SetUp();
        // Comes after the base SetUp, and needs no undoing here: the base TearDown calls mInit on
        // the decoder, which puts the game's table back.
        script.mDecoder.mTable = kFakeTable;
        script.mDecoder.mTableCount = static_cast<int32_t>(std::size(kFakeTable));
        script.mDecoder.mCodes = nullptr;
        // The handlers write to globals, which outlive a test, so what an earlier test logged must
        // be dropped first.
        g_Log.clear();
        g_RewoundSeen.clear();
        g_StoppedVoices.clear();
        g_Pressed = false;
        g_VoicePlaying = false;
        g_GameResets = 0;
    }

    // The game's services with the press and the voices observed.
    void ObserveInput() {
        // Works on a copy of the current table, so every service not replaced below stays the
        // game's own.
        stcScriptServices services = gScriptServices();
        // The lambda reads the global at each call, so a test can change g_Pressed after the
        // services are installed. The voice query works the same way.
        services.mIsPress = [] { return g_Pressed; };
        services.mIsMsgVoicePlaying = [](int32_t) { return g_VoicePlaying; };
        services.mStopMsgVoice = [](int32_t channel) { g_StoppedVoices.push_back(channel); };
        gSetScriptServices(&services);
    }
    // The game's services with the game reset counted (it still runs).
    void CountGameResets() {
        // Static because the lambda below captures nothing, yet must reach the game's own reset to
        // pass the call on.
        static void (*real)() = nullptr;
        stcScriptServices services = gScriptServices();
        real = services.mGameReset;
        services.mGameReset = [] {
            ++g_GameResets;
            real();
        };
        gSetScriptServices(&services);
    }

    std::vector<int32_t> Values() const {
        std::vector<int32_t> values;
        for (const Record& r : g_Log) values.push_back(r.value);
        return values;
    }
    // Slots hold root scripts only. A child counts in WorkCount but takes no slot, so a root with
    // one child gives 1 here and 2 there.
    int32_t BusySlots() const {
        int32_t busy = 0;
        for (clsScriptWork* work : script.Slots) busy += work != nullptr;
        return busy;
    }
};

// ---- the decoder

TEST_F(ScriptRun, AZeroByteEndsTheScriptAndStaysPut) {
    Bytes code = {0};
    clsScriptWork work{};
    work.mInit(nullptr, nullptr);
    work.Cursor = code.data();
    work.CodeEnd = code.data() + 1;
    // The second pass shows that the end can be decoded again with the same result, since the
    // cursor has not moved.
    for (int i = 0; i < 2; ++i) {
        int32_t ended = 0;
        EXPECT_EQ(script.mDecoder.mDecode(&ended, &work), 0);
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(work.Cursor, code.data());
    }
}

TEST_F(ScriptRun, AnOpcodeThatIsNoCommandEndsTheScriptTwoBytesOn) {
    script.mDecoder.mInit();  // the game's table
    for (const Bytes& code : {Bytes{1, 1, 0}, Bytes{1, 2, 0}, Bytes{0x3c, 1, 0}, Bytes{0x8c, 4, 0}}) {
        clsScriptWork work{};
        work.mInit(nullptr, nullptr);
        work.Cursor = const_cast<uint8_t*>(code.data());
        work.CodeEnd = code.data() + code.size();
        int32_t ended = 0;
        EXPECT_EQ(script.mDecoder.mDecode(&ended, &work), 0);
        EXPECT_EQ(ended, 1);
        // Both opcode bytes are consumed and nothing else, whichever byte made the pair unknown.
        EXPECT_EQ(work.Cursor, code.data() + 2);
    }
}

// A command crossing the script's end (the next script's start, or the end
// of the archive) ends the script like an unknown opcode, and nothing is
// read past it.
TEST_F(ScriptRun, ACommandCrossingTheScriptsEndEndsTheScript) {
    // No End is appended: the script can only stop because its bytes run out.
    const Bytes cut = ScriptAssembler().Op(kNote, {Imm(1)}).Op(kNote, {Imm(2)}).Bytes();
    for (size_t keep : {cut.size() - 1, cut.size() - 3, size_t{5}}) {
        SCOPED_TRACE(keep);
        g_Log.clear();
        Bytes first(cut.begin(), cut.begin() + static_cast<std::ptrdiff_t>(keep));
        // The next script begins with a note of 99 that must never be read as
        // the operand of the first.
        LoadScripts({{1, first}, {2, ScriptAssembler().Op(kNote, {Imm(99)}).End().Bytes()}});
        // The start still answers 0, the script's index. A script that ends early, even on a bad
        // command, was started all the same.
        EXPECT_EQ(gStartScript(1, nullptr), 0);
        EXPECT_EQ(Values(), (std::vector<int32_t>{1})) << "the first note runs, the cut one ends the script";
        EXPECT_EQ(BusySlots(), 0);
    }
    // At the end of the archive, an opcode's single byte.
    LoadScripts({{1, {0x1e}}});
    EXPECT_EQ(gStartScript(1, nullptr), 0);
    EXPECT_EQ(BusySlots(), 0);
}

TEST_F(ScriptRun, AHandlerAnsweringTwoKeepsDecoding) {
    LoadScripts({{1, ScriptAssembler().Op(kAnswer, {Imm(2)}).Op(kNote, {Imm(7)}).Op(kYield).Op(kNote, {Imm(8)}).End().Bytes()}});
    gStartScript(1, nullptr);
    // A start runs the first step at once, before any frame: the answer 2 lets it reach the note
    // of 7, and the yield then stops it until StepFrame.
    EXPECT_EQ(Values(), (std::vector<int32_t>{7}));
    StepFrame();
    EXPECT_EQ(Values(), (std::vector<int32_t>{7, 8}));
}

TEST_F(ScriptRun, ARewoundCommandRunsAgainNextFrameWithItsFlagCleared) {
    // Two rewinds make three runs: one in the start and one in each frame. The third goes on
    // within the same step and logs 5.
    g_RewindsLeft = 2;
    LoadScripts({{1, ScriptAssembler().Op(kRewindTimes, {Imm(0)}).Op(kNote, {Imm(5)}).End().Bytes()}});
    gStartScript(1, nullptr);
    EXPECT_TRUE(g_Log.empty());
    StepFrame();
    EXPECT_TRUE(g_Log.empty());
    StepFrame();
    EXPECT_EQ(Values(), (std::vector<int32_t>{5}));
    EXPECT_EQ(g_RewoundSeen, (std::vector<int32_t>{0, 0, 0})) << "the form clears the flag before the handler";
}

TEST_F(ScriptRun, TheDecoderSettingsCommandsSetMirrorsAndScales) {
    // Back to the game's table, because the opcodes used here are not among the fakes.
    script.mDecoder.mInit();
    LoadScripts({{1, ScriptAssembler()
                         .Op(0x72f0, {Imm(1)})
                         .Op(0x72d0, {Imm(500), Imm(2000)})
                         .Op(0x72d2, {Imm(1), Imm(2)})
                         .Op(0x32f8, {Imm(0)})
                         .End()
                         .Bytes()}});
    gStartScript(1, nullptr);
    for (int32_t i = 0; i < kMirrorSwitchCount; ++i) EXPECT_EQ(script.mDecoder.mMirror[i], i == 1 ? 0 : 1) << i;
    // The operands are thousandths: 500 gives 0.5 and 2000 gives 2.0.
    EXPECT_FLOAT_EQ(script.mDecoder.mScaleX, 0.5f);
    EXPECT_FLOAT_EQ(script.mDecoder.mScaleY, 2.0f);
    EXPECT_EQ(script.mDecoder.mScaleCharacters, 0);
    EXPECT_EQ(script.mDecoder.mScaleObjects, 1);
}

// ---- waits

TEST_F(ScriptRun, FrameWaitsResumeAfterTheirFrames) {
    LoadScripts({{1, ScriptAssembler()
                         .Op(kWaitFrames, {Imm(1)})
                         .Op(kNote, {Imm(1)})
                         .Op(kWaitFrames, {Imm(3)})
                         .Op(kNote, {Imm(3)})
                         .Op(kWaitFrames, {Imm(0)})
                         .Op(kWaitFrames, {Imm(-5)})
                         .Op(kNote, {Imm(4)})
                         .End()
                         .Bytes()}});
    // The start stops at the wait of 1. Frame 1 logs 1 and begins the wait of 3, frames 2 and 3
    // pass, and frame 4 logs 3 and runs straight through the last two waits to the 4.
    gStartScript(1, nullptr);
    EXPECT_TRUE(g_Log.empty());
    StepFrame();
    EXPECT_EQ(Values(), (std::vector<int32_t>{1})) << "a wait of 1 resumes on the next frame";
    StepFrame();
    StepFrame();
    EXPECT_EQ(Values(), (std::vector<int32_t>{1}));
    StepFrame();
    EXPECT_EQ(Values(), (std::vector<int32_t>{1, 3, 4})) << "waits of 0 and -5 go on at once";
}

TEST_F(ScriptRun, APressEndsAButtonWaitAtOnceAndStopsBothVoices) {
    ObserveInput();
    LoadScripts({{1, ScriptAssembler().Op(kWaitButton, {Imm(10)}).Op(kNote, {Imm(1)}).End().Bytes()}});
    gStartScript(1, nullptr);
    StepFrame();
    EXPECT_TRUE(g_Log.empty());
    // Only one of the ten frames has passed, so the count cannot be what ends the wait.
    g_Pressed = true;
    StepFrame();
    EXPECT_EQ(Values(), (std::vector<int32_t>{1}));
    EXPECT_EQ(g_StoppedVoices, (std::vector<int32_t>{0, 1}));
}

TEST_F(ScriptRun, AVoiceWaitEndsWhenNoVoicePlays) {
    ObserveInput();
    LoadScripts({{1, ScriptAssembler().Op(kWaitButton, {Imm(0)}).Op(kNote, {Imm(1)}).End().Bytes()}});
    // With the operand 0 the wait depends on the voice: none plays, so it is over when first
    // looked at. No press is involved in this test.
    g_VoicePlaying = false;
    gStartScript(1, nullptr);
    StepFrame();
    EXPECT_EQ(Values(), (std::vector<int32_t>{1})) << "no voice: the wait ends at the next step";

    // The first run has ended, so the same script can be started again, this time with a voice
    // playing.
    g_Log.clear();
    g_VoicePlaying = true;
    gStartScript(1, nullptr);
    for (int i = 0; i < 5; ++i) StepFrame();
    EXPECT_TRUE(g_Log.empty()) << "waits while a voice plays";
    g_VoicePlaying = false;
    StepFrame();
    EXPECT_EQ(Values(), (std::vector<int32_t>{1}));
}

TEST_F(ScriptRun, APressWaitEndsOnAPress) {
    ObserveInput();
    clsScriptWork work{};
    work.mInit(nullptr, nullptr);
    // This wait is set on the work directly, without a script or a frame count, and is polled by
    // hand.
    work.mSetButtonWait();
    EXPECT_TRUE(work.mIsWaiting());
    // Asked twice to show that polling does not use the wait up.
    EXPECT_TRUE(work.mIsWaiting());
    g_Pressed = true;
    EXPECT_FALSE(work.mIsWaiting());
    EXPECT_EQ(work.WaitMode, 0);
    // Unlike the wait of kWaitButton, which stops channels 0 and 1, this one stops channel 1 only.
    EXPECT_EQ(g_StoppedVoices, (std::vector<int32_t>{1}));
}

TEST_F(ScriptRun, NoScriptDecodesWhilePaused) {
    LoadScripts({{1, ScriptAssembler().Op(kYield).Op(kNote, {Imm(1)}).End().Bytes()}});
    gStartScript(1, nullptr);
    gSetGamePaused(1);
    // The yield is already over, so this frame would log 1 if it were not paused. The work is kept
    // and goes on from the same place afterwards.
    StepFrame();
    EXPECT_TRUE(g_Log.empty());
    gSetGamePaused(0);
    StepFrame();
    EXPECT_EQ(Values(), (std::vector<int32_t>{1}));
}

// ---- loops

TEST_F(ScriptRun, LoopsRunTheirBodyFromFirstToLast) {
    struct Case {
        int16_t first, last;
        std::vector<int32_t> counters;
    };
    // A negative first value starts at 0, so -1 to 3 runs four times. The last value is tested
    // after the body, so 5 to 2 still runs once, with the counter at 5.
    for (const Case& c : {Case{-1, 3, {0, 1, 2, 3}}, Case{5, 2, {5}}, Case{0, 0, {0}}}) {
        SCOPED_TRACE(c.first);
        g_Log.clear();
        LoadScripts({{1, ScriptAssembler()
                             .Op(kLoop, {Imm(c.first), Imm(c.last)})
                             .Op(kNote, {Imm(1)})
                             .Op(kLoopEnd)
                             .Op(kNote, {Var(kScriptVarLoopCounter)})
                             .End()
                             .Bytes()}});
        gStartScript(1, nullptr);
        std::vector<int32_t> counters;
        // Leaves out the last entry, which is the note after the loop. Writing i + 1 < size()
        // rather than i < size() - 1 keeps an empty log from wrapping around.
        for (size_t i = 0; i + 1 < g_Log.size(); ++i) counters.push_back(g_Log[i].loopCounter);
        EXPECT_EQ(counters, c.counters);
        EXPECT_EQ(g_Log.back().value, 0) << "after the loop, 10100 reads 0";
    }
}

TEST_F(ScriptRun, ALoopEndWithoutALoopDoesNothing) {
    LoadScripts({{1, ScriptAssembler().Op(kNote, {Imm(1)}).Op(kLoopEnd).Op(kLoopEnd).Op(kNote, {Imm(2)}).End().Bytes()}});
    gStartScript(1, nullptr);
    EXPECT_EQ(Values(), (std::vector<int32_t>{1, 2}));
    clsScriptWork work{};
    work.mInit(nullptr, nullptr);
    // With no loop open, the end reports the loop as finished and the depth stays at 0 instead of
    // going below it.
    EXPECT_TRUE(work.mEndLoop());
    EXPECT_EQ(work.LoopDepth, 0);
}

TEST_F(ScriptRun, ANinthLoopReplacesTheInnermost) {
    clsScriptWork work{};
    work.mInit(nullptr, nullptr);
    for (int i = 0; i < 9; ++i) work.mPushLoop(i, 20);
    EXPECT_EQ(work.LoopDepth, 8);
    // The pushes carry 0 to 8. Eight fit, so the ninth writes 8 over the 7 in the last place,
    // while the place before it keeps its 6.
    EXPECT_EQ(work.LoopCounters[7], 8);
    EXPECT_EQ(work.LoopCounters[6], 6);
}

// ---- starting and stopping

TEST_F(ScriptRun, StartsFindTheFirstNumberAndRefuseUnknownOnes) {
    LoadScripts({{5, ScriptAssembler().Op(kNote, {Imm(1)}).End().Bytes()},
                 {7, ScriptAssembler().Op(kNote, {Imm(2)}).End().Bytes()},
                 {5, ScriptAssembler().Op(kNote, {Imm(3)}).End().Bytes()}});
    // Two scripts have the number 5; the first in the archive is the one that runs, so 1 is logged
    // and 3 never is. The answer is the script's index in the archive, and -1 for an unknown
    // number.
    EXPECT_EQ(gStartScript(5, nullptr), 0);
    EXPECT_EQ(gStartScript(7, nullptr), 1);
    EXPECT_EQ(gStartScript(6, nullptr), -1);
    EXPECT_EQ(Values(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(gFindScriptIndex(5), 0);
    EXPECT_EQ(gFindScriptIndex(6), -1);
}

TEST_F(ScriptRun, AScriptEndingInItsFirstStepLeavesNothingBehind) {
    LoadScripts({{1, ScriptAssembler().Op(kNote, {Imm(1)}).End().Bytes()}});
    const int32_t callbacks = gGetDrawCallbackCount();
    // A deliberately wrong, non-null value, so the null checked below must have been written by
    // the call. It is never dereferenced.
    clsScriptWork* out = reinterpret_cast<clsScriptWork*>(1);
    EXPECT_EQ(gStartScriptWork(1, nullptr, nullptr, nullptr, 0, nullptr, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(BusySlots(), 0);
    EXPECT_EQ(script.WorkCount, 0);
    EXPECT_EQ(script.RunningCount, 0);
    EXPECT_EQ(gGetDrawCallbackCount(), callbacks);
}

TEST_F(ScriptRun, OneShotScriptsRunOnceAtATimeAndDoNotCountAsRunning) {
    LoadScripts({{1000005, ScriptAssembler().Op(kYield).End().Bytes()}});
    EXPECT_EQ(gStartScript(1000005, nullptr), 0);
    // Refused because the first run is still waiting at its yield. The lookup on the next line
    // answers -1 for the same reason, although the archive does hold the script.
    EXPECT_EQ(gStartScript(1000005, nullptr), -1);
    EXPECT_EQ(gFindScriptIndex(1000005), -1);
    EXPECT_FALSE(script.mIsAnyScriptRunning());
    EXPECT_TRUE(script.mIsScriptRunning(1000005));
    StepFrame();
    EXPECT_EQ(BusySlots(), 0);
    EXPECT_EQ(gStartScript(1000005, nullptr), 0) << "starts again once ended";
}

// The running query sees every slot, not only as many as the running count
// (which leaves out one-shot scripts and counts children): here 96 one-shot
// roots and 160 others fill all 256 slots, and the last one is found.
TEST_F(ScriptRun, TheRunningQueryScansEverySlot) {
    Scripts scripts;
    for (uint32_t i = 0; i < 96; ++i) scripts.push_back({1000001 + i, ScriptAssembler().Op(kYield).End().Bytes()});
    for (uint32_t i = 0; i < 160; ++i) scripts.push_back({2000 + i, ScriptAssembler().Op(kYield).End().Bytes()});
    LoadScripts(scripts);
    for (uint32_t i = 0; i < 96; ++i) ASSERT_EQ(gStartScript(1000001 + i, nullptr), static_cast<int32_t>(i));
    EXPECT_EQ(script.RunningCount, 0);
    for (uint32_t i = 0; i < 160; ++i) ASSERT_EQ(gStartScript(2000 + i, nullptr), static_cast<int32_t>(96 + i));
    // 96 + 160 = 256 slots are taken, but the 96 one-shot roots are left out of this count.
    EXPECT_EQ(script.RunningCount, 160);
    EXPECT_EQ(BusySlots(), 256);
    // The script exists and may run more than once, so the -1 comes from the full slots alone.
    EXPECT_EQ(gStartScript(2000, nullptr), -1) << "no slot is free";
    EXPECT_TRUE(script.mIsScriptRunning(1000003));
    EXPECT_TRUE(script.mIsScriptRunning(2159)) << "the root in the last slot";
    EXPECT_FALSE(script.mIsScriptRunning(7));
    // Loading stops all 256 roots at once, after which a start finds a slot again.
    LoadScripts({{1, ScriptAssembler().Op(kYield).End().Bytes()}});
    EXPECT_EQ(BusySlots(), 0);
    EXPECT_EQ(gStartScript(1, nullptr), 0);
}

TEST_F(ScriptRun, ChildrenRunFirstAndTheParentContinuesInTheFrameTheyEnd) {
    LoadScripts({{1, ScriptAssembler()
                         .Op(kCall, {Imm(2)})
                         .Op(kWaitChildren)
                         .Op(kNote, {Imm(1)})
                         .End()
                         .Bytes()},
                 {2, ScriptAssembler().Op(kNote, {Imm(2)}).Op(kYield).Op(kNote, {Imm(3)}).End().Bytes()}});
    gStartScript(1, nullptr);
    // The child's first step runs inside the call, so its 2 is logged before the parent reaches
    // its next command. The parent then stops at kWaitChildren.
    EXPECT_EQ(Values(), (std::vector<int32_t>{2}));
    EXPECT_EQ(script.WorkCount, 2);
    EXPECT_EQ(script.RunningCount, 2);
    StepFrame();
    EXPECT_EQ(Values(), (std::vector<int32_t>{2, 3, 1})) << "the child ends and is freed before the parent decodes";
    EXPECT_EQ(script.WorkCount, 0);
    EXPECT_EQ(script.RunningCount, 0);
}

TEST_F(ScriptRun, AScriptCallingItselfStopsNestingAtTheCapAndEveryWorkEnds) {
    // Each call runs the child's first step before it returns, so a script that calls itself nests
    // on the native stack as deep as the cap allows.
    LoadScripts({{1, ScriptAssembler().Op(kCall, {Imm(1)}).Op(kNote, {Imm(1)}).Op(kYield).End().Bytes()}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(gStartScript(1, nullptr), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("script 1: calls nested too deep in first steps, refused"), std::string::npos) << err;
    EXPECT_EQ(script.WorkCount, kMaxNestedScriptStarts) << "the root and 31 children";
    EXPECT_EQ(Values(), std::vector<int32_t>(size_t(kMaxNestedScriptStarts), 1)) << "each went on past its call";
    // Each End waits for its children, so the chain closes from the innermost work outwards. The
    // limit of four frames turns a work that never ends into a failure instead of an endless loop.
    for (int i = 0; i < 4 && script.WorkCount > 0; ++i) StepFrame();
    EXPECT_EQ(script.WorkCount, 0);
    // Later starts are not held back by the refused one.
    LoadScripts({{2, ScriptAssembler().Op(kNote, {Imm(2)}).End().Bytes()}});
    EXPECT_EQ(gStartScript(2, nullptr), 0);
}

TEST_F(ScriptRun, AScriptCallingItselfEveryFrameStopsAtTheWorkCap) {
    // Each work calls itself again every frame: without a cap the works
    // would double each frame.
    LoadScripts({{1, ScriptAssembler().Op(kLoop, {Imm(0), Imm(30000)}).Op(kCall, {Imm(1)}).Op(kYield).Op(kLoopEnd).End().Bytes()}});
    testing::internal::CaptureStderr();
    gStartScript(1, nullptr);
    for (int i = 0; i < 16; ++i) StepFrame();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(script.WorkCount, kMaxScriptWorks) << "the works grow up to the cap and no further";
    EXPECT_NE(err.find("(further refusals are not reported)"), std::string::npos);
    // Each report is one line, so counting newlines counts the reports, including the one that
    // announces the silence.
    size_t lines = 0;
    for (char ch : err) lines += ch == '\n';
    EXPECT_EQ(lines, 8u) << "the refusals are reported a few times, not every frame";
    LoadScripts({{2, ScriptAssembler().Op(kNote, {Imm(2)}).End().Bytes()}});
    EXPECT_EQ(script.WorkCount, 0) << "a load stops and frees them all";
}

// A step that never waits (loops within loops, or calls that fan out) runs
// its budget of commands and goes on from there the next frame, so the frame
// is never held for ever.
TEST_F(ScriptRun, AStepThatNeverWaitsIsHeldToTheNextFrameAtItsBudget) {
    // The two loops together would log 30001 x 30001 notes, about 900 million, so neither step
    // below can come near finishing them.
    LoadScripts({{1, ScriptAssembler()
                         .Op(kLoop, {Imm(0), Imm(30000)})
                         .Op(kLoop, {Imm(0), Imm(30000)})
                         .Op(kNote, {Imm(1)})
                         .Op(kLoopEnd)
                         .Op(kLoopEnd)
                         .End()
                         .Bytes()},
                 {2, ScriptAssembler().Op(kCall, {Imm(2)}).Op(kCall, {Imm(2)}).End().Bytes()}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(gStartScript(1, nullptr), 0);
    const size_t first = Values().size();
    EXPECT_GT(first, 0u);
    EXPECT_LE(first, size_t(kMaxScriptFrameCommands)) << "no more commands than the budget in the first step";
    EXPECT_EQ(script.WorkCount, 1) << "the loop goes on later";
    StepFrame();
    const size_t second = Values().size();
    // The log is not cleared between the steps, so the difference is what the second frame alone
    // has run.
    EXPECT_GT(second, first) << "the next frame goes on where the step stopped";
    EXPECT_LE(second - first, size_t(kMaxScriptFrameCommands));

    // Two calls of itself at every level would run 2^32 steps in one frame.
    EXPECT_GE(gStartScript(2, nullptr), 0);
    StepFrame();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("script 1: runs too many commands in one frame without waiting, held to the next frame"),
              std::string::npos)
        << err;
    EXPECT_LE(script.WorkCount, kMaxScriptWorks);
    LoadScripts({{3, ScriptAssembler().Op(kNote, {Imm(3)}).End().Bytes()}});
    EXPECT_EQ(script.WorkCount, 0) << "a load stops and frees them all";
}

// Several roots of scripts that never wait share one frame's budget: every
// frame runs at most the frame's commands and starts, however many roots run,
// and each goes on in the next.
TEST_F(ScriptRun, RootsThatNeverWaitShareTheFramesBudget) {
    // Each root waits a frame first, so that all start before any runs.
    const auto inTwoLoops = [](int32_t opcode, int64_t operand) {
        return ScriptAssembler()
            .Op(kYield)
            .Op(kLoop, {Imm(0), Imm(30000)})
            .Op(kLoop, {Imm(0), Imm(30000)})
            .Op(opcode, {Imm(operand)})
            .Op(kLoopEnd)
            .Op(kLoopEnd)
            .End()
            .Bytes();
    };
    const Bytes loops = inTwoLoops(kNote, 1);
    // Every child yields first as well, so a call only starts it and the nesting cap is not
    // reached; the calls pile up over the frames instead.
    const Bytes callsItself = ScriptAssembler()
                                  .Op(kYield)
                                  .Op(kLoop, {Imm(0), Imm(30000)})
                                  .Op(kNote, {Imm(2)})
                                  .Op(kCall, {Imm(2)})
                                  .Op(kLoopEnd)
                                  .End()
                                  .Bytes();
    // The short script logs once and ends in its first step, so its works do not pile up. Each
    // note then marks exactly one start, and the limit on starts is the one that applies.
    const Bytes startsShortOnes = inTwoLoops(kCall, 4);
    const Bytes shortOne = ScriptAssembler().Op(kNote, {Imm(4)}).End().Bytes();
    const struct {
        const char* name;
        uint32_t root;
        // The most notes one frame may log: each is a command, or marks a start.
        size_t mostNotes;
    } cases[] = {
        {"loops within loops", 1, size_t(kMaxScriptFrameCommands)},
        {"a loop that calls itself", 2, size_t(kMaxScriptFrameCommands)},
        {"a loop that starts a short script", 3, size_t(kMaxScriptFrameStarts)},
    };
    constexpr int kRoots = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading again for each case also stops the roots the previous case left running.
        LoadScripts({{1, loops}, {2, callsItself}, {3, startsShortOnes}, {4, shortOne}});
        testing::internal::CaptureStderr();
        for (int i = 0; i < kRoots; ++i) EXPECT_GE(gStartScript(c.root, nullptr), 0);
        // All seven roots have stopped at their opening yield, so whatever is logged later belongs
        // to the frames.
        EXPECT_TRUE(g_Log.empty());
        for (int frame = 0; frame < 4; ++frame) {
            SCOPED_TRACE(frame);
            StepFrame();
            EXPECT_GT(g_Log.size(), 0u) << "the frame's scripts go on";
            // The bound holds for the seven roots together, not for each of them. The log is
            // cleared after every frame, so its size is one frame's total.
            EXPECT_LE(g_Log.size(), c.mostNotes);
            g_Log.clear();
        }
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(BusySlots(), kRoots) << "held, not stopped";
    }
    LoadScripts({{5, shortOne}});
    EXPECT_EQ(script.WorkCount, 0) << "a load stops and frees them all";
}

TEST_F(ScriptRun, AStoppedRootEndsOnceItsChildrenAreGone) {
    ObserveInput();
    LoadScripts({{1, ScriptAssembler().Op(kCall, {Imm(2)}).Op(kWaitButton, {Imm(0)}).Op(kNote, {Imm(1)}).End().Bytes()},
                 {2, ScriptAssembler().Op(kWaitFrames, {Imm(3)}).Op(kNote, {Imm(2)}).End().Bytes()}});
    // Keeps the parent in its voice wait, so it cannot go on by itself. The child waits three
    // frames, so neither would end in the single frame below.
    g_VoicePlaying = true;
    gStartScript(1, nullptr);
    gPutGameFlag(3550, 1);
    gResetScripts();
    EXPECT_EQ(gCheckGameFlag(3550), 0);
    // The reset only marks the root as stopping; its slot is released when the next frame steps
    // it.
    EXPECT_EQ(BusySlots(), 1);
    StepFrame();
    // The child sees its root stopping and ends; the root ends with it,
    // without the press.
    EXPECT_EQ(BusySlots(), 0);
    EXPECT_TRUE(g_Log.empty()) << "nothing decodes once stopped";
    EXPECT_EQ(script.WorkCount, 0);
}

TEST_F(ScriptRun, OnlyOneShotScriptsStopApart) {
    // Two yields each: the start stops at the first and the next frame at the second, so both
    // would still be running after one frame. If one is gone, it was stopped.
    LoadScripts({{1, ScriptAssembler().Op(kYield).Op(kYield).End().Bytes()},
                 {1000002, ScriptAssembler().Op(kYield).Op(kYield).End().Bytes()}});
    gStartScript(1, nullptr);
    gStartScript(1000002, nullptr);
    gStopOneShotScripts();
    StepFrame();
    EXPECT_TRUE(script.mIsScriptRunning(1));
    EXPECT_FALSE(script.mIsScriptRunning(1000002));
}

TEST_F(ScriptRun, TheBattleActionIsOwnedAndSignalledUnlessDetached) {
    LoadScripts({{1, ScriptAssembler().Op(kYield).End().Bytes()}});
    stcBattleAction action;
    action.mFacing = 90;
    action.mScriptDone = 0;
    gStartScript(1, &action);
    // The script holds on to the action while it runs, so the action must stay alive until the
    // script has ended, which happens in the frame below.
    EXPECT_NE(action.mScriptOwner, nullptr);
    // The work took its facing of 90 from the action when it started.
    EXPECT_EQ(script.Slots[0]->Facing, 90);
    StepFrame();
    EXPECT_EQ(action.mScriptDone, 1);

    stcBattleAction detached;
    // A detached start does not signal the action: the script ends in the next frame, yet
    // mScriptDone stays 0.
    gStartScriptDetached(1, &detached);
    StepFrame();
    EXPECT_EQ(detached.mScriptDone, 0);
}

TEST_F(ScriptRun, BattleActionQueriesAnswerFromTheAction) {
    stcBattleAction action;
    action.mClear();
    action.mAddActor(3);
    // The first argument is the target slot, the second the unit. Slot 5 is filled before slot 0
    // on purpose, so that the order of adding and the order of slots differ.
    action.mAddTarget(5, 7);
    action.mAddTarget(0, 9);
    action.mTargetMark[5] = 1;
    clsScriptWork work{};
    work.mInit(&action, nullptr);
    EXPECT_EQ(work.mGetActorUnit(0), &g_BattleUnits[3]);
    EXPECT_EQ(work.mGetActorUnit(1), nullptr);
    // Targets are numbered in the order they were added: unit 7 is target 0 and unit 9 is target
    // 1, whatever their slots. Actors are not in this list, which is why unit 3 is not found
    // below.
    EXPECT_EQ(work.mGetTargetUnit(0), &g_BattleUnits[7]);
    EXPECT_EQ(work.mGetTargetUnit(2), nullptr);
    EXPECT_EQ(work.mFindParticipant(&g_BattleUnits[9]), 1);
    EXPECT_EQ(work.mFindParticipant(&g_BattleUnits[3]), -1);
    EXPECT_EQ(work.mFindTargetSlot(&g_BattleUnits[7]), 5);
    // The number names a target slot, and the answer is that target's place in the order of
    // adding. Slot 0 holds unit 9, which was added second, so the answer is 1.
    EXPECT_EQ(work.mGetParticipant(151), 1) << "the unit of target slot 0";
    EXPECT_EQ(work.mGetParticipant(165), 0) << "the unit of target slot 5";
    EXPECT_EQ(work.mGetParticipant(161), -1) << "an empty slot";
    EXPECT_EQ(work.mGetParticipant(256), -1) << "beyond slot 95";
    EXPECT_TRUE(work.mIsActionUnit(3));
    EXPECT_TRUE(work.mIsActionUnitObject(&g_BattleUnits[9]));
    EXPECT_FALSE(work.mIsActionUnit(4));
    // Marks go by slot, not by order of adding: slot 5 was marked above. Slot 96 is past the last
    // one and answers false.
    EXPECT_TRUE(work.mIsParticipantMarked(5));
    EXPECT_FALSE(work.mIsParticipantMarked(0));
    EXPECT_FALSE(work.mIsParticipantMarked(96));
    EXPECT_EQ(clsScriptWork::mGetWeaponKind(nullptr, &action, false), 0);
    EXPECT_EQ(work.mGetActorWeapon(5), nullptr);

    // A work started without an action answers null, -1 or false to each of the queries below.
    clsScriptWork none{};
    none.mInit(nullptr, nullptr);
    EXPECT_EQ(none.mGetActorUnit(0), nullptr);
    EXPECT_EQ(none.mFindTargetSlot(&g_BattleUnits[7]), -1);
    EXPECT_EQ(none.mGetParticipant(151), -1);
    EXPECT_FALSE(none.mIsActionUnit(3));
}

// A child that requests a full reset: its parent frees it, the game resets
// once (stopping every script) and a later end of a script does not reset
// again.
TEST_F(ScriptRun, AChildRequestingAFullResetResetsTheGameOnce) {
    CountGameResets();
    LoadScripts({{1, ScriptAssembler().Op(kCall, {Imm(2)}).Op(kYield).Op(kNote, {Imm(1)}).End().Bytes()},
                 {2, ScriptAssembler().Op(kYield).Op(kFullReset).Bytes()},
                 {3, ScriptAssembler().Op(kYield).Op(kYield).Op(kNote, {Imm(3)}).End().Bytes()},
                 {4, ScriptAssembler().Op(kYield).End().Bytes()}});
    // Root 1 starts script 2 as its child, and root 3 is unrelated to them. The reset requested by
    // the child must stop both roots, so neither the note of 1 nor that of 3 is ever logged.
    gStartScript(1, nullptr);
    gStartScript(3, nullptr);
    StepFrame();
    EXPECT_EQ(g_GameResets, 1);
    // The request is cleared once it has been served; otherwise the end of the next script would
    // reset the game again.
    EXPECT_EQ(script.AllReset, 0);
    StepFrame();
    EXPECT_EQ(BusySlots(), 0) << "the reset stopped both roots";
    EXPECT_TRUE(g_Log.empty());
    EXPECT_EQ(script.WorkCount, 0);
    // A script ending normally after the reset: the count must stay at 1.
    gStartScript(4, nullptr);
    StepFrame();
    EXPECT_EQ(BusySlots(), 0);
    EXPECT_EQ(g_GameResets, 1);
}

TEST_F(ScriptRun, AScriptRequestingAFullResetInItsFirstStepRunsClean) {
    CountGameResets();
    LoadScripts({{2, ScriptAssembler().Op(kFullReset).Bytes()}});
    EXPECT_EQ(gStartScript(2, nullptr), 0);
    // No frame has been stepped, so the reset already ran inside the start.
    EXPECT_EQ(g_GameResets, 1);
    EXPECT_EQ(script.WorkCount, 0);
}

// ---- the archive

TEST_F(ScriptRun, LoadingWhileWorksRunStopsAndFreesThem) {
    const int32_t callbacks = gGetDrawCallbackCount();
    LoadScripts({{1, ScriptAssembler().Op(kCall, {Imm(2)}).Op(kYield).End().Bytes()},
                 {2, ScriptAssembler().Op(kYield).End().Bytes()}});
    gStartScript(1, nullptr);
    gStartScript(2, nullptr);
    // Three works: root 1, the child it called, and root 2, which runs the same script as that
    // child.
    EXPECT_EQ(script.WorkCount, 3);
    gPutGameFlag(12, 1);
    LoadScripts({{9, ScriptAssembler().Op(kNote, {Imm(9)}).End().Bytes()}});
    EXPECT_EQ(script.WorkCount, 0);
    EXPECT_EQ(script.RunningCount, 0);
    EXPECT_EQ(BusySlots(), 0);
    EXPECT_EQ(gGetDrawCallbackCount(), callbacks) << "their callbacks are gone too";
    EXPECT_EQ(gCheckGameFlag(12), 0) << "loading clears every game flag";
    StepFrame();
    EXPECT_EQ(gStartScript(9, nullptr), 0);
}

TEST_F(ScriptRun, ADamagedArchiveLoadsNoScripts) {
    // Two scripts of one byte each, so the code is two bytes long and the valid offsets are 0 and
    // 1. Each damaged case changes a single property of this archive.
    const Bytes good = fixtures::WriteScriptDat({{1, {0}}, {2, {0}}});
    struct Case {
        const char* what;
        Bytes dat;
    };
    auto withWord = [&](size_t at, uint32_t value) {
        Bytes dat = good;
        // Writes the word with its lowest byte first: the value 3 becomes the bytes 3, 0, 0, 0.
        for (int i = 0; i < 4; ++i) dat[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return dat;
    };
    const std::vector<Case> cases = {
        {"shorter than the count", {1, 0}},
        {"count beyond the block", withWord(0, 3)},
        {"huge count", withWord(0, 0xFFFFFFFF)},
        {"offset beyond the code", withWord(8, 2)},
        {"negative offset", withWord(4, 0xFFFFFFFF)},
        {"table without code", Bytes(good.begin(), good.begin() + 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadScriptDat(c.dat);
        EXPECT_EQ(script.ScriptCount, 0);
        // With a count of 0, even a number that is still present in the damaged bytes is not
        // found.
        EXPECT_EQ(gStartScript(1, nullptr), -1);
    }
    // The undamaged archive loads after all the failures, so a refused load leaves nothing behind
    // that blocks the next one.
    LoadScriptDat(good);
    EXPECT_EQ(script.ScriptCount, 2);
}

TEST(ScriptWork, TheFacingTurnsOffsetsByQuarters) {
    clsScriptWork work{};
    work.mInit(nullptr, nullptr);
    struct Case {
        int32_t facing;
        float x, z;
    };
    // A quarter turn takes (x, z) to (z, -x): at 90, (1, 2) becomes (2, -1). Facings a full turn
    // apart agree, so -270 gives the same as 90, and 360 the same as 0.
    for (const Case& c : {Case{0, 1, 2}, Case{90, 2, -1}, Case{-270, 2, -1}, Case{180, -1, -2}, Case{-90, -2, 1},
                          Case{360, 1, 2}}) {
        work.mSetFacing(c.facing);
        float offset[2] = {1, 2};
        work.mRotateByFacing(offset);
        // Compared exactly, since quarter turns only swap and negate the two values.
        EXPECT_EQ(offset[0], c.x) << c.facing;
        EXPECT_EQ(offset[1], c.z) << c.facing;
    }
    EXPECT_EQ(gScriptFacingQuadrant(0, 0.0f), 1);
    EXPECT_EQ(gScriptFacingQuadrant(-90, 0.0f), 0);
    // Facing 270 equals -90, which alone gives quadrant 0; the yaw of half a turn adds two
    // quarters, so the result is 2.
    EXPECT_EQ(gScriptFacingQuadrant(270, 3.1415927f), 2);
    EXPECT_EQ(gScriptFacingQuadrant(0, std::nanf("")), 0) << "a NaN yaw gives a quadrant, not undefined behaviour";
}

}  // namespace
}  // namespace script_test
