// talk.dat from outside bytes, stepped with presses taken from the input:
// the first 8 bytes give the presses (one bit a frame, decide, cancel, skip
// and mouse clicks by turns), the rest is the talk block, loaded as the load
// queue loads it. Every record's talk (up to 16) runs 96 frames through the
// talk update.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/flows/script/script_services.h"
#include "game/rt560e/flows/script/script_talk.h"

namespace {

uint64_t g_Presses = 0;
int32_t g_Frame = 0;

bool Pressed(int32_t kind) { return ((g_Presses >> (g_Frame % 64)) & 1) != 0 && (g_Frame % 4) == kind; }
bool Press() { return Pressed(0); }
bool ButtonNew(int32_t button) { return Pressed(button == 9 ? 2 : (button == kTalkCancel ? 1 : 0)); }
bool ButtonHeld(int32_t button) { return button == kTalkCancel && Pressed(1); }
bool MouseBit(uint32_t bit) { return bit == 0x1 && Pressed(3); }
bool Mouse(int32_t out[2]) {
    out[0] = 100;
    out[1] = 33 + 28 * (g_Frame % 8);
    return Pressed(3);
}
bool PortraitLoad(int32_t, int32_t) { return true; }
bool Playing(int32_t channel) { return Pressed(channel); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = [] {
        stcScriptServices services{};
        services.mIsPress = Press;
        services.mIsMsgVoicePlaying = Playing;
        gSetScriptServices(&services);
        stcTalkServices talk{};
        talk.mIsButtonNew = ButtonNew;
        talk.mIsButtonHeld = ButtonHeld;
        talk.mIsButtonRepeat = ButtonNew;
        talk.mTestMouseBit = MouseBit;
        talk.mGetMouse = Mouse;
        talk.mPortraitLoad = PortraitLoad;
        gSetTalkServices(&talk);
        return true;
    }();
    (void)installed;
    if (size < 8 || size > (1u << 20)) return 0;
    std::memcpy(&g_Presses, data, 8);
    const size_t talkSize = size - 8;
    if (!script.mAllocData(16, talkSize > 0 ? static_cast<int32_t>(talkSize) : 1)) return 0;
    if (talkSize > 0) std::memcpy(script.mTalkData, data + 8, talkSize);
    script.mLoadData();
    // Flags that let the skips run.
    gSetGameFlag(2203);
    gSetGameFlag(2205);
    gSetGameFlag(2209);
    for (int32_t i = 0; i < script.TalkCount && i < 16; ++i) {
        const stcTalkEntry entry = gReadTalkEntry(script.TalkRecords, i);
        gResetScripts();
        script.mStartTalkFixed(entry.KeyA, entry.KeyB, entry.KeyC, nullptr);
        for (g_Frame = 0; g_Frame < 96 && script.mIsTalkActive(); ++g_Frame) script.mUpdateTalk();
    }
    gResetScripts();
    script.mFreeData();
    gClearGameFlags();
    return 0;
}
