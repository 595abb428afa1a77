#pragma once
// The map editor: its one object, alive from the game's start-up to its
// shut-down (g_MapEdit), and screen task 48, which runs one step of the
// editor's state machine a frame and then its frame tail (camera, terrain,
// overlays, placed pieces). Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/game/graphics/tovvertexarray.h"
#include "game/rt560e/task/mapedit/edit_base.h"
#include "game/wrap/tisk/other/tov3dobject.h"
#include "game/rt560e/task/entry/map_edit_entry.h"

// The editing field's camera, looking down on the map: pitch 30 degrees,
// yaw 45 degrees (the camera takes radians).
inline constexpr float kMapEditCameraPitch = 0.5235988f;
inline constexpr float kMapEditCameraYaw = 0.7853982f;
inline constexpr int32_t kMapEditStateCount = 74;
inline constexpr int32_t kMapEditCharacters = 15;
inline constexpr int32_t kMapEditGeoSymbols = 50;
inline constexpr int32_t kMapEditObjects = 32;
inline constexpr int32_t kMapEditPieces = kMapEditCharacters + kMapEditGeoSymbols + kMapEditObjects;
inline constexpr int32_t kMapEditGuests = 15;
inline constexpr int32_t kMapEditPartRects = 64;
inline constexpr int32_t kMapEditAreaCapacity = 80;
inline constexpr int32_t kMapEditAreaMapCapacity = 128;
inline constexpr int32_t kMapEditStoredArea = 17;
inline constexpr int32_t kMapEditStockSlots = 100;

// The states the task dispatches on by name.
enum : uint8_t {
    kMapEditMainMenu = 0,
    kMapEditField = 1,
    kMapEditCarry = 6,
    kMapEditCharaMenu = 12,
    kMapEditEditMenu = 13,
    kMapEditSettings = 14,
    kMapEditStoreConfirm = 24,
    kMapEditClearMenu = 25,
    kMapEditRestartConfirm = 28,
    kMapEditRestart = 29,
    kMapEditLeaveConfirm = 30,
    kMapEditSlots = 35,
    kMapEditShop = 36,
    kMapEditTestSlots = 42,
    kMapEditCategoryList = 46,
    kMapEditPartPlace = 47,
    kMapEditPartMove = 48,
    kMapEditGuestScreen = 52,
    kMapEditHelpTalk = 60,
    kMapEditBgmPicker = 16,
    kMapEditKindClear = 27,
    kMapEditChooseMap = 41,
    kMapEditLeave = 31,
    kMapEditFadeToTest = 62,
    kMapEditTestStart = 63,
};

class clsTovTexture;

class clsMapEdit : public clsEditBase {
public:
    clsMapEdit();
    ~clsMapEdit() override;
    clsMapEdit(const clsMapEdit&) = delete;
    clsMapEdit& operator=(const clsMapEdit&) = delete;

    // The map's music byte of the working record.
    uint8_t* mRecordBgm() { return &mRecord.bgm; }
    // Every placed piece taken off the editor's lists (the units themselves
    // hidden), the counts 0, the part rectangles gone.
    void mClearMap();
    // The pieces of one kind taken off (0 terrain, 1 characters, 2 geo
    // symbols, 3 geo panels, 4 objects).
    void mClearKind(int32_t kind);
    // The object variant the game rules ask the editor to show.
    void mSelectVariant(int32_t variant) { mShownVariant = variant; }

    // Fills a stored map slot from the editor: every byte first 0, then the
    // placed characters and guests with their records and the two sums, the
    // geo symbols, objects, geo panels (at most 512), the markers placed,
    // the counts, the source map id (1801 with placed parts, else the
    // current map's), the settings of the working record, the lights and
    // the layout byte. The part list and the layout copy are the caller's.
    void mStoreMapRecord(stcEditedMap* slot) const;

    // What stands on cell (x, z) taken off the map into `stack`, lowest
    // stack level first, after the entries it holds, while it has room:
    // units past its ten entries stay standing. Filter 0 every unit, 1
    // unmarked ones only, 2 marked ones only. The stack's entry count.
    int32_t mTakeCellStack(int32_t x, int32_t z, stcCellStack* stack, int32_t filter);
    // Every cell of [x0, x1) x [z0, z1) lifted into the stacks already kept
    // for it, or into a new stack kept when it took anything.
    void mTakeAreaStacks(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t filter);
    // The kept stacks dropped, then the rectangle lifted afresh, skipping
    // cells whose corner point lies below the ground.
    void mRetakeAreaStacks(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t filter);
    // The mark of every placed piece and placed marker on [x0, x1) x
    // [z0, z1) set to `value`.
    void mMarkArea(int32_t x0, int32_t z0, int32_t x1, int32_t z1, uint32_t value);
    // An active part rectangle appended (nothing past 64); the active byte
    // of the first rectangle holding cell (x, z).
    void mAddPartRect(int32_t x0, int32_t z0, int32_t x1, int32_t z1);
    void mSetPartRectFlag(int32_t x, int32_t z, uint8_t value);

    // The lists of the map choice: the areas offered (entries whose low
    // byte is the area, map id / 100 - 1), and the maps of one area
    // (MapEditMap.dat rows, or 1-3 for the stored slots of area 17); the
    // number of maps.
    void mBuildMapAreaList();
    int32_t mBuildAreaMapList(int32_t area);

    // The preview of the cursor part (MapEditCategory.dat row
    // mCursorPartRow) at the angle in degrees: its model in 3D row 16 on
    // mCursorPartMesh, its wall feet reaching mCursorPartRaise + 12 (vertex
    // kind 2; 12 for the others), with the map texture's part texture.
    // Nothing when no definition carries the row's key.
    void mSetupCursorPart(int32_t angle);

    // The editor's map kind and what the look-ups derive from it.
    int32_t mGetLayoutKind() const { return mLayoutKind; }
    int32_t mGetKindSpan() const { return mLayoutKind == 1 ? 12 : 6; }
    int32_t mTextureSet() const;
    int32_t mTextureVariant() const;

    // ---- shared piece and part operations
    // What lies under the map cursor: the eight selected bytes and the
    // indices (-1 none), refreshed by the selection step.
    void mSelectUnderCursor(int32_t keepAll);
    // Marked pieces half transparent (mode 1) or every piece plain (mode 0).
    void mTintMarked(int32_t mode);
    // 1 when the pieces of [x0, x1) x [z0, z1) may stand as they are.
    int32_t mCheckArea(int32_t x0, int32_t z0, int32_t x1, int32_t z1) const;
    // 1 when no cell of the rectangle holds too many units.
    int32_t mCheckStacks(int32_t x0, int32_t z0, int32_t x1, int32_t z1) const;
    // 1 when an object of the same kind touches cell (x, z) at the height.
    int32_t mObjectTouchesSameKind(int32_t x, float height, int32_t z, int32_t objectClass, int32_t own) const;
    // The pieces standing on open cells of the world rectangle moved up by
    // the amount (heights grow downwards), stand heights and markers after.
    void mShiftAreaHeight(float x0, float z0, float x1, float z1, int32_t amount);
    // A placed part raised (positive amount) or lowered; refused when its
    // height leaves -86..0 or its pieces may not stand there.
    void mRaisePart(int32_t slot, int32_t amount);
    // The pieces of one rectangle turned onto another: mode 0 trial, 1 for
    // real (geo panels too), 2 undo of a trial (marked pieces only).
    void mRotateAreaPieces(int32_t mode, int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t nx, int32_t nz,
                           int32_t width, int32_t depth, int32_t angle);
    // A placed part turned by +90 or -90 with everything on it; 1 when it
    // turned.
    int32_t mRotatePart(int32_t slot, int32_t angle);
    // The footprint overlay drawn from the active part rectangles.
    void mRebuildPartFootprints();
    // Every placed part taken off the terrain: the part rectangles emptied,
    // the slots freed, the record's part count down to 0.
    void mRemoveAllParts();
    // The characters, geo symbols and objects standing at or past the map's
    // width or depth removed (objects back to stock), and the markers there
    // taken off (the second with its guests).
    void mRemoveOutsidePieces();

    // ---- spawning units into the editor's slots (map_spawn.cpp)
    // A roster character as a unit at (x, y, z) facing the angle, in the
    // first free character slot: placed, status 1, its status icon 18 above
    // it. The slot, or -1 (no slot free, no unit free, a bad roster index).
    // Without `refresh` the situational bonus and the parameters stay as
    // they are (the composition's party).
    int32_t mSpawnCharacter(int32_t roster, float x, float y, float z, int32_t facing, bool refresh = true);
    // A geo symbol of the class at the cell centre under (x, z), with the
    // colour's and effect's pose and, for a colour, the value. The battle
    // unit index; -1 with no slot free, the spawn's negative result with no
    // unit free.
    int32_t mSpawnGeoSymbol(int32_t classId, int32_t level, float x, float y, float z, int32_t colour,
                            int32_t effect, int32_t value);
    // An object of the stock kind (the kind-th offered object row of the
    // shop table) at the cell centre under (x, z), one taken from its stock
    // (never below 0). The slot, or -1 with nothing changed.
    int32_t mSpawnObject(int32_t x, int32_t y, int32_t z, int32_t kind, int32_t level);

    // ---- characters, markers, geo symbols, panels and objects on the map
    // (map_characters.cpp, map_geo.cpp, map_objects.cpp)
    // Every placed character, geo symbol and object standing in the cell
    // gets its stack level anew: the editor's units at or below it.
    void mRestackCell(int32_t x, int32_t z);
    // The object preview onto the cursor's cell at its standing height.
    void mMoveObjectGhost();
    int16_t mRosterCursor = 0;
    int16_t mRosterTop = 0;
    uint8_t mRosterUnitShown = 0;
    int32_t mRosterUnitSlot = 0;
    int16_t mCharaMenuCursor = 0;
    int16_t mCharaMenuTop = 0;
    int16_t mGeoListCursor = 0;
    int16_t mGeoListTop = 0;
    int16_t mGeoOptionsCursor = 0;
    int16_t mGeoMenuCursor = 0;
    int16_t mPanelListCursor = 0;
    int16_t mObjListCursor = 0;
    int16_t mObjListTop = 0;
    // The marker the marker tabs place: 0 start, 1 second, 2 third.
    int32_t mMarkerKind = 0;
    // The cells last painted and erased while the button stayed down.
    int32_t mLastPaintCell[2] = {-1, -1};
    int32_t mLastEraseCell[2] = {-1, -1};

    // ---- edited map and task
    stcEditedMap mRecord;
    uint8_t mState = 0;
    // The main menu: its level (0 top, 1 edit, 2 town, 3 town reset, 4
    // system options) and a cursor for each; the slot under the slot
    // screen's cursor and the slot edited.
    int16_t mMainMenuLevel = 0;
    int16_t mMainCursor = 0;
    int16_t mEditMenuCursor = 0;
    int16_t mTownMenuCursor = 0;
    int16_t mTownResetCursor = 1;
    int16_t mSlotCursor = 0;
    int16_t mMapSlot = 0;
    // 1 once the editor took its sheet textures and geo object set (its
    // first start); the leave through the main menu clears it.
    uint8_t mResourcesLoaded = 0;
    int32_t mResourceLoads = 0;
    // The sheets the shop and object lists draw from (part pictures, object
    // pictures, map-texture pictures), taken from the facility layer.
    clsTovTexture* mSheetTextures[3] = {};
    // The editing field builds its scene on its next frame when 1.
    int32_t mFieldSetupPending = 0;
    // The selection under the cursor.
    uint8_t mCharacterSelected = 0;
    uint8_t mGeoSymbolSelected = 0;
    uint8_t mGeoPanelSelected = 0;
    uint8_t mStartMarkerSelected = 0;
    uint8_t mMarker2Selected = 0;
    uint8_t mMarker3Selected = 0;
    uint8_t mPartSelected = 0;
    uint8_t mObjectSelected = 0;
    int16_t mSelCharacter = -1;
    int16_t mSelGeoSymbol = -1;
    int16_t mSelGeoPanel = -1;
    int16_t mSelPart = -1;
    int16_t mSelObject = -1;
    // Markers placed (start, second, third).
    int32_t mStartMarkerPlaced = 0;
    int32_t mMarker2Placed = 0;
    int32_t mMarker3Placed = 0;
    // Screens left from the editing field and the state and direction
    // input mode each returns to.
    uint8_t mCarryReturnState = 1;
    uint8_t mCarryReturnInputMode = 0;
    uint8_t mCharaMenuReturnState = 1;
    uint8_t mCharaMenuReturnInputMode = 0;
    uint8_t mOptionReturnState = 1;
    uint8_t mOptionReturnInputMode = 0;
    uint8_t mPartMoveReturnState = 1;
    uint8_t mPlaceListFromField = 0;
    uint8_t mGuestEntry = 0;
    int16_t mLastPlaceList = 4;
    // The placed-characters list of the editing field.
    int32_t mUnitListOpen = 0;
    int32_t mUnitDetail = 0;
    int16_t mListCursor = 0;
    int16_t mListTop = 0;
    // The part move's hand-over: the part, its row, angle and raise and
    // first cell, the panels lifted off it.
    int16_t mMovingPart = -1;
    int32_t mMoveRow = 0, mMoveAngle = 0, mMoveRaise = 0, mMoveX = 0, mMoveZ = 0;
    uint8_t mPanelsSaved = 0;
    std::vector<uint8_t> mSavedPanels;
    // Choices of the geo screens and the other screens' words the start
    // resets.
    int32_t mGeoSymbolKind = 4810;
    int32_t mGeoSymbolValue = 0;
    int32_t mGeoEffect = 0;
    int32_t mGeoColour = 0;
    int32_t mPanelColour = 1;
    uint8_t mCharaSubScreen = 255;
    int32_t mNothingElseSelected = 1;
    int32_t mNothingElseFlag = 1;
    int32_t mSelStockPos = 0;
    int32_t mGeoOptionsOpen = 0;
    float mCursorHome[3] = {};
    // Objects still in stock per shop slot, and the word after it.
    int32_t mStock[kMapEditStockSlots] = {};
    // The guest screen's cursor word.
    int32_t mGuestCursor = 0;
    int32_t mStockWord = 1;
    uint8_t mClearCursor = 0;
    uint8_t mPaintErrorShown = 0;
    // The marker value the editor and the test battle's exit set.
    int32_t mEditorMarkerValue = 0;
    int32_t mShownVariant = -1;

    // ---- display objects
    C_TovMesh mCursorPartMesh;
    int32_t mCursorPartRow = 0;
    int32_t mCursorPartAngle = 0;
    int32_t mCursorPartRaise = 0;
    stcVertexArray mPartAreaVerts;
    stcVertexArray mSpareRectVerts;
    clsCharacter mObjectGhost;

    // ---- placed pieces
    clsCharacter* mCharacters[kMapEditCharacters] = {};
    clsCharacter* mGeoSymbols[kMapEditGeoSymbols] = {};
    clsCharacter* mObjects[kMapEditObjects] = {};
    int16_t mCharacterCount = 0;
    int16_t mGeoSymbolCount = 0;
    int16_t mGeoPanelCount = 0;
    int16_t mObjectCount = 0;
    int16_t mGuestCount = 0;
    // Marks of the characters, geo symbols and objects (in that order), then
    // of the start, second and third markers.
    uint32_t mPieceMarks[kMapEditPieces] = {};
    uint32_t mMarkerMarks[3] = {};
    // Part rectangles: x0, z0, x1, z1 and the active byte of up to 64.
    uint8_t mPartRects[5][kMapEditPartRects] = {};
    uint8_t mPartRectCount = 0;
    // The guests' character records (their status and level in mRecord).
    stcCharaRecord* mGuestUnits[kMapEditGuests] = {};
    // The stock kind of each placed object.
    int32_t mObjectKinds[kMapEditObjects] = {};
    // What was lifted off the map while parts change.
    std::vector<stcCellStack> mCellStacks;

    // ---- map kind, settings and loading
    // Layout kind 0 (open field) or 1 (compact), and the geo symbol level
    // option 0-4.
    uint8_t mLayoutKind = 0;
    uint8_t mMapOption = 0;
    // Cleared when a stored map built from parts is opened.
    uint8_t mFixedTerrain = 0;
    // The three light colours (ambient, diffuse, specular), 0-2.5 each.
    float mLightColours[9] = {};
    // The map choice (state 41): its step (0 areas, 1 passing to the maps,
    // 2 maps, 3 the confirmation), the lists' cursors and first shown
    // entries, the lists, the confirmation's cursor (0 yes, 1 no) and the
    // area chosen.
    int16_t mChooseStep = 0;
    int16_t mAreaCursor = 0;
    int16_t mAreaTop = 0;
    int16_t mAreaMapCursor = 0;
    int16_t mAreaMapTop = 0;
    int16_t mMapAreaCount = 0;
    int16_t mMapAreas[kMapEditAreaCapacity] = {};
    int16_t mAreaMapCount = 0;
    int16_t mAreaMaps[kMapEditAreaMapCapacity] = {};
    int16_t mConfirmCursor = 0;
    uint8_t mChosenArea = 0;

    // ---- automatic composition and random map layout (map_compose.cpp)
    // The composition menu's cursor and the kind its confirmation runs:
    // bits 1 terrain, 2 characters, 4 geo layout; 7 also objects.
    int16_t mComposeMenuCursor = 0;
    uint8_t mComposeKind = 0;
    // Fills the map by itself with what the kind asks for: 0 done, 1 no part
    // could be placed, 2 no character could be placed, 3 no geo symbol could
    // be placed (what came before stays on the map).
    int32_t mCompose(int32_t kind);
    // The geo layout of the composition at the level: the compact layout the
    // battle rules' symbol clusters, the open one panels in colours with one
    // symbol a colour; the start marker's surroundings freed of standing
    // effects, the units and the panels' overlay refreshed.
    void mRollGeoLayout(int32_t level);
    // Panels on share percent of the free cells (open layout) and a geo
    // symbol a colour; symbolRoll 0 wants every symbol on a panel.
    void mPlaceGeoLayout(int32_t symbolRoll, int32_t panelShare, int32_t level);
    // Up to 31 objects drawn from the stock onto free cells.
    void mPlaceStockObjects(int32_t level);
    // A new terrain of map parts on the empty base map: random parts (open
    // layout) or one of four walks of the first category row (compact).
    void mBuildRandomLayout();

    // ---- clearing, restoring, map slots, shop and test battle
    // The slot screen's step (0 choose, 1 delete confirmation, 2 copy
    // destination, 3 overwrite confirmation) and the slot being copied.
    int16_t mSlotScreenStep = 0;
    int16_t mCopySource = 0;
    // The shop: the menu's row, the lists' cursor row and first listed
    // entry (shared by the four lists), 0 list or 1 purchase confirmation.
    int16_t mShopMenuCursor = 0;
    int16_t mShopCursor = 0;
    int16_t mShopTop = 0;
    int16_t mShopPhase = 0;
    // Frames spent in the test battle's hand-over state.
    int16_t mTestBattleWait = 0;
    // The object ghost's class name.
    char mObjectGhostName[64] = {};
    // What a test battle left behind for the battle's exit: the three test
    // flags and the byte that sends the exit back to the editor.
    uint8_t mTestFlags[3] = {};
    uint8_t mReturnToEditor = 0;
    // Object ghost: the dimmed unit of the object list's cursor row.
    void mSetupObjectGhost();
    // The stack level of every placed character, geo symbol and object
    // counted afresh (the object units below it in its cell).
    void mRestackAll();
    // Everything taken off the edited map: gimmicks, pieces and every unit
    // hidden, the terrain emptied to 20 x 20 cells, the panels and counts
    // reset, the current map id 0.
    void mClearEditedMap();

    // ---- edit menu, settings, part category list, part placement and the
    // part move (map_edit_menu.cpp, map_part_place.cpp)
    // The edit menu's cursor and first row; the placed-units list shown (0
    // characters, 1 geo symbols); the settings menu's and the category
    // list's cursors and first rows; where the leave confirmation and the
    // part move return (state, direction input mode); the category list
    // open; the map texture id before the texture choice opened.
    int16_t mMenuCursor = 0;
    int16_t mMenuTop = 0;
    int16_t mUnitListKind = 0;
    int16_t mSettingsCursor = 0;
    int16_t mSettingsTop = 0;
    int16_t mCatListCursor = 0;
    int16_t mCatListTop = 0;
    uint8_t mLeaveReturnState = kMapEditEditMenu;
    int32_t mLeaveReturnInputMode = 2;
    int32_t mPartMoveReturnInputMode = 0;
    int32_t mCategoryListOpen = 0;
    uint16_t mTextureIdBefore = 0;

    // ---- option menus, map settings and guest screens (map_options.cpp,
    // map_guests.cpp)
    int16_t mPlaceMenuCursor = 0;
    int16_t mPlaceMenuTop = 0;
    int16_t mTerrainMenuCursor = 0;
    int16_t mOptionCursor = 0;
    // The texture choice's cursor row and first listed texture; the
    // texture id of the listed row under the cursor into the record
    // (nothing with no texture owned).
    int16_t mTextureCursor = 0;
    int16_t mTextureTop = 0;
    void mPickListedTexture();
    // The light screen's value row (light = row / 3, component = row % 3);
    // the gradient screen's corner (bit 0 column, bit 1 row), component and
    // step (0 choosing a corner, 1 editing it); the condition screen's row
    // and the kind it edits (written into the record when it is left).
    int8_t mLightRow = 0;
    int8_t mGradientCorner = 0;
    int8_t mGradientComponent = 0;
    uint8_t mGradientStep = 0;
    int8_t mConditionRow = 0;
    int8_t mConditionKind = 0;
    // The guest screens: the active pane (1 roster, 0 guests), the cursor
    // and first shown entry of each (the guest pane's cursor is
    // mGuestCursor), the panes' entry counts (guests, roster) and the
    // settings' row (0 level, 1 status).
    uint8_t mGuestPane = 1;
    int16_t mGuestTop = 0;
    int16_t mGuestRosterCursor = 0;
    int16_t mGuestRosterTop = 0;
    uint8_t mGuestPaneCounts[2] = {};
    int16_t mGuestSettingRow = 0;
    // The guest at index i taken off the list: its record's editor flag
    // cleared, the later guests (with status and level) moved down.
    void mRemoveGuest(int32_t index);
    // A roster record appended as a guest at level 1 and status 1 (empty
    // entries closed first); false when the characters and guests already
    // fill the 15 records.
    bool mAddGuest(stcCharaRecord* record);
    // The unit's status icon animation switched to its status code's cell.
    void mShowStatusIcon(clsCharacter* unit);

    // The part of a placement slot made the cursor part (row, angle, raise);
    // 1 when the row changed.
    int32_t mPickPartFromSlot(int32_t slot);
    // The placed part mSelPart taken off with its rectangle at cell (x, z);
    // what stood on it is put back onto the ground.
    void mRemovePart(int32_t x, int32_t z);
    // The first part rectangle holding the cell, or the one at the index,
    // removed (later ones move down).
    void mRemovePartRectAt(int32_t x, int32_t z);
    void mRemovePartRect(int32_t index);
    // 0 when a new part may cover the rectangle, 1 with 64 parts placed, 2
    // otherwise.
    int32_t mCanAddPart(int32_t x0, int32_t z0, int32_t width, int32_t depth);
    // 1 when the part of the slot may stand centred on cell (x, z).
    int32_t mCanMovePart(int32_t x, int32_t z, int32_t slot);
    // The cursor part's preview model and footprint under the cursor.
    void mPositionCursorPart(int32_t angle);
    // The cursor part put down with its first cell at (x, z): 1, or 0 with
    // nothing changed. Deferred leaves the meshes and the re-seating to the
    // caller.
    int32_t mAddPart(int32_t x, int32_t z, int32_t deferred);
    // The lifted units put back, each cell's from the bottom, a character
    // on top.
    void mRestoreCellStacks();
    // Flags: 1 the marked units and markers moved by (dx, dz) cells, 2 the
    // saved panels of [x0, x1) x [z0, z1) painted shifted, 4 the map
    // re-seated, 8 the markers placed again.
    void mShiftMarkedArea(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t dx, int32_t dz, int32_t flags);
    // The part of the slot put down centred on cell (x, z).
    void mRelocatePart(int32_t x, int32_t z, int32_t slot);
};

// The frame counters of the timed clear (state 27), of the leave sequence
// (state 31) and of the restart (state 29); 0 outside their states.
extern uint8_t g_MapEditKindClearFrame;
extern uint8_t g_MapEditResetFrame;
extern uint8_t g_MapEditClearFrame;
// 1 while the carry button holds a selected map part.
extern uint8_t g_EditPartGrip;

// ---- The main menu (state 0) and its secondary menu: open flag, mode
// (0-4: 1 the kind of a new map, 2 its layout kind, 3 the kind of a new
// town, 4 the town setting of game flag 3799), entries shown, cursor, the
// entries' labels and enabled flags; the layout kind a new map took.
extern int32_t g_MapEditSubMenuOpen;
extern int32_t g_MapEditSubMenuMode;
extern int32_t g_MapEditSubMenuCount;
extern int32_t g_MapEditSubMenuCursor;
extern int16_t g_MapEditSubMenuLabels[2];
extern int32_t g_MapEditSubMenuEnabled[2];
extern int32_t g_MapEditLayoutKind;
void gMapEditMainMenu(clsMapEdit* editor);
void gMapEditSubMenuInit();
// 0 when the editor left the main menu this frame (the editing field or the
// town editor), else -1.
int32_t gMapEditSubMenuStep(clsMapEdit* editor);
void gMapEditDrawSubMenu();
// Whether the player's town record (the game work's TownRecord) holds a
// stored town.
bool gMapEditTownExists();

// ---- Start, reset and the marker removal helpers.
void gMapEditRemoveStartMarker(clsMapEdit* editor);
// The second marker with its guests released.
void gMapEditRemoveMarker2(clsMapEdit* editor);
// The guests go back to the roster (their roster records' placed flag
// cleared) and the record's guest lists are emptied.
void gMapEditReleaseGuests(clsMapEdit* editor);
void gMapEditRemoveMarker3(clsMapEdit* editor);
void gMapEditClearPartRects(clsMapEdit* editor);
void gMapEditClearMarks(clsMapEdit* editor);
// Sets bit 0 of the encyclopedia mark of the object row with the id (ids
// 100-199 with a book index); nothing for any other id.
void gRegisterEditObjectInEncyclopedia(int32_t id);

// ---- Shared operations.
// The pieces standing outside the map hidden (kept placed).
void gMapEditHideOutsidePieces(clsMapEdit* editor);
// The guests of a stored map handed to the battle (only when its second
// marker is placed).
void gMapEditSetBattleGuests(clsMapEdit* editor, const stcEditedMap* record);

// ---- The editing field (state 1), storing (24), the restart (28, 29).
void gMapEditFieldStep(clsMapEdit* editor);
// The input of the editor's yes/no boxes over mConfirmCursor (up or down
// turns it, the pointer picks the row of the two from rowsTop, 28 apart, in
// x .. x + width): -1 nothing yet (cancel on yes moves to no), 0 yes, 1 no
// decided, 2 cancel on no.
int32_t gMapEditYesNoInput(clsMapEdit* editor, int32_t x, int32_t width, int32_t rowsTop);
void gMapEditStoreConfirmStep(clsMapEdit* editor);
void gMapEditRestartConfirmStep(clsMapEdit* editor);
void gMapEditRestartStep(clsMapEdit* editor);

// ---- The edit menu (state 13), the map check, the settings menu (14) and
// the leave confirmation (30).
void gMapEditMenuStep(clsMapEdit* editor);
// 0 when the edited map may be stored; else the first failing test: 1 no
// start marker, 2 no name, 3 no character, 4-6 a character, geo symbol or
// object off the ground, 7-9 a marker off the ground, 10 a geo panel off
// the ground, 11 rule 2 without a leader.
int32_t gMapEditCheckMap(clsMapEdit* editor);
void gMapEditSettingsStep(clsMapEdit* editor);
void gMapEditLeaveStep(clsMapEdit* editor);

// ---- Map parts: the category list (state 46), the placement screen (47)
// and the part move (48).
void gMapEditCategoryListStep(clsMapEdit* editor);
void gMapEditPartPlaceStep(clsMapEdit* editor);
void gMapEditPartMoveStep(clsMapEdit* editor);
// The move of the part under the cursor begins (from the editing field or
// the placement screen, which the move returns to).
void gMapEditStartPartMove(clsMapEdit* editor, uint8_t returnState);
// True when the part of the slot may turn by the step (degrees).
bool gMapEditCanTurnPart(clsMapEdit* editor, int32_t step, int32_t slot);
// 1 when all four corner heights of the cell lie below 0.
int32_t gMapEditCellHasGround(clsMapEdit* editor, int32_t x, int32_t z);

void MapEditTask(int32_t firstCall);
// Prepares the editor on entry: the main menu, nothing of an earlier visit
// placed.
void gMapEditStart(clsMapEdit* editor);
// The leave sequence of state 31, one frame: fade to black, the map emptied
// to 20 x 20 cells, the editor reset, back to the main menu after 16 frames.
void gMapEditLeaveFadeStep(clsMapEdit* editor);
// Tears the edited map down and resets the object: the pieces released,
// the markers and guests removed, the terrain and record emptied, the
// cursor home, the counts 0, the roster recalculated, the music again.
void gMapEditReset(clsMapEdit* editor);
// The backdrop of a state: 1 the full-screen texture, 0 nothing, -1 the
// transition tile pattern (also every value past the last state).
int32_t gMapEditBackdrop(int32_t state);

// State 41, once a frame: the area list, the map list of the chosen area
// and the confirmation; on yes the chosen map is loaded (a stored slot's
// terrain and pieces rebuilt) and the editing field opens.
void gMapEditChooseMap(clsMapEdit* editor);
// A stored slot's terrain, parts and lights, and its pieces, put back into
// the editor over the loaded game map. The slot is checked first
// (gMapEditSanitizeSlot); restoring a compact map empties the slot's own
// geo panels, and a stored leader whose character did not come back
// becomes 255 in the slot too.
void gMapEditBuildStoredTerrain(clsMapEdit* editor, const stcEditedMap* slot);
void gMapEditRestorePieces(clsMapEdit* editor, stcEditedMap* slot);
// The game map under a stored slot's terrain: (500, 3) for a map built from
// parts once game flag 3797 is set, else (500, 2); any other map id its own
// area and sub.
void gMapEditStoredTerrainMap(uint32_t mapId, int32_t* area, int32_t* sub);

// ---- The shop and category look-ups (MapEditShop.dat, MapEditCategory.dat):
// see task/entry/map_edit_entry.h for the rules of the walks.
// The position among all rows of the category of the n-th row passing the
// filter (other filters none); -1 when there are fewer.
int32_t gMapEditShopNthPosition(clsMapEdit* editor, int32_t n, int32_t category, int32_t filter);
// The category-2 row passing the filter whose link is effect + 1; null when
// none.
const stcMapEditShopData* gMapEditFindGeoEffectEntry(clsMapEdit* editor, int32_t effect, int32_t filter);
// The owned-count slot of a row: the offered rows of id 100 or more before
// the first offered row of its id; -1 when no offered row has its id.
int32_t gMapEditShopSlotOf(clsMapEdit* editor, const stcMapEditShopData* row);
// A rotated part's corner: a + b at 90 degrees, else b - a; and the other
// way round.
int32_t gMapEditRotatedSum(clsMapEdit* editor, int32_t a, int32_t b, int32_t angle);
int32_t gMapEditRotatedDiff(clsMapEdit* editor, int32_t a, int32_t b, int32_t angle);
// The first of the 64 roster records with the unique id; null when none.
struct stcCharaRecord;
stcCharaRecord* gMapEditFindRosterById(clsMapEdit* editor, uint32_t id);
// ---- What the facility screens that show editor objects call.
// The interface part (of texture 17) of an object class's icon; 0 for a
// class without one.
inline constexpr int32_t kMapEditObjectIconTexture = 17;
int32_t gMapEditObjectIconPart(int32_t classId);

// The 64 x 64 icon of a status code in its 256-pixel sheet: (x, y) written
// into `cell` for a known code, left as it was for another.
int32_t* gMapEditStatusIconCell(clsMapEdit* editor, int32_t status, int32_t cell[2]);
// One of the status codes 1, 2, 3, 6, 7, 13, 15 at random.
int32_t gMapEditRandomStatus();
// Whether the editor offers an unlocked entry of a geo effect: the answer the
// geo layouts take (installed by the game's start-up).
bool gMapEditIsGeoEffectUnlocked(int32_t effect);

// ---- The info boxes in the upper right corner and the character row.
// Counts against their limits, in red at the limit.
void gMapEditDrawCharaCountBox(const clsMapEdit* editor);
void gMapEditDrawGeoSymbolCountBox(const clsMapEdit* editor);
void gMapEditDrawPanelCountBox(const clsMapEdit* editor);
void gMapEditDrawObjectCountBox(const clsMapEdit* editor);
void gMapEditDrawPartCountBox(const clsMapEdit* editor);
