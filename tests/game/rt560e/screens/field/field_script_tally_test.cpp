// The field's talk choice with the town's message rows, the result tally's
// arithmetic and the item's growth, and the placement of the notices in
// groups of three.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/flows/battle/battle_results.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/screens/assembly/assembly.h"
#include "game/rt560e/screens/battle/battle_end_flow.h"
#include "game/rt560e/screens/battle/battle_notices.h"
#include "game/rt560e/screens/battle/exit_standins.h"
#include "game/rt560e/screens/field/field_screen_hooks.h"
#include "game/rt560e/screens/field/field_script.h"
#include "game/rt560e/screens/field/field_tally.h"
#include "game/rt560e/screens/field/field_walk.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

// Builds one message row whose three texts differ only in their ending, for example "welcome",
// "welcome 2" and "welcome 3", so a test can tell which slot of the row reached which talk buffer.
fixtures::RowBytes TownRow(uint16_t key, uint8_t facility, uint8_t voice, const std::string& first) {
    fixtures::TownEditMessageFields f;
    f.classKey = key;
    f.facility = facility;
    f.voice = voice;
    f.texts[0] = first;
    f.texts[1] = first + " 2";
    f.texts[2] = first + " 3";
    return fixtures::TownEditMessageRow(f);
}

// The indices do not rise with the ids: 2002300 gives 16 while the larger 3017100 gives 10. An id
// just beside a listed one, 2002301, gives 0, as does id 0, so 0 is also the answer when nothing
// matches.
TEST(FieldTalkRules, TheFacilityTableIsReadByIdNotByOrder) {
    struct Case {
        int32_t talk;
        int32_t index;
    };
    for (const Case& c : {Case{2002300, 16}, Case{3017100, 10}, Case{2002000, 0}, Case{2002600, 19},
                          Case{3024000, 12}, Case{2002301, 0}, Case{0, 0}}) {
        EXPECT_EQ(gTownEditFacilityIndex(c.talk), c.index) << c.talk;
    }
}

// The lookup asks for key 123. Under the flag a row with key 1123, which is 1000 more, matches as
// well, and whichever of the two comes first is taken; without the flag only 123 matches, so the
// story row is passed over and row 1 is found. Facility and voice must both agree, otherwise the
// result is -1.
TEST(FieldTalkRules, UnderFlag1300TheFirstMatchingRowInFileOrderWins) {
    struct Case {
        const char* name;
        std::vector<fixtures::RowBytes> rows;
        bool flag1300;
        int32_t expected;
    };
    const Case cases[] = {
        {"plain row first", {TownRow(123, 16, 2, "a"), TownRow(1123, 16, 2, "b")}, true, 0},
        {"story row first", {TownRow(1123, 16, 2, "a"), TownRow(123, 16, 2, "b")}, true, 0},
        {"story row without the flag", {TownRow(1123, 16, 2, "a"), TownRow(123, 16, 2, "b")}, false, 1},
        {"other facility or voice", {TownRow(123, 15, 2, "a"), TownRow(123, 16, 1, "b")}, true, -1},
    };
    for (const Case& c : cases) {
        // Bound anew for each case, so the expected number is an index into that case's own rows.
        const game_test::BoundTable<clsDataBase<stcTownEditMessageData>> table(&g_TownEditMessageData,
                                                                               fixtures::MakePlainMember(c.rows));
        if (c.flag1300) {
            gSetGameFlag(1300);
        } else {
            gClearGameFlag(1300);
        }
        EXPECT_EQ(gFindTownEditMessageRow(123, 16, 2), c.expected) << c.name;
    }
    // These are plain tests without a TearDown, so the global flag is cleared by hand.
    gClearGameFlag(1300);
}

// Fixture for talks: a unit with a record of class 1230 and variant 2, for which the matching town
// rows below have key 123 and voice 2. Each test loads the talks it needs with LoadTalks before it
// calls the field's code.
class FieldTalk : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        if (HasFatalFailure()) return;
        record = game_test::NewRecord();
        record->classId = 1230;
        record->variant = 2;
        unit.mRecord = record.get();
    }
    void TearDown() override {
        // The scripts are reset before the data they were loaded from is freed.
        gResetScripts();
        script.mFreeData();
        for (int32_t flag : {3799, 3221, 8604, 1300}) gClearGameFlag(flag);
        CursorScene::TearDown();
    }
    // Loads a talk file with one short line per key beside an empty script file. The buffers are
    // allocated at the exact sizes, filled, and only then parsed by mLoadData. A failed allocation
    // ends just this helper, not the calling test, because a fatal assertion returns from its own
    // function only.
    void LoadTalks(const std::vector<int32_t>& keys) {
        std::vector<fixtures::TalkRecord> records;
        for (int32_t key : keys) records.push_back({key, 0, 0, {}, {}, fixtures::TalkStream().Line("hi").EndWait().Bytes()});
        const std::vector<uint8_t> talk = fixtures::WriteTalkDat(records);
        const std::vector<uint8_t> dat = fixtures::WriteScriptDat({});
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), static_cast<int32_t>(talk.size())));
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        std::memcpy(script.mTalkData, talk.data(), talk.size());
        script.mLoadData();
    }
    // Declared before unit, so it is destroyed after it; unit.mRecord points at this record.
    std::unique_ptr<stcCharaRecord> record;
    clsCharacter unit;
};

TEST_F(FieldTalk, ARandomTalkIdStartsOneOfItsFiveVariants) {
    LoadTalks({2005310, 2005311, 2005312, 2005313, 2005314});
    // The scripted draw of 3 out of 5 turns talk 2005310 into 2005313. All five variants are
    // loaded, so a wrong pick would show as another key and not as a missing talk.
    game_test::ScopedRandScript rolls({3});
    unit.mTalkScript = 2005310;
    EXPECT_EQ(gFieldTalkScript(&unit), 0);
    // front() on an empty list is undefined, so the test stops here if no draw was asked for.
    ASSERT_FALSE(rolls.Asked().empty());
    EXPECT_EQ(rolls.Asked().front(), 5);
    EXPECT_TRUE(script.mIsTalkActive());
    EXPECT_EQ(script.mGetTalkKey(), 2005313);
}

TEST_F(FieldTalk, AResidentsTalkTakesTheTownRowsTextsAndSetsFlag8604) {
    LoadTalks({2002300});
    const game_test::BoundTable<clsDataBase<stcTownEditMessageData>> table(
        &g_TownEditMessageData, fixtures::MakePlainMember({TownRow(123, 10, 2, "wrong index"),
                                                           TownRow(123, 16, 2, "welcome")}));
    gSetGameFlag(3799);
    unit.mTalkScript = 2002300;
    unit.mResidentMark = 1;
    gFieldTalkScript(&unit);
    EXPECT_NE(gCheckGameFlag(8604), 0);
    EXPECT_STREQ(script.TalkTextB, "welcome");
    EXPECT_STREQ(script.TalkTextD, "welcome 3");
    EXPECT_EQ(script.mGetTalkKey(), 2002300);

    // Not a resident: no texts, the flag cleared.
    gResetScripts();
    script.mAbortTalk();
    // Wiped so that the "welcome" of the first talk cannot be mistaken for a text written by the
    // second.
    std::memset(script.TalkTextB, 0, sizeof script.TalkTextB);
    unit.mResidentMark = 0;
    gFieldTalkScript(&unit);
    EXPECT_EQ(gCheckGameFlag(8604), 0);
    EXPECT_STREQ(script.TalkTextB, "");
}

// Posts an assembly result, runs the script task once and checks the mode it leaves: -1 walks
// again, 3 goes to the assembly's return, and 7 leaves the script mode as it was. Result 1 also
// starts a talk and is checked apart.
TEST_F(FieldTalk, TheScriptTaskFollowsTheAssemblysResult) {
    // The 300 is the word that is added to 3100000, which is why talk 3100300 is the one loaded.
    const game_test::BoundTable<clsDataBase<stcCharacterDat>> classes(
        &g_CharacterDat, fixtures::MakePlainMember({fixtures::TortureClassRow(1230, 300, 0)}));
    LoadTalks({3100300});
    g_GameWork.roster[0].mClear();
    g_GameWork.roster[0].classId = 1230;
    // Row 0 is the only row of the class table bound above.
    g_GameWork.roster[0].classRow = 0;
    g_GameWork.roster[0].seatIndex = -1;
    g_GameWork.rosterCount = 1;
    struct Case {
        int32_t result;
        int32_t mode;
    };
    for (const Case& c : {Case{-1, kFieldModeWalk}, Case{3, kFieldModeAssemblyReturn}, Case{7, kFieldModeScript}}) {
        // Set again for each case, since the case before may have left another mode.
        gSetFieldMode(kFieldModeScript);
        gAssemblySetState(0);
        gAssemblyPostResult(c.result, -1);
        gFieldScriptTask(1);
        EXPECT_EQ(g_FieldMode, c.mode) << c.result;
    }
    // 1: the proposer speaks its talk 3100000 + its class row's word 406.
    gSetFieldMode(kFieldModeScript);
    // Cleared first, so that finding it set afterwards proves the task set it. The fixture's
    // TearDown does not cover this flag, hence the second clearing below.
    gClearGameFlag(3900);
    gAssemblyPostResult(1, 0);
    gFieldScriptTask(1);
    EXPECT_EQ(g_FieldMode, kFieldModeReleaseModels);
    EXPECT_TRUE(script.mIsTalkActive());
    EXPECT_EQ(script.mGetTalkKey(), 3100300);
    EXPECT_NE(gCheckGameFlag(3900), 0);
    gClearGameFlag(3900);
    // Units and roster are global and the fixture's own TearDown touches neither, so active units
    // are released here and the roster is emptied.
    for (clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive()) u.mRelease();
    }
    g_GameWork.rosterCount = 0;
    gSetFieldMode(kFieldModeWalk);
}

// ---- tally

class FieldTally : public cursortest::CursorScene {
protected:
    // With results and counters cleared, the first gFieldResultTally call of a test is the tally's
    // opening frame.
    void SetUp() override {
        CursorScene::SetUp();
        if (HasFatalFailure()) return;
        gResetBattleResults();
        gClearFieldTallyCounters();
    }
    void TearDown() override {
        gResetBattleResults();
        // A bonus left behind would be added to the total in the opening frame of a later tally.
        g_CaptureBonus = 0;
        g_RandomFloorInfo.mBonusRate = 0;
        g_GameWork.g_ItemWorldItem.mClear();
        CursorScene::TearDown();
    }
};

TEST_F(FieldTally, TheFirstFrameAddsTheBonusesAndTheIntervalFollowsThePoints) {
    g_PendingLevelGain = 0;
    g_RandomFloorInfo.mBonusRate = 2;
    g_CaptureBonus = 1;
    gFieldResultTally();
    // The total starts from 0, so the 7 comes wholly from the two bonuses, and it is entered both
    // as pending and as reward.
    EXPECT_EQ(g_PendingLevelGain, 7);
    EXPECT_EQ(g_RewardTotal, 7);
    EXPECT_EQ(g_StepDelay, 42);
    EXPECT_EQ(g_FieldTally.mSubStep, 1);
    // The opening wait is 90 frames whatever the interval; the 42 frames for 7 points are kept
    // apart in g_StepDelay.
    EXPECT_EQ(g_FieldTally.mCountdown, 90);
    struct Case {
        int32_t points, interval;
    };
    // The interval shrinks as the points rise, from 90 frames at 1 point to 42 at 7 and 30 at 20;
    // zero and negative totals get 90.
    for (const Case& c : {Case{1, 90}, Case{20, 30}, Case{0, 90}, Case{7, 42}, Case{-5, 90}}) {
        EXPECT_EQ(gTallyInterval(c.points), c.interval) << c.points;
    }
}

TEST_F(FieldTally, TheGrowthAddsTheRowWordByTheGrowthByteAndMatchingHabits) {
    fixtures::RowBytes row(244);
    row.u16(20, 700).u16(4, static_cast<uint16_t>(-20));  // stat 0's word -20: its size counts
    const game_test::BoundTable<clsItemDat> items(&g_ItemDat, fixtures::MakePlainMember({row}));
    struct Case {
        const char* name;
        int32_t b1, b2, b3;
        bool habit;
        int64_t gain;
        int32_t remainder;
        int32_t capacity;
    };
    // The numbers fit 240 hundredths for each unit of W: W 1 gives 2 with 40 left over, W 3 gives
    // 720, so 7 with 20 left over. A counted habit of kind 1 adds 3 per unit of W and leaves the
    // remainder alone: 2 + 3 = 5, and 7 + 9 = 16.
    const Case cases[] = {
        {"W 1", 1, 0, 0, false, 2, 40, 2},
        {"W 1 and one habit of kind 1", 1, 0, 0, true, 5, 40, 2},
        {"W 3", 3, 0, 0, false, 7, 20, 2},
        // B3 makes W 3 and opens a third habit entry, whose kind 1 then counts.
        {"W 3 from B3", 0, 0, 1, false, 16, 20, 3},
    };
    for (const Case& c : cases) {
        // A new item for each case, because gain, remainder and capacity are all written to the
        // item and would carry over.
        stcItemWork item;
        item.itemId = 700;
        item.habitSlots = 2;
        // Habit 50 adds nothing to stat 0, so the first case shows the bare growth.
        item.habit[0].habitId = c.habit ? 1 : 50;
        item.habit[2].habitId = 1;  // past the capacity: never counted
        gItemStatQuality(&item, 0) = 10;
        const bool grew = gGrowTallyItem(&item, c.b1, c.b2, c.b3);
        EXPECT_EQ(item.baseStat[0], c.gain) << c.name;
        EXPECT_EQ(gItemStatRemainder(&item, 0), c.remainder) << c.name;
        EXPECT_EQ(item.habitSlots, c.capacity) << c.name;
        EXPECT_EQ(grew, c.b2 + c.b3 > 0) << c.name;
    }
}

TEST_F(FieldTally, AnItemAtLevel299StopsTheCountAtTheNextTickAndGrowsAtOnce) {
    fixtures::RowBytes row(244);
    row.u16(20, 700).u16(4, 20);
    const game_test::BoundTable<clsItemDat> items(&g_ItemDat, fixtures::MakePlainMember({row}));
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    item.mClear();
    item.itemId = 700;
    item.level = 299;
    gItemStatQuality(&item, 0) = 10;
    g_PendingLevelGain = 50;
    // One count here gives the same growth as W 1 in the test above, a gain of 2.
    g_SpecialEnemyCounts[0] = 1;
    gFieldResultTally();
    // The opening frame is over at this point, so the loop below counts only the frames of the
    // countdown.
    ASSERT_EQ(g_FieldTally.mSubStep, 1);
    int32_t frames = 0;
    while (g_PendingLevelGain > 0 && frames < 200) {
        gFieldResultTally();
        ++frames;
    }
    // All 50 pending levels are dropped at that one tick, although the item could take only a
    // single level to reach 300.
    EXPECT_EQ(g_PendingLevelGain, 0);
    EXPECT_EQ(frames, 90);  // the first tick, after the 90-frame countdown
    EXPECT_EQ(item.level, 300);
    EXPECT_EQ(item.baseStat[0], 2);
}

// ---- notices

struct NoticeLog {
    // The values stand in call order. Both loggers fill ys and delays but only LogIcon fills
    // icons, so the lists line up by index only while nothing but icon popups were logged.
    std::vector<int32_t> ys, delays, icons;
};
// The popup hooks receive no context argument, so the loggers reach the current test's log through
// this pointer. It is set only between SetUp and TearDown.
NoticeLog* g_NoticeLog = nullptr;

void LogIcon(int32_t y, int32_t, const int32_t*, int32_t icon, int32_t delay, const char*, const char*) {
    g_NoticeLog->ys.push_back(y);
    g_NoticeLog->delays.push_back(delay);
    g_NoticeLog->icons.push_back(icon);
}
// Serves both the type and the name popup, so the log does not tell the two apart.
void LogType(int32_t y, int32_t, int32_t delay) {
    g_NoticeLog->ys.push_back(y);
    g_NoticeLog->delays.push_back(delay);
}

class FieldNotices : public testing::Test {
protected:
    void SetUp() override {
        g_NoticeLog = &log;
        gSetFieldScreenHooks(nullptr);
        // Starts from the hooks that stand after the reset and replaces only the three popups; the
        // rest stay as they are.
        stcFieldScreenHooks hooks = gFieldScreenHooks();
        hooks.mIconPopup = LogIcon;
        hooks.mCharaTypePopup = LogType;
        hooks.mCharaNamePopup = LogType;
        gSetFieldScreenHooks(&hooks);
    }
    void TearDown() override {
        // The loggers are taken out before the pointer is cleared, as they would write through a
        // null pointer otherwise.
        gSetFieldScreenHooks(nullptr);
        g_NoticeLog = nullptr;
        for (int32_t f = 3700; f <= 3719; ++f) gClearGameFlag(f);
        gClearGameFlag(162);
        g_GameWork.unlockBytes[0] = 0;
        g_GameWork.g_UnlockedClassCount = 0;
        g_UnlockNotices = {};
    }
    NoticeLog log;
};

TEST_F(FieldNotices, FourUnlockNoticesShowThreeAtOnceAndTheFourthAlone120FramesLater) {
    for (int32_t f : {3704, 3700, 3701, 3702}) gSetGameFlag(f);
    EXPECT_EQ(gFieldUnlockNotices(0), 4);
    // A full group of three stands 135 apart from 105, and a single notice stands at 210. The
    // second group waits 120 frames.
    EXPECT_EQ(log.ys, (std::vector<int32_t>{105, 240, 375, 210}));
    EXPECT_EQ(log.delays, (std::vector<int32_t>{0, 0, 0, 120}));
    // The icon is the flag number less 3700. Flag 3704 comes before the lower three, so the order
    // is not that of the numbers.
    EXPECT_EQ(log.icons, (std::vector<int32_t>{4, 0, 1, 2}));
    // Each marks itself: a second call shows nothing.
    EXPECT_EQ(gFieldUnlockNotices(0), 0);
    EXPECT_EQ(log.ys.size(), 4u);
}

TEST_F(FieldNotices, ClassNoticesFollowThePopupsAlreadyPlaced) {
    struct Case {
        int32_t placed, count;
        int32_t result;
        std::vector<int32_t> ys, delays;
    };
    // Popups already placed fill groups of three, and new ones start in the next group: 4 placed
    // use two groups, so the next waits 2 * 120 = 240 frames. The results equal placed plus count,
    // divided by 3 and rounded up: 2 gives 1, 5 gives 2, 7 gives 3.
    const Case cases[] = {
        {0, 2, 1, {150, 285}, {0, 0}},
        {4, 1, 2, {210}, {240}},
        {3, 4, 3, {105, 240, 375, 210}, {120, 120, 120, 240}},
    };
    for (const Case& c : cases) {
        log = NoticeLog{};
        // The shown count is reset so that every class of this case is new again; once it has
        // caught up, the second call below returns 0.
        g_UnlockNotices.mClassesShown = 0;
        g_GameWork.unlockBytes[0] = static_cast<uint8_t>(c.count);
        EXPECT_EQ(gFieldClassNotices(c.placed), c.result) << c.placed;
        EXPECT_EQ(log.ys, c.ys) << c.placed;
        EXPECT_EQ(log.delays, c.delays) << c.placed;
        EXPECT_EQ(g_UnlockNotices.mClassesShown, c.count);
        EXPECT_EQ(gFieldClassNotices(c.placed), 0) << "nothing new";
    }
}

TEST_F(FieldNotices, WithFlag162ClearNewCharactersAreMarkedShownWithoutAPopup) {
    g_GameWork.g_UnlockedClassCount = 5;
    EXPECT_EQ(gFieldNamePopups(0), 0);
    EXPECT_TRUE(log.ys.empty());
    EXPECT_EQ(g_UnlockNotices.mCharactersShown, 5);
    gSetGameFlag(162);
    g_GameWork.g_UnlockedClassCount = 7;
    // Only the two characters beyond the 5 already marked are shown, 7 - 5 = 2; those passed over
    // while the flag was clear do not come back.
    EXPECT_EQ(gFieldNamePopups(0), 2);
    EXPECT_EQ(log.ys, (std::vector<int32_t>{150, 285}));
}

}  // namespace
