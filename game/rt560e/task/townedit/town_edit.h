#pragma once
// The town editor: its one object (g_TownEdit, made by the game's start-up
// and deleted by its shut-down), screen task 49 over it, and the town
// record's way between the editor, the game work's TownRecord and the
// terrain map (the town map that the editor, a script command and a
// battle's set-up build). Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/game/graphics/tovvertexarray.h"
#include "game/rt560e/task/mapedit/edit_base.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/wrap/tisk/other/tov3dobject.h"

inline constexpr int32_t kTownEditTaskId = 49;
inline constexpr int32_t kTownEditStateCount = 29;
inline constexpr int32_t kTownResidents = 24;
inline constexpr int32_t kTownNpcs = 14;
inline constexpr int32_t kTownPersons = 64;
inline constexpr int32_t kTownObjectUnits = 32;
inline constexpr int32_t kTownUnitSlots = kTownPersons + kTownObjectUnits;
inline constexpr int32_t kTownAreaCapacity = 64;
inline constexpr int32_t kTownStockKinds = 100;

// The states the task dispatches on by name.
enum : uint8_t {
    kTownEditEntryMenu = 0,
    kTownEditEntryTalk = 1,
    kTownEditMenuTalk = 2,
    kTownEditView = 3,
    kTownEditMainMenu = 16,
    kTownEditQuit = 25,
    kTownEditLeave = 26,
};

// The residents' classes and marker icons, and the town NPCs' classes.
extern const int16_t kResidentClasses[kTownResidents];
extern const int16_t kResidentIcons[kTownResidents];
extern const int16_t kTownNpcClasses[kTownNpcs];

// A character record's town placed flag: 1 while a unit of the town shows
// the record or, on a roster character, while it stands in a resident's
// place (character record reserve bytes 352-355, little-endian).
inline constexpr size_t kRecordTownPlacedByte = 352;
int32_t gTownPlacedFlag(const stcCharaRecord& record);
void gSetTownPlacedFlag(stcCharaRecord& record, int32_t value);

class clsTownEdit : public clsEditBase {
public:
    clsTownEdit();
    ~clsTownEdit() override;
    clsTownEdit(const clsTownEdit&) = delete;
    clsTownEdit& operator=(const clsTownEdit&) = delete;

    // The task's first frame: the edit view, every cursor 0, an empty
    // working record (texture 358), the overlays sized, the scene's
    // switches, flags and camera as the editor starts them.
    void mBeginEdit();
    // The town taken off the map: its units released (their records no
    // longer placed), cell markers rebuilt empty, the terrain and its part
    // slots reset (the placed-part count kept while game flag 3413 is set),
    // the record emptied, the camera put back; the next edit view builds
    // the scene again.
    void mReleaseScene();

    // 1 a resident, 2 a town NPC, 0 any other unit.
    int32_t mGetUnitKind(const clsCharacter* unit) const;
    // The resident or town NPC a unit shows; -1 none.
    int32_t mFindUnitRoster(const clsCharacter* unit) const;
    // The person slot whose unit shows the record; -1 none.
    int32_t mFindPersonOfRecord(const stcCharaRecord* record) const;
    // The resident whose working record it is, or the first of the class.
    int32_t mFindResidentRecord(const stcCharaRecord* record) const;
    int32_t mFindResidentByClass(int32_t classId) const;
    int32_t mTextureSet() const;
    int32_t mTextureVariant() const;
    // The 3010/330 pair rule: a roster character may be lent in a
    // resident's place (reason 1 already placed, 2 a class-330 character
    // while a resident shows class 3010), and a class-3010 resident may be
    // put back (reason 3 while a resident shows class 330).
    int32_t mCheckLendRoster(const stcCharaRecord* record, int32_t* reason) const;
    int32_t mCheckRestoreResident(const stcCharaRecord* record, int32_t* reason) const;

    void mClearCarried();
    void mClearAreas();
    void mRemoveAreaAt(uint8_t x, uint8_t z);
    void mRemoveArea(int32_t index);

    // ---- the stored town
    // The 24 residents and 14 town NPCs built and their availability
    // listed by their game flags.
    void mSetupResidents();
    // The editor filled from a stored record, which is checked first: the
    // counts held to 64 units, 64 parts and 32 objects; units of an unknown
    // class, of a resident or town NPC not yet available, or outside the
    // map, and objects of an unknown kind or outside the map, are dropped.
    void mRestoreTown(const stcTownRecord* record);
    // The resident's working record put back to its own; the unit slot
    // showing it, or the person count when none does.
    int32_t mResetResident(int32_t resident);
    // The record written from the editor (every byte 0 first).
    void mStoreTown(stcTownRecord* record);
    // The residents and town NPCs not yet available appended to the game
    // work's record at free places, so that each has a place once it is.
    void mStoreLockedUnits();
    // The same into a given record (mStoreLockedUnits' work).
    void mStoreLockedUnitsInto(stcTownRecord* record);

    // ---- the working copy of the town record
    stcTownRecord mRecord;
    stcTownPartEntry* mParts() { return mRecord.mParts; }

    // ---- task and screens
    uint8_t mState = 0;
    uint8_t mMoveReturnState = 0, mMenuReturnState = 0, mQuitReturnState = 0, mPartMoveReturnState = 0,
            mAssignReturnState = 0;
    uint8_t mMoveReturnDirMode = 0, mMenuReturnDirMode = 0, mQuitReturnDirMode = 0, mPartMoveReturnDirMode = 0,
            mAssignReturnDirMode = 0;
    // 0 the town is built of map parts, 1 it is one whole map.
    uint8_t mWholeMapMode = 0;
    int16_t mEntryCursor = 0;
    int16_t mUnitMenuCursor = 0, mUnitMenuTop = 0;
    int16_t mLayoutMenuCursor = 0;
    int16_t mResidentCursor = 0, mResidentTop = 0;
    int16_t mNpcCursor = 0, mNpcTop = 0;
    int16_t mRosterCursor = 0, mRosterTop = 0;
    int16_t mPartListCursor = 0, mPartListTop = 0;
    int16_t mTextureCursor = 0, mTextureTop = 0;
    int16_t mObjectListCursor = 0, mObjectListTop = 0;
    int16_t mMenuCursor = 0, mMenuTop = 0;
    int16_t mArrangeCursor = 0;
    int16_t mClearCursor = 0;
    int16_t mPlaceKind = 0;
    int16_t mDecideState = 6;
    uint8_t mListsFromView = 0;
    int16_t mMapChoiceStep = 0, mCategoryCursor = 0, mCategoryTop = 0, mMapCursor = 0, mMapTop = 0;
    int16_t mPersonUnderCursor = -1, mPartUnderCursor = -1, mObjectUnderCursor = -1;
    uint8_t mPersonFound = 0, mPartFound = 0, mObjectFound = 0;
    int16_t mPersonCount = 0;
    int16_t mObjectCount = 0;
    int32_t mPartRow = 0, mPartRotation = 0, mPartRaise = 0;
    int32_t mObjectKind = 0;
    int32_t mObjectKinds[kTownObjectUnits] = {};
    int32_t mStock[kTownStockKinds] = {};
    int32_t mNeedsSetup = 1;
    int16_t mConfirmCursor = 1;
    // The part rectangles placed or moved since entry: x0, z0, x1, z1 (end
    // exclusive) and shown, by column.
    uint8_t mAreaX0[kTownAreaCapacity] = {}, mAreaZ0[kTownAreaCapacity] = {}, mAreaX1[kTownAreaCapacity] = {},
            mAreaZ1[kTownAreaCapacity] = {}, mAreaShown[kTownAreaCapacity] = {};
    uint8_t mAreaCount = 0;
    uint16_t mSavedTexture = 0;
    int16_t mMapRow30041 = 0, mMapRow30004 = 0;

    // ---- display objects
    C_TovMesh mPreviewMesh;
    stcVertexArray mAreaMarks;
    stcVertexArray mBoxMarks;
    clsCharacter mObjectPreview;

    // ---- the town's units: 0-63 persons, 64-95 objects
    clsCharacter* mUnits[kTownUnitSlots] = {};
    std::vector<stcCellStack> mCellStacks;
    int32_t mPersonCarried[kTownPersons] = {};
    int32_t mObjectCarried[kTownObjectUnits] = {};

    // ---- residents and town NPCs
    stcCharaRecord mResidentDefaults[kTownResidents];
    stcCharaRecord mResidents[kTownResidents];
    int32_t mResidentRoster[kTownPersons] = {};
    stcCharaRecord mNpcs[kTownNpcs];
    uint8_t mResidentList[kTownResidents] = {};
    uint8_t mNpcList[kTownNpcs] = {};
    int32_t mResidentAvailable[kTownResidents] = {};
    int32_t mNpcAvailable[kTownNpcs] = {};
    int16_t mResidentListCount = 0;
    int16_t mNpcListCount = 0;

    // The free cell of a unit's place, its centre written to *x and *z in
    // world units, or -1 and -1 when none: the first cell (x outer, z inner
    // over the 80 x 80 grid) that is open (attribute 0), has ground (stand
    // height at its centre, truncated, below 0), holds at most 8 units and
    // is not the cell of one of the first n stored unit slots of the town
    // record. The editor's own state is not read.
    static void mFindFreeCell(float* x, float* z, int32_t n);
    // The same over a given record.
    static void mFindFreeCellIn(const stcTownRecord* record, float* x, float* z, int32_t n);
};

// Created by the game's start-up if absent; deleted by its shut-down.
extern clsTownEdit* g_TownEdit;
// The frame counters of the leave sequence (state 26) and of the clearing
// (state 22); 0 outside them.
extern uint8_t g_TownLeaveStep;
extern uint8_t g_TownClearStep;

void TownEditTask(int32_t firstCall);
// State 25 and state 26, one frame each.
void gTownEditQuitStep(clsTownEdit* editor);
void gTownEditLeaveStep(clsTownEdit* editor);
// The point the camera follows for a target (0 the cursor, 1-162 battle
// unit t - 1, 1001-1096 event actor t - 1001); false for every other.
bool gTownEditCameraTarget(int32_t target, float point[3]);

// ---- the town map
// The game work's TownRecord built on the terrain map: 20 x 20 cells, the
// stored parts placed in order (a part the placement refuses is skipped
// and not counted), their models and textures, the height grid.
void gBuildTownMap();
// gBuildTownMap over a given record (the fuzz target and tests).
void gBuildTownMapFrom(const stcTownRecord* record);
// The town's light: scene colour slot 0 set, its direction (0, 0, 1) turned
// by 305 degrees about x and a quarter turn about y, negated; colours 0.5,
// 2.5 and 0; handed to the renderer.
void gSetTownLights();

// ---- What the battle map set-up uses of a whole-map town (map area, sub).
// Stand-in until the town lists, placing, clearing and saving are built: it
// leaves the terrain as it is.
void gTownEditLoadBaseTerrain(clsTownEdit* editor, int32_t area, int32_t sub);
