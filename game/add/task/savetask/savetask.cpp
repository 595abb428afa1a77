#include "game/add/task/savetask/savetask.h"

stcAutoSave* g_AutoSave = nullptr;

namespace {
// The screen object of the save screens; nothing in it yet.
struct stcSaveTaskObject {};
stcSaveTaskObject* g_SaveTaskObject = nullptr;
}  // namespace

void gCreateSaveTaskObject() {
    if (!g_SaveTaskObject) g_SaveTaskObject = new stcSaveTaskObject();
}

void gDeleteSaveTaskObject() {
    delete g_SaveTaskObject;
    g_SaveTaskObject = nullptr;
}

