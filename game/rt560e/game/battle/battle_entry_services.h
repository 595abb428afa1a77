#pragma once
// What the battle entry reset (gResetBattleOnEntry) calls in the battle
// flow, the computer units' planning and the effect layer, in the least form
// their callers need until each is built. Main thread only.

#include <cstdint>

// Stand-in until the move ranges and routes are built: the computer units
// plan no attack cells yet, so there are none to empty.
void gClearPlannedAreaCells();

// The battle record, the per-battle statistics of the battle flow.
// Stand-in until the battle flow is built: of the record only the side
// tallies and loss counts exist (battle_state.h); its reset clears them.
void gResetBattleRecord();

// The four side records of a battle: the units whose life state is not 2,
// and of those the fighters (neither class family 370 nor 523, nor object
// units).
struct stcBattleTeam {
    int16_t mUnitCount;
    int16_t mFighterCount;
};
inline constexpr int32_t kBattleTeamCount = 4;
extern stcBattleTeam g_BattleTeams[kBattleTeamCount];
// Stand-in until the battle flow is built: the records hold their two
// counters and nothing counts them yet; both become 0.
void gResetBattleTeams();

// Values of the effect layer that the battle entry sets: one it clears, one
// it sets to -1, and a counter it clears. Stand-in until the effect layer is
// built: kept here, read by nothing yet.
struct stcBattleEffectValues {
    uint8_t entryFlag;
    int16_t entryValue;
    int16_t entryCounter;
};
extern stcBattleEffectValues g_BattleEffectValues;
