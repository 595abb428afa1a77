#pragma once
// What the targets that run screens frame by frame share (besides the game's
// hooks and the animation players' pool, game_hooks_fuzz.h): the end of a
// frame as the game's frame ends it (the draw callbacks, the effect
// animations and popups among them), the check that an input gave back every
// animation player and draw callback it took, the cursor services bound to
// the PC mouse as the start-up binds them with a frame's mouse taken from 4
// input bytes (its screen byte, its event bits, its pointer), the unlocked
// classes from the input, and a char.dat member whose rows carry the classes
// and the bytes the input gives them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "anm/anm_play.h"
#include "byte_reader_fuzz.h"
#include "game/add/pc/cursor_mouse.h"
#include "game/add/pc/pc_mouse.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/kit/system/pause.h"

namespace screenfuzz {

constexpr uint32_t kLeftPress = 0x1, kLeftHeld = 0x2, kRightPress = 0x400;
constexpr uint32_t kWheelUp = 0x200000, kWheelDown = 0x400000;

// The mouse of the frames, in g_PcMouse while it lives.
class FrameMouse {
public:
    FrameMouse() : mSaved(g_PcMouse) {
        static const bool installed = [] {
            gInstallCursorMouse();
            return true;
        }();
        (void)installed;
        static clsPcMouse mouse;
        mMouse = &mouse;
        mMouse->mEnabled = 1;
        mMouse->mUsable = 1;
        g_PcMouse = mMouse;
    }
    ~FrameMouse() { g_PcMouse = mSaved; }
    FrameMouse(const FrameMouse&) = delete;
    FrameMouse& operator=(const FrameMouse&) = delete;

    // Byte 1: left press and held (bits 0, 1), moved (2), right press (5),
    // wheel up (6) and down (7); the pointer at (4 x byte 2, 2 x byte 3 plus
    // the high nibble of byte 0).
    void Set(const uint8_t frame[4]) {
        mMouse->mEvents = (frame[1] & 0x3u) | (frame[1] & 0x20u ? kRightPress : 0u) |
                          (frame[1] & 0x40u ? kWheelUp : 0u) | (frame[1] & 0x80u ? kWheelDown : 0u);
        mMouse->mMoved = (frame[1] >> 2) & 1;
        mMouse->mX = frame[2] * 4;
        mMouse->mY = frame[3] * 2 + (frame[0] >> 4);
    }

private:
    clsPcMouse* mSaved;
    clsPcMouse* mMouse = nullptr;
};

// The end of a frame's work as the game's frame ends it.
inline void EndFrame() { gRunDrawCallbacks(); }

// The animation players (but the cursor's, which the game keeps for its
// whole run) and draw callbacks in use when made; Check answers whether they
// are the same again once every effect animation the input started was
// stopped and the frames a popup still shown needs to close ran (at most
// kFramesToClose).
class TakenBack {
public:
    static constexpr int32_t kFramesToClose = 1200;
    TakenBack() : mPlayers(Players()), mCallbacks(gGetDrawCallbackCount()) { gEffectAnimeStopAllOff(); }
    bool Check() {
        gEffectAnimeStopAll();
        for (int32_t f = 0; f < kFramesToClose && gGetDrawCallbackCount() != mCallbacks; ++f) EndFrame();
        EndFrame();
        gEffectAnimeStopAllOff();
        return Players() == mPlayers && gGetDrawCallbackCount() == mCallbacks;
    }

private:
    static int32_t Players() { return g_AnmTableControl.managers.mUsed - (g_Cursor.mAnim != nullptr ? 1 : 0); }
    int32_t mPlayers, mCallbacks;
};

// A class id mostly of one of the three kinds the facilities and the class
// choice tell apart (humanoid 10-999, the monster families 1010-1309 and
// 2010-2299), some anything.
inline uint16_t ClassOfKinds(bytefuzz::Reader& in) {
    const uint16_t w = in.u16();
    switch (w % 4) {
        case 0: return static_cast<uint16_t>(10 + (w >> 2) % 990);
        case 1: return static_cast<uint16_t>(1010 + (w >> 2) % 300);
        case 2: return static_cast<uint16_t>(2010 + (w >> 2) % 290);
        default: return static_cast<uint16_t>(w >> 2);
    }
}

// The unlocked-class entry an input byte picks (13 apart over the list).
inline stcUnlockedClass& UnlockedAt(uint8_t pick) {
    constexpr int32_t kRows = sizeof g_GameWork.unlockedClasses / sizeof g_GameWork.unlockedClasses[0];
    return g_GameWork.unlockedClasses[(pick * 13) % kRows];
}

// The first `rows` entries UnlockedAt picks: by the input's byte, the class
// `kin(byte)` gives (one of a family the screen shows), a class of
// ClassOfKinds, or none.
template <class Kin>
void FillUnlockedClasses(bytefuzz::Reader& in, int32_t rows, Kin kin) {
    for (int32_t b = 0; b < rows; ++b) {
        const uint8_t pick = in.u8();
        uint16_t id = 0;
        if (pick % 3 == 0) {
            id = kin(pick);
        } else if (pick % 3 == 1) {
            id = ClassOfKinds(in);
        }
        UnlockedAt(static_cast<uint8_t>(b)).classId = id;
    }
}

// A plain char.dat member (its row count, 2 bytes not read, the rows of 684
// bytes), one row a class with the class id at 404.
class ClassRowsMember {
public:
    static constexpr size_t kRowSize = 684;
    ClassRowsMember() : mBytes(4, 0) {}
    uint8_t* Add(uint16_t classId) {
        const size_t at = mBytes.size();
        mBytes.resize(at + kRowSize, 0);
        uint8_t* row = mBytes.data() + at;
        row[404] = static_cast<uint8_t>(classId);
        row[405] = static_cast<uint8_t>(classId >> 8);
        const uint16_t count = static_cast<uint16_t>((mBytes.size() - 4) / kRowSize);
        mBytes[0] = static_cast<uint8_t>(count);
        mBytes[1] = static_cast<uint8_t>(count >> 8);
        return row;
    }
    std::vector<uint8_t>& Bytes() { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

}  // namespace screenfuzz
