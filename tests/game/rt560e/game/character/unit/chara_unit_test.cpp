/*
 * Drives battle units through set-up, per-frame updates, turn resets, merging, cloning and
 * release, and checks what each step leaves behind. A typical test fills a character record,
 * places a unit that uses it, calls one method, and reads back the unit, the record or global
 * state. The units sit in the global array g_BattleUnits and draw on shared pools of play managers
 * and model slots, so loops that place the same unit again release it first. Game flags, the pause
 * state, the random script and the survival work are global as well, which is why several tests
 * reset them around a case.
 */
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/defeat_rewards.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/system/pause.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"
#include "tests/game/rt560e/game/table_fixture.h"
#include "tests/game/rt560e/game/traceobj/chranm_world.h"

using chranmtest::ManagersInUse;
using unittest::AreaOfCell;
using unittest::PaintCell;
using unittest::SetAreaEffect;
using unittest::TheWorld;
using unittest::UnitScene;

namespace {

// Each comparison adds 0 or 1, so the result runs from 0 to 6. It counts handles that are set, not
// managers owned: a copied unit scores the same as its source.
int32_t MarkerCount(const clsCharacter& u) {
    return (u.mStatusMarker != nullptr) + (u.mTurnMarker != nullptr) + (u.mLowerMarker != nullptr) +
           (u.mSharedMarker != nullptr) + (u.mSpecialMarker != nullptr) + (u.mExtraMarker != nullptr);
}

// ---------------------------------------------------------------- set-up

// The scene's helper fills the six equipped passives and no more: a
// seventh fails the test, and the learned list after them keeps its first.
TEST_F(UnitScene, TheSceneGivesAtMostSixEquippedPassives) {
    stcCharaRecord* r = Record(0, 10);
    // A sentinel just past the equipped list: a seventh write that ran over the end would replace
    // 4242.
    r->learnedPassive[0] = 4242;
    for (uint16_t id = 601; id <= 606; ++id) GivePassive(r, id);
    // The macro catches the failure GivePassive raises and passes only if its message contains
    // this text, so the refusal itself is what is tested.
    EXPECT_NONFATAL_FAILURE(GivePassive(r, 607), "equipped passives are taken");
    EXPECT_EQ(r->equippedPassive[5], 606);
    EXPECT_EQ(r->equippedPassiveSlots, 6);
    EXPECT_EQ(r->equippedPassiveCount, 6);
    EXPECT_EQ(r->learnedPassive[0], 4242);
}

TEST_F(UnitScene, SetupGivesEachKindOfUnitItsDisplayAndMarkers) {
    // The result is the class's row index: 0 for 1010, 2 for 5100, 4 for 4820, and -1 when the
    // class has no row. The marker counts show that the units of display type 1 get three markers
    // and the 3D figure gets none.
    const struct {
        const char* name;
        int32_t classId;
        bool withRecord;
        int32_t result;
        uint16_t displayType;
        int32_t markers;
        int16_t objectKind, objectVariant;
    } cases[] = {
        {"2D fighter", 1010, true, 0, 1, 3, 0, 0},
        {"3D figure", 5100, true, 2, 2, 0, 0, 0},
        {"record-less map object", 4820, false, 4, 1, 3, 1, 1},
        {"class without a row", 7777, true, -1, 0, 0, 0, 0},
        {"class id 0", 0, false, -1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stcCharaRecord* r = c.withRecord ? Record(0, static_cast<uint16_t>(c.classId)) : nullptr;
        clsCharacter& u = g_BattleUnits[0];
        // The unit slot is reused by every case, so the field is zeroed first; the 0 expected of
        // the two -1 cases then cannot be a leftover of an earlier one.
        u.mDisplayType = 0;
        EXPECT_EQ(u.mSetup(c.classId, r, -1, false), c.result);
        EXPECT_EQ(u.mDisplayType, c.displayType);
        EXPECT_EQ(MarkerCount(u), c.markers);
        EXPECT_EQ(u.mMarkersShown, c.markers != 0 ? 1 : 0);
        EXPECT_EQ(u.mObjectKind, c.objectKind);
        EXPECT_EQ(u.mObjectVariant, c.objectVariant);
        // From here to the record check the values hold for all cases, also where set-up returns
        // -1: the link-like fields start at -1 for none, and the footprint is a single cell.
        EXPECT_EQ(u.mFootprintCount, 1);
        EXPECT_EQ(u.mSavedAiType, -1);
        EXPECT_EQ(u.mShareLink, -1);
        EXPECT_EQ(u.mCounterTarget, -1);
        EXPECT_EQ(u.mNextRow, -1);
        EXPECT_EQ(u.mBattleValue, -1);
        EXPECT_EQ(u.mSlotByte, 255);
        EXPECT_EQ(u.mPresent, 1);
        EXPECT_EQ(u.mRecord, r);
        if (c.displayType == 2) {
            EXPECT_NE(u.mModelSlot, nullptr);
        }
        // A missing row does not leave the unit without a body: it still holds an animation, which
        // release has to hand back like any other.
        if (c.result == -1) {
            EXPECT_NE(u.mAnim, nullptr) << "the default 2D animation of the class id";
        }
        // The model is fetched before the release because mModelSlot is null afterwards. The
        // pointer refers to a pool entry, so its mInUse can still be read once the unit has let
        // go.
        const stcModelEffect* model = u.mModelSlot != nullptr ? u.mModelSlot->mHeldModel() : nullptr;
        if (c.displayType == 2) {
            EXPECT_NE(model, nullptr) << "a model of the pool";
        }
        // mSetup is called directly here, without Place, so the test marks the unit active itself
        // before releasing it.
        u.mActive = 1;
        u.mRelease();
        EXPECT_EQ(ManagersInUse(), 0) << "release hands every play manager back";
        EXPECT_EQ(u.mModelSlot, nullptr);
        for (int32_t i = 0; i < kModelSlotCount; ++i) EXPECT_FALSE(gIsModelSlotUsed(i)) << i;
        if (model != nullptr) {
            EXPECT_EQ(model->mInUse, 0) << "the model goes back to its pool";
        }
    }
}

TEST_F(UnitScene, ClassOnlySetupStopsAtTheRowIndex) {
    clsCharacter& u = g_BattleUnits[0];
    // With the last argument true, mSetup only looks up the class, here row 1 for 1020, and takes
    // no animation, marker or manager, so nothing needs releasing.
    EXPECT_EQ(u.mSetup(1020, Record(0, 1020), -1, true), 1);
    EXPECT_EQ(u.mAnim, nullptr);
    EXPECT_EQ(MarkerCount(u), 0);
    EXPECT_EQ(ManagersInUse(), 0);
}

TEST_F(UnitScene, AMarkerThePoolCannotGiveIsLeftOut) {
    // A 2D unit normally takes four managers, one for the body and three for markers. With two
    // left, the body must be served first and one marker gets the other; the remaining markers
    // stay null and set-up carries on.
    chranmtest::HoldManagersLeaving(2);  // the body animation and one marker
    // The managers held by the test count as in use too, so the release is measured against this
    // number and not against 0.
    const int32_t held = ManagersInUse();
    clsCharacter* u = Place(0, Record(0, 1010), 1010, 3, 3);
    EXPECT_NE(u->mAnim, nullptr);
    EXPECT_EQ(MarkerCount(*u), 1);
    u->mRelease();
    EXPECT_EQ(ManagersInUse(), held) << "every manager the unit took went back";
}

TEST_F(UnitScene, ACopyBorrowsItsSourcesMarkersAndForgetsThemOnRelease) {
    clsCharacter* source = Place(0, Record(0, 1010), 1010, 3, 3);
    const int32_t heldBySource = ManagersInUse();
    // One body animation plus three markers.
    ASSERT_EQ(heldBySource, 4);
    clsCharacter& copy = g_BattleUnits[1];
    // Plain assignment copies the handles, so two units now point at the same managers while only
    // the source owns them.
    copy = *source;
    EXPECT_EQ(copy.mTurnMarker, source->mTurnMarker) << "handles are shared, not duplicated";
    // Releasing the copy must only null its own handles. Handing the managers back here would
    // leave the source drawing with managers the pool could give to another unit.
    copy.mRelease();
    EXPECT_EQ(ManagersInUse(), heldBySource) << "the copy hands back nothing of its source's";
    EXPECT_EQ(copy.mTurnMarker, nullptr);
    EXPECT_EQ(copy.mAnim, nullptr);
    source->mRelease();
    EXPECT_EQ(ManagersInUse(), 0);
    // A unit set up again owns what it takes.
    copy.mSetup(1010, Record(1, 1010), -1, false);
    copy.mActive = 1;
    copy.mRelease();
    EXPECT_EQ(ManagersInUse(), 0);
}

// ---------------------------------------------------------------- update

TEST_F(UnitScene, ARemoveTimerWaitsOutAPause) {
    clsCharacter* u = Place(0, Record(0, 1010), 1010, 3, 3);
    // One step is left, so a single update that counts is enough to end the timer.
    u->mRemoveTimer = 1;
    gSetGamePaused(1);
    // While the game is paused the timer neither runs down nor fires, although the last argument
    // asks for the release; the return value 0 says the unit is still there.
    EXPECT_EQ(u->mUpdate(nullptr, 0, true), 0);
    EXPECT_EQ(u->mActive, 1);
    EXPECT_EQ(u->mRemoveTimer, 1);
    gSetGamePaused(0);
    // Once the pause is lifted the same call uses up the last step, releases the unit and reports
    // it with 1.
    EXPECT_EQ(u->mUpdate(nullptr, 0, true), 1);
    EXPECT_EQ(u->mActive, 0) << "released when asked";
}

TEST_F(UnitScene, TheTurnAngleEasesTheShortWayAndSettles) {
    clsCharacter* u = Place(0, Record(0, 1010), 1010, 3, 3);
    u->mEasing = 1;
    // Entry 2 is the current angle and entry 3 the target. From 170 to -170 the short way is 20
    // degrees up through 180; the long way down through 0 would be 340.
    u->mLeanTurn[2] = 170.0f;
    u->mLeanTurn[3] = -170.0f;
    int32_t frames = 0;
    float previous = 170.0f;
    // The exact comparison works only because the easing lands on the target value itself instead
    // of creeping towards it. The limit of 20 frames keeps a turn that never settles from hanging
    // the test.
    while (u->mLeanTurn[2] != -170.0f && frames < 20) {
        u->mUpdate(nullptr, 0, false);
        ++frames;
        // As long as the last angle was positive, the next one must be larger or already wrapped
        // to a negative value; a step such as 170 to 160 would mean the long way round.
        if (previous > 0.0f) {
            EXPECT_TRUE(u->mLeanTurn[2] > previous || u->mLeanTurn[2] < 0.0f) << "upward";
        }
        previous = u->mLeanTurn[2];
    }
    EXPECT_LE(frames, 7);
    EXPECT_FLOAT_EQ(u->mLeanTurn[2], -170.0f);
}

TEST_F(UnitScene, TheMotionTimerEndsOnTheRestingMotionOfTheCarryState) {
    const struct {
        int16_t carriedBy, carrying, motion;
    } cases[] = {{-1, -1, 100}, {5, -1, 106}, {-1, 5, 113}, {5, 6, 113}};
    // -1 means no partner. A free unit rests on motion 100, a carried one on 106 and a carrying
    // one on 113; the last row shows that carrying wins when both are set.
    clsCharacter* u = Place(0, Record(0, 1010), 1010, 3, 3);
    for (const auto& c : cases) {
        u->mCarriedBy = c.carriedBy;
        u->mCarrying = c.carrying;
        // The timer of 2 needs two updates: the first leaves 1 and keeps motion code 1, the second
        // reaches 0 and switches to the resting motion.
        u->mMotionTimer = 2;
        u->mMotionCode = 1;
        u->mUpdate(nullptr, 0, false);
        EXPECT_EQ(u->mMotionCode, 1);
        u->mUpdate(nullptr, 0, false);
        EXPECT_EQ(u->mMotionCode, c.motion);
    }
    // Units 5 and 6 were never placed in this test, so the carry links are dropped before it ends.
    u->mCarriedBy = u->mCarrying = -1;
}

// ---------------------------------------------------------------- release

// A fallen party unit's weapon links end and its merge splits as it leaves
// the field; passive 679 gets it up instead, links and merge kept.
TEST_F(UnitScene, APartyUnitDownWithPassive679GetsUpAndKeepsItsLinks) {
    const auto linkAndMerge = [](stcCharaRecord* record) {
        record->linkPartner[0] = 40;  // names no roster character
        record->linkPartner[1] = -1;
        record->merge = stcMergeInfo();
        // One member is added, so the member count reads 1 if the merge is kept and 0 if it was
        // split.
        record->merge.mAddMember(nullptr, 3);
    };
    // The third argument is the HP: at 0 the unit counts as down when it is released.
    stcCharaRecord* r = Record(0, 1010, 0);
    linkAndMerge(r);
    GivePassive(r, 679);
    // A status and flag8403 are set so that getting up has something to clear; HP comes back as 1,
    // not as the maximum.
    r->statusValue[5] = 3;
    r->statusTurns[5] = 2;
    r->flag8403 = 1;
    clsCharacter* u = Place(0, r, 1010, 3, 3);
    ASSERT_EQ(u->mSide, 0);
    u->mRelease();
    EXPECT_EQ(r->hp, 1);
    EXPECT_EQ(r->statusValue[5], 0);
    EXPECT_EQ(r->statusTurns[5], 0);
    EXPECT_EQ(r->flag8403, 0);
    EXPECT_EQ(r->linkPartner[0], 40);
    EXPECT_EQ(r->merge.memberCount, 1);

    // The same fallen unit without passive 679 is the counter-case: HP stays 0, the link goes to
    // -1 and the merge is emptied.
    stcCharaRecord* plain = Record(1, 1010, 0);
    linkAndMerge(plain);
    clsCharacter* v = Place(1, plain, 1010, 4, 4);
    v->mRelease();
    EXPECT_EQ(plain->hp, 0);
    EXPECT_EQ(plain->linkPartner[0], -1) << "the link ended";
    EXPECT_EQ(plain->merge.memberCount, 0) << "the merge split";
    EXPECT_EQ(plain->merge.memberAmount, 0);
}

TEST_F(UnitScene, TemporaryRecordsAreFreedUnlessAbsorbed) {
    // Only a record from g_TempCharaRecords with both flags at 0 is freed. Either flag alone keeps
    // it, and the last row shows that an ordinary record survives even with both flags clear.
    const struct {
        uint8_t flag6129, flag6130;
        bool temporary, freed;
    } cases[] = {
        {0, 0, true, true}, {1, 0, true, false}, {0, 1, true, false}, {1, 1, true, false}, {0, 0, false, false},
    };
    for (const auto& c : cases) {
        stcCharaRecord* r = c.temporary ? &g_TempCharaRecords[7] : Record(2, 1010);
        // The temporary record does not come from the Record helper, so its fields are filled by
        // hand. Origin 1 puts the unit on side 1, which the ASSERT below confirms, and HP 5 means
        // it is not down.
        r->mClear();
        r->inUse = 1;
        r->origin = 1;
        r->hp = 5;
        r->flag6129 = c.flag6129;
        r->flag6130 = c.flag6130;
        clsCharacter* u = Place(3, r, 1010, 2, 2);
        ASSERT_EQ(u->mSide, 1);
        u->mRelease();
        EXPECT_EQ(r->mIsInUse(), !c.freed) << int(c.flag6129) << int(c.flag6130) << c.temporary;
    }
    // Three of the cases leave this global record in use on purpose, so it is cleared for whatever
    // runs next.
    g_TempCharaRecords[7].mClear();
}

TEST_F(UnitScene, ReleaseHandsTheTurnCountsToTheScore) {
    // The survival run's score (sub-mode 0 counts it) takes the moves and
    // the actions of the turn.
    gSurvivalStartMode0(nullptr);
    gSetGameFlag(3433);
    clsCharacter* u = Place(0, Record(0, 1010), 1010, 3, 3);
    u->mAddMoveCount(2);
    // An argument of -1 still counts as one action, so the release passes on 2 moves + 1 action =
    // 3.
    u->mAddActionCount(-1);
    u->mRelease();
    EXPECT_EQ(g_SurvivalWork.mScore, 3);
    gSurvivalEnd();
    // The unit slot belongs to a global array, so it can still be read after release; what it must
    // show is an empty slot.
    EXPECT_EQ(u->mPresent, 0);
    EXPECT_EQ(u->mFootprintCount, 0);
    EXPECT_EQ(u->mClassId, 0);
}

// ---------------------------------------------------------------- counters and small state

TEST_F(UnitScene, TurnCountersCountOnlyForTheParty) {
    clsCharacter* party = Place(0, Record(0, 1010), 1010, 3, 3);
    stcCharaRecord* er = Record(1, 1010);
    er->origin = 1;
    clsCharacter* enemy = Place(1, er, 1010, 5, 5);
    party->mMoveCount = 3;
    // 3 - 5 would be -2, but the count stops at 0.
    party->mSubMoveCount(5);
    EXPECT_EQ(party->mMoveCount, 0);
    enemy->mMoveCount = 3;
    enemy->mSubMoveCount(5);
    EXPECT_EQ(enemy->mMoveCount, 3);
    // The call returns -1 here while the count itself goes up to 1, so the return value is not the
    // new count.
    EXPECT_EQ(party->mAddActionCount(-1), -1);
    EXPECT_EQ(party->mActionCount, 1);
    er->origin = 2;
    // Origin 2 is tried as well: the record changes after the unit was placed, the unit takes its
    // stats over again, and its action count still stays at 0.
    enemy->mCopyRecordStats();
    enemy->mAddActionCount(-1);
    EXPECT_EQ(enemy->mActionCount, 0);
}

TEST_F(UnitScene, SetAiTypeKeepsTheFirstPreviousType) {
    clsCharacter* u = Place(0, Record(0, 1010), 1010, 3, 3);
    // Written directly, so nothing is saved yet and mSavedAiType still has its -1 from set-up. The
    // change to 2 saves 4; the change to 22 must not replace that with 2.
    u->mAiType = 4;
    u->mSetAiType(2);
    u->mSetAiType(22);
    EXPECT_EQ(u->mSavedAiType, 4);
    EXPECT_EQ(u->mAiType, 22);
}

TEST_F(UnitScene, ALinkCountOfTenMarksThePlayRecordOfThePartyOnly) {
    const struct {
        uint8_t origin;
        int16_t count;
        uint8_t expected;
    } cases[] = {{0, 12, 1}, {0, 9, 0}, {1, 12, 0}};
    for (const auto& c : cases) {
        // The mark is stored globally and outlives the unit, so without this reset the first
        // case's 1 would show up in the two cases that expect 0.
        g_GameWork.playRecords.bytes0[1] = 0;
        stcCharaRecord* r = Record(0, 1010);
        r->origin = c.origin;
        clsCharacter* u = Place(0, r, 1010, 3, 3);
        u->mSetLinkCount(c.count);
        EXPECT_EQ(g_GameWork.playRecords.bytes0[1], c.expected) << int(c.origin) << " " << c.count;
        u->mRelease();
    }
    g_GameWork.playRecords.bytes0[1] = 0;
}

TEST_F(UnitScene, RecoverPercentCountsOnlyTheMissingPart) {
    const struct {
        int64_t hp, maxHp, amount;
        uint8_t expected;
    } cases[] = {
        {900, 1000, 500, 10}, {0, 1000, 500, 50}, {1000, 1000, 500, 0}, {10, 0, 500, 0}, {5, -3, 500, 0},
        {0, 7, 100, 100},
    };
    for (const auto& c : cases) {
        clsCharacter* u = Place(0, Record(0, 1010, c.hp, c.maxHp), 1010, 3, 3);
        // 77 is no expected result, so a case that expects 0 passes only if the method really
        // writes it.
        u->mRecoverPercent = 77;
        u->mSetRecoverPercent(c.amount);
        EXPECT_EQ(u->mRecoverPercent, c.expected) << c.hp << "/" << c.maxHp;
        u->mRelease();
    }
}

TEST_F(UnitScene, RecoverPercentTakesTheSpPoolOnArea42) {
    // HP is full, so a percentage based on HP would be 0. SP is 0 of 200, where 50 makes 25, and
    // the two pools cannot be confused.
    stcCharaRecord* r = Record(0, 1010, 1000, 1000);
    r->sp = 0;
    r->stat[1] = 200;
    SetAreaEffect(AreaOfCell(3, 3), 42, 1);
    clsCharacter* u = Place(0, r, 1010, 3, 3);
    // The area effect has to be read into the unit after placing it and before the percentage is
    // worked out.
    u->mRefreshAreas(true);
    u->mSetRecoverPercent(50);
    EXPECT_EQ(u->mRecoverPercent, 25);
    gPutGameFlag(4086, 1);
    u->mSetRecoverPercent(50);
    EXPECT_EQ(u->mRecoverPercent, 0) << "flag 4086 turns it back to HP, which is full";
}

// Adjacent allies lend their passive 862 (worth 1 each here); area effect
// 48 widens, 49 narrows the range of skill types 3-6.
TEST_F(UnitScene, SkillRangeIsHeldToOneThroughNine) {
    // The skill table holds one row, passive 862 with value 1, so each ally next to the unit adds
    // exactly 1.
    const game_test::BoundTable<clsDataBase<stcSkillDat>> skills{
        &g_SkillDat, fixtures::MakePlainMember({fixtures::SkillRow(862, 1)})};
    std::vector<uint8_t> row(356, 0);
    // The base range is 3. Status 27 is added as it stands: 4 gives 7, 7 would give 10 and is held
    // to 9, -3 would give 0 and is held to 1. Two allies make 5. Area value 2 makes 5 for type 3
    // but leaves type 2 at 3.
    const struct {
        int8_t status27;
        int32_t allies;
        uint8_t type;
        int32_t area48;
        int32_t expected;
    } cases[] = {
        {0, 0, 0, 0, 3},   {4, 0, 0, 0, 7},    {7, 0, 0, 0, 9},   {40, 0, 0, 0, 9},  {-3, 0, 0, 0, 1},
        {-50, 0, 0, 0, 1}, {0, 2, 0, 0, 5},    {0, 0, 3, 2, 5},   {0, 0, 2, 2, 3},   {0, 0, 6, 200, 9},
    };
    for (const auto& c : cases) {
        stcCharaRecord* r = Record(0, 1010);
        r->statusValue[27] = c.status27;
        SetAreaEffect(AreaOfCell(3, 3), 48, c.area48);
        // The method gets the raw skill row and finds the type in byte 327; all other bytes stay
        // 0.
        row[327] = c.type;
        clsCharacter* u = Place(0, r, 1010, 3, 3);
        static constexpr int32_t kBeside[2][2] = {{4, 3}, {3, 4}};
        for (int32_t a = 0; a < c.allies; ++a) {
            stcCharaRecord* ally = Record(1 + a, 1010);
            GivePassive(ally, 862);
            Place(1 + a, ally, 1010, kBeside[a][0], kBeside[a][1]);
        }
        // Done once the allies stand in place, just before the range is calculated.
        u->mRefreshAreas(true);
        EXPECT_EQ(u->mCalcSkillRange(row.data()), c.expected)
            << int(c.status27) << " " << c.allies << " " << int(c.type) << " " << c.area48;
        u->mRelease();
        // Allies left on the field would still lend their passive to the later cases that expect
        // none.
        for (int32_t a = 0; a < c.allies; ++a) g_BattleUnits[1 + a].mRelease();
    }
}

// ---------------------------------------------------------------- turns

TEST_F(UnitScene, ANewTurnClearsTheTurnAndRerollsTheChangingSkill) {
    stcCharaRecord* r = Record(0, 1010);
    GivePassive(r, 633);
    r->word9069.mSet(0x00020100u);  // timed state on, 2 turns
    clsCharacter* u = Place(0, r, 1010, 3, 3);
    u->mTurnState = 1;
    u->mMoveState = 1;
    u->mGuarding = 1;
    u->mTowerHeight = 2;
    // The countdown is lowered by one, from 2 to 1, whereas the turn fields around it are cleared
    // to 0.
    u->mCountdown = 2;
    u->mHpDamageTotal = 40;
    u->mMoveCount = 3;
    u->mLinkCount = 4;
    // The reroll makes one draw with a range of 8. The scripted answer 5 turns passive 633 into
    // 635 in the same slot.
    game_test::ScopedRandScript rand({5});
    u->mResetForNewTurn();
    EXPECT_EQ(r->equippedPassive[0], 635);
    EXPECT_EQ(rand.Asked(), std::vector<int32_t>({8}));
    EXPECT_EQ(u->mTurnState, 0);
    EXPECT_EQ(u->mMoveState, 0);
    EXPECT_EQ(u->mGuarding, 0);
    EXPECT_EQ(u->mTowerHeight, 0);
    EXPECT_EQ(u->mCountdown, 1);
    EXPECT_EQ(u->mHpDamageTotal, 0);
    EXPECT_EQ(u->mMoveCount, 0);
    EXPECT_EQ(u->mLinkCount, 0);
    EXPECT_EQ(u->mNextRow, -1);
    // The turn count sits in bits 16 to 23 of the word, so one new turn takes it from 2 to 1.
    EXPECT_EQ((r->word9069.mGet() >> 16) & 0xFF, 1u);
    EXPECT_FLOAT_EQ(u->mHomePos[0], u->mPos[0]);
}

// Passive 807 counts the turns without a link in record byte 8926, the byte
// its bonus reads; the pirate-crew bytes at 9080 stay as they are.
TEST_F(UnitScene, Passive807CountsTurnsInByte8926) {
    const struct {
        const char* name;
        bool hasSkill;
        uint8_t before;
        int16_t linkCount;
        uint8_t after;
    } cases[] = {
        {"grows by one", true, 3, 0, 4},
        {"stops at ten", true, 10, 0, 10},
        {"a link resets it", true, 7, 2, 0},
        {"without the skill nothing counts", false, 3, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stcCharaRecord* r = Record(0, 1010);
        if (c.hasSkill) GivePassive(r, 807);
        // Index 2 of the bytes that start at 8924 is byte 8926.
        r->bytes8924[2] = c.before;
        // Eight different non-zero values, so a counter written into this block by mistake would
        // show in the memcmp.
        const uint8_t crew[8] = {11, 22, 33, 44, 55, 66, 77, 88};
        std::memcpy(r->block9080, crew, sizeof crew);
        clsCharacter* u = Place(0, r, 1010, 3, 3);
        // The reset also clears mLinkCount, so it has to look at the count before that; otherwise
        // the case with 2 links would grow from 7 to 8 instead of going back to 0.
        u->mLinkCount = c.linkCount;
        u->mResetForNewTurn();
        EXPECT_EQ(r->bytes8924[2], c.after);
        EXPECT_EQ(u->mGetRecordByte8926(), c.after);
        EXPECT_EQ(std::memcmp(r->block9080, crew, sizeof crew), 0);
        u->mRelease();
    }
}

// ---------------------------------------------------------------- absorbing, cloning

TEST_F(UnitScene, AbsorbingAFormUnitMergesItAndChangesTheAi) {
    // The absorbed unit's AI type decides the outcome: 17 and 21 lead to AI types 13 and 18 with a
    // form and its magic, while 3 gives AI type 2 and no form.
    const struct {
        int16_t otherAi;
        int16_t ai;
        uint8_t form;
    } cases[] = {{3, 2, 0}, {17, 13, 7}, {21, 18, 7}};
    for (const auto& c : cases) {
        clsCharacter* u = Place(0, Record(0, 1010), 1010, 3, 3);
        u->mRecord->classMagicSlots = 8;
        stcCharaRecord* orec = Record(1, 1010);
        clsCharacter* other = Place(1, orec, 1010, 4, 3);
        other->mAiType = c.otherAi;
        u->mMergeWith(other, 3);
        EXPECT_EQ(u->mAiType, c.ai);
        EXPECT_EQ(u->mFormParam, c.form) << "the class row's form byte";
        EXPECT_EQ(gFindSkillId(1, 0, u->mRecord, 10911) >= 0, c.form != 0) << "magic 10911 joins the class magic";
        EXPECT_EQ(u->mRecord->merge.memberCount, 1);
        EXPECT_EQ(u->mRecord->merge.member[0], orec->byte4448);
        EXPECT_EQ(orec->flag8403, 1);
        // This is one of the two flags that keep a temporary record from being freed, so an
        // absorbed unit's record survives its own release.
        EXPECT_EQ(orec->flag6130, 1);
        EXPECT_EQ(u->mFootprintCount, 5) << "a merged unit covers five cells";
        EXPECT_FLOAT_EQ(u->mDisplayScale[0], 2.0f);
        EXPECT_FLOAT_EQ(u->mClassHeight, 48.0f);
        u->mRelease();
        other->mRelease();
    }
}

TEST_F(UnitScene, ACloneTakesTheOthersRecordButKeepsItsOwnIndex) {
    stcCharaRecord* mine = Record(0, 1010);
    stcCharaRecord* theirs = Record(1, 1020, 80, 90);
    theirs->pairCount = 3;
    theirs->points = 500;
    clsCharacter* u = Place(0, mine, 1010, 3, 3);
    clsCharacter* other = Place(1, theirs, 1020, 5, 5);
    other->mAiParam1 = 4;
    other->mAiParam2 = 9;
    u->mCloneFrom(*other);
    EXPECT_EQ(mine->classId, 1020);
    // The class comes from the other record, but this byte stays 0, the index of the unit's own
    // record, and does not become 1.
    EXPECT_EQ(mine->byte4448, 0);
    // The clone ends up on side 1 although the test gave neither record that origin.
    EXPECT_EQ(mine->origin, 1);
    EXPECT_EQ(u->mSide, 1);
    // The other's 500 points and 3 pairs must not be inherited; the counts go to 0 and the key
    // bytes to 255.
    EXPECT_EQ(mine->points, 0u);
    EXPECT_EQ(mine->pairCount, 0);
    EXPECT_EQ(mine->pairKey[0], 255);
    EXPECT_EQ(mine->byte4439, 255);
    EXPECT_EQ(mine->battleBytes[6], 1);
    EXPECT_EQ(u->mAiType, 2);
    EXPECT_EQ(u->mAiParam1, 4);
    EXPECT_EQ(u->mAiParam2, 9);
    EXPECT_EQ(u->mGaugeHp, 80);
    EXPECT_EQ(u->mMotionCode, 100);
}

TEST_F(UnitScene, ReleasingTheAttachedEffectClearsItsFlag) {
    const struct {
        bool second;
        int32_t secondFlag;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases) {
        gClearGameFlags();
        // The unit works on this object through a pointer, since the release writes into it, so it
        // has to outlive the attachment.
        stcAttachedEffect effect;
        effect.mKind = 1;
        effect.mValue = 40;
        effect.mFlag = 1500;
        effect.mSecondFlag = 1501;
        gPutGameFlag(1500, 1);
        clsCharacter* u = Place(0, Record(0, 1010), 1010, 3, 3);
        u->mSetAttachedEffect(&effect);
        // The first flag is cleared in both cases; the argument decides whether the second one is
        // set. The effect then reads as empty, with value 0 and second flag -1.
        u->mReleaseAttachedEffect(c.second);
        EXPECT_EQ(gCheckGameFlag(1500), 0);
        EXPECT_EQ(gCheckGameFlag(1501), c.secondFlag);
        EXPECT_EQ(effect.mValue, 0);
        EXPECT_EQ(effect.mSecondFlag, -1);
        EXPECT_EQ(u->mGetAttachedEffect(), nullptr);
        u->mRelease();
    }
}

// The copy takes the maximum HP and SP as they stand, the six battle stats
// from the other's base stats (entries 10-15), the base stats themselves,
// and counts the copy in record byte 9064 (below 99).
TEST_F(UnitScene, CopiedStatsRefillTheRecord) {
    const struct {
        const char* name;
        int8_t counterBefore;
        int8_t counterAfter;
    } cases[] = {{"first copy", 0, 1}, {"counted up", 41, 42}, {"held below 99", 99, 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stcCharaRecord* mine = Record(0, 1010, 5, 50);
        stcCharaRecord* theirs = Record(1, 1010, 1, 300);
        // The other's current stats differ from its base stats, so the source shows: stat 2 must
        // become entry 10, which is 1010, and not the current 1002.
        for (int32_t k = 0; k < 16; ++k) theirs->stat[k] = 1000 + k;  // current 1000-1007, base 1008-1015
        theirs->stat[0] = 300;
        theirs->stat[1] = 40;
        // Two counters share this word: the copy count in the low byte and another, here 5, in the
        // high byte. 41 going to 42 changes 0x0529 to 0x052A, and holding at 99 keeps the low byte
        // from ever carrying into its neighbour.
        mine->word9064 = static_cast<int16_t>(static_cast<uint8_t>(c.counterBefore) | (5 << 8));
        clsCharacter* u = Place(0, mine, 1010, 3, 3);
        clsCharacter* other = Place(1, theirs, 1010, 4, 4);
        other->mAiType = 25;
        other->mAiParam1 = 6;
        other->mAiParam2 = 7;
        u->mCopyStatsFrom(*other);
        EXPECT_EQ(mine->stat[0], 300);
        EXPECT_EQ(mine->stat[1], 40);
        for (int32_t k = 2; k <= 7; ++k) EXPECT_EQ(mine->stat[k], 1008 + k) << "stat " << k;
        for (int32_t k = 8; k < 16; ++k) EXPECT_EQ(mine->stat[k], 1000 + k) << "stat " << k;
        EXPECT_EQ(u->mGetRecordCounter1(), c.counterAfter);
        EXPECT_EQ(u->mGetRecordCounter2(), 5) << "the other counter stays";
        // HP and SP are filled to the copied maximums, so HP rises from 5 to 300 even though the
        // other unit has only 1 left.
        EXPECT_EQ(mine->hp, 300);
        EXPECT_EQ(mine->sp, 40);
        EXPECT_EQ(u->mGaugeHp, 300);
        EXPECT_EQ(u->mAiType, 25);
        EXPECT_EQ(u->mAiParam1, 6);
        EXPECT_EQ(u->mAiParam2, 7);
        u->mRelease();
        other->mRelease();
    }
}

// An editor pose: the numbered kinds' models start motion number + pose x
// 10; a geo model (row 23) also plays at gRand(30) / 10 + 0.5 and faces 90,
// 180 or 270 by gRand(3); other models draw nothing.
TEST_F(UnitScene, AnEditorPoseGivesAGeoModelARandomSpeedAndFacing) {
    struct Case {
        int32_t kind, number;
        int32_t askedCount;
        float speed;
        int32_t facing;
    };
    // Draws 17 and 2: speed 2.2, facing 270 (kept as -90).
    for (const Case& c : {Case{23, 650, 2, 2.2f, -90}, Case{2, 620, 0, 1.0f, 0}}) {
        SCOPED_TRACE(c.kind);
        clsCharacter* u = Place(0, Record(0, 5100), 5100, 3, 3);
        ASSERT_EQ(u->mAttachModel(c.kind, c.number), 1);
        // The speed is drawn first: 17 / 10 + 0.5 = 2.2. The second draw, 2, picks the last of the
        // three facings, 270.
        const int32_t draws[] = {17, 2};
        stcRandScript script;
        script.values = draws;
        script.count = 2;
        gSetRandScript(&script);
        u->mSetEditorObjectPose(2, 1);
        // The global script pointer refers to a local variable, so it is reset before the ASSERT
        // below can leave the test early. The counts stay readable in the local script.
        gSetRandScript(nullptr);
        const stcModelEffect* model = u->mModelSlot->mHeldModel();
        ASSERT_NE(model, nullptr);
        // Pose x is 2, which adds 20: number 650 plays motion 670 and number 620 plays 640.
        EXPECT_EQ(model->mMotionId, c.number + 20);
        EXPECT_EQ(script.askedCount, c.askedCount);
        if (c.askedCount == 2) {
            EXPECT_EQ(script.asked[0], 30);
            EXPECT_EQ(script.asked[1], 3);
        }
        EXPECT_FLOAT_EQ(model->mModel.mSpeed, c.speed);
        EXPECT_EQ(u->mFacing, c.facing);
        EXPECT_EQ(u->mRecord->modelId, 4812);
        u->mRelease();
    }
}

TEST_F(UnitScene, ADownedUnitShowsTheFallenModelAfterAnAction) {
    clsCharacter* u = Place(0, Record(0, 1010, 0), 1010, 3, 3);
    u->mRefreshAfterAction(150);
    // Class 1010 normally has a 2D animation and three markers. With HP at 0 the refresh gives up
    // all of these and shows a model from a model slot instead.
    EXPECT_EQ(u->mAnim, nullptr);
    ASSERT_NE(u->mModelSlot, nullptr);
    ASSERT_NE(u->mModelSlot->mHeldModel(), nullptr);
    EXPECT_EQ(u->mModelSlot->mHeldModel()->mModel.mId, 620);
    EXPECT_EQ(u->mModelSlot->mHeldModel()->mRow, 2);
    EXPECT_EQ(MarkerCount(*u), 0);
}

}  // namespace
