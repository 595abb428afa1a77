// script.dat from outside bytes: the archive is loaded as the load queue
// loads it; when it is accepted, the numbers of its first 64 entries start
// as roots and every root runs 16 frames, each with the scripts' budget of a
// frame, decoding with the program's command table (every command group and
// the script services installed as the start-up installs them, the roots'
// draw callbacks from a pool of the target's own, since it runs them by
// hand); then the data is freed with
// whatever still runs.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/flows/script/script_services.h"

namespace {

// A draw-callback pool of its own: the roots run by hand below.
uint8_t g_Handles[kScriptSlotCount];
void* Register(uint8_t (*)(void*), void*, int32_t) {
    static int32_t next = 0;
    return &g_Handles[next++ % kScriptSlotCount];
}
void Unregister(void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = [] {
        gInstallGameHooks();
        stcScriptServices services = gScriptServices();
        services.mRegisterDrawCallback = Register;
        services.mUnregisterDrawCallback = Unregister;
        gSetScriptServices(&services);
        return true;
    }();
    (void)installed;
    if (size == 0 || size > (1u << 20)) return 0;
    if (!script.mAllocData(static_cast<int32_t>(size), 16)) return 0;
    std::memcpy(script.mScriptData, data, size);
    script.mLoadData();
    for (int32_t i = 0; i < script.ScriptCount && i < 64; ++i) gStartScript(script.mGetNumber(i), nullptr);
    for (int32_t frame = 0; frame < 16; ++frame) {
        gBeginScriptFrame();
        for (clsScriptWork* work : script.Slots) {
            if (work != nullptr && !gScriptTaskUpdate(work)) {
                // ended and freed
            }
        }
    }
    script.mFreeData();
    return 0;
}
