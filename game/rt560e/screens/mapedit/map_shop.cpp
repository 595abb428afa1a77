// The editor's shop (states 36-40): edit points spent on MapEditShop.dat
// rows; and the unlocks that other parts of the game ask for when the
// player meets a row's content (a geo effect, an object class; the floor
// textures' unlock is gMarkFloorThemeSeen), and the object list's ghost.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/character/chara_record_ops.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "game/rt560e/screens/mapedit/map_shop.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

namespace {

// MapEditShop.dat: id 0, link 2, name 4, price 72, flag number 80.
constexpr size_t kRowId = 0, kRowLink = 2, kRowName = 4, kRowPrice = 72, kRowFlagNo = 80;
// A longer list scrolls: mShopTop is the first position shown and mShopCursor the row within these
// twelve, so the chosen position is their sum.
constexpr int32_t kShopRows = 12;
constexpr int32_t kUnlistedTexture = 358;
constexpr int32_t kMaxOwned = 99;
constexpr int32_t kShopFacility = 15;

int32_t RowId(const stcMapEditShopData& row) { return Zant::Core::ReadU16(row.mBytes + kRowId); }
// What the link points at depends on the category. A geo effect row holds its id in the geo effect
// table; an object row holds a class id, to which 10000 may be added, so callers reduce it before
// use.
int32_t RowLink(const stcMapEditShopData& row) { return Zant::Core::ReadU16(row.mBytes + kRowLink); }
// One number n names two game flags: n itself, set when a row outside the object list is bought,
// and 2000 + n, the unlock set by UnlockFirst. A number of 50 uses flags 50 and 2050.
int16_t RowFlagNo(const stcMapEditShopData& row) {
    return static_cast<int16_t>(Zant::Core::ReadU16(row.mBytes + kRowFlagNo));
}
// Signed, because buying adds the negated price to the points.
int64_t RowPrice(const stcMapEditShopData& row) {
    return static_cast<int64_t>(Zant::Core::ReadU64(row.mBytes + kRowPrice));
}
// The name, at most 67 bytes, always terminated.
void RowName(const stcMapEditShopData& row, char out[68]) {
    // The copy covers row bytes 4 to 70 and so stops short of the price at 72. The terminator is
    // needed for a name that fills all 67 bytes.
    std::memcpy(out, row.mBytes + kRowName, 67);
    out[67] = '\0';
}

// Visits i = 0, 1, ... while i is below the category's count (filter 0) and
// sets the unlock flag of the first row the test accepts.
template <typename Match>
void UnlockFirst(clsMapEdit* editor, int32_t category, Match match) {
    const int32_t count = gMapEditShopCount(editor, category, 0);
    for (int32_t i = 0; i < count; ++i) {
        const stcMapEditShopData* row = gMapEditShopNth(editor, i, category, 0);
        // A missing row ends the search with no flag set, the same outcome as no match.
        if (row == nullptr) return;
        if (match(*row)) {
            // The offset of 2000 keeps the unlock apart from the purchase: an unlocked row can
            // still be bought, since gMapEditShopRefusal tests the flag without the offset.
            gSetGameFlag(2000 + RowFlagNo(*row));
            return;
        }
    }
}

int32_t MenuWidth() {
    switch (gGetLanguageInfo()->mTextLanguage) {
        case 0:
        case 2: return 284;
        // Flag 3221 also selects the other column of row names in gMapEditShopMenu, so width and
        // names change together.
        case 3: return gCheckGameFlag(3221) != 0 ? 236 : 188;
        case 4:
        case 5: return 188;
        default: return 260;
    }
}

// The value 2 is a new press. A button held down gives no second decision, so one press cannot
// open the purchase window and confirm it too.
bool DecidePressed() { return gIsButtonPressed(g_DecideButton, 0) == 2; }

}  // namespace

// ---- unlocks

void gMapEditUnlockGeoEffect(clsMapEdit* editor, int32_t effect) {
    // Links count from 1 and effects from 0: effect 4 matches the row whose link is 5.
    UnlockFirst(editor, 2, [&](const stcMapEditShopData& row) { return RowLink(row) == effect + 1; });
}

void gMapEditUnlockObject(clsMapEdit* editor, int32_t classId) {
    // The remainder drops the added 10000, so links 25 and 10025 both match class 25, and the
    // first such row in shop order gets the flag.
    UnlockFirst(editor, 1, [&](const stcMapEditShopData& row) { return RowLink(row) % 10000 == classId; });
}

// Builds the ghost anew from the selected stock position: the old unit is released and reset, then
// class, name, colour and position are set. Call it again after the selection or the cursor's cell
// changes, as nothing here follows them.
void clsMapEdit::mSetupObjectGhost() {
    clsCharacter& ghost = mObjectGhost;
    ghost.mRelease();
    ghost.mResetUnitState();
    // mSelStockPos counts object rows with filter 0. A position without a row becomes class 0 and
    // ends up on class row 0 below.
    const stcMapEditShopData* row = gMapEditShopNth(this, mSelStockPos, 1, 0);
    const int32_t classId = row != nullptr ? RowLink(*row) % 10000 : 0;
    // The class row: the first with the class id; row 0 for class 0 or an
    // id without a row.
    if (g_CharacterDat.mRows == nullptr || g_CharacterDat.mCount == 0) {
        // Without class rows the ghost stays released and reset, with no class or position, and
        // its name is emptied so that the previous object's name does not linger.
        std::memset(mObjectGhostName, 0, sizeof mObjectGhostName);
        return;
    }
    // A negative index means the class was not found; raising it to 0 keeps the row access below
    // in range.
    const int32_t index = std::max(gFindClassRowIndex(classId), 0);
    const uint8_t* classRow = g_CharacterDat.mRows[index].mBytes;
    // The id is read back from the chosen row instead of using classId, so after a fallback to row
    // 0 the ghost's class and name still agree.
    ghost.mSetClass(Zant::Core::ReadU16(classRow + kCharDatClassId), 0, 0, false, true, true);
    std::memset(mObjectGhostName, 0, sizeof mObjectGhostName);
    std::memcpy(mObjectGhostName, classRow, 62);
    ghost.mSetColour(96, 96, 96, 80, 0);
    const float x = g_Cursor.mPos[0], z = g_Cursor.mPos[2];
    // Snaps to the centre of the 12-unit cell: x = 40 gives cell 3, then 3 * 12 + 6 = 42.
    ghost.mPos[0] = static_cast<float>(static_cast<int32_t>(x / 12.0f) * 12 + 6);
    ghost.mPos[2] = static_cast<float>(static_cast<int32_t>(z / 12.0f) * 12 + 6);
    ghost.mPos[1] = gGetStandHeightExcept(x, z, -1);
}

// ---- the shop

int32_t gMapEditShopListCategory(int32_t state) {
    // The state order is not the category order: textures are category 3, objects 1 and geo
    // effects 2. The -1 for other states is tested by both list functions before they touch the
    // rows.
    switch (state) {
        case kMapEditShopCategory0: return 0;
        case kMapEditShopTextures: return 3;
        case kMapEditShopObjects: return 1;
        case kMapEditShopGeoEffects: return 2;
        default: return -1;
    }
}

int32_t gMapEditShopListCount(clsMapEdit* editor, int32_t state) {
    const int32_t category = gMapEditShopListCategory(state);
    if (category < 0) return 0;
    // The filter must be chosen as in gMapEditShopListRow, otherwise the count and the rows would
    // describe different lists.
    return gMapEditShopCount(editor, category, category == 0 ? 0 : 1);
}

// Walks the category with two counters: i passes over every row, listed only over those shown. If
// the second of three texture rows is the unlisted one, position 1 returns the third. Null for a
// position past the end.
const stcMapEditShopData* gMapEditShopListRow(clsMapEdit* editor, int32_t state, int32_t position) {
    const int32_t category = gMapEditShopListCategory(state);
    if (category < 0 || position < 0) return nullptr;
    const int32_t filter = category == 0 ? 0 : 1;
    // The textures' list leaves out the cleared map's texture.
    for (int32_t i = 0, listed = 0;; ++i) {
        const stcMapEditShopData* row = gMapEditShopNth(editor, i, category, filter);
        if (row == nullptr) return nullptr;
        // Skipping before listed is raised keeps the left-out row from taking up a position.
        if (category == 3 && RowId(*row) == kUnlistedTexture) continue;
        if (listed++ == position) return row;
    }
}

// The result is the text id of the first reason against buying, or 0 when the row may be bought.
// The list uses it both to grey rows and to fill the popup, so what looks refused is what gets
// refused.
int32_t gMapEditShopRefusal(clsMapEdit* editor, int32_t state, const stcMapEditShopData* row) {
    if (row == nullptr) return 20222;
    if (state == kMapEditShopObjects) {
        const int32_t slot = gMapEditShopSlotOf(editor, row);
        // Objects can be bought repeatedly, so their limit is a stock count and not a flag. A row
        // without a valid stock slot is refused with the same text as a full stock.
        if (slot < 0 || slot >= kMapEditStockSlots || g_GameWork.block3203208[slot] >= kMaxOwned) return 20099;
    } else if (gCheckGameFlag(RowFlagNo(*row)) != 0) {
        return 20272;
    }
    // A price equal to the points left is accepted: 300 points buy a row costing 300.
    if (g_GameWork.editPoints < RowPrice(*row)) return 20022;
    return 0;
}

// Does not test the price or a purchase flag itself. Call it only for a row that
// gMapEditShopRefusal has just passed with 0, as gMapEditShopList does before opening the
// confirmation.
void gMapEditShopBuy(clsMapEdit* editor, int32_t state, const stcMapEditShopData* row) {
    if (row == nullptr) return;
    if (state == kMapEditShopObjects) {
        const int32_t slot = gMapEditShopSlotOf(editor, row);
        if (slot < 0 || slot >= kMapEditStockSlots) return;
        uint8_t& owned = g_GameWork.block3203208[slot];
        if (owned < kMaxOwned) ++owned;
        g_GameWork.mAddPoints(-RowPrice(*row));
        gRegisterEditObjectInEncyclopedia(RowId(*row));
        return;
    }
    // From here on gMapEditShopRefusal answers 20272 for this row, so it cannot be bought twice.
    gSetGameFlag(RowFlagNo(*row));
    g_GameWork.mAddPoints(-RowPrice(*row));
}

void gMapEditShopMenu(clsMapEdit* e) {
    // kRows, kHelp and kOpens share the row order and are all indexed by the menu cursor; a row
    // moved in one must move in the others.
    static constexpr uint32_t kRows[4][2] = {{10774, 10778}, {10777, 10781}, {10775, 10779}, {10776, 10780}};
    static constexpr uint32_t kHelp[4] = {40269, 40265, 40273, 40098};
    static constexpr uint8_t kOpens[4] = {kMapEditShopCategory0, kMapEditShopTextures, kMapEditShopObjects,
                                          kMapEditShopGeoEffects};
    const int32_t w = MenuWidth();
    stcListCursor moved{};
    gUpdateListCursor(&moved, e->mShopMenuCursor, 0, 4, 4, 0);
    if (moved.mRow != e->mShopMenuCursor) gPlaySe(2);
    // The clamp protects the table lookups below, which use the cursor as an index without a
    // further test.
    e->mShopMenuCursor = static_cast<int16_t>(std::clamp(moved.mRow, 0, 3));
    bool decide = DecidePressed();
    // The mouse rows start at y 314, where the names are drawn. A click first puts the cursor on
    // the row under the pointer, so the decision below opens that row.
    if (gEditPointed() && gEditPointRows(&e->mShopMenuCursor, 4, 912 - w, 912, 314) && gEditLeftDown()) decide = true;
    if (gEditCancelPressed()) {
        // Cancel is tested before decide and wins when both arrive in one frame. Input is disabled
        // for the rest of the frame so that the same press does not act on the next screen too.
        gDisableInputThisFrame();
        e->mState = kMapEditMainMenu;
        gPlaySe(3);
    } else if (decide) {
        gDisableInputThisFrame();
        gPlaySe(1);
        e->mState = kOpens[e->mShopMenuCursor];
    }
    DrawFacilityCaption(kShopFacility, 35, 20);
    gEditScreenHooks().mDrawMoneyBox(724, 432, 35);
    gDrawWindowFrame(912 - w, 308, 35, w, 124, 7);
    const int32_t alt = gCheckGameFlag(3221) != 0 ? 1 : 0;
    for (int32_t r = 0; r < 4; ++r)
        gDrawText(912 - w + 10 + 24, 314 + 28 * r, 35, g_UiColorBase, gGetTextOrEmpty(kRows[r][alt]), 7, 0);
    gDrawCursorArrow(912 - w + 10, 314 + 28 * e->mShopMenuCursor, 10, 1);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(kHelp[e->mShopMenuCursor]), g_UiColorBase);
}

namespace {

void ShopPopup(uint32_t text) {
    // The message stays for 90 frames, and gMapEditShopList takes no input while a popup is open.
    gEditScreenHooks().mMessage(g_UiColorRed, 90, gGetTextOrEmpty(text));
    gPlaySe(4);
}

// The help of an object row: the charhelp.dat text of its key.
const char* ObjectHelp(const stcMapEditShopData& row) {
    const int32_t link = RowLink(row);
    // Links 25 and 10025 both give key 25, so they share one help text. Key 0 has none.
    const int32_t key = link < 10000 ? link : link - 10000;
    if (key == 0 || g_CharacterHelpDat.mRows == nullptr) return nullptr;
    for (uint16_t i = 0; i < g_CharacterHelpDat.mCount; ++i) {
        const uint8_t* bytes = g_CharacterHelpDat.mRows[i].mBytes;
        // Each row is a 16-bit key followed by its text. The pointer leads into the loaded table,
        // so it must not be kept past the table's life or freed.
        if (Zant::Core::ReadU16(bytes) == key) return reinterpret_cast<const char*>(bytes + 2);
    }
    return nullptr;
}

}  // namespace

// Joins the effect's name with a general phrase in the order the text language needs. On false,
// `out` has not been written and must not be read.
bool gMapEditGeoEffectHelp(const stcMapEditShopData& row, char out[128]) {
    const int32_t link = RowLink(row);
    if (link == 0 || g_GeoEffectDat.mRows == nullptr) return false;
    for (uint16_t i = 0; i < g_GeoEffectDat.mCount; ++i) {
        const uint8_t* bytes = g_GeoEffectDat.mRows[i].mBytes;
        if (Zant::Core::ReadU16(bytes) != link) continue;
        char name[65] = {};
        // The array is one byte longer than the copy and starts zeroed, so a name of 64 bytes is
        // still terminated.
        std::memcpy(name, bytes + 2, 64);
        const int32_t id = link;
        const char* text = id == 33 ? "" : gGetTextOrEmpty(id == 40 || id == 65 ? 50136 : 111007);
        const uint32_t language = gGetLanguageInfo()->mTextLanguage;
        // Effect 33 shows its name alone. Otherwise English and French (0 and 2) put the name
        // first with a space, and the other languages put the phrase first with none.
        if (id == 33) std::snprintf(out, 128, "%s", name);
        else if (language == 0 || language == 2) std::snprintf(out, 128, "%s %s", name, text);
        else std::snprintf(out, 128, "%s%s", text, name);
        return true;
    }
    return false;
}

namespace {

// Only draws: cursor, top and phase are read and never changed, so the input step must have run
// before it in the frame.
void DrawShopList(clsMapEdit* e, int32_t state, int32_t count) {
    const int32_t rows = std::min(count, kShopRows);
    // Three rows give 28 * 3 + 12 = 96. An empty list keeps the height of one row, 40, for its
    // notice. gMapEditShopList computes the same height for the mouse, so change both together.
    const int32_t h = count > 0 ? 28 * rows + 12 : 40;
    DrawFacilityCaption(kShopFacility, 35, 20);
    gDrawWindowFrame(48, 129, 35, 486, h, 7);
    gDrawScrollBar(534, 129, 35, 16, h, e->mShopTop, rows, count);
    static constexpr int32_t kNumberPlain[4] = {128, 128, 128, 128};
    static constexpr int32_t kNumberGrey[4] = {128, 128, 128, 48};
    for (int32_t i = 0; i < rows; ++i) {
        const stcMapEditShopData* row = gMapEditShopListRow(e, state, e->mShopTop + i);
        if (row == nullptr) break;
        const int32_t y = 135 + 28 * i;
        const int32_t refusal = gMapEditShopRefusal(e, state, row);
        const bool greyed = refusal != 0;
        const int32_t* text = greyed ? g_UiColorShade : g_UiColorBase;
        char name[68];
        RowName(*row, name);
        gDrawText(58, y, 20, text, name, 7, 0);
        if (state == kMapEditShopObjects) {
            gDrawText(298, y, 35, text, gGetTextOrEmpty(10784), 7, 0);
            const int32_t slot = gMapEditShopSlotOf(e, row);
            // A row without a valid stock slot shows 0 owned; the bounds test keeps it from
            // reading outside the stock.
            gDrawNumber(418, y + 10, 35, greyed ? kNumberGrey : kNumberPlain,
                        slot >= 0 && slot < kMapEditStockSlots ? g_GameWork.block3203208[slot] : 0, 7);
            gDrawNumberSigned(512, y + 10, 35, greyed ? kNumberGrey : kNumberPlain, RowPrice(*row), 7);
        } else if (gCheckGameFlag(RowFlagNo(*row)) != 0) {
            // A row already bought shows this text in place of its price.
            gDrawText(308, y, 35, g_UiColorShade, gGetTextOrEmpty(10782), 7, 0);
        } else {
            gDrawNumberSigned(512, y + 10, 35, greyed ? kNumberGrey : kNumberPlain, RowPrice(*row), 7);
        }
    }
    if (count == 0) gDrawText(58, 135, 35, g_UiColorShade, gGetTextOrEmpty(10145), 7, 0);
    gEditScreenHooks().mDrawScrollArrowsUD(48, 129, 486, 28 * rows + 12, e->mShopTop, rows, count);
    if (count > 0) gDrawCursorArrow(58 - 24, 135 + 28 * e->mShopCursor, 10, 1);
    const stcMapEditShopData* cursorRow = gMapEditShopListRow(e, state, e->mShopTop + e->mShopCursor);
    if (count > 0 && state != kMapEditShopGeoEffects) {
        gDrawWindowFrame(560, 129, 35, 116, 108, 7);
        if (state == kMapEditShopCategory0) {
            // The picture follows the list position, not the row's data: top 2 and cursor 3 draw
            // part 10425. Reordering this category's rows would therefore mismatch the pictures.
            gDrawUiPart(16, 570, 135, 35, 96, 96, 10420 + e->mShopTop + e->mShopCursor, 0x80808080, 7, 0);
        } else if (state == kMapEditShopObjects && cursorRow != nullptr) {
            const int32_t part = gMapEditObjectIconPart(RowLink(*cursorRow) % 10000);
            if (part != 0) gDrawUiPart(kMapEditObjectIconTexture, 570, 135, 35, 96, 96, part, 0x80808080, 7, 0);
        } else if (state == kMapEditShopTextures && cursorRow != nullptr && e->mSheetTextures[2] != nullptr) {
            // Cell k of the sheet's 10 x 6 cells: k counts every offered
            // map texture, on sale or not.
            int32_t k = 0;
            while (k < 60 && gMapEditShopNth(e, k, 3, 0) != nullptr && gMapEditShopNth(e, k, 3, 0) != cursorRow) ++k;
            // The search can also stop at the 60th cell or at the end of the rows, so the match is
            // tested again before drawing. The list position would not do for k, as the list can
            // leave rows out. Cell 23 is column 3, row 2, at (288, 192) in the sheet.
            if (k < 60 && gMapEditShopNth(e, k, 3, 0) == cursorRow)
                tovDrawSprite(570, 135, 35.0f / 65535.0f, 96, 96, e->mSheetTextures[2], 96 * (k % 10), 96 * (k / 10),
                              96, 96, 0x80808080u, 35, 0x7000, 0);
        }
    }
    if (cursorRow != nullptr && state == kMapEditShopObjects) {
        if (const char* help = ObjectHelp(*cursorRow)) gEditScreenHooks().mDrawBottomHelpBar(help, g_UiColorBase);
    } else if (cursorRow != nullptr && state == kMapEditShopGeoEffects) {
        char help[128];
        if (gMapEditGeoEffectHelp(*cursorRow, help)) gEditScreenHooks().mDrawBottomHelpBar(help, g_UiColorBase);
    }
    gEditScreenHooks().mDrawMoneyBox(724, 432, 35);
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    if (e->mShopPhase == 0) {
        const int32_t w = language == 0 || language == 2 ? 140 : 116;
        gDrawWindowFrame(912 - w, 364, 35, w, 68, 7);
        gDrawText(922 - w, 370, 35, g_UiColorBase, gGetTextOrEmpty(10391), 7, 0);
        gDrawText(922 - w, 398, 35, g_UiColorBase, gGetTextOrEmpty(10245), 7, 0);
    } else if (cursorRow != nullptr) {
        // This choice of x is repeated as `left` in gMapEditShopList, and the rows at 370 and 398
        // are the two it accepts clicks on. Both places must change together.
        const bool wide = state == kMapEditShopObjects && language == 3;
        const int32_t x = wide ? 556 : 628;
        gDrawWindowFrame(x, 308, 35, wide ? 356 : 284, 124, 7);
        char name[68];
        RowName(*cursorRow, name);
        gDrawText(x + 10, 314, 35, g_UiColorBase, name, 7, 0);
        gDrawText(x + 10, 342, 35, g_UiColorBase, gGetTextOrEmpty(10783), 7, 0);
        gDrawText(x + 10, 370, 35, g_UiColorBase, gGetTextOrEmpty(10001), 7, 0);
        gDrawText(x + 10, 398, 35, g_UiColorBase, gGetTextOrEmpty(10245), 7, 0);
    }
}

}  // namespace

// Runs one frame in two phases: phase 0 moves through the list and tests the chosen row, phase 1
// confirms the purchase. An open popup stops the input of both, but the list is still drawn.
void gMapEditShopList(clsMapEdit* e) {
    const int32_t state = e->mState;
    const int32_t count = gMapEditShopListCount(e, state);
    const int32_t rows = std::min(count, kShopRows);
    const int32_t h = count > 0 ? 28 * rows + 12 : 40;
    if (gEditScreenHooks().mPopupCount() == 0 && e->mShopPhase == 0) {
        const bool clicked = gMapEditListStep(&e->mShopCursor, &e->mShopTop, count, kShopRows, 48, 534, 135, 534, 129, h);
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            e->mState = kMapEditShop;
        } else if (DecidePressed() || clicked) {
            gDisableInputThisFrame();
            const stcMapEditShopData* row = gMapEditShopListRow(e, state, e->mShopTop + e->mShopCursor);
            const int32_t refusal = gMapEditShopRefusal(e, state, row);
            if (refusal != 0) {
                ShopPopup(static_cast<uint32_t>(refusal));
            } else {
                gPlaySe(1);
                e->mShopPhase = 1;
            }
        }
    } else if (gEditScreenHooks().mPopupCount() == 0 && e->mShopPhase == 1) {
        const uint32_t language = gGetLanguageInfo()->mTextLanguage;
        const int32_t left = state == kMapEditShopObjects && language == 3 ? 556 : 628;
        int16_t pointed = -1;
        // Row 0 at y 370 confirms and row 1 below it goes back; the start value of -1 matches
        // neither.
        const bool rowClick = gEditLeftDown() && gEditPointRows(&pointed, 2, left, 912, 370);
        if (gEditCancelPressed() || (rowClick && pointed == 1)) {
            gDisableInputThisFrame();
            gPlaySe(3);
            e->mShopPhase = 0;
        } else if (DecidePressed() || (rowClick && pointed == 0)) {
            gDisableInputThisFrame();
            gPlaySe(15);
            // The row is looked up again from cursor and top, which phase 1 leaves alone, so it is
            // the one tested in phase 0.
            gMapEditShopBuy(e, state, gMapEditShopListRow(e, state, e->mShopTop + e->mShopCursor));
            e->mShopPhase = 0;
        }
    }
    // After a cancel the state is already the shop menu's, and the list is left undrawn. After a
    // purchase it is drawn in the same frame with the new stock, points and greyed rows.
    if (e->mState == state) DrawShopList(e, state, count);
}
