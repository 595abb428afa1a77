#pragma once
// The skill facility's passive skill equip screen: one character's equipped
// passive slots on the left and its learned passives on the right, moving,
// sorting, the stat preview of equipping a skill, and the choice of a skill
// to raise (a skill can be raised when its mskill.dat row's first value is
// above 0). The facility calls the step, then the drawing, every frame.
// State in g_FieldMenuState. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;

// 1 when the player leaves, 2 when the cursor skill was chosen for raising,
// 3 when the next-character box was clicked, else 0; the cursor skill's id
// (0 for an empty entry) always goes to *skill (when given).
int32_t gSkillEquipStep(stcCharaRecord* record, clsCharacter* unit, int32_t* skill);
void gSkillEquipDraw(const stcCharaRecord* record);
// Whether the skill has a row whose first value is above 0.
bool gCanRaiseSkill(int32_t id);
// The usable equipped slots: 3 for class kind 1, else 2.
int32_t gSkillEquipUsableSlots(const stcCharaRecord* record);
