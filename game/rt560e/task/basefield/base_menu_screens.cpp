/*
 * Runs one frame of each screen that the command menu opens, picked by the base field's current
 * mode. The hooks draw the screens and take their input; their answers decide whether the mode is
 * popped or another is pushed over it. The character list adds two things of its own: it turns the
 * camera to the character on the current row and draws a text window under the list. Modes not
 * handled here answer false, which leaves them to the caller.
 */
#include "game/rt560e/task/basefield/base_menu_screens.h"

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/basefield/base_field_state.h"
#include "game/rt560e/task/basefield/base_screen_hooks.h"

namespace {

constexpr int32_t kMenuScreensLeaderClass = 10;
// The roster index the character list last centred on; -1 none.
int32_t g_LastShownListRow = -1;

// Points the camera at the position held by g_Cursor, for the leader's row and for leaving the
// list.
void MenuScreensCameraToAvatar() {
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2], 10.0f);
}

void CharaListStep() {
    const stcBaseScreenHooks& hooks = gBaseScreenHooks();
    const bool second = gCheckGameFlag(2246) != 0;
    const int32_t answer = second ? hooks.mSecondBaseList() : hooks.mRosterList();
    if (answer == -1) {
        gPopBaseFieldMode(1);
        MenuScreensCameraToAvatar();
        // Undoes the -1 set while the list steered the camera. Forgetting the row makes the list
        // centre again when it is next opened, even on the same row.
        g_CameraFollowTarget = 0;
        g_LastShownListRow = -1;
        return;
    }
    if (answer == 1) {
        gPushBaseFieldMode(kBaseModeStatusViewer);
        return;
    }
    // The camera goes to the character of the current row.
    const int32_t row = hooks.mRosterListIndex();
    // The camera is set once per row change. While button 6 is held the row is not remembered, so
    // the centring happens on the first frame after release.
    if (!second && row != g_LastShownListRow && !gIsButtonHeldRaw(6, 0) && row >= 0 && row < kRosterCapacity &&
        row < g_GameWork.rosterCount) {
        // Remembered before the unit lookup, so a character without a unit leaves the camera where
        // it is and is not looked up again each frame.
        g_LastShownListRow = row;
        const stcCharaRecord& record = g_GameWork.roster[row];
        if (record.classId == kMenuScreensLeaderClass) {
            MenuScreensCameraToAvatar();
            g_CameraFollowTarget = -1;
        } else if (const clsCharacter* unit = gFindBattleUnitByCharacter(&record)) {
            g_GameCamera.mSetTarget(unit->mPos[0], unit->mPos[1], unit->mPos[2], 10.0f);
            g_CameraFollowTarget = -1;
        }
    }
    const int32_t h = second ? hooks.mSecondBaseListHeight() : hooks.mRosterListHeight();
    gDrawWindowFrame(48, h + 27, 35, 486, 40, 7);
    gDrawText(58, h + 33, 20, g_UiColorBase, gGetText(10344), 7, 0);
}

}  // namespace

bool gBaseMenuScreenStep(int32_t mode) {
    const stcBaseScreenHooks& hooks = gBaseScreenHooks();
    switch (mode) {
        case kBaseModeCharaList: CharaListStep(); return true;
        case kBaseModeStatusViewer: {
            const int32_t answer = gCheckGameFlag(2246) != 0 ? hooks.mSecondBaseStatusViewer() : hooks.mStatusViewer();
            if (answer == -1) gPopBaseFieldMode(1);
            return true;
        }
        case kBaseModeBag: {
            const int32_t answer = hooks.mBagScreen();
            if (answer == -1) {
                gPopBaseFieldMode(1);
                // The pop comes first so that the party list saves the mode under the bag, not the
                // bag itself. The party list swaps back the same way, and the stack does not grow.
                if (hooks.mIsPartyPick()) gPushBaseFieldMode(kBaseModePartyList);
            } else if (answer == 1) {
                gPushBaseFieldMode(kBaseModeTalkToWalk);
            }
            return true;
        }
        case kBaseModePartyList:
            if (hooks.mPartyListWindow() == -1) {
                gPopBaseFieldMode(1);
                gPushBaseFieldMode(kBaseModeBag);
            }
            return true;
        case kBaseModeOptions:
            if (hooks.mOptionMenu() != 0) gPopBaseFieldMode(1);
            return true;
        case kBaseModeConfirm:
            if (hooks.mConfirmDialog() != 0) gPopBaseFieldMode(1);
            return true;
        default: return false;
    }
}
