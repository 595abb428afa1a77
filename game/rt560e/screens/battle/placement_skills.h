#pragma once
// The skills that act at once from the target area: the five single-cell
// placement skills (955, 960, 10906, 13091, 13092), the revive list of skill
// 13212, and the phases that end them: the summon (phase 2000) and the end
// of the revive skill (phase 2001). Main thread only.

#include <cstdint>

class clsCharacter;

void gSelectPlacementCell(bool cannotStay, bool outOfRange);
void gExecutePlacementSkill();
void gDrawPlacementHelp(int32_t skillId, bool outOfRange, int32_t problems);
void gSelectReviveTarget(bool cannotStay, bool outOfRange);
void gBattlePhaseSummon();
void gBattlePhaseSkillEnd();

// The problem count of a placement cell for the actor and skill: a gimmick,
// no ground or an attribute, the height limits, the standing tests and any
// active fighter covering the cell.
int32_t gPlacementProblems(const clsCharacter& actor, int32_t skillId, int32_t cx, int32_t cz);
// The same against the given height limits (up, down) instead of the
// selection's.
int32_t gPlacementProblemsWithin(const clsCharacter& actor, int32_t skillId, int32_t cx, int32_t cz, int32_t limitUp,
                                 int32_t limitDown);
// The target-cell search of skills 955 and 956 (the unit's skill test asks
// it, unit/unit_class_state.h): whether a cell other than the unit's own lies
// within the skill's reach (the tower's attack range for a unit carrying
// others, else its class range; the skill's range shape) on which the unit
// could be put down: no problem by the placement rules of skill 955 and the
// row's height limits. False for a unit without a record or row.
bool gHasPlacementTargetCell(const clsCharacter* unit, const uint8_t* skillRow);
// The help text of a placement skill (0 for other skills).
uint32_t gPlacementHelpText(int32_t skillId, bool outOfRange, int32_t problems);
// The fallen party characters the revive list offers (roster indexes).
int32_t gListReviveEntries(int16_t* out, int32_t capacity);
// The HP a revived character gets: at least max(1, p % of its maximum).
int64_t gReviveHp(int64_t hp, int64_t maxHp, int64_t percent);
