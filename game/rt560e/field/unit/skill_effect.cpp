/*
 * Turns one effect slot of a skill into its result on one target. Each run binds both units, their
 * records and the skill row, then routes by effect kind: ranges of kinds map to status entry
 * numbers by a fixed subtraction, and a switch takes the rest. Comparisons with the current status
 * read the target's record, so they do not take account of entries queued in the action by earlier
 * slots. The helped mark, the position reset, the pull and the link change act on the units at
 * once, and later slots see them. The attack and defence sums build up across slots in the shared
 * arguments.
 */
#include "game/rt560e/field/unit/skill_effect.h"

#include <algorithm>

#include "core/byte_order.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/magic_reach.h"
#include "game/rt560e/field/cells/stand_height.h"

namespace {

// Magic row fields.
constexpr size_t kRowSkillId = 40;
constexpr size_t kRowEffectKind = 312;
constexpr size_t kRowEffectValue = 317;

constexpr int32_t kTypeHealing = 4;
constexpr int32_t kTypeStrengthen = 5;
constexpr int32_t kTypeWeaken = 6;

constexpr int32_t kRemoval = -120;
// The status entry that marks a character helped this turn.
constexpr int32_t kHelpedEntry = 44;

// The chance of an ailment, held to 0-100.
int32_t AilmentChance(const stcCharaRecord* actor, const stcCharaRecord* target, const stcMagicDatRow* row,
                      int32_t slot) {
    if (actor == nullptr) return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(actor->mGetAilmentChance(target, row, slot), 0, 100));
}

// One slot's evaluation.
class SlotRun {
public:
    SlotRun(stcSkillEffectArgs& args, int32_t slot)
        : a(args), U(*args.mActor), T(*args.mTarget), Ra(*args.mActor->mRecord), Rt(*args.mTarget->mRecord),
          row(args.mRow->mBytes), slot(slot), v(gGetSkillEffectValue(args.mRow, slot)), dur(args.mDuration),
          type(row[kMagicDatType]), skillId(Zant::Core::ReadU16(row + kRowSkillId)) {
        // One percent per ten levels the target is ahead, cut to whole tens and capped at 50:
        // target 85 against actor 50 gives 3. A target of equal or lower level gives 0, which no
        // draw falls below.
        levelGap = std::clamp((Rt.level - Ra.level) / 10, 0, 50);
    }

    void Run(int32_t kind);

private:
    // The skill's power for this actor, computed on first use and kept for the rest of the slot,
    // so kinds that do not need it never ask for it.
    int32_t Pw() {
        if (!pwKnown) {
            pw = static_cast<int32_t>(gGetMagicPowerValue(&Ra, a.mRow, Ra.mGetSkillLevel(skillId)));
            pwKnown = true;
        }
        return pw;
    }
    int32_t Current(int32_t e) const { return Rt.statusValue[e]; }
    int32_t Turns(int32_t e) const { return Rt.statusTurns[e]; }
    bool Immune(int32_t k) const { return Rt.mIsImmune(k); }
    // A status at least as strong is only replaced by a longer one.
    int32_t Resist(int32_t e, int32_t amount) const {
        // The new amount is dropped to 0 only if both strength and turns are already matched: 30
        // for 4 turns beats 20 for 3, but 20 for 5 turns goes through and replaces the 30.
        return Current(e) >= amount && Turns(e) >= dur ? 0 : amount;
    }
    // The lowering kinds pass by immune targets and, by the level gap's
    // draw, by stronger ones. The draw is made unless immunity decided.
    bool SkipLowering(int32_t immunity) {
        if (Immune(immunity) && v < 0) return true;
        // The draw stands before the sign test on purpose of order: a raising slot uses up a
        // random number too, and swapping the operands would shift the draws that follow.
        return gRand(100) < levelGap && v < 0;
    }
    // True means the slot is to be dropped: the skill is one of 10940-10949 and the target is not
    // of kind 1. Other skills always give false.
    bool ForKind1Only() const { return skillId >= 10940 && skillId <= 10949 && !gIsKind1Chara(&Rt); }
    void Write(int32_t e, int32_t amount, int32_t param) { a.mAction->mSetStatusEntry(a.mPosition, e, amount, param); }
    void Help() {
        Rt.statusValue[kHelpedEntry] = 1;
        Rt.statusTurns[kHelpedEntry] = 1;
    }

    void StatChange(int32_t kind);
    void Ailment(int32_t kind);
    void Summon();
    void ResetWhereItStands();
    void Pull();

    stcSkillEffectArgs& a;
    clsCharacter& U;
    clsCharacter& T;
    stcCharaRecord& Ra;
    stcCharaRecord& Rt;
    const uint8_t* row;
    int32_t slot;
    int32_t v;
    int32_t dur;
    int32_t type;
    int32_t skillId;
    int32_t levelGap = 0;
    int32_t pw = 0;
    bool pwKnown = false;
};

// Kinds 11-16 use entries 8-13 and immunities 6-11. Only strengthening and weakening skills add
// power, boost and limits; with another type the row's value is written as it stands.
void SlotRun::StatChange(int32_t kind) {
    const int32_t e = kind - 3;
    if (SkipLowering(kind - 5)) return;
    int32_t amount = v;
    if (type == kTypeStrengthen) {
        amount += Pw();
        const int32_t boost = Ra.mGetPassiveSkillValue(304);
        // With value 20, power 15 and boost 20 this gives 35 * 120 / 100 = 42, before the cap of
        // 100.
        if (boost > 0) amount = amount * (boost + 100) / 100;
        amount = Resist(e, std::min(amount, 100));
        Help();
    } else if (type == kTypeWeaken) {
        amount -= Pw();
        const int32_t boost = Ra.mGetPassiveSkillValue(303);
        if (boost > 0 && amount < 0) amount = amount * (boost + 100) / 100;
        amount = std::max(amount, -50);
        // The mirror of Resist for negative amounts, where lower is stronger: a current -30 with
        // enough turns left cancels a new -25.
        if (Current(e) <= amount && Turns(e) >= dur) amount = 0;
    }
    if (ForKind1Only()) return;
    Write(e, amount, dur);
}

// Kinds 21-25 use entries 1-5 and immunities 0-4. Two draws can be made, first the level gap and
// then the chance; an immune target uses neither, and one that cannot be afflicted uses only the
// first.
void SlotRun::Ailment(int32_t kind) {
    const int32_t e = kind - 20;
    if (Immune(kind - 21)) return;
    if (gRand(100) < levelGap) return;
    if (!T.mCanBeAfflicted()) return;
    int32_t chance = AilmentChance(&Ra, &Rt, a.mRow, slot);
    if (skillId >= 13061 && skillId <= 13065) chance += Pw();
    // The entry's amount is the chance itself, not a strength. A hit that would not outlast the
    // present ailment is still written, with amount 0.
    if (gRand(100) < chance) Write(e, dur > Turns(e) ? chance : 0, dur);
}

void SlotRun::Summon() {
    for (int32_t classId = 3700; classId <= 3704; ++classId) {
        bool present = false;
        // A class with an active unit on the map is not spawned again, so repeated use only
        // refills the missing ones of the five; a facing is drawn just for those.
        for (const clsCharacter& u : g_BattleUnits) present = present || (u.mIsActive() && u.mClassId == classId);
        if (present) continue;
        const int32_t facing = 90 * static_cast<int32_t>(gRandFixed(4)) - 90;
        const int32_t index = gSpawnEnemy(classId, 2, Ra.level, 6400.0f, 0.0f, 6400.0f, facing, 0, false);
        clsCharacter* unit = gGetBattleUnit(index);
        if (unit == nullptr) continue;
        // The height and the tower count leave out the new unit by its index; otherwise it would
        // be counted as standing on itself.
        unit->mPos[1] = gGetStandHeightExcept(unit->mPos[0], unit->mPos[2], index);
        unit->mTowerHeight = static_cast<uint8_t>(
            gCountUnitsInCellAll(static_cast<int32_t>(unit->mPos[0] / 12.0f), static_cast<int32_t>(unit->mPos[2] / 12.0f),
                                 index));
        unit->mSetAiType(12);
        unit->mSetTalkScript(4700000, 3);
        unit->mAiParam1 = 0;
        unit->mSetVisible(0);
    }
    Write(48, v, dur);
}

void SlotRun::ResetWhereItStands() {
    // Nothing to undo if the target has neither moved nor turned, and no second reset while entry
    // 50 still has turns; both cases write amount 0.
    if (Turns(50) > 0 || (T.mMoveState == 0 && T.mTurnState == 0)) {
        Write(50, 0, dur);
        return;
    }
    // Must come before the turn state is cleared below, since only state 2 drops entry 46, the one
    // kind 87 writes.
    if (T.mTurnState == 2) {
        Rt.statusTurns[46] = 0;
        Rt.statusValue[46] = 0;
    }
    // The present position becomes the origin, so clearing the move state leaves the target where
    // it is instead of tying it to its old starting point.
    T.mOriginX = T.mPos[0];
    T.mOriginY = T.mPos[1];
    T.mOriginZ = T.mPos[2];
    T.mMoveState = T.mTurnState = 0;
    T.mTurnValue = 0;
    T.mGuarding = 0;
    T.mStandingGuard = 0;
    T.mGuardTurns = T.mSavedGuardTurns = 0;
    T.mMoveFramesLeft = 0;
    // Set on the record at once as well as in the action, so that a later slot of this kind
    // already finds the turns above 0 and stops at the first test.
    Rt.statusValue[50] = 100;
    Rt.statusTurns[50] = 1;
    T.mReleaseAttachedEffect(false);
    Write(50, 100, dur);
}

void SlotRun::Pull() {
    T.mOriginX = U.mPos[0];
    T.mOriginZ = U.mPos[2];
    T.mMoveFramesLeft = 0;
    // For a carried target the carrier's destination is moved to the actor as well. Only x and z
    // are set here; the heights stay as they were.
    if (clsCharacter* carrier = T.mGetCarrier()) {
        carrier->mDest[0] = U.mPos[0];
        carrier->mDest[2] = U.mPos[2];
        carrier->mMoveFramesLeft = 0;
    }
}

void SlotRun::Run(int32_t kind) {
    if (type == kTypeHealing || type == kTypeStrengthen) Help();
    if (kind == 119) {
        // One of four ailments at random.
        static constexpr int32_t kAilments[] = {21, 22, 23, 25};
        // Resolved before the range tests so that the drawn kind runs as an ordinary ailment with
        // its own draws. Kind 24 is not among the four.
        kind = kAilments[std::clamp(gRand(4), 0, 3)];
    }

    if (kind >= 11 && kind <= 16) return StatChange(kind);
    if (kind >= 21 && kind <= 25) return Ailment(kind);
    if (kind >= 31 && kind <= 33) {
        const int32_t e = kind - 17;
        if (SkipLowering(16)) return;
        // Power widens the value away from zero: 20 with power 15 becomes 35, and -20 becomes -35.
        // A value of 0 counts as raising.
        int32_t amount = std::clamp(v >= 0 ? v + Pw() : v - Pw(), -100, 100);
        if (amount >= 1) amount = Resist(e, amount);
        if (amount <= -1 && amount >= Current(e) && Turns(e) >= dur) amount = 0;
        return Write(e, amount, dur);
    }
    if (kind >= 41 && kind <= 43) return Write(kind - 24, v, dur);
    if (kind >= 51 && kind <= 53) {
        const int32_t e = kind - 31;
        const int32_t amount = Resist(e, Pw() + v);
        if (ForKind1Only()) return;
        return Write(e, amount, dur);
    }
    if (kind >= 61 && kind <= 66) {
        // Kinds 61-66 use entries 23-28 and immunities 17-22. The level gap's draw is made after
        // the amount is worked out, and for raising values too.
        const int32_t e = kind - 38;
        const int32_t amount = Resist(e, Pw() + v);
        if (SkipLowering(kind - 44)) return;
        return Write(e, amount, dur);
    }
    // Entries whose amount is the power plus the value, resisted.
    const auto resisted = [this](int32_t e) { Write(e, Resist(e, Pw() + v), dur); };
    switch (kind) {
    case 1:
        a.mAttackSum += 10 * v;
        for (int32_t j = 0; j < kSkillEffectSlots; ++j) {
            // A slot of kind 79 acts only as a switch, its own value not entering the sum. With
            // value 20 and byte9074 at 5, the base 200 grows by 5 * 20 * 40 / 100 = 40.
            if (gGetSkillEffectKind(a.mRow, j) == 79 && gGetSkillEffectValue(a.mRow, j) != 0) {
                a.mAttackSum += static_cast<int8_t>(Ra.byte9074) * v * 40 / 100;
            }
        }
        return;
    case 2: a.mDefenceSum -= 10 * v; return;
    case 71: return Write(30, v, dur);
    case 73: return resisted(32);
    case 74: return Write(33, Turns(33) < 1 ? 100 : 0, dur);
    case 75: return Write(34, Turns(34) < dur ? 100 : 0, dur);
    case 76: return resisted(35);
    case 80: return resisted(39);
    case 81: return resisted(40);
    case 82: {
        int32_t amount = v - Pw();
        // Power lowers this amount, so the smaller number is the stronger one and the comparison
        // runs opposite to Resist.
        if (amount >= Current(41) && Turns(41) >= dur) amount = 0;
        return Write(41, amount, dur);
    }
    case 83: {
        // Refused if the present value is at least as high, if the turns already reach power + 3,
        // or if byte4441 is set. Otherwise the power goes into the record's turns and the entry
        // carries the remaining 3.
        if (Current(42) >= v || Turns(42) >= Pw() + 3 || Rt.byte4441 != 0) return Write(42, 0, 3);
        Rt.statusTurns[42] = static_cast<int8_t>(Pw());
        return Write(42, v, 3);
    }
    case 84: return Write(43, Resist(43, v), dur);
    case 87: return Write(46, v, dur);
    case 88: return Write(47, Resist(47, v), dur);
    case 89: return Summon();
    case 90: return Write(49, Pw() + v, dur);
    case 101:
        // Entries 1-5 are the ones the ailment kinds 21-25 write.
        for (int32_t e = 1; e <= 5; ++e) Write(e, kRemoval, 0);
        return;
    case 102: a.mAction->mRuleByte = static_cast<uint8_t>(v); return;
    case 104: a.mAction->mRuleWordA = static_cast<int16_t>(v); return;
    case 106: a.mAction->mDisarmChance = static_cast<int16_t>(v); return;
    case 107: a.mAction->mItemLossChance = static_cast<int16_t>(v); return;
    case 109: a.mAction->mRuleWordC = static_cast<int16_t>(Pw() + v); return;
    case 113: a.mAction->mRuleWordD = static_cast<int16_t>(v); return;
    case 116:
        // Writes the same entry as ailment kind 25 and respects the same immunity 4, but without
        // any draw; with 3 or more turns left the amount is 0.
        if ((Rt.classKind == 1 || Rt.classKind == 11) && !Immune(4) && !gHasPassiveSkill(&Rt, 384)) {
            Write(5, Turns(5) < 3 ? 100 : 0, dur);
        }
        return;
    case 120:
        // Only a link that already exists is changed. The result is capped at 20: 15 with power 4
        // and value 3 makes 22 and is stored as 20, and the record's copy is kept equal.
        if (T.mLinked != 0) {
            const int32_t sum = T.mLinked + Pw() + v;
            T.mLinked = static_cast<uint8_t>(sum < 0 || sum > 20 ? 20 : sum);
            Rt.linkActive = T.mLinked;
        }
        return;
    case 121: return ResetWhereItStands();
    case 123: return Pull();
    default:
        // The other kinds are read where they matter (79 by kind 1, 108 by
        // the evasion test, 111 by the SP cost, 114 and 117 by the result
        // formula) or mean nothing here.
        return;
    }
}

}  // namespace

int32_t gGetSkillEffectKind(const stcMagicDatRow* row, int32_t slot) {
    if (row == nullptr || slot < 0 || slot >= kSkillEffectSlots) return 0;
    return row->mBytes[kRowEffectKind + slot];
}

int32_t gGetSkillEffectValue(const stcMagicDatRow* row, int32_t slot) {
    if (row == nullptr || slot < 0 || slot >= kSkillEffectSlots) return 0;
    // The byte is read as signed, so 236 means -20.
    return static_cast<int8_t>(row->mBytes[kRowEffectValue + slot]);
}

void gApplySkillEffectSlot(stcSkillEffectArgs& args, int32_t slot) {
    if (args.mAction == nullptr || args.mRow == nullptr || args.mActor == nullptr || args.mTarget == nullptr) return;
    // Both records must be checked before the run is built, because its constructor binds
    // references to them and reads their levels.
    if (args.mActor->mRecord == nullptr || args.mTarget->mRecord == nullptr) return;
    if (slot < 0 || slot >= kSkillEffectSlots) return;
    SlotRun(args, slot).Run(gGetSkillEffectKind(args.mRow, slot));
}

void gApplySkillEffects(stcSkillEffectArgs& args) {
    // Slot order matters: it fixes the order of the random draws, and a later slot of kind 102-113
    // overwrites the action field set by an earlier one of the same kind.
    for (int32_t slot = 0; slot < kSkillEffectSlots; ++slot) gApplySkillEffectSlot(args, slot);
}
