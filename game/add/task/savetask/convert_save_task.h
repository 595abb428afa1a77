#pragma once
// The save conversion question: a two-line question with yes and no. On
// yes the task waits until the engine save utility reports a finished
// request and ends it; on no it ends at once. It starts no request itself.
// The owner creates and starts it, steps it until it has finished and
// destroys it. Main thread only.

#include <cstdint>

#include "game/add/task/taskbase.h"

class clsConvertSaveTask : public clsTaskBase {
public:
    clsConvertSaveTask() = default;

    void mReset() override { mRequestPhase(0, kPhaseReset); }
    void mRelease() override {}
    void mUpdate() override {}
    void mLateUpdate() override {}
    void mDraw() override {}
    void mDrawOver() override {}
    void mPhase(int32_t event) override;

    void mAskInit() { mBoxCursor = 1; }
    void mAskInput();
    void mDrawQuestion();
    void mConvertInit() { mSubState = 1; }
    void mWaitUtility();
    void mDoneInit() { mDone = 1; }
    void mDoneUpdate() { mResult = 2; }

    int32_t mSubState = 0;
    int32_t mBoxCursor = 0;
    uint8_t mStarted = 0;
    uint8_t mDone = 0;
};

extern clsConvertSaveTask* g_ConvertSaveTask;

void gCreateConvertSaveTask();
void gStartConvertSaveTask();
void gStepConvertSaveTask();
void gDestroyConvertSaveTask();
bool gIsConvertSaveRunning();
bool gIsConvertSaveFinished();
