#pragma once
// The 64 window forms of the save-list windows: each a window whose position
// and colour move through two fades. The game's start-up makes the array,
// the frame updates the active forms and the shut-down frees it.

#include <cstdint>

#include "game/rt560e/system/fade.h"

inline constexpr int32_t kWindowFormCount = 64;

class clsWindowForm {
public:
    // Every field zero or idle; the destructor does nothing of its own.
    clsWindowForm() = default;
    virtual ~clsWindowForm() = default;

    bool mIsActive() const { return mActive != 0; }
    // One frame of both fades.
    void mUpdate();

    uint64_t mValue0 = 0;
    uint64_t mActive = 0;  // the mark the per-frame update tests
    clsFade<QX207::clsVector3> mPosition;
    clsFade<clsColor> mColour;
    int32_t mValue = 0;
};

// The forms in one array, followed by its count.
struct stcWindowFormArray {
    clsWindowForm mForms[kWindowFormCount];
    int32_t mCount;
};

// Made by the game's start-up, freed by its shut-down.
extern stcWindowFormArray* g_WindowForms;

// Marks each of the 64 forms inactive and sets the count to 0.
void gInitWindowForms(stcWindowFormArray* forms);
// Per frame: updates each active form.
void gUpdateWindowForms(stcWindowFormArray* forms);
