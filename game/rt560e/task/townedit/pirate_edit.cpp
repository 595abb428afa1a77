// Screen task 47: the pirate ship editor's loading, its state machine over
// g_PirateEdit and the frame tail (backdrop, camera spin and follow,
// terrain, ship, deck actors).
#include "game/rt560e/task/entry/base_field_entry.h"
#include "game/rt560e/task/townedit/pirate_edit.h"

#include <cstdio>

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/loading/startup_items.h"
#include "game/rt560e/game/loading/startup_loader.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/entry/map_edit_entry.h"
#include "game/rt560e/task/entry/menu_entry.h"
#include "game/rt560e/task/townedit/pirate_mode.h"
#include "game/wrap/tisk/other/tov3dmanager.h"

// Built before the program's entry; it takes nothing of the engine's heap.
clsPirateEdit g_PirateEdit;

// Each first row is the one before plus that kind's count: 30 + 31 = 61, 61 + 44 = 105, and so on
// up to 229 + 45 = 274, one past the last row. A kind that gains or loses a model therefore shifts
// the first row of every kind after it, and its number table must change with it.
const int32_t kShipModelFirstRow[kShipModelKinds] = {30, 61, 105, 141, 185, 229};
const int32_t kShipModelKindCount[kShipModelKinds] = {31, 44, 36, 44, 44, 45};

namespace {

// The model numbers of each kind, in row order.
constexpr int16_t kBodyNumbers[31] = {1,  2,  3,  11, 12, 13, 21,  22,  23,  31,  32,  33,  41,  51,  61, 71,
                                      81, 91, 101, 111, 121, 131, 141, 151, 161, 171, 181, 191, 201, 211, 221};
constexpr int16_t kHeadNumbers[44] = {1,  2,  3,  11, 12, 13, 21, 22, 23, 31,  32,  33,  41,  42,  43,
                                      51, 52, 53, 61, 62, 63, 71, 72, 73, 81,  82,  83,  91,  92,  93,
                                      101, 111, 121, 131, 132, 133, 141, 142, 143, 151, 161, 171, 181, 191};
constexpr int16_t kRearNumbers[36] = {1,  2,  3,  11, 12, 13, 21, 22, 23,  31,  32,  33,  41,  42,  43,  51,  52,  53,
                                      61, 62, 63, 71, 81, 91, 92, 93, 101, 102, 103, 111, 121, 131, 141, 151, 161, 171};
constexpr int16_t kSideNumbers[44] = {1,  2,  3,  11, 12, 13, 21, 22, 23,  31,  32,  33,  41,  42,  43,
                                      51, 52, 53, 61, 62, 63, 71, 72, 73,  81,  82,  83,  91,  92,  93,
                                      101, 102, 103, 111, 121, 131, 132, 133, 141, 151, 161, 171, 181, 191};
constexpr int16_t kTopNumbers[45] = {1,  2,  3,  11, 12, 13, 21, 22, 23, 31,  32,  33,  41,  42,  43,
                                     51, 52, 53, 61, 62, 63, 71, 81, 82, 83,  91,  92,  93,  101, 102,
                                     103, 111, 121, 122, 123, 131, 132, 133, 141, 151, 161, 171, 181, 191, 201};

// Both side kinds read the same number table; only the _l or _r in their name forms tells the
// files apart, so a side number needs both files.
const int16_t* const kShipModelNumbers[kShipModelKinds] = {kBodyNumbers, kHeadNumbers, kRearNumbers,
                                                           kSideNumbers, kSideNumbers, kTopNumbers};
// %02d pads to two digits but doesn't cut longer numbers: 1 gives ship_body_01.lzs and 221 gives
// ship_body_221.lzs.
constexpr const char* kShipModelForms[kShipModelKinds] = {"ship_body_%02d.lzs",   "ship_head_%02d.lzs",
                                                          "ship_rear_%02d.lzs",   "ship_side_%02d_l.lzs",
                                                          "ship_side_%02d_r.lzs", "ship_top_%02d.lzs"};
constexpr int32_t kShipModelKindFlag[kShipModelKinds] = {0, 1, 1, 0, 0, 0};

// For each kind, the index of the next model to load, which is also the number of models done
// with, failed ones included.
uint8_t g_ShipModelCounters[kShipModelKinds] = {};
uint8_t g_PirateSceneLoaded = 0;
// 1 while the survival entry screen is running. It is cleared when that screen closes and by
// gPirateEditSetState, so the next entry resets the screen first.
uint8_t g_PirateSubScreenStarted = 0;

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kOneDegree = kPi / 180.0f;
constexpr float kQuarterDegree = kPi / 720.0f;

// Turns a kind and an index within it into a file name and a row: kind 3, index 6 has number 21,
// so ship_side_21_l.lzs in row 141 + 6 = 147. Out of range values answer false and leave both
// outputs untouched. `name` needs room for 32 characters; `row` may be null.
bool ShipNameOf(int32_t kind, int32_t i, char* name, int32_t* row) {
    if (kind < 0 || kind >= kShipModelKinds || i < 0 || i >= kShipModelKindCount[kind]) return false;
    std::snprintf(name, 32, kShipModelForms[kind], kShipModelNumbers[kind][i]);
    if (row != nullptr) *row = kShipModelFirstRow[kind] + i;
    return true;
}

// ---- states

void PirateBgmState(clsPirateEdit* editor) {
    // Any answer but 1 keeps state 11, so the picker runs again next frame.
    if (gEditBgmPickerStep(editor, &editor->mBgm) != 1) return;
    editor->mState = 10;
    // Picking the track that was already set doesn't count as a change.
    if (editor->mBgm != editor->mBgmBefore) editor->mCrewChanged = 1;
}

void PirateTalkWait(clsPirateEdit* editor) {
    if (!script.mIsTalkActive()) editor->mState = 0;
}

void PirateSurvivalState(clsPirateEdit* editor) {
    stcSurvivalEntryState* entry = gSurvivalEntryGetState();
    // The reset must come only once per visit; done each frame, it would keep throwing away the
    // screen's progress.
    if (g_PirateSubScreenStarted == 0) gSurvivalEntryReset(entry);
    g_PirateSubScreenStarted = 1;
    if (gSurvivalEntryFrame(entry) == -1) {
        editor->mState = 0;
        g_PirateSubScreenStarted = 0;
    }
}

void PirateRunState(clsPirateEdit* editor) {
    // Each step answers true when the state was its own, which ends the frame's work here. A state
    // change made inside such a step is thus picked up on the next frame, not by the switch below.
    if (gPirateBuildStep(editor) || gPirateCrewStep(editor)) return;
    switch (editor->mState) {
        case 11: PirateBgmState(editor); break;
        case 32: PirateTalkWait(editor); break;
        case 33:
            // The options screen, until it closes.
            if (gBattleTaskHooks().mOptionMenu(220, 27) != 0) editor->mState = 0;
            break;
        case kPirateEditSurvivalState: PirateSurvivalState(editor); break;
        case 12: gPirateShipModeStep(editor); break;
        case 13: gPirateProfileStep(editor); break;
        default: break;
    }
}

// The camera's turn of states 15-19 and 21.
void PirateSpin(clsPirateEdit* editor) {
    gHandleCameraZoomInput();
    if (gIsButtonPressed(4, 0) == 2) {
        gDisableInputThisFrame();
        editor->mAutoSpin = editor->mAutoSpin != 0 ? 0 : 1;
    }
    // While button 6 is held, the extra speed is off and the direction can't be changed, but the
    // automatic turn goes on.
    if (gIsButtonHeldRaw(6, 0)) {
        editor->mSpinStep = 0.0f;
    } else if (editor->mSpinDir == 0) {
        // Buttons 10 and 13 swap roles with the direction: the one that matches the current turn
        // speeds it up while held, and the opposite one reverses it. After a reversal, the button
        // just pressed adds speed from the next frame on if it is still held.
        if (gIsButtonPressed(13, 0) == 2) {
            gDisableInputThisFrame();
            editor->mSpinDir = 1;
        }
        editor->mSpinStep = gIsButtonHeldRaw(10, 0) ? kOneDegree : 0.0f;
    } else {
        if (gIsButtonPressed(10, 0) == 2) {
            gDisableInputThisFrame();
            editor->mSpinDir = 0;
        }
        editor->mSpinStep = gIsButtonHeldRaw(13, 0) ? kOneDegree : 0.0f;
    }
    // With the automatic turn off, the camera moves only while the speed button is held. The exact
    // comparison works because the code above stores either 0 or kOneDegree.
    if (editor->mAutoSpin == 0 && editor->mSpinStep == 0.0f) return;
    float yaw = g_GameCamera.mAngles[1];
    // A quarter degree per frame, or 1.25 degrees with the speed button held: a full turn takes
    // 1440 frames or 288.
    const float step = kQuarterDegree + editor->mSpinStep;
    if (editor->mSpinDir == 0) {
        yaw -= step;
        // Each direction wraps only at its own end, so the yaw stays within one turn either side
        // of zero and may be negative: -359.9 degrees less 0.25 becomes -0.15.
        if (yaw < -kTwoPi) yaw += kTwoPi;
    } else {
        yaw += step;
        if (yaw >= kTwoPi) yaw -= kTwoPi;
    }
    // All three angle sets get the same yaw, so they agree when the camera updates later in the
    // frame.
    g_GameCamera.mAngles[1] = yaw;
    g_GameCamera.mFinalAngles[1] = yaw;
    g_GameCamera.mBaseAngles[1] = yaw;
}

// The values traced last; -1 matches no real state, so the first frame shows its state even when
// that is 0.
int32_t g_PirateTracedState = -1;
int32_t g_PirateTracedDeck = -1;
int32_t g_PirateTracedPopups = -1;

void PirateFrame(clsPirateEdit* editor) {
    // Taken before the state's step runs: the backdrop and the spin follow the state the frame
    // began with, even if PirateRunState changes it.
    const int32_t state = editor->mState;
    // Under ZANT_TRACE_SCRIPTS each new state, each new count of crew on the
    // deck and each new count of open popups shows once ("shipedit: N",
    // "shipedit deck: N", "shipedit popups: N": input waits for 0).
    if (state != g_PirateTracedState) gTraceScriptStart("shipedit", g_PirateTracedState = state);
    if (editor->mDeckCount != g_PirateTracedDeck) gTraceScriptStart("shipedit deck", g_PirateTracedDeck = editor->mDeckCount);
    if (const int32_t popups = gEditScreenHooks().mPopupCount(); popups != g_PirateTracedPopups)
        gTraceScriptStart("shipedit popups", g_PirateTracedPopups = popups);
    static constexpr int32_t kNeutral[4] = {128, 128, 128, 128};
    if (state == 0 || state == 32 || state == 33) gBgDrawFullScreenTexture(1, kNeutral);
    if ((state >= 15 && state <= 19) || state == 21) PirateSpin(editor);
    PirateRunState(editor);
    float target[3];
    // Without a target to follow, the camera keeps the one it had.
    if (gMapEditCameraTarget(g_CameraFollowTarget, target))
        g_GameCamera.mSetTarget(target[0], target[1], target[2], 5.0f);
    // The camera is updated and applied before anything is drawn through it; the terrain takes its
    // yaw and the deck actors take the camera itself.
    g_GameCamera.mUpdate();
    g_GameCamera.mApply();
    gCameraRotateStep(&g_GameCamera);
    g_HexMap.mUpdate();
    // The map wants whole degrees; the cast drops the fraction toward zero, so a yaw of -1 radian
    // (-57.3 degrees) is passed as -57.
    g_HexMap.mDraw(static_cast<int32_t>(g_GameCamera.mAngles[1] * 180.0f / kPi));
    g_PirateShip.mUpdate(1);
    g_PirateShip.mDrawParts(1);
    // Goes over all ten slots rather than mDeckCount, so empty slots have to be skipped.
    for (clsCharacter* actor : editor->mDeckActors) {
        if (actor == nullptr) continue;
        // Vertical speed and gravity are cleared every frame before the update, so no fall can
        // build up in an actor standing on the deck.
        actor->mVel[1] = 0.0f;
        actor->mGravity = 0.0f;
        actor->mUpdateDisplay(&g_GameCamera, 0);
        actor->mUpdateDepthAndShadow(200.0f);
    }
}

}  // namespace

// Leaves the deck actors, mDeckCount and mModelLoadStep as they are, so calling it neither frees
// the crew nor restarts the model load.
void clsPirateEdit::mResetEditor() {
    mState = 0;
    mCrewChanged = 0;
    mMenuCursor = mEditMenuCursor = mEditMenuTop = mSlotCursor = mSlotTop = mPartCursor = mPartTop = 0;
    mModeCursor = mModeTop = mCrewMenuCursor = mCrewMenuTop = mCrewCursor = mCrewTop = 0;
    mBoardCursor = mBoardTop = mCrewCmdCursor = mCrewCmdTop = 0;
    mStoreCrewCursor = mStoreShipCursor = mDiscardCursor = 0;
    mLeaveCursor = 0;
    mShipSlot = 0;
    mDeckPick = -1;
    mCrewListOpen = 0;
    mSelSlot = 0;
    mWalkX = mWalkZ = 0.0f;
    mShowPartChoice = mShowSlotList = mShowEditMenu = 1;
    mShipChanged = 0;
    mDeckEnterPending = 1;
    for (int32_t s = 0; s < kShipPartSlots; ++s) {
        mPartKeys[s] = -1;
        mPartSkills[s] = {};
    }
    mPreviewKey = -1;
    mCrewCapacity = 0;
    mPartBonusSum = 0;
    mSpinDir = 0;
    mSpinStep = 0.0f;
    mCrewSide = 1;
    mCrewDetailOpen = 0;
    mCrewSubScreen = 255;
    mHideToggle = 1;
    mRemovedKey = -1;
    mFreeRemovedPending = 0;
    mStatusShown = 1;
    mAutoSpin = 1;
    mBgm = 13;
    // This flag lives outside the editor object, so it has to be closed separately.
    g_PirateChoiceOpen = 0;
    gSetDirectionInputMode(2);
}

// Takes each kind's count off n until the rest falls inside a kind: 80 - 31 - 44 = 5 is rear index
// 5, so ship_rear_13.lzs in row 110. A negative n passes the first comparison and is then refused
// by ShipNameOf.
bool gShipPartModelName(int32_t n, char* name, int32_t* row) {
    if (name == nullptr) return false;
    for (int32_t kind = 0; kind < kShipModelKinds; ++kind) {
        if (n < kShipModelKindCount[kind]) return ShipNameOf(kind, n, name, row);
        n -= kShipModelKindCount[kind];
    }
    return false;
}

// The -1 is nonzero, so the caller counts the model as done and the loading can't hang on it.
int32_t gShipModelLoadFromArchive(const char* name, int32_t row, int32_t) {
    if (g_Tov3DManager == nullptr || !g_ShipPartArchive) return -1;
    return g_Tov3DManager->mLoadObjectFile(g_ShipPartArchive.get(), name, row, true);
}

int32_t gShipModelsLoaded(int32_t kind) {
    return kind >= 0 && kind < kShipModelKinds ? g_ShipModelCounters[kind] : 0;
}

// Meant to be called once a frame until it answers true. As the kinds advance side by side, the
// largest sets the pace: with every load finishing in one step, that is one call to release and 45
// to load. Setting mModelLoadStep to 0 starts the whole load over.
bool BuildShipPartModelNames(clsPirateEdit* editor, ShipModelLoadFn load) {
    if (editor->mModelLoadStep == 0) {
        for (int32_t row = kShipFirstRow; row <= kShipLastPartRow; ++row) {
            if (g_Tov3DManager != nullptr) g_Tov3DManager->mReleaseRow(row);
        }
        for (uint8_t& c : g_ShipModelCounters) c = 0;
        editor->mModelLoadStep = 1;
        return false;
    }
    bool all = true;
    for (int32_t kind = 0; kind < kShipModelKinds; ++kind) {
        uint8_t& counter = g_ShipModelCounters[kind];
        if (counter >= kShipModelKindCount[kind]) continue;
        char name[32];
        int32_t row = 0;
        ShipNameOf(kind, counter, name, &row);
        // On 0 the counter stays, so the next call asks for the same name and row again.
        if (load(name, row, kShipModelKindFlag[kind]) != 0) ++counter;
        if (counter < kShipModelKindCount[kind]) all = false;
    }
    return all;
}

// The ship's part instances go first, before the model rows they were made from.
void gUnloadShipPartRows() {
    g_PirateShip.mReleaseParts(1);
    for (int32_t row = kShipLastPartRow; row >= kShipFirstRow; --row) {
        // Body rows are the lowest block, 30 to 60, so one upper bound is enough to recognise
        // them.
        const bool body = row < kShipModelFirstRow[0] + kShipModelKindCount[0];
        gUnloadModelRow(row, body ? 1 : 0);
        gReleaseModelRow(row);
    }
}

int32_t gPirateEditState() { return g_PirateEdit.mState; }
void gPirateEditSetState(int32_t state) {
    // The state is kept in eight bits, so only 0 to 255 survive the cast.
    g_PirateEdit.mState = static_cast<uint8_t>(state);
    g_PirateSubScreenStarted = 0;
}
int32_t gPirateEditSceneLoaded() { return g_PirateSceneLoaded; }

void PirateEditTask(int32_t firstCall) {
    clsPirateEdit* editor = &g_PirateEdit;
    // firstCall is 0 on the call that sets the task up and nonzero afterwards. The calls after it
    // load models until the scene is ready, and from then on each one runs a frame of the editor.
    if (firstCall == 0) {
        gStartFade(127, 0);
        g_PirateTracedState = g_PirateTracedDeck = g_PirateTracedPopups = -1;
        g_PirateSceneLoaded = 0;
        editor->mModelLoadStep = 0;
        gReleaseAnimeBank2();
        gResetPirateShipParts();
        gSetGameModeType(2);
        gUnloadModelRow(22, 1);
        // With the load step just set to 0, this call only releases the old rows; loading begins
        // on the next call.
        BuildShipPartModelNames(editor, gShipModelLoadFromArchive);
        gDrawLoadingIndicator();
        editor->mBgmId = 56;
        return;
    }
    if (g_PirateSceneLoaded == 0) {
        gDrawLoadingIndicator();
        if (!BuildShipPartModelNames(editor, gShipModelLoadFromArchive)) return;
        // Under ZANT_TRACE_SCRIPTS: how many of the rows hold a model.
        int32_t models = 0;
        // The load counters can't give this number, since they also advance for models that
        // failed.
        for (int32_t row = kShipFirstRow; row <= kShipLastPartRow; ++row) {
            const stcObfFile* file = tovGetObjectFileRow(row);
            if (file != nullptr && file->modelData != nullptr) ++models;
        }
        gTraceScriptStart("shipedit models", models);
        // The part lists of the building read the obtained parts in key order.
        gSortShipParts();
        g_RandomFloorInfo.mInit();
        // From here on the loading branch is skipped; the first editor frame runs on the next
        // call, after the reset below.
        g_PirateSceneLoaded = 1;
        editor->mResetEditor();
        g_PirateShipShown = 0;
        g_PirateShip.mSideModel[0] = 0;
        g_PirateShip.mSideModel[1] = 0;
        gStartFade(127, 0);
        gStartFade(0, 15);
        return;
    }
    PirateFrame(editor);
}
