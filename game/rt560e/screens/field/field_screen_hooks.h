#pragma once
// What the field's result tally, its notices and the torture room ask of
// the PC layer's popups, panels, windows and character lists. Installed by
// the game's start-up (gInstallGameHooks, through gInstallFieldWalkHooks).
// Main thread only.

#include <cstdint>

struct stcCharaRecord;
struct stcItemWork;

struct stcFieldScreenHooks {
    // A popup with an icon (horizontally centred), two lines, for 120 frames
    // after `delay` frames.
    void (*mIconPopup)(int32_t y, int32_t width, const int32_t colour[4], int32_t iconType, int32_t delay,
                       const char* text1, const char* text2);
    // A popup with the class model of the char.dat row of the class (scale
    // 2.0), or two side by side.
    void (*mCharaPopup)(int32_t y, int32_t width, int32_t classId, int32_t motion, const int32_t colour[4],
                        const char* text1, const char* text2, int32_t delay);
    void (*mCharaPairPopup)(int32_t y, int32_t width, int32_t classId1, int32_t motion1, int32_t classId2,
                            int32_t motion2, const int32_t colour[4], const char* text1, const char* text2,
                            int32_t delay);
    // The popup of a new class (committee) and of a newly unlocked
    // character (an entry of the unlocked-class list), centred.
    void (*mCharaTypePopup)(int32_t y, int32_t committeeId, int32_t delay);
    void (*mCharaNamePopup)(int32_t y, int32_t entry, int32_t delay);
    // A message window; x -1 centres it, width -1 fits the texts.
    void (*mMessageWindow)(int32_t x, int32_t y, int32_t width, int32_t lines, int32_t frames,
                           const int32_t colour[4], const char* text1, const char* text2);
    // The item's resident pages panel.
    void (*mDrawItemEntryPages)(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth);
    // The character status window of a record (mode 100: the summary).
    void (*mCharaStatusWindow)(int32_t x, int32_t y, const stcCharaRecord* record, int32_t mode);
    // The base menu's character list back to its top, and the guest the
    // lists have chosen (the menu's character index).
    void (*mResetCharaList)();
    int32_t (*mSelectedChara)();
    // The guest list picker: 1 when a guest was chosen, -1 on cancel, 0
    // while it stays.
    int32_t (*mGuestListPicker)();
    // A message window with its width from the texts, centred at x -1.
    void (*mMessageWindowAuto)(int32_t x, int32_t y, int32_t frames, const int32_t colour[4], const char* text);
};
const stcFieldScreenHooks& gFieldScreenHooks();
// Null puts the defaults back.
void gSetFieldScreenHooks(const stcFieldScreenHooks* hooks);
