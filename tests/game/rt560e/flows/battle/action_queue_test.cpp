/*
 * Tests the battle's queue of action records: filling it to its 96 slots, taking orders out by key
 * or by actor, and asking whether a unit or the tower it stands in has one. The queue is a global
 * array with a separate count, so the fixture empties both around each test. Queue adds records
 * through the tested slot functions, and Actors reads back who is queued, in order.
 */
#include "game/rt560e/flows/battle/action_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "tests/game/rt560e/flows/battle/field_scene.h"

namespace {

using fieldtest::FieldScene;

class ActionQueue : public FieldScene {
protected:
    void SetUp() override {
        FieldScene::SetUp();
        Draw({"00000", "00000", "00000"});
        Clear();
    }
    void TearDown() override {
        Clear();
        FieldScene::TearDown();
    }
    static void Clear() {
        // Slots past the count are cleared too, since tests also look at records that have dropped
        // out of the queue.
        for (stcBattleAction& a : g_BattleActions) a.mClear();
        g_BattleWork.actionCount = 0;
        g_BattleWork.cursorUnit = -1;
    }
    // Queues an order of `actor` with `follow` follow records of `followActor`.
    static void Queue(int32_t actor, int32_t follow = 0, int32_t followActor = 90) {
        // gNextActionSlot hands out the slot after the last record without counting it, so the
        // record is filled first and then appended. Each follow record takes a slot of its own: an
        // order with two of them makes three records. Their default actor 90 is no unit a test
        // removes by.
        stcBattleAction* a = gNextActionSlot();
        ASSERT_NE(a, nullptr);
        a->mClear();
        a->mAddActor(actor);
        a->mFollowCount = static_cast<uint8_t>(follow);
        gAppendActionSlot();
        for (int32_t k = 0; k < follow; ++k) {
            stcBattleAction* f = gNextActionSlot();
            ASSERT_NE(f, nullptr);
            f->mClear();
            f->mAddActor(followActor);
            gAppendActionSlot();
        }
    }
    static std::vector<int32_t> Actors() {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < g_BattleWork.actionCount; ++i) v.push_back(g_BattleActions[i].mGetActor(0));
        return v;
    }
};

TEST_F(ActionQueue, TheNextSlotIsNullOnceNinetySixAreQueued) {
    for (int32_t i = 0; i < 95; ++i) Queue(i % 10);
    EXPECT_EQ(gNextActionSlot(), &g_BattleActions[95]);
    Queue(3);
    EXPECT_EQ(gNextActionSlot(), nullptr);
    gAppendActionSlot();
    EXPECT_EQ(g_BattleWork.actionCount, 96) << "appending to a full queue counts nothing";
}

TEST_F(ActionQueue, RemovingTheOnlyRecordLeavesAClearedQueue) {
    const struct {
        const char* name;
        bool (*remove)(int32_t);
    } cases[] = {{"by key", gRemoveActionByKey}, {"by actor", gRemoveActionByActor}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        Queue(4);
        // A mark that goes away when the record is cleared; lowering the count alone would leave
        // it.
        g_BattleActions[0].mSkillId = 77;
        EXPECT_FALSE(c.remove(5)) << "no record of unit 5";
        EXPECT_EQ(g_BattleWork.actionCount, 1);
        EXPECT_TRUE(c.remove(4));
        EXPECT_EQ(g_BattleWork.actionCount, 0);
        EXPECT_EQ(g_BattleActions[0].mGetActorCount(), 0);
        EXPECT_EQ(g_BattleActions[0].mSkillId, 0) << "the record left behind is cleared";
    }
}

TEST_F(ActionQueue, KeyRemovalTakesTheFirstOrderAndKeepsTheQueuePacked) {
    Queue(1);
    Queue(2);
    Queue(1);
    Queue(3);
    EXPECT_TRUE(gRemoveActionByKey(1));
    EXPECT_EQ(Actors(), (std::vector<int32_t>{2, 1, 3}));
    EXPECT_EQ(g_BattleActions[3].mGetActorCount(), 0);
}

TEST_F(ActionQueue, OrdersOfAnActorGoWithTheirFollowRecords) {
    // The removed number counts orders, not records. The first case queues 5, 7, two follow
    // records, 6 and 7, and loses four records for a result of 2; the second queues 5, 7 and one
    // follow record, and the claimed count of 9 must not reach beyond it.
    const struct {
        const char* name;
        int32_t follow;        // follow count of unit 7's order
        int32_t queuedFollows; // follow records actually queued behind it
        int32_t removed;
        std::vector<int32_t> left;
    } cases[] = {
        {"an order with two follow records goes as three", 2, 2, 2, {5, 6}},
        {"a follow count past the queue's end stops at the end", 9, 1, 1, {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        Queue(5);
        Queue(7, c.queuedFollows);
        g_BattleActions[1].mFollowCount = static_cast<uint8_t>(c.follow);
        if (c.follow == c.queuedFollows) {
            Queue(6);
            Queue(7);
        }
        EXPECT_EQ(gRemoveActionsOfActor(7), c.removed);
        EXPECT_EQ(Actors(), c.left);
        EXPECT_GE(g_BattleWork.actionCount, 0);
        EXPECT_EQ(gRemoveActionsOfActor(7), 0);
    }
}

TEST_F(ActionQueue, ATowerAnswersForItsBottomUnit) {
    // The question is passed down to the bottom of the stack: an order of unit 0 makes units 0 and
    // 2 answer true, and once it is removed unit 1 answers false.
    clsCharacter* bottom = Unit(0, 0, 1, 1);
    clsCharacter* middle = Unit(1, 0, 1, 1);
    clsCharacter* top = Unit(2, 0, 1, 1);
    Stack(bottom, middle);
    Stack(middle, top);
    EXPECT_FALSE(gIsTowerQueued(2));
    Queue(2);
    EXPECT_FALSE(gIsTowerQueued(2)) << "the top's own order does not count";
    EXPECT_TRUE(gIsUnitQueued(top));
    Queue(0);
    EXPECT_TRUE(gIsTowerQueued(2));
    EXPECT_TRUE(gIsTowerQueued(0));
    EXPECT_TRUE(gRemoveActionByKey(0));
    EXPECT_FALSE(gIsTowerQueued(1));
}

TEST_F(ActionQueue, TheCursorUnitObjectIsAnActiveUnitOnly) {
    clsCharacter* u = Unit(3, 0, 2, 2);
    EXPECT_EQ(gGetCursorUnitObject(), nullptr);
    g_BattleWork.cursorUnit = 3;
    EXPECT_EQ(gGetCursorUnitObject(), u);
    // The cursor index still says 3, but an inactive unit is treated as none.
    u->mActive = 0;
    EXPECT_EQ(gGetCursorUnitObject(), nullptr);
    EXPECT_FALSE(gIsUnitQueued(nullptr));
}

}  // namespace
