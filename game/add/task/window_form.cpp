#include "game/add/task/window_form.h"

stcWindowFormArray* g_WindowForms = nullptr;

void clsWindowForm::mUpdate() {
    mPosition.mStep(1.0f);
    mColour.mStep(1.0f);
}

void gInitWindowForms(stcWindowFormArray* forms) {
    if (!forms) return;
    for (clsWindowForm& form : forms->mForms) form.mActive = 0;
    forms->mCount = 0;
}

void gUpdateWindowForms(stcWindowFormArray* forms) {
    if (!forms) return;
    for (clsWindowForm& form : forms->mForms) {
        if (form.mIsActive()) form.mUpdate();
    }
}
