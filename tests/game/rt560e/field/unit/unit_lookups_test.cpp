/*
 * Checks the questions asked of the battle units: life state, the target test of a map mode,
 * finding units and free slots, busy tests, free cells, roster links and the motion refresh after
 * a camera turn. Units are placed in numbered slots of g_BattleUnits, some without a record, and
 * several lookups pass over a slot whose mActive is 0. The tests also write globals such as the
 * map type, the camera and the event actors, and put these back.
 */
#include "game/rt560e/field/unit/unit_lookups.h"

#include <gtest/gtest.h>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "tests/game/rt560e/field/unit/unit_world.h"

using unittest::TheWorld;
using unittest::UnitScene;

namespace {

class UnitLookups : public UnitScene {
protected:
    // The mode test leaves g_MapType at 6 after its last row, which would carry over into later
    // tests.
    void TearDown() override {
        g_GameWork.g_MapType = 0;
        UnitScene::TearDown();
    }
};

TEST_F(UnitLookups, LifeStateOfUnitsWithAndWithoutRecords) {
    clsCharacter* standing = Place(0, Record(0, 100, 50), 100, 2, 2);
    clsCharacter* down = Place(1, Record(1, 100, 0), 100, 4, 2);
    // With no record to read, the state follows mActive: 0 while the unit is active, 2 once it is
    // not.
    clsCharacter* object = Place(2, nullptr, 100, 6, 2);
    EXPECT_EQ(gGetUnitLifeState(standing), 0);
    standing->mRecord->statusValue[2] = 1;
    EXPECT_EQ(gGetUnitLifeState(standing), 1);
    EXPECT_EQ(gGetUnitLifeState(down), 2);
    EXPECT_EQ(gGetUnitLifeState(object), 0);
    object->mActive = 0;
    EXPECT_EQ(gGetUnitLifeState(object), 2);
    EXPECT_EQ(gGetUnitLifeState(nullptr), 2);
}

// The answer is the fatal argument unless the mode is 6, the unit has origin 0 and the target
// origin 1. Then the area under the target decides: kind 41 gives 1 although fatal is 0, and no
// area gives 0 although fatal is 1.
TEST_F(UnitLookups, ModeTargetTestAsATable) {
    const struct {
        uint8_t mode;
        uint8_t unitOrigin, targetOrigin;
        int32_t areaKind;  // effect under the target, 0 none
        int32_t fatal;
        int32_t expected;
    } cases[] = {
        {0, 0, 1, 30, 1, 1},  {7, 0, 0, 0, 0, 0},  {6, 0, 1, 30, 0, 0}, {6, 0, 1, 37, 0, 0},
        {6, 0, 1, 42, 0, 0},  {6, 0, 1, 41, 0, 1}, {6, 0, 1, 0, 1, 0},  {6, 1, 1, 30, 1, 1},
        {6, 0, 0, 30, 1, 1},
    };
    for (const auto& c : cases) {
        g_GameWork.g_MapType = c.mode;
        // Drops the area of the row before. The new one has to be in place before mRefreshAreas
        // runs for the target.
        gClearAreaEffects();
        if (c.areaKind != 0) unittest::SetAreaEffect(unittest::AreaOfCell(5, 5), c.areaKind, 1);
        clsCharacter* unit = Place(0, Record(0, 100), 100, 2, 2);
        clsCharacter* target = Place(1, Record(1, 100), 100, 5, 5);
        unit->mRecord->origin = c.unitOrigin;
        target->mRecord->origin = c.targetOrigin;
        target->mRefreshAreas(true);
        EXPECT_EQ(gPassesModeTargetTest(unit, target, c.fatal), c.expected)
            << "mode " << int(c.mode) << " origins " << int(c.unitOrigin) << "/" << int(c.targetOrigin)
            << " area " << c.areaKind << " fatal " << c.fatal;
        EXPECT_EQ(gCalcStatRatioBonus(unit, target), 0);
        // Both units are released because the next row places its own in the same slots.
        unit->mRelease();
        target->mRelease();
    }
}

// The pose is added to the number in use, 123 + 4 = 127, on top of 10000.
TEST_F(UnitLookups, CurrentAnimeNumberAddsThePose) {
    clsCharacter* unit = Place(0, Record(0, 100), 100, 2, 2);
    unit->mAnimNumberInUse = 123;
    unit->mPose = 4;
    EXPECT_EQ(unit->mGetCurrentAnimeNo(), 10127);
}

}  // namespace

namespace {

class UnitFinds : public UnitScene {};

TEST_F(UnitFinds, UnitsByRecordClassAndFreeSlot) {
    stcCharaRecord* a = Record(0, 340);
    stcCharaRecord* b = Record(1, 1010);
    clsCharacter* ua = Place(0, a, 340, 2, 2);
    clsCharacter* ub = Place(5, b, 1010, 4, 2);
    ua->mSide = 1;
    EXPECT_EQ(gFindBattleUnitByCharacter(a), ua);
    EXPECT_EQ(gFindBattleUnitByCharacter(b), ub);
    // This record has the class of the first one but no unit, so the match is by record and not by
    // class id.
    EXPECT_EQ(gFindBattleUnitByCharacter(Record(2, 340)), nullptr);
    EXPECT_EQ(gFindUnitByClassId(340, 1), ua);
    EXPECT_EQ(gFindUnitByClassId(340, 0), nullptr) << "another team";
    EXPECT_EQ(gFindUnitByClassId(1010, ub->mSide), nullptr) << "1010 is no unique class";

    // Slots 0 and 5 are taken, so the search from the front gives 1 and the one from the end gives
    // the last slot. A taken slot has its own index in mUnitIndex.
    EXPECT_EQ(gGetFreeBattleUnitIndex(), 1);
    clsCharacter* first = gTakeFreeBattleUnit();
    EXPECT_EQ(first, &g_BattleUnits[1]);
    EXPECT_EQ(first->mUnitIndex, 1);
    clsCharacter* last = gTakeFreeBattleUnitFromEnd();
    EXPECT_EQ(last, &g_BattleUnits[kBattleUnitCount - 1]);
    EXPECT_EQ(last->mUnitIndex, kBattleUnitCount - 1);
    for (clsCharacter& u : g_BattleUnits) u.mActive = 1;
    EXPECT_EQ(gTakeFreeBattleUnit(), nullptr);
    EXPECT_EQ(gGetFreeBattleUnitIndex(), -1);
    EXPECT_EQ(gTakeFreeBattleUnitFromEnd(), nullptr);
    for (clsCharacter& u : g_BattleUnits) u.mActive = 0;
    ua->mActive = 1;
    ub->mActive = 1;
}

TEST_F(UnitFinds, BusyTestsAndFreeCells) {
    clsCharacter* u = Place(3, Record(0, 100), 100, 6, 7);
    EXPECT_FALSE(gIsAnyUnitRising());
    EXPECT_FALSE(gIsAnyUnitMoving());
    u->mVel[1] = 0.5f;
    EXPECT_TRUE(gIsAnyUnitRising());
    u->mVel[1] = 0.0f;
    u->mMoveFramesLeft = 2;
    EXPECT_TRUE(gIsAnyUnitMoving());
    u->mActive = 0;
    EXPECT_FALSE(gIsAnyUnitMoving()) << "inactive units do not count";
    u->mActive = 1;
    u->mMoveFramesLeft = 0;

    EXPECT_FALSE(gIsCellFreeForUnit(6, 7)) << "a unit stands there";
    // Checked as free first, so the refusal after the next step can only come from the attribute.
    EXPECT_TRUE(gIsCellFreeForUnit(8, 7));
    g_HexMap.mSetCellAttr(8, 7, 1);
    EXPECT_FALSE(gIsCellFreeForUnit(8, 7)) << "an attribute blocks it";
    // A stand height of 0 is how a cell without ground reads.
    gSetCellStandHeight(9, 7, 0.0f);
    EXPECT_FALSE(gIsCellFreeForUnit(9, 7)) << "no ground";
}

TEST_F(UnitFinds, UnitsCountingDownATimedOrDelayedMotionKeepTheBattleBusy) {
    clsCharacter* u = Place(3, Record(0, 100), 100, 6, 7);
    clsCharacter* other = Place(4, Record(1, 100), 100, 8, 7);
    // A unit counts when it is active and at least one timer is above 0; negative timers are not
    // running.
    const struct {
        int16_t motionTimer, delayedTimer;
        bool active, counting;
    } rows[] = {{0, 0, true, false}, {5, 0, true, true},  {0, 3, true, true},
                {-1, -2, true, false}, {5, 3, false, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.motionTimer << " " << r.delayedTimer << " active " << r.active);
        u->mMotionTimer = r.motionTimer;
        u->mDelayedTimer = r.delayedTimer;
        u->mActive = r.active ? 1 : 0;
        EXPECT_EQ(gIsAnyUnitCounting(), r.counting);
    }
    u->mActive = 1;
    u->mMotionTimer = u->mDelayedTimer = 0;
    other->mDelayedTimer = 1;
    EXPECT_TRUE(gIsAnyUnitCounting()) << "any active unit";
    other->mDelayedTimer = 0;
}

TEST_F(UnitFinds, RosterLinksFollowTheRecordsRosterIndex) {
    clsCharacter* linked = Place(3, Record(0, 100), 100, 6, 7);
    clsCharacter* unlinked = Place(4, Record(1, 100), 100, 8, 7);
    clsCharacter* idle = Place(5, Record(2, 100), 100, 10, 7);
    clsCharacter* object = Place(6, nullptr, 100, 12, 7);
    // All three start from link 4 while their records say 9, so a link that was followed shows as
    // a change.
    for (clsCharacter* u : {linked, unlinked, idle}) {
        u->mRecord->byte4448 = 9;
        u->mRecord->tempSlot = 4;
        u->mRecordIndex = 4;
    }
    unlinked->mRecordIndex = -1;
    idle->mActive = 0;
    object->mRecordIndex = 2;
    gSyncUnitRosterLinks();
    EXPECT_EQ(linked->mRecordIndex, 9);
    EXPECT_EQ(linked->mRecord->tempSlot, 9);
    EXPECT_EQ(unlinked->mRecordIndex, -1) << "a unit without a link keeps none";
    EXPECT_EQ(unlinked->mRecord->tempSlot, 4);
    EXPECT_EQ(idle->mRecordIndex, 4) << "units not in use are left";
    EXPECT_EQ(idle->mRecord->tempSlot, 4);
    EXPECT_EQ(object->mRecordIndex, 2) << "a unit without a record is left";
    idle->mActive = 1;
}

// After the camera turns, every active unit (and every active event actor)
// takes the motion id its facing shows from the new yaw; inactive ones keep
// theirs.
TEST_F(UnitFinds, MotionRefreshesFollowTheCameraYaw) {
    clsCharacter* u = Place(3, Record(0, 100), 100, 6, 7);
    clsCharacter* idle = Place(4, Record(1, 100), 100, 8, 7);
    ChrAnmObj& actor = g_EventActors[2];
    ChrAnmObj& idleActor = g_EventActors[3];
    const float savedYaw = g_GameCamera.mFinalAngles[1];
    const float savedSecond = g_GameCamera.mTiltOffsets[1];
    // With this offset at 0, the yaw under test comes from mFinalAngles[1].
    g_GameCamera.mTiltOffsets[1] = 0.0f;
    for (ChrAnmObj* o : {static_cast<ChrAnmObj*>(u), static_cast<ChrAnmObj*>(idle), &actor, &idleActor}) {
        o->mMotionCode = 10;
        o->mFacing = 0;
        o->mMotionId = 0;
    }
    u->mDirMode = idle->mDirMode = 2;
    actor.mDirMode = idleActor.mDirMode = 4;
    idle->mActive = 0;
    actor.mActive = 1;
    idleActor.mActive = 0;
    // The sector is facing + yaw + 202, divided by the sector width. 90 + 202 = 292 gives sector 6
    // of eight and 3 of four; -45 + 180 + 202 = 337 gives 7 and 3. The ids are motion code 10
    // times ten plus a digit for the sector, and the sign changes with the sector too.
    const struct {
        float yawDegrees;
        int16_t facing;
        int16_t unitMotion, actorMotion;
    } rows[] = {
        {0.0f, 0, 108, -107},    // eight sectors: 202 / 45 = 4; four: 202 / 90 = 2
        {0.0f, 90, -104, 103},   // 292
        {90.0f, 0, -104, 103},   // the yaw turns the same way
        {180.0f, -45, -101, 103},  // 337: eight sectors 7, four 3
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "yaw " << r.yawDegrees << " facing " << r.facing);
        // The camera angle is in radians, while the facings are in degrees.
        g_GameCamera.mFinalAngles[1] = r.yawDegrees * 3.1415927f / 180.0f;
        u->mFacing = actor.mFacing = r.facing;
        gRefreshUnitMotions();
        EXPECT_EQ(u->mMotionId, r.unitMotion);
        EXPECT_EQ(actor.mMotionId, 0) << "the units' refresh leaves the event actors";
        gRefreshEventActorMotions();
        EXPECT_EQ(actor.mMotionId, r.actorMotion);
        EXPECT_EQ(idle->mMotionId, 0);
        EXPECT_EQ(idleActor.mMotionId, 0);
        // Back to 0, or the next row could not show that the units' refresh leaves the actor
        // alone.
        actor.mMotionId = 0;
    }
    g_GameCamera.mFinalAngles[1] = savedYaw;
    g_GameCamera.mTiltOffsets[1] = savedSecond;
    // The event actors are globals and not units of the scene, so the test resets them itself.
    for (ChrAnmObj* o : {&actor, &idleActor}) {
        o->mActive = 0;
        o->mDirMode = 0;
        o->mMotionCode = o->mMotionId = o->mFacing = o->mDirSector = 0;
    }
    idle->mActive = 1;
}

}  // namespace
