#pragma once
// Reads the delayed model effect (gEffectQuad) that a call starts, without a
// fake: draw callback slots are taken first free first, so the effect task
// lies between a probe slot taken just before the call and one taken just
// after it.

#include <cstdint>

#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/wrap/tisk/common/tov_memory.h"

namespace quadprobe {

inline uint8_t KeepProbe(void*) { return 1; }

// The quad the call made into *out; false when it made none (or more than
// one). The quad's task is taken back unrun.
template <class Call>
bool QuadMadeBy(Call call, stcEffectQuad* out) {
    stcDrawCallback* before = gRegisterDrawCallback(KeepProbe, nullptr);
    call();
    stcDrawCallback* after = gRegisterDrawCallback(KeepProbe, nullptr);
    int32_t found = 0;
    if (before != nullptr && after != nullptr) {
        for (stcDrawCallback* slot = before + 1; slot < after; ++slot) {
            if (slot->mCallback != gEffectQuadUpdate) continue;
            *out = *static_cast<const stcEffectQuad*>(slot->mUser);
            void* block = slot->mUser;
            gUnregisterDrawCallback(slot);
            tovMemFree(block);
            ++found;
        }
    }
    gUnregisterDrawCallback(before);
    gUnregisterDrawCallback(after);
    return found == 1;
}

// How many quads of effect `effectIndex` the call made; every quad it made
// is taken back unrun.
template <class Call>
int32_t QuadsOfEffectMadeBy(Call call, int32_t effectIndex) {
    stcDrawCallback* before = gRegisterDrawCallback(KeepProbe, nullptr);
    call();
    stcDrawCallback* after = gRegisterDrawCallback(KeepProbe, nullptr);
    int32_t found = 0;
    if (before != nullptr && after != nullptr) {
        for (stcDrawCallback* slot = before + 1; slot < after; ++slot) {
            if (slot->mCallback != gEffectQuadUpdate) continue;
            void* block = slot->mUser;
            if (static_cast<const stcEffectQuad*>(block)->mEffectIndex == effectIndex) ++found;
            gUnregisterDrawCallback(slot);
            tovMemFree(block);
        }
    }
    gUnregisterDrawCallback(before);
    gUnregisterDrawCallback(after);
    return found;
}

}  // namespace quadprobe
