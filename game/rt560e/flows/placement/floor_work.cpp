/*
 * Keeps what lies buried in a random floor, what the party has earned there and which skills its
 * spheres may offer, all in g_RandomFloorWork. gPlaceBuriedObjects hides groups of three in high
 * columns. When ground changes, mRevealBuried hands uncovered entries to gDigUpBuried, which
 * spawns a unit and drops the rest of its kind, while mRaiseBuried shifts entries one level and
 * removes those that reach level 0. Defeats of special classes go through gFloorSpecialClassDefeat
 * into the tally, and gBuildFloorSkillList reads that tally so that a taken skill is not offered
 * again. Heights are negative upwards, so a level of -3 lies above -2.
 */
#include "game/rt560e/flows/placement/floor_work.h"

#include <cmath>
#include <cstring>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/item_world_units.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/flows/script/script_manager.h"

stcRandomFloorWork g_RandomFloorWork = {};
// One dig event may collect a unit for each buried entry, so its unit list must be at least as
// long as the buried list.
static_assert(kDigEventUnits >= kBuriedCapacity);

namespace {

constexpr int32_t kBuryTries = 64;

// Turns world units into a cell or level, rounding towards zero: 54 gives 4, -24 gives -2 and -5
// gives 0.
int32_t BuriedCell(float v) { return static_cast<int32_t>(std::trunc(v)) / 12; }

// The coloured classes are eight consecutive ids; the offset from the first is also the index of
// the tally counter.
bool IsColouredClass(int32_t c) { return c >= kColouredClassFirst && c < kColouredClassFirst + 8; }

// The skill a sphere unit carries (kept in a unit word no other rule reads).
int32_t CarriedSkill(const clsCharacter* unit) { return unit != nullptr ? static_cast<uint16_t>(unit->mWordAfterBonus) : 0; }

}  // namespace

// ---- tally

void stcFloorTally::mAddSkill(const clsCharacter* unit) {
    // A full list drops the skill. The entry then stays unknown to gBuildFloorSkillList, which may
    // offer that skill again.
    if (mSkillsTakenCount < 0 || mSkillsTakenCount >= kFloorTakenSkillCapacity) return;
    mSkillsTaken[mSkillsTakenCount++] = static_cast<uint16_t>(CarriedSkill(unit));
}

void stcFloorTally::mAddCounter(int32_t i, int32_t amount) {
    if (i >= 0 && i < 8) mColouredDefeated[i] = static_cast<int16_t>(mColouredDefeated[i] + amount);
}

void stcFloorTally::mCountDefeat(const clsCharacter* unit) {
    // The total goes up even without a unit or record; only the colour counter needs the class.
    ++mDefeated;
    if (unit == nullptr || unit->mRecord == nullptr) return;
    const int32_t c = unit->mRecord->classId;
    if (IsColouredClass(c)) mAddCounter(c - kColouredClassFirst, 1);
}

void gFloorSpecialClassDefeat(clsCharacter* unit) {
    if (unit == nullptr || unit->mRecord == nullptr) return;
    const int32_t c = unit->mRecord->classId;
    stcFloorTally& tally = g_RandomFloorWork.mTally;
    // Coloured classes and the skill sphere each have their own pair of texts. Other classes leave
    // before any notice is shown.
    uint32_t heading = 0, line = 0;
    if (IsColouredClass(c)) {
        tally.mCountDefeat(unit);
        heading = 20080, line = 20178;
    } else if (c == kSkillSphereClass) {
        tally.mAddSkill(unit);
        heading = 20079, line = 20408;
    } else {
        return;
    }
    // These defaults stand when no stagger hook is set. The hook may change both so that several
    // notices do not fall together: step 2 gives 240 for the notice and 241 for its sound.
    int32_t y = 164, step = 0;
    if (gBattleNoticeHooks().mPopupStagger != nullptr) gBattleNoticeHooks().mPopupStagger(&y, &step);
    gShowBattleNotice(gGetTextOrEmpty(heading), gGetTextOrEmpty(line), -1, y, -1, 120, kNoticeBlue, 120 * step);
    gPlayBattleSound(23, 120 * step + 1);
}

int32_t stcFloorTally::mGetSkill(int32_t i) const { return i >= 0 && i < kFloorTakenSkillCapacity ? mSkillsTaken[i] : 0; }
int32_t stcFloorTally::mGetCounter(int32_t i) const { return i >= 0 && i < 8 ? mColouredDefeated[i] : 0; }

// ---- buried list

void stcRandomFloorWork::mReset() {
    // The four arrays run in parallel and only the first mBuriedCount entries are in use. Rates,
    // owed counts, tally and skill list are left as they are.
    std::memset(mBuried, 0, sizeof mBuried);
    mBuriedCount = 0;
    std::memset(mBuriedX, 0, sizeof mBuriedX);
    std::memset(mBuriedY, 0, sizeof mBuriedY);
    std::memset(mBuriedZ, 0, sizeof mBuriedZ);
    mDigState = 0;
}

bool stcRandomFloorWork::mCanBury(float x, float y, float z) const {
    // A spot is refused when the list is full, when a gimmick stands on the column or when the
    // same level of that column is taken. Two objects may share a column on different levels.
    if (mBuriedCount >= kBuriedCapacity) return false;
    if (g_MapGimmicks.mIsAnyOnCell(BuriedCell(x), BuriedCell(z))) return false;
    return mFindBuried(x, y, z) < 0;
}

void stcRandomFloorWork::mRemoveBuried(int32_t entry) {
    if (entry < 0 || entry >= mBuriedCount) return;
    // Closes the gap and keeps the order, so each later entry moves down by one index. Loops that
    // remove while walking the list therefore go from the end to the start.
    for (int32_t i = entry; i + 1 < mBuriedCount; ++i) {
        mBuried[i] = mBuried[i + 1];
        mBuriedX[i] = mBuriedX[i + 1];
        mBuriedY[i] = mBuriedY[i + 1];
        mBuriedZ[i] = mBuriedZ[i + 1];
    }
    --mBuriedCount;
    // The freed last slot is blanked so that slots past the count hold zeros.
    mBuried[mBuriedCount] = stcBuriedObject{};
    mBuriedX[mBuriedCount] = mBuriedY[mBuriedCount] = mBuriedZ[mBuriedCount] = 0.0f;
}

bool stcRandomFloorWork::mPushBuried(float x, float y, float z, int32_t kind) {
    // Checks only for room in the list; whether the spot is free is the caller's question to
    // mCanBury.
    if (mBuriedCount < 0 || mBuriedCount >= kBuriedCapacity) return false;
    const int32_t i = mBuriedCount++;
    mBuried[i] = {static_cast<int16_t>(BuriedCell(x)), static_cast<int16_t>(BuriedCell(y)),
                  static_cast<int16_t>(BuriedCell(z)), static_cast<int16_t>(kind)};
    mBuriedX[i] = static_cast<float>(mBuried[i].mX * 12);
    mBuriedY[i] = static_cast<float>(mBuried[i].mLevel * 12 - 6);
    mBuriedZ[i] = static_cast<float>(mBuried[i].mZ * 12);
    return true;
}

int32_t stcRandomFloorWork::mFindBuried(float x, float y, float z) const {
    // Compares cells and levels, not exact positions, so any point within the same cell finds the
    // entry. The answer is -1 when there is none.
    const int32_t cx = BuriedCell(x), level = BuriedCell(y), cz = BuriedCell(z);
    for (int32_t i = 0; i < mBuriedCount && i < kBuriedCapacity; ++i)
        if (mBuried[i].mX == cx && mBuried[i].mLevel == level && mBuried[i].mZ == cz) return i;
    return -1;
}

// Gives the middle of the cell: cell 4 is 54. The check is against the capacity, not the count, so
// an unused slot gives 6 and only an index out of range gives 0.
float stcRandomFloorWork::mGetBuriedX(int32_t i) const { return i >= 0 && i < kBuriedCapacity ? mBuried[i].mX * 12.0f + 6.0f : 0.0f; }
float stcRandomFloorWork::mGetBuriedY(int32_t i) const { return i >= 0 && i < kBuriedCapacity ? mBuried[i].mLevel * 12.0f + 6.0f : 0.0f; }
float stcRandomFloorWork::mGetBuriedZ(int32_t i) const { return i >= 0 && i < kBuriedCapacity ? mBuried[i].mZ * 12.0f + 6.0f : 0.0f; }

bool stcRandomFloorWork::mPlaceBuriedGroup(int32_t kind, int32_t colouredClass) {
    // Spheres need a skill to carry, so gBuildFloorSkillList has to run before a group of kind 1
    // is placed.
    if (kind == 1 && mSkillCount == 0) return false;
    const int32_t objectKind = kind == 0 ? kLeaderDoubleKind : kind == 1 ? kSkillSphereClass : colouredClass;
    // 1. Candidate columns.
    int16_t cx[(kBuriedRegionX1 - kBuriedRegionX0 + 1) * (kBuriedRegionZ1 - kBuriedRegionZ0 + 1)];
    // Sized for the whole region, so the scan below cannot run past the arrays.
    int16_t cz[sizeof cx / sizeof cx[0]];
    int32_t count = 0;
    for (int32_t x = kBuriedRegionX0; x <= kBuriedRegionX1; ++x) {
        for (int32_t z = kBuriedRegionZ0; z <= kBuriedRegionZ1; ++z) {
            // A column must be at least two levels high. That keeps the depth in step 2 at 2 or
            // more, and so the argument of gRand at 1 or more.
            if (gGetCellStandHeight(x, z) > -24.0f) continue;
            // Buried levels are -1 or lower, so asking at height 0 only tests for gimmicks and
            // room in the list. The real level is tested once it has been drawn.
            if (!mCanBury(static_cast<float>(x * 12), 0.0f, static_cast<float>(z * 12))) continue;
            cx[count] = static_cast<int16_t>(x), cz[count] = static_cast<int16_t>(z);
            ++count;
        }
    }
    // 2. Three objects, 64 tries in all.
    bool used[sizeof cx / sizeof cx[0]] = {};
    int32_t placed = 0, tries = 0, usedCount = 0;
    // A repeated draw costs a try as well. The test on usedCount stops the loop when the columns
    // run out, and with no columns at all it keeps gRand from being called with 0.
    while (placed < 3 && tries < kBuryTries && usedCount < count) {
        ++tries;
        const int32_t i = gRand(count);
        if (used[i]) continue;
        used[i] = true;
        ++usedCount;
        const int32_t depth = static_cast<int32_t>(std::trunc(gGetCellStandHeight(cx[i], cz[i]) / -12.0f));
        // Draws a level below the top one: a stand height of -36 gives depth 3 and level -1 or -2,
        // not -3.
        const int32_t level = -(gRand(depth - 1) + 1);
        const float x = static_cast<float>(cx[i] * 12), y = static_cast<float>(level * 12), z = static_cast<float>(cz[i] * 12);
        if (!mCanBury(x, y, z)) continue;
        mPushBuried(x, y, z, objectKind);
        ++placed;
    }
    // Objects already buried stay in the list when fewer than three found a place, but the caller
    // does not count such a group as delivered.
    return placed == 3;
}

// ---- skill list

stcCharaRecord* gGetFloorLeaderRecord() {
    const int32_t index = g_GameWork.state1505791;
    // Callers must expect null when the index lies beyond the roster: RollEnemyLevel then counts
    // the leader as level 0, and gBuildFloorSkillList gives up.
    if (index >= g_GameWork.rosterCount || index >= kRosterCapacity) return nullptr;
    return &g_GameWork.roster[index];
}

int32_t gPickFloorSkill(stcRandomFloorWork* work) {
    if (work->mSkillCount == 0) return 0;
    const int32_t count = work->mSkillCount < kFloorSkillListCapacity ? work->mSkillCount : kFloorSkillListCapacity;
    // A plain draw is already weighted, because a skill fills as many entries as its weight: with
    // weight 3 in a list of 10 it comes up 3 times in 10.
    return work->mSkillList[gRand(count)];
}

bool gBuildFloorSkillList(stcRandomFloorWork* work) {
    // The list is rebuilt from nothing each time, so a false answer leaves it empty and
    // gPickFloorSkill returns 0.
    work->mSkillCount = 0;
    const stcCharaRecord* leader = gGetFloorLeaderRecord();
    if (leader == nullptr || g_CharWorldSkillSphere.mRows == nullptr) return false;
    const int32_t leaderClass = leader->classId;
    for (int32_t r = 0; r < g_CharWorldSkillSphere.mCount; ++r) {
        const uint8_t* row = g_CharWorldSkillSphere.mRows[r].mBytes;
        const int32_t skill = Zant::Core::ReadU16(row + kSkillSphereRowSkill);
        const int32_t weight = Zant::Core::ReadU16(row + kSkillSphereRowWeight);
        bool matches = false;
        for (int32_t k = 0; k < kSkillSphereKeyCount; ++k) {
            const int32_t key = Zant::Core::ReadU16(row + kSkillSphereRowKeys + 2 * k);
            // A zero key ends the row's key list early.
            if (key == 0) break;
            // Keys from 1000 up stand for a family of ten classes: key 1203 matches classes 1200
            // to 1209. Smaller keys must match exactly.
            matches = key >= 1000 ? leaderClass / 10 == key / 10 : leaderClass == key;
            if (matches) break;
        }
        if (!matches) continue;
        // Skills the leader already has, in either place, are not offered.
        if (leader->mFindSmallSlot(skill) >= 0 || leader->mFindSkill(skill) >= 0) continue;
        bool taken = false;
        for (int32_t t = 0; t < work->mTally.mSkillsTakenCount && t < kFloorTakenSkillCapacity && !taken; ++t)
            taken = work->mTally.mSkillsTaken[t] == skill;
        if (taken) continue;
        // The weights may add up past the list: it stops at 256 entries.
        for (int32_t w = 0; w < weight && work->mSkillCount < kFloorSkillListCapacity; ++w)
            work->mSkillList[work->mSkillCount++] = static_cast<uint16_t>(skill);
    }
    return work->mSkillCount != 0;
}

void gPlaceBuriedObjects(stcRandomFloorWork* work) {
    // 1.
    const int32_t d = gRand(100);
    // 2.
    const auto qualifies = [](uint8_t owed, uint8_t rate) {
        // An owed group is placed by chance, or for certain once the owed count reaches the floors
        // left of ten: with run count 8 and 2 owed, 2 >= 2 holds whatever the draw. With nothing
        // owed no random number is used up.
        return owed > 0 && (gRand(100) < rate || owed >= 10 - g_FloorRunCount);
    };
    const bool spheres = qualifies(work->mOwedSpheres, work->mSphereRate);
    const bool coloured = qualifies(work->mOwedColoured, work->mColouredRate);
    // 3.
    if (d < work->mDoubleRate) work->mPlaceBuriedGroup(0);
    // 4.
    if (spheres && gBuildFloorSkillList(work)) {
        // The debt goes down only for a full group of three, so a failed one can be tried on a
        // later floor.
        if (work->mPlaceBuriedGroup(1) && work->mOwedSpheres > 0) --work->mOwedSpheres;
    }
    // 5.
    if (coloured) {
        // One colour is drawn for the whole group; its three objects share it.
        const int32_t colour = kColouredClassFirst + gRand(8);
        if (work->mPlaceBuriedGroup(2, colour) && work->mOwedColoured > 0) --work->mOwedColoured;
    }
}

// ---- dig-up

namespace {

const char* SkillName(int32_t skill) {
    // The name comes back in a static buffer that the next call overwrites, so it has to be copied
    // at once. No skill, no table or no matching row gives null.
    if (skill == 0 || g_SkillDat.mRows == nullptr) return nullptr;
    for (int32_t i = 0; i < g_SkillDat.mCount; ++i) {
        const uint8_t* row = g_SkillDat.mRows[i].mBytes;
        if (Zant::Core::ReadU16(row + 8) != skill) continue;
        // The name field runs to the row's end; a text without its terminator
        // is cut there.
        static char name[64];
        gCopyText(name, sizeof name, reinterpret_cast<const char*>(row + 15), kMaxNameText,
                  sizeof(stcSkillDat) - 15);
        return name;
    }
    return nullptr;
}

bool DigCellTaken(int32_t cx, int32_t cz) {
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& unit = g_BattleUnits[i];
        if (!unit.mIsActive() || unit.mRecord == nullptr) continue;
        const int32_t c = unit.mRecord->classId;
        // Object units in this class range do not block a cell, so a dug-up unit may land where
        // one already stands. Step 7 of gDigUpBuried recounts the stacks for that reason.
        if (gIsObjectUnit(unit.mRecord) && c >= kColouredClassFirst && c <= kSkillSphereClass) continue;
        if (unit.mOccupiesCell(cx, cz)) return true;
    }
    return false;
}

}  // namespace

bool gDigUpBuried(stcRandomFloorWork* work, int32_t entry) {
    // Past this check the entry leaves the list on every path, success or failure. mRevealBuried
    // relies on that to move on to the next one.
    if (entry < 0 || entry >= work->mBuriedCount) return false;
    // 1.
    int16_t cx[(kBuriedRegionX1 - kBuriedRegionX0 + 1) * (kBuriedRegionZ1 - kBuriedRegionZ0 + 1)];
    int16_t cz[sizeof cx / sizeof cx[0]];
    int32_t count = 0;
    for (int32_t x = kBuriedRegionX0; x <= kBuriedRegionX1; ++x) {
        for (int32_t z = kBuriedRegionZ0; z <= kBuriedRegionZ1; ++z) {
            // The unit appears on a random free column of the region, not where it was buried.
            if (gGetCellStandHeight(x, z) > -1.0f || g_MapGimmicks.mIsAnyOnCell(x, z) || DigCellTaken(x, z)) continue;
            cx[count] = static_cast<int16_t>(x), cz[count] = static_cast<int16_t>(z);
            ++count;
        }
    }
    // 2.
    if (count == 0) {
        work->mRemoveBuried(entry);
        return false;
    }
    // 3.
    const int32_t pick = gRand(count);
    const int32_t x = cx[pick], z = cz[pick];
    const float y = gGetCellStandHeight(x, z);
    const int32_t kind = work->mBuried[entry].mKind;
    const int32_t level = g_RandomFloorInfo.mEnemyLevel;
    // 4.
    int32_t index = -1;
    if (kind == kLeaderDoubleKind) {
        // The double takes cell numbers and 120 percent of the enemy level, so level 55 gives 66.
        // gSpawnEnemy below takes the middle of the cell in world units instead.
        index = gSpawnRosterDouble(x, y, z, level * 12 / 10);
    } else {
        index = gSpawnEnemy(kind, 2, level, x * 12.0f + 6.0f, y, z * 12.0f + 6.0f, 0, 0, false);
    }
    clsCharacter* unit = index >= 0 ? gGetBattleUnit(index) : nullptr;
    if (unit == nullptr) {
        work->mRemoveBuried(entry);
        return false;
    }
    if (kind == kSkillSphereClass) {
        const int32_t skill = gPickFloorSkill(work);
        // The skill travels in this word until the unit is defeated, when mAddSkill reads it into
        // the tally. The unit's title shows its name.
        unit->mWordAfterBonus = static_cast<int16_t>(skill);
        const char* name = SkillName(skill);
        if (unit->mRecord != nullptr && name != nullptr) gCopyText(unit->mRecord->title, sizeof unit->mRecord->title, name);
        if (work->mOwedSpheres > 0) --work->mOwedSpheres;
    }
    // 5.
    unit->mGaugeAllowed = 0;
    // 6.
    stcBattleWork& battle = g_BattleWork;
    // Dig state 1 means an event is open. Once the battle reports it finished, the next unit opens
    // a new event; until then it joins the running one.
    if (work->mDigState == 1 && battle.mDigEventFinished == 1) work->mDigState = 0;
    if (work->mDigState == 0) {
        battle.mDigEventFinished = 0;
        // Reads the entry itself, so the removal in step 8 has to come after this.
        battle.mDigCellX = work->mBuried[entry].mX;
        battle.mDigLevel = work->mBuried[entry].mLevel;
        battle.mDigCellZ = work->mBuried[entry].mZ;
        battle.mDigUnitCount = 1;
        battle.mDigUnits[0] = index;
        work->mDigState = 1;
        gStartScript(3600010, nullptr);
    } else {
        if (battle.mDigUnitCount >= 0 && battle.mDigUnitCount < kDigEventUnits)
            battle.mDigUnits[battle.mDigUnitCount++] = index;
        // The script number follows the units gathered so far: the second unit makes the count 2
        // and starts 3600011, next after the 3600010 of a new event.
        gStartScript(static_cast<uint32_t>(3600009 + battle.mDigUnitCount), nullptr);
    }
    // 7.
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        clsCharacter& other = g_BattleUnits[i];
        if (!other.mIsActive() || other.mRecord == nullptr || other.mGetHp() <= 0 || !gIsObjectStack(&other)) continue;
        // The new unit may have joined a stack, so the counts of all living object stacks are
        // taken again.
        gCountUnitsInCell(other.mCellX, other.mCellZ, i);
        gCountStackedUnits(&other);
    }
    // 8. The objects of a group are alternatives: the first one dug up takes it.
    for (int32_t i = work->mBuriedCount - 1; i >= 0; --i)
        if (work->mBuried[i].mKind == kind) work->mRemoveBuried(i);
    return true;
}

bool stcRandomFloorWork::mRevealBuried(int32_t cellX, float height, int32_t cellZ) {
    // The surface as a level. At height -24 this is -2, so entries at -2 and -3 come out and one
    // at -1 stays buried.
    const int32_t reach = static_cast<int32_t>(std::trunc(height / 12.0f));
    bool any = false;
    for (int32_t guard = 0; guard < kBuriedCapacity; ++guard) {
        // The search starts over after each dig, because gDigUpBuried may remove several entries
        // and shift the others. The guard limits the loop to one pass per possible entry.
        int32_t lowest = -1;
        for (int32_t i = 0; i < mBuriedCount; ++i) {
            const stcBuriedObject& b = mBuried[i];
            if (b.mX != cellX || b.mZ != cellZ || b.mLevel > reach) continue;
            if (lowest < 0 || b.mLevel < mBuried[lowest].mLevel) lowest = i;
        }
        if (lowest < 0) break;
        // The call stands first so that an earlier success does not skip it.
        any = gDigUpBuried(this, lowest) || any;
    }
    return any;
}

bool stcRandomFloorWork::mRaiseBuried(int32_t cellX, float height, int32_t cellZ) {
    const int32_t reach = static_cast<int32_t>(std::trunc(height / 12.0f));
    bool removed = false;
    // Walks backwards because mRemoveBuried shifts the later entries down.
    for (int32_t i = mBuriedCount - 1; i >= 0; --i) {
        stcBuriedObject& b = mBuried[i];
        if (b.mX != cellX || b.mZ != cellZ || b.mLevel > reach) continue;
        // One level towards zero: -3 becomes -2 and stays, while -1 becomes 0 and is taken out.
        ++b.mLevel;
        mBuriedY[i] = static_cast<float>(b.mLevel * 12 - 6);
        if (b.mLevel < 0) continue;
        // An object lost this way is owed again, so a later floor can bury it anew; a leader
        // double has no such count. The kind must be read before the removal, which puts another
        // entry in this slot.
        if (b.mKind == kSkillSphereClass) ++mOwedSpheres;
        if (IsColouredClass(b.mKind)) ++mOwedColoured;
        mRemoveBuried(i);
        removed = true;
    }
    return removed;
}

void gRaiseBuriedObjects() {
    stcRandomFloorWork& work = g_RandomFloorWork;
    // Raising leaves an entry in its column, so one sweep moves it by at most one level. The outer
    // loop stops as soon as the list is empty.
    for (int32_t z = 0; z < kCellGridSize && work.mBuriedCount > 0; ++z) {
        for (int32_t x = 0; x < kCellGridSize; ++x)
            work.mRaiseBuried(x, gGetGroundHeight(static_cast<float>(x * 12), static_cast<float>(z * 12)), z);
    }
}
