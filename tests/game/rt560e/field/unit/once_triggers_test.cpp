// The two passive triggers the computer units' planning takes once a
// battle: passive 617 at full HP (full SP on area effect 42) and passive 838
// while the record's trigger state is clear.

#include <gtest/gtest.h>

#include <initializer_list>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_flags.h"
#include "tests/game/rt560e/field/unit/unit_world.h"

namespace once_triggers_test {

using unittest::AreaOfCell;
using unittest::SetAreaEffect;
using unittest::UnitScene;

// Places one unit in slot 0 with chosen HP and passives, and clears flag 2070 afterwards, since
// game flags are global and a failed test could leave it set.
class OnceTriggers : public UnitScene {
protected:
    void TearDown() override {
        gClearGameFlag(2070);
        UnitScene::TearDown();
    }
    clsCharacter* Unit(int64_t hp, std::initializer_list<uint16_t> passives) {
        // HP is out of 100, so 99 is already short of full.
        stcCharaRecord* r = Record(0, 1010, hp, 100);
        // SP is 20 of 40, so a unit is never at full SP unless a test raises it.
        r->sp = 20;
        r->stat[1] = 40;
        for (uint16_t id : passives) GivePassive(r, id);
        return Place(0, r, 1010, 5, 5);
    }
};

TEST_F(OnceTriggers, EachPassiveFiresOnceABattle) {
    const struct {
        const char* name;
        int64_t hp;
        uint16_t passive;
        uint8_t state0, state1;
        bool first;
    } cases[] = {
        {"617 at full HP", 100, 617, 0, 0, true},
        {"617 short of full HP", 99, 617, 0, 0, false},
        {"838 with a clear state", 50, 838, 0, 0, true},
        {"838 with the first state value set", 50, 838, 1, 0, false},
        {"838 with the second state value set", 50, 838, 0, 3, false},
        {"no passive", 100, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clsCharacter* u = c.passive != 0 ? Unit(c.hp, {c.passive}) : Unit(c.hp, {});
        // The trigger state is two neighbouring bytes, and it is clear only when both are 0;
        // either one alone stops passive 838.
        u->mRecord->reserve[kRecordTriggerStateReserveByte] = c.state0;
        u->mRecord->reserve[kRecordTriggerStateReserveByte + 1] = c.state1;
        EXPECT_EQ(u->mTriggerStateClear(), c.state0 == 0 && c.state1 == 0);
        EXPECT_EQ(u->mTakeOnceTrigger(), c.first);
        // A trigger that fired is used up, and one that did not still lacks its condition, so the
        // second call fails in every row.
        EXPECT_FALSE(u->mTakeOnceTrigger()) << "never twice";
        // Releasing clears the once flags; without it the next row would find its trigger used up
        // in the same slot.
        u->mRelease();
    }
}

TEST_F(OnceTriggers, BothPassivesGiveOneEachAndTheFirstComesFirst) {
    clsCharacter* u = Unit(100, {617, 838});
    EXPECT_TRUE(u->mTakeOnceTrigger());
    // Each call gives at most one trigger: flag 0 belongs to 617 and flag 1 to 838, and 617 is
    // tried first.
    EXPECT_EQ(u->mOnceFlags[0], 1);
    EXPECT_EQ(u->mOnceFlags[1], 0);
    EXPECT_TRUE(u->mTakeOnceTrigger()) << "then 838";
    EXPECT_EQ(u->mOnceFlags[1], 1);
    EXPECT_FALSE(u->mTakeOnceTrigger());
}

TEST_F(OnceTriggers, TheBlockByteAndFlag2070StopBoth) {
    clsCharacter* u = Unit(100, {617, 838});
    // 99 blocks both triggers, while 98 does not, as the last call of this test shows.
    u->mRecord->reserve[kRecordTriggerBlockReserveByte] = 99;
    EXPECT_FALSE(u->mTakeOnceTrigger());
    // From here on the block byte lets the triggers through, so the refusal below is due to the
    // flag alone.
    u->mRecord->reserve[kRecordTriggerBlockReserveByte] = 98;
    gSetGameFlag(2070);
    EXPECT_FALSE(u->mTakeOnceTrigger());
    EXPECT_EQ(u->mOnceFlags[0], 0) << "nothing was used up";
    gClearGameFlag(2070);
    EXPECT_TRUE(u->mTakeOnceTrigger());
}

TEST_F(OnceTriggers, OnAreaEffect42FullSpCountsInsteadOfFullHp) {
    clsCharacter* u = Unit(100, {617});
    SetAreaEffect(AreaOfCell(5, 5), 42, 1);
    // The unit was placed before the effect was set, so its areas are worked out again for it to
    // notice effect 42.
    u->mRefreshAreas(true);
    ASSERT_TRUE(u->mHasAreaEffect42());
    // HP is full, which would be enough elsewhere; here only SP is looked at.
    EXPECT_FALSE(u->mTakeOnceTrigger()) << "SP 20 of 40";
    u->mRecord->sp = 40;
    EXPECT_TRUE(u->mTakeOnceTrigger());
}

// A unit released at a battle's end leaves its slot with both triggers
// unused, so the next battle's unit in that slot may take them again.
TEST_F(OnceTriggers, ReleasingTheUnitClearsItsOnceFlags) {
    clsCharacter* u = Unit(100, {617});
    EXPECT_TRUE(u->mTakeOnceTrigger());
    u->mRelease();
    // Goes into slot 0 again, where a once flag left behind would stop the trigger.
    clsCharacter* next = Unit(100, {617});
    ASSERT_EQ(next, u) << "the same slot";
    EXPECT_TRUE(next->mTakeOnceTrigger());
}

}  // namespace once_triggers_test
