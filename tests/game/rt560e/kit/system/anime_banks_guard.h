#pragma once
// Puts the animation banks back as a test found them. A screen that a test
// enters may enable the banks (the field and base set-ups, the start-up) and
// ask them for tables that no frame of the test ever loads; left so, the
// banks stay busy and a later test's battle waits on them for good.

#include <cstdint>

#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"

namespace animetest {

class AnimeBanksGuard {
public:
    AnimeBanksGuard() {
        const stcAnimeTableBank* bank = gGetAnimeTableBank(0);
        mWasEnabled = bank != nullptr ? static_cast<int32_t>(bank->mEnabled) : 0;
    }
    ~AnimeBanksGuard() {
        for (int32_t b = 0; b < 3; ++b) {
            if (stcAnimeTableBank* bank = gGetAnimeTableBank(b)) bank->mClearAll(1);
        }
        gEnableAnimeTables(mWasEnabled);
    }
    AnimeBanksGuard(const AnimeBanksGuard&) = delete;
    AnimeBanksGuard& operator=(const AnimeBanksGuard&) = delete;

private:
    int32_t mWasEnabled = 0;
};

}  // namespace animetest
