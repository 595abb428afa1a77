#pragma once
// The pirate ship editor: its one object (g_PirateEdit, a global built
// before the program's entry: a pirate crew record and an editor at once),
// screen task 47 over it, and the loading of the 244 ship part models into
// the 3D rows 30-273 before the ship is shown. Main thread only.

#include <cstdint>

#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/task/mapedit/edit_base.h"

class clsCharacter;

inline constexpr int32_t kPirateEditTaskId = 47;
inline constexpr int32_t kPirateEditSurvivalState = 34;
inline constexpr int32_t kShipModelKinds = 6;
inline constexpr int32_t kShipModelCount = 244;
inline constexpr int32_t kPirateDeckActors = 10;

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
    uint8_t mDeckEnterPending = 0;
    uint16_t mPartKeys[6] = {};
    int32_t mPartSkills[6] = {};
    int16_t mCrewCapacity = 0;
    uint8_t mShipStatA = 0, mShipStatB = 0, mPartBonusSum = 0;
    int16_t mSelSlot = 0;
    uint16_t mPreviewKey = 0, mRemovedKey = 0, mDiscardKey = 0;
    uint8_t mShipChanged = 0, mFreeRemovedPending = 0;
    int16_t mEditMenuCursor = 0, mEditMenuTop = 0, mSlotCursor = 0, mSlotTop = 0, mPartCursor = 0, mPartTop = 0;
    uint8_t mShowEditMenu = 0, mShowSlotList = 0, mShowPartChoice = 0, mHideToggle = 0;
    int16_t mDeckCount = 0, mDeckPick = 0;
    uint8_t mStatusShown = 0;
    float mWalkX = 0.0f, mWalkZ = 0.0f;
    int16_t mStoreCrewCursor = 0, mStoreShipCursor = 0;
    int16_t mModeCursor = 0, mModeTop = 0;
    int16_t mCrewMenuCursor = 0, mCrewMenuTop = 0;
    uint8_t mCrewListOpen = 0;
    int16_t mCrewCursor = 0, mCrewTop = 0;
    uint8_t mCrewDetailOpen = 0, mCrewSubScreen = 0;
    int16_t mBoardCursor = 0, mBoardTop = 0, mCrewCmdCursor = 0, mCrewCmdTop = 0, mLeaveCursor = 0;
    // Room the object's size keeps for the screens' working values.
    uint8_t mScreenReserve[164] = {};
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
