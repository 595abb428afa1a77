/*
 * Runs the opening of a battle: cursor and camera tour the listed units, then random floor events
 * may play before control passes to the start phase. Each phase function runs one frame, moving
 * the shared introTimer and firing a step when the timer crosses its frame number. A phase hands
 * over by setting the next phase, and the event phases expect the timer at -1 so that their first
 * running frame is 0. The placing events share one template, which picks a cell, places a unit and
 * starts a script; their ends lead to phase 10016 with a talk. Some placements go through a
 * replaceable table of hooks.
 */
#include "game/rt560e/screens/battle/battle_intro.h"

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/battle_results.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/enemy_generation.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/field/traceobj/traceobj.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/screens/battle/intro_standins.h"

namespace {

// Edge of a map cell in world units; cell indices are multiplied by it to get positions.
constexpr int32_t kIntroCell = 12;
// The special-enemy event's enemy: class 5222 on team 2.
constexpr int32_t kSpecialEnemyClass = 5222;
constexpr int32_t kSpecialEnemySide = 2;
constexpr float kIntroGravity = 0.163f;
constexpr int32_t kShowAnimation = 9010;
// The second kind marks side 2 units during the ship tour, except those of class 5222.
constexpr int32_t kShowKind = 16, kShowKindSide2 = 18;
constexpr int32_t kShowFrames = 100;
constexpr int32_t kShowSound = 730;
constexpr int32_t kShowRate = 22050;
constexpr float kShowLift = 16.0f;
constexpr int32_t kMoveFrames = 10;
constexpr int32_t kShipMoveFrames = 5;
constexpr int32_t kEventClass = 5222;
constexpr int32_t kMaxEventLevel = 9999;
constexpr int32_t kPhaseStart = BATTLE_PHASE_START_BASE;
constexpr int32_t kMessageY = 164;
constexpr int32_t kMessageFrames = 60;
constexpr uint32_t kEventTitle = 20199;

stcBattleWork& W() { return g_BattleWork; }
bool TalkActive() { return script.mIsTalkActive(); }
// Cell 3 gives 3 * 12 + 6 = 42, the middle of the span 36 to 48.
float CellCentre(int32_t cell) { return static_cast<float>(cell * kIntroCell + kIntroCell / 2); }
// The integer division truncates toward zero, so negatives take one more off: 30.0 gives cell 2,
// while -5.0 gives -1 and not 0.
int32_t CellOf(float v) { return static_cast<int32_t>(v) / kIntroCell - (v < 0.0f ? 1 : 0); }

// Cursor and camera to the centre of the cell at its standing height.
void MoveToCell(int32_t cx, int32_t cz, float frames, float lift) {
    const float x = CellCentre(cx), z = CellCentre(cz);
    const float y = gGetStandHeight(x, z);
    // The lift applies to the cursor alone; the camera aims at the standing height itself.
    gCallMoveTo(&g_Cursor, x, y - lift, z, frames);
    g_GameCamera.mSetTarget(x, y, z, frames);
}

// Gravity is switched off along with the vertical speed, so that the cursor is not pulled down
// while it is being moved from place to place.
void StopCursor() {
    g_Cursor.mVel[1] = 0.0f;
    g_Cursor.mGravity = 0.0f;
}

// Counterpart of StopCursor: the fall starts from zero speed with gravity restored. The phases
// call it just before they hand over to the start phase.
void LandCursor() {
    g_Cursor.mVel[1] = 0.0f;
    g_Cursor.mGravity = kIntroGravity;
}

// The marker's world position is turned into a cell and back, so the cursor ends at the cell's
// centre even when the marker lies off centre.
void ToStartMarker() {
    StopCursor();
    MoveToCell(CellOf(g_MapGimmicks.mStart.mX), CellOf(g_MapGimmicks.mStart.mZ), static_cast<float>(kMoveFrames), 0.0f);
}

void ShowAt(float x, float y, float z, int32_t kind) {
    stcEffectPlacement at{};
    at.mX = x;
    at.mY = y - kShowLift;
    at.mDepth = z;
    gEffectAnime(kShowAnimation, kind, kShowFrames, 100.0f, 100.0f, &at, &g_GameCamera, 0);
    gPlaySeRate(kShowSound, kShowRate);
}

// An index without a unit is skipped silently: nothing moves and no effect or sound plays, but the
// caller's time slot still passes.
void ShowUnit(int32_t index, float frames, int32_t kind) {
    const clsCharacter* u = gGetBattleUnit(index);
    if (u == nullptr) return;
    MoveToCell(u->mCellX, u->mCellZ, frames, 0.0f);
    ShowAt(u->mPos[0], u->mPos[1], u->mPos[2], kind);
}

// The next unit from the end of the list; nothing when it is used up.
bool ShowNextListed(float frames, bool shipTour) {
    stcBattleWork& w = W();
    if (w.introListCount <= 0) return false;
    // The count is used as an array index below, so it is clamped to the array's size first.
    if (w.introListCount > kIntroListSize) w.introListCount = kIntroListSize;
    --w.introListCount;
    const int32_t index = w.introList[w.introListCount];
    int32_t kind = kShowKind;
    if (shipTour) {
        const clsCharacter* u = gGetBattleUnit(index);
        // Class 5222 keeps the ordinary kind even on side 2, so it has to be ruled out before the
        // side is tested.
        const bool special = u != nullptr && u->mRecord != nullptr && u->mRecord->mIsClass5222();
        if (u != nullptr && !special && u->mSide == 2) kind = kShowKindSide2;
    }
    ShowUnit(index, frames, kind);
    return true;
}

// The tour's length is computed from this total and not from introListCount, which shrinks as
// units are shown. It is clamped to the list's capacity so that the end frames match what can be
// shown.
int32_t ListedTotal() {
    const int32_t total = W().introListTotal;
    return total < 0 ? 0 : (total > kIntroListSize ? kIntroListSize : total);
}

// Map type 3 needs just the gimmick to be present; map type 5 also needs a pending level gain of
// exactly 8.
bool GimmickOpening() {
    const uint8_t mapType = g_GameWork.g_MapType;
    const bool present = g_MapGimmicks.mKind12.mPresent != 0;
    return (mapType == 3 && present) || (mapType == 5 && present && g_PendingLevelGain == 8);
}

// The follow-up after the tour: an event phase (timer -1), else the way
// back to the start marker.
void FollowUp(bool withGimmick) {
    const int32_t next = gIntroNextEventPhase(withGimmick);
    if (next != 0) {
        W().introTimer = -1;
        gSetBattlePhaseClear(next);
        return;
    }
    ToStartMarker();
}

void Message(uint32_t second) {
    const char* a = gGetText(kEventTitle);
    const char* b = gGetText(second);
    // A text that is not found is replaced by an empty string, so the notice call gets no null
    // pointer.
    gShowBattleNotice(a != nullptr ? a : "", b != nullptr ? b : "", -1, kMessageY, -1, kMessageFrames, kNoticeBlue, 0);
}

// The event action record on the new unit at the cell, the script started,
// cursor and camera to the cell.
void EventStep(int32_t cx, int32_t cz, int32_t unit, uint32_t scriptNumber) {
    // Sub-action 0 is shared with EventEnd, which reads its mScriptDone. The record is cleared and
    // filled before the script starts, since the script is given a pointer to it.
    stcBattleAction& a = g_BattleSubActions[0];
    a.mClear();
    a.mSetSkill(0, -1);
    const float x = CellCentre(cx), z = CellCentre(cz);
    const float y = gGetStandHeight(x, z);
    // The record's point is in world units, at the cell centre.
    a.mTargetX = static_cast<int16_t>(x);
    a.mTargetY = static_cast<int16_t>(y);
    a.mTargetZ = static_cast<int16_t>(z);
    a.mAddTarget(0, unit);
    gStartScript(scriptNumber, &a);
    gCallMoveTo(&g_Cursor, x, y - kShowLift, z, static_cast<float>(kMoveFrames));
    g_GameCamera.mSetTarget(x, y, z, static_cast<float>(kMoveFrames));
}

// The picked values are used as cell indices, not world positions, so they are not divided by the
// cell size. On failure the outputs are left untouched.
bool PickEventCell(int32_t* cx, int32_t* cz) {
    float fx = 0.0f, fz = 0.0f;
    if (g_HexMap.mPickRandomFreeCell(&fx, &fz, 0, 0) == 0) return false;
    *cx = static_cast<int32_t>(fx);
    *cz = static_cast<int32_t>(fz);
    return true;
}

bool ShipFloor() { return gCheckGameFlag(3430) != 0; }

int32_t FloorLevel() {
    const int64_t level = gCalcItemWorldEnemyLevel(&g_GameWork.g_ItemWorldItem, gGetRandomFloorLevel());
    return static_cast<int32_t>(level);
}

// Takes 64 bits so that a level already multiplied by a percentage is capped before it is
// narrowed. There is no lower bound.
int32_t CapLevel(int64_t level) { return level > kMaxEventLevel ? kMaxEventLevel : static_cast<int32_t>(level); }

// The end of an event phase: once its script finished after `after`
// frames, back to the start marker with the event's talk.
void EventEnd(int32_t after, int32_t talk) {
    stcBattleWork& w = W();
    // Both conditions must hold: a script that ends early waits for the frame, and one that runs
    // long holds the phase while the timer keeps counting.
    if (w.introTimer < after || g_BattleSubActions[0].mScriptDone != 1) return;
    w.introTimer = -1;
    gSetBattlePhaseClear(BATTLE_PHASE_INTRO_10016);
    script.mStartTalk(talk, 0, 0, nullptr);
}

// True on the one frame where the timer crosses the value: 29 to 30 passes 30, and 30 to 31 does
// not. The first argument must be what Advance returned this frame. Once a step has reset the
// timer to -1, tests against later values fail.
bool TimerAt(int32_t before, int32_t value) { return before < value && W().introTimer >= value; }

// The timer moves by the running frames; true when it passed `value` this
// frame (a paused frame passes nothing).
int32_t Advance() {
    stcBattleWork& w = W();
    const int32_t before = w.introTimer;
    w.introTimer += gIsGameRunning();
    return before;
}

// The first habit entry free among the item's slots, when no unsubdued
// resident is there; -1 otherwise.
int32_t FreeHabitEntry(const stcItemWork& item) {
    // Both the item's own slot count and the array size bound the search. With three slots holding
    // a habit of multiplier 2, then two empty ones, the result is 1; with zero slots it is -1.
    const int32_t n = item.habitSlots < kItemHabitCount ? item.habitSlots : kItemHabitCount;
    int32_t free = -1;
    for (int32_t i = 0; i < n; ++i) {
        const stcItemHabit& h = item.habit[i];
        // This test covers the slots after a free one too, which is why the loop does not stop at
        // the first free entry.
        if (h.habitId != 0 && h.multiplier == 0) return -1;
        if (h.habitId == 0 && free < 0) free = i;
    }
    return free;
}

void AddHabitEntry() {
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    const int32_t i = FreeHabitEntry(item);
    if (i < 0) return;
    const uint16_t id = g_HabitDat.mPickRandomHabitForItem(item);
    stcItemHabit& h = item.habit[i];
    h.habitId = id;
    h.randomByte = static_cast<uint8_t>(gRandomByte());
    // Multiplier 0 with a habit id is what FreeHabitEntry treats as unsubdued, so this entry
    // blocks another from being added while it stays that way.
    h.multiplier = 0;
    const stcHabitDatRow* row = g_HabitDat.mFindRow(id);
    item.mCalcHabitLevel(&h, row != nullptr ? row->mBytes[220] : 3, 0, 0, 0);
    stcBattleWork& w = W();
    // The slot index is noted for later use if the list has room; the habit itself is on the item
    // either way.
    if (w.newHabitCount >= 0 && w.newHabitCount < kNewHabitSlotCapacity) w.newHabitSlots[w.newHabitCount++] = i;
}

}  // namespace

namespace {
// The defaults place nothing: -1 means no unit, which makes a placing event end at once. The
// resident hook differs and answers 1.
int32_t NoHabitUnitPlaced(int32_t, int32_t) { return -1; }
int32_t NoFloorBossPlaced(int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t NoPrizeObjectPlaced(int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t NoSpecialEnemyPlaced(int32_t, int32_t, int32_t) { return -1; }
int32_t NoResidentPlaced(int32_t, int32_t, int32_t) { return 1; }
const stcIntroPlacementHooks kDefaultIntroPlacement = {NoHabitUnitPlaced, NoFloorBossPlaced, NoPrizeObjectPlaced,
                                                      NoSpecialEnemyPlaced, NoResidentPlaced};
const stcIntroPlacementHooks* g_IntroPlacement = &kDefaultIntroPlacement;
}  // namespace

const stcIntroPlacementHooks& gIntroPlacementHooks() { return *g_IntroPlacement; }
// The table is kept by pointer and not copied, so it must outlive its use here. Null brings the
// defaults back.
void gSetIntroPlacementHooks(const stcIntroPlacementHooks* hooks) {
    g_IntroPlacement = hooks != nullptr ? hooks : &kDefaultIntroPlacement;
}

int32_t gPlaceFloorHabitUnit(int32_t cx, int32_t cz) { return g_IntroPlacement->mPlaceHabitUnit(cx, cz); }
int32_t gPlaceFloorBoss(int32_t cx, int32_t cz, int32_t kind, int32_t positionKind) {
    return g_IntroPlacement->mPlaceFloorBoss(cx, cz, kind, positionKind);
}
bool gSpawnFloorPrizeObject(void*, int32_t cx, int32_t cz, int32_t level, int32_t type) {
    // Turns the hook's unit index into success or failure; index 0 counts as placed.
    return g_IntroPlacement->mPlacePrizeObject(cx, cz, level, type) >= 0;
}
int32_t gPlaceFloorSpecialEnemy(void*, int32_t cx, int32_t cz, int32_t level) {
    return g_IntroPlacement->mPlaceSpecialEnemy(cx, cz, level);
}
int32_t gSpawnFloorResident(void*, int32_t cx, int32_t cz, int32_t slot, int32_t) {
    return g_IntroPlacement->mPlaceResident(cx, cz, slot);
}

// The order is the priority: the gimmick view, the four floor events by index, then the map's
// event area. Floor events of {0, 1, 0, 1} give phase 10014, and the fourth entry is not reached.
// Zero means that no event follows.
int32_t gIntroNextEventPhase(bool withGimmick) {
    if (withGimmick && GimmickOpening()) return BATTLE_PHASE_INTRO_10012;
    static constexpr int32_t kEventPhases[4] = {BATTLE_PHASE_INTRO_10013, BATTLE_PHASE_INTRO_10014,
                                                BATTLE_PHASE_INTRO_10015, BATTLE_PHASE_INTRO_10017};
    for (int32_t k = 0; k < 4; ++k) {
        if (g_RandomFloorInfo.mFloorEvent[k] != 0) return kEventPhases[k];
    }
    if (g_HexMap.m_eventAreaFlag != 0) return BATTLE_PHASE_INTRO_10018;
    return 0;
}

// Shows one listed unit every 30 frames, from the end of the list, and stands still during a talk.
// With three units they appear at frames 0, 30 and 60, the follow-up comes at 120 and the landing
// at 130. An empty list gives 30 and 40.
void gIntroShowUnitsPhase() {
    if (TalkActive()) return;
    stcBattleWork& w = W();
    const int32_t before = Advance();
    const int32_t t = w.introTimer;
    // The comparison with the old value stops a pause on a multiple of 30 from showing another
    // unit each frame.
    if (t != before && t >= 0 && t % 30 == 0 && w.introListCount > 0) {
        StopCursor();
        ShowNextListed(static_cast<float>(kMoveFrames), false);
    }
    const int32_t total = ListedTotal();
    if (TimerAt(before, 30 * total + 30)) {
        FollowUp(true);
        // A changed phase means that an event has taken over, so the landing and the start phase
        // are left to the phases after it.
        if (gGetBattlePhase() != BATTLE_PHASE_INTRO_10010) return;
    }
    if (TimerAt(before, 30 * total + 40)) {
        LandCursor();
        gSetBattlePhaseClear(kPhaseStart);
    }
}

// Shows the units at twice the pace of the ordinary tour, then checks boarding and starts the ship
// script. With four units they appear at frames 0, 15, 30 and 45, the cursor heads back at 75 and
// the battle is handed on at 90.
void gIntroShipTourPhase() {
    if (TalkActive()) return;
    stcBattleWork& w = W();
    // The list is built while the timer is still -1. If the game is paused then, it is simply
    // built again from zero on the next call.
    if (w.introTimer == -1) {
        int32_t n = 0;
        // The list is consumed from its end, so class 5222 units from the second pass are shown
        // first, then the present ones by falling index. A unit that meets both tests is listed
        // twice.
        for (int32_t pass = 0; pass < 2; ++pass) {
            for (int32_t i = 0; i < kBattleUnitCount && n < kIntroListSize; ++i) {
                const clsCharacter& u = g_BattleUnits[i];
                if (!u.mIsActive() || u.mRecord == nullptr) continue;
                const bool listed = pass == 0 ? u.mPresent != 0 : u.mRecord->mIsClass5222();
                if (listed) w.introList[n++] = i;
            }
        }
        w.introListCount = w.introListTotal = n;
    }
    const int32_t before = Advance();
    const int32_t t = w.introTimer;
    if (t != before && t >= 0 && t % 15 == 0) ShowNextListed(static_cast<float>(kShipMoveFrames), true);
    const int32_t total = ListedTotal();
    if (TimerAt(before, 15 * total + 15)) ToStartMarker();
    if (TimerAt(before, 15 * total + 30)) {
        for (clsCharacter& u : g_BattleUnits) {
            if (u.mIsActive()) u.mCheckShipBoarding();
        }
        LandCursor();
        gSetBattlePhaseClear(kPhaseStart);
        gPushBattlePhase(BATTLE_PHASE_SCRIPT_WAIT_9001);
        stcBattleAction& a = g_BattleSubActions[0];
        a.mClear();
        // The done flag is reset before the script starts, so that an earlier script's end is not
        // taken for this one's.
        a.mScriptDone = 0;
        gSetShipFloorState(1, 0);
        gStartScript(gGetOption(14) != 0 ? 3702001 : 3701999, &a);
    }
}

// Moves to the gimmick's cell at frame 0 and marks it, looks for the next event at 40, and lands
// at 50 if there was none.
void gIntroGimmickViewStep() {
    const int32_t before = Advance();
    if (TimerAt(before, 0)) {
        const stcGimmickPos& g = g_MapGimmicks.mKind12;
        const int32_t cx = CellOf(g.mX), cz = CellOf(g.mZ);
        MoveToCell(cx, cz, static_cast<float>(kMoveFrames), 0.0f);
        const float x = CellCentre(cx), z = CellCentre(cz);
        ShowAt(x, gGetStandHeight(x, z), z, kShowKind);
    }
    if (TimerAt(before, 40)) {
        // The gimmick is left out here: its condition still holds, so asking for it again would
        // return this same phase and repeat the view.
        FollowUp(false);
        if (gGetBattlePhase() != BATTLE_PHASE_INTRO_10012) return;
    }
    if (TimerAt(before, 50)) {
        LandCursor();
        gSetBattlePhaseClear(kPhaseStart);
    }
}

namespace {

// The common steps of the three placing events: the cell and the unit at
// frame 0 (none: straight back), the messages at 60, the end from 161.
template <typename Place>
void PlacingEvent(Place place, uint32_t scriptNumber, uint32_t message, int32_t talk) {
    const int32_t before = Advance();
    if (TimerAt(before, 0)) {
        int32_t cx = 0, cz = 0;
        // The placing function runs only when a cell was found, so its side effects, such as
        // random draws or a new habit entry, do not happen on a full map.
        const int32_t unit = PickEventCell(&cx, &cz) ? place(cx, cz) : -1;
        if (unit < 0) {
            W().introTimer = -1;
            gSetBattlePhaseClear(BATTLE_PHASE_INTRO_10016);
            return;
        }
        EventStep(cx, cz, unit, scriptNumber);
    }
    if (TimerAt(before, 60)) Message(message);
    EventEnd(161, talk);
}

}  // namespace

void gIntroObjectEventPhase() {
    PlacingEvent(
        [](int32_t cx, int32_t cz) {
            int64_t level = FloorLevel();
            int32_t type = gPickObjectType(g_RandomFloorInfo.mObjectRateA, g_RandomFloorInfo.mObjectRateB);
            if (ShipFloor()) {
                // Scales by a random percentage from 100 up: level 200 with a draw of 50 becomes
                // 200 * 150 / 100 = 300. Multiplying before dividing keeps the fraction from being
                // lost.
                level = level * (gRand(100) + 100) / 100;
                // On a ship floor the type picked above is replaced. The first draw decides type
                // 1; a second, separate draw chooses between 0 and 2.
                if (gRand(101) < 30) type = 1;
                else type = gRand(101) > 59 ? 0 : 2;
            }
            return gSpawnMapObjectUnit(cx, cz, CapLevel(level), type, 0);
        },
        3600002, 20402, 2002032);
}

void gIntroHabitEventPhase() {
    PlacingEvent(
        [](int32_t cx, int32_t cz) {
            // The habit entry is written to the item before the hook runs, so the hook can already
            // find it there.
            AddHabitEntry();
            return gPlaceFloorHabitUnit(cx, cz);
        },
        3600003, 20045, 2002033);
}

void gIntroSpecialEnemyEventPhase() {
    PlacingEvent(
        [](int32_t cx, int32_t cz) {
            int64_t level = FloorLevel();
            // The percentage starts at 250 here: level 4000 with a draw of 50 becomes 12000, which
            // CapLevel then cuts to 9999.
            if (ShipFloor()) level = level * (gRand(250) + 250) / 100;
            const int32_t unit = gSpawnEnemy(kSpecialEnemyClass, kSpecialEnemySide, CapLevel(level),
                                             static_cast<float>(cx * kIntroCell + 6), gGetCellStandHeight(cx, cz),
                                             static_cast<float>(cz * kIntroCell + 6), gRand(4) * 90, 0, false);
            // The cell's standing height is refreshed before EventStep reads it to place the
            // target point, cursor and camera.
            gUpdateCellStandHeight(cx, cz);
            return unit;
        },
        3600004, 20202, 2002034);
}

// Heads for the start marker at frame 0 and lands at frame 10, the length of that move, so gravity
// does not return while the cursor is still travelling. The timer is left at -1.
void gIntroReturnPhase() {
    const int32_t before = Advance();
    if (TimerAt(before, 0)) ToStartMarker();
    if (TimerAt(before, 10)) {
        W().introTimer = -1;
        LandCursor();
        gSetBattlePhaseClear(kPhaseStart);
    }
}

// Unlike the placing events it picks no cell and adds no target, so the cursor stays where it is.
// The script starts at frame 11, well before EventEnd begins to read its done flag at 116.
void gIntroScriptEventPhase() {
    const int32_t before = Advance();
    if (TimerAt(before, 11)) {
        stcBattleAction& a = g_BattleSubActions[0];
        a.mClear();
        a.mScriptDone = 0;
        gStartScript(3600005, &a);
    }
    if (TimerAt(before, 55)) Message(20403);
    EventEnd(116, 2002035);
}

void gIntroTalkEventPhase() {
    const int32_t before = Advance();
    (void)before;
    stcBattleWork& w = W();
    // Compares the timer directly instead of its crossing; the reset and phase change that follow
    // keep the talk from starting twice. Counting from -1 by single frames, it fires at 31.
    if (w.introTimer > 30) {
        w.introTimer = -1;
        gSetBattlePhaseClear(BATTLE_PHASE_INTRO_10016);
        script.mStartTalk(2002036, 0, 0, nullptr);
    }
}
