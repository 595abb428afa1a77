/*
 * Runs a yes/no question as a three-phase task kept in one global pointer. Phase 0 takes the
 * answer, phase 1 waits for the save utility and phase 2 marks the task done with result 2. Yes
 * goes through phase 1, while no jumps straight to phase 2. The free functions accept a missing
 * task, so the owner may call them before creation or after destruction.
 */
#include "game/add/task/savetask/convert_save_task.h"

#include <algorithm>

#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "sysutil/save_util.h"
#include "sysutil/sysutil.h"

clsConvertSaveTask* g_ConvertSaveTask = nullptr;

namespace {

enum : uint32_t { kConvertTextQuestion1 = 500065, kConvertTextQuestion2 = 500066, kConvertTextYes = 10003, kConvertTextNo = 10004 };

constexpr stcPhaseRecord<clsConvertSaveTask> kConvertPhases[] = {
    {0, &clsConvertSaveTask::mAskInit, nullptr, nullptr, nullptr, &clsConvertSaveTask::mAskInput,
     &clsConvertSaveTask::mDrawQuestion},
    {1, &clsConvertSaveTask::mConvertInit, nullptr, nullptr, nullptr, &clsConvertSaveTask::mWaitUtility, nullptr},
    {2, &clsConvertSaveTask::mDoneInit, nullptr, nullptr, nullptr, &clsConvertSaveTask::mDoneUpdate, nullptr},
};

}  // namespace

void clsConvertSaveTask::mPhase(int32_t event) { gDispatchPhase(this, kConvertPhases, event); }

// Either direction button flips the cursor, since there are two answers. mAskInit starts it on 1,
// so a decide press without any movement means no.
void clsConvertSaveTask::mAskInput() {
    for (int32_t button : {3, 1}) {
        if (gIsButtonPressed(button, 0) == 2) {
            mBoxCursor = mBoxCursor == 0 ? 1 : 0;
            gPlaySe(2);
        }
    }
    if (gIsButtonPressed(g_DecideButton, 0) == 2) {
        gDisableInputThisFrame();
        gPlaySe(1);
        mRequestPhase(mBoxCursor == 0 ? 1 : 2, kPhaseReset);
    }
}

void clsConvertSaveTask::mDrawQuestion() {
    static const int32_t kDim[4] = {0, 0, 0, 64};
    gDrawRect(0, 0, 17, 960, 544, kDim, 7);
    const int32_t w = gGetTextWidth(gGetTextOrEmpty(kConvertTextQuestion2), 1.0f);
    const int32_t x = (960 - (w + 20)) / 2;
    gDrawWindowFrame(x, 170, 17, w + 20, 68, 7);
    gDrawText(x + 10, 176, 15, g_UiColorRed, gGetTextOrEmpty(kConvertTextQuestion1), 7, 0);
    gDrawText(x + 10, 204, 15, g_UiColorRed, gGetTextOrEmpty(kConvertTextQuestion2), 7, 0);
    const int32_t bw =
        std::max(gGetTextWidth(gGetTextOrEmpty(kConvertTextYes), 1.0f), gGetTextWidth(gGetTextOrEmpty(kConvertTextNo), 1.0f)) + 20;
    const int32_t bx = (960 - bw) / 2;
    gDrawWindowFrame(bx, 250, 17, bw, 68, 7);
    gDrawText(bx + 10, 256, 15, g_UiColorBase, gGetTextOrEmpty(kConvertTextYes), 7, 0);
    gDrawText(bx + 10, 284, 15, g_UiColorBase, gGetTextOrEmpty(kConvertTextNo), 7, 0);
    // The arrow follows the text lines: cursor 0 gives y 256 for yes, cursor 1 gives 284 for no.
    gDrawCursorArrow(bx + 10, 256 + 28 * mBoxCursor, 10, 1);
}

// The first update after mConvertInit just moves the sub state from 1 to 2, so the utility is
// first asked one update later. While there is no utility or it is unfinished, the phase stays.
// The result is fetched before the request is ended, and its value does not affect the next phase.
void clsConvertSaveTask::mWaitUtility() {
    if (mSubState == 1) {
        mSubState = 2;
        return;
    }
    if (mSubState != 2 || !g_SaveUtil || !g_SaveUtil->isFinished()) return;
    g_SaveUtil->getResult();
    g_SaveUtil->endRequest();
    mSubState = 0;
    mRequestPhase(2, kPhaseReset);
}

void gCreateConvertSaveTask() {
    if (!g_ConvertSaveTask) g_ConvertSaveTask = new clsConvertSaveTask();
}

void gStartConvertSaveTask() {
    if (g_ConvertSaveTask) g_ConvertSaveTask->mReset();
}

void gStepConvertSaveTask() {
    if (!g_ConvertSaveTask) return;
    // Update comes before draw, so a cursor move shows in the same step.
    g_ConvertSaveTask->mStep();
    g_ConvertSaveTask->mDrawStep();
}

void gDestroyConvertSaveTask() {
    delete g_ConvertSaveTask;
    g_ConvertSaveTask = nullptr;
}

bool gIsConvertSaveRunning() { return g_ConvertSaveTask && g_ConvertSaveTask->mStarted && !g_ConvertSaveTask->mDone; }

bool gIsConvertSaveFinished() { return g_ConvertSaveTask && g_ConvertSaveTask->mResult == 2; }
