#pragma once
// What a battle unit asks of the battle field and state, whose own work
// lies above the units, in one replaceable table: the battle's model list
// and the tactics map's cell test and unit grid. The units' own rules (record operations,
// ally sums, class rows, stand heights, map areas and their effects, random
// floors) are direct calls. gSetUnitHooks(nullptr) puts the defaults back.
// Main thread only.

#include <cstdint>

class clsCharacter;

struct stcUnitHooks {
    // Takes the unit's model numbers out of the battle's model list unless
    // another active unit still uses them. Installed by the game's start-up
    // (gInstallGameHooks) with the on-demand models' battle list
    // (game/add/pc/battle_model_list.h); the default keeps every model.
    void (*mLeaveModelList)(clsCharacter* unit);
    // Whether the tactics map lets the unit into a cell (the lifting test).
    // Installed by the game's start-up (gInstallGameHooks) from the battle
    // field's tactics map; the default opens every cell of the 80 x 80 map.
    bool (*mCanEnterCell)(const clsCharacter* unit, int32_t x, int32_t z);
    // The unit that the battle's 80 x 80 cell grid records on a cell, -1
    // none (the attack-area overlay reads it). Installed by the game's
    // start-up (gInstallGameHooks) from the tactics map's unit grid
    // (gGetCellUnit); the default records no unit.
    int32_t (*mGetCellUnit)(int32_t x, int32_t z);
};

const stcUnitHooks& gUnitHooks();
// Installed by the game's start-up (gInstallGameHooks).
void gSetUnitHooks(const stcUnitHooks* hooks);
