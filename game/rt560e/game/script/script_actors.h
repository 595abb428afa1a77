#pragma once
// Script actor ids: how the small integer ids of the script commands name
// battle units, event actors and script effect objects, and the setter of
// the game mode type.
//
// Unit ids: 200 the work's own actor, 201 none, 101-110 the acting units of
// the work's battle action (below its actor count), 151 the first entry of
// its target list, 160-191 the units of its target slots, other ids 0-161
// the battle unit of that index, 999 the base field's current unit. Actor
// ids fall through to event actors 1000-1095 and 2000-2015; object ids fall
// through further to the effect objects 700-827.

#include <cstdint>

class ChrAnmObj;
class clsScriptWork;

inline constexpr int32_t kScriptBattleUnitCount = 162;
inline constexpr int32_t kScriptEventActorCount = 96;
inline constexpr int32_t kScriptEventActor2Count = 16;
inline constexpr int32_t kScriptEffectObjectCount = 128;

// The unit index an id names through the work's battle action (101-110,
// 151, 160-191), the id itself for 0-161, the base field's current unit for
// 999; -1 otherwise (200 and 201 included).
int32_t gResolveScriptUnitIndex(int32_t id, const clsScriptWork* work);
ChrAnmObj* gResolveScriptUnit(int32_t id, clsScriptWork* work);
ChrAnmObj* gResolveScriptActor(int32_t id, clsScriptWork* work);
ChrAnmObj* gResolveScriptObject(int32_t id, clsScriptWork* work);

// Sets the game mode type (game/game_mode.h). Setting 2, 4 or 5 loads the
// mode's animation pack 14, 9 or 7.
void gSetGameModeType(int32_t type);
