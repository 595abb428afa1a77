// The town editor's unit menu (state 4): the resident list, the town NPC
// list or the object list; and the texture list (state 28) of a town built
// of map parts, whose ground shows the texture under the cursor.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"

#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/map_edit_entry.h"
#include "game/rt560e/task/townedit/town_edit.h"

namespace {

constexpr int32_t kUnitMenuRows = 3;
constexpr int32_t kUnitMenuCaption[4] = {64, 16, 16, 128};
constexpr int32_t kTextureRows = 9;
// Byte offsets of the name and the game flag inside a shop row.
constexpr size_t kShopRowName = 4, kShopRowFlag = 80;

// The MapEditShop.dat rows of the textures offered: ids 300-499 whose game
// flag is set, in table order.
std::vector<int32_t> OfferedTextures() {
    // Returns row numbers, not texture ids, so that callers can get at both the id and the name. A
    // table that is not loaded gives an empty list.
    std::vector<int32_t> rows;
    const int32_t count = g_MapEditShopData.mRows != nullptr ? g_MapEditShopData.mCount : 0;
    for (int32_t r = 0; r < count; ++r) {
        const uint8_t* row = g_MapEditShopData.mRows[r].mBytes;
        const int32_t id = Zant::Core::ReadU16(row);
        // The flag is stored as a signed 16-bit value and is cast back after the unsigned read.
        const int32_t flag = static_cast<int16_t>(Zant::Core::ReadU16(row + kShopRowFlag));
        if (id >= 300 && id <= 499 && gCheckGameFlag(flag) != 0) rows.push_back(r);
    }
    return rows;
}

}  // namespace

void clsTownEdit::mUnitMenuStep() {
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    // Text width in characters of 24 pixels. With 9 the window is 236 wide and ends at x 284, the
    // same right edge that the pointer test below gets as 24 * a + 68.
    const int32_t a = language == 2 ? 12 : language == 3 ? 10 : 9;
    // Only shades the object row; the row can still be chosen.
    const bool noObjects = gMapEditCountOwnedItems(nullptr) == 0;
    mUnitMenuTop = 0;
    if (gEditScreenHooks().mPopupCount() == 0) {
        // The list step writes to a scratch cursor, so the old row is still there to compare with
        // and the sound plays only when the row really changes.
        stcListCursor moved{};
        gUpdateListCursor(&moved, mUnitMenuCursor, 0, kUnitMenuRows, kUnitMenuRows, 1);
        if (moved.mRow != mUnitMenuCursor) {
            mUnitMenuCursor = static_cast<int16_t>(moved.mRow);
            gPlaySe(2);
        }
        // Tested before the keys are handled, and with the cursor's own address, so a click acts
        // on the row under the pointer.
        const bool clicked =
            gEditPointed() && gEditPointRows(&mUnitMenuCursor, kUnitMenuRows, 48, 24 * a + 68, 69) && gEditLeftDown();
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            // Whoever opens this menu must have stored the state and the direction input mode to
            // return to.
            mState = mMenuReturnState;
            gSetDirectionInputMode(mMenuReturnDirMode);
        } else if (gIsButtonPressed(g_DecideButton, 0) == 2 || clicked) {
            gDisableInputThisFrame();
            switch (mUnitMenuCursor) {
                case 0:
                    mState = kTownEditResidentList;
                    gSetDirectionInputMode(2);
                    break;
                case 1:
                    mState = kTownEditNpcList;
                    gSetDirectionInputMode(2);
                    break;
                default:
                    // The object list works with a preview in place of the cursor: the preview is
                    // set up first, then the editor marker and the cursor are hidden. The two
                    // person lists leave both as they are.
                    mSetupObjectPreview();
                    gSetEditorMarker(0);
                    g_Cursor.mSetVisible(0);
                    mState = kTownEditObjectList;
                    break;
            }
            gPlaySe(1);
        }
    }
    const int32_t width = 24 * a + 20;
    gDrawWindowFrame(48, 27, 35, width, 132, 7);
    gDrawWindowPanel(48, 61, 35, width, 7);
    const char* caption = gGetTextOrEmpty(10636);
    gDrawText(48 + (width - gGetTextWidth(caption, 1.0f)) / 2, 33, 35, kUnitMenuCaption, caption, 0, 0);
    static constexpr uint32_t kRows[kUnitMenuRows] = {10852, 10853, 10644};
    static constexpr uint32_t kHelp[kUnitMenuRows] = {40039, 40176, 40027};
    for (int32_t row = 0; row < kUnitMenuRows; ++row) {
        const bool shaded = row == 2 && noObjects;
        gDrawText(58, 69 + 28 * row, 35, shaded ? g_UiColorShade : g_UiColorBase, gGetTextOrEmpty(kRows[row]), 7, 0);
    }
    // Clamped before it is used as an index into kHelp.
    const int32_t cursor = std::clamp<int32_t>(mUnitMenuCursor, 0, kUnitMenuRows - 1);
    gDrawCursorArrow(58, 65 + 28 * cursor, 10, 1);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(kHelp[cursor]), g_UiColorBase);
    gReadCameraRotateInput();
    // Moves the cursor and returns the height that the camera target needs, so it has to come
    // before mSetTarget.
    const float height = gEditUpdateCursor();
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], height, g_Cursor.mPos[2], 5.0f);
}

void clsTownEdit::mTextureListStep() {
    // Built anew on each frame, so the row numbers are only good within this call, while
    // mTextureTop and mTextureCursor persist as positions in the offered list.
    const std::vector<int32_t> rows = OfferedTextures();
    const auto count = static_cast<int32_t>(rows.size());
    const int32_t shown = std::min(count, kTextureRows);
    // Leaves room for at least one row: an empty list gives 76 pixels, a full page of nine gives
    // 300.
    const int32_t height = 28 * std::max(shown, 1) + 48;
    // The ground shows the texture under the cursor; with no texture offered
    // it keeps its own.
    auto underCursor = [&] {
        // Writes the texture straight into the town's record and applies it, so the preview is the
        // real setting. That is why cancel has to restore mSavedTexture, which must be filled
        // before this state is entered.
        const int32_t k = mTextureTop + mTextureCursor;
        if (k < 0 || k >= count) return;
        mRecord.mTextureId = Zant::Core::ReadU16(g_MapEditShopData.mRows[rows[k]].mBytes);
        mApplyPartTextures();
    };
    underCursor();
    if (gEditScreenHooks().mPopupCount() == 0) {
        const bool clicked =
            gMapEditListStep(&mTextureCursor, &mTextureTop, count, kTextureRows, 48, 332, 69, 332, 65, height - 38);
        // Applied a second time because the list step may have moved the cursor; the ground then
        // changes in the same frame as the list.
        underCursor();
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            // The record goes back first and is then applied, so that the ground shows the old
            // texture again.
            mRecord.mTextureId = mSavedTexture;
            mApplyPartTextures();
            gPlaySe(3);
            mState = kTownEditMainMenu;
            gSetEditorMarker(1);
            g_Cursor.mSetVisible(1);
            // Leftover speed and dragging are cleared, or the cursor could go on moving once the
            // main menu is back.
            g_Cursor.mVel[0] = g_Cursor.mVel[2] = 0.0f;
            g_Cursor.mDragging = 0;
            gSetDirectionInputMode(2);
        } else if ((gIsButtonPressed(g_DecideButton, 0) == 2 || clicked) && count > 0) {
            gDisableInputThisFrame();
            // The record already holds the chosen texture through underCursor, so accepting it
            // only marks the town as modified.
            mModified = 1;
            gPlaySe(1);
            mState = kTownEditMainMenu;
            gSetDirectionInputMode(2);
        }
    }
    gDrawWindowFrame(48, 27, 35, 284, height, 7);
    gDrawWindowPanel(48, 61, 35, 284, 7);
    // The bar takes the same x, y and height that gMapEditListStep got above, which keeps what is
    // drawn and what the pointer can grab in one place.
    gDrawScrollBar(332, 65, 35, 20, height - 38, mTextureTop, shown, count);
    const char* caption = gGetTextOrEmpty(10633);
    gDrawText(48 + (284 - gGetTextWidth(caption, 1.0f)) / 2, 33, 35, g_UiColorBase, caption, 7, 0);
    if (count > 0) {
        char number[16];
        // Shows the position counted from 1: top 9 and cursor 2 give 12.
        std::snprintf(number, sizeof number, "%d", mTextureTop + mTextureCursor + 1);
        gDrawText(310, 43, 35, g_UiColorBase, number, 7, 0);
    }
    for (int32_t k = 0; k < shown; ++k) {
        const int32_t at = mTextureTop + k;
        if (at < 0 || at >= count) break;
        char name[69];
        const uint8_t* row = g_MapEditShopData.mRows[rows[at]].mBytes;
        int32_t n = 0;
        // Copies up to 68 bytes and stops at a zero; the 69th byte of the buffer is for the
        // terminator of a name that fills its field.
        for (; n < 68 && row[kShopRowName + n] != 0; ++n) name[n] = static_cast<char>(row[kShopRowName + n]);
        name[n] = '\0';
        gDrawText(58, 69 + 28 * k, 35, g_UiColorBase, name, 7, 0);
    }
    if (count > 0) gDrawCursorArrow(58, 65 + 28 * mTextureCursor, 10, 1);
    gDrawWindowFrame(748, 381, 35, 164, 96, 7);
    static constexpr uint32_t kKeys[3] = {10634, 10001, 10002};
    for (int32_t r = 0; r < 3; ++r) gDrawText(758, 387 + 28 * r, 35, g_UiColorBase, gGetTextOrEmpty(kKeys[r]), 7, 0);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40268), g_UiColorBase);
    mDrawPartCount();
    gReadCameraRotateInput();
    const float ground = gEditUpdateCursor();
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], ground, g_Cursor.mPos[2], 5.0f);
}
