/*
 * Checks what a skill's effect slots do to a target, either one slot at a time or a whole row at
 * once. Each test places an actor and a target, builds a skill row in memory, packs both units,
 * the row and the action record into an argument block and applies it. Depending on the slot's
 * kind, the result lands in the action's status entries, its other fields, the block's two sums,
 * or at once in the units themselves. Units must be set up before the argument block is made,
 * because the block holds their pointers, and random draws are scripted wherever chance decides.
 */
#include "game/rt560e/field/unit/skill_effect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/defeat_rewards.h"
#include "game/rt560e/field/unit/status_effects.h"
#include "game/rt560e/records/database/database_tables.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/unit/unit_world.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

// Expected amounts below build on this number: kind 11 with value 20 gives 20 + 10 = 30 when the
// skill type lets power count.
constexpr int32_t kPower = 10;  // the skill's power value at every level
constexpr int32_t kDur = 3;

// One status entry of the action: e is the effect's index, amount the strength or chance written,
// and param the duration. The removal entries of kind 101 carry a param of 0.
struct Entry {
    int32_t e;
    int32_t amount;
    int32_t param;
};

// An actor (unit 0, class 1010) and a target (unit 1, class 1020, or 1010
// when it must be of class kind 1) of the same level; one skill row whose
// slot 0 holds the kind, with power row 1 giving 10.
class SkillEffects : public unittest::UnitScene {
protected:
    // The scene has to exist first, since Fresh() places units and takes records from it.
    void SetUp() override {
        UnitScene::SetUp();
        Fresh();
    }
    // Row() binds these two global tables to bytes owned by the fixture, so they are cleared
    // before those bytes go away with it.
    void TearDown() override {
        g_MagicDat.mClear();
        g_MagicPowerDat.mClear();
        UnitScene::TearDown();
    }
    // The two units set up again from fresh records, the action cleared.
    void Fresh() {
        // Units still active from an earlier case are released before their state is reset, so a
        // loop over many cases starts each one from the same point and no status or turn count
        // carries over.
        for (int32_t i = 0; i < 2; ++i) {
            clsCharacter& u = g_BattleUnits[i];
            if (u.mActive != 0) u.mRelease();
            u.mResetUnitState();
            u.mActive = 0;
        }
        mActor = Place(0, Record(0, 1010), 1010, 10, 10);
        mTarget = Place(1, Record(1, 1020), 1020, 11, 10);
        // The action is cleared and then lists unit 0 as actor and unit 1 as target at position 0,
        // which is the position Args() names and Written() reads.
        mAction->mClear();
        mAction->mAddActor(0);
        mAction->mAddTarget(0, 1);
    }

    // Binds a row of the skill with the slots' kinds and values.
    const stcMagicDatRow* Row(const std::vector<std::pair<int32_t, int32_t>>& slots, int32_t type = 0,
                              uint16_t skillId = 100) {
        fixtures::RowBytes row = fixtures::MagicRow(skillId, static_cast<uint8_t>(type));
        // Points the skill at power row 1, the id given to the single power row built below.
        row.u16(44, 1);
        for (size_t i = 0; i < slots.size(); ++i) {
            // Kinds lie at bytes 312 to 316 and values at 317 to 321, so five slots fit; a sixth
            // kind would overwrite the first value. Values are stored as bytes: -20 goes in as 236
            // and has to be read back as signed.
            row.u8(312 + i, static_cast<uint8_t>(slots[i].first)).u8(317 + i, static_cast<uint8_t>(slots[i].second));
        }
        mMagic = fixtures::MakePlainMember({row});
        // The same power stands in the four columns, so the result does not depend on which of
        // them the code under test picks.
        mPowers = fixtures::MakePlainMember({fixtures::CostRow(1, {mPower, mPower, mPower, mPower})});
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used
        // in a function that returns a pointer.
        EXPECT_TRUE(gBindDataBase(&g_MagicDat, mMagic.data(), mMagic.size(), "magic.dat"));
        EXPECT_TRUE(gBindDataBase(&g_MagicPowerDat, mPowers.data(), mPowers.size(), "magicpower.dat"));
        // Points into the global table, so it serves until the next Row() call binds another row
        // there.
        return &g_MagicDat.mRows[0];
    }

    // Target position 0, duration kDur, and both sums starting at 0. The unit pointers are copied
    // as they are now, so call this after Fresh().
    stcSkillEffectArgs Args(const stcMagicDatRow* row) { return {mAction.get(), 0, mActor, mTarget, row, kDur, 0, 0}; }

    // Collects the entries of target position 0. An entry with amount 0 but a duration is kept,
    // which tells an effect that was tried and did not take, such as (10, 0, 3), from one that
    // wrote nothing.
    std::vector<Entry> Written() const {
        std::vector<Entry> out;
        for (int32_t e = 0; e < kActionEffectKinds; ++e) {
            const int32_t amount = mAction->mGetStatusAmount(0, e), param = mAction->mGetStatusParam(0, e);
            if (amount != 0 || param != 0) out.push_back({e, amount, param});
        }
        return out;
    }
    // Turns entries into text such as "(8, 30, 3) ", so that lists can be compared without an
    // equality operator and a failure shows the numbers.
    static std::string Text(const std::vector<Entry>& entries) {
        std::string s;
        for (const Entry& x : entries) {
            s += "(" + std::to_string(x.e) + ", " + std::to_string(x.amount) + ", " + std::to_string(x.param) + ") ";
        }
        return s;
    }

    // Fresh() sets both pointers again; a copy taken before it may no longer match the placed
    // unit.
    clsCharacter* mActor = nullptr;
    clsCharacter* mTarget = nullptr;
    std::unique_ptr<stcBattleAction> mAction = std::make_unique<stcBattleAction>();
    // Members rather than locals, so that the bytes outlive the Row() call that binds the tables
    // to them.
    std::vector<uint8_t> mMagic, mPowers;
    // Read when Row() builds the power row; a change after that call has no effect on a row
    // already bound.
    uint32_t mPower = kPower;
};

TEST_F(SkillEffects, EachKindWritesItsEntry) {
    // One line per kind and situation. An ailment of value 60 has a chance of 55: a draw of 54
    // lands and a draw of 55 misses, so the draw must be below the chance. What lands is written
    // with the chance as its amount.
    const struct Case {
        const char* name;
        int32_t kind;
        int32_t value;
        int32_t type;
        uint16_t skillId;
        // Changes the target's record before the slot is applied, to give it an immunity, a level
        // or a status already running. The lambdas capture nothing, which lets them convert to
        // this plain function pointer.
        void (*prepare)(stcCharaRecord& target);
        // Random results in the order they are asked for. For kinds 21 to 25 the first is the
        // level gap check and the second the chance; kind 119 takes one more in front to pick the
        // ailment. An empty list means that no draw may be made, as for an immune target.
        std::vector<int32_t> draws;
        // An empty list means nothing is written. An amount of 0 with a duration means the effect
        // was tried but the target's present status is as strong and lasts as long.
        std::vector<Entry> entries;
    } cases[] = {
        {"11 strengthens by value and power", 11, 20, 5, 100, [](stcCharaRecord&) {}, {0}, {{8, 30, kDur}}},
        {"12 strengthening held to 100", 12, 100, 5, 100, [](stcCharaRecord&) {}, {0}, {{9, 100, kDur}}},
        {"13 strengthening no stronger and no longer: 0",
         13, 20, 5, 100, [](stcCharaRecord& t) { t.statusValue[10] = 30, t.statusTurns[10] = kDur; }, {0},
         {{10, 0, kDur}}},
        {"14 strengthening over a shorter one",
         14, 20, 5, 100, [](stcCharaRecord& t) { t.statusValue[11] = 40, t.statusTurns[11] = 2; }, {0},
         {{11, 30, kDur}}},
        {"15 weakens by value and power", 15, -20, 6, 100, [](stcCharaRecord&) {}, {0}, {{12, -30, kDur}}},
        {"16 weakening held to -50", 16, -70, 6, 100, [](stcCharaRecord&) {}, {0}, {{13, -50, kDur}}},
        {"16 weakening no deeper and no longer: 0",
         16, -20, 6, 100, [](stcCharaRecord& t) { t.statusValue[13] = -40, t.statusTurns[13] = kDur; }, {0},
         {{13, 0, kDur}}},
        {"11 of another type: the value alone", 11, 20, 0, 100, [](stcCharaRecord&) {}, {0}, {{8, 20, kDur}}},
        {"15 lowering passes by an immune target",
         15, -20, 6, 100, [](stcCharaRecord& t) { t.classValue = 1u << 10; }, {}, {}},
        {"15 lowering stopped by the level gap",
         15, -20, 6, 100, [](stcCharaRecord& t) { t.level = 40; }, {3}, {}},
        {"15 raising ignores the level gap",
         15, 20, 0, 100, [](stcCharaRecord& t) { t.level = 40; }, {3}, {{12, 20, kDur}}},
        {"11 of skill 10940 on a target not of class kind 1", 11, 20, 0, 10940, [](stcCharaRecord&) {}, {0}, {}},
        // The chance of an ailment of value 60 on a target without resistance: 60 - 5.
        {"21 ailment lands", 21, 60, 0, 100, [](stcCharaRecord&) {}, {0, 54}, {{1, 55, kDur}}},
        {"22 ailment misses", 22, 60, 0, 100, [](stcCharaRecord&) {}, {0, 55}, {}},
        {"23 ailment on an immune class", 23, 60, 0, 100, [](stcCharaRecord& t) { t.classValue = 1u << 2; }, {}, {}},
        {"24 ailment no longer than the present one",
         24, 60, 0, 100, [](stcCharaRecord& t) { t.statusTurns[4] = kDur; }, {0, 0}, {{4, 0, kDur}}},
        {"25 ailment stopped by the level gap", 25, 60, 0, 100, [](stcCharaRecord& t) { t.level = 100; }, {9}, {}},
        {"25 ailment chance held up to 5", 25, 1, 0, 100, [](stcCharaRecord&) {}, {0, 4}, {{5, 5, kDur}}},
        {"119 picks the third ailment", 119, 60, 0, 100, [](stcCharaRecord&) {}, {2, 0, 0}, {{3, 55, kDur}}},
        {"119 picks the fourth ailment", 119, 60, 0, 100, [](stcCharaRecord&) {}, {3, 0, 0}, {{5, 55, kDur}}},
        {"119 picks the first ailment", 119, 60, 0, 100, [](stcCharaRecord&) {}, {0, 0, 0}, {{1, 55, kDur}}},
        {"31 raises by value and power", 31, 20, 0, 100, [](stcCharaRecord&) {}, {0}, {{14, 30, kDur}}},
        {"32 lowers by value and power", 32, -20, 0, 100, [](stcCharaRecord&) {}, {0}, {{15, -30, kDur}}},
        {"33 held to 100", 33, 120, 0, 100, [](stcCharaRecord&) {}, {0}, {{16, 100, kDur}}},
        {"33 lowering no deeper: 0",
         33, -20, 0, 100, [](stcCharaRecord& t) { t.statusValue[16] = -30, t.statusTurns[16] = kDur; }, {0},
         {{16, 0, kDur}}},
        {"41 the value", 41, 7, 0, 100, [](stcCharaRecord&) {}, {}, {{17, 7, kDur}}},
        {"42 the value", 42, 8, 0, 100, [](stcCharaRecord&) {}, {}, {{18, 8, kDur}}},
        {"43 the value", 43, -7, 0, 100, [](stcCharaRecord&) {}, {}, {{19, -7, kDur}}},
        {"51 power and value", 51, 5, 0, 100, [](stcCharaRecord&) {}, {}, {{20, 15, kDur}}},
        {"52 power and value", 52, -2, 0, 100, [](stcCharaRecord&) {}, {}, {{21, 8, kDur}}},
        {"53 resisted", 53, 5, 0, 100, [](stcCharaRecord& t) { t.statusValue[22] = 15, t.statusTurns[22] = 9; }, {},
         {{22, 0, kDur}}},
        {"53 of skill 10945 on a target not of class kind 1", 53, 5, 0, 10945, [](stcCharaRecord&) {}, {}, {}},
        {"61 power and value", 61, 5, 0, 100, [](stcCharaRecord&) {}, {0}, {{23, 15, kDur}}},
        {"62 power and value", 62, 1, 0, 100, [](stcCharaRecord&) {}, {0}, {{24, 11, kDur}}},
        {"63 lowering stopped by the level gap", 63, -20, 0, 100, [](stcCharaRecord& t) { t.level = 20; }, {1}, {}},
        {"64 resisted", 64, 5, 0, 100, [](stcCharaRecord& t) { t.statusValue[26] = 20, t.statusTurns[26] = kDur; },
         {0}, {{26, 0, kDur}}},
        {"65 lowering past an immunity of another kind", 65, -20, 0, 100,
         [](stcCharaRecord& t) { t.classValue = 1u << 20; }, {0}, {{27, -10, kDur}}},
        {"66 lowering on an immune class", 66, -20, 0, 100, [](stcCharaRecord& t) { t.classValue = 1u << 22; }, {},
         {}},
        {"71 the value", 71, 9, 0, 100, [](stcCharaRecord&) {}, {}, {{30, 9, kDur}}},
        {"73 power and value", 73, 9, 0, 100, [](stcCharaRecord&) {}, {}, {{32, 19, kDur}}},
        {"74 without turns", 74, 1, 0, 100, [](stcCharaRecord&) {}, {}, {{33, 100, kDur}}},
        {"74 with turns left", 74, 1, 0, 100, [](stcCharaRecord& t) { t.statusTurns[33] = 1; }, {}, {{33, 0, kDur}}},
        {"75 shorter than the duration",
         75, 1, 0, 100, [](stcCharaRecord& t) { t.statusTurns[34] = kDur - 1; }, {}, {{34, 100, kDur}}},
        {"75 as long as the duration",
         75, 1, 0, 100, [](stcCharaRecord& t) { t.statusTurns[34] = kDur; }, {}, {{34, 0, kDur}}},
        {"76 power and value", 76, 1, 0, 100, [](stcCharaRecord&) {}, {}, {{35, 11, kDur}}},
        {"80 power and value", 80, 2, 0, 100, [](stcCharaRecord&) {}, {}, {{39, 12, kDur}}},
        {"81 power and value", 81, 3, 0, 100, [](stcCharaRecord&) {}, {}, {{40, 13, kDur}}},
        {"82 value less power", 82, 4, 0, 100, [](stcCharaRecord&) {}, {}, {{41, -6, kDur}}},
        {"82 no stronger and no longer: 0",
         82, 4, 0, 100, [](stcCharaRecord& t) { t.statusValue[41] = -10, t.statusTurns[41] = kDur; }, {},
         {{41, 0, kDur}}},
        {"83 sets the turns at once", 83, 20, 0, 100, [](stcCharaRecord&) {}, {}, {{42, 20, 3}}},
        {"83 blocked by a stronger one",
         83, 20, 0, 100, [](stcCharaRecord& t) { t.statusValue[42] = 20; }, {}, {{42, 0, 3}}},
        {"83 blocked by enough turns",
         83, 20, 0, 100, [](stcCharaRecord& t) { t.statusTurns[42] = kPower + 3; }, {}, {{42, 0, 3}}},
        {"83 blocked by the class byte", 83, 20, 0, 100, [](stcCharaRecord& t) { t.byte4441 = 1; }, {}, {{42, 0, 3}}},
        {"84 the value, resisted", 84, 6, 0, 100, [](stcCharaRecord&) {}, {}, {{43, 6, kDur}}},
        {"87 the value", 87, 6, 0, 100, [](stcCharaRecord&) {}, {}, {{46, 6, kDur}}},
        {"88 the value, resisted",
         88, 6, 0, 100, [](stcCharaRecord& t) { t.statusValue[47] = 6, t.statusTurns[47] = kDur; }, {},
         {{47, 0, kDur}}},
        {"90 power and value", 90, 6, 0, 100, [](stcCharaRecord&) {}, {}, {{49, 16, kDur}}},
        {"101 removes statuses 1-5", 101, 0, 0, 100, [](stcCharaRecord&) {}, {},
         {{1, -120, 0}, {2, -120, 0}, {3, -120, 0}, {4, -120, 0}, {5, -120, 0}}},
        {"116 on a target of class kind 1", 116, 0, 0, 100, [](stcCharaRecord& t) { t.classKind = 1; }, {},
         {{5, 100, kDur}}},
        {"116 with three turns left", 116, 0, 0, 100, [](stcCharaRecord& t) { t.classKind = 11, t.statusTurns[5] = 3; },
         {}, {{5, 0, kDur}}},
        {"116 on an ordinary target", 116, 0, 0, 100, [](stcCharaRecord&) {}, {}, {}},
        {"116 on an immune target", 116, 0, 0, 100, [](stcCharaRecord& t) { t.classKind = 1, t.classValue = 1u << 4; },
         {}, {}},
        {"a kind read elsewhere", 108, 50, 0, 100, [](stcCharaRecord&) {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh() replaces the target's record, so it has to come before prepare, and both before
        // the slot is applied.
        Fresh();
        c.prepare(*mTarget->mRecord);
        stcSkillEffectArgs args = Args(Row({{c.kind, c.value}}, c.type, c.skillId));
        // Scripts the random numbers until the end of this pass, so each case starts with its own
        // list.
        game_test::ScopedRandScript draws(c.draws);
        gApplySkillEffectSlot(args, 0);
        // Counting the draws catches a check made in the wrong order: an immune target that still
        // used up a draw could give the right entries and yet shift the random numbers that
        // follow.
        EXPECT_EQ(draws.Used(), static_cast<int32_t>(c.draws.size())) << "draws made";
        EXPECT_EQ(Text(Written()), Text(c.entries));
        // Kind 83 also acts on the record at once: the target's turns for status 42 become the
        // power, 10, while the entry carries the duration, 3. The blocked cases have amount 0 and
        // are left out here.
        if (c.kind == 83 && !c.entries.empty() && c.entries[0].amount != 0) {
            EXPECT_EQ(mTarget->mRecord->statusTurns[42], kPower);
        }
        // None of the kinds in this table feeds the attack or defence sum.
        EXPECT_EQ(args.mAttackSum, 0);
        EXPECT_EQ(args.mDefenceSum, 0);
    }
}

// Amounts that add a power of 40 to a chance or a value can pass the signed
// byte of the entry: they are held at 127 (or -128), so a strong ailment
// lands instead of reading as a cure.
TEST_F(SkillEffects, AmountsPastTheByteAreHeldNotWrapped) {
    // Each sum leaves the signed byte range: 51 gives 40 + 120 = 160, 53 and 90 give 40 + 100 =
    // 140, and 82 gives -100 - 40 = -140. The two skill ids matter as well: skill 100 in the table
    // above writes the bare chance, while these two add the power to it.
    const struct Case {
        const char* name;
        int32_t kind;
        int32_t value;
        uint16_t skillId;
        std::vector<int32_t> draws;
        Entry entry;
    } cases[] = {
        // The chance of value 120 is held to 100; with the power it is 140.
        {"ailment of skill 13061: chance and power", 21, 120, 13061, {0, 0}, {1, 127, kDur}},
        {"ailment of skill 13065: chance and power", 25, 120, 13065, {0, 0}, {5, 127, kDur}},
        {"51: power and value", 51, 120, 100, {}, {20, 127, kDur}},
        {"53: power and value", 53, 100, 100, {}, {22, 127, kDur}},
        {"90: power and value", 90, 100, 100, {}, {49, 127, kDur}},
        {"82: value less power", 82, -100, 100, {}, {41, -128, kDur}},
    };
    // Set before the loop because Row() reads it while building the power row. The framework makes
    // a new fixture for each test, so the other tests keep 10.
    mPower = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        stcSkillEffectArgs args = Args(Row({{c.kind, c.value}}, 0, c.skillId));
        game_test::ScopedRandScript draws(c.draws);
        gApplySkillEffectSlot(args, 0);
        EXPECT_EQ(Text(Written()), Text({c.entry}));
    }

    // Applied, the held ailment sets its status rather than curing it.
    Fresh();
    // The status is already running, so that a cure would show. Unheld, 140 would wrap to 140 -
    // 256 = -116, close to the -120 that kind 101 writes to remove a status.
    mTarget->mRecord->statusValue[1] = 2;
    mTarget->mRecord->statusTurns[1] = 1;
    stcSkillEffectArgs args = Args(Row({{21, 120}}, 0, 13061));
    game_test::ScopedRandScript draws({0, 0});
    gApplySkillEffectSlot(args, 0);
    // Applying the slot only fills the action's entry; this second step carries the entry over to
    // the target's record, where its sign decides between setting and curing.
    gApplyActionStatusEffects(mActor, mTarget, mAction.get(), 0);
    EXPECT_EQ(mTarget->mRecord->statusValue[1], 3);
    EXPECT_GT(mTarget->mRecord->statusTurns[1], 0);
}

// The slot's kind is 0 here, so the mark on status 44 comes from the skill's type alone. Types 4
// and 5 set its value and turns to 1; types 0 and 6 leave both at 0.
TEST_F(SkillEffects, HelpingSkillsMarkTheTargetForEverySlot) {
    for (int32_t type : {0, 4, 5, 6}) {
        Fresh();
        stcSkillEffectArgs args = Args(Row({{0, 0}}, type));
        gApplySkillEffectSlot(args, 0);
        const bool helped = type == 4 || type == 5;
        EXPECT_EQ(mTarget->mRecord->statusValue[44], helped ? 1 : 0) << "type " << type;
        EXPECT_EQ(mTarget->mRecord->statusTurns[44], helped ? 1 : 0) << "type " << type;
    }
}

TEST_F(SkillEffects, SumsAndActionArguments) {
    // The byte is stored unsigned and must be widened with its sign. Read as 250, the attack sum
    // checked below would come to 50 + 500 + 100 + 1000 = 1650.
    mActor->mRecord->byte9074 = 250;  // -6 as a signed byte
    // Two slots of kind 1 and one of kind 79: the bonus comes once per kind-1 slot.
    stcSkillEffectArgs args = Args(Row({{1, 5}, {79, 1}, {1, 10}, {2, 4}, {79, 0}}));
    // Runs the five slots of the row in one call and adds their results up in args, unlike the
    // single-slot call used in most tests here.
    gApplySkillEffects(args);
    // The slots of value 5 and 10 give 50 and 100, and the bonus takes off 12 and 24, so the sum
    // is 114. The defence sum gets 4 times 10 with its sign turned.
    EXPECT_EQ(args.mAttackSum, 50 + (-6 * 5 * 40 / 100) + 100 + (-6 * 10 * 40 / 100));
    EXPECT_EQ(args.mDefenceSum, -40);

    // The new block starts its sums at 0, but the action is not cleared, so the arguments of this
    // row and the next gather in the same record. Kind 113 needs a second row because the first
    // has its five slots filled.
    args = Args(Row({{102, 7}, {104, -3}, {106, 40}, {107, 60}, {109, 2}}));
    gApplySkillEffects(args);
    args = Args(Row({{113, 9}}));
    gApplySkillEffects(args);
    EXPECT_EQ(mAction->mRuleByte, 7);
    EXPECT_EQ(mAction->mRuleWordA, -3);
    EXPECT_EQ(mAction->mDisarmChance, 40);
    EXPECT_EQ(mAction->mItemLossChance, 60);
    // Kind 109 adds the power to its value, 10 + 2 = 12; the other kinds checked here store the
    // value as it stands.
    EXPECT_EQ(mAction->mRuleWordC, kPower + 2);
    EXPECT_EQ(mAction->mRuleWordD, 9);
}

TEST_F(SkillEffects, EntriesAreWrittenOnlyForListedTargets) {
    stcSkillEffectArgs args = Args(Row({{71, 9}}));
    // Position 1 is past the end of the target list, so the call must write nothing.
    args.mPosition = 1;  // the record lists one target
    gApplySkillEffectSlot(args, 0);
    EXPECT_EQ(mAction->mGetStatusAmount(0, 30), 0);
    // Adding a target at position 1 is the one thing that changes between the two calls, so the
    // listing alone decides whether the entry is written.
    mAction->mAddTarget(1, 0);
    gApplySkillEffectSlot(args, 0);
    EXPECT_EQ(mAction->mGetStatusAmount(1, 30), 9);
}

// A target with links gets value plus power on top, held to 20: 1 + 5 + 10 = 16, while 3 + 9 + 10
// = 22 ends at 20. A count of 0 stays 0, so the effect strengthens links but starts none. The sum
// 1 - 30 + 10 lies below zero and ends at 20 too.
TEST_F(SkillEffects, LinkCountOfTheTarget) {
    const struct {
        int32_t linked;
        int32_t value;
        int32_t result;
    } cases[] = {{0, 5, 0}, {1, 5, 16}, {3, 9, 20}, {1, -30, 20}};
    for (const auto& c : cases) {
        // The count is kept both in the unit and in its record. They are set alike before the call
        // and must still agree after it.
        mTarget->mLinked = static_cast<uint8_t>(c.linked);
        mTarget->mRecord->linkActive = static_cast<uint8_t>(c.linked);
        stcSkillEffectArgs args = Args(Row({{120, c.value}}));
        gApplySkillEffectSlot(args, 0);
        EXPECT_EQ(mTarget->mLinked, c.result) << c.linked << " + " << c.value;
        EXPECT_EQ(mTarget->mRecord->linkActive, c.result) << c.linked << " + " << c.value;
    }
}

TEST_F(SkillEffects, ResetWhereItStands) {
    // A target that has neither moved nor acted only gets the entry.
    stcSkillEffectArgs args = Args(Row({{121, 0}}));
    gApplySkillEffectSlot(args, 0);
    EXPECT_EQ(Text(Written()), Text({{50, 0, kDur}}));

    stcAttachedEffect effect;
    effect.mKind = 2;
    effect.mValue = 7;
    // The unit keeps a pointer to this local, not a copy: the reset is seen below to zero the
    // value through it and then to detach it.
    mTarget->mSetAttachedEffect(&effect);
    // Each field the reset has to clear first gets a value other than 0, since a field already at
    // 0 would pass without being touched.
    mTarget->mMoveState = 1;
    mTarget->mTurnState = 2;
    mTarget->mGuarding = 1;
    mTarget->mTurnValue = 5;
    mTarget->mOriginX = 1.0f;
    mTarget->mRecord->statusValue[46] = 4;
    mTarget->mRecord->statusTurns[46] = 2;
    gApplySkillEffectSlot(args, 0);
    EXPECT_EQ(Text(Written()), Text({{50, 100, kDur}}));
    EXPECT_EQ(mTarget->mMoveState, 0);
    EXPECT_EQ(mTarget->mTurnState, 0);
    EXPECT_EQ(mTarget->mGuarding, 0);
    EXPECT_EQ(mTarget->mTurnValue, 0);
    // The starting point of the move becomes the place where the unit stands now, so a later
    // return does not take it back to where it was before the reset.
    EXPECT_EQ(mTarget->mOriginX, mTarget->mPos[0]);
    EXPECT_EQ(mTarget->mRecord->statusValue[46], 0);
    EXPECT_EQ(mTarget->mRecord->statusTurns[46], 0);
    // Written to the record at once rather than through the entry. This mark is what makes the
    // further reset below refuse.
    EXPECT_EQ(mTarget->mRecord->statusValue[50], 100);
    EXPECT_EQ(mTarget->mRecord->statusTurns[50], 1);
    EXPECT_EQ(mTarget->mGetAttachedEffect(), nullptr);
    EXPECT_EQ(effect.mValue, 0);

    // Once reset, a further one only writes its entry.
    mTarget->mTurnState = 1;
    // The target has acted again, so only the mark can stop the reset. The action was not cleared,
    // so the 100 from the call before must be overwritten with 0.
    gApplySkillEffectSlot(args, 0);
    EXPECT_EQ(Text(Written()), Text({{50, 0, kDur}}));
}

TEST_F(SkillEffects, PullBringsTheTargetAndItsCarrier) {
    clsCharacter* carrier = Place(2, Record(2, 1010), 1010, 20, 20);
    // The link to the carrier is the index of its unit, here 2.
    mTarget->mCarriedBy = 2;
    // Both units are in the middle of a move. The frames left must drop to 0, or the running move
    // would go on after the pull.
    mTarget->mMoveFramesLeft = 4;
    carrier->mMoveFramesLeft = 4;
    stcSkillEffectArgs args = Args(Row({{123, 0}}));
    gApplySkillEffectSlot(args, 0);
    // The target's origin and the carrier's destination both become the actor's position, so the
    // pair ends up together. X and Z are compared, the two ground axes.
    EXPECT_EQ(mTarget->mOriginX, mActor->mPos[0]);
    EXPECT_EQ(mTarget->mOriginZ, mActor->mPos[2]);
    EXPECT_EQ(mTarget->mMoveFramesLeft, 0);
    EXPECT_EQ(carrier->mDest[0], mActor->mPos[0]);
    EXPECT_EQ(carrier->mDest[2], mActor->mPos[2]);
    EXPECT_EQ(carrier->mMoveFramesLeft, 0);
    // The pull acts on the units directly and leaves no status entry behind.
    EXPECT_TRUE(Written().empty());
}

// The summons are spawned from their class rows (3D figures) into the free
// units (2, 3, then 5 onwards past the class already on the map).
TEST_F(SkillEffects, SummonsTheClassesNotOnTheMap) {
    std::vector<fixtures::RowBytes> classes;
    for (uint16_t id : {1010, 1020, 3700, 3701, 3702, 3703, 3704}) {
        fixtures::RowBytes row = fixtures::ClassRow(id, static_cast<int16_t>(id), 0, id == 1010 ? 1 : 0);
        // The classes to be summoned get display type 2 and the two already in play type 1.
        row.u8(kClassRowDisplayType, id < 3700 ? 1 : 2).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
        classes.push_back(row);
    }
    const std::vector<uint8_t> rows = fixtures::MakePlainMember(classes);
    // Declared after the rows, so it is destroyed before them and the table never outlives its
    // bytes. It must be bound before the slot is applied, because the spawn reads the class rows.
    game_test::BoundTable<clsDataBase<stcCharacterDat>> bound(&g_CharacterDat, rows);
    // A level set by hand, so that finding 33 on a summon shows it was taken from the actor.
    mActor->mRecord->level = 33;
    // Class 3702 is already on the map.
    g_BattleUnits[4].mActive = 1;
    // Unit 4 stands in the way twice: its class must not be summoned again, and its place is not
    // free. Class 3702 is passed over without using up a unit, so 3703 goes to unit 5 and 3704 to
    // unit 6.
    g_BattleUnits[4].mClassId = 3702;
    stcSkillEffectArgs args = Args(Row({{89, 8}}));
    gApplySkillEffectSlot(args, 0);
    const struct {
        int32_t index;
        int32_t classId;
    } summoned[] = {{2, 3700}, {3, 3701}, {5, 3703}, {6, 3704}};
    for (const auto& c : summoned) {
        const clsCharacter& u = g_BattleUnits[c.index];
        // ASSERT here and on the next line, because the checks after them read through the record
        // pointer.
        ASSERT_EQ(u.mActive, 1) << c.index;
        ASSERT_NE(u.mRecord, nullptr) << c.index;
        EXPECT_EQ(u.mRecord->classId, c.classId) << c.index;
        EXPECT_EQ(u.mSide, 2) << c.index;
        EXPECT_EQ(u.mRecord->level, 33) << c.index << ": the actor's level";
        EXPECT_EQ(u.mAiType, 12) << c.index;
        EXPECT_EQ(u.mTalkScript, 4700000u) << c.index;
        EXPECT_EQ(u.mTalkMode, 3) << c.index;
        EXPECT_EQ(u.mTowerHeight, 0) << c.index << ": no object unit stands in the cell";
        EXPECT_EQ(u.mVisible, 0) << c.index;
    }
    EXPECT_EQ(g_BattleUnits[7].mActive, 0) << "no second 3702";
    // However many units are spawned, the slot writes one entry, with its value 8 and no power
    // added.
    EXPECT_EQ(Text(Written()), Text({{48, 8, kDur}}));
    // Unit 4 was marked active by hand and never placed, so the mark is taken back by hand before
    // the scene is torn down.
    g_BattleUnits[4].mActive = 0;
}

}  // namespace
