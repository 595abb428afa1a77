#pragma once
// The unit magic and skill menus: gUnitMagicMenu arranges a character's
// equipped and learned lists of magic (kind 1) or of passive skills (kind 0)
// side by side, moving, exchanging and sorting entries, with the magic
// information window for the entry under the cursor; gUnitSkillMenu is the
// passive-skill equip screen with the stat preview of the item screen. Both
// are called once a frame and keep their cursors in g_FieldMenuState.
// Main thread only.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;

// `ignored` is not read (callers pass null). 1 on the frame the player
// leaves, else 0.
int32_t gUnitMagicMenu(void* ignored, int32_t kind, stcCharaRecord* record, clsCharacter* unit);
// Modes 2 (skill facility), 3 (base menu), 6 (battle and editors). 1 when
// the player leaves; 2 when, in mode 2, the next character was asked for;
// else 0.
int32_t gUnitSkillMenu(int32_t mode, stcCharaRecord* record, clsCharacter* unit);

// The recalculation after a change on these screens: the current HP is
// kept at 0 when it was 0; with a unit its situational bonus is stored in
// it and passed in.
void gRecalcAfterSkillChange(stcCharaRecord* record, clsCharacter* unit);
// The same for a moved passive id without a unit: the roster characters of
// the character's squad for 603-605, the members of the groups the
// character leads for 658.
void gRecalcForMovedSkill(const stcCharaRecord* record, int32_t id);
// Every roster character's equipped passives past its equipped count go
// back to its learned list (when it takes them), its lists recounted.
void gReturnSurplusEquippedPassives();
