#include "game/rt560e/kit/system/task.h"

#include <cstdio>
#include <cstdlib>

#include "platform/input/input_script.h"

namespace {

// Each switch is written to standard error under ZANT_TRACE_TASKS, so that a
// run can be followed from outside ("task: 4"), and noted for the input
// script's waits.
void TraceSwitch(int32_t id) {
    static const bool trace = std::getenv("ZANT_TRACE_TASKS") != nullptr;
    char line[32];
    std::snprintf(line, sizeof line, "task: %d", id);
    platform::input::NoteInputScriptEvent(line);
    if (!trace) return;
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
}

// The table as gResetTasks leaves it, so that it is in that state from the
// program's start, before any code runs.
constexpr stcTaskTable MakeResetTable() {
    stcTaskTable table{};
    for (stcTaskEntry& entry : table.mEntries) entry = {-1, nullptr};
    table.mCurrentId = -1;
    table.mPendingId = -1;
    return table;
}

// The first entry of `id` in index order; a request for -1 finds the first
// free entry (whose function is none).
const stcTaskEntry* FindTask(int32_t id) {
    for (const stcTaskEntry& entry : g_TaskTable.mEntries) {
        if (entry.mId == id) return &entry;
    }
    return nullptr;
}

}  // namespace

constinit stcTaskTable g_TaskTable = MakeResetTable();

void gResetTasks() { g_TaskTable = MakeResetTable(); }

int32_t RegisterTask(int32_t id, TaskFunction function) {
    // -1 marks a free entry: a task under it could not be told from one.
    if (id == -1) return 1;
    for (stcTaskEntry& entry : g_TaskTable.mEntries) {
        if (entry.mId == -1) {
            entry = {id, function};
            return 0;
        }
    }
    return 1;
}

bool gIsTaskRegistered(int32_t id) {
    const stcTaskEntry* entry = id == -1 ? nullptr : FindTask(id);
    return entry != nullptr && entry->mFunction != nullptr;
}

int32_t StartTask(int32_t id) {
    if (g_TaskTable.mCurrentFunction) return 1;
    const stcTaskEntry* entry = FindTask(id);
    if (!entry || !entry->mFunction) return 1;
    g_TaskTable.mCurrentId = id;
    g_TaskTable.mCurrentFunction = entry->mFunction;
    g_TaskTable.mPendingId = -1;
    g_TaskTable.mPendingFunction = nullptr;
    TraceSwitch(id);
    return 0;
}

int32_t ChangeTask(int32_t id) {
    // Script data can name any id. The end hook frees the running task's
    // objects, so it runs only once a switch to a task is certain: a refused
    // id, or -1 (which finds a free entry and only cancels the frame's
    // earlier request), leaves the task running with everything it owns.
    const stcTaskEntry* entry = FindTask(id);
    if (!entry) return 1;
    if (entry->mFunction) gCallTaskEndHook();
    g_TaskTable.mPendingId = id;
    g_TaskTable.mPendingFunction = entry->mFunction;
    return 0;
}

void RunTasks() {
    if (g_TaskTable.mCurrentFunction) {
        g_TaskTable.mCurrentFunction(g_TaskTable.mFirstCall);
        g_TaskTable.mFirstCall = 1;
    }
    if (g_TaskTable.mPendingFunction) {
        g_TaskTable.mCurrentFunction = g_TaskTable.mPendingFunction;
        g_TaskTable.mCurrentId = g_TaskTable.mPendingId;
        g_TaskTable.mPendingFunction = nullptr;
        g_TaskTable.mFirstCall = 0;
        TraceSwitch(g_TaskTable.mCurrentId);
    }
}

void SetTaskEndHook(TaskHook hook) { g_TaskTable.mEndHook = hook; }

void gCallTaskEndHook() {
    // Cleared before the call, so that a hook that asks for a task switch
    // itself is not called again.
    TaskHook hook = g_TaskTable.mEndHook;
    g_TaskTable.mEndHook = nullptr;
    if (hook) hook(0);
}


int32_t gGetCurrentTaskId() { return g_TaskTable.mCurrentId; }
int32_t gGetPendingTaskId() { return g_TaskTable.mPendingId; }
