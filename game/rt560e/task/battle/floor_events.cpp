/*
 * Places the random events of a battle floor: prize objects, a resident unit, a class 5222 enemy,
 * or an exit gimmick. gRunFloorEvents picks the runners by game flags. A runner checks its
 * conditions, chooses an outcome, collects free cells into one shared list, draws from that list,
 * shows a notice with the cursor and camera moved there, and in most cases starts a script. The
 * cell list and its used marks are file-wide scratch, so they must be rebuilt before an event
 * draws. Latches in g_FloorEventState stop the exit and stage events from repeating.
 */
#include "game/rt560e/task/battle/floor_events.h"

#include <cstdio>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/enemy_generation.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/map_effect_pool.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/reserved_areas.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/traceobj/traceobj.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/battle_intro.h"
#include "game/rt560e/task/battle/intro_standins.h"
#include "platform/os/debug_output.h"

// Keeps its values between calls. mExitFired and mStageEventDone are set here but not cleared
// here, so a spent event stays spent until they are zeroed elsewhere.
stcFloorEventState g_FloorEventState = {};

namespace {

// Width of a cell in world units: cell 3 spans 36 to 48 and its centre is 42.
constexpr int32_t kFeCell = 12;
constexpr int32_t kFeGrid = 80;
constexpr int32_t kFeCandidates = kFeGrid * kFeGrid;
// Two separate limits: this one bounds the marker-checked tries for the kind-12 gimmick in
// gRunExitAreaEvent, while kFeDrawLimit bounds the random draws everywhere else.
constexpr int32_t kFeGimmickTries = 100;
constexpr int32_t kFeDrawLimit = 1000;
constexpr uint32_t kFeSecondLine = 20315;
constexpr int32_t kFeSound = 29;

// The outcome of one event. It is decided before the cell list is built, and can still change to
// kPrizes when the exit gimmick finds no cell.
enum class Choice { kPrizes, kResident, kEnemy5222, kExitGimmick, kBossExit };

// A snapshot of the units that pass Qualifies, taken once per event check. Only the first rects
// entries of inRect are counted; the others stay 0.
struct Counts {
    int32_t special = 0;    // class 5222
    int32_t residents = 0;
    int32_t moving = 0;
    int32_t inRect[kReservedRectCapacity] = {};
};

// Row i of this list belongs to g_FeUsed[i]. It has room for the whole 80 by 80 grid, so a full
// scan cannot overrun it.
int16_t g_FeCells[kFeCandidates][2];
bool g_FeUsed[kFeCandidates];

bool FeFlag(int32_t n) { return gCheckGameFlag(n) != 0; }
// Cell index to the world coordinate of its middle, e.g. 3 * 12 + 6 = 42.
float Centre(int32_t cell) { return static_cast<float>(cell * kFeCell + kFeCell / 2); }
int32_t GimmickCell(float p) { return clsMapGimmickSet::mCellOf(p); }

// Out-of-range cells count as no ground, so callers may ask for the neighbours of an edge cell
// without a check of their own. A stand height of exactly 0 also means no ground, as does any
// non-zero cell attribute.
bool Ground(int32_t x, int32_t z) {
    if (x < 0 || z < 0 || x >= kFeGrid || z >= kFeGrid) return false;
    return gGetCellStandHeight(x, z) != 0.0f && g_HexMap.mGetCellAttr(x, z) == 0;
}

// mPresent is tested first because the stored position says nothing about a gimmick that is not on
// the map.
bool OnGimmick(const stcGimmickPos& g, int32_t x, int32_t z) {
    return g.mPresent != 0 && GimmickCell(g.mX) == x && GimmickCell(g.mZ) == z;
}

// Asks each active unit about the cell instead of comparing mCellX and mCellZ.
bool Covered(int32_t x, int32_t z) {
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive() && u.mOccupiesCell(x, z)) return true;
    }
    return false;
}

// A resident unit stands for one of the explored item's resident slots.
bool IsResidentUnit(const clsCharacter& u) {
    const stcItemWork& item = g_GameWork.g_ItemWorldItem;
    const int32_t slot = u.mRecord->byte4439;
    // The slot range is tested before the slot is read. An empty slot has habitId 0, so a unit
    // whose rankValue is 0 can't match it by accident.
    return slot < kItemHabitCount && item.habit[slot].habitId != 0 && u.mRecord->rankValue == item.habit[slot].habitId;
}

// The filter shared by the counts and by EndMovesInRects. The null test on mRecord must stay ahead
// of the class test, and callers rely on it to read mRecord freely.
bool Qualifies(const clsCharacter& u) {
    return u.mIsActive() && u.mRecord != nullptr && gGetUnitLifeState(&u) != 2 &&
           !u.mRecord->mIsClassFamily370or523() && u.mRemoved == 0 && u.mRemoveTimer <= 0;
}

Counts CountUnits(int32_t rects) {
    Counts c;
    for (const clsCharacter& u : g_BattleUnits) {
        if (!Qualifies(u)) continue;
        if (u.mRecord->mIsClass5222()) ++c.special;
        if (IsResidentUnit(u)) ++c.residents;
        // A unit still walking or falling counts as moving. The exit events wait until this is 0,
        // so a unit merely passing through a rectangle does not trigger them.
        if (u.mMoveFramesLeft > 0 || u.mVel[1] < 0.0f) ++c.moving;
        for (int32_t i = 0; i < rects; ++i) {
            // Every rectangle is tested, so a unit standing where two overlap counts for both.
            if (gIsCellInReservedRect(u.mCellX, u.mCellZ, i)) ++c.inRect[i];
        }
    }
    return c;
}

// The player's units in the rectangles have used up their move.
void EndMovesInRects(int32_t rects) {
    for (clsCharacter& u : g_BattleUnits) {
        if (!Qualifies(u) || u.mSide != 0) continue;
        for (int32_t i = 0; i < rects; ++i) {
            if (!gIsCellInReservedRect(u.mCellX, u.mCellZ, i)) continue;
            // Only state 1 is advanced to 2; units in other states keep theirs. The break then
            // ends the search, as one rectangle is enough.
            if (u.mMoveState == 1) u.mMoveState = 2;
            break;
        }
    }
}

int32_t FloorLevel() {
    return static_cast<int32_t>(gCalcItemWorldEnemyLevel(&g_GameWork.g_ItemWorldItem, gGetRandomFloorLevel()));
}

void ShowEvent(uint32_t text, float x, float z) {
    const char* a = gGetText(text);
    const char* b = gGetText(kFeSecondLine);
    // A null text becomes an empty string. The notice and the sound below both carry a delay of
    // 120, so they come together; keep the two values equal.
    gShowBattleNotice(a != nullptr ? a : "", b != nullptr ? b : "", -1, 164, -1, 90, kNoticeBlue, 120);
    gEffectDelayedSE(kFeSound, 128, 0, 120);
    gCallMoveTo(&g_Cursor, x, gGetStandHeightExcept(x, z, -1), z, 20.0f);
    g_GameCamera.mSetDistance(1300.0f, 20.0f);
}

// Both wrappers end at a cell's middle. A gimmick is placed at the cell's corner (x * 12), hence
// the added 6, while a cell index goes through Centre.
void ShowAtCell(uint32_t text, int32_t cx, int32_t cz) { ShowEvent(text, Centre(cx), Centre(cz)); }
void ShowAtGimmick(uint32_t text, const stcGimmickPos& g) {
    ShowEvent(text, g.mX + kFeCell / 2, g.mZ + kFeCell / 2);
}

// Hands the event's place to the script through the shared sub-action 0, which is cleared first so
// that nothing of an earlier action remains. With atCell false the target is 0, 0 and x and z are
// ignored. The largest target, 79 * 12 + 6 = 954, fits in 16 bits.
void StartEventScript(int32_t x, int32_t z, bool atCell) {
    stcBattleAction& a = g_BattleSubActions[0];
    a.mClear();
    a.mSetSkill(0, -1);
    a.mTargetX = static_cast<int16_t>(atCell ? x * kFeCell + kFeCell / 2 : 0);
    a.mTargetZ = static_cast<int16_t>(atCell ? z * kFeCell + kFeCell / 2 : 0);
    gStartScript(static_cast<uint32_t>(gGetFloorEventScript()), &a);
}

// Refills the shared list and clears the used marks of the n rows just written. The returned count
// must be passed to the draws, since rows beyond it are stale.
int32_t BuildCells(bool survival, bool stage) {
    const int32_t n = gBuildFloorEventCells(survival, stage, g_FeCells, kFeCandidates);
    for (int32_t i = 0; i < n; ++i) g_FeUsed[i] = false;
    return n;
}

void LogSkip(const char* what) {
    char line[128];
    std::snprintf(line, sizeof line, "floor event: %s found no cell, skipped\n", what);
    platform::os::OutputDebugString(line);
}

// n prize objects of one level and type on unused cells; the first shows
// the event. False when none was placed.
bool PlacePrizes(int32_t cells, int32_t n, int32_t type, int32_t* eventX, int32_t* eventZ) {
    const int32_t level = FloorLevel();
    bool shown = false;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = gDrawUnusedCell(cells, g_FeUsed);
        if (i < 0) {
            // Running out of cells ends the loop but keeps what was already placed: with two
            // wanted and one cell free, one prize stays and the result is true.
            LogSkip("prize object");
            break;
        }
        gSpawnFloorPrizeObject(nullptr, g_FeCells[i][0], g_FeCells[i][1], level, type);
        // The event position and the notice belong to the first prize, so the camera isn't sent on
        // to the later ones.
        if (shown) continue;
        shown = true;
        *eventX = g_FeCells[i][0];
        *eventZ = g_FeCells[i][1];
        ShowAtCell(20401, *eventX, *eventZ);
    }
    return shown;
}

// The resident slot of an event: a random unsubdued one; with none, while
// slots are free, the first empty one as a new resident. -1 none.
int32_t PickResidentSlot(bool randomFirst, bool* isNew) {
    const stcItemWork& item = g_GameWork.g_ItemWorldItem;
    // The item's own slot count is capped at the array size, which keeps the loop and the open
    // list in bounds.
    const int32_t slots = item.habitSlots < kItemHabitCount ? item.habitSlots : kItemHabitCount;
    int32_t open[kItemHabitCount];
    int32_t n = 0, filled = 0;
    for (int32_t i = 0; i < slots; ++i) {
        if (item.habit[i].habitId == 0) continue;
        ++filled;
        // A multiplier of 0 marks a resident not yet subdued; only those can appear again.
        if (item.habit[i].multiplier == 0) open[n++] = i;
    }
    *isNew = false;
    // With randomFirst, existing residents come before new ones. Without it the order is reversed:
    // a free slot gets a new resident, and the first unsubdued one is used only when all slots are
    // full. With 2 of 3 slots filled and one unsubdued, true returns that one and false returns
    // the empty slot.
    if (randomFirst) {
        if (n > 0) return open[gRand(n)];
    } else if (filled >= slots) {
        return n > 0 ? open[0] : -1;
    }
    if (filled < slots) {
        *isNew = true;
        return gFirstEmptyResidentSlot(item);
    }
    return -1;
}

bool PlaceResident(int32_t cells, int32_t slot, bool isNew, int32_t* x, int32_t* z) {
    const int32_t i = gDrawUnusedCell(cells, g_FeUsed);
    if (i < 0) {
        LogSkip("resident");
        return false;
    }
    *x = g_FeCells[i][0];
    *z = g_FeCells[i][1];
    // The item is changed only once a cell has been found, so a failed placement leaves no new
    // resident in it. The slot must be filled before the spawn, which is given only the slot
    // number.
    if (isNew) gFillNewResident(&g_GameWork.g_ItemWorldItem, slot);
    gSpawnFloorResident(nullptr, *x, *z, slot, 0);
    ShowAtCell(20043, *x, *z);
    return true;
}

// Resets the mSpawn5222 state only after a cell was found, and rebuilds the height grid after the
// enemy is placed.
bool PlaceEnemy5222(int32_t cells, int32_t* x, int32_t* z) {
    const int32_t i = gDrawUnusedCell(cells, g_FeUsed);
    if (i < 0) {
        LogSkip("class-5222 enemy");
        return false;
    }
    *x = g_FeCells[i][0];
    *z = g_FeCells[i][1];
    g_FloorEventState.mSpawn5222 = 0;
    gPlaceFloorSpecialEnemy(nullptr, *x, *z, FloorLevel());
    ShowAtCell(20201, *x, *z);
    gBuildCellHeightGrid(true);
    return true;
}

// A gimmick placed on a random candidate, drawn until it takes one or
// 1,000 draws were made (each cell at most once).
template <typename Place>
bool PlaceGimmickAnywhere(int32_t cells, Place place) {
    for (int32_t draws = 0; draws < kFeDrawLimit; ++draws) {
        // Each draw marks its cell used, so a cell refused by place is not offered twice. A
        // negative index means the draw gave up, and the search ends there.
        const int32_t i = gDrawUnusedCell(cells, g_FeUsed);
        if (i < 0) break;
        if (place(g_FeCells[i][0], g_FeCells[i][1])) return true;
    }
    LogSkip("gimmick");
    return false;
}

// The gimmick set takes world coordinates, here the corner of the cell, and returns 0 when it
// refuses the place.
bool PlaceKind12(int32_t x, int32_t z) { return g_MapGimmicks.mPlaceKind12(x * kFeCell, z * kFeCell) != 0; }
bool PlaceKind11(int32_t x, int32_t z) { return g_MapGimmicks.mPlaceKind11(x * kFeCell, z * kFeCell) != 0; }

// The kind-11 gimmick as the floor's exit: its cell unmarked, the cells
// occupied again.
bool PlaceExit11(int32_t cells) {
    if (!PlaceGimmickAnywhere(cells, PlaceKind11)) return false;
    // The marker is set from the position the gimmick now holds, so this has to follow the
    // placement. 255 is the value gRunExitAreaEvent accepts as unmarked.
    gSetCellMarker(GimmickCell(g_MapGimmicks.mKind11.mX), GimmickCell(g_MapGimmicks.mKind11.mZ), 255);
    gRebuildCellOccupancy();
    return true;
}

// A shared gate for the two exit-area events; gRunModePointsEvent makes its own similar checks and
// has no map type test.
bool EventsMayRun() {
    return gCountMapEffects() == 0 && gGetBattlePhase() != 135 && g_GameWork.g_MapType == 3;
}

}  // namespace

int32_t gGetFloorEventScript() { return FeFlag(3433) ? 3600020 : 3600001; }

int32_t gFirstEmptyResidentSlot(const stcItemWork& item) {
    const int32_t slots = item.habitSlots < kItemHabitCount ? item.habitSlots : kItemHabitCount;
    for (int32_t i = 0; i < slots; ++i) {
        if (item.habit[i].habitId == 0) return i;
    }
    return -1;
}

void gFillNewResident(stcItemWork* item, int32_t slot) {
    // Accepts the -1 that gFirstEmptyResidentSlot returns for a full item, and does nothing then.
    if (item == nullptr || slot < 0 || slot >= kItemHabitCount) return;
    const uint16_t id = g_HabitDat.mPickRandomHabitForItem(*item);
    stcItemHabit& h = item->habit[slot];
    h.habitId = id;
    h.randomByte = static_cast<uint8_t>(gRandomByte());
    h.multiplier = 0;
    const stcHabitDatRow* row = g_HabitDat.mFindRow(id);
    // The level is worked out last, from the id and the cleared multiplier set above. An id
    // without a table row uses 3 in place of the row's byte.
    item->mCalcHabitLevel(&h, row != nullptr ? row->mBytes[220] : 3, 0, 0, 0);
}

// Draws by rejection and marks the result in used, so the caller doesn't have to. Because of the
// draw limit, -1 can also come back when a few cells are still free in a nearly used-up list, so
// it does not prove that the list is exhausted.
int32_t gDrawUnusedCell(int32_t count, bool* used) {
    if (count <= 0) return -1;
    for (int32_t draws = 0; draws < kFeDrawLimit; ++draws) {
        const int32_t i = gRand(count);
        if (used[i]) continue;
        used[i] = true;
        return i;
    }
    return -1;
}

// Scans the grid row by row and keeps the cells where something can be placed, returning how many
// were written. The stage variant is looser: it accepts ground with no neighbouring ground and
// cells under the kind-12 and sub gimmicks. The survival variant is stricter and drops map cells
// whose m_cellFlags2 entry is 0.
int32_t gBuildFloorEventCells(bool survival, bool stage, int16_t (*out)[2], int32_t capacity) {
    const clsMapGimmickSet& g = g_MapGimmicks;
    int32_t sx = 0, sz = 0;
    g.mGetStartMarkerCell(&sx, &sz);
    const int32_t kx = GimmickCell(g.mKind11.mX), kz = GimmickCell(g.mKind11.mZ);
    int32_t n = 0;
    for (int32_t z = 0; z < kFeGrid; ++z) {
        for (int32_t x = 0; x < kFeGrid; ++x) {
            if (!Ground(x, z)) continue;
            // One ground cell at a side is enough; a cell touching ground only at a corner is
            // dropped.
            if (!stage && !Ground(x + 1, z) && !Ground(x - 1, z) && !Ground(x, z + 1) && !Ground(x, z - 1)) continue;
            if ((x == sx && z == sz) || (x == kx && z == kz)) continue;
            if (!stage) {
                if (OnGimmick(g.mKind12, x, z)) continue;
                bool sub = false;
                for (const stcGimmickPos& s : g.mSub) sub = sub || OnGimmick(s, x, z);
                if (sub) continue;
            }
            // The size tests come first so that mCellIndex is asked only about cells inside the
            // map, which can be smaller than the 80 by 80 grid.
            if (survival && x < g_HexMap.m_width && z < g_HexMap.m_height &&
                g_HexMap.m_cellFlags2[g_HexMap.mCellIndex(x, z)] == 0)
                continue;
            if (Covered(x, z)) continue;
            // A full output ends the scan early with the cells found so far.
            if (n >= capacity) return n;
            out[n][0] = static_cast<int16_t>(x);
            out[n][1] = static_cast<int16_t>(z);
            ++n;
        }
    }
    return n;
}

void gRunExitAreaEvent() {
    stcReservedAreaState& area = *gGetReservedAreaState();
    stcFloorEventState& st = g_FloorEventState;
    if (area.mEnabled == 0 || st.mExitFired != 0 || !EventsMayRun()) return;
    const Counts c = CountUnits(1);
    // Written before the moving test, so the progress follows the units even while the event is
    // still waiting.
    area.mProgress[0] = static_cast<uint8_t>(c.inRect[0]);
    if (c.moving > 0 || c.inRect[0] < area.mRequired[0]) return;
    EndMovesInRects(1);
    // Latched before anything is placed: if no cell turns up, the event is spent all the same and
    // is not tried again.
    st.mExitFired = 1;
    const stcRandomFloorInfo& info = g_RandomFloorInfo;
    const bool gimmick12 = g_MapGimmicks.mKind12.mPresent != 0;
    // The roll runs from 0 to 100 and the thresholds are inclusive. With T0 = 40, T2 = 60 and T3 =
    // 80, a roll of 30 gives prizes. A roll of 50 gives a resident if none is on the floor and a
    // slot is found; otherwise it falls through to the class 5222 test, as 50 is also within 80. A
    // roll of 90 gives the exit gimmick. A kind-12 gimmick already present turns both of the last
    // two into prizes.
    const int32_t r = gRand(101);
    Choice choice;
    int32_t slot = -1;
    bool isNew = false;
    if (r <= info.mEventThresholdT0) {
        choice = Choice::kPrizes;
    } else {
        if (c.residents == 0 && r <= info.mEventThresholdT2) slot = PickResidentSlot(true, &isNew);
        if (slot >= 0) choice = Choice::kResident;
        else if (c.special == 0 && r <= info.mEventThresholdT3) choice = gimmick12 ? Choice::kPrizes : Choice::kEnemy5222;
        else choice = gimmick12 ? Choice::kPrizes : Choice::kExitGimmick;
    }
    const int32_t cells = BuildCells(false, false);
    int32_t x = 0, z = 0;
    bool atCell = true;
    bool placed = false;
    if (choice == Choice::kExitGimmick) {
        st.mExitStep = 0;
        for (int32_t t = 0; t < kFeGimmickTries && cells > 0 && !placed; ++t) {
            const int32_t i = gRand(cells);
            // Skips marked cells. These draws don't touch g_FeUsed, so the same cell may come up
            // twice, and the prize fallback still finds the whole list unused.
            if (gGetCellMarker(g_FeCells[i][0], g_FeCells[i][1]) != 255) continue;
            placed = PlaceKind12(g_FeCells[i][0], g_FeCells[i][1]);
        }
        if (placed) {
            g_BattleWork.roomEventKind = 0;
            ShowAtGimmick(20393, g_MapGimmicks.mKind12);
            atCell = false;
        } else {
            // The switch below then places prizes at a cell, which is why atCell is left true
            // here.
            choice = Choice::kPrizes;
        }
    }
    switch (choice) {
    case Choice::kPrizes: {
        const int32_t n = 1 + gRand(2);
        // With mEventShareS2 = 20 the limit is 50, so rolls 0 to 49 give type 1 and the rest type
        // 2. From 70 upwards the result is always type 2.
        const int32_t type = gRand(100) < 70 - info.mEventShareS2 ? 1 : 2;
        placed = PlacePrizes(cells, n, type, &x, &z);
        break;
    }
    case Choice::kResident: placed = PlaceResident(cells, slot, isNew, &x, &z); break;
    case Choice::kEnemy5222: placed = PlaceEnemy5222(cells, &x, &z); break;
    default: break;
    }
    // The script runs only when something was placed; x and z are meaningful only in that case.
    if (placed) StartEventScript(x, z, atCell);
}

// The variant with several rectangles: each must hold its required number of units at the same
// time, and nothing may be moving. Like gRunExitAreaEvent, it latches before it places.
void gRunSurvivalExitEvent() {
    stcReservedAreaState& area = *gGetReservedAreaState();
    stcFloorEventState& st = g_FloorEventState;
    if (area.mEnabled == 0 || st.mExitFired != 0 || !EventsMayRun()) return;
    const int32_t rects = gGetReservedRectCount();
    const Counts c = CountUnits(rects);
    for (int32_t i = 0; i < rects; ++i) area.mProgress[i] = static_cast<uint8_t>(c.inRect[i]);
    if (c.moving > 0) return;
    for (int32_t i = 0; i < rects; ++i) {
        if (c.inRect[i] < area.mRequired[i]) return;
    }
    EndMovesInRects(rects);
    st.mExitFired = 1;
    const stcRandomFloorInfo& info = g_RandomFloorInfo;
    const bool gimmick12 = g_MapGimmicks.mKind12.mPresent != 0;
    // Below level 60 the limit is 100, and as the roll ends at 99 the class 5222 branch can't be
    // reached. From level 60 on, rolls 80 to 99 lead there.
    const int32_t q = gGetRandomFloorLevel() < 60 ? 100 : 80;
    const int32_t r = gRand(100);
    Choice choice = Choice::kPrizes;
    int32_t prizes = 1;
    int32_t slot = -1;
    bool isNew = false;
    const auto prizesOrExit = [&]() {
        if (gRand(100) >= 50 || !gimmick12) {
            prizes = 1 + gRand(2);
            return Choice::kPrizes;
        }
        return Choice::kExitGimmick;
    };
    if (r < 50) {
        prizes = 2 + gRand(2);
    } else if (r < q) {
        if (c.residents == 0) slot = PickResidentSlot(false, &isNew);
        choice = slot >= 0 ? Choice::kResident : prizesOrExit();
    } else {
        choice = c.special == 0 ? Choice::kEnemy5222 : prizesOrExit();
    }
    // These flags override whatever was rolled. That is harmless at this point, since the choice
    // has changed nothing yet: a new resident is written to the item only in PlaceResident.
    if (FeFlag(3431) && FeFlag(3433) && !FeFlag(3432) && !FeFlag(3430)) choice = Choice::kBossExit;
    const int32_t cells = BuildCells(true, false);
    int32_t x = 0, z = 0;
    bool placed = false, atCell = true;
    switch (choice) {
    case Choice::kPrizes: {
        const int32_t type = gRand(100) < info.mEventShareS1 ? 1 : 2;
        placed = PlacePrizes(cells, prizes, type, &x, &z);
        break;
    }
    case Choice::kExitGimmick:
        placed = PlaceGimmickAnywhere(cells, PlaceKind12);
        if (placed) ShowAtGimmick(20393, g_MapGimmicks.mKind12);
        atCell = false;
        break;
    case Choice::kResident: placed = PlaceResident(cells, slot, isNew, &x, &z); break;
    case Choice::kEnemy5222: placed = PlaceEnemy5222(cells, &x, &z); break;
    case Choice::kBossExit:
        placed = PlaceExit11(cells);
        if (placed) {
            // The boss is placed only after the exit exists, so a floor without a cell for the
            // exit gets neither.
            gPlaceFloorBoss(0, 0, 3, 0);
            g_BattleWork.roomEventKind = 0;
            ShowAtGimmick(20427, g_MapGimmicks.mKind11);
        }
        atCell = false;
        break;
    }
    if (placed) StartEventScript(x, z, atCell);
}

void gRunModePointsEvent() {
    const stcBattleNoticeHooks& notices = gBattleNoticeHooks();
    // An unset window hook counts as no open windows.
    const int32_t windows = notices.mOpenWindowCount != nullptr ? notices.mOpenWindowCount() : 0;
    if (gBattleTaskHooks().mEffectPopupCount() > 0 || windows > 0) return;
    if (gCountMapEffects() != 0 || gGetBattlePhase() == 135) return;
    if (gGetModePointValue() < g_FloorEventState.mPointsNeeded || script.mIsAnyScriptRunning()) return;
    // This takes the place of a latch: once the kind-11 exit stands, the event can't run again. If
    // PlaceExit11 fails, a later call tries again.
    if (g_MapGimmicks.mKind11.mPresent != 0) return;
    const int32_t cells = BuildCells(false, false);
    if (!PlaceExit11(cells)) return;
    g_BattleWork.roomEventKind = 0;
    ShowAtGimmick(20427, g_MapGimmicks.mKind11);
    StartEventScript(0, 0, false);
}

void gRunStageExitEvent() {
    stcFloorEventState& st = g_FloorEventState;
    if (g_GameWork.g_MapType != 5 || FeFlag(3435) || st.mStageEventDone != 0) return;
    for (const clsCharacter& u : g_BattleUnits) {
        // Any living unit with a class id from 4800 to 4899 holds the event back.
        if (u.mIsActive() && u.mRecord != nullptr && gGetUnitLifeState(&u) != 2 && u.mRecord->classId / 100 == 48) return;
    }
    const int32_t stage = g_PendingLevelGain;
    bool othersDone = false;
    if (stage != 8) {
        // Entry 8 doesn't count as another finished stage, and stage 8 itself ignores the others
        // altogether.
        for (int32_t i = 0; i < 10; ++i) othersDone = othersDone || (i != 8 && st.mStageDone[i] != 0);
    }
    const bool gimmick12 = g_MapGimmicks.mKind12.mPresent != 0;
    // The range test protects the ten-entry array from a stage number outside it.
    const bool stageDone = stage >= 0 && stage < 10 && st.mStageDone[stage] != 0;
    const auto window = [](uint32_t second, int32_t delay) {
        const char* a = gGetText(20114);
        const char* b = gGetText(second);
        gShowBattleNotice(a != nullptr ? a : "", b != nullptr ? b : "", -1, 164, -1, 120, kNoticeBlue, delay);
    };
    if (stageDone || gimmick12 || othersDone) {
        // In this branch no new gimmick is placed; the exit is only announced and opened. Stages
        // up to 7 always pass, stage 8 needs the kind-12 gimmick, and from 9 on nothing happens.
        if (stage + 1 < 9 || (stage + 1 == 9 && gimmick12)) {
            window(20258, 0);
            gPlaySe(kFeSound);
            st.mStageEventDone = 1;
            g_MapGimmicks.mFloorExitOpen = 1;
            gCharaFloorAddValue(nullptr, 5);
        }
        return;
    }
    const int32_t cells = BuildCells(false, true);
    // Returns before mStageEventDone is set, so a failed placement is repeated on a later call.
    if (!PlaceGimmickAnywhere(cells, PlaceKind12)) return;
    g_BattleWork.roomEventKind = 2;
    window(20394, 0);
    gPlaySe(kFeSound);
    if (stage < 9) {
        // The second window and its sound both wait 120, so they follow the first pair instead of
        // covering it.
        window(20258, 120);
        gEffectDelayedSE(kFeSound, 128, 0, 120);
    }
    const stcGimmickPos& g = g_MapGimmicks.mKind12;
    gCallMoveTo(&g_Cursor, g.mX + kFeCell / 2, gGetStandHeight(g.mX + kFeCell / 2, g.mZ + kFeCell / 2),
                g.mZ + kFeCell / 2, 20.0f);
    g_GameCamera.mSetDistance(1300.0f, 20.0f);
    st.mStageEventDone = 1;
    g_MapGimmicks.mFloorExitOpen = 1;
    gCharaFloorAddValue(nullptr, 5);
}

// Call order and flag order both matter. The stage event goes first and tests its own conditions.
// Flag 3433 then wins over 3435, which wins over 3434. With 3434 the exit area runs before the
// points event, so an effect it starts can hold the points event back through the map effect
// count.
void gRunFloorEvents() {
    gRunStageExitEvent();
    if (FeFlag(3433)) {
        gRunSurvivalExitEvent();
    } else if (FeFlag(3435)) {
        return;
    } else if (FeFlag(3434)) {
        gRunExitAreaEvent();
        gRunModePointsEvent();
    } else {
        gRunExitAreaEvent();
    }
}
