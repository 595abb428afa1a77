/*
 * Runs timed popup windows as effect tasks: text beside one or two animated models, text beside an
 * icon, an item name with a message, and a window that waits for confirmation. Each maker fills a
 * task block and raises the shared counters; its update waits out the delay, draws the frame
 * opening, the content and the closing, then lowers the counters and frees the block. Models live
 * in the slots of g_EffectPopupCharas. Every block carries the generation it was made in, so one
 * that outlives a reset touches neither the slots nor the counters of newer popups.
 */
#include "game/add/pc/effect_chara_popups.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "core/assert.h"
#include "core/byte_order.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/pc_item_layouts.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/wrap/tisk/common/tov_memory.h"

ChrAnmObj g_EffectPopupCharas[kEffectCharaSlotCount];
// Bit i is set while a popup holds slot i of g_EffectPopupCharas.
uint32_t g_EffectCharaSlotMask = 0;

namespace {

constexpr int32_t kCpLayer = 7;
constexpr uint32_t kCpDepth = 6;
constexpr int32_t kCpIconFrames = 120;
// The class row fields the name popup reads: its display kind (the row's
// animation number), its size value (the row's height), the variant byte
// and the motion flag byte.
constexpr size_t kCpRowDisplayKind = kClassRowAnimeNo;
constexpr size_t kCpRowSize = kClassRowHeight;
constexpr size_t kCpRowVariant = 660;
constexpr size_t kCpRowMotionFlag = kClassRowAnimFlag;
// The committee row: its id, its 64-byte name and its icon number.
constexpr size_t kCpCommitteeId = 4;
constexpr size_t kCpCommitteeName = 6;
constexpr size_t kCpCommitteeNameSize = 64;
constexpr size_t kCpCommitteeIcon = 70;


void CopyColour4(int32_t out[4], const int32_t colour[4]) {
    static constexpr int32_t kWhite[4] = {128, 128, 128, 128};
    std::memcpy(out, colour != nullptr ? colour : kWhite, sizeof(int32_t) * 4);
}

// A text into a field of `size` bytes through the game's one text copy:
// null is empty; one longer than size - 2 bytes reports "max > len" and is
// cut there, never inside a character.
void CopyField(char* field, size_t size, const char* text) { gCopyText(field, size, text, size - 2); }

struct CpRect {
    int32_t x, y, w, h;
};
// The window grows around its centre from a third of its width and half its height at phase 0 to
// full size at phase 10. A 300 x 68 window starts as 100 x 34. Phases above 10 return the full
// rectangle.
CpRect OpeningRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t p) {
    if (p > 10) return {x, y, width, height};
    const int32_t w = width * (p + 5) / 15;
    const int32_t h = height * (p + 10) / 20;
    return {x + width / 2 - w / 2, y + height / 2 - h / 2, w, h};
}

// For popups that count up. With a total of 120, elapsed 5 gives phase 5, 60 gives 60 and 115
// gives 5, so the window closes the way it opened.
int32_t RisingPhase(int32_t elapsed, int32_t total) { return elapsed <= 10 ? elapsed : total - elapsed; }
// The same curve for popups that count down: of 120 frames, 115 left gives phase 5, and 5 left
// gives 5 again.
int32_t FallingPhase(int32_t frames, int32_t total) { return frames > 10 ? total - frames : frames; }

// Stopping at 0 keeps a counter that was cleared in the meantime from going negative.
void LowerCount(int32_t& counter, int32_t by) { counter = std::max(counter - by, 0); }

// The lowest free slot (or pair of lowest free slots); -1 when none.
int32_t TakeSlot() {
    for (int32_t i = 0; i < kEffectCharaSlotCount; ++i) {
        if ((g_EffectCharaSlotMask & (1u << i)) == 0) {
            g_EffectCharaSlotMask |= 1u << i;
            return i;
        }
    }
    return -1;
}
void FreeSlot(int32_t slot) {
    // A popup without a model holds slot -1, which is ignored here.
    if (slot >= 0 && slot < kEffectCharaSlotCount) g_EffectCharaSlotMask &= ~(1u << slot);
}
int32_t FreeSlotCount() {
    int32_t n = 0;
    for (int32_t i = 0; i < kEffectCharaSlotCount; ++i)
        if ((g_EffectCharaSlotMask & (1u << i)) == 0) ++n;
    return n;
}

bool ScriptOrTalkRunning() { return script.mIsAnyScriptRunning() || script.mIsTalkActive(); }

// A character popup waits while a script or a talk runs (holding the
// scripted input), then for its delay in running frames; `running` is this
// frame's step once it may open.
bool WaitsToOpen(stcEffectCharaPopup* p, int32_t* running) {
    // Returning before the next line leaves the input mode alone while a script or talk runs, and
    // the delay does not count down either. Once neither runs, the popup sets the mode on every
    // frame, even during its delay, and its update puts it back to 0 at the end.
    if (ScriptOrTalkRunning()) return true;
    gSetScriptedInputMode(1);
    *running = gIsGameRunning();
    if (p->mDelay > 0) {
        // A step larger than the remaining delay leaves it negative, which the test above treats
        // as finished.
        p->mDelay = gEffectShort(p->mDelay - *running);
        return true;
    }
    return false;
}

// The slot's object shows class `classId` in `motion`, hidden, placed on the
// screen at (x, y).
void SetUpClassModel(ChrAnmObj& obj, int32_t classId, int32_t motion, float scale, int32_t x, int32_t y) {
    // The reset clears what the slot's previous popup left before the new class is set. Every use
    // of mAnim below is guarded, so a class without an animation object gives a popup with text
    // only.
    obj.mReset();
    obj.mClassId = static_cast<int16_t>(classId);
    obj.mSetClass(classId, -1, 4, false, true, true);
    const uint8_t* row = gFindClassRow(classId);
    if (obj.mAnim != nullptr && row != nullptr) obj.mAnim->mSetVariant(row[kCpRowVariant], row[kCpRowVariant], 0);
    obj.mSetVisible(obj.mVisible);
    obj.mShadowMode = 0;
    obj.mActive = 1;
    if (obj.mAnim != nullptr) {
        clsAnimPlayManager* a = obj.mAnim;
        a->mPlay(0);
        a->mChangeAnimation(motion, false, 0);
        a->mSetMode(7);
    }
    // The model stays hidden until the update has the window fully open and calls ShowModel.
    obj.mSetVisibleQuiet(0);
    if (obj.mAnim != nullptr) {
        clsAnimPlayManager* a = obj.mAnim;
        a->screenMode = 1;
        a->mSetPositionXYZ(static_cast<float>(x), static_cast<float>(y), 15.0f, 0);
        a->mSetScale(scale, scale, 0);
        a->mPlay(0);
        a->mSetPartValue(static_cast<uint32_t>(-15), 0);
    }
}

// Shown, the model takes `share` of its play object's display scale factor
// (the scale the popup was made with lasts only while it is hidden). Null:
// nothing.
void ShowModel(ChrAnmObj* obj, bool on, float share) {
    if (obj == nullptr) return;
    obj->mSetVisibleQuiet(on ? 1 : 0);
    if (on && obj->mAnim != nullptr) {
        // The scale is worked out again on each visible frame, replacing the one set when the
        // popup was made.
        const float scale = obj->mAnim->mGetScaleFactor() * share;
        obj->mAnim->mSetScale(scale, scale, 0);
    }
}

// The slot object a popup drives; null when it holds no slot, or when a game
// reset since it was made has given the slots to the popups made after it.
ChrAnmObj* OwnSlotObject(uint32_t generation, int32_t slot) {
    if (slot < 0 || slot >= kEffectCharaSlotCount || !gIsCurrentEffectGeneration(generation)) return nullptr;
    return &g_EffectPopupCharas[slot];
}
void ResetSlotObject(ChrAnmObj* obj) {
    if (obj != nullptr) obj->mReset();
}

}  // namespace

void gResetEffectPopupCharas() {
    // Drops all claims at once without telling the tasks that hold them. The generation is not
    // changed here, and it is what OwnSlotObject relies on to keep older tasks off the slots.
    for (ChrAnmObj& obj : g_EffectPopupCharas) obj.mReset();
    g_EffectCharaSlotMask = 0;
}

// ---- character popups ----

int32_t gEffectCharaPopup(int32_t x, int32_t y, int32_t modelDx, int32_t modelDy, int32_t classId, int32_t motion,
                          float scale, int32_t, int32_t lines, const int32_t colour[4], const char* text1,
                          const char* text2, int32_t delay, int32_t framesTotal, int32_t kind) {
    // Both tests are needed: icon popups without a model raise the count but claim no slot, and a
    // model needs a free slot. They also ensure that TakeSlot below succeeds.
    if (g_EffectCharaPopupCount >= kEffectCharaSlotCount || FreeSlotCount() < 1) return 0;
    auto* p = static_cast<stcEffectCharaPopup*>(gMakeEffectTaskBlock(sizeof(stcEffectCharaPopup), gEffectCharaPopupUpdate));
    if (p == nullptr) return 0;
    CopyField(p->mText1, sizeof p->mText1, text1);
    CopyField(p->mText2, sizeof p->mText2, text2);
    // The stored copy is measured, so a text that was cut gets a window of its cut width.
    int32_t width = gGetTextWidth(p->mText1, 1.0f);
    if (lines > 1) width = std::max(width, gGetTextWidth(p->mText2, 1.0f));
    // 20 for the margins and 100 for the model's column, which is why the text is drawn at x +
    // 110. A text 240 wide makes a window of 360, centred at x 300.
    width += 20 + 100;
    if (x < 0) x = (960 - width) / 2;
    // Taken only after the block exists, so a failed allocation leaves no slot claimed.
    const int32_t slot = TakeSlot();
    CopyColour4(p->mColour, colour);
    p->mX = gEffectShort(x);
    p->mY = gEffectShort(y);
    p->mWidth = gEffectShort(width);
    p->mLines = gEffectShort(lines);
    p->mElapsed = 0;
    p->mFramesTotal = gEffectShort(framesTotal);
    p->mDelay = gEffectShort(delay);
    p->mKindOrFirstSlot = gEffectShort(kind);
    p->mSlot = static_cast<int16_t>(slot);
    p->mGeneration = gEffectPopupGeneration();
    ChrAnmObj& obj = g_EffectPopupCharas[slot];
    // Only kind 1 shows a model. Any other kind still holds its slot, emptied, until the popup
    // ends.
    if (kind == 1) {
        SetUpClassModel(obj, classId, motion, scale, x + modelDx, y + modelDy);
    } else {
        obj.mReset();
    }
    ++g_EffectCharaPopupCount;
    return 1;
}

uint8_t gEffectCharaPopupUpdate(void* block) {
    auto* p = static_cast<stcEffectCharaPopup*>(block);
    int32_t running = 0;
    if (WaitsToOpen(p, &running)) return 1;
    ChrAnmObj* obj = OwnSlotObject(p->mGeneration, p->mSlot);
    const int32_t ph = RisingPhase(p->mElapsed, p->mFramesTotal);
    const CpRect r = OpeningRect(p->mX, p->mY, p->mWidth, 28 * p->mLines + 12, ph);
    gDrawWindowFrame(r.x, r.y, kCpDepth, r.w, r.h, kCpLayer);
    if (ph > 10) {
        // Loading is polled on each open frame, before the model is shown below.
        if (obj != nullptr) obj->mPollAnimLoads();
        gDrawText(p->mX + 110, p->mY + 6, kCpDepth, p->mColour, p->mText1, kCpLayer, 0);
        gDrawText(p->mX + 110, p->mY + 34, kCpDepth, p->mColour, p->mText2, kCpLayer, 0);
        // Class 480 is shown at 0.4 of its display scale, the others at 0.75.
        if (p->mKindOrFirstSlot == 1 && obj != nullptr) ShowModel(obj, true, obj->mClassId == 480 ? 0.4f : 0.75f);
    } else {
        // This covers opening and closing alike, so the model vanishes as soon as the window
        // starts to shrink.
        ShowModel(obj, false, 0.0f);
    }
    // While the game is not running the step is 0: the popup is still drawn but does not age.
    p->mElapsed = gEffectShort(p->mElapsed + running);
    if (p->mElapsed <= p->mFramesTotal) return 1;
    gSetScriptedInputMode(0);
    ResetSlotObject(obj);
    // For an older generation obj is null, so the reset above did nothing, and the mask and count
    // are left to the newer popups. The block is freed in both cases.
    if (gIsCurrentEffectGeneration(p->mGeneration)) {
        FreeSlot(p->mSlot);
        LowerCount(g_EffectCharaPopupCount, 1);
    }
    tovMemFree(p);
    return 0;
}

int32_t gEffectCharaPairPopup(int32_t x, int32_t y, int32_t modelDx, int32_t modelDy, int32_t classId1,
                              int32_t motion1, float scale1, int32_t classId2, int32_t motion2, float scale2, int32_t,
                              int32_t lines, const int32_t colour[4], const char* text1, const char* text2,
                              int32_t delay, int32_t framesTotal) {
    // A pair is refused unless two places and two slots are free, so it never ends up holding only
    // one.
    if (g_EffectCharaPopupCount > kEffectCharaSlotCount - 2 || FreeSlotCount() < 2) return 0;
    auto* p = static_cast<stcEffectCharaPopup*>(
        gMakeEffectTaskBlock(sizeof(stcEffectCharaPopup), gEffectCharaPairPopupUpdate));
    if (p == nullptr) return 0;
    CopyField(p->mText1, sizeof p->mText1, text1);
    CopyField(p->mText2, sizeof p->mText2, text2);
    int32_t width = gGetTextWidth(p->mText1, 1.0f);
    if (lines > 1) width = std::max(width, gGetTextWidth(p->mText2, 1.0f));
    // The second model stands 75 to the right of the first, so its column is 175 wide and the text
    // starts at x + 185.
    width += 20 + 175;
    if (x < 0) x = (960 - width) / 2;
    const int32_t first = TakeSlot();
    const int32_t second = TakeSlot();
    CopyColour4(p->mColour, colour);
    p->mX = gEffectShort(x);
    p->mY = gEffectShort(y);
    p->mWidth = gEffectShort(width);
    p->mLines = gEffectShort(lines);
    p->mFramesTotal = gEffectShort(framesTotal);
    p->mDelay = gEffectShort(delay);
    // In a pair this field holds the first slot, while gEffectCharaPopup stores its kind there.
    // Each block therefore has to run with its own update function.
    p->mKindOrFirstSlot = static_cast<int16_t>(first);
    p->mSlot = static_cast<int16_t>(second);
    p->mGeneration = gEffectPopupGeneration();
    SetUpClassModel(g_EffectPopupCharas[first], classId1, motion1, scale1, x + modelDx, y + modelDy);
    SetUpClassModel(g_EffectPopupCharas[second], classId2, motion2, scale2, x + modelDx + 75, y + modelDy);
    // A pair counts as two popups, and its update lowers the count by two.
    g_EffectCharaPopupCount += 2;
    return 1;
}

uint8_t gEffectCharaPairPopupUpdate(void* block) {
    auto* p = static_cast<stcEffectCharaPopup*>(block);
    int32_t running = 0;
    if (WaitsToOpen(p, &running)) return 1;
    ChrAnmObj* a = OwnSlotObject(p->mGeneration, p->mKindOrFirstSlot);
    ChrAnmObj* b = OwnSlotObject(p->mGeneration, p->mSlot);
    const int32_t ph = RisingPhase(p->mElapsed, p->mFramesTotal);
    const CpRect r = OpeningRect(p->mX, p->mY, p->mWidth, 28 * p->mLines + 12, ph);
    gDrawWindowFrame(r.x, r.y, kCpDepth, r.w, r.h, kCpLayer);
    if (ph > 10) {
        for (ChrAnmObj* obj : {a, b})
            if (obj != nullptr) obj->mPollAnimLoads();
        gDrawText(p->mX + 185, p->mY + 6, kCpDepth, p->mColour, p->mText1, kCpLayer, 0);
        gDrawText(p->mX + 185, p->mY + 34, kCpDepth, p->mColour, p->mText2, kCpLayer, 0);
        ShowModel(a, true, 0.75f);
        ShowModel(b, true, 0.75f);
    } else {
        ShowModel(a, false, 0.0f);
        ShowModel(b, false, 0.0f);
    }
    p->mElapsed = gEffectShort(p->mElapsed + running);
    if (p->mElapsed <= p->mFramesTotal) return 1;
    gSetScriptedInputMode(0);
    ResetSlotObject(a);
    ResetSlotObject(b);
    // Both slots and both counts are given back together, under the same generation test as for a
    // single popup.
    if (gIsCurrentEffectGeneration(p->mGeneration)) {
        FreeSlot(p->mKindOrFirstSlot);
        FreeSlot(p->mSlot);
        LowerCount(g_EffectCharaPopupCount, 2);
    }
    tovMemFree(p);
    return 0;
}

int32_t gEffectCharaNamePopup(int32_t x, int32_t y, const stcUnlockedClass* entry, int32_t delay) {
    if (entry == nullptr) return 0;
    const uint8_t* row = gFindClassRow(entry->classId);
    if (row == nullptr) return 0;
    char text1[256];
    // The entry's value picks a matching pair of texts: 80452 with 50208 for 0, 80453 with 50180
    // otherwise.
    std::snprintf(text1, sizeof text1, "%s%s", gCharacterRowName(row), gUiText(entry->value == 0 ? 80452 : 80453));
    const char* text2 = gUiText(entry->value == 0 ? 50208 : 50180);
    const int32_t motion = row[kCpRowMotionFlag] != 0 ? 1 : 101;
    const int32_t kindValue = Zant::Core::ReadU16(row + kCpRowDisplayKind);
    const int32_t size = static_cast<int16_t>(Zant::Core::ReadU16(row + kCpRowSize));
    int32_t dx = 55;
    // The model is placed lower for a larger size value: size 16 gives 67.
    int32_t dy = 5 * size - 13;
    // Some display kinds need another offset: one group stands further left at 30, and the other
    // uses a fixed 72 whatever its size value.
    switch (kindValue) {
    case 2010: case 2030: case 2090: case 2100: case 2110: case 2120: case 2130: case 2140: case 2150:
    case 2160: case 2170: case 2180: case 2190: dx = 30; break;
    case 2060: case 2070: case 2200: dy = 72; break;
    default: break;
    }
    // The negative-x centring, the slot checks and the refusal all happen in this call, so its
    // answer is passed on unchanged.
    return gEffectCharaPopup(x, y, dx, dy, entry->classId, motion, 2.0f, 0, 2, g_UiColorBlue, text1, text2, delay, 120,
                             1);
}

// ---- icon popups ----

int32_t gEffectCharaTypePopup(int32_t x, int32_t y, int32_t committeeId, int32_t delay) {
    const uint8_t* row = nullptr;
    // The search also copes with a table that is not loaded. The first row with the id wins, and
    // ids are compared in 16 bits.
    for (uint32_t i = 0; g_CommitteeDat.mRows != nullptr && i < g_CommitteeDat.mCount; ++i) {
        if (Zant::Core::ReadU16(g_CommitteeDat.mRows[i].mBytes + kCpCommitteeId) == static_cast<uint16_t>(committeeId)) {
            row = g_CommitteeDat.mRows[i].mBytes;
            break;
        }
    }
    if (row == nullptr) return 0;
    char name[kEffectShortTextSize];
    // The name fills a fixed field of 64 bytes and may lack an end, so it is copied with one added
    // before being treated as text.
    char field[kCpCommitteeNameSize + 1];
    std::memcpy(field, row + kCpCommitteeName, kCpCommitteeNameSize);
    field[kCpCommitteeNameSize] = '\0';
    CopyField(name, sizeof name, field);
    char text1[kEffectShortTextSize * 2];
    std::snprintf(text1, sizeof text1, "%s%s", name, gUiText(80453));
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    const int32_t width = language == 2 ? 404 : language == 3 ? 452 : 380;
    // Adding 100 puts the icon number into the committee range of gEffectIconPopup, which also
    // widens the window by 80, so 380 becomes 460. The answer 1 below says that the committee was
    // found, not that a window opened.
    gEffectIconPopup(x, y, width, g_UiColorBlue, row[kCpCommitteeIcon] + 100, delay, text1, gUiText(50180));
    return 1;
}

// The icon type decides the layout. 0-8 are animated and need a slot, 9-99 have no icon and start
// the text at the left margin, 100-199 draw a committee icon and 200 a fixed one.
void gEffectIconPopup(int32_t x, int32_t y, int32_t width, const int32_t colour[4], int32_t iconType, int32_t delay,
                      const char* text1, const char* text2) {
    if (g_EffectCharaPopupCount >= kEffectCharaSlotCount) return;
    const bool animated = iconType >= 0 && iconType <= 8;
    if (animated && FreeSlotCount() < 1) return;
    auto* p = static_cast<stcEffectIconPopup*>(gMakeEffectTaskBlock(sizeof(stcEffectIconPopup), gEffectIconPopupUpdate));
    if (p == nullptr) {
        Zant::Core::ReportAssertion("false", __FILE__, __LINE__);
        return;
    }
    CopyField(p->mText1, sizeof p->mText1, text1);
    CopyField(p->mText2, sizeof p->mText2, text2);
    if (width < 0) width = std::max(gGetTextWidth(p->mText1, 1.0f), gGetTextWidth(p->mText2, 1.0f)) + 24;
    // Room for the icon column; the update moves the text from x + 10 to x + 90 for the same
    // types.
    if (iconType < 9 || iconType >= 100) width += 80;
    if (x < 0) x = (960 - width) / 2;
    CopyColour4(p->mColour, colour);
    p->mX = gEffectShort(x);
    p->mY = gEffectShort(y);
    p->mWidth = gEffectShort(width);
    p->mLines = 2;
    p->mElapsed = 0;
    p->mFramesTotal = kCpIconFrames;
    p->mDelay = gEffectShort(delay);
    p->mIconType = gEffectShort(iconType);
    // Stays -1 for types without a model, which makes OwnSlotObject answer null and FreeSlot do
    // nothing.
    p->mSlot = -1;
    p->mGeneration = gEffectPopupGeneration();
    if (animated) {
        // One motion for each animated type; the range test behind `animated` keeps the index
        // within 0-8.
        static constexpr int32_t kIconMotions[9] = {24, 20, 15, 14, 9, 25, 28, 5, 13};
        const int32_t slot = TakeSlot();
        p->mSlot = static_cast<int16_t>(slot);
        ChrAnmObj& obj = g_EffectPopupCharas[slot];
        obj.mReset();
        // An icon has no class, so its play manager is made directly instead of through
        // SetUpClassModel. If that fails, the popup still runs with its text.
        obj.mAnim = anmCreatePlayManager();
        if (obj.mAnim != nullptr) {
            clsAnimPlayManager* a = obj.mAnim;
            obj.mDisplayKind = 1;
            a->mSetAnimation(9004, kIconMotions[iconType], 255, 255);
            obj.mShadowMode = 0;
            obj.mActive = 1;
            obj.mSetVisibleQuiet(0);
            a->mSetMode(7);
            a->screenMode = 1;
            a->mSetPositionXYZ(static_cast<float>(x + 40), static_cast<float>(y + 65), 15.0f, 0);
            a->mSetScale(1.0f, 1.0f, 0);
            a->mPlay(0);
            a->mSetPartValue(static_cast<uint32_t>(-15), 0);
        }
    }
    ++g_EffectCharaPopupCount;
}

uint8_t gEffectIconPopupUpdate(void* block) {
    auto* p = static_cast<stcEffectIconPopup*>(block);
    // Unlike the character popups, this one waits for scripts without ever setting the scripted
    // input mode.
    if (ScriptOrTalkRunning()) return 1;
    const int32_t running = gIsGameRunning();
    if (p->mDelay > 0) {
        p->mDelay = gEffectShort(p->mDelay - running);
        return 1;
    }
    const int32_t h = 28 * p->mLines + 12;
    const int32_t ph = RisingPhase(p->mElapsed, p->mFramesTotal);
    const CpRect r = OpeningRect(p->mX, p->mY, p->mWidth, h, ph);
    gDrawWindowFrame(r.x, r.y, kCpDepth, r.w, r.h, kCpLayer);
    ChrAnmObj* obj = OwnSlotObject(p->mGeneration, p->mSlot);
    const int32_t type = p->mIconType;
    if (ph > 10) {
        const int32_t textX = type >= 9 && type <= 99 ? p->mX + 10 : p->mX + 90;
        gDrawText(textX, p->mY + 6, kCpDepth, p->mColour, p->mText1, kCpLayer, 0);
        gDrawText(textX, p->mY + 34, kCpDepth, p->mColour, p->mText2, kCpLayer, 0);
        if (type >= 0 && type <= 8) {
            if (obj != nullptr) obj->mSetVisibleQuiet(1);
        } else if (type >= 100 && type <= 199) {
            // Centred vertically: two lines make the window 68 high, so the 64-pixel icon sits 2
            // below its top.
            gDrawCommitteeIcon(p->mX + 16, p->mY + (h - 64) / 2, kCpDepth, 64, 64, type - 100);
        } else if (type == 200) {
            static constexpr int32_t kWhite[4] = {128, 128, 128, 128};
            gDrawIcon(p->mX + 26, p->mY + (h - 46) / 2, kCpDepth, 117, kWhite, 180, kCpLayer);
        }
    } else if (obj != nullptr) {
        obj->mSetVisibleQuiet(0);
    }
    p->mElapsed = gEffectShort(p->mElapsed + running);
    if (p->mElapsed <= kCpIconFrames) return 1;
    if (obj != nullptr && obj->mAnim != nullptr) obj->mReset();
    if (gIsCurrentEffectGeneration(p->mGeneration)) {
        FreeSlot(p->mSlot);
        LowerCount(g_EffectCharaPopupCount, 1);
    }
    tovMemFree(p);
    return 0;
}

// ---- item popups ----

namespace {

stcEffectItemPopup* MakeItemPopup(const stcItemWork* item, uint8_t (*update)(void*)) {
    // An empty item is refused before anything is allocated, so the callers raise no counter for
    // it.
    if (item == nullptr || item->itemId == 0) return nullptr;
    void* memory = gMakeEffectTaskBlock(sizeof(stcEffectItemPopup), update);
    if (memory == nullptr) return nullptr;
    // The block is raw memory, so the popup is constructed in place; ItemPopupStep calls the
    // destructor before freeing it.
    auto* p = new (memory) stcEffectItemPopup();
    // The item is copied, so the caller's record may change or go away while the popup is up.
    p->mItem = *item;
    p->mGeneration = gEffectPopupGeneration();
    return p;
}

// The shared step of both item popups. With oneLine the message follows the name on the first row,
// 24 pixels after it; otherwise it goes on the second row.
uint8_t ItemPopupStep(stcEffectItemPopup* p, bool oneLine) {
    const int32_t running = gIsGameRunning();
    if (p->mDelay > 0) {
        p->mDelay = gEffectShort(p->mDelay - running);
        return 1;
    }
    const int32_t ph = FallingPhase(p->mFrames, p->mFramesTotal);
    const CpRect r = OpeningRect(p->mX, p->mY, p->mWidth, 28 * p->mLines + 12, ph);
    gDrawWindowFrame(r.x, r.y, kCpDepth, r.w, r.h, kCpLayer);
    if (ph > 10) {
        gDrawItemName(&p->mItem, p->mX + 10, p->mY + 6, kCpDepth, 0, 1);
        if (oneLine) {
            gDrawText(p->mX + 10 + p->mNameWidth + 24, p->mY + 6, kCpDepth, p->mColour, p->mText, kCpLayer, 0);
        } else {
            gDrawText(p->mX + 10, p->mY + 34, kCpDepth, p->mColour, p->mText, kCpLayer, 0);
        }
    }
    p->mFrames = gEffectShort(p->mFrames - running);
    if (p->mFrames > 0) return 1;
    // The makers raise both counters, so both are lowered here, unless a reset has started a new
    // generation.
    if (gIsCurrentEffectGeneration(p->mGeneration)) {
        LowerCount(g_EffectPopupCount, 1);
        LowerCount(g_EffectMessageCount, 1);
    }
    p->~stcEffectItemPopup();
    tovMemFree(p);
    return 0;
}

}  // namespace

void gEffectItemPopup(int32_t x, int32_t y, int32_t frames, const int32_t colour[4], const char* text,
                      const stcItemWork* item, int32_t delay) {
    stcEffectItemPopup* p = MakeItemPopup(item, gEffectItemPopupUpdate);
    if (p == nullptr) return;
    CopyField(p->mText, sizeof p->mText, text);
    const int32_t nameWidth = gGetHalfWidthTextWidth(p->mItem.name);
    // The wider row decides: a name of 200 and a text of 230 give max(244, 250) = 250.
    const int32_t width = std::max(nameWidth + 44, gGetTextWidth(p->mText, 1.0f) + 20);
    if (x < 0) x = (960 - width) / 2;
    // Centres the two-line window, 68 high, on the 544-pixel screen.
    if (y < 0) y = 238;
    CopyColour4(p->mColour, colour);
    p->mX = gEffectShort(x);
    p->mY = gEffectShort(y);
    p->mWidth = gEffectShort(width);
    p->mLines = 2;
    // Both start equal, so a popup longer than 10 frames begins at phase 0.
    p->mFrames = p->mFramesTotal = gEffectShort(frames);
    p->mNameWidth = gEffectShort(nameWidth);
    p->mDelay = gEffectShort(delay);
    // The popup counts as open from now on, including its delay.
    ++g_EffectPopupCount;
    ++g_EffectMessageCount;
}

void gEffectItemLinePopup(int32_t x, int32_t y, int32_t width, int32_t lines, int32_t frames,
                          const int32_t colour[4], const char* text, const stcItemWork* item, int32_t delay) {
    stcEffectItemPopup* p = MakeItemPopup(item, gEffectItemLinePopupUpdate);
    if (p == nullptr) return;
    CopyField(p->mText, sizeof p->mText, text);
    const int32_t nameWidth = gGetHalfWidthTextWidth(p->mItem.name);
    // Margins of 10 on both sides and the gap of 24 between name and message make up the 44.
    if (width < 0) width = nameWidth + gGetTextWidth(p->mText, 1.0f) + 44;
    if (x < 0) x = (960 - width) / 2;
    // Half of what 544 leaves beside a window 28 x lines + 12 high; one line gives y 252.
    if (y < 0) y = (532 - 28 * lines) / 2;
    CopyColour4(p->mColour, colour);
    p->mX = gEffectShort(x);
    p->mY = gEffectShort(y);
    p->mWidth = gEffectShort(width);
    p->mLines = gEffectShort(lines);
    p->mFrames = p->mFramesTotal = gEffectShort(frames);
    p->mNameWidth = gEffectShort(nameWidth);
    p->mDelay = gEffectShort(delay);
    ++g_EffectPopupCount;
    ++g_EffectMessageCount;
}

uint8_t gEffectItemPopupUpdate(void* block) { return ItemPopupStep(static_cast<stcEffectItemPopup*>(block), false); }
uint8_t gEffectItemLinePopupUpdate(void* block) {
    return ItemPopupStep(static_cast<stcEffectItemPopup*>(block), true);
}

// ---- confirm window ----

void gEffectConfirmWindow(int32_t x, int32_t y, int32_t width, int32_t lines, int32_t frames,
                          const int32_t colour[4], const char* text1, const char* text2, int32_t delay) {
    auto* p = static_cast<stcEffectConfirmWindow*>(
        gMakeEffectTaskBlock(sizeof(stcEffectConfirmWindow), gEffectConfirmWindowUpdate));
    if (p == nullptr) return;
    CopyField(p->mText1, sizeof p->mText1, text1);
    CopyField(p->mText2, sizeof p->mText2, text2);
    if (width < 0) {
        width = lines > 1 ? std::max(gGetTextWidth(p->mText1, 1.0f), gGetTextWidth(p->mText2, 1.0f)) + 44
                          : gGetTextWidth(p->mText1, 1.0f) + 20;
    }
    if (x < 0) x = (960 - width) / 2;
    // The window has two rows more than its text and is 28 x lines + 68 high, so one line is
    // centred at y 224.
    if (y < 0) y = (476 - 28 * lines) / 2;
    CopyColour4(p->mColour, colour);
    p->mX = gEffectShort(x);
    p->mY = gEffectShort(y);
    p->mWidth = gEffectShort(width);
    // The two extra rows hold the label that is clicked to confirm.
    p->mRows = gEffectShort(lines + 2);
    p->mFrames = p->mFramesTotal = gEffectShort(frames);
    p->mDelay = gEffectShort(delay);
    p->mConfirmed = 0;
    p->mGeneration = gEffectPopupGeneration();
    // Counted like every other popup: one up now, one down when it ends.
    ++g_EffectPopupCount;
    ++g_EffectMessageCount;
}

void gEffectConfirmWindowAuto(int32_t x, int32_t y, int32_t frames, const int32_t colour[4], const char* text1,
                              const char* text2, int32_t delay) {
    // A null or empty second text gives a one-line window; the width of -1 fits it to the text.
    const int32_t lines = text2 != nullptr && text2[0] != '\0' ? 2 : 1;
    gEffectConfirmWindow(x, y, -1, lines, frames, colour, text1, text2, delay);
}

uint8_t gEffectConfirmWindowUpdate(void* block) {
    auto* p = static_cast<stcEffectConfirmWindow*>(block);
    const int32_t running = gIsGameRunning();
    if (p->mDelay > 0) {
        p->mDelay = gEffectShort(p->mDelay - running);
        return 1;
    }
    const int32_t lines = p->mRows - 2;
    const int32_t ph = FallingPhase(p->mFrames, p->mFramesTotal);
    const CpRect r = OpeningRect(p->mX, p->mY, p->mWidth, 28 * p->mRows + 12, ph);
    gDrawWindowFrame(r.x, r.y, kCpDepth, r.w, r.h, kCpLayer);
    // Label and click area share these coordinates, so they stay together while the frame changes
    // size.
    const int32_t labelX = r.x + r.w / 2 - 38;
    const int32_t labelY = r.y + 28 * lines + 20;
    // Phase 10 has to count as open here, unlike in the other popups: the countdown stops around
    // 10 frames left, and the text must stay visible while the window waits.
    if (ph >= 10) {
        gDrawText(r.x + 10, r.y + 6, kCpDepth, p->mColour, p->mText1, kCpLayer, 0);
        gDrawText(r.x + 10, r.y + 34, kCpDepth, p->mColour, p->mText2, kCpLayer, 0);
        gDrawText(labelX, labelY, kCpDepth, g_UiColorBase, gUiText(10068), kCpLayer, 0);
    }
    if (!p->mConfirmed) {
        // The countdown runs down to 10 frames and then stops until the player confirms. Of 120
        // frames, 110 pass before an answer is accepted, and the last 10 play the closing.
        if (p->mFrames > 10) {
            p->mFrames = gEffectShort(p->mFrames - running);
            return 1;
        }
        const bool decided = gIsButtonPressed(g_DecideButton, 0) == 2;
        const bool clicked = g_PcMouse != nullptr && g_PcMouse->mIsInRect(labelX, labelY, labelX + 80, labelY + 30) &&
                             g_PcMouse->mTestButtons(1);
        if (decided || clicked) {
            // Input is switched off for this frame so that the confirming press is not also acted
            // on elsewhere.
            gDisableInputThisFrame();
            gPlaySe(1);
            p->mConfirmed = 1;
        }
        return 1;
    }
    // Reached only from the frame after the confirmation; the remaining frames shrink the window.
    p->mFrames = gEffectShort(p->mFrames - running);
    if (p->mFrames > 0) return 1;
    p->mConfirmed = 0;
    if (gIsCurrentEffectGeneration(p->mGeneration)) {
        LowerCount(g_EffectPopupCount, 1);
        LowerCount(g_EffectMessageCount, 1);
    }
    tovMemFree(p);
    return 0;
}
