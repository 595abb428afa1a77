/*
 * Joins two battle units into one and defeats units with a popup number. gCannotMerge tells
 * beforehand whether a pair is barred, gMergeLevelStep raises a copy of the base unit's record
 * over several calls, and gMergeUnits writes that record into the survivor and takes the other
 * unit off the board. The steps keep their progress in the g_Merge globals, so one merge runs at a
 * time. Both functions ask gMergeBase which unit is kept, so they need the two units in the same
 * order, with their records unchanged in between.
 */
#include "game/rt560e/screens/battle/unit_merge.h"

#include <cstdint>
#include <initializer_list>

#include "anm/anm_play.h"
#include "core/byte_order.h"
#include "game/rt560e/records/battle/battle_challenge.h"
#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/passive_aggregates.h"
#include "game/rt560e/field/unit/situational_bonus.h"
#include "game/rt560e/field/cursor/actor_pool.h"
#include "game/rt560e/field/cursor/map_effect_pool.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/game_work_records.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/sound_changes.h"

// 0 prepares the merge, 1 applies one chunk a call, 2 is finished. At 2 further calls do nothing,
// so it has to be back at 0 before another merge starts.
int32_t g_MergeStage = 0;
// Level gains still to be applied, worked out at stage 0 and taken in order by g_MergeNextChunk.
int32_t g_MergeChunks[kMergeChunkCapacity] = {};
int32_t g_MergeChunkCount = 0;
int32_t g_MergeNextChunk = 0;

namespace {

bool MergeIsStoryClass(int32_t classId) { return classId >= 1000 && classId <= 2299; }

int32_t MergeClassOf(const clsCharacter* unit) { return unit->mRecord != nullptr ? unit->mRecord->classId : 0; }
int32_t MergeLevelOf(const clsCharacter* unit) { return unit->mRecord != nullptr ? unit->mRecord->level : 0; }
int64_t MergeStateOf(const clsCharacter* unit) { return unit->mShareLink; }
// The rank byte is read as unsigned, so 200 ranks above 100 instead of turning negative.
int32_t MergeRankOf(const clsCharacter* unit) {
    return unit->mRecord != nullptr ? static_cast<uint8_t>(unit->mRecord->rankValue) : 0;
}

int64_t MergeMin(int64_t a, int64_t b) { return a < b ? a : b; }

// While set, an applied action is a side effect of another one.
constexpr int32_t kMergeLeaveFlag = 4086;
// The mode-points battles count what each unit has merged.
constexpr int32_t kMergeCountFlag = 3434;

}  // namespace

// Classes 3512 to 3530 qualify only while flag 3416 is set; the other ranges need no flag. Numbers
// in the gaps, such as 1311 to 2009, do not qualify.
bool gIsMergeableClass(int32_t classId) {
    if (classId >= 5400 && classId <= 5499) return false;
    if (classId >= 2010 && classId <= 2300) return true;
    if (classId >= 3512 && classId <= 3530) return gCheckGameFlag(3416) != 0;
    return classId >= 1000 && classId <= 1310;
}

bool gCannotMerge(const clsCharacter* a, const clsCharacter* b) {
    if (a == nullptr || b == nullptr) return true;
    // Either unit alone can bar the merge, so both pass through the same tests and their order
    // does not matter.
    for (const clsCharacter* u : {a, b}) {
        const stcCharaRecord* r = u->mRecord;
        if (r == nullptr) return true;
        if (r->reserve[kRecordMergeBlockByte] != 0 || Zant::Core::ReadU16(r->reserve + kRecordMergeBlockWord) != 0)
            return true;
        const int32_t classId = r->classId;
        if (classId >= 5000 && classId <= 5002) return true;
        if (gIsObjectUnit(r) || r->level >= 9999) return true;
        if (u->mSide == 3 || u->mSide == 0) return true;
        if (u->mSide != 0 && u->mIsMerged()) return true;
        const int32_t roster = g_GameWork.rosterCount;
        // Compares addresses, not contents: a unit is refused if its record is itself a roster
        // entry, while an equal copy elsewhere would not match.
        for (int32_t i = 0; i < roster && i < kRosterCapacity; ++i)
            if (g_GameWork.mGetCharacter(i) == r) return true;
        if (!gIsMergeableClass(classId)) return true;
    }
    return gIsPirateBattle();
}

// 1 makes `b` the base and 0 makes it `a`. Two story units alike in mark, rank and level, with
// negative links, give 0, so swapping the arguments then changes which unit is kept.
int32_t gMergeBase(const clsCharacter* a, const clsCharacter* b) {
    if (a == nullptr || b == nullptr) return 0;
    int32_t r = !MergeIsStoryClass(MergeClassOf(b)) || b->mBossMark != 0 ? 1 : 0;
    // With `a` outside the story classes, rank and level have no say. A link of 0 or more decides,
    // and that of `a` beats that of `b`; with neither, the starting value stands.
    if (!MergeIsStoryClass(MergeClassOf(a))) {
        if (MergeStateOf(b) >= 0) r = 1;
        if (MergeStateOf(a) >= 0) r = 0;
        return r;
    }
    if (b->mBossMark > a->mBossMark) r = 1;
    if (MergeRankOf(b) > MergeRankOf(a)) r = 1;
    // Level counts only if the rank of `b` is not lower: at equal ranks level 80 beats 50. These
    // tests can only raise the result to 1, and a link held by `a` overrules them all at the end.
    if (MergeRankOf(b) >= MergeRankOf(a) && MergeLevelOf(b) > MergeLevelOf(a)) r = 1;
    if (MergeStateOf(b) >= 0) r = 1;
    return MergeStateOf(a) < 0 ? r : 0;
}

// Called again and again with the same `out` until it gives 1. A gain of 2500 takes five calls:
// one to prepare, three for the chunks and one to finish. Null input also gives 1, with the stage
// left as it was.
int32_t gMergeLevelStep(clsCharacter* a, clsCharacter* b, stcCharaRecord* out, int32_t factor) {
    if (a == nullptr || b == nullptr || out == nullptr || a->mRecord == nullptr || b->mRecord == nullptr) return 1;
    if (g_MergeStage == 0) {
        const bool bIsBase = gMergeBase(a, b) != 0;
        const stcCharaRecord& base = *(bIsBase ? b : a)->mRecord;
        const stcCharaRecord& other = *(bIsBase ? a : b)->mRecord;
        // Summed in 64 bits, as levels times the factor could overflow 32 bits before the cap is
        // applied.
        const int64_t sum = (static_cast<int64_t>(base.level) + other.level) * factor;
        const int32_t target = gClampLevel(static_cast<int32_t>(sum > 99999 ? 99999 : (sum < -99999 ? -99999 : sum)));
        *out = base;
        const int32_t gain = target - base.level;
        g_MergeChunkCount = 0;
        if (gain < 1000) {
            g_MergeChunks[g_MergeChunkCount++] = gain;
        } else {
            // One slot stays free for the remainder. 2500 becomes 1000, 1000 and 500, and 3000
            // becomes three times 1000 and a last chunk of 0.
            for (int32_t n = gain / 1000; n > 0 && g_MergeChunkCount < kMergeChunkCapacity - 1; --n)
                g_MergeChunks[g_MergeChunkCount++] = 1000;
            g_MergeChunks[g_MergeChunkCount++] = gain % 1000;
        }
        g_MergeNextChunk = 0;
        g_MergeStage = 1;
        return 0;
    }
    if (g_MergeStage == 1) {
        if (g_MergeNextChunk < g_MergeChunkCount) {
            // Builds on the level reached by the previous call, so it counts on gRecalcCharacter
            // having turned the new experience into a level.
            const int32_t level = out->level + g_MergeChunks[g_MergeNextChunk];
            out->exp = gGetExpForLevel(out->classRow, gClampLevel(level));
            gRecalcCharacter(out, 0, 1);
            ++g_MergeNextChunk;
            return 0;
        }
        // HP and SP of both units are added and capped by the merged maximum: 300 and 500 with a
        // maximum of 700 give 700. This waits for the last chunk because the maximum grows with
        // the level.
        out->hp = MergeMin(a->mRecord->hp + b->mRecord->hp, out->stat[0]);
        out->sp = MergeMin(a->mRecord->sp + b->mRecord->sp, out->stat[1]);
        g_MergeStage = 2;
        // A merge challenge of the mode-points battles counts finished merges.
        if (gCheckGameFlag(3434) != 0 && g_BattleChallenge.mKind == 6 && g_BattleChallenge.mCounter < INT16_MAX)
            ++g_BattleChallenge.mCounter;
        return 1;
    }
    return 1;
}

clsCharacter* gMergeUnits(clsCharacter* a, clsCharacter* b, const stcCharaRecord* merged) {
    if (a == nullptr || b == nullptr || merged == nullptr || a->mRecord == nullptr || b->mRecord == nullptr) return a;
    // Both links are read before the units are joined. If neither is 0 or more, the survivor ends
    // with -2.
    const int32_t stateA = a->mShareLink;
    const int32_t stateB = b->mShareLink >= 0 ? b->mShareLink : -2;
    const bool marked = a->mBossMark != 0 || b->mBossMark != 0;
    // Settled before the merged record is written, since gMergeBase compares the two records.
    clsCharacter* survivor = gMergeBase(a, b) != 0 ? b : a;
    clsCharacter* absorbed = survivor == a ? b : a;
    // A unit that carries a geo event keeps carrying it in the survivor,
    // with the colour its breaking paints.
    if (absorbed->mObjectVariant != 0) {
        survivor->mObjectVariant = absorbed->mObjectVariant;
        survivor->mObjectPose = absorbed->mObjectPose;
    }
    if (gCheckGameFlag(kMergeCountFlag) != 0) {
        // Totals add up and stop at the ends of 16 bits, so 30000 and 5000 give 32767. The count
        // is the higher of the two plus one, 3 and 5 giving 6, and stops at 255.
        const int32_t total = survivor->mMergeTotal + absorbed->mMergeTotal;
        survivor->mMergeTotal = static_cast<int16_t>(total > INT16_MAX ? INT16_MAX : (total < INT16_MIN ? INT16_MIN : total));
        const int32_t count = (survivor->mMergeCount > absorbed->mMergeCount ? survivor->mMergeCount : absorbed->mMergeCount) + 1;
        survivor->mMergeCount = static_cast<uint8_t>(count > UINT8_MAX ? UINT8_MAX : count);
    }
    *survivor->mRecord = *merged;
    survivor->mMergeWith(absorbed, 0);
    // Follows the record copy and mMergeWith, so the bonus is worked out for the survivor in its
    // merged state.
    const int32_t bonus = gCalcSituationalBonus(survivor);
    survivor->mBonusLevel = static_cast<int16_t>(bonus);
    gRecalcCharacter(survivor->mRecord, bonus, 1);
    // The survivor is shown anew as the merged record's class, keeping its
    // motion.
    const stcCharaRecord& shown = *survivor->mRecord;
    // Layer 0 is left out of the hiding.
    for (int32_t layer = 1; layer < 16; ++layer) {
        survivor->mSetLayerVisible(layer, false);
        survivor->mLayerHidden[layer] = 1;
    }
    if (survivor->mAnim != nullptr) survivor->mAnim->mApplyVisible();
    survivor->mReleaseExtraMarkers();
    survivor->mSetClassAndKeep(shown.classId, shown.variant, survivor->mAnimVariant, true);
    survivor->mCreateSpecialMarker();
    survivor->mLoadWeaponModels();
    survivor->mSetWeaponLayers(false);
    survivor->mSetHpGauge(shown.hp, 0);
    survivor->mShareLink = stateA >= 0 ? stateA : stateB;
    // The absorbed unit leaves the board as a unit defeated by its whole HP,
    // applied as a side effect so no area effect or counter answers it.
    stcBattleAction leave;
    leave.mClear();
    leave.mAddTarget(0, absorbed->mUnitIndex);
    leave.mSetResult(0, absorbed->mRecord->hp);
    leave.mMarkExecuted();
    // Raised around this one call only. Left set, it would mark later actions as side effects too.
    gPutGameFlag(kMergeLeaveFlag, 1);
    gApplyActionToTarget(nullptr, absorbed, &leave, 0, 0, false);
    gPutGameFlag(kMergeLeaveFlag, 0);
    if (marked) survivor->mBossMark = 3;
    return survivor;
}

// `quiet` holds back only the sound; effect, motion and landing lock happen either way.
void gPlayMergeEffect(clsCharacter* unit, int32_t quiet) {
    if (unit == nullptr) return;
    stcEffectPlacement at{};
    at.mX = unit->mPos[0];
    at.mY = unit->mPos[1] - 6.0f;
    at.mDepth = unit->mPos[2];
    gEffectAnime(kMergeEffectAnimation, 0, 60, 100.0f, 100.0f, &at, &g_GameCamera, 0);
    if (quiet == 0) gPlaySe(kMergeEffectSound);
    unit->mRequestMotion(105);
    unit->mStepTurn(&g_GameCamera);
    unit->mApplyBodyAnimation();
    unit->mLandingLock = 90;
}

void gDefeatWithNumber(clsCharacter* unit, int32_t factor, uint8_t display) {
    if (unit == nullptr || unit->mRecord == nullptr) return;
    const float x = unit->mPos[0];
    const float z = unit->mPos[2];
    const float y = gGetStandHeightExcept(x, z, unit->mUnitIndex) - 3.0f;
    // The popup has to come before the damage, which takes the unit's whole HP and with it the
    // basis of the number. What it shows is `factor` times gGetHalvedHp, not the damage dealt.
    gEffectSpawnMapEffect(0, 10, factor * gGetHalvedHp(unit->mRecord), x, y, z, 0.0f, 0.0f, 0.0f, 2, display);
    gEffectDelayedSE(205, 128, 25000, 0);
    unit->mDefeatMarker = 1;
    gApplyFixedDamage(nullptr, unit, unit->mRecord->hp, 1, nullptr, -1);
}

void gDefeatWithNumberChain(clsCharacter* unit, int32_t factor, int32_t chain, uint8_t display, int32_t sound) {
    if (unit == nullptr || unit->mRecord == nullptr) return;
    const float x = unit->mPos[0];
    const float z = unit->mPos[2];
    const int32_t classId = unit->mRecord->classId;
    // For these two classes the ground takes other units and the tower height into account; for
    // the rest it is the stand height without the unit itself.
    const float ground = classId == 5211 || classId == 5215
                             ? gGetStandHeightWithUnits(x, z, unit->mUnitIndex, unit->mTowerHeight)
                             : gGetStandHeightExcept(x, z, unit->mUnitIndex);
    // A unit shown in a display variant of its class pops its value in the
    // popup's third look.
    const uint8_t look = unit->mRecord->variant > 0 ? 3 : 2;
    const int32_t effect = gEffectSpawnMapEffect(0, 10, factor * gGetHalvedHp(unit->mRecord), x, ground - 3.0f, z,
                                                 0.0f, 0.0f, 0.0f, look, display);
    // A `chain` of 9 makes the count 10, the first that reports the trophy. If no popup could be
    // spawned, neither the count nor the trophy is handled, but the unit is still defeated.
    if (effect >= 0) {
        const int32_t count = chain + 1;
        gMapEffectSetCount(gGetMapEffect(effect), static_cast<int16_t>(count));
        if (count >= 10 && g_AchievementHook != nullptr) g_AchievementHook(kChainTrophy);
    }
    if (sound != 0) gEffectDelayedSE(205, 128, 25000, 0);
    unit->mDefeatMarker = 1;
    gApplyFixedDamage(nullptr, unit, unit->mRecord->hp, 1, nullptr, -1);
}
