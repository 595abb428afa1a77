#pragma once
// Sound manager start-up and shut-down.

#include <cstdint>

struct SoundInitParams {
    uint32_t poolSize[3];
};

SoundInitParams* InitSoundParams(SoundInitParams* params);
int InitSound(const SoundInitParams* params);
int TermSound();
