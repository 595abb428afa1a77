// The stored map slots: the slot screen (state 35: edit, delete, copy) and
// the test battle on a stored map (state 42 chooses it, state 63 hands it
// to the battle), with what the battle's exit asks of the editor after it.

#include <algorithm>
#include <cstring>

#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/battle_entry.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/mapedit/map_slots.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"

// Lets the player pick a stored map to edit, delete, copy or try out in battle, and checks stored
// records before they are used. The slot screen moves through mSlotScreenStep: 0 chooses, 1
// confirms a delete, 2 picks a copy destination, 3 confirms the copy; input runs first and drawing
// after it. A test battle goes from its menu, which needs a filled slot and a party to deploy, to
// a start that closes the editor scene, builds the map and passes the settings on in globals.
// Records are changed in place in g_GameWork, so the checks made at that start alter the stored
// map itself.
int32_t g_MapEditNewMapRunning = 0;

namespace {

// Each slot has its own game flag at this number plus the slot index, so slot 2 uses 3795.
// Deleting a slot or copying onto it clears the flag.
constexpr int32_t kSlotFlag = 3793;
// Mouse button bit that asks for a delete in ChooseStep, just as button 9 does.
constexpr uint32_t kSlotMiddleDown = 0x100000;
constexpr uint32_t kSlotFacility = 15;

// The slot window keeps its right edge at x 912 and grows to the left, so a width of 260 starts it
// at 652 and 188 at 724. Drawing and mouse tests both take the width from here; a different number
// in one of them would part the clickable rows from the visible ones.
int32_t SlotWindowWidth() {
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    return language == 3 || language == 4 || language == 5 ? 188 : 260;
}

// Width of the delete/copy window above the slots, with the same right edge at 912. ChooseStep
// tests clicks with it and DrawSlotScreen draws with it.
int32_t CommandWidth() {
    switch (gGetLanguageInfo()->mTextLanguage) {
        case 3: return 236;
        case 4:
        case 5: return 212;
        default: return 308;
    }
}

// Width of the small two-row window shown while a copy destination is picked; its click test in
// gMapEditSlotScreen uses the same value.
int32_t DestinationWidth() {
    switch (gGetLanguageInfo()->mTextLanguage) {
        case 0:
        case 2: return 164;
        case 3: return 140;
        default: return 92;
    }
}

bool Decide() { return gIsButtonPressed(g_DecideButton, 0) == 2; }

// An index out of range is clamped to the nearest slot, so the result can be used without a check.
// It refers to the live record in g_GameWork, not to a copy.
stcEditedMap& Slot(int32_t s) { return g_GameWork.editedMaps[std::clamp(s, 0, kEditedMapCount - 1)]; }

// The up/down cursor over the three slots with wrap-around.
void MoveSlotCursor(int16_t* cursor) {
    // The helper works on its own cursor record, so the old row is still there to compare with,
    // and the sound plays only when the row really changed.
    stcListCursor moved{};
    gUpdateListCursor(&moved, *cursor, 0, kEditedMapCount, kEditedMapCount, 1);
    if (moved.mRow != *cursor) gPlaySe(2);
    *cursor = static_cast<int16_t>(std::clamp(moved.mRow, 0, kEditedMapCount - 1));
}

// A yes/no box's answer: -1 nothing, 0 yes, 1 no, 2 cancel.
int32_t YesNo(int16_t* cursor, int32_t rowY) {
    // The shared mover runs over as many rows as there are slots, so its result is cut back to the
    // two rows of the box before it is read.
    MoveSlotCursor(cursor);
    *cursor = static_cast<int16_t>(std::clamp<int32_t>(*cursor, 0, 1));
    bool decide = Decide();
    // The row test comes before the button test, so pointing at a row moves the cursor even
    // without a click, and a click counts only on a row.
    if (gEditPointed() && gEditPointRows(cursor, 2, 0, 960, rowY) && gEditLeftDown()) decide = true;
    // Cancel is tested before the decision, so it wins when both arrive in the same frame.
    if (gEditCancelPressed()) return 2;
    if (!decide) return -1;
    return *cursor == 0 ? 0 : 1;
}

// The box is as wide as its question plus 10 pixels on each side, but at least 200, and is centred
// on a 960 wide screen: a text of 300 gives a width of 320 at x 320, a text of 150 a width of 200
// at x 380. The answers stand at y 272 and 300, which is why callers pass 272 to YesNo as the
// first row.
void DrawConfirmBox(uint32_t question, int16_t cursor, uint32_t cursorDepth) {
    const int32_t w = std::max(gGetTextWidth(gGetTextOrEmpty(question), 1.0f) + 20, 200);
    const int32_t x = (960 - w) / 2;
    gDrawWindowFrame(x, 210, 6, w, 124, 7);
    gDrawText(x + 10, 216, 6, g_UiColorRed, gGetTextOrEmpty(question), 7, 0);
    gDrawText(478, 272, 6, g_UiColorBase, gGetTextOrEmpty(10003), 7, 0);
    gDrawText(478, 300, 6, g_UiColorBase, gGetTextOrEmpty(10004), 7, 0);
    gDrawCursorArrow(454, 272 + 28 * cursor, cursorDepth, 1);
}

void DrawSlotScreen(const clsMapEdit& e) {
    DrawFacilityCaption(kSlotFacility, 35, 20);
    gEditScreenHooks().mDrawMoneyBox(724, 432, 35);
    const int32_t w = SlotWindowWidth();
    gDrawWindowFrame(912 - w, 336, 35, w, 96, 7);
    for (int32_t s = 0; s < kEditedMapCount; ++s) {
        // While a destination is picked, the row being copied from is shaded, since it cannot be
        // chosen as the destination.
        const bool source = e.mSlotScreenStep == 2 && s == e.mCopySource;
        gDrawText(922 - w + 24, 342 + 28 * s, 35, source ? g_UiColorShade : g_UiColorBase,
                  gGetTextOrEmpty(10611 + static_cast<uint32_t>(s)), 7, 0);
    }
    // The arrow is left out while a confirm box or the new map's submenu has the input, so only
    // one cursor is live at a time.
    if (g_MapEditNewMapRunning == 0 && (e.mSlotScreenStep == 0 || e.mSlotScreenStep == 2)) {
        gDrawCursorArrow(922 - w, 342 + 28 * e.mSlotCursor, 10, 1);
        // A second, blue arrow stays on the source row while the normal one moves over the
        // destinations.
        if (e.mSlotScreenStep == 2) gDrawCursorArrowColor(922 - w, 342 + 28 * e.mCopySource, 11, g_UiColorBlue, 0);
    }
    switch (e.mSlotScreenStep) {
        case 0: {
            const int32_t c = CommandWidth();
            // Both commands are shaded on an empty slot, matching ChooseStep, which refuses them
            // there.
            const bool empty = !Slot(e.mSlotCursor).mHoldsMap();
            gDrawWindowFrame(912 - c, 268, 35, c, 68, 7);
            gDrawText(922 - c, 274, 35, empty ? g_UiColorShade : g_UiColorBase, gGetTextOrEmpty(10614), 7, 0);
            gDrawText(922 - c, 302, 35, empty ? g_UiColorShade : g_UiColorBase, gGetTextOrEmpty(10615), 7, 0);
            gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40021), g_UiColorBase);
            break;
        }
        case 1:
            DrawConfirmBox(10616, e.mConfirmCursor, 4);
            gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40020), g_UiColorBase);
            break;
        case 2: {
            const int32_t d = DestinationWidth();
            gDrawWindowFrame(912 - d, 268, 35, d, 68, 7);
            gDrawText(922 - d, 274, 35, g_UiColorBase, gGetTextOrEmpty(10001), 7, 0);
            gDrawText(922 - d, 302, 35, g_UiColorBase, gGetTextOrEmpty(10002), 7, 0);
            gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40083), g_UiColorBase);
            break;
        }
        default:
            DrawConfirmBox(10617, e.mConfirmCursor, 5);
            gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40084), g_UiColorBase);
            break;
    }
}

// Step 0: choose a slot, or delete or copy the one under the cursor.
void ChooseStep(clsMapEdit* e) {
    MoveSlotCursor(&e->mSlotCursor);
    const int32_t w = SlotWindowWidth();
    bool decide = Decide();
    if (gEditPointed() && gEditPointRows(&e->mSlotCursor, kEditedMapCount, 912 - w, 912, 342) && gEditLeftDown())
        decide = true;
    // The command window is hit-tested apart from the slot rows. The command stays -1 unless the
    // left button went down on one of its two rows, so merely pointing at it does nothing.
    const int32_t c = CommandWidth();
    int16_t command = -1;
    const bool commandClick = gEditLeftDown() && gEditPointRows(&command, 2, 912 - c, 912, 274);
    // Read after the cursor and the mouse have moved, so it describes the slot that the commands
    // below will act on.
    const bool holds = Slot(e->mSlotCursor).mHoldsMap();
    // One action at most is taken per frame, in the order delete, copy, cancel, decide.
    if (gIsButtonPressed(9, 0) == 2 || (commandClick && command == 0) || gCursorServices().mMouseButtons(kSlotMiddleDown)) {
        gDisableInputThisFrame();
        if (holds) {
            gPlaySe(7);
            e->mSlotScreenStep = 1;
            // The box opens on its second row, which YesNo reports as no, so pressing decide again
            // straight away does not delete the map.
            e->mConfirmCursor = 1;
        } else {
            gPlaySe(4);
        }
    } else if (gIsButtonPressed(6, 0) == 2 || (commandClick && command == 1)) {
        gDisableInputThisFrame();
        if (holds) {
            // The source is kept apart because mSlotCursor goes on to pick the destination.
            e->mCopySource = e->mSlotCursor;
            e->mSlotScreenStep = 2;
            gPlaySe(1);
        } else {
            gPlaySe(4);
        }
    } else if (gEditCancelPressed()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        e->mState = kMapEditMainMenu;
    } else if (decide) {
        gDisableInputThisFrame();
        gPlaySe(1);
        // Starting texture for the map about to be edited. For a filled slot,
        // gMapEditRestorePieces later replaces it with the stored one.
        e->mRecord.textureId = 358;
        e->mMapSlot = e->mSlotCursor;
        e->mFieldSetupPending = 1;
        if (holds) {
            const uint32_t id = Slot(e->mSlotCursor).mapId & 0xFFFF;
            e->mState = kMapEditField;
            g_GameCamera.mSetDistance(800.0f, 0.0f);
            g_GameCamera.mSetAngles(kMapEditCameraPitch, kMapEditCameraYaw, 0.0f, 0.0f);
            gReadCameraRotateInput();
            // Terrain counts as fixed when the id is neither 0 nor in 1800 to 1899: 1805 gives 0,
            // 512 gives 1.
            e->mFixedTerrain = static_cast<uint8_t>(id != 0 && (id < 1800 || id > 1899) ? 1 : 0);
        } else {
            // An empty slot does not change mState here. The submenu is opened instead, and
            // gMapEditSlotScreen steps it from the next call on.
            g_MapEditNewMapRunning = 1;
            g_MapEditSubMenuOpen = 1;
            g_MapEditSubMenuMode = 1;
            g_MapEditSubMenuCursor = 0;
            gMapEditSubMenuInit();
        }
    }
}

}  // namespace

// An index out of range is refused rather than clamped as in Slot, so a bad one cannot wipe a
// neighbouring map.
void gMapEditDeleteSlot(int32_t s) {
    if (s < 0 || s >= kEditedMapCount) return;
    g_GameWork.editedMaps[s].mClearSlot();
    g_MapGimmicks.mClear();
    gClearGameFlag(kSlotFlag + s);
}

// Returns false and leaves everything alone for a bad index or when both slots are the same;
// memcpy must not be given overlapping ranges. A map already in the destination is overwritten
// whole.
bool gMapEditCopySlot(int32_t source, int32_t destination) {
    if (source < 0 || source >= kEditedMapCount || destination < 0 || destination >= kEditedMapCount ||
        source == destination)
        return false;
    gClearGameFlag(kSlotFlag + destination);
    std::memcpy(static_cast<void*>(&g_GameWork.editedMaps[destination]), &g_GameWork.editedMaps[source],
                sizeof(stcEditedMap));
    return true;
}

void gMapEditSlotScreen(clsMapEdit* e) {
    // While the new map's submenu runs it takes the whole frame, and the slot steps below are not
    // reached.
    if (g_MapEditNewMapRunning != 0) {
        if (g_MapEditSubMenuOpen == 0) g_MapEditNewMapRunning = 0;
        const int32_t left = gMapEditSubMenuStep(e);
        if (g_MapEditSubMenuOpen == 0) g_MapEditNewMapRunning = 0;
        // With nothing left to do, the frame ends without drawing the slot screen or the submenu.
        if (left == 0) return;
        DrawSlotScreen(*e);
        gMapEditDrawSubMenu();
        return;
    }
    // An open popup holds back the input only; the screen below it is still drawn.
    if (gEditScreenHooks().mPopupCount() == 0) {
        switch (e->mSlotScreenStep) {
            case 0: ChooseStep(e); break;
            case 1:
                switch (YesNo(&e->mConfirmCursor, 272)) {
                    case 0:
                        gDisableInputThisFrame();
                        gPlaySe(1);
                        gMapEditDeleteSlot(e->mSlotCursor);
                        e->mSlotScreenStep = 0;
                        break;
                    case 1:
                    case 2:
                        gDisableInputThisFrame();
                        gPlaySe(3);
                        e->mSlotScreenStep = 0;
                        break;
                    default: break;
                }
                break;
            case 2: {
                // Step 2: the same cursor now picks the destination. It is decided by button, by a
                // click on a slot or by the first row of the small window, while the second row of
                // that window cancels.
                MoveSlotCursor(&e->mSlotCursor);
                const int32_t w = SlotWindowWidth(), d = DestinationWidth();
                bool decide = Decide();
                if (gEditPointed() && gEditPointRows(&e->mSlotCursor, kEditedMapCount, 912 - w, 912, 342) &&
                    gEditLeftDown())
                    decide = true;
                int16_t row = -1;
                const bool small = gEditLeftDown() && gEditPointRows(&row, 2, 912 - d, 912, 274);
                if (small && row == 0) decide = true;
                if (gEditCancelPressed() || (small && row == 1)) {
                    gDisableInputThisFrame();
                    gPlaySe(3);
                    // Cancelling puts the cursor back on the slot the copy began from, as
                    // finishing the copy does.
                    e->mSlotCursor = e->mCopySource;
                    e->mSlotScreenStep = 0;
                } else if (decide) {
                    gDisableInputThisFrame();
                    // A slot cannot be copied onto itself, so the step stays open for another
                    // choice.
                    if (e->mSlotCursor == e->mCopySource) {
                        gPlaySe(4);
                    } else {
                        gPlaySe(1);
                        e->mSlotScreenStep = 3;
                        e->mConfirmCursor = 1;
                    }
                }
                break;
            }
            default:
                switch (YesNo(&e->mConfirmCursor, 272)) {
                    case 0:
                        gDisableInputThisFrame();
                        gMapEditCopySlot(e->mCopySource, e->mSlotCursor);
                        gPlaySe(1);
                        e->mSlotScreenStep = 0;
                        e->mSlotCursor = e->mCopySource;
                        break;
                    case 1:
                    case 2:
                        gDisableInputThisFrame();
                        gPlaySe(3);
                        // Refusing the copy goes back to picking a destination, not to step 0 as
                        // refusing a delete does.
                        e->mSlotScreenStep = 2;
                        break;
                    default: break;
                }
                break;
        }
    }
    // A decision or cancel above may already have left this state; then the slot screen is not
    // drawn over what follows.
    if (e->mState == kMapEditSlots) DrawSlotScreen(*e);
}

// ---- the test battle

void gMapEditTestBattleMenu(clsMapEdit* e) {
    const int32_t w = SlotWindowWidth();
    if (gEditScreenHooks().mPopupCount() == 0) {
        MoveSlotCursor(&e->mSlotCursor);
        bool decide = Decide();
        if (gEditPointed() && gEditPointRows(&e->mSlotCursor, kEditedMapCount, 912 - w, 912, 342) && gEditLeftDown())
            decide = true;
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            e->mState = kMapEditMainMenu;
            gPlaySe(3);
        } else if (decide) {
            gDisableInputThisFrame();
            const stcEditedMap& slot = Slot(e->mSlotCursor);
            // An empty slot only brings up a message and leaves the menu open.
            if (!slot.mHoldsMap()) {
                gEditScreenHooks().mMessage2(g_UiColorRed, 60, gGetTextOrEmpty(20181), "");
                gPlaySe(4);
            } else {
                // The limit of the chosen slot is set and the members counted before the deploy
                // count is read. With nobody to deploy the test is refused, though g_DeployLimit
                // keeps the new value.
                g_DeployLimit = slot.deployLimit;
                gCountDeployableMembers();
                if (gGetDeployCount() == 0) {
                    gEditScreenHooks().mMessage2(g_UiColorRed, 120, gGetTextOrEmpty(20313), gGetTextOrEmpty(20311));
                    gPlaySe(4);
                } else {
                    // The wait must start from 0. Left at 16 by an earlier test, it would make
                    // gMapEditTestBattleStart return at once and the battle would never begin.
                    e->mTestBattleWait = 0;
                    e->mState = kMapEditFadeToTest;
                    gPlaySe(1);
                    // The party is saved here, before the hand-over to the battle begins.
                    gSavePartySnapshot(gGetPartySnapshot(), &g_GameWork);
                }
            }
        }
    }
    DrawFacilityCaption(kSlotFacility, 35, 20);
    gEditScreenHooks().mDrawMoneyBox(724, 432, 35);
    gDrawWindowFrame(912 - w, 336, 35, w, 96, 7);
    for (int32_t s = 0; s < kEditedMapCount; ++s) {
        const bool holds = Slot(s).mHoldsMap();
        gDrawText(922 - w + 24, 342 + 28 * s, 20, holds ? g_UiColorBase : g_UiColorShade,
                  gGetTextOrEmpty(10611 + static_cast<uint32_t>(s)), 7, 0);
    }
    gDrawCursorArrow(922 - w, 342 + 28 * e->mSlotCursor, 10, 1);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40109), g_UiColorBase);
}

// Called every frame while waiting. Calls 1 to 15 only count, call 16 does all the work, and later
// calls return at the top, so the scene is not closed or the battle started twice.
void gMapEditTestBattleStart(clsMapEdit* e) {
    // The hand-over runs once, on the 16th frame.
    if (e->mTestBattleWait < 16) ++e->mTestBattleWait;
    else return;
    if (e->mTestBattleWait != 16) return;
    const int32_t s = std::clamp<int32_t>(e->mSlotCursor, 0, kEditedMapCount - 1);
    // A reference to the stored record, so what the check below drops is gone from the slot as
    // well.
    stcEditedMap& slot = g_GameWork.editedMaps[s];
    const bool fromParts = (slot.mapId & 0xFFFF) / 100 == kEditedMapPartsMapId / 100;
    // A terrain of parts has a fixed size, so its record can be checked before anything is built.
    // A game map has to be loaded first.
    if (fromParts) gMapEditSanitizeSlot(&slot, kEditedMapCells, kEditedMapCells);
    // The editor scene closed as when leaving the editor.
    g_ShowCellGrid = 1;
    e->mPartAreaVerts.mReset();
    e->mSpareRectVerts.mReset();
    if (g_NoResidentObjMgr != nullptr) g_NoResidentObjMgr->mReleaseAll();
    e->mResourcesLoaded = 0;
    g_HexMap.mResetPartSlots();
    g_HexMap.mReset();
    g_GameWork.g_MapType = 6;
    gSetGameModeType(1);
    g_BattleConditionNumber = slot.conditionNumber;
    const uint32_t mapId = slot.mapId & 0xFFFF;
    g_GameWork.currentMap.mapId = static_cast<uint16_t>(mapId);
    const uint16_t one = 1;
    std::memcpy(g_GameWork.currentMap.bytes54, &one, sizeof one);
    if (fromParts) {
        gBuildEditedMapTerrain(&slot);
        g_PirateShipShown = 2;
    } else {
        g_BattleMapLoaded = 1;
        // The id is split into hundreds and remainder: 1203 loads map 12, 3.
        gLoadBattleMap(static_cast<int32_t>(mapId / 100), static_cast<int32_t>(mapId % 100), false);
        // A game map stands at its own size: its pieces are checked against it.
        gMapEditSanitizeSlot(&slot, g_HexMap.m_width, g_HexMap.m_height);
        // Units are placed only after the check against the loaded size, so none is put on a cell
        // the map does not have.
        gPlaceEditedMapUnits(&slot);
    }
    gSetSceneColorSlot(0, 1);
    float colours[3][3];
    // Colours are stored as hundredths, so 85 becomes 0.85 and 150 becomes 1.5.
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t c = 0; c < 3; ++c) colours[i][c] = static_cast<float>(slot.lights[i][c]) / 100.0f;
    // Without a scene colour slot the renderer still receives the three colours below.
    if (stcSceneLight* light = gGetSceneColorSlot(0)) {
        float* vectors[3] = {light->mAmbient, light->mDiffuse, light->mSpecular};
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t c = 0; c < 3; ++c) vectors[i][c] = colours[i][c];
    }
    tovSetLightColor(colours[0][0], colours[0][1], colours[0][2]);
    tovSetLightColor2(colours[1][0], colours[1][1], colours[1][2]);
    tovSetLightColor3(colours[2][0], colours[2][1], colours[2][2]);
    int32_t corners[4][4];
    // The background wants the gradient by corner, so the stored colour rows are turned round
    // first.
    gMapEditGradientCorners(slot, corners);
    gBgSetGradientColours(corners[0], corners[1], corners[2], corners[3]);
    // The battle's background words are the record's four colour rows.
    for (int32_t k = 0; k < 4; ++k) {
        // Each row is packed with its first corner in the lowest byte: 1, 2, 3, 4 gives
        // 0x04030201. The casts to unsigned come before the shifts, as a value of 128 or more
        // moved up 24 bits would not fit a signed int.
        g_BattleWork.gradientColours[k] = static_cast<int32_t>(
            static_cast<uint32_t>(slot.gradient[k][0]) | static_cast<uint32_t>(slot.gradient[k][1]) << 8 |
            static_cast<uint32_t>(slot.gradient[k][2]) << 16 | static_cast<uint32_t>(slot.gradient[k][3]) << 24);
    }
    g_BattleConditionKind = slot.conditionKind;
    gMapEditSetBattleGuests(e, &slot);
    gScheduleBgmChange(slot.bgm, 5);
    // Set only when the map has no panels. It has to follow the check, which may have dropped the
    // last of them.
    g_GeoWholeMap = slot.panelCount == 0 ? 1 : 0;
    g_DeployLimit = slot.deployLimit;
    g_StoredMapSlot = static_cast<uint8_t>(s);
    gSetBattleStartKind(0);
    ChangeTask(TASK_BATTLE);
    g_GameCamera.mSetDistance(800.0f, 0.0f);
    g_GameCamera.mSetAngles(kMapEditCameraPitch, kMapEditCameraYaw, 0.0f, 0.0f);
}

// ---- what the battle's exit asks of the editor

void gMapEditReleaseTestBattle() {
    // With no editor alive there is nothing to release, so the battle's exit may call this in any
    // case.
    clsMapEdit* e = g_MapEdit;
    if (e == nullptr) return;
    gMapEditReleaseObjectUnits(e);
}

void gMapEditClearTestFlags() {
    if (g_MapEdit == nullptr) return;
    for (uint8_t& flag : g_MapEdit->mTestFlags) flag = 0;
}

bool gMapEditTakeReturnToEditor() {
    // The request is used up by reading it: the first call after it was set returns true, the next
    // one false.
    if (g_MapEdit == nullptr || g_MapEdit->mReturnToEditor == 0) return false;
    g_MapEdit->mReturnToEditor = 0;
    return true;
}

// ---- a stored slot checked before it is used

bool gMapEditSlotBuiltFromParts(const stcEditedMap& slot) {
    // Only the low 16 bits hold the map id. An id of 0 counts as built from parts, as does any id
    // in the same hundred as kEditedMapPartsMapId.
    const uint32_t id = slot.mapId & 0xFFFF;
    return id == 0 || id / 100 == kEditedMapPartsMapId / 100;
}

// Makes a record fit a map of the given size in cells. Each list is cut to its capacity and closed
// up in place, keeping its order, and its count is lowered to match, so later loops can trust the
// counts as array bounds. Call it before placing anything from a record, with the size of the map
// the pieces will stand on. Running it again with the same size and the same category table
// changes nothing.
void gMapEditSanitizeSlot(stcEditedMap* r, int32_t width, int32_t height) {
    if (r == nullptr) return;
    // A size of 0 or less means unknown and allows the largest map; a larger size is held to that
    // limit too.
    const int32_t w = width > 0 ? std::min(width, kHexMapMaxCells) : kHexMapMaxCells;
    const int32_t h = height > 0 ? std::min(height, kHexMapMaxCells) : kHexMapMaxCells;
    auto inMap = [w, h](int32_t x, int32_t z) { return x >= 0 && x < w && z >= 0 && z < h; };
    // Parts are tested against their own fixed terrain, whatever size the caller passed.
    auto onParts = [](int32_t x, int32_t z) {
        return x >= 0 && x < kEditedMapCells && z >= 0 && z < kEditedMapCells;
    };
    // Objects are stored in world units, 12 to a cell, so 30 lies in cell 2. Negative values are
    // caught first because division rounds toward zero: -5 / 12 would give 0 and pass as the first
    // cell.
    auto worldCell = [](int16_t p) { return p < 0 ? -1 : p / 12; };
    // Parts: a known category row on the terrain of parts.
    const int32_t categories = g_MapEditCategoryData.mRows != nullptr ? g_MapEditCategoryData.mCount : -1;
    int32_t kept = 0;
    for (int32_t i = 0; i < std::min<int32_t>(r->partCount, kEditedMapParts); ++i) {
        // The entry is copied out before it is written back. The write index never passes the read
        // index, so no unread entry is lost: with entry 1 dropped, entry 2 moves to 1 and entry 3
        // to 2.
        const stcEditedMapPart p = r->parts[i];
        if (!onParts(p.cellX, p.cellZ) || (categories >= 0 && p.categoryRow >= categories)) continue;
        r->parts[kept++] = p;
    }
    // The freed tail is reset, so no dropped part is left behind the count.
    for (int32_t i = kept; i < kEditedMapParts; ++i) r->parts[i] = stcEditedMapPart{};
    r->partCount = static_cast<uint16_t>(kept);
    // Objects: a stock kind on the map.
    kept = 0;
    for (int32_t i = 0; i < std::min<int32_t>(r->objectCount, kEditedMapObjects); ++i) {
        const stcEditedMapObject o = r->objects[i];
        // The kind must be below the number of stock slots, and the world position must fall in a
        // cell of the map.
        if (o.kind >= kMapEditStockSlots || !inMap(worldCell(o.x), worldCell(o.z))) continue;
        r->objects[kept++] = o;
    }
    for (int32_t i = kept; i < kEditedMapObjects; ++i) r->objects[i] = stcEditedMapObject{};
    r->objectCount = static_cast<uint8_t>(kept);
    // Characters on the map; the leader follows its character.
    int32_t leader = r->leader;
    kept = 0;
    for (int32_t i = 0; i < std::min<int32_t>(r->characterCount, kEditedMapCharacters); ++i) {
        if (!inMap(r->charaCellX[i], r->charaCellZ[i])) {
            if (leader == i) leader = 255;
            else if (leader != 255 && leader > i) --leader;
            continue;
        }
        // A character is spread over parallel arrays that share one index, so they must all move
        // together. Nothing needs moving until the first one is dropped.
        if (kept != i) {
            r->units[kept] = r->units[i];
            r->charaCellX[kept] = r->charaCellX[i];
            r->charaHeight[kept] = r->charaHeight[i];
            r->charaCellZ[kept] = r->charaCellZ[i];
            r->charaStatus[kept] = r->charaStatus[i];
            r->charaFacing[kept] = r->charaFacing[i];
        }
        ++kept;
    }
    r->characterCount = static_cast<uint8_t>(kept);
    // 255 means no leader. An index at or past the kept count names no character and becomes 255
    // too.
    r->leader = static_cast<uint8_t>(leader != 255 && leader >= kept ? 255 : leader);
    // Guests naming a record beyond the records.
    for (int32_t k = 0; k < kMapEditGuests; ++k) {
        // A guest record index past the records is set to 0, which gMapEditRestorePieces skips as
        // no guest.
        if (r->guestRecordIndex[k] < kEditedMapUnitCount) continue;
        r->guestRecordIndex[k] = r->guestStatus[k] = r->guestLevel[k] = 0;
    }
    // Geo symbols and panels on the map.
    kept = 0;
    // The five geo symbol arrays are closed up together. Entries past the new count keep their old
    // contents, so only the count tells which are valid.
    for (int32_t i = 0; i < std::min<int32_t>(r->geoSymbolCount, kEditedMapGeoSymbols); ++i) {
        if (!inMap(r->geoCellX[i], r->geoCellZ[i])) continue;
        r->geoCellX[kept] = r->geoCellX[i];
        r->geoHeight[kept] = r->geoHeight[i];
        r->geoCellZ[kept] = r->geoCellZ[i];
        r->geoCode[kept] = r->geoCode[i];
        r->geoColour[kept] = r->geoColour[i];
        ++kept;
    }
    r->geoSymbolCount = static_cast<uint8_t>(kept);
    kept = 0;
    for (int32_t i = 0; i < std::min<int32_t>(r->panelCount, kEditedMapGeoPanels); ++i) {
        if (!inMap(r->panelCellX[i], r->panelCellZ[i])) continue;
        r->panelCellX[kept] = r->panelCellX[i];
        r->panelCellZ[kept] = r->panelCellZ[i];
        r->panelColour[kept] = r->panelColour[i];
        ++kept;
    }
    r->panelCount = static_cast<uint16_t>(kept);
    // Markers off the map are not placed.
    for (auto& marker : r->markers) {
        // The third value tells whether the marker is placed. Clearing it is enough, since the
        // restore skips such a marker without reading its cell.
        if (marker[2] != 0 && !inMap(marker[0], marker[1])) marker[2] = 0;
    }
    // The layout kind 0 or 1 and the option 0-4.
    const int32_t kind = std::min(r->layoutByte % 10, 1), option = std::min((r->layoutByte / 10) % 10, 4);
    r->layoutByte = static_cast<uint8_t>(kind + 10 * option);
    // A texture id outside 300 to 399 falls back to 358, the one ChooseStep sets when a slot is
    // opened.
    if (r->textureId < 300 || r->textureId > 399) r->textureId = 358;
    // Ends the name inside its array even if the stored bytes fill it, at the cost of the last
    // one.
    r->name[sizeof r->name - 1] = '\0';
}
