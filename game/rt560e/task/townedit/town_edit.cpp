#include "game/rt560e/task/townedit/town_edit.h"

#include <cmath>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_colour.h"
#include "game/rt560e/task/field/field_residents.h"
#include "game/rt560e/task/menu/survival_entry.h"

clsTownEdit* g_TownEdit = nullptr;

void TownEditTask(int32_t) {}
namespace {
int32_t g_PirateEditState = 0;
bool g_PirateEditStateEntered = false;
}  // namespace

int32_t gPirateEditState() { return g_PirateEditState; }
void gPirateEditSetState(int32_t state) {
    g_PirateEditState = state;
    g_PirateEditStateEntered = false;
}

void PirateEditTask(int32_t) {
    if (g_PirateEditState != kPirateEditSurvivalState) return;
    stcSurvivalEntryState* entry = gSurvivalEntryGetState();
    if (!g_PirateEditStateEntered) {
        g_PirateEditStateEntered = true;
        gSurvivalEntryReset(entry);
    }
    if (gSurvivalEntryFrame(entry) == -1) gPirateEditSetState(0);
}

void clsTownEdit::mClearMap() {
    // The editor's map holds the first 96 units.
    for (int32_t i = 0; i < 96; ++i) g_BattleUnits[i].mRelease();
    gResetCellMarkers();
    g_MapColour.mApply = 0;
    g_HexMap.mReset();
}

void clsTownEdit::mSetupLight() {
    const float ax = 5.3232546f, ay = 1.5707964f;
    // (0, 0, 1) about x: (0, -sin ax, cos ax); then about y.
    const float y = -std::sin(ax), z = std::cos(ax);
    mLightDir[0] = z * std::sin(ay);
    mLightDir[1] = y;
    mLightDir[2] = z * std::cos(ay);
}

namespace {
constexpr int32_t kFreeCellGrid = 80;
constexpr int32_t kFreeCellMostUnits = 8;

// One of the first n stored unit slots stands in the cell; an empty slot
// (x and z both -1) stands nowhere.
bool TownSlotInCell(int32_t cx, int32_t cz, int32_t n) {
    for (int32_t i = 0; i < n && i < kTownResidentCapacity; ++i) {
        const stcTownResident slot = gGetTownResident(i);
        if (slot.mX == -1.0f && slot.mZ == -1.0f) continue;
        if (static_cast<int32_t>(slot.mX / 12.0f) == cx && static_cast<int32_t>(slot.mZ / 12.0f) == cz) return true;
    }
    return false;
}
}  // namespace

void clsTownEdit::mFindFreeCell(float* x, float* z, int32_t n) {
    if (x == nullptr || z == nullptr) return;
    for (int32_t cx = 0; cx < kFreeCellGrid; ++cx) {
        for (int32_t cz = 0; cz < kFreeCellGrid; ++cz) {
            if (g_HexMap.mGetCellAttr(cx, cz) != 0) continue;
            const auto px = static_cast<float>(cx * 12 + 6), pz = static_cast<float>(cz * 12 + 6);
            if (static_cast<int32_t>(gGetStandHeight(px, pz)) >= 0) continue;
            if (TownSlotInCell(cx, cz, n)) continue;
            if (gCountUnitsInCellAll(cx, cz, -1) > kFreeCellMostUnits) continue;
            *x = px;
            *z = pz;
            return;
        }
    }
    *x = -1.0f;
    *z = -1.0f;
}

void gTownEditLoadBaseTerrain(clsTownEdit*, int32_t, int32_t) {}
void gTownEditBuildBaseTerrain(clsTownEdit*) {}
