// The map editor's editing field (state 1 of task 48): the map being built
// under the game camera, the cursor moved cell by cell, the key box naming
// what the buttons do with what lies under it; removing, carrying and
// opening pieces, raising and turning placed parts, the start of a part
// move, the placed-characters list. Also the list step the editor's lists
// share.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/mapedit/map_place_screens.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"

// Runs one frame of the editing field. A pending setup first rebuilds the stored map, then each
// frame selects what lies under the cursor, moves the cursor, gives the buttons to an input chain
// and draws the summary, key box and list. Selection flags in the editor object decide which
// branch takes a button and which key box shows, so the selection must be fresh before input is
// read. Starting a part move ends the frame before drawing. g_EditPartGrip is 1 while button 6
// holds a selected part, which ties the input chain to the key box.
uint8_t g_EditPartGrip = 0;

namespace {

constexpr uint32_t kFieldMouseMiddle = 0x100000;
constexpr uint32_t kFieldMouseLeftDown = 0x1, kFieldMouseLeftHeld = 0x2;
constexpr uint32_t kFieldWheelUp = 0x200000, kFieldWheelDown = 0x400000;
constexpr int32_t kFieldBaseMap = 500;
constexpr int32_t kFieldFlagLateTerrain = 3797;
constexpr int32_t kFieldListRows = 8;

// Cells are 12 units wide and the cast drops the fraction, so 114 gives 114 / 12 = 9.5, cell 9.
int32_t FieldCell(float p) { return static_cast<int32_t>(p / 12.0f); }
// Accepts only press state 2, so an action tested with this runs once per press. FieldDown takes
// any nonzero press state or the raw held button and can act again while the button stays down.
bool FieldNewly(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
bool FieldDown(int32_t button) { return gIsButtonPressed(button, 0) != 0 || gIsButtonHeldRaw(button, 0); }

// Clears the two horizontal speeds and the drag flag. The vertical speed and the position are left
// alone.
void StopCursor() {
    g_Cursor.mVel[0] = 0.0f;
    g_Cursor.mVel[2] = 0.0f;
    g_Cursor.mDragging = 0;
}

}  // namespace

// Leaves the cursor alone when its cell is inside the map with attribute 0. Otherwise it takes the
// first such cell, going through all z of one x before the next x. If no cell qualifies the cursor
// stays where it was. Only x and z change, so the caller must set the height afterwards.
void gMapEditCursorToFreeCell() {
    const clsHexMap& map = g_HexMap;
    const int32_t cx = FieldCell(g_Cursor.mPos[0]), cz = FieldCell(g_Cursor.mPos[2]);
    // The bounds come first, so the attribute is read only for a cell inside the map.
    const bool blocked = cx < 0 || cz < 0 || cx >= map.m_width || cz >= map.m_height || map.mGetCellAttr(cx, cz) != 0;
    if (!blocked || map.m_width <= 0) return;
    for (int32_t x = 0; x < map.m_width; ++x) {
        for (int32_t z = 0; z < map.m_height; ++z) {
            if (map.mGetCellAttr(x, z) != 0) continue;
            // The centre of the cell: cell 3 gives 12 * 3 + 6 = 42.
            g_Cursor.mPos[0] = static_cast<float>(12 * x + 6);
            g_Cursor.mPos[2] = static_cast<float>(12 * z + 6);
            return;
        }
    }
}

namespace {

// The lighting of a slot never stored: scene colour slot 0 and the renderer
// both take it (the slot the negated direction, the renderer the direction).
void DefaultLighting(clsMapEdit* e) {
    gSetSceneColorSlot(0, 1);
    stcSceneLight* slot = gGetSceneColorSlot(0);
    // (0, 0, 1) turned by 5.3232546 radians about x, then by pi / 2 about y.
    const float a = 5.3232546f;
    // Turning (0, 0, 1) about x gives (0, -sin a, cos a), and the quarter turn about y then
    // carries z over to x. The result is about (0.574, 0.819, 0).
    const float y1 = -std::sin(a), z1 = std::cos(a);
    const float dir[3] = {z1, y1, 0.0f};
    // Three triples in the order ambient, diffuse, specular. The scene slot, the three renderer
    // calls and the editor's own copy must all receive the same nine values.
    static constexpr float kColours[9] = {0.25f, 0.25f, 0.25f, 2.5f, 2.5f, 2.5f, 0.0f, 0.0f, 0.0f};
    for (int32_t c = 0; c < 3; ++c) {
        slot->mDirection[c] = -dir[c];
        slot->mAmbient[c] = kColours[c];
        slot->mDiffuse[c] = kColours[3 + c];
        slot->mSpecular[c] = kColours[6 + c];
    }
    tovSetLightDirection(dir[0], dir[1], dir[2]);
    tovSetLightColor(kColours[0], kColours[1], kColours[2]);
    tovSetLightColor2(kColours[3], kColours[4], kColours[5]);
    tovSetLightColor3(kColours[6], kColours[7], kColours[8]);
    std::memcpy(e->mLightColours, kColours, sizeof kColours);
}

void FieldSetup(clsMapEdit* e) {
    // 1.
    e->mFieldSetupPending = 0;
    // The count goes to zero here, while the character pointers it describes are cleared in step
    // 5, before the stored pieces come back.
    e->mCharacterCount = 0;
    gSetEditorMarker(1);
    g_Cursor.mSetVisible(1);
    g_Cursor.mPos[1] = 0.0f;
    g_GameCamera.mSetDistance(800.0f, 0.0f);
    // 114 is 12 * 9 + 6, the centre of cell 9 on both axes.
    g_Cursor.mPos[0] = g_Cursor.mPos[2] = 114.0f;
    // 2.
    for (int32_t i = 0; i < kMapEditStockSlots; ++i) e->mStock[i] = g_GameWork.block3203208[i];
    // 3.
    const int32_t s = std::clamp<int32_t>(e->mMapSlot, 0, kEditedMapCount - 1);
    // A reference into the game work, not a copy: the later steps read the stored map itself. The
    // index was clamped just above, so a bad slot number falls to the nearest end of the array.
    stcEditedMap& slot = g_GameWork.editedMaps[s];
    // The id packs two numbers as first * 100 + second: 1203 loads map 12 with 3.
    const uint32_t id = slot.mapId & 0xFFFF;
    g_GameWork.currentMap.mapId = static_cast<uint16_t>(id);
    // Id 0 and ids 1800 to 1899 go to the other branch, which loads the base map and builds the
    // terrain from the stored parts. In this branch the loaded map may block the starting cell, so
    // the cursor looks for a free one.
    if (id != 0 && id / 100 != 18) {
        gMapEditLoadMap(e, static_cast<int32_t>(id / 100), static_cast<int32_t>(id % 100), 0);
        g_PirateShipShown = 2;
        gMapEditCursorToFreeCell();
    } else {
        // The parts and their count are taken over together, since gMapEditStartPartMove later
        // searches exactly partCount entries of the record.
        std::memcpy(e->mRecord.parts, slot.parts, sizeof e->mRecord.parts);
        e->mRecord.partCount = slot.partCount;
        gMapEditLoadMap(e, kFieldBaseMap, gCheckGameFlag(kFieldFlagLateTerrain) != 0 ? 3 : 2, 0);
        gMapEditBuildStoredTerrain(e, &slot);
    }
    // 4.
    const int32_t cx = FieldCell(g_Cursor.mPos[0]), cz = FieldCell(g_Cursor.mPos[2]);
    // Asked only now because the height depends on the loaded map and on the cell the cursor
    // finally got.
    const float ground = gGetCellStandHeight(cx, cz);
    g_Cursor.mPos[1] = ground;
    g_Cursor.mGroundY = ground;
    StopCursor();
    g_BattleWork.phase = 0;
    // The last argument is 0 here, while the frame step passes 5 when it follows the cursor.
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2], 0.0f);
    // 5.
    for (clsCharacter*& unit : e->mCharacters) unit = nullptr;
    // Both loops only null the pointers; nothing is released here. They must run before
    // gMapEditRestorePieces, or the pieces it brings back would be forgotten.
    for (stcCharaRecord*& guest : e->mGuestUnits) guest = nullptr;
    for (int32_t i = 0; i < kRosterCapacity; ++i) g_GameWork.mGetCharacter(i)->flags8500 = 0;
    // 6.
    if (slot.name[0] == '\0') DefaultLighting(e);
    // 7.
    gMapEditRestorePieces(e, &slot);
    gSetDirectionInputMode(0);
    gEditSetBgm(e, e->mRecord.bgm);
}

// The selection's removal, first selected first.
void RemoveSelected(clsMapEdit* e) {
    // Takes away one thing per press, in the order character, start marker, geo symbol, second
    // marker, third marker, object. A selected map part is not removed here. The caller must
    // select again afterwards, because the selection still names the piece that has gone.
    bool removed = true;
    if (e->mCharacterSelected != 0 && e->mSelCharacter >= 0) {
        gMapEditRemoveCharacter(e, e->mSelCharacter);
    } else if (e->mStartMarkerSelected != 0) {
        gMapEditRemoveStartMarker(e);
    } else if (e->mGeoSymbolSelected != 0 && e->mSelGeoSymbol >= 0) {
        gMapEditRemoveGeoSymbol(e, e->mSelGeoSymbol);
    } else if (e->mMarker2Selected != 0) {
        gMapEditRemoveMarker2(e);
    } else if (e->mMarker3Selected != 0) {
        gMapEditRemoveMarker3(e);
    } else if (e->mObjectSelected != 0 && e->mSelObject >= 0) {
        gMapEditRemoveObject(e, e->mSelObject);
    } else {
        removed = false;
    }
    // With nothing to remove, the map is not marked as modified and no sound plays.
    if (removed) {
        e->mModified = 1;
        gPlaySe(3);
    }
}

// True for each kind of piece except a map part, which button 6 grips instead of carrying.
bool SelectionCarries(const clsMapEdit& e) {
    return e.mCharacterSelected != 0 || e.mStartMarkerSelected != 0 || e.mGeoSymbolSelected != 0 ||
           e.mMarker2Selected != 0 || e.mMarker3Selected != 0 || e.mObjectSelected != 0;
}

// Stick 0 or 1 pushed 30 or more in any direction.
bool StickPushed() {
    for (int32_t stick = 0; stick < 2; ++stick) {
        if (std::abs(gGetStickX(stick, 0)) >= 30 || std::abs(gGetStickY(stick, 0)) >= 30) return true;
    }
    return false;
}

}  // namespace

// Switches to the part move state and notes where to return to. mSelPart must be a valid slot,
// since it is used as an index without a test; FieldInput checks that it is not negative first.
void gMapEditStartPartMove(clsMapEdit* e, uint8_t returnState) {
    // 1.
    e->mModified = 1;
    e->mPartMoveReturnState = returnState;
    e->mPartMoveReturnInputMode = 0;
    e->mState = kMapEditPartMove;
    g_Cursor.mSetVisible(0);
    gSetEditorMarker(0);
    StopCursor();
    // 2.
    const int32_t slot = e->mSelPart;
    e->mMovingPart = static_cast<int16_t>(slot);
    const stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    // The cursor's row, angle and raise are put aside before the loop below overwrites them with
    // those of the part being moved.
    e->mMoveRow = e->mCursorPartRow;
    e->mMoveAngle = e->mCursorPartAngle;
    e->mMoveRaise = e->mCursorPartRaise;
    e->mMoveX = s.firstX;
    e->mMoveZ = s.firstZ;
    // Finds the part's stored entry by its first cell and stops at the first match. Without a
    // match the cursor keeps its earlier row, angle and raise.
    for (int32_t i = 0; i < e->mRecord.partCount && i < kEditedMapParts; ++i) {
        const stcEditedMapPart& p = e->mRecord.parts[i];
        if (p.cellX != s.firstX || p.cellZ != s.firstZ) continue;
        e->mCursorPartRow = p.categoryRow;
        e->mCursorPartAngle = p.rotation;
        // The record holds height with the opposite sign: a stored height of 12 becomes a raise of
        // -12.
        e->mCursorPartRaise = -p.height;
        break;
    }
    // 3.
    if (e->mPanelsSaved == 0) {
        // The copy covers the whole grid, indexed x * kHexMapCells + z, and starts out as no
        // marker. Only cells in the part's rectangle receive a real value.
        e->mSavedPanels.assign(static_cast<size_t>(kHexMapCells) * kHexMapCells, kCellMarkerNone);
        // The end cells are exclusive, and both ranges are cut to the grid so the index stays
        // inside the saved copy.
        for (int32_t x = std::max(s.firstX, 0); x < std::min(s.endX, kHexMapCells); ++x) {
            for (int32_t z = std::max(s.firstZ, 0); z < std::min(s.endZ, kHexMapCells); ++z) {
                e->mSavedPanels[static_cast<size_t>(x) * kHexMapCells + static_cast<size_t>(z)] =
                    static_cast<uint8_t>(gGetCellMarker(x, z));
                gSetCellMarker(x, z, 0xFF);
            }
        }
        // One rebuild after the whole rectangle is cleared, not one per cell.
        gRebuildCellMarkers();
        e->mPanelsSaved = 1;
    }
    // 4.
    e->mMarkArea(s.firstX, s.firstZ, s.endX, s.endZ, 1);
    e->mTintMarked(1);
    // The flag of the part's rectangle changes before the footprints are rebuilt, so the rebuild
    // works from the new state.
    e->mSetPartRectFlag(s.firstX, s.firstZ, 0);
    e->mRebuildPartFootprints();
}

namespace {

// Returns true when the frame ended with the start of a part move.
bool FieldInput(clsMapEdit* e) {
    // 1. The edit menu.
    if (FieldNewly(9) || gCursorServices().mMouseButtons(kFieldMouseMiddle)) {
        gDisableInputThisFrame();
        StopCursor();
        gPlaySe(7);
        e->mState = kMapEditEditMenu;
        // Mode 2 goes with menus and lists, mode 0 with states in which the cursor moves over the
        // map.
        gSetDirectionInputMode(2);
        e->mSelectUnderCursor(0);
        return false;
    }
    // 2. Remove.
    if (FieldNewly(5)) {
        gDisableInputThisFrame();
        StopCursor();
        RemoveSelected(e);
        // The removed piece may have been the one selected, so the cell is examined again before
        // anything uses the selection.
        e->mSelectUnderCursor(0);
        return false;
    }
    // 3. Carry.
    if (gIsButtonHeldRaw(6, 0)) {
        gSetEditorDirectionKeys(1);
        // Once a part is gripped the button cannot turn into a carry; it has to be let go first.
        if (g_EditPartGrip == 0 && SelectionCarries(*e)) {
            e->mCarryReturnState = kMapEditField;
            e->mState = kMapEditCarry;
            e->mCarryReturnInputMode = 0;
            gSetDirectionInputMode(0);
            e->mModified = 1;
            return false;
        }
        // Needs input still enabled, because each action below disables it for the rest of the
        // frame.
        if (e->mPartSelected != 0 && e->mSelPart >= 0 && gIsInputEnabled() != 0) {
            g_EditPartGrip = 1;
            // The compact layout moves a part in steps of 12, the others in 6: three steps give 36
            // against 18.
            const int32_t step = e->mLayoutKind == 1 ? 12 : 6;
            if (FieldDown(3)) {
                gDisableInputThisFrame();
                gPlaySe(2);
                e->mModified = 1;
                e->mRaisePart(e->mSelPart, step);
            } else if (FieldDown(1)) {
                gDisableInputThisFrame();
                gPlaySe(2);
                e->mModified = 1;
                e->mRaisePart(e->mSelPart, -step);
            } else if (FieldNewly(2) || FieldNewly(0)) {
                // Turning asks for a new press, unlike raising and lowering, so one press gives
                // one quarter turn.
                const int32_t angle = FieldNewly(2) ? 90 : -90;
                gDisableInputThisFrame();
                gPlaySe(2);
                e->mModified = 1;
                gSetDirectionInputMode(0);
                e->mRotatePart(e->mSelPart, angle);
            } else if (StickPushed()) {
                gMapEditStartPartMove(e, kMapEditField);
                // Tells the frame step to stop at once, since the editor is now in another state
                // and the cursor is hidden.
                return true;
            }
            StopCursor();
        }
        // While button 6 is held, the decide and list branches below are not reached, even when
        // there was nothing to take.
        return false;
    }
    // Button 6 is up: the direction keys return to normal and the grip ends, which also lets the
    // key box follow the selection again.
    gSetEditorDirectionKeys(0);
    g_EditPartGrip = 0;
    // 4. Decide.
    const bool click = gCursorServices().mMouseButtons(kFieldMouseLeftDown) &&
                       gCursorServices().mMouseOverCell(FieldCell(g_Cursor.mPos[0]), FieldCell(g_Cursor.mPos[2]));
    // A click counts as decide only with the pointer over the cursor's own cell.
    if (FieldNewly(g_DecideButton) || click) {
        StopCursor();
        gDisableInputThisFrame();
        if (e->mCharacterSelected != 0) {
            e->mModified = 1;
            e->mCharaMenuReturnState = kMapEditField;
            e->mState = kMapEditCharaMenu;
            e->mCharaMenuReturnInputMode = 0;
            gSetDirectionInputMode(2);
            gPlaySe(1);
        } else if (e->mMarker2Selected != 0) {
            gPlaySe(1);
            e->mModified = 1;
            e->mState = kMapEditGuestScreen;
            e->mGuestEntry = 1;
            gSetDirectionInputMode(2);
        } else {
            gPlaySe(7);
            e->mOptionReturnState = kMapEditField;
            // The compact layout does not reopen the panel colour list (7); the geo effect list
            // (10) takes its place.
            if (e->mLayoutKind == 1 && e->mLastPlaceList == 7) e->mLastPlaceList = 10;
            e->mState = static_cast<uint8_t>(e->mLastPlaceList);
            e->mPlaceListFromField = 1;
            e->mOptionReturnInputMode = 0;
            gSetDirectionInputMode(2);
            // The object list hides the cursor and the marker, as GeoToObjectList does on the same
            // change of state.
            if (e->mState == 50) {
                g_Cursor.mSetVisible(0);
                gSetEditorMarker(0);
            }
            // State 43 works with the cursor on the map, so the menu mode set above is taken back.
            if (e->mState == 43) gSetDirectionInputMode(0);
        }
        return false;
    }
    // 5.
    if (e->mUnitListOpen != 0) {
        const int32_t count = std::clamp<int32_t>(e->mCharacterCount, 0, kMapEditCharacters);
        // The click result is not used: choosing a row is enough, because DrawCharacterList moves
        // the cursor to that character.
        gMapEditListStep(&e->mListCursor, &e->mListTop, count, kFieldListRows, 628, 912, 69, 912, 65,
                         28 * std::min(count, kFieldListRows) + 10);
    }
    return false;
}

// The height fits 28 per row plus 12: five rows give 152, four 124, two 68. Text number 0 ends a
// shorter list, so a change of rows needs a new height.
struct stcKeyBox {
    int32_t h;
    int32_t w[4];  // English, French, Korean, other
    uint32_t rows[5];
};

void DrawKeyBox(const clsMapEdit& e) {
    static constexpr stcKeyBox kCharacter = {152, {212, 212, 212, 188}, {10117, 10618, 10619, 10620, 10121}};
    static constexpr stcKeyBox kStart = {124, {284, 332, 260, 260}, {10621, 10623, 10121, 10622, 0}};
    static constexpr stcKeyBox kGeo = {152, {284, 316, 236, 260}, {10117, 10618, 10624, 10121, 10622}};
    static constexpr stcKeyBox kSecond = {124, {380, 452, 284, 284}, {10621, 10626, 10627, 10121, 0}};
    static constexpr stcKeyBox kThird = {124, {260, 332, 236, 260}, {10621, 10628, 10121, 10622, 0}};
    static constexpr stcKeyBox kObject = {152, {260, 260, 212, 212}, {10117, 10618, 10629, 10121, 10622}};
    static constexpr stcKeyBox kPart = {152, {284, 308, 188, 212}, {10630, 10631, 10618, 10121, 10622}};
    static constexpr stcKeyBox kNothing = {68, {260, 260, 188, 188}, {10121, 10622, 0, 0, 0}};
    const stcKeyBox* box = &kNothing;
    // With a grip the box is the part's, or the empty one if no part is selected. Otherwise the
    // order is that of RemoveSelected, with the part last.
    if (g_EditPartGrip != 0) {
        if (e.mPartSelected != 0) box = &kPart;
    } else if (e.mCharacterSelected != 0) box = &kCharacter;
    else if (e.mStartMarkerSelected != 0) box = &kStart;
    else if (e.mGeoSymbolSelected != 0) box = &kGeo;
    else if (e.mMarker2Selected != 0) box = &kSecond;
    else if (e.mMarker3Selected != 0) box = &kThird;
    else if (e.mObjectSelected != 0) box = &kObject;
    else if (e.mPartSelected != 0) box = &kPart;
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    // Text language 0 uses column 0, 2 column 1, 3 column 2 and the rest column 3. The geo box in
    // language 2 is 316 wide and starts at 912 - 316 = 596, so the right and bottom edges stay
    // fixed.
    const int32_t w = box->w[language == 0 ? 0 : language == 2 ? 1 : language == 3 ? 2 : 3];
    const int32_t h = box->h;
    gDrawWindowFrame(912 - w, 477 - h, 35, w, h, 7);
    for (int32_t i = 0; i < 5 && box->rows[i] != 0; ++i)
        gDrawText(922 - w, 477 - h + 6 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(box->rows[i]), 7, 0);
}

// Draws the list and also moves the cursor onto the chosen character. That happens at the end of
// the frame, so selection and camera react on the next one.
void DrawCharacterList(clsMapEdit* e) {
    const int32_t count = std::clamp<int32_t>(e->mCharacterCount, 0, kMapEditCharacters);
    const int32_t rows = std::min(count, kFieldListRows);
    // Eight rows give 272. The row area is h - 38 = 234, which equals the bar height FieldInput
    // passes for its mouse test; the two must agree.
    const int32_t h = 28 * rows + 48;
    gDrawWindowFrame(628, 27, 35, 284, h, 7);
    gDrawWindowPanelSkin3(628, 61, 35, 284);
    static constexpr int32_t kCaption[4] = {64, 16, 16, 128};
    static constexpr int32_t kGrey[4] = {128, 128, 128, 128};
    gDrawText(710, 33, 35, kCaption, gGetTextOrEmpty(10632), 7, 0);
    gDrawNumber(890, 43, 35, kGrey, e->mListCursor + e->mListTop + 1, 0);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t at = e->mListTop + i;
        // A row with no character or no record stays blank but keeps its place.
        const clsCharacter* unit = at < kMapEditCharacters ? e->mCharacters[at] : nullptr;
        if (unit != nullptr && unit->mRecord != nullptr)
            gDrawText(638, 69 + 28 * i, 35, g_UiColorBase, unit->mRecord->name, 7, 0);
    }
    const int32_t chosen = e->mListCursor + e->mListTop;
    const clsCharacter* unit = chosen >= 0 && chosen < kMapEditCharacters ? e->mCharacters[chosen] : nullptr;
    if (unit != nullptr) gDrawCursorArrow(638, 65 + 28 * e->mListCursor, 35, 1);
    gDrawScrollBar(912, 65, 35, 16, h - 38, e->mListTop, rows, count);
    gEditScreenHooks().mDrawScrollArrowsUD(628, 65, 284, h - 38, e->mListTop, rows, count);
    if (unit != nullptr) {
        g_Cursor.mPos[0] = unit->mPos[0];
        g_Cursor.mPos[2] = unit->mPos[2];
    }
}

}  // namespace

// The cursor is a row inside the visible window and top is the first item shown, so the chosen
// item is their sum. Returns true only for a mouse click on a row; button presses are left to the
// caller. A barH of 0 means a list without a scroll bar.
bool gMapEditListStep(int16_t* cursor, int16_t* top, int32_t count, int32_t rows, int32_t x0, int32_t x1, int32_t y0,
                      int32_t barX, int32_t barY, int32_t barH) {
    if (count <= 0) {
        *cursor = *top = 0;
        return false;
    }
    const int32_t visible = std::min(count, rows);
    stcListCursor moved{};
    gUpdateListCursor(&moved, *cursor, *top, count, visible, 0);
    // Sounds only if the cursor or the first row really changed.
    if (moved.mRow != *cursor || moved.mTop != *top) gPlaySe(2);
    *cursor = static_cast<int16_t>(moved.mRow);
    *top = static_cast<int16_t>(moved.mTop);
    bool clicked = false;
    if (gEditPointed() && gEditPointRows(cursor, visible, x0, x1, y0) && gEditLeftDown()) clicked = true;
    const int32_t maxTop = count - visible;
    // The wheel moves a whole page and stops at the ends: with 20 items in 8 rows the last top is
    // 12, so a page down from 8 gives 12, not 16.
    if (gCursorServices().mMouseButtons(kFieldWheelUp)) *top = static_cast<int16_t>(std::max(*top - rows, 0));
    if (gCursorServices().mMouseButtons(kFieldWheelDown)) *top = static_cast<int16_t>(std::min(*top + rows, maxTop));
    // The scroll bar (20 wide) only scrolls a list longer than its rows: a
    // press in it, or a drag over it with the button held, puts the first
    // row at the pointer's share of the bar less its thumb.
    const bool dragged = gCursorServices().mMouseButtons(kFieldMouseLeftHeld) && gCursorServices().mMouseMoved();
    if (maxTop > 0 && barH > 0 && (gEditLeftDown() || dragged)) {
        int32_t x = 0, y = 0;
        gCursorServices().mMousePosition(&x, &y);
        if (x >= barX && x < barX + 20 && y >= barY && y < barY + barH) {
            // The thumb's share is taken off the bar. With 20 items, 8 rows and a bar of 234 the
            // thumb is 93 and the span 141; a press 70 down gives a share of 0.496, and 12 * 0.496
            // is cut to top 5.
            const int32_t span = barH - visible * barH / count;
            const float share = span > 0 ? std::clamp(static_cast<float>(y - barY) / static_cast<float>(span), 0.0f, 1.0f)
                                         : 0.0f;
            *top = static_cast<int16_t>(std::clamp(static_cast<int32_t>(static_cast<float>(maxTop) * share), 0, maxTop));
            // Uses up the mouse events, so the press on the bar does not serve as a click for code
            // that runs later.
            gCursorServices().mMouseClearEvents();
        }
    }
    return clicked;
}

// One frame of the field. The selection is taken before the cursor moves, so the buttons act on
// what lay under it when the frame began.
void gMapEditFieldStep(clsMapEdit* e) {
    if (e->mFieldSetupPending == 1) FieldSetup(e);
    // 1.
    e->mSelectUnderCursor(0);
    StopCursor();
    // A part gripped by the carry button holds the cursor still: the raise
    // and lower buttons would move it too.
    if (!(gIsButtonHeldRaw(6, 0) && e->mPartSelected != 0)) gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    g_Cursor.mGroundY = g_Cursor.mPos[1];
    // The drag works from a copy of the camera, taken after the cursor's own input.
    const clsGameCamera camera = g_GameCamera;
    g_Cursor.mMouseDrag(&camera);
    // 2.
    if (gEditScreenHooks().mPopupCount() == 0 && FieldInput(e)) return;
    // 3.
    const stcEditScreenHooks& widgets = gEditScreenHooks();
    // One summary at most, in the same order as the other selection tests. Each index is checked
    // before it is used.
    if (e->mCharacterSelected != 0 && e->mSelCharacter >= 0) {
        widgets.mUnitSummary(e->mCharacters[e->mSelCharacter], 48, 321, 0);
    } else if (e->mGeoSymbolSelected != 0 && e->mSelGeoSymbol >= 0) {
        const clsCharacter* symbol = e->mGeoSymbols[e->mSelGeoSymbol];
        widgets.mUnitSummary(symbol, 48, 321, 2);
        // Its geo box: the symbol's kind, value and colour (its colour word
        // is the colour - 1).
        if (symbol != nullptr) {
            // A symbol without a record is shown with the kind currently set in the editor.
            const int32_t kind = symbol->mRecord != nullptr ? symbol->mRecord->classId : e->mGeoSymbolKind;
            gMapEditDrawGeoOptions(e, 76, kind, symbol->mStateParam, symbol->mGeoColour + 1, 0);
        }
    } else if (e->mObjectSelected != 0 && e->mSelObject >= 0) {
        widgets.mUnitSummary(e->mObjects[e->mSelObject], 48, 321, 0);
    }
    // 4.
    const float height = gEditUpdateCursor();
    // The camera follows after input, so it aims at where the cursor stands now.
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], height, g_Cursor.mPos[2], 5.0f);
    gReadCameraRotateInput();
    // 5-7.
    DrawKeyBox(*e);
    gMapEditDrawCursorInfo(e);
    // Last on purpose: it moves the cursor, which the drawing above still needs at its old place.
    if (e->mUnitListOpen != 0) DrawCharacterList(e);
}
