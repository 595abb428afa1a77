/*
 * Keeps the script interpreter's single hook table, replaced whole by copy and read by reference.
 */
#include "game/rt560e/flows/script/script_services.h"

namespace {
stcScriptServices g_Services = {};
}  // namespace

void gSetScriptServices(const stcScriptServices* services) { g_Services = services != nullptr ? *services : stcScriptServices{}; }

const stcScriptServices& gScriptServices() { return g_Services; }
