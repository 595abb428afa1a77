/*
 * Starts and ends a town editing session and answers questions about who is placed in it.
 * mBeginEdit puts cursors, counts, record, mark arrays and camera into their starting state, and
 * mReleaseScene takes units and map down again and asks for a new setup. A unit is tied to its
 * roster entry through its mRecord pointer, which the find methods compare by address for
 * residents and by class for NPCs. A placed flag kept inside each character record decides whether
 * that character can still be lent. Marked areas are held in parallel byte columns that share one
 * index and one count.
 */
#include "game/rt560e/task/townedit/town_edit.h"

#include <cstring>

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_colour.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"

clsTownEdit* g_TownEdit = nullptr;

const int16_t kResidentClasses[kTownResidents] = {3001, 3002, 3003, 3004, 3005, 3006, 3008, 3009,
                                                  3010, 3011, 3114, 3115, 3116, 3119, 3121, 3534,
                                                  3540, 3022, 3023, 3018, 3021, 3012, 3015, 3024};
const int16_t kResidentIcons[kTownResidents] = {6, 7, 1, 2, 3, 4, 10, 8, 5, 9, 15, 14,
                                                16, 21, 23, 20, 24, 26, 25, 30, 28, 29, 31, 32};
// mGetUnitKind treats a unit as an NPC when its class is listed here, so a class missing from this
// table yields kind 0 unless the unit is a resident.
const int16_t kTownNpcClasses[kTownNpcs] = {3101, 3102, 3103, 3104, 3105, 3106, 3107,
                                            3108, 3109, 3112, 120, 240, 250, 610};

// The flag takes four bytes of the record's reserve. Should the offset or the reserve change so
// that they no longer fit, the build stops instead of the accessors running past the array.
static_assert(kRecordTownPlacedByte + 4 <= sizeof(stcCharaRecord{}.reserve));

// Puts the flag together byte by byte, lowest first, so neither alignment nor the machine's byte
// order matters: bytes 0, 1, 0, 0 read as 256.
int32_t gTownPlacedFlag(const stcCharaRecord& record) {
    const uint8_t* p = record.reserve + kRecordTownPlacedByte;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Writes the same lowest-first order that gTownPlacedFlag reads. Shifting the unsigned value keeps
// negatives intact: -1 is stored as four bytes of 255 and reads back as -1.
void gSetTownPlacedFlag(stcCharaRecord& record, int32_t value) {
    uint8_t* p = record.reserve + kRecordTownPlacedByte;
    const auto v = static_cast<uint32_t>(value);
    for (int32_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

namespace {

constexpr float kTownCameraDistance = 800.0f;
// The angles are in radians: a pitch of 30 degrees, and below it a yaw of 45 degrees.
constexpr float kTownCameraPitch = 0.5235988f;
constexpr float kTownCameraYaw = 0.7853982f;
constexpr int32_t kAreaMarkVertices = 98304;
constexpr int32_t kBoxMarkVertices = 6;

void TownPrepareMarks(stcVertexArray& marks, int32_t vertices) {
    marks.mInit();
    // The vertices' own colours, unscaled (an array's colour scales its
    // vertices', and a new array's is 0: nothing would show).
    marks.mSetColor(255, 255, 255, 255);
    marks.mResize(vertices);
    // The count goes back to 0 after the resize, so the array begins without marks but with room
    // for the given number of vertices.
    marks.mSetCount(0);
    marks.mPrimitiveKind = 5;
    marks.mPrimitiveMode = 1;
}

void TownCameraAtOnce() {
    g_GameCamera.mSetAngles(kTownCameraPitch, kTownCameraYaw, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(kTownCameraDistance, 0.0f);
}

}  // namespace

// Sets just the previews, the record and the resident roster; mBeginEdit puts the cursors, counts
// and unit slots into their starting state before editing.
clsTownEdit::clsTownEdit() : mRecord{} {
    mPreviewMesh.mInit();
    mPreviewMesh.mRow = nullptr;
    mPreviewMesh.mMeshEntry = nullptr;
    mPreviewMesh.mTextures = nullptr;
    mObjectPreview.mActive = 0;
    for (int32_t& r : mResidentRoster) r = -1;
}

// Releases the two mark arrays that mBeginEdit sized. Units are not released here; mReleaseScene
// does that.
clsTownEdit::~clsTownEdit() {
    mAreaMarks.mRelease();
    mBoxMarks.mRelease();
}

void clsTownEdit::mBeginEdit() {
    mState = kTownEditView;
    mEntryCursor = mUnitMenuCursor = mUnitMenuTop = mLayoutMenuCursor = 0;
    mResidentCursor = mResidentTop = mNpcCursor = mNpcTop = mRosterCursor = mRosterTop = 0;
    mPartListCursor = mPartListTop = mTextureCursor = mTextureTop = mObjectListCursor = mObjectListTop = 0;
    mMenuCursor = mMenuTop = mArrangeCursor = mClearCursor = 0;
    mMapChoicePhase = mCategoryCursor = mCategoryTop = mMapCursor = mMapTop = 0;
    // 1 is the no row, so a confirmation does not open on yes.
    mConfirmCursor = 1;
    // -1 stands for nothing under the cursor, because 0 is a valid slot.
    mObjectUnderCursor = mPersonUnderCursor = mPartUnderCursor = -1;
    mNeedsSetup = 1;
    mPersonCount = mObjectCount = 0;
    mDecideState = 6;

    mRecord = stcTownRecord{};
    mRecord.mTextureId = kTownDefaultTexture;

    TownPrepareMarks(mAreaMarks, kAreaMarkVertices);
    TownPrepareMarks(mBoxMarks, kBoxMarkVertices);

    g_HexMap.m_partMeshCount = 0;
    gResetBgColours();
    g_GameWork.g_CameraDistance = static_cast<int16_t>(kTownCameraDistance);
    gSetDirectionInputMode(2);
    gSetEditorMarker(0);
    g_Cursor.mSetVisible(0);
    gSetGameModeType(2);
    for (int32_t flag : {3798, 6500, 6501, 6558}) gSetGameFlag(flag);

    mMapRow30041 = mMapRow30004 = 0;
    mObjectKind = 0;
    mAreaCount = 0;
    // The slots are emptied without releasing anything, so units of an earlier session must
    // already have gone through mReleaseScene. Otherwise they would be lost with their placed
    // flags still set.
    for (clsCharacter*& unit : mUnits) unit = nullptr;
    mObjectPreview.mResetUnitState();
    mObjectPreview.mRelease();
    mPartRotation = mPartRaise = 0;

    TownCameraAtOnce();
    mBgmId = 56;
}

// Takes the scene down in dependent order: units first, then the map and its meshes, then the
// record, and last the animation tables. mResetStep also uses it in the middle of a session and
// afterwards undoes the parts it does not want.
void clsTownEdit::mReleaseScene() {
    for (clsCharacter*& unit : mUnits) {
        if (unit == nullptr) continue;
        if (unit->mRecord != nullptr) gSetTownPlacedFlag(*unit->mRecord, 0);
        unit->mRelease();
        unit = nullptr;
    }
    gResetCellMarkers();
    gRebuildCellMarkers();

    g_PirateShipShown = 0;
    g_HexMap.mClearGrids();
    g_BattleMapLoaded = 0;
    g_MapColour.mApply = 0;
    // Read before the map is reset, so that the number of meshes to initialise does not depend on
    // what the reset does to the count.
    const int32_t placed = g_HexMap.m_partMeshCount;
    g_HexMap.mReset();
    g_HexMap.mResetPartSlots();
    const int32_t meshes = placed < 0 ? 0 : (placed > kPartMeshCapacity ? kPartMeshCapacity : placed);
    for (int32_t i = 0; i < meshes; ++i) g_HexMap.m_partMeshes[i].mInit();
    // With flag 3413 set, the earlier count is kept although the meshes have been initialised;
    // otherwise it becomes 0.
    g_HexMap.m_partMeshCount = gCheckGameFlag(3413) != 0 ? placed : 0;

    gResetBgColours();
    mClearAreas();
    mAreaMarks.mSetCount(0);

    mRecord = stcTownRecord{};
    mRecord.mTextureId = kTownDefaultTexture;
    g_BattleMapLoaded = 0;

    // The references are counted anew once the units are gone, and the release of unreferenced
    // tables relies on that count, so these two calls must stay in this order.
    gRecountAnimeRefsMap();
    gLoadAnimeTable_ReleaseByNotReferred();
    if (gCheckGameFlag(3413) != 0 || gCheckGameFlag(3221) != 0) {
        gWaitAnimeTablesAndRelease();
        gReleaseAnimeBank2();
    }

    gSetEditorMarker(0);
    g_Cursor.mSetVisible(0);
    TownCameraAtOnce();

    mPersonCount = mObjectCount = 0;
    mNeedsSetup = 1;
    g_Cursor.mMouseDriven = 0;
}

// Returns 1 for a resident, 2 for an NPC and 0 for neither, including a null unit or one without a
// record. Residents are tested first and by address, so a resident whose class is also in the NPC
// table still counts as a resident.
int32_t clsTownEdit::mGetUnitKind(const clsCharacter* unit) const {
    if (unit == nullptr || unit->mRecord == nullptr) return 0;
    for (const stcCharaRecord& r : mResidents)
        if (unit->mRecord == &r) return 1;
    for (int16_t c : kTownNpcClasses)
        if (unit->mRecord->classId == static_cast<uint16_t>(c)) return 2;
    return 0;
}

// The index refers to the resident array for kind 1 and to the NPC array for kind 2, so the same
// number can mean either; callers need mGetUnitKind to tell them apart. -1 means not found.
int32_t clsTownEdit::mFindUnitRoster(const clsCharacter* unit) const {
    switch (mGetUnitKind(unit)) {
        case 1: return mFindResidentRecord(unit->mRecord);
        case 2:
            for (int32_t t = 0; t < kTownNpcs; ++t)
                if (mNpcs[t].classId == unit->mRecord->classId) return t;
            return -1;
        default: return -1;
    }
}

// Looks no further than mPersonCount, which works because mClosePersonGaps keeps persons in the
// front slots. A null record would match the first unit that has none.
int32_t clsTownEdit::mFindPersonOfRecord(const stcCharaRecord* record) const {
    for (int32_t i = 0; i < mPersonCount && i < kTownPersons; ++i)
        if (mUnits[i] != nullptr && mUnits[i]->mRecord == record) return i;
    return -1;
}

// Compares addresses, so a copy of a resident's record, or null, gives -1.
int32_t clsTownEdit::mFindResidentRecord(const stcCharaRecord* record) const {
    for (int32_t i = 0; i < kTownResidents; ++i)
        if (&mResidents[i] == record) return i;
    return -1;
}

int32_t clsTownEdit::mFindResidentByClass(int32_t classId) const {
    for (int32_t i = 0; i < kTownResidents; ++i)
        if (mResidents[i].classId == classId) return i;
    return -1;
}

int32_t clsTownEdit::mTextureSet() const { return gMapEditTextureSet(nullptr, mRecord.mTextureId); }
int32_t clsTownEdit::mTextureVariant() const { return gMapEditTextureVariant(nullptr, mRecord.mTextureId); }

// Returns 1 if the character may be lent, else 0 with the reason: 1 already placed, 2 class 330
// while a resident has class 3010. The placed test comes first, so a character failing both
// reports 1. A null record is refused with reason 0, and the caller may pass no reason pointer.
int32_t clsTownEdit::mCheckLendRoster(const stcCharaRecord* record, int32_t* reason) const {
    int32_t dummy = 0;
    int32_t& why = reason != nullptr ? *reason : dummy;
    why = 0;
    if (record == nullptr) return 0;
    if (gTownPlacedFlag(*record) != 0) {
        why = 1;
        return 0;
    }
    if (record->classId == 330 && mFindResidentByClass(3010) >= 0) {
        why = 2;
        return 0;
    }
    return 1;
}

// The counterpart of mCheckLendRoster: class 3010 cannot return while a resident has class 330,
// with reason 3. Between them the two checks keep both classes from being residents at once.
int32_t clsTownEdit::mCheckRestoreResident(const stcCharaRecord* record, int32_t* reason) const {
    int32_t dummy = 0;
    int32_t& why = reason != nullptr ? *reason : dummy;
    why = 0;
    if (record == nullptr) return 0;
    if (record->classId == 3010 && mFindResidentByClass(330) >= 0) {
        why = 3;
        return 0;
    }
    return 1;
}

void clsTownEdit::mClearCarried() {
    std::memset(mPersonCarried, 0, sizeof mPersonCarried);
    std::memset(mObjectCarried, 0, sizeof mObjectCarried);
}

void clsTownEdit::mClearAreas() {
    for (uint8_t* column : {mAreaX0, mAreaZ0, mAreaX1, mAreaZ1, mAreaShown}) std::memset(column, 0, kTownAreaCapacity);
    mAreaCount = 0;
}

// Moves the later entries down by one in all five columns, so an index still describes one area.
// Removing index 1 from 4, 7, 9 leaves 4, 9 with a zero at the end of the column. For the last
// index the move has length 0 and just the zero is written.
void clsTownEdit::mRemoveArea(int32_t index) {
    if (index < 0 || index >= kTownAreaCapacity) return;
    for (uint8_t* column : {mAreaX0, mAreaZ0, mAreaX1, mAreaZ1, mAreaShown}) {
        std::memmove(column + index, column + index + 1, static_cast<size_t>(kTownAreaCapacity - index - 1));
        column[kTownAreaCapacity - 1] = 0;
    }
    if (mAreaCount > 0) --mAreaCount;
}

void clsTownEdit::mRemoveAreaAt(uint8_t x, uint8_t z) {
    const int32_t count = mAreaCount > kTownAreaCapacity ? kTownAreaCapacity : mAreaCount;
    for (int32_t i = 0; i < count; ++i) {
        // The end cells are exclusive: an area from 2 to 5 covers 2, 3 and 4. The walk stops at
        // the first match, so where areas overlap the one with the lowest index goes.
        if (mAreaX0[i] <= x && x < mAreaX1[i] && mAreaZ0[i] <= z && z < mAreaZ1[i]) {
            mRemoveArea(i);
            return;
        }
    }
}
