// The key configuration screen's phases and input: the keyboard page, the
// pad page, the help viewer, the reset dialog, the bottom menu, the preset
// menu and the pad registration, by keys, pads and the PC mouse.

#include <algorithm>
#include <cstring>

#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "core/assert.h"
#include "game/add/pc/key_config.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/kit/system/arc_motion.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"

// Runs the key configuration screen as one object, which the functions at the end open, step, draw
// and close. Opening in mode 1 starts phase 0, where the keyboard page or the pad page is edited;
// mode 0 starts phase 1, which registers pad buttons step by step. Both end by requesting phase 2,
// which sets mStatus to 2 for the caller of gStepKeyConfig. Within a phase, flags such as
// mEditing, mHelpOpen and mResetDialogOpen choose the update that handles the frame. A handler
// that opens, confirms or cancels something calls Consume, so one press has one effect.
clsKeyConfig* g_KeyConfig = nullptr;

namespace {

// mLoad looks this id up to see whether the file is already loaded, and mStart selects it on the
// play manager, so the archive file must supply it.
constexpr int32_t kPadAnimationId = 9800;
// The file-table slot the key configuration loads its pad animation into.
constexpr int32_t kPadAnimationSlot = kAnmFileTableCount - 1;

// Keyboard page: 13 rows, 8 shown, from y 127 in rows of 28; pad list: 10
// rows, 6 shown.
constexpr int32_t kRowTop = 127;
constexpr int32_t kRowHeight = 28;
// With 13 rows and 8 shown, the first visible row runs from 0 to 5; the pad list's 10 rows and 6
// shown give 0 to 4.
constexpr int32_t kKeyboardVisible = 8;
constexpr int32_t kPadVisible = 6;

bool Pressed(int32_t button) { return gIsButtonPressed(button, 0) != 0; }

// The frame's input is spent: neither another part of the screen nor the
// screens under it see it again.
void Consume() {
    // Button input and mouse events are kept apart, so both have to be cleared for the press to be
    // gone.
    gDisableInputThisFrame();
    if (g_PcMouse) g_PcMouse->mClearEvents();
}

// Without a mouse object no mouse button reads as down and, in PointerIn, no rectangle contains
// the pointer, so the screen still runs on keys and pads.
bool MouseBit(uint32_t mask) { return g_PcMouse && g_PcMouse->mTestButtons(mask); }
bool RightClick() { return MouseBit(kMouseRightPress); }
bool PointerIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return g_PcMouse && g_PcMouse->mIsInRect(x1, y1, x2, y2);
}
bool ClickIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return MouseBit(kMouseLeftPress) && PointerIn(x1, y1, x2, y2);
}
// The pointer was brought onto the rectangle (moved or pressed there): a
// pointer left standing does not take the cursor back from the keys.
bool Pointing(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!g_PcMouse || !PointerIn(x1, y1, x2, y2)) return false;
    return g_PcMouse->mHasMoved() || MouseBit(kMouseLeftPress);
}

// Row i of a list whose rows are 28 high from y 127.
bool PointingRow(int32_t x1, int32_t x2, int32_t i) {
    // Row 2 covers y 183 to 210. x2 is the first column past the row, where the callers of
    // PointList put the scroll bar, so a press on the bar is not also a press on a row.
    return Pointing(x1, kRowTop + kRowHeight * i, x2 - 1, kRowTop + kRowHeight * i + kRowHeight - 1);
}
bool ClickRow(int32_t x1, int32_t x2, int32_t i) {
    return ClickIn(x1, kRowTop + kRowHeight * i, x2 - 1, kRowTop + kRowHeight * i + kRowHeight - 1);
}

const char* Text(int32_t id) {
    const stcUiSources& sources = gGetUiSources();
    // The text source may be unset or return null. Both become an empty string, so callers can
    // measure and copy the result without a check.
    const char* text = sources.mGetText ? sources.mGetText(id) : nullptr;
    return text ? text : "";
}

// Up and down move over a list without wrapping round at its ends.
void MoveListCursor(int32_t& cursor, int32_t& top, int32_t total, int32_t visible) {
    const int32_t rows = std::min(total, visible);
    // A list shorter than its window cannot scroll, so the largest first row is held at 0 instead
    // of going negative.
    const int32_t maxTop = std::max(total - visible, 0);
    // The two returns stop a move that reads as 2 at the first and at the last entry. Other input
    // goes on to gUpdateListCursor, which gives back the new row and first visible row through
    // out.
    if (gIsButtonPressed(3, 0) == 2 && cursor == 0 && top == 0) return;
    if (gIsButtonPressed(1, 0) == 2 && cursor == rows - 1 && top == maxTop) return;
    stcListCursor out{};
    gUpdateListCursor(&out, cursor, top, total, visible, 1);
    cursor = out.mRow;
    top = out.mTop;
}

// Pointing at a visible row selects it, the wheel scrolls by one, and a
// press or a drag in the scroll bar places the first visible row.
void PointList(int32_t& cursor, int32_t& top, int32_t visible, int32_t maxTop, int32_t x1, int32_t x2,
               int32_t barX, float barSpan) {
    for (int32_t i = 0; i < visible; ++i) {
        if (i != cursor && PointingRow(x1, x2, i)) {
            cursor = i;
            gPlaySe(2);
        }
    }
    // The cursor is a row on the screen, not an entry number. Scrolling leaves it in place, so the
    // selection moves to the neighbouring entry.
    if (MouseBit(kMouseWheelUp) && top > 0) --top;
    else if (MouseBit(kMouseWheelDown) && top < maxTop) ++top;
    if (MouseBit(kMouseLeftPress | kMouseLeftHold) &&
        PointerIn(barX, kRowTop, barX + 19, kRowTop + kRowHeight * visible - 1)) {
        // For the keyboard list barSpan is 91 and maxTop is 5: a press at y 173 gives 46 / 91 =
        // 0.505, times 5 is 2.5, cut to row 2. From y 218 down the result stays at 5, since the
        // ratio is clamped to 1.
        const float at = std::clamp((static_cast<float>(g_PcMouse->mGetY()) - kRowTop) / barSpan, 0.0f, 1.0f);
        top = static_cast<int32_t>(static_cast<float>(maxTop) * at);
    }
}

// The first key of the key-icon table that went down this frame, or 0.
uint64_t KeyDownThisFrame() {
    // Reads g_ConfigManager without a check; mKeyboardUpdate, through which this is reached,
    // returns early when it is null. Slots holding 0 are skipped, which keeps 0 free to mean that
    // no key went down.
    for (int32_t slot = 0; slot < kKeyIconCount; ++slot) {
        const uint64_t key = g_ConfigManager->mGetKeyIconIndex(slot);
        if (key != 0 && gIsScanCodePressed(static_cast<int32_t>(key))) return key;
    }
    return 0;
}

// Tests bits 0 to 29, including 12 to 15, which the capture loop in mRegistrationUpdate skips. A
// held bit of that group therefore still prolongs the release wait.
bool AnyPadBitDown() {
    for (int32_t bit = 0; bit < 30; ++bit)
        if (gIsPadBitPressed(0, bit)) return true;
    return false;
}

}  // namespace

// --- the pad animation ------------------------------------------------------

bool clsKeyConfigPadAnimation::mLoad() {
    // mReset does not unload the file table, so a later opening normally finds the animation here
    // and skips the archive.
    if (anmFindTableIndex(kPadAnimationId) >= 0) return true;
    clsFileBasePtr archive = gGetMainArchive();
    if (!archive) return false;
    return g_AnimeFileTables[kPadAnimationSlot].mLoadLzs(archive.get(), "anm09800.lzs");
}

// Releases an earlier play manager before creating a new one. If creation fails, mManager stays
// null while mShown and mMotion are already set; mPlayMotion and mReset both check the pointer.
void clsKeyConfigPadAnimation::mStart() {
    mReset();
    mShown = true;
    mMotion = 30;
    mManager = anmCreatePlayManager();
    if (!mManager) return;
    mManager->mSetAnimation(kPadAnimationId, 0, 255, 255);
    mManager->mPlay(0);
    mManager->mSetVisible(1);
    mManager->mSetMode(7);
    mManager->mSetScale(1.0f, 1.0f, 0);
    mManager->mChangeAnimation(mMotion, false, 0);
    mManager->screenMode = 1;
    mManager->mSetPositionXYZ(480.0f, 272.0f, 20.0f, 0);
    mManager->mSetOffset(-160, -82, 0);
}

void clsKeyConfigPadAnimation::mPlayMotion(int32_t motion) {
    mMotion = motion;
    if (mManager) mManager->mChangeAnimation(motion, false, 0);
}

void clsKeyConfigPadAnimation::mReset() {
    if (mManager) anmReleasePlayManager(mManager);
    mManager = nullptr;
    mShown = false;
    mMotion = 0;
}

// --- the phases -------------------------------------------------------------

using K = clsKeyConfig;
// The records stand in the order of their phase numbers 0, 1 and 2, which are the numbers passed
// to mRequestPhase. The last phase has just an update, since it draws nothing and holds nothing.
const stcPhaseRecord<K> K::kPhases[3] = {
    {0, &K::mMainInit, &K::mMainPrepare, &K::mMainLeave, nullptr, &K::mMainUpdate, &K::mMainDraw},
    {1, &K::mRegistrationInit, &K::mRegistrationPrepare, &K::mRegistrationLeave, nullptr, &K::mRegistrationUpdate,
     &K::mRegistrationDraw},
    {2, nullptr, nullptr, nullptr, nullptr, &K::mFinishUpdate, nullptr},
};

void clsKeyConfig::mPhase(int32_t event) { gDispatchPhase(this, kPhases, event); }

void clsKeyConfig::mMainInit() {
    mEditing = 0;
    mKeyArmed = 0;
    mFlags = static_cast<uint16_t>((mFlags | kTaskWaitPrepare) & ~kTaskDrawUnready);
}

bool clsKeyConfig::mMainPrepare() { return true; }
void clsKeyConfig::mMainLeave() { mPadAnimation.mReset(); }

// The help viewer and the reset dialog are modal: while one is open, neither the page nor the
// bottom menu sees input.
void clsKeyConfig::mMainUpdate() {
    if (mHelpOpen) {
        mHelpUpdate();
        return;
    }
    if (mResetDialogOpen) {
        mResetDialogUpdate();
        return;
    }
    if (mKeyboardPage) mKeyboardUpdate();
    else mPadUpdate();
    // The bottom menu stays off during an edit, so the page cannot change under it. An edit that
    // ends in this frame does reach the menu, and the Consume call made on ending it keeps the
    // same press from triggering a menu line.
    if (mEditing) return;
    mBottomMenuUpdate();
}

void clsKeyConfig::mHelpUpdate() {
    if (Pressed(0) || ClickIn(622, 415, 642, 435)) {
        Consume();
        // The three pages wrap round: going back runs 0, 2, 1, 0 and going forward 0, 1, 2, 0.
        mHelpPage = mHelpPage == 0 ? 2 : mHelpPage - 1;
        gPlaySe(9);
    } else if (Pressed(2) || ClickIn(686, 415, 706, 435)) {
        Consume();
        mHelpPage = mHelpPage == 2 ? 0 : mHelpPage + 1;
        gPlaySe(9);
    } else if (Pressed(g_CancelButton) || Pressed(5) || RightClick()) {
        Consume();
        mHelpOpen = 0;
        gPlaySe(3);
    }
}

void clsKeyConfig::mResetDialogUpdate() {
    // Both answers are centred on x 480, and the wider text sets the clickable width for the two
    // of them.
    const int32_t half = std::max(gGetTextWidth(Text(10003), 1.0f), gGetTextWidth(Text(10004), 1.0f)) / 2;
    for (int32_t c = 0; c < 2; ++c) {
        const int32_t y = 272 + kRowHeight * c;
        if (c != mDialogCursor && Pointing(480 - half, y, 480 + half, y + kRowHeight - 1)) {
            mDialogCursor = c;
            gPlaySe(2);
        }
    }
    if (Pressed(3) || Pressed(1)) {
        mDialogCursor ^= 1;
        gPlaySe(2);
    }
    // y is taken after the cursor has moved. A press on the unselected answer thus selects it
    // above and confirms it here in the same frame.
    const int32_t y = 272 + kRowHeight * mDialogCursor;
    if (Pressed(g_DecideButton) || ClickIn(480 - half, y, 480 + half, y + kRowHeight - 1)) {
        Consume();
        mResetDialogOpen = 0;
        // Row 0 carries out the reset and row 1 declines. The page that is showing decides whether
        // the keyboard or the pad settings are reset.
        if (mDialogCursor != 0) {
            gPlaySe(3);
            return;
        }
        gPlaySe(1);
        if (mKeyboardPage) gKeyConfigResetKeyboard();
        else gKeyConfigResetPad();
    } else if (Pressed(g_CancelButton) || RightClick()) {
        Consume();
        mResetDialogOpen = 0;
        gPlaySe(3);
    }
}

void clsKeyConfig::mBottomMenuUpdate() {
    const int32_t pageText = mKeyboardPage ? 550050 : 550051;
    const int32_t texts[3] = {pageText, 550048, 550049};
    bool line[3];
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t y = 381 + kRowHeight * i;
        // The clickable width follows the text in the current language, so the texts measured here
        // must match the lines drawn.
        line[i] = ClickIn(580, y, 580 + gGetTextWidth(Text(texts[i]), 1.0f), y + kRowHeight - 1);
    }
    if (line[0] || Pressed(10) || Pressed(13)) {
        Consume();
        mKeyboardPage ^= 1;
        gPlaySe(9);
    } else if (line[1] || Pressed(5)) {
        Consume();
        mHelpOpen = 1;
        gPlaySe(1);
    } else if (line[2] || Pressed(6)) {
        Consume();
        mResetDialogOpen = 1;
        gPlaySe(1);
    }
}

void clsKeyConfig::mKeyboardUpdate() {
    if (!g_ConfigManager) return;
    if (mEditing) {
        if (mPresetMenuOpen) mPresetMenuUpdate();
        else mKeyCaptureUpdate();
        return;
    }
    // Keys move first and the mouse second, so the pointer wins when both act in one frame.
    MoveListCursor(mKeyboardCursor, mKeyboardTop, kKeyboardRowCount, kKeyboardVisible);
    PointList(mKeyboardCursor, mKeyboardTop, kKeyboardVisible, kKeyboardRowCount - kKeyboardVisible, 214, 746, 746,
              91.0f);
    if (Pressed(g_DecideButton) || ClickRow(214, 746, mKeyboardCursor)) {
        Consume();
        gPlaySe(1);
        mEditing = 1;
        mKeyArmed = 0;
        // Row 0 opens the preset menu, while the other rows wait for a key. Both count as editing,
        // and mPresetMenuOpen tells them apart on the next frame.
        if (mKeyboardRow() == 0) {
            mPresetMenuOpen = 1;
            mPresetCursor = gKeyConfigCurrentPreset();
        }
    } else if (Pressed(g_CancelButton) || RightClick()) {
        Consume();
        gPlaySe(3);
        mRequestPhase(2, kPhaseForward);
    }
}

void clsKeyConfig::mPresetMenuUpdate() {
    stcListCursor out{};
    // With three entries and three shown, the first visible row stays 0, so just the row is taken
    // from the result.
    gUpdateListCursor(&out, mPresetCursor, 0, 3, 3, 1);
    mPresetCursor = out.mRow;
    for (int32_t i = 0; i < 3; ++i) {
        if (i != mPresetCursor && PointingRow(746, 910, i)) {
            mPresetCursor = i;
            gPlaySe(2);
        }
    }
    if (Pressed(g_DecideButton) || ClickRow(746, 910, mPresetCursor)) {
        Consume();
        gPlaySe(1);
        gKeyConfigApplyPreset(mPresetCursor);
        mPresetMenuOpen = 0;
        mEditing = 0;
    } else if (Pressed(g_CancelButton) || RightClick()) {
        Consume();
        gPlaySe(3);
        // mPresetMenuOpen must be cleared together with mEditing; left set, it would send the next
        // key row's edit into this menu.
        mPresetMenuOpen = 0;
        mEditing = 0;
    }
}

void clsKeyConfig::mKeyCaptureUpdate() {
    // A right click is the one way out without binding, because any key in the icon table, the
    // cancel key included, may be the key to bind.
    if (RightClick()) {
        Consume();
        gPlaySe(3);
        mEditing = 0;
        mKeyArmed = 0;
        return;
    }
    const uint64_t key = KeyDownThisFrame();
    // The key that opened the capture may still read as going down, so one frame without a key is
    // needed first. Enter seen now leaves this unarmed, an empty frame arms it, and the next key
    // is bound.
    if (!mKeyArmed) {
        if (key == 0) mKeyArmed = 1;
        return;
    }
    if (key == 0) return;
    Consume();
    // gKeyConfigBindKey returns the sound to play. The capture ends after this one key whichever
    // sound comes back.
    gPlaySe(gKeyConfigBindKey(gKeyConfigKeyboardButton(mKeyboardRow()), key));
    mEditing = 0;
    mKeyArmed = 0;
}

// Works in two stages: first a position on the pad is chosen, then, with mEditing set, the
// function it gets is picked from the list.
void clsKeyConfig::mPadUpdate() {
    if (!mEditing) {
        const int32_t before = mPosition;
        // Buttons 3 and 1 step through the positions and wrap at the ends. Buttons 2 and 0 both
        // swap a position with its partner six away: 2 becomes 8 and 8 becomes 2.
        if (Pressed(3)) mPosition = (mPosition + kRegistrationSteps - 1) % kRegistrationSteps;
        else if (Pressed(1)) mPosition = (mPosition + 1) % kRegistrationSteps;
        else if (Pressed(2)) mPosition = mPosition < 6 ? mPosition + 6 : mPosition - 6;
        else if (Pressed(0)) mPosition = mPosition >= 6 ? mPosition - 6 : mPosition + 6;
        for (int32_t p = 0; p < kRegistrationSteps; ++p) {
            const stcKeyConfigLabel& label = g_KeyConfigLabels[p];
            if (p != mPosition && Pointing(label.mX, label.mY, label.mX + 229, label.mY + 20)) mPosition = p;
        }
        if (mPosition != before) gPlaySe(2);
        const stcKeyConfigLabel& label = g_KeyConfigLabels[mPosition];
        if (Pressed(g_DecideButton) || ClickIn(label.mX, label.mY, label.mX + 229, label.mY + 20)) {
            Consume();
            mEditing = 1;
            gPlaySe(1);
        } else if (Pressed(g_CancelButton) || RightClick()) {
            Consume();
            gPlaySe(3);
            mRequestPhase(2, kPhaseForward);
        }
        return;
    }
    MoveListCursor(mPadCursor, mPadTop, kPadRowCount, kPadVisible);
    PointList(mPadCursor, mPadTop, kPadVisible, kPadRowCount - kPadVisible, 230, 730, 730, 72.0f);
    // Assigning leaves mEditing set, so the list stays open for another choice until it is
    // cancelled.
    if (Pressed(g_DecideButton) || ClickRow(230, 730, mPadCursor)) {
        Consume();
        gKeyConfigAssignPad(mPadRow(), mPosition);
        gPlaySe(1);
    } else if (Pressed(g_CancelButton) || RightClick()) {
        Consume();
        mEditing = 0;
        gPlaySe(3);
    }
}

void clsKeyConfig::mRegistrationInit() {
    for (uint8_t& m : mRegistration.mMarkers) m = 0;
    // -1 marks a step with nothing captured, since 0 is a valid pad bit.
    for (int32_t& c : mRegistration.mCaptured) c = -1;
    mRegistration.mStep = 10;
    mRegistration.mDone = false;
    mEditing = 0;
    mRegistrationDialogOpen = 0;
    mReleaseWait = 0;
    mFlags = static_cast<uint16_t>((mFlags | kTaskWaitPrepare) & ~kTaskDrawUnready);
}

bool clsKeyConfig::mRegistrationPrepare() {
    mPadAnimation.mReset();
    // The file has to be loaded before mStart, which selects the animation by its id.
    mPadAnimation.mLoad();
    mPadAnimation.mStart();
    mRegistration.mBegin();
    return true;
}

void clsKeyConfig::mRegistrationLeave() { mPadAnimation.mReset(); }

void clsKeyConfig::mOpenRegistrationDialog() {
    mRegistrationDialogOpen = 1;
    mDialogCursor = 0;
}

void clsKeyConfig::mRegistrationDialogUpdate() {
    for (int32_t c = 0; c < 2; ++c) {
        const int32_t y = 258 + kRowHeight * c;
        if (c != mDialogCursor && Pointing(230, y, 729, y + kRowHeight - 1)) {
            mDialogCursor = c;
            gPlaySe(2);
        }
    }
    if (Pressed(3) || Pressed(1)) {
        mDialogCursor ^= 1;
        gPlaySe(2);
    }
    const int32_t y = 258 + kRowHeight * mDialogCursor;
    // There is no cancel here: row 0 finishes the screen and row 1 starts the registration again
    // from motion 30, as mStart does.
    if (!Pressed(g_DecideButton) && !ClickIn(230, y, 729, y + kRowHeight - 1)) return;
    Consume();
    gPlaySe(1);
    if (mDialogCursor == 0) {
        mRequestPhase(2, kPhaseForward);
        return;
    }
    mRegistration.mRestart();
    mRegistrationDialogOpen = 0;
    mReleaseWait = 0;
    mPadAnimation.mPlayMotion(30);
}

void clsKeyConfig::mRegistrationUpdate() {
    if (mRegistrationDialogOpen) {
        mRegistrationDialogUpdate();
        return;
    }
    // Cancel is tested before the release wait, so it works even while a pad button is held.
    if (gIsButtonKeyTriggered(g_CancelButton, 0) || RightClick()) {
        Consume();
        gStopAllSe();
        gPlaySe(3);
        mRegistration.mCancel();
        mRequestPhase(2, kPhaseForward);
        return;
    }
    // After an accepted button nothing more is captured until the pad bits are up; otherwise one
    // long press would fill several steps.
    if (mReleaseWait) {
        if (!AnyPadBitDown()) mReleaseWait = 0;
        return;
    }
    bool advanced = false;
    if (MouseBit(kMouseMiddlePress) || gIsButtonKeyTriggered(9, 0)) {
        Consume();
        mRegistration.mSkip();
        advanced = true;
    } else {
        // The lowest pressed bit outside 12 to 15 is offered, and the break limits this to one
        // capture a frame. If mCapture does not answer with the accept sound, the step stays open
        // for another press.
        for (int32_t bit = 0; bit < 30; ++bit) {
            if (bit >= 12 && bit <= 15) continue;
            if (!gIsPadBitPressed(0, bit)) continue;
            const int32_t sound = mRegistration.mCapture(bit);
            if (sound) gPlaySe(sound);
            if (sound == kKeyConfigSeAccept) {
                mReleaseWait = 1;
                advanced = true;
            }
            break;
        }
    }
    if (!advanced) return;
    // A motion of 0 means there is none to start, so the running one continues.
    if (mRegistration.mLastMotion) mPadAnimation.mPlayMotion(mRegistration.mLastMotion);
    if (mRegistration.mIsDone()) mOpenRegistrationDialog();
}

void clsKeyConfig::mFinishUpdate() { mStatus = 2; }

// --- opening and closing ----------------------------------------------------

void gOpenKeyConfig(int32_t mode) {
    ZANT_ASSERT(!g_KeyConfig);
    // One screen exists at a time; a second call leaves the open one untouched until
    // gCloseKeyConfig has run.
    if (g_KeyConfig) return;
    g_KeyConfig = new clsKeyConfig();
    clsKeyConfig& screen = *g_KeyConfig;
    screen.mReset();
    screen.mStatus = 0;
    if (mode == 1) {
        // Starts on the page of the device in use, and on the keyboard page when there is no
        // config manager.
        screen.mKeyboardPage = (g_ConfigManager && g_ConfigManager->mIsPadInUse) ? 0 : 1;
        screen.mKeyboardCursor = screen.mKeyboardTop = 0;
        screen.mPadCursor = screen.mPadTop = 0;
        screen.mPresetCursor = screen.mDialogCursor = 0;
        screen.mHelpPage = 0;
        screen.mKeyArmed = screen.mResetDialogOpen = screen.mHelpOpen = 0;
        screen.mPresetMenuOpen = screen.mRegistrationDialogOpen = screen.mEditing = 0;
        screen.mRequestPhase(0, kPhaseReset);
        for (int32_t i = 0; i < 3; ++i) {
            std::strncpy(screen.mPresetNames[i], Text(550039 + i), sizeof screen.mPresetNames[i] - 1);
            // strncpy adds no terminator when the text fills the buffer, so the last byte is set
            // by hand.
            screen.mPresetNames[i][sizeof screen.mPresetNames[i] - 1] = '\0';
        }
    } else if (mode == 0) {
        screen.mPosition = 0;
        screen.mDialogCursor = 0;
        screen.mEditing = 0;
        screen.mRegistrationDialogOpen = 0;
        screen.mRequestPhase(1, kPhaseReset);
    } else {
        ZANT_ASSERT(false);
        screen.mStatus = 2;
    }
}

// Returns 2 both when the screen has finished and when none is open, so a caller waiting for 2
// does not hang. Finishing does not free the object; gCloseKeyConfig does.
int32_t gStepKeyConfig() {
    if (!g_KeyConfig) return 2;
    g_KeyConfig->mStep();
    return g_KeyConfig->mStatus;
}

void gDrawKeyConfig() {
    if (g_KeyConfig) g_KeyConfig->mDrawStep();
}

void gCloseKeyConfig() {
    if (!g_KeyConfig) return;
    g_KeyConfig->mRelease();
    delete g_KeyConfig;
    g_KeyConfig = nullptr;
}
