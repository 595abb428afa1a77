/*
 * Keeps the single table of functions through which the base field's screens reach the PC layer.
 * It starts as a copy of the defaults, and setting it replaces the whole table. The screens call
 * the entries without testing them, so an installed table must fill every pointer they use.
 */
#include "game/rt560e/task/basefield/base_screen_hooks.h"

namespace {

void BaseNoHelpBar(const char*) {}
void BaseNoMessage(int32_t, int32_t, const int32_t*, const char*, const char*) {}
bool BaseNoCellClick() { return false; }
void BaseNoSeatWindow(int32_t, int32_t, int32_t) {}
int32_t BaseNoPicker(int32_t, int32_t*) { return -1; }
void BaseNoMenuReset() {}
void BaseNoCursor(int32_t) {}
// Answers -1 so that a mode whose screen is not installed is popped on its first frame instead of
// staying open with nothing drawn. The options and confirmation screens close on it too, since
// they close on any value but 0.
int32_t BaseNoScreen() { return -1; }
// Also stands in for the roster list's row index, which then reads as row 0.
int32_t BaseNoHeight() { return 0; }
bool BaseNoPartyPick() { return false; }
bool BaseNoPopup() { return false; }
void BaseNoIcon(int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t) {}
void BaseNoPieceIcon(int32_t, int32_t, uint32_t, int32_t, int32_t, const stcLayoutPiece*) {}
void BaseNoArrows(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

const stcBaseScreenHooks kDefaultBaseScreenHooks = {
    .mDrawBottomHelpBar = BaseNoHelpBar,
    .mMessageWindow = BaseNoMessage,
    .mMouseOverCursorCell = BaseNoCellClick,
    .mDrawSeatWindow = BaseNoSeatWindow,
    .mGroupMemberPicker = BaseNoPicker,
    .mResetBaseMenuState = BaseNoMenuReset,
    .mSetOptionMenuCursor = BaseNoCursor,
    .mSetConfirmCursor = BaseNoCursor,
    .mRosterList = BaseNoScreen,
    .mRosterListHeight = BaseNoHeight,
    .mRosterListIndex = BaseNoHeight,
    .mSecondBaseList = BaseNoScreen,
    .mSecondBaseListHeight = BaseNoHeight,
    .mStatusViewer = BaseNoScreen,
    .mSecondBaseStatusViewer = BaseNoScreen,
    .mBagScreen = BaseNoScreen,
    .mIsPartyPick = BaseNoPartyPick,
    .mOptionMenu = BaseNoScreen,
    .mConfirmDialog = BaseNoScreen,
    .mPartyListWindow = BaseNoScreen,
    .mIsEffectPopupActive = BaseNoPopup,
    .mDrawPieceCommitteeIcon = BaseNoPieceIcon,
    .mDrawScrollArrowsUD = BaseNoArrows,
    .mDrawSheetIcon = BaseNoIcon,
    .mRosterPickList = BaseNoScreen,
};
stcBaseScreenHooks g_BaseScreenHookTable = kDefaultBaseScreenHooks;

}  // namespace

const stcBaseScreenHooks& gBaseScreenHooks() { return g_BaseScreenHookTable; }

void gSetBaseScreenHooks(const stcBaseScreenHooks* hooks) {
    // The table is copied, so the caller's struct may go away after the call, while references
    // from gBaseScreenHooks see the new entries.
    g_BaseScreenHookTable = hooks != nullptr ? *hooks : kDefaultBaseScreenHooks;
}
