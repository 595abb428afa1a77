// The squad selection (task 57) run by the task framework as the game
// reaches it: a talk script's screen change to facility screen 1500, the
// category, stage, leader and member choices by input, the start
// confirmation and the start of the squad's battle through event script
// 11; the refusals; and leaving through event script 61.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/add/pc/effect_popups.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/squad.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/facility/facility_screens.h"
#include "game/rt560e/screens/facility/squad_select.h"
#include "tests/fixtures/script_writer.h"
#include "tests/game/rt560e/screens/facility/facility_task_fixture.h"

namespace squad_select_test {

constexpr int32_t kDecide = 8, kCancel = 7, kConfirm = 9, kRight = 2, kLeft = 0, kUp = 3;
constexpr int32_t kSqRosterUsed = 5;

std::vector<int32_t> g_Sounds;
void RecordSound(int32_t number) { g_Sounds.push_back(number); }

class SquadSelect : public facility_task_fixture::FacilityTaskTest {
protected:
    void SetUp() override {
        FacilityTaskTest::SetUp();
        RegisterTask(TASK_SQUAD_SELECT, gSquadSelectTask);
        RegisterTask(TASK_BASE_FIELD, [](int32_t first) {
            ++baseFrames;
            if (first == 0 && startFacility) gStartScript(20, nullptr);
        });
        RegisterTask(TASK_BATTLE, [](int32_t) { ++battleFrames; });
        baseFrames = battleFrames = 0;
        startFacility = true;
        // The base's talk opens screen 1500; script 11 (the squad's start)
        // changes to the battle (screen 10), script 61 back to the base.
        LoadScripts({{20, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(1500)}).End().Bytes()},
                     {11, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(10)}).End().Bytes()},
                     {61, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(55)}).End().Bytes()}});
        // The squad's start changes the game work (the map chosen, the
        // deploy count, the extra-mode values): all of it comes back after.
        mSavedWork.resize(sizeof(stcGameWork));
        std::memcpy(mSavedWork.data(), static_cast<const void*>(&g_GameWork), sizeof(stcGameWork));
        gClearGameFlags();
        gSetGameFlag(4631);  // the first visit's talk was heard
        for (stcCharaRecord& r : g_GameWork.roster) r.mClear();
        // Five characters of the lowest category (no class rows: their
        // recalculated totals stay low).
        for (int32_t i = 0; i < kSqRosterUsed; ++i) {
            stcCharaRecord& r = g_GameWork.roster[i];
            r.inUse = 1;
            r.level = 1;
            r.classId = 1020;
            std::snprintf(r.name, sizeof r.name, "Member %d", i);
        }
        g_GameWork.rosterCount = kSqRosterUsed;
        stcMapRecord& stage = g_GameWork.mapRecords[3];
        stage = stcMapRecord{};
        stage.mapId = 9101;
        stage.active = 1;
        stage.value56 = 1;
        g_Sounds.clear();
        gSetSePlayedHook(RecordSound);
    }
    void TearDown() override {
        gSetSePlayedHook(nullptr);
        stcSquad* squad = gGetSquad();
        gSquadReset(squad);
        squad->mLeaderCount = squad->mMemberCount = 0;
        std::memcpy(static_cast<void*>(&g_GameWork), mSavedWork.data(), sizeof(stcGameWork));
        gResetEffectPopups();
        gClearGameFlags();
        FacilityTaskTest::TearDown();
    }
    static void Press(int32_t button) { Frame({{button, 2}}); }
    static bool Sounded(int32_t number) {
        for (int32_t n : g_Sounds) {
            if (n == number) return true;
        }
        return false;
    }
    // From the base to the squad selection's top menu.
    static void Open() {
        ASSERT_EQ(StartTask(TASK_BASE_FIELD), 0);
        Frame();
        ASSERT_EQ(gGetCurrentTaskId(), TASK_SQUAD_SELECT) << "screen 1500 is the squad selection";
        gClearGameFlag(8611);
        Frame();
        ASSERT_EQ(gGetSquad()->mState, kSquadTopMenu);
        EXPECT_NE(gCheckGameFlag(8611), 0) << "entering the screen switches squad mode on";
    }
    // From the top menu to the leader lists of category 0 and the stage.
    static void ToLeader() {
        Press(kDecide);
        ASSERT_EQ(gGetSquad()->mState, kSquadCategoryMenu);
        Press(kDecide);
        ASSERT_EQ(gGetSquad()->mSubWindowOpen, 1) << "category 0 has candidates";
        EXPECT_EQ(gGetSquad()->mLeaderCandidateCount, g_GameWork.rosterCount);
        Press(kDecide);
        ASSERT_EQ(gGetSquad()->mState, kSquadStageList);
        ASSERT_EQ(gGetSquad()->mStageCount, 1);
        Press(kDecide);
        ASSERT_EQ(gGetSquad()->mState, kSquadChooseLeader);
    }
    static inline int32_t baseFrames = 0;
    static inline int32_t battleFrames = 0;
    static inline bool startFacility = true;
    std::vector<uint8_t> mSavedWork;
};

// A leader and three members picked by input; with a candidate left the
// start asks first, and its yes starts the squad: the copies at full HP with
// their slots and side 3, the stage current, script 11 on to the battle.
TEST_F(SquadSelect, ALeaderAndThreeMembersPickedStartTheSquadsBattle) {
    Open();
    ToLeader();
    stcSquad* squad = gGetSquad();
    Press(kDecide);
    EXPECT_EQ(squad->mLeaderCount, 1);
    EXPECT_EQ(squad->mChosenLeader[0], 0);
    EXPECT_NE(g_GameWork.roster[0].facilityValue, 0) << "the leader is marked";
    EXPECT_EQ(squad->mLeaderCandidateCount, kSqRosterUsed - 1);
    g_Sounds.clear();
    Press(kDecide);
    EXPECT_EQ(squad->mLeaderCount, 1) << "a second leader is refused";
    EXPECT_TRUE(Sounded(4));
    g_GameWork.roster[0].hp = 3;
    Press(kConfirm);
    ASSERT_EQ(squad->mState, kSquadChooseMembers);
    EXPECT_EQ(squad->mMemberCandidateCount, kSqRosterUsed - 1);
    for (int32_t i = 0; i < 3; ++i) Press(kDecide);
    EXPECT_EQ(squad->mMemberCount, 3);
    EXPECT_EQ(squad->mChosenMembers[0], 1);
    EXPECT_EQ(squad->mChosenMembers[2], 3);
    EXPECT_EQ(squad->mMemberCandidateCount, 1);
    Press(kConfirm);
    ASSERT_EQ(squad->mState, kSquadConfirmStart) << "a candidate is left: the start asks";
    EXPECT_EQ(squad->mConfirmOption, 1) << "the question starts on no";
    Press(kDecide);
    EXPECT_EQ(squad->mState, kSquadChooseMembers) << "no goes back to the members";
    Press(kConfirm);
    Press(kUp);
    Press(kDecide);
    EXPECT_EQ(squad->mState, kSquadDone);
    EXPECT_EQ(squad->mConfirmOption, 1) << "the option returns to no";
    const stcCharaRecord& leader = squad->mLeader[0];
    EXPECT_EQ(gSquadLeaderByte(const_cast<stcCharaRecord&>(leader)), 1);
    EXPECT_EQ(leader.byte9068, 1);
    EXPECT_EQ(leader.origin, kSquadSide);
    EXPECT_EQ(leader.hp, leader.stat[0]) << "the copy starts at full HP whatever the roster's";
    EXPECT_NE(leader.squadFlag, 0) << "the battle counts the squad by its flag";
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(squad->mMembers[i].byte9073, i + 1);
        EXPECT_EQ(squad->mMembers[i].origin, kSquadSide);
        EXPECT_NE(squad->mMembers[i].squadFlag, 0);
    }
    EXPECT_EQ(g_GameWork.roster[0].squadFlag, 0) << "the roster character is not flagged";
    EXPECT_EQ(g_GameWork.currentMap.mapId, 9101);
    EXPECT_EQ(g_GameWork.roster[0].origin, 0) << "the roster character is not the copy";
    Frame();
    EXPECT_EQ(gGetCurrentTaskId(), TASK_BATTLE) << "script 11 changes to the battle";
    EXPECT_NE(gCheckGameFlag(8611), 0);
}

// With no candidate left after the members, the squad starts at once;
// removing a member from the chosen list (focus moved with button 2) works
// and a member list of none refuses removal.
TEST_F(SquadSelect, NoCandidateLeftStartsAtOnceAndTheChosenListTakesMembersOut) {
    g_GameWork.rosterCount = 3;
    Open();
    ToLeader();
    stcSquad* squad = gGetSquad();
    Press(kDecide);
    Press(kConfirm);
    ASSERT_EQ(squad->mState, kSquadChooseMembers);
    Press(kRight);
    EXPECT_EQ(squad->mFocus, 1);
    g_Sounds.clear();
    Press(kDecide);
    EXPECT_TRUE(Sounded(4)) << "nothing to take out";
    Press(kLeft);
    Press(kDecide);
    Press(kDecide);
    EXPECT_EQ(squad->mMemberCount, 2);
    Press(kRight);
    Press(kDecide);
    EXPECT_EQ(squad->mMemberCount, 1);
    EXPECT_EQ(squad->mChosenMembers[0], 2) << "the kept member moves to the front";
    EXPECT_EQ(g_GameWork.roster[1].facilityValue, 0);
    Press(kLeft);
    Press(kDecide);
    EXPECT_EQ(squad->mMemberCandidateCount, 0);
    Press(kConfirm);
    EXPECT_EQ(squad->mState, kSquadDone) << "nobody left to ask about";
    Frame();
    EXPECT_EQ(gGetCurrentTaskId(), TASK_BATTLE);
}

// Flag 3414 keeps categories 0-2 closed; confirming without a leader is
// refused; cancel walks back, and the top menu's cancel leaves squad mode
// through script 61.
TEST_F(SquadSelect, RefusalsAndLeavingThroughScript61) {
    gSetGameFlag(3414);
    Open();
    Press(kDecide);
    g_Sounds.clear();
    Press(kDecide);
    stcSquad* squad = gGetSquad();
    EXPECT_EQ(squad->mSubWindowOpen, 0) << "category 0 is closed under flag 3414";
    EXPECT_TRUE(Sounded(4));
    EXPECT_TRUE(gIsEffectPopupActive()) << "the refusal's message";
    gResetEffectPopups();
    gClearGameFlag(3414);
    Press(kDecide);
    Press(kDecide);
    Press(kDecide);
    ASSERT_EQ(squad->mState, kSquadChooseLeader);
    g_Sounds.clear();
    Press(kConfirm);
    EXPECT_EQ(squad->mState, kSquadChooseLeader) << "no leader, no members";
    EXPECT_TRUE(Sounded(4));
    EXPECT_TRUE(gIsEffectPopupActive()) << "the refusal's message";
    gResetEffectPopups();
    Press(kCancel);
    EXPECT_EQ(squad->mState, kSquadStageList);
    Press(kCancel);
    EXPECT_EQ(squad->mState, kSquadCategoryMenu);
    Press(kCancel);
    EXPECT_EQ(squad->mState, kSquadTopMenu);
    startFacility = false;
    Press(kCancel);
    EXPECT_EQ(gCheckGameFlag(8611), 0) << "leaving the top menu ends squad mode";
    EXPECT_EQ(gGetCurrentTaskId(), TASK_BASE_FIELD) << "script 61 goes back to the base";
}

}  // namespace squad_select_test
