#pragma once
// What the units' class and state tests read of work above them, in one
// replaceable table: the battle's action queue and the placement skills'
// target-cell search, both installed at start-up (gInstallGameHooks).
// gSetUnitStateHooks(nullptr) puts the defaults back. The game-work values
// the tests read beside them (the deployable count, weapon_links.h; the
// status switch below) are direct reads. Main thread only.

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
    // Skills 955 and 956: a cell within the skill's reach where the unit may
    // be put down exists. Installed by the game's start-up with the battle's
    // placement search (gHasPlacementTargetCell); the default finds one.
    bool (*mFindTargetCells)(const clsCharacter* unit, const uint8_t* skillRow);
};

const stcUnitStateHooks& gUnitStateHooks();
void gSetUnitStateHooks(const stcUnitStateHooks* hooks);

// The global kind-8 switch: while it is on, every party unit shows status
// kind 8 among its status icons (clsCharacter::mHasStatusIcon and the status
// marker). A game-work byte (game/unit_rules_reserve.h), saved with the
// game. The command menu's call command (10268) and skill 13212 need a
// deployment left: the deployable count (gGetDeployableCount) above 0.
bool gIsKind8StatusSwitchOn();
void gSetKind8StatusSwitch(bool on);
