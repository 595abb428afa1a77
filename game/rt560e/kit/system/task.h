#pragma once
// The screen task table: the game's screens are plain functions registered
// under a small id in a table of 64 entries. Exactly one task is current and
// RunTasks, once a frame, calls it. A screen asks for another with ChangeTask,
// which only latches the request: the switch is applied at the end of
// RunTasks, so the new task first runs in the next frame, told by its
// argument that this is its first call. There is no stack and no history.
//
// Main thread only.

#include <cstdint>

// A screen task: takes the first-call flag, 0 on its first call after it
// became current and 1 on every later call.
using TaskFunction = void (*)(int32_t firstCall);
// An end, pre or post hook: takes one int.
using TaskHook = void (*)(int32_t);

inline constexpr int32_t kTaskTableSize = 64;

// The screen task ids.
enum : int32_t {
    TASK_STARTUP_LOAD = 1,
    TASK_IDLE = 2,
    TASK_TITLE = 4,
    TASK_TITLE_RELOAD = 5,
    TASK_BATTLE = 6,
    TASK_BASE_FIELD = 7,
    TASK_ASSEMBLY = 8,
    TASK_ASSEMBLY_SESSION = 9,
    TASK_DUNGEON_SELECT = 10,
    TASK_FACILITY_SCRIPT_MENU = 11,
    TASK_HOSPITAL = 12,
    TASK_SKILL_FACILITY = 13,
    TASK_FIELD_WALK = 14,
    TASK_SUBSCREEN_MENU = 15,
    TASK_ROSTER_SKILL_SCREEN = 16,
    TASK_SAVE_GAME = 23,
    TASK_LOAD_GAME = 24,
    TASK_DELETE_SAVE = 25,
    TASK_EMPTY = 26,
    TASK_OPENING = 27,
    TASK_MUSIC_LIST = 37,
    TASK_FACILITY_VARIANT = 38,
    TASK_CLASS_LIST = 39,
    TASK_CLASS_PRICE_LIST = 40,
    TASK_COMMITTEE = 41,
    TASK_ITEM_EXCHANGE = 42,
    TASK_ROSTER_SELECT = 43,
    TASK_SAVE_ICON_SELECT = 44,
    TASK_ONE_TIME_SHOP = 45,
    TASK_ENCYCLOPEDIA = 46,
    TASK_PIRATE_EDIT = 47,
    TASK_MAP_EDIT = 48,
    TASK_TOWN_EDIT = 49,
    TASK_EVENT_VIEWER_SETUP = 50,
    TASK_EVENT_VIEWER = 51,
    TASK_FIELD_SCRIPT = 52,
    TASK_FIELD_OVERLAY = 53,
    TASK_CHEAT_SHOP = 54,
    TASK_RETURN_TO_OPENING = 55,
    TASK_SQUAD_SELECT = 57,
};

struct stcTaskEntry {
    int32_t mId;  // -1: free
    TaskFunction mFunction;
};

// The table and the values after it.
struct stcTaskTable {
    stcTaskEntry mEntries[kTaskTableSize];
    int32_t mFirstCall;
    TaskHook mEndHook;
    int32_t mCurrentId;
    TaskFunction mCurrentFunction;
    int32_t mPendingId;
    TaskFunction mPendingFunction;
};

extern stcTaskTable g_TaskTable;

// Every entry free, no current or pending task, no end hook, first-call flag 0.
void gResetTasks();
// Stores the pair in the first free entry and returns 0; 1 when all 64 are
// used, or for id -1 (the mark of a free entry). Duplicates are not checked:
// a second entry of an id is never found.
int32_t RegisterTask(int32_t id, TaskFunction function);
// Makes the task of `id` current while none is, with no pending request; 0,
// or 1 (nothing changed) when a task is current already or the id is not
// registered. Its first call gets the first-call flag as it stands (0 after
// gResetTasks).
int32_t StartTask(int32_t id);
// Latches a switch to the task of `id`, applied at the end of RunTasks; the
// last request of a frame wins, and requesting the current task restarts it.
// When the id is registered the end hook (if any) is called with 0 and
// cleared first, and 0 is returned. An id that is not registered returns 1
// and changes nothing: the end hook stays set and the earlier request of the
// frame, if any, stands. -1 (while an entry is free) cancels the frame's
// earlier request and returns 0, leaving the end hook set.
int32_t ChangeTask(int32_t id);
// Whether a task is registered under `id` (never for -1): a screen whose
// task is not in the table cannot be entered.
bool gIsTaskRegistered(int32_t id);
// Once a frame: the current task, then the switch latched during the frame.
// (No pre or post hook runs around the task: nothing in the program would
// install one.)
void RunTasks();
// Replaces the end hook (an earlier one is then never called).
// Installed by the screen tasks: a task sets its end hook while it runs.
void SetTaskEndHook(TaskHook hook);
// Calls the end hook with 0 if one is set, and clears it.
void gCallTaskEndHook();
// The current id; -1 before the first StartTask.
int32_t gGetCurrentTaskId();
// The id of the last accepted ChangeTask, kept after the switch; -1 after
// gResetTasks and after StartTask.
int32_t gGetPendingTaskId();
