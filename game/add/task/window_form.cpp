/*
 * Fades window forms in and out through their colour, using a fixed array of forms shared by the
 * screens. A form is taken from the array, started opening or closing, and then moved along by
 * gUpdateWindowForms, one call per frame step, until it is open or closed.
 */
#include "game/add/task/window_form.h"

#include "game/rt560e/kit/system/pause.h"

stcWindowFormArray* g_WindowForms = nullptr;

void clsWindowForm::mActivate() {
    mPosition.mSet({0.0f, 0.0f, 0.0f});
    mColour.mSet(clsColor{kWindowFormClear});
    mState = kWindowFormTaken;
}

// Mode 0 jumps to the end colour and mode 1 fades to it over `frames`; in both, the state changes
// only in mUpdate, after the delay.
void clsWindowForm::mStart(int32_t state, int32_t mode, int32_t delay, int32_t frames, uint32_t from, uint32_t to) {
    mDelay = delay;
    mFrames = frames;
    mState = state;
    if (mode == 0) {
        mFrames = 0;
        mColour.mSet(clsColor{to});
    } else if (mode == 1) {
        if (frames > 0) {
            mColour.mBegin(clsColor{from}, clsColor{to}, static_cast<float>(frames), 0.0f);
        } else {
            mColour.mSet(clsColor{to});
        }
    } else {
        // Any other mode still takes the state, delay and frames but leaves colour and position as
        // they were.
        return;
    }
    mPosition.mSet({0.0f, 0.0f, 0.0f});
}

void clsWindowForm::mStartOpen(int32_t mode, int32_t delay, int32_t frames) {
    mStart(kWindowFormOpening, mode, delay, frames, kWindowFormClear, kWindowFormOpaque);
}

void clsWindowForm::mStartClose(int32_t mode, int32_t delay, int32_t frames) {
    mStart(kWindowFormClosing, mode, delay, frames, kWindowFormOpaque, kWindowFormClear);
}

// With delay 2 and frames 3, an opening form waits for two updates, fades for three and becomes
// open on the sixth.
void clsWindowForm::mUpdate() {
    if (mState != kWindowFormOpening && mState != kWindowFormClosing) return;
    if (mDelay > 0) {
        --mDelay;
        return;
    }
    if (mFrames <= 0) {
        mState = mState == kWindowFormOpening ? kWindowFormOpen : kWindowFormClosed;
        return;
    }
    mPosition.mUpdate(1.0f);
    mColour.mUpdate(1.0f);
    // A closing form counts down by what gIsGameRunning answers, so it stays closing while that is
    // 0.
    mFrames -= mState == kWindowFormOpening ? 1 : gIsGameRunning();
}

void gInitWindowForms(stcWindowFormArray* forms) {
    if (!forms) return;
    for (clsWindowForm& form : forms->mForms) form.mFree();
    forms->mCount = 0;
}

clsWindowForm* gTakeWindowForm(stcWindowFormArray* forms) {
    if (!forms) return nullptr;
    for (clsWindowForm& form : forms->mForms) {
        // Only a free form is taken, not a closed one; activating it changes the state, so the
        // next call passes it over.
        if (form.mState == kWindowFormFree) {
            form.mActivate();
            return &form;
        }
    }
    return nullptr;
}

void gUpdateWindowForms(stcWindowFormArray* forms) {
    if (!forms) return;
    for (clsWindowForm& form : forms->mForms) {
        if (form.mIsActive()) form.mUpdate();
    }
}
