// The skill formula, the two plain-attack formulas and the skill score
// estimate over a two-unit scene: U (unit 0, record Ra) acts on T (unit 1,
// record Rt), every stat 0 unless a case sets it, no passives, no areas.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_formulas.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/game/game_flags.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using fixtures::CostRow;
using fixtures::MagicRow;
using fixtures::MakePlainMember;
using fixtures::RowBytes;
using fixtures::SkillRow;
using game_test::BoundTable;
using game_test::ScopedRandScript;

// Skills of the scene; power row 1 gives 80 at level 0.
constexpr uint16_t kWeapon = 300;        // type 2, selector 0
constexpr uint16_t kMagic = 301;         // type 3, selector 0
constexpr uint16_t kMagicSel2 = 302;     // type 3, selector 2
constexpr uint16_t kHeal = 303;          // type 4, power row 1
constexpr uint16_t kFire = 304;          // type 2, element 1
constexpr uint16_t kDefeat = 305;        // type 2, effect kind 117
constexpr uint16_t kStrengthen = 306;    // type 5
constexpr uint16_t kTwoStats = 307;      // type 3, selector 4 (stats 2 + 6, / 50)
constexpr uint16_t kBadSelector = 308;   // type 3, selector 9
constexpr uint16_t kHealFull = 309;      // type 4, effect kind 114, power row 1
constexpr uint16_t kWeakenSlots = 310;   // type 6, kinds 21 and 102
constexpr uint16_t kAttackSlots = 311;   // type 2, kinds 1 (v 2) and 79 (v 1), 2 (v 3)
constexpr uint16_t kAilment = 312;      // type 2, effect kind 21
constexpr uint16_t kSpare = 13111;       // type 2: leaves one, ignores area 30

// Arguments are id, type and element. The byte offsets then set the selector at 42, the power row
// at 44, effect kinds from 312 and the matching values from 317, so slot n pairs byte 312 + n with
// byte 317 + n.
std::vector<RowBytes> MagicRows() {
    return {MagicRow(kWeapon, 2, 0),
            MagicRow(kMagic, 3, 0),
            MagicRow(kMagicSel2, 3, 0).u16(42, 2),
            MagicRow(kHeal, 4, 0).u16(44, 1),
            MagicRow(kFire, 2, 1),
            MagicRow(kDefeat, 2, 0).u8(312, 117),
            MagicRow(kStrengthen, 5, 0),
            MagicRow(kTwoStats, 3, 0).u16(42, 4),
            MagicRow(kBadSelector, 3, 0).u16(42, 9),
            MagicRow(kHealFull, 4, 0).u16(44, 1).u8(313, 114),
            MagicRow(kWeakenSlots, 6, 0).u8(312, 21).u8(313, 102),
            MagicRow(kSpare, 2, 0),
            MagicRow(kAilment, 2, 0).u8(312, 21),
            MagicRow(kAttackSlots, 2, 0).u8(312, 1).u8(317, 2).u8(313, 79).u8(318, 1).u8(314, 2).u8(319, 3)};
}

// Each row pairs a passive with its worth, which some rules read as a number: 391 guards for 30,
// 364 defeats at 100, 262 inflicts at 65. Passives 172 and 615 have no row here and act merely by
// being held.
std::vector<RowBytes> SkillRows() {
    return {SkillRow(391, 30), SkillRow(393, 1), SkillRow(601, 1), SkillRow(617, 1), SkillRow(378, 1),
            SkillRow(379, 1),  SkillRow(805, 1), SkillRow(364, 100), SkillRow(321, 1), SkillRow(400, 1), SkillRow(262, 65), SkillRow(116, 1)};
}

// The record holds the passive in its own equipped list.
void Give(stcCharaRecord* r, uint16_t id) {
    // Appends at the end of the list and raises both counters together, so several passives can be
    // given one after the other.
    const uint16_t n = r->equippedPassiveSlots;
    r->equippedPassive[n] = id;
    r->equippedPassiveSlots = static_cast<uint16_t>(n + 1);
    r->equippedPassiveCount = static_cast<uint16_t>(n + 1);
}

// The tower inputs a case's battle flow answers through the formula hooks.
const stcBattleFormulaHooks kFlowHooks = {
    [] { return 0; },
    [] { return 0; },
    [] { return 0; },
};

// Sets up the two units and an action with T at target position 0. The helpers run one formula
// each and hand back its value; for the result formulas a positive value is damage and a negative
// one healing.
class FormulaScene : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        // The hooks are a global pointer, set for each test and taken away again in TearDown.
        gSetBattleFormulaHooks(&kFlowHooks);
        mRa = Record(0, 1010, 1000, 1000);
        mRt = Record(1, 1020, 1000, 1000);
        // The units stand on neighbouring cells, (10, 10) and (11, 10), each with 1000 HP out of a
        // maximum of 1000.
        mU = Place(0, mRa, 1010, 10, 10);
        mT = Place(1, mRt, 1020, 11, 10);
        mU->mAttackType = 0;
        mAction = std::make_unique<stcBattleAction>();
        // The clear has to come before the adds, because it empties the actor and target lists.
        mAction->mClear();
        mAction->mAddActor(0);
        mAction->mAddTarget(0, 1);
    }
    void TearDown() override {
        gSetBattleFormulaHooks(nullptr);
        UnitScene::TearDown();
    }

    int64_t Skill(uint16_t skill, bool estimate) {
        // The formula takes the skill from the action record, not from an argument, so the id is
        // stored before the call.
        mAction->mSkillId = static_cast<int16_t>(skill);
        mAction->mCalcSkillResult(0, mU, mT, estimate);
        return mAction->mResult[0];
    }
    int64_t Attack(bool estimate) {
        mAction->mCalcAttackResult(mU, mT, estimate);
        return mAction->mResult[0];
    }
    // This form has no estimate switch, so its tests have to script the draws.
    int64_t ThirdForm() {
        mAction->mCalcThirdFormResult(mU, mT);
        return mAction->mResult[0];
    }
    // Works from a skill row and the two units without the action record, and returns a score
    // rather than a damage value.
    int64_t Estimate(uint16_t skill, int32_t bonus = 0) {
        return gEstimateSkillScore(g_MagicDat.mFindRow(skill), bonus, mU, mT);
    }
    // Both flags are needed for the standing guard that the formulas halve damage for.
    void Guarded() { mT->mGuarding = 1, mT->mStandingGuard = 1; }

    BoundTable<clsMagicDat> mMagic{&g_MagicDat, MakePlainMember(MagicRows())};
    BoundTable<clsDataBase<stcSkillDat>> mSkills{&g_SkillDat, MakePlainMember(SkillRows())};
    BoundTable<clsDataBase<stcMagicPowerDat>> mPower{&g_MagicPowerDat, MakePlainMember({CostRow(1, {80})})};
    stcCharaRecord* mRa = nullptr;
    stcCharaRecord* mRt = nullptr;
    clsCharacter* mU = nullptr;
    clsCharacter* mT = nullptr;
    std::unique_ptr<stcBattleAction> mAction;
};

// ------------------------------------------------------------ skill formula

struct SkillCase {
    const char* name;
    uint16_t skill;
    // A plain function pointer, so the cases use lambdas without captures and reach the scene
    // through these references alone.
    void (*arrange)(stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter& u, clsCharacter& t, stcBattleAction& a);
    // Damage is positive, healing negative. Divisions drop the fraction, so 424 x 100 / 500 counts
    // as 84.
    int64_t expected;
};

// Type 2 weighs the attacker's stat 2 against the target's stat 3.
void WeaponStats(stcCharaRecord& ra, stcCharaRecord& rt) { ra.stat[2] = 500, rt.stat[3] = 200; }

// Estimate mode, attack and defence sums 0 unless a case moves them. Type 2
// with S 500, Sd 200, M 0: L 2200, O 424, N (440 - 84) / 2 = 178.
const SkillCase kSkillCases[] = {
    {"type 2 plain", kWeapon,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) { WeaponStats(ra, rt); },
     178},
    {"type 2 critical adds 50", kWeapon,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction& a) {
         // The critical raises P from 100 to 150: (150 x 2200 / 500 - 84) / 2 = (660 - 84) / 2 =
         // 288.
         WeaponStats(ra, rt), a.mNextBonusB = 1;
     },
     288},
    {"type 2 guarded halves", kWeapon,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter& t, stcBattleAction&) {
         // The guard acts on the finished value: 178 / 2 = 89.
         WeaponStats(ra, rt), t.mGuarding = 1, t.mStandingGuard = 1;
     },
     89},
    {"type 2 attack sum 2500 counts as 2000", kWeapon,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter& u, clsCharacter&, stcBattleAction&) {
         // 125 boosts are worth 20 each. With the sum held at 2000, P is 2100 and the value (9240
         // - 84) / 2 = 4578.
         WeaponStats(ra, rt), u.mBoostCount = 125;
     },
     4578},
    // a chain of 15 on the battle kind's side: P 150, D -150 (-99): 250 x 2200 / 500 = 1100, 1 x 424 / 500 = 0
    {"type 2 defence sum -150 counts as -99", kWeapon,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction& a) {
         // The chain moves both sums, so the defence share falls to 0 and half of 1100 remains.
         WeaponStats(ra, rt), a.mChainCount = 15;
     },
     550},
    {"type 3 selector 0: stats 4 and 7", kMagic,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) {
         // L is 400 x 110 / 25 = 1760 and O is 300 x 55 / 30 = 550, hence (352 - 110) / 2 = 121.
         ra.stat[4] = 400, rt.stat[7] = 300;
     },
     121},
    {"type 3 selector 4: stats 2 + 6 over 50", kTwoStats,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) {
         // L 800 x 110 / 50 = 1760, O 300 x 55 / 30 = 550
         ra.stat[2] = 400, ra.stat[6] = 400, rt.stat[3] = 300;
     },
     121},
    {"type 3 selector above 7 keeps L = M and O = 0", kBadSelector,
     [](stcCharaRecord& ra, stcCharaRecord&, clsCharacter&, clsCharacter&, stcBattleAction&) {
         // No stat enters for an unlisted selector; the learned level alone gives 100 x 100 / 500
         // / 2 = 10.
         ra.magicCount = 1, ra.magicId[0] = kBadSelector, ra.magicLevel[0] = 100;  // L = ae 100
     },
     10},
    {"healing B 300, pw 80", kHeal,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) {
         // 300 x 80 / 100 = 240, returned as a negative value. The skill result is not limited to
         // the lost HP: the kind 114 case gives -1300 for a target already at 1000 of 1000.
         ra.stat[7] = 300, rt.hp = 500;
     },
     -240},
    {"healing of a target that cannot be healed", kHeal,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) {
         ra.stat[7] = 300, rt.hp = 500;
         // Held by the target, this passive brings the healing to 0 instead of 240.
         Give(&rt, 172);
     },
     0},
    {"healing kind 114: (pw + 50) percent of the maximum", kHealFull,
     [](stcCharaRecord& ra, stcCharaRecord&, clsCharacter&, clsCharacter&, stcBattleAction&) { ra.stat[7] = 300; },
     -1300},
    {"element value -50 halves", kFire,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) {
         // Element 1 reads entry 0 of the element values: 178 x 50 / 100 = 89.
         WeaponStats(ra, rt), rt.effectiveElementValue[0] = -50;
     },
     89},
    {"element value 120 holds the factor at 10", kFire,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) {
         // With the factor held at 10, 178 x 10 / 100 = 17.
         WeaponStats(ra, rt), rt.effectiveElementValue[0] = 120;
     },
     17},
    {"skill 13111 leaves one of a smaller pool", kSpare,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) {
         // 178 would exceed the 150 HP, so the value becomes 150 - 1 = 149.
         WeaponStats(ra, rt), rt.hp = 150;
     },
     149},
    {"skill 13111 below the pool", kSpare,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) {
         // The boundary: 178 already leaves one of 179 HP, so nothing is cut.
         WeaponStats(ra, rt), rt.hp = 179;
     },
     178},
    {"strengthening deals nothing", kStrengthen,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) { WeaponStats(ra, rt); },
     0},
    {"passive 601 leaves one against a lower level", kWeapon,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) {
         // The passive belongs to the attacker and needs the higher level, here 5 against 4; the
         // 178 is then cut to 100 - 1 = 99.
         WeaponStats(ra, rt), rt.hp = 100, ra.level = 5, rt.level = 4;
         Give(&ra, 601);
     },
     99},
    {"passive 617 at full HP leaves one", kWeapon,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) {
         // Current HP equals the maximum of 100, which is the condition for surviving with one.
         WeaponStats(ra, rt), rt.hp = 100, rt.stat[0] = 100;
         Give(&rt, 617);
     },
     99},
    {"passive 617 needs a maximum other than 1", kWeapon,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) {
         // Leaving one of a single HP would make the target undefeatable, so with a maximum of 1
         // the full 178 goes through.
         WeaponStats(ra, rt), rt.hp = 1, rt.stat[0] = 1;
         Give(&rt, 617);
     },
     178},
    {"passive 379 spares its own side", kWeapon,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) {
         // Equal origins mean the same side; the target's passive then brings the value to 0.
         WeaponStats(ra, rt), ra.origin = rt.origin = 1;
         Give(&rt, 379);
     },
     0},
    {"passive 805 ignores a tenth of the maximum", kWeapon,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) {
         // A tenth of 1780 is 178, and damage equal to the limit is still ignored.
         WeaponStats(ra, rt), rt.stat[0] = 1780;
         Give(&rt, 805);
     },
     0},
    {"passive 805 lets more through", kWeapon,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) {
         // The limit is now 177. Damage above it passes whole, not reduced by the limit.
         WeaponStats(ra, rt), rt.stat[0] = 1770;
         Give(&rt, 805);
     },
     178},
    {"invulnerable class", kWeapon,
     [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&, stcBattleAction&) {
         // Turns left in status entry 29 are enough to bring the damage to 0.
         WeaponStats(ra, rt), rt.statusTurns[29] = 1;
     },
     0},
};

// The parameter is mixed in through WithParamInterface because FormulaScene is also used as an
// ordinary fixture by the TEST_F tests.
class SkillFormulaTest : public FormulaScene, public ::testing::WithParamInterface<SkillCase> {};

TEST_P(SkillFormulaTest, EstimateValue) {
    const SkillCase& c = GetParam();
    c.arrange(*mRa, *mRt, *mU, *mT, *mAction);
    // Nothing is scripted, since these estimates take the middle of the damage ranges instead of
    // rolling.
    ScopedRandScript script;
    EXPECT_EQ(Skill(c.skill, true), c.expected);
    EXPECT_EQ(mAction->mHitKind[0], 1) << "an estimate never misses";
}

INSTANTIATE_TEST_SUITE_P(Cases, SkillFormulaTest, ::testing::ValuesIn(kSkillCases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "type
                             // 2 plain" becomes type_2_plain. Two cases must still differ after
                             // this replacement.
                             std::string n;
                             // The cast matters because isalnum is undefined for a negative char.
                             for (const char* p = info.param.name; *p != 0; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

// Real executions: the draws, their ranges and their order.
struct DrawCase {
    const char* name;
    uint16_t skill;
    // Values handed out in the order the formula draws them.
    std::vector<int32_t> script;
    // The range passed with each draw, in order; a range of 21 yields 0 to 20. Comparing it shows
    // that a draw was moved, added or dropped even when the value happens to agree.
    std::vector<int32_t> asked;
    // -1 marks a value that cannot be scripted and is checked against bounds instead.
    int64_t expected;
};

const DrawCase kDrawCases[] = {
    // critical 99 (no), evasion 0 (below the chance 100), then the damage draws
    {"type2", kWeapon, {99, 0, 10, 8}, {100, 101, 21, 16}, 178},
    {"type3_selector2", kMagicSel2, {99, 0, 10, 10}, {100, 101, 21, 21}, 121},
    // selector 0 rolls from the clock generator: gRand sees no damage draw
    {"type3_selector0", kMagic, {99, 0}, {100, 101}, -1},
    // the effect slots (an ailment: level gap, then chance) draw between the
    // evasion and the damage draws
    {"slots_between", kAilment, {99, 0, 50, 99, 10, 8}, {100, 101, 100, 100, 21, 16}, 178},
    // kind 117 gives a defeat chance of 50, drawn last: 49 defeats
    {"instant_defeat", kDefeat, {99, 0, 10, 8, 49}, {100, 101, 21, 16, 100}, 1000},
    {"instant_defeat_missed", kDefeat, {99, 0, 10, 8, 50}, {100, 101, 21, 16, 100}, 178},
    // a first evasion draw at the chance and a second below it: glancing, P - 50
    {"glancing", kWeapon, {99, 100, 99, 10, 8}, {100, 101, 100, 21, 16}, 68},
};

class SkillDrawTest : public FormulaScene, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(SkillDrawTest, RealExecution) {
    const DrawCase& c = GetParam();
    // The chance is stat 6 as a percentage of stat 5.
    mRa->stat[6] = mRt->stat[5] = 100;  // hit chance 100
    // With 500 against 200, the draws 10 and 8 reproduce the estimate's L 2200 and O 424, hence
    // the same 178. Glancing takes P to 50: (220 - 84) / 2 = 68.
    mRa->stat[2] = mRa->stat[4] = 500;
    mRt->stat[3] = 200;
    mRt->stat[7] = 300;
    // The type 3 cases are worked out for stat 4 at 400: (352 - 110) / 2 = 121 with both damage
    // draws at 10.
    if (c.skill == kMagic || c.skill == kMagicSel2) mRa->stat[4] = 400;
    ScopedRandScript script(c.script);
    const int64_t value = Skill(c.skill, false);
    EXPECT_EQ(script.Asked(), c.asked);
    if (c.expected >= 0) {
        EXPECT_EQ(value, c.expected);
    } else {
        // L 400 x (100..120) / 25, O 300 x (45..65) / 30: N between 95 and 147
        EXPECT_GE(value, 95);
        EXPECT_LE(value, 147);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SkillDrawTest, ::testing::ValuesIn(kDrawCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormulaScene, SkillMissEndsBeforeTheSlots) {
    WeaponStats(*mRa, *mRt);
    mRa->stat[6] = 50;
    mRt->stat[5] = 100;  // hit chance 50
    // No critical, then both evasion draws land on 50. A draw must be below the chance of 50 to
    // hit, so neither the first nor the second saves the attack.
    ScopedRandScript script({99, 50, 50});
    EXPECT_EQ(Skill(kWeapon, false), 0);
    EXPECT_TRUE(mAction->mIsMissed(0));
    // Exactly three draws: a miss returns before the effect slots and the damage rolls.
    EXPECT_EQ(script.Asked(), (std::vector<int32_t>{100, 101, 100}));
}

TEST_F(FormulaScene, GlancingHitUnderPassive378GivesNothing) {
    WeaponStats(*mRa, *mRt);
    mRa->stat[6] = mRt->stat[5] = 100;
    Give(mRt, 378);
    // The same draws give 68 in the glancing case above; the target's passive brings that to 0,
    // while the hit is still recorded as glancing and not as a miss.
    ScopedRandScript script({99, 100, 99, 10, 8});
    EXPECT_EQ(Skill(kWeapon, false), 0);
    EXPECT_TRUE(mAction->mIsGlancing(0));
}

// Area effects under the target (cell 11, 10), estimate mode.
TEST_F(FormulaScene, AreaEffectsUnderTheTarget) {
    const struct {
        const char* name;
        int32_t kind;
        uint16_t skill;
        uint8_t origin;
        int64_t expected;
        bool lethal;
        // Turns round whom kind 53 protects: origin 3 but not 0 while the flag is off, origin 0
        // but not 3 while it is on.
        bool squad = false;  // game flag 8611
    } cases[] = {
        {"37 turns damage into healing", 37, kWeapon, 1, -178, false},
        {"37 turns healing into damage", 37, kHeal, 1, 240, false},
        {"30 takes all HP", 30, kWeapon, 1, 500, true},
        {"30 spares skill 13111", 30, kSpare, 1, 178, false},
        {"19 protects in the forecast", 19, kWeapon, 1, 0, false},
        {"53 protects in the forecast", 53, kWeapon, 1, 0, false},
        {"53 not origin 0 with squad mode off", 53, kWeapon, 0, 178, false},
        {"53 protects origin 3 with squad mode off", 53, kWeapon, 3, 0, false},
        {"53 not the squad side in squad mode", 53, kWeapon, 3, 178, false, true},
        {"53 protects origin 0 in squad mode", 53, kWeapon, 0, 0, false, true},
    };
    for (const auto& c : cases) {
        gPutGameFlag(8611, c.squad ? 1 : 0);
        unittest::PaintCell(11, 10, 5);
        gClearAreaEffects();
        unittest::SetAreaEffect(5, c.kind, 1);
        // T was placed before the cell was painted, so it must read its areas again or the new
        // effect would not reach it.
        mT->mRefreshAreas(true);
        // Each round starts from an empty record, and the lists have to be filled again after the
        // clear.
        mAction->mClear();
        mAction->mAddActor(0);
        mAction->mAddTarget(0, 1);
        WeaponStats(*mRa, *mRt);
        mRa->stat[7] = 300;
        // With 500 HP left, kind 30 shows as 500, well apart from the ordinary 178.
        mRt->hp = 500;
        mRt->origin = c.origin;
        ScopedRandScript script;
        EXPECT_EQ(Skill(c.skill, true), c.expected) << c.name;
        EXPECT_EQ(mAction->mIsLethal(0), c.lethal) << c.name;
    }
    // The flag is global and must not carry over into later tests.
    gPutGameFlag(8611, 0);
}

TEST_F(FormulaScene, SkillSpecialOutcomeFlags) {
    WeaponStats(*mRa, *mRt);
    mRt->hp = 100;
    mRt->stat[0] = 100;
    GivePassive(mRt, 617);
    ScopedRandScript script;
    EXPECT_EQ(Skill(kWeapon, true), 99);
    // The cut from 178 to 99 is reported through flag A, and the target is not marked lethal
    // because one HP remains.
    EXPECT_EQ(mAction->mResultFlagA[0], 1) << "leave one";
    EXPECT_EQ(mAction->mLethal[0], 0);
}

TEST_F(FormulaScene, StatusSkillFlagAndNoDamage) {
    ScopedRandScript script;
    Skill(kWeapon, true);
    EXPECT_EQ(mAction->mStatusSkill, 0);
    Skill(kStrengthen, true);
    // Type 5 marks the action as a status skill and leaves the damage at 0; the clear below takes
    // the mark away again.
    EXPECT_EQ(mAction->mStatusSkill, 1);
    EXPECT_EQ(mAction->mResult[0], 0);
    mAction->mClear();
    EXPECT_EQ(mAction->mStatusSkill, 0);
}

TEST_F(FormulaScene, GuardReactionOfPassive393TakesTheStance) {
    WeaponStats(*mRa, *mRt);
    GivePassive(mRt, 393);
    ScopedRandScript script;
    mT->mGuardTurns = 1;
    // The reaction comes before the damage is settled, so this very hit is already halved to 89.
    // It changes the target although the call is an estimate.
    EXPECT_EQ(Skill(kWeapon, true), 89);
    EXPECT_TRUE(mT->mIsGuarding());
    EXPECT_EQ(mT->mGuardTurns, 3);
    EXPECT_EQ(mT->mSavedGuardTurns, 1) << "the stance keeps the count it replaced";
    EXPECT_EQ(mT->mGuardCounter, 2);
    // From the side the reaction does not come.
    mAction->mFacingClass[0] = 1;
    // The stance stays on the unit after the call, so it is taken back by hand before the attack
    // from the side.
    mT->mGuarding = mT->mStandingGuard = 0;
    mT->mGuardTurns = mT->mSavedGuardTurns = 0;
    mT->mGuardCounter = 0;
    EXPECT_EQ(Skill(kWeapon, true), 178);
    EXPECT_FALSE(mT->mIsGuarding());
    EXPECT_EQ(mT->mGuardTurns, 0);
    // Passive 615 keeps the guard counter where it is.
    mAction->mFacingClass[0] = 0;
    // The target now holds both passives: the stance is taken with 3 turns, but the counter stays
    // at 0 instead of going to 2.
    GivePassive(mRt, 615);
    EXPECT_EQ(Skill(kWeapon, true), 89);
    EXPECT_EQ(mT->mGuardTurns, 3);
    EXPECT_EQ(mT->mGuardCounter, 0);
}

TEST_F(FormulaScene, GuardOfPassive391UsesItsValue) {
    WeaponStats(*mRa, *mRt);
    GivePassive(mRt, 391);  // worth 30
    Guarded();
    ScopedRandScript script;
    // The passive's worth replaces the usual half: 30 percent is taken off, giving 124 instead of
    // 89.
    EXPECT_EQ(Skill(kWeapon, true), 178 * 70 / 100);
}

TEST_F(FormulaScene, SkillWithoutRecordsLeavesTheRecord) {
    // A marker value: a null target and the positions 96 and -1, just outside the arrays, must
    // each return without writing.
    mAction->mResult[0] = 77;
    mAction->mSkillId = kWeapon;
    mAction->mCalcSkillResult(0, mU, nullptr, true);
    mAction->mCalcSkillResult(96, mU, mT, true);
    mAction->mCalcSkillResult(-1, mU, mT, true);
    EXPECT_EQ(mAction->mResult[0], 77);
}

// ------------------------------------------------------------ plain attack

struct AttackCase {
    const char* name;
    void (*arrange)(stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter& u, clsCharacter& t, stcBattleAction& a);
    // Factors act on the finished 167 and drop the fraction: side 167 x 11 / 10 = 183, back 167 x
    // 12 / 10 = 200, partner 167 x 75 / 100 = 125.
    int64_t expected;
};

// 600 x 110 / 30 = 2200 for the attack; the defence side gives 530.
void AttackStats(stcCharaRecord& ra, stcCharaRecord& rt) { ra.stat[2] = 600, rt.stat[3] = 300; }

// Estimate mode. Default type, stat 2 600 against stat 3 300: G 2200, O 530,
// N (440 - 106) / 2 = 167.
const AttackCase kAttackCases[] = {
    {"default_front", [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&,
                         stcBattleAction&) { AttackStats(ra, rt); },
     167},
    {"side_11_tenths", [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&,
                          stcBattleAction& a) { AttackStats(ra, rt), a.mFacingClass[0] = 1; },
     183},
    {"back_12_tenths", [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&,
                          stcBattleAction& a) { AttackStats(ra, rt), a.mFacingClass[0] = 2; },
     200},
    {"partner_75_percent", [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&,
                              stcBattleAction& a) { AttackStats(ra, rt), a.mTeamMember = 1; },
     125},
    {"guarded_half", [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter& t,
                        stcBattleAction&) { AttackStats(ra, rt), t.mGuarding = t.mStandingGuard = 1; },
     83},
    // G (400 + 200) x 110 / 60 = 1100: (220 - 106) / 2
    {"type1_stats_2_and_5", [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter& u, clsCharacter&,
                               stcBattleAction&) { ra.stat[2] = 400, ra.stat[5] = 200, rt.stat[3] = 300, u.mAttackType = 1; },
     57},
    // G 600 x 100 / 30 = 2000, O 300 x 61 / 30 = 610: (400 - 122) / 2
    {"type6_fixed_columns", [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter& u, clsCharacter&,
                               stcBattleAction&) { AttackStats(ra, rt), u.mAttackType = 6; },
     139},
    // type 7 with passive-free attacker: stat 2 against stat 3 like the default
    {"type7_plain_stats", [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter& u, clsCharacter&,
                             stcBattleAction&) { AttackStats(ra, rt), u.mAttackType = 7; },
     167},
    {"passive_379_same_origin", [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&,
                                   stcBattleAction&) {
         AttackStats(ra, rt), ra.origin = rt.origin = 2;
         Give(&rt, 379);
     },
     0},
    // passive 364 worth 100 defeats even in an estimate: the maximum HP
    {"passive_364_at_100", [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&,
                              stcBattleAction&) {
         // The maximum is set apart from the 1000 current HP, so 1234 shows which of the two is
         // taken.
         AttackStats(ra, rt), rt.stat[0] = 1234;
         Give(&ra, 364);
     },
     1234},
    // passive 400 from behind halves the pool
    {"passive_400_back", [](stcCharaRecord& ra, stcCharaRecord& rt, clsCharacter&, clsCharacter&,
                            stcBattleAction& a) {
         // 901 / 2 = 450 comes from the current HP and takes the place of the usual 200 from
         // behind.
         AttackStats(ra, rt), a.mFacingClass[0] = 2, rt.hp = 901;
         Give(&ra, 400);
     },
     450},
};

class AttackFormulaTest : public FormulaScene, public ::testing::WithParamInterface<AttackCase> {};

TEST_P(AttackFormulaTest, EstimateValue) {
    const AttackCase& c = GetParam();
    c.arrange(*mRa, *mRt, *mU, *mT, *mAction);
    // Unlike the skill cases, a plain attack still rolls for its status effects in an estimate, so
    // draws have to be supplied.
    ScopedRandScript script(std::vector<int32_t>(40, 99));  // status rolls all fail
    EXPECT_EQ(Attack(true), c.expected);
    EXPECT_EQ(mAction->mHitKind[0], 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AttackFormulaTest, ::testing::ValuesIn(kAttackCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormulaScene, FixedModeTakesAPartOfTheMaximum) {
    mRt->stat[0] = 1000;
    // The target's own damage rule, as the scene command sets it.
    mT->DamageRule = 1;
    // divisor 3: 1000 / 3 + 1; a divisor below 1 counts as 1
    const struct {
        int32_t divisor;
        int64_t expected;
    } cases[] = {{3, 334}, {1, 1001}, {0, 1001}, {-4, 1001}};
    for (const auto& c : cases) {
        mT->DamageRuleValue = static_cast<int16_t>(c.divisor);
        ScopedRandScript script;
        // A real execution, yet no critical, hit or damage draw happens. With divisor 1 the result
        // is 1000 / 1 + 1 = 1001, so it is not held to the maximum.
        EXPECT_EQ(Attack(false), c.expected) << "divisor " << c.divisor;
        EXPECT_EQ(mAction->mHitKind[0], 1);
        EXPECT_TRUE(script.Asked().empty()) << "no roll at all";
    }
}

TEST_F(FormulaScene, AttackTypesFiveAndSixLowerAStat) {
    const struct {
        int32_t type;
        uint32_t immunity;  // the class bit that refuses the loss
        int32_t entry, amount;
        int64_t expected;  // type 5: (300 + 300) x 110 / 60 = 1100; type 6: 2000
    } cases[] = {{5, 10, 12, -20, 57}, {6, 7, 9, -10, 139}};
    for (const auto& c : cases) {
        // Immunity refuses the stat loss alone; the damage is the same in both rounds.
        for (const bool immune : {false, true}) {
            mAction->mClear();
            mAction->mAddActor(0);
            mAction->mAddTarget(0, 1);
            AttackStats(*mRa, *mRt);
            // Type 5 adds stats 6 and 5 in place of stat 2, and 1100 gives (220 - 106) / 2 = 57.
            if (c.type == 5) mRa->stat[6] = 300, mRa->stat[5] = 300;
            // The class value is a bit set: bit 10 refuses entry 12 and bit 7 refuses entry 9.
            mRt->classValue = immune ? 1u << c.immunity : 0u;
            mU->mAttackType = static_cast<uint8_t>(c.type);
            ScopedRandScript script(std::vector<int32_t>(40, 99));
            EXPECT_EQ(Attack(true), c.expected) << "type " << c.type;
            EXPECT_EQ(mAction->mGetStatusAmount(0, c.entry), immune ? 0 : c.amount) << "type " << c.type;
            EXPECT_EQ(mAction->mGetStatusParam(0, c.entry), immune ? 0 : 3) << "type " << c.type;
        }
    }
}

TEST_F(FormulaScene, AttackerInModeTwoNeverDefeats) {
    AttackStats(*mRa, *mRt);
    mRt->hp = 50;
    // The rule sits on the attacker this time: 167 against 50 HP is cut to 49.
    mU->DamageRule = 2;
    // With rolls that would land, the zero entries below show that the status effects are withheld
    // and did not merely fail.
    ScopedRandScript script(std::vector<int32_t>(40, 0));  // every status roll lands
    EXPECT_EQ(Attack(true), 49);
    for (int32_t e = 1; e <= 5; ++e) EXPECT_EQ(mAction->mGetStatusAmount(0, e), 0) << "entry " << e;
}

TEST_F(FormulaScene, AttackRealDrawOrder) {
    AttackStats(*mRa, *mRt);
    mRa->stat[6] = mRt->stat[5] = 100;
    // critical 99, evasion 0, attack roll 10, defence roll 8, then the five
    // status rolls (their first, level-gap draw each refuses)
    ScopedRandScript script({99, 0, 10, 8});
    EXPECT_EQ(Attack(false), 167);
    const std::vector<int32_t> asked = script.Asked();
    // Stops the test before the slice below could run past the end of a shorter list.
    ASSERT_GE(asked.size(), 4u);
    // The plain attack asks for its first evasion draw from 100, where the skill formula asks from
    // 101.
    EXPECT_EQ(std::vector<int32_t>(asked.begin(), asked.begin() + 4), (std::vector<int32_t>{100, 100, 21, 16}));
}

TEST_F(FormulaScene, AttackEvasionMissAndGlance) {
    AttackStats(*mRa, *mRt);
    mRa->stat[6] = 50;
    mRt->stat[5] = 100;  // hit chance 50
    {
        // The braces end this script before the next one begins, so each attack starts with its
        // own draws.
        ScopedRandScript script({99, 50, 50});
        EXPECT_EQ(Attack(false), 0);
        EXPECT_TRUE(mAction->mIsMissed(0));
        EXPECT_EQ(script.Asked(), (std::vector<int32_t>{100, 100, 100}));
    }
    {
        // glancing: P - 50: (50 x 2200 / 500 - 106) / 2 = 57
        ScopedRandScript script({99, 50, 49, 10, 8});
        EXPECT_EQ(Attack(false), 57);
        EXPECT_TRUE(mAction->mIsGlancing(0));
    }
}

// ------------------------------------------------------------ third form

struct ThirdCase {
    const char* name;
    void (*arrange)(clsCharacter& t, stcBattleAction& a);
    // From behind the third form gives 167 x 14 / 10 = 233, against 200 for the plain attack.
    int64_t expected;
};

const ThirdCase kThirdCases[] = {
    {"plain", [](clsCharacter&, stcBattleAction&) {}, 167},
    {"guarded_quarter", [](clsCharacter& t, stcBattleAction&) { t.mGuarding = t.mStandingGuard = 1; }, 83},
    {"partner_over_20", [](clsCharacter&, stcBattleAction& a) { a.mTeamMember = 1; }, 83},
    {"back_14_tenths", [](clsCharacter&, stcBattleAction& a) { a.mFacingClass[0] = 2; }, 233},
};

class ThirdFormTest : public FormulaScene, public ::testing::WithParamInterface<ThirdCase> {};

TEST_P(ThirdFormTest, Value) {
    const ThirdCase& c = GetParam();
    AttackStats(*mRa, *mRt);
    mRa->stat[6] = mRt->stat[5] = 100;
    c.arrange(*mT, *mAction);
    // critical 99, hit roll 0, attack roll 10, defence roll 8, five status rolls
    ScopedRandScript script({99, 0, 10, 8, 99, 99, 99, 99, 99});
    EXPECT_EQ(ThirdForm(), c.expected);
    // This form draws for evasion from 101 and makes one status draw from 100 for each of five
    // entries, after the damage draws.
    EXPECT_EQ(script.Asked(), (std::vector<int32_t>{100, 101, 21, 16, 100, 100, 100, 100, 100}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ThirdFormTest, ::testing::ValuesIn(kThirdCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The infliction chance of entry 2 (i = 1) with the actor's passive 262 at
// 65 and the target's stat 7 at 0 (resist 5): 65 + derived 1 - 5 - derived 21.
// The target's own entry adds, its resistance entry (21) takes away.
struct InflictionCase {
    const char* name;
    int64_t entry1, entry21;
    // Both terms together: 65 + 25 - 5 - 30 = 55.
    int32_t expected;
};
const InflictionCase kInflictionCases[] = {
    {"plain_60", 0, 0, 60},
    {"resistance_entry_30", 0, 30, 30},
    {"own_entry_25", 25, 0, 85},
    {"both", 25, 30, 55},
};

class ThirdFormInfliction : public FormulaScene, public ::testing::WithParamInterface<InflictionCase> {};

TEST_P(ThirdFormInfliction, ReadsTheResistanceEntry) {
    const InflictionCase& c = GetParam();
    AttackStats(*mRa, *mRt);
    mRa->stat[6] = mRt->stat[5] = 100;
    Give(mRa, 262);
    // Status entries count from 1 while the derived values count from 0, so entry 2 reads index 1,
    // with its resistance at index 21.
    mRt->derived[1] = c.entry1;
    mRt->derived[21] = c.entry21;
    // critical 99, hit roll 0, attack roll 10, defence roll 8; then the five
    // status rolls: only entry 2's lands
    ScopedRandScript script({99, 0, 10, 8, 99, 0, 99, 99, 99});
    ThirdForm();
    // A status that lands stores its chance as the amount, which is how the test gets to see the
    // computed chance.
    EXPECT_EQ(mAction->mGetStatusAmount(0, 2), c.expected);
    EXPECT_EQ(mAction->mGetStatusParam(0, 2), 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThirdFormInfliction, ::testing::ValuesIn(kInflictionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormulaScene, ThirdFormFailedHitRollNeverMisses) {
    AttackStats(*mRa, *mRt);
    mRa->stat[6] = 50;
    mRt->stat[5] = 100;  // Ch 50 < Bh: H = 5000 x 100 / 10000 = 50
    // hit roll 100 fails, second draw 0 below H: glancing with P - 25
    ScopedRandScript script({99, 100, 0, 10, 8, 99, 99, 99, 99, 99});
    // (75 x 2200 / 500 - 106) / 2 = 112
    EXPECT_EQ(ThirdForm(), 112);
    EXPECT_TRUE(mAction->mIsGlancing(0));
}

TEST_F(FormulaScene, ThirdFormStatus43ConsumedOnMiss) {
    AttackStats(*mRa, *mRt);
    // The draw 59 is below the entry's 60, so the attack misses. The entry is used up by it, and
    // no further draw follows.
    mRt->statusValue[43] = 60;
    ScopedRandScript script({99, 59});
    EXPECT_EQ(ThirdForm(), 0);
    EXPECT_TRUE(mAction->mIsMissed(0));
    EXPECT_EQ(mRt->statusValue[43], 0);
    EXPECT_EQ(script.Asked(), (std::vector<int32_t>{100, 101}));
}

// ------------------------------------------------------------ estimate

struct ScoreCase {
    const char* name;
    // The ratio of the two in percent picks the bonus h: 250 gives 20, 150 gives 10, 100 gives 5
    // and 99 gives 0.
    int64_t stat6, stat5;
    std::vector<int32_t> draws;
    // The damage as a percentage of the target's HP with the fraction dropped: 208 x 100 / 1000 =
    // 20. The bonus h raises the V share and lowers the W share, but a miss penalty touches V
    // alone: at h 5 - 25, V is 2000 x 80 / 500 = 320 while W stays 400 x 95 / 500 = 76.
    int64_t expected;
};

// Type 2 with stat 2 500 against stat 3 200 at 1000 HP: V 2000, W 400.
const ScoreCase kScoreCases[] = {
    {"ratio_250_h20", 250, 100, {}, 20},   // (480 - 64) / 2 = 208
    {"ratio_150_h10", 150, 100, {}, 18},   // (440 - 72) / 2 = 184
    {"ratio_100_h5", 100, 100, {0}, 17},   // (420 - 76) / 2 = 172
    {"ratio_99_none", 99, 100, {0}, 16},   // (400 - 80) / 2 = 160
    {"miss_soft_h_minus_25", 100, 100, {100, 99}, 12},  // h -20: (320 - 76) / 2 = 122
    {"miss_hard_h_minus_50", 100, 100, {100, 100}, 7},  // h -45: (220 - 76) / 2 = 72
};

class EstimateTest : public FormulaScene, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(EstimateTest, Score) {
    const ScoreCase& c = GetParam();
    mRa->stat[2] = 500;
    mRt->stat[3] = 200;
    mRa->stat[6] = c.stat6;
    mRt->stat[5] = c.stat5;
    ScopedRandScript script(c.draws);
    EXPECT_EQ(Estimate(kWeapon), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EstimateTest, ::testing::ValuesIn(kScoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormulaScene, EstimateClampsAndDownTargets) {
    mRa->stat[2] = 500;
    mRt->stat[3] = 200;
    mRa->stat[6] = mRt->stat[5] = 100;
    const struct {
        const char* name;
        int64_t hp;
        int64_t defence;
        int64_t expected;
    } cases[] = {
        {"at most 200", 10, 200, 200},
        {"at least 1", 1000, 5000, 1},
        {"HP 0: lowest score", 0, 200, 1},
        {"HP below 0: lowest score", -5, 200, 1},
    };
    // At 10 HP the score of 1720 is cut to 200. Defence 5000 makes the difference negative and is
    // lifted to 1, and HP of 0 or less, which cannot serve as a divisor, also gives 1.
    for (const auto& c : cases) {
        mRt->hp = c.hp;
        mRt->stat[3] = c.defence;
        ScopedRandScript script({0});
        EXPECT_EQ(Estimate(kWeapon), c.expected) << c.name;
    }
}

TEST_F(FormulaScene, EstimateHealing) {
    mRa->stat[7] = 300;
    const struct {
        const char* name;
        int64_t hp, maxHp;
        int64_t expected;
    } cases[] = {
        // G = 300 x 180 / 100 x 100 / 100 = 540; room 500: 500 x 150 / 1000
        {"room 500", 500, 1000, -75},
        {"full HP", 1000, 1000, 0},
        {"no maximum HP", 0, 0, 0},
    };
    // The estimate limits healing to the lost HP, unlike the skill result. Without lost HP or
    // without a maximum it gives 0, so no division by zero occurs.
    for (const auto& c : cases) {
        mRt->hp = c.hp;
        mRt->stat[0] = c.maxHp;
        ScopedRandScript script;
        EXPECT_EQ(Estimate(kHeal), c.expected) << c.name;
        EXPECT_TRUE(script.Asked().empty()) << "a heal is never evaded";
    }
}

// A target beside an opposed unit holding passive 116 cannot be healed: the
// skill result and the estimate both give 0. Without the neighbour the heal
// of B 300, pw 80 gives -240 and its estimate (room 500) -75.
TEST_F(FormulaScene, AnOpposedNeighbourWithPassive116StopsHealing) {
    // The battle's relations: the party and the enemies are opposed.
    std::memset(g_TeamRelations, 0, sizeof g_TeamRelations);
    // The relation is entered in both directions, so it holds whichever unit asks.
    g_TeamRelations[0][1] = g_TeamRelations[1][0] = 1;
    mRa->stat[7] = 300;
    // The round without a neighbour must come first, since the foe stays in the scene once it is
    // placed.
    for (const bool neighbour : {false, true}) {
        SCOPED_TRACE(neighbour ? "opposed neighbour with 116" : "no neighbour");
        if (neighbour) {
            stcCharaRecord* foe = Record(2, 1030, 1000, 1000);
            foe->origin = 1;
            Give(foe, 116);
            // Cell (12, 10) touches T at (11, 10), and side 1 makes the unit an opponent under the
            // relations set above.
            Place(2, foe, 1030, 12, 10)->mSide = 1;
        }
        mRt->hp = 500;
        mAction->mClear();
        mAction->mAddActor(0);
        mAction->mAddTarget(0, 1);
        ScopedRandScript script;
        EXPECT_EQ(Skill(kHeal, true), neighbour ? 0 : -240);
        EXPECT_EQ(Estimate(kHeal), neighbour ? 0 : -75);
    }
    // The relations are global, so they are emptied again for later tests.
    std::memset(g_TeamRelations, 0, sizeof g_TeamRelations);
}

TEST_F(FormulaScene, EstimateEffectSlots) {
    mRa->stat[6] = mRt->stat[5] = 100;
    // weakening skill, kinds 21 (+5 unless immune) and 102 (+10)
    ScopedRandScript script;
    // No damage part enters for this type: the two kinds add up to 5 + 10 = 15.
    EXPECT_EQ(Estimate(kWeakenSlots), 15);
    // kinds 1 (v 2) with 79 (v 1) and byte9074 -10: h 5 + 20 - 8 = 17; kind 2 (v 3): dv -5 - 30
    mRa->byte9074 = static_cast<uint8_t>(-10);
    mRa->stat[2] = 500;
    mRt->stat[3] = 200;
    ScopedRandScript script2({0});
    // (117 x 2000 / 500 - 65 x 400 / 500) / 2 = (468 - 52) / 2 = 208 -> 20
    EXPECT_EQ(Estimate(kAttackSlots), 20);
}

}  // namespace
