#include "sound/sound.h"

#include "core/memory/heap.h"

namespace Zant::Sound {

// The sound manager as far as start-up and shut-down see it: its pool sizes.
class CSndMgr : public Zant::Core::CZeroFillNew {
public:
    uint32_t poolSize[3];
};

}  // namespace Zant::Sound

namespace {
Zant::Sound::CSndMgr* g_SndMgr = nullptr;
}

SoundInitParams* InitSoundParams(SoundInitParams* params) {
    *params = {{256, 256, 128}};
    return params;
}

int InitSound(const SoundInitParams* params) {
    SoundInitParams defaults;
    if (!params) params = InitSoundParams(&defaults);
    g_SndMgr = new Zant::Sound::CSndMgr();
    if (g_SndMgr) {
        for (int i = 0; i < 3; ++i) g_SndMgr->poolSize[i] = params->poolSize[i];
    }
    return 0;
}

int TermSound() {
    delete g_SndMgr;
    g_SndMgr = nullptr;
    return 0;
}
