/*
 * Runs the battle screen frame by frame. BattleTask drops the last frame's cell marks, aims the
 * camera, lists the units under the cursor, updates teams, music and the survival HUD, then passes
 * the current battle phase to Dispatch. Handlers move the battle on by setting, pushing or popping
 * phases, and unless popups or the handler hold it back, an idle field then starts waiting geo
 * events or the gauge filling. gBattleFrameHook does the drawing of terrain, ship, symbols and
 * captions. The phases share g_BattleWork and reach popups and menus through a replaceable hook
 * table.
 */
#include "game/rt560e/screens/battle/battle.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "game/rt560e/field/unit/survival_units.h"
#include "game/rt560e/field/randommap/item_symbols.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/battle_cell_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/event_cells.h"
#include "game/rt560e/field/unit/magic_borrowing.h"
#include "game/rt560e/field/unit/team_recount.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor_input.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/dimensionmap.h"
#include "game/rt560e/field/hexmap/eventarea.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/range_overlay.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/screens/entry/assembly_entry.h"
#include "game/rt560e/screens/battle/action_run.h"
#include "game/rt560e/screens/battle/battle_end_flow.h"
#include "game/rt560e/screens/battle/battle_notices.h"
#include "game/rt560e/screens/battle/battle_scene.h"
#include "game/rt560e/screens/battle/battle_menu.h"
#include "game/rt560e/screens/battle/battle_setup.h"
#include "game/rt560e/screens/battle/contest.h"
#include "game/rt560e/screens/battle/lift_target.h"
#include "game/rt560e/screens/battle/party_snapshot.h"
#include "game/rt560e/screens/battle/attack_target.h"
#include "game/rt560e/screens/battle/battle_standins.h"
#include "game/rt560e/screens/battle/item_target.h"
#include "game/rt560e/screens/battle/partner_phases.h"
#include "game/rt560e/screens/battle/unit_panel.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "game/rt560e/screens/battle/field_phase.h"
#include "game/rt560e/screens/battle/geo_phase.h"
#include "game/rt560e/screens/battle/move_orders.h"
#include "game/rt560e/flows/battle/battle_small_ops.h"
#include "game/rt560e/flows/battle/bonus_gauge.h"
#include "game/rt560e/screens/battle/command_menu.h"
#include "game/rt560e/screens/battle/placement_skills.h"
#include "game/rt560e/screens/battle/skill_list.h"
#include "game/rt560e/screens/battle/status_phases.h"
#include "game/rt560e/screens/battle/target_area.h"
#include "game/rt560e/screens/battle/turn_flow.h"
#include "game/rt560e/screens/battle/unit_walk.h"
#include "game/rt560e/screens/battle/result_tally.h"
#include "game/rt560e/screens/battle/battle_exit.h"
#include "game/rt560e/screens/battle/item_growth.h"
#include "game/rt560e/screens/battle/chara_growth.h"
#include "game/rt560e/screens/battle/survival_results.h"
#include "game/rt560e/screens/battle/battle_intro.h"
#include "game/rt560e/screens/battle/small_phases.h"
#include "game/rt560e/screens/battle/base_list_phase.h"
#include "game/rt560e/screens/battle/pirate_arrival.h"
#include "game/rt560e/screens/battle/crew_arrival.h"
#include "game/rt560e/screens/battle/turn_status.h"
#include "game/rt560e/screens/battle/unit_list.h"
#include "game/rt560e/screens/battle/item_commands.h"
#include "game/rt560e/screens/battle/weapon_kind_menus.h"
#include "game/rt560e/screens/battle/throw_landing.h"
#include "game/rt560e/screens/battle/throw_target.h"
#include "platform/input/input_script.h"

// What PointCamera follows: a negative value leaves the camera target alone, 0 is the cursor, 1 to
// 999 is battle unit value - 1, and 1001 upwards is event actor value - 1001. So 5 follows unit 4
// and 1003 follows actor 2.
int32_t g_CameraFocus = 0;
// Index into g_EventActors of the actor beside which gBattleFrameHook draws the bonus reward list.
// -1 means none, and FirstFrame puts it back to that.
int16_t g_BattleTrackedActor = -1;
// Frame countdown shared by the fade phases and AfterScoreWindow. Whoever enters one of those
// phases has to set it first, as FadeOut does, or the phase runs on what the previous user left.
int32_t g_BattleEndTimer = 0;
// The 255 is none of the states 0 to 2 that PlayPirateMusic works out, so it cannot be mistaken
// for one of them.
stcPirateMusicState g_PirateMusicState = {0, 255, {0, 0}};

namespace {

// The defaults below let the battle run without a screen layer. A popup count of 0 means that the
// phases waiting for popups to close go straight on.
int32_t NoPopups() { return 0; }
void NoBanner(int32_t, int32_t) {}
void NoSummary(int32_t, int32_t, int32_t, int32_t) {}
void NoGaugePanel(int32_t, int32_t, uint32_t) {}
void NoMessageWindow(int32_t, int32_t, int32_t, const int32_t*, const char*, const char*) {}
void NoResidentEntry(int32_t, int32_t, const stcItemHabit*) {}
void NoItemName(const stcItemWork*, int32_t, int32_t, uint32_t) {}
void NoCharaNamePopup(int32_t, int32_t, const stcUnlockedClass*, int32_t) {}
void NoCommitteePopup(int32_t, int32_t, int32_t, int32_t) {}
void NoIconPopup(int32_t, int32_t, int32_t, const int32_t*, int32_t, int32_t, const char*, const char*) {}
// The answer 1 counts as closed, so the info window phase pops on its first frame instead of
// waiting for a menu that is not there.
int32_t NoOptionMenu(int32_t, int32_t) { return 1; }
void NoTrophyTest() {}
void NoMoneyBox(int32_t, int32_t, uint32_t) {}
void NoOptionMenuCursor(int32_t) {}
// Nonzero tells RetryChoice that the menu is finished, so without an installed menu that phase
// leaves at once.
int32_t NoRetryMenu() { return 1; }
void NoRetryMenuOpen() {}
// The entries are matched to the hook members by position, and several share one signature, so a
// swapped pair could compile unnoticed. A new hook needs its default at the same place here.
const stcBattleTaskHooks kDefaultBattleTaskHooks = {NoPopups,         NoPopups,        NoBanner,    NoSummary,
                                                    NoGaugePanel,     NoPopups,        NoMessageWindow,
                                                    NoResidentEntry,  NoItemName,      NoCharaNamePopup,
                                                    NoCommitteePopup, NoIconPopup,     NoOptionMenu,
                                                    NoTrophyTest,     NoMoneyBox,      NoOptionMenuCursor,
                                                    NoRetryMenu,      NoRetryMenuOpen};
// Not null at any time: gSetBattleTaskHooks swaps null for the defaults, which is why the callers
// here use it without a test.
const stcBattleTaskHooks* g_BattleTaskHooks = &kDefaultBattleTaskHooks;

// Buttons, sounds and texts of the battle task.
constexpr int32_t kCycleButton = 5;
constexpr int32_t kCancelButton = 7;
constexpr int32_t kDecideButton = 8;
constexpr int32_t kTextScreenButton = 12;
constexpr int32_t kCursorSound = 2;
constexpr int32_t kCancelSound = 3;
constexpr int32_t kRetryScript = 17;
constexpr int32_t kSurvivalEndScript = 16;
constexpr int32_t kScoreEndScript = 27;
constexpr uint32_t kScreenText = 10259;
constexpr int32_t kPlainBgm = 13;
constexpr int32_t kBgmVolume = 90;

// World units along one side of a cell, the divisor of CellOf.
constexpr int32_t kCellSize = 12;
constexpr int32_t kCameraFrames = 5;
constexpr int32_t kMaxUnitFocus = 999;
// Event actors start at 1001, so a focus of 1000 belongs to neither range and sets no camera
// target.
constexpr int32_t kFirstActorFocus = 1001;
constexpr int32_t kRosterSize = 64;

// Counters of the phases written here.
int32_t g_ShortWaitCounter = -1;

bool EffectPopupShown() { return g_BattleTaskHooks->mEffectPopupCount() > 0; }
bool CharaPopupShown() { return g_BattleTaskHooks->mCharaPopupCount() > 0; }
bool Flag(int32_t n) { return gCheckGameFlag(n) != 0; }
bool Pressed(int32_t button) { return gIsButtonTriggered(button, 0); }

// The cell of a world coordinate: truncated / 12, one lower for a negative
// coordinate.
int32_t CellOf(float v) {
    int32_t c = static_cast<int32_t>(v) / kCellSize;
    // Truncation alone would give the cells on both sides of zero the same index. With this step
    // 5.0 gives cell 0 and -5.0 gives 0 - 1 = -1, while 30.0 stays at 2.
    if (v < 0.0f) --c;
    return c;
}

// ---------------------------------------------------------------- first frame

void FirstFrame() {
    // The tracked actor and the general reset come before the setup, so that whatever the setup
    // puts in place is not wiped again.
    g_BattleTrackedActor = -1;
    gBattleFirstFrameReset();
    // The start kind picks the setup: 1 resumes a battle, 3 keeps the units, and 2 calls no setup
    // at all, so for it only the reset above and the steps below run. An unknown kind gets the
    // standard setup.
    switch (g_BattleWork.startKind) {
    case 1: gSetupBattleResume(); break;
    case 2: break;
    case 3: gSetupBattleKeepUnits(); break;
    default: gSetupBattleStandard(); break;
    }
    // The first background slot shows no image.
    g_Bg.mLayerImage[0] = -1;
    // Map types 6 and 7 begin with the same fade call that FadeBack uses on the way out.
    const uint8_t mapType = g_GameWork.g_MapType;
    if (mapType == 6 || mapType == 7) gStartFade(0, 8);
}

// ---------------------------------------------------------------- camera

void PointCamera(int32_t phase) {
    const int32_t focus = g_CameraFocus;
    // Phase 500 and a negative focus skip the choice of a target only. The update and apply at the
    // end still run, so a camera movement under way goes on.
    if (phase != 500 && focus >= 0) {
        const float* at = nullptr;
        if (focus == 0) {
            at = g_Cursor.mPos;
        } else if (focus <= kMaxUnitFocus) {
            // A focus up to 999 may still lie beyond the unit array. The test keeps the index
            // inside it and leaves `at` null, so the camera holds its earlier target.
            if (focus - 1 < kBattleUnitCount) at = g_BattleUnits[focus - 1].mPos;
        } else if (focus >= kFirstActorFocus && focus - kFirstActorFocus < kEventActorCount) {
            at = g_EventActors[focus - kFirstActorFocus].mPos;
        }
        // The target is given again on each frame with the same 5 frames, so the camera trails a
        // moving subject instead of jumping to it.
        if (at != nullptr) g_GameCamera.mSetTarget(at[0], at[1], at[2], static_cast<float>(kCameraFrames));
    }
    g_GameCamera.mUpdate();
    g_GameCamera.mApply();
}

// ---------------------------------------------------------------- units on the cursor's cell

bool ListsOnCell(const clsCharacter& unit, int32_t cx, int32_t cz) {
    // Units that are inactive or have mCarrying at 0 or more are left out of the cell list, and so
    // are units of the 370 and 523 class families. A unit without a record passes the class test
    // and can be listed.
    if (!unit.mIsActive() || unit.mCarrying >= 0) return false;
    if (unit.mRecord != nullptr && unit.mRecord->mIsClassFamily370or523()) return false;
    return unit.mOccupiesCell(cx, cz);
}

// Shell sort by y, smallest first; equal values keep their order within a
// gap pass, as the insertion sort swaps only a strictly greater y.
void SortByHeight(int16_t* list, int32_t n) {
    // The gap grows through 1, 4, 13 and so on until it reaches a third of the count. For 10 units
    // it stops at 4 and the passes use 4, then 1; up to 5 units need only the pass with gap 1, and
    // an empty list is left alone.
    int32_t h = 1;
    while (h < n / 3) h = 3 * h + 1;
    for (; h > 0; h /= 3) {
        for (int32_t i = h; i < n; ++i) {
            // The list holds unit indices, so only these change places while the units stay where
            // they are in g_BattleUnits.
            for (int32_t j = i; j >= h && g_BattleUnits[list[j - h]].mPos[1] > g_BattleUnits[list[j]].mPos[1]; j -= h) {
                const int16_t t = list[j];
                list[j] = list[j - h];
                list[j - h] = t;
            }
        }
    }
}

// In these phases the cycle button does not step through the units of the cell. The list itself is
// still built, so the unit under the cursor stays known.
bool CyclingBlocked(int32_t phase) {
    switch (phase) {
    case 131: case 130: case 141: case 62: case 100: case 10: case 200: case 22: return true;
    default: return false;
    }
}

void ListCellUnits(int32_t phase) {
    // The list is emptied before it is filled, and its first entry is set to -1 on purpose: on a
    // cell without units the index falls back to 0 at the end and reads that -1 as the cursor's
    // unit.
    stcBattleWork& w = g_BattleWork;
    w.cursorUnit = -1;
    w.mCursorUnit16 = -1;
    w.mCellUnitCount = 0;
    w.mCellUnits[0] = -1;
    const int32_t cx = CellOf(g_Cursor.mPos[0]);
    const int32_t cz = CellOf(g_Cursor.mPos[2]);
    // The marked unit lasts only while the idle field phase runs; a frame in another phase drops
    // it.
    if (phase != BATTLE_PHASE_FIELD) w.mMarkedUnit = -1;

    int32_t n = 0;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        if (ListsOnCell(g_BattleUnits[i], cx, cz)) w.mCellUnits[n++] = static_cast<int16_t>(i);
    }
    // Sorting makes the cycle order run from the lowest unit to the highest. mCellCycleIndex
    // counts in this order, so it must come before the index is used.
    SortByHeight(w.mCellUnits, n);
    w.mCellUnitCount = static_cast<int16_t>(n);

    // With a single unit there is nothing to step to, so the press is ignored and no sound is
    // played.
    if (!CyclingBlocked(phase) && Pressed(kCycleButton) && n >= 2) {
        gPlaySe(kCursorSound);
        // Steps to the next unit and wraps at the end: with 3 units, index 2 would become 3 and so
        // returns to 0.
        w.mCellCycleIndex = static_cast<int16_t>(w.mCellCycleIndex + 1 >= n ? 0 : w.mCellCycleIndex + 1);
        if (w.mCellCycleIndex < 0) w.mCellCycleIndex = 0;
        const clsCharacter& unit = g_BattleUnits[w.mCellUnits[w.mCellCycleIndex]];
        // The cursor takes the unit's x and z but keeps its own height. The next frame works out
        // its cell from this new position, so the list may then be that of another cell if the
        // unit reaches over several.
        g_Cursor.mPos[0] = unit.mPos[0];
        g_Cursor.mPos[2] = unit.mPos[2];
    }
    // The index outlives the frame, while the number of units can shrink when the cursor or a unit
    // moves. An index past the new end starts again at the lowest unit.
    if (w.mCellCycleIndex >= w.mCellUnitCount || w.mCellCycleIndex < 0) w.mCellCycleIndex = 0;
    w.cursorUnit = w.mCellUnits[w.mCellCycleIndex];
    w.mCursorUnit16 = static_cast<int16_t>(w.cursorUnit);
}

// ---------------------------------------------------------------- pirate music

void PlayPirateMusic(int32_t phase) {
    // Compares the hit points of the two sides of a pirate battle and changes the music when the
    // lead changes. It needs game flag 3437 and runs in two phases only, so the music holds still
    // while menus and actions are under way.
    if (!Flag(3437) || (phase != BATTLE_PHASE_START_10003 && phase != BATTLE_PHASE_FIELD)) return;
    const uint8_t kind = g_PirateKindByte;
    const bool pirateBattle = Flag(3439);
    int64_t first = 0;
    int64_t second = 0;
    for (const clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mPirateFlag == 0 || unit.mRecord == nullptr) continue;
        const int64_t hp = unit.mRecord->hp;
        // Which side counts as `first` depends on the pirate kind. For kind 2 it is the player's
        // crews under flag 3439, otherwise side 1; for kind 1 it is side 0. Other kinds add
        // nothing, so both sums stay 0 and the state is 0.
        if (kind == 2) {
            if (pirateBattle) {
                (gIsPlayerCrew(unit.mSide) ? first : second) += hp;
            } else if (unit.mSide == 1) {
                first += hp;
            } else if (unit.mSide == 0) {
                second += hp;
            }
        } else if (kind == 1) {
            if (unit.mSide == 0) first += hp;
            else if (unit.mSide == 1) second += hp;
        }
    }
    g_PirateMusicState.mSums[0] = first;
    g_PirateMusicState.mSums[1] = second;
    // A side leads only when it is ahead by more than a quarter of the total, which keeps the
    // music from flipping on small changes. With 700 against 300 the margin is 250 and 700 > 550
    // gives state 1; with 600 against 400, 600 is not above 650, so the state is 0. Two empty sums
    // also give 0.
    const int64_t q = (first + second) / 4;
    const uint8_t state = first > second + q ? 1 : (first + q < second ? 2 : 0);
    g_PirateMusicState.mLeader = state;
    // The state is worked out again on each call, so without this return the track would be
    // requested anew every frame.
    if (state == g_PirateMusicState.mApplied) return;
    const bool crewKind = kind == 1 || kind == 2;
    if (state == 0) {
        gChangeBgm(kPlainBgm, kBgmVolume);
    } else if (state == 1 && crewKind) {
        // The crew the game work has chosen (the current crew index).
        gChangeBgm(gGetCrewBgm(gGetSelectedCrew()), kBgmVolume);
    } else if (state == 2 && crewKind) {
        // Without a crew on side 1 the music stays as it is.
        const clsPirate* crew = gGetPirateCrew(1);
        if (crew != nullptr) gChangeBgm(gGetCrewBgm(crew), kBgmVolume);
    }
    // The state is noted even when no crew was found and the music stayed as it was. The search is
    // therefore not repeated until the lead changes.
    g_PirateMusicState.mApplied = state;
}

// ---------------------------------------------------------------- survival HUD

bool ShowsSurvivalHud(int32_t phase) {
    // The phases in which the survival HUD is drawn. A new phase that should show it has to be
    // added here, as SurvivalHud sets the HUD flag to 1 and draws nothing for the rest.
    switch (phase) {
    case 0: case 10: case 11: case 17: case 18: case 19: case 20: case 22: case 30: case 50: case 60: case 61:
    case 62: case 70: case 71: case 72: case 73: case 75: case 76: case 90: case 99: case 100: case 101:
    case 130: case 131: case 132: case 141: case 145: case 146: case 170: case 1600: case 1610: case 1620:
        return true;
    default: return false;
    }
}

void SurvivalHud(int32_t phase) {
    if (!Flag(3433)) return;
    // A popup wins over the phase: the HUD flag goes to 1 and nothing is drawn until it closes,
    // even in a phase that shows the HUD.
    if (EffectPopupShown()) {
        gSurvivalSetHudFlag(1);
    } else if (ShowsSurvivalHud(phase)) {
        gSurvivalSetHudFlag(0);
        // All four of these phases are also in the list of ShowsSurvivalHud. Without that they
        // would not get here, and the lower value of 25 instead of 60 would have no effect.
        const bool faint = phase == 0 || phase == 20 || phase == 132 || phase == 62;
        gSurvivalDrawHud(480, 272, 100, faint ? 25 : 60);
    } else {
        gSurvivalSetHudFlag(1);
    }
}

// ---------------------------------------------------------------- inline phases
// Each returns true when the idle-field follow-ups are to be skipped.

bool DelayedSwitch() {
    stcBattleWork& w = g_BattleWork;
    // The count goes down before the test, so a delay of 3 switches on the third frame, and a
    // delay of 0 or 1 on the first.
    if (--w.mDelayFrames <= 0) {
        // The turn flow replaces the phase through the clearing call. Any other target takes the
        // place of this waiting phase alone, by a pop and a push, so the phases stacked below it
        // are still there to return to.
        if (w.mDelayNextPhase == BATTLE_PHASE_TURN_FLOW) {
            gSetBattlePhaseClear(BATTLE_PHASE_TURN_FLOW);
        } else {
            gPopBattlePhase();
            gPushBattlePhase(w.mDelayNextPhase);
        }
    }
    if (gIsPirateHudOn()) {
        // Clearing the unit that ListCellUnits found this frame comes before the cell info update,
        // so that the update runs with no unit under the cursor.
        w.cursorUnit = -1;
        gUpdateCursorCellInfo(1);
        gDrawSidePanel(0);
    }
    return false;
}

bool IsRetryRestricted() { return gIsSpecialRestart(); }

// The pointer's left and right buttons newly pressed.
constexpr uint32_t kRetryMouseLeft = 1;
constexpr uint32_t kRetryMouseRight = 1024;
bool RetryMouse(uint32_t mask) { return gCursorServices().mMouseButtons(mask); }

// Flag 3432 rules the snapshot out in every case. Flag 3431 rules it out too, except in a battle
// that was started with kind 1, the resumed one.
bool UsesPartySnapshot() { return (!Flag(3431) || g_BattleWork.startKind == 1) && !Flag(3432); }

bool RetryChoice() {
    // The restricted restart is tested first, as it goes before both the snapshot and the menu.
    // Its step is left to handle its own end, since this branch does not pop the phase.
    if (IsRetryRestricted()) {
        gRetryRestrictedStep();
    } else if (UsesPartySnapshot()) {
        gPartySnapshotChoiceStep(gGetPartySnapshot());
        gDrawPartySnapshotChoice(gGetPartySnapshot());
        // Cancel is looked at after the choice has been stepped and drawn, so the window is still
        // on the screen in the frame that closes it.
        if (Pressed(kCancelButton) || RetryMouse(kRetryMouseRight)) {
            gPlaySe(kCancelSound);
            gPopBattlePhase();
        }
    } else if (gRetryMenu() != 0) {
        gPopBattlePhase();
    }
    return false;
}

bool ShortWait() {
    // -1 means that no wait is running. The first call loads 5 and lowers it to 4, the next four
    // bring it to 0, and the sixth reaches -1 and goes on to the field. That also leaves the
    // counter ready for the next wait.
    if (g_ShortWaitCounter == -1) g_ShortWaitCounter = 5;
    if (--g_ShortWaitCounter >= 0) return false;
    gBuildCellHeightGrid(true);
    gSetBattlePhase(BATTLE_PHASE_FIELD);
    return false;
}

bool GaugeFill() {
    stcBattleWork& w = g_BattleWork;
    // The gauge step is not called while effectBusy is above 0, so the filling pauses until then.
    // The block below runs only on the frame in which the step reports 1.
    if (w.effectBusy <= 0 && gBonusGaugeStep() == 1) {
        // The idle field is the normal way on. It is set before the survival test below, which may
        // replace it with the end of the battle.
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gBuildCellHeightGrid(true);
        g_BattleUnits[kBattleUnitCount - 1].mRefreshAreas(0);
        gRefreshAllUnits(0, true);
        gLearnMagicInBattle(1);
        gTeachMagicToAllies();
        // In a survival run, an active goal unit ends the floor here: its bonus and the crew's are
        // announced together, and the end phase takes the place of the field phase set above. The
        // break makes this happen once, however many goal units there are.
        if (Flag(3433)) {
            for (int32_t i = 0; i < kBattleUnitCount; ++i) {
                if (!g_BattleUnits[i].mIsActive() || !gSurvivalIsGoalUnit(i)) continue;
                const int32_t f = gSurvivalFloorBonus(gSurvivalFloorsCleared(), 0);
                gShowUnlockNotices(f + gSurvivalAnnounceCrew(f));
                gSetBattlePhaseClear(BATTLE_PHASE_END_1006);
                gBattleEnd();
                break;
            }
        }
    }
    // Whatever the step answered, the field HUD shows the gauge filling.
    w.cursorUnit = -1;
    gDrawFieldHud(1);
    return false;
}

bool DefeatWait() {
    stcBattleWork& w = g_BattleWork;
    // The timer grows by what gIsGameRunning returns, so frames for which that is 0 do not count.
    // The second test follows directly, so the phase changes on the same frame that reaches 180.
    if (w.frameTimer < 180) w.frameTimer += gIsGameRunning();
    if (w.frameTimer >= 180) {
        gSetBattlePhase(BATTLE_PHASE_SNAPSHOT_601);
        gShowUnlockNoticesAlt(0);
    }
    return false;
}

bool DefeatRetry() {
    // No choice is read while a character popup is open, so a button pressed to close the popup is
    // not taken as the answer here as well.
    if (CharaPopupShown()) return false;
    if (UsesPartySnapshot()) {
        gPartySnapshotChoiceStep(gGetPartySnapshot());
        gDrawPartySnapshotChoice(gGetPartySnapshot());
    } else if (Pressed(kDecideButton) || Pressed(kCancelButton) || RetryMouse(kRetryMouseLeft) ||
               RetryMouse(kRetryMouseRight)) {
        // The press is used up here, so that nothing later in this frame reacts to it again.
        gDisableInputThisFrame();
        gPlaySe(kCancelSound);
        gStartScript(kRetryScript, nullptr);
    }
    return false;
}

// Two end phases share this wait: 1006 goes on to the battle exit and the other to the rewards.
bool EndWhenNoCharaPopup(int32_t next) {
    if (!CharaPopupShown()) gSetBattlePhase(next);
    return false;
}

bool SurvivalEnd() {
    if (CharaPopupShown()) return false;
    gSurvivalEnd();
    gClearGameFlag(3434);
    gClearGameFlag(3413);
    gStartScript(kSurvivalEndScript, nullptr);
    // This phase has no case in Dispatch, so nothing more is run for it there while the script
    // plays. Setting it also keeps the end steps above from running a second time.
    gSetBattlePhase(BATTLE_PHASE_END_1002);
    return false;
}

// 1300 and 1350: leave through a fade once no message popup shows.
bool FadeOut(bool resetRoster) {
    // True holds back the follow-ups of the idle field while the popup is still up. Nothing has
    // been changed at this point, so the next frame simply tries again.
    if (EffectPopupShown()) return true;
    if (resetRoster) {
        // Only phase 1300 comes through here; 1350 passes false and leaves the roster and the
        // steal count as they are.
        for (int32_t i = 0; i < kRosterSize; ++i) g_GameWork.roster[i].mResetAfterBattle();
        gSetStealsUsed(0);  // the assembly's steal attempts start again
    }
    gStartFade(127, 15);
    gSetBattlePhase(BATTLE_PHASE_FADE_TABLE);
    // Equal to the 15 frames of the fade started above, so FadeBack does not begin its own fade
    // before this one has run. Change both together.
    g_BattleEndTimer = 15;
    return false;
}

// 1301 and 1351: the fade back starts on the frame the timer was 0.
bool FadeBack() {
    // The test sees the value before it is lowered. From 15 the first fifteen calls only count
    // down, and the sixteenth finds 0 and moves on to the exit.
    if (g_BattleEndTimer-- == 0) {
        gStartFade(0, 8);
        gSetBattlePhase(BATTLE_PHASE_EXIT);
    }
    return false;
}

bool AfterScoreWindow() {
    gDrawSidePanel(1);
    // The old value is kept because the two steps below fall on different frames. When the timer
    // goes from 1 to 0 the effects are told to stop; on the next frame `before` is 0 and the
    // cleaning up follows.
    const int32_t before = g_BattleEndTimer--;
    if (g_BattleEndTimer == 0) gEffectAnimeStopAll();
    if (before <= 0) {
        gResetPirateBattle();
        gEffectAnimeStopAllOff();
        for (clsCharacter& unit : g_BattleUnits) {
            if (unit.mIsActive()) unit.mReleaseExtraMarkers();
        }
        // These flags steer other parts of the battle: 3437 switches PlayPirateMusic on, 3439
        // changes how it counts the sides, and 3431 takes part in the snapshot choice. They are
        // cleared before the closing script starts, so that it runs without them.
        for (int32_t flag : {3431, 3437, 3438, 3439}) gClearGameFlag(flag);
        gBgResetGradient();
        gStartScript(kScoreEndScript, nullptr);
        gSetBattlePhase(BATTLE_PHASE_END_1002);
    }
    return false;
}

bool WaitUnits() {
    // The reach grids below are built from where the units stand, so they wait until no unit rises
    // or moves. The script test keeps a second event cell from firing while the first one's script
    // still runs.
    if (gIsAnyUnitRising() || gIsAnyUnitMoving() || gIsEventCellScriptRunning() != 0) return false;
    gBuildReachCountGrids();
    // A ready event cell fires here and its script is waited for on the next
    // frames; the wait ends once no cell is left to fire.
    if (gFindActiveEventCell() == 0) gPopBattlePhase();
    return false;
}

bool WaitScripts191() {
    if (script.mIsAnyScriptRunning()) return false;
    gBuildCellHeightGrid(false);
    gBuildReachCountGrids();
    // Popped twice on purpose. The script wait phase pushed 191 on top of itself, so the first pop
    // removes 191 and the second the phase below it, which would otherwise look for another event
    // cell.
    gPopBattlePhase();
    gPopBattlePhase();
    return false;
}

bool ResumeField() {
    // gBattleFrameHook does not update the cell markers while flag 3599 is set, so clearing it
    // brings them back along with the field.
    gClearGameFlag(3599);
    g_BattleWork.mFieldResume = 1;
    gSetBattlePhase(BATTLE_PHASE_FIELD);
    return false;
}

bool StartBase() {
    gEffectAnimeStopAllOff();
    // Called each frame until the talk is over, so what follows, including the banner, happens
    // once.
    if (script.mIsTalkActive()) return false;
    for (clsCharacter& unit : g_BattleUnits) {
        // Units of the 370 and 523 class families keep the rest position they have. For the
        // others, also those without a record, the place where they stand now becomes it.
        if (!unit.mIsActive() || (unit.mRecord != nullptr && unit.mRecord->mIsClassFamily370or523())) continue;
        for (int32_t k = 0; k < 3; ++k) unit.mRestPos[k] = unit.mPos[k];
    }
    gBattleTaskHooks().mEffectBanner(4, 30);
    const uint8_t mapType = g_GameWork.g_MapType;
    // Map types 2 and 4 skip the turn start phase and open directly on the idle field.
    gSetBattlePhase(mapType == 2 || mapType == 4 ? BATTLE_PHASE_FIELD : BATTLE_PHASE_START_10003);
    return false;
}

bool TextScreen() {
    static const int32_t kWhite[4] = {128, 128, 128, 128};
    gDrawText(24, 20, 0, kWhite, gGetText(kScreenText), 0, 0);
    if (gIsButtonPressed(kTextScreenButton, 0) == 2) {
        gDisableInputThisFrame();
        g_Cursor.mShow(0);
        gSetBattlePhase(BATTLE_PHASE_FIELD);
    }
    return false;
}

// The handler of the phase; true when the follow-ups are skipped. Rows of
// the phase table whose handlers belong to work not built yet run nothing.
bool Dispatch(int32_t phase) {
    stcBattleWork& w = g_BattleWork;
    switch (phase) {
    case BATTLE_PHASE_FIELD: gBattleField(); return false;
    case BATTLE_PHASE_UNIT_ANIM_20: gBattleMoveDestination(); return false;
    case BATTLE_PHASE_EVENT_21: gBattleUnitWalk(0); return false;
    case BATTLE_PHASE_SETUP_10061: gBattlePhaseWaitTalk(); return false;
    case BATTLE_PHASE_UNIT_COMMAND: gUnitCommandMenu(); return false;
    case BATTLE_PHASE_COMMAND_SHORTCUT: gUnitCommandShortcut(w.mShortcutKind); return false;
    case BATTLE_PHASE_STATUS_VIEW: gRosterStatusPhase(); return false;
    case BATTLE_PHASE_SKILL_REFRESH: gUnitItemPhase(); return false;
    case BATTLE_PHASE_STATUS_VIEW2: gUnitStatusPhase(); return false;
    case BATTLE_PHASE_UNIT_INFO: gCursorUnitStatusPhase(); return false;
    case BATTLE_PHASE_SKILL_LIST: gSkillList(); return false;
    case BATTLE_PHASE_ATTACK_TARGET: gBattlePhaseAttackTarget(); return false;
    case BATTLE_PHASE_UNIT_PANEL: gUnitPanel(); return false;
    case BATTLE_PHASE_STEAL_TARGET: gBattlePhaseItemTarget(0); return false;
    case BATTLE_PHASE_STEAL: gStealPhase(); return false;
    case BATTLE_PHASE_CONFIRM_73: gItemUseConfirm(); return false;
    case BATTLE_PHASE_EVENT_74: gItemUseResult(); return false;
    case BATTLE_PHASE_CONFIRM_76: gFloorItemConfirm(); return false;
    case BATTLE_PHASE_MENU_700: gWeaponKindList(); return false;
    case BATTLE_PHASE_SELECT_141: gBattlePhaseLinkPartner(); return false;
    case BATTLE_PHASE_SELECT_145: gBattlePhaseJointPartner(); return false;
    case BATTLE_PHASE_SELECT_146: gBattlePhaseMergedPartner(); return false;
    case BATTLE_PHASE_SELECT_130: gLiftTargetList(); return false;
    case BATTLE_PHASE_LIFT_MENU: gTowerThrowChoice(); return false;
    case BATTLE_PHASE_CONTEST:
        // The contest step answers 0 while it goes on; a nonzero answer ends it.
        if (gContestPhase() != 0) gSetBattlePhase(BATTLE_PHASE_FIELD);
        return false;
    case BATTLE_PHASE_THROW_TARGET: gBattlePhaseThrowTarget(); return false;
    case BATTLE_PHASE_THROW: gBattlePhaseThrow(0); return false;
    case BATTLE_PHASE_SKILL_CONFIRM: gSkillAreaChoice(); return false;
    case BATTLE_PHASE_TARGET_AREA: gBattlePhaseTargetArea(); return false;
    case BATTLE_PHASE_PANEL_STEP: gBattlePhaseGeoRespawn(); return false;
    case BATTLE_PHASE_PANEL_CHAIN: gBattlePhaseGeoPanelChain(); return false;
    case BATTLE_PHASE_PANEL_CHAIN2: gBattlePhaseGeoBlockClear(); return false;
    case BATTLE_PHASE_EVENT_2000: gBattlePhaseSummon(); return false;
    case BATTLE_PHASE_EVENT_2001: gBattlePhaseSkillEnd(); return false;
    case BATTLE_PHASE_BATTLE_MENU: gBattleMenu(); return false;
    case BATTLE_PHASE_INFO_WINDOW:
        if (g_BattleTaskHooks->mOptionMenu(220, 27) != 0) gPopBattlePhase();
        return false;
    case BATTLE_PHASE_CAMERA: gMoveCursorByInput(&g_GameCamera, &g_Cursor, true); return false;
    case BATTLE_PHASE_MENU_1600: gReturnAllyPhase(); return false;
    case BATTLE_PHASE_MENU_1601: gReturnAllyDonePhase(); return false;
    case BATTLE_PHASE_MENU_1610: gObjectSwapPhase(); return false;
    case BATTLE_PHASE_MENU_1611: gObjectSwapDonePhase(); return false;
    case BATTLE_PHASE_EVENT_1620: gScriptCommandPhase(); return false;
    case BATTLE_PHASE_EVENT_1621: gScriptCommandDonePhase(); return false;
    case BATTLE_PHASE_NOTICE_90: gBonusGaugePhase(); return false;
    case BATTLE_PHASE_TURN_FLOW: gBattlePhaseTurnFlow(); return false;
    case BATTLE_PHASE_ACTIONS: gBattlePhaseActions(0); return false;
    case BATTLE_PHASE_DELAYED_SWITCH: return DelayedSwitch();
    case BATTLE_PHASE_RETRY_CHOICE: return RetryChoice();
    case BATTLE_PHASE_WAIT_5F: return ShortWait();
    case BATTLE_PHASE_GAUGE_FILL: return GaugeFill();
    case BATTLE_PHASE_WAIT_UNITS: return WaitUnits();
    case BATTLE_PHASE_WAIT_SCRIPT:
        // A ready event cell fires and its script is waited for in 191.
        if (gFindActiveEventCell() != 0) gPushBattlePhase(BATTLE_PHASE_WAIT_191);
        else gPopBattlePhase();
        return false;
    case BATTLE_PHASE_WAIT_191: return WaitScripts191();
    // Does nothing and does not leave by itself; the battle stays here until something outside
    // this handler changes the phase.
    case BATTLE_PHASE_IDLE_400: return false;
    case BATTLE_PHASE_SNAPSHOT_600: return DefeatWait();
    case BATTLE_PHASE_SNAPSHOT_601: return DefeatRetry();
    case BATTLE_PHASE_SNAPSHOT_602: gEffectAnimeStopAll(); return false;
    case BATTLE_PHASE_END_1006: return EndWhenNoCharaPopup(BATTLE_PHASE_EXIT);
    case BATTLE_PHASE_END_TO_REWARDS: return EndWhenNoCharaPopup(BATTLE_PHASE_REWARD_DISPATCH);
    case BATTLE_PHASE_SURVIVAL_END: return SurvivalEnd();
    case BATTLE_PHASE_EXIT_CONFIRM: gEndTalkChoicePhase(); return false;
    case BATTLE_PHASE_REWARD_START: gFloorResultPhase(); return false;
    case BATTLE_PHASE_RETURN_SELECT: gEndRoutePhase(); return false;
    case BATTLE_PHASE_REWARD_START2: gEndWaitRewardPhase(); return false;
    case BATTLE_PHASE_EXIT_CONFIRM2: gFloorContinuePhase(); return false;
    case BATTLE_PHASE_END_NOTICE: gFloorRouteChoicePhase(); return false;
    case BATTLE_PHASE_END_WAIT: gEndNameResetPhase(); return false;
    case BATTLE_PHASE_END_WAIT2: gEndNameResetFollowUp(); return false;
    case BATTLE_PHASE_END_SCRIPT: gEndScriptPhase(); return false;
    case BATTLE_PHASE_LEAVE_WAIT: gLeaveNameResetPhase(); return false;
    case BATTLE_PHASE_LEAVE_WAIT2: gLeaveNameResetFollowUp(); return false;
    case BATTLE_PHASE_LEAVE_CONFIRM: gLeaveFloorConfirmPhase(); return false;
    case BATTLE_PHASE_REWARD_NOP1:
    case BATTLE_PHASE_REWARD_NOP2:
    case BATTLE_PHASE_VICTORY_NOP1:
    case BATTLE_PHASE_VICTORY_NOP2: gEndEmptyPhase(); return false;
    case BATTLE_PHASE_SETUP_10131: gSquadLostStep(); return false;
    case BATTLE_PHASE_SETUP_10132: gSquadStageMessageStep(); return false;
    case BATTLE_PHASE_SETUP_10133: gSquadPopupWaitStep(); return false;
    case BATTLE_PHASE_SETUP_10134: gSquadHandOverStep(); return false;
    case BATTLE_PHASE_SETUP_10135: gSquadGrowthPhaseStep(); return false;
    case BATTLE_PHASE_SCORE_RESULT: gScoreResultPhase(); return false;
    case BATTLE_PHASE_SCORE_RESULT2: return AfterScoreWindow();
    // Passes straight on to the next reward phase, at the cost of one frame.
    case BATTLE_PHASE_REWARD_SKIP: gSetBattlePhase(BATTLE_PHASE_REWARD_NEXT2); return false;
    case BATTLE_PHASE_FADE_OUT: return FadeOut(true);
    case BATTLE_PHASE_FADE_OUT2: return FadeOut(false);
    case BATTLE_PHASE_FADE_TABLE:
    case BATTLE_PHASE_FADE_TABLE2: return FadeBack();
    case BATTLE_PHASE_SCRIPT_WAIT_9000:
        if (!script.mIsTalkActive()) gPopBattlePhase();
        return false;
    case BATTLE_PHASE_SCRIPT_WAIT_9001:
        if (!script.mIsAnyScriptRunning()) gPopBattlePhase();
        return false;
    case BATTLE_PHASE_SCRIPT_WAIT_9002:
        if (script.mIsAnyScriptRunning()) return false;
        w.mSavedZoomByte = 10;
        return ResumeField();
    case BATTLE_PHASE_START:
        // Waits for the script of the first action record, and so depends on mScriptDone being set
        // to 1 when that script ends.
        if (g_BattleActions[0].mScriptDone == 1) gSetBattlePhase(BATTLE_PHASE_FIELD);
        return false;
    case BATTLE_PHASE_START_BASE: return StartBase();
    case BATTLE_PHASE_START_CAMERA:
        // One of the few answers of true: while the popup shows, the follow-ups of the idle field
        // must not run either.
        if (EffectPopupShown()) return true;
        gPopBattlePhase();
        return false;
    // The turn start decides for itself whether the follow-ups are skipped, so its answer is
    // passed on as it is.
    case BATTLE_PHASE_START_10003: return gTurnStartPhase();
    case BATTLE_PHASE_WAIT_10004:
        if (g_BattleSubActions[0].mScriptDone != 1) return false;
        return ResumeField();
    case BATTLE_PHASE_SETUP_10100:
        if (w.frameTimer < 120) w.frameTimer += gIsGameRunning();
        if (w.frameTimer >= 120) {
            gBattleTaskHooks().mEffectBanner(4, 30);
            gSetBattlePhase(BATTLE_PHASE_FIELD);
        }
        return false;
    case BATTLE_PHASE_SETUP_10120: {
        // The survival run opens with its own crew aboard and its script.
        stcBattleAction& a = g_BattleSubActions[0];
        // The record is emptied before the units are entered in it, and the script that uses it
        // starts last.
        a.mClear();
        gSetupEventActionUnits(&a);
        gSetBattlePhaseClear(BATTLE_PHASE_START_BASE);
        // The script wait lies on top of the base start. When the script has ended, 9001 pops and
        // StartBase takes over.
        gPushBattlePhase(BATTLE_PHASE_SCRIPT_WAIT_9001);
        gStartScript(gGetOption(14) != 0 ? 3709992 : 3709991, &a);
        return false;
    }
    case BATTLE_PHASE_SETUP_10110:
        if (!script.mIsScriptRunning(3704020)) gSetBattlePhase(BATTLE_PHASE_SCORE_RESULT);
        return false;
    case BATTLE_PHASE_DEBUG_20000: return TextScreen();
    case BATTLE_PHASE_RESULT_TALLY: gResultTallyPhase(0); return false;
    case BATTLE_PHASE_EXIT: gBattleExitPhase(); return false;
    case BATTLE_PHASE_EXIT_TO_EDITOR: gEditorExitPhase(); return false;
    case BATTLE_PHASE_REWARD_DISPATCH: gRewardDispatchPhase(); return false;
    case BATTLE_PHASE_REWARD_ITEMS: gItemGrowthPhase(); return false;
    case BATTLE_PHASE_REWARD_NEXT: gSurvivalResultPhase(); return false;
    case BATTLE_PHASE_REWARD_NEXT2: gSurvivalResultResetPhase(); return false;
    case BATTLE_PHASE_REWARD_SUMMARY: gSurvivalSummaryPhase(); return false;
    case BATTLE_PHASE_BONUS_ITEMS: gBonusItemGrowthPhase(); return false;
    case BATTLE_PHASE_BONUS_SCRIPT: gBonusItemStorePhase(); return false;
    case BATTLE_PHASE_VICTORY_START: gGrowthStartPhase(); return false;
    case BATTLE_PHASE_VICTORY_GROWTH: gGrowthStepPhase(); return false;
    case BATTLE_PHASE_INTRO_10010: gIntroShowUnitsPhase(); return false;
    case BATTLE_PHASE_INTRO_10011: gIntroShipTourPhase(); return false;
    case BATTLE_PHASE_INTRO_10012: gIntroGimmickViewStep(); return false;
    case BATTLE_PHASE_INTRO_10013: gIntroObjectEventPhase(); return false;
    case BATTLE_PHASE_INTRO_10014: gIntroHabitEventPhase(); return false;
    case BATTLE_PHASE_INTRO_10015: gIntroSpecialEnemyEventPhase(); return false;
    case BATTLE_PHASE_INTRO_10016: gIntroReturnPhase(); return false;
    case BATTLE_PHASE_INTRO_10017: gIntroScriptEventPhase(); return false;
    case BATTLE_PHASE_INTRO_10018: gIntroTalkEventPhase(); return false;
    case BATTLE_PHASE_EVENT_1630: gAmbushEventPhase(); return false;
    case BATTLE_PHASE_EVENT_1631: gAmbushWaitPhase(); return false;
    case BATTLE_PHASE_PANEL_EFFECT: gEndOfActionsPhase(); return false;
    case BATTLE_PHASE_IDLE_80: gIdlePhase80(); return false;
    case BATTLE_PHASE_ROSTER_LIST: gBaseListPhase(); return false;
    case BATTLE_PHASE_UNIT_LIST:
        gReadCameraRotateInput();
        gUnitList();
        gUpdateCursorCellInfo(0);
        return false;
    case BATTLE_PHASE_SETUP_10060: gOpeningTalkStep(); return false;
    case BATTLE_PHASE_SETUP_UNITS:
        // Nonzero means that the placing is finished; until then the call is repeated every frame
        // and the phase stays.
        if (gPlaceCrewUnits(g_FloorCrews.mPlaced) != 0) {
            // Game flag 4220 holds back this one banner.
            if (Flag(4220)) gClearGameFlag(4220);
            else gBattleTaskHooks().mEffectBanner(1, 0);
            gSetBattlePhase(BATTLE_PHASE_FIELD);
        }
        return false;
    case BATTLE_PHASE_SETUP_10040:
        if (gRunShipScript(g_CrewPlacement.mBoardingSlot) != 0) {
            gBattleTaskHooks().mEffectBanner(1, 0);
            gSetBattlePhase(BATTLE_PHASE_FIELD);
        }
        return false;
    case BATTLE_PHASE_SETUP_10050: gCrewJoinStep(0); return false;
    case BATTLE_PHASE_SETUP_10052: gCrewJoinStep(1); return false;
    case BATTLE_PHASE_SETUP_10051:
        // The second part of the crew's arrival: once the units are placed, 10052 goes on with the
        // joining step, this time with argument 1.
        if (gPlaceCrewUnits(0) != 0) gSetBattlePhase(BATTLE_PHASE_SETUP_10052);
        return false;
    case BATTLE_PHASE_SETUP_10053:
        if (gPlaceCrewUnits(1) != 0) {
            // The pirate battle's own hook here does nothing.
            if (!Flag(3439)) gBattleTaskHooks().mEffectBanner(4, 30);
            gSetBattlePhase(BATTLE_PHASE_START_10003);
        }
        return false;
    // Phases without a row, such as END_1002 while its script plays, run nothing and wait to be
    // changed from elsewhere.
    default: return false;
    }
}

// ---------------------------------------------------------------- idle-field follow-ups

void IdleFieldFollowUps() {
    // The phase is read again because the handler may have just changed it. A field phase set in
    // this very frame is therefore followed up at once.
    if (gGetBattlePhase() != BATTLE_PHASE_FIELD) return;
    // Waiting geo events go before the gauge. As long as the count is above 0, the gauge filling
    // below is not started, whatever the block mode.
    if (g_GeoEventCount > 0) {
        g_GeoStepState = 0;
        g_GeoEventPos = 0;
        if (g_GeoBlockMode == 0) {
            gTurnBanner(0, -1);
            gSetBattlePhase(BATTLE_PHASE_PANEL_CHAIN);
        } else if (g_GeoBlockMode == 1) {
            // The count is cleared here so that the events are not started a second time when the
            // battle comes back to the idle field.
            g_GeoEventCount = 0;
            // The last phase pushed runs first. The block clearing comes first, then the wait for
            // the units to settle, then the event cell scripts, and at the bottom lies the idle
            // field.
            gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
            gPushBattlePhase(BATTLE_PHASE_WAIT_SCRIPT);
            gPushBattlePhase(BATTLE_PHASE_WAIT_UNITS);
            gPushBattlePhase(BATTLE_PHASE_PANEL_CHAIN2);
        }
    } else if (g_BattleWork.busyCountdown >= 1) {
        gSetBattlePhase(BATTLE_PHASE_GAUGE_FILL);
    }
}

}  // namespace

const stcBattleTaskHooks& gBattleTaskHooks() { return *g_BattleTaskHooks; }
void gRequestRetryMenu() { g_BattleTaskHooks->mOpenRetryMenu(); }
int32_t gRetryMenu() { return g_BattleTaskHooks->mRetryMenu(); }
void gSetBattleTaskHooks(const stcBattleTaskHooks* hooks) {
    // Only the pointer is kept, so the table handed in has to live as long as it is installed.
    // Null brings back the defaults.
    g_BattleTaskHooks = hooks != nullptr ? hooks : &kDefaultBattleTaskHooks;
}

namespace {

// Each change of the battle phase, as the task dispatches it, is written to
// standard error under ZANT_TRACE_BATTLE, so that a run can be followed
// from outside ("battle: phase 0"), and noted for the input script's waits.
void TracePhase(int32_t phase) {
    // The environment is read on the first call only; a later change of the variable has no
    // effect.
    static const bool trace = std::getenv("ZANT_TRACE_BATTLE") != nullptr;
    static int32_t traced = -1;
    // Only a change is reported. A phase that is left and entered again between two calls goes
    // unnoticed, since the same number is seen both times.
    if (phase == traced) return;
    traced = phase;
    // Wide enough for any number: the 14 characters of the text, at most 11 for the value and the
    // closing zero make 26.
    char line[32];
    std::snprintf(line, sizeof line, "battle: phase %d", phase);
    // Noted before the trace test, so the waits of an input script work without the environment
    // variable as well.
    platform::input::NoteInputScriptEvent(line);
    if (!trace) return;
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
}

}  // namespace

void BattleTask(int32_t frame) {
    // The setup has to come before the phase is read below, as it prepares the battle that this
    // first frame already runs.
    if (frame == 0) FirstFrame();
    // The cell marks of a frame are those its phase sets: a selection phase
    // marks its range cells anew every frame, so they leave the map on the
    // first frame after the choice is decided or cancelled.
    gClearFrontCellMarkList();
    gClearRangeOverlay();
    // A phase that moves the cursor has to give it its speed again each frame; otherwise the last
    // movement would carry on.
    g_Cursor.mVel[0] = g_Cursor.mVel[2] = 0.0f;

    const int32_t phase = gGetBattlePhase();
    PointCamera(phase);
    // Has to come before Dispatch, because the handlers work with the unit found under the cursor
    // this frame.
    ListCellUnits(phase);
    gRecountTeams(g_BattleTeams);
    PlayPirateMusic(phase);
    SurvivalHud(phase);

    // The phase is asked for again instead of using the value from above, so a change made by the
    // steps in between is already respected.
    TracePhase(gGetBattlePhase());
    const bool skip = Dispatch(gGetBattlePhase());
    // Either sign is enough to hold the follow-ups back: the handler's answer or an open popup. A
    // geo event or a gauge filling thus does not start behind a popup.
    if (!skip && !EffectPopupShown()) IdleFieldFollowUps();

    gCameraRotateStep(&g_GameCamera);
    gUpdateBattleScene();
}

namespace {

}  // namespace

void gBattleFrameHook() {
    // Nothing is drawn when another task is current, or when a change to a task other than the
    // three named below has been requested.
    if (gGetCurrentTaskId() != TASK_BATTLE) return;
    const int32_t requested = gGetPendingTaskId();
    if (requested != TASK_BATTLE && requested != TASK_BASE_FIELD && requested != TASK_ASSEMBLY_SESSION) return;
    // The caption of the action being carried out, while no popup covers it.
    if (g_BattleWork.captionText[0] != '\0' && g_BattleTaskHooks->mEffectPopupCount() == 0) {
        gDrawActionCaption(g_BattleWork.captionText, g_BattleWork.captionTimer);
    }
    // The bonus gauge window beside the tracked event actor.
    const int32_t tracked = g_BattleTrackedActor;
    // The index is tested against both ends because -1 stands for no actor.
    if (Flag(3660) && tracked >= 0 && tracked < kEventActorCount) {
        const ChrAnmObj& anchor = g_EventActors[tracked];
        const float x = anchor.mPos[0] + 48.0f, y = anchor.mPos[1] + 37.0f;
        // Checked before the conversion, because turning a float that is too large into an integer
        // is undefined in C++. A NaN fails the comparisons too, so the list is then not drawn.
        if (x > -100000.0f && x < 100000.0f && y > -100000.0f && y < 100000.0f) {
            gDrawBonusRewardList(static_cast<int32_t>(x), static_cast<int32_t>(y), 0, gBonusGaugeLevel() + 1);
        }
    }
    // The terrain steps and then draws with its models, cell markers and
    // overlays, at the camera's yaw in whole degrees.
    gRebuildRangeOverlay();
    g_HexMap.mUpdate();
    g_HexMap.mDraw(g_GameCamera.mGetYawWholeDegrees());
    // The pirate ship, shown while the screens' shared switch is on.
    g_PirateShip.mUpdate(g_PirateShipShown);
    g_PirateShip.mDrawParts(g_PirateShipShown);
    // The two item symbol sets: colour step, then draw.
    for (stcItemSymbolSet& set : g_FloorModelLists) {
        gUpdateItemSymbols(&set);
        gDrawItemSymbols(&set);
    }
    // The background dimension maps' colour fades (the game frame draws
    // them); the raised event area's block fades and draws with the terrain.
    for (clsDimensionMap& map : g_DimensionMaps) gStepDimensionMapColour(&map);
    gStepEventAreaColour(&g_EventArea);
    gDrawEventAreaMesh(&g_EventArea);
    // The markers rest while they are fully transparent, and while flag 3599 is set, which
    // ResumeField clears.
    if (gGetCellMarkerAlpha() != 0 && !Flag(3599)) gUpdateCellMarkers();
}
