#pragma once
// Rules that run when a unit falls on a map of the item world or survival
// kinds (2, 3 and 5): a carried key item is handed over, the habit a unit
// stands for is subdued into the current item, and special enemies are
// counted, announced and scored. `actor` is the defeating unit, `target`
// the fallen one; main thread only.

#include <cstdint>

class clsCharacter;
struct stcItemWork;

// Map kinds 2 and 3, called in this order.
void gDropCarriedKeyItem(clsCharacter* actor, clsCharacter* target);
void gSubdueItemHabit(stcItemWork* item, clsCharacter* actor, clsCharacter* target);
void gDefeatHookSpecialEnemy(clsCharacter* actor, clsCharacter* target);
// Map kind 5.
void gDefeatHookMapKind5(clsCharacter* actor, clsCharacter* target);
