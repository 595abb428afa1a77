// Merging two units over several frames and the defeat with a flying value,
// in the cursor tests' world.
#include "game/rt560e/screens/battle/unit_merge.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/rt560e/records/battle/battle_challenge.h"
#include "game/rt560e/rules/character/chara_exp.h"
#include "game/rt560e/rules/character/chara_record_ops.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/map_effect_pool.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/screens/battle/action_run.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace {

constexpr uint16_t kMergeClass = 5100;  // no story class: the state values choose the base

// Puts a class table of a single row in place of g_CharacterDat for the length of one test. Unit()
// makes the two partners, RunMerge() steps them to a finished record, and gMergeUnits() then
// applies that record to the survivor. The steps keep their progress in globals (g_MergeStage,
// g_MergeChunks, g_MergeChunkCount), so one merge has to be finished before another begins.
class UnitMerge : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        // Taken before the bind below, which points the global table at this fixture's row.
        // TearDown puts both values back together, since the count only fits its own rows.
        savedRows = g_CharacterDat.mRows;
        savedCount = g_CharacterDat.mCount;
        // The bytes are held in a member, not a local, so that they outlive SetUp and stay there
        // for as long as the table is bound.
        table = fixtures::MakePlainMember({fixtures::ClassGrowthRow(kMergeClass, 1)});
        ASSERT_TRUE(gBindDataBase(&g_CharacterDat, table.data(), table.size(), "char.dat"));
        // Unit() looks up the experience for its level, so this table has to be built before the
        // first unit is made.
        gBuildExpTable();
        gClearDrawCallbacks();
        gResetMapEffects();
    }
    void TearDown() override {
        // The geo event test leaves the flag as its last case set it, which is on. Without this
        // line the next test would start in mode-points rules.
        gPutGameFlag(3434, 0);
        gResetMapEffects();
        gClearDrawCallbacks();
        g_CharacterDat.mRows = savedRows;
        g_CharacterDat.mCount = savedCount;
        // The trophy tests install NoteTrophy and do not remove it themselves.
        g_AchievementHook = savedAchievement;
        CursorScene::TearDown();
    }
    // A unit of the merge class at the level, on cell (x, 5).
    clsCharacter* Unit(int32_t i, int32_t level, int64_t hp, int64_t maxHp) {
        stcCharaRecord* r = Record(i, kMergeClass, hp, maxHp);
        // Row 0 is the only row of the bound class table.
        r->classRow = 0;
        r->level = static_cast<int16_t>(level);
        // Level and experience are set as a pair, so the record does not claim a level that its
        // experience contradicts.
        r->exp = gGetExpForLevel(0, level);
        // Columns are two apart: units 0, 1 and 2 stand on 4, 6 and 8, so no two of them share a
        // cell.
        clsCharacter* unit = Place(i, r, kMergeClass, 4 + 2 * i, 5);
        // -1 stands for no state value. A test that wants a particular unit to be the base sets
        // this afterwards.
        unit->mShareLink = -1;
        return unit;
    }
    // Calls until the merged record is finished; the number of calls.
    static int32_t RunMerge(clsCharacter* a, clsCharacter* b, stcCharaRecord* out, std::vector<int32_t>* chunks) {
        // A finished merge leaves the stage at 2, and a step at stage 2 answers done at once.
        // Starting again from 0 is what lets one test run several merges in a row.
        g_MergeStage = 0;
        // Starts at 1 for the call made in the next line, which must not finish the merge yet.
        int32_t calls = 1;
        EXPECT_EQ(gMergeLevelStep(a, b, out, 1), 0);
        // Copied right after the first call, which has already split the levels into chunks.
        chunks->assign(g_MergeChunks, g_MergeChunks + g_MergeChunkCount);
        while (gMergeLevelStep(a, b, out, 1) == 0 && calls < 1000) ++calls;
        // The loop counts only calls that return 0, so the one that ended it is added here. For
        // levels 10 and 20 the first two calls return 0 and the third finishes: 2 + 1 = 3. The
        // bound of 1000 keeps a merge that never finishes from hanging the test.
        return calls + 1;
    }
    std::vector<uint8_t> table;
    stcCharacterDat* savedRows = nullptr;
    uint16_t savedCount = 0;
    // Read when the fixture object is constructed, which is before a test body can replace the
    // hook.
    void (*savedAchievement)(int32_t) = g_AchievementHook;
};

TEST_F(UnitMerge, LevelsAreAddedAThousandAFrame) {
    // With no state values B is the base, so the chunks split what A adds. For 5000 and 5000 the
    // sum is held to 9999, which leaves 4999 to add: four times 1000 and then 999. A last chunk
    // below 1000 closes the list, so exactly 1000 gives 1000 and 0. Each case takes two calls more
    // than it has chunks, for example 5 + 2 = 7.
    const struct {
        int32_t levelA, levelB;
        std::vector<int32_t> chunks;
        int32_t calls, level;
    } cases[] = {
        {5000, 5000, {1000, 1000, 1000, 1000, 999}, 7, 9999},
        {10, 20, {10}, 3, 30},
        {1000, 1000, {1000, 0}, 4, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelA);
        clsCharacter* a = Unit(0, c.levelA, 70, 100);
        clsCharacter* b = Unit(1, c.levelB, 50, 100);
        stcCharaRecord out;
        // The steps build this record up over several calls, so it starts from a cleared state.
        out.mClear();
        std::vector<int32_t> chunks;
        EXPECT_EQ(RunMerge(a, b, &out, &chunks), c.calls);
        EXPECT_EQ(chunks, c.chunks);
        EXPECT_EQ(out.level, c.level);
        EXPECT_EQ(out.hp, 100);  // 70 + 50 held to the merged maximum
        EXPECT_EQ(g_MergeStage, 2);
        EXPECT_EQ(gMergeLevelStep(a, b, &out, 1), 1);  // done stays done
    }
}

// A finished merge raises the counter of an open merge challenge in the
// mode-points battles, and only there.
TEST_F(UnitMerge, AFinishedMergeCountsForTheMergeChallenge) {
    // Only the first row meets both conditions, flag 3434 and kind 6. Each of the other two breaks
    // just one of them.
    const struct {
        bool modePoints;
        int16_t kind;
        int16_t counter;
    } cases[] = {{true, 6, 1}, {false, 6, 0}, {true, 7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        SCOPED_TRACE(c.modePoints);
        if (c.modePoints) {
            gSetGameFlag(3434);
        } else {
            gClearGameFlag(3434);
        }
        // Reset for each case, or the 1 counted in the first row would still be there in the
        // second.
        g_BattleChallenge = {};
        g_BattleChallenge.mActive = 1;
        g_BattleChallenge.mKind = c.kind;
        clsCharacter* a = Unit(0, 10, 70, 100);
        clsCharacter* b = Unit(1, 20, 50, 100);
        stcCharaRecord out;
        out.mClear();
        std::vector<int32_t> chunks;
        RunMerge(a, b, &out, &chunks);
        EXPECT_EQ(gMergeLevelStep(a, b, &out, 1), 1);  // a finished merge is not counted again
        EXPECT_EQ(g_BattleChallenge.mCounter, c.counter);
    }
    gClearGameFlag(3434);
    // TearDown clears the flag but not the challenge, so it is closed here before another test
    // merges units.
    g_BattleChallenge = {};
}

// The answer is an index into the arguments, 0 for the first and 1 for the second. The last check
// gives the same result as the first, but there B wins by its own state value and not by default.
TEST_F(UnitMerge, TheUnitWithAStateValueIsTheBase) {
    clsCharacter* a = Unit(0, 10, 10, 100);
    clsCharacter* b = Unit(1, 20, 10, 100);
    EXPECT_EQ(gMergeBase(a, b), 1);  // neither a story class: B
    a->mShareLink = 4;
    EXPECT_EQ(gMergeBase(a, b), 0);
    a->mShareLink = -1;
    b->mShareLink = 2;
    EXPECT_EQ(gMergeBase(a, b), 1);
}

TEST_F(UnitMerge, TheBaseSurvivesWithTheMergedRecordAndTheOtherLeaves) {
    const struct {
        const char* name;
        int32_t stateA, stateB;
        int16_t markA;
        bool aSurvives;
        // A survivor gets -2 when neither unit had a state value, which tells it apart from the -1
        // both started with. Otherwise it ends with the value that made it the base.
        int32_t state;
        // In the last row A is the absorbed unit, yet its mark of 1 still shows on B, as 3. The
        // mark is neither lost nor copied unchanged.
        int16_t mark;
    } cases[] = {
        {"no state values: B survives, state -2", -1, -1, 0, false, -2, 0},
        {"B's state value: B survives with it", -1, 5, 0, false, 5, 0},
        {"A's state value: A survives with it", 4, -1, 0, true, 4, 0},
        {"a mark on A gives the survivor mark 3", -1, -1, 1, false, -2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clsCharacter* a = Unit(0, 10, 70, 100);
        clsCharacter* b = Unit(1, 20, 50, 100);
        a->mShareLink = c.stateA;
        b->mShareLink = c.stateB;
        // Both marks are written in every case, because the cases use the same two unit slots
        // again.
        a->mBossMark = c.markA;
        b->mBossMark = 0;
        stcCharaRecord out;
        out.mClear();
        std::vector<int32_t> chunks;
        // The merged record must be finished before gMergeUnits() hands it to the survivor; the
        // level of 30 below comes from it.
        RunMerge(a, b, &out, &chunks);
        clsCharacter* survivor = gMergeUnits(a, b, &out);
        // Worked out from the returned pointer and not from the table, so the checks below look at
        // the right pair even if the wrong unit survived.
        clsCharacter* absorbed = survivor == a ? b : a;
        EXPECT_EQ(survivor == a, c.aSurvives);
        EXPECT_EQ(survivor->mRecord->level, 30);
        EXPECT_TRUE(survivor->mIsActive());
        EXPECT_TRUE(survivor->mIsMerged());
        EXPECT_TRUE(gIsUnitDefeated(*absorbed));  // it leaves through the defeat path
        EXPECT_EQ(survivor->mShareLink, c.state);
        EXPECT_EQ(survivor->mBossMark, c.mark);
    }
}

// The survivor takes the absorbed unit's geo event and paint colour only when
// it carries one; the merge counts are kept only in the mode-points battles.
TEST_F(UnitMerge, TheSurvivorTakesTheOthersGeoEventAndCountsMergesUnderTheModeFlag) {
    // B starts with event 9 and paint 2, so a row expecting 9 and 2 means nothing passed over.
    // Event 0 means none, and A's paint 4 is then ignored along with it. Under the flag, totals 3
    // and 4 give 7, and counts 2 and 1 give 2 + 1 = 3. A count of 255 stays there, where one more
    // would wrap the byte to 0.
    const struct {
        const char* name;
        int16_t eventA, paintA;  // A is absorbed (B, with a state value, survives)
        bool countFlag;
        int16_t totalA, totalB;
        uint8_t countA, countB;
        int16_t event, paint, total;
        uint8_t count;
    } cases[] = {
        {"no event on the absorbed unit: the survivor keeps its own", 0, 4, false, 0, 0, 0, 0, 9, 2, 0, 0},
        {"the absorbed unit's event and paint colour pass over", 12, 3, false, 0, 0, 0, 0, 12, 3, 0, 0},
        {"a negative paint colour passes with its event", 5, -1, false, 0, 0, 0, 0, 5, -1, 0, 0},
        {"without the mode flag nothing is counted", 0, 0, false, 3, 4, 2, 1, 9, 2, 4, 1},
        {"under the mode flag: totals add, count one above the larger", 0, 0, true, 3, 4, 2, 1, 9, 2, 7, 3},
        {"a first merge counts 1", 0, 0, true, 0, 0, 0, 0, 9, 2, 0, 1},
        {"the count stops at its byte", 0, 0, true, 0, 0, 255, 7, 9, 2, 0, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gPutGameFlag(3434, c.countFlag ? 1 : 0);
        clsCharacter* a = Unit(0, 10, 70, 100);
        clsCharacter* b = Unit(1, 20, 50, 100);
        // A keeps the -1 from Unit(), so this makes B the base in every row.
        b->mShareLink = 1;
        a->mObjectVariant = c.eventA;
        a->mObjectPose = c.paintA;
        b->mObjectVariant = 9;
        b->mObjectPose = 2;
        a->mMergeTotal = c.totalA;
        b->mMergeTotal = c.totalB;
        a->mMergeCount = c.countA;
        b->mMergeCount = c.countB;
        stcCharaRecord out;
        out.mClear();
        std::vector<int32_t> chunks;
        RunMerge(a, b, &out, &chunks);
        // An assert, because every check below reads b as the survivor.
        ASSERT_EQ(gMergeUnits(a, b, &out), b);
        EXPECT_EQ(b->mObjectVariant, c.event);
        EXPECT_EQ(b->mObjectPose, c.paint);
        EXPECT_EQ(b->mMergeTotal, c.total);
        EXPECT_EQ(b->mMergeCount, c.count);
    }
}

// The survivor is shown anew as the merged class with only its body layer
// and no extra marker; the absorbed unit leaves defeated by its whole HP,
// and the side-effect flag it is applied under is clear again afterwards.
TEST_F(UnitMerge, TheSurvivorShowsTheMergedClassAndTheOtherLeavesDefeated) {
    // Differs from kMergeClass, so the survivor can only show it by taking it from the merged
    // record.
    constexpr uint16_t kShownClass = 5101;
    for (const bool aHasState : {false, true}) {
        SCOPED_TRACE(aHasState);
        clsCharacter* a = Unit(0, 10, 70, 100);
        clsCharacter* b = Unit(1, 20, 50, 100);
        a->mShareLink = aHasState ? 3 : -1;
        stcCharaRecord out;
        out.mClear();
        std::vector<int32_t> chunks;
        RunMerge(a, b, &out, &chunks);
        // Set between the last step and gMergeUnits(), so that it is the class the survivor is
        // given.
        out.classId = kShownClass;
        clsCharacter* expected = aHasState ? a : b;
        clsCharacter* leaving = aHasState ? b : a;
        // The marker and the shown layers are put there on purpose. Without them the checks for no
        // marker and hidden layers could pass on a unit that never had any. Layer 0, the body, is
        // left out of both loops.
        expected->mCreateExtraMarker();
        for (int32_t layer = 1; layer < 16; ++layer) expected->mLayerHidden[layer] = 0;
        gPutGameFlag(4086, 0);
        const int64_t leavingHp = leaving->mRecord->hp;
        // A unit that already had no HP would pass the defeat checks without the merge doing
        // anything.
        ASSERT_GT(leavingHp, 0);

        clsCharacter* survivor = gMergeUnits(a, b, &out);
        ASSERT_EQ(survivor, expected);
        EXPECT_EQ(survivor->mClassId, kShownClass);
        EXPECT_EQ(survivor->mExtraMarker, nullptr);
        for (int32_t layer = 1; layer < 16; ++layer) EXPECT_EQ(survivor->mLayerHidden[layer], 1) << layer;
        EXPECT_EQ(survivor->mRecord->hp, 100);
        EXPECT_LE(leaving->mRecord->hp, 0);
        EXPECT_TRUE(gIsUnitDefeated(*leaving));
        EXPECT_EQ(gCheckGameFlag(4086), 0);
    }
}

// -1 means that no trophy was reported since the last reset.
int32_t g_Unlocked = -1;
void NoteTrophy(int32_t key) { g_Unlocked = key; }

// The chain argument is the number of defeats before this one, and the popup shows one more. So 8
// shows 9 and unlocks nothing, while 9 shows 10 and unlocks kChainTrophy.
TEST_F(UnitMerge, TheTenthDefeatInAChainUnlocksItsTrophy) {
    g_AchievementHook = NoteTrophy;
    for (int32_t chain : {8, 9}) {
        SCOPED_TRACE(chain);
        g_Unlocked = -1;
        // Empties the pool for each round, so the single popup is found at index 0.
        gResetMapEffects();
        clsCharacter* unit = Unit(2, 10, 40, 100);
        gDefeatWithNumberChain(unit, 3, chain, 0, 1);
        EXPECT_LE(unit->mRecord->hp, 0);
        ASSERT_EQ(gCountMapEffects(), 1);
        EXPECT_EQ(gMapEffectGetCount(gGetMapEffect(0)), chain + 1);
        EXPECT_EQ(g_Unlocked, chain == 9 ? kChainTrophy : -1);
    }
}

// Both defeats mark the unit; the chain's popup takes its first display
// byte from the record's display variant (3 for a variant, else 2) and its
// second as given.
TEST_F(UnitMerge, TheDefeatsMarkTheUnitAndTheChainShowsItsVariant) {
    // The plain defeat is given variant 1 and still expects 2, so only the chain's popup follows
    // the variant.
    const struct {
        const char* what;
        bool chain;
        uint8_t variant;
        uint8_t first;
    } cases[] = {
        {"a plain defeat", false, 1, 2},
        {"a chain of a plain unit", true, 0, 2},
        {"a chain of a variant", true, 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gResetMapEffects();
        clsCharacter* unit = Unit(2, 10, 40, 100);
        unit->mDefeatMarker = 0;
        unit->mRecord->variant = c.variant;
        if (c.chain) {
            // The 7 is the second display byte in both calls: the fourth argument here, the third
            // in the plain defeat.
            gDefeatWithNumberChain(unit, 1, 0, 7, 0);
        } else {
            gDefeatWithNumber(unit, 1, 7);
        }
        EXPECT_EQ(unit->mDefeatMarker, 1);
        ASSERT_EQ(gCountMapEffects(), 1);
        EXPECT_EQ(gGetMapEffect(0)->mParam1, c.first);
        EXPECT_EQ(gGetMapEffect(0)->mParam2, 7);
    }
}

TEST_F(UnitMerge, AFullEffectPoolStillDefeats) {
    g_AchievementHook = NoteTrophy;
    g_Unlocked = -1;
    // Setting the active mark is enough to make a slot count as taken, so the defeat finds no room
    // for its popup.
    for (int32_t i = 0; i < kMapEffectCount; ++i) g_MapEffects[i].mActive = 1;
    clsCharacter* unit = Unit(2, 10, 40, 100);
    gDefeatWithNumberChain(unit, 1, 20, 0, 0);
    EXPECT_LE(unit->mRecord->hp, 0);
    EXPECT_EQ(g_Unlocked, -1);  // no popup, no count
    for (int32_t i = 0; i < kMapEffectCount; ++i) g_MapEffects[i].mActive = 0;
}

// Each row changes one thing in a pair that may merge, so a refusal has a single cause.
TEST_F(UnitMerge, MergePermissionTable) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing and work only on
        // their arguments and globals.
        void (*change)(clsCharacter& a, clsCharacter& b);
        bool cannot;
    };
    const Case cases[] = {
        {"two story units of team 1", [](clsCharacter&, clsCharacter&) {}, false},
        {"A's record blocks merging", [](clsCharacter& a, clsCharacter&) { a.mRecord->reserve[kRecordMergeBlockByte] = 1; },
         true},
        {"B's record has a blocking value",
         [](clsCharacter&, clsCharacter& b) { b.mRecord->reserve[kRecordMergeBlockWord + 1] = 1; }, true},
        {"class 5001", [](clsCharacter& a, clsCharacter&) { a.mRecord->classId = 5001; }, true},
        {"level 9999", [](clsCharacter&, clsCharacter& b) { b.mRecord->level = 9999; }, true},
        {"team 0", [](clsCharacter& a, clsCharacter&) { a.mSide = 0; }, true},
        {"team 3", [](clsCharacter&, clsCharacter& b) { b.mSide = 3; }, true},
        {"already merged", [](clsCharacter& a, clsCharacter&) { a.mRecord->merge.memberCount = 1; }, true},
        {"class 3520 without flag 3416", [](clsCharacter& a, clsCharacter&) { a.mRecord->classId = 3520; }, true},
        {"class 3520 with flag 3416",
         [](clsCharacter& a, clsCharacter&) {
             a.mRecord->classId = 3520;
             gSetGameFlag(3416);
         },
         false},
        {"class 2300", [](clsCharacter& a, clsCharacter&) { a.mRecord->classId = 2300; }, false},
        {"class 1311", [](clsCharacter& a, clsCharacter&) { a.mRecord->classId = 1311; }, true},
        {"class 5450", [](clsCharacter&, clsCharacter& b) { b.mRecord->classId = 5450; }, true},
        {"a roster character",
         [](clsCharacter& a, clsCharacter&) {
             // The record's contents are the same as in the first row. Only its place in the
             // roster makes the answer differ, so the unit has to point at the roster slot itself.
             g_GameWork.rosterCount = 1;
             *g_GameWork.mGetCharacter(0) = *a.mRecord;
             a.mRecord = g_GameWork.mGetCharacter(0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row for class 3520 sets flag 3416, which must not reach the rows after it.
        gClearGameFlags();
        g_GameWork.rosterCount = 0;
        clsCharacter* a = Unit(1, 10, 50, 100);
        clsCharacter* b = Unit(2, 20, 50, 100);
        for (clsCharacter* u : {a, b}) {
            // Story class 1010 (its group and family too: the merge class's
            // group 51 is an object group).
            u->mRecord->classId = 1010;
            u->mRecord->classGroup = 10;
            u->mRecord->classFamily = 101;
            u->mRecord->merge.memberCount = 0;
            u->mRecord->reserve[kRecordMergeBlockByte] = 0;
            // The blocking value takes up two entries. The table sets only the second, so a check
            // of the first alone would miss it.
            u->mRecord->reserve[kRecordMergeBlockWord] = u->mRecord->reserve[kRecordMergeBlockWord + 1] = 0;
            u->mSide = 1;
        }
        c.change(*a, *b);
        EXPECT_EQ(gCannotMerge(a, b), c.cannot);
        // Most rows change only one of the units, so asking in both orders shows that the rule
        // does not depend on which one is passed first.
        EXPECT_EQ(gCannotMerge(b, a), c.cannot);
    }
    gClearGameFlags();
    g_GameWork.rosterCount = 0;
}

}  // namespace
