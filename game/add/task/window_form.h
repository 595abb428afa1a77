#pragma once
// The 64 window forms of the list windows. A form is the animation record of
// an open list: an opening or a closing, each a fade of a colour and of a
// position offset after a start delay, and a state that says where in that
// animation the window is. The game's start-up makes the pool, the frame
// advances every form in use once a frame (paused or not) and the shut-down
// frees it. A list takes a form when it opens and frees it when it closes.
// Main thread only.

#include <cstdint>

#include "game/rt560e/kit/system/fade.h"

inline constexpr int32_t kWindowFormCount = 64;

// Opaque and transparent white.
inline constexpr uint32_t kWindowFormOpaque = 0x80808080;
inline constexpr uint32_t kWindowFormClear = 0x80808000;

enum : int32_t {
    kWindowFormFree = 0,
    kWindowFormTaken = 1,
    kWindowFormOpening = 2,
    kWindowFormOpen = 3,
    kWindowFormClosing = 4,
    kWindowFormClosed = 5,
};

class clsWindowForm {
public:
    clsWindowForm() = default;
    virtual ~clsWindowForm() = default;

    bool mIsActive() const { return mState != kWindowFormFree; }
    // Both fades at rest at their start values (no offset, transparent);
    // taken.
    void mActivate();
    // Mode 0: at once (no fade frames); mode 1: a colour fade over `frames`
    // (at once when frames is 0 or less); any other mode keeps the fades as
    // they are. Then `delay` frames of waiting and the fade's frames.
    void mStartOpen(int32_t mode, int32_t delay, int32_t frames);
    void mStartClose(int32_t mode, int32_t delay, int32_t frames);
    void mFree() { mState = kWindowFormFree; }
    // One frame of an opening or closing. A closing's frames run out only
    // while the game runs, so a form closing during a pause ends after it.
    void mUpdate();

    int32_t mDelay = 0;
    int32_t mFrames = 0;
    int32_t mState = kWindowFormFree;
    clsFade<QX207::clsVector3> mPosition;
    clsFade<clsColor> mColour;

private:
    void mStart(int32_t state, int32_t mode, int32_t delay, int32_t frames, uint32_t from, uint32_t to);
};

// The forms in one array, followed by its count.
struct stcWindowFormArray {
    clsWindowForm mForms[kWindowFormCount];
    int32_t mCount;
};

// Made by the game's start-up, freed by its shut-down.
extern stcWindowFormArray* g_WindowForms;

// Frees each of the 64 forms and sets the count to 0.
void gInitWindowForms(stcWindowFormArray* forms);
// The first free form in pool order, activated; null when all are in use.
clsWindowForm* gTakeWindowForm(stcWindowFormArray* forms);
// Per frame: updates each form in use, in pool order.
void gUpdateWindowForms(stcWindowFormArray* forms);
