/*
 * Adjusts one damage figure by the passives of the acting unit and its target. The entry function
 * settles the skill id and builds a Modifier, which runs the figure through offence, defence,
 * counter and guard steps in that order. Percentages are applied one after another to the running
 * figure with integer truncation, and some steps replace it or add flat amounts, so moving a step
 * changes results. Skill id 0 takes the branches for an action without a skill.
 */
#include "game/rt560e/field/unit/passive_damage.h"

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_mode_checks.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/passive_aggregates.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/group_data.h"

namespace {

// Magic row bytes.
constexpr size_t kRowEffectKinds = 312;
// Kinds and values run in parallel: slot i has its kind at byte 312 + i and its value at 317 + i.
constexpr size_t kRowEffectValues = 317;
constexpr int32_t kEffectSlots = 5;
constexpr size_t kRowElement = 326;
// Class row bytes.
constexpr size_t kClassKind = 664;
constexpr size_t kClassByte658 = 658;

constexpr int32_t kSkillDistanceScaled = 13072;

bool IsKind5(const stcItemWork& item) { return item.itemId != 0 && item.kind == 5; }

// Fractions are dropped at each step: 250 up by 15 is 287. Successive steps compound, so two
// raises of 10 turn 1000 into 1210.
int64_t Up(int64_t a, int64_t v) { return a * (v + 100) / 100; }
int64_t Down(int64_t a, int64_t v) { return a * (100 - v) / 100; }

// Gives -1 without a class row, which no test in ClassTest matches, not even the one for kind 0.
int32_t ClassByte(const stcCharaRecord& r, size_t offset) {
    const uint8_t* row = r.mGetClassRow();
    return row == nullptr ? -1 : row[offset];
}

// The class tests of rules 4-7 and 37: kind 0, kind 1, byte 658 1 or 11,
// byte 658 2 or 12.
bool ClassTest(const stcCharaRecord& r, int32_t which) {
    switch (which) {
        case 0: return ClassByte(r, kClassKind) == 0;
        case 1: return ClassByte(r, kClassKind) == 1;
        case 2: {
            const int32_t b = ClassByte(r, kClassByte658);
            return b == 1 || b == 11;
        }
        default: {
            const int32_t b = ClassByte(r, kClassByte658);
            return b == 2 || b == 12;
        }
    }
}

// Passive ids by element for the offensive (rule 19) and defensive (rule 49)
// lists; 0 ends a list.
constexpr int32_t kElementUp[5][2] = {{12, 0}, {13, 827}, {14, 861}, {15, 880}, {16, 831}};
constexpr int32_t kElementDown[5][3] = {{32, 368, 0}, {33, 372, 827}, {34, 373, 861}, {35, 374, 880}, {36, 375, 831}};

class Modifier {
public:
    // Dereferences both records at once, so the caller must have checked them. The object keeps
    // references only and must not outlive the units and the action.
    Modifier(const clsCharacter& u, const clsCharacter& t, const stcBattleAction& act, int32_t s)
        : U(u), T(t), A(act), Ra(*u.mRecord), Rt(*t.mRecord), s(s) {
        // The row is null for skill 0 or an id not in the table; type and element then read 0, the
        // same as a row holding 0, so row bytes need their own null test.
        row = s != 0 ? reinterpret_cast<const uint8_t*>(g_MagicDat.mFindRow(static_cast<uint16_t>(s))) : nullptr;
        type = row != nullptr ? row[kMagicDatType] : 0;
        element = row != nullptr ? row[kRowElement] : 0;
    }

    int64_t Run(int64_t a);

private:
    bool HasA(int32_t id) const { return gHasPassiveSkill(&Ra, id); }
    bool HasT(int32_t id) const { return gHasPassiveSkill(&Rt, id); }
    int32_t ValA(int32_t id) const { return Ra.mGetPassiveSkillValue(id); }
    int32_t ValT(int32_t id) const { return Rt.mGetPassiveSkillValue(id); }
    // Up or down by the passive's own value when the record has it.
    void UpIf(int64_t& a, int32_t id, bool when = true) const {
        if (when && HasA(id)) a = Up(a, ValA(id));
    }
    void DownIf(int64_t& a, int32_t id, bool when = true) const {
        if (when && HasT(id)) a = Down(a, ValT(id));
    }
    // Nothing gets through a value below 1; else down by it.
    void BlockOrDown(int64_t& a, int32_t id, bool when = true) const {
        if (!when || !HasT(id)) return;
        const int32_t v = ValT(id);
        a = v < 1 ? 0 : Down(a, v);
    }
    bool HasEffectKind(int32_t kind) const {
        if (row == nullptr) return false;
        for (int32_t i = 0; i < kEffectSlots; ++i) {
            if (row[kRowEffectKinds + i] == kind) return true;
        }
        return false;
    }
    int32_t ActorCount() const {
        return A.mActorCount < 0 ? 0 : A.mActorCount > kActionActorCapacity ? kActionActorCapacity : A.mActorCount;
    }

    void Offence(int64_t& a) const;
    void Defence(int64_t& a) const;
    void Counter(int64_t& a) const;
    void Guards(int64_t& a) const;

    const clsCharacter& U;
    const clsCharacter& T;
    const stcBattleAction& A;
    const stcCharaRecord& Ra;
    const stcCharaRecord& Rt;
    const int32_t s;
    const uint8_t* row;
    int32_t type;
    int32_t element;
};

// Rules 1-34: the acting unit's passives.
void Modifier::Offence(int64_t& a) const {
    // Replaces the incoming damage, so the steps that follow scale twice the SP instead.
    if (HasEffectKind(111)) a = Ra.sp * 2;
    // Equal levels trigger neither this nor the next line.
    UpIf(a, 1, Ra.level < Rt.level);
    UpIf(a, 2, Rt.level < Ra.level);
    // Passives 3 to 6 pair with class tests 0 to 3; Defence does the same with 23 to 26 against
    // the acting unit's class.
    for (int32_t i = 0; i < 4; ++i) UpIf(a, 3 + i, ClassTest(Rt, i));
    UpIf(a, 7, Rt.byte4441 == 1);
    UpIf(a, 19, Rt.hp < Rt.stat[0] / 2);
    UpIf(a, 20, Rt.hp == Rt.stat[0]);
    UpIf(a, 611, Rt.equip[0].itemId == 0);
    UpIf(a, 612, Rt.equip[0].itemId != 0);
    UpIf(a, 610, U.mMovingFlag != 0);
    // The integer division accepts rank values 130 to 139.
    UpIf(a, 666, T.mSpawnMark != 0 || T.mBossMark != 0 || Rt.rankValue / 10 == 13);
    if (s != 0) {
        UpIf(a, 17);
        // The condition is evaluated before UpIf is entered, so the null test has to stand inside
        // it.
        UpIf(a, 894, row != nullptr && row[kMagicDatWeaponKind] >= 1 && row[kMagicDatWeaponKind] <= 6);
        UpIf(a, 884);
        UpIf(a, 8, type == 2);
        UpIf(a, 9, type == 3);
    }
    // Adds ten percent per step of distance: 100% at distance 0, 130% at 3, 200% at 10.
    if (s == kSkillDistanceScaled) a = (static_cast<int64_t>(gUnitDistance(U, T)) * 5 + 50) * 2 * a / 100;
    if (s != 0) {
        UpIf(a, 11, element != 0);
        if (element >= 0 && element <= 4) {
            for (int32_t id : kElementUp[element]) {
                if (id != 0) UpIf(a, id);
            }
        }
        // The passive's value counts once per area step: value 10 at step 2 gives 120%.
        if (HasA(622)) a = a * (A.mAreaStep * ValA(622) + 100) / 100;
        UpIf(a, 643, type == 3 && A.mTargetCount == 1);
        UpIf(a, 644, type == 3 && Ra.sp < Ra.stat[1] / 4);
    }
    const int32_t v830 = ValA(830);
    if (v830 > 0 && (IsKind5(Ra.equip[0]) || IsKind5(Ra.equip[1])) && gUnitsWithinDistance(U, T, 1))
        a = Up(a, v830);
    // Passives 271 to 275 pair with status values 1 to 5, and each one that applies raises the
    // figure separately.
    for (int32_t i = 0; i < 5; ++i) UpIf(a, 271 + i, Rt.statusValue[1 + i] != 0);
    if (s != 0 && T.mDisplayType == 1 && row != nullptr) {
        for (int32_t i = 0; i < kEffectSlots; ++i) {
            if (row[kRowEffectKinds + i] != 122) continue;
            // The value byte is signed, so 206 means -50 and halves the damage. Only the first
            // slot of kind 122 counts.
            a = a + a * static_cast<int8_t>(row[kRowEffectValues + i]) / 100;
            break;
        }
    }
    if (s != 0) UpIf(a, 407);
    if (Rt.statusTurns[39] > 0) {
        // Capped at 100, so this status can take the damage to 0 but not below.
        const int32_t w = Rt.statusValue[39] > 100 ? 100 : Rt.statusValue[39];
        a = a - a * w / 100;
    }
    if (s == 0) {
        UpIf(a, 18);
        UpIf(a, 624);
        UpIf(a, 367);
        // In a joint action the listed actors' positive values of 441 are added first and applied
        // as one raise: 10 and 15 give 125%.
        if (ActorCount() >= 2) {
            int32_t sum = 0;
            for (int32_t i = 0; i < ActorCount(); ++i) {
                const clsCharacter* actor = gGetBattleUnit(A.mActors[i]);
                if (actor == nullptr || actor->mRecord == nullptr) continue;
                const int32_t v = actor->mRecord->mGetPassiveSkillValue(441);
                if (v > 0) sum += v;
            }
            a = a * (100 + sum) / 100;
        }
    }
    UpIf(a, 600, A.mTargetCount == 1 && A.mActorCount == 1);
    UpIf(a, 693, U.mTurnBytes[0] == 0);
    const int32_t v848 = ValA(848);
    if (U.mGetRecordCounter1() >= 1 && v848 > 0) a = Up(a, v848);
    const int32_t v846 = ValA(846);
    if (Ra.classId == 360 && v846 > 0 && gGetAllyAuraPassiveSkillValue(&U, 1) > 0) a = Up(a, v846);
    if (Ra.classId == 140) {
        int32_t sum = 0;
        // Scanned here because the conditions differ from gSumAdjacentAllyPassiveValue: units that
        // carry another are left out, not those being carried.
        for (const clsCharacter& other : g_BattleUnits) {
            if (&other == &U || other.mActive == 0 || other.mRecord == nullptr || other.mCarrying >= 0) continue;
            if (other.mRecord->hp <= 0 || other.mRecord->origin != Ra.origin) continue;
            if (gUnitsWithinDistance(other, U, 1)) sum += other.mRecord->mGetPassiveSkillValue(845);
        }
        if (sum > 0) a = Up(a, sum);
    }
    for (int32_t i = 0; i < 6; ++i) {
        // Adds a share of a stat instead of scaling the damage: a stat of 80 with value 25 adds
        // 20. Passives 241 to 246 pair with stats 2 to 7.
        if (HasA(241 + i)) a = a + Ra.stat[2 + i] * ValA(241 + i) / 100;
    }
}

// Rules 35-51: the target's passives.
void Modifier::Defence(int64_t& a) const {
    DownIf(a, 51);
    DownIf(a, 21, Rt.level < Ra.level);
    DownIf(a, 22, Ra.level < Rt.level);
    for (int32_t i = 0; i < 4; ++i) DownIf(a, 23 + i, ClassTest(Ra, i));
    DownIf(a, 27, Ra.byte4441 == 1);
    DownIf(a, 39, Ra.hp < Ra.stat[0] / 2);
    DownIf(a, 40, Ra.hp == Ra.stat[0]);
    // The height difference is cut to a whole number, so the acting unit must stand at least 1.0
    // higher; 0.9 does not count.
    if (static_cast<int32_t>(U.mPos[1] - T.mPos[1]) > 0) {
        const int32_t v = ValT(839);
        if (v > 0) a = Down(a, v);
    }
    const int32_t guards = gSumAdjacentAllyPassiveValue(&T, 698);
    if (guards > 0) a = Down(a, guards);
    DownIf(a, 392, A.mFacingClass[0] == 0);
    if (T.mHasCounterTarget()) a = Down(a, gSumSidePassiveValue(&T, 826));
    if (s != 0) {
        DownIf(a, 37);
        // Not final: flat additions in Counter and Guards can still raise the figure from 0.
        if (ValT(823) != 0 && type != 4 && type != 5 && gHasIdA(s)) a = 0;
    }
    // The two values are summed and applied once: 20 and 10 take off 30%, where two separate steps
    // would take off 28%. Passives 53 and 29 are handled alike below.
    const int32_t v45 = (HasT(52) ? ValT(52) : 0) + (HasT(28) ? ValT(28) : 0);
    if (((s != 0 && type == 2) || s == 0) && v45 > 0) a = Down(a, v45);
    if (s != 0) {
        const int32_t v46 = (HasT(53) ? ValT(53) : 0) + (HasT(29) ? ValT(29) : 0);
        if (type == 3 && v46 > 0) a = Down(a, v46);
        DownIf(a, 31, element != 0);
        DownIf(a, 371, element == 0);
        if (element >= 0 && element <= 4) {
            for (int32_t id : kElementDown[element]) {
                if (id != 0) DownIf(a, id);
            }
        }
    } else {
        // Passive 32 also opens the element 0 list above, but that list runs only for skills, so
        // it applies once per action.
        DownIf(a, 32);
        DownIf(a, 38);
    }
    if (HasT(680)) a = a * 10;
}

// Rules 52-54: chains and counter-attacks.
void Modifier::Counter(int64_t& a) const {
    UpIf(a, 446, A.mChainCount != 0);
    // The chain raise above applies to any action; the rest needs a non-zero counter depth.
    if (A.mCounterDepth == 0) return;
    UpIf(a, 330);
    // Added after the raise by 330 but before the steps below, which therefore scale it too.
    if (HasA(331)) a = a + U.mLastResultValue;
    if (HasA(332)) {
        // Guard counter 3 with value 20 gives a factor of 1.6.
        const float factor = static_cast<float>(U.mGuardCounter * ValA(332) + 100) / 100.0f;
        a = static_cast<int64_t>(static_cast<float>(a) * factor);
    }
    UpIf(a, 609, A.mFacingClass[0] == 0);
    UpIf(a, 363, Ra.hp <= Ra.stat[0] / 4);
}

// Rules 55-64: blocks, auras, group and layout pieces, and the last
// additions.
void Modifier::Guards(int64_t& a) const {
    // The rule bit decides what 381 works against: actions without a skill and type 2 when set,
    // type 3 when clear. It does not act on both.
    const bool ruleBit = (g_GameWork.ruleBits & 1) != 0;
    BlockOrDown(a, 376, s == 0 || type == 2);
    BlockOrDown(a, 381, ruleBit && (s == 0 || type == 2));
    if (s != 0) {
        BlockOrDown(a, 377, type == 3);
        BlockOrDown(a, 381, type == 3 && !ruleBit);
        BlockOrDown(a, 371, element == 0);
        // Auras come from the target's neighbours, not the target itself, and only the highest
        // value counts.
        const int32_t aura189 = gGetAllyAuraPassiveSkillValue(&T, 189);
        if (aura189 > 0 && type == 3) a = Down(a, aura189);
        const int32_t aura190 = gGetAllyAuraPassiveSkillValue(&T, 190);
        if (aura190 > 0 && element != 0) a = Down(a, aura190);
        const int32_t aura625 = gGetAllyAuraPassiveSkillValue(&T, 625);
        if (aura625 > 0 && element == 0) a = Down(a, aura625);
        if (const stcGroupData* group = gGetCharaGroupData(&Rt)) {
            // Each pair key whose committee piece carries 723 lowers the
            // damage once the group has met the skill.
            const int32_t pairs = Rt.pairCount > kPairCapacity ? kPairCapacity : Rt.pairCount;
            for (int32_t i = 0; i < pairs && gHasGroupKey(group, s); ++i) {
                const int32_t piece = gFindPieceByCommitteeKind(group, Rt.pairKey[i]);
                // What the piece gives is a passive id, not a percentage; gFindSkillRowValue turns
                // it into the amount to take off.
                const int32_t passive = piece < 0 ? 0 : gGetPieceSpecialValue(group, piece, 723);
                if (passive != 0) a = Down(a, gFindSkillRowValue(passive, 0));
            }
        } else if (T.mSide == 0 && !T.mIsSpecialObject() && gHasIdB(s)) {
            const int32_t passive = g_GameWork.baseLayout.mFindPieceKeyOfChara(&Rt, 723);
            if (passive != 0) a = Down(a, gFindSkillRowValue(passive, 0));
        }
    } else {
        const int32_t aura625 = gGetAllyAuraPassiveSkillValue(&T, 625);
        if (aura625 > 0) a = Down(a, aura625);
    }
    DownIf(a, 394);
    // These additions come after the percentage steps, so nothing reduces them: with stat 400 and
    // HP 100, passive 673 adds 75.
    if (HasA(673)) a = a + (Ra.stat[0] - Ra.hp) / 4;
    if (HasA(660)) a = a + (Ra.stat[1] - Ra.sp) / 4;
}

// Offence may replace the figure outright, so it has to run before the others.
int64_t Modifier::Run(int64_t a) {
    Offence(a);
    Defence(a);
    Counter(a);
    Guards(a);
    return a;
}

}  // namespace

int64_t gApplyPassiveSkillDamageModifiers(const clsCharacter* acting, const clsCharacter* target,
                                          const stcBattleAction* action, int64_t damage, int32_t skillId) {
    if (acting == nullptr || target == nullptr || action == nullptr) return damage;
    // The damage comes back unchanged without records, which the Modifier constructor dereferences
    // unchecked.
    if (acting->mRecord == nullptr || target->mRecord == nullptr) return damage;
    // A negative skillId means the action's own skill, read as an unsigned 16-bit id; an explicit
    // 0 forces the branches without a skill.
    const int32_t s = skillId >= 0 ? skillId : static_cast<uint16_t>(action->mSkillId);
    return Modifier(*acting, *target, *action, s).Run(damage);
}
