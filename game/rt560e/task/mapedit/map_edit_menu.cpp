// The map editor's edit menu (state 13) with its placed-units list, the
// check of the edited map before it is stored, the settings menu (state 14)
// and the leave confirmation (state 30).

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/gimmick_actors.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/facility_entry.h"
#include "game/rt560e/task/mapedit/map_edit.h"

namespace {

constexpr int32_t kMenuRows = 10;
constexpr int32_t kSettingsRows = 7;
// Window height of the placed-units list; a longer list scrolls behind these eight rows through
// mListTop, while the two menus show all their rows at once.
constexpr int32_t kUnitListRows = 8;
constexpr int32_t kMenuHelpTalk = 2002421;
constexpr uint8_t kNoLeader = 255;
constexpr int32_t kMenuTitleColour[4] = {64, 16, 16, 128};
// Byte offsets into one row of the part category table: a 16-bit game flag at 70 and a single byte
// at 72.
constexpr size_t kCatUnlockFlag = 70, kCatListed = 72;

uint32_t EditMenuLanguage() { return gGetLanguageInfo()->mTextLanguage; }
// The same test picks the 260-wide frame when drawing the edit menu and when testing clicks on it,
// so both sides have to keep using it or the click zone drifts from the picture.
bool MenuEnOrFr() { return EditMenuLanguage() == 0 || EditMenuLanguage() == 2; }
// One cell is 12 world units wide, so 30.0 gives cell 2. The cast cuts towards zero, which means
// that -5.0 also lands in cell 0 and not in -1.
int32_t MenuCell(float p) { return static_cast<int32_t>(p / 12.0f); }

// Any part category the player may pick: unlocked and, with English or
// French text, listed.
bool CategoryAvailable() {
    // A table without rows counts as empty, so the loop is skipped and the answer is false.
    const int32_t count = g_MapEditCategoryData.mRows != nullptr ? g_MapEditCategoryData.mCount : 0;
    for (int32_t row = 0; row < count; ++row) {
        const uint8_t* r = g_MapEditCategoryData.mRows[row].mBytes;
        // The flag number is read as signed: stored bytes 0xFFFF arrive at gCheckGameFlag as -1,
        // not as 65535.
        const int32_t flag = static_cast<int16_t>(Zant::Core::ReadU16(r + kCatUnlockFlag));
        if (gCheckGameFlag(flag) != 0 && (!MenuEnOrFr() || r[kCatListed] != 0)) return true;
    }
    return false;
}

// The step works on a scratch list cursor, and the caller's row is written, with the move sound,
// only when the row really changed; holding still stays silent.
void MoveCursorWrapping(int16_t* cursor, int32_t rows) {
    stcListCursor moved{};
    gUpdateListCursor(&moved, *cursor, 0, rows, rows, 1);
    if (moved.mRow != *cursor) {
        *cursor = static_cast<int16_t>(moved.mRow);
        gPlaySe(2);
    }
}

// The tests run left to right: the cursor is handed to the row test only while gEditPointed holds,
// and the button counts only when the pointer is on a row. Rows start at y0, so this value has to
// match the y of the first drawn row.
bool RowClicked(int16_t* cursor, int32_t rows, int32_t x0, int32_t x1, int32_t y0) {
    return gEditPointed() && gEditPointRows(cursor, rows, x0, x1, y0) && gEditLeftDown();
}

// Half of the space left over goes before the text: 100 pixels of text in a width of 260 from x 48
// start at 48 + 80 = 128. Text wider than the field starts to the left of x.
void DrawCentred(int32_t x, int32_t width, int32_t y, const int32_t colour[4], const char* text, uint32_t depth) {
    gDrawText(x + (width - gGetTextWidth(text, 1.0f)) / 2, y, depth, colour, text, 0, 0);
}

// Gives the reason on screen with the refusal sound but changes no state, so the caller has to
// return by itself to stay in the menu.
void Refuse(uint32_t text, const int32_t colour[4]) {
    gEditScreenHooks().mMessage(colour, 60, gGetTextOrEmpty(text));
    gPlaySe(4);
}

// ---- the map check

bool UnitOffGround(const clsCharacter* unit) {
    // Empty slots count as standing well, which lets the callers scan whole arrays without knowing
    // which slots are filled.
    if (unit == nullptr) return false;
    // Ground lies below height zero here: a unit at -3.0 on a cell with attribute 0 passes, one at
    // 0.0 fails, and a nonzero cell attribute fails at any height.
    return unit->mPos[1] >= 0.0f || g_HexMap.mGetCellAttr(MenuCell(unit->mPos[0]), MenuCell(unit->mPos[2])) != 0;
}

// Scans by capacity and not by the placed count, so a gap in the array cannot hide a unit behind
// it.
bool AnyOffGround(clsCharacter* const* units, int32_t capacity) {
    for (int32_t i = 0; i < capacity; ++i) {
        if (UnitOffGround(units[i])) return true;
    }
    return false;
}

// A placed marker off the ground: its figure's height, or the stand height
// of its cell when it has no figure.
bool MarkerOffGround(const clsMapEdit& e, int32_t marker, int32_t actor) {
    // A marker's three bytes are its cell x, its cell z and a flag that is nonzero once it is
    // placed.
    const uint8_t* m = e.mRecord.markers[marker];
    // This lookup takes cell numbers, unlike gGetStandHeight further down, which takes world
    // units.
    float y = gGetCellStandHeight(m[0], m[1]);
    if (const ChrAnmObj* figure = gGetGimmickActor(actor)) y = figure->mPos[1];
    return y >= 0.0f || g_HexMap.mGetCellAttr(m[0], m[1]) != 0;
}

bool PanelOffGround() {
    const stcCellMarkerSet& markers = g_HexMap.m_markers;
    // The count bounds reads from fixed arrays, so it is held to their capacity; a negative count
    // becomes 0 and finds nothing.
    const int32_t count = std::clamp<int32_t>(markers.mCount, 0, kCellMarkerCapacity);
    for (int32_t i = 0; i < count; ++i) {
        if (markers.mKind[i] == kCellMarkerNone) continue;
        const int32_t x = markers.mX[i], z = markers.mZ[i];
        // The height lookup wants world units, so cell 3 is asked for as 36, while the attribute
        // lookup takes the cell numbers as they are.
        if (g_HexMap.mGetHeightAt(static_cast<float>(12 * x), static_cast<float>(12 * z)) >= 0.0f ||
            g_HexMap.mGetCellAttr(x, z) != 0)
            return true;
    }
    return false;
}

// Compares cells and not positions: pieces at x 25.0 and 35.0 are both in column 2, so either one
// makes that column's cell taken.
bool PieceInCell(clsCharacter* const* units, int32_t capacity, int32_t x, int32_t z) {
    for (int32_t i = 0; i < capacity; ++i) {
        const clsCharacter* u = units[i];
        if (u != nullptr && MenuCell(u->mPos[0]) == x && MenuCell(u->mPos[2]) == z) return true;
    }
    return false;
}

bool MarkerInCell(const clsMapEdit& e, int32_t marker, int32_t x, int32_t z) {
    const uint8_t* m = e.mRecord.markers[marker];
    // The placed flag is part of the test because an unplaced marker may still hold coordinates,
    // which would block a free cell such as 0, 0.
    return m[2] != 0 && m[0] == x && m[1] == z;
}

// The start marker onto the first free cell with ground, x by x and z by z.
void PlaceStartMarkerAutomatically(clsMapEdit* e) {
    // The first cell that passes every test wins, and z runs fastest, so column x = 0 is searched
    // to its end before x = 1. When no cell passes, nothing is changed and the caller's next check
    // reports the missing marker again.
    for (int32_t x = 0; x < kHexMapCells; ++x) {
        for (int32_t z = 0; z < kHexMapCells; ++z) {
            // Sampled at the cell's centre: cell 2 is asked for at 30. The cast cuts towards zero,
            // so a height of -0.5 becomes 0 and the cell is skipped, while -1.0 is accepted.
            const auto stand = static_cast<int32_t>(
                gGetStandHeight(static_cast<float>(12 * x + 6), static_cast<float>(12 * z + 6)));
            if (stand >= 0) continue;
            if (PieceInCell(e->mCharacters, kMapEditCharacters, x, z) ||
                PieceInCell(e->mGeoSymbols, kMapEditGeoSymbols, x, z) ||
                PieceInCell(e->mObjects, kMapEditObjects, x, z))
                continue;
            // Only markers 1 and 2 are compared; marker 0 is the one being placed.
            if (MarkerInCell(*e, 1, x, z) || MarkerInCell(*e, 2, x, z)) continue;
            if (g_HexMap.mGetCellAttr(x, z) != 0) continue;
            // The figure is placed in world units, but the record below keeps cell numbers. The
            // figure, mStartMarkerPlaced and the record's three bytes describe the same marker and
            // have to change together.
            g_MapGimmicks.mPlaceStartMarker(12 * x, 12 * z);
            e->mStartMarkerPlaced = 1;
            e->mRecord.markers[0][0] = static_cast<uint8_t>(x);
            e->mRecord.markers[0][1] = static_cast<uint8_t>(z);
            e->mRecord.markers[0][2] = 1;
            // A geo panel in this cell gives way to the marker. The rebuilds come after the
            // removal, and the count is read after them, so that it matches the final list.
            gRemoveCellMarker(x, z);
            gRebuildCellOccupancy();
            gRebuildCellMarkers();
            // The count of the marker list: the cell may have held no panel.
            e->mGeoPanelCount = static_cast<int16_t>(g_HexMap.m_markers.mCount);
            return;
        }
    }
}

// Results 1 and 3 to 11 can stop the entry with a message; 0 and 2 go on to the confirmation, so a
// map without a name is let through here.
void StoreEntry(clsMapEdit* e) {
    // 1.
    if (gMapEditCheckMap(e) == 1) {
        // A missing start marker is repaired and not refused at once; only when the second check
        // still gives 1 has the search found no cell, and the player is told.
        PlaceStartMarkerAutomatically(e);
        if (gMapEditCheckMap(e) == 1) {
            Refuse(20175, g_UiColorBlue);
            return;
        }
    }
    // Checked anew because result 1 returns before the other tests run: with the marker now in
    // place, a fault hidden until then can show up.
    const int32_t result = gMapEditCheckMap(e);
    // 2.
    if (result == 3) {
        Refuse(20360, g_UiColorBlue);
        return;
    }
    // 4.
    static constexpr uint32_t kFaults[8] = {80321, 80322, 20351, 80323, 80324, 80325, 80326, 80945};
    if (result >= 4 && result <= 11) {
        // The table follows the result numbers from 4 upwards: result 7 takes entry 3, text 80323,
        // and result 11 takes the last entry, 80945. A new fault needs its text at the matching
        // place.
        Refuse(kFaults[result - 4], g_UiColorRed);
        return;
    }
    // 3. No geo panel stays under a marker.
    for (int32_t m = 0; m < 3; ++m) {
        const uint8_t* marker = e->mRecord.markers[m];
        // Unplaced markers are passed over, since their coordinates mean nothing and could take a
        // panel from an innocent cell.
        if (marker[2] != 0) gRemoveCellMarker(marker[0], marker[1]);
    }
    gRebuildCellMarkers();
    e->mGeoPanelCount = static_cast<int16_t>(g_HexMap.m_markers.mCount);
    // The question opens on row 1 and not on row 0, as it does for clearing and leaving, so the
    // first press of the decide button does not pick the upper row.
    e->mConfirmCursor = 1;
    e->mState = kMapEditStoreConfirm;
    gPlaySe(1);
}

// ---- the placed-units list

int32_t UnitListCount(const clsMapEdit& e, int32_t kind) {
    // The result is used to index the arrays, so a count outside the capacity is cut to it. Kind 0
    // means characters, any other kind geo symbols.
    return kind == 0 ? std::clamp<int32_t>(e.mCharacterCount, 0, kMapEditCharacters)
                     : std::clamp<int32_t>(e.mGeoSymbolCount, 0, kMapEditGeoSymbols);
}

clsCharacter* ChosenUnit(clsMapEdit& e) {
    // The cursor is a row of the visible window, so the list index adds the scroll position: top 3
    // and cursor 2 choose entry 5.
    const int32_t at = e.mListTop + e.mListCursor;
    // Covers an empty list too, where index 0 is already past the end. A valid index may still
    // give null when the slot is empty, so callers test the result.
    if (at < 0 || at >= UnitListCount(e, e.mUnitListKind)) return nullptr;
    return e.mUnitListKind == 0 ? e.mCharacters[at] : e.mGeoSymbols[at];
}

// Handles two levels, the list and the detail view of one character. The geo symbol list sits 16
// pixels further right, and dx moves the pointer zone with it to fit DrawUnitList.
void UnitListInput(clsMapEdit* e) {
    const int32_t dx = e->mUnitListKind == 0 ? 0 : 16;
    const int32_t count = UnitListCount(*e, e->mUnitListKind);
    const int32_t shown = std::min(count, kUnitListRows);
    bool clicked = false;
    // Scrolling and switching lists are held back while the detail view is open, so the unit on
    // show cannot change beneath it.
    if (e->mUnitDetail == 0) {
        clicked = gMapEditListStep(&e->mListCursor, &e->mListTop, count, kUnitListRows, 498, 896, 73, 896 + dx, 67,
                                   28 * shown + 12);
        const int32_t other = 1 - e->mUnitListKind;
        // Button 6 swaps characters and geo symbols, but only if the other list has entries, so
        // the player never switches to an empty one.
        if (gIsButtonPressed(6, 0) == 2 && UnitListCount(*e, other) > 0) {
            gDisableInputThisFrame();
            gPlaySe(2);
            e->mUnitListKind = static_cast<int16_t>(other);
            // The lists differ in length, so an old position could lie past the end of the new
            // one; both parts go back to 0.
            e->mListCursor = e->mListTop = 0;
            return;
        }
    }
    // Tested before the decide button, so cancel wins when both come in one frame. It goes back
    // one level at a time: detail view first, then the list.
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        if (e->mUnitDetail != 0) e->mUnitDetail = 0;
        else e->mUnitListOpen = 0;
        return;
    }
    // The detail view exists for characters only; deciding on a geo symbol or an empty slot does
    // nothing.
    if ((gIsButtonPressed(g_DecideButton, 0) == 2 || clicked) && e->mUnitDetail == 0 && e->mUnitListKind == 0 &&
        ChosenUnit(*e) != nullptr) {
        gDisableInputThisFrame();
        gPlaySe(1);
        e->mUnitDetail = 1;
    }
}

void DrawUnitList(clsMapEdit* e) {
    const stcEditScreenHooks& widgets = gEditScreenHooks();
    clsCharacter* unit = ChosenUnit(*e);
    // The detail view replaces the whole list, frames and hints included.
    if (e->mUnitDetail != 0) {
        if (unit != nullptr) widgets.mUnitSummary(unit, 48, 27, 0);
        return;
    }
    const bool geo = e->mUnitListKind != 0;
    const int32_t dx = geo ? 16 : 0;
    const int32_t count = UnitListCount(*e, e->mUnitListKind);
    const int32_t shown = std::min(count, kUnitListRows);
    gDrawWindowFrame(498 + dx, 27, 35, 414, 40, 7);
    gDrawText(508 + dx, 33, 35, kMenuTitleColour, gGetTextOrEmpty(geo ? 10686 : 10632), 7, 0);
    // Shown counting from 1: top 3 and cursor 2 print 6.
    gDrawNumber(874 + dx, 43, 35, g_UiColorBase, e->mListTop + e->mListCursor + 1, 0);
    if (count > 0) {
        gDrawWindowFrame(498 + dx, 67, 35, 398, 28 * shown + 12, 7);
        gDrawScrollBar(896 + dx, 67, 35, 16, 28 * shown + 12, e->mListTop, shown, count);
        widgets.mDrawScrollArrowsUD(498 + dx, 67, 398, 28 * shown + 12, e->mListTop, shown, count);
        // Needs mListTop + shown to stay within the count, because the entries are read without a
        // further test; opening the list and switching kinds both start it at 0.
        for (int32_t i = 0; i < shown; ++i) {
            const int32_t at = e->mListTop + i;
            const clsCharacter* u = geo ? e->mGeoSymbols[at] : e->mCharacters[at];
            // A skipped entry leaves its row blank: y comes from i, so the rows below keep their
            // places and still line up with the cursor and the click zones.
            if (u == nullptr || u->mRecord == nullptr) continue;
            const int32_t y = 73 + 28 * i;
            if (!geo) {
                gDrawEditCharaRow(e, 508, y, 35, g_UiColorBase, u->mRecord, 0, i == e->mListCursor ? 1 : 0, 0);
                continue;
            }
            gDrawText(524, y, 35, g_UiColorBase, u->mRecord->name, 7, 0);
            char position[64];
            // Pile levels are stored from 0 and shown from 1, so the lowest symbol of a pile reads
            // as 1.
            gFormatMessageV(position, sizeof position, gGetTextOrEmpty(60125), u->mPlacement.pileLevel + 1);
            // Follows the name with a gap of 8 pixels: a name 60 wide puts the position at 524 +
            // 60 + 8 = 592.
            gDrawText(524 + gGetTextWidth(u->mRecord->name, 1.0f) + 8, y, 35, g_UiColorBase, position, 7, 0);
        }
        gDrawCursorArrow(508 + dx, 67 + 28 * e->mListCursor, 10, 1);
    }
    if (unit != nullptr) {
        // Moving the map cursor onto the chosen unit is what brings the camera there:
        // gMapEditMenuStep aims at the cursor after this drawing is done. The height is left
        // alone, since gEditUpdateCursor supplies it.
        g_Cursor.mPos[0] = unit->mPos[0];
        g_Cursor.mPos[2] = unit->mPos[2];
        widgets.mUnitSummary(unit, 48, 321, geo ? 2 : 0);
    }
    if (!geo) {
        gDrawWindowFrame(676, 381, 35, 236, 96, 7);
        static constexpr uint32_t kHints[3] = {10687, 10537, 10002};
        for (int32_t i = 0; i < 3; ++i) gDrawText(686, 387 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kHints[i]), 7, 0);
    } else {
        const uint32_t t = EditMenuLanguage();
        // Width of the hint box in units of 24 pixels, by text language. The box grows to the left
        // and its right edge stays at 912: u = 9 gives x 676 and width 236, u = 12 gives 604 and
        // 308.
        const int32_t u = t == 0 ? 9 : t == 2 ? 12 : t == 3 ? 7 : 6;
        gDrawWindowFrame(892 - 24 * u, 409, 35, 24 * u + 20, 68, 7);
        gDrawText(902 - 24 * u, 415, 35, g_UiColorBase, gGetTextOrEmpty(10688), 7, 0);
        gDrawText(902 - 24 * u, 443, 35, g_UiColorBase, gGetTextOrEmpty(10002), 7, 0);
    }
}

// ---- the menu's rows

struct stcMenuRow {
    uint32_t caption;
    uint32_t help;
};
// The order is tied to the case numbers in MenuDecide and to the row tests in DrawMenu, so a row
// moved here has to be moved there as well.
constexpr stcMenuRow kMenuRowTexts[kMenuRows] = {{10636, 40070}, {10643, 40270}, {10633, 40131}, {10682, 40064},
                                                 {10632, 40298}, {10681, 40311}, {10683, 40135}, {10415, 40125},
                                                 {10684, 40309}, {10685, 40024}};

// Most rows only set mState, so the chosen screen starts with the next frame's step. The units
// list is the exception: it opens inside state 13 through mUnitListOpen.
void MenuDecide(clsMapEdit* e, bool category) {
    switch (e->mMenuCursor) {
        case 0:
            // The screen opened next is shared, so the state and input mode to come back to are
            // left in the editor before the change.
            e->mOptionReturnState = kMapEditEditMenu;
            e->mOptionReturnInputMode = 2;
            e->mState = 2;
            gPlaySe(1);
            break;
        case 1:
            // With fixed terrain this row offers a choice of map and not of parts, and the area
            // list has to be built before that screen runs.
            if (e->mFixedTerrain != 0) {
                e->mBuildMapAreaList();
                e->mState = kMapEditChooseMap;
                gPlaySe(1);
            } else if (category) {
                e->mState = kMapEditCategoryList;
                e->mCategoryListOpen = 1;
                gSetEditorMarker(0);
                g_Cursor.mSetVisible(0);
                gPlaySe(1);
            } else {
                gPlaySe(4);
            }
            break;
        case 2:
            if (e->mFixedTerrain != 0) {
                gPlaySe(4);
                break;
            }
            // Noted before state 34, the texture screen, takes over, while the record still holds
            // the old id.
            e->mTextureIdBefore = e->mRecord.textureId;
            e->mOptionReturnState = kMapEditEditMenu;
            e->mOptionReturnInputMode = 2;
            e->mState = 34;
            gPlaySe(1);
            break;
        case 3:
            e->mState = 32;
            gPlaySe(1);
            break;
        case 4:
            if (e->mCharacterCount <= 0 && e->mGeoSymbolCount <= 0) {
                gPlaySe(4);
                break;
            }
            e->mUnitListOpen = 1;
            e->mUnitDetail = 0;
            e->mListCursor = e->mListTop = 0;
            // Starts with the characters if there are any; the test above has made sure that
            // otherwise at least one geo symbol exists.
            e->mUnitListKind = static_cast<int16_t>(e->mCharacterCount > 0 ? 0 : 1);
            gPlaySe(1);
            break;
        case 5:
            e->mState = kMapEditClearMenu;
            e->mConfirmCursor = 1;
            gPlaySe(1);
            break;
        case 6:
            e->mState = kMapEditSettings;
            gPlaySe(1);
            break;
        case 7:
            gPlaySe(1);
            // State 61 waits for this talk to end and then returns to state 13, so the talk has to
            // be started first.
            script.mStartTalk(kMenuHelpTalk, 0, 0, nullptr);
            e->mState = 61;
            break;
        case 8: StoreEntry(e); break;
        // Row 9, and also any value outside the table. The two return fields are what the leave
        // confirmation restores when the answer is no.
        default:
            e->mLeaveReturnState = kMapEditEditMenu;
            e->mLeaveReturnInputMode = 2;
            e->mConfirmCursor = 1;
            e->mState = kMapEditLeaveConfirm;
            gPlaySe(1);
            break;
    }
}

void DrawMenu(const clsMapEdit& e, bool category) {
    const int32_t w = MenuEnOrFr() ? 260 : 236;
    gDrawWindowFrame(48, 27, 35, w, 328, 7);
    gDrawWindowPanel(48, 61, 35, w, 7);
    DrawCentred(48, w, 33, kMenuTitleColour, gGetTextOrEmpty(10680), 35);
    const bool noUnits = e.mCharacterCount <= 0 && e.mGeoSymbolCount <= 0;
    for (int32_t row = 0; row < kMenuRows; ++row) {
        uint32_t caption = kMenuRowTexts[row].caption;
        if (row == 1 && e.mFixedTerrain != 0) caption = 10646;
        // Grey is only a colour: the cursor still stops on such a row and its help line is still
        // shown.
        const bool grey = (row == 2 && (e.mFixedTerrain != 0 || !category)) || (row == 4 && noUnits);
        gDrawText(58, 69 + 28 * row, 35, grey ? g_UiColorShade : g_UiColorBase, gGetTextOrEmpty(caption), 7, 0);
    }
    gDrawCursorArrow(58, 69 + 28 * e.mMenuCursor - 4, 10, 1);
    // Visible rows and total rows are the same number, so the menu has nothing to scroll.
    gEditScreenHooks().mDrawScrollArrowsUD(48, 65, w, 290, e.mMenuTop, kMenuRows, kMenuRows);
    // The cursor indexes the table here, so it is held to 0 to 9 first.
    uint32_t help = kMenuRowTexts[std::clamp<int32_t>(e.mMenuCursor, 0, kMenuRows - 1)].help;
    if (e.mMenuCursor == 1 && e.mFixedTerrain != 0) help = 40073;
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(help), g_UiColorBase);
}

}  // namespace

// Returns the first problem found: 0 for none, 1 for no start marker, 2 for a missing name alone,
// 3 for no characters, 4 to 11 for the faults whose texts StoreEntry holds in the same order.
int32_t gMapEditCheckMap(clsMapEdit* e) {
    if (e->mStartMarkerPlaced == 0) return 1;
    // An empty name leaves the later tests to run: the store entry names
    // the map, but a map with a fault of its own is never stored.
    const bool unnamed = e->mRecord.name[0] == '\0';
    int32_t result = 0;
    // The order of the tests decides which of several faults is reported. Marker 0 needs no placed
    // test, since the first line has settled it; the other two are looked at only when placed.
    // Result 11 is a condition of kind 2 with no leader chosen.
    if (e->mCharacterCount <= 0) result = 3;
    else if (AnyOffGround(e->mCharacters, kMapEditCharacters)) result = 4;
    else if (AnyOffGround(e->mGeoSymbols, kMapEditGeoSymbols)) result = 5;
    else if (AnyOffGround(e->mObjects, kMapEditObjects)) result = 6;
    else if (MarkerOffGround(*e, 0, kGimmickStartMarker)) result = 7;
    else if (e->mMarker2Placed != 0 && MarkerOffGround(*e, 1, kGimmickFirstSub)) result = 8;
    else if (e->mMarker3Placed != 0 && MarkerOffGround(*e, 2, kGimmickKind11)) result = 9;
    else if (PanelOffGround()) result = 10;
    else if (e->mRecord.conditionKind == 2 && e->mRecord.leader == kNoLeader) result = 11;
    // The missing name gives way to every other result: an unnamed map without characters reports
    // 3, not 2.
    if (result == 0 && unnamed) return 2;
    return result;
}

// One frame of state 13: input first, then drawing, then the camera. An open popup stops only the
// input, so the menu stays visible behind it.
void gMapEditMenuStep(clsMapEdit* e) {
    const bool category = CategoryAvailable();
    const int32_t w = MenuEnOrFr() ? 260 : 236;
    e->mMenuTop = 0;
    if (gEditScreenHooks().mPopupCount() == 0) {
        if (e->mUnitListOpen != 0) {
            UnitListInput(e);
        } else {
            // Keys move the cursor before the pointer is tested, and the decision below uses
            // whatever row the two have left.
            MoveCursorWrapping(&e->mMenuCursor, kMenuRows);
            const bool clicked = RowClicked(&e->mMenuCursor, kMenuRows, 48, 48 + w, 69);
            if (gEditCancelPressed()) {
                gDisableInputThisFrame();
                // Back to the field: the direction input mode goes to 0 together with the state,
                // while the screens opened from this menu note mode 2 for their return.
                e->mState = kMapEditField;
                gSetDirectionInputMode(0);
                gPlaySe(3);
            } else if (gIsButtonPressed(g_DecideButton, 0) == 2 || clicked) {
                gDisableInputThisFrame();
                MenuDecide(e, category);
            }
        }
    }
    // Chosen after the input, so a list opened or closed in this frame is drawn in its new form at
    // once.
    if (e->mUnitListOpen != 0) DrawUnitList(e);
    else DrawMenu(*e, category);
    gReadCameraRotateInput();
    // Runs after DrawUnitList, which may have moved the cursor to the chosen unit, so the height
    // belongs to the position the camera is given.
    const float height = gEditUpdateCursor();
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], height, g_Cursor.mPos[2], 5.0f);
}

// ---- the settings menu (state 14)

void gMapEditSettingsStep(clsMapEdit* e) {
    const uint32_t t = EditMenuLanguage();
    // Menu width in units of 24 pixels by text language: language 0 gives 10 and a frame of 260,
    // language 2 gives 14 and 356.
    const int32_t u = t == 0 ? 10 : t == 2 ? 14 : t == 3 ? 12 : 9;
    const int32_t w = 24 * u + 20;
    MoveCursorWrapping(&e->mSettingsCursor, kSettingsRows);
    // The right edge 24 * u + 68 is the frame's left edge 48 plus its width w.
    const bool clicked = RowClicked(&e->mSettingsCursor, kSettingsRows, 48, 24 * u + 68, 69);
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        e->mState = kMapEditEditMenu;
        gPlaySe(3);
    } else if (gIsButtonPressed(g_DecideButton, 0) == 2 || clicked) {
        gDisableInputThisFrame();
        gPlaySe(1);
        switch (e->mSettingsCursor) {
            case 0:
                gItemShopReset();
                // The picker is set up before the state changes, because its state only steps it
                // and returns here once the step gives a nonzero result.
                gEditInitBgmPicker(e);
                e->mState = kMapEditBgmPicker;
                break;
            case 1: {
                const stcSceneLight* slot = gGetSceneColorSlot(0);
                const float* vectors[3] = {slot->mAmbient, slot->mDiffuse, slot->mSpecular};
                // Flattens three colours of three parts into nine values: i = 5 takes
                // vectors[1][2], the third part of the diffuse colour.
                for (int32_t i = 0; i < 9; ++i) e->mLightColours[i] = vectors[i / 3][i % 3];
                e->mState = 17;
                break;
            }
            case 2: e->mState = 18; break;
            case 3: e->mState = 23; break;
            case 4: e->mState = 20; break;
            case 5: e->mState = 21; break;
            default:
                // The condition screen edits a copy of the stored kind.
                e->mConditionKind = static_cast<int8_t>(std::min<int32_t>(e->mRecord.conditionKind, 2));
                e->mConditionRow = 0;
                e->mState = 19;
                break;
        }
    }
    // In the same order as the cases above; the last entry belongs to the default case.
    static constexpr stcMenuRow kRows[kSettingsRows] = {{10690, 40133}, {10691, 40134}, {10692, 40292},
                                                        {80271, 80272}, {10694, 40228}, {10695, 40095},
                                                        {10696, 40127}};
    gDrawWindowFrame(48, 27, 35, w, 244, 7);
    gDrawWindowPanel(48, 61, 35, w, 7);
    DrawCentred(48, w, 33, kMenuTitleColour, gGetTextOrEmpty(10683), 35);
    for (int32_t row = 0; row < kSettingsRows; ++row)
        gDrawText(58, 69 + 28 * row, 35, g_UiColorBase, gGetTextOrEmpty(kRows[row].caption), 7, 0);
    gDrawCursorArrow(58, 69 + 28 * e->mSettingsCursor - 4, 10, 1);
    const int32_t help = kRows[std::clamp<int32_t>(e->mSettingsCursor, 0, kSettingsRows - 1)].help;
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(static_cast<uint32_t>(help)), g_UiColorBase);
}

// ---- the leave confirmation (state 30)

void gMapEditLeaveStep(clsMapEdit* e) {
    // Without changes there is nothing to lose, so the question is skipped and nothing is drawn.
    if (e->mModified == 0) {
        e->mState = kMapEditLeave;
        return;
    }
    const uint32_t t = EditMenuLanguage();
    // Width of the question box by text language, centred on a screen 960 wide: u = 19 gives w =
    // 476 and x = 242.
    const int32_t u = t == 0 ? 19 : t == 3 ? 21 : t == 4 || t == 5 ? 13 : 17;
    const int32_t w = 24 * u + 20;
    const int32_t x = (960 - w) / 2;
    const int32_t textX = t == 4 || t == 5 ? 468 : 454;
    // The answer no puts back the state and the input mode that the opening screen left behind, so
    // each opener has to set both.
    auto no = [&] {
        e->mState = e->mLeaveReturnState;
        gSetDirectionInputMode(e->mLeaveReturnInputMode);
        gPlaySe(3);
    };
    bool decide = gIsButtonPressed(g_DecideButton, 0) == 2;
    if (gIsButtonPressed(3, 0) == 2 || gIsButtonPressed(1, 0) == 2) {
        // Swaps the two rows. The clamp makes sure that the result is 0 or 1 even from a stray
        // value: 5 counts as 1 and becomes 0.
        e->mConfirmCursor = static_cast<int16_t>(1 - std::clamp<int16_t>(e->mConfirmCursor, 0, 1));
        gPlaySe(2);
    }
    // A click also counts as deciding, and it is tested before the answer is read so that the
    // clicked row is the one used.
    if (RowClicked(&e->mConfirmCursor, 2, x, x + w, 286)) decide = true;
    if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        // Cancelling on the upper row only moves the cursor to no; it takes a second cancel to
        // close the question, and cancel never leaves the editor.
        if (e->mConfirmCursor == 0) e->mConfirmCursor = 1;
        else no();
    } else if (decide) {
        gDisableInputThisFrame();
        if (e->mConfirmCursor == 0) {
            e->mState = kMapEditLeave;
            // The changes are given up, so the mark goes; with it cleared, this step would pass
            // straight through.
            e->mModified = 0;
            gPlaySe(1);
        } else {
            no();
        }
    }
    gDrawWindowFrame(x, 196, 6, w, 152, 7);
    static constexpr uint32_t kQuestion[3] = {10708, 10017, 10699};
    for (int32_t i = 0; i < 3; ++i) gDrawText(x + 10, 202 + 28 * i, 6, g_UiColorRed, gGetTextOrEmpty(kQuestion[i]), 7, 0);
    // The answers sit at 286 and 314, the same start and 28-pixel step that the click test above
    // relies on.
    gDrawText(textX, 286, 6, g_UiColorBase, gGetTextOrEmpty(10003), 7, 0);
    gDrawText(textX, 314, 6, g_UiColorBase, gGetTextOrEmpty(10004), 7, 0);
    gDrawCursorArrow(textX - 4, 286 + 28 * e->mConfirmCursor - 4, 4, 1);
}
