#pragma once
// File manager start-up, per-frame step and shut-down.

#include <cstdint>

struct FileInitParams {
    uint32_t handleCount;        // default 256
    uint16_t createManager;      // default 1
    uint16_t workerThreadCount;  // default 4
    int32_t packDevice;          // default 1
    void* unused;
};

int InitFile(const FileInitParams* params);
void UpdateFile();
int TermFile();
