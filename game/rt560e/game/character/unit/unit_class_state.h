#pragma once
// What the units' class and state tests read of work above them, in one
// replaceable table: the battle's action queue (installed at start-up) and
// the work not built yet, whose defaults answer neutrally (no start marker,
// the switches off).
// gSetUnitStateHooks(nullptr) puts the defaults back. Main thread only.

#include <cstdint>

class clsCharacter;

struct stcUnitStateHooks {
    // The unit's index issued an order waiting in the battle's action
    // queue. Installed by the game's start-up (gInstallGameHooks); the
    // default answers that none did.
    bool (*mIsUnitKeyQueued)(int32_t index);
    // The status check of a value over the unit's record and its place.
    int32_t (*mStatusCheck)(const clsCharacter* unit, int32_t value);
    // The map's start marker stands at the unit, or the unit stands on one of
    // the map's two stored points.
    bool (*mIsOnStartPoint)(const clsCharacter* unit);
    // The unit's target-cell search succeeds.
    bool (*mFindTargetCells)(const clsCharacter* unit, const uint8_t* skillRow);
    // The game-work count byte the call command needs.
    int32_t (*mCallCount)();
    // The battle value that refuses skill 10901; the switch skill 13212
    // needs; the switch that shows the status icon of party units.
    int32_t (*mBattleValue10901)();
    bool (*mSkill13212Switch)();
    bool (*mKind8StatusSwitch)();
};

const stcUnitStateHooks& gUnitStateHooks();
// Stand-in until the status check of a value (known by name only),
// the map's two stored point pairs, the target-cell search of skills 955
// and 956, the call command's count byte and the three battle switches are
// laid out (each is known by its reading, none by what fills it).
void gSetUnitStateHooks(const stcUnitStateHooks* hooks);
