// The town editor's lists: the part list (state 11), the object list (14),
// the resident and town NPC lists (6, 7) and the roster list (8), with the
// count windows, the object placement check and the part settings taken
// from a placed part.
#include <algorithm>
#include <cstring>

#include "anm/anm_play.h"
#include "core/byte_order.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/traceobj/traceobj.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/townedit/town_edit.h"
#include "game/rt560e/screens/townedit/town_list_input.h"

// ---- the PC layer's windows

namespace {

// Empty defaults for the three screen hooks: the two drawing ones do nothing and the pointer query
// answers false, so a caller may call through the table before any real hooks are set.
void TownNoStatusWindow(int32_t, int32_t, const stcCharaRecord*, int32_t) {}
void TownNoTopHelpBar(const char*, const int32_t*) {}
bool TownNoCellUnderPointer() { return false; }

constexpr stcTownScreenHooks kNoTownScreenHooks{TownNoStatusWindow, TownNoTopHelpBar, TownNoCellUnderPointer};
stcTownScreenHooks g_TownScreenHooks = kNoTownScreenHooks;

}  // namespace

const stcTownScreenHooks& gTownScreenHooks() { return g_TownScreenHooks; }

// The table is copied, so the caller's struct need not outlive the call. A null table restores the
// defaults, and a null member of a given table is replaced by its default. This keeps the three
// members callable: mRosterListStep calls mCharaStatusWindow without testing it.
void gSetTownScreenHooks(const stcTownScreenHooks* hooks) {
    g_TownScreenHooks = hooks != nullptr ? *hooks : kNoTownScreenHooks;
    if (g_TownScreenHooks.mCharaStatusWindow == nullptr) g_TownScreenHooks.mCharaStatusWindow = TownNoStatusWindow;
    if (g_TownScreenHooks.mDrawTopHelpBar == nullptr) g_TownScreenHooks.mDrawTopHelpBar = TownNoTopHelpBar;
    if (g_TownScreenHooks.mMouseOverCursorCell == nullptr) g_TownScreenHooks.mMouseOverCursorCell = TownNoCellUnderPointer;
}

// ---- the list mechanics

namespace {

// Masks for mMouseButtons. The first reports the press that counts as a click; the second serves
// only the dragging of the scroll bar.
constexpr uint32_t kTownListLeftDown = 0x1, kTownListLeftHeld = 0x2;
constexpr int32_t kTownListBarWidth = 20;

// The rectangle is half open: x1 and y1 lie outside it. Neighbouring rows therefore never both
// claim a pixel: with rows at y 69 and 97, 28 high, a pointer at y 97 belongs to the second alone.
// A pointer outside the client area is in no rectangle.
bool TownPointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (!gCursorServices().mMouseInClient()) return false;
    int32_t x = 0, y = 0;
    gCursorServices().mMousePosition(&x, &y);
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

}  // namespace

// `cursor` is a row within the shown page, not a list index; callers get the entry as cursor +
// top. The sources are read in the order keys, pointer, wheel, scroll bar, and a later one
// overrides an earlier one. The bounds are settled only at the end, so both values are usable as
// soon as the call returns.
bool gTownListInput(const stcTownListShape& shape, int16_t* cursor, int16_t* top) {
    const stcCursorServices& mouse = gCursorServices();
    const int32_t length = std::max(shape.mLength, 0);
    const int32_t visible = std::min(length, shape.mPage);
    // 1. Keys.
    stcListCursor moved{};
    // The keys work on a copy, so that the old and new positions can be compared and the move
    // sound played only when something changed.
    gUpdateListCursor(&moved, *cursor, *top, length, visible, 0);
    if (moved.mRow != *cursor || moved.mTop != *top) gPlaySe(2);
    *cursor = static_cast<int16_t>(moved.mRow);
    *top = static_cast<int16_t>(moved.mTop);
    // 2. The pointer over a row.
    bool clicked = false;
    const bool leftDown = mouse.mMouseButtons(kTownListLeftDown);
    // The pointer takes the row only in a frame where it moved or the left button went down.
    // Without this test a mouse resting on a row would undo each step made with the cursor keys.
    if (mouse.mMouseMoved() || leftDown) {
        for (int32_t i = 0; i < visible; ++i) {
            const int32_t y = shape.mRowY + shape.mRowHeight * i;
            if (!TownPointerIn(48, y, shape.mRight, y + shape.mRowHeight)) continue;
            if (*cursor != i) gPlaySe(2);
            *cursor = static_cast<int16_t>(i);
            // Hovering selects the row but reports no click; only the press itself does.
            clicked = leftDown;
            break;
        }
    }
    // 3. The wheel by a page.
    if (mouse.mMouseButtons(0x200000)) *top = static_cast<int16_t>(std::max(*top - shape.mPage, 0));
    // Paging forward stops at the last full page. With 20 entries, a page of 9 and top 9, t
    // becomes 18; only 2 entries would follow, so t falls back to 20 - 9 = 11. With 5 entries it
    // falls back to 5 - 5 = 0.
    if (mouse.mMouseButtons(0x400000)) {
        int32_t t = *top + shape.mPage;
        if (length - t < shape.mPage) t = length - visible;
        *top = static_cast<int16_t>(std::max(t, 0));
    }
    // 4. The scroll bar: nothing to scroll while every entry is shown.
    if (length > visible && visible > 0 && shape.mBarHeight > 0) {
        const bool onBar = TownPointerIn(shape.mRight, shape.mBarY, shape.mRight + kTownListBarWidth,
                                     shape.mBarY + shape.mBarHeight);
        // Holding the button without moving does not count as a drag, so the top entry is
        // recomputed only on a press or a movement.
        const bool dragging = mouse.mMouseButtons(kTownListLeftHeld) && mouse.mMouseMoved();
        if (onBar && (dragging || leftDown)) {
            int32_t px = 0, py = 0;
            mouse.mMousePosition(&px, &py);
            const float h = static_cast<float>(shape.mBarHeight);
            // The travel of the bar's top edge: the bar's height less the share that stands for
            // the shown entries. For 20 entries, 9 shown and a height of 262, that share is 117.9
            // and the span 144.1. A pointer 72 pixels below the bar's top gives t of about 0.4997,
            // and 11 * t cuts to first entry 5.
            const float span = h - h * static_cast<float>(visible) / static_cast<float>(length);
            float t = span > 0.0f ? static_cast<float>(py - shape.mBarY) / span : 0.0f;
            // A pointer below the span still lies on the bar; holding t to 1 makes that whole
            // lower part mean the last page. It also matters because the cast below cuts
            // downwards, so the last page is reached only at exactly 1.
            t = std::clamp(t, 0.0f, 1.0f);
            const int32_t first = static_cast<int32_t>(static_cast<float>(length - visible) * t);
            *top = static_cast<int16_t>(std::clamp(first, 0, length));
            // The press or drag has been used up by the bar, so it is cleared and not reported as
            // a click on a row.
            mouse.mMouseClearEvents();
            clicked = false;
        }
    }
    // The list may be shorter than when `top` and `cursor` were last set, so both are pulled back
    // here. With 5 entries and top 3, all 5 are visible and top returns to 0. An empty list ends
    // with both at 0, which looks like a chosen first entry: callers must test the length
    // themselves before acting on it.
    if (*top > 0 && *top + visible > length) *top = static_cast<int16_t>(std::max(length - visible, 0));
    if (*cursor >= visible) *cursor = static_cast<int16_t>(std::max(visible - 1, 0));
    if (*cursor < 0) *cursor = 0;
    return clicked;
}

// Both gTownGuideHit and gTownDrawGuide take their width from here, which keeps the clickable area
// equal to the drawn window in each language.
int32_t gTownGuideWidthUnits() {
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    return language == 0 || language == 2 ? 12 : language == 3 ? 11 : 10;
}

// Rows count from 0 at the top. Without a left press in this frame the answer is -1, so a caller
// comparing it with a row number that may itself be -1 has to check for a hit first.
int32_t gTownGuideHit(int32_t rows) {
    const stcCursorServices& mouse = gCursorServices();
    if (!mouse.mMouseButtons(kTownListLeftDown)) return -1;
    const int32_t n = gTownGuideWidthUnits();
    for (int32_t i = 0; i < rows; ++i) {
        // Rows are placed upwards from the last one: three rows start at y 387, 415 and 443. A
        // change here must be matched in gTownDrawGuide.
        const int32_t y = 443 - 28 * (rows - 1 - i);
        if (TownPointerIn(892 - 24 * n, y, 912, y + 28)) return i;
    }
    return -1;
}

// The right edge stays at x 912 and the window grows to the left and upwards. For three rows its
// top is 381, and the first text at 381 + 6 = 387 falls on the first row that gTownGuideHit tests.
// The height, 28 * 3 + 12 = 96, leaves 6 pixels above and below the rows.
void gTownDrawGuide(const uint32_t* texts, int32_t rows) {
    const int32_t n = gTownGuideWidthUnits();
    const int32_t v = 24 * n + 20, x = 912 - v;
    const int32_t top = 437 - 28 * (rows - 1);
    gDrawWindowFrame(x, top, 35, v, 28 * rows + 12, 7);
    for (int32_t i = 0; i < rows; ++i) gDrawText(x + 10, top + 6 + 28 * i, 20, g_UiColorBase, gGetTextOrEmpty(texts[i]), 7, 0);
}

// Clears the x and z velocity and the drag, leaving the y component alone. The lists call it on
// leaving or deciding so that the map cursor does not glide on from an earlier movement.
void gTownStopCursor() {
    g_Cursor.mVel[0] = 0.0f;
    g_Cursor.mVel[2] = 0.0f;
    g_Cursor.mDragging = 0;
}

namespace {

constexpr int32_t kTownTitleColour[4] = {64, 16, 16, 128};
constexpr int32_t kTownWhite[4] = {128, 128, 128, 128};
constexpr int32_t kTownCountRed[4] = {128, 32, 32, 128};
// Byte offsets in a category row: a 16-bit part key, the 64-byte name, and directly after it (6 +
// 64 = 70) the 16-bit number of the game flag that unlocks the row.
constexpr size_t kTownRowKey = 2, kTownRowName = 6, kTownRowUnlock = 70;
constexpr size_t kTownShopName = 4;
constexpr int32_t kTownListPage = 9;

uint32_t TownListLanguage() { return gGetLanguageInfo()->mTextLanguage; }
bool TownListWide() { return TownListLanguage() == 0 || TownListLanguage() == 2; }
// Only the answer 2 counts as a new press; other nonzero answers of gIsButtonPressed are ignored.
bool TownListNewly(int32_t button) { return gIsButtonPressed(button, 0) == 2; }

// Half of the free width goes to the left: a text 100 wide in a window of 284 starts at x + 92. A
// text wider than the window gives a negative offset and so sticks out on both sides.
void TownListCentred(int32_t x, int32_t w, int32_t y, const int32_t colour[4], const char* text) {
    gDrawText(x + (w - gGetTextWidth(text, 1.0f)) / 2, y, 20, colour, text, 7, 0);
}

void TownListPosition(int32_t x, int32_t y, int32_t n) { gDrawNumber(x, y, 20, kTownWhite, n, 7); }

// The window is anchored by its right edge at x 912, so the caller's width moves the left edge.
// The count turns red once it reaches the limit, but only where redAtLimit is set, as for parts
// and objects.
void TownCountWindow(int32_t w, uint32_t caption, int32_t count, int32_t limit, bool redAtLimit) {
    const int32_t x = 912 - w;
    gDrawWindowFrameSkin3(x, 27, 35, w, 76, 6);
    gDrawWindowPanelSkin3(x, 61, 35, w);
    TownListCentred(x, w, 33, kTownWhite, gGetTextOrEmpty(caption));
    char text[128];
    gFormatMessageV(text, sizeof text, gGetTextOrEmpty(60027), count, limit);
    TownListCentred(x, w, 69, redAtLimit && count >= limit ? kTownCountRed : kTownWhite, text);
}

// A category row's name (64 bytes, not always terminated).
void TownCategoryName(const uint8_t* row, char out[65]) {
    std::memcpy(out, row + kTownRowName, 64);
    // The 65th byte guarantees an end even when the name fills its 64 bytes.
    out[64] = 0;
}

// Answers null for an unloaded table or a row outside it. TownCategoryName does not test for null;
// mPartListStep may pass the result straight on because its rows come from TownListedPartRows,
// which gives only rows inside the table.
const uint8_t* TownCategoryRow(int32_t row) {
    if (g_MapEditCategoryData.mRows == nullptr || row < 0 || row >= static_cast<int32_t>(g_MapEditCategoryData.mCount))
        return nullptr;
    return g_MapEditCategoryData.mRows[row].mBytes;
}

bool TownCategoryUnlocked(const uint8_t* row) {
    return gCheckGameFlag(static_cast<int16_t>(Zant::Core::ReadU16(row + kTownRowUnlock))) != 0;
}

// The listed (unlocked) part rows from `first` on, at most `most`: their
// table rows into `rows`; the number of all listed rows.
int32_t TownListedPartRows(int32_t first, int32_t most, int32_t* rows, int32_t* shown) {
    // `first` counts unlocked rows, not table rows, and counting goes on after `rows` is full so
    // that the result is the whole list's length. With table rows 0-5, rows 1 and 3 locked, first
    // 1 and most 2, `rows` gets 2 and 4, `shown` is 2 and the answer is 4.
    int32_t length = 0, n = 0;
    const int32_t count = g_MapEditCategoryData.mRows != nullptr ? g_MapEditCategoryData.mCount : 0;
    for (int32_t r = 0; r < count; ++r) {
        if (!TownCategoryUnlocked(g_MapEditCategoryData.mRows[r].mBytes)) continue;
        if (length >= first && n < most) rows[n++] = r;
        ++length;
    }
    *shown = n;
    return length;
}

// A null row gives an empty name, so the object list can draw a row for which the shop lookup
// finds nothing.
const char* TownShopName(const stcMapEditShopData* row, char out[69]) {
    if (row == nullptr) {
        out[0] = 0;
        return out;
    }
    std::memcpy(out, reinterpret_cast<const uint8_t*>(row) + kTownShopName, 68);
    out[68] = 0;
    return out;
}

// A kind is the position in the shop query that the object list uses too (the same 1, 0
// arguments). If one of the two queries changes, the kinds would point at different objects.
int32_t TownObjectKindClass(int32_t kind) { return gMapEditShopClass(gMapEditShopNth(g_MapEdit, kind, 1, 0)); }

// The status of the resident list's and town NPC list's key guides.
struct stcPersonGuide {
    // Room for the longest guide: tab, swap, place, remove and cancel.
    uint32_t mTexts[5];
    int32_t mRows;
    int32_t mTab, mSwap, mPlace, mRemove, mCancel;  // row of each command, -1 none
};

// Rows are numbered as they are added, so a command's row depends on which ones come before it. A
// resident that can be swapped and stands under the cursor gives tab 0, swap 1, place 2, remove 3,
// cancel 4; a town NPC that does not stand there gives tab 0, place 1, cancel 2.
stcPersonGuide TownPersonGuide(bool npc, bool fixed, bool standing, bool placed) {
    stcPersonGuide g{};
    // Swap and remove can stay at -1, the same value gTownGuideHit gives for no click. Tab, place
    // and cancel get a row in each case, so they can be compared with a hit directly.
    g.mSwap = g.mPlace = g.mRemove = -1;
    int32_t n = 0;
    g.mTab = n;
    g.mTexts[n++] = 10650;
    if (!npc && !fixed) {
        g.mSwap = n;
        g.mTexts[n++] = 10855;
    }
    const uint32_t place = npc ? 10859 : 10856;
    if (standing) {
        g.mPlace = n;
        g.mTexts[n++] = place;
        g.mRemove = n;
        g.mTexts[n++] = 10620;
    } else {
        g.mPlace = n;
        // A person placed somewhere else gets a different text, because deciding then moves the
        // cursor to that person instead of starting a placement.
        g.mTexts[n++] = placed ? 111012 : place;
    }
    g.mCancel = n;
    g.mTexts[n++] = 10002;
    g.mRows = n;
    return g;
}

// Residents of these classes cannot be exchanged for a roster character: the guide leaves out the
// swap row and TownPersonListStep ignores the swap button for them.
bool TownIsFixedClass(int32_t classId) {
    return classId == 3012 || classId == 3015 || classId == 3018 || classId == 3024;
}

// The lists' way back: to the edit view (remembering the tab) when they were
// opened from it, else to the unit menu.
void TownLeaveLists(clsTownEdit* e) {
    gPlaySe(3);
    gTownStopCursor();
    if (e->mListsFromView == 1) {
        // Must come before mState is overwritten, since the current state is what identifies the
        // tab to remember.
        e->mDecideState = e->mState;
        e->mListsFromView = 0;
        e->mState = kTownEditView;
        gSetDirectionInputMode(0);
    } else {
        e->mState = 4;
        gSetDirectionInputMode(2);
    }
}

// The map cursor and the editor marker are hidden while the object preview is up. Leaving the
// object tab has to go through TownTakeDownPreview, or they would stay hidden.
void TownOpenObjectTab(clsTownEdit* e) {
    gPlaySe(2);
    e->mState = kTownEditObjectList;
    g_Cursor.mSetVisible(0);
    gSetEditorMarker(0);
    e->mSetupObjectPreview();
}

// Undoes TownOpenObjectTab. The object list calls it when going back or to another tab, but not
// when going on to kTownEditPlaceObject, where the preview stays up.
void TownTakeDownPreview(clsTownEdit* e) {
    g_Cursor.mSetVisible(1);
    gSetEditorMarker(1);
    e->mObjectPreview.mRelease();
    e->mObjectPreview.mResetUnitState();
}

// The resident marker over a resident's unit showing its icon.
void TownShowResidentMarker(clsCharacter* unit, int32_t resident) {
    // The icon byte is set even for a unit without an icon player; only the animation part is
    // skipped then. `resident` indexes kResidentIcons and must be a valid resident index.
    unit->mIconByte = static_cast<uint8_t>(kResidentIcons[resident]);
    clsAnimPlayManager* player = unit->mIconPlayer;
    if (player == nullptr) return;
    player->mSetAnimation(9004, 0, 255, 255);
    player->mPlay(0);
    player->mChangeAnimation(kResidentIcons[resident], false, 0);
    player->mSetVisible(1);
    player->mApplyVisible();
}

// A resident's unit placed again with its working record (after a roster
// character took or gave back its place), keeping where it stood.
void TownRecreateResident(clsTownEdit* e, clsCharacter* unit, int32_t resident, float y) {
    // Position and facing are read before the unit is released and reset, as they are needed to
    // place it again. The height comes from the caller, since the two callers take it from
    // different places.
    const float x = unit->mPos[0], z = unit->mPos[2];
    const int32_t facing = unit->mFacing;
    // The flag is taken from the old record and, once the unit is placed, given to the working
    // record. The counts and the shading in the lists depend on this flag matching the units that
    // stand.
    if (unit->mRecord != nullptr) gSetTownPlacedFlag(*unit->mRecord, 0);
    unit->mRelease();
    unit->mResetUnitState();
    // The index is restored from the unit's place in the g_BattleUnits array after the reset, so
    // `unit` must be an element of that array.
    unit->mUnitIndex = static_cast<int16_t>(unit - g_BattleUnits);
    gPlaceUnitObject(unit, &e->mResidents[resident], x, y, z, facing);
    gSetTownPlacedFlag(e->mResidents[resident], 1);
    unit->mResetMoveOrigin();
    unit->mRequestMotion(0);
    unit->mShadowMode = 3;
    for (uint8_t& hidden : unit->mLayerHidden) hidden = 0;
    // The references are counted only after the new unit is in place, so that the animation tables
    // it uses are counted before the unreferenced ones are released.
    gRecountAnimeRefsMap();
    gLoadAnimeTable_ReleaseByNotReferred();
    TownShowResidentMarker(unit, resident);
}

}  // namespace


// ---- count windows

void clsTownEdit::mDrawPartCount() const {
    // Here and in the object count the limit is a fixed capacity, so reaching it is shown in red:
    // nothing more can be added.
    TownCountWindow(TownListWide() ? 308 : 236, 10715, mRecord.mPartCount, kTownRecordParts, true);
}

void clsTownEdit::mDrawObjectCount() const {
    TownCountWindow(TownListWide() ? 260 : 236, 10657, mObjectCount, kTownObjectUnits, true);
}

void clsTownEdit::mDrawResidentCount() const {
    const int32_t n = TownListWide() ? 12 : TownListLanguage() == 3 ? 14 : 11;
    // Counted afresh from the placed flags in each call, so there is no separate counter to
    // maintain. The limit is the length of the list, and a full count stays white.
    int32_t placed = 0;
    for (const stcCharaRecord& r : mResidents) placed += gTownPlacedFlag(r) != 0 ? 1 : 0;
    TownCountWindow(24 * n + 20, 10857, placed, mResidentListCount, false);
}

void clsTownEdit::mDrawNpcCount() const {
    int32_t placed = 0;
    for (const stcCharaRecord& r : mNpcs) placed += gTownPlacedFlag(r) != 0 ? 1 : 0;
    TownCountWindow(TownListLanguage() == 3 ? 356 : 284, 10860, placed, mNpcListCount, false);
}

// ---- the part list

int32_t clsTownEdit::mTakePartSettings(int32_t slot) {
    // A slot outside the table changes nothing and answers 0. Otherwise rotation and height are
    // taken over in each case, while the answer is 1 only when the chosen part row itself changed.
    if (slot < 0 || slot >= kMapPartSlotCount) return 0;
    const stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    int32_t changed = 0;
    const uint8_t* definition = s.record >= 0 ? g_HexMap.mPartRecord(s.record) : nullptr;
    if (definition != nullptr) {
        // The definition holds the key as 32 bits, the category row as 16. The search stops at the
        // first row with that key; if none has it, mPartRow keeps its value. Locked rows are
        // searched as well, so a placed part can select a row that the part list does not show.
        const int32_t key = static_cast<int32_t>(Zant::Core::ReadU32(definition + 16));
        const int32_t count = g_MapEditCategoryData.mRows != nullptr ? g_MapEditCategoryData.mCount : 0;
        for (int32_t r = 0; r < count; ++r) {
            if (Zant::Core::ReadU16(g_MapEditCategoryData.mRows[r].mBytes + kTownRowKey) != key) continue;
            if (r != mPartRow) {
                mPartRow = r;
                changed = 1;
            }
            break;
        }
    }
    mPartRotation = s.rotation;
    // The slot stores its base with the opposite sign: a base of -3 becomes a raise of 3.
    mPartRaise = -s.base;
    // Set up again even when the row is the same, because the rotation may differ.
    mSetupPreview(mPartRotation);
    return changed;
}

// The list shows only unlocked rows, so a list position is turned into a table row through `rows`
// before it reaches mPartRow. Input is skipped while a popup is open, but the drawing goes on
// beneath it.
void clsTownEdit::mPartListStep() {
    const int32_t w = TownListWide() ? 332 : 284;
    int32_t rows[kTownListPage] = {};
    int32_t shown = 0;
    const int32_t length = TownListedPartRows(mPartListTop, kTownListPage, rows, &shown);
    const int32_t visible = std::min(length, kTownListPage);
    // With an empty list mPartRow and the preview stay as they are.
    if (mPartListCursor >= 0 && mPartListCursor < shown) {
        mPartRow = rows[mPartListCursor];
        mSetupPreview(mPartRotation);
    }
    if (gEditScreenHooks().mPopupCount() == 0) {
        const stcTownListShape shape{length, kTownListPage, 69, 28, 48 + w, 65, 28 * visible + 10};
        const bool clicked = gTownListInput(shape, &mPartListCursor, &mPartListTop);
        if (gEditCancelPressed() || gTownGuideHit(3) == 2) {
            gDisableInputThisFrame();
            gPlaySe(3);
            // The part mesh under the cursor gets its plain colour back before the editor leaves
            // for the menu, otherwise its tint would remain.
            if (mPartUnderCursor >= 0 && mPartUnderCursor < kPartMeshCapacity) {
                float* colour = g_HexMap.m_partMeshes[mPartUnderCursor].mColour;
                colour[0] = colour[1] = colour[2] = colour[3] = 1.0f;
            }
            mState = kTownEditMainMenu;
            // The preview drops its mesh entry before model row 16 is released and unloaded, so
            // the entry does not outlive the row. Keep this order.
            mPreviewMesh.mInit();
            mPreviewMesh.mMeshEntry = nullptr;
            gReleaseModelRowBuffer(16);
            gUnloadModelRow(16, 1);
            gSetEditorMarker(1);
            g_Cursor.mSetVisible(1);
            gTownStopCursor();
            // The box, its marks and the rotation are cleared too, so the next visit to the part
            // list starts without leftovers of this one.
            mShowBox = 0;
            mBoxMarks.mSetCount(0);
            mPartRotation = 0;
            gSetDirectionInputMode(2);
        } else if ((TownListNewly(g_DecideButton) || clicked || gTownGuideHit(3) == 1) && length > 0) {
            // Reached only with a non-empty list, as the cursor of an empty one also reads 0.
            gDisableInputThisFrame();
            gPlaySe(1);
            mState = 12;
            gSetDirectionInputMode(0);
        }
    }
    // Drawing.
    gDrawWindowFrame(48, 27, 35, w, 28 * visible + 48, 7);
    gDrawWindowPanel(48, 61, 35, w, 7);
    gDrawScrollBar(w + 48, 65, 35, 16, 28 * visible + 10, mPartListTop, visible, length);
    TownListCentred(48, w, 33, kTownTitleColour, gGetTextOrEmpty(10643));
    TownListPosition(w + 26, 43, mPartListCursor + mPartListTop + 1);
    // Runs to `shown`, the number of rows actually filled in, so each index here is a real table
    // row.
    for (int32_t k = 0; k < shown; ++k) {
        char name[65];
        TownCategoryName(TownCategoryRow(rows[k]), name);
        gDrawText(58, 69 + 28 * k, 20, g_UiColorBase, name, 7, 0);
    }
    if (visible > 0) gDrawCursorArrow(58, 69 + 28 * mPartListCursor, 10, 1);
    const int32_t v = TownListLanguage() == 0 ? 236 : TownListLanguage() == 2 ? 284 : 164;
    gDrawWindowFrame(912 - v, 381, 35, v, 96, 7);
    const uint32_t guide[3] = {10709, 10001, 10002};
    for (int32_t i = 0; i < 3; ++i) gDrawText(922 - v, 387 + 28 * i, 20, g_UiColorBase, gGetTextOrEmpty(guide[i]), 7, 0);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40302), g_UiColorBase);
    mDrawPartCount();
    gEditUpdateCursor();
    gReadCameraRotateInput();
}

// ---- the object list

int32_t clsTownEdit::mCheckObjectPlace() const {
    // A cell is 12 units wide: a cursor at x 30 is in cell 2. The tests run in a fixed order and
    // the first that fails decides the code, so a place with several obstacles reports only one. 0
    // means the object can be placed.
    const int32_t cx = static_cast<int32_t>(g_Cursor.mPos[0] / 12.0f);
    const int32_t cz = static_cast<int32_t>(g_Cursor.mPos[2] / 12.0f);
    if (mObjectCount > 31) return 1;
    if (g_HexMap.mGetCellAttr(cx, cz) != 0) return 2;
    // A kind outside the stock table counts as out of stock, just as the object list draws it with
    // a stock of 0.
    if (mObjectKind < 0 || mObjectKind >= kTownStockKinds || mStock[mObjectKind] == 0) return 3;
    const int32_t units = gCountUnitsInCellAll(cx, cz, -1);
    // More than eight units in the cell refuse the object outright (5). Exactly eight refuse it
    // only when mPersonFound is set (6); with seven or fewer the cell is no obstacle.
    if (units > 8) return 5;
    if (units == 8 && mPersonFound != 0) return 6;
    // Collects the different classes among the placed objects, whose units follow the kTownPersons
    // person units in mUnits. The array has one place per object unit, so it cannot overflow even
    // if each has its own class.
    int32_t classes[kTownObjectUnits] = {};
    int32_t distinct = 0;
    for (int32_t o = 0; o < kTownObjectUnits; ++o) {
        const clsCharacter* unit = mUnits[kTownPersons + o];
        if (unit == nullptr || unit->mRecord == nullptr) continue;
        const int32_t c = unit->mRecord->classId;
        if (std::find(classes, classes + distinct, c) == classes + distinct) classes[distinct++] = c;
    }
    const int32_t chosen = TownObjectKindClass(mObjectKind);
    // Sixteen different classes are the most. Once they are reached, another object of a class
    // already present still passes, while a seventeenth class answers 4.
    if (distinct >= 16 && std::find(classes, classes + distinct, chosen) == classes + distinct) return 4;
    return 0;
}

void clsTownEdit::mObjectListStep() {
    // A negative count is treated as an empty list, so the heights and loops below work with 0.
    const int32_t length = std::max(gMapEditShopCount(g_MapEdit, 1, 0), 0);
    const int32_t visible = std::min(length, kTownListPage);
    if (gEditScreenHooks().mPopupCount() == 0) {
        // The rows start at y 90 instead of 69 because a heading band of 21 pixels lies above
        // them; the scroll bar spans the band too, hence 28 * visible + 31.
        const stcTownListShape shape{length, kTownListPage, 90, 28, 332, 65, 28 * visible + 31};
        // A click on a row only selects it in this list. Going on to the placement takes the
        // decide button or guide row 1.
        const bool clicked = gTownListInput(shape, &mObjectListCursor, &mObjectListTop);
        const int32_t kind = mObjectListCursor + mObjectListTop;
        // The preview is built again only when the kind differs from the one shown, not in each
        // frame.
        if (length > 0 && kind != mObjectKind) {
            mObjectKind = kind;
            mSetupObjectPreview();
        }
        const int32_t guide = gTownGuideHit(3);
        if (gEditCancelPressed() || guide == 2) {
            gDisableInputThisFrame();
            gPlaySe(3);
            if (mListsFromView == 1) {
                // Remembers this tab and clears the marker that the lists were opened from the
                // edit view, as TownLeaveLists does for the person lists.
                mDecideState = kTownEditObjectList;
                mListsFromView = 0;
                mState = kTownEditView;
                gSetDirectionInputMode(0);
            } else {
                mState = 4;
            }
            TownTakeDownPreview(this);
        } else if ((TownListNewly(g_DecideButton) || guide == 1) && length > 0) {
            gDisableInputThisFrame();
            gPlaySe(1);
            // The preview is not taken down here, unlike on the other ways out: the placement goes
            // on with it.
            mState = kTownEditPlaceObject;
            gSetDirectionInputMode(0);
        } else if (TownListNewly(10)) {
            // Button 10 steps back through the tabs and button 13 or the guide's first row steps
            // on, in the cycle residents, town NPCs, objects, residents. TownPersonListStep
            // follows the same cycle.
            gDisableInputThisFrame();
            gPlaySe(2);
            mState = kTownEditNpcList;
            TownTakeDownPreview(this);
        } else if (TownListNewly(13) || guide == 0) {
            gDisableInputThisFrame();
            gPlaySe(2);
            mState = kTownEditResidentList;
            TownTakeDownPreview(this);
        }
        (void)clicked;
    }
    // Drawing.
    gDrawWindowFrame(48, 27, 35, 284, 28 * visible + 69, 7);
    gDrawWindowPanel(48, 61, 35, 284, 7);
    gDrawScrollBar(332, 65, 35, 16, 28 * visible + 31, mObjectListTop, visible, length);
    TownListCentred(48, 284, 33, kTownTitleColour, gGetTextOrEmpty(10644));
    TownListPosition(310, 43, mObjectListCursor + mObjectListTop + 1);
    static constexpr int32_t kBand[4] = {32, 16, 12, 32};
    gDrawRect(52, 65, 34, 276, 21, kBand, 7);
    gDrawTextScaled(TownListLanguage() == 3 ? 255 : 272, 67, 20, g_UiColorBase, gGetTextOrEmpty(10784), 0.7f, 0.7f, 7, 0);
    for (int32_t k = 0; k < visible && mObjectListTop + k < length; ++k) {
        const int32_t kind = mObjectListTop + k;
        char name[69];
        TownShopName(gMapEditShopNth(g_MapEdit, kind, 1, 0), name);
        // Kinds beyond the stock table show 0 and are shaded like sold-out ones; they can still be
        // selected.
        const int32_t stock = kind < kTownStockKinds ? mStock[kind] : 0;
        gDrawText(58, 90 + 28 * k, 20, stock < 1 ? g_UiColorShade : g_UiColorBase, name, 7, 0);
        TownListPosition(308, 102 + 28 * k, stock);
    }
    if (visible > 0) gDrawCursorArrow(58, 86 + 28 * mObjectListCursor, 10, 1);
    gEditScreenHooks().mDrawScrollArrowsUD(58, 65, 284, 28 * visible + 31, mObjectListTop, visible, length);
    const uint32_t guide[3] = {10650, 10001, 10002};
    gTownDrawGuide(guide, 3);
    mDrawObjectCount();
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40299), g_UiColorBase);
}

// ---- the resident and town NPC lists

namespace {

// The resident or town NPC list, one frame (npc: the town NPC list).
void TownPersonListStep(clsTownEdit* e, bool npc) {
    // References into the editor, so that gTownListInput changes the stored position of the right
    // list. The list itself holds indexes into mNpcs or mResidents, not records.
    int16_t& cursor = npc ? e->mNpcCursor : e->mResidentCursor;
    int16_t& top = npc ? e->mNpcTop : e->mResidentTop;
    const int32_t length = npc ? e->mNpcListCount : e->mResidentListCount;
    const uint8_t* list = npc ? e->mNpcList : e->mResidentList;
    const int32_t w = npc ? 308 : (TownListWide() ? 328 : 308);
    const int32_t visible = std::min(length, kTownListPage);
    // Called before the lambdas below read mPersonFound and mPersonUnderCursor.
    e->mPickAtCursor(0);

    // Turns the cursor into a record index, or -1 when the list is empty, the position is past its
    // end or the stored index is out of range. It captures by reference, so calling it again after
    // the input sees the moved cursor.
    const auto entryOf = [&]() -> int32_t {
        const int32_t i = cursor + top;
        if (i < 0 || i >= length || i >= (npc ? kTownNpcs : kTownResidents)) return -1;
        const int32_t r = list[i];
        return r < (npc ? kTownNpcs : kTownResidents) ? r : -1;
    };
    int32_t r = entryOf();
    stcCharaRecord* record = r < 0 ? nullptr : (npc ? &e->mNpcs[r] : &e->mResidents[r]);
    // True when the person under the map cursor is the one chosen in the list. Record addresses
    // are compared, not contents, so two records with the same data are not mixed up.
    const auto standing = [&]() {
        return record != nullptr && e->mPersonFound != 0 && e->mPersonUnderCursor >= 0 &&
               e->mPersonUnderCursor < kTownPersons && e->mUnits[e->mPersonUnderCursor] != nullptr &&
               e->mUnits[e->mPersonUnderCursor]->mRecord == record;
    };
    bool fixed = !npc && r >= 0 && TownIsFixedClass(kResidentClasses[r]);
    bool s = standing();
    stcPersonGuide guide = TownPersonGuide(npc, fixed, s, record != nullptr && gTownPlacedFlag(*record) != 0);

    if (gEditScreenHooks().mPopupCount() == 0) {
        const stcTownListShape shape{length, kTownListPage, 69, 29, 48 + w, 65, 29 * visible + 10};
        const bool clicked = gTownListInput(shape, &cursor, &top);
        // The row under the cursor may have changed.
        r = entryOf();
        record = r < 0 ? nullptr : (npc ? &e->mNpcs[r] : &e->mResidents[r]);
        fixed = !npc && r >= 0 && TownIsFixedClass(kResidentClasses[r]);
        s = standing();
        // The guide is built again for the new row before the click is tested, since its rows
        // shift with the person: row 1 is swap for one resident and place for a fixed one. The
        // drawing below uses this guide as well.
        guide = TownPersonGuide(npc, fixed, s, record != nullptr && gTownPlacedFlag(*record) != 0);
        const int32_t hit = gTownGuideHit(guide.mRows);
        if (gEditCancelPressed() || hit == guide.mCancel) {
            gDisableInputThisFrame();
            TownLeaveLists(e);
        } else if ((TownListNewly(g_DecideButton) || clicked || hit == guide.mPlace) && record != nullptr) {
            gDisableInputThisFrame();
            gTownStopCursor();
            // -1 when the person does not stand in the town yet.
            const int32_t p = e->mFindPersonOfRecord(record);
            const clsCharacter* unit = p >= 0 ? e->mUnits[p] : nullptr;
            // Compares cells, not exact positions: a unit at x 30 and a cursor at x 35 are both in
            // cell 2, while a cursor at x 36 is in cell 3.
            const bool elsewhere =
                unit != nullptr && (static_cast<int32_t>(unit->mPos[0] / 12.0f) != static_cast<int32_t>(g_Cursor.mPos[0] / 12.0f) ||
                                    static_cast<int32_t>(unit->mPos[2] / 12.0f) != static_cast<int32_t>(g_Cursor.mPos[2] / 12.0f));
            if (elsewhere) {
                // For a person standing in another cell, deciding only brings the cursor there and
                // stays in the list. Deciding again once the cursor is in that cell goes on to the
                // placement, if the person limit allows it.
                gCallMoveTo(&g_Cursor, unit->mPos[0], gGetStandHeight(unit->mPos[0], unit->mPos[2]), unit->mPos[2], 5.0f);
                gPlaySe(1);
            } else if (e->mPersonCount < kTownPersons) {
                gPlaySe(1);
                e->mPlaceKind = npc ? 1 : 0;
                e->mState = kTownEditPlacePerson;
                gSetDirectionInputMode(0);
            } else {
                // All person places are taken; residents and town NPCs share this limit.
                gEditScreenHooks().mMessage(g_UiColorBlue, 60, gGetTextOrEmpty(20097));
                gPlaySe(4);
            }
        } else if ((TownListNewly(5) || (hit >= 0 && hit == guide.mRemove)) && s) {
            // Removes the person under the map cursor, which `s` has shown to be the chosen one.
            // The hit is tested against 0 first because without a remove row both it and mRemove
            // are -1.
            gDisableInputThisFrame();
            e->mRemovePerson(e->mPersonUnderCursor);
            if (npc) e->mModified = 1;
            gPlaySe(3);
        } else if (!npc && (TownListNewly(9) || (hit >= 0 && hit == guide.mSwap)) && !fixed && record != nullptr) {
            gDisableInputThisFrame();
            gPlaySe(1);
            // mRosterListStep reads this state to find out which resident is meant, here the one
            // under the list cursor, and to know where to return.
            e->mAssignReturnState = kTownEditResidentList;
            e->mState = kTownEditRosterList;
            e->mAssignReturnDirMode = 2;
            gSetDirectionInputMode(2);
        } else if (TownListNewly(10)) {
            gDisableInputThisFrame();
            if (npc) {
                gPlaySe(2);
                e->mState = kTownEditResidentList;
            } else {
                TownOpenObjectTab(e);
            }
        } else if (TownListNewly(13) || hit == guide.mTab) {
            gDisableInputThisFrame();
            if (npc) {
                TownOpenObjectTab(e);
            } else {
                gPlaySe(2);
                e->mState = kTownEditNpcList;
            }
        }
    }
    // Drawing.
    gDrawWindowFrame(48, 27, 35, w, 29 * visible + 48, 7);
    gDrawWindowPanel(48, 61, 35, w, 7);
    TownListCentred(48, w, 33, kTownTitleColour, gGetTextOrEmpty(npc ? 10858 : 10854));
    TownListPosition(npc ? 334 : w + 26, 43, cursor + top + 1);
    for (int32_t k = 0; k < visible && top + k < length; ++k) {
        const int32_t i = list[top + k];
        // An index out of range leaves its row blank instead of reading past the records.
        if (i >= (npc ? kTownNpcs : kTownResidents)) continue;
        const stcCharaRecord* row = npc ? &e->mNpcs[i] : &e->mResidents[i];
        // Persons already placed are shaded but stay selectable, since deciding on them leads the
        // cursor to where they stand.
        gDrawEditCharaRow(g_MapEdit, 58, 69 + 29 * k, 20, gTownPlacedFlag(*row) != 0 ? g_UiColorShade : g_UiColorBase,
                          row, npc ? 1 : 100, k == cursor ? 1 : 0, 0);
    }
    if (visible > 0) gDrawCursorArrow(58, 65 + 29 * cursor, 10, 1);
    gEditScreenHooks().mDrawScrollArrowsUD(48, 65, w, 29 * visible + 10, top, visible, length);
    gDrawScrollBar(48 + w, 65, 35, 16, 29 * visible + 10, top, visible, length);
    gTownDrawGuide(guide.mTexts, guide.mRows);
    if (npc)
        e->mDrawNpcCount();
    else
        e->mDrawResidentCount();
    // The camera follows the map cursor with the height this call gives, so a jump to a placed
    // person becomes visible behind the list.
    const float height = gEditUpdateCursor();
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], height, g_Cursor.mPos[2], 5.0f);
}

}  // namespace

void clsTownEdit::mResidentListStep() { TownPersonListStep(this, false); }
void clsTownEdit::mNpcListStep() { TownPersonListStep(this, true); }

// ---- the roster list

void clsTownEdit::mRosterListStep() {
    // The resident concerned.
    int32_t r = -1;
    clsCharacter* viewUnit = nullptr;
    // Opened from the resident list, the resident is the one under that list's cursor. Opened from
    // elsewhere, it is the one whose unit stands under the map cursor, and viewUnit keeps that
    // unit. If neither gives a resident, r stays -1 and nothing can be assigned.
    if (mAssignReturnState == kTownEditResidentList) {
        const int32_t i = mResidentCursor + mResidentTop;
        if (i >= 0 && i < mResidentListCount && i < kTownResidents && mResidentList[i] < kTownResidents)
            r = mResidentList[i];
    } else if (mPersonUnderCursor >= 0 && mPersonUnderCursor < kTownPersons) {
        viewUnit = mUnits[mPersonUnderCursor];
        if (viewUnit != nullptr) r = mFindResidentRecord(viewUnit->mRecord);
    }
    // Entry 0 is the resident's own default, so list entry k stands for roster character k - 1 and
    // the list is one longer than the roster. With 5 characters there are 6 entries, and entry 3
    // is character 2. The list is therefore never empty.
    const int32_t rosterCount = std::clamp<int32_t>(g_GameWork.rosterCount, 0, 64);
    const int32_t length = rosterCount + 1;
    const int32_t visible = std::min(length, 8);
    // Classes 3010 and 330 may not both be among the residents. A roster character of class 330 is
    // refused while a 3010 is there, and a resident whose default is 3010 cannot go back to it
    // while a 330 is there.
    const bool has3010 = mFindResidentByClass(3010) >= 0;
    const bool has330 = mFindResidentByClass(330) >= 0;
    const bool ownRefused = r >= 0 && mResidentDefaults[r].classId == 3010 && has330;

    if (gEditScreenHooks().mPopupCount() == 0) {
        const stcTownListShape shape{length, 8, 69, 29, 356, 65, 29 * visible + 10};
        const bool clicked = gTownListInput(shape, &mRosterCursor, &mRosterTop);
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            mState = mAssignReturnState;
            gSetDirectionInputMode(mAssignReturnDirMode);
            gPlaySe(3);
        } else if ((TownListNewly(g_DecideButton) || clicked) && r >= 0) {
            gDisableInputThisFrame();
            mModified = 1;
            gTownStopCursor();
            const int32_t k = mRosterCursor + mRosterTop;
            // Null for entry 0 as well as for an entry without a character, which is why the tests
            // below look at k too.
            stcCharaRecord* chara = k > 0 && k <= rosterCount ? g_GameWork.mGetCharacter(k - 1) : nullptr;
            // A roster character already in the town cannot take a second place.
            if (k > 0 && (chara == nullptr || gTownPlacedFlag(*chara) != 0)) {
                gPlaySe(4);
            } else if ((chara != nullptr && chara->classId == 330 && has3010) || (k == 0 && ownRefused)) {
                gEditScreenHooks().mMessage(g_UiColorBase, 60, gGetTextOrEmpty(20166));
                gPlaySe(4);
            } else {
                gPlaySe(1);
                // The title belongs to the resident's place, not to the character in it. It is
                // saved before the whole record is overwritten and put back afterwards, whichever
                // entry was chosen.
                char title[sizeof mResidents[r].title];
                std::memcpy(title, mResidents[r].title, sizeof title);
                // The character that held this place before becomes available again. The range
                // test skips -1, which means the place holds its default.
                if (mResidentRoster[r] >= 0 && mResidentRoster[r] < 64)
                    gSetTownPlacedFlag(*g_GameWork.mGetCharacter(mResidentRoster[r]), 0);
                if (chara != nullptr) {
                    mResidents[r] = *chara;
                    gSetTownPlacedFlag(*chara, 1);
                    mResidentRoster[r] = k - 1;
                } else {
                    mResidents[r] = mResidentDefaults[r];
                    mResidentRoster[r] = -1;
                }
                std::memcpy(mResidents[r].title, title, sizeof title);
                // The copied record may carry a flag from its source. It is cleared here, and
                // TownRecreateResident sets it again only if a unit stands, so the resident count
                // stays right for one that is not placed.
                gSetTownPlacedFlag(mResidents[r], 0);
                if (mAssignReturnState == kTownEditView) {
                    // From the edit view the unit is placed at the cursor's ground height; from
                    // the resident list, below, it keeps its own height.
                    if (viewUnit != nullptr) TownRecreateResident(this, viewUnit, r, g_Cursor.mGroundY);
                } else {
                    // The unit can still be found because the record was overwritten in place: its
                    // address, which the search uses, is unchanged.
                    const int32_t p = mFindPersonOfRecord(&mResidents[r]);
                    if (p >= 0) TownRecreateResident(this, mUnits[p], r, mUnits[p]->mPos[1]);
                    mState = mAssignReturnState;
                    gSetDirectionInputMode(mAssignReturnDirMode);
                }
            }
        }
    }
    // Drawing.
    gDrawWindowFrame(48, 27, 35, 308, 29 * visible + 48, 7);
    gDrawWindowPanel(48, 61, 35, 308, 7);
    gDrawText(TownListWide() ? 58 : 106, 33, 20, kTownTitleColour, gGetTextOrEmpty(10861), 7, 0);
    TownListPosition(334, 43, mRosterCursor + mRosterTop + 1);
    for (int32_t k = 0; k < visible && mRosterTop + k < length; ++k) {
        const int32_t entry = mRosterTop + k;
        if (entry == 0) {
            gDrawText(82, 69 + 29 * k, 20, ownRefused ? g_UiColorShade : g_UiColorBase, gGetTextOrEmpty(10862), 7, 0);
            continue;
        }
        const stcCharaRecord* chara = g_GameWork.mGetCharacter(entry - 1);
        // Matches the conditions under which the input part refuses a character. If one of them
        // changes, change the other too, or the shading will mislead.
        const bool shaded = gTownPlacedFlag(*chara) != 0 || (chara->classId == 330 && has3010);
        gDrawEditCharaRow(g_MapEdit, 58, 69 + 29 * k, 20, shaded ? g_UiColorShade : g_UiColorBase, chara, entry - 1,
                          k == mRosterCursor ? 1 : 0, 0);
    }
    if (visible > 0) gDrawCursorArrow(58, 65 + 29 * mRosterCursor, 10, 1);
    gDrawScrollBar(356, 65, 35, 16, 29 * visible + 10, mRosterTop, visible, length);
    const int32_t entry = mRosterCursor + mRosterTop;
    // Shows the roster character under the cursor, or for entry 0 the resident's default record,
    // not the working one, so the player sees whom the choice would bring back. Without a resident
    // entry 0 shows nothing.
    const stcCharaRecord* shown = entry > 0 && entry <= rosterCount ? g_GameWork.mGetCharacter(entry - 1)
                                  : r >= 0                          ? &mResidentDefaults[r]
                                                                    : nullptr;
    if (shown != nullptr) gTownScreenHooks().mCharaStatusWindow(48, 321, shown, 100);
    const float height = gEditUpdateCursor();
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], height, g_Cursor.mPos[2], 5.0f);
}
