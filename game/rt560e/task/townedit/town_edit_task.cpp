// Screen task 49: the town editor's state machine over g_TownEdit, its quit
// confirmation and leave sequence, and the frame tail (camera, terrain,
// overlays, the town's units).
#include <cstring>

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/gimmick_actors.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_colour.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/base_field_entry.h"
#include "game/rt560e/task/townedit/town_edit.h"

// Step counter of gTownEditLeaveStep. It lives outside the function's frame because the sequence
// advances by one step per call; the last step puts it back to 0, so that the next leave begins
// with the fade again.
uint8_t g_TownLeaveStep = 0;
uint8_t g_TownClearStep = 0;

bool gTownEditCameraTarget(int32_t target, float point[3]) {
    // The town follows the same targets as the map editor.
    return gMapEditCameraTarget(target, point);
}

// Updates the cursor for this frame, takes the ground height of the cell it stands on, and then
// sets its Y from the frame counter. The offset is a triangle wave: at playFrames 30 it is 0, at 0
// or 60 it is 30 / 5 = 6 units, subtracted from mGroundY.
void gTownEditCursorBob() {
    g_Cursor.mUpdateDisplay(&g_GameCamera, 0);
    // A cell is 12 units wide, so X 30 gives column 2. The cast cuts toward zero, which means a
    // position between -12 and 0 still counts as cell 0.
    const int32_t cx = static_cast<int32_t>(g_Cursor.mPos[0] / 12.0f);
    const int32_t cz = static_cast<int32_t>(g_Cursor.mPos[2] / 12.0f);
    // The height grid is 80 by 80, stored row by row: column 2, row 3 is index 242. Outside the
    // grid the last known mGroundY stays, so the cursor keeps its height and the array is not read
    // out of range.
    if (cx >= 0 && cz >= 0 && cx < 80 && cz < 80) g_Cursor.mGroundY = g_CellStandHeight[cz * 80 + cx];
    // The counter is made signed before 30 is taken off, since the difference has to go below zero
    // in the first half of the wave.
    int32_t d = static_cast<int32_t>(g_GameWork.playFrames) - 30;
    if (d < 0) d = -d;
    g_Cursor.mPos[1] = g_Cursor.mGroundY - static_cast<float>(d) / 5.0f;
}

namespace {

uint32_t TownTextLanguage() { return gGetLanguageInfo()->mTextLanguage; }

// ---- the screens that later work builds

void TownEntryMenu(clsTownEdit* editor) { editor->mEntryMenuStep(); }
void TownEditView(clsTownEdit* editor) { editor->mEditViewStep(); }
void TownMainMenu(clsTownEdit* editor) { editor->mMainMenuStep(); }
void TownPlacePart(clsTownEdit* editor) { editor->mPlacePartStep(); }
void TownMovePart(clsTownEdit* editor) { editor->mMovePartStep(); }

// Polls the script once per frame and moves on to the entry menu when the talk has ended. Until
// then nothing else happens in this state, so no input reaches the menu under the talk.
void TownEntryTalkWait(clsTownEdit* editor) {
    if (!script.mIsTalkActive()) editor->mState = kTownEditEntryMenu;
}

// The same wait for a talk opened from the main menu. The cursor is on the field here, so it has
// to be kept moving while the talk runs.
void TownMenuTalkWait(clsTownEdit* editor) {
    gTownEditCursorBob();
    if (!script.mIsTalkActive()) editor->mState = kTownEditMainMenu;
}

using TownEditStep = void (*)(clsTownEdit*);

// Turns a member step into a plain function. The member is a template argument, not a captured
// value, so each instance has the one pointer type of the table and can stand beside free
// functions such as gTownEditQuitStep.
template <void (clsTownEdit::*Step)()>
void TownStep(clsTownEdit* editor) {
    (editor->*Step)();
}

// The steps by state; null runs nothing (state 5 has no screen).
constexpr TownEditStep kTownEditSteps[kTownEditStateCount] = {
    /* 0 */ TownEntryMenu,
    /* 1 */ TownEntryTalkWait,
    /* 2 */ TownMenuTalkWait,
    /* 3 */ TownEditView,
    /* 4 */ TownStep<&clsTownEdit::mUnitMenuStep>,
    /* 5 */ nullptr,
    /* 6 */ TownStep<&clsTownEdit::mResidentListStep>,
    /* 7 */ TownStep<&clsTownEdit::mNpcListStep>,
    /* 8 */ TownStep<&clsTownEdit::mRosterListStep>,
    /* 9 */ TownStep<&clsTownEdit::mPlacePersonStep>,
    /* 10 */ TownStep<&clsTownEdit::mMoveUnitStep>,
    /* 11 */ TownStep<&clsTownEdit::mPartListStep>,
    /* 12 */ TownPlacePart,
    /* 13 */ TownMovePart,
    /* 14 */ TownStep<&clsTownEdit::mObjectListStep>,
    /* 15 */ TownStep<&clsTownEdit::mPlaceObjectStep>,
    /* 16 */ TownMainMenu,
    /* 17 */ TownStep<&clsTownEdit::mArrangeMenuStep>,
    /* 18 */ TownStep<&clsTownEdit::mArrangeConfirmStep>,
    /* 19 */ TownStep<&clsTownEdit::mSaveConfirmStep>,
    /* 20 */ TownStep<&clsTownEdit::mClearMenuStep>,
    /* 21 */ TownStep<&clsTownEdit::mClearConfirmStep>,
    /* 22 */ TownStep<&clsTownEdit::mClearStep>,
    /* 23 */ TownStep<&clsTownEdit::mResetConfirmStep>,
    /* 24 */ TownStep<&clsTownEdit::mResetStep>,
    /* 25 */ gTownEditQuitStep,
    /* 26 */ gTownEditLeaveStep,
    /* 27 */ TownStep<&clsTownEdit::mMapChoiceStep>,
    /* 28 */ TownStep<&clsTownEdit::mTextureListStep>,
};

// Updates and draws one unit. Empty slots of mUnits are null and are passed over here, so callers
// can walk the whole array without a check of their own.
void DrawTownUnit(clsCharacter* unit, bool marker) {
    if (unit == nullptr) return;
    // Its two per-frame values (fall speed and gravity) cleared: the town's
    // units stand still.
    unit->mVel[1] = 0.0f;
    // Both values have to be zero before mUpdateDisplay runs, and they are cleared again on every
    // frame, so anything that set them in between has no lasting effect.
    unit->mGravity = 0.0f;
    unit->mUpdateDisplay(&g_GameCamera, 0);
    unit->mUpdateDepthAndShadow(200.0f);
    if (marker) unit->mDrawMarkerA(200.0f);
}

// Runs after the state's step, so a cursor or camera target moved by that step already counts in
// the same frame. The camera is updated and applied first, because the map and the units below are
// drawn from g_GameCamera.
void TownEditFrameTail(clsTownEdit* editor) {
    float target[3];
    // target has no initial value; it may only be read when the call returns true. On false the
    // camera keeps the target it already has.
    if (gTownEditCameraTarget(g_CameraFollowTarget, target))
        g_GameCamera.mSetTarget(target[0], target[1], target[2], 5.0f);
    g_GameCamera.mUpdate();
    g_GameCamera.mApply();
    gCameraRotateStep(&g_GameCamera);
    g_HexMap.mUpdate();
    // The map takes the camera's yaw as an argument, so this has to follow gCameraRotateStep or
    // the map would be drawn with the angle of the frame before.
    g_HexMap.mDraw(g_GameCamera.mGetYawWholeDegrees());
    // A null mesh entry means that no part is being previewed.
    if (editor->mPreviewMesh.mMeshEntry != nullptr) {
        editor->mPreviewMesh.mUpdate();
        editor->mPreviewMesh.mDraw();
    }
    editor->mAreaMarks.mDraw();
    editor->mBoxMarks.mDraw();
    // The object preview is a unit of its own outside mUnits, hence the separate call, and it gets
    // no marker.
    if (editor->mObjectPreview.mIsActive()) DrawTownUnit(&editor->mObjectPreview, false);
    // Slots 0 to kTownPersons - 1 are the persons and carry a marker. The slots from there up to
    // kTownUnitSlots are drawn without one, so a unit's place in the array decides how it looks.
    for (int32_t i = 0; i < kTownPersons; ++i) DrawTownUnit(editor->mUnits[i], true);
    for (int32_t i = kTownPersons; i < kTownUnitSlots; ++i) DrawTownUnit(editor->mUnits[i], false);
}

// Goes back to the screen that asked to quit. That screen must have stored both its state and its
// direction input mode before it switched to the quit state.
void TownBackFromQuit(clsTownEdit* editor) {
    editor->mState = editor->mQuitReturnState;
    gSetDirectionInputMode(editor->mQuitReturnDirMode);
}

}  // namespace

// Asks before changes are thrown away. With nothing modified the question is skipped and the leave
// state is set at once; otherwise yes leads to the leave state and no to TownBackFromQuit.
void gTownEditQuitStep(clsTownEdit* editor) {
    if (editor->mModified == 0) {
        editor->mState = kTownEditLeave;
        editor->mModified = 0;
        gEditBgmForScreen(editor, 0);
        return;
    }
    const uint32_t language = TownTextLanguage();
    // Window width in characters of 24 pixels, by text language. Language 0 gives 24 * 19 + 20 =
    // 476 pixels and x = (960 - 476) / 2 = 242; language 4 gives 332 pixels and x = 314.
    const int32_t n = language == 0 || language == 2 ? 19 : language == 3 ? 21 : language == 4 || language == 5 ? 13 : 17;
    const int32_t w = 24 * n + 20, x = (960 - w) / 2;
    // While a popup is open the question ignores input, but it is still drawn below. The tests
    // form one else-if chain, so a single input counts per frame: up, down, decide, click, cancel
    // in that order.
    if (gEditScreenHooks().mPopupCount() == 0) {
        bool decide = false;
        if (gIsButtonPressed(3, 0) == 2) {
            gDisableInputThisFrame();
            --editor->mConfirmCursor;
            gPlaySe(2);
        } else if (gIsButtonPressed(1, 0) == 2) {
            gDisableInputThisFrame();
            ++editor->mConfirmCursor;
            gPlaySe(2);
        } else if (gIsButtonPressed(g_DecideButton, 0) == 2) {
            decide = true;
        } else if (gEditPointed() && gEditPointRows(&editor->mConfirmCursor, 2, x, x + w, 286) && gEditLeftDown()) {
            // The rows begin at y 286, where the yes line is drawn. gEditPointRows gets the
            // cursor's address, and the button is looked at only when the pointer is on a row.
            decide = true;
        } else if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            // Cancel on yes only moves to no.
            if (editor->mConfirmCursor == 0)
                editor->mConfirmCursor = 1;
            else
                TownBackFromQuit(editor);
        }
        // Wrap-around over the two answers: 2 becomes 0 and -1 becomes 1. It has to come before
        // the decision is handled, which reads the cursor as 0 for yes and 1 for no.
        if (editor->mConfirmCursor > 1) editor->mConfirmCursor = 0;
        if (editor->mConfirmCursor < 0) editor->mConfirmCursor = 1;
        if (decide) {
            gDisableInputThisFrame();
            if (editor->mConfirmCursor == 0) {
                // mModified stays set here; the last step of the leave sequence clears it.
                editor->mState = kTownEditLeave;
                gPlaySe(1);
            } else {
                gPlaySe(3);
                TownBackFromQuit(editor);
            }
        }
    }
    // The height holds five lines of 28 pixels with 6 above and 6 below: 5 * 28 + 12 = 152. Three
    // lines ask the question, and the answers follow at 286 and 314.
    gDrawWindowFrame(x, 196, 6, w, 152, 7);
    gDrawText(x + 10, 202, 6, g_UiColorRed, gGetTextOrEmpty(10869), 7, 0);
    gDrawText(x + 10, 230, 6, g_UiColorRed, gGetTextOrEmpty(10017), 7, 0);
    gDrawText(x + 10, 258, 6, g_UiColorRed, gGetTextOrEmpty(10699), 7, 0);
    const int32_t rx = language == 4 || language == 5 ? 468 : 454;
    gDrawText(rx, 286, 6, g_UiColorBase, gGetTextOrEmpty(10003), 7, 0);
    gDrawText(rx, 314, 6, g_UiColorBase, gGetTextOrEmpty(10004), 7, 0);
    gDrawCursorArrow(rx - 24, 286 + 28 * editor->mConfirmCursor, 6, 1);
    gEditUpdateCursor();
}

// Takes one step per call, so the work is spread over 16 frames: step 0 starts the fade, 1 drops
// the loaded flag, 7 empties the map and hides the actors, 15 releases the scene and changes the
// task. n is a reference, so writing it moves the global counter.
void gTownEditLeaveStep(clsTownEdit* editor) {
    uint8_t& n = g_TownLeaveStep;
    switch (n) {
        case 0:
            gStartFade(127, 0);
            n = 1;
            return;
        case 1:
            // The flag is dropped on its own step, with steps 2 to 6 passing before the map itself
            // is taken apart in step 7.
            g_BattleMapLoaded = 0;
            n = 2;
            return;
        case 7: {
            for (int32_t i = 0; i < 7; ++i) {
                // A gimmick slot can be empty, so the pointer is tested before use.
                if (ChrAnmObj* actor = gGetGimmickActor(i)) actor->mSetVisibleQuiet(0);
            }
            editor->mClearAreas();
            editor->mAreaMarks.mSetCount(0);
            g_PirateShipShown = 0;
            g_HexMap.mClearGrids();
            g_BattleMapLoaded = 0;
            g_HexMap.mReset();
            g_HexMap.mResetPartSlots();
            // Occupancy and heights are rebuilt only after the map and its part slots have been
            // reset, in that order, so that they are not made from the town being left.
            gRebuildCellOccupancy();
            gBuildCellHeightGrid(false);
            g_HexMap.m_width = 20;
            g_HexMap.m_height = 20;
            editor->mClearAreas();
            editor->mAreaMarks.mSetCount(0);
            for (ChrAnmObj& actor : g_EventActors) actor.mSetVisible(0);
            for (clsCharacter& unit : g_BattleUnits) {
                if (unit.mIsActive()) unit.mSetVisible(0);
            }
            editor->mClearTown();
            n = 8;
            return;
        }
        case 15:
            // The counter, the modified mark and the music are put in order before ChangeTask,
            // which comes last. The counter in particular must be 0, or the next leave would start
            // in the middle.
            editor->mReleaseScene();
            gStartFade(0, 0);
            n = 0;
            editor->mAreaMarks.mReset();
            editor->mBoxMarks.mReset();
            editor->mState = kTownEditLeave;
            editor->mModified = 0;
            gEditBgmForScreen(editor, 0);
            ChangeTask(kMapEditTaskId);
            return;
        // Steps 2 to 6 and 8 to 14 do nothing but wait one frame each.
        default: ++n; return;
    }
}

// Runs one frame: background, the step of the current state, then the frame tail. Note that
// firstCall is 0 on the call that begins the editor, and that is when mBeginEdit runs. Without an
// editor object nothing is done.
void TownEditTask(int32_t firstCall) {
    clsTownEdit* editor = g_TownEdit;
    if (editor == nullptr) return;
    if (firstCall == 0) {
        editor->mBeginEdit();
        g_EditorSceneFlag = 1;
    }
    // Read after mBeginEdit, which may set it, and kept for the whole frame. A state changed by
    // the step below therefore takes effect with its own background and step on the next frame.
    const int32_t state = editor->mState;
    // Under ZANT_TRACE_SCRIPTS each new state and each new count of placed
    // parts, of persons and of open popups shows once ("townedit: N",
    // "townedit parts: N", "townedit persons: N", "townedit popups: N":
    // input waits for 0).
    static int32_t tracedState = -1, tracedParts = -1, tracedPersons = -1, tracedPopups = -1;
    // The traced values are static and outlive the task, so they are reset here to make a new
    // visit report its first values again.
    if (firstCall == 0) tracedState = tracedParts = tracedPersons = tracedPopups = -1;
    // The new value is stored inside the argument itself, so each line both reports it and
    // remembers it.
    if (const int32_t popups = gEditScreenHooks().mPopupCount(); popups != tracedPopups)
        gTraceScriptStart("townedit popups", tracedPopups = popups);
    if (state != tracedState) gTraceScriptStart("townedit", tracedState = state);
    if (g_HexMap.m_partMeshCount != tracedParts) gTraceScriptStart("townedit parts", tracedParts = g_HexMap.m_partMeshCount);
    if (editor->mPersonCount != tracedPersons) gTraceScriptStart("townedit persons", tracedPersons = editor->mPersonCount);
    static constexpr int32_t kNeutral[4] = {128, 128, 128, 128};
    if (state == kTownEditEntryMenu || state == kTownEditEntryTalk)
        gBgDrawFullScreenTexture(1, kNeutral);
    else
        gBgDrawTilePattern();
    // A state with a null entry, such as 5, or one at or past the count runs no step, but the
    // frame tail still draws the town.
    if (state < kTownEditStateCount && kTownEditSteps[state] != nullptr) kTownEditSteps[state](editor);
    TownEditFrameTail(editor);
}
