/*
 * Runs the walkable field, one mode per frame. gFieldWalkTask sets the scene up on its first
 * frame, then moves the camera, finds the unit the avatar can talk to, lets g_FieldMode choose the
 * step, and at last updates and places the avatar, units and actors. Modes pass control on with
 * gSetFieldMode, or stack it with gPushFieldMode and gPopFieldMode. Pop-ups, windows and the base
 * menu are reached through a replaceable hook table. The terrain and other map models are drawn
 * separately by gFieldSceneHook, which tests the task ids itself.
 */
#include "game/rt560e/task/field/field_walk.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/byte_order.h"
#include "game/add/task/savetask/savetask.h"
#include "game/rt560e/game/battle/field/bonus_gauge.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/field_rules.h"
#include "game/rt560e/game/character/unit/follower_slots.h"
#include "game/rt560e/game/character/unit/thrown_objects.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/cursor/map_effect_pool.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/character/chara_utils.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/dimensionmap.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/item_symbols.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/traceobj/camera_fit.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/convenience/convenience.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/assembly_entry.h"
#include "game/rt560e/task/entry/base_field_entry.h"
#include "game/rt560e/task/field/field.h"
#include "game/rt560e/task/field/field_script.h"
#include "game/rt560e/task/field/field_setup.h"
#include "game/rt560e/task/field/field_standins.h"
#include "game/rt560e/task/field/field_tally.h"
#include "game/rt560e/task/field/torture_room.h"

int32_t g_FieldMode = 0;
int16_t g_UnitFieldWalkValues[162] = {};
int32_t g_FieldModeStack[kFieldModeStackSize] = {};
int32_t g_FieldModeDepth = 0;
// Index into g_BattleUnits, or -1 for none. It is found again each frame before the mode step, so
// do not keep it across frames.
int32_t g_FieldTalkTarget = -1;
// Set by gFindFieldTalkTarget. Non-zero keeps FieldWalkMode from drawing the target's summary
// window.
uint8_t g_FieldNoSummary = 0;
// While bit 0 is set, FieldSceneStep leaves the avatar's display, cell and ground height alone.
uint8_t g_AvatarUpdateMask = 0;
// Queue of name pop-ups filled by gFieldNamePopups. g_FieldPopupNext is the next entry to show and
// g_FieldPopupCount is how many remain.
int32_t g_FieldPopupList[64] = {};
int32_t g_FieldPopupCount = 0;
int32_t g_FieldPopupNext = 0;
int32_t g_FieldTortureOpen = 0;

namespace {

constexpr int32_t kFieldDecide = 8;
constexpr int32_t kFieldCancel = 7;
constexpr uint32_t kFieldMouseLeftClick = 0x1;
constexpr uint32_t kFieldMouseMiddle = 0x100000;
constexpr float kFieldPi = 3.14159265358979f;
const int32_t kFieldWhite[4] = {128, 128, 128, 128};
const int32_t kFieldBlue[4] = {64, 64, 128, 128};
const int32_t kFieldRed[4] = {128, 32, 32, 128};

int32_t FieldNoCount() { return 0; }
void FieldNoSummary(int32_t, int32_t, clsCharacter*) {}
void FieldNoMenuReset(int32_t) {}
int32_t FieldNoMenu() { return 1; }
void FieldNoMessage(int32_t, int32_t, const int32_t*, const char*, const char*, int32_t) {}
void FieldNoItemPopup(int32_t, int32_t, const int32_t*, const char*, const stcItemWork*) {}
void FieldNoNamePopup(int32_t, int32_t) {}

// The defaults before the PC layer installs its popups, windows and base
// menu (gInstallFieldWalkHooks, from gInstallGameHooks): no popup is on
// screen, the menu closes at once.
const stcFieldWalkHooks kFieldWalkDefaults = {FieldNoCount,     FieldNoCount,    FieldNoCount,
                                              FieldNoSummary,   FieldNoMenuReset, FieldNoMenu,
                                              FieldNoMessage,   FieldNoItemPopup, FieldNoNamePopup};
stcFieldWalkHooks g_FieldWalkHookTable = kFieldWalkDefaults;

bool FieldTalkRunning() { return script.mIsTalkActive(); }
// A game text, the empty text while the list is not loaded.
const char* FieldText(int32_t id) {
    const char* text = gGetText(static_cast<uint32_t>(id));
    return text != nullptr ? text : "";
}
bool FieldPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
bool FieldHeld(int32_t button) { return gIsButtonHeldRaw(button, 0); }

bool FieldMouse(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}

bool FieldPopupsOnScreen() {
    const stcFieldWalkHooks& h = gFieldWalkHooks();
    return h.mPopupCount() != 0 || h.mMessageCount() != 0 || h.mCharaPopupCount() != 0;
}

bool FieldCameraStill() { return !gIsCameraRotating() && !gIsCameraZooming(); }

// In these assembly states the units, actors and terrain are held back; FieldSceneStep still draws
// the background layers.
bool FieldAssemblyHidesScene() {
    const int32_t s = gAssemblyGetState();
    return (s >= 10 && s <= 15) || s == 20 || s == 21 || s == 47;
}

// Null for -1 or any index outside the unit array, so callers must test the result.
clsCharacter* FieldTarget() {
    const int32_t t = g_FieldTalkTarget;
    return t >= 0 && t < kBattleUnitCount ? &g_BattleUnits[t] : nullptr;
}

// Clears the horizontal speed only; the vertical part is left as it is. Motion 3 is not
// interrupted.
void FieldStopAvatar() {
    g_Cursor.mVel[0] = 0.0f;
    g_Cursor.mVel[2] = 0.0f;
    if (g_Cursor.mMotionCode != 3) g_Cursor.mStopWalking();
}

// Unlocks are refreshed first so the notices see the current state. Each count goes into the next
// call, which starts its pop-ups behind the ones before. gFieldNamePopups may change the field
// mode, so call this after setting a mode, not before.
void FieldNoticeSteps() {
    gRefreshUnlocks();
    const int32_t n = gFieldUnlockNotices(0);
    const int32_t m = gFieldClassNotices(n);
    gFieldNamePopups(n + m);
}

// ---- modes

void FieldAutoSaveAndCare() {
    // Nothing happens unless flag 3410 or 3414 is set and both 3413 and 3415 are clear. Both the
    // save and the care also wait for talks, pop-ups and animation loading to end.
    const bool story = gCheckGameFlag(3410) != 0 || gCheckGameFlag(3414) != 0;
    if (!story || gCheckGameFlag(3413) != 0 || gCheckGameFlag(3415) != 0) return;
    if (FieldTalkRunning() || FieldPopupsOnScreen() || gIsAnimeTableLoading()) return;
    stcAutoSave* save = g_AutoSave;
    // With the option on, a pending save is requested and the function returns before the care
    // below, which is left for a later pass. With the option off, the pending save is dropped.
    if (gGetOption(22) == 1) {
        if (save != nullptr && save->pending != 0) {
            save->mRequest();
            gSetFieldMode(kFieldModeAutoSave);
            return;
        }
    } else if (save != nullptr) {
        save->pending = 0;
        save->mCancel();
    }
    // The battle's end marks the return; the care is taken once.
    if (g_PostBattleFlag != 0) {
        // The flag is cleared whether or not the roster is restored, so one battle gives one
        // chance.
        if (gGetGameWorkWord(11) == 1) gRestoreRosterHpSp();
        g_PostBattleFlag = 0;
    }
}

// The normal walking frame. Talk input is read first and acted on only after the avatar has moved;
// pushing out of units and blocking at the edges come last, and run even while a talk or pop-up
// holds the movement.
void FieldWalkMode() {
    const int32_t before = g_FieldMode;
    FieldAutoSaveAndCare();
    // An auto save may have changed the mode. The frame then stops, so the avatar does not walk
    // under the new mode.
    if (g_FieldMode != before) return;
    clsCharacter* target = FieldTarget();
    if (gGetPendingTaskId() == kFieldWalkTaskId && target != nullptr && g_FieldNoSummary == 0 && !FieldTalkRunning() &&
        target->mRecord != nullptr) {
        gFieldWalkHooks().mDrawUnitSummaryWindow(48, 321, target);
    }
    FieldStopAvatar();
    bool talkRequest = false;
    if (target != nullptr && FieldCameraStill()) {
        if (FieldPressed(kFieldDecide)) {
            talkRequest = true;
        } else if (FieldMouse(kFieldMouseLeftClick) && gIsPointerOnFigure(target, true)) {
            talkRequest = true;
            // Drops the walk target and latches the click before g_Cursor.mUpdate runs, because
            // the same click that picks the figure would otherwise still be open to the avatar's
            // own update.
            g_Cursor.mWalkTargetX = -1.0f;
            g_Cursor.mWalkTargetZ = -1.0f;
            g_Cursor.mClickLatch = 1;
        }
    }
    if (!FieldTalkRunning() && !FieldPopupsOnScreen() && !gIsAnimeTableLoading()) {
        g_Cursor.mUpdate();
        g_Cursor.mUpdateJump();
        if (talkRequest) {
            gDisableInputThisFrame();
            if (target != nullptr && FieldCameraStill()) gFieldTalkAction(target);
        }
        // The menu opens only with the avatar within 0.2 of the ground, so not during a jump. Flag
        // 3434 refuses it with a sound, and a camera still turning or zooming ignores the press.
        if ((FieldPressed(9) || FieldMouse(kFieldMouseMiddle)) && std::fabs(g_Cursor.mPos[1] - g_Cursor.mGroundY) <= 0.2f) {
            gDisableInputThisFrame();
            if (gCheckGameFlag(3434) != 0) {
                gPlaySe(4);
            } else if (FieldCameraStill()) {
                gPlaySe(7);
                gFieldWalkHooks().mFieldMenuReset(0);
                gSetFieldMode(kFieldModeMenu);
                FieldStopAvatar();
                gSaveCameraState();
            }
        }
    }
    int32_t touched = -1;
    g_Cursor.mPushOutOfUnits(&touched);
    g_Cursor.mBlockAtEdges();
    if (!FieldTalkRunning()) gReadCameraRotateInput();
}

// The velocity and the facing (a multiple of 15 degrees) of a direction
// (u along the screen's x, w along its depth) under the camera yaw.
void FieldWalkVector(float fu, float fw, float yawDegrees, float* vx, float* vz, int32_t* facing) {
    const float c = std::cos(yawDegrees * kFieldPi / 180.0f);
    const float s = std::sin(yawDegrees * kFieldPi / 180.0f);
    *vx = 1.5f * (c * fu - s * fw);
    *vz = -1.5f * (c * fw + s * fu);
    auto f = static_cast<int32_t>(gAtan2Deg(c * fu - s * fw, -(c * fw + s * fu)));
    // Rounds to the nearest 15 degrees and treats both signs alike: 52 leaves 7 and goes down to
    // 45, 53 leaves 8 and goes up to 60, and -53 becomes -60.
    const int32_t rest = std::abs(f) % 15;
    const int32_t sign = f < 0 ? -1 : 1;
    f = rest > 7 ? f + sign * (15 - rest) : f - sign * rest;
    if (f > 180) f -= 360;
    if (f < -180) f += 360;
    *facing = f;
}

// A reduced walk without jumping, talking or the menu. Holding button 6, 7 or 9 skips the whole
// step, camera rotation included.
void FieldWalkOnlyMode() {
    if (FieldHeld(6) || FieldHeld(kFieldCancel) || FieldHeld(9)) return;
    clsCharacter* target = FieldTarget();
    if (target != nullptr && !FieldTalkRunning() && target->mRecord != nullptr) {
        gFieldWalkHooks().mDrawUnitSummaryWindow(48, 321, target);
    }
    FieldStopAvatar();
    const stcFieldWalkHooks& h = gFieldWalkHooks();
    if (!FieldTalkRunning() && h.mPopupCount() == 0 && h.mMessageCount() == 0) {
        g_Cursor.mSetGravity(-1.0f, false);
        int32_t u = 0, w = 0;
        // When opposite buttons are held together, the later test wins: 1 over 3, and 0 over 2.
        if (FieldHeld(3)) w = -1;
        if (FieldHeld(1)) w = 1;
        if (FieldHeld(2)) u = 1;
        if (FieldHeld(0)) u = -1;
        // The yaw is in radians; it is negated, turned into degrees and wrapped to 0-360. fmod
        // keeps the sign, so negative results need the extra turn.
        float yaw = -g_GameCamera.mGetYaw() * 180.0f / kFieldPi;
        yaw = std::fmod(yaw, 360.0f);
        if (yaw < 0.0f) yaw += 360.0f;
        float vx = 0.0f, vz = 0.0f;
        int32_t facing = 0;
        bool move = true;
        if (u == 0 && w == 0) {
            const int32_t ax = gGetStickX(0, 0), ay = gGetStickY(0, 0);
            // The stick is read only when no direction button is held. 2025 is 45 squared: (30,
            // 30) gives 1800 and stands still, while (45, 0) moves at 45 / 90 of the speed, 0.75.
            move = ax * ax + ay * ay >= 2025;
            if (move) {
                FieldWalkVector(static_cast<float>(ax) / 90.0f, static_cast<float>(ay) / 90.0f, yaw, &vx, &vz, &facing);
            }
        } else {
            gFieldWalkOnlyVelocity(u, w, yaw, &vx, &vz, &facing);
        }
        if (move) {
            g_Cursor.mVel[0] = vx;
            g_Cursor.mVel[2] = vz;
            // During motion 3 the avatar still gets its velocity but is not turned or given the
            // walking motion.
            if (g_Cursor.mMotionCode != 3) {
                g_Cursor.mTurnTo(facing);
                g_Cursor.mRequestMotion(1);
                g_Cursor.mSetAnimSpeed(1.5f);
            }
        }
    }
    gReadCameraRotateInput();
}

// Waits until the pop-ups on screen are gone, then shows the next group. Five queued names come as
// three, then two; the call after that finds the queue empty and returns to walking.
void FieldNamePopupMode() {
    if (gFieldWalkHooks().mCharaPopupCount() != 0) return;
    if (g_FieldPopupCount <= 0) {
        gSetFieldMode(kFieldModeWalk);
        return;
    }
    static constexpr int32_t kThree[3] = {105, 240, 375};
    static constexpr int32_t kTwo[2] = {150, 285};
    static constexpr int32_t kOne[1] = {210};
    const int32_t group = g_FieldPopupCount >= 3 ? 3 : g_FieldPopupCount;
    const int32_t* ys = group == 3 ? kThree : (group == 2 ? kTwo : kOne);
    for (int32_t i = 0; i < group; ++i) {
        const int32_t index = g_FieldPopupNext + i;
        if (index < 0 || index >= 64) break;
        gFieldWalkHooks().mCharaNamePopup(ys[i], g_FieldPopupList[index]);
    }
    g_FieldPopupCount -= group;
    g_FieldPopupNext += group;
    gEffectDelayedSE(25, g_DefaultSeVolume, 0, 0);
}

void FieldAssemblyReturn() {
    // Read once, so the tests further down use the state from before the step functions ran.
    const int32_t state = gAssemblyGetState();
    if (state == 11) {
        gAssemblyStepState11();
        g_Bg.mMode = 2;
    } else if (state == 12) {
        g_Bg.mMode = 2;
        gAssemblyStepState12();
    }
    // The field stays in this mode while a script runs or the assembly is at state 11 or lower.
    // States 12 and 13 lead to the script mode, 100 back to walking, and other states keep
    // waiting.
    if (script.mIsAnyScriptRunning() || state <= 11) return;
    if (state == 12 || state == 13) {
        gSetFieldMode(kFieldModeScript);
        gBgDrawFullScreenTexture(2, kFieldWhite);
    } else if (state == 100) {
        // Followers are spawned only if the story allows them and they are not there already,
        // which prevents a second set. gFieldWalkTask clears the shown mark when it opens the
        // assembly.
        if (gFieldFollowersAllowed() && g_FieldFollowersShown == 0) {
            g_FollowerSlots.mCheckChapter();
            gSpawnFieldFollowers();
        }
        // The mode must be set before the notices: gFieldNamePopups may switch to the name pop-up
        // mode, and setting the walk mode afterwards would lose that.
        gSetFieldMode(kFieldModeWalk);
        FieldNoticeSteps();
    }
}

// Runs the step of the current mode. The mode is read once, so a change made by a step gets its
// own step in the next frame, though the scene step of this frame already sees the new value.
void FieldModeStep(int32_t first) {
    switch (g_FieldMode) {
        case kFieldModeWalk: FieldWalkMode(); break;
        case kFieldModeMenu:
            gSetDirectionInputMode(2);
            if (gFieldWalkHooks().mFieldMenuFlow() == 1) {
                gUpdateEquipLevelFlag();
                gSetFieldMode(kFieldModeWalk);
            }
            break;
        case kFieldModeTally: gFieldResultTally(); break;
        case kFieldModeWalkOnly: FieldWalkOnlyMode(); break;
        case kFieldModeTorture:
            // The room's open state is passed in and replaced by the result. A result of false
            // ends the mode, and the pose call after it still runs in that frame unless a script
            // or talk is active.
            g_FieldTortureOpen = gTortureRoomStep(g_FieldTortureOpen != 0) ? 1 : 0;
            if (g_FieldTortureOpen == 0) gSetFieldMode(kFieldModeWalk);
            if (!script.mIsAnyScriptRunning() && !FieldTalkRunning()) gTortureRoomPose();
            break;
        case kFieldModePendingTalks:
            if (FieldTalkRunning()) break;
            if (gFieldPendingTalks() == 0) {
                gSetFieldMode(kFieldModeWalk);
                FieldNoticeSteps();
            }
            break;
        case kFieldModeScript:
            gSetDirectionInputMode(2);
            gFieldScriptTask(first);
            break;
        case kFieldModeReleaseModels:
            if (FieldTalkRunning()) break;
            // References must be counted again before the release, which frees the animation
            // tables that nobody refers to; old counts could free one in use or keep one that is
            // not.
            gRecountAnimeRefsMap();
            gLoadAnimeTable_ReleaseByNotReferred();
            if (g_NoResidentObjMgr != nullptr) g_NoResidentObjMgr->mReleaseList(0);
            gSetEditorMarker(0);
            gSetFieldMode(kFieldModeWalk);
            break;
        case kFieldModeAssemblyReturn: FieldAssemblyReturn(); break;
        case kFieldModeNamePopups: FieldNamePopupMode(); break;
        case kFieldModeAutoSave:
            // The save advances only once all pop-ups are gone. The mode ends when the request
            // reads 0, or at once if there is no save object.
            if (gFieldWalkHooks().mPopupCount() == 0 && gFieldWalkHooks().mMessageCount() == 0 &&
                gFieldWalkHooks().mCharaPopupCount() == 0) {
                if (g_AutoSave != nullptr) {
                    g_AutoSave->mUpdate();
                    g_AutoSave->mDrawNotice();
                }
                if (g_AutoSave == nullptr || g_AutoSave->request == 0) gSetFieldMode(kFieldModeWalk);
            }
            break;
        case kFieldModeFreshEntry: gSetFieldMode(kFieldModeWalk); break;
        default: break;
    }
}

// Points the camera at its follow target: negative leaves the camera alone, 0 is the avatar, 1-999
// is unit t - 1, and from 1001 it is event actor t - 1001. So 5 follows unit 4 and 1003 follows
// actor 2. A number without a unit or actor falls back to the avatar.
void FieldFollowCamera() {
    const int32_t t = g_CameraFollowTarget;
    if (t < 0) return;
    float x = g_Cursor.mPos[0], y = g_Cursor.mPos[1], z = g_Cursor.mPos[2];
    if (t == 0) {
        // In script mode the camera keeps to the standing height under the avatar instead of the
        // avatar's own height. Units and actors replace only x and z, so the height stays the
        // avatar's.
        if (g_FieldMode == kFieldModeScript) y = gGetStandHeight(x, z);
    } else if (t <= 999) {
        if (t - 1 < kBattleUnitCount) {
            x = g_BattleUnits[t - 1].mPos[0];
            z = g_BattleUnits[t - 1].mPos[2];
        }
    } else if (t >= 1001 && t - 1001 < kEventActorCount) {
        x = g_EventActors[t - 1001].mPos[0];
        z = g_EventActors[t - 1001].mPos[2];
    }
    g_GameCamera.mSetTarget(x, y, z, 5.0f);
}

// A flying map effect ends when it sinks below the ground of its cell or
// leaves the map, or when it comes near a unit, which then flinches.
void FieldFlyingStep(stcMapEffectObject& effect) {
    const float x = effect.mPos[0];
    const float y = effect.mPos[1];
    const float z = effect.mPos[2];
    // The cast truncates toward zero, so without the test an x of -5 would land in cell 0 instead
    // of -1.
    const int32_t cx = x < 0.0f ? -1 : static_cast<int32_t>(x / 12.0f);
    const int32_t cz = z < 0.0f ? -1 : static_cast<int32_t>(z / 12.0f);
    // The ground is taken at the cell's centre: x = 25 is cell 2, centre 30. Height grows
    // downward, so a ground value smaller than y means that the effect is below the ground.
    if (gGetGroundHeight(static_cast<float>(cx * 12 + 6), static_cast<float>(cz * 12 + 6)) < y || x < -12.0f || x > 780.0f || z < -12.0f || z > 780.0f) {
        gResetMapEffectObject(&effect);
        return;
    }
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive()) continue;
        const float dx = unit.mPos[0] - x;
        const float dy = unit.mPos[1] - y;
        const float dz = unit.mPos[2] - z;
        // Compares squared distance, so the reach is about 9.5 units. Only the first unit found
        // flinches, because the effect is already gone by then.
        if (dx * dx + dy * dy + dz * dz < 90.0f) {
            gResetMapEffectObject(&effect);
            unit.mRequestMotion(5);
            return;
        }
    }
    gUpdateMapEffectObject(&effect);
}

// Updates everything that stands on the field, after the mode step has moved it. For each unit the
// ground height is set before mUpdate, and the cell and camera fit are taken afterwards from the
// resulting position.
void FieldSceneStep(int32_t avatarBand, int32_t unitBand) {
    if (g_FieldMode != kFieldModeScript) gBgDrawMode(kFieldWhite);
    gBgDrawLayers(static_cast<int32_t>(g_GameCamera.mGetYaw()));
    if (FieldAssemblyHidesScene()) return;
    if ((g_AvatarUpdateMask & 1) == 0) {
        g_Cursor.mUpdateDisplay(&g_GameCamera, 0);
        gSetObjectCellFromPosition(&g_Cursor);
        gFitCameraToUnit(&g_Cursor, &g_HexMap, avatarBand - 10);
        // The ground height is left unchanged in the mode that releases models.
        if (g_FieldMode != kFieldModeReleaseModels) g_Cursor.mGroundY = gGetStandHeight(g_Cursor.mPos[0], g_Cursor.mPos[2]);
    }
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive()) continue;
        // A unit being removed only counts down its lifetime; it gets no ground height, cell or
        // camera fit any more.
        if (unit.mRemoveTimer > 0) {
            unit.mStepLifetime();
            continue;
        }
        // Objects stand on what lies under them, a unit in a scripted move
        // on every unit of its cell, the rest on all but themselves.
        const float x = unit.mPos[0];
        const float z = unit.mPos[2];
        if (unit.mRecord != nullptr && gIsObjectUnit(unit.mRecord)) {
            unit.mGroundY = gGetStandHeightWithUnits(x, z, -1, unit.mHeightGroup);
        } else if (unit.mMoveFramesLeft != 0) {
            unit.mGroundY = gGetStandHeightOnUnits(x, z);
        } else {
            // The unit itself must be left out, or its own height would count as ground beneath
            // it.
            unit.mGroundY = gGetStandHeightExcept(x, z, unit.mUnitIndex);
        }
        unit.mUpdate(&g_GameCamera, 0, false);
        gSetUnitCellFromPosition(&unit);
        gFitCameraToUnit(&unit, &g_HexMap, unitBand);
        unit.mDrawMarkerA(static_cast<float>(unitBand));
    }
    gStepEventActors(unitBand);
    for (stcMapEffectObject& effect : g_MapEffects) {
        if (effect.mActive != 0) FieldFlyingStep(effect);
    }
    gRefreshCellMarkers2();
    if (g_FieldGridShown != 0 && gCheckGameFlag(3599) == 0) gUpdateCellMarkers();
}

}  // namespace

const stcFieldWalkHooks& gFieldWalkHooks() { return g_FieldWalkHookTable; }

void gSetFieldWalkHooks(const stcFieldWalkHooks* hooks) {
    // The table is copied, so the caller's need not live on. Null brings the defaults back.
    g_FieldWalkHookTable = hooks != nullptr ? *hooks : kFieldWalkDefaults;
}

// ---------------------------------------------------------------- mode stack

void gSetFieldMode(int32_t mode) {
    g_FieldModeDepth = 0;
    g_FieldMode = mode;
}

int32_t gPushFieldMode(int32_t mode) {
    const int32_t previous = g_FieldMode;
    // With a full stack the mode does not change. The current mode is returned in both cases.
    if (g_FieldModeDepth < 0 || g_FieldModeDepth >= kFieldModeStackSize) {
        std::fprintf(stderr, "field: mode %d not pushed, the mode stack is full\n", mode);
        return previous;
    }
    g_FieldModeStack[g_FieldModeDepth++] = previous;
    g_FieldMode = mode;
    return previous;
}

// n = 1 is the mode that the next pop returns to. An n beyond the stack gives 0.
int32_t gPeekFieldMode(int32_t n) {
    if (n < 1 || g_FieldModeDepth < n) return 0;
    return g_FieldModeStack[g_FieldModeDepth - n];
}

void gPopFieldMode() {
    if (g_FieldModeDepth <= 0) return;
    g_FieldMode = g_FieldModeStack[--g_FieldModeDepth];
}

// ---------------------------------------------------------------- rules

int32_t gFindFieldTalkTarget() {
    g_FieldNoSummary = 0;
    int32_t best = 9999;
    int32_t target = -1;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& unit = g_BattleUnits[i];
        const stcCharaRecord* record = unit.mRecord;
        if (!unit.mIsActive() || record == nullptr || record->mIsClassFamily370or523() || gIsObjectUnit(record) ||
            unit.mAttachTarget != nullptr) {
            continue;
        }
        if (std::fabs(unit.mPos[1] - g_Cursor.mPos[1]) > 15.0f) continue;
        const auto r = static_cast<int32_t>(unit.mClassWidth + 3.0f);
        const float dx = g_Cursor.mPos[0] - unit.mPos[0];
        const float dz = g_Cursor.mPos[2] - unit.mPos[2];
        const float d2 = dx * dx + dz * dz;
        const auto r2 = static_cast<float>(r * r);
        if (d2 < r2 && r2 - d2 < static_cast<float>(best)) {
            best = static_cast<int32_t>(r2 - d2);
            target = i;
            if (unit.mClassWidth == 0.0f || record->mIsClass6500Group()) g_FieldNoSummary = 1;
        }
    }
    return target;
}

void gStepEventActors(int32_t band) {
    for (ChrAnmObj& actor : g_EventActors) {
        if (!actor.mIsActive()) continue;
        // -1 excludes no unit: event actors are not in g_BattleUnits, so there is no own entry to
        // leave out.
        actor.mGroundY = gGetStandHeightExcept(actor.mPos[0], actor.mPos[2], -1);
        if (actor.mRemoveTimer > 0) {
            // An actor being removed still animates and keeps its depth and shadow, but its cell
            // and camera fit are no longer updated.
            actor.mStepAnimation();
            actor.mUpdateDepthAndShadow(static_cast<float>(band));
            continue;
        }
        actor.mUpdateDisplay(&g_GameCamera, 0);
        gSetObjectCellFromPosition(&actor);
        gFitCameraToUnit(&actor, &g_HexMap, band);
    }
}

// Picks the two camera fit bands from flag 3413 and the distance, and the set distance of 1900
// goes before the eased one. With the flag clear and 1900 set the result is 50 and 15;
// FieldSceneStep then takes 10 off the avatar's and fits it with 40.
void gFieldCameraBands(int32_t* avatarBand, int32_t* unitBand) {
    const bool alt = gCheckGameFlag(3413) != 0;
    const bool far = g_GameWork.g_CameraDistance == 1900;
    const bool over = g_GameCamera.mGetEasedDistance() > 1000.0f;
    int32_t a = 0, u = 0;
    if (!alt) {
        if (far) { a = 50; u = 15; }
        else if (over) { a = 20; u = 20; }
        else { a = 60; u = 60; }
    } else {
        if (far) { a = 60; u = 40; }
        else if (over) { a = 80; u = 80; }
        else { a = 120; u = 120; }
    }
    *avatarBand = a;
    *unitBand = u;
}

void gFieldWalkOnlyVelocity(int32_t u, int32_t w, float yawDegrees, float* vx, float* vz, int32_t* facing) {
    if (vx == nullptr || vz == nullptr || facing == nullptr) return;
    float fu = static_cast<float>(u), fw = static_cast<float>(w);
    // Scales diagonals by about 1 / 1.4. Without it two held buttons would move 1.41 times as
    // fast; with it the speed is about 1.51 against 1.5 for a straight line.
    if (u != 0 && w != 0) {
        fu = u > 0 ? 0.71428573f : -0.71428573f;
        fw = fw / 1.4f;
    }
    FieldWalkVector(fu, fw, yawDegrees, vx, vz, facing);
}

int32_t gTreasureItemRank(int32_t m) {
    // For m = 20 the random part is 0-10, so k is 40 / 4 + 1 = 11 up to 50 / 4 + 1 = 13. A k above
    // 37 is pulled to 37 or 38 in 70 of 100 cases, and gCapEnemyItemRank has the last word.
    int32_t k = (2 * m + gRand(m / 2 + 1)) / 4 + 1;
    if (k > 37 && gRand(100) < 70) k = 37 + gRand(2);
    return gCapEnemyItemRank(k);
}

// Returns at the first clear flag, so the hook is called only with all 35 flags set.
void gCheckTreasureTrophy() {
    for (int32_t flag = 2600; flag <= 2634; ++flag) {
        if (gCheckGameFlag(flag) == 0) return;
    }
    if (g_AchievementHook != nullptr) g_AchievementHook(42);
}

void gTreasureReward(clsCharacter* u, int32_t m) {
    if (u == nullptr) return;
    g_GameWork.playRecords.mCount28();
    // The caller sets the treasure's pickup flag before this, so the check already counts the one
    // being opened.
    gCheckTreasureTrophy();
    stcItemWork item;
    const stcFieldWalkHooks& hooks = gFieldWalkHooks();
    // Money is possible only for a treasure of kind 0 with a talk script, and only while flag 1998
    // is clear; half of those give money and the rest go on to an item.
    if (gCheckGameFlag(1998) == 0 && u->mTalkScript != 0xFFFFFFFFu && u->mTreasureKind == 0 && gRand(100) >= 50) {
        gPlaySe(16);
        gPlaySe(27);
        const int32_t amount = gGetLevelMoneyValue(m, gRand(10));
        g_GameWork.mAddMoney(amount);
        char line[128];
        std::snprintf(line, sizeof line, "%d%s", amount, FieldText(70050));
        hooks.mMessageWindow(164, 90, kFieldBlue, line, FieldText(20304), 10);
        return;
    }
    gPlaySe(16);
    gPlaySe(27);
    // The quality is 3-6 unless the treasure's kind replaces it further down: kind 2 gives
    // 1000-1007 and kind 1 gives 1008-1031, both with the mark set.
    int32_t q = 3 + gRand(4);
    const int32_t k = gTreasureItemRank(m);
    uint16_t id = 0;
    if (gCheckGameFlag(1998) == 0) {
        id = g_ItemDat.mPickRandomItem(k, -1, 0);
    } else {
        uint16_t candidates[21];
        int32_t count = 0;
        // The 21 ids fill the array exactly at most, so widening the range means widening the
        // array. An id counts only if it has a row and its signed byte 229 is not above the rank.
        for (uint16_t c = 901; c <= 921; ++c) {
            const stcItemDatRow* row = g_ItemDat.mFindRow(c);
            if (row != nullptr && static_cast<int8_t>(row->mBytes[229]) <= k) candidates[count++] = c;
        }
        if (count > 0) id = candidates[gRand(count)];
    }
    int32_t mark = 0;
    if (u->mTreasureKind == 2) {
        q = 1000 + gRand(8);
        mark = 1;
    } else if (u->mTreasureKind == 1) {
        q = 1008 + gRand(24);
        mark = 1;
    }
    // No row to make the item from (no candidate among 901-921, or an id
    // without a row) gives nothing rather than a full-bag notice.
    if (id == 0 || item.mCreate(id, q, mark) != 0) {
        std::fprintf(stderr, "field: treasure item %u of rank %d could not be made\n", static_cast<unsigned>(id), k);
        return;
    }
    item.mRecalc();
    // Storage 0 is tried first, then storage 1. If both refuse, the red pop-up shows the item but
    // it is not kept, as it lives only in this function.
    if (gInsertItem(0, &item) >= 0) {
        hooks.mItemPopup(82, 90, kFieldBlue, FieldText(10261), &item);
        gPlaySe(15);
    } else if (gInsertItem(1, &item) >= 0) {
        hooks.mItemPopup(82, 90, kFieldBlue, FieldText(10262), &item);
        gPlaySe(15);
    } else {
        hooks.mItemPopup(82, 90, kFieldRed, FieldText(50163), &item);
        gPlaySe(4);
    }
}

// Talks to a figure or opens a treasure. A figure turns to the avatar, runs its script and the
// avatar turns back to it; a treasure sets its flag, gives a reward and is released. Under certain
// facility codes a treasure runs a script instead.
void gFieldTalkAction(clsCharacter* u) {
    if (u == nullptr || u->mRecord == nullptr) return;
    stcCharaRecord* record = u->mRecord;
    const bool treasure = record->mIsClass5000Group();
    if (!treasure && u->mTalkScript < 4800001u) {
        u->mTurnTo(static_cast<int32_t>(gAtan2Deg(g_Cursor.mPos[0] - u->mPos[0], g_Cursor.mPos[2] - u->mPos[2])));
    }
    FieldStopAvatar();
    if (!treasure) {
        if (gCheckGameFlag(3414) != 0) {
            gPlaySeRate(731, 44100);
        } else {
            gPlaySe(1);
        }
        gFieldTalkScript(u);
        if (gCheckGameFlag(3413) != 0 && record->classId < 1000 && u->mVoiceClass != 0) {
            const uint8_t* row = gFindClassRow(u->mVoiceClass);
            if (row != nullptr) gPlayVoiceKind11(Zant::Core::ReadU16(row + kCharDatModelNumber), record->variant, 128, 0);
        }
        if (record->classFamily != 481) g_Cursor.mTurnToward(u->mPos[0], u->mPos[2]);
    } else if (g_FacilityCode == 11 || g_FacilityCode == 12 || g_FacilityCode == 13 ||
               (g_FacilityCode == 18 && (gCheckGameFlag(1998) != 0 || gCheckGameFlag(1999) != 0))) {
        gFieldTalkScript(u);
    } else {
        if (u->mPickupFlag != 0) gSetGameFlag(u->mPickupFlag);
        const float at[3] = {u->mPos[0], u->mPos[1] - 3.5f, u->mPos[2]};
        static constexpr int32_t kNoRotation[3] = {0, 0, 0};
        static constexpr int32_t kChannels[4] = {100, 100, 100, 100};
        static constexpr int32_t kScale[3] = {100, 100, 100};
        gEffectQuad(173, at, kNoRotation, kChannels, 1, kScale, 100, 0, 0, 70, 0);
        int32_t m = 0;
        const stcMapRecord* map = g_GameWork.mGetCurrentMapRecord();
        // On maps 30000-30099 with flag 3413 clear the level comes from progress: 1 plus 4 for
        // each of ten flags, so three set flags give 13 and all of them 41. Other maps use the
        // value in their own record.
        if (map->mapId / 100 == 300 && gCheckGameFlag(3413) == 0) {
            m = 1;
            for (int32_t f = 199; f <= 1099; f += 100) m += gCheckGameFlag(f) != 0 ? 4 : 0;
        } else {
            m = static_cast<int16_t>(Zant::Core::ReadU16(map->bytes54));
        }
        if (g_FacilityCode == 18) {
            // 33 of 100 rolls set flag 1998 and the rest 1999. It must come before the reward,
            // which reads 1998 to choose its item list; with either flag set, the next treasure
            // here runs its script instead.
            gSetGameFlag(gRand(100) <= 32 ? 1998 : 1999);
        }
        gTreasureReward(u, m);
        // Released only after the reward, which still reads the unit's kind and script.
        u->mRelease();
    }
    gSaveCameraState();
}

// ---------------------------------------------------------------- task

void gFieldWalkTask(int32_t first) {
    // first is 0 on the task's first frame. g_FieldKeepSetup skips the set-up but not the camera
    // steps.
    if (first == 0) {
        gFieldEntryCamera();
        if (g_FieldKeepSetup == 0) gFieldSetup();
        gSetDirectionInputMode(1);
    }
    // Flag 2250 asks for the assembly and is cleared so that it opens once. Marking the followers
    // as not shown lets FieldAssemblyReturn spawn them again.
    if (gCheckGameFlag(2250) != 0) {
        gClearGameFlag(2250);
        gSetFieldMode(kFieldModeScript);
        gAssemblyOpen();
        g_FieldFollowersShown = 0;
    }
    g_FollowerSlots.mCheckChapter();
    int32_t avatarBand = 0, unitBand = 0;
    gFieldCameraBands(&avatarBand, &unitBand);
    // The follow target is set before the camera moves, and the talk target is found before the
    // mode step that uses it.
    FieldFollowCamera();
    g_Cursor.mPollAnimLoads();
    g_GameCamera.mUpdate();
    g_GameCamera.mApply();
    g_FieldTalkTarget = gFindFieldTalkTarget();
    // The same button is left to other uses while somebody is in talking range or the menu is
    // open. The new state is copied to the overlay option, so the two agree.
    if (FieldPressed(5) && g_FieldTalkTarget < 0 && g_FieldMode != kFieldModeMenu) {
        g_FieldGridShown = g_FieldGridShown != 0 ? 0 : 1;
        g_GridOverlayOption = g_FieldGridShown;
        gSetCellMarkerAlpha(g_FieldGridShown != 0 ? 80 : 0);
        gRebuildCellMarkers();
    }
    FieldModeStep(first);
    gCameraRotateStep(&g_GameCamera);
    // Read after the mode step, which may have asked for another task. The scene is updated only
    // when the next task is the field itself or 6, 11 or 13.
    const int32_t pending = gGetPendingTaskId();
    if (pending == 6 || pending == 11 || pending == 13 || pending == kFieldWalkTaskId) FieldSceneStep(avatarBand, unitBand);
}

// Draws only while the field or task 52 is running and the pending task is one of the listed ones,
// so no other screen gets the field's terrain.
void gFieldSceneHook() {
    const int32_t current = gGetCurrentTaskId();
    if (current != kFieldWalkTaskId && current != 52) return;
    if (FieldAssemblyHidesScene()) return;
    const int32_t pending = gGetPendingTaskId();
    if (pending != 6 && pending != 11 && pending != 13 && pending != kFieldWalkTaskId && pending != 52) return;
    // The terrain, the map's pirate ship while the screens' ship switch is
    // on, the item symbol sets (colour step, then draw), the map model
    // sets' colour fades; the field's own ship shows its placed side parts.
    g_HexMap.mUpdate();
    g_HexMap.mDraw(g_GameCamera.mGetYawWholeDegrees());
    g_PirateShip.mUpdate(g_PirateShipShown);
    g_PirateShip.mDrawParts(g_PirateShipShown);
    for (stcItemSymbolSet& set : g_FloorModelLists) {
        gUpdateItemSymbols(&set);
        gDrawItemSymbols(&set);
    }
    for (clsDimensionMap& map : g_DimensionMaps) gStepDimensionMapColour(&map);
    // Only slots that were placed with the matrix are shown. The flags are tested each frame, but
    // when they do not hold the slots keep their last state.
    if (g_FieldShipBuilt != 0 && gCheckGameFlag(3413) == 0 && gCheckGameFlag(2060) != 0) {
        for (int32_t i = 0; i < kFieldShipSideCount; ++i) g_FieldShip.mSideShown[i] = g_FieldShip.mSidePlaced[i];
    }
}

void gFieldFrameHook() { gFieldSceneHook(); }
