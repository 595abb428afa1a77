#pragma once
// What the survival attack mode reads of the pirate crews, whose own work
// another hand builds, in the least form it needs.

#include <cstdint>

class clsPirate;
struct stcCharaRecord;

// Passive skill id i (0..5) of the crew's six crew skills, 0 for none.
// Stand-in until the pirate crews are built: no crew lends a skill.
int32_t gSurvivalCrewSkill(const clsPirate* crew, int32_t i);
// The crew's members in use (captain included) and member i.
// Stand-in until the pirate crews are built: no member is in use.
int32_t gSurvivalCrewMemberCount(const clsPirate* crew);
const stcCharaRecord* gSurvivalCrewMember(const clsPirate* crew, int32_t i);
