#pragma once
// The PC settings object as the game's start-up makes it: config.ini, then
// keysettings.bin, then the window-size tracking the window hook tests.
//
// Stand-in until the configuration manager is built: no file is read or
// written, and every setting keeps its default.

#include <cstdint>

class clsConfigManager {
public:
    // Reads config.ini.
    void mInit() {}
    // Reads keysettings.bin.
    void mReadKeySettings() {}

    // Set once the game's start-up is through: the window hook then records
    // new window sizes.
    uint8_t mTrackWindowSize = 0;
};

extern clsConfigManager* g_ConfigManager;
