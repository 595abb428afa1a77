// The floor information record of random floors: the pyramid tables and the
// per-floor roll of the floor values and appearance slots.

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"

stcRandomFloorInfo g_RandomFloorInfo;
int32_t g_FloorRunCount = 0;

stcRandomFloorInfo::stcRandomFloorInfo() {
    // mInit leaves the slots per kind alone, so they get their first value here; step 10 of a roll
    // sets them again.
    for (uint8_t& n : mSlotsPerKind) n = 1;
    mInit();
    mMapWindow.mInit(this);
}

void stcRandomFloorInfo::mInit() {
    mEnemySkillLevel = mEnemyLevel = 0;
    mItem = nullptr;
    mFloorNumber = mRarityClass = mSpecialKind = mSpecialKindCopy = mTenthFloorValue = 0;
    mItemTableValue = mFloorCode = mStartX = mStartZ = 0;
    for (int32_t& v : mExtraIds) v = 0;
    mBlock81 = mBlock461Rest = mBlock461 = mBlock481 = mBlock301 = mBlock281 = mBlock321 = 0;
    mBlock21 = mBlock101 = mValue20 = mBlock61 = mValue40 = mMarkerValue = mBlock381 = 0;
    mBlock341 = mBlock361 = 0;
    mBaseRate = 100;
    mBlock41Gain = 0;
    for (int32_t& v : mKindRate) v = 0;
    for (int32_t& v : mFloorEvent) v = 0;
    mObjectRateA = mObjectRateB = mEventShareS1 = mEventShareS2 = 0;
    mEventThresholdT3 = mEventThresholdT0 = mEventThresholdT2 = 0;
    mBonusRate = mContinueChance = mEventBonus = mGrowthBonus = 0;
    for (int32_t& v : mShipFloorState) v = 0;
    for (int32_t& v : mSlotActive) v = 0;
    for (uint8_t& v : mSlotState) v = 0;
    // Here -1 means no cell. A roll takes its own cell as the start cell only while mStartCell is
    // still -1.
    mCurrentCell = -1;
    mBattleFlag = 0;
    mStartCell = -1;
    for (int16_t& v : mSlotCell) v = -1;
    for (int32_t& v : mSlotFloor) v = 0;
    for (int32_t& v : mSlotWander) v = 0;
    for (int32_t& v : mPathVisited) v = 0;
    for (int32_t& v : mPathColumn) v = 0;
    for (int32_t& v : mPathRow) v = 0;
    for (stcFloorKindMarker& m : mKindMarker) m = stcFloorKindMarker{};
    mRolled = 0;
    for (float& v : mAmbient) v = 0.0f;
    for (float& v : mDirectional) v = 0.0f;
    for (float& v : mColourPercent) v = 100.0f;
    mLayoutChoiceA = 0;
    mFloorPirateIds[0] = mFloorPirateIds[1] = 0;
    mLayoutChoiceB = 0;
    mLayoutPartId = 0;
    mLastFloorKind = 0;
}

// ---- tables

const stcItemWorldInfo* gFindItemWorldInfoRow(const ItemWorldTable* table, int32_t key) {
    const int32_t index = gFindItemWorldInfoIndex(table, key);
    return index < 0 ? nullptr : &table->mRows[index];
}

// Scans in row order and returns the first row with the key, or -1. The table stores keys in 16
// bits, so anything outside 1 to 65535 is turned away before the scan.
int32_t gFindItemWorldInfoIndex(const ItemWorldTable* table, int32_t key) {
    if (table == nullptr || table->mRows == nullptr || key <= 0 || key > 0xFFFF) return -1;
    for (int32_t i = 0; i < table->mCount; ++i) {
        if (Zant::Core::ReadU16(table->mRows[i].mBytes + kItemWorldInfoKey) == static_cast<uint32_t>(key)) return i;
    }
    return -1;
}

// n counts from 1. A null row reads as 0, so callers pass a failed row lookup straight in and get
// 0 for the value.
int32_t gItemWorldInfoValue(const stcItemWorldInfo* row, int32_t n) {
    if (row == nullptr || n < 1 || n > kItemWorldInfoValueCount) return 0;
    return Zant::Core::ReadU16(row->mBytes + kItemWorldInfoValues + 2 * (n - 1));
}

// Row j holds j + 1 cells and starts at cell j(j + 1)/2, both counted from 0. Cell 7 gives row 3,
// whose first cell is 6. Cells outside the pyramid give -1.
int32_t gPyramidRowOf(int32_t cell) {
    if (cell < 0 || cell >= kPyramidCells) return -1;
    int32_t j = 0;
    while ((j + 1) * (j + 2) / 2 <= cell) ++j;
    return j;
}

// Each table block has one row per pyramid row, at baseKey + j, and the cells of a pyramid row sit
// two values apart around value 21. Cell 7 is place 1 of row 3, so base 421 reads value 20 of the
// row with key 424. A cell outside the pyramid or a missing row gives 0.
int16_t gPickByLevelColumn(const stcRandomFloorInfo*, const ItemWorldTable* table, int32_t cell, int32_t baseKey) {
    const int32_t j = gPyramidRowOf(cell);
    if (j < 0) return 0;
    const int32_t e = cell - j * (j + 1) / 2;
    const stcItemWorldInfo* row = gFindItemWorldInfoRow(table, baseKey + j);
    return static_cast<int16_t>(gItemWorldInfoValue(row, 21 - j + 2 * e));
}

// Reads the first value of the row whose key is the pyramid row counted from 1, cut to a byte.
// Callers divide it by 5 to get that row number back, so the cone and the map rows depend on the
// table holding multiples of 5.
uint8_t gGetCellRowValue(const stcRandomFloorInfo*, int32_t cell) {
    const int32_t j = gPyramidRowOf(cell);
    if (j < 0) return 0;
    return static_cast<uint8_t>(gItemWorldInfoValue(gFindItemWorldInfoRow(&g_ItemWorldInfo, j + 1), 1) & 0xFF);
}

int32_t gGetPyramidRowCount(int32_t rarityClass) { return rarityClass == 0 ? 6 : rarityClass == 1 ? 12 : 20; }

int32_t gItemCurrentCell(const stcItemWork* item) { return item != nullptr ? static_cast<int16_t>(item->word400) : -1; }
int32_t gItemLevelBonus(const stcItemWork* item) { return item != nullptr ? static_cast<int8_t>(item->byte392) : 0; }

namespace {

int32_t FloorCounter() { return static_cast<int16_t>(gGetRandomFloorLevel()); }

// The last cell of each pyramid size; -1 for no bound.
int32_t PyramidLastCell(int32_t rarityClass) {
    // These follow from the row counts 6, 12 and 20: 6 * 7 / 2 - 1 = 20, 12 * 13 / 2 - 1 = 77 and
    // 20 * 21 / 2 - 1 = 209.
    return rarityClass == 0 ? 20 : rarityClass == 1 ? 77 : rarityClass == 2 ? 209 : -1;
}

// The cone below the current cell, `rows` rows deep, as pickCone collects it.
int32_t CollectCone(const stcRandomFloorInfo* info, int32_t rows, int32_t rarityClass, int16_t* out, int32_t capacity) {
    int32_t c = info->mCurrentCell;
    // r is the current row counted from 1, which is also the step from a cell to its lower left
    // neighbour. From cell 4 with r = 3 the cone is 4, then 7 and 8, then 11 to 13.
    const int32_t r = gGetCellRowValue(info, c) / 5;
    const int32_t last = PyramidLastCell(rarityClass);
    int32_t count = 0;
    for (int32_t j = 0; j < rows; ++j) {
        if (c < 0 || c >= kPyramidCells || (last >= 0 && c > last)) break;
        for (int32_t k = 0; k <= j && count < capacity; ++k) out[count++] = static_cast<int16_t>(c + k);
        c += r + j;
    }
    return count;
}

bool InList(const int16_t* list, int32_t count, int32_t cell) {
    for (int32_t i = 0; i < count; ++i)
        if (list[i] == cell) return true;
    return false;
}

}  // namespace

bool stcRandomFloorInfo::mPickConeCell(int16_t* outCell, int32_t rarityClass) const {
    int16_t cells[6];
    const int32_t count = CollectCone(this, 3, rarityClass, cells, 6);
    // A lone cell means that no row lies below the current one; the output is left untouched.
    if (count <= 1) return false;
    const int32_t phase = FloorCounter() % 5;
    int32_t index = gRand(count);
    if (phase == 3 || phase == 4) {
        // The current cell (index 0) is not offered on a cell's last floors.
        for (int32_t draws = 1; index == 0 && draws < 100; ++draws) index = gRand(count);
        // After 99 fruitless redraws the lower left neighbour is taken; it exists because count is
        // above 1 here.
        if (index == 0) index = 1;
    }
    *outCell = cells[index];
    return true;
}

// With no valid current cell the cone is empty, so every cell counts as outside.
bool stcRandomFloorInfo::mIsOutsideCone(int32_t cell, int32_t rarityClass) const {
    int16_t cells[kPyramidCells];
    const int32_t count = CollectCone(this, 20, rarityClass, cells, kPyramidCells);
    return !InList(cells, count, cell);
}

// Moves a slot by at most one step to a neighbouring cell, and only to a cell strictly below the
// current one within its widening cone. a and b run down the cone's left and right edges: from
// cell 4 they reach 7 and 8, then 11 and 13. After ten rejected draws the slot stays where it is.
void gWanderSlotCell(const stcRandomFloorInfo* info, int16_t* inOutCell, int32_t rarityClass) {
    int16_t cells[kPyramidCells];
    int32_t count = 0;
    int32_t a = info->mCurrentCell, b = info->mCurrentCell;
    while (a >= 0 && b >= 0 && b < kPyramidCells) {
        b = b + gPyramidRowOf(b) + 2;
        if (b >= kPyramidCells) break;
        a = a + gPyramidRowOf(a) + 1;
        for (int32_t c = a; c <= b && count < kPyramidCells; ++c) cells[count++] = static_cast<int16_t>(c);
    }
    const int32_t bottom = gGetPyramidRowCount(rarityClass);
    for (int32_t tries = 0; tries < 10; ++tries) {
        // 0 goes up left, 1 up right, 2 down left, 3 down right and 4 stays. With r = 4, cell 7
        // can reach 3, 4, 11 or 12. A move over an edge of the pyramid uses up a try.
        const int32_t k = gRand(5);
        const int32_t x = *inOutCell;
        const int32_t j = gPyramidRowOf(x);
        if (j < 0) return;
        const int32_t r = j + 1;
        const bool leftEdge = x == j * (j + 1) / 2;
        const bool rightEdge = x == r * (r + 1) / 2 - 1;
        int32_t target = x;
        if (k == 4) return;
        if (k == 0) {
            if (leftEdge) continue;
            target = x - r;
        } else if (k == 1) {
            if (rightEdge || x == 209) continue;
            target = x - r + 1;
        } else {
            if (r >= bottom) continue;
            target = k == 2 ? x + r : x + r + 1;
        }
        if (InList(cells, count, target)) {
            *inOutCell = static_cast<int16_t>(target);
            return;
        }
    }
}

namespace {

// Indexed by kind. The flags of kinds 2 to 5 also gate the four floor events in step 9 of the
// roll.
constexpr int32_t kKindUnlockFlag[kFloorKindCount] = {4608, 4607, 4605, 4603, 4604, 4606};

// Leaves the slot's floor, state and wander values as they are; readers must check mSlotActive
// first.
void EmptySlot(stcRandomFloorInfo* info, int32_t s) {
    info->mSlotActive[s] = 0;
    info->mSlotCell[s] = -1;
}

void SetLights(const stcRandomFloorInfo* info) {
    tovSetLightColor(info->mAmbient[0], info->mAmbient[1], info->mAmbient[2]);
    tovSetLightColor2(info->mDirectional[0], info->mDirectional[1], info->mDirectional[2]);
    tovSetLightColor3(0.7f, 0.7f, 0.7f);
}

// The map row counts from 0, hence the minus 1. The window's mUpdate recomputes the same pair for
// each active slot, so a slot that wanders later does not keep an old marker.
void SetMarker(stcRandomFloorInfo* info, int32_t kind, int32_t slotOfKind, int32_t cell) {
    info->mKindMarker[kind].mColumn[slotOfKind] = gPickByLevelColumn(info, &g_ItemWorldInfo, cell, 421);
    info->mKindMarker[kind].mRow[slotOfKind] = gGetCellRowValue(info, cell) / 5 - 1;
}

// Step 11 for one kind: at most one new slot.
void PlaceKind(stcRandomFloorInfo* info, int32_t kind, int32_t counter, int32_t forcedFirst, int32_t forcedSecond) {
    const int32_t slots = info->mSlotsPerKind[kind] >= 2 ? 2 : 1;
    int32_t active = 0;
    for (int32_t k = 0; k < 2; ++k) active += info->mSlotActive[2 * kind + k] != 0 ? 1 : 0;
    // Slots that are still open from earlier rolls count against the limit, so a kind is not
    // filled twice.
    if (active >= info->mSlotsPerKind[kind]) return;
    const bool forced = kind == forcedFirst || kind == forcedSecond;
    for (int32_t k = 0; k < slots; ++k) {
        const int32_t s = 2 * kind + k;
        if (info->mSlotActive[s] != 0 || gRand(100) >= info->mKindRate[kind]) continue;
        if (forced) {
            const int32_t current = info->mCurrentCell;
            const int32_t j = gPyramidRowOf(current);
            if (j < 0) continue;
            // The first forced kind goes to the lower left neighbour and the second to the lower
            // right one, so the two never share a cell. From cell 4 they land on 7 and 8.
            const int32_t below = current + (j + 1) + (kind == forcedSecond ? 1 : 0);
            if (below >= kPyramidCells) continue;
            info->mSlotActive[s] = 1;
            info->mSlotCell[s] = static_cast<int16_t>(below);
            SetMarker(info, kind, k, below);
            // Kind 0 waits on the first floor of the cell below; other kinds wait on the floor
            // number that the current floor has in its own cell.
            info->mSlotFloor[s] = kind == 0 ? 1 : counter % 5 + 1;
            if (kind == 0) info->mSlotWander[k] = 0;
            return;
        }
        int16_t cell = -1;
        if (!info->mPickConeCell(&cell, info->mRarityClass)) continue;
        // A row value of 4 or less divides to row 0, above the first map row, so the cell is
        // refused and the kind's next slot gets its chance.
        if (gGetCellRowValue(info, cell) <= 4) {
            info->mSlotCell[s] = -1;
            continue;
        }
        info->mSlotActive[s] = 1;
        info->mSlotCell[s] = cell;
        SetMarker(info, kind, k, cell);
        int32_t floor = gRand(4) + 1;
        if (cell == info->mCurrentCell) {
            // In the current cell the visit must still lie ahead. With counter % 5 = 1 the player
            // is on floor 2, so only 3 or 4 will do. On the cell's last two floors no draw could
            // pass, which is why mPickConeCell avoids the current cell there.
            for (int32_t draws = 1; draws < 100 && !((counter + 1) % 5 < floor); ++draws) floor = gRand(4) + 1;
        }
        info->mSlotFloor[s] = floor;
        if (kind == 0) info->mSlotWander[k] = gRand(100) < 50 ? 1 : 0;
        // The same visit twice: the new slot is dropped again.
        bool clash = false;
        const int32_t other = 2 * kind + (1 - k);
        // The other slot of the same kind is checked here, and the loop below checks the slots of
        // the other kinds. Two slots clash only when both cell and floor agree.
        if (info->mSlotActive[other] != 0 && info->mSlotCell[other] == cell && info->mSlotFloor[other] == floor)
            clash = true;
        for (int32_t t = 0; t < kFloorSlotCount && !clash; ++t) {
            if (t / 2 == kind || info->mSlotActive[t] == 0) continue;
            clash = info->mSlotCell[t] == cell && info->mSlotFloor[t] == floor;
        }
        if (clash) {
            EmptySlot(info, s);
            info->mSlotFloor[s] = 0;
        }
        return;
    }
}

}  // namespace

// Rolls one floor from the item's current cell and the floor counter; a cell spans five floors.
// The order matters: used and passed slots are cleared before new ones are placed, rates and slot
// limits are set before placement, and slots due on this floor are picked up only after it.
void gRollFloorProperties(stcRandomFloorInfo* info, const stcItemWork* item) {
    // 1.
    info->mItem = item;
    info->mRarityClass = item != nullptr ? item->rarityClass : 0;
    // With one of these flags set the values of the previous roll stay in force; only the item and
    // its rarity class have changed by now.
    for (int32_t flag : {3413, 3430, 3432, 3437, 3433})
        if (gCheckGameFlag(flag) != 0) return;
    const int32_t counter = FloorCounter();
    // 2.
    info->mCurrentCell = static_cast<int16_t>(gItemCurrentCell(item));
    if (info->mStartCell == -1) info->mStartCell = info->mCurrentCell;
    const int32_t cell = info->mCurrentCell;
    const auto pick = [&](int32_t base) { return static_cast<int32_t>(gPickByLevelColumn(info, &g_ItemWorldInfo, cell, base)); };
    // 3.
    for (int32_t s = 0; s < kFloorSlotCount; ++s) {
        // State 2 was set in step 12 of an earlier roll, when the slot's event was used, so the
        // slot is freed for a new one. State 1, given to kinds 0 and 1, is not cleared here.
        if (info->mSlotState[s] != 2) continue;
        info->mSlotState[s] = 0;
        EmptySlot(info, s);
    }
    // 4.
    const int32_t floorInCell = counter % 5 + 1;
    for (int32_t s = 0; s < kFloorSlotCount; ++s) {
        if (info->mSlotActive[s] == 0 || info->mSlotCell[s] == cell) continue;
        // The slot was passed by when the player is elsewhere, at least as deep, and has reached
        // its floor number. A slot for floor 3 in another cell of the same row survives floors 1
        // and 2 and goes on floor 3.
        if (gGetCellRowValue(info, cell) >= gGetCellRowValue(info, info->mSlotCell[s]) && floorInCell >= info->mSlotFloor[s])
            EmptySlot(info, s);
    }
    // 5.
    if (counter % 5 == 4) {
        // Slots 0 and 1 both belong to kind 0, the only kind that wanders, and they move on the
        // last floor of a cell.
        for (int32_t k = 0; k < 2; ++k) {
            if (info->mSlotActive[k] != 0 && info->mSlotWander[k] != 0)
                gWanderSlotCell(info, &info->mSlotCell[k], info->mRarityClass);
        }
    }
    // 6.
    info->mBlock81 = counter < 0 ? 0 : pick(81);
    info->mBlock301 = pick(301);
    // The gain is measured against the cell where the run began, so it is 0 there and is never
    // negative.
    const int32_t gain = pick(41) - gPickByLevelColumn(info, &g_ItemWorldInfo, info->mStartCell, 41);
    info->mBlock41Gain = gain < 0 ? 0 : gain;
    info->mBlock21 = pick(21) < 5 ? pick(21) : 5;
    info->mBlock461 = pick(461);
    info->mBlock481 = pick(481);
    info->mBlock461Rest = 100 - info->mBlock481 - info->mBlock461;
    info->mBlock281 = pick(281);
    info->mBlock321 = pick(321);
    info->mBlock101 = pick(101);
    info->mBlock341 = pick(341);
    info->mBlock361 = pick(361);
    // Each group counted under key 715 adds 10 points: a table value of 70 with four groups makes
    // 110, which is capped at 100.
    const int32_t b381 = pick(381) + 10 * gGetLayoutGroupCountByKey(715);
    info->mBlock381 = b381 < 100 ? b381 : 100;
    info->mBlock61 = counter < 0 ? 0 : pick(61);
    info->mValue40 = 40;
    info->mMarkerValue = 0;
    info->mValue20 = 20;
    // 7.
    const int32_t baseRate[kFloorKindCount] = {8, 8, pick(221), pick(201), pick(241), pick(261)};
    bool allUnlocked = true;
    for (int32_t k = 0; k < kFloorKindCount; ++k) {
        const bool unlocked = gCheckGameFlag(kKindUnlockFlag[k]) != 0;
        allUnlocked = allUnlocked && unlocked;
        info->mKindRate[k] = counter < 0 || !unlocked ? 0 : baseRate[k];
    }
    // Once every kind is unlocked, the first floor of a run is sure to try kinds 0 and 1.
    if (allUnlocked && counter == 0) info->mKindRate[0] = info->mKindRate[1] = 100;
    // 8.
    int32_t forcedFirst = -1, forcedSecond = -1;
    // On the first floor of a cell up to two kinds that are still locked get a certain placement,
    // in the listed order. This must follow step 7, which has just set the rates of locked kinds
    // to 0. A kind whose first slot is in use is passed over.
    if (counter % 5 == 0) {
        for (int32_t k : {2, 4, 3, 5, 1, 0}) {
            if (gCheckGameFlag(kKindUnlockFlag[k]) != 0 || info->mSlotActive[2 * k] != 0) continue;
            if (forcedFirst < 0) {
                forcedFirst = k;
            } else if (forcedSecond < 0) {
                forcedSecond = k;
            } else {
                break;
            }
            info->mKindRate[k] = 100;
        }
    }
    // 9.
    for (int32_t& e : info->mFloorEvent) e = 0;
    // At most one event comes out of this chain. A roll that succeeds while its flag is unset
    // still ends the chain, so that floor gets no event from it.
    if (gRand(100) < pick(121)) {
        info->mFloorEvent[0] = counter >= 0 && gCheckGameFlag(4603) != 0 ? 1 : 0;
    } else if (gRand(100) < pick(161)) {
        info->mFloorEvent[1] = gCheckGameFlag(4604) != 0 ? 1 : 0;
    } else if (gRand(100) < pick(141)) {
        info->mFloorEvent[2] = gCheckGameFlag(4605) != 0 ? 1 : 0;
    } else if (gRand(100) < pick(181)) {
        info->mFloorEvent[3] = gCheckGameFlag(4606) != 0 ? 1 : 0;
    }
    // 10.
    for (uint8_t& n : info->mSlotsPerKind) n = gCheckGameFlag(4160) != 0 ? 2 : 1;
    // 11.
    for (int32_t k = 0; k < kFloorKindCount; ++k) PlaceKind(info, k, counter, forcedFirst, forcedSecond);
    // 12.
    constexpr int32_t kEventOfKind[kFloorKindCount] = {-1, -1, 2, 0, 1, 3};
    // A slot placed in this cell for this floor takes effect now. Kinds 2 to 5 switch on their
    // event without asking for the flag, in addition to any event from step 9; kinds 0 and 1 only
    // change their state.
    for (int32_t s = 0; s < kFloorSlotCount; ++s) {
        if (info->mSlotActive[s] == 0 || info->mSlotState[s] != 0 || info->mSlotCell[s] != cell) continue;
        if (info->mSlotFloor[s] != floorInCell) continue;
        const int32_t kind = s / 2;
        if (kind <= 1) {
            info->mSlotState[s] = 1;
        } else {
            info->mFloorEvent[kEventOfKind[kind]] = 1;
            info->mSlotState[s] = 2;
        }
    }
    // 13.
    const float v = 0.1f - static_cast<float>(gGetCellRowValue(info, cell)) / 100.0f * 0.1f;
    // The ambient light fades with depth: a row value of 50 halves it to 0.05 and 100 makes it 0.
    for (float& a : info->mAmbient) a = v;
    info->mDirectional[0] = static_cast<float>(pick(501)) * 0.5f / 100.0f;
    info->mDirectional[1] = static_cast<float>(pick(521)) * 0.5f / 100.0f;
    info->mDirectional[2] = static_cast<float>(pick(541)) * 0.5f / 100.0f;
    SetLights(info);
    // 14.
    info->mMapWindow.mUpdate();
    // Set only after the window update, which chooses its anchor for the lowest rows only while
    // this is not yet 1.
    info->mRolled = 1;
}

void gSetItemWorldBonusValue(stcRandomFloorInfo* info, const stcItemWork* item) {
    info->mItemTableValue = item != nullptr ? item->kind : 0;
}

void gResetFloorLights(stcRandomFloorInfo* info) {
    for (float& a : info->mAmbient) a = 0.1f;
    for (float& d : info->mDirectional) d = 0.5f;
    SetLights(info);
}

// Uses the depth formula of the roll with a level given directly, so level 20 gives 0.08, while
// the directional light keeps its reset value.
void gSetFloorAmbientByLevel(stcRandomFloorInfo* info, int32_t level) {
    const float v = 0.1f - static_cast<float>(level) / 100.0f * 0.1f;
    for (float& a : info->mAmbient) a = v;
    for (float& d : info->mDirectional) d = 0.5f;
    SetLights(info);
}
