/*
 * Runs the map editor one frame at a time. MapEditTask finds the step for mState in a table, or
 * asks gMapEditPlaceScreenStep where the table is null, and then lets MapEditFrameTail move the
 * camera and draw the map and its pieces. Steps pass control on by writing mState, which is read
 * once per frame, so a change takes effect on the next call. Everything works on the shared
 * g_MapEdit, which has to exist before the task does anything. Leaving is spread over several
 * frames, counted in g_MapEditResetFrame.
 */
#include "game/rt560e/task/mapedit/map_edit.h"

#include <cstring>

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/unit/gimmick_actors.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/base_field_entry.h"
#include "game/rt560e/task/mapedit/map_clear.h"
#include "game/rt560e/task/mapedit/map_compose.h"
#include "game/rt560e/task/mapedit/map_option_screens.h"
#include "game/rt560e/task/mapedit/map_shop.h"
#include "game/rt560e/task/mapedit/map_slots.h"
#include "game/rt560e/task/mapedit/map_place_screens.h"

clsMapEdit* g_MapEdit = nullptr;
uint8_t g_MapEditKindClearFrame = 0;
// Progress of gMapEditLeaveFadeStep between frames; it has to be 0 when a leave begins, and the
// last stage puts it back.
uint8_t g_MapEditResetFrame = 0;
uint8_t g_EditorSceneFlag = 0;

// ---- the object

clsMapEdit::clsMapEdit() : mRecord{} {
    // The null mesh entry and the inactive ghost matter from the first frame on: MapEditFrameTail
    // uses them to tell that there is nothing to draw at the cursor.
    mCursorPartMesh.mInit();
    mCursorPartMesh.mRow = nullptr;
    mCursorPartMesh.mMeshEntry = nullptr;
    mCursorPartMesh.mTextures = nullptr;
    mObjectGhost.mActive = 0;
}

clsMapEdit::~clsMapEdit() {
    // Only the two vertex sets are released; the pieces in the pointer arrays are not freed here.
    mPartAreaVerts.mRelease();
    mSpareRectVerts.mRelease();
}

void gMapEditSetMarkerValue(int32_t value) {
    // Without an editor the value is dropped.
    if (g_MapEdit != nullptr) g_MapEdit->mEditorMarkerValue = value;
}

// Target 0 is the cursor, 1 to kBattleUnitCount are battle units and numbers from 1001 are event
// actors: 3 reads g_BattleUnits[2], 1004 reads g_EventActors[3]. Any other number returns false
// and leaves point as it was.
bool gMapEditCameraTarget(int32_t target, float point[3]) {
    const float* p = nullptr;
    float cursor[3];
    if (target == 0) {
        // While the mouse drives the cursor its position comes from the getters, otherwise from
        // the stored fields, with the ground height and not mPos[1] as y.
        if (g_Cursor.mMouseDriven != 0) {
            cursor[0] = g_Cursor.mGetX();
            cursor[1] = g_Cursor.mGetHeight();
            cursor[2] = g_Cursor.mGetZ();
        } else {
            cursor[0] = g_Cursor.mPos[0];
            cursor[1] = g_Cursor.mGroundY;
            cursor[2] = g_Cursor.mPos[2];
        }
        p = cursor;
    } else if (target >= 1 && target <= kBattleUnitCount) {
        p = g_BattleUnits[target - 1].mPos;
    } else if (target >= 1001 && target - 1001 < kEventActorCount) {
        p = g_EventActors[target - 1001].mPos;
    }
    if (p == nullptr) return false;
    point[0] = p[0];
    point[1] = p[1];
    point[2] = p[2];
    return true;
}

namespace {

// ---- states

void BgmPickerState(clsMapEdit* editor) {
    // The picker works on the record's own music entry, and a nonzero result closes it.
    if (gEditBgmPickerStep(editor, editor->mRecordBgm()) != 0) editor->mState = kMapEditSettings;
}

void BackToMainMenu(clsMapEdit* editor) { editor->mState = kMapEditMainMenu; }

void TalkWaitState(clsMapEdit* editor) {
    if (!script.mIsTalkActive()) editor->mState = kMapEditMainMenu;
}

// Keeps the cursor on show during the talk and ends in the edit menu, where TalkWaitState ends in
// the main menu.
void TalkWaitCursorState(clsMapEdit* editor) {
    gEditCursorDisplayStep(false);
    if (!script.mIsTalkActive()) editor->mState = 13;
}

// Hands over in the same frame that starts the fade; the next state takes it from there.
void FadeToTestState(clsMapEdit* editor) {
    gStartFade(127, 15);
    editor->mState = kMapEditTestStart;
}

void ModelLoadWaitState(clsMapEdit* editor) {
    // No manager means nothing to wait for, so the state cannot hang on it.
    if (g_NoResidentObjMgr == nullptr || g_NoResidentObjMgr->mServiceLoads() == 1) editor->mState = kMapEditMainMenu;
}

using MapEditStep = void (*)(clsMapEdit*);

// The steps by state; null runs nothing (15, 22, 44, 45, 49, 55, 56, 67 and
// 70-73 have no step).
// The screens that fill the map with characters, markers, geo symbols,
// panels and objects (4-12, 43, 50, 51, 54) come from
// gMapEditPlaceScreenStep.
constexpr MapEditStep kMapEditSteps[kMapEditStateCount] = {
    /* 0 */ gMapEditMainMenu,
    /* 1 */ gMapEditFieldStep,
    /* 2 */ gMapEditPlaceMenu,
    /* 3 */ gMapEditTerrainMenu,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 13 */ gMapEditMenuStep,
    /* 14 */ gMapEditSettingsStep,
    nullptr,
    /* 16 */ BgmPickerState,
    /* 17 */ gMapEditLightScreen,
    /* 18 */ gMapEditGradientScreen,
    /* 19 */ gMapEditConditionScreen,
    /* 20 */ gMapEditDeployLimitScreen,
    /* 21 */ gMapEditOptionScreen,
    nullptr,
    /* 23 */ gMapEditProfileScreen,
    /* 24 */ gMapEditStoreConfirmStep,
    /* 25 */ gMapEditClearMenuStep,
    /* 26 */ gMapEditClearConfirmStep,
    /* 27 */ gMapEditClearStep,
    /* 28 */ gMapEditRestartConfirmStep,
    /* 29 */ gMapEditRestartStep,
    /* 30 */ gMapEditLeaveStep,
    /* 31 */ gMapEditLeaveFadeStep,
    /* 32 */ gMapEditComposeMenu,
    /* 33 */ gMapEditComposeConfirmStep,
    /* 34 */ gMapEditTextureStep,
    /* 35 */ gMapEditSlotScreen,
    /* 36 */ gMapEditShopMenu,
    /* 37 */ gMapEditShopList, gMapEditShopList, gMapEditShopList, gMapEditShopList,
    /* 41 */ gMapEditChooseMap,
    /* 42 */ gMapEditTestBattleMenu,
    nullptr, nullptr, nullptr,
    /* 46 */ gMapEditCategoryListStep,
    /* 47 */ gMapEditPartPlaceStep,
    /* 48 */ gMapEditPartMoveStep,
    nullptr, nullptr, nullptr,
    /* 52 */ gMapEditGuestList,
    /* 53 */ gMapEditGuestSettings,
    nullptr, nullptr, nullptr,
    /* 57 */ BackToMainMenu, BackToMainMenu, BackToMainMenu,
    /* 60 */ TalkWaitState,
    /* 61 */ TalkWaitCursorState,
    /* 62 */ FadeToTestState,
    /* 63 */ gMapEditTestBattleStart,
    /* 64 */ BackToMainMenu, BackToMainMenu,
    /* 66 */ ModelLoadWaitState,
    /* 67 */ nullptr,
    /* 68 */ BackToMainMenu, BackToMainMenu,
    nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

// 1 asks for the full-screen texture, 0 for no backdrop and -1 for the tile pattern. A new state
// gets the tile pattern unless it is listed here.
int32_t gMapEditBackdrop(int32_t state) {
    switch (state) {
        case 0: case 35: case 36: case 37: case 38: case 39: case 40: case 42: case 44: case 55: case 56:
        case 57: case 58: case 60: case 64: case 65: case 68: case 69: case 71: case 72: case 73:
            return 1;
        case 62: case 63: case 67: return 0;
        default: return -1;
    }
}

namespace {

void DrawPiece(clsCharacter* unit, bool settle) {
    if (unit == nullptr) return;
    // Clearing fall speed and gravity every frame holds a piece at the height where it was put;
    // the update would otherwise work with whatever was left in them.
    if (settle) {
        unit->mVel[1] = 0.0f;
        unit->mGravity = 0.0f;
    }
    unit->mUpdateDisplay(&g_GameCamera, 0);
    unit->mUpdateDepthAndShadow(200.0f);
}

// The order counts: the camera gets its target, then is updated and applied, and only then are the
// map and the pieces drawn, so that they use this frame's view.
void MapEditFrameTail(clsMapEdit* editor) {
    // Once the last popup has closed, the paint error may be shown again.
    if (gEditScreenHooks().mPopupCount() == 0) editor->mPaintErrorShown = 0;
    float target[3];
    // When the follow target names nothing, the camera keeps its earlier target.
    if (gMapEditCameraTarget(g_CameraFollowTarget, target)) {
        g_GameCamera.mSetTarget(target[0], target[1], target[2], 5.0f);
    }
    g_GameCamera.mUpdate();
    g_GameCamera.mApply();
    gCameraRotateStep(&g_GameCamera);
    g_HexMap.mUpdate();
    g_HexMap.mDraw(g_GameCamera.mGetYawWholeDegrees());
    // A null mesh entry means that no part hangs at the cursor.
    if (editor->mCursorPartMesh.mMeshEntry != nullptr) {
        editor->mCursorPartMesh.mUpdate();
        editor->mCursorPartMesh.mDraw();
    }
    if (editor->mObjectGhost.mIsActive()) DrawPiece(&editor->mObjectGhost, true);
    editor->mPartAreaVerts.mDraw();
    editor->mSpareRectVerts.mDraw();
    // Walks all slots, filled or not; DrawPiece passes over the empty ones. Objects are the one
    // group drawn without settling, so their own vertical motion is kept.
    for (clsCharacter* unit : editor->mCharacters) DrawPiece(unit, true);
    for (clsCharacter* unit : editor->mGeoSymbols) DrawPiece(unit, true);
    for (clsCharacter* unit : editor->mObjects) DrawPiece(unit, false);
}

}  // namespace

// Takes 16 calls: 0 starts the fade, 1 marks the battle map as not loaded, 2 to 6 only count, 7
// tears the scene down, 8 to 14 count again and 15 resets the editor. mState stays the same until
// that last call, which is what keeps this step running.
void gMapEditLeaveFadeStep(clsMapEdit* editor) {
    uint8_t& n = g_MapEditResetFrame;
    switch (n) {
        case 0:
            gStartFade(127, 0);
            n = 1;
            return;
        case 1:
            g_BattleMapLoaded = 0;
            n = 2;
            return;
        case 7: {
            for (int32_t i = 0; i < 7; ++i) {
                // An index without an actor gives null and is skipped.
                if (ChrAnmObj* actor = gGetGimmickActor(i)) actor->mSetVisibleQuiet(0);
            }
            // Only the part rectangles are emptied here: the terrain goes
            // with the map's reset below, so no part is lifted and no base
            // map loaded for a scene that is being taken down.
            gMapEditClearPartRects(editor);
            editor->mPartAreaVerts.mSetCount(0);
            g_PirateShipShown = 0;
            g_HexMap.mClearGrids();
            g_BattleMapLoaded = 0;
            g_HexMap.mReset();
            g_HexMap.mResetPartSlots();
            // Both grids are built from the map, so they follow its reset; built earlier, they
            // would still describe the old terrain.
            gRebuildCellOccupancy();
            gBuildCellHeightGrid(false);
            // Set after mReset so that the reset cannot replace the 20 by 20 size.
            g_HexMap.m_width = 20;
            g_HexMap.m_height = 20;
            gMapEditClearPartRects(editor);
            editor->mPartAreaVerts.mSetCount(0);
            for (ChrAnmObj& actor : g_EventActors) actor.mSetVisible(0);
            for (clsCharacter& unit : g_BattleUnits) {
                if (unit.mIsActive()) unit.mSetVisible(0);
            }
            editor->mClearMap();
            n = 8;
            return;
        }
        case 15:
            // The editor is reset while the screen is still covered, then the fade is lifted.
            // Setting the counter to 0 lets the next leave start from its first stage.
            gMapEditReset(editor);
            gStartFade(0, 0);
            editor->mState = kMapEditMainMenu;
            n = 0;
            return;
        default: ++n; return;
    }
}

// A firstCall of 0 marks the first call, not the later ones. It starts the editor before the state
// is read, so the first frame already runs the state that gMapEditStart chose.
void MapEditTask(int32_t firstCall) {
    clsMapEdit* editor = g_MapEdit;
    if (editor == nullptr) return;
    if (firstCall == 0) {
        gMapEditStart(editor);
        g_EditorSceneFlag = 1;
    }
    // Kept as a copy because the step may change mState: the backdrop, the step and the early
    // return below all belong to the state the frame began with.
    const int32_t state = editor->mState;
    // Under ZANT_TRACE_SCRIPTS each new state, each new menu level of the
    // main menu and the slot screen (the level, plus 10 x the open secondary
    // menu's mode), and each new count of placed parts and characters shows
    // once ("mapedit: N", "mapedit menu: N", "mapedit parts: N", "mapedit
    // characters: N"), each new count of geo panels ("mapedit panels: N"),
    // each new current map ("mapedit map: N", the game map taken as
    // terrain), each new count of open popups ("mapedit popups: N": input
    // waits for 0) and each new sum of edit points ("mapedit points: N").
    static int32_t tracedState = -1, tracedLevel = -1, tracedParts = -1, tracedCharacters = -1;
    static int32_t tracedPanels = -1, tracedMap = -1;
    static int64_t tracedPoints = -1;
    // The traced values are static and outlive one visit to the editor; setting them to -1 makes
    // the next visit report its first values again.
    if (firstCall == 0) {
        tracedState = tracedLevel = tracedParts = tracedCharacters = tracedPanels = tracedMap = -1;
        tracedPoints = -1;
    }
    // The assignment inside the argument stores the new value while passing it on, so each value
    // is traced once. The lines below work the same way.
    if (g_GameWork.editPoints != tracedPoints) gTraceScriptStart("mapedit points", tracedPoints = g_GameWork.editPoints);
    if (state != tracedState) gTraceScriptStart("mapedit", tracedState = state);
    // Level 2 with a secondary menu of mode 3 open gives 32; every other state gives -1.
    const int32_t level = state == kMapEditMainMenu || state == kMapEditSlots
                              ? editor->mMainMenuLevel + (g_MapEditSubMenuOpen != 0 ? 10 * g_MapEditSubMenuMode : 0)
                              : -1;
    // The assignment also happens for -1, which is not traced itself, so coming back to the same
    // level later is reported again.
    if (level != tracedLevel && (tracedLevel = level) >= 0) gTraceScriptStart("mapedit menu", level);
    if (g_HexMap.m_partMeshCount != tracedParts) gTraceScriptStart("mapedit parts", tracedParts = g_HexMap.m_partMeshCount);
    if (editor->mCharacterCount != tracedCharacters)
        gTraceScriptStart("mapedit characters", tracedCharacters = editor->mCharacterCount);
    if (editor->mGeoPanelCount != tracedPanels) gTraceScriptStart("mapedit panels", tracedPanels = editor->mGeoPanelCount);
    if (g_GameWork.currentMap.mapId != tracedMap) gTraceScriptStart("mapedit map", tracedMap = g_GameWork.currentMap.mapId);
    static int32_t tracedPopups = -1;
    if (firstCall == 0) tracedPopups = -1;
    if (const int32_t popups = gEditScreenHooks().mPopupCount(); popups != tracedPopups)
        gTraceScriptStart("mapedit popups", tracedPopups = popups);
    static constexpr int32_t kNeutral[4] = {128, 128, 128, 128};
    switch (gMapEditBackdrop(state)) {
        case 1: gBgDrawFullScreenTexture(1, kNeutral); break;
        case -1: gBgDrawTilePattern(); break;
        default: break;
    }
    // A null entry and a state past the table both go to the placing screens. When those have no
    // step either, only the backdrop and the frame tail run.
    if (state < kMapEditStateCount && kMapEditSteps[state] != nullptr) kMapEditSteps[state](editor);
    else if (MapEditScreenStep place = gMapEditPlaceScreenStep(state); place != nullptr) place(editor);
    // The two states that lead into the test battle skip the tail, so the editor neither moves the
    // camera nor draws its map and pieces there.
    if (state == kMapEditFadeToTest || state == kMapEditTestStart) return;
    MapEditFrameTail(editor);
}
