/*
 * Gives the intro and the small phases a narrow way into state kept elsewhere. Most functions
 * forward to the pirate battle or the random floor data, and gGetTurnStatusInputs gathers
 * scattered globals into one value for the turn-start windows.
 */
#include "game/rt560e/screens/battle/intro_standins.h"

#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/flows/battle/battle_results.h"

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/screens/battle/exit_standins.h"
#include "game/rt560e/screens/battle/pirate_battle.h"

int32_t gPickObjectType(int32_t a, int32_t b) {
    // One roll serves both thresholds, so the chances are exclusive: with a = 30 and b = 50, 29
    // gives 0, 30 to 79 give 1 and 80 upward gives 2.
    const int32_t r = gRand(100);
    if (r < a) return 0;
    return r < a + b ? 1 : 2;
}

void gSetShipFloorState(int32_t first, int32_t third) {
    // The middle word keeps its value.
    g_RandomFloorInfo.mShipFloorState[0] = first;
    g_RandomFloorInfo.mShipFloorState[2] = third;
}

stcFloorEventShow g_FloorEventShow{};

stcTurnStatusInputs gGetTurnStatusInputs() {
    // The numbers are a snapshot taken at the call, while the title is passed on as a pointer.
    stcTurnStatusInputs in{};
    in.mChosenChara = g_ExploredCharacter;
    in.mSurvivalTitle = gSurvivalModeText();
    in.mPendingLevel = g_PendingLevelGain;
    in.mSecondTurnLimit = g_SecondTurnLimit;
    in.mEventKind = g_FloorEventShow.mKind;
    in.mEventValue = g_FloorEventShow.mValue;
    in.mEventShown = g_FloorEventShow.mShown;
    in.mEventShownAlt = g_FloorEventShow.mShownAlt;
    return in;
}

bool gIsRoom28Allowed() { return false; }



bool gIsPirateBattleCrewSlot(int32_t slot) { return gIsPirateBattle() && slot == kPirateBattleCrewSlot; }
void gFindZoneCentres() { gPlacePirateGoals(); }
void gCountRaidTeamUnits() { gCountPirateFighters(); }
void gUpdateRaidZoneCounts() { gCountPirateBoarders(); }

