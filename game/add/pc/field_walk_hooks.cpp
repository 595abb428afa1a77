/*
 * Connects the walkable field and its screens to the PC popup, window and menu functions by
 * filling two tables of function pointers. The adapters fix arguments the field does not supply,
 * such as x = -1 or a zero delay, and leave the drawing to the functions they call.
 * gInstallFieldWalkHooks sets the constant walk table, then clears the screen table, reads it
 * back, overwrites the members served here and sets it again. The adapters keep no state of their
 * own: popup counts, unlocked classes and the selected character are read from globals at call
 * time.
 */
#include "game/add/pc/field_walk_hooks.h"

#include "game/add/pc/chara_lists.h"

#include "game/add/pc/chara_summary_window.h"
#include "game/add/pc/effect_chara_popups.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/chara_status_window.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/info_panels.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/field/field_screen_hooks.h"
#include "game/rt560e/screens/field/field_walk.h"

namespace {

int32_t FieldPopupCount() { return g_EffectPopupCount; }
int32_t FieldMessageCount() { return g_EffectMessageCount; }
int32_t FieldCharaPopupCount() { return g_EffectCharaPopupCount; }
void FieldSummary(int32_t x, int32_t y, clsCharacter* unit) { gDrawUnitSummaryWindow(x, y, unit, 0, 0); }
void FieldMenuReset(int32_t mode) { gFieldMenuReset(mode); }
void FieldMessage(int32_t y, int32_t frames, const int32_t colour[4], const char* text1, const char* text2,
                  int32_t delay) {
    gEffectMessageWindowAuto(-1, y, frames, colour, text1, text2, delay);
}
void FieldItemPopup(int32_t y, int32_t frames, const int32_t colour[4], const char* text, const stcItemWork* item) {
    gEffectItemPopup(-1, y, frames, colour, text, item, 0);
}
void FieldNamePopup(int32_t y, int32_t entry) {
    // The entry count is the array's byte size over the size of one entry, so the bound follows
    // unlockedClasses when its length changes.
    constexpr int32_t kCount = static_cast<int32_t>(sizeof g_GameWork.unlockedClasses / sizeof(stcUnlockedClass));
    // An entry outside 0 to kCount - 1 shows nothing; without the test the address passed below
    // would lie outside the array.
    if (entry < 0 || entry >= kCount) return;
    gEffectCharaNamePopup(-1, y, &g_GameWork.unlockedClasses[entry], 0);
}

// The initialisers go by position and must follow the member order of stcFieldWalkHooks. The first
// three share one signature, so swapping two of them would still compile and report the wrong
// count.
const stcFieldWalkHooks kFieldWalkPc = {FieldPopupCount, FieldMessageCount, FieldCharaPopupCount,
                                        FieldSummary,    FieldMenuReset,    gFieldMenuFlow,
                                        FieldMessage,    FieldItemPopup,    FieldNamePopup};

void ScreenIcon(int32_t y, int32_t width, const int32_t colour[4], int32_t iconType, int32_t delay, const char* text1,
                const char* text2) {
    gEffectIconPopup(-1, y, width, colour, iconType, delay, text1, text2);
}
// The unnamed parameter after y only fits the hook's signature and is dropped; the popup gets
// constants in the places after y.
void ScreenChara(int32_t y, int32_t, int32_t classId, int32_t motion, const int32_t colour[4], const char* text1,
                 const char* text2, int32_t delay) {
    gEffectCharaPopup(-1, y, 0, 0, classId, motion, 2.0f, 101, 2, colour, text1, text2, delay, 120, 1);
}
void ScreenPair(int32_t y, int32_t, int32_t classId1, int32_t motion1, int32_t classId2, int32_t motion2,
                const int32_t colour[4], const char* text1, const char* text2, int32_t delay) {
    gEffectCharaPairPopup(-1, y, 0, 0, classId1, motion1, 2.0f, classId2, motion2, 2.0f, 0, 2, colour, text1, text2,
                          delay, 120);
}
void ScreenType(int32_t y, int32_t committeeId, int32_t delay) { gEffectCharaTypePopup(-1, y, committeeId, delay); }
// Applies the same bound as FieldNamePopup but passes the caller's delay on, where that one sends
// 0.
void ScreenName(int32_t y, int32_t entry, int32_t delay) {
    constexpr int32_t kCount = static_cast<int32_t>(sizeof g_GameWork.unlockedClasses / sizeof(stcUnlockedClass));
    if (entry < 0 || entry >= kCount) return;
    gEffectCharaNamePopup(-1, y, &g_GameWork.unlockedClasses[entry], delay);
}
void ScreenMessage(int32_t x, int32_t y, int32_t width, int32_t lines, int32_t frames, const int32_t colour[4],
                   const char* text1, const char* text2) {
    gEffectMessageWindow(x, y, width, lines, frames, colour, text1, text2, 0);
}
void ScreenMessageAuto(int32_t x, int32_t y, int32_t frames, const int32_t colour[4], const char* text) {
    gEffectMessageWindowAuto(x, y, frames, colour, text, nullptr, 0);
}
void ScreenStatus(int32_t x, int32_t y, const stcCharaRecord* record, int32_t mode) {
    gCharaStatusWindow(x, y, record, mode, nullptr);
}
int32_t ScreenSelectedChara() { return g_FieldMenuChara; }

}  // namespace

void gInstallFieldWalkHooks() {
    gSetFieldWalkHooks(&kFieldWalkPc);
    // The popups, panels and windows of the tally, the notices and the
    // torture room, and its guest list.
    gSetFieldScreenHooks(nullptr);
    // The table is copied after the null call, and only the members named below change. A member
    // not named here keeps what the null call left in it.
    stcFieldScreenHooks screens = gFieldScreenHooks();
    screens.mIconPopup = ScreenIcon;
    screens.mCharaPopup = ScreenChara;
    screens.mCharaPairPopup = ScreenPair;
    screens.mCharaTypePopup = ScreenType;
    screens.mCharaNamePopup = ScreenName;
    screens.mMessageWindow = ScreenMessage;
    screens.mMessageWindowAuto = ScreenMessageAuto;
    screens.mDrawItemEntryPages = gDrawItemEntryPages;
    screens.mCharaStatusWindow = ScreenStatus;
    screens.mResetCharaList = gFieldMenuResetCharaList;
    screens.mSelectedChara = ScreenSelectedChara;
    screens.mGuestListPicker = gGuestListPicker;
    gSetFieldScreenHooks(&screens);
}

void gRemoveFieldWalkHooks() {
    gSetFieldWalkHooks(nullptr);
    gSetFieldScreenHooks(nullptr);
}
