/*
 * Checks what a battle action does to its target: first the status entries, then the HP and SP
 * changes and the requests raised when a unit falls. Both fixtures place units in the unit scene,
 * enter them in an stcBattleAction and pass it to gApplyActionStatusEffects or gApplyDamageToStats
 * together with the target's slot in the action. Results are read back from the unit's record, and
 * for a side change or a fall from the unit as well. Action and record live on between the rows of
 * a table, so the loops set anew or clear what the last row left.
 */
#include "game/rt560e/game/character/unit/status_effects.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_flags.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"

namespace {

using unittest::UnitScene;

class StatusEntries : public UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        mTarget = Place(1, Record(1, 1010), 1010, 10, 10);
        // First the slot in the action, then the unit's index. Entry and Apply both work on slot
        // 0.
        mAction.mAddTarget(0, 1);
    }
    stcCharaRecord& Rt() { return *mTarget->mRecord; }
    void Entry(int32_t kind, int32_t amount, int32_t param) { mAction.mSetStatusEntry(0, kind, amount, param); }
    void Apply(clsCharacter* actor = nullptr) { gApplyActionStatusEffects(actor, mTarget, &mAction, 0); }

    clsCharacter* mTarget = nullptr;
    stcBattleAction mAction;
};

// One entry on one slot holding a value and turns before.
TEST_F(StatusEntries, SlotRulesForOneEntry) {
    // On slot 8 the signs are compared first: opposite signs replace, so -40 takes the place of
    // 20. With equal signs the value further from 0 stays, so -40 leaves -50 standing. The turns
    // add up either way, 1 + 1 = 2, while an amount of 0 leaves both value and turns alone.
    const struct {
        const char* name;
        int32_t slot, before, beforeTurns, amount, param;
        int32_t value, turns;
    } cases[] = {
        {"a new ailment takes its level and its turns up to the limit", 3, 0, 0, 2, 5, 2, 3},
        {"a negative ailment cures it", 3, 2, 2, -1, 4, 0, 0},
        {"an ailment above 3 is held at 3", 4, 0, 0, 9, 1, 3, 1},
        {"a weaker debuff replaces a buff", 8, 20, 1, -40, 2, -40, 3},
        {"a stronger debuff replaces a weaker one", 8, -30, 1, -40, 1, -40, 2},
        {"a weaker debuff keeps the stronger one", 8, -50, 1, -40, 1, -50, 2},
        {"a buff replaces a debuff", 8, -30, 1, 10, 1, 10, 2},
        {"a weaker buff keeps the value but adds turns", 8, 60, 1, 10, 1, 60, 2},
        {"an amount of 0 changes nothing, turns included", 8, -30, 1, 0, 2, -30, 1},
        {"a buff on slots 6-13 stops at 100", 7, 0, 0, 127, 1, 100, 1},
        {"a debuff on slots 6-13 stops at -50", 10, 0, 0, -80, 1, -50, 1},
        {"a debuff on slots 14-16 stops at -100", 15, 0, 0, -80, 1, -80, 1},
        {"slot 0 keeps levels 0 to 3", 0, 0, 0, 5, 1, 3, 1},
    };
    // The limits in numbers: ailment slot 3 is asked for 5 turns and gets 3, slot 4 is asked for
    // level 9 and gets 3, slot 7 stops 127 at 100, and slot 10 stops -80 at -50. Slot 15 keeps -80
    // as it is, so the limit of slot 10 does not hold there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The record keeps signed bytes, so the table's values have to lie between -128 and 127.
        Rt().statusValue[c.slot] = static_cast<int8_t>(c.before);
        Rt().statusTurns[c.slot] = static_cast<int8_t>(c.beforeTurns);
        // The action is shared by the rows and applies all of its entries at once, so an entry
        // left on slot 3 would still act in a row about slot 8.
        mAction.mClearStatusEntry(0, c.slot);
        Entry(c.slot, c.amount, c.param);
        Apply();
        EXPECT_EQ(Rt().statusValue[c.slot], c.value);
        EXPECT_EQ(Rt().statusTurns[c.slot], c.turns);
        mAction.mClearStatusEntry(0, c.slot);
        Rt().statusValue[c.slot] = 0;
        Rt().statusTurns[c.slot] = 0;
    }
}

// The ailments in slots 1 to 7 exclude one another: an entry for slot 2 empties the other six,
// while the buff in slot 8 is left alone.
TEST_F(StatusEntries, ANewAilmentClearsSlotsOneToSeven) {
    for (int32_t k = 1; k <= 7; ++k) Rt().statusValue[k] = 1, Rt().statusTurns[k] = 2;
    Rt().statusValue[8] = 30, Rt().statusTurns[8] = 2;
    // Nine turns on top of the 2 already there still end at the limit of 3.
    Entry(2, 2, 9);
    Apply();
    for (int32_t k = 1; k <= 7; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Rt().statusValue[k], k == 2 ? 2 : 0);
        EXPECT_EQ(Rt().statusTurns[k], k == 2 ? 3 : 0);
    }
    EXPECT_EQ(Rt().statusValue[8], 30);
    EXPECT_EQ(Rt().statusTurns[8], 2);
}

// The byte is 10, 20 or 30 for entry 17, 18 or 19 plus the amount: 2 in entry 17 gives 12. With 5
// in 18 and 1 in 19 the result is 25, so 18 goes before 19. A negative amount does not count: -1
// in 17 and 1 in 19 give 31.
TEST_F(StatusEntries, EntriesSeventeenToNineteenSetTheModeByte) {
    const struct {
        int32_t a17, a18, a19, mode;
    } cases[] = {{2, 0, 0, 12}, {0, 3, 0, 23}, {0, 0, 4, 34}, {0, 5, 1, 25}, {-1, 0, 1, 31}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a17 << "," << c.a18 << "," << c.a19);
        Rt().battleBytes[8] = 0;
        // All three are written in each row, zeros included, so an amount from the row before is
        // overwritten.
        Entry(17, c.a17, 0);
        Entry(18, c.a18, 0);
        Entry(19, c.a19, 0);
        Apply();
        EXPECT_EQ(Rt().battleBytes[8], c.mode);
        // Nothing is written into slots 17-19.
        EXPECT_EQ(Rt().statusTurns[17] + Rt().statusTurns[18] + Rt().statusTurns[19], 0);
    }
}

// Slots with rules of their own. Slot 33 is asked for 9 turns and gets 1; slot 42 ends with 5 as
// value and as turns, whatever the 2 turns left before; slot 45 stores 100 for 1 turn from an
// amount of 1; slot 46 gets 99 turns. Slot 25 takes amount and turns as given.
TEST_F(StatusEntries, SpecialSlots) {
    Rt().statusTurns[42] = 2;
    Entry(33, 7, 9);
    Entry(42, 5, 0);
    Entry(45, 1, 0);
    Entry(46, 1, 0);
    Entry(40, 6, 2);
    Entry(41, 8, 2);
    Entry(25, 30, 2);
    Apply();
    EXPECT_EQ(Rt().statusValue[33], 7);
    EXPECT_EQ(Rt().statusTurns[33], 1);
    EXPECT_EQ(Rt().statusValue[42], 5);
    EXPECT_EQ(Rt().statusTurns[42], 5);
    EXPECT_EQ(Rt().statusValue[45], 100);
    EXPECT_EQ(Rt().statusTurns[45], 1);
    EXPECT_EQ(Rt().statusTurns[46], 99);
    // With both of the pair only 41 stays.
    EXPECT_EQ(Rt().statusTurns[40], 0);
    EXPECT_EQ(Rt().statusValue[41], 8);
    EXPECT_EQ(Rt().statusValue[25], 30);
    EXPECT_EQ(Rt().statusTurns[25], 2);
}

// The ailment in slot 1 and the debuff in slot 8 are dropped, the buff in slot 9 gets through.
// Entry 17 still sets the mode byte, 10 + 1 = 11, and slot 24 is stored.
TEST_F(StatusEntries, AProtectedTargetIgnoresHarmOnlyBelowSlotSeventeen) {
    mTarget->mWordsAfterGuard16 = 1;  // guarded from area effects
    ASSERT_TRUE(mTarget->mAvoidsAreaEffects());
    Entry(1, 2, 3);
    Entry(8, -30, 3);
    Entry(9, 20, 3);
    Entry(17, 1, 0);
    Entry(24, 5, 2);
    Apply();
    EXPECT_EQ(Rt().statusTurns[1], 0);
    EXPECT_EQ(Rt().statusValue[8], 0);
    EXPECT_EQ(Rt().statusValue[9], 20);
    EXPECT_EQ(Rt().battleBytes[8], 11);
    EXPECT_EQ(Rt().statusValue[24], 5);
}

// Entry 49 moves the unit to side 3, record and unit alike, and gives it AI type 2. Its turns are
// 3 although the entry asks for 0, and HP and SP are filled up to the maxima in stat[0] and
// stat[1].
TEST_F(StatusEntries, SideChangeOfAPartyUnit) {
    Rt().origin = 0;
    mTarget->mSide = 0;
    // Below the maximum, so that the refill shows.
    Rt().hp = 10;
    Entry(49, 4, 0);
    Apply();
    EXPECT_EQ(mTarget->mSide, 3);
    EXPECT_EQ(Rt().origin, 3);
    EXPECT_EQ(mTarget->mAiType, 2);
    EXPECT_EQ(Rt().statusValue[49], 4);
    EXPECT_EQ(Rt().statusTurns[49], 3);
    EXPECT_EQ(Rt().hp, Rt().stat[0]);
    EXPECT_EQ(Rt().sp, Rt().stat[1]);
}

// ---------------------------------------------------------------- damage

class DamageToStats : public UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        mActor = Place(0, Record(0, 1010, 100, 100), 1010, 5, 5);
        mTarget = Place(1, Record(1, 1010, 50, 50), 1010, 10, 10);
        mOther = Place(2, Record(2, 1010, 50, 50), 1010, 11, 10);
        // The capture test runs SetUp again on the same fixture object, so the action may still
        // hold the last row's result and indirect mark until this call.
        mAction.mClear();
        mAction.mAddActor(0);
        mAction.mAddTarget(0, 1);
        mAction.mAddTarget(1, 2);
    }
    clsCharacter* mActor = nullptr;
    clsCharacter* mTarget = nullptr;
    clsCharacter* mOther = nullptr;
    stcBattleAction mAction;
};

// The cost is a share of the actor's maximum. The first hit pays it and sets mHpCostPercent to 0,
// so the second target costs nothing more. 10 percent of 100 takes 100 to 90; 50 percent would
// take 5 to -45 and is held at 1.
TEST_F(DamageToStats, TheHpCostIsPaidOnceAndNeverBelowOne) {
    const struct {
        const char* name;
        int64_t actorHp;
        int32_t percent;
        int64_t after;
    } cases[] = {
        {"a tenth of the maximum", 100, 10, 90},
        {"never below 1", 5, 50, 1},
        {"nothing at 1 HP", 1, 50, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mActor->mRecord->hp = c.actorHp;
        mAction.mHpCostPercent = static_cast<int16_t>(c.percent);
        mAction.mSetResult(0, 5);
        mAction.mSetResult(1, 5);
        gApplyDamageToStats(mActor, mTarget, &mAction, 0, false);
        gApplyDamageToStats(mActor, mOther, &mAction, 1, false);
        EXPECT_EQ(mActor->mRecord->hp, c.after);
        EXPECT_EQ(mAction.mHpCostPercent, 0);
    }
}

// 80 damage on 50 HP would leave -30; passive 838 leaves 1 instead and puts status 2 on the unit.
TEST_F(DamageToStats, EndureLeavesOneHpOncePerBattle) {
    stcCharaRecord& rt = *mTarget->mRecord;
    GivePassive(&rt, 838);
    mAction.mSetResult(0, 80);
    gApplyDamageToStats(mActor, mTarget, &mAction, 0, false);
    EXPECT_EQ(rt.hp, 1);
    EXPECT_GT(rt.statusTurns[2], 0);
    // Endured once: the next lethal hit is not saved.
    rt.statusTurns[2] = 0;
    rt.statusValue[2] = 0;
    // Status 2 has been taken off, so the unit differs from the one first hit in its 1 HP and its
    // used-up save.
    gApplyDamageToStats(mActor, mTarget, &mAction, 0, false);
    EXPECT_LE(rt.hp, 0);
}

// The same lethal hit with the same passive, but the action is marked indirect, so HP ends at 0 or
// below the first time.
TEST_F(DamageToStats, IndirectDamageIsNeverEndured) {
    GivePassive(mTarget->mRecord, 838);
    mAction.mSetIndirect();
    mAction.mSetResult(0, 80);
    gApplyDamageToStats(mActor, mTarget, &mAction, 0, false);
    EXPECT_LE(mTarget->mRecord->hp, 0);
}

// 50 - 80 = -30 is stored as it is, so code that reads HP must allow for negative values. The call
// also works without an actor.
TEST_F(DamageToStats, TheHpLossIsNotClamped) {
    mAction.mSetResult(0, 80);
    gApplyDamageToStats(nullptr, mTarget, &mAction, 0, true);
    EXPECT_EQ(mTarget->mRecord->hp, -30);
}

// The drain moves a share of the target's SP maximum, or of its HP maximum
// under area effect 42, never more than the target holds.
TEST_F(DamageToStats, TheDrainTakesHpOnlyUnderAreaEffect42) {
    // The share is taken from the maximum: 10 percent of 40 SP is 4, so the target goes from 20 to
    // 16 and the actor gains 4. Under area effect 42 it is 10 percent of 50 HP, which is 5. Half
    // of 40 SP would be 20, but a target holding 3 gives up 3.
    const struct {
        const char* name;
        bool area42;
        int64_t targetSp;
        int32_t percent;
        int64_t targetHp, targetSpAfter, actorHp, actorSp;
    } cases[] = {
        {"SP to SP", false, 20, 10, 50, 16, 80, 4},
        {"HP to HP under area effect 42", true, 20, 10, 45, 20, 85, 0},
        {"no more than the target holds", false, 3, 50, 50, 0, 80, 3},
        {"no drain", false, 20, 0, 50, 20, 80, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gClearAreaEffects();
        if (c.area42) unittest::SetAreaEffect(unittest::AreaOfCell(10, 10), 42, 1);
        // The unit keeps its own list of areas, so it has to be read again once the effects have
        // changed; otherwise the rows after the area 42 one could still see that effect.
        mTarget->mRefreshAreas(true);
        stcCharaRecord& rt = *mTarget->mRecord;
        rt.hp = 50;
        rt.stat[1] = 40;
        rt.sp = c.targetSp;
        mActor->mRecord->hp = 80;
        mActor->mRecord->sp = 0;
        mAction.mDrainPercent = static_cast<int16_t>(c.percent);
        // A result of 0 keeps damage out of the sums, so each change below is the drain's.
        mAction.mSetResult(0, 0);
        gApplyDamageToStats(mActor, mTarget, &mAction, 0, true);
        EXPECT_EQ(rt.hp, c.targetHp);
        EXPECT_EQ(rt.sp, c.targetSpAfter);
        EXPECT_EQ(mActor->mRecord->hp, c.actorHp);
        EXPECT_EQ(mActor->mRecord->sp, c.actorSp);
    }
}

// Who asks to capture or revive a unit that falls.
TEST_F(DamageToStats, CaptureAndReviveRequestsOfAFall) {
    // A hit of 60 on 50 HP fells the target in each row, so passives, sides and the two switches
    // decide. Passive 855 on the actor sets the capture mark; 868 on the actor or 869 on the
    // fallen unit sets the link request. The notice comes along only when the unit with that
    // passive is a foe.
    const struct {
        const char* name;
        uint16_t actorPassive, targetPassive;
        uint8_t actorSide, targetSide;
        bool quiet, indirect;
        uint32_t capture, request, notice;
    } cases[] = {
        {"a party unit with 855 captures a foe", 855, 0, 0, 1, false, false, 1, 0, 0},
        {"not in the preview", 855, 0, 0, 1, true, false, 0, 0, 0},
        {"nor from indirect damage", 855, 0, 0, 1, false, true, 0, 0, 0},
        {"nor a neutral unit", 855, 0, 0, 2, false, false, 0, 0, 0},
        {"a party unit with 868 links the foe to its group", 868, 0, 0, 1, false, false, 0, 1, 0},
        {"a foe with 868 links and announces", 868, 0, 1, 0, false, false, 0, 1, 1},
        {"a foe's own 869 asks to come back, announced", 0, 869, 0, 1, false, false, 0, 1, 1},
        {"a party unit's 869 is not announced", 0, 869, 1, 0, false, false, 0, 1, 0},
        {"nothing without the passives", 0, 0, 0, 1, false, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each row, since passives, marks and the fallen unit would carry over.
        // The framework's own TearDown then matches the last SetUp made here.
        TearDown();
        SetUp();
        if (c.actorPassive != 0) GivePassive(mActor->mRecord, c.actorPassive);
        if (c.targetPassive != 0) GivePassive(mTarget->mRecord, c.targetPassive);
        mActor->mSide = c.actorSide;
        mTarget->mSide = c.targetSide;
        if (c.indirect) mAction.mSetIndirect();
        mAction.mSetResult(0, 60);
        gApplyDamageToStats(mActor, mTarget, &mAction, 0, c.quiet);
        EXPECT_EQ(mTarget->mCaptureMark, c.capture);
        EXPECT_EQ(mTarget->mShareLinkSet, c.request);
        EXPECT_EQ(mTarget->mReviveNotice, c.notice);
    }
}

}  // namespace
