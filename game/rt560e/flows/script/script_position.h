#pragma once
// Script position targets: a target id and an offset give a world point.
// The id names an object (its position is taken) or a special point of the
// scene (a map point, a point of the work's battle action, a stored script
// position); the offset, turned with the root work's facing, is added. Ids
// above 10000 stand for id - 10000 with an object's current position in
// place of its second position.

#include <cstdint>

class ChrAnmObj;
class clsScriptWork;

inline constexpr int32_t kScriptPositionSlotCount = 150;

// The stored script positions that target ids 300-449 read (x, y, z, w).
extern float g_ScriptPositionSlots[kScriptPositionSlotCount][4];

// The object whose position was used, or null for a special point or an id
// that names nothing. `v` holds the offset in x, y, z and receives the
// position; w is left alone. The objects variant looks ids up with
// gResolveScriptObject, the actors variant with gResolveScriptActor.
ChrAnmObj* gResolveScriptPosition(clsScriptWork* work, int32_t id, float v[4]);
ChrAnmObj* gResolveScriptPositionActor(clsScriptWork* work, int32_t id, float v[4]);

// destination.xyz += source.xyz; the destination.
float* gScriptVecAdd(float destination[4], const float source[4]);

// 1 when the object stands at its stored ground height, 0 otherwise and
// for none.
int32_t gIsAtBaseHeight(ChrAnmObj* object);

// A cell offset turned by an angle: 180 gives (-dx, -dz), 90 (dz, -dx), -90
// (-dz, dx); any other angle leaves it.
void gTurnCellOffset(int32_t angle, int32_t* dx, int32_t* dz);
// Whether cell `cellIndex` of the skill's attack area, turned by `angle`,
// lies free on the map: measured from the map cursor's second position for
// a skill that reaches 1 cell or more, else from the unit's second position.
// False for the origin cell itself, an origin below 0, a cell the area does
// not have (of kind 1) and a cell outside the map.
bool gIsSkillAreaCellFree(ChrAnmObj* unit, int32_t skillId, int32_t cellIndex, int32_t angle);
