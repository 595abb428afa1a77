/*
 * Creates, steps and deletes the one global sound manager; the pointer is nulled after the delete,
 * so a later UpdateSound does nothing and TermSound can be repeated.
 */
#include "sound/sound.h"

#include "sound/snd_mgr.h"

SoundInitParams* InitSoundParams(SoundInitParams* params) {
    *params = {{256, 256, 128}};
    return params;
}

int InitSound(const SoundInitParams* params) {
    SoundInitParams defaults;
    if (!params) params = InitSoundParams(&defaults);
    g_SndMgr = new Zant::Sound::CSndMgr(params->poolSize[0], params->poolSize[1], params->poolSize[2]);
    return 0;
}

void UpdateSound() {
    if (g_SndMgr) g_SndMgr->update();
}

int TermSound() {
    delete g_SndMgr;
    g_SndMgr = nullptr;
    return 0;
}
