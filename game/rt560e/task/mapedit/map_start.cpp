// The map editor's start step (the task's first frame), the reset that tears
// an edited map down, and the small removal helpers the screens share.

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/field_rules.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/task/entry/battle_entry.h"
#include "game/rt560e/task/facility/services/encyclopedia.h"
#include "game/rt560e/task/facility/facility_sheets.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/menu/dungeon_icons.h"

namespace {

// Raised on every start of the editor, together with the run 6200-6235 that step 6 adds in its own
// loop.
constexpr int32_t kStartFlags[] = {6237, 6238, 6240, 6256, 6258, 6269, 6252, 6254, 6261, 6242, 6251, 6262, 6343, 8343};
constexpr int32_t kStartFlags2[] = {6500, 6501, 6558, 6400, 6402, 6404, 6407, 6409, 6411, 6413, 6431, 6433,
                                    6435, 6437, 6439, 6441, 8400, 8402, 8404, 8407, 8409, 8411, 8413, 8431,
                                    8433, 8435, 8437, 8439, 8441};
// Black with alpha 128, unlike the alpha 0 black that mClearMap hands to the same gradient call.
constexpr int32_t kBlack[4] = {0, 0, 0, 128};
// Byte offset inside a shop row of the 16-bit encyclopedia index, where -1 stands for a row
// without an entry.
constexpr size_t kShopBookIndexAt = 82;

// The array is sized once to hold the given number of vertices and its count is then put at 0, so
// the overlay starts empty however large it is.
void StartOverlay(stcVertexArray& verts, int32_t size) {
    verts.mInit();
    verts.mReset();
    verts.mSetColor(255, 255, 255, 128);
    verts.mResize(size);
    verts.mSetCount(0);
    verts.mPrimitiveKind = 5;
    verts.mPrimitiveMode = 1;
}

// Frees the pieces in one of the editor's arrays and leaves null in each slot, so a second pass
// over the same array does nothing. The record is reached through the unit, which is why flags8500
// is cleared before mRelease. Neither mStock nor mObjectKinds is touched: objects released this
// way do not return to the stock, as they do in clsMapEdit::mClearMap.
void ReleasePieces(clsCharacter** units, int32_t capacity) {
    for (int32_t i = 0; i < capacity; ++i) {
        clsCharacter* unit = units[i];
        if (unit == nullptr) continue;
        if (unit->mRecord != nullptr) unit->mRecord->flags8500 = 0;
        unit->mRelease();
        units[i] = nullptr;
    }
}

}  // namespace

// Looks the id up in the shop table and sets bit 0 of the matching encyclopedia mark. Ids outside
// 100-199 and a table that is not loaded are ignored. The first row with the id settles the
// matter, and since the bit is only or-ed in, registering the same object again changes nothing.
void gRegisterEditObjectInEncyclopedia(int32_t id) {
    if (id < 100 || id > 199 || g_MapEditShopData.mRows == nullptr) return;
    for (uint16_t i = 0; i < g_MapEditShopData.mCount; ++i) {
        const uint8_t* row = g_MapEditShopData.mRows[i].mBytes;
        if (Zant::Core::ReadU16(row) != id) continue;
        // Read as unsigned and then narrowed to signed, so a stored 65535 becomes the -1 tested
        // below.
        const auto book = static_cast<int16_t>(Zant::Core::ReadU16(row + kShopBookIndexAt));
        if (book == -1) return;
        // The mark pointer may be null for an index without a mark, so it is tested before the
        // write.
        if (uint8_t* mark = gMapEditMark(book)) *mark |= 1;
        return;
    }
}

void gMapEditClearPartRects(clsMapEdit* e) {
    std::memset(e->mPartRects, 0, sizeof e->mPartRects);
    e->mPartRectCount = 0;
}

void gMapEditClearMarks(clsMapEdit* e) {
    std::memset(e->mPieceMarks, 0, sizeof e->mPieceMarks);
    std::memset(e->mMarkerMarks, 0, sizeof e->mMarkerMarks);
}

// The marker is held in three places that must agree: the map gimmicks, the editor's placed flag
// and the third value of its entry in the record. The entry's other values are left as they were,
// so readers have to test that third value.
void gMapEditRemoveStartMarker(clsMapEdit* e) {
    g_MapGimmicks.mResetStartMarker();
    g_MapGimmicks.mStart = stcGimmickPos{};
    e->mStartMarkerPlaced = 0;
    e->mRecord.markers[0][2] = 0;
}

// Works like the start marker's removal, but the guests depend on this marker and are dropped with
// it.
void gMapEditRemoveMarker2(clsMapEdit* e) {
    g_MapGimmicks.mResetSub(0);
    g_MapGimmicks.mSub[0] = stcGimmickPos{};
    e->mMarker2Placed = 0;
    e->mRecord.markers[1][2] = 0;
    gMapEditReleaseGuests(e);
}

// Takes the guests off the map and out of the record. The pointers are only forgotten, not freed.
// Their character numbers are needed to find the roster records, so the array is emptied after the
// search and not during it.
void gMapEditReleaseGuests(clsMapEdit* e) {
    for (const stcCharaRecord* guest : e->mGuestUnits) {
        if (guest == nullptr) continue;
        // The whole capacity is searched, not just the filled part of the roster, and every record
        // that shares the guest's number has its flags8500 cleared.
        for (int32_t i = 0; i < kRosterCapacity; ++i) {
            stcCharaRecord* r = g_GameWork.mGetCharacter(i);
            if (r->charaNumber == guest->charaNumber) r->flags8500 = 0;
        }
    }
    for (stcCharaRecord*& guest : e->mGuestUnits) guest = nullptr;
    std::memset(e->mRecord.guestRecordIndex, 0, sizeof e->mRecord.guestRecordIndex);
    std::memset(e->mRecord.guestStatus, 0, sizeof e->mRecord.guestStatus);
    std::memset(e->mRecord.guestLevel, 0, sizeof e->mRecord.guestLevel);
    e->mGuestCursor = 0;
    e->mGuestCount = 0;
}

void gMapEditRemoveMarker3(clsMapEdit* e) {
    g_MapGimmicks.mResetKind11();
    g_MapGimmicks.mKind11 = stcGimmickPos{};
    e->mMarker3Placed = 0;
    e->mRecord.markers[2][2] = 0;
}

// Brings every editor field, the map globals and the flags to a known state, and sets the state to
// the main menu so that the next step runs there. The piece arrays are overwritten with null near
// the end without any release, so pieces from an earlier session must be gone before this is
// called.
void gMapEditStart(clsMapEdit* e) {
    // 1.
    gReleaseBattleMap();
    // 2.
    e->mState = kMapEditMainMenu;
    e->mMainMenuLevel = 0;
    e->mMainCursor = e->mEditMenuCursor = e->mTownMenuCursor = 0;
    // Row 1 is preselected here, unlike the menu cursors around it that start on row 0.
    e->mTownResetCursor = 1;
    e->mSlotCursor = 0;
    e->mListCursor = e->mListTop = 0;
    e->mAreaCursor = e->mAreaTop = e->mAreaMapCursor = e->mAreaMapTop = 0;
    e->mChooseStep = 0;
    e->mBgmCursor = e->mBgmTop = 0;
    e->mBgmPickRow = -1;
    e->mClearCursor = 0;
    e->mLastPlaceList = 4;
    // Selections are indexes in which 0 is a real piece, so -1 stands for nothing selected.
    e->mSelCharacter = e->mSelGeoSymbol = e->mSelGeoPanel = e->mSelPart = e->mSelObject = -1;
    e->mMovingPart = -1;
    e->mGeoSymbolKind = 4810;
    e->mGeoEffect = 0;
    e->mGeoColour = 0;
    e->mPanelColour = 1;
    // Row 1 is the "no" answer in gMapEditYesNoInput, so a hasty press of the decide button
    // refuses.
    e->mConfirmCursor = 1;
    e->mUnitListOpen = 0;
    e->mUnitDetail = 0;
    e->mStartMarkerPlaced = 0;
    e->mCharacterCount = 0;
    e->mGeoPanelCount = 0;
    e->mPartRectCount = 0;
    std::fill(std::begin(e->mCursorHome), std::end(e->mCursorHome), 0.0f);
    e->mCharaSubScreen = 255;
    e->mNothingElseSelected = 1;
    e->mNothingElseFlag = 1;
    e->mStockWord = 1;
    e->mPaintErrorShown = 0;
    // Frame counters of the multi-frame steps. gMapEditRestartStep counts in g_MapEditClearFrame
    // and does its work on exact frame numbers, so a leftover value would make it skip some of
    // them.
    g_MapEditKindClearFrame = g_MapEditResetFrame = g_MapEditClearFrame = 0;
    g_MapEditSubMenuOpen = 0;
    g_EditPartGrip = 0;
    // 3.
    e->mRecord.mClearSlot();
    // 4.
    StartOverlay(e->mPartAreaVerts, 98304);
    StartOverlay(e->mSpareRectVerts, 6);
    // 5.
    g_MapGimmicks.mSub[0].mX = g_MapGimmicks.mSub[0].mZ = -1.0f;
    g_MapGimmicks.mKind11.mX = g_MapGimmicks.mKind11.mZ = -1.0f;
    g_HexMap.m_partMeshCount = 0;
    gBgSetGradientColours(kBlack, kBlack, kBlack, kBlack);
    gSetCellMarkerAlpha(80);
    gSetEditorMarker(0);
    g_Cursor.mSetVisible(0);
    g_GameWork.g_MapType = 6;
    // 6.
    for (int32_t flag : kStartFlags) gSetGameFlag(flag);
    for (int32_t flag = 6200; flag <= 6235; ++flag) gSetGameFlag(flag);
    // 7. The first start only.
    if (e->mResourcesLoaded == 0) {
        // Pending unloads are served before the facility sheets, the picture source and the
        // dungeon icons are loaded.
        if (g_NoResidentObjMgr != nullptr) g_NoResidentObjMgr->mServiceUnloads();
        gSetGeoObjectFileDefault();
        gLoadFacilitySheetTextures();
        gMapEditSetPictureSource(e);
        gRestoreDungeonIconTextures();
        ++e->mResourceLoads;
        // Closes the block for later starts, which reuse what the first one loaded.
        e->mResourcesLoaded = 1;
    }
    // 8.
    gSetDirectionInputMode(2);
    for (int32_t flag : kStartFlags2) gSetGameFlag(flag);
    for (int32_t flag = 8500; flag <= 8523; ++flag) gSetGameFlag(flag);
    // 9. Rows the language hides have no slot and touch no owned count.
    for (uint16_t i = 0; g_MapEditShopData.mRows != nullptr && i < g_MapEditShopData.mCount; ++i) {
        const stcMapEditShopData& row = g_MapEditShopData.mRows[i];
        // The result indexes the owned counts below, so it is checked against both ends of the
        // stock first.
        const int32_t slot = gMapEditShopSlotOf(e, &row);
        if (slot < 0 || slot >= kMapEditStockSlots) continue;
        // An object the player owns at least one of is registered again on each start, which is
        // harmless because the mark is a single bit.
        if (g_GameWork.block3203208[slot] > 0) gRegisterEditObjectInEncyclopedia(Zant::Core::ReadU16(row.mBytes));
    }
    // 10.
    e->mModified = 0;
    e->mCursorPartMesh.mInit();
    e->mCursorPartMesh.mRow = nullptr;
    e->mCursorPartMesh.mMeshEntry = nullptr;
    e->mCursorPartMesh.mTextures = nullptr;
    // The ghost is released only if it is live, while its active mark is cleared either way.
    if (e->mObjectGhost.mIsActive()) e->mObjectGhost.mRelease();
    e->mObjectGhost.mActive = 0;
    // 11.
    for (clsCharacter*& unit : e->mCharacters) unit = nullptr;
    for (clsCharacter*& unit : e->mGeoSymbols) unit = nullptr;
    for (clsCharacter*& unit : e->mObjects) unit = nullptr;
    for (stcCharaRecord*& guest : e->mGuestUnits) guest = nullptr;
    e->mGeoSymbolCount = e->mObjectCount = e->mGuestCount = 0;
    gMapEditClearMarks(e);
    gMapEditClearPartRects(e);
    e->mCellStacks.clear();
    e->mSelStockPos = 0;
    // The shop and the slot screen open on their first rows.
    e->mShopMenuCursor = e->mShopCursor = e->mShopTop = e->mShopPhase = 0;
    e->mSlotScreenStep = 0;
    e->mCursorPartAngle = 0;
    e->mCursorPartRaise = 0;
    e->mGeoOptionsOpen = 0;
    e->mFieldSetupPending = 0;
    e->mPanelsSaved = 0;
    e->mMarker2Placed = 0;
    e->mMarker3Placed = 0;
    e->mBgmId = 56;
}

// Tears the edited map down in dependency order: pieces first, then markers, terrain and record,
// and only then the animation tables those pieces were using. Objects do not go back to the stock
// here, so a caller that wants them counted runs clsMapEdit::mClearMap beforehand, as the restart
// does.
void gMapEditReset(clsMapEdit* e) {
    // 1.
    ReleasePieces(e->mCharacters, kMapEditCharacters);
    ReleasePieces(e->mGeoSymbols, kMapEditGeoSymbols);
    ReleasePieces(e->mObjects, kMapEditObjects);
    // 2.
    if (e->mStartMarkerPlaced != 0) gMapEditRemoveStartMarker(e);
    // This is also the way the guests leave, so without a placed marker 2 the guest array is not
    // visited.
    if (e->mMarker2Placed != 0) gMapEditRemoveMarker2(e);
    if (e->mMarker3Placed != 0) gMapEditRemoveMarker3(e);
    // 3.
    gSetEditorMarker(0);
    gResetCellMarkers();
    g_PirateShipShown = 0;
    g_HexMap.mClearGrids();
    g_BattleMapLoaded = 0;
    // The emptied map keeps its size (the leave sequence made it 20 x 20).
    const int32_t width = g_HexMap.m_width, height = g_HexMap.m_height;
    // mReset loses the map size, which is why it was saved above and is written back after the
    // call.
    g_HexMap.mReset();
    g_HexMap.m_width = width;
    g_HexMap.m_height = height;
    g_HexMap.mResetPartSlots();
    for (C_TovMesh& mesh : g_HexMap.m_partMeshes) mesh.mInit();
    g_HexMap.m_partMeshCount = 0;
    gBgSetGradientColours(kBlack, kBlack, kBlack, kBlack);
    e->mGeoPanelCount = 0;
    // 4.
    gMapEditClearPartRects(e);
    e->mPartAreaVerts.mSetCount(0);
    e->mRecord.mClearSlot();
    gMapEditClearMarks(e);
    e->mCellStacks.clear();
    // 5.
    gRecountAnimeRefsMap();
    // The references have just been recounted with the pieces gone, so the tables only they used
    // now count as unreferred and can be dropped. Sweeping before the releases would keep them.
    gLoadAnimeTable_ReleaseByNotReferred();
    gWaitAnimeTablesAndRelease();
    gReleaseAnimeBank2();
    // 6.
    g_Cursor.mPos[0] = e->mCursorHome[0];
    g_Cursor.mPos[1] = e->mCursorHome[1];
    g_Cursor.mPos[2] = e->mCursorHome[2];
    g_Cursor.mSetVisible(0);
    g_GameCamera.mSetAngles(kMapEditCameraPitch, kMapEditCameraYaw, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(800.0f, 0.0f);
    // 7.
    e->mStockWord = 1;
    e->mGeoSymbolCount = e->mGeoPanelCount = e->mCharacterCount = e->mObjectCount = 0;
    // 8.
    for (int32_t i = 0; i < kRosterCapacity; ++i) gRecalcCharacter(g_GameWork.mGetCharacter(i), 0, 0);
    // 9.
    gEditBgmForScreen(e, 0);
    g_Cursor.mMouseDriven = 0;
}
