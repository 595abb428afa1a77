/*
 * Maps option numbers to fields of the configuration manager through a pair of functions, which
 * gBindConfigOptions publishes as one access record.
 */
#include "game/rt560e/kit/system/config_options.h"

#include <cstdint>

#include "game/add/settings/configmanager.h"
#include "game/rt560e/records/game/game_work.h"

namespace {

// Number 2 has no field here: it reads 0 like an unknown number, and WriteConfig drops it. Both
// switches have to keep the same numbering.
int32_t ReadConfig(int32_t number) {
    const clsConfigManager* config = g_ConfigManager;
    if (config == nullptr) return 0;
    switch (number) {
    case 0: return config->mGetTextLanguage();
    case 1: return config->mVoiceLanguage;
    case 3: return config->mSplitSizeResolution;
    case 4: return config->mWindowMode;
    case 5: return config->mVSync;
    case 6: return config->mAA;
    case 7: return config->mButtonGuide;
    case 8: return config->mUseMouse;
    default: return 0;
    }
}

// Options 3, 4, 5, 6 and 8 keep only the low byte, so writing 300 stores 44; the others take the
// whole value.
void WriteConfig(int32_t number, int32_t value) {
    clsConfigManager* config = g_ConfigManager;
    if (config == nullptr) return;
    const auto byte = static_cast<uint8_t>(value);
    switch (number) {
    case 0: config->mSetTextLanguage(value); return;
    case 1: config->mVoiceLanguage = value; return;
    case 3: config->mSplitSizeResolution = byte; return;
    case 4: config->mWindowMode = byte; return;
    case 5: config->mVSync = byte; return;
    case 6: config->mAA = byte; return;
    case 7: config->mButtonGuide = value; return;
    case 8: config->mUseMouse = byte; return;
    default: return;
    }
}

// Static storage, because the binding keeps this record's address after the call returns.
const stcConfigOptionAccess kConfigAccess = {ReadConfig, WriteConfig};

}  // namespace

void gBindConfigOptions() { g_ConfigOptionAccess = &kConfigAccess; }
