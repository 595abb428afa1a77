// Clearing one kind of content of the edited map (the clear menu, state 25,
// its confirmation, 26, and the timed clear, 27), and putting every piece
// back onto the ground after the terrain under it changed.

#include <algorithm>
#include <cstring>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/gimmick_actors.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/mapedit/map_clear.h"
#include "game/rt560e/task/mapedit/map_edit.h"

namespace {

constexpr int32_t kLateTerrainFlag = 3797;
constexpr uint16_t kClearedTexture = 358;

// The battle unit index of a piece; kBattleUnitCount when it is none of them.
int32_t UnitIndexOf(const clsCharacter* unit) {
    for (int32_t j = 0; j < kBattleUnitCount; ++j) {
        if (&g_BattleUnits[j] == unit) return j;
    }
    return kBattleUnitCount;
}

// A cell is 12 units wide and the cast cuts toward zero: 114 / 12 = 9.5 gives cell 9. Positions
// between -12 and 0 give cell 0 as well.
int32_t ClearCell(float p) { return static_cast<int32_t>(p / 12.0f); }

// A list of geo symbols or objects seated on the ground and the units below
// them; a pointer that is no battle unit ends the list there.
void SeatList(clsCharacter* const* units, int32_t count, bool flat) {
    for (int32_t i = 0; i < count; ++i) {
        clsCharacter* unit = units[i];
        if (unit == nullptr) continue;
        const int32_t j = UnitIndexOf(unit);
        if (j == kBattleUnitCount) return;
        // Flat seating passes 0 in place of the piece's stored stack height. That height is
        // whatever an earlier pass left, because Reseat refreshes it only after the lists are
        // seated.
        const float y = gGetStandHeightWithUnits(unit->mPos[0], unit->mPos[2], j, flat ? 0 : unit->mTowerHeight);
        unit->mPos[1] = y;
        // The rest position gets the same height, so the two agree after seating.
        unit->mRestPos[1] = y;
    }
}

// Seats symbols, objects and characters first, then places the markers again, then counts the
// stacks, and builds the height grid last from the settled pieces. The lists are walked by their
// counts, so a list whose count is already 0 is left alone even if its slots still hold pieces.
void Reseat(clsMapEdit* e, bool flatGeo) {
    // 1-2.
    SeatList(e->mGeoSymbols, std::clamp<int32_t>(e->mGeoSymbolCount, 0, kMapEditGeoSymbols), flatGeo);
    SeatList(e->mObjects, std::clamp<int32_t>(e->mObjectCount, 0, kMapEditObjects), false);
    // 3.
    const int32_t characters = std::clamp<int32_t>(e->mCharacterCount, 0, kMapEditCharacters);
    for (int32_t i = 0; i < characters; ++i) {
        clsCharacter* unit = e->mCharacters[i];
        if (unit == nullptr) continue;
        const float y = gGetStandHeightExcept(unit->mPos[0], unit->mPos[2], -1);
        unit->mPos[1] = y;
        unit->mRestPos[1] = y;
    }
    // 4.
    gRebuildCellMarkers();
    // 5. The markers keep their cells; their heights follow the ground.
    clsMapGimmickSet& g = g_MapGimmicks;
    // Each marker is placed again at its own coordinates, and only when its placed flag is set, so
    // a marker the map lacks does not appear.
    if (e->mStartMarkerPlaced != 0)
        g.mPlaceStartMarker(static_cast<int32_t>(g.mStart.mX), static_cast<int32_t>(g.mStart.mZ));
    if (e->mMarker2Placed != 0)
        g.mPlaceSub(static_cast<int32_t>(g.mSub[0].mX), static_cast<int32_t>(g.mSub[0].mZ), 0);
    if (e->mMarker3Placed != 0)
        g.mPlaceKind11(static_cast<int32_t>(g.mKind11.mX), static_cast<int32_t>(g.mKind11.mZ));
    // 6.
    for (int32_t j = 0; j < kBattleUnitCount; ++j) {
        clsCharacter& unit = g_BattleUnits[j];
        unit.mTowerHeight = static_cast<uint8_t>(gCountUnitsInCell(ClearCell(unit.mPos[0]), ClearCell(unit.mPos[2]), j));
    }
    // 7.
    gBuildCellHeightGrid(false);
}

// A placed piece taken off: its record's placed word 0, the unit released.
void TakeOff(clsCharacter*& unit) {
    if (unit == nullptr) return;
    if (unit->mRecord != nullptr) unit->mRecord->flags8500 = 0;
    unit->mRelease();
    unit = nullptr;
}

void ClearTerrain(clsMapEdit* e) {
    // The loaded flag is 1 while the parts are removed, 0 while the grids are emptied and rebuilt,
    // and 1 again near the end once terrain is back. Keep each call inside the stretch it stands
    // in.
    g_BattleMapLoaded = 1;
    e->mRemoveAllParts();
    g_BattleMapLoaded = 0;
    g_HexMap.mClearGrids();
    g_HexMap.mResetPartSlots();
    gRebuildCellOccupancy();
    gBuildCellHeightGrid(false);
    if (e->mFixedTerrain != 0) {
        // Fixed terrain is not emptied but loaded anew: map 3 of area 500 when the flag is set,
        // map 2 otherwise.
        gMapEditLoadMap(e, 500, gCheckGameFlag(kLateTerrainFlag) != 0 ? 3 : 2, 0);
    } else {
        for (C_TovMesh& mesh : g_HexMap.m_partMeshes) mesh.mInit();
        g_HexMap.m_partMeshCount = 0;
        // The record's part table and its count are cleared along with the meshes, so the saved
        // data and the shown map stay in step.
        std::memset(e->mRecord.parts, 0, sizeof e->mRecord.parts);
        e->mRecord.partCount = 0;
        gMapEditClearPartRects(e);
        e->mPartAreaVerts.mSetCount(0);
    }
    g_HexMap.m_width = 20;
    g_HexMap.m_height = 20;
    // Comes after the size is set back to 20 by 20.
    e->mRemoveOutsidePieces();
    if (e->mFixedTerrain != 0) {
        e->mCellStacks.clear();
        // The stacks of the whole 20 by 20 field are taken up and put back on the reloaded ground.
        // The list is emptied first so that no earlier stacks are restored with them.
        e->mTakeAreaStacks(0, 0, 20, 20, 0);
        e->mRestoreCellStacks();
        gMapEditReseatPieces(e);
    }
    g_Cursor.mSetVisible(1);
    // 114 is the middle of cell 9 (108 to 120), next to the centre of a field 20 * 12 = 240 units
    // wide.
    g_Cursor.mPos[0] = g_Cursor.mPos[2] = 114.0f;
    g_GameCamera.mSetTarget(114.0f, g_Cursor.mPos[1], 114.0f, 0.0f);
    g_BattleMapLoaded = 1;
    g_PirateShipShown = 2;
    e->mRecord.textureId = kClearedTexture;
    // Runs for both kinds of terrain, after the loaded flag is back at 1, so that the remaining
    // pieces stand on the new ground.
    gMapEditReseatPieces(e);
}

// One width for both the pointer rows and the drawn frame of the clear menu.
int32_t ClearMenuWidth() {
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    return language == 0 || language == 2 ? 284 : 236;
}

// The confirmation box's x and width.
void ConfirmBox(const clsMapEdit& e, int32_t* x, int32_t* width) {
    // The question follows the menu row: rows 0-4 give texts 80327-80331.
    const char* question = gGetTextOrEmpty(80327 + std::clamp<int32_t>(e.mClearCursor, 0, 4));
    const int32_t w = gGetTextWidth(question, 1.0f);
    int32_t u = 0;
    switch (gGetLanguageInfo()->mTextLanguage) {
        case 0:
        // The box is measured in cells of 24. A text 300 wide gives 12 + 2 = 14 cells, so width
        // 356 and x = (940 - 336) / 2 = 302, which centres it on 480.
        case 2: u = w / 24 + 2; break;
        case 1:
        // Texts below 217 share a minimum of 9 cells, as 216 / 24 = 9.
        case 3: u = w < 217 ? 9 : w / 24; break;
        default: u = w / 24; break;
    }
    *width = 24 * u + 20;
    *x = (940 - 24 * u) / 2;
}

}  // namespace

void gMapEditReseatPieces(clsMapEdit* editor) { Reseat(editor, false); }
void gMapEditReseatPiecesFlat(clsMapEdit* editor) { Reseat(editor, true); }

// Renews only the stack heights of the listed pieces; their positions stay until the next reseat
// uses the new values. It walks the full arrays and skips null slots, so it does not depend on the
// counts.
void clsMapEdit::mRestackAll() {
    auto restack = [](clsCharacter* unit) {
        if (unit == nullptr) return;
        const int32_t j = UnitIndexOf(unit);
        unit->mTowerHeight = static_cast<uint8_t>(gCountUnitsInCell(ClearCell(unit->mPos[0]), ClearCell(unit->mPos[2]), j));
    };
    for (clsCharacter* unit : mCharacters) restack(unit);
    for (clsCharacter* unit : mGeoSymbols) restack(unit);
    for (clsCharacter* unit : mObjects) restack(unit);
}

// Hides the pieces and zeroes the counts but neither releases a unit nor nulls a slot here, unlike
// mClearKind. The arrays still hold their pointers afterwards.
void clsMapEdit::mClearEditedMap() {
    // 1.
    for (int32_t i = 0; i < 7; ++i) {
        if (ChrAnmObj* actor = gGetGimmickActor(i)) actor->mSetVisibleQuiet(0);
    }
    gMapEditClearPartRects(this);
    mPartAreaVerts.mSetCount(0);
    // 2.
    g_PirateShipShown = 0;
    // The grids are emptied before occupancy and cell heights are rebuilt, so both come from an
    // empty map and not from the old terrain.
    g_HexMap.mClearGrids();
    g_BattleMapLoaded = 0;
    gRebuildCellOccupancy();
    gBuildCellHeightGrid(false);
    g_HexMap.m_width = 20;
    g_HexMap.m_height = 20;
    gMapEditClearPartRects(this);
    mPartAreaVerts.mSetCount(0);
    // 3.
    for (ChrAnmObj& actor : g_EventActors) actor.mSetVisible(0);
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive()) unit.mSetVisible(0);
    }
    for (clsCharacter* unit : mCharacters) {
        if (unit != nullptr) unit->mSetVisible(0);
    }
    for (clsCharacter* unit : mGeoSymbols) {
        if (unit != nullptr) unit->mSetVisible(0);
    }
    for (clsCharacter* unit : mObjects) {
        if (unit != nullptr) unit->mSetVisible(0);
    }
    // 4.
    gResetCellMarkers();
    // The hiding loops above run over whole arrays, so they do not need these counts.
    mGeoSymbolCount = mGeoPanelCount = mObjectCount = mGuestCount = mCharacterCount = 0;
    g_GameWork.currentMap.mapId = 0;
    gMapEditClearPartRects(this);
    mPartAreaVerts.mSetCount(0);
}

// The kind is the row of the clear menu: 0 terrain, 1 characters, 2 geo symbols, 3 geo panels, 4
// objects. Where pieces are taken off, their count goes to 0 before the reseat, so the pieces that
// stay are seated without them. Any other kind does nothing.
void clsMapEdit::mClearKind(int32_t kind) {
    switch (kind) {
        case 0: ClearTerrain(this); break;
        case 1:
            for (clsCharacter*& unit : mCharacters) TakeOff(unit);
            mCharacterCount = 0;
            gMapEditReseatPieces(this);
            // No character is left to lead, so the record's leader is set to 255. The guests go
            // together with the characters.
            mRecord.leader = 255;
            gMapEditReleaseGuests(this);
            break;
        case 2:
            for (clsCharacter*& unit : mGeoSymbols) TakeOff(unit);
            mGeoSymbolCount = 0;
            gMapEditReseatPieces(this);
            break;
        case 3:
            gResetCellMarkers();
            gRebuildCellMarkers();
            mGeoPanelCount = 0;
            break;
        case 4:
            // Every one of the 32 slots: the timed clear zeroed the count
            // already when it hid them.
            for (int32_t i = 0; i < kMapEditObjects; ++i) {
                if (mObjects[i] == nullptr) continue;
                TakeOff(mObjects[i]);
                // mObjectKinds runs parallel to mObjects, so the kind can still be read after
                // TakeOff has nulled the piece. The object goes back into stock, up to 99: a stock
                // of 98 becomes 99, and one of 99 stays.
                const int32_t stockKind = mObjectKinds[i];
                if (stockKind >= 0 && stockKind < kMapEditStockSlots && mStock[stockKind] < 99) ++mStock[stockKind];
            }
            mObjectCount = 0;
            gMapEditReseatPieces(this);
            break;
        default: break;
    }
}

// First half of the timed clear: the pieces vanish from view but keep their slots, because
// mClearKind needs the pointers to release them some calls later. Kind 3 has nothing to hide and
// falls through to the default.
void gMapEditClearHide(clsMapEdit* e, int32_t kind) {
    switch (kind) {
        case 0:
            gMapEditClearPartRects(e);
            e->mPartAreaVerts.mSetCount(0);
            g_BattleMapLoaded = 0;
            gMapEditHideOutsidePieces(e);
            break;
        case 1:
            for (clsCharacter* unit : e->mCharacters) {
                if (unit != nullptr) unit->mSetVisible(0);
            }
            gMapEditReseatPieces(e);
            break;
        case 2:
            for (clsCharacter* unit : e->mGeoSymbols) {
                if (unit != nullptr) unit->mSetVisible(0);
            }
            gMapEditReseatPieces(e);
            break;
        case 4:
            for (clsCharacter* unit : e->mObjects) {
                if (unit != nullptr) unit->mSetVisible(0);
            }
            // With the count at 0, a reseat between hiding and clearing skips the hidden objects.
            e->mObjectCount = 0;
            break;
        default: break;
    }
}

void gMapEditClearMenuStep(clsMapEdit* e) {
    static constexpr uint32_t kRows[6] = {10701, 10702, 10703, 10704, 10705, 10706};
    static constexpr uint32_t kHelp[6] = {40297, 40294, 40296, 40295, 40293, 40104};
    const int32_t w = ClearMenuWidth();
    // Works on a local copy held within 0-5, since both text tables have six entries.
    int16_t cursor = static_cast<int16_t>(std::clamp<int32_t>(e->mClearCursor, 0, 5));
    // A popup blocks only the input; the menu below is drawn regardless.
    if (gEditScreenHooks().mPopupCount() == 0) {
        stcListCursor moved{};
        gUpdateListCursor(&moved, cursor, 0, 6, 6, 0);
        if (moved.mRow != cursor) gPlaySe(2);
        cursor = static_cast<int16_t>(std::clamp(moved.mRow, 0, 5));
        bool decide = gIsButtonPressed(g_DecideButton, 0) == 2;
        if (gEditPointed() && gEditPointRows(&cursor, 6, 48, 48 + w, 69) && gEditLeftDown()) decide = true;
        // Stored before the decision is handled, because the confirmation, the timed clear and the
        // drawing below all read the chosen row from here.
        e->mClearCursor = static_cast<uint8_t>(cursor);
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            e->mState = kMapEditEditMenu;
        } else if (decide) {
            gDisableInputThisFrame();
            // Row 3, the geo panels, can be cleared only with layout kind 0. The drawing below
            // shades the row by the same test, so change both together.
            if (cursor == 3 && e->mLayoutKind != 0) {
                gPlaySe(4);
            } else {
                gPlaySe(1);
                // Row 5 is no kind of content and has its own confirmation; rows 0-4 go on to the
                // common one.
                e->mState = cursor == 5 ? static_cast<uint8_t>(kMapEditRestartConfirm) : kMapEditClearConfirm;
            }
        }
    }
    gDrawWindowFrame(48, 27, 35, w, 216, 7);
    gDrawWindowPanel(48, 61, 35, w, 7);
    const char* title = gGetTextOrEmpty(10681);
    gDrawText(48 + (w - gGetTextWidth(title, 1.0f)) / 2, 33, 35, g_UiColorBase, title, 7, 0);
    for (int32_t r = 0; r < 6; ++r) {
        const bool shaded = r == 3 && e->mLayoutKind != 0;
        gDrawText(58 + 24, 69 + 28 * r, 35, shaded ? g_UiColorShade : g_UiColorBase, gGetTextOrEmpty(kRows[r]), 7, 0);
    }
    gDrawCursorArrow(58, 69 + 28 * e->mClearCursor, 10, 1);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(kHelp[std::min<int32_t>(e->mClearCursor, 5)]), g_UiColorBase);
    gEditUpdateCursor();
}

void gMapEditClearConfirmStep(clsMapEdit* e) {
    int32_t x = 0, w = 0;
    ConfirmBox(*e, &x, &w);
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    const int32_t ox = language == 4 || language == 5 ? 468 : 454;
    // Answer 0 goes on to the clear, 1 and 2 return to the menu, and anything else keeps the box
    // open. Only 1 plays the cancel sound here. The map counts as modified from the "yes" on,
    // before anything is removed.
    switch (gMapEditYesNoInput(e, x, w, 286)) {
        case 0:
            e->mModified = 1;
            e->mState = kMapEditKindClear;
            gSetDirectionInputMode(0);
            gPlaySe(1);
            break;
        case 1:
            e->mState = kMapEditClearMenu;
            gPlaySe(3);
            break;
        case 2: e->mState = kMapEditClearMenu; break;
        default: break;
    }
    // Skipped once an answer has changed the state, so the box is gone in the frame of the
    // decision.
    if (e->mState == kMapEditClearConfirm) {
        gDrawWindowFrame(x, 196, 35, w, 152, 7);
        gDrawText(x + 10, 202, 35, g_UiColorRed, gGetTextOrEmpty(80327 + std::min<int32_t>(e->mClearCursor, 4)), 7, 0);
        gDrawText(x + 10, 230, 35, g_UiColorRed, gGetTextOrEmpty(10707), 7, 0);
        gDrawText(x + 10, 258, 35, g_UiColorRed, gGetTextOrEmpty(10017), 7, 0);
        gDrawText(ox + 24, 286, 6, g_UiColorBase, gGetTextOrEmpty(10003), 7, 0);
        gDrawText(ox + 24, 314, 6, g_UiColorBase, gGetTextOrEmpty(10004), 7, 0);
        // Any cursor value other than 0 shows as the second row, 286 + 28 = 314.
        gDrawCursorArrow(ox, 286 + 28 * (e->mConfirmCursor == 0 ? 0 : 1), 4, 1);
    }
    gEditUpdateCursor();
}

// Called once per step of the clear, with the counter starting at 0: the second call finds 1 and
// hides the pieces, the eighth finds 7 and removes them. The chosen row in mClearCursor has to
// stay unchanged in between, since both halves read it.
void gMapEditClearStep(clsMapEdit* e) {
    uint8_t& n = g_MapEditKindClearFrame;
    if (n == 1) gMapEditClearHide(e, e->mClearCursor);
    if (n == 7) {
        e->mClearKind(e->mClearCursor);
        gEditUpdateCursor();
        // Set back to 0, and the early return skips the increment, so the next clear starts its
        // count from the beginning.
        n = 0;
        e->mState = kMapEditField;
        gEditScreenHooks().mMessage(g_UiColorBlue, 60, gGetTextOrEmpty(20316));
        return;
    }
    n = static_cast<uint8_t>(n + 1);
}
