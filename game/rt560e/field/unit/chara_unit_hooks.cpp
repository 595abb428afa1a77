/*
 * Holds the current hook table, which starts at the defaults so that gUnitHooks works before any
 * installation; only the pointer is kept, so an installed table must outlive its use.
 */
#include "game/rt560e/field/unit/chara_unit_hooks.h"

namespace {

void NoUnit(clsCharacter*) {}
bool EveryCellOpen(const clsCharacter*, int32_t x, int32_t z) { return x >= 0 && z >= 0 && x < 80 && z < 80; }
int32_t NoUnitOnCell(int32_t, int32_t) { return -1; }

const stcUnitHooks kDefaults = {
    .mLeaveModelList = NoUnit,
    .mCanEnterCell = EveryCellOpen,
    .mGetCellUnit = NoUnitOnCell,
};

const stcUnitHooks* g_Hooks = &kDefaults;

}  // namespace

const stcUnitHooks& gUnitHooks() { return *g_Hooks; }

void gSetUnitHooks(const stcUnitHooks* hooks) { g_Hooks = hooks != nullptr ? hooks : &kDefaults; }

