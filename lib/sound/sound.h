#pragma once
// Sound manager start-up, per-frame step and shut-down.

#include <cstdint>

struct SoundInitParams {
    // In this order: player count, sound data count, held-data slot count.
    uint32_t poolSize[3];
};

// Fills the defaults 256, 256 and 128.
SoundInitParams* InitSoundParams(SoundInitParams* params);
// Creates the sound manager (g_SndMgr) with the pool sizes, null taking the
// defaults, and opens the output device. Returns 0, also when the device
// failed (the game then stays silent).
int InitSound(const SoundInitParams* params);
// The manager's per-frame step, on the main thread.
void UpdateSound();
// Destroys the manager. Returns 0.
int TermSound();
