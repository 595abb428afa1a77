#pragma once
// Who takes part in an attack and what a unit can reach: the team-attack
// partners beside an attacker, the support attackers within reach, the
// general can-act-on test with its reach table, the steal chance, the
// marking of selectable cells and the random placement of a generated
// enemy. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;
struct stcItemWork;

// The reach table: for a distance 0..11, the lowest and highest height
// difference (target's standing height minus the actor's; y grows
// downward) an action may span, rows 2 and 3 for weapon kinds 4 and 5.
inline constexpr int32_t kReachTableColumns = 12;
int32_t gReachTableValue(int32_t row, int32_t distance);
// The window for a distance: any distance beyond the table's last column
// gets that column's closed window (0, 0).
void gReachWindow(int32_t distance, bool longWeapon, int32_t* low, int32_t* high);

// Up to three partners of U's attack into out; the number found.
int32_t gFindTeamAttackPartners(const clsCharacter& unit, int16_t out[3], int32_t facing, int32_t exclude);
// The units that join U's attack on the target as support (out holds 162);
// the number found.
int32_t gFindSupportAttackers(const clsCharacter& unit, const clsCharacter& target, int16_t* out);
// Whether a can act on b at the range: slotRule 1 leaves the long-weapon
// window out, slotRule 0 asks for a line weapon's row or column; sideRule 0
// and 1 need different teams, 2 and 3 the same, 4 any; 1 and 3 act on
// object units, 4 on both kinds. itemSlot above 0 names the equipment entry
// whose weapon kind counts for a unit with a link action.
bool gCanActOnUnit(const clsCharacter& a, const clsCharacter& b, int32_t range, int32_t slotRule, int32_t sideRule,
                   int32_t itemSlot);
// 0..99 (100 for a tool that always succeeds) that the thief takes the
// target's item: slots 0-3 are the target's equipment, other slots its
// extra stealable entry.
int32_t gGetStealChance(const clsCharacter& thief, const clsCharacter& target, int32_t slot, int32_t bonus,
                        const stcItemWork* item);
// Marks the cells with ground within the range of the unit's footprint (not
// its own cells; with needLine only those on its rows and columns) in the
// range overlay.
void gMarkSelectableCells(const clsCharacter& unit, int32_t range, bool needLine, int32_t kind, int32_t heightMode);
// Places a generated enemy on a random free cell within spread cells of the
// world point; its unit index, -1 when none could be placed.
int32_t gSpawnEnemyAtRandomCell(int32_t classId, int32_t level, int32_t kind, int32_t xWorld, int32_t zWorld,
                                int32_t spread, bool avoidHeld);

// Committee bookkeeping when a unit is hit by a skill (key: the skill id):
// a character with passive skill 823 has the battle record note the key in
// its first list; a character of a group adds it to the group's key list
// through the first piece of its committee kinds that carries special value
// 723; an ordinary team-0 character without a group whose committee piece
// in the base layout carries 723 has the battle record note it in its
// second list. The passive damage rules read the lists back. The action
// application reaches it through its hook table (installed by the start-up).
void gNoteCommitteeEvent(int32_t key, clsCharacter* unit);

// The character record bytes the helpers read that the record's layout has
// no place for yet: bytes of its reserve block no other rule reads.
uint8_t& gRecordSupportLimit(stcCharaRecord& r);
uint8_t& gRecordTeamAttack(stcCharaRecord& r);
uint8_t& gRecordStealExclusion(stcCharaRecord& r);
