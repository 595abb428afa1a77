#include "game/add/task/window_form.h"

stcWindowFormArray* g_WindowForms = nullptr;

namespace {
// The staff roll's screen object; nothing in it yet.
struct stcStuffedRollTask {};
stcStuffedRollTask* g_StuffedRollTask = nullptr;
}  // namespace

void gInitWindowForms(stcWindowFormArray* forms) {
    if (!forms) return;
    for (clsWindowForm& form : forms->mForms) form.mActive = false;
    forms->mCount = 0;
}

void gUpdateWindowForms(stcWindowFormArray* forms) {
    if (!forms) return;
    for (clsWindowForm& form : forms->mForms) {
        if (form.mActive) form.mUpdate();
    }
}

void gCreateStuffedRollTask() {
    if (!g_StuffedRollTask) g_StuffedRollTask = new stcStuffedRollTask();
}

void gDeleteStuffedRollTask() {
    delete g_StuffedRollTask;
    g_StuffedRollTask = nullptr;
}
