#pragma once
// The 64 window forms and the staff-roll task object, as the game's start-up,
// frame and shut-down reach them.
//
// Stand-in until the window forms and the staff roll are built: a form is
// only its active mark.

#include <cstdint>

inline constexpr int32_t kWindowFormCount = 64;

class clsWindowForm {
public:
    void mUpdate() {}

    bool mActive = false;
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

// Create and delete the staff-roll task object.
void gCreateStuffedRollTask();
void gDeleteStuffedRollTask();
