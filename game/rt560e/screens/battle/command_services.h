#pragma once
// What the unit command menu, the skill list and the target area call of
// battle work that is not built yet, each in the least form they need; the
// work's own code replaces them. Also the magic.dat fields these phases
// read. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/game/battle_rules_reserve.h"
#include "game/rt560e/records/game/unit_rules_reserve.h"

class clsCharacter;
struct stcCharaRecord;
struct stcMagicDatRow;

// ---- the battle field's rules (battle field and state)
// Whether the attacker can attack the target at the range in the pass of
// the attack-target scan (0 fighters and 1 object units of another side, 2
// and 3 the same of its own side), with the weapon of the slot; the battle
// field's test (battle/field/combat_helpers.h).
bool gCanAttackTarget(const clsCharacter& attacker, const clsCharacter& target, int32_t range, bool objectScan,
                      int32_t pass, int32_t slot);
// 0 when the unit can return at the cell: the station stands placed, the
// start marker is on the cell and the unit fits on the station's cell;
// else the station's refusal code (0x80000001, 0x80000002, 0x80000004).
int32_t gCanReturnToStartMarker(const clsCharacter& unit, int32_t cx, int32_t cz);
// The unit cannot be lifted: class family 370 or 523, the title prefix of
// text 70033, passive 135, a merged record, area effect 16 or 55 under it,
// or a kind-48 object with units stacked on it (clsCharacter::mIsUntargetable).
bool gCannotBeLifted(const clsCharacter& unit);

// ---- game rules (skills)
// The learned slots (of the record's magic count) whose learn id names a
// magic.dat row, in slot order, at most `capacity`; not a hidden slot (its
// level below 0 or bit 7 of its flag byte set), not a weapon row the
// character cannot wield (its weapon kind neither the record's nor, while
// linked, that of equipment slot 1), no weapon row for a class of category
// 1; skills 10901-10906 only on map types 3 and 5, 13091 and 13092 never
// for team 0 (the record's side byte), 10904 only for team 0.
int32_t gListUsableSkills(const stcCharaRecord* record, int16_t* outSlots, int32_t capacity, int32_t mode);
// The per-skill map and mode refusals: 10901 only on map type 3, not under
// game flag 3430 and once per battle (g_BattleCommandSwitch); 10903 only on map
// type 3; 10905 and 10906 only on map types 3 and 5; 13081 only on map
// types 6 and 7; 13091 and 13092 not in a battle with a window skin and not
// while no unit of team 2 stands on the map; 13132 and 13202 only in the
// survival mode (game flag 3433) and not with a window skin; 13191 and
// 13212 not while no deployment is left (gGetDeployableCount); healing rows
// (type 4) not under the mode points (game flag 3434). (Skill 960 is named
// among them without a condition: it is refused nowhere.)
bool gIsSkillBlockedHere(const stcMagicDatRow* row);
// The range shape of a skill for its user: 1 (the four straight lines
// through the user) when the row's straight-line flag for the user is set,
// else 0 (the diamond with the user's cell).
int32_t gGetMagicRangeShapeForUnit(const clsCharacter& unit, const stcMagicDatRow* row);
// The range of a skill without an attack area (clsCharacter::mGetFreeSkillRange),
// 1..9: 3 plus the user's passives 635, 48 and 413, the adjacent allies'
// 862, the best ally aura 193 and the skill's level / 3. The equipment kind
// value, the character byte, the roster's passive 605 and the cell bytes
// have no place in the records yet and add nothing.
int32_t gGetFreeSkillRange(const clsCharacter& unit, const stcMagicDatRow* row);
// Tower throwing is open to the unit when its character sits in a committee
// whose placed base piece grants effect 703.
bool gIsTowerThrowEnabled(const clsCharacter& unit);

// A link unit without a partner whose equipment does not answer for it
// (clsCharacter::mIsUnpairedLinkUnit): the unit with a free link slot
// (clsCharacter::mHasFreeLinkSlot: linked, no second partner, a first
// equipment item not of category 4 (low), passive skill 210).
bool gIsUnpairedLinkUnit(const clsCharacter& unit);

// ---- the placement skills' station
// (A magic's encyclopedia mark: gIsMagicRegistered and
// gRegisterMagicInEncyclopedia, facility/services/encyclopedia.h.)

inline constexpr uint8_t kHealingSkillType = 4;

// ---- the current map
// Whether the current map is an ordinary one: its id / 100 is not 300 (the
// base's maps 300xx are not). The map script command makes a map current.
bool gIsOrdinaryMap();

// ---- magic.dat fields the command phases read
// The skill id (u16 at 40), the height limits up and down (bytes 340 and
// 341) and the kind byte (326) of a magic.dat row; 0 for no row.
inline constexpr size_t kMagicDatSkillId = 40;
inline constexpr size_t kMagicDatHeightUp = 340;
inline constexpr size_t kMagicDatHeightDown = 341;
// (gMagicRowId, with the computer units' skill candidates, reads the id.)
