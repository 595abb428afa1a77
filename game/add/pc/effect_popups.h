#pragma once
// The effect tasks every screen raises its short-lived popups with: message
// windows of one or two lines, message windows with a title line, and
// notice rows that slide across the screen. Each is a data block with an
// update callback in the draw-callback table at priority 10: made in one
// call, it then draws itself once a frame, counts its frames by
// gIsGameRunning (a paused popup stands still) and frees itself.
//
// Three counters tell the screens that popups are showing, so that they
// hold their input meanwhile. A game reset zeroes them and frees the notice
// rows without ending the popups still running; it advances a reset
// generation that every popup carries, and a popup made before the reset
// neither lowers the counters nor frees a row when it ends (the rows and
// counts then belong to popups made after it). Main thread only.

#include <cstdint>

inline constexpr int32_t kEffectTaskPriority = 10;
// A popup record's 16-bit field set from a wider value: held to the range.
inline int16_t gEffectShort(int32_t v) {
    return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}
inline constexpr int32_t kEffectTextSize = 256;
inline constexpr int32_t kNoticeRowCount = 12;
inline constexpr int32_t kNoticeFrames = 90;

// Raised by every message window, titled window and notice row (and the
// item popups, confirm window and banners).
extern int32_t g_EffectPopupCount;
// Raised by message windows and titled windows (and the item popups and the
// confirm window).
extern int32_t g_EffectMessageCount;
// Raised by the character and icon popups (a pair counts 2).
extern int32_t g_EffectCharaPopupCount;
// One flag per notice row, 1 while a notice holds it; row n lies at
// y = 31 + 28 n.
extern int32_t g_NoticeRowUsed[kNoticeRowCount];

struct stcEffectMessageWindow {
    int32_t mColour[4];
    char mText1[kEffectTextSize];
    char mText2[kEffectTextSize];
    int16_t mX, mY, mWidth, mLines;
    int16_t mFrames, mFramesTotal, mDelay;
    uint32_t mGeneration;
};

struct stcEffectTitledWindow {
    int32_t mColour[4];
    char mText1[kEffectTextSize];
    char mText2[kEffectTextSize];
    char mTitle[kEffectTextSize];
    int16_t mX, mY, mWidth, mRows;
    int16_t mFrames, mFramesTotal, mDelay;
    uint32_t mGeneration;
};

struct stcEffectNoticeRow {
    int16_t mY, mElapsed, mTotal, mDelay;
    int16_t mRow;  // -1: holds no row
    char mText[kEffectTextSize];
    uint32_t mGeneration;
};

// x < 0 centres horizontally, y < 0 vertically, width < 0 sizes the window
// to its texts. Nothing is made (and nothing said) when the block cannot be
// had or the callback table is full.
void gEffectMessageWindow(int32_t x, int32_t y, int32_t width, int32_t lines, int32_t frames,
                          const int32_t colour[4], const char* text1, const char* text2, int32_t delay);
// Width -1; 2 lines when text2 is given and not empty, else 1.
void gEffectMessageWindowAuto(int32_t x, int32_t y, int32_t frames, const int32_t colour[4], const char* text1,
                              const char* text2, int32_t delay);
void gEffectTitledMessageWindow(int32_t x, int32_t y, int32_t width, int32_t lines, int32_t frames,
                                const int32_t colour[4], const char* title, const char* text1, const char* text2,
                                int32_t delay);
// Where the next stacked message window goes: y 246, 164 or 82 by the open
// message windows modulo 3, and the wave (callers delay by 120 per wave).
void gGetEffectMessageSlot(int32_t* y, int32_t* wave);
// mode 0: the first free row (none when all 12 are held); 1: row 0 held or
// not; other: no row. A null text makes nothing.
void gEffectNoticeRow(int32_t y, int32_t delay, const char* text, int32_t mode);
// At the first free row's y, or 27 when all are held.
void gEffectNoticeRowAuto(int32_t delay, const char* text, int32_t mode);
void gClearNoticeRows();
// True while any of the three counters is above 0.
bool gIsEffectPopupActive();

// The popups' part of the game reset: counters 0, rows free, and the reset
// generation advanced so that the popups still running keep their hands off
// both when they end.
void gResetEffectPopups();
// The generation popups take when made, and the test they pass when they
// end: true when the reset since has not happened.
uint32_t gEffectPopupGeneration();
bool gIsCurrentEffectGeneration(uint32_t generation);

// The update callbacks, reached only through the draw-callback table.
uint8_t gEffectMessageWindowUpdate(void* block);
uint8_t gEffectTitledMessageWindowUpdate(void* block);
uint8_t gEffectNoticeRowUpdate(void* block);

// Copies a text into a popup's field through the game's one text copy: null
// is empty; one longer than 254 bytes reports "max > len" and is cut at 254
// bytes, never inside a character.
void gCopyPopupText(char* field, const char* text);
