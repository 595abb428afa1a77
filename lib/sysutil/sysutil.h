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
// The per-frame step of the achievement, save-utility and web-page services.
// Stand-in until the save data's engine save utility with the achievement
// and web-page services is built: it does nothing. Returns 0.
int UpdateSysUtil();
