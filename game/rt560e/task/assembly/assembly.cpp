/*
 * Holds two result values and two mode values for callers to set and read back, and draws one
 * window frame sized by text language. The task functions do nothing and the feature reports
 * itself as not available.
 */
#include "game/rt560e/task/assembly/assembly.h"

#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/window_kit.h"

void gAssemblyTask(int32_t) {}
bool gAssemblyAvailable() { return false; }
void gAssemblySessionTask(int32_t) {}
int32_t gAssemblyGetState() { return 0; }
void gAssemblyStepState11() {}

namespace {
int32_t g_AssemblyResults[2] = {};
}  // namespace

void gAssemblySetResultA(int32_t value) { g_AssemblyResults[0] = value; }
void gAssemblySetResultB(int32_t value) { g_AssemblyResults[1] = value; }
int32_t gAssemblyResultA() { return g_AssemblyResults[0]; }
int32_t gAssemblyResultB() { return g_AssemblyResults[1]; }

void gDrawSpecialDefeatFrame(int32_t x, int32_t y, uint32_t depth) {
    // Without language info the language counts as 0, which like 2 takes the narrower 308 frame.
    const uint32_t language = gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0;
    gDrawWindowFrame(x, y, depth, language == 0 || language == 2 ? 308 : 332, 198, 7);
}

int32_t g_AssemblyEntryMode = 0;
int32_t g_AssemblySessionMode = 0;
void gSetAssemblyEntryMode(int32_t mode) { g_AssemblyEntryMode = mode; }
void gSetAssemblySessionMode(int32_t mode) { g_AssemblySessionMode = mode; }
