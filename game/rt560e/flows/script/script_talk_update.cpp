// The talk update: event and talk skips, auto mode, the message step, the
// portraits, the caption scroller and the message window's drawing.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/flows/script/script_scene_commands.h"
#include "game/rt560e/flows/script/script_services.h"
#include "game/rt560e/flows/script/script_talk.h"

namespace {

// The x of the name tag's anchors 0-4: the centre of the screen and, above
// the message window, the anchors of the left (1) and right (3, 4) bust-up
// portraits (170 either side of the centre); no place names anchor 2, which
// stays at the centre.
constexpr int32_t kNameTagCentre = 480;
constexpr int32_t kNameTagSide = 170;
constexpr int32_t kNameTagAnchorX[5] = {kNameTagCentre, kNameTagCentre - kNameTagSide, kNameTagCentre,
                                        kNameTagCentre + kNameTagSide, kNameTagCentre + kNameTagSide};

const stcScriptServices& UpdateScriptServices() { return gScriptServices(); }
// Entries of the table can be null, so the helpers below and the direct calls test a pointer
// before using it. A missing hook counts as not pressed, not loading, or nothing drawn.
const stcTalkServices& UpdateHooks() { return gTalkServices(); }

// The event skip and the talk skip read this same input. Whichever one acts calls UpdateConsume
// for the rest of the frame.
bool UpdateSkipButton() {
    return (UpdateHooks().mIsButtonNew != nullptr && UpdateHooks().mIsButtonNew(9)) ||
           (UpdateHooks().mTestMouseBit != nullptr && UpdateHooks().mTestMouseBit(0x100000));
}
void UpdateConsume() {
    if (UpdateScriptServices().mDisableInputThisFrame != nullptr) UpdateScriptServices().mDisableInputThisFrame();
}
void UpdateStopVoices() {
    if (UpdateScriptServices().mStopMsgVoice == nullptr) return;
    UpdateScriptServices().mStopMsgVoice(0);
    UpdateScriptServices().mStopMsgVoice(1);
}
// Without the hook nothing counts as loading, so the skips are not held back.
bool UpdateSceneLoading(int32_t first, int32_t last) {
    return UpdateHooks().mIsSceneLoading != nullptr && UpdateHooks().mIsSceneLoading(first, last);
}
void UpdateDrawText(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], const char* text, int32_t layer = 7,
              float sx = 1.0f, float sy = 1.0f) {
    if (UpdateHooks().mDrawText != nullptr) UpdateHooks().mDrawText(x, y, depth, colour, text, layer, sx, sy);
}
int32_t UpdateTextWidth(const char* text) { return UpdateHooks().mTextWidth != nullptr ? UpdateHooks().mTextWidth(text) : 0; }
void UpdateDrawBox(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, const int32_t colour[4]) {
    if (UpdateHooks().mDrawBox != nullptr) UpdateHooks().mDrawBox(x, y, depth, w, h, colour);
}

// The skip script of an event that the reader skipped: number + 200000, or
// for numbers from 13,000,000 on the thousand of the number + 200001 + the
// work's place among the skipped ones.
uint32_t UpdateSkipScriptNumber(uint32_t number, int32_t i) {
    // Number 12500 gives 212500. Number 13001234 at place 2 gives 13001000 + 200001 + 2 =
    // 13201003: the last three digits are dropped, and the place keeps works of the same thousand
    // apart.
    if (number < 13000000) return number + 200000;
    return number / 1000 * 1000 + 200001 + static_cast<uint32_t>(i);
}

// The indicator's x for its timer: sliding in over 60, out from 240.
int32_t UpdateIndicatorX(int32_t timer) {
    // The slide covers 208, the width of the indicator box, so at 960 the box is just off the
    // right edge. Timer 0 gives 960, 30 gives 856, 60 to 240 gives 752, and 300 gives 960 again.
    if (timer < 61) return 960 - timer * 208 / 60;
    if (timer >= 240) return 752 + (timer - 240) * 208 / 60;
    return 752;
}

}  // namespace

void clsScriptManager::mSetPortraitBrightness(stcPortraitPosition* position, float target, int32_t frames) {
    position->Brightness.mStart(target, frames);
}

// ---- portrait handles

void clsScriptManager::mLoadPortrait(int32_t slot, int32_t picture) {
    if (slot < 0 || slot >= kPortraitSlotCount) return;
    // The slot's old portrait goes first, so a failed load leaves the slot empty rather than
    // showing the previous picture.
    mReleasePortrait(slot);
    const bool loaded = UpdateHooks().mPortraitLoad != nullptr && UpdateHooks().mPortraitLoad(slot, picture);
    PortraitLoaded[slot] = loaded ? 1 : 0;
    // The picture number marks a fresh load until mUpdateTalk gives the portrait its first motion.
    // Until then the event skip, the talk skip and the auto mode button are held back.
    PortraitPending[slot] = loaded ? picture : -1;
}

void clsScriptManager::mReleasePortrait(int32_t slot) {
    if (slot < 0 || slot >= kPortraitSlotCount) return;
    // The hook is called only for a loaded slot; releasing an empty one just rewrites the empty
    // marks.
    if (PortraitLoaded[slot] != 0 && UpdateHooks().mPortraitRelease != nullptr) UpdateHooks().mPortraitRelease(slot);
    PortraitLoaded[slot] = 0;
    PortraitPending[slot] = -1;
}

void clsScriptManager::mReleaseAllPortraits() {
    for (int32_t slot = 0; slot < kPortraitSlotCount; ++slot) mReleasePortrait(slot);
}

bool clsScriptManager::mHasPendingPortrait() const {
    // Picture 0 counts as pending too; -1 is the empty mark.
    for (int32_t pending : PortraitPending) {
        if (pending >= 0) return true;
    }
    return false;
}

bool clsScriptManager::mIsPortraitPending(int32_t slot) const {
    return slot >= 0 && slot < kPortraitSlotCount && PortraitPending[slot] >= 0;
}

bool clsScriptManager::mHasPortrait(int32_t slot) const {
    return slot >= 0 && slot < kPortraitSlotCount && PortraitLoaded[slot] != 0;
}

void clsScriptManager::mResetPortraitPosition(int32_t p) {
    if (p < 0 || p >= kPortraitPositionCount) return;
    stcPortraitPosition& position = Portraits[p];
    // Zeroing leaves Slot and PrevSlot at 0, which is a real slot, so both must be set to -1
    // afterwards. mDrawPortraits skips a position whose Slot is negative.
    position = {};
    position.Slot = -1;
    position.PrevSlot = -1;
    position.Side = 1;
    position.ScaleX.mStart(1.0f, 0);
    position.ScaleY.mStart(1.0f, 0);
    position.Brightness.mStart(1.0f, 0);
}

void clsScriptManager::mResetPortraits() {
    for (int32_t p = 0; p < kPortraitPositionCount; ++p) mResetPortraitPosition(p);
    mReleaseAllPortraits();
}

// Picture is one-based: 1 to 8 select slots 0 to 7, and 0 or less makes the position's current
// portrait leave. The caller keeps p within 0 to 2, as it indexes Portraits directly.
void clsScriptManager::mPortraitCommand(int32_t p, int16_t picture, int16_t motion, uint8_t flags) {
    if (picture > 8) return;
    stcPortraitPosition& position = Portraits[p];
    position.Flags = flags;
    // With no motion Phase is 0 from the start: an arriving portrait stands at its anchor at once,
    // and a leaving one gets alpha 0.
    if (motion == 0) {
        position.Mode = 0;
        position.PhaseStep = 0;
        position.Phase = 0;
    } else {
        // Motion packs two numbers. 1203 is mode 3 with 12: Phase drops by 12 a frame, so it takes
        // 30 frames from 360 to 0. For modes 14 and 15 the upper part is the frame count of the
        // brightness change instead.
        const int32_t m = motion % 100;
        const int32_t f = motion / 100;
        // Modes 14 and 15 only change brightness, to half or full, and a negative picture applies
        // it to all positions. The early return keeps the slot, the running motion and the leaving
        // mark as they were.
        if (m == 14 || m == 15) {
            const float target = m == 14 ? 0.5f : 1.0f;
            if (picture < 0) {
                for (stcPortraitPosition& each : Portraits) mSetPortraitBrightness(&each, target, f);
            } else {
                mSetPortraitBrightness(&position, target, f);
            }
            return;
        }
        if (m == 13) {
            // The old slot and place are kept for the cross-fade, and this must happen before Slot
            // takes the new picture below.
            position.PrevSlot = position.Slot;
            position.PrevX = position.PosX.Value;
            position.PrevY = position.PosY.Value;
        }
        position.Mode = static_cast<int16_t>(m);
        // Side outlasts the motion, as other modes leave it alone. It mirrors the portrait and
        // moves the centre position 20 to one side in mDrawPortraits.
        if (m == 3 || m == 5) position.Side = -1;
        if (m == 4 || m == 6) position.Side = 1;
        position.PhaseStep = static_cast<int16_t>(f);
        position.Phase = 360;
    }
    if (picture >= 1) {
        position.Slot = static_cast<int16_t>(picture - 1);
        position.BaseOffsetA = 220;
        position.BaseOffsetB = 325;
        position.Leaving = 0;
    } else {
        // Slot stays set, so the portrait keeps being drawn while Phase runs down. mDrawPortraits
        // resets the position when the motion ends.
        position.Leaving = 1;
    }
}

// Drawing also advances the eased values and the phase of each position in use, so this must run
// once per frame and not while paused.
void clsScriptManager::mDrawPortraits() {
    for (int32_t slot = 0; slot < kPortraitSlotCount; ++slot) {
        if (PortraitLoaded[slot] != 0 && UpdateHooks().mPortraitVisible != nullptr) UpdateHooks().mPortraitVisible(slot, true);
    }
    for (int32_t p = 0; p < kPortraitPositionCount; ++p) {
        stcPortraitPosition& position = Portraits[p];
        if (position.Slot < 0) continue;
        position.PosX.mStep();
        position.PosY.mStep();
        position.ScaleX.mStep();
        position.ScaleY.mStep();
        position.Value.mStep();
        position.Brightness.mStep();
        // h and v carry only the sign of the scale; the size is multiplied in later through its
        // absolute value. Flag bit 0, a negative Side and the left position each flip h, so two of
        // them together cancel out.
        float h = position.ScaleX.Value < 0 ? -1.0f : 1.0f;
        const float v = position.ScaleY.Value < 0 ? -1.0f : 1.0f;
        if ((position.Flags & 1) != 0) h = -h;
        if (position.Side < 0) h = -h;
        if (p == 1) h = -h;
        // With PosX at 0 the anchors are 310 for the left, 650 for the right, and 460 or 500 for
        // the centre, depending on Side.
        float anchorX = position.PosX.Value + 480.0f;
        if (p == 1) anchorX -= 170.0f;
        if (p == 2) anchorX += 170.0f;
        if (p == 0) anchorX += position.Side < 0 ? -20.0f : 20.0f;
        const int32_t mode = position.Mode;
        // The vertical modes follow the eased y only with flag bit 2.
        const bool vertical = mode >= 7 && mode <= 10;
        const float easedY = vertical && (position.Flags & 4) == 0 ? 0.0f : position.PosY.Value;
        const float anchorY = easedY + 520.0f - 132.0f;
        // Shifted outlives the mode that set it. Later motions of this position start from the
        // moved anchor until mode 20 or a reset of the position clears it.
        if (mode == 11 || mode == 12 || mode == 16 || mode == 17) position.Shifted = 1;
        if (mode == 20) position.Shifted = 0;
        if (position.Shifted != 0 && p == 1) anchorX += 320.0f;
        if (position.Shifted != 0 && p == 2) anchorX -= 320.0f;
        float startX = anchorX, startY = anchorY, endX = anchorX;
        // Start is where an arriving portrait comes from and where a leaving one goes. Modes
        // without a case keep it at the anchor, so they stand or fade in place.
        switch (mode) {
            case 1:
            case 3: startX = anchorX - 300.0f; break;
            case 2:
            case 4: startX = anchorX + 300.0f; break;
            case 7:
            case 8: startY = anchorY + 544.0f; break;
            case 9:
            case 10: startY = anchorY - 544.0f; break;
            case 11: endX = anchorX - 420.0f; break;
            case 12: endX = anchorX + 420.0f; break;
            case 16: endX = anchorX - 120.0f; break;
            case 17: endX = anchorX + 120.0f; break;
            default: break;
        }
        // t runs from 1 down to 0. On the left position at anchor 310, mode 1 starts at x 10, so
        // Phase 180 gives 310 + (10 - 310) * 0.5 = 160.
        const float t = static_cast<float>(position.Phase) / 360.0f;
        float x = 0.0f, y = 0.0f;
        // This leaves modes 11, 12, 16 and 17, which move away from the anchor and end at endX.
        // Mode is kept after the motion, so the portrait stays there.
        if (mode >= 11 && mode <= 17 && mode != 13 && mode != 14 && mode != 15) {
            x = endX + (anchorX - endX) * t;
            y = anchorY;
        } else if (position.Leaving != 0) {
            x = anchorX + (startX - anchorX) * (1.0f - t);
            y = anchorY + (startY - anchorY) * (1.0f - t);
        } else {
            x = anchorX + (startX - anchorX) * t;
            y = anchorY + (startY - anchorY) * t;
        }
        int32_t alpha = 128;
        // Modes 5, 6 and 13 fade in as Phase falls. The leaving fade comes second and overrides
        // them: at Phase 90 a leaving portrait has alpha 32.
        if (mode == 5 || mode == 6 || mode == 13) alpha = 128 * (360 - position.Phase) / 360;
        if (position.Leaving != 0) alpha = 128 * position.Phase / 360;
        const int32_t level = static_cast<int32_t>(position.Brightness.Value * 128.0f);
        const int32_t colour[4] = {level, level, level, alpha};
        if (mHasPortrait(position.Slot) && UpdateHooks().mPortraitPlace != nullptr) {
            UpdateHooks().mPortraitPlace(position.Slot, x, y, h * std::abs(position.ScaleX.Value),
                                  v * std::abs(position.ScaleY.Value), colour,
                                  static_cast<int32_t>(position.Value.Value));
        }
        // The outgoing portrait of the cross-fade gets the complementary alpha: at Phase 90 the
        // new one has 96 and the old one 32. The same slot on both sides is drawn once.
        if (mode == 13 && position.PrevSlot >= 0 && position.PrevSlot != position.Slot &&
            mHasPortrait(position.PrevSlot) && UpdateHooks().mPortraitPlace != nullptr) {
            const int32_t fading[4] = {level, level, level, 128 * position.Phase / 360};
            UpdateHooks().mPortraitPlace(position.PrevSlot, position.PrevX + 480.0f, anchorY, h, v, fading, 0);
        }
        position.Phase = static_cast<int16_t>(position.Phase - position.PhaseStep);
        // The test is below 0, so the end pose at Phase 0 is drawn before the motion closes.
        // Clearing PhaseStep then holds Phase at 0. A finished leaving position is emptied, but
        // its portrait handle stays loaded.
        if (position.Phase < 0) {
            position.Phase = 0;
            position.PhaseStep = 0;
            position.PrevSlot = -1;
            if (position.Leaving != 0) mResetPortraitPosition(p);
        }
    }
}

// ---- captions

void clsScriptManager::mSetCaptionColour(int32_t r, int32_t g, int32_t b, int32_t a, int32_t frames) {
    gVec4FadeStart(&TextColourFade, static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                   static_cast<float>(a), static_cast<float>(frames > 0 ? frames : 0));
}

void clsScriptManager::mSetCaptionScale(float x, float y, int32_t frames) {
    TextScale[0].mStart(x, frames);
    TextScale[1].mStart(y, frames);
}

void clsScriptManager::mSetCaptionMode(int32_t mode) {
    TextMode = mode;
    // A change of mode stops the scroll but keeps its position, so a scroll step has to be set
    // after the mode.
    TextScrollStep = 0;
}

// ---- skips

void clsScriptManager::mEventSkip() {
    // Replaces the running scripts with their skip scripts: note the works, reset, run each noted
    // work once more, then start its skip script with the same action.
    const stcScriptServices& services = UpdateScriptServices();
    UpdateConsume();
    // mUpdateTalk needs this flag for an event skip, so the skip cannot repeat until the flag is
    // set again.
    gClearGameFlag(2211);
    const float yawBefore = services.mGetCameraYaw != nullptr ? services.mGetCameraYaw() : 0.0f;
    clsScriptWork* noted[kScriptSlotCount];
    uint32_t numbers[kScriptSlotCount];
    stcBattleAction* actions[kScriptSlotCount];
    int32_t count = 0;
    // Number and action are copied because the work may already be freed when its skip script
    // starts. Empty slots are passed over, so the index is the place among the skipped works.
    for (clsScriptWork* work : Slots) {
        if (work == nullptr) continue;
        noted[count] = work;
        numbers[count] = work->Number;
        actions[count] = work->Action;
        ++count;
        if (UpdateHooks().mSetCameraYaw != nullptr) UpdateHooks().mSetCameraYaw(work->BaseYaw);
    }
    gResetScripts();
    if (UpdateHooks().mClearCameraExtraMotion != nullptr) UpdateHooks().mClearCameraExtraMotion();
    if (UpdateHooks().mStopUnitMotions != nullptr) UpdateHooks().mStopUnitMotions();
    for (int32_t i = 0; i < count; ++i) {
        clsScriptWork* work = noted[i];
        if (work->mRun() != 0) {
            // The callback is read before the work is freed, as it is still needed to unregister
            // the draw callback.
            void* callback = work->TaskCallback;
            gFreeScriptWork(work);
            gRunScriptResetRequest();
            if (callback != nullptr && services.mUnregisterDrawCallback != nullptr) {
                services.mUnregisterDrawCallback(callback);
            }
        }
        if (actions[i] != nullptr && services.mSetActionScriptDone != nullptr) {
            services.mSetActionScriptDone(actions[i], 0);
        }
        gStartScript(UpdateSkipScriptNumber(numbers[i], i), actions[i]);
    }
    // This reads the yaw the camera has now, so it must come before the camera is put back to
    // yawBefore.
    if (Slots[0] != nullptr && services.mGetCameraYaw != nullptr) Slots[0]->BaseYaw = services.mGetCameraYaw();
    if (UpdateHooks().mSetCameraYaw != nullptr) UpdateHooks().mSetCameraYaw(yawBefore);
    UpdateStopVoices();
}

// A talk skip takes two presses: the first shows the indicator, the second skips. Returns true
// only when the talk was restarted, and mUpdateTalk then ends its update.
bool clsScriptManager::mTalkSkip() {
    const bool possible = gCheckGameFlag(2203) != 0 && !mHasPendingPortrait() && !UpdateSceneLoading(2, 5);
    // This flag withdraws the indicator once, even when no skip is possible, so a following press
    // counts as a first press again.
    if (gCheckGameFlag(2215) != 0) {
        g_SkipIndicatorOn = 0;
        g_SkipIndicatorTimer = 0;
        gClearGameFlag(2215);
    }
    if (!possible || mDecoder.mMapState >= 1 || !UpdateSkipButton()) return false;
    if (g_SkipIndicatorOn == 0) {
        g_SkipIndicatorOn = 1;
        g_SkipIndicatorTimer = 0;
        return false;
    }
    // The second press counts only while the indicator stands still. The timer gains 4 a frame, so
    // this is from frame 15 to frame 60 after the first press; a press outside that range is
    // ignored.
    if (g_SkipIndicatorTimer < 60 || g_SkipIndicatorTimer > 240) return false;
    UpdateConsume();
    g_SkipIndicatorOn = 0;
    g_AutoIndicatorOn = 0;
    gClearGameFlag(2203);
    gClearGameFlag(2209);
    // The key and action are read before the scripts are reset and the talk is restarted, since
    // both are passed on afterwards.
    const int32_t key = TalkKeyA;
    stcBattleAction* action = TalkAction;
    // With this flag the skip also starts a script of its own: key 25 gives script 1691025, run
    // with the talk's action.
    if (gCheckGameFlag(2213) != 0) {
        gClearGameFlag(2213);
        gResetScripts();
        if (UpdateHooks().mClearCameraExtraMotion != nullptr) UpdateHooks().mClearCameraExtraMotion();
        gStartScript(static_cast<uint32_t>(1691000 + key), action);
    } else {
        gResetScripts();
    }
    mResetPortraits();
    mStartTalk(key, 0, 0, nullptr);
    TalkState = 0;
    LineDone = 0;
    SlowToggle = 0;
    UpdateStopVoices();
    if (UpdateHooks().mPlaySe != nullptr) UpdateHooks().mPlaySe(1);
    if (UpdateHooks().mResetScreenTransition != nullptr) UpdateHooks().mResetScreenTransition();
    return true;
}

// ---- the update

void clsScriptManager::mUpdateTalk() {
    const stcScriptServices& services = UpdateScriptServices();
    // A talk's start can run this update again within the same frame. The frame count, the blink,
    // the indicator timers, the scene fades and the drawing belong to the outer run, or they would
    // advance twice.
    const bool nested = TalkStartDepth > 0;
    if (!nested) ++TalkFrames;
    const bool paused = services.mIsGamePaused != nullptr && services.mIsGamePaused();
    if (!paused) {
        // The event skip is offered only while no talk is active and no portrait waits for its
        // first motion.
        g_EventSkipAvailable = gCheckGameFlag(3599) != 0 && TalkActive == 0 && !mHasPendingPortrait() ? 1 : 0;
        const bool eventSkip = g_EventSkipAvailable != 0 && gCheckGameFlag(2211) != 0 && gCheckGameFlag(2212) != 0 &&
                               !UpdateSceneLoading(10, 228) && mDecoder.mMapState < 1;
        if (eventSkip && UpdateSkipButton()) {
            mEventSkip();
            return;
        }
        if (!nested) {
            BlinkCounter = static_cast<int16_t>(BlinkCounter + 1 >= 120 ? 0 : BlinkCounter + 1);
            // At 4 a frame the timer reaches 300, the end of the slide out, after 75 frames; the
            // next step turns the indicator off.
            if (g_SkipIndicatorOn != 0 && (g_SkipIndicatorTimer += 4) > 300) g_SkipIndicatorOn = 0;
            if (g_AutoIndicatorOn != 0 && (g_AutoIndicatorTimer += 4) > 300) g_AutoIndicatorOn = 0;
        }
        if (mTalkSkip()) return;
        // The button is ignored while the indicator is up, so auto mode cannot be toggled again
        // until the indicator has slid out.
        if (gCheckGameFlag(2209) != 0 && !mHasPendingPortrait() && g_AutoIndicatorOn == 0 &&
            UpdateHooks().mIsButtonNew != nullptr && UpdateHooks().mIsButtonNew(6)) {
            g_AutoIndicatorOn = 1;
            g_AutoIndicatorTimer = 0;
            AutoMode = AutoMode != 0 ? 0 : 1;
        }
        // Freshly loaded portraits get their first motion here, before the message step. One
        // loaded later in this update stays pending until the next unpaused update.
        for (int32_t slot = 0; slot < kPortraitSlotCount; ++slot) {
            if (PortraitPending[slot] < 0) continue;
            if (UpdateHooks().mPortraitMotion != nullptr) UpdateHooks().mPortraitMotion(slot, 100, 0);
            if (UpdateHooks().mPortraitVisible != nullptr) UpdateHooks().mPortraitVisible(slot, true);
            PortraitPending[slot] = -1;
        }
        // The message waits as long as scripts are running.
        if (TalkActive != 0 && RunningCount == 0) mStepMessage();
        if (!nested && gSceneServices().mStepSceneFades != nullptr) gSceneServices().mStepSceneFades();
    }
    // The update run at a talk's start draws nothing: the frame's own update
    // draws.
    if (!nested) mDrawTalkLayer(paused);
}

// This also runs while paused: the window, captions and indicators are still drawn and the caption
// fades go on, but the caption scroll and the portraits hold.
void clsScriptManager::mDrawTalkLayer(bool paused) {
    // Indicators.
    if (TalkActive != 0 && gCheckGameFlag(2214) == 0) {
        const int32_t box[4] = {0, 0, 0, 64};
        const int32_t grey[4] = {128, 128, 128, 128};
        if (g_SkipIndicatorOn != 0) {
            const int32_t x = UpdateIndicatorX(g_SkipIndicatorTimer);
            UpdateDrawBox(x, 27, 6, 208, 40, box);
            UpdateDrawText(x + 20, 33, 6, grey, gGetText(80075));
        }
        if (g_AutoIndicatorOn != 0) {
            const int32_t x = UpdateIndicatorX(g_AutoIndicatorTimer);
            UpdateDrawBox(x, 67, 6, 208, 40, box);
            UpdateDrawText(x + 20, 73, 6, grey, gGetText(AutoMode != 0 ? 80076 : 80077));
        }
    }
    // The caption scroller.
    gVec4FadeStep(&TextColourFade);
    for (stcEased& scale : TextScale) scale.mStep();
    if (TextShown != 0) {
        // TextShown is both the on switch and the scroll position: 0 means no captions, and two
        // counts lift the text by one pixel.
        if (!paused) TextShown = static_cast<int16_t>(TextShown + TextScrollStep);
        if (TextBandHeight != 0) {
            const int32_t band[4] = {0, 0, 0, 64};
            UpdateDrawBox(0, TextBandY, 35, 960, TextBandHeight, band);
        }
        int32_t widest = 0;
        const int32_t lines = TextLineCount < kCaptionLineCount ? TextLineCount : kCaptionLineCount;
        // All lines are measured, even those off the screen, so the shared left edge does not jump
        // while the text scrolls.
        if (TextMode == 10) {
            for (int32_t i = 0; i < lines; ++i) {
                const int32_t width = UpdateTextWidth(TextLines[i]);
                if (width > widest) widest = width;
            }
        }
        // A factor of 1.0 becomes 128, the full level; the result is kept within 0 to 255.
        auto channel = [](float value) {
            const int32_t c = static_cast<int32_t>(value * 128.0f);
            return c < 0 ? 0 : (c > 255 ? 255 : c);
        };
        const float* fade = TextColourFade.mCurrent;
        const int32_t colour[4] = {channel(fade[0]), channel(fade[1]), channel(fade[2]), channel(fade[3])};
        const int32_t outline[4] = {0, 0, 0, colour[3]};
        const float sx = TextScale[0].Value, sy = TextScale[1].Value;
        for (int32_t i = 0; i < lines; ++i) {
            const int32_t y = static_cast<int32_t>(28.0f * static_cast<float>(i) * sy) + TextY - TextShown / 2;
            if (y < -28 || y > 544) continue;
            const int32_t width = UpdateTextWidth(TextLines[i]);
            int32_t x = (960 - width) / 2 + TextX;
            if (TextMode == 6) x = TextX + 480;
            if (TextMode == 8) x = TextX + 480 - width;
            if (TextMode == 10) x = (960 - widest) / 2 + TextX;
            // Eight copies around the text form the outline. They share its alpha, so both fade
            // together, and the text comes last to lie on top.
            for (int32_t dy = -2; dy <= 2; dy += 2) {
                for (int32_t dx = -2; dx <= 2; dx += 2) {
                    if (dx != 0 || dy != 0) UpdateDrawText(x + dx, y + dy, 20, outline, TextLines[i], 7, sx, sy);
                }
            }
            UpdateDrawText(x, y, 20, colour, TextLines[i], 7, sx, sy);
        }
    }
    if (TalkActive != 0 && !paused) mDrawPortraits();
    // The message window, fully open; its parts are told every frame, so a
    // part hidden, reset or left with a closed window stops at once.
    const bool windowOpen = WindowCounter > 0 && WindowCounter == g_MessageWindowFrames;
    if (UpdateHooks().mDrawWindowPart != nullptr) {
        for (int32_t part = 0; part < kTalkWindowPartCount; ++part) {
            const stcTalkWindowPart& state = WindowParts[part];
            const int32_t animation = windowOpen && state.Shown != 0 ? state.Animation : 0;
            UpdateHooks().mDrawWindowPart(part, animation, state.Frame, state.Key);
        }
    }
    if (windowOpen) {
        int32_t textX = 176;
        // The speaker's portrait spans x 116 to 223, so the text moves from 176 to 248 to clear
        // it.
        if (WindowType >= 1 && WindowType <= 4 && SpeakerIcon >= 0) {
            if (UpdateHooks().mDrawCharaPortrait != nullptr) UpdateHooks().mDrawCharaPortrait(116, 397, 20, 107, SpeakerIcon, SpeakerParam);
            textX = 248;
        }
        if (NameTagPlace >= 0 && NameTagKey > 0 && g_NamePlateDat.mRows != nullptr) {
            for (uint32_t i = 0; i < g_NamePlateDat.mCount; ++i) {
                const uint8_t* row = g_NamePlateDat.mRows[i].mBytes;
                // A name plate row starts with its 16-bit key, followed by the name text. The
                // first matching row is used and ends the search.
                if (Zant::Core::ReadU16(row) != static_cast<uint16_t>(NameTagKey)) continue;
                char name[kMaxNameText + 1];
                gCopyText(name, sizeof name, reinterpret_cast<const char*>(row + 2), kMaxNameText, 64);
                // Place 4 gives the left anchor at 310, places 5 and 2 the right one at 650, and
                // other places the centre at 480. A name 100 wide at place 4 starts at 260.
                const int32_t anchor = NameTagPlace == 4 ? 1 : (NameTagPlace == 5 ? 3 : (NameTagPlace == 2 ? 4 : 0));
                int32_t x = kNameTagAnchorX[anchor] - UpdateTextWidth(name) / 2;
                if (NameTagKey == 83) x -= 70;
                const int32_t faint[4] = {0, 0, 0, 32};
                const int32_t shadow[4] = {0, 0, 0, 128};
                const int32_t white[4] = {128, 128, 128, 128};
                // The order is back to front: a faint halo around the shadow, the shadow one right
                // and two down, then the white name.
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        if (dx != 0 || dy != 0) UpdateDrawText(x + 1 + dx, 371 + dy, 15, faint, name);
                    }
                }
                UpdateDrawText(x + 1, 371, 15, shadow, name);
                UpdateDrawText(x, 369, 15, white, name);
                break;
            }
        }
        if (TalkState == 1 || TalkState == 2 || TalkState == 4) {
            // Alpha falls from 120 at counter 0 to 0 at counter 60 and rises again, one blink in
            // 120 frames.
            const int32_t blink = std::abs(BlinkCounter - 60) * 2;
            const int32_t icon[4] = {128, 128, 128, blink};
            if (UpdateHooks().mDrawButtonIcon != nullptr) UpdateHooks().mDrawButtonIcon(800, 473, 24, icon);
            if (gCheckGameFlag(2203) != 0 || gCheckGameFlag(2205) != 0) {
                if (UpdateHooks().mDrawButtonIcon != nullptr) UpdateHooks().mDrawButtonIcon(880, 453, 28, icon);
                if (UpdateHooks().mDrawUiPart != nullptr) UpdateHooks().mDrawUiPart(11083, 866, 472, 56, 28, icon);
            }
            if (gCheckGameFlag(2209) != 0) {
                // A steady icon shows that auto mode is on; it blinks with the others while auto
                // mode is off.
                const int32_t autoIcon[4] = {128, 128, 128, AutoMode != 0 ? 255 : blink};
                if (UpdateHooks().mDrawButtonIcon != nullptr) UpdateHooks().mDrawButtonIcon(880, 408, 28, autoIcon);
                if (UpdateHooks().mDrawUiPart != nullptr) UpdateHooks().mDrawUiPart(11084, 866, 427, 56, 28, autoIcon);
            }
        }
        const int32_t ink[4] = {20, 16, 8, 128};
        // LineIndex can pass the last line, so it is limited to index 2. The lines are at y 407,
        // 438 and 469.
        const int32_t last = LineIndex < kTalkLineCount - 1 ? LineIndex : kTalkLineCount - 1;
        for (int32_t line = 0; line <= last; ++line) UpdateDrawText(textX, 407 + 31 * line, 20, ink, Lines[line]);
    }
    // The choice menu.
    if (ChoiceShown != 0) {
        if (UpdateHooks().mDrawWindowFrame != nullptr) {
            // Rows are 28 apart: three choices give a height of 96 with rows at 33, 61 and 89. The
            // cursor arrow uses the same spacing.
            UpdateHooks().mDrawWindowFrame(88, 27, 33, ChoiceWidth + 20, 28 * ChoiceCount + 12);
        }
        const int32_t ink[4] = {20, 16, 8, 128};
        for (int32_t row = 0; row < ChoiceCount && row < kTalkChoiceMax; ++row) {
            UpdateDrawText(98, 33 + 28 * row, 20, ink, Choices[row]);
        }
        if (UpdateHooks().mDrawCursorArrow != nullptr) UpdateHooks().mDrawCursorArrow(88, 33 + 28 * ChoiceIndex, 33);
    }
}
