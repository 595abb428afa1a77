/*
 * Saves the game to slot 0 in the background while a notice is shown. stcAutoSave is the
 * controller: a request moves its state through 0, 2, 1, 3, 4 and back to 0, one step per mUpdate.
 * It drives a single held task, which copies the game in mReset, writes the copies on a worker and
 * collects the result in mPollWrite. The result also goes to g_LastAutoSaveResult, which the
 * controller reads when the notice ends.
 */
#include "game/add/task/savetask/autosave.h"

#include <algorithm>
#include <cstdio>

#include "game/add/task/savetask/save_screens.h"
#include "game/add/task/savetask/save_util_task.h"
#include "game/add/task/savetask/savetask.h"
#include "game/rt560e/game/character/unit/new_game.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/online.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "platform/input/input_script.h"
#include "platform/os/debug_output.h"

clsTask_SaveLoad_AutoSave* g_AutoSaveTask = nullptr;

namespace {
constexpr uint32_t kAutoSaveNoticeText = 500018;
constexpr int32_t kAutoSaveNoticeFrames = 60;

constexpr stcPhaseRecord<clsTask_SaveLoad_AutoSave> kAutoSavePhases[] = {
    {0, nullptr, nullptr, nullptr, nullptr, &clsTask_SaveLoad_AutoSave::mPollWrite,
     &clsTask_SaveLoad_AutoSave::mDrawNotice},
    {1, nullptr, nullptr, nullptr, nullptr, &clsTask_SaveLoad_AutoSave::mWaitPopups, nullptr},
};
}  // namespace

void gDrawSaveNotice(uint32_t text, int32_t frameY, int32_t height, int32_t textY) {
    const char* line = gGetTextOrEmpty(text);
    const int32_t w = gGetTextWidth(line, 1.0f);
    const int32_t x = (960 - (w + 20)) / 2;
    gDrawWindowFrame(x, frameY, 14, w + 20, height, 7);
    gDrawText(x + 10, textY, 13, g_UiColorBlue, line, 7, 0);
}

namespace {
// The file result of the last autosave task, kept past the task for the
// controller's end.
int32_t g_LastAutoSaveResult = 0;

// The end of an autosave, as it went: the player is told nothing either
// way, the trace and the input script's waits are.
void TraceAutoSaveEnd(int32_t noticeFrames) {
    const bool failed = g_LastAutoSaveResult != kSaveOk;
    platform::input::NoteInputScriptEvent(failed ? "autosave: failed" : "autosave: done");
    if (!platform::os::TraceEnabled("ZANT_TRACE_SAVES")) return;
    char line[96];
    if (failed) {
        std::snprintf(line, sizeof line, "autosave: failed (code %d), the notice shown %d frames\n",
                      static_cast<int>(g_LastAutoSaveResult), noticeFrames);
    } else {
        std::snprintf(line, sizeof line, "autosave: done, the notice shown %d frames\n", noticeFrames);
    }
    platform::os::OutputTraceString("ZANT_TRACE_SAVES", line);
}
}  // namespace

void clsTask_SaveLoad_AutoSave::mReset() {
    clsTaskBase::mReset();
    mFileResult = 0;
    mSlotWritten = 0;
    g_LastAutoSaveResult = 0;
    gPrepareSaveSummary();
    gTakeSaveSnapshot(&mHeader, &mGameWork, &mSystemSave, 0);
    // The worker touches the copies only; the live history gets its entry
    // from the poll, on this thread.
    mWorker.mLaunch([this] {
        const int32_t slot = gWriteSaveSlot(&mHeader, mGameWork, 0);
        if (slot != kSaveOk) return slot;
        // Set before the system save is written, so the slot counts as written even when that
        // second write fails. A failed slot write returns above and leaves the system save
        // untouched.
        mSlotWritten = 1;
        gPushRecentSaveSlot(mSystemSave, 0);
        return gWriteSystemSave(&mSystemSave);
    });
    mRequestPhase(0, kPhaseReset);
}

void clsTask_SaveLoad_AutoSave::mPhase(int32_t event) { gDispatchPhase(this, kAutoSavePhases, event); }

void clsTask_SaveLoad_AutoSave::mPollWrite() {
    if (!mWorker.mPoll()) return;
    mFileResult = mWorker.mGetResult();
    g_LastAutoSaveResult = mFileResult;
    // The worker added the slot to the copied history only, so the live one is brought level here.
    // The flag is read after mPoll has reported the end, when the worker no longer writes it.
    if (mSlotWritten) gPushRecentSaveSlot(0);
    if (mFileResult == kSaveOk) {
        gOnlineSaveHook();
        gOnlineSaveHook2();
    }
    // Set after a failure too, so a failed write ends the task in the same way.
    mResult = 2;
}

void clsTask_SaveLoad_AutoSave::mDrawNotice() { gDrawSaveNotice(kAutoSaveNoticeText, 238, 68, 244); }

void clsTask_SaveLoad_AutoSave::mWaitPopups() {
    if (!gSaveScreenHooks().mIsEffectPopupActive()) mResult = 2;
}

void gStartAutoSaveTask() {
    if (g_AutoSaveTask) return;
    g_AutoSaveTask = new clsTask_SaveLoad_AutoSave();
    g_AutoSaveTask->mReset();
}

int32_t gPollAutoSaveTask() { return gStepHeldTask(g_AutoSaveTask); }

void gEndAutoSaveTask() {
    if (!g_AutoSaveTask) return;
    g_AutoSaveTask->mRelease();
    delete g_AutoSaveTask;
    g_AutoSaveTask = nullptr;
}

// ---- the controller

void stcAutoSave::mRelease() {
    gEndAutoSaveTask();
    MemFree(utilPackedWork);
    utilPackedWork = nullptr;
    delete utilDescription;
    utilDescription = nullptr;
}

bool stcAutoSave::mStartUtilSave() {
    // Made on first use and kept for later requests; mRelease frees it and nulls the pointer, so
    // the next call makes a new one.
    if (utilDescription == nullptr) utilDescription = new stcSaveDescription{};
    return gStartAutoSaveUtilRequest(&utilPackedWork, utilDescription);
}

void stcAutoSave::mCancel() {
    request = 0;
    if (state != 0) abandoned = 1;
}

void stcAutoSave::mUpdate() {
    if (abandoned) {
        // The save of a cancelled request ends first; this request then
        // starts one of its own, so what it writes is the game of now.
        if (gPollAutoSaveTask() == 0) return;
        abandoned = 0;
        // Back to 0 without leaving the function, so a new request is taken up by the switch in
        // this same update.
        state = 0;
        framesLeft = 0;
    }
    switch (state) {
    case 0:
        if (!request) return;
        pending = 0;
        state = 2;
        noticeFrames = 0;
        gStartAutoSaveTask();
        return;
    case 2:
        // The write is already running, but the notice waits for the fade to go; the task is not
        // polled until state 3.
        if (gIsFadeShown()) return;
        state = 1;
        ++noticeFrames;
        platform::input::NoteInputScriptEvent("autosave: notice");
        return;
    case 1:
        // State 3 counts 60 down to 0 in 60 updates. With one update in state 2, one here and 59
        // unfinished ones there, noticeFrames ends at 61 if the save is done by then; a slower
        // save keeps the notice up longer.
        framesLeft = kAutoSaveNoticeFrames;
        state = 3;
        ++noticeFrames;
        return;
    case 3:
        framesLeft = std::max(framesLeft - 1, 0);
        // The poll stands first so that the task is stepped on each update; behind the frame test
        // it would be skipped until the count ran out.
        if (gPollAutoSaveTask() != 0 && framesLeft == 0) {
            state = 4;
            TraceAutoSaveEnd(noticeFrames);
        } else {
            ++noticeFrames;
        }
        return;
    case 4:
        state = 0;
        request = 0;
        return;
    default: return;
    }
}

void stcAutoSave::mDrawNotice() const {
    if (state == 1 || state == 3) gDrawSaveNotice(kAutoSaveNoticeText, 252, 40, 258);
}
