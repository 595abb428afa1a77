/*
 * Runs battle phases that lay a status window or an item screen over the map, with one handler
 * call per frame. The handlers reach those screens through a table of function pointers, which
 * points at plain defaults until another table is set. Each status phase opens the menu preview on
 * its first frame, notes this in a byte of its own, and closes the preview when a cancel pops the
 * phase. The item phase has no preview: it waits for its screen to report that it closed,
 * refreshes the units and then pops.
 */
#include "game/rt560e/screens/battle/status_phases.h"

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/magic_borrowing.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_input.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/hexmap/reach_overlay.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/screens/battle/command_menu.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "game/rt560e/screens/facility/menu_preview.h"

namespace {

constexpr int32_t kCancel = 7, kNext = 13, kPrevious = 10;
constexpr uint32_t kRightButton = 0x400;
constexpr int32_t kSeCancel = 3, kSePage = 9;
constexpr int32_t kStatusMode = 10;

int32_t NoStatusWindow(int32_t, int32_t, int32_t, const stcCharaRecord*, const clsCharacter*) { return 0; }
// The answer has to be non-zero: gUnitItemPhase has no cancel of its own, so a 0 here would hold
// it on the phase stack for ever.
int32_t ItemMenuClosed(int32_t, stcCharaRecord*, clsCharacter*) { return 1; }
void NoCursorReset(int32_t) {}

int32_t NoStatsBox(int32_t, int32_t, const stcCharaRecord*) { return 0; }
int32_t NoPageState() { return 0; }
const stcStatusPhaseHooks kDefaults = {NoStatusWindow, NoStatsBox, ItemMenuClosed, NoCursorReset, NoPageState};
const stcStatusPhaseHooks* g_Hooks = &kDefaults;

// The preview byte of phases 17, 19 and 22.
uint8_t g_RosterPreview = 0, g_UnitPreview = 0, g_CursorPreview = 0;

// Called every frame; the byte lets only the first call of a visit open the preview. It must go
// back to 0 on leaving, or the next visit would not open it.
void OpenPreview(uint8_t& byte) {
    if (byte != 0) return;
    byte = 1;
    gMenuPreviewOpen();
}

bool CancelPressed() { return gIsButtonPressed(kCancel, 0) == 2 || gCursorServices().mMouseButtons(kRightButton); }

void ClosePreview(uint8_t& byte) {
    gMenuPreviewClose();
    byte = 0;
}

// The common cancel: true when the phase was popped.
bool CommonCancel(uint8_t& byte) {
    // True tells the caller to return at once: the phase is already popped and its preview closed,
    // so nothing more may be drawn.
    if (!CancelPressed()) return false;
    gDisableInputThisFrame();
    gPlaySe(kSeCancel);
    gPopBattlePhase();
    ClosePreview(byte);
    return true;
}

clsCharacter* Acting() { return gGetBattleUnit(g_BattleWork.activeUnit); }

}  // namespace

const stcStatusPhaseHooks& gStatusPhaseHooks() { return *g_Hooks; }
// Only the pointer is kept, so the table has to outlive its use.
void gSetStatusPhaseHooks(const stcStatusPhaseHooks* hooks) { g_Hooks = hooks != nullptr ? hooks : &kDefaults; }

void gStepRosterStatusCursor(int32_t* row, int32_t* top, int32_t count, bool next) {
    // An empty list leaves row and top as they are, so the caller must still check the entry
    // before it reads the list.
    if (count <= 0) return;
    if (next) {
        ++*row;
        // The entry is row + top. With 5 entries, row 3 and top 1, a step on gives 4 + 1 = 5, past
        // the end, so both go to 0; a step back from entry 0 sets row 4 and top 0.
        if (*row + *top >= count) *row = *top = 0;
    } else {
        --*row;
        if (*row + *top < 0) {
            *row = count - 1;
            *top = 0;
        }
    }
}

void gRosterStatusPhase() {
    stcBattleWork& w = g_BattleWork;
    OpenPreview(g_RosterPreview);
    if (CommonCancel(g_RosterPreview)) return;
    const int32_t count = w.baseListCount;
    if (gIsButtonPressed(kNext, 0) != 0) {
        gDisableInputThisFrame();
        gPlaySe(kSePage);
        gStepRosterStatusCursor(&w.rosterListCursor, &w.rosterListTop, count, true);
    } else if (gIsButtonPressed(kPrevious, 0) != 0) {
        gDisableInputThisFrame();
        gPlaySe(kSePage);
        gStepRosterStatusCursor(&w.rosterListCursor, &w.rosterListTop, count, false);
    }
    const int32_t entry = w.rosterListCursor + w.rosterListTop;
    // A step can leave a stale entry when the list is empty or has shrunk, so the sum is checked
    // against both the count and the array size before it indexes.
    if (w.activeUnit < 0 || entry < 0 || entry >= count || entry >= kBaseListSize) return;
    const int32_t roster = w.baseList[entry];
    // A roster number outside 0 to 63 draws no window this frame, but the phase stays open and the
    // player can page on.
    if (roster < 0 || roster >= 64) return;
    g_Hooks->mStatusWindow(48, 27, kStatusMode, &g_GameWork.roster[roster], nullptr);
}

void gUnitItemPhase() {
    clsCharacter* u = Acting();
    if (u == nullptr) {
        gPopBattlePhase();
        return;
    }
    // While the screen is open nothing below runs, so the refresh happens once, on the frame it
    // closes.
    if (g_Hooks->mItemMenu(1, u->mRecord, u) == 0) return;
    gRefreshUnitParams(u);
    // The gauge is set after the parameters are refreshed, so that it shows the hp that results
    // from the new equipment.
    if (u->mRecord != nullptr) u->mSetHpGauge(u->mRecord->hp, 0);
    // The equipment may have changed: the weapons drawn follow it.
    u->mLoadWeaponModels();
    u->mSetWeaponLayers(false);
    gRefreshAllUnits(0, true);
    gLearnMagicInBattle(1);
    gTeachMagicToAllies();
    g_BattleWork.mMenuStep = 0;
    gPopBattlePhase();
}

void gUnitStatusPhase() {
    OpenPreview(g_UnitPreview);
    if (CommonCancel(g_UnitPreview)) return;
    const clsCharacter* u = Acting();
    if (g_BattleWork.activeUnit >= 0 && u != nullptr) g_Hooks->mStatusWindow(48, 27, kStatusMode, u->mRecord, nullptr);
}

void gCursorUnitStatusPhase() {
    stcBattleWork& w = g_BattleWork;
    OpenPreview(g_CursorPreview);
    gReadCameraRotateInput();
    clsCharacter* acting = Acting();
    if (acting != nullptr && acting->mRecord != nullptr && !gIsObjectChara(acting->mRecord))
        gBuildJumpReachMask(acting->mGetJump());
    if (CancelPressed()) {
        gDisableInputThisFrame();
        g_Cursor.mClearMouseState();
        gPlaySe(kSeCancel);
        gPopBattlePhase();
        // The cursor glides back only when it stood on another unit or on none.
        if (acting != nullptr && w.activeUnit != w.cursorUnit)
            g_Cursor.mMoveTo(acting->mPos[0], acting->mPos[1], acting->mPos[2], 15.0f);
        gSetDirectionInputMode(1);
        ClosePreview(g_CursorPreview);
        return;
    }
    const clsCharacter* shown = w.cursorUnit >= 0 ? gGetBattleUnit(w.cursorUnit) : nullptr;
    if (w.cursorUnit < 0) {
        gDrawCellEffectInfo(27);
    } else if (shown != nullptr && shown->mSide != 0) {
        // Only classes 4810 to 4819 hand the unit itself to the window; for others it gets the
        // record alone.
        const bool withUnit =
            shown->mRecord != nullptr && shown->mRecord->classId >= 4810 && shown->mRecord->classId <= 4819;
        if (g_Hooks->mStatusWindow(48, 27, kStatusMode, shown->mRecord, withUnit ? shown : nullptr) == 5)
            gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    }
    // Asked whatever was shown, so the cursor can also leave an empty cell or a unit of side 0,
    // for which no window call gives an answer.
    if (g_Hooks->mStatusPageState() == 5) gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
}
