// The map texture choice (state 34): the owned map textures in a list, the
// placed parts showing the one under the cursor; decide keeps it, cancel
// puts back the texture the map had when the list opened.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "game/rt560e/screens/mapedit/map_option_screens.h"

namespace {

// Nine rows show at once; a longer list scrolls through mTextureTop.
constexpr int32_t kTexRows = 9;
// Byte offsets within a shop row, whose id is the u16 at offset 0.
constexpr size_t kTexName = 4, kTexFlag = 80, kTexOfferEnFr = 84;
constexpr int32_t kTexCaption[4] = {64, 16, 16, 128};
constexpr int32_t kTexNumber[4] = {128, 128, 128, 128};

// The owned textures: shop rows of ids 300-499, bought (their flag set) and
// offered in the text language, in table order.
std::vector<int32_t> OwnedTextures() {
    std::vector<int32_t> rows;
    // A table without rows counts as empty, so the loop never reads through a null pointer.
    const int32_t count = g_MapEditShopData.mRows != nullptr ? g_MapEditShopData.mCount : 0;
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    for (int32_t r = 0; r < count; ++r) {
        const uint8_t* row = g_MapEditShopData.mRows[r].mBytes;
        const int32_t id = Zant::Core::ReadU16(row);
        const int32_t flag = static_cast<int16_t>(Zant::Core::ReadU16(row + kTexFlag));
        // Only text languages 0 and 2 look at the byte at offset 84; in any other language a row
        // counts as offered whatever that byte holds.
        const bool offered = (language != 0 && language != 2) || row[kTexOfferEnFr] != 0;
        // What is collected is the table row index, not the texture id, so callers go back through
        // mRows for the id or the name.
        if (id >= 300 && id <= 499 && offered && gCheckGameFlag(flag) != 0) rows.push_back(r);
    }
    return rows;
}

// Every placed part's mesh on the texture entry of the map texture.
void ShowTexture(clsMapEdit* e) {
    const int32_t id = e->mRecord.textureId;
    const int32_t set = gMapEditTextureSet(e, id), entry = gMapEditTextureVariant(e, id);
    // An id below 300, or a set or entry past the end of the part texture table, gives every part
    // a null texture pointer instead of an address outside the table.
    const bool known = id >= 300 && set < kPartTextureRows && entry >= 0 && entry < kPartTextureColumns;
    for (int32_t i = 0; i < std::clamp(g_HexMap.m_partMeshCount, 0, kPartMeshCapacity); ++i)
        g_HexMap.m_partMeshes[i].mTextures = known ? &g_HexMap.m_partTextures[set][entry] : nullptr;
}

}  // namespace

// Turns the list position into the map's texture id. Top 3 with cursor 2 is position 5, the sixth
// owned texture.
void clsMapEdit::mPickListedTexture() {
    const std::vector<int32_t> rows = OwnedTextures();
    const int32_t k = mTextureTop + mTextureCursor;
    // With no owned texture the map keeps its own.
    if (k < 0 || k >= static_cast<int32_t>(rows.size())) return;
    mRecord.textureId = Zant::Core::ReadU16(g_MapEditShopData.mRows[rows[static_cast<size_t>(k)]].mBytes);
}

void gMapEditTextureStep(clsMapEdit* e) {
    const std::vector<int32_t> rows = OwnedTextures();
    const auto count = static_cast<int32_t>(rows.size());
    const int32_t shown = std::min(count, kTexRows);
    // Applied before the input as well, so the parts also show the listed texture on frames where
    // a popup keeps the list from being stepped.
    e->mPickListedTexture();
    ShowTexture(e);
    if (gEditScreenHooks().mPopupCount() == 0) {
        const bool clicked =
            gMapEditListStep(&e->mTextureCursor, &e->mTextureTop, count, kTexRows, 48, 332, 69, 332, 65, 28 * shown + 10);
        // The list step may have moved the cursor, so the choice is stored again before the
        // buttons are read. Decide writes no id of its own: it keeps what this call stored.
        e->mPickListedTexture();
        ShowTexture(e);
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            // The preview has already overwritten the record, so cancel needs both the old id and
            // another ShowTexture to bring the parts back.
            e->mRecord.textureId = e->mTextureIdBefore;
            ShowTexture(e);
            gPlaySe(3);
            e->mState = kMapEditEditMenu;
            gSetEditorMarker(1);
            g_Cursor.mSetVisible(1);
            g_Cursor.mVel[0] = g_Cursor.mVel[2] = 0.0f;
            g_Cursor.mDragging = 0;
            gSetDirectionInputMode(2);
        } else if ((gIsButtonPressed(g_DecideButton, 0) == 2 || clicked) && count > 0) {
            // Decide needs at least one owned texture; with an empty list only cancel leaves this
            // state. Only decide marks the map as modified.
            gDisableInputThisFrame();
            e->mModified = 1;
            gPlaySe(1);
            e->mState = kMapEditEditMenu;
            gSetDirectionInputMode(2);
        }
    }
    // An empty list still gets a window one row high: 28 + 48 = 76.
    const int32_t rowsShown = std::max(shown, 1);
    gDrawWindowFrame(48, 27, 35, 284, 28 * rowsShown + 48, 7);
    gDrawWindowPanel(48, 61, 35, 284, 7);
    gDrawScrollBar(332, 65, 35, 16, 28 * rowsShown + 10, e->mTextureTop, shown, count);
    gDrawText(106, 33, 35, kTexCaption, gGetTextOrEmpty(10633), 7, 0);
    if (count > 0) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", e->mTextureTop + e->mTextureCursor + 1);
        gDrawText(310, 43, 35, kTexNumber, number, 7, 0);
    }
    for (int32_t k = 0; k < shown; ++k) {
        const int32_t at = e->mTextureTop + k;
        if (at < 0 || at >= count) break;
        const uint8_t* row = g_MapEditShopData.mRows[rows[static_cast<size_t>(at)]].mBytes;
        char name[69];
        int32_t n = 0;
        // At most 68 bytes are copied, which leaves the last of the 69 for the terminator even
        // when the name fills its field.
        for (; n < 68 && row[kTexName + n] != 0; ++n) name[n] = static_cast<char>(row[kTexName + n]);
        name[n] = '\0';
        gDrawText(58, 69 + 28 * k, 35, g_UiColorBase, name, 7, 0);
    }
    if (count > 0) gDrawCursorArrow(58, 69 + 28 * e->mTextureCursor - 4, 10, 1);
    gDrawWindowFrame(748, 381, 35, 164, 96, 7);
    static constexpr uint32_t kKeys[3] = {10634, 10001, 10002};
    for (int32_t r = 0; r < 3; ++r) gDrawText(758, 387 + 28 * r, 35, g_UiColorBase, gGetTextOrEmpty(kKeys[r]), 7, 0);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40268), g_UiColorBase);
    gMapEditDrawPartCountBox(e);
    gEditUpdateCursor();
    gReadCameraRotateInput();
}
