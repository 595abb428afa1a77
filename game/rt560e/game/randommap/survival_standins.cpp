/*
 * Answers each crew query with zero or null, whatever crew or index comes in.
 */
#include "game/rt560e/game/randommap/survival_standins.h"

int32_t gSurvivalCrewSkill(const clsPirate*, int32_t) { return 0; }
int32_t gSurvivalCrewMemberCount(const clsPirate*) { return 0; }
const stcCharaRecord* gSurvivalCrewMember(const clsPirate*, int32_t) { return nullptr; }
