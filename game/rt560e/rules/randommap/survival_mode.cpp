/*
 * Keeps one survival run in g_SurvivalWork and the records of past runs in g_SurvivalBests. A
 * start function clears the run and picks by sub-mode whether score, clock or both are on; the add
 * and step functions then feed the counters, and gSurvivalBalance and gSurvivalGetTime turn them
 * into the two figures that the run-over test and the records use. Sub-mode queries depend on
 * kSurvivalModeFlag, which the start functions do not raise themselves. A small boss queue with
 * its own switches sits beside this state.
 */
#include "game/rt560e/rules/randommap/survival_mode.h"

#include <algorithm>
#include <cstring>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/gamefuncs/rule_standins.h"
#include "game/rt560e/records/game/game_work_records.h"

namespace {
stcSurvivalWork IdleSurvivalWork() {
    stcSurvivalWork w = {};
    w.mSubMode = kSurvivalNoMode;
    w.mCameraDistance = 1300;
    return w;
}
// A result of -1 marks a mode without one; 0 could not, as it is a reachable balance that no lower
// result would beat.
stcSurvivalBests EmptyBests() {
    stcSurvivalBests b = {};
    for (int32_t& r : b.mResult) r = -1;
    return b;
}
}  // namespace

// Idle until the start-up's reset fills the mode names.
stcSurvivalWork g_SurvivalWork = IdleSurvivalWork();
stcSurvivalBests g_SurvivalBests = EmptyBests();

namespace {

// The explored item's floor bytes (see gItemLastFloor in the battle
// results): lastFloor at tail byte 0, maxFloor a signed 16-bit value at 2.
constexpr size_t kItemStartFloorByte = 0;
constexpr size_t kItemGoalFloorWord = 2;
constexpr int32_t kLevelBonusCap = 40;
constexpr uint16_t kFullResetCameraDistance = 1300;

constexpr uint32_t kModeNameTexts[kSurvivalModeCount] = {50090, 80362, 80363, 80364, 80365};
constexpr uint32_t kModeTextId = 80366;
constexpr uint32_t kRewardNameText = 60252;

// Entries 0..count-1 are in use, oldest first, and the mRecord of each points at the records slot
// of the same index. A plain copy of the struct would therefore still point into the original. A
// value of 0 hides the head from gSurvivalBossRecord.
struct SurvivalBossQueue {
    stcSurvivalBossEntry entries[kSurvivalBossCapacity];
    stcCharaRecord records[kSurvivalBossCapacity];
    int32_t count;
    int32_t enabled;
    int32_t value;
};
SurvivalBossQueue g_SurvivalBossQueue = {};

bool SurvivalOn() { return gCheckGameFlag(kSurvivalModeFlag) != 0; }
int32_t ClampScore(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kSurvivalScoreCap)); }

// score + n with a negative n larger than the score giving 0, capped.
void AddClamped(int32_t* target, int32_t n) { *target = ClampScore(static_cast<int64_t>(*target) + n); }

// Clears what belongs to one run and leaves mOnline, the camera distance and the mode names to
// FullReset. The skill slots are wiped because Start fills only those with a crew skill, and a
// leftover would go on counting. The reward goes too, so gSurvivalSetReward must come after the
// start.
void ResetRun() {
    stcSurvivalWork& w = g_SurvivalWork;
    w.mSubMode = kSurvivalNoMode;
    w.mBudget = w.mScore = w.mUnitPointsB = w.mUnitPointsA = w.mPoints = 0;
    for (stcPassiveValue& s : w.mSkills) std::memset(&s, 0, sizeof s);
    w.mMinutes = w.mSeconds = w.mFrames = 0;
    w.mLimitMinutes = w.mLimitSeconds = 0;
    w.mBonusMinutes = w.mBonusSeconds = 0;
    w.mReward.mClear();
    w.mScoreOn = w.mClockOn = w.mClockHeld = 0;
}

void FullReset() {
    stcSurvivalWork& w = g_SurvivalWork;
    ResetRun();
    w.mOnline = 0;
    w.mCameraDistance = kFullResetCameraDistance;
    for (int32_t i = 0; i < kSurvivalModeCount; ++i) {
        gCopyText(w.mModeNames[i], sizeof w.mModeNames[i], gGetText(kModeNameTexts[i]), kMaxMessageText);
    }
    gCopyText(w.mModeText, sizeof w.mModeText, gGetText(kModeTextId), kMaxMessageText);
}

// Modes 0 and 3 run on score, 1 and 4 on the clock, 2 on both. The budget of 100 enters the
// balance in mode 3 alone, and the five-minute limit enters the time in mode 4 alone. A null crew
// starts the run without skills.
void Start(int32_t subMode, const clsPirate* crew) {
    stcSurvivalWork& w = g_SurvivalWork;
    ResetRun();
    w.mSubMode = subMode;
    w.mScoreOn = subMode == 0 || subMode == 2 || subMode == 3 ? 1 : 0;
    w.mClockOn = subMode == 1 || subMode == 2 || subMode == 4 ? 1 : 0;
    // The clock starts held and stays at 0:00 until gSurvivalSetHudFlag(0) releases it, which
    // needs the mode flag set.
    w.mClockHeld = w.mClockOn;
    if (w.mScoreOn != 0) w.mBudget = 100;
    if (w.mClockOn != 0) w.mLimitMinutes = 5;
    for (int32_t i = 0; i < kSurvivalSkillCount; ++i) {
        const int32_t id = crew != nullptr ? crew->mCrewSkills[i] : 0;
        if (id > 0) gMakeSkillInfo(&w.mSkills[i], id);
    }
}

const stcItemWork& EnteredItem() { return g_GameWork.g_ItemWorldItem; }

int32_t TotalSeconds(int32_t minutes, int32_t seconds) { return minutes * 60 + seconds; }

}  // namespace

void gSurvivalClearBests() { g_SurvivalBests = EmptyBests(); }

void gSurvivalStartMode0(const clsPirate* crew) { Start(0, crew); }
void gSurvivalStartMode1(const clsPirate* crew) { Start(1, crew); }
void gSurvivalStartMode2(const clsPirate* crew) { Start(2, crew); }
void gSurvivalStartMode3(const clsPirate* crew) { Start(3, crew); }
void gSurvivalStartMode4(const clsPirate* crew) { Start(4, crew); }

void gSurvivalSetReward(const stcItemWork* item) {
    if (item != nullptr) g_SurvivalWork.mReward = *item;
}

void gSurvivalEnd() {
    FullReset();
    gClearGameFlag(kSurvivalModeFlag);
}

// Both names lead to the same full reset; unlike gSurvivalEnd, neither lowers the mode flag.
void gResetRandomFloorState() { FullReset(); }
void gResetSurvivalAttackMode() { FullReset(); }

int32_t gSurvivalSubMode() { return SurvivalOn() ? g_SurvivalWork.mSubMode : kSurvivalNoMode; }
bool gSurvivalScoreOn() { return SurvivalOn() && g_SurvivalWork.mScoreOn != 0; }
bool gSurvivalClockOn() { return SurvivalOn() && g_SurvivalWork.mClockOn != 0; }

// The value is the hold that gSurvivalStepClock tests: nonzero stops the clock, 0 lets it run.
// Ignored while the mode flag is off.
void gSurvivalSetHudFlag(int32_t value) {
    if (SurvivalOn()) g_SurvivalWork.mClockHeld = value;
}

const char* gSurvivalModeName(int32_t i) {
    return i >= 0 && i < kSurvivalModeCount ? g_SurvivalWork.mModeNames[i] : nullptr;
}
const char* gSurvivalCurrentModeName() { return gSurvivalModeName(gSurvivalSubMode()); }
const char* gSurvivalModeText() { return g_SurvivalWork.mModeText; }
stcItemWork* gSurvivalReward() { return &g_SurvivalWork.mReward; }
int32_t gSurvivalCameraDistance() { return g_SurvivalWork.mCameraDistance; }

clsPirate* gGetSelectedCrew() { return &g_GameWork.pirates[std::min<int32_t>(g_SelectedCrewIndex, 2)]; }

void gSurvivalAddScore(int32_t n) {
    if (n != 0 && gSurvivalScoreOn()) AddClamped(&g_SurvivalWork.mScore, n);
}

void gSurvivalAddPoints(int32_t n) {
    if (n != 0 && gSurvivalScoreOn()) AddClamped(&g_SurvivalWork.mPoints, n);
}

// Leaves the unit points in place, so a further call adds them again. It tests neither the mode
// flag nor mScoreOn.
int32_t gSurvivalCommitUnitPoints() {
    stcSurvivalWork& w = g_SurvivalWork;
    w.mScore = ClampScore(static_cast<int64_t>(w.mScore) + w.mUnitPointsA + w.mUnitPointsB);
    return w.mScore;
}

// Mode 3 is a purse that drains: budget 100, points 10, unit points 30 and score 20 leave 60. The
// other modes are a tally that points bring down: the same numbers give 30 + 20 - 10 = 40. The sum
// is held to 0..999, so an overdrawn purse reads as exactly 0, which gSurvivalRunOver relies on.
int32_t gSurvivalBalance() {
    const stcSurvivalWork& w = g_SurvivalWork;
    const int32_t mode = gSurvivalSubMode();
    if (mode < 0 || mode >= kSurvivalModeCount) return 0;
    const int64_t balance = mode == 3
                                ? static_cast<int64_t>(w.mBudget) + w.mPoints - w.mUnitPointsA - w.mUnitPointsB - w.mScore
                                : static_cast<int64_t>(w.mUnitPointsA) + w.mUnitPointsB + w.mScore - w.mPoints;
    return static_cast<int32_t>(std::clamp<int64_t>(balance, 0, 999));
}

int32_t gGetSpecialModeNumber() { return gSurvivalSubMode(); }
int32_t gGetSpecialModeSwitch() { return gSurvivalScoreOn() ? 1 : 0; }
int32_t gGetSpecialModeCount() { return gGetSpecialModeNumber() == kSurvivalNoMode ? 0 : gSurvivalBalance(); }

bool gSurvivalGetTime(int32_t* minutes, int32_t* seconds) {
    const stcSurvivalWork& w = g_SurvivalWork;
    int32_t m = 0, s = 0;
    const bool on = SurvivalOn();
    if (on) {
        int32_t total;
        if (w.mSubMode == 4) {
            // Minutes and seconds are subtracted apart and may go negative on their own; the total
            // in seconds evens that out. Limit 5:00, bonus 1:30 and elapsed 2:45 give 4 minutes
            // and -15 seconds, 225 in all, shown as 3:45.
            total = TotalSeconds(w.mLimitMinutes + w.mBonusMinutes - w.mMinutes, w.mBonusSeconds + w.mLimitSeconds - w.mSeconds);
            total = std::max(total, 0);
        } else {
            total = TotalSeconds(w.mMinutes, w.mSeconds);
        }
        m = total / 60;
        s = total % 60;
    }
    if (minutes != nullptr) *minutes = m;
    if (seconds != nullptr) *seconds = s;
    return on;
}

void gSurvivalAddTime(int32_t seconds) {
    if (!SurvivalOn()) return;
    stcSurvivalWork& w = g_SurvivalWork;
    // The bonus minutes go into a signed byte, so the total stops at 127:59; a negative argument
    // takes time away down to 0. gSurvivalGetTime counts the bonus in mode 4 alone.
    const int32_t total = std::clamp(TotalSeconds(w.mBonusMinutes, w.mBonusSeconds) + seconds, 0, 127 * 60 + 59);
    w.mBonusMinutes = static_cast<int8_t>(total / 60);
    w.mBonusSeconds = static_cast<int8_t>(total % 60);
}

void gSurvivalStepClock(bool paused) {
    stcSurvivalWork& w = g_SurvivalWork;
    if (w.mClockOn == 0 || w.mClockHeld != 0 || paused) return;
    if (w.mMinutes >= 100 && w.mSeconds > 60) return;
    if (++w.mFrames < 60) return;
    w.mFrames = static_cast<int8_t>(w.mFrames - 60);
    if (++w.mSeconds < 60) return;
    // At 99 minutes the seconds stick at 59, so the clock stops at 99:59 instead of reaching 100.
    if (w.mMinutes > 98) {
        w.mSeconds = 59;
    } else {
        w.mSeconds = static_cast<int8_t>(w.mSeconds - 60);
        ++w.mMinutes;
    }
}

bool gSurvivalRunOver() {
    const int32_t mode = gSurvivalSubMode();
    if (mode == 3) return gSurvivalBalance() == 0;
    if (mode == 4) {
        int32_t m = 0, s = 0;
        gSurvivalGetTime(&m, &s);
        return m <= 0 && s <= 0;
    }
    return false;
}

bool gSurvivalIsRunOver() { return SurvivalOn() && gSurvivalRunOver(); }

int32_t gSurvivalStartFloor() { return EnteredItem().tail[kItemStartFloorByte]; }
int32_t gSurvivalGoalFloor() {
    return static_cast<int16_t>(Zant::Core::ReadU16(EnteredItem().tail + kItemGoalFloorWord));
}

int32_t gSurvivalFloorsCleared() { return gGetRandomFloorLevel() - gSurvivalStartFloor(); }

// Pays out on floors ending in 9 while the current level is below the goal. Floors 9, 19 and 29
// give 90, 60 and 30 seconds in modes 1 and 4, or 15, 10 and 5 points otherwise; from 39 on the
// amount is 0. The second member of the result is true for a time bonus.
stcSurvivalFloorGrant gSurvivalGrantFloorBonus(int32_t floor) {
    if (!SurvivalOn() || gGetRandomFloorLevel() >= gSurvivalGoalFloor() || floor % 10 != 9) return {0, false};
    const int32_t d = floor / 10;
    const int32_t mode = g_SurvivalWork.mSubMode;
    if (mode == 1 || mode == 4) {
        const int32_t t = 90 - 30 * d;
        if (t < 1) return {0, true};
        gSurvivalAddTime(t);
        return {t, true};
    }
    const int32_t p = 15 - 5 * d;
    if (p < 1) return {0, false};
    if (g_SurvivalWork.mScoreOn != 0) g_SurvivalWork.mPoints = std::min(g_SurvivalWork.mPoints + p, kSurvivalScoreCap);
    return {p, false};
}

void gSurvivalFloorEnd() {
    stcSurvivalWork& w = g_SurvivalWork;
    uint8_t& bonus = g_GameWork.g_ItemWorldItem.byte392;
    bonus = static_cast<uint8_t>(std::min<int32_t>(bonus + 1, kLevelBonusCap));
    // Points beyond the tally would lie hidden under the balance's floor of 0 and swallow later
    // score. With a tally of 10 and 25 points, points drop to 10, and 5 more score then shows a
    // balance of 5 instead of 0.
    if (w.mSubMode == 0) {
        w.mPoints = static_cast<int32_t>(std::min<int64_t>(w.mPoints, static_cast<int64_t>(w.mScore) + w.mUnitPointsA + w.mUnitPointsB));
    }
    w.mCameraDistance = static_cast<uint16_t>(g_GameWork.g_CameraDistance);
}

// Modes 0 to 2 ask for the goal floor; modes 3 and 4 grade by floors cleared, mode 4 on a shorter
// scale: 35 floors give 2701 in mode 3 and 2702 in mode 4. Without a grade the item is left
// untouched.
bool gSurvivalGrade(stcItemWork* item) {
    if (item == nullptr) return false;
    const int32_t floors = gSurvivalFloorsCleared();
    int32_t id = 0;
    switch (gSurvivalSubMode()) {
        case 0:
        case 1:
        case 2:
            if (gGetRandomFloorLevel() >= gSurvivalGoalFloor()) id = 2700;
            break;
        case 3: id = floors < 10 ? 0 : floors < 30 ? 2700 : floors < 50 ? 2701 : 2702; break;
        case 4: id = floors < 10 ? 0 : floors < 20 ? 2700 : floors < 30 ? 2701 : 2702; break;
        default: break;
    }
    if (id == 0) return false;
    item->mCreate(static_cast<uint16_t>(id), 0, 0);
    gCopyText(item->name, sizeof item->name, gGetText(kRewardNameText));
    return true;
}

// Keeps one best per mode and floor distance, index 0 being the start floor. A first visit is
// stored whatever it holds; later ones must be strictly better, so a tie keeps the old entry.
// Better means a lower balance in mode 0, less time in 1, a higher balance in 3 and more time left
// in 4.
void gSurvivalRecordFloor() {
    const int32_t mode = gSurvivalSubMode();
    const int32_t i = gSurvivalFloorsCleared();
    if (mode < 0 || mode >= kSurvivalModeCount || i < 0 || i >= kSurvivalBestFloors) return;
    stcSurvivalBestFloor& best = g_SurvivalBests.mFloor[mode][i];
    const int32_t b = gSurvivalBalance();
    int32_t m = 0, s = 0;
    gSurvivalGetTime(&m, &s);
    const int32_t now = TotalSeconds(m, s);
    const int32_t stored = TotalSeconds(best.mMinutes, best.mSeconds);
    bool storeValue = false, storeTime = false;
    switch (mode) {
        case 0: storeValue = best.mSet == 0 || b < best.mValue; break;
        case 1: storeTime = best.mSet == 0 || now < stored; break;
        // Both figures have to rise together: against a stored 40 at 3:00, a balance of 50 at 2:50
        // changes nothing.
        case 2: storeValue = storeTime = best.mSet == 0 || (b > best.mValue && now > stored); break;
        case 3: storeValue = best.mSet == 0 || b > best.mValue; break;
        case 4: storeTime = best.mSet == 0 || now > stored; break;
        default: break;
    }
    if (storeValue) best.mValue = b;
    if (storeTime) {
        best.mMinutes = static_cast<int8_t>(m);
        best.mSeconds = static_cast<int8_t>(s);
    }
    if (storeValue || storeTime) best.mSet = 1;
}

bool gSurvivalRecordBest() {
    const int32_t mode = gSurvivalSubMode();
    if (mode < 0 || mode >= kSurvivalModeCount) return false;
    const int32_t floors = gSurvivalFloorsCleared() + 1;
    int32_t& bestFloors = g_SurvivalBests.mFloors[mode];
    int32_t& bestResult = g_SurvivalBests.mResult[mode];
    switch (mode) {
        case 0:
        case 1: {
            // The floor count is updated even when the function goes on to return false; a result
            // competes from ten floors on, and the lower one wins.
            bestFloors = std::max(bestFloors, floors);
            if (floors < 10) return false;
            int32_t result;
            if (mode == 0) {
                result = gSurvivalBalance();
            } else {
                int32_t m = 0, s = 0;
                gSurvivalGetTime(&m, &s);
                result = TotalSeconds(m, s);
            }
            if (bestResult != -1 && result >= bestResult) return false;
            bestResult = result;
            return true;
        }
        case 3:
        case 4:
            if (floors <= bestFloors) return false;
            bestFloors = floors;
            return true;
        // Mode 2 keeps per-floor bests but no run-wide one.
        default: return false;
    }
}

// Gives -1 for no entry. In modes 1 and 4 a recorded floor answers 0, as only its time is stored.
int32_t gSurvivalBestValue(int32_t i) {
    const int32_t mode = gSurvivalSubMode();
    if (mode < 0 || mode >= kSurvivalModeCount || i < 0 || i >= kSurvivalBestFloors) return -1;
    const stcSurvivalBestFloor& best = g_SurvivalBests.mFloor[mode][i];
    return best.mSet != 0 ? best.mValue : -1;
}

// On false the outputs are left as they were, unlike gSurvivalGetTime, which writes zeros.
bool gSurvivalBestTime(int32_t* minutes, int32_t* seconds, int32_t i) {
    const int32_t mode = gSurvivalSubMode();
    if (mode < 0 || mode >= kSurvivalModeCount || i < 0 || i >= kSurvivalBestFloors) return false;
    const stcSurvivalBestFloor& best = g_SurvivalBests.mFloor[mode][i];
    if (best.mSet == 0) return false;
    if (minutes != nullptr) *minutes = best.mMinutes;
    if (seconds != nullptr) *seconds = best.mSeconds;
    return true;
}

bool gSurvivalTenFloors() { return gSurvivalFloorsCleared() >= 10 && gCheckGameFlag(8609) == 0; }

// True when the stat total fits the cap: 25 floors allow up to 10000000. From 40 floors, or with
// flag 3221 set, there is no cap and even a null record passes.
bool gSurvivalStrengthCap(const stcCharaRecord* record) {
    const int32_t floors = gSurvivalFloorsCleared();
    if (gCheckGameFlag(3221) != 0 || floors >= 40) return true;
    if (record == nullptr) return false;
    const int64_t cap = floors <= 9 ? 120000 : floors <= 19 ? 1500000 : floors <= 29 ? 10000000 : 50000000;
    return record->mGetStatTotal() <= cap;
}

// Each further ten adds one more than the last: 35 gives k = 3 and 1 + 2 + 3 = 6. The room left up
// to level 300 cuts that, so a reward at 296 gets 4.
int32_t gSurvivalRewardLimit(int32_t n) {
    const int32_t k = std::max(n, 0) / 10;
    const int32_t limit = 300 - g_SurvivalWork.mReward.level;
    return std::min(k * (k + 1) / 2, limit);
}

int32_t gSurvivalDecade(int32_t n) { return n >= 100 ? 99 : (n / 10) * 10; }

int32_t gSurvivalFloorScore() { return std::min(gSurvivalFloorsCleared() * 100, 999999); }

int32_t gSurvivalEventAreaTimer(int32_t n) {
    if (n < 10) return 2;
    return std::min(2 + gRand(n / 10 + 1), 6);
}

// One roll serves both kinds under flag 3221, so they come out equal; without the flag no random
// number is drawn.
void gSurvivalEventAreaKinds(int32_t* a, int32_t* b) {
    int32_t first = 3, second = 2;
    if (gCheckGameFlag(3221) != 0) first = second = gRand(100) < 30 ? 1 : 2;
    if (a != nullptr) *a = first;
    if (b != nullptr) *b = second;
}

bool gSurvivalLayoutChance(int32_t n) {
    if (gCheckGameFlag(3221) != 0 || n > 9) return gRand(100) >= 15;
    return true;
}

// Adds to values instead of setting them, so the caller has to initialise both. The same skill in
// two slots counts twice, while level takes the last match.
bool gSurvivalSkillValue(int32_t skill, int32_t values[2], int32_t* level) {
    if (!SurvivalOn() || skill == 0 || gSurvivalSubMode() == kSurvivalNoMode) return false;
    bool found = false;
    for (const stcPassiveValue& s : g_SurvivalWork.mSkills) {
        if (s.skillId == 0 || s.skillId != skill) continue;
        values[0] += s.valueA;
        values[1] += s.valueB;
        // The entry's percent (byte 5, filled from the skill row by
        // gMakeSkillInfo): the callers scale by it, and the level byte of a
        // crew skill is always 0.
        if (level != nullptr) *level = reinterpret_cast<const uint8_t*>(&s.word4)[1];
        found = true;
    }
    return found;
}

namespace {
bool IsSpecialRank(const stcCharaRecord* record) {
    return record != nullptr && record->rankValue >= 131 && record->rankValue <= 134;
}
}  // namespace

// Covers modes 0, 2 and 3; gSurvivalMoveBonus4 covers mode 4, so at most one of the two is nonzero
// and mode 1 gets neither.
int32_t gSurvivalMoveBonus(const stcCharaRecord* record) {
    const int32_t mode = gSurvivalSubMode();
    if (mode == kSurvivalNoMode || mode == 1 || mode == 4 || !IsSpecialRank(record)) return 0;
    return 5;
}

int32_t gSurvivalMoveBonus4(const stcCharaRecord* record) {
    return gSurvivalSubMode() == 4 && IsSpecialRank(record) ? 10 : 0;
}

int32_t gAlwaysTrueBuildSwitch() { return 1; }
int32_t gConstantOne() { return 1; }
int32_t gSurvivalFloorHasArea(int32_t) { return 1; }
int32_t gSurvivalFloorAreaKind(int32_t) { return 0; }
int32_t gSurvivalNoExtra() { return 0; }
int32_t gConstantZero() { return 0; }

// Points into the queue: after gSurvivalReleaseBossRecord the same address holds the next boss or
// a cleared record.
stcCharaRecord* gSurvivalBossRecord() {
    const SurvivalBossQueue& q = g_SurvivalBossQueue;
    if (q.enabled == 0 || q.count <= 0 || q.value == 0) return nullptr;
    return q.entries[0].mRecord;
}

void gSurvivalReleaseBossRecord() {
    SurvivalBossQueue& q = g_SurvivalBossQueue;
    if (q.enabled == 0 || q.count <= 0) return;
    // Records and headers move down one slot but the record pointers do not: copying whole entries
    // would make entry 0 point at slot 1. The loop at the end points the remaining entries at
    // their own slots again.
    for (int32_t i = 0; i + 1 < q.count; ++i) {
        q.records[i] = q.records[i + 1];
        q.entries[i].mHeader = q.entries[i + 1].mHeader;
    }
    --q.count;
    q.records[q.count].mClear();
    q.entries[q.count] = {0, nullptr};
    for (int32_t i = 0; i < q.count; ++i) q.entries[i].mRecord = &q.records[i];
}

void gSurvivalEnableBossQueue() {
    if (gCheckGameFlag(2068) != 0) g_SurvivalBossQueue.enabled = 1;
}

// Sets value to -1, which lets the head through again; enabled is left as it was.
void gSurvivalClearBossQueue() {
    SurvivalBossQueue& q = g_SurvivalBossQueue;
    for (int32_t i = 0; i < kSurvivalBossCapacity; ++i) {
        q.records[i].mClear();
        q.entries[i] = {0, nullptr};
    }
    q.count = 0;
    q.value = -1;
}

// Can hide the queue but not show it again, so it has to run after gSurvivalClearBossQueue, which
// would undo it.
void gSurvivalCheckBossGoal() {
    if (gGetRandomFloorLevel() < gSurvivalGoalFloor()) g_SurvivalBossQueue.value = 0;
}

// Appends a copy of the record, whether or not the queue is enabled. A null record or a full queue
// changes nothing and gives false.
bool gSurvivalQueueBoss(int32_t header, stcCharaRecord* record) {
    SurvivalBossQueue& q = g_SurvivalBossQueue;
    if (record == nullptr || q.count >= kSurvivalBossCapacity) return false;
    q.records[q.count] = *record;
    q.entries[q.count] = {header, &q.records[q.count]};
    ++q.count;
    return true;
}

int32_t gSurvivalBossCount() { return g_SurvivalBossQueue.count; }
