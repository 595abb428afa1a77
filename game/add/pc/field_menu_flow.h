#pragma once
// The base menu: the column of up to eleven entries the field walk task
// opens at the right edge of the screen, leading to the bag and warehouse,
// the unit screens, the roster order, the squad groups, the options, an
// event talk, the save and delete-save screens and two confirmation
// dialogs. gFieldMenuFlow is the whole menu as one state machine stepped once
// a frame; its state is g_FieldMenuState, shared with the menu's screens and
// the base field task. Main thread only.

#include <cstdint>

struct stcFieldMenuState {
    int16_t mSubKind[2];
    int32_t mListCursor[2];
    int32_t mListTop[2];
    int32_t mListVisible[2];
    int32_t mListCount[2];
    int32_t mSubEnabled[2];
    int32_t mSubLocked[2];
    int32_t mState;
    int32_t mNextState;
    int32_t mColumn;
    int32_t mMainCursor;
    int32_t mCountdown;
    int32_t mPending;
    int32_t mPendingAfterFade;
    int32_t mMode;
    int32_t mSorting;
    int32_t mHeldColumn, mHeldCursor, mHeldTop;
    int32_t mSubCursor, mSubTop;
    int32_t mCharaCursor, mCharaTop;
    int32_t mOrderCursor, mOrderTop;
    int32_t mSlotCursor;
    int32_t mGroup;
    int32_t mSubOpen;
    int32_t mSubSet;
    int32_t mSubCount;
    int32_t mSubCursor2;
    int32_t mOrderPicked, mOrderPickedIndex;
    uint8_t mOrderDragging;
    int32_t mOrderDragTicks;
    uint8_t mOrderBarDragging;
    uint8_t mGroupColumn;
    uint8_t mPreviewOpen;
    uint8_t mPreviewOpen2;
    // The unit item menu's question cursor (0 yes, 1 no) and item detail
    // page (0-2).
    int32_t mConfirmCursor;
    int32_t mDetailPage;
};

extern stcFieldMenuState g_FieldMenuState;
// The roster index the unit screens show.
extern int32_t g_FieldMenuChara;

enum : int32_t {
    FIELD_MENU_MAIN = 0,
    FIELD_MENU_BAG = 1,
    FIELD_MENU_ITEMS = 2,
    FIELD_MENU_ROSTER_ORDER = 3,
    FIELD_MENU_WAIT_TALK = 4,
    FIELD_MENU_OPTIONS = 5,
    FIELD_MENU_SKILLS = 6,
    FIELD_MENU_MAGIC = 7,
    FIELD_MENU_SQUADS = 9,
    FIELD_MENU_STATUS = 10,
    FIELD_MENU_PARTY_PICK = 11,
    FIELD_MENU_CONFIRM = 98,
    FIELD_MENU_CONFIRM_B = 99,
    FIELD_MENU_CHARA_SELECT = 100,
    FIELD_MENU_TO_SAVE = 1000,
    FIELD_MENU_TO_DELETE = 1001,
};

// One frame; 1 on the frame the menu closes.
int32_t gFieldMenuFlow();
void gFieldMenuReset(int32_t ignored = 0);
void gFieldMenuResetCharaList();
bool gFieldMenuIsPartyPick();
// The main list (state 0), the confirmation of state 98 (non-zero when
// closed) and the system sub-window of entry 9.
void gFieldMainList();
int32_t gFieldMenuConfirm();
void gFieldSystemWindowStep();
void gFieldSystemWindowDraw();
void gFieldSystemWindowEntries();
// The number of main-list entries (9, 10 or 11) and whether entry 10 shows.
int32_t gFieldMainListCount();
bool gFieldMainListHasEntry10();

