#pragma once
// System utilities: the achievement queue, the web-page stub and the save
// utility.

#include <cstdint>

struct SaveUtilParams {
    const char* titleId;
    const char* identifier;
    uint32_t slotCount;
};

struct SysUtilInitParams {
    uint32_t achievementQueueSize;
    SaveUtilParams saveUtil;
};

SysUtilInitParams SysUtilDefaultParams();
int InitSysUtil(const SysUtilInitParams* params);
