// The town editor's entry menu (state 0), edit view (state 3) and main menu
// (state 16) with its readiness checks before storing.
#include <algorithm>
#include <cstdlib>

#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/townedit/town_edit.h"

// Set to 1 once button 6 is held over a part, and back to 0 when the button is let go. While set
// it keeps the cursor still and stops a person or object under it from starting a unit move.
uint8_t g_TownPartHold = 0;

namespace {

constexpr uint32_t kScreensMouseMiddle = 0x100000;
constexpr int32_t kScreensTalkKey = 2002421;
constexpr int32_t kScreensFacility = 16;
constexpr int32_t kScreensBaseMap = 500;
constexpr int32_t kScreensFlagLateTerrain = 3797;

uint32_t ScreensLanguage() { return gGetLanguageInfo()->mTextLanguage; }
// Only the state value 2 counts as a new press; ScreensDown below accepts any nonzero state and
// also a button that is merely held.
bool ScreensNewly(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
bool ScreensDown(int32_t button) { return gIsButtonPressed(button, 0) != 0 || gIsButtonHeldRaw(button, 0); }
int32_t ScreensCell(float p) { return gTruncToCell(p); }

// Called when a press opens another state or acts on something, so that leftover speed or a
// running drag doesn't carry the cursor away from its target.
void ScreensStopCursor() {
    g_Cursor.mVel[0] = 0.0f;
    g_Cursor.mVel[2] = 0.0f;
    g_Cursor.mDragging = 0;
}

// Either stick counts, on either axis, from a deflection of 30 up; 29 is still taken as rest.
bool ScreensStickPushed() {
    for (int32_t stick = 0; stick < 2; ++stick)
        if (std::abs(gGetStickX(stick, 0)) >= 30 || std::abs(gGetStickY(stick, 0)) >= 30) return true;
    return false;
}

// Residents of these classes can't be exchanged for a roster character: mEditViewInput doesn't
// open the assign state for them, and mDrawEditViewKeys leaves out its key row.
bool ScreensFixedResident(int32_t classId) {
    return classId == 3012 || classId == 3015 || classId == 3018 || classId == 3024;
}

// A unit stands on ground (y below 0) on an open cell.
bool ScreensStandsWell(const clsCharacter* unit) {
    // Nothing is truncated here, so -0.5 passes, whereas mFindFreeCellIn would refuse that height.
    if (unit->mPos[1] >= 0.0f) return false;
    return g_HexMap.mGetCellAttr(ScreensCell(unit->mPos[0]), ScreensCell(unit->mPos[2])) == 0;
}

void ScreensCameraOnCursor() {
    const float height = gEditUpdateCursor();
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], height, g_Cursor.mPos[2], 5.0f);
}

}  // namespace

// ---- main menu (state 16)

int32_t clsTownEdit::mCheckReadyToStore() {
    int32_t result = 0;
    for (int32_t i = 0; i < std::clamp<int32_t>(mResidentListCount, 0, kTownResidents) && result == 0; ++i) {
        const int32_t r = mResidentList[i];
        // The range test also passes over the 255 that mSetupResidents leaves in unused list
        // entries.
        if (r < kTownResidents && gTownPlacedFlag(mResidents[r]) == 0) result = 1;
    }
    for (int32_t i = 0; i < std::clamp<int32_t>(mNpcListCount, 0, kTownNpcs) && result == 0; ++i) {
        const int32_t t = mNpcList[i];
        if (t < kTownNpcs && gTownPlacedFlag(mNpcs[t]) == 0) result = 2;
    }
    for (int32_t i = 0; i < std::clamp<int32_t>(mPersonCount, 0, kTownPersons) && result == 0; ++i)
        if (mUnits[i] != nullptr && !ScreensStandsWell(mUnits[i])) result = 3;
    for (int32_t i = 0; i < std::clamp<int32_t>(mObjectCount, 0, kTownObjectUnits) && result == 0; ++i)
        if (mUnits[kTownPersons + i] != nullptr && !ScreensStandsWell(mUnits[kTownPersons + i])) result = 4;
    static constexpr uint32_t kMessages[5] = {0, 20293, 20344, 20352, 20351};
    // The message is shown here, so a caller only has to react to the result. Entry 0 of the table
    // is never shown.
    if (result != 0) gEditScreenHooks().mMessage(g_UiColorBlue, 90, gGetTextOrEmpty(kMessages[result]));
    return result;
}

// Input is read only while no popup is open, but the menu is drawn in any case, also in the frame
// that leaves it.
void clsTownEdit::mMainMenuStep() {
    const uint32_t language = ScreensLanguage();
    const int32_t w = language == 0 || language == 2 ? 260 : 236;
    if (gEditScreenHooks().mPopupCount() == 0) {
        stcListCursor moved{};
        gUpdateListCursor(&moved, mMenuCursor, mMenuTop, 8, 9, 0);
        if (moved.mRow != mMenuCursor) {
            mMenuCursor = static_cast<int16_t>(moved.mRow);
            gPlaySe(2);
        }
        mMenuTop = static_cast<int16_t>(moved.mTop);
        bool decide = ScreensNewly(g_DecideButton);
        // gEditPointRows gets the cursor by address, so it can be moved to the row pointed at
        // before the decision is taken. A click away from the rows decides nothing.
        if (gEditPointed() && gEditPointRows(&mMenuCursor, 8, 48, 48 + w, 69) && gEditLeftDown()) decide = true;
        // Cancel is tested before decide and wins when both arrive in one frame.
        if (gEditCancelPressed()) {
            // Swallows the rest of this frame's input, so the same press isn't acted on again by
            // the state just entered.
            gDisableInputThisFrame();
            gPlaySe(3);
            mState = kTownEditView;
            gSetDirectionInputMode(0);
        } else if (decide) {
            gDisableInputThisFrame();
            mMainMenuDecide();
        }
    }
    // Drawing.
    gDrawWindowFrame(48, 27, 35, w, 272, 7);
    gDrawWindowPanel(48, 61, 35, w, 7);
    static constexpr int32_t kTitleColour[4] = {64, 16, 16, 128};
    const char* title = gGetTextOrEmpty(10680);
    gDrawText(48 + (w - gGetTextWidth(title, 1.0f)) / 2, 33, 20, kTitleColour, title, 7, 0);
    // The order of these texts must match the cases in mMainMenuDecide and the help texts in
    // kHelp. Row 1 changes its text with the whole-map mode.
    const uint32_t rows[8] = {10636, mWholeMapMode == 0 ? 10643u : 10646u, 10633, 10682, 10681, 10415, 10684, 10685};
    for (int32_t i = 0; i < 8; ++i) {
        // Row 2 is shaded in whole-map mode 1, the same condition under which mMainMenuDecide
        // refuses it.
        const int32_t* colour = i == 2 && mWholeMapMode == 1 ? g_UiColorShade : g_UiColorBase;
        gDrawText(58, 69 + 28 * i, 20, colour, gGetTextOrEmpty(rows[i]), 7, 0);
    }
    gDrawCursorArrow(58, 65 + 28 * mMenuCursor, 10, 1);
    gEditScreenHooks().mDrawScrollArrowsUD(48, 65, w, 234, mMenuTop, 8, 8);
    static constexpr uint32_t kHelp[8] = {40038, 40034, 40266, 40065, 40312, 40175, 40310, 40024};
    uint32_t help = kHelp[std::clamp<int32_t>(mMenuCursor, 0, 7)];
    // Row 1 has its own help for modes 0 and 1; with another mode the id is 0 and no help bar is
    // drawn.
    if (mMenuCursor == 1) help = mWholeMapMode == 0 ? 40034 : mWholeMapMode == 1 ? 40073 : 0;
    if (help != 0) gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(help), g_UiColorBase);
    gReadCameraRotateInput();
    ScreensCameraOnCursor();
}

// The case numbers are the rows drawn by mMainMenuStep. Where a return state and direction mode
// are stored, the mode is 2, the one mEditViewInput sets when it opens this menu.
void clsTownEdit::mMainMenuDecide() {
    switch (mMenuCursor) {
        case 0:
            gPlaySe(1);
            mMenuReturnState = kTownEditMainMenu;
            mState = kTownEditUnitMenu;
            mMenuReturnDirMode = 2;
            return;
        case 1:
            gPlaySe(1);
            // In mode 0 the town is put together from parts; otherwise a whole map is chosen, for
            // which the categories are built before the state changes.
            if (mWholeMapMode == 0) {
                mShowBox = 1;
                gSetEditorMarker(0);
                g_Cursor.mSetVisible(0);
                mState = kTownEditPartList;
            } else {
                mBuildMapCategories();
                mMapChoicePhase = 0;
                mState = kTownEditWholeMap;
            }
            return;
        case 2:
            if (mWholeMapMode == 1) {
                gPlaySe(4);
                return;
            }
            gPlaySe(1);
            // Keeps the texture in force before the list opens, apart from the working record.
            mSavedTexture = mRecord.mTextureId;
            mMenuReturnState = kTownEditMainMenu;
            mState = kTownEditTextureList;
            mMenuReturnDirMode = 2;
            return;
        case 3:
            gPlaySe(1);
            mState = kTownEditArrangeMenu;
            return;
        case 4:
            gPlaySe(1);
            mState = kTownEditClearMenu;
            mConfirmCursor = 1;
            return;
        case 5:
            gPlaySe(1);
            script.mStartTalk(kScreensTalkKey, 0, 0, nullptr);
            mState = kTownEditMenuTalk;
            return;
        case 6:
            // The check has already shown its message, so a refusal here only plays a sound and
            // stays in the menu.
            if (mCheckReadyToStore() != 0) {
                gPlaySe(4);
                return;
            }
            gPlaySe(1);
            mState = kTownEditStoreConfirm;
            mConfirmCursor = 1;
            return;
        // Takes row 7 and would also take a cursor value outside the rows, so there is no silent
        // way through the switch.
        default:
            gPlaySe(1);
            mQuitReturnState = kTownEditMainMenu;
            mState = kTownEditQuit;
            mConfirmCursor = 1;
            mQuitReturnDirMode = 2;
            return;
    }
}

// ---- entry menu (state 0)

void clsTownEdit::mEntryMenuStep() {
    if (gEditScreenHooks().mPopupCount() == 0) {
        if (ScreensDown(3)) {
            if (mEntryCursor == 0) {
                mEntryCursor = 1;
            } else {
                --mEntryCursor;
                gResetButtonStates();
            }
            gPlaySe(2);
        } else if (ScreensDown(1)) {
            if (mEntryCursor == 1) {
                mEntryCursor = 0;
            } else {
                ++mEntryCursor;
                gResetButtonStates();
            }
            gPlaySe(2);
        }
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            // The grid is switched on and both sets of marks are reset before the task changes to
            // the map editor.
            g_ShowCellGrid = 1;
            mAreaMarks.mReset();
            mBoxMarks.mReset();
            ChangeTask(kMapEditTaskId);
        } else if (ScreensNewly(g_DecideButton)) {
            gDisableInputThisFrame();
            gPlaySe(1);
            if (mEntryCursor == 0) {
                mState = kTownEditView;
            } else {
                script.mStartTalk(kScreensTalkKey, 0, 0, nullptr);
                mState = kTownEditEntryTalk;
            }
        }
    }
    DrawFacilityCaption(kScreensFacility, 35, 20);
    gDrawWindowFrame(700, 409, 35, 212, 68, 7);
    gDrawText(710, 415, 35, g_UiColorBase, gGetTextOrEmpty(10601), 7, 0);
    gDrawText(710, 443, 35, g_UiColorBase, gGetTextOrEmpty(10415), 7, 0);
    gDrawCursorArrow(710, 415 + 28 * mEntryCursor, 10, 1);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(mEntryCursor == 0 ? 40030 : 40175), g_UiColorBase);
}

// ---- edit view (state 3)

void clsTownEdit::mSetupEditView() {
    // 1.
    mNeedsSetup = 0;
    // Stays in force when mRestoreTown finds no stored texture in its range.
    mRecord.mTextureId = kTownDefaultTexture;
    mPersonCount = 0;
    gSetEditorMarker(1);
    g_Cursor.mSetVisible(1);
    g_Cursor.mPos[0] = g_Cursor.mPos[2] = 114.0f;
    g_Cursor.mPos[1] = 0.0f;
    // 2.
    mSetupResidents();
    // 3-4.
    const int32_t mapId = g_GameWork.TownRecord.mMapId;
    if (mapId != 0) {
        // A nonzero id names one whole map, split by hundreds: 1203 would load map 12, variant 3.
        // The stored parts aren't built in this branch.
        gMapEditLoadMap(g_MapEdit, mapId / 100, mapId % 100, 0);
        gEditBgmForScreen(this, static_cast<uint16_t>(mapId));
        g_PirateShipShown = 2;
        gMapEditCursorToFreeCell();
    } else {
        // Without a map id the town stands on map 500, variant 3 once flag 3797 is set and 2
        // before that, and the stored parts are then built on it.
        gMapEditLoadMap(g_MapEdit, kScreensBaseMap, gCheckGameFlag(kScreensFlagLateTerrain) != 0 ? 3 : 2, 0);
        gBuildTownMap();
        mRebuildAreaMarks();
        gSetTownLights();
    }
    // 5.
    const float x = g_Cursor.mPos[0], z = g_Cursor.mPos[2];
    g_Cursor.mReset();
    g_Cursor.mPos[0] = x;
    g_Cursor.mPos[2] = z;
    g_Cursor.mSetVisible(1);
    const float ground = gGetCellStandHeight(ScreensCell(x), ScreensCell(z));
    // mGroundY has to be set before the restore: mRestoreTown can call mResetResident, which
    // places its unit at this height.
    g_Cursor.mPos[1] = g_Cursor.mGroundY = ground;
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2], 0.0f);
    // 6.
    for (int32_t i = 0; i < kTownPersons; ++i) mUnits[i] = nullptr;
    const int32_t roster = std::clamp<int32_t>(g_GameWork.rosterCount, 0, 64);
    // mRestoreTown sets this flag for lent characters but doesn't clear it for others, so marks
    // from an earlier visit must go first.
    for (int32_t i = 0; i < roster; ++i) gSetTownPlacedFlag(*g_GameWork.mGetCharacter(i), 0);
    // Under ZANT_TRACE_SCRIPTS: the digest of the record restored from.
    gTraceScriptStart("town restored", static_cast<int64_t>(gTownRecordDigest(g_GameWork.TownRecord)));
    // The whole-map mode stays as the entry set it (the map editor's town
    // row, or the facility from the stored town): a new town chosen as one
    // whole map has no map id yet.
    mRestoreTown(&g_GameWork.TownRecord);
    gSetDirectionInputMode(0);
}

// Lifts a placed part for moving: it remembers where to return and the current part settings,
// marks and tints the part's cells as carried, then takes over the part's own settings. A slot out
// of range changes nothing.
void clsTownEdit::mStartPartMove(int32_t slot) {
    if (slot < 0 || slot >= kMapPartSlotCount) return;
    // Must be read before mState is overwritten on the next line.
    mPartMoveReturnState = mState;
    mState = kTownEditMovePart;
    g_Cursor.mSetVisible(0);
    gSetEditorMarker(0);
    ScreensStopCursor();
    mMovingPart = slot;
    // Row, rotation and raise are saved before mTakePartSettings below adopts those of the lifted
    // part.
    mSavedPartRow = mPartRow;
    mSavedPartRotation = mPartRotation;
    mSavedPartRaise = mPartRaise;
    const stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    mMoveCellX = s.firstX;
    mMoveCellZ = s.firstZ;
    mMarkCarried(s.firstX, s.firstZ, s.endX, s.endZ, 1);
    mTintCarried(1);
    // Slots and meshes have separate capacities, so the slot number is checked again before it
    // indexes the meshes.
    if (slot < kPartMeshCapacity) {
        C_TovMesh& mesh = g_HexMap.m_partMeshes[slot];
        for (float& c : mesh.mColour) c = 1.0f;
    }
    mSetAreaShown(s.firstX, s.firstZ, 0);
    mRebuildAreaMarks();
    mTakePartSettings(slot);
}

// Returns true when the view hands over to another state, false when it goes on. The tests run in
// order of priority: main menu, removal, button 6, decide. A removal doesn't return, so the later
// tests still run in that frame.
bool clsTownEdit::mEditViewInput() {
    const int32_t cx = ScreensCell(g_Cursor.mPos[0]), cz = ScreensCell(g_Cursor.mPos[2]);
    if (ScreensNewly(9) || gCursorServices().mMouseButtons(kScreensMouseMiddle)) {
        ScreensStopCursor();
        gPlaySe(7);
        mState = kTownEditMainMenu;
        gSetDirectionInputMode(2);
        mPickAtCursor(0);
        return true;
    }
    if (ScreensNewly(5)) {
        ScreensStopCursor();
        // A person is preferred to an object when both are under the cursor, so one press removes
        // at most one of them.
        if (mPersonFound != 0) {
            mRemovePerson(mPersonUnderCursor);
            gPlaySe(3);
        } else if (mObjectFound != 0) {
            mRemoveObject(mObjectUnderCursor);
            gPlaySe(3);
        }
        // The removal makes the found flags and indices out of date. They are picked anew because
        // the button 6 and decide tests below use them.
        mPickAtCursor(0);
    }
    if (gIsButtonHeldRaw(6, 0)) {
        mModified = 1;
        // Once a part is held, a person or object coming under the cursor no longer turns the hold
        // into a unit move.
        if (g_TownPartHold == 0 && (mPersonFound != 0 || mObjectFound != 0)) {
            gSetEditorDirectionKeys(1);
            mMoveReturnState = kTownEditView;
            mState = kTownEditUnitMove;
            mMoveReturnDirMode = 0;
            gSetDirectionInputMode(0);
            ScreensStopCursor();
            return true;
        }
        if (mPartFound != 0) {
            gSetEditorDirectionKeys(1);
            g_TownPartHold = 1;
            gSetDirectionInputMode(0);
            // Raising and lowering by 6 use ScreensDown and so react to a held button, while a
            // turn of 90 degrees needs a new press. A stick push starts a move only if no turn
            // came in the same frame.
            if (ScreensDown(3)) {
                gPlaySe(2);
                mRaisePart(mPartUnderCursor, 6);
            } else if (ScreensDown(1)) {
                gPlaySe(2);
                mRaisePart(mPartUnderCursor, -6);
            }
            if (ScreensNewly(2)) {
                gPlaySe(2);
                mRotatePart(mPartUnderCursor, 90);
            } else if (ScreensNewly(0)) {
                gPlaySe(2);
                mRotatePart(mPartUnderCursor, -90);
            } else if (ScreensStickPushed()) {
                mStartPartMove(mPartUnderCursor);
                gDisableInputThisFrame();
                return true;
            }
            // Keeps the cursor over the part for as long as it is being adjusted.
            ScreensStopCursor();
        }
    } else {
        gSetEditorDirectionKeys(0);
        g_TownPartHold = 0;
    }
    if (ScreensNewly(g_DecideButton) || gEditLeftDown()) {
        // The null person gives resident -1, so the branch below that reads person->mRecord is
        // reached only with a real unit.
        const clsCharacter* person = mPersonFound != 0 && mPersonUnderCursor >= 0 ? mUnits[mPersonUnderCursor] : nullptr;
        const int32_t resident = person != nullptr ? mFindResidentRecord(person->mRecord) : -1;
        ScreensStopCursor();
        if (resident >= 0 && !ScreensFixedResident(person->mRecord->classId)) {
            gPlaySe(1);
            mAssignReturnState = kTownEditView;
            mState = kTownEditAssign;
            mAssignClear = 0;
            gSetDirectionInputMode(2);
        } else {
            gPlaySe(7);
            mMenuReturnState = kTownEditView;
            // Anything but an exchangeable resident opens the state kept in mDecideState. For the
            // object list the cursor and its marker are hidden first.
            mState = static_cast<uint8_t>(mDecideState);
            if (mDecideState == kTownEditObjectList) {
                g_Cursor.mSetVisible(0);
                gSetEditorMarker(0);
            }
            mMenuReturnDirMode = 0;
            gSetDirectionInputMode(2);
        }
        (void)cx;
        (void)cz;
        return true;
    }
    return false;
}

// Each frame picks what is under the cursor, moves the cursor, handles input, then draws. Input
// therefore acts on the pick made before this frame's movement.
void clsTownEdit::mEditViewStep() {
    if (mNeedsSetup != 0) mSetupEditView();
    // 1.
    mPickAtCursor(0);
    // The cursor stands still only while button 6 is down and a part is held; button 6 alone
    // doesn't block it.
    if (!(gIsButtonHeldRaw(6, 0) && g_TownPartHold != 0)) gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    const clsGameCamera camera = g_GameCamera;
    g_Cursor.mMouseDrag(&camera);
    // 2.
    if (gEditScreenHooks().mPopupCount() == 0) mEditViewInput();
    // 3.
    if (mState == kTownEditView && mPersonFound != 0 && mPersonUnderCursor >= 0 && mUnits[mPersonUnderCursor] != nullptr)
        gEditScreenHooks().mUnitSummary(mUnits[mPersonUnderCursor], 48, 321, 2);
    ScreensCameraOnCursor();
    gReadCameraRotateInput();
    mDrawEditViewKeys();
    gMapEditDrawCursorInfo(g_MapEdit);
}

// Chooses the key rows in the order mEditViewInput uses: a held part first, then person, object
// and part. With nothing found only the two plain rows are shown.
void clsTownEdit::mDrawEditViewKeys() const {
    const uint32_t language = ScreensLanguage();
    const int32_t h = language == 0 || language == 2 ? 10 : 8;
    const int32_t m = language == 0 || language == 2 ? 11 : language == 3 ? 8 : 7;
    static constexpr uint32_t kPart[5] = {10630, 10631, 10618, 10121, 10622};
    static constexpr uint32_t kPlain[2] = {10121, 10622};
    static constexpr uint32_t kObject[5] = {10117, 10618, 10629, 10121, 10622};
    // Not static like the others, because its last row is replaced when decide would open the
    // assign state. That condition must stay equal to the one in mEditViewInput.
    uint32_t person[5] = {10117, 10618, 10620, 10121, 10622};
    const uint32_t* rows = kPlain;
    int32_t n = 2, unit = m;
    if (g_TownPartHold != 0) {
        // If the hold is on but no part is found, the two plain rows remain.
        if (mPartFound != 0) rows = kPart, n = 5;
    } else if (mPersonFound != 0) {
        const clsCharacter* p = mPersonUnderCursor >= 0 ? mUnits[mPersonUnderCursor] : nullptr;
        if (p != nullptr && mFindResidentRecord(p->mRecord) >= 0 && !ScreensFixedResident(p->mRecord->classId))
            person[4] = 111013;
        rows = person, n = 5;
    } else if (mObjectFound != 0) {
        rows = kObject, n = 5, unit = h;
    } else if (mPartFound != 0) {
        rows = kPart, n = 5;
    }
    // Each row takes 28 with 12 over for the frame: 5 * 28 + 12 = 152 and 2 * 28 + 12 = 68.
    const int32_t t = n == 5 ? 152 : 68;
    // The window grows to the left and upward from a fixed corner. With unit 7 it starts at 892 -
    // 168 = 724 and is 188 wide, ending at 912; a wider unit ends there too, and the bottom stays
    // at 477.
    gDrawWindowFrame(892 - 24 * unit, 477 - t, 35, 24 * unit + 20, t, 7);
    for (int32_t i = 0; i < n; ++i)
        gDrawText(902 - 24 * unit, 483 - t + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(rows[i]), 7, 0);
}
