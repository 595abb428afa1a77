// Carrying a placed unit or marker with the carry button held (state 6),
// and the marker tabs that put the three markers down (state 43).

#include <algorithm>
#include <cmath>

#include "anm/anm_play.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/item_world_units.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/screens/mapedit/map_place_common.h"
#include "game/rt560e/screens/mapedit/map_place_screens.h"

using namespace mapedit_place;

namespace {

// The facing 0-3 the newly pressed direction buttons choose, turned with
// the camera's quarter; -1 with none pressed.
int32_t CarryFacingInput() {
    // A direction's index here is its facing before the camera turn. The scan stops at the first
    // newly pressed button, so up wins when two directions arrive in the same frame.
    static constexpr int32_t kButtons[4] = {1, 2, 3, 0};  // up, right, down, left
    int32_t d = -1;
    for (int32_t i = 0; i < 4 && d < 0; ++i)
        if (PlNewly(kButtons[i])) d = i;
    if (d < 0) return -1;
    // The camera yaw is in radians with the opposite sign, hence the negation on the way to whole
    // degrees.
    const int32_t yaw = static_cast<int32_t>(std::lround(g_GameCamera.mGetYaw() * -180.0f / 3.14159265f));
    // The double modulo brings negative angles into 0-359, and adding 45 rounds to the nearest
    // quarter instead of down. With yaw -100: 260, plus 45 is 305, so quarter 3, and pressing down
    // (2) gives facing (2 + 3) % 4 = 1. The last % 4 folds 315-359 back to quarter 0.
    const int32_t quarter = ((yaw % 360 + 360) % 360 + 45) / 90 % 4;
    return (d + quarter) % 4;
}

// Subtracting the lift raises the icon, because y gets smaller going up in this world. Units
// without an icon player are passed over.
void CarryMoveIcon(clsCharacter* unit) {
    if (unit != nullptr && unit->mIconPlayer != nullptr)
        unit->mIconPlayer->mSetPositionXYZ(unit->mPos[0], unit->mPos[1] - PlkIconLift, unit->mPos[2], 0);
}

// The free glide of the cursor by the left stick, held inside the map.
void CarryGlideCursor() {
    if (g_Cursor.mDragging != 0) {
        g_Cursor.mVel[0] = 0.0f;
        g_Cursor.mVel[2] = 0.0f;
    }
    const float sx = static_cast<float>(gGetStickX(0, 0)), sy = static_cast<float>(gGetStickY(0, 0));
    // A smaller divisor means a faster glide. Option 16 picks 60, 50 or 40, and holding button 14
    // cuts these to 36, 30 or 24.
    int32_t divisor = gGetOption(16) == 2 ? 40 : gGetOption(16) == 1 ? 50 : 60;
    if (gIsButtonHeldRaw(14, 0)) divisor = static_cast<int32_t>(static_cast<float>(divisor) * 0.6f);
    float vx = 0.0f, vz = 0.0f;
    // Dead zone: the squared stick length is compared with 20 squared, so a deflection shorter
    // than 20 leaves both speeds at zero.
    if (sx * sx + sy * sy >= 400.0f) {
        const float x = sx / static_cast<float>(divisor), y = sy / static_cast<float>(divisor);
        float a = g_GameCamera.mGetYaw() * -180.0f / 3.14159265f;
        a = std::fmod(a, 360.0f);
        if (a < 0.0f) a += 360.0f;
        const float t = a * 3.14159265f / 180.0f;
        // Turns the stick vector by the camera angle so that pushing up moves away along the view.
        // At angle 0 this is simply vx = x and vz = -y.
        vx = std::cos(t) * x - std::sin(t) * y;
        vz = -(std::cos(t) * y + std::sin(t) * x);
    }
    // A cell is 12 units wide, so the limit is the last cell's origin plus 11. A map 20 cells wide
    // gives 19 * 12 + 11 = 239, which is still inside cell 19.
    const float maxX = static_cast<float>((g_HexMap.m_width - 1) * 12 + 11);
    const float maxZ = static_cast<float>((g_HexMap.m_height - 1) * 12 + 11);
    // The position itself is not advanced here, only the velocity is stored. When the coming step
    // would cross an edge, the cursor is set on that edge and the speed on that axis dropped, so
    // it can still slide along the other axis.
    if (g_Cursor.mPos[0] + vx > maxX) g_Cursor.mPos[0] = maxX, vx = 0.0f;
    if (g_Cursor.mPos[2] + vz > maxZ) g_Cursor.mPos[2] = maxZ, vz = 0.0f;
    if (g_Cursor.mPos[0] + vx < 0.0f) g_Cursor.mPos[0] = 0.0f, vx = 0.0f;
    if (g_Cursor.mPos[2] + vz < 0.0f) g_Cursor.mPos[2] = 0.0f, vz = 0.0f;
    g_Cursor.mVel[0] = vx;
    g_Cursor.mVel[2] = vz;
    g_Cursor.mGroundY = g_Cursor.mPos[1];
}

// The marker's cell put into the gimmick set and the record.
void CarryPlaceMarker(clsMapEdit* e, int32_t marker, int32_t x, int32_t z) {
    clsMapGimmickSet& g = g_MapGimmicks;
    // Markers sit at the cell's corner, while units stand at its centre: for cell 5 that is 60
    // here against 66 in CarryUnitTo.
    const float wx = static_cast<float>(x * 12), wz = static_cast<float>(z * 12);
    switch (marker) {
        case 0:
            g.mStart.mX = wx, g.mStart.mZ = wz;
            g.mPlaceStartMarker(x * 12, z * 12);
            e->mStartMarkerPlaced = 1;
            break;
        case 1:
            g.mSub[0].mPresent = 1;
            g.mSub[0].mX = wx, g.mSub[0].mZ = wz;
            g.mPlaceSub(x * 12, z * 12, 0);
            e->mMarker2Placed = 1;
            break;
        default:
            g.mKind11.mX = wx, g.mKind11.mZ = wz;
            g.mPlaceKind11(x * 12, z * 12);
            e->mMarker3Placed = 1;
            break;
    }
    // The record keeps cell x, cell z and a placed flag as bytes. marker must be 0-2, since the
    // default case above would let other values through to this index. gMapEditCarryStep compares
    // these bytes with the cursor's cell to see whether the marker is already there.
    uint8_t* m = e->mRecord.markers[marker];
    m[0] = static_cast<uint8_t>(x);
    m[1] = static_cast<uint8_t>(z);
    m[2] = 1;
}

// A marker never stands on a geo panel: the panel goes, the count drops.
void CarryClearPanelUnderMarker(clsMapEdit* e, int32_t x, int32_t z) {
    // The map test comes first so that the marker lookup is made just for cells inside the map.
    if (!PlInMap(x, z) || gGetCellMarker(x, z) == kCellMarkerNone) return;
    gRemoveCellMarker(x, z);
    gRebuildCellOccupancy();
    gRebuildCellMarkers();
    if (e->mGeoPanelCount > 0) --e->mGeoPanelCount;
}

// The order of the tests decides if several flags are set: the start marker wins, then marker 2,
// then marker 3. -1 means no marker is carried.
int32_t CarriedMarker(const clsMapEdit& e) {
    if (e.mStartMarkerSelected != 0) return 0;
    if (e.mMarker2Selected != 0) return 1;
    if (e.mMarker3Selected != 0) return 2;
    return -1;
}

// The kind handed back is 0 for a character, 1 for a geo symbol and 2 for an object. Later tests
// overwrite earlier ones, so an object wins over a geo symbol and that over a character. The range
// checks also reject -1, the value that stands for no selection.
clsCharacter* CarriedUnit(clsMapEdit* e, int32_t* kind) {
    clsCharacter* unit = nullptr;
    *kind = -1;
    if (e->mCharacterSelected != 0 && e->mSelCharacter >= 0 && e->mSelCharacter < kMapEditCharacters)
        unit = e->mCharacters[e->mSelCharacter], *kind = 0;
    if (e->mGeoSymbolSelected != 0 && e->mSelGeoSymbol >= 0 && e->mSelGeoSymbol < kMapEditGeoSymbols)
        unit = e->mGeoSymbols[e->mSelGeoSymbol], *kind = 1;
    if (e->mObjectSelected != 0 && e->mSelObject >= 0 && e->mSelObject < kMapEditObjects)
        unit = e->mObjects[e->mSelObject], *kind = 2;
    // A selected slot can be empty; the kind is reset so that it is -1 whenever the unit is null.
    if (unit == nullptr) *kind = -1;
    return unit;
}

bool CarryCharacterOnCell(const clsMapEdit& e, int32_t x, int32_t z, const clsCharacter* except) {
    // With nullptr as the exception, this comparison also drops the empty slots.
    for (const clsCharacter* c : e.mCharacters)
        if (c != except && PlUnitOnCell(c, x, z)) return true;
    return false;
}

// 0 when the carried unit may enter the cell (x, z).
int32_t CarryRefusal(const clsMapEdit& e, const clsCharacter* unit, int32_t kind, int32_t x, int32_t z) {
    const int32_t present = gCountUnitsInCellAll(x, z, -1);
    // A cell already holding 8 units still passes this test. The next line then turns away geo
    // symbols and objects if one of those units is a character, while a carried character goes on
    // to the later checks.
    if (present > 8) return 1;
    if (present == 8 && kind != 0 && CarryCharacterOnCell(e, x, z, nullptr)) return 2;
    // Code 3 means the unit is already in this cell. The caller treats it apart from the real
    // refusals.
    if (PlUnitOnCell(unit, x, z)) return 3;
    if (kind == 0) {
        // One character per cell. Exact float comparison works for positions written by
        // CarryUnitTo, which computes the same whole-number centre, such as 5 * 12 + 6 = 66.
        const float cx = static_cast<float>(x * 12 + 6), cz = static_cast<float>(z * 12 + 6);
        for (const clsCharacter* c : e.mCharacters)
            if (c != nullptr && c != unit && c->mPos[0] == cx && c->mPos[2] == cz) return 4;
    }
    if (PlAnyMarkerOnCell(e, x, z)) return 5;
    // The same-kind rule for objects applies just in English or French. The object's own slot is
    // passed along with its class, and the record is tested for null before its class is read.
    if (kind == 2 && PlEnglishOrFrench() && unit->mRecord != nullptr &&
        e.mObjectTouchesSameKind(x, g_Cursor.mPos[1], z, unit->mRecord->classId, e.mSelObject) != 0)
        return 6;
    return 0;
}

void CarryUnitTo(clsMapEdit* e, clsCharacter* unit, int32_t kind, int32_t x, int32_t z) {
    // The old position is kept because the cell being left must be restacked, and the old height
    // tells what stood above the unit.
    const float ox = unit->mPos[0], oy = unit->mPos[1], oz = unit->mPos[2];
    const int32_t oldX = PlCellOf(ox), oldZ = PlCellOf(oz);
    const float cx = static_cast<float>(x * 12 + 6), cz = static_cast<float>(z * 12 + 6);
    // Read before the unit moves in, so it lands on top of what the cell already holds. The
    // destination must differ from the old cell, which refusal 3 sees to.
    const float height = gGetCellStandHeight(x, z);
    unit->mPos[0] = cx;
    unit->mPos[2] = cz;
    unit->mPos[1] = height;
    unit->mGroundY = height;
    unit->mCellX = static_cast<int16_t>(x);
    unit->mCellZ = static_cast<int16_t>(z);
    gUpdateCellStandHeightAt(ox, oz);
    gUpdateCellStandHeightAt(cx, cz);
    e->mRestackCell(oldX, oldZ);
    e->mRestackCell(x, z);
    if (kind == 0) {
        CarryMoveIcon(unit);
    } else {
        // What stood on the carried unit comes down by its stack height.
        const float lift = unit->mClassHeight;
        for (clsCharacter* const* list : {static_cast<clsCharacter* const*>(e->mGeoSymbols),
                                          static_cast<clsCharacter* const*>(e->mObjects)}) {
            // The two arrays differ in length, so the bound is chosen by which one is being
            // walked.
            const int32_t n = list == e->mGeoSymbols ? kMapEditGeoSymbols : kMapEditObjects;
            for (int32_t i = 0; i < n; ++i) {
                clsCharacter* u = list[i];
                // A smaller y is higher, so this picks the symbols and objects above the carried
                // unit. If it was at -6 with a class height of 6, one at -12 comes down to -6.
                if (u == nullptr || u == unit || !PlUnitOnCell(u, oldX, oldZ) || !(u->mPos[1] < oy)) continue;
                u->mPos[1] += lift;
                u->mGroundY = u->mPos[1];
            }
        }
        // Must follow the lowering above and precede the character loop, which reads the new stand
        // height of the old cell.
        gUpdateCellStandHeight(oldX, oldZ);
        for (clsCharacter* c : e->mCharacters) {
            if (c == nullptr) continue;
            const int32_t ux = PlCellOf(c->mPos[0]), uz = PlCellOf(c->mPos[2]);
            // Characters in either cell are set straight onto the stand height instead of being
            // shifted, since the stack beneath them has changed.
            if ((ux == x && uz == z) || (ux == oldX && uz == oldZ)) {
                c->mPos[1] = gGetCellStandHeight(ux, uz);
                c->mGroundY = c->mPos[1];
            }
            CarryMoveIcon(c);
        }
    }
    // Both cells are restacked again because heights may have changed since the first pass; the
    // links are rebuilt after that.
    e->mRestackCell(oldX, oldZ);
    e->mRestackCell(x, z);
    gRelinkUnitStacks();
    g_Cursor.mGroundY = gGetCellStandHeight(x, z);
}

}  // namespace

// ---- state 6: carrying

void gMapEditCarryStep(clsMapEdit* e) {
    const int32_t marker = CarriedMarker(*e);
    int32_t kind = -1;
    clsCharacter* unit = CarriedUnit(e, &kind);
    // 1.
    if (marker >= 0) {
        // A marker steps from cell to cell, while a unit follows the free glide. If both are
        // selected, the marker takes precedence throughout this step.
        PlMoveCursorByCells();
    } else if (unit != nullptr) {
        CarryGlideCursor();
    }
    // 2.
    const float height = gEditUpdateCursor();
    const int32_t x = PlCursorCellX(), z = PlCursorCellZ();
    // 3.
    if (gIsButtonHeldRaw(6, 0)) {
        if (marker >= 0) {
            const uint8_t* m = e->mRecord.markers[marker];
            // Skips the work while the marker is already recorded in the cursor's cell, so holding
            // still does not place it anew each frame.
            if (!(m[2] != 0 && m[0] == x && m[1] == z)) {
                e->mSelectUnderCursor(0);
                // The selection flags now describe what is under the cursor, and any of them set
                // means the cell is taken. The lines after this put the carried marker's own flag
                // back, or the next frame would no longer know what is being carried.
                const bool other = e->mCharacterSelected != 0 || e->mGeoSymbolSelected != 0 || e->mObjectSelected != 0 ||
                                   CarriedMarker(*e) >= 0;
                e->mNothingElseSelected = other ? 0 : 1;
                e->mCharacterSelected = e->mGeoSymbolSelected = e->mObjectSelected = 0;
                e->mStartMarkerSelected = marker == 0 ? 1 : 0;
                e->mMarker2Selected = marker == 1 ? 1 : 0;
                e->mMarker3Selected = marker == 2 ? 1 : 0;
                // Over a taken cell or outside the map the marker stays in its last place while
                // the cursor moves on.
                if (e->mNothingElseSelected == 1 && PlInMap(x, z)) CarryPlaceMarker(e, marker, x, z);
                gDisableInputThisFrame();
            }
        } else if (unit != nullptr) {
            // Stick-as-buttons is switched off while the facing is read, so gliding with the stick
            // does not also turn the unit. The previous setting is restored right after.
            const bool sticks = gGetStickAsButtons() != 0;
            gSetStickAsButtons(0);
            const int32_t facing = CarryFacingInput();
            gSetStickAsButtons(sticks ? 1 : 0);
            // Turning does not depend on the move: the unit turns even where the cell refuses it.
            if (facing >= 0) gSetUnitFacing(unit, facing);
            // Outside the map the refusal is set directly, without running the cell checks.
            const int32_t refusal = PlInMap(x, z) ? CarryRefusal(*e, unit, kind, x, z) : 1;
            if (refusal == 0) {
                CarryUnitTo(e, unit, kind, x, z);
                g_Cursor.mPos[1] = g_Cursor.mGroundY;
                gDisableInputThisFrame();
            } else if (refusal == 3) {
                gDisableInputThisFrame();
            }
        }
    } else {
        // 4.
        if (marker >= 0) CarryClearPanelUnderMarker(e, x, z);
        // Releasing the button ends the carry and returns to the state and input mode saved in the
        // editor. State 51 shows the object ghost; other states show the editor marker and the
        // cursor.
        e->mState = e->mCarryReturnState;
        gSetDirectionInputMode(e->mCarryReturnInputMode);
        gSetEditorDirectionKeys(0);
        if (e->mState == 51) {
            e->mMoveObjectGhost();
            e->mObjectGhost.mSetVisible(1);
        } else {
            gSetEditorMarker(1);
            g_Cursor.mSetVisible(1);
        }
    }
    // 5.
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], height, g_Cursor.mPos[2], 5.0f);
    // 6.
    if (marker >= 0) {
        // The frame is anchored at its right edge, x = 912: width 164 starts at 748, width 140 at
        // 772. The unit variant below ends there too, with 724 + 188.
        const int32_t w = PlEnglishOrFrench() ? 164 : 140;
        gDrawWindowFrame(912 - w, 409, 35, w, 68, 7);
        gDrawText(922 - w, 415, 35, g_UiColorBase, gGetTextOrEmpty(10621), 7, 0);
        gDrawText(922 - w, 443, 35, g_UiColorBase, gGetTextOrEmpty(10618), 7, 0);
    } else {
        gDrawWindowFrame(724, 409, 35, 188, 68, 7);
        gDrawText(734, 415, 35, g_UiColorBase, gGetTextOrEmpty(10117), 7, 0);
        gDrawText(734, 443, 35, g_UiColorBase, gGetTextOrEmpty(10618), 7, 0);
    }
}

// ---- state 43: the marker tabs

void gMapEditMarkerPlaceStep(clsMapEdit* e) {
    // 1.
    e->mNothingElseSelected = 1;
    e->mSelectUnderCursor(0);
    PlMoveCursorByCells();
    PlFollowCursor();
    if (e->mStartMarkerSelected != 0 || e->mMarker2Selected != 0 || e->mMarker3Selected != 0 ||
        e->mCharacterSelected != 0 || e->mGeoSymbolSelected != 0 || e->mObjectSelected != 0)
        e->mNothingElseSelected = 0;
    // Clamped because kind indexes the three-entry tables below and the record's markers.
    const int32_t kind = std::clamp(e->mMarkerKind, 0, 2);
    const int32_t x = PlCursorCellX(), z = PlCursorCellZ();
    // 2.
    if (!PlPopupOpen()) {
        if (PlDecideOnCursor()) {
            gDisableInputThisFrame();
            // Missing ground or a blocked cell overrides the code for a taken cell, so message
            // 80339 wins when both apply.
            int32_t code = e->mNothingElseSelected == 0 ? 1 : 0;
            if (PlCellWithoutGround(x, z)) code = 2;
            if (PlCellBlocked(x, z)) code = 2;
            if (code != 0) {
                PlRefuse(code == 1 ? 80302 : 80339);
            } else {
                e->mModified = 1;
                gPlaySe(1);
                CarryPlaceMarker(e, kind, x, z);
                // Here a geo panel goes as soon as the marker is put down; during a carry it is
                // left until the button is released.
                CarryClearPanelUnderMarker(e, x, z);
            }
        } else if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            PlBackFromList(e, 43);
            PlStopCursorMotion();
        } else if (PlNewly(5)) {
            gDisableInputThisFrame();
            const uint8_t selected[3] = {e->mStartMarkerSelected, e->mMarker2Selected, e->mMarker3Selected};
            // Removal needs this tab's own marker to be selected. Another marker or a unit there
            // gives just the other sound.
            if (selected[kind] != 0) {
                if (kind == 0) gMapEditRemoveStartMarker(e);
                else if (kind == 1) gMapEditRemoveMarker2(e);
                else gMapEditRemoveMarker3(e);
                gPlaySe(3);
            } else {
                gPlaySe(4);
            }
        } else if (PlNewly(10)) {
            gDisableInputThisFrame();
            gPlaySe(2);
            // Before the first tab the step leaves for state 7 or 50 depending on the layout kind;
            // past the last tab, button 13 leads to state 4.
            if (kind > 0) {
                e->mMarkerKind = kind - 1;
            } else {
                PlStopCursorMotion();
                if (e->mLayoutKind == 0) {
                    e->mSelCharacter = e->mSelGeoSymbol = e->mSelObject = e->mSelPart = -1;
                    e->mState = 7;
                } else {
                    e->mState = 50;
                    g_Cursor.mSetVisible(0);
                    gSetEditorMarker(0);
                    e->mMoveObjectGhost();
                }
                gSetDirectionInputMode(2);
            }
        } else if (PlNewly(13)) {
            gDisableInputThisFrame();
            gPlaySe(2);
            if (kind < 2) {
                e->mMarkerKind = kind + 1;
            } else {
                PlStopCursorMotion();
                e->mState = 4;
                gSetDirectionInputMode(2);
            }
        }
    }
    // 3.
    static constexpr int32_t kCaptionColour[4] = {64, 16, 16, 128};
    static constexpr uint32_t kCaptions[3] = {10640, 10641, 10642};
    static constexpr uint32_t kPlace[3] = {10723, 10724, 10725};
    static constexpr uint32_t kRemove[3] = {10623, 10627, 10628};
    static constexpr uint32_t kHelp[3] = {40120, 40274, 40077};
    static constexpr int32_t kN[3][4] = {{12, 13, 11, 10}, {14, 17, 11, 11}, {13, 14, 11, 10}};
    // kind was read before the buttons were handled, so a tab change is drawn from the next frame
    // on.
    const int32_t tabW = kind == 1 ? 332 : 308;
    gDrawWindowFrame(48, 27, 35, tabW, 40, 7);
    const char* caption = gGetTextOrEmpty(kCaptions[kind]);
    gDrawText(48 + tabW / 2 - gGetTextWidth(caption, 1.0f) / 2, 33, 35, kCaptionColour, caption, 7, 0);
    // The table holds the width in characters per marker and language column, at 24 pixels each
    // plus 10 of margin on both sides. Marker 0 in column 0 gives 24 * 12 + 20 = 308.
    const int32_t w = 24 * kN[kind][PlLanguageColumn()] + 20;
    gDrawWindowFrame(912 - w, 353, 35, w, 124, 7);
    // Read again here because the removal above may have changed the flags.
    const uint8_t selected[3] = {e->mStartMarkerSelected, e->mMarker2Selected, e->mMarker3Selected};
    gDrawText(922 - w, 359, 35, g_UiColorBase, gGetTextOrEmpty(10650), 7, 0);
    gDrawText(922 - w, 387, 35, e->mNothingElseSelected == 1 ? g_UiColorBase : g_UiColorShade,
              gGetTextOrEmpty(kPlace[kind]), 7, 0);
    gDrawText(922 - w, 415, 35, selected[kind] != 0 ? g_UiColorBase : g_UiColorShade, gGetTextOrEmpty(kRemove[kind]),
              7, 0);
    gDrawText(922 - w, 443, 35, g_UiColorBase, gGetTextOrEmpty(10002), 7, 0);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(kHelp[kind]), g_UiColorBase);
}
