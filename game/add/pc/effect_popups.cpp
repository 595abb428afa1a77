/*
 * Draws timed message windows, windows with a title band, and notice strips that slide across the
 * screen. Each maker registers a block with its update callback, fills in the block and raises the
 * shared counters. The update then waits out the delay, draws from the frame count, and at the end
 * lowers the counters, frees the block and returns 0. Placement helpers read the counters and the
 * row table, so these must match the popups still alive. A reset clears them without ending
 * running popups, and the generation number stops those from altering the new counts.
 */
#include "game/add/pc/effect_popups.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/assert.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

// Raised when a popup is made, not when its delay ends, so a popup still waiting already counts.
int32_t g_EffectPopupCount = 0;
// Counts both plain and titled message windows, and picks the next position in
// gGetEffectMessageSlot.
int32_t g_EffectMessageCount = 0;
int32_t g_EffectCharaPopupCount = 0;
// Nonzero while a notice holds that row. Notices made with a mode other than 0 or 1 never mark
// one.
int32_t g_NoticeRowUsed[kNoticeRowCount] = {};

namespace {

constexpr int32_t kPopupLayer = 7;
constexpr uint32_t kWindowDepth = 6;
constexpr uint32_t kBandDepth = 5;
constexpr uint32_t kTitleDepth = 4;
constexpr int32_t kTitleColour[4] = {102, 110, 119, 128};
constexpr int32_t kNoticeTextColour[4] = {128, 128, 128, 128};

// Stamped into each block when made and raised by gResetEffectPopups. Without it, a popup from
// before a reset would, on ending, lower a count that now belongs to a newer popup.
uint32_t g_Generation = 0;

// The layer sits in the bits above the low twelve: 7 * 4096 = 28672. A layer above 15 would not
// fit in 16 bits.
uint16_t PopupSortKey() { return static_cast<uint16_t>(kPopupLayer * 4096); }

// A block from the engine heaps with its callback registered at priority
// 10; null (and nothing left behind) when either fails.
template <class Block>
Block* MakeTask(uint8_t (*update)(void*)) {
    void* memory = tovMemAlloc(sizeof(Block), 16, __FILE__, __LINE__);
    if (memory == nullptr) return nullptr;
    // The updates hand the block to tovMemFree without running a destructor, so Block must hold
    // only plain data. Callers fill the fields after registration, so the callback must not run
    // before the maker has returned.
    Block* block = new (memory) Block{};
    stcDrawCallback* slot = gRegisterDrawCallback(update, block);
    if (slot == nullptr) {
        tovMemFree(memory);
        return nullptr;
    }
    slot->mSetPriority(kEffectTaskPriority);
    block->mGeneration = g_Generation;
    return block;
}

// Stops at zero, so an unmatched release cannot make a counter negative.
void Lower(int32_t& counter) {
    if (counter > 0) --counter;
}


// A null colour gives 128 in all four parts.
void CopyColour(int32_t out[4], const int32_t colour[4]) {
    static constexpr int32_t kWhite[4] = {128, 128, 128, 128};
    std::memcpy(out, colour != nullptr ? colour : kWhite, sizeof(int32_t) * 4);
}

// The window's drawn rectangle in phase p: it grows about its centre from a
// third of its width and half its height over the first 10 updates and
// shrinks back over the last 10.
struct Rect {
    int32_t x, y, w, h;
};
Rect PhaseRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t p) {
    if (p > 10) return {x, y, width, height};
    const int32_t w = width * (p + 5) / 15;
    const int32_t h = height * (p + 10) / 20;
    // Half of the lost size is added to each corner, which keeps the centre still. A 300 by 40
    // window in phase 0 is drawn 100 by 20, moved by 100 and 10.
    return {x + width / 2 - w / 2, y + height / 2 - h / 2, w, h};
}

// Turns the falling frame count into a distance from the nearer end. With a total of 60, frames 60
// gives 0, 49 gives 11 and 10 gives 10. The windows draw their text only above phase 10, so a
// total under 22 never shows any.
int32_t Phase(int32_t frames, int32_t total) { return frames > 10 ? total - frames : frames; }

}  // namespace

// The size is not checked against the pointer, so field must have room for kEffectTextSize bytes.
void gCopyPopupText(char* field, const char* text) {
    gCopyText(field, kEffectTextSize, text, kEffectTextSize - 2);
}

// ---- counters and rows ----

bool gIsEffectPopupActive() {
    return g_EffectPopupCount > 0 || g_EffectMessageCount > 0 || g_EffectCharaPopupCount > 0;
}

void gClearNoticeRows() { std::fill(std::begin(g_NoticeRowUsed), std::end(g_NoticeRowUsed), 0); }

// Popups already running keep drawing until their frames run out; raising the generation is what
// cuts them off from the cleared counters and rows.
void gResetEffectPopups() {
    g_EffectPopupCount = 0;
    g_EffectMessageCount = 0;
    g_EffectCharaPopupCount = 0;
    gClearNoticeRows();
    ++g_Generation;
}

uint32_t gEffectPopupGeneration() { return g_Generation; }
bool gIsCurrentEffectGeneration(uint32_t generation) { return generation == g_Generation; }

// Three heights are used in turn, and wave tells how many full rounds came before: with 4 windows
// open, y is 164 and wave is 1. Either pointer may be null.
void gGetEffectMessageSlot(int32_t* y, int32_t* wave) {
    static constexpr int32_t kSlots[3] = {246, 164, 82};
    const int32_t open = std::max(g_EffectMessageCount, 0);
    if (y != nullptr) *y = kSlots[open % 3];
    if (wave != nullptr) *wave = open / 3;
}

// ---- message window ----

void gEffectMessageWindow(int32_t x, int32_t y, int32_t width, int32_t lines, int32_t frames,
                          const int32_t colour[4], const char* text1, const char* text2, int32_t delay) {
    stcEffectMessageWindow* w = MakeTask<stcEffectMessageWindow>(gEffectMessageWindowUpdate);
    if (w == nullptr) return;
    gCopyPopupText(w->mText1, text1);
    gCopyPopupText(w->mText2, text2);
    // A negative width means fit to the text: the widest line in use plus 10 pixels on each side.
    // This must come before x is worked out, since centring needs the final width.
    if (width < 0) {
        width = gGetTextWidth(w->mText1, 1.0f);
        if (lines > 1) width = std::max(width, gGetTextWidth(w->mText2, 1.0f));
        width += 20;
    }
    if (x < 0) x = (960 - width) / 2;
    // Negative x or y asks for centring, so neither can be used to place a window off the left or
    // top edge. Two lines give y = (532 - 56) / 2 = 238.
    if (y < 0) y = (532 - 28 * lines) / 2;
    CopyColour(w->mColour, colour);
    w->mX = gEffectShort(x);
    w->mY = gEffectShort(y);
    w->mWidth = gEffectShort(width);
    w->mLines = gEffectShort(lines);
    w->mFrames = w->mFramesTotal = gEffectShort(frames);
    w->mDelay = gEffectShort(delay);
    ++g_EffectPopupCount;
    ++g_EffectMessageCount;
}

void gEffectMessageWindowAuto(int32_t x, int32_t y, int32_t frames, const int32_t colour[4], const char* text1,
                              const char* text2, int32_t delay) {
    // Null and empty both count as no second line, so the window is then one row high.
    const int32_t lines = text2 != nullptr && text2[0] != '\0' ? 2 : 1;
    gEffectMessageWindow(x, y, -1, lines, frames, colour, text1, text2, delay);
}

uint8_t gEffectMessageWindowUpdate(void* block) {
    auto* w = static_cast<stcEffectMessageWindow*>(block);
    const int32_t running = gIsGameRunning();
    // While gIsGameRunning returns 0, neither the delay nor the frame count moves, and an open
    // window is drawn again in the same state.
    if (w->mDelay > 0) {
        w->mDelay = gEffectShort(w->mDelay - running);
        return 1;
    }
    const int32_t p = Phase(w->mFrames, w->mFramesTotal);
    const int32_t height = 28 * w->mLines + 12;
    const Rect r = PhaseRect(w->mX, w->mY, w->mWidth, height, p);
    // The last update runs with mFrames at 0, because the block lives until the count drops below
    // zero. Nothing is drawn on that pass.
    if (w->mFrames > 0) gDrawWindowFrame(r.x, r.y, kWindowDepth, r.w, r.h, kPopupLayer);
    if (p > 10) {
        gDrawText(r.x + 10, r.y + 6, kWindowDepth, w->mColour, w->mText1, kPopupLayer, 0);
        gDrawText(r.x + 10, r.y + 34, kWindowDepth, w->mColour, w->mText2, kPopupLayer, 0);
    }
    w->mFrames = gEffectShort(w->mFrames - running);
    if (w->mFrames >= 0) return 1;
    if (gIsCurrentEffectGeneration(w->mGeneration)) {
        Lower(g_EffectPopupCount);
        Lower(g_EffectMessageCount);
    }
    tovMemFree(w);
    return 0;
}

// ---- titled window ----

void gEffectTitledMessageWindow(int32_t x, int32_t y, int32_t width, int32_t lines, int32_t frames,
                                const int32_t colour[4], const char* title, const char* text1, const char* text2,
                                int32_t delay) {
    stcEffectTitledWindow* w = MakeTask<stcEffectTitledWindow>(gEffectTitledMessageWindowUpdate);
    if (w == nullptr) return;
    gCopyPopupText(w->mText1, text1);
    gCopyPopupText(w->mText2, text2);
    gCopyPopupText(w->mTitle, title);
    if (width < 0) {
        if (lines <= 1) {
            // A single line is sized by its bytes, not measured: each pair of bytes counts as 24
            // pixels, and an odd last byte is dropped. 20 bytes give 10 * 24 + 20 = 260.
            width = static_cast<int32_t>(std::strlen(w->mText1) / 2) * 24 + 20;
        } else {
            width = std::max(gGetTextWidth(w->mText1, 1.0f), gGetTextWidth(w->mText2, 1.0f)) + 20;
        }
    }
    if (x < 0) x = (960 - width) / 2;
    if (y < 0) y = (532 - 28 * lines) / 2;
    CopyColour(w->mColour, colour);
    w->mX = gEffectShort(x);
    w->mY = gEffectShort(y);
    w->mWidth = gEffectShort(width);
    // One more row for the title band: two text lines make 3 rows and a height of 28 * 3 + 12 =
    // 96.
    w->mRows = gEffectShort(lines + 1);
    w->mFrames = w->mFramesTotal = gEffectShort(frames);
    w->mDelay = gEffectShort(delay);
    ++g_EffectPopupCount;
    ++g_EffectMessageCount;
}

uint8_t gEffectTitledMessageWindowUpdate(void* block) {
    auto* w = static_cast<stcEffectTitledWindow*>(block);
    const int32_t running = gIsGameRunning();
    if (w->mDelay > 0) {
        w->mDelay = gEffectShort(w->mDelay - running);
        return 1;
    }
    const int32_t p = Phase(w->mFrames, w->mFramesTotal);
    const int32_t height = 28 * w->mRows + 12;
    const Rect r = PhaseRect(w->mX, w->mY, w->mWidth, height, p);
    gDrawWindowFrame(r.x, r.y, kWindowDepth, r.w, r.h, kPopupLayer);
    if (p > 10) {
        // The band covers the first row and leaves 7 pixels of the frame on each side; the text
        // lines start one row lower, at 34.
        tovDrawSprite(r.x + 7, r.y + 6, gUiDepth(kBandDepth), r.w - 14, 28, nullptr, 0, 0, 0, 0,
                      gPackColor(35, 40, 77, 200), PopupSortKey(), 1, 0);
        // Centred on the window, then moved 10 pixels right: at x 100 and width 300, a title 80
        // wide starts at 100 + 150 - 40 + 10 = 220.
        const int32_t titleX = r.x + r.w / 2 - gGetTextWidth(w->mTitle, 1.0f) / 2 + 10;
        gDrawText(titleX, r.y + 6, kTitleDepth, kTitleColour, w->mTitle, kPopupLayer, 0);
        gDrawText(r.x + 10, r.y + 34, kWindowDepth, w->mColour, w->mText1, kPopupLayer, 0);
        gDrawText(r.x + 10, r.y + 62, kWindowDepth, w->mColour, w->mText2, kPopupLayer, 0);
    }
    w->mFrames = gEffectShort(w->mFrames - running);
    // Ends as soon as the count reaches 0, one step earlier than the plain message window, so the
    // frame needs no check for zero before drawing.
    if (w->mFrames > 0) return 1;
    if (gIsCurrentEffectGeneration(w->mGeneration)) {
        Lower(g_EffectPopupCount);
        Lower(g_EffectMessageCount);
    }
    tovMemFree(w);
    return 0;
}

// ---- notice rows ----

void gEffectNoticeRow(int32_t y, int32_t delay, const char* text, int32_t mode) {
    if (text == nullptr) return;
    stcEffectNoticeRow* n = MakeTask<stcEffectNoticeRow>(gEffectNoticeRowUpdate);
    if (n == nullptr) return;
    n->mY = gEffectShort(y);
    n->mElapsed = 0;
    n->mTotal = kNoticeFrames;
    n->mDelay = gEffectShort(delay);
    // -1 means no row is held. It stays so for other modes, and in mode 0 when all rows are taken;
    // the notice still shows at the given y.
    n->mRow = -1;
    if (mode == 0) {
        for (int32_t row = 0; row < kNoticeRowCount; ++row) {
            if (g_NoticeRowUsed[row] != 0) continue;
            n->mRow = static_cast<int16_t>(row);
            g_NoticeRowUsed[row] = 1;
            break;
        }
    } else if (mode == 1) {
        // Mode 1 takes row 0 without looking whether it is already held.
        n->mRow = 0;
        g_NoticeRowUsed[0] = 1;
    }
    gCopyPopupText(n->mText, text);
    ++g_EffectPopupCount;
}

// Finds the first free row by the same search as mode 0 of gEffectNoticeRow, so the height matches
// the row then taken: row 2 gives 31 + 56 = 87. With no free row, y is 27.
void gEffectNoticeRowAuto(int32_t delay, const char* text, int32_t mode) {
    int32_t y = 27;
    for (int32_t row = 0; row < kNoticeRowCount; ++row) {
        if (g_NoticeRowUsed[row] == 0) {
            y = 31 + 28 * row;
            break;
        }
    }
    gEffectNoticeRow(y, delay, text, mode);
}

uint8_t gEffectNoticeRowUpdate(void* block) {
    auto* n = static_cast<stcEffectNoticeRow*>(block);
    const int32_t running = gIsGameRunning();
    if (n->mDelay > 0) {
        n->mDelay = gEffectShort(n->mDelay - running);
        return 1;
    }
    const int32_t t = n->mElapsed;
    const int32_t total = n->mTotal;
    // The fade climbs to 30 over the first 30 frames, holds until 60, then is whatever remains of
    // the total, reaching 0 at the end. Doubled, it gives the strip an opacity of at most 60.
    const int32_t fade = t <= 60 ? std::min(t, 30) : total - t;
    // The slide falls from 30 to 0, rests until frame 60, then goes negative. The text thus enters
    // at x = 48 + 912 = 960, the right edge, rests at 48 and leaves to the left.
    const int32_t slide = t <= 30 ? 30 - t : (t <= 60 ? 0 : 60 - t);
    tovDrawSprite(0, n->mY, gUiDepth(kWindowDepth), 960, 28, nullptr, 0, 0, 0, 0, gPackColor(0, 0, 0, 2 * fade),
                  PopupSortKey(), 1, 0);
    gDrawText(48 + slide * 912 / 30, n->mY, kTitleDepth, kNoticeTextColour, n->mText, kPopupLayer, 0);
    n->mElapsed = gEffectShort(n->mElapsed + running);
    if (n->mElapsed <= total) return 1;
    if (gIsCurrentEffectGeneration(n->mGeneration)) {
        Lower(g_EffectPopupCount);
        // The row is given back only within the same generation, since after a reset a newer
        // notice may hold it.
        if (n->mRow >= 0 && n->mRow < kNoticeRowCount) g_NoticeRowUsed[n->mRow] = 0;
    }
    tovMemFree(n);
    return 0;
}
