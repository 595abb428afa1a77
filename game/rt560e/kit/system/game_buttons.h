#pragma once
// The game buttons: 29 logical buttons, each bound to up to two keys and one
// pad slot (game/add/settings/configmanager.h). Once a frame gPollInput takes
// a snapshot of the keyboard and of pad 0, turns the pad into the frame's
// pad word, keeps 300 frames of pad and key words and runs the game's own
// hold counters and auto-repeat; the queries answer from that snapshot for
// the rest of the frame. Only player 0 exists: every query answers nothing
// for another player. Main thread only.

#include <cstdint>

#include "game/add/settings/pad_kind.h"

inline constexpr int32_t kPadBitCount = 29;
inline constexpr int32_t kInputHistoryLength = 300;

extern int32_t g_CancelButton;  // 7
extern int32_t g_DecideButton;  // 8

// A view of a history ring: its first entry and the entry of this frame.
struct stcInputHistory {
    const uint32_t* mStart;
    int32_t mPosition;
};

// The engine's mask of a pad bit 0-15 (bits 16-18 and anything else: every
// bit, which stands for any pad input).
uint64_t gPadBitToMask(int32_t padBit);
// A game button's pad bit: its pad slot through the pad remap (slots 0-15)
// or the stick direction (slots 16-23 give bits 19-26); -1 for none.
int32_t gPadAssignToBit(int32_t button);

// 2: newly pressed this frame; 1: an auto-repeat pulse (held frames 14, 17,
// 20 and so on); 0 otherwise.
int32_t gIsButtonPressed(int32_t button, int32_t player);
bool gIsButtonTriggered(int32_t button, int32_t player);
bool gIsButtonHeldRaw(int32_t button, int32_t player);
// From the engine's devices directly: the bound keys (with `withKeys`) or
// pad 0's pressed or held mask.
bool gIsKeyTriggered(int32_t button, int32_t player, bool withKeys);
bool gIsKeyHeld(int32_t button, int32_t player);
// Holds a button of player 0 for gIsKeyHeld without any device (tests of the
// frame step).
void gSetButtonHeld(int32_t button, bool held);
// A bound key down in this poll and up in the previous one (false in
// scripted mode).
bool gIsButtonKeyTriggered(int32_t button, int32_t player);
// A key went down this frame, input enabled or not (not while the Steam
// overlay is shown).
bool gIsScanCodePressed(int32_t scanCode);
bool gIsPadBitPressed(int32_t pad, int32_t padBit);
// Stick 0 left, 1 right.
int32_t gGetStickX(int32_t stick, int32_t player);
int32_t gGetStickY(int32_t stick, int32_t player);
bool gStickAsButton(int32_t padBit, int32_t player);
uint8_t gIsInputEnabled();
int32_t gIsScriptedInput();
int32_t gGetDirectionInputMode();
void gGetScriptedStick(float* x, float* y, int32_t stick);
stcInputHistory gGetPadHistory(int32_t player);
stcInputHistory gGetKeyHistory();

// The per-frame poll; only the frame step calls it.
void gPollInput();
// Every query answers nothing until the next poll.
void gDisableInputThisFrame();
// A pad bit still held gives no auto-repeat until released once.
void gResetButtonStates();
// The start-up (before the title): cleared state, repeat delay 14 and
// interval 3 for every pad bit and key, direction input mode 1.
void gInitGameInput();
void gClearInputState();
void gSetStickAsButtons(uint8_t on);
uint8_t gGetStickAsButtons();
void gSetEditorDirectionKeys(uint8_t on);
void gSetDirectionInputMode(int32_t mode);
void gSetScriptedInputMode(int32_t mode);
void gSetScriptedButton(int32_t button, uint8_t value, int32_t player);
void gSetScriptedStick(float x, float y, int32_t stick);
int32_t gScriptButtonToGameButton(int32_t code);
void gInputFlushHook();
