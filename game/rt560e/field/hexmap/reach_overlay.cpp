/*
 * Turns the step counts of a finished search into a yes/no mask in g_HexMap, answers queries on it
 * and draws it. The two build functions differ only in the step table they read, and each replaces
 * the whole mask, so the last one called decides what is queried and drawn. Drawing leaves out
 * cells by their tactics code and asks g_PushStandCellHook which of two colours to use.
 */
#include "game/rt560e/field/hexmap/reach_overlay.h"

#include <cstring>

#include "game/rt560e/rules/character/chara_utils.h"
#include "game/rt560e/field/cells/battle_cell_grids.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/overlay_quads.h"

namespace {

constexpr int32_t kReachCells = 80;

// The default lets gDrawReachOverlay call the hook without a null test, so the hook must always
// point to a function.
bool NoPushStand(int32_t, int32_t) { return false; }

// Table entry k = z x 80 + x gives the count looked up; the mask is stored
// at x x 80 + z.
void BuildMask(const uint8_t* steps, int32_t limit) {
    uint8_t* mask = g_HexMap.m_reachMask;
    std::memset(mask, 0, sizeof g_HexMap.m_reachMask);
    for (int32_t z = 0; z < kReachCells; ++z) {
        for (int32_t x = 0; x < kReachCells; ++x) {
            const uint16_t at = g_CellIndexTable[z * kReachCells + x];
            // A cell whose table entry lies outside the battle grid has no step count and stays 0
            // in the mask.
            if (at >= kBattleGridSize) continue;
            const int32_t count = steps[at];
            // 255 needs its own test because a limit of 255 or more would let it through. With
            // limit 4, a count of 4 is set and 5 is not.
            if (count != 255 && count <= limit) mask[x * kReachCells + z] = 1;
        }
    }
}

}  // namespace

bool (*g_PushStandCellHook)(int32_t x, int32_t z) = NoPushStand;

void gBuildJumpReachMask(int32_t limit) { BuildMask(g_ClimbReachSteps, limit); }
void gBuildMoveReachMask(int32_t limit) { BuildMask(g_ReachSteps, limit); }
void gClearReachMask() { std::memset(g_HexMap.m_reachMask, 0, sizeof g_HexMap.m_reachMask); }

int32_t gIsReachMaskSet(int32_t x, int32_t z) {
    const clsHexMap& map = g_HexMap;
    // Both bounds are needed: the map may be smaller than the mask, and a claimed size above 80
    // must not index past it.
    if (x < 0 || z < 0 || x >= map.m_width || z >= map.m_height || x >= kReachCells || z >= kReachCells) return 0;
    return map.m_reachMask[x * kReachCells + z];
}

void gDrawReachOverlay() {
    const clsHexMap& map = g_HexMap;
    if (map.m_reachSwitch == 0 || map.m_reachAlpha == 0) return;
    // The end is inclusive, so a map 20 wide is walked from 0 to 20, and the cap at 79 keeps the
    // index inside the mask.
    const int32_t endX = map.m_width < kReachCells - 1 ? map.m_width : kReachCells - 1;
    const int32_t endZ = map.m_height < kReachCells - 1 ? map.m_height : kReachCells - 1;
    static constexpr uint8_t kReach[3] = {64, 64, 128};
    static constexpr uint8_t kPushing[3] = {64, 128, 128};
    for (int32_t x = 0; x <= endX; ++x) {
        for (int32_t z = 0; z <= endZ; ++z) {
            if (map.m_reachMask[x * kReachCells + z] != 1) continue;
            // 1.
            const int32_t code = gGetTacticsCellCode(x, z);
            if (code == 252 || code == 253) continue;
            // 2.
            const float ground = gGetGroundHeight(static_cast<float>(x * 12 + 6), static_cast<float>(z * 12 + 6));
            const float top = gGetObjectCellTopHeight(x, z);
            // 3. and 4.
            const uint8_t* rgb = g_PushStandCellHook(x, z) ? kPushing : kReach;
            // The quad follows the terrain corners only where the ground value is below the top
            // value; otherwise it lies flat at the top.
            gDrawOverlayCellQuad(x, z, !(ground < top), top, rgb, map.m_reachAlpha, -1.0f);
        }
    }
}
