#pragma once
// What the battle item commands need of work that is not built yet, in the
// least form they use. Main thread only.

#include <cstdint>

// The game work's counts of steals (held below 1,000,000,000), of rare
// items taken (at most 99) and of items obtained (below 999,999,999).
// Stand-in until the game work's steal and item counters are built: counted
// here.
struct stcItemCommandCounts {
    int32_t mSteals;
    int32_t mRareItems;
    int32_t mItemsObtained;
};
extern stcItemCommandCounts g_ItemCommandCounts;
void gCountSteal();
void gCountRareItem();
void gCountItemObtained();

// The field menu's return flag, cleared when a floor item is used.
// Stand-in until the field menu's return flag is built: a byte of its own.
extern uint8_t g_FieldMenuReturnFlag;
void gClearFieldMenuReturnFlag();

class clsCharacter;
// The skills of the unit's weapon kind after a change of kind.
// Stand-in until the character's weapon-kind skills are built: nothing
// changes.
void gApplyWeaponKindSkills(clsCharacter& unit);
