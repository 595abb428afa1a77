/*
 * Tests the phase machinery of clsTaskBase by running a screen frame by frame and comparing the
 * calls it hears, in order, with expected lists. A request made between frames takes effect in the
 * next step: the old phase hears leave and leave wait, the new one init and prepare, and then the
 * update and draw calls follow. A recording subclass logs those calls and can hold a leave or a
 * prepare back for a chosen number of frames. The later tests check the flags, the reset and the
 * phase stack through the same public state.
 */
#include "game/add/task/taskbase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Indexed directly by the event number that mPhase receives, so the order here must match the
// numbering of the events.
const char* const kEventNames[] = {"init", "prepare", "leave", "leave wait", "update", "draw"};

// A screen that writes every event it hears as "<phase> <event>", and every
// call of the whole-screen operations by name. Its prepare and leave-wait
// answers come from counters: the handler answers false while its counter is
// above 0 and counts it down.
class clsRecordingScreen : public clsTaskBase {
public:
    // Whole-screen calls are logged with brackets and no phase number, so "draw()" cannot be
    // mistaken for the phase event "2 draw".
    void mUpdate() override { log.push_back("update()"); }
    void mLateUpdate() override { log.push_back("late()"); }
    void mDraw() override { log.push_back("draw()"); }
    void mDrawOver() override { log.push_back("over()"); }
    // The line is written before the handler runs, so an event whose handler answers false is
    // still logged. The number is the current phase at that moment: leave lines carry the old
    // phase, init lines the new one.
    void mPhase(int32_t event) override {
        log.push_back(std::to_string(mCurrentPhase) + " " + kEventNames[event]);
        gDispatchPhase(this, kTable, event);
    }

    // The wait flag is raised only when there is something to wait for. With the counter at 0,
    // leave wait is still sent once, answers true, and the change completes in the same frame.
    void onLeave() {
        if (waitLeaveSteps > 0) mFlags |= kTaskWaitLeave;
    }
    // The test reads the counter before lowering it: from 10 it answers false ten times and true
    // on the eleventh call. Further calls go below 0 and stay true.
    bool onLeaveWait() { return waitLeaveSteps-- <= 0; }
    bool onPrepare() { return waitPrepareSteps-- <= 0; }
    void onInit() {
        if (waitPrepareSteps > 0) mFlags |= kTaskWaitPrepare;
    }
    void onUpdate() {}
    void onDraw() {}

    // One frame as the owner runs it; answers what the frame wrote.
    std::vector<std::string> frame() {
        // Each frame starts with an empty log, so the answer holds this frame's lines only.
        log.clear();
        mStep();
        mDrawStep();
        return log;
    }

    std::vector<std::string> log;
    int32_t waitLeaveSteps = 0;
    int32_t waitPrepareSteps = 0;

    static const stcPhaseRecord<clsRecordingScreen> kTable[3];
};

using S = clsRecordingScreen;
// All three phases share the same handlers, so only the logged number tells them apart. The
// numbers 2, 5 and 7 differ from the record positions 0, 1 and 2.
const stcPhaseRecord<S> S::kTable[3] = {
    {2, &S::onInit, &S::onPrepare, &S::onLeave, &S::onLeaveWait, &S::onUpdate, &S::onDraw},
    {5, &S::onInit, &S::onPrepare, &S::onLeave, &S::onLeaveWait, &S::onUpdate, &S::onDraw},
    {7, &S::onInit, &S::onPrepare, &S::onLeave, &S::onLeaveWait, &S::onUpdate, &S::onDraw},
};

struct PhaseStep {
    const char* action;  // what the screen asks before the frame
    std::vector<std::string> events;
    // The phase, stack position and stack count expected after the frame has run. The count
    // includes entries above the position, which going back leaves in place.
    int32_t current;
    int32_t position;
    int32_t count;
};

// One screen runs through all the rows, so each row depends on the stack left by the one before.
// The stack grows to 2, 5, 7; two backs and a forward move only the position, to 1; pushing 2 then
// replaces the 7, giving 2, 5, 2 with the count still 3.
TEST(TaskBase, PhaseEventsInOrderThroughPushAndPop) {
    clsRecordingScreen screen;
    const PhaseStep steps[] = {
        {"reset to 2",
         {"2 init", "2 prepare", "update()", "2 update", "late()", "draw()", "2 draw", "over()"},
         2, 0, 1},
        {"none", {"update()", "2 update", "late()", "draw()", "2 draw", "over()"}, 2, 0, 1},
        {"push 5",
         {"2 leave", "2 leave wait", "5 init", "5 prepare", "update()", "5 update", "late()", "draw()", "5 draw",
          "over()"},
         5, 1, 2},
        {"push 7",
         {"5 leave", "5 leave wait", "7 init", "7 prepare", "update()", "7 update", "late()", "draw()", "7 draw",
          "over()"},
         7, 2, 3},
        {"back",
         {"7 leave", "7 leave wait", "5 init", "5 prepare", "update()", "5 update", "late()", "draw()", "5 draw",
          "over()"},
         5, 1, 3},
        {"back",
         {"5 leave", "5 leave wait", "2 init", "2 prepare", "update()", "2 update", "late()", "draw()", "2 draw",
          "over()"},
         2, 0, 3},
        {"forward",
         {"2 leave", "2 leave wait", "5 init", "5 prepare", "update()", "5 update", "late()", "draw()", "5 draw",
          "over()"},
         5, 1, 3},
        // A push from the middle drops the entries above it.
        {"push 2",
         {"5 leave", "5 leave wait", "2 init", "2 prepare", "update()", "2 update", "late()", "draw()", "2 draw",
          "over()"},
         2, 2, 3},
        {"reset to 7",
         {"2 leave", "2 leave wait", "7 init", "7 prepare", "update()", "7 update", "late()", "draw()", "7 draw",
          "over()"},
         7, 0, 1},
    };
    for (const PhaseStep& step : steps) {
        // Made a std::string so that == compares the text and not the pointers. "none" matches no
        // branch and runs a frame without a request.
        const std::string action = step.action;
        if (action == "reset to 2") screen.mRequestPhase(2, kPhaseReset);
        if (action == "reset to 7") screen.mRequestPhase(7, kPhaseReset);
        if (action == "push 5") screen.mRequestPhase(5, kPhasePush);
        if (action == "push 7") screen.mRequestPhase(7, kPhasePush);
        if (action == "push 2") screen.mRequestPhase(2, kPhasePush);
        if (action == "back") screen.mRequestBack();
        if (action == "forward") screen.mRequestForward();
        EXPECT_EQ(screen.frame(), step.events) << action;
        EXPECT_EQ(screen.mCurrentPhase, step.current) << action;
        EXPECT_EQ(screen.mStackPosition, step.position) << action;
        EXPECT_EQ(screen.mStackCount, step.count) << action;
    }
    // One update of phase 7: the dispatch counts it in the first and third
    // work values, which the change cleared.
    EXPECT_EQ(screen.mPhaseWork[0], 1);
    EXPECT_EQ(screen.mPhaseWork[1], 0);
    EXPECT_EQ(screen.mPhaseWork[2], 1);
    // The row before the last reset pushed phase 2, so that is the phase left for 7.
    EXPECT_EQ(screen.mPreviousPhase, 2);
}

TEST(TaskBase, BackKeepsTheEntryAboveForForward) {
    clsRecordingScreen screen;
    screen.mRequestPhase(2, kPhaseReset);
    screen.frame();
    screen.mRequestPhase(5, kPhasePush);
    screen.frame();
    EXPECT_EQ(screen.mPhaseStack[0], 2);
    EXPECT_EQ(screen.mPhaseStack[1], 5);
    // Position 1 is current, so the phase to go back to is entry 0.
    EXPECT_EQ(screen.mGetBackPhase(), 2);
    screen.mRequestBack();
    screen.frame();
    EXPECT_EQ(screen.mCurrentPhase, 2);
    EXPECT_EQ(screen.mStackPosition, 0);
    // The 5 above the position survived the step back, which is what makes forward possible.
    EXPECT_EQ(screen.mGetForwardPhase(), 5);
    screen.mRequestForward();
    screen.frame();
    EXPECT_EQ(screen.mCurrentPhase, 5);
    EXPECT_EQ(screen.mStackPosition, 1);
}

TEST(TaskBase, LeaveWaitHoldsTheChangeAndTheDrawEvent) {
    for (const bool drawUnready : {false, true}) {
        SCOPED_TRACE(drawUnready ? "drawing while not ready" : "plain");
        clsRecordingScreen screen;
        screen.mRequestPhase(2, kPhaseReset);
        screen.frame();
        screen.waitLeaveSteps = 10;
        screen.mRequestPhase(5, kPhasePush);
        int leaves = 0, waits = 0, draws = 0, steps = 0;
        // The limit of 50 makes a wait that never ends fail the checks below instead of hanging
        // the test.
        while (screen.mCurrentPhase == 2 && steps < 50) {
            if (drawUnready) screen.mFlags |= kTaskDrawUnready;
            for (const std::string& line : screen.frame()) {
                if (line == "2 leave") ++leaves;
                if (line == "2 leave wait") ++waits;
                if (line == "2 draw") ++draws;
            }
            ++steps;
        }
        EXPECT_EQ(leaves, 1);
        // Ten false answers and the true one. The first leave wait comes in the same frame as the
        // leave, so the frames number 11 too.
        EXPECT_EQ(waits, 11);
        EXPECT_EQ(steps, 11);
        // Drawn in the waiting frames only when asked for (the 11th changed).
        EXPECT_EQ(draws, drawUnready ? 10 : 0);
        EXPECT_EQ(screen.mCurrentPhase, 5);
        EXPECT_EQ(screen.mFlags & (kTaskWaitLeave | kTaskDrawUnready), 0);
    }
}

TEST(TaskBase, WaitingPrepareSendsNoUpdateButRunsTheScreen) {
    clsRecordingScreen screen;
    // Set before the first frame, because onInit reads the counter to decide whether to raise the
    // wait flag. From 3, three frames answer false and the fourth is ready.
    screen.waitPrepareSteps = 3;
    screen.mRequestPhase(2, kPhaseReset);
    const std::vector<std::string> waiting = {"2 init", "2 prepare", "update()", "late()", "draw()", "over()"};
    EXPECT_EQ(screen.frame(), waiting);
    const std::vector<std::string> stillWaiting = {"2 prepare", "update()", "late()", "draw()", "over()"};
    EXPECT_EQ(screen.frame(), stillWaiting);
    EXPECT_EQ(screen.frame(), stillWaiting);
    const std::vector<std::string> ready = {"2 prepare", "update()", "2 update", "late()", "draw()", "2 draw",
                                            "over()"};
    EXPECT_EQ(screen.frame(), ready);
    EXPECT_EQ(screen.mPhaseState, kPhaseStateRunning);
    EXPECT_EQ(screen.mFlags & kTaskWaitPrepare, 0);
}

// The call flags govern the whole-screen functions and the send flags the phase's update and draw
// events. Init and prepare arrive even with no flag set.
TEST(TaskBase, FlagsChooseTheCalls) {
    struct Case {
        uint16_t flags;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {0, {"2 init", "2 prepare"}},
        {kTaskCallUpdate | kTaskCallDraw, {"2 init", "2 prepare", "update()", "draw()"}},
        {kTaskSendUpdate | kTaskSendDraw, {"2 init", "2 prepare", "2 update", "2 draw"}},
        {kTaskCallLateUpdate | kTaskCallDrawOver, {"2 init", "2 prepare", "late()", "over()"}},
    };
    for (const Case& c : cases) {
        clsRecordingScreen screen;
        // Assigned, not or-ed, so that the default flags do not add calls to the case.
        screen.mFlags = c.flags;
        screen.mRequestPhase(2, kPhaseReset);
        EXPECT_EQ(screen.frame(), c.events) << c.flags;
    }
}

TEST(TaskBase, ResetInTheMiddleOfAWaitRestoresTheConstructedState) {
    clsRecordingScreen screen;
    screen.mRequestPhase(2, kPhaseReset);
    screen.frame();
    screen.waitLeaveSteps = 10;
    screen.mScreenValue = 9;
    screen.mRequestPhase(5, kPhasePush);
    screen.frame();
    // Stops here unless the screen is really in mid-wait, since the reset would otherwise start
    // from a different state than the one under test.
    ASSERT_EQ(screen.mPhaseState, kPhaseStateLeaveWait);
    screen.mReset();
    const clsTaskBase fresh;
    EXPECT_EQ(screen.mRequestedPhase, fresh.mRequestedPhase);
    EXPECT_EQ(screen.mRequestMode, kPhaseReset);
    EXPECT_EQ(screen.mCurrentPhase, -1);
    EXPECT_EQ(screen.mPreviousPhase, -1);
    EXPECT_EQ(screen.mScreenValue, 0);
    EXPECT_EQ(screen.mPhaseState, kPhaseStateLeavePending);
    EXPECT_EQ(screen.mStackCount, 0);
    EXPECT_EQ(screen.mPhaseStack[1], 0);
    EXPECT_EQ(screen.mReady, 1);
    EXPECT_EQ(screen.mLeaveAllowed, 1);
    // Equality with the defaults also shows that the wait flag raised by onLeave is gone.
    EXPECT_EQ(screen.mFlags, kTaskDefaultFlags);
    // With no phase, a step changes to the requested -1 and sends nothing.
    EXPECT_EQ(screen.frame(), (std::vector<std::string>{"update()", "late()", "draw()", "over()"}));
}

// Uses the plain base class, as only the stack is examined. The entries go from 4 to 4, 8, 9 with
// the position still 0; setting the phase rewrites the entry at the position, giving 6, 8, 9, and
// truncating leaves one.
TEST(TaskBase, StackEditing) {
    clsTaskBase task;
    task.mRequestPhase(4, kPhaseReset);
    task.mStep();
    task.mAppendPhase(8);
    task.mAppendPhase(9);
    EXPECT_EQ(task.mStackCount, 3);
    EXPECT_EQ(task.mStackPosition, 0);
    EXPECT_EQ(task.mGetForwardPhase(), 8);
    task.mSetStackPhase(6);
    EXPECT_EQ(task.mPhaseStack[0], 6);
    EXPECT_EQ(task.mTruncateStack(), 1);
    // An argument of 1 leaves the stack empty; 0 leaves a single entry, which is the entered phase
    // 4 and not the 6 written over it earlier.
    task.mResetStack(1);
    EXPECT_EQ(task.mStackCount, 0);
    task.mResetStack(0);
    EXPECT_EQ(task.mStackCount, 1);
    EXPECT_EQ(task.mPhaseStack[0], 4);
}

}  // namespace
