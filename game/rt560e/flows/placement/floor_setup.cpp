/*
 * Fills the shared floor information record and stands the contents of a random floor on a
 * finished layout. gPrepareRandomFloor works out from the floor number whether the floor is
 * special: a special one goes on to gSetupRandomFloor, an ordinary one gets its information,
 * camera and cursor. gSetupRandomFloor runs numbered steps whose order matters, because the
 * special kind and enemy level rolled early are read by the enemy count, geo layout and object
 * steps. A placement that gives up ends it with 0 before the music and the cursor. The helpers
 * pass their results through g_RandomFloorInfo, g_RandomFloorWork and g_GameWork.
 */
#include "game/rt560e/flows/placement/floor_setup.h"

#include <cstdio>

#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/battle_cell_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/enemy_generation.h"
#include "game/rt560e/field/unit/geo_layout.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/rules/gamefuncs/item_create.h"
#include "game/rt560e/field/cells/reserved_areas.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/flows/placement/floor_enemies.h"
#include "game/rt560e/flows/placement/floor_work.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/scene_helpers.h"

namespace {

// The level is cut to a signed 16-bit value, which is why PlaceObjectGroup also has a case for a
// negative counter.
int32_t SetupCounter() { return static_cast<int16_t>(gGetRandomFloorLevel()); }

void SetSpecialKind(stcRandomFloorInfo* info, int32_t kind) { info->mSpecialKind = info->mSpecialKindCopy = kind; }

// Step 4: the special floors.
void RollSpecialKind(stcRandomFloorInfo* info, int32_t floorNumber) {
    // At most one of the three flag branches runs. When no case matches, the kind stays at the 0
    // that gSetupRandomFloor wrote just before. In this first branch the later tests override the
    // earlier ones: counter 29 sets kind 1 and then 2, and counter 99 sets 1 and then 3. Exactly
    // one of flags 2550 to 2552 is left set for a special floor.
    const int32_t counter = SetupCounter();
    if (gCheckGameFlag(3430) == 0 && gCheckGameFlag(3431) != 0) {
        const int32_t n = counter % 100;
        if (n % 10 == 9) {
            SetSpecialKind(info, 1);
            gSetGameFlag(2550), gClearGameFlag(2551), gClearGameFlag(2552);
        }
        if (n % 30 == 29) {
            SetSpecialKind(info, 2);
            gClearGameFlag(2550), gSetGameFlag(2551), gClearGameFlag(2552);
        }
        if (n == 99) {
            SetSpecialKind(info, 3);
            gClearGameFlag(2550), gClearGameFlag(2551), gSetGameFlag(2552);
        }
    } else if (gCheckGameFlag(3430) == 0 && gCheckGameFlag(3431) == 0 && gCheckGameFlag(3432) != 0) {
        // The run count starts from zero here, so counts 9, 19 and 29 are the special floors. A
        // mode of 6 or more lies outside the table and leaves the kind at 0.
        const int32_t v = g_FloorRunCount;
        if (g_GameWork.g_MapType == 5 && (v + 1) % 10 == 0) {
            constexpr int32_t kKindOfMode[6] = {1, 1, 2, 2, 3, 3};
            const uint8_t mode = g_RandomFloorModeByte;
            if (mode < 6) SetSpecialKind(info, kKindOfMode[mode]);
        }
        // The rates are bytes compared with gRand(100), so 100 or more is a sure hit. A run count
        // of 30 gives 150, 150 and 300, the last cut to 255; without the clamp it would wrap to
        // 44.
        const auto rate = [](int32_t value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); };
        g_RandomFloorWork.mDoubleRate = rate(v * 5);
        g_RandomFloorWork.mSphereRate = rate(v * 5);
        g_RandomFloorWork.mColouredRate = rate(v * 10);
    } else if (gCheckGameFlag(3430) != 0) {
        if (floorNumber == 20 || floorNumber == 40) SetSpecialKind(info, 1);
        if (floorNumber == 60 || floorNumber == 80) SetSpecialKind(info, 2);
        if (floorNumber == 100) SetSpecialKind(info, 3);
    }
}

int32_t RollEnemyLevel(const stcItemWork* item, int32_t floorNumber) {
    // On map type 5 without flag 3435 the level grows from the leader's instead of from the item's
    // base. With base 300 on this floor, 250 at the run's start and a leader of level 40 the
    // result is 90; flag 3317 or 3318 adds half of 300, giving 240.
    int64_t level = gCalcItemWorldBaseLevel(item, floorNumber);
    if (g_GameWork.g_MapType == 5 && gCheckGameFlag(3435) == 0) {
        const stcCharaRecord* leader = gGetFloorLeaderRecord();
        level = level - gCalcItemWorldBaseLevel(item, floorNumber - g_FloorRunCount) + (leader != nullptr ? leader->level : 0);
        if (gCheckGameFlag(3318) != 0 || gCheckGameFlag(3317) != 0) level += gCalcItemWorldBaseLevel(item, floorNumber) / 2;
    }
    // Cleared first so that the excess of an earlier floor does not linger. A level of 12000
    // becomes 9999 with a boost of 2001.
    g_GameWork.enemyStatBoost = 0;
    if (level >= 9999) {
        const int64_t excess = level - 9999;
        g_GameWork.enemyStatBoost = static_cast<int32_t>(excess > INT32_MAX ? INT32_MAX : excess);
        level = 9999;
    }
    return static_cast<int32_t>(level);
}

int32_t RollSkillLevel() {
    // Gives 10 to 50, or with a chance of 15 in 100 a second roll of 60 to 100.
    int32_t level = gRand(41) + 10;
    if (gRand(100) < 15) level = gRand(41) + 60;
    return level;
}

// Step 8: the map value, kept as the current map record's second word.
void SetMapValue(const stcItemWork* item, int32_t floorNumber, int32_t divisor) {
    const int32_t bonus = gItemLevelBonus(item);
    // All divisions drop the remainder. Bonus 6, floor 13 and divisor 7 give 6 + 2 + 2 plus a roll
    // of 0 or 1, so 10 or 11; flag 3221 makes that 40 or 44. The clamp to 1..70 comes after the
    // multiplication, so the flag cannot push the value past 70.
    int32_t m = bonus + gRand(2) + bonus / 3 + (floorNumber + 1) / divisor;
    if (gCheckGameFlag(3221) != 0) m *= 4;
    m = m < 1 ? 1 : m > 70 ? 70 : m;
    g_GameWork.currentMap.bytes0[2] = static_cast<uint8_t>(m & 0xFF);
    g_GameWork.currentMap.bytes0[3] = static_cast<uint8_t>(m >> 8);
}

int32_t ItemTableValue(const stcItemWork* item) {
    // A missing item or table row gives 0. The value is a signed 16-bit number with its low byte
    // first.
    const stcItemDatRow* row = item != nullptr ? g_ItemDat.mFindRow(item->itemId) : nullptr;
    if (row == nullptr) return 0;
    return static_cast<int16_t>(row->mBytes[24] | row->mBytes[25] << 8);
}

int32_t RollEnemyCount(const stcRandomFloorInfo* info) {
    int32_t count = 0;
    if (info->mSpecialKind > 0) {
        // Each step of the special kind adds 0 to 2 enemies, so kind 3 gives 8 to 14.
        count = 8;
        for (int32_t k = 0; k < info->mSpecialKind; ++k) count += gRand(3);
    } else if (g_GameWork.g_MapType == 3 && SetupCounter() < 10) {
        count = gRand(5) + 5;
    } else {
        count = gRand(8) + 6;
        // In 80 of 101 cases a low count is raised to suit the room on the map. With 100 free
        // cells a count of 7 is rolled again as 9 to 12, while a count of 9 or more stays. The
        // free cell count in g_HexMap is only refreshed on this path.
        if (gRand(101) < 80) {
            int32_t free = 0;
            for (int32_t x = 0; x < g_HexMap.m_width; ++x)
                for (int32_t z = 0; z < g_HexMap.m_height; ++z) free += g_HexMap.mGetCellAttr(x, z) == 0 ? 1 : 0;
            g_HexMap.mFreeCellCount = static_cast<int16_t>(free);
            if (free > 130 && count < 11) {
                count = gRand(4) + 11;
            } else if (free > 90 && count < 9) {
                count = gRand(4) + 9;
            } else if (free > 60 && count < 7) {
                count = gRand(4) + 7;
            }
        }
    }
    if (gCheckGameFlag(3430) != 0 && count > 12) count = 12;
    return count;
}

// Step 15: five class-5215 objects on distinct low cells of the geo
// layout's free positions; false when the draws ran out first.
bool PlaceClass5215Objects(const stcRandomFloorInfo* info) {
    const stcPlacementCandidates& c = g_PlacementCandidates;
    // Limited to the capacity so that a drawn index stays inside the candidate arrays.
    const int32_t count = c.mCount < kPlacementCandidateCapacity ? c.mCount : kPlacementCandidateCapacity;
    float usedX[5], usedZ[5];
    int32_t placed = 0;
    // Rejected draws count too, so a map with too few fitting cells ends in false after
    // kClass5215Draws draws instead of looping forever.
    for (int32_t draws = 0; placed < 5; ++draws) {
        if (count <= 0 || draws >= kClass5215Draws) return false;
        const int32_t i = gRand(count);
        const float x = c.mCellX[i] * 12.0f + 6.0f, z = c.mCellZ[i] * 12.0f + 6.0f;
        bool used = false;
        // Comparing floats exactly works here, since both sides come from the same formula on
        // whole cell numbers.
        for (int32_t u = 0; u < placed && !used; ++u) used = usedX[u] == x && usedZ[u] == z;
        if (used) continue;
        const float height = gGetStandHeight(x, z);
        if (height > -12.0f) continue;
        if (g_MapGimmicks.mIsAnyOnCell(gTruncToCell(x), gTruncToCell(z))) continue;
        // 85 to 115 percent of the floor's enemy level: level 200 gives 170 to 230. The facing
        // below is -90, 0, 90 or 180.
        const int32_t level = (gRand(31) + 85) * info->mEnemyLevel / 100;
        const int32_t index = gSpawnEnemy(5215, 2, level, x, height, z, gRand(4) * 90 - 90, 0, false);
        usedX[placed] = x, usedZ[placed] = z;
        ++placed;
        clsCharacter* unit = gGetBattleUnit(index);
        if (unit != nullptr)
            unit->mStackCount = static_cast<int16_t>(gCountUnitsInCellAll(gTruncToCell(x), gTruncToCell(z), index));
    }
    return true;
}

void PlaceObjectGroup() {
    const int32_t c = SetupCounter();
    constexpr int32_t kChance[10] = {20, 25, 30, 35, 45, 50, 60, 70, 80, 90};
    // Each ten levels of the counter move one entry along the table: 37 reads entry 3, a chance of
    // 35 in 100. From 100 on the chance is 0 and no group is placed.
    const int32_t chance = c < 0 ? kChance[0] : c < 100 ? kChance[c / 10] : 0;
    if (gRand(100) < chance) gPlaceRandomFloorObjects();
}

void CursorToStart() {
    const float x = g_MapGimmicks.mStart.mX, z = g_MapGimmicks.mStart.mZ;
    // The height is read 6 units in from the marker's position, half of a 12-unit cell, while the
    // cursor itself goes to the position unshifted.
    gCallMoveTo(&g_Cursor, x, gGetStandHeight(x + 6.0f, z + 6.0f), z, 0.0f);
    g_Cursor.mInputLock = 0;
}

}  // namespace

uint8_t gItemLastFloorKind(const stcItemWork* item) {
    if (item == nullptr) return 0;
    switch (static_cast<int16_t>(item->word204)) {
    case 29: return 0;
    case 59: return 1;
    case 99: return 2;
    default: return static_cast<uint8_t>(gGetRarityClass(item->rarity));
    }
}

int32_t gSetupRandomFloor(const stcItemWork* item, int32_t floorNumber) {
    stcRandomFloorInfo* info = &g_RandomFloorInfo;
    // 1.
    gClearSceneColorSlot(0);
    // Empties the buried list and the dig state only. The owed counts, rates and tally outlive the
    // floor.
    g_RandomFloorWork.mReset();
    // 2.
    info->mItem = item;
    info->mFloorNumber = floorNumber;
    for (uint8_t& b : g_HexMap.mEventAreaCells) b = 0;
    g_HexMap.mRandomFloor = 1;
    // The result is dropped, but the draw moves the random sequence on; taking it out would change
    // the rolls that follow.
    gRand(100);
    // 3.
    info->mSpecialKindCopy = 0;
    info->mRarityClass = gGetRarityClass(item != nullptr ? item->rarity : 0);
    info->mLastFloorKind = gItemLastFloorKind(item);
    // RollSpecialKind writes the kind only when a case matches, so both the kind and its copy must
    // be 0 before it runs.
    info->mSpecialKind = 0;
    // 4.
    RollSpecialKind(info, floorNumber);
    // 5.
    gClearCellMarkers();
    if (g_HexMap.m_eventAreaFlag == 1) {
        for (int32_t i = 0; i < gGetReservedRectCount(); ++i) gCreateReservedArea(i);
    }
    // 6.
    info->mEnemyLevel = RollEnemyLevel(item, floorNumber);
    // 7.
    info->mEnemySkillLevel = RollSkillLevel();
    // 8.
    SetMapValue(item, floorNumber, 7);
    // 9.
    gSeedRand(static_cast<uint32_t>(gRand(1234567)));
    // 10.
    info->mItemTableValue = ItemTableValue(item);
    info->mFloorCode = 501;
    // 11.
    const int32_t counter = SetupCounter();
    // The tenth floor is judged by the level counter, not by the floorNumber argument.
    if (counter % 10 == 9) {
        info->mTenthFloorValue = 0;
        g_Bg.mMode = gCheckGameFlag(3431) != 0 ? 4 : 6;
    } else {
        g_Bg.mMode = gCheckGameFlag(3431) != 0 ? 3 : 5;
    }
    // 12.
    info->mStartX = g_HexMap.m_floorValues[1];
    info->mStartZ = g_HexMap.m_floorValues[2];
    for (int32_t& id : info->mExtraIds) id = -1;
    // 13.
    const int32_t enemies = RollEnemyCount(info);
    // 14.
    gBuildCellHeightGrid(false);
    // Cleared when a placement gives up. The enemies are then skipped and the function leaves with
    // 0, so the caller can build the layout again.
    bool whole = true;
    // 15.
    if (g_GameWork.g_MapType == 5) {
        // Must come before the class-5215 objects, which draw their cells from the free positions
        // of this layout.
        gRollGeoLayoutAlt(&g_HexMap, 0, info->mEnemyLevel, floorNumber & 1, 0);
        if (!PlaceClass5215Objects(info)) {
            std::fprintf(stderr, "random floor: no room for the class-5215 objects; the layout is built again\n");
            whole = false;
        }
    }
    // 16.
    if (whole && gCheckGameFlag(3437) == 0) {
        // Flag 3437 leaves out the enemies here and the object group in step 17, and the floor
        // still counts as whole. A negative answer from the enemy placement is a failure.
        stcFloorCellList list;
        if (gPlaceFloorEnemies(&list, enemies) < 0) whole = false;
    }
    if (!whole) return 0;
    // 17.
    if (g_GameWork.g_MapType == 3) {
        // Map type 3 rolls its geo layout only after the enemies stand, the reverse of map type 5.
        gRollGeoLayout(&g_HexMap, info->mEnemyLevel);
        if (gCheckGameFlag(3437) == 0) PlaceObjectGroup();
    }
    // 18.
    gStartFloorBgm(info->mSpecialKind);
    gBuildReachCountGrids();
    CursorToStart();
    return 1;
}

int32_t gPrepareRandomFloor(const stcItemWork* item, int32_t floorNumber) {
    stcRandomFloorInfo* info = &g_RandomFloorInfo;
    // 1.
    gClearSceneColorSlot(0);
    // Floor numbers count from zero here: 9 and 19 give kind 1, 29 and 59 give 2. Floor 99 first
    // gets 1, as 99 % 30 is 9, and the next line makes it 3. This kind only chooses the path,
    // since gSetupRandomFloor clears it and rolls its own.
    SetSpecialKind(info, floorNumber % 30 == 29 ? 2 : floorNumber % 10 == 9 ? 1 : 0);
    if (floorNumber == 99) SetSpecialKind(info, 3);
    // 2.
    if (info->mSpecialKind != 0) return gSetupRandomFloor(item, floorNumber);
    // 3.
    info->mItem = item;
    g_GameCamera.mSetDistance(750.0f, 0.0f);
    info->mFloorNumber = floorNumber;
    g_MapGimmicks.mFloorPrepared = 1;
    info->mRarityClass = gGetRarityClass(item != nullptr ? item->rarity : 0);
    info->mLastFloorKind = gItemLastFloorKind(item);
    info->mEnemyLevel = gCalcItemWorldEnemyLevel(item, floorNumber);
    info->mEnemySkillLevel = RollSkillLevel();
    // The smaller divisor makes the value climb faster than in gSetupRandomFloor: floor 34 adds 7
    // here and 5 there.
    SetMapValue(item, floorNumber, 5);
    gSeedRandFixed(static_cast<uint32_t>(gRand(1234567)));
    g_Bg.mMode = 3;
    g_GameWork.g_MapType = 3;
    // Another draw made only to move the random sequence on.
    gRand(11);
    // The floor's view: pitch -30 degrees, yaw 45 (the camera takes radians).
    g_GameCamera.mSetAngles(-0.5235988f, 0.7853982f, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(750.0f, 0.0f);
    CursorToStart();
    return 1;
}
