// Storing the edited map into its slot (state 24), starting it again from
// the empty base map (states 28 and 29), and emptying the edited map
// (clsMapEdit::mClearMap), which the leave sequence and the restart use.

#include <algorithm>
#include <cstring>

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/gimmick_actors.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/mapedit/map_edit.h"

// Frame counter of gMapEditRestartStep. It has to be 0 when a restart begins; gMapEditStart and
// the restart's own last frame both see to that.
uint8_t g_MapEditClearFrame = 0;

namespace {

// First of a run of flags, one per slot: slot 2 uses 3795.
constexpr int32_t kStoreSlotFlag = 3793;
constexpr int32_t kStoreLateTerrainFlag = 3797;
// Alpha 0 here, where the start and reset steps use a black with alpha 128.
constexpr int32_t kStoreBlack[4] = {0, 0, 0, 0};

// Resets the terrain and rebuilds the occupancy and height grids from the emptied map. The 20 x 20
// size is written last because mReset does not keep it. The map is left marked as not loaded;
// mClearMap marks it loaded again when it has finished.
void EmptyTerrain() {
    g_PirateShipShown = 0;
    g_HexMap.mClearGrids();
    g_BattleMapLoaded = 0;
    g_HexMap.mReset();
    g_HexMap.mResetPartSlots();
    gRebuildCellOccupancy();
    gBuildCellHeightGrid(false);
    g_HexMap.m_width = 20;
    g_HexMap.m_height = 20;
}

// Box width in pixels: 24 for each character of the longest line in that language, plus 20 for the
// borders. Language 0 gives 24 * 18 + 20 = 452, which the callers centre at x = (960 - 452) / 2 =
// 254.
int32_t StoreBoxWidth() {
    switch (gGetLanguageInfo()->mTextLanguage) {
        case 0: return 24 * 18 + 20;
        case 3: return 24 * 15 + 20;
        case 4:
        case 5: return 24 * 9 + 20;
        default: return 24 * 17 + 20;
    }
}

// The yes/no box of states 24 and 28.
int32_t YesNoInput(clsMapEdit* e) {
    const int32_t w = StoreBoxWidth();
    // The same x, width and first row top of 272 that DrawYesNo uses. If one of the two moves, the
    // mouse no longer hits the rows it sees.
    return gMapEditYesNoInput(e, (960 - w) / 2, w, 272);
}

void DrawYesNo(const clsMapEdit& e, uint32_t question) {
    const int32_t w = StoreBoxWidth(), x = (960 - w) / 2;
    gDrawWindowFrame(x, 210, 6, w, 124, 7);
    gDrawText(x + 10, 216, 6, g_UiColorRed, gGetTextOrEmpty(question), 7, 0);
    gDrawText(x + 10, 244, 6, g_UiColorRed, gGetTextOrEmpty(10017), 7, 0);
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    // Languages 4 and 5 have the narrower box, so their answers start a little further right.
    const int32_t ox = language == 4 || language == 5 ? 468 : 454;
    gDrawText(ox + 24, 272, 6, g_UiColorBase, gGetTextOrEmpty(10003), 7, 0);
    gDrawText(ox + 24, 300, 6, g_UiColorBase, gGetTextOrEmpty(10004), 7, 0);
    // Rows are 28 pixels apart, so "yes" sits at 272 and "no" at 300. Every cursor value other
    // than 0 is drawn on "no".
    gDrawCursorArrow(ox, 272 + 28 * (e.mConfirmCursor == 0 ? 0 : 1), 6, 1);
}

}  // namespace

// Returns -1 while the question is open, 0 for yes, 1 for no and 2 for a cancel made on "no". A
// cancel made on "yes" only moves the cursor to "no" and keeps the question open, so leaving from
// there takes two presses. Nothing is read while a popup is up.
int32_t gMapEditYesNoInput(clsMapEdit* e, int32_t x, int32_t width, int32_t rowsTop) {
    if (gEditScreenHooks().mPopupCount() != 0) return -1;
    int16_t& cursor = e->mConfirmCursor;
    // With two rows, a step in either direction lands on the other one, so both buttons do the
    // same flip.
    if (gIsButtonPressed(3, 0) == 2 || gIsButtonPressed(1, 0) == 2) {
        cursor = static_cast<int16_t>(cursor == 0 ? 1 : 0);
        gPlaySe(2);
    }
    bool confirm = gIsButtonPressed(g_DecideButton, 0) == 2;
    // Pointing moves the cursor before the click is tested, so a click confirms the row under the
    // pointer and not the one chosen earlier. A click outside the rows confirms nothing.
    if (gEditPointed() && gEditPointRows(&cursor, 2, x, x + width, rowsTop) && gEditLeftDown()) confirm = true;
    // Tested ahead of confirm, so a frame with both presses counts as a cancel.
    if (gEditCancelPressed()) {
        // Keeps the same press from being read again by code that runs later in this frame.
        gDisableInputThisFrame();
        gPlaySe(3);
        if (cursor == 0) {
            cursor = 1;
            return -1;
        }
        return 2;
    }
    if (!confirm) return -1;
    gDisableInputThisFrame();
    return cursor == 0 ? 0 : 1;
}

// Empties the edited map while keeping the stock right: each placed object is given back, which
// gMapEditReset does not do. Running the reset first would leave mObjects full of nulls and the
// objects would be lost to the stock.
void clsMapEdit::mClearMap() {
    // 1.
    EmptyTerrain();
    // 2.
    for (C_TovMesh& mesh : g_HexMap.m_partMeshes) mesh.mInit();
    g_HexMap.m_partMeshCount = 0;
    // 3. Placed objects go back to the stock (99 at most).
    for (clsCharacter*& unit : mCharacters) {
        if (unit == nullptr) continue;
        if (unit->mRecord != nullptr) unit->mRecord->flags8500 = 0;
        unit->mRelease();
        unit = nullptr;
    }
    for (clsCharacter*& unit : mGeoSymbols) {
        if (unit == nullptr) continue;
        if (unit->mRecord != nullptr) unit->mRecord->flags8500 = 0;
        unit->mRelease();
        unit = nullptr;
    }
    for (int32_t i = 0; i < kMapEditObjects; ++i) {
        clsCharacter*& unit = mObjects[i];
        if (unit == nullptr) continue;
        if (unit->mRecord != nullptr) unit->mRecord->flags8500 = 0;
        unit->mRelease();
        unit = nullptr;
        // mObjectKinds runs parallel to mObjects and tells which stock count the object came from,
        // so it is read before being zeroed.
        const int32_t kind = mObjectKinds[i];
        // A kind outside the stock is skipped, and a count already at 99 stays there, so the
        // surplus object is gone.
        if (kind >= 0 && kind < kMapEditStockSlots && mStock[kind] < 99) ++mStock[kind];
        mObjectKinds[i] = 0;
    }
    // 4.
    if (mStartMarkerPlaced != 0) gMapEditRemoveStartMarker(this);
    // Also releases the guests, who depend on this marker.
    if (mMarker2Placed != 0) gMapEditRemoveMarker2(this);
    if (mMarker3Placed != 0) gMapEditRemoveMarker3(this);
    // 5.
    gResetCellMarkers();
    // 6.
    mRecord.mClearSlot();
    // 7.
    gBgSetGradientColours(kStoreBlack, kStoreBlack, kStoreBlack, kStoreBlack);
    // 8.
    mGeoSymbolCount = mGeoPanelCount = mObjectCount = mGuestCount = mCharacterCount = 0;
    g_GameWork.currentMap.mapId = 0;
    gMapEditClearMarks(this);
    mCellStacks.clear();
    // 9.
    gMapEditClearPartRects(this);
    mPartAreaVerts.mSetCount(0);
    // EmptyTerrain cleared this at the top; the empty map counts as loaded from here on.
    g_BattleMapLoaded = 1;
    g_PirateShipShown = 2;
}

// Answering yes writes the map to its slot; either refusal returns to the edit menu with the slot
// untouched.
void gMapEditStoreConfirmStep(clsMapEdit* e) {
    switch (YesNoInput(e)) {
        case 0: {
            // Held to the valid slots, since it indexes the stored maps and picks the flag cleared
            // below.
            const int32_t s = std::clamp<int32_t>(e->mMapSlot, 0, kEditedMapCount - 1);
            stcEditedMap& slot = g_GameWork.editedMaps[s];
            e->mStoreMapRecord(&slot);
            // The parts and their count are taken straight from the working record, after
            // mStoreMapRecord, so these values are the ones that stay in the slot.
            std::memcpy(slot.parts, e->mRecord.parts, sizeof slot.parts);
            slot.partCount = e->mRecord.partCount;
            // Zeroed first, so whatever gCopyLayoutPieces does not fill is stored as 0 and not as
            // stack contents.
            stcCommitteeBlock block{};
            gCopyLayoutPieces(&block);
            static_assert(sizeof block <= sizeof slot.layoutList);
            std::memcpy(slot.layoutList, &block, sizeof block);
            gEditScreenHooks().mMessage(g_UiColorBlue, 60, gGetTextOrEmpty(20049));
            // The working map and its slot now agree.
            e->mModified = 0;
            gClearGameFlag(kStoreSlotFlag + s);
            e->mState = kMapEditEditMenu;
            gPlaySe(1);
            break;
        }
        case 1:
        case 2:
            gPlaySe(3);
            e->mState = kMapEditEditMenu;
            break;
        default: break;
    }
    // An answer has changed the state by now, so the box is drawn only while the question is still
    // open.
    if (e->mState == kMapEditStoreConfirm) DrawYesNo(*e, 10700);
    gEditUpdateCursor();
}

void gMapEditRestartConfirmStep(clsMapEdit* e) {
    switch (YesNoInput(e)) {
        case 0:
            // The map about to be emptied will differ from the stored one, so it counts as
            // modified before the restart has even run.
            e->mModified = 1;
            e->mState = kMapEditRestart;
            gSetDirectionInputMode(0);
            gPlaySe(1);
            break;
        case 1:
        case 2:
            gPlaySe(3);
            e->mState = kMapEditClearMenu;
            break;
        default: break;
    }
    if (e->mState == kMapEditRestartConfirm) DrawYesNo(*e, 10616);
}

// Spreads the restart over frames counted in g_MapEditClearFrame: the fade starts on 0, the map is
// marked unloaded on 1, emptied on 7 and reloaded on 15. The frames between only count, which
// gives the fade time to cover the change.
void gMapEditRestartStep(clsMapEdit* e) {
    uint8_t& n = g_MapEditClearFrame;
    switch (n) {
        case 0: gStartFade(127, 0); break;
        case 1: g_BattleMapLoaded = 0; break;
        case 7:
            // The gimmick actors, and further down the event actors and active battle units, are
            // hidden and not released.
            for (int32_t i = 0; i < 7; ++i) {
                if (ChrAnmObj* actor = gGetGimmickActor(i)) actor->mSetVisibleQuiet(0);
            }
            gMapEditClearPartRects(e);
            e->mPartAreaVerts.mSetCount(0);
            EmptyTerrain();
            gMapEditClearPartRects(e);
            for (ChrAnmObj& actor : g_EventActors) actor.mSetVisible(0);
            for (clsCharacter& unit : g_BattleUnits) {
                if (unit.mIsActive()) unit.mSetVisible(0);
            }
            // Has to come before the gMapEditReset of frame 15, as this is the call that returns
            // the placed objects to the stock.
            e->mClearMap();
            break;
        case 15:
            gMapEditReset(e);
            e->mFieldSetupPending = 0;
            // The third argument picks the terrain by the late terrain flag: 3 when it is set,
            // otherwise 2.
            gMapEditLoadMap(e, 500, gCheckGameFlag(kStoreLateTerrainFlag) != 0 ? 3 : 2, 0);
            g_PirateShipShown = 2;
            // Written after the load, so the edited map is 20 x 20 whatever size the loaded base
            // map brought.
            g_HexMap.m_width = 20;
            g_HexMap.m_height = 20;
            g_Cursor.mSetVisible(1);
            // The reset hid the cursor and sent it home; now it is shown again, with the camera
            // aimed at the same point.
            g_Cursor.mPos[0] = g_Cursor.mPos[2] = 114.0f;
            g_GameCamera.mSetTarget(114.0f, g_Cursor.mPos[1], 114.0f, 0.0f);
            gEditUpdateCursor();
            gStartFade(0, 0);
            // The return below skips the increment, so the counter really stays at 0 for the next
            // restart.
            n = 0;
            e->mState = kMapEditField;
            gEditScreenHooks().mMessage(g_UiColorBlue, 60, gGetTextOrEmpty(20316));
            return;
        default: break;
    }
    ++n;
}
