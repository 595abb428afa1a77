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


namespace {
uint8_t g_RecordCheckSkip = 0;
}  // namespace

void gSetRecordCheckSkip(int32_t value) { g_RecordCheckSkip = static_cast<uint8_t>(value); }
int32_t gGetRecordCheckSkip() { return g_RecordCheckSkip; }
