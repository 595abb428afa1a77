#pragma once
// What the base field's editing, command menu, relationship chart, assembly
// scenes, room editor and ministry screens ask of the PC layer's windows,
// widgets, popups and pickers. Installed by the game's start-up
// (gInstallGameHooks); until then the defaults draw nothing, no popup is
// open and the pickers back out. Main thread only.

#include <cstdint>

struct stcLayoutPiece;

struct stcBaseScreenHooks {
    // The bottom help bar showing the text.
    void (*mDrawBottomHelpBar)(const char* text);
    // A message window centred at y for a number of frames, one line when
    // text2 is null or empty.
    void (*mMessageWindow)(int32_t y, int32_t frames, const int32_t colour[4], const char* text1, const char* text2);
    // A left press this frame with the pointer over the avatar's map cell.
    bool (*mMouseOverCursorCell)();
    // The seat window of a placed seat (absolute index) at (x, y).
    void (*mDrawSeatWindow)(int32_t seat, int32_t x, int32_t y);
    // The member picker of the layout group with the key, one frame: 1 with
    // the picked member slot written (255 an empty slot), -1 backed out, 0
    // while it stays.
    int32_t (*mGroupMemberPicker)(int32_t key, int32_t* picked);
    // The base menu's state record back to its start.
    void (*mResetBaseMenuState)();
    // The options screen's cursor and the confirmation dialog's cursor.
    void (*mSetOptionMenuCursor)(int32_t cursor);
    void (*mSetConfirmCursor)(int32_t cursor);
    // The screens the command menu opens, one frame each (1 chosen or done,
    // -1 backed out, 0 while they stay): the roster list (its height and
    // current roster index), the second base's list, the status viewers over
    // the roster or the second base's list, the bag and warehouse (and
    // whether the base menu waits for a party pick), the options screen (non
    // zero when it closes) and the confirmation dialog (non zero when it
    // closes).
    int32_t (*mRosterList)();
    int32_t (*mRosterListHeight)();
    int32_t (*mRosterListIndex)();
    int32_t (*mSecondBaseList)();
    int32_t (*mSecondBaseListHeight)();
    int32_t (*mStatusViewer)();
    int32_t (*mSecondBaseStatusViewer)();
    int32_t (*mBagScreen)();
    bool (*mIsPartyPick)();
    int32_t (*mOptionMenu)();
    int32_t (*mConfirmDialog)();
    // The party list window, applying the item the bag handed it: -1 when
    // it closes.
    int32_t (*mPartyListWindow)();
    // Any effect popup on screen (gIsEffectPopupActive).
    bool (*mIsEffectPopupActive)();
    // A layout piece's committee icon at the given size
    // (gDrawPieceCommitteeIcon).
    void (*mDrawPieceCommitteeIcon)(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h,
                                    const stcLayoutPiece* piece);
    // The up and down arrows of a list (x, y, w, h, top, visible, total).
    void (*mDrawScrollArrowsUD)(int32_t x, int32_t y, int32_t w, int32_t h, int32_t top, int32_t visible,
                                int32_t total);
    // Icon n of the icon sheet.
    void (*mDrawSheetIcon)(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, int32_t n);
    // The compact roster picker (gRosterPickList): 1 chosen (its roster
    // index in g_ChosenRosterIndex, facility_work.h), -1 backed out, 0 open.
    int32_t (*mRosterPickList)();
};
const stcBaseScreenHooks& gBaseScreenHooks();
// Null puts the defaults back.
void gSetBaseScreenHooks(const stcBaseScreenHooks* hooks);
