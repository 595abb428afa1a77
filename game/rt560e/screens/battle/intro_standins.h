#pragma once
// What the battle intro, the small phases and the lists call of work that
// other parts of the battle build, each in the least form these phases
// need. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/game/battle_flow_reserve.h"
#include "game/rt560e/records/randommap/chara_floor_record.h"

class clsCharacter;

// The object event's type roll: 0 when rand(100) < a, 1 when below a + b,
// else 2 (one roll). (The random floors' placements the intro and the floor
// events use: battle_intro.h.)
int32_t gPickObjectType(int32_t a, int32_t b);

// The ship floor's tour end: the ship floor's first and third state words
// (g_RandomFloorInfo.mShipFloorState).
void gSetShipFloorState(int32_t first, int32_t third);


// What the turn-start windows show of special floors beyond the game work:
// the pending item-level counter, the roster character chosen for the floor,
// the second turn limit, the floor event on show (kind 1-8, value, two show
// flags) and the survival mode's title (the survival run's mode text).
struct stcTurnStatusInputs {
    int32_t mPendingLevel;
    int32_t mChosenChara;  // roster index, -1 none
    int8_t mSecondTurnLimit;
    int16_t mEventKind, mEventValue, mEventShown, mEventShownAlt;
    const char* mSurvivalTitle;
};
// The pending level is the floor visit's pending level gain, the chosen
// character the explored character of the character floors, the second
// turn limit the game work's signed byte g_SecondTurnLimit and the floor
// event the special floor's event values g_FloorEventShow.
stcTurnStatusInputs gGetTurnStatusInputs();

// The special floor's second turn limit: a signed game-work byte
// (game/battle_flow_reserve.h), saved with the game, bound by a constant
// address; 0 until a floor sets it.
inline int8_t& g_SecondTurnLimit = reinterpret_cast<int8_t&>(g_GameWork.reserveA[kSecondTurnLimitAt]);

// The special floor's event on show, values of the floor's effects (kept
// while the floor runs, not saved): the kind (1-8, 0 none), its value and
// the two show flags (the first non-zero: the event window is shown; the
// second picks its second title). All 0 until a floor event sets them.
struct stcFloorEventShow {
    int16_t mKind;
    int16_t mValue;
    int16_t mShown;
    int16_t mShownAlt;
};
extern stcFloorEventShow g_FloorEventShow;

// Whether the room table's kind 28 may be drawn: the game flow's room test.
// No rule of the game flow opens kind 28, so it is never drawn.
bool gIsRoom28Allowed();

// The character floor record's floor value of the floor events:
// gCharaFloorAddValue and gCharaFloorValue (randommap/chara_floor_record.h).
// (The floor events' prize object, class-5222 enemy, resident and boss:
// battle_intro.h.)

// The crews' battle services (the crews themselves:
// character/unit/pirate_crew_units.h).
// Whether the slot is the pirate battle's own crew slot, whose crew comes
// from the saved crew the crew index selects: in a pirate battle the
// player's crew is side 0 (gIsPlayerCrew), so slot 0 is; outside a pirate
// battle no slot is.
inline constexpr int32_t kPirateBattleCrewSlot = 0;
bool gIsPirateBattleCrewSlot(int32_t slot);
// The raid's two zones are the two decks (the deck side grid): their
// centres are the pirate battle's goal cells (gPlacePirateGoals: both the
// start marker's cell outside game flag 3437, else the open deck cell
// nearest each deck's middle); the per-team unit counts are its fighters
// (gCountPirateFighters) and the units outside their own zone its boarders
// (gCountPirateBoarders), each only under game flag 3437.
void gFindZoneCentres();
void gCountRaidTeamUnits();
void gUpdateRaidZoneCounts();
