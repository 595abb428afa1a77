/*
 * Supplies the separate terms of a battle calculation: hit bonuses, the critical roll, evasion
 * factors, action repeats and ailment chances. They are mainly sums over passive values of the two
 * records, joined with area effects, positions and the state of the units in g_BattleUnits;
 * mLinkCount scales several of them. Terms that depend on a skill look up its row through the
 * action, and a missing row selects the branches without a skill. mRollCritical and
 * mGetActionRepeatCount draw random numbers, so asking them twice can give two different answers.
 */
#include "game/rt560e/game/character/unit/hit_pieces.h"

#include "core/byte_order.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/stat_curves.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_formulas.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/magic_reach.h"

using Zant::Core::ReadU16;

namespace {

constexpr size_t kMagicId = 40;
// Two parallel runs of five bytes: kinds at 312 to 316 and values at 317 to 321, with slot i of
// one belonging to slot i of the other.
constexpr size_t kMagicEffectKinds = 312;
constexpr size_t kMagicEffectValues = 317;
constexpr size_t kMagicElement = 326;
constexpr int32_t kEffectSlots = 5;
constexpr int32_t kEffectNoEvasion = 108;
constexpr int32_t kTypeHealing = 4;
constexpr int32_t kTypeWeakening = 6;
constexpr int32_t kFlagNoCritical = 4087;
constexpr int32_t kFlagAlwaysCritical = 4088;
constexpr float kCell = 12.0f;

using passive::Has;
using passive::Val;
// A missing record reads as no status, so callers need no null test.
int32_t Status(const stcCharaRecord* r, int32_t entry) { return r != nullptr ? r->statusValue[entry] : 0; }
int64_t Level(const stcCharaRecord* r) { return r != nullptr ? r->level : 0; }

bool IsLiving(const clsCharacter& u) { return u.mIsActive() && gGetUnitLifeState(&u) != 2; }

const stcMagicDatRow* ActionRow(const stcBattleAction* action) {
    // Skill id 0 gives null just like a missing action; callers read null as "no skill".
    if (action == nullptr || action->mSkillId == 0) return nullptr;
    return g_MagicDat.mFindRow(static_cast<uint16_t>(action->mSkillId));
}

// Leaves out object units, families 370 and 523 and classes 5000 to 5002. Without a record the
// family comes from the class id, as in 3705 / 10 = 370.
bool IsCountedFighter(const clsCharacter& u) {
    const stcCharaRecord* r = u.mRecord;
    if (gIsObjectUnit(r)) return false;
    const int32_t classId = r != nullptr ? r->classId : u.mClassId;
    const int32_t family = r != nullptr ? r->classFamily : classId / 10;
    if (family == 370 || family == 523) return false;
    return classId < 5000 || classId > 5002;
}

// Cuts toward zero, so -0.5 becomes 0 and not -1.
int32_t Truncated(float v) { return static_cast<int32_t>(v); }

// Units stacked on the unit, following the carrying links upward; a unit of another side in the stack makes
// the count 0.
int64_t StackedOwnSide(const clsCharacter& u) {
    int64_t n = 0;
    int32_t index = u.mCarrying;
    // A broken link could close a ring; a stack never holds more units than the map does.
    for (int32_t steps = 0; steps < kBattleUnitCount; ++steps) {
        const clsCharacter* next = gGetBattleUnit(index);
        if (next == nullptr || next == &u || !IsLiving(*next)) break;
        if (next->mSide != u.mSide) return 0;
        ++n;
        index = next->mCarrying;
    }
    return n;
}

// f = (100 - v) x f / 100 for v above 0, each step rounded to float.
void ApplyEvasion(float& f, int64_t v) {
    // Reductions multiply instead of adding up: v = 50 applied twice leaves a quarter of f, not 0.
    if (v > 0) f = static_cast<float>(static_cast<float>(100 - v) * f / 100.0);
}

}  // namespace

int64_t clsCharacter::mGetComboBonus() const { return gComboBonusOfCount(mComboCount); }

int64_t clsCharacter::mGetHitBonus(const clsCharacter* target, int32_t kind, const stcBattleAction* action,
                                   int32_t s) const {
    const stcCharaRecord* ra = mRecord;
    const stcCharaRecord* rt = target != nullptr ? target->mRecord : nullptr;
    const bool slotValid = action != nullptr && s >= 0 && s < kActionTargetCapacity;
    // `kind` picks the source: 1 is a value of the target, 2 the height bonus stored in the action
    // for target slot `s`, and 0 the attacker's sum built below. Other kinds give 0.
    if (kind == 1) return Val(rt, 633);
    if (kind == 2) {
        if (!slotValid || Has(rt, 386)) return 0;
        return action->mHeightBonus[s];
    }
    if (kind != 0) return 0;

    const stcMagicDatRow* row = ActionRow(action);
    int64_t sum = 0;
    // 1-3.
    if (action != nullptr && (row == nullptr || row->mBytes[kMagicDatType] != kTypeHealing))
        sum += Val(ra, 345) * action->mTargetCount;
    if (slotValid && action->mFacingClass[s] == 0) sum += Val(ra, 325);
    // Entry 814 works as a switch worth a flat 50, whatever its size, while 824 adds its own
    // value.
    if (Val(ra, 814) > 0) sum += 50;
    if (Val(ra, 824) > 0) sum += Val(ra, 824);
    // 4. Height: y grows downward, so a target below stands at a larger y.
    if (target != nullptr) {
        const int64_t d = Truncated(target->mPos[1] - mPos[1]);
        // A target 30 lower gives 30 / 12 = 2 full steps, so entry 338 counts once and entry 339
        // twice.
        if (d > 0) sum += Val(ra, 338) + Val(ra, 339) * (d / 12);
    }
    // A raised unit has a negative y, so the subtraction adds: y = -24 with a value of 3 gives
    // +36.
    sum -= Truncated(mPos[1]) * Val(ra, 340) / 2;
    // 5-7.
    if (Val(ra, 341) > 0) sum += gCountOpposedUnitsTimes(this, Val(ra, 341));
    if (Val(ra, 347) > 0 && ra != nullptr) sum += Val(ra, 347) * gGetDefeats(ra->origin);
    if (Val(ra, 337) > 0 && target != nullptr) {
        const int64_t dx = mCellX - target->mCellX;
        const int64_t dz = mCellZ - target->mCellZ;
        // Steps along both axes are added: 3 in x and 2 in z count as 5.
        sum += Val(ra, 337) * ((dx < 0 ? -dx : dx) + (dz < 0 ? -dz : dz));
    }
    // 8-12.
    if (Val(ra, 481) > 0) sum += Val(ra, 481);
    if (Val(ra, 344) > 0 && action != nullptr && action->mTargetCount == 1) sum += Val(ra, 344);
    // The high byte is read as signed, so 0xFF counts as -1 and lowers the sum.
    if (Val(ra, 663) > 0 && ra != nullptr) sum += Val(ra, 663) * static_cast<int8_t>(ra->word8404 >> 8);
    if (Val(ra, 646) > 0) sum += Val(ra, 646) * StackedOwnSide(*this);
    sum += Val(ra, 632);
    const int64_t link = mLinkCount * Val(ra, 692);
    // The link part needs a skill with a non-zero element byte; mGetLinkHitBonus returns the same
    // product without that condition.
    if (link != 0 && row != nullptr && row->mBytes[kMagicElement] != 0) sum += link;
    return sum;
}

int64_t clsCharacter::mGetAreaHitBonus() const {
    int64_t c = 0;
    // Side 3 is exempt from effects 11, 12 and 46 in squad mode, and side 0 otherwise.
    const int32_t home = gIsSquadModeOn() != 0 ? 3 : 0;
    if (mSide != home) {
        const int64_t a12 = mGetAreaEffect(12);
        // Strength 1 of effect 12 gives 200 and each further point 300 more, so strength 2 gives
        // 500.
        c = (a12 >= 1 ? 300 * a12 - 100 : 0) + 50 * mGetAreaEffect(11) - 50 * mGetAreaEffect(46);
    }
    if (mSide == 0) c += 50 * mGetAreaEffect(52);
    if (mRecord != nullptr) {
        // Only the last digit of the level matters: level 27 gains from effect 40 and level 24
        // loses from effect 41.
        const int32_t digit = mRecord->level % 10;
        if (digit == 7) c += 100 * mGetAreaEffect(40);
        else if (digit == 4) c -= 100 * mGetAreaEffect(41);
    }
    return c;
}

bool clsCharacter::mRollCritical(const clsCharacter* target, const stcMagicDatRow* row, int32_t side,
                                 int32_t sureCritical, int32_t counterDepth, bool estimate) const {
    const stcCharaRecord* ra = mRecord;
    const stcCharaRecord* rt = target != nullptr ? target->mRecord : nullptr;
    // The order settles conflicts. Refusals come first and beat every sure critical below, and
    // kFlagNoCritical beats kFlagAlwaysCritical.
    if (Has(rt, 383)) return false;
    if (row != nullptr ? !clsMagicDat::mIsEvadable(row) : Has(ra, 248)) return false;
    if (gCheckGameFlag(kFlagNoCritical) != 0) return false;
    if (gCheckGameFlag(kFlagAlwaysCritical) != 0) return true;
    // Any one of these is enough, and no random number is drawn for it.
    if (sureCritical != 0 || Status(rt, 2) != 0 || (side == 2 && Has(ra, 326)) || Status(rt, 34) != 0 ||
        (Status(ra, 36) != 0 && side == 0) || (target != nullptr && target->mIsGuarding() && Has(ra, 850)))
        return true;

    // A percentage that needs no clamping: the roll goes from 0 to 99, so 0 or less never succeeds
    // and 100 or more always does.
    int64_t chance = (ra != nullptr ? ra->battleBytes[7] + ra->derived[5] : 0) + Val(ra, 342) * mComboCount +
                     gGetAllyAuraPassiveSkillValue(this, 192) + mGetUnflankedBonus();
    if (mLinkCount != 0) chance += mLinkCount * Val(ra, 336);
    if (Level(ra) < Level(rt)) chance += Val(ra, 370);
    if (row == nullptr) {
        // Replaces the sum so far instead of adding to it; the counter term is still added
        // afterwards.
        if (Has(ra, 360) || Has(rt, 360)) chance = 100;
        if (counterDepth != 0) chance += Val(ra, 334);
    }
    // An estimate is true only for the sure cases above. The chance is dropped and the random
    // sequence is left untouched.
    if (estimate) return false;
    return gRand(100) < chance;
}

int64_t clsCharacter::mGetCriticalBonus(const stcCharaRecord* target) const {
    const stcCharaRecord* ra = mRecord;
    int64_t k = Val(ra, 361) + Val(ra, 327) + gSumSidePassiveValue(this, 204);
    if (ra != nullptr && ra->mHasEquippedItemKind(6)) k += Val(ra, 328);
    // Needs a strictly lower level than the target; equal levels give nothing.
    if (Level(ra) < Level(target)) k += Val(ra, 369);
    return k;
}

int64_t clsCharacter::mGetUnflankedBonus() const {
    const int64_t v = Val(mRecord, 863);
    // Only a positive value can be cancelled by neighbours, so a negative one stays in force and
    // the unit scan is skipped.
    if (v <= 0) return v;
    for (const clsCharacter& u : g_BattleUnits) {
        if (&u == this || u.mRecord == nullptr || !IsLiving(u)) continue;
        // Compares the origin in the records, not mSide. One living unit of another origin within
        // distance 1 cancels the whole bonus.
        if (u.mRecord->origin != mRecord->origin && gUnitsWithinDistance(*this, u, 1)) return 0;
    }
    return v;
}

bool clsCharacter::mIsOnTurnStartCell() const {
    // Dividing by the cell width turns the stored world position into a cell: x = 42 gives cell 3.
    return Truncated(mHomePos[0] / kCell) == mCellX && Truncated(mHomePos[2] / kCell) == mCellZ;
}

int64_t clsCharacter::mGetStandStillBonus() const {
    // Being back on the origin cell counts as not having moved as long as mTurnBytes[0] is 0.
    const bool backAtOrigin =
        Truncated(mOriginX / kCell) == mCellX && Truncated(mOriginZ / kCell) == mCellZ && mTurnBytes[0] == 0;
    const int64_t v = Val(mRecord, 357);
    // A positive entry 357 wins outright. The link-scaled entry 349 is tried only when this does
    // not apply, so the two never add up.
    if ((mMoveState == 0 || backAtOrigin) && v > 0) return v;
    if (mIsOnTurnStartCell()) return mLinkCount * Val(mRecord, 349);
    return 0;
}

// Returns what is left of a starting factor of 1.0 after the target's passives. This unit is the
// one acting, and its height, hp and distance decide which of them count.
float clsCharacter::mGetEvadeFactor(const clsCharacter* target, int32_t side, bool multiCell) const {
    const stcCharaRecord* rt = target != nullptr ? target->mRecord : nullptr;
    float f = 1.0f;
    const int64_t b = Val(rt, 54) + Val(rt, 631);
    // These two entries are summed first and applied once: 20 and 10 give 0.7, where two separate
    // steps would give 0.72.
    if (b > 0) f = static_cast<float>((100 - b) / 100.0);
    if (side == 0) ApplyEvasion(f, Val(rt, 351));
    else if (side == 1) ApplyEvasion(f, Val(rt, 620));
    if (target != nullptr && Truncated(mPos[1] - target->mPos[1]) > 0) ApplyEvasion(f, Val(rt, 356));
    // Half of stat[0] is rounded down, so with 101 the limit is 50 hp, and exactly 50 still
    // qualifies.
    if (mRecord != nullptr && mRecord->hp <= mRecord->stat[0] / 2) ApplyEvasion(f, Val(rt, 886));
    // Either the near entry 352 or the far entry 353 applies, never both.
    if (target != nullptr) ApplyEvasion(f, gUnitsWithinDistance(*target, *this, 1) ? Val(rt, 352) : Val(rt, 353));
    if (multiCell) ApplyEvasion(f, Val(rt, 354));
    return f;
}

int64_t clsCharacter::mGetTurnStartEvasion() const {
    // Unlike the origin case in mGetStandStillBonus, this needs mTurnBytes[0] above 0 while the
    // unit stands on its starting cell.
    if (mIsOnTurnStartCell() && mTurnBytes[0] > 0) return mLinkCount * Val(mRecord, 355);
    return 0;
}

// The unit's own entry 384 or an ally's aura of entry 106 is each enough to prevent it.
bool clsCharacter::mCanBeAfflicted() const { return !Has(mRecord, 384) && gGetAllyAuraPassiveSkillValue(this, 106) == 0; }

int32_t clsCharacter::mGetActionRepeatCount(int32_t skillId) const {
    const stcCharaRecord* r = mRecord;
    int32_t n = mGetAreaEffect(8) + 1;
    // A carried unit leaves before the random rolls, so only area effect 8 can give it repeats.
    if (mCarriedBy >= 0) return n;
    if (gRand(100) < Val(r, 366)) ++n;
    if (skillId == 0) {
        if (mTurnBytes[0] == 0 && Has(r, 324)) ++n;
        // One extra at most, even if both slots hold an item of kind 5. The item id test keeps an
        // empty slot from counting by its kind alone.
        if (Has(r, 828) && r != nullptr &&
            ((r->equip[0].itemId != 0 && r->equip[0].kind == 5) || (r->equip[1].itemId != 0 && r->equip[1].kind == 5)))
            ++n;
        if (Has(r, 253)) ++n;
    } else {
        if (r != nullptr && r->origin != gGetBattleKindCode() && mCanUseLinkAction()) ++n;
        if (gRand(100) < Val(r, 320)) ++n;
    }
    return n + static_cast<int32_t>(Val(r, 636));
}

int64_t clsCharacter::mGetLinkHitBonus() const { return mLinkCount != 0 ? mLinkCount * Val(mRecord, 692) : 0; }
int64_t clsCharacter::mGetLinkBonus335() const { return mLinkCount * Val(mRecord, 335); }
int64_t clsCharacter::mGetLinkCriticalBonus() const { return mLinkCount * Val(mRecord, 336); }
int64_t clsCharacter::mGetLinkHealBonus() const { return mLinkCount * Val(mRecord, 628); }
// The same product as in mGetHitBonus, but without the test for a value above 0, so a negative
// entry counts here.
int64_t clsCharacter::mGetSideTallyBonus() const {
    return mRecord != nullptr ? Val(mRecord, 347) * gGetDefeats(mRecord->origin) : 0;
}
int64_t clsCharacter::mGetBoostBonus() const { return mBoostCount > 0 ? 20 * mBoostCount : 0; }

int64_t clsCharacter::mGetHeightBonusTerm(const clsCharacter* other) const {
    int64_t v = 0;
    // Matches the height part of mGetHitBonus, so the two have to be changed together to stay
    // equal. Without another unit only the term for the unit's own height remains.
    if (other != nullptr) {
        const int64_t d = Truncated(other->mPos[1] - mPos[1]);
        if (d > 0) v = Val(mRecord, 338) + Val(mRecord, 339) * (d / 12);
    }
    return v - Truncated(mPos[1]) * Val(mRecord, 340) / 2;
}

bool gCanEvade(const stcCharaRecord* attacker, const stcCharaRecord* target, const stcBattleAction* action) {
    if (const stcMagicDatRow* row = ActionRow(action)) {
        // One slot of this kind is enough to rule out evasion, whatever the other slots hold.
        for (int32_t k = 0; k < kEffectSlots; ++k)
            if (row->mBytes[kMagicEffectKinds + k] == kEffectNoEvasion) return false;
    }
    if (Has(attacker, 323) || Has(attacker, 630)) return false;
    if (action != nullptr && action->mNextBonusA != 0) return false;
    if (action != nullptr && action->mCounterDepth != 0 && Has(attacker, 333)) return false;
    return Status(target, 30) == 0;
}

int64_t gGetElementAreaFactor(int32_t element, const clsCharacter* unit) {
    if (unit == nullptr || element < 1 || element > 3) return 0;
    // Element 1 reads area effects 24, 25, 72 and 73, and element 3 reads 28, 29, 76 and 77. The
    // first of each pair adds and the second subtracts.
    const int32_t a = 22 + 2 * element;
    const int32_t b = 71 + 2 * element;
    auto g = [unit](int32_t k) {
        // The row stays null when the table is absent or too short, so the lookup never reads past
        // its end.
        const stcGeoEffectDat* row =
            g_GeoEffectDat.mRows != nullptr && k < g_GeoEffectDat.mCount ? &g_GeoEffectDat.mRows[k] : nullptr;
        return gScaleGeoEffectValue(row, unit->mGetAreaEffect(k));
    };
    return g(a) - g(a + 1) + g(a + 48) - g(b);
}

int64_t gCountOpposedUnitsTimes(const clsCharacter* unit, int64_t k) {
    if (unit == nullptr) return 0;
    int64_t n = 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (IsLiving(u) && gAreTeamsOpposed(unit->mSide, u.mSide) && IsCountedFighter(u)) ++n;
    }
    // Three such units with k = 5 give 15.
    return k * n;
}

int64_t stcCharaRecord::mGetAilmentChance(const stcCharaRecord* target, const stcMagicDatRow* row, int32_t slot) const {
    if (target == nullptr || row == nullptr || slot < 0 || slot >= kEffectSlots) return 0;
    const stcCharaRecord& rt = *target;
    const int32_t k = row->mBytes[kMagicEffectKinds + slot];
    const uint16_t skillId = ReadU16(row->mBytes + kMagicId);

    const int64_t a = gSumOpposedPassiveValue(rt.origin, 212);
    int64_t b = 0;
    // b stays 0 when the skill is not in the unit's list. The fixed limit of 96 bounds the read
    // whatever magicCount holds.
    for (int32_t i = 0; i < magicCount && i < 96; ++i) {
        if (magicId[i] == skillId) {
            b = magicLevel[i];
            break;
        }
    }

    int64_t d;
    if (row->mBytes[kMagicDatType] == kTypeWeakening) {
        // Only the size of the difference goes through the curve and its sign is put back
        // afterwards: 60 against 20 gives e = 20 and adds to the power, 20 against 60 takes the
        // same amount off.
        const int64_t e = (stat[4] - rt.stat[7]) / 2;
        const int64_t f = gStatResistPercent(e < 0 ? -e : e);
        const int64_t pw = gGetMagicPowerValue(this, row, mGetSkillLevel(skillId));
        d = e >= 0 ? pw + f : pw - f;
    } else {
        d = -gStatResistPercent(rt.stat[7]);
    }
    // Only the five ailment kinds (21-25) have power and resistance entries.
    const bool ailment = k >= 21 && k <= 25;
    // Kind 23 pairs derived[2] of this unit with derived[22] of the target. The slot value is
    // signed and can lower the chance.
    d += static_cast<int8_t>(row->mBytes[kMagicEffectValues + slot]) + b + (ailment ? derived[k - 21] : 0) + a -
         (ailment ? rt.derived[k - 1] : 0);
    // Entry 266 strengthens only a chance that is already above 0, which is why it is tested
    // before the target's entries are taken off.
    if (d > 0) d += Val(this, 266);
    d -= Val(&rt, 286) + Val(&rt, k + 260);
    if (d > 100) return 100;
    // A negative result becomes 5, while 0 to 100 are returned unchanged.
    if (d < 0) return 5;
    return d;
}
