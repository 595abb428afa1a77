#pragma once
// What the units' class and state tests read of work above them, in one
// replaceable table: the battle's action queue (installed at start-up) and
// the work not built yet, whose defaults answer neutrally (no start marker,
// the switches off).
// gSetUnitStateHooks(nullptr) puts the defaults back. Main thread only.

#include <cstdint>

class clsCharacter;

// The status check of a value over the unit's record and its place: the
// passive-skill lookup of the record (its own, its place's object passives,
// items, seat and posts; gHasPassiveSkill), 1 when it holds, 0 otherwise
// and for a unit without a record.
int32_t gUnitStatusCheck(const clsCharacter* unit, int32_t value);
// The map's start marker (present) stands on the unit's cell, or the unit's
// cell is (int(x / 12), int(z / 12)) of one of the map's two stored point
// pairs: the stored places of the two companion gimmicks (the kind-7 and
// kind-8 gimmicks of the scripts; a place below 0 is unset).
bool gIsUnitOnStartPoint(const clsCharacter* unit);

struct stcUnitStateHooks {
    // The unit's index issued an order waiting in the battle's action
    // queue. Installed by the game's start-up (gInstallGameHooks); the
    // default answers that none did.
    bool (*mIsUnitKeyQueued)(int32_t index);
    // The unit's target-cell search succeeds.
    bool (*mFindTargetCells)(const clsCharacter* unit, const uint8_t* skillRow);
    // The game-work count byte the call command needs.
    int32_t (*mCallCount)();
    // The switch skill 13212 needs; the switch that shows the status icon of
    // party units. (The battle value that refuses skill 10901 is the battle
    // command switch, game/unit_rules_reserve.h.)
    bool (*mSkill13212Switch)();
    bool (*mKind8StatusSwitch)();
};

const stcUnitStateHooks& gUnitStateHooks();
// Stand-in until the target-cell search of skills 955 and 956, the call
// command's count byte and the two battle switches are laid out (each is
// known by its reading, none by what fills it).
void gSetUnitStateHooks(const stcUnitStateHooks* hooks);
