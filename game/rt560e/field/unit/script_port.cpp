/*
 * Keeps the current script port, which answers with do-nothing defaults until another is set.
 */
#include "game/rt560e/field/unit/script_port.h"

namespace {

void NoScript(uint32_t, stcBattleAction*) {}
bool NoneRunning(uint32_t) { return false; }
bool NoneAtAll() { return false; }

const stcScriptPort kDefaults = {NoScript, NoneRunning, NoneAtAll, NoneAtAll};
const stcScriptPort* g_Port = &kDefaults;

}  // namespace

const stcScriptPort& gScriptPort() { return *g_Port; }
// Stores only the pointer, so the port must outlive its use.
void gSetScriptPort(const stcScriptPort* port) { g_Port = port != nullptr ? port : &kDefaults; }
