#pragma once
// The weapon-kind menus of the player-commanded side-2 units (game flag 3438
// set, 3439 clear): the two-row menu that replaces the command menu of phase
// 10 and the list of every side-2 unit (phase 700). Each listed unit may be
// given another weapon kind within the battle's budget of changes (the
// battle state's raid crew value; the used changes are its raid use count).
// Main thread only.

#include <cstdint>

class clsCharacter;

inline constexpr int32_t kWeaponKindListRows = 8;

struct stcWeaponKindMenuState {
    // Phase 700: listed units whose kind differs from their saved kind;
    // phase 10: 1 when the acting unit's kind differs from the saved one.
    uint8_t mPending = 0;
    // 0 none, 1 leave confirmation, 2 reset confirmation (phase 700).
    uint8_t mConfirmState = 0;
    // 0 the first option (text 10003), 1 the second (10004).
    uint8_t mConfirmChoice = 0;
    int32_t mSavedCursorX = 0, mSavedCursorZ = 0;
    int16_t mSavedKinds[162] = {};
};
extern stcWeaponKindMenuState g_WeaponKindMenuState;

// One frame of the two-row menu (called by the command menu instead of its
// own while the flags say so).
void gWeaponKindCommandMenu();
// Handler of phase 700.
void gWeaponKindList();
// Called by the field phase just before it pushes phase 700.
void gOpenWeaponKindList();

// The kind's name (WeaponKind.dat) at (x, y); its number when no row names it.
void gDrawWeaponKindName(int32_t x, int32_t y, uint32_t depth, const int32_t* colour, int32_t kind);
// Whether the flags hand phase 10 to the weapon-kind menu.
bool gWeaponKindMenusOn();
// The units of the list, in unit order; their count.
int32_t gListWeaponKindUnits(int16_t* out, int32_t capacity);
// Budget - pending - used.
int32_t gWeaponKindRemaining();
