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
#include "game/rt560e/task/entry/map_edit_entry.h"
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
inline constexpr int32_t kTownMapCategoryCapacity = 400;

// The states the task dispatches on by name.
enum : uint8_t {
    kTownEditEntryMenu = 0,
    kTownEditEntryTalk = 1,
    kTownEditMenuTalk = 2,
    kTownEditView = 3,
    kTownEditMainMenu = 16,
    // The screens the entry menu, edit view and main menu lead to.
    kTownEditUnitMenu = 4,
    kTownEditAssign = 8,
    kTownEditUnitMove = 10,
    kTownEditPartList = 11,
    kTownEditPlacePart = 12,
    kTownEditMovePart = 13,
    kTownEditObjectList = 14,
    kTownEditArrangeMenu = 17,
    kTownEditArrangeConfirm = 18,
    kTownEditStoreConfirm = 19,
    kTownEditClearMenu = 20,
    kTownEditWholeMap = 27,
    kTownEditTextureList = 28,
    kTownEditQuit = 25,
    kTownEditLeave = 26,
};

// The states of the lists, placing, clearing, storing and resetting.
enum : uint8_t {
    kTownEditResidentList = 6,
    kTownEditNpcList = 7,
    kTownEditRosterList = 8,
    kTownEditPlacePerson = 9,
    kTownEditMoveUnit = 10,
    kTownEditPlaceObject = 15,
    kTownEditSaveConfirm = 19,
    kTownEditClearConfirm = 21,
    kTownEditClearing = 22,
    kTownEditResetConfirm = 23,
    kTownEditReset = 24,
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
    // The whole-map choice: its phase (0 area list, 1 map list, 2
    // confirmation, 3 loading) and the cursors of its two lists.
    int16_t mMapChoicePhase = 0, mCategoryCursor = 0, mCategoryTop = 0, mMapCursor = 0, mMapTop = 0;
    // The whole-map choice's categories: area codes (map id / 100 - 1) and
    // the map ids 30041 and 30004, which stand alone.
    uint16_t mCategories[kTownMapCategoryCapacity] = {};
    int16_t mCategoryCount = 0;
    // The MapEditMap.dat rows of the chosen category's reached maps: every
    // one of them (the list grows with the table, never past it).
    std::vector<uint16_t> mMapRows;
    // What the automatic arrangement lays out: bit 1 map parts, bit 2
    // residents, bit 4 town NPCs.
    uint8_t mArrangeKinds = 0;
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

    // ---- lists, placing, clearing, storing and resetting (one frame each)
    // The part list (state 11) and the object list (state 14), the resident
    // and town NPC lists (6, 7) and the roster list (8).
    void mPartListStep();
    void mObjectListStep();
    // State 4: the resident, town NPC or object list to open.
    void mUnitMenuStep();
    // State 28: the texture of the town's map parts.
    void mTextureListStep();
    void mResidentListStep();
    void mNpcListStep();
    void mRosterListStep();
    void mDrawPartCount() const;
    void mDrawObjectCount() const;
    void mDrawResidentCount() const;
    void mDrawNpcCount() const;
    // Placed part slot s's row, rotation and height into the placement
    // settings: 1 when the row changed.
    int32_t mTakePartSettings(int32_t slot);
    // Whether mObjectKind may be put on the cursor's cell: 0 yes, 1 no room,
    // 2 a blocked cell, 3 none in stock, 4 a seventeenth class, 5 more than
    // eight units there, 6 eight units with a person under the cursor.
    int32_t mCheckObjectPlace() const;
    // Placing a person (state 9), moving a unit (10), placing objects (15).
    void mPlacePersonStep();
    void mMoveUnitStep();
    void mPlaceObjectStep();
    // The object preview built for mObjectKind, and put on the cursor cell.
    void mSetupObjectPreview();
    void mObjectPreviewToCursor();
    // The clear menu (20), its confirmation (21) and the 8-frame clearing
    // (22); a kind hidden, then removed (0 the ground, 1 residents, 2 town
    // NPCs, 3 every person, 4 every object); every placed part removed.
    void mClearMenuStep();
    void mClearConfirmStep();
    void mClearStep();
    void mHideKind(int32_t kind);
    void mRemoveKind(int32_t kind);
    void mRemoveAllParts();
    // The storing confirmation (19), the reset confirmation (23) and the
    // 16-frame reset (24); the whole town cleared (the game work's record is
    // not touched).
    void mSaveConfirmStep();
    void mResetConfirmStep();
    void mResetStep();
    void mClearTown();
    // The field emptied for a new town: areas and marks gone, the ship not
    // shown, the terrain reset to an empty 20 x 20 map with its grids
    // rebuilt, and the event actors and the units hidden.
    void mEmptyTownField();
    // The person slots closed up: the persons keep their order (and carried
    // marks) in the first mPersonCount slots, the rest empty.
    void mClosePersonGaps();

    // ---- the automatic arrangement (town_arrange.cpp)
    // The menu of what to arrange (state 17) and its confirmation (18).
    void mArrangeMenuStep();
    void mArrangeConfirmStep();
    // Arranges the kinds (bit 1 map parts, unless the town is one whole map;
    // bit 2 residents; bit 4 town NPCs) at random, in one frame: 0 done, 1
    // no map part stands, 2 no resident or town NPC could be placed, 4 no
    // free battle unit. The person slots stay closed up.
    int32_t mArrange(int32_t kinds);
    // The available residents (which 0) or town NPCs (1) scattered over the
    // free cells with ground: 0 at least one placed, 2 none (also for any
    // other argument), 4 no free battle unit.
    int32_t mScatterPersons(int32_t which);
    // The ground laid anew from random map parts around cell (9, 9) on the
    // plain base map.
    void mRandomParts();
    // A MapEditCategory.dat row for a random part: rows 0-35 always, a later
    // row only while the shop's map part it stands for is bought; -1 when
    // the table has no row.
    static int32_t mRandomPartRow();

    // ---- the whole-map choice (town_map_choice.cpp)
    // State 27: an area (or a map standing alone), a reached map of it, yes
    // or no; yes loads the map behind a fade as the town's whole map.
    void mMapChoiceStep();
    // The categories offered (mCategories) from the unlocked MapEditMap.dat
    // rows.
    void mBuildMapCategories();
    // The reached maps of a category into mMapRows; their number.
    int32_t mCollectMaps(int32_t code);
    char mObjectPreviewName[56] = {};

    // ---- the town's units (town_units.cpp): picking, removing, creating,
    // carrying and stacking
    // What stands on the cursor's cell: the first person, the topmost
    // object (dropped when a person is found and objectsToo is 0) and the
    // first placed part.
    void mPickAtCursor(int32_t objectsToo);
    // A person taken off the board; the later persons move down. A negative
    // or empty slot does nothing.
    void mRemovePerson(int32_t slot);
    // An object taken off the board and back to stock (at most 99); the
    // later objects move down and the units stacked above it in its cell
    // sink by its height. 1 done; 0 for a slot outside 0..31 or empty.
    int32_t mRemoveObject(int32_t slot);
    // The carried units drawn opaque (0) or see-through (1).
    void mTintCarried(int32_t seeThrough);
    // The units standing beyond the map's width or height removed, or hidden.
    void mRemoveUnitsOutsideMap();
    void mHideUnitsOutsideMap();
    // The unit move (state 10) entered from the current state.
    void mBeginUnitMove();
    // A resident (kind 1, mResidents[index]) or town NPC (kind 2, mNpcs[index])
    // placed at the centre of the cell of (x, z), height y: its person slot,
    // or -1 when no battle unit or person slot is free.
    int32_t mCreatePerson(int32_t kind, float x, float y, float z, int32_t facing, int32_t index);
    // An object of a shop kind spawned and taken from stock: its object
    // slot, or -1.
    int32_t mCreateObject(float x, float y, float z, int32_t kind, int32_t level);
    // The carried marks of the units whose cells lie in the rectangle (ends
    // exclusive).
    void mMarkCarried(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t value);
    // Flag 1: the carried units moved by whole cells; flag 2: every unit's
    // height refreshed.
    void mShiftCarried(int32_t dx, int32_t dz, int32_t flags);
    // The units of one cell lifted into a stack, bottom first (filter 0 any,
    // 1 unmarked, 2 marked); the number of entries, at most ten.
    int32_t mTakeCellStack(int32_t x, int32_t z, stcCellStack* stack, int32_t filter);
    void mTakeAreaStacks(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t filter);
    // mCellStacks emptied first; cells with ground at their corner skipped.
    void mRetakeAreaStacks(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t filter);
    // The lifted units created again, bottom first, a person on top.
    void mPutBackStacks();
    void mRestackCell(int32_t x, int32_t z);
    // Every unit set on the ground or on the units below it.
    void mRefreshUnitHeights();

    // ---- entry menu, edit view and main menu (town_screens.cpp)
    void mEntryMenuStep();
    void mEditViewStep();
    void mMainMenuStep();
    // 0 ready; else the first failed check (1 a resident, 2 a town NPC not
    // standing in the town, 3 a person, 4 an object without ground or on a
    // blocked cell), shown as a message.
    int32_t mCheckReadyToStore();
    // The part move (state 13) of a placed slot begun with its units.
    void mStartPartMove(int32_t slot);
    void mSetupEditView();
    void mMainMenuDecide();
    bool mEditViewInput();
    void mDrawEditViewKeys() const;
    uint8_t mAssignClear = 0;
    // ---- part placement (state 12) and moving a placed part (state 13)
    // (town_place.cpp)
    void mPlacePartStep();
    void mMovePartStep();
    // The preview mesh of mPartRow built at the rotation, and placed at the
    // cursor (the footprint box too while mShowBox is set).
    void mSetupPreview(int32_t rotation);
    void mPlacePreview(int32_t rotation);
    void mRebuildBoxMarks();
    void mDrawPlaceWindows(int32_t check) const;

    // ---- placed parts (town_parts.cpp): raising, turning, removing and
    // moving them with the units on them, the part rectangles' outlines
    // The part's entry raised by a positive amount (it stands higher) or
    // lowered by a negative one; nothing when the height would leave -86..0.
    void mRaisePart(int32_t slot, int32_t amount);
    // The part turned by +90 or -90 about its centre with its units;
    // nothing changes when the turn is refused (edge, another part, a crowd).
    void mRotatePart(int32_t slot, int32_t angle);
    void mRemovePartAtCursor(int32_t x, int32_t z);
    // The slot's part centred on the cell (x, z) fits there.
    bool mCanMovePart(int32_t x, int32_t z, int32_t slot) const;
    // 0 allowed, 1 no free slot, 2 occupied or outside.
    int32_t mCanPlaceNewPart(int32_t x0, int32_t z0, int32_t width, int32_t depth) const;
    // 1 when no cell of the rectangle would hold more than nine units (or
    // nine with a person among them).
    int32_t mAreaStackingOk(int32_t x0, int32_t z0, int32_t x1, int32_t z1) const;
    // 1 when no two persons share a cell of the rectangle.
    int32_t mAreaPersonsApart(int32_t x0, int32_t z0, int32_t x1, int32_t z1) const;
    // The units inside the world rectangle (bounds included) moved up by
    // the amount.
    void mLiftUnitsInArea(float x0, float z0, float x1, float z1, int32_t amount);
    // kind 0 first move, 1 final move, 2 move back (carried units only).
    struct stcTurn {
        int32_t mKind;
        int32_t mX0, mZ0, mX1, mZ1;
        int32_t mTargetX0, mTargetZ0, mWidth, mDepth;
        int32_t mAngle;
    };
    void mTurnUnitsInArea(const stcTurn& turn);
    // The chosen part (mPartRow, mPartRotation, mPartRaise) put down with its
    // first cell at (x, z): 1 placed, 0 refused. noRebuild leaves the meshes,
    // textures and unit heights for the caller.
    int32_t mAddPart(int32_t x, int32_t z, int32_t noRebuild);
    // The placed part moved so that its footprint is centred on the cell.
    void mFinishPartMove(int32_t x, int32_t z, int32_t slot);
    // The first corner of a footprint of the extents centred on the cell.
    static int32_t mCentredCorner(int32_t cell, int32_t extent);
    // A shown rectangle appended; nothing once 64 are listed.
    void mAddArea(int32_t x0, int32_t z0, int32_t x1, int32_t z1);
    void mSetAreaShown(int32_t x, int32_t z, uint8_t value);
    void mRebuildAreaMarks();
    // Every placed part's mesh on the texture entry of mTextureId.
    void mApplyPartTextures();
    int32_t mMovingPart = -1, mSavedPartRow = 0, mSavedPartRotation = 0, mSavedPartRaise = 0;
    int32_t mMoveCellX = 0, mMoveCellZ = 0;
    float mBoxX0 = 0.0f, mBoxY = -0.5f, mBoxZ0 = 0.0f, mBoxX1 = 0.0f, mBoxZ1 = 0.0f;
    int32_t mShowBox = 0;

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
// 1 while button 6 holds a placed part in the edit view.
extern uint8_t g_TownPartHold;

void TownEditTask(int32_t firstCall);
// State 25 and state 26, one frame each.
void gTownEditQuitStep(clsTownEdit* editor);
void gTownEditLeaveStep(clsTownEdit* editor);
// The point the camera follows for a target (0 the cursor, 1-162 battle
// unit t - 1, 1001-1096 event actor t - 1001); false for every other.
bool gTownEditCameraTarget(int32_t target, float point[3]);
// The cursor's display update and its bob over the standing height of its
// cell (up to 6 units over the 60-frame cycle).
void gTownEditCursorBob();

// ---- the town map
// The game work's TownRecord built on the terrain map: 20 x 20 cells, the
// stored parts placed in order (a part the placement refuses is skipped
// and not counted), their models and textures, the height grid.
void gBuildTownMap();
// gBuildTownMap over a given record (the fuzz target and tests).
void gBuildTownMapFrom(const stcTownRecord* record);
// A digest (64-bit FNV-1a) of the record's bytes, which the traces of
// storing and restoring the town show.
uint64_t gTownRecordDigest(const stcTownRecord& record);
// The town's light: scene colour slot 0 set, its direction (0, 0, 1) turned
// by 305 degrees about x and a quarter turn about y, negated; colours 0.5,
// 2.5 and 0; handed to the renderer.
void gSetTownLights();

// A stored whole map put on the terrain map through the map editor's map
// loading (map number, sub number, the loading's flag): what battle set-up
// uses of a whole-map town.
void gTownLoadStoredMap(int32_t area, int32_t sub, int32_t flag);

// The frame counter of the reset (state 24); 0 outside it.
extern uint8_t g_TownResetStep;
// The frames left of the whole-map choice's loading; 0 outside it.
extern int32_t g_TownMapLoadCount;

// What the town editor's screens ask of the PC layer's windows. Installed by
// the game's start-up (gInstallGameHooks); until then the defaults draw
// nothing and the pointer lies over no cell.
struct stcTownScreenHooks {
    // A character's status window at (x, y) (mode 100 the full one).
    void (*mCharaStatusWindow)(int32_t x, int32_t y, const stcCharaRecord* record, int32_t mode);
    // The one-line help bar at the top of the screen.
    void (*mDrawTopHelpBar)(const char* text, const int32_t colour[4]);
    // A left press this frame with the pointer over the map cursor's cell.
    bool (*mMouseOverCursorCell)();
};
const stcTownScreenHooks& gTownScreenHooks();
// Null puts the defaults back.
void gSetTownScreenHooks(const stcTownScreenHooks* hooks);


// ---- the editors' stick (town_unit_place.cpp)
// The left stick pushed 20 or more gives a step of its push over the
// option's divisor (button 14 held: six tenths of it), turned by the camera's
// yaw, in *dx and *dz, and true; else both are left as they are and false.
bool gEditorStickStep(float* dx, float* dz);

// ---- placed parts of the town (town_parts.cpp)
// True when a cell of the ring around the part's rectangle at (x, z) has
// ground; false when the part would reach the map's far edges.
bool gTownPartTouchesGround(int32_t x, int32_t z, int32_t key);
// The map editor's part placement, sizes and cursor cell window for the town.
int32_t gTownPlacePart(int32_t slot, int32_t key, int32_t x, int32_t height, int32_t z, int32_t rotation);
int32_t gTownPartSizeX(int32_t key);
int32_t gTownPartSizeZ(int32_t key);
void gTownDrawCursorInfo();
