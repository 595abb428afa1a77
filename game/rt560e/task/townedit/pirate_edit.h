#pragma once
// The pirate ship editor: its one object (g_PirateEdit, a global built
// before the program's entry: a pirate crew record and an editor at once),
// screen task 47 over it, and the loading of the 244 ship part models into
// the 3D rows 30-273 before the ship is shown. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/task/mapedit/edit_base.h"

class clsCharacter;

inline constexpr int32_t kPirateEditTaskId = 47;
inline constexpr int32_t kPirateEditSurvivalState = 34;
inline constexpr int32_t kShipModelKinds = 6;
inline constexpr int32_t kShipModelCount = 244;
inline constexpr int32_t kPirateDeckActors = 10;
inline constexpr int32_t kShipPartSlots = 6;
inline constexpr int32_t kPirateEditReserve = 88;

// A slot's part skill: the part, its skill id, 1 when a skill is attached.
struct stcShipPartSkill {
    int32_t mKey = -1;
    int32_t mSkill = 0;
    int32_t mFlag = 0;
};

class clsPirateEdit : public clsPirate, public clsEditBase {
public:
    clsPirateEdit() = default;
    ~clsPirateEdit() override = default;
    clsPirateEdit(const clsPirateEdit&) = delete;
    clsPirateEdit& operator=(const clsPirateEdit&) = delete;

    // The editor's start once the models stand loaded: the main menu, the
    // camera turning by itself, slot 0, BGM 13, direction input mode 2.
    // The other screens' members are theirs to set.
    void mResetEditor();

    // ---- the task's own
    uint8_t mState = 0;
    uint8_t mAutoSpin = 1;
    uint8_t mBgmBefore = 0;
    uint8_t mShipSlot = 0;
    int32_t mSpinDir = 0;
    float mSpinStep = 0.0f;
    int32_t mCrewChanged = 0;
    clsCharacter* mDeckActors[kPirateDeckActors] = {};
    int32_t mModelLoadStep = 0;

    // ---- the screens' members (main menu, building, deck, stores, mode,
    // crew screens)
    int16_t mMenuCursor = 0;
    float mCursorStart[3] = {};
    int32_t mDeckEnterPending = 0;
    int16_t mPartKeys[kShipPartSlots] = {-1, -1, -1, -1, -1, -1};  // ShipParts.dat keys, -1 none
    stcShipPartSkill mPartSkills[kShipPartSlots] = {};
    int16_t mCrewCapacity = 0;
    uint8_t mShipStatA = 0, mShipStatB = 0, mPartBonusSum = 0;
    uint8_t mSelSlot = 0;
    int16_t mPreviewKey = -1, mRemovedKey = -1, mDiscardKey = -1;
    int32_t mShipChanged = 0, mFreeRemovedPending = 0;
    int16_t mEditMenuCursor = 0, mEditMenuTop = 0, mSlotCursor = 0, mSlotTop = 0, mPartCursor = 0, mPartTop = 0;
    int32_t mShowEditMenu = 1, mShowSlotList = 1, mShowPartChoice = 1, mHideToggle = 1;
    int16_t mDeckCount = 0;
    int32_t mDeckPick = -1;
    int32_t mStatusShown = 1;
    float mWalkX = 0.0f, mWalkZ = 0.0f;
    int16_t mStoreCrewCursor = 0, mStoreShipCursor = 0, mDiscardCursor = 0;
    int16_t mModeCursor = 0, mModeTop = 0;
    int16_t mCrewMenuCursor = 0, mCrewMenuTop = 0;
    uint8_t mCrewListOpen = 0;
    int16_t mCrewCursor = 0, mCrewTop = 0;
    int32_t mCrewDetailOpen = 0;
    uint8_t mCrewSubScreen = 255;
    int16_t mBoardCursor = 0, mBoardTop = 0, mCrewCmdCursor = 0, mCrewCmdTop = 0, mLeaveCursor = 0;
    // Room the object's size keeps for the screens' working values.
    uint8_t mScreenReserve[kPirateEditReserve] = {};

    // ---- the ship building (pirate_ship_build.cpp)
    // Slot record R of the game work (the pirate record of mShipSlot).
    clsPirate& mSlotRecord() const;
    // The stored ship of mShipSlot onto the editor and the 3D ship.
    void mLoadStoredShip();
    // A build left: the ship off the map, the values and keys cleared, the
    // cursor back where the build started; state 0.
    void mTakeDownShip();
    // Whether the part (a key) may stand in its slot beside the others.
    bool mPartFits(int32_t key) const;
    // The ship's values again from the parts in the six slots.
    void mRecomputeShipValues();
    // Part `key` into its slot on the ship (placed for the body type; a new
    // body re-places every other part), or the slot emptied for key -1.
    void mPlacePart(int32_t slot, int32_t key, bool preview);
    void mRemovePart(int32_t slot);
    // The built ship into R: no body refuses (false, message 20172).
    bool mStoreShip();
    // The part thrown away: the stored ships using it reset, the obtained
    // entry removed; answers the number of obtained parts left in its slot.
    int32_t mDiscardPart(int32_t key);
    // ---- the crew (pirate_edit_crew.cpp)
    // The stored crew of R onto the deck (at most ten kept).
    void mPlaceCrew();
    // Roster character r boards at the cursor's cell: false when it is
    // already placed or no deck slot is free.
    bool mBoardRoster(int32_t r, float x, float y, float z);
    // Deck actor i leaves: its record no longer placed, the actors after it
    // move down, the captain index follows.
    void mRemoveDeckActor(int32_t i);
    // The deck actor standing in cell (cx, cz) other than `except`, -1 none.
    int32_t mDeckActorAt(int32_t cx, int32_t cz, int32_t except) const;
    // The deck's crew into R, the captain first, record mark 200.
    void mStoreCrew();
    // The crew taken off, the ship down, the cursor back; state 0.
    void mLeaveCrewScreens();
    // The part-values deltas and totals the values window shows for a
    // candidate (-1 none): capacity, value A, value B, bonus.
    void mPreviewValues(int32_t key, int32_t totals[4]) const;
};
static_assert(sizeof(clsPirateEdit) == 159464);

extern clsPirateEdit g_PirateEdit;

void PirateEditTask(int32_t firstCall);
int32_t gPirateEditState();
void gPirateEditSetState(int32_t state);
// 1 once the ship part models stand loaded (the scene is shown).
int32_t gPirateEditSceneLoaded();

// ---- the ship part models
// The model file of the n-th model (0-243, in the order body, head, rear,
// left side, right side, top) into `name` (room for 32), and its 3D row
// (30-273); false for an n outside the table.
bool gShipPartModelName(int32_t n, char* name, int32_t* row);
// The kind (0-5) of a model row, its first row and its number of models.
extern const int32_t kShipModelFirstRow[kShipModelKinds];
extern const int32_t kShipModelKindCount[kShipModelKinds];
// One load step of one model: 0 while it goes on, any other value once it
// finished or failed (a failed model counts as done).
using ShipModelLoadFn = int32_t (*)(const char* name, int32_t row, int32_t kindFlag);
// The program's step: the open ship part archive into the 3D manager; a
// missing archive or manager fails at once.
int32_t gShipModelLoadFromArchive(const char* name, int32_t row, int32_t kindFlag);
// One step of the load: step 0 releases rows 30-273 and clears the six
// counters (false); step 1 advances every kind not yet full by one load
// step, side by side; true once all six are full (and on every later call).
bool BuildShipPartModelNames(clsPirateEdit* editor, ShipModelLoadFn load);
int32_t gShipModelsLoaded(int32_t kind);
// The system call's unload of the ship part models: the ship's part model
// instances of both sides released, then every row of the six kinds (rows
// 30-273) unloaded and released, whatever ShipParts.dat names (a body row
// released at once, as its loading marks it).
void gUnloadShipPartRows();

// ---- the building screens (pirate_edit_screens.cpp)
// One frame of state 0 or 15-19, 21; false for another state.
bool gPirateBuildStep(clsPirateEdit* editor);
// One frame of the crew screens (states 6-10, 14, 20); false for another
// state.
bool gPirateCrewStep(clsPirateEdit* editor);
// The slot list's decide on a slot: the part choice opened (the slot's part
// lifted off, its values taken out), or message 20144 when no part of the
// slot was obtained.
void gPirateOpenPartChoice(clsPirateEdit* editor, int32_t slot);
// The part choice's cancel: the part that was in the slot goes back.
void gPirateCancelPartChoice(clsPirateEdit* editor);
// The part choice's decide: the part put in when it fits (true), else
// message 20338/20141.
bool gPirateChoosePart(clsPirateEdit* editor, int32_t key);
// The discard's yes: state 17 while parts of the slot remain, else 16.
void gPirateConfirmDiscard(clsPirateEdit* editor);
// The ship's preview flag of a slot.
uint8_t& gPirateShipPreviewFlag(int32_t slot);
// The values window's colour of line `line` (0 capacity, 1 value A, 2 value
// B, 3 bonus) for a shown value against the ship's current one: neutral when
// equal; a rise blue, a fall red, the reverse for value B.
const int32_t* gShipValueColour(int32_t line, int32_t shown, int32_t current);
// The ship choice window of the main menu (open flag, mode 0 build / 1
// board, cursor).
extern int32_t g_PirateChoiceOpen;
extern int32_t g_PirateChoiceMode;
extern int32_t g_PirateChoiceCursor;
// The walked member (deck actor mDeckPick) onto the cell of (x, z): true
// when it moved; never onto another actor's cell, off the deck (height 0)
// or onto a blocked cell.
bool gPirateWalkMember(clsPirateEdit* editor, float x, float z);

// ---- a crew member's commands (pirate_crew_commands.cpp)
// One frame of state 9: the status code stepped, the member's items,
// skills, magic and status window, or the member leaving the deck.
void gPirateCrewCommandStep(clsPirateEdit* editor);
// The ship status window of the crew screens: crew against capacity, the
// ship values and the stored ship's part skills.
void gPirateDrawShipStatus(const clsPirateEdit& editor);
// A status code's name text, icon UI part (-1 none) and help text; 0 for a
// code outside the table.
uint32_t gPirateStatusNameText(int32_t code);
int32_t gPirateStatusIconPart(int32_t code);
uint32_t gPirateStatusHelpText(int32_t code);
// A deck member's status code: the unit's status word, the status byte the
// crew store keeps of it and the icon cell over the unit.
void gPirateSetMemberStatus(clsCharacter* unit, int16_t code);
// A boarded unit made a deck member: status `code`, shadow mode 3, idle
// motion and its status icon 20 above its feet.
void gPirateMakeDeckMember(clsCharacter* unit, int16_t code);

// ---- the part skill lines
// One line of a skills window: the skill id, 1 when drawn in blue.
struct stcPirateSkillLine {
    int32_t mSkill = 0;
    int32_t mBlue = 0;
};
// The building's skills window for candidate `key` (-1 none): one line per
// part slot with a skill, the slot mSelSlot showing the offered candidate's
// skill in blue. Answers the number of lines (at most six).
int32_t gPiratePreviewSkillLines(const clsPirateEdit* editor, int32_t key, stcPirateSkillLine out[kShipPartSlots]);
// The ship status window's lines: the positive part skill ids stored in
// pirate slot mShipSlot.
int32_t gPirateStoredSkillLines(const clsPirateEdit* editor, stcPirateSkillLine out[kShipPartSlots]);

// A value through its format text (one value, or two with `second` not
// kNoSecondValue); plain digits, "a/b" for two, when the text is missing.
inline constexpr int32_t kNoSecondValue = -2147483647 - 1;
void gPirateValueText(char* out, size_t size, uint32_t format, int32_t value, int32_t second = kNoSecondValue);

// ---- the guide boxes of the building windows
// One box: its frame and up to two text ids (0 none).
struct stcPirateGuideBox {
    int32_t mX = 0, mY = 0, mW = 0, mH = 0;
    uint32_t mText[2] = {};
};
// The guide boxes of states 15-17 for the windows shown or hidden, by the
// text language; answers their number (0-2).
int32_t gPirateGuideBoxes(int32_t state, bool shown, uint32_t language, stcPirateGuideBox out[2]);

// What the ship editor asks of the PC layer's widgets beyond the editors'
// common ones. Installed by the game's start-up (gInstallGameHooks); until
// then nothing is drawn.
struct stcPirateEditHooks {
    // Pulsing left and right arrows around a row w wide at (x, y), h high.
    void (*mDrawPageArrowsLR)(int32_t x, int32_t y, int32_t w, int32_t h);
};
const stcPirateEditHooks& gPirateEditHooks();
// Null puts the defaults back.
void gSetPirateEditHooks(const stcPirateEditHooks* hooks);
