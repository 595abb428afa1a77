#include "game/rt560e/kit/system/task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the test tasks and hooks did, in order: "A0" is task A called with
// first-call flag 0, "end" the end hook.
std::vector<std::string> g_Log;

void Record(const char* name, int32_t flag) { g_Log.push_back(name + std::to_string(flag)); }

void TaskA(int32_t firstCall) { Record("A", firstCall); }
void TaskB(int32_t firstCall) { Record("B", firstCall); }
void TaskC(int32_t firstCall) { Record("C", firstCall); }
void EndHook(int32_t value) { Record("end", value); }
void OtherEndHook(int32_t value) { Record("other", value); }

// Ids of the test's tasks; 9 is never registered.
constexpr int32_t kA = 4;
constexpr int32_t kB = 6;
constexpr int32_t kC = 12;
constexpr int32_t kUnregistered = 9;

// A task that asks for a switch in its frame: the request of each call is
// the next entry of g_Requests, and the answers are kept.
std::vector<int32_t> g_Requests;
std::vector<int32_t> g_Answers;
void RequestingTask(int32_t firstCall) {
    Record("R", firstCall);
    for (int32_t id : g_Requests) g_Answers.push_back(ChangeTask(id));
    g_Requests.clear();
}
constexpr int32_t kRequesting = 27;

class TaskTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        gResetTasks();
        g_Log.clear();
        g_Requests.clear();
        g_Answers.clear();
        ASSERT_EQ(RegisterTask(kA, TaskA), 0);
        ASSERT_EQ(RegisterTask(kB, TaskB), 0);
        ASSERT_EQ(RegisterTask(kC, TaskC), 0);
        ASSERT_EQ(RegisterTask(kRequesting, RequestingTask), 0);
    }
    void TearDown() override { gResetTasks(); }

    // One frame of the game main as far as the task table goes.
    static void Frame() { RunTasks(); }
};

TEST_F(TaskTableTest, NothingRunsBeforeAStart) {
    Frame();
    EXPECT_TRUE(g_Log.empty());
    EXPECT_EQ(gGetCurrentTaskId(), -1);
    EXPECT_EQ(gGetPendingTaskId(), -1);
}

TEST_F(TaskTableTest, FirstCallGetsZeroThenOne) {
    ASSERT_EQ(StartTask(kA), 0);
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A0", "A1", "A1"}));
    EXPECT_EQ(gGetCurrentTaskId(), kA);
}

TEST_F(TaskTableTest, StartIsRefusedWhileATaskIsCurrentOrForAnUnknownId) {
    EXPECT_EQ(StartTask(kUnregistered), 1);
    EXPECT_EQ(gGetCurrentTaskId(), -1);
    ASSERT_EQ(StartTask(kA), 0);
    EXPECT_EQ(StartTask(kB), 1);
    Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A0"}));
}

TEST_F(TaskTableTest, SwitchHappensAtTheEndOfTheFrameAndTheNewTaskGetsZero) {
    ASSERT_EQ(StartTask(kRequesting), 0);
    SetTaskEndHook(EndHook);
    g_Requests = {kB};
    Frame();
    // The requesting frame is finished by the old task; the end hook ran
    // inside it, at the request.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"R0", "end0"}));
    EXPECT_EQ(gGetCurrentTaskId(), kB);
    EXPECT_EQ(gGetPendingTaskId(), kB);
    Frame();
    Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"R0", "end0", "B0", "B1"}));
    // The pending id stays readable after the switch.
    EXPECT_EQ(gGetPendingTaskId(), kB);
}

TEST_F(TaskTableTest, LastRequestOfAFrameWinsAndTheEndHookRunsOnce) {
    ASSERT_EQ(StartTask(kRequesting), 0);
    SetTaskEndHook(EndHook);
    g_Requests = {kA, kB};
    Frame();
    EXPECT_EQ(g_Answers, (std::vector<int32_t>{0, 0}));
    Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"R0", "end0", "B0"}));
}

TEST_F(TaskTableTest, UnregisteredIdIsRefusedWithoutSideEffects) {
    ASSERT_EQ(StartTask(kRequesting), 0);
    SetTaskEndHook(EndHook);
    g_Requests = {kUnregistered};
    Frame();
    EXPECT_EQ(g_Answers, (std::vector<int32_t>{1}));
    // The task runs on, its end hook neither called nor dropped.
    EXPECT_EQ(gGetCurrentTaskId(), kRequesting);
    EXPECT_EQ(gGetPendingTaskId(), -1);
    EXPECT_EQ(g_TaskTable.mEndHook, EndHook);
    Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"R0", "R1"}));
    // The hook is still there for the switch that does come.
    g_Requests = {kC};
    Frame();
    Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"R0", "R1", "R1", "end0", "C0"}));
}

TEST_F(TaskTableTest, UnregisteredIdAfterAValidRequestKeepsTheValidOne) {
    ASSERT_EQ(StartTask(kRequesting), 0);
    g_Requests = {kB, kUnregistered};
    Frame();
    EXPECT_EQ(g_Answers, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(gGetCurrentTaskId(), kB);
}

TEST_F(TaskTableTest, MinusOneCancelsTheFramesRequestAndKeepsTheEndHook) {
    ASSERT_EQ(StartTask(kRequesting), 0);
    g_Requests = {kB, -1};
    Frame();
    EXPECT_EQ(g_Answers, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(gGetCurrentTaskId(), kRequesting);
    SetTaskEndHook(EndHook);
    g_Requests = {-1};
    Frame();
    EXPECT_EQ(g_TaskTable.mEndHook, EndHook);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"R0", "R1"}));
}

TEST_F(TaskTableTest, RequestingTheCurrentTaskRestartsIt) {
    ASSERT_EQ(StartTask(kRequesting), 0);
    Frame();
    g_Requests = {kRequesting};
    Frame();
    Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"R0", "R1", "R0"}));
}

TEST_F(TaskTableTest, EndHookSetLaterReplacesTheEarlierOne) {
    ASSERT_EQ(StartTask(kRequesting), 0);
    SetTaskEndHook(EndHook);
    SetTaskEndHook(OtherEndHook);
    g_Requests = {kA};
    Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"R0", "other0"}));
    // gCallTaskEndHook on no hook does nothing.
    gCallTaskEndHook();
    EXPECT_EQ(g_Log.size(), 2u);
}

TEST_F(TaskTableTest, DuplicateRegistrationIsNeverFound) {
    ASSERT_EQ(RegisterTask(kA, TaskC), 0);
    ASSERT_EQ(StartTask(kA), 0);
    Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"A0"}));
}

TEST_F(TaskTableTest, TableHoldsSixtyFourTasks) {
    gResetTasks();
    for (int32_t id = 0; id < kTaskTableSize; ++id) ASSERT_EQ(RegisterTask(id, TaskA), 0) << id;
    EXPECT_EQ(RegisterTask(100, TaskB), 1);
    // With no free entry left, -1 finds nothing.
    EXPECT_EQ(ChangeTask(-1), 1);
    // -1 is the mark of a free entry, never a task's id.
    gResetTasks();
    EXPECT_EQ(RegisterTask(-1, TaskA), 1);
}

TEST_F(TaskTableTest, ResetForgetsEverything) {
    ASSERT_EQ(StartTask(kRequesting), 0);
    SetTaskEndHook(EndHook);
    g_Requests = {kA};
    Frame();
    gResetTasks();
    EXPECT_EQ(gGetCurrentTaskId(), -1);
    EXPECT_EQ(gGetPendingTaskId(), -1);
    EXPECT_EQ(StartTask(kA), 1);
    g_Log.clear();
    Frame();
    EXPECT_TRUE(g_Log.empty());
}

}  // namespace
