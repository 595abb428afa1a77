// The scripted battle hit and the battle commands: the action's results at
// the moment of impact, the damage popups whose parts add up to the whole,
// the decoder settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/group_data.h"
#include "game/rt560e/flows/script/script_decoder.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/commands/stage/battle_hit.h"
#include "stage_scene.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"

namespace stage_test {
namespace {

using Hit = enmHitCounter;

std::vector<std::string> g_Notices;

// The attacker is unit 0 of the party; foes 5, 6 and 7 stand beside it.
class BattleCommands : public StageScene {
protected:
    void SetUp() override {
        StageScene::SetUp();
        // The records here carry their HP by hand: the recalculation would
        // rebuild them from the world's class rows, which hold no stats.
        g_RecalcCharacterHook = nullptr;
        stcCharaRecord* r = Record(0, 1010, 50, 100);
        r->origin = 0;
        mAttacker = Place(0, r, 1010, 10, 10);
        for (int32_t i = 0; i < 3; ++i) {
            stcCharaRecord* f = Record(5 + i, 1010, 100, 100);
            f->origin = 1;
            mFoes[i] = Place(5 + i, f, 1010, 11 + i, 12);
            mFoes[i]->mSide = 1;
            mFoes[i]->PendingHit = -1;
            mFoes[i]->LastDamage = 0;
        }
        g_ActionDamageTotal = g_ActionDamagePrevTotal = 0;
        g_Notices.clear();
        g_ScriptNoticeRowHook = [](const char* text) { g_Notices.push_back(text != nullptr ? text : ""); };
    }
    void TearDown() override {
        g_MagicDat.mClear();
        StageScene::TearDown();
    }
    // An action of the attacker on foes 5, 6, 7 (positions and slots 0-2)
    // with the results given.
    void MakeAction(std::vector<int64_t> results) {
        mAction.mClear();
        mAction.mAddActor(0);
        for (size_t k = 0; k < results.size(); ++k) {
            mAction.mAddTarget(static_cast<int32_t>(k), 5 + static_cast<int32_t>(k));
            mAction.mSetResult(static_cast<int32_t>(k), results[k]);
        }
    }
    void RunHit(int32_t actorId, int32_t kind, stcBattleAction* action) {
        ScriptAssembler a;
        a.Op(0x7228, {Imm(actorId), Imm(kind)});
        Start(a, action);
    }
    void BindMagic(uint16_t id, uint8_t type, uint8_t element) {
        mMagicBytes = fixtures::MakePlainMember({fixtures::MagicRow(id, type, element)});
        ASSERT_TRUE(gBindDataBase(&g_MagicDat, mMagicBytes.data(), mMagicBytes.size(), "magic.dat"));
    }
    static uint8_t Count(const clsCharacter* unit, Hit counter) { return gGetHitCounter(unit->mRecord, counter); }

    clsCharacter* mAttacker = nullptr;
    clsCharacter* mFoes[3]{};
    stcBattleAction mAction;
    std::vector<uint8_t> mMagicBytes;
};

TEST_F(BattleCommands, AllTargetsPassOverThoseNotPendingAndRecoilLeavesOneHp) {
    MakeAction({10, 10, 10});
    mFoes[1]->PendingHit = 0;
    mAction.mRuleWordB = 1;  // recoil
    RunHit(202, 30, &mAction);
    EXPECT_EQ(mFoes[0]->mRecord->hp, 90);
    EXPECT_EQ(mFoes[1]->mRecord->hp, 100) << "slot 1 is passed over";
    EXPECT_EQ(mFoes[2]->mRecord->hp, 90);
    EXPECT_EQ(mFoes[0]->LastDamage, 10);
    EXPECT_EQ(mFoes[1]->LastDamage, 0);
    EXPECT_EQ(mFoes[2]->LastDamage, 10);
    EXPECT_EQ(mAttacker->mRecord->hp, 1);
    for (int32_t i : {0, 2}) {
        EXPECT_EQ(Count(mFoes[i], Hit::kPlain), 1) << i;
        EXPECT_EQ(Count(mFoes[i], Hit::kHit), 1) << i;
        EXPECT_EQ(Count(mFoes[i], Hit::kDamage), 1) << i;
    }
    EXPECT_EQ(Count(mFoes[1], Hit::kPlain), 0);
}

TEST_F(BattleCommands, ATargetSlotIdTakesItsParticipantsDamage) {
    // Positions 0, 1, 2 hold slots 1, 3 and 0: id 160 names slot 0, the
    // unit at position 2.
    mAction.mClear();
    mAction.mAddActor(0);
    mAction.mAddTarget(1, 5);
    mAction.mAddTarget(3, 7);
    mAction.mAddTarget(0, 6);
    mAction.mSetResult(0, 11);
    mAction.mSetResult(1, 22);
    mAction.mSetResult(2, 33);
    RunHit(160, 30, &mAction);
    EXPECT_EQ(mFoes[1]->mRecord->hp, 67);
    EXPECT_EQ(mFoes[1]->LastDamage, 33);
    EXPECT_EQ(mFoes[0]->mRecord->hp, 100);
    EXPECT_EQ(mFoes[2]->mRecord->hp, 100);
    EXPECT_EQ(mAttacker->mRecord->hp, 50) << "no recoil without its switch";
}

TEST_F(BattleCommands, AnActingUnitIdRunsOnlyTheRecoilAndTheDrain) {
    MakeAction({100, 25, -40});
    mAction.mDrainPercent = 50;
    mAttacker->mRecord->hp = 10;
    RunHit(101, 30, &mAction);
    for (clsCharacter* foe : mFoes) EXPECT_EQ(foe->mRecord->hp, 100);
    // 50 + 12 + (-20): healed by 42, the gauge moving from the HP before.
    EXPECT_EQ(mAttacker->mRecord->hp, 52);
    EXPECT_EQ(mAttacker->mGaugeHp, 10);
    mAction.mRuleWordB = 1;
    RunHit(101, 30, &mAction);
    EXPECT_EQ(mAttacker->mRecord->hp, 1 + 42) << "the recoil, then the drain";
}

// The gauge starts from the attacker's whole HP, not from its low 32 bits.
TEST_F(BattleCommands, TheDrainKeepsTheAttackersFullHp) {
    MakeAction({100});
    mAction.mDrainPercent = 10;
    mAttacker->mRecord->stat[0] = 9000000000;
    mAttacker->mRecord->hp = 5000000000;
    RunHit(101, 30, &mAction);
    EXPECT_EQ(mAttacker->mGaugeHp, 5000000000);
    EXPECT_EQ(mAttacker->mRecord->hp, 5000000010);
}

TEST_F(BattleCommands, CountersStopAtTheirCaps) {
    const struct {
        Hit counter;
        uint8_t start, expected;
        bool attacker;
    } cases[] = {
        {Hit::kPlain, 19, 20, false}, {Hit::kPlain, 20, 20, false}, {Hit::kHit, 254, 255, false},
        {Hit::kHit, 255, 255, false}, {Hit::kDamage, 20, 20, false}, {Hit::kLanded, 254, 255, true},
        {Hit::kLanded, 255, 255, true},
    };
    for (const auto& c : cases) {
        MakeAction({1});
        mAction.mCritical[0] = 1;  // the landed mark
        mFoes[0]->mRecord->hp = 100;
        clsCharacter* unit = c.attacker ? mAttacker : mFoes[0];
        for (uint8_t& b : unit->mRecord->battleBytes) b = 0;
        unit->mRecord->battleBytes[static_cast<int32_t>(c.counter)] = c.start;
        RunHit(202, 30, &mAction);
        EXPECT_EQ(Count(unit, c.counter), c.expected) << static_cast<int32_t>(c.counter) << " from " << int(c.start);
    }
}

TEST_F(BattleCommands, HitCountsFollowTheSkillAndTheSwitches) {
    BindMagic(700, 1, 3);
    const struct {
        int16_t skill;
        int16_t noCount;
        int32_t hitKind;
        uint8_t plain, kind3, hit, damage;
    } cases[] = {
        {0, 0, 1, 1, 0, 1, 1},
        {700, 0, 1, 0, 1, 1, 1},
        {701, 0, 1, 0, 0, 1, 1},  // no magic row: no kind-3 hit
        {0, 1, 1, 1, 0, 0, 1},    // a member's strike counts no hit
        {0, 0, 0, 1, 0, 0, 1},    // a miss
    };
    for (const auto& c : cases) {
        MakeAction({0});
        mAction.mSkillId = c.skill;
        mAction.mRuleWordA = c.noCount;
        mAction.mHitKind[0] = c.hitKind;
        for (uint8_t& b : mFoes[0]->mRecord->battleBytes) b = 0;
        RunHit(202, 30, &mAction);
        EXPECT_EQ(Count(mFoes[0], Hit::kPlain), c.plain) << c.skill << " " << c.noCount << " " << c.hitKind;
        EXPECT_EQ(Count(mFoes[0], Hit::kKind3), c.kind3) << c.skill;
        EXPECT_EQ(Count(mFoes[0], Hit::kHit), c.hit) << c.skill << " " << c.noCount << " " << c.hitKind;
        EXPECT_EQ(Count(mFoes[0], Hit::kDamage), c.damage) << c.skill;
    }
}

TEST_F(BattleCommands, KindsOtherThanTheHit) {
    MakeAction({10});
    for (int32_t kind : {253, 254}) {
        mAction.mRuleWordD = 0;
        RunHit(202, kind, &mAction);
        EXPECT_EQ(mAction.mRuleWordD, 1) << kind;
    }
    gSetGameFlag(2211);
    RunHit(202, 31, &mAction);
    EXPECT_EQ(mFoes[0]->mRecord->hp, 100) << "kind 31 does nothing";
    EXPECT_EQ(gCheckGameFlag(2211), 1);
    // Without an action only flag 2211 is cleared; a defeated attacker
    // likewise.
    RunHit(202, 30, nullptr);
    EXPECT_EQ(gCheckGameFlag(2211), 0);
    gSetGameFlag(2211);
    mAttacker->mRecord->hp = 0;
    RunHit(202, 30, &mAction);
    EXPECT_EQ(gCheckGameFlag(2211), 0);
    EXPECT_EQ(mFoes[0]->mRecord->hp, 100);
    EXPECT_EQ(gScriptBattleHit(nullptr, 202, 253), 1);
}

// ---- popups

class BattlePopups : public BattleCommands {
protected:
    void Show(std::vector<int32_t> percents, bool rest = false) {
        ScriptAssembler a;
        for (int32_t p : percents) a.Op(0x7220, {Imm(160), Imm(160), Imm(p)});
        if (rest) a.Op(0x7226);
        Start(a, &mAction);
    }
    static std::vector<uint64_t> Values(int32_t style = 0) {
        std::vector<uint64_t> out;
        for (const Popup& p : Popups())
            if (p.style == style) out.push_back(p.value);
        return out;
    }
};

TEST_F(BattlePopups, SharesAddUpToTheWholeDamage) {
    const struct {
        int64_t damage;
        std::vector<int32_t> percents;
        bool rest;
        std::vector<uint64_t> shown;
    } cases[] = {
        {1000, {30, 30, 40}, false, {300, 300, 400}},
        {1000, {30, 30, 50}, false, {300, 300, 400}},
        {999, {50}, true, {499, 500}},
        {1000, {60}, true, {600, 400}},
        {1000, {100}, true, {1000}},
    };
    for (const auto& c : cases) {
        MakeAction({c.damage});
        Popups().clear();
        g_ActionDamageTotal = 0;
        Show(c.percents, c.rest);
        EXPECT_EQ(Values(), c.shown) << c.damage << " " << c.percents[0];
        EXPECT_EQ(mAction.mShownPercent[0], 100);
        EXPECT_EQ(mAction.mShownValue[0], c.damage);
        EXPECT_EQ(g_ActionDamageTotal, c.damage);
        EXPECT_EQ(g_ActionDamageTimers[0], 10);
    }
}

TEST_F(BattlePopups, TheRestShowsEveryTargetsRemainder) {
    MakeAction({1000, 500});
    ScriptAssembler a;
    a.Op(0x7220, {Imm(202), Imm(202), Imm(60)}).Op(0x7226);
    Start(a, &mAction);
    EXPECT_EQ(Values(), (std::vector<uint64_t>{600, 300, 400, 200}));
}

TEST_F(BattlePopups, MissesHealsAndTheSecondFlag) {
    const struct {
        int64_t damage;
        int32_t hitKind;
        uint8_t secondFlag;
        uint8_t noNumber;
        std::vector<Popup> popups;
        int64_t total;
    } cases[] = {
        {1000, 0, 0, 0, {{2, 0, 0}}, 0},       // a miss adds nothing
        {-200, 1, 0, 0, {{1, 200, 0}}, 0},     // a heal
        {300, 1, 1, 0, {{3, 300, 0}}, 300},    // the second flag's kind
        {300, 1, 0, 1, {}, 300},               // no number
    };
    for (const auto& c : cases) {
        MakeAction({c.damage});
        mAction.mHitKind[0] = c.hitKind;
        mAction.mResultFlagB[0] = c.secondFlag;
        mAction.mRuleByte = c.noNumber;
        Popups().clear();
        g_ActionDamageTotal = 0;
        Show({100});
        EXPECT_EQ(Popups(), c.popups) << c.damage << " " << c.hitKind;
        EXPECT_EQ(g_ActionDamageTotal, c.total) << c.damage;
    }
}

TEST_F(BattlePopups, StatusPopupsComeOnceEachTwentyFramesApart) {
    MakeAction({100});
    mAction.mSetStatusEntry(0, 9, 5, 0);     // kind 5, value 3
    mAction.mSetStatusEntry(0, 12, -5, 0);   // kind 6, value 6
    mAction.mSetStatusEntry(0, 24, 1, 0);    // kind 8, value 1
    mAction.mSetStatusEntry(0, 46, 1, 0);    // kind 11 after one stat popup
    Show({50, 50});
    const std::vector<Popup> expected = {{0, 50, 0}, {5, 3, 20}, {6, 6, 40}, {8, 1, 20}, {11, 46, 20}, {0, 50, 0}};
    EXPECT_EQ(Popups(), expected);
}

// A skill that only causes effects and changed nothing shows a miss mark;
// a skill id without a magic row is no such skill.
TEST_F(BattlePopups, EffectOnlySkillsWithoutAChangeShowAMissMark) {
    for (bool withRow : {true, false}) {
        if (withRow) BindMagic(811, 6, 0);
        else g_MagicDat.mClear();
        MakeAction({0});
        mAction.mSkillId = 811;
        Popups().clear();
        Show({100});
        std::vector<Popup> expected = {{0, 0, 0}};
        if (withRow) expected.push_back({2, 0, 0});
        EXPECT_EQ(Popups(), expected) << withRow;
    }
}

// An effect-only heal that changed no status shows the miss mark, unless it
// is skill 3031 with an extra count above 0; the count does not count for
// another skill, nor in the damage variant.
TEST_F(BattlePopups, AHealOfSkill3031WithAnExtraCountIsAChange) {
    const struct {
        const char* name;
        uint16_t skill;
        int64_t damage;
        int16_t extraCount;
        bool missMark;
    } cases[] = {
        {"3031 heal, count 0", 3031, -200, 0, true},
        {"3031 heal, count 2", 3031, -200, 2, false},
        {"3031 heal, count -1", 3031, -200, -1, true},
        {"another skill's heal, count 2", 3032, -200, 2, true},
        {"3031 damage, count 2", 3031, 200, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BindMagic(c.skill, 6, 0);
        MakeAction({c.damage});
        mAction.mSkillId = c.skill;
        mAction.mRuleWordC = c.extraCount;
        Popups().clear();
        Show({100});
        const bool shown = std::find(Popups().begin(), Popups().end(), Popup{2, 0, 0}) != Popups().end();
        EXPECT_EQ(shown, c.missMark);
        EXPECT_EQ(Popups().front().style, c.damage < 0 ? 1 : 0) << "the number comes first";
    }
}

TEST_F(BattlePopups, NoticesOfAGrazeAndOfTheFirstFlagComeOncePerAction) {
    MakeAction({10, 10});
    mAction.mHitKind[0] = 2;
    mAction.mResultFlagA[1] = 1;
    ScriptAssembler a;
    a.Op(0x7220, {Imm(202), Imm(202), Imm(100)});
    Start(a, &mAction);
    EXPECT_EQ(g_Notices.size(), 1u) << "the counter-notice flag stops the second";
    EXPECT_EQ(mAction.mScriptMark, 1);
    EXPECT_EQ(mAction.mScriptCounter, 1);
}

TEST_F(BattlePopups, NothingForADefeatedActorOrTheNoPopupSkill) {
    MakeAction({1000});
    mAttacker->mRecord->hp = 0;
    Show({100});
    EXPECT_TRUE(Popups().empty());
    mAttacker->mRecord->hp = 50;
    mAction.mSkillId = 13212;
    Show({100});
    EXPECT_TRUE(Popups().empty());
}

// ---- decoder settings

TEST_F(BattleCommands, ScaleSwitchesAndAllMirrors) {
    const struct {
        int8_t index, value;
        uint8_t objects, characters;
    } cases[] = {{2, 1, 1, 1}, {0, 2, 0, 1}, {1, 1, 1, 1}, {1, 0, 1, 0}, {0, 1, 1, 1}};
    for (const auto& c : cases) {
        script.mDecoder.mScaleObjects = script.mDecoder.mScaleCharacters = 1;
        ScriptAssembler a;
        a.Op(0x72d2, {Imm(c.index), Imm(c.value)});
        Start(a);
        EXPECT_EQ(script.mDecoder.mScaleObjects, c.objects) << int(c.index) << " " << int(c.value);
        EXPECT_EQ(script.mDecoder.mScaleCharacters, c.characters) << int(c.index) << " " << int(c.value);
    }
    for (int8_t on : {5, 0}) {
        g_Bg.mPatternFlags = on != 0 ? 0 : 16;
        ScriptAssembler a;
        a.Op(0x72f0, {Imm(on)});
        Start(a);
        for (int32_t i = 0; i < Script::kMirrorSwitchCount; ++i) {
            EXPECT_EQ(script.mDecoder.mMirror[i], on != 0 ? 1 : 0) << i;
        }
        // Through the switch commands: the backdrop's pattern switch too.
        EXPECT_EQ((g_Bg.mPatternFlags & 16) != 0, on != 0);
    }
}

// A combination on a played edited map: the partner leaves the board and
// its member entry in group record 0 is marked as gone (state 2); the other
// members keep theirs.
TEST_F(BattleCommands, ACombinationMarksThePartnersGroupEntry) {
    const uint8_t mapType = g_GameWork.g_MapType;
    g_GameWork.g_MapType = 6;
    stcGroupData* group = gGetGroupData(0);
    gClearGroupData(group);
    gAddGroupMember(group, mFoes[0]->mUnitIndex, 0, mFoes[0]->mRecord);
    gAddGroupMember(group, mFoes[1]->mUnitIndex, 1, mFoes[1]->mRecord);
    stcBattleAction action;
    action.mClear();
    action.mAddActor(5);
    action.mAddTarget(0, 6);
    ScriptAssembler a;
    a.Op(0x7264);
    Start(a, &action);
    EXPECT_FALSE(mFoes[0]->mIsActive()) << "the partner is taken off the board";
    EXPECT_EQ(group->memberStates[0], 2);
    EXPECT_EQ(group->memberStates[1], 1);
    gClearGroupData(group);
    g_GameWork.g_MapType = mapType;
}

// 0x7268 combines the unit in each of target slots 0-3 (script actors
// 160-163) as partner into acting unit 101; a unit may take one partner, so
// the first filled slot is the one that joins. Slot 4 is never looked at,
// and without an acting unit nothing is combined.
TEST_F(BattleCommands, TheTargetsOfSlotsZeroToThreeCombineIntoTheActingUnit) {
    const struct {
        const char* name;
        bool withActor;
        std::vector<std::pair<int32_t, int32_t>> targets;  // slot, unit
        int32_t joined;  // the unit combined in, -1 none
    } cases[] = {
        {"slot 0 first", true, {{0, 6}, {1, 7}}, 6},
        {"slot 3 reached past empty slots", true, {{3, 7}}, 7},
        {"slot 4 is not one of them", true, {{4, 7}}, -1},
        {"no acting unit", false, {{0, 6}}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t k = 0; k < 3; ++k) mFoes[k] = Place(5 + k, Record(5 + k, 1010, 100, 100), 1010, 11 + k, 12);
        stcBattleAction action;
        action.mClear();
        if (c.withActor) action.mAddActor(5);
        for (const auto& [slot, unit] : c.targets) action.mAddTarget(slot, unit);
        ScriptAssembler a;
        a.Op(0x7268);
        Start(a, &action);
        EXPECT_EQ(mFoes[0]->mRecord->merge.memberCount, c.joined >= 0 ? 1 : 0);
        for (int32_t unit : {6, 7}) EXPECT_EQ(g_BattleUnits[unit].mRecord->flag8403, unit == c.joined ? 1 : 0) << unit;
    }
}

// The acting unit goes into the first target's equipment as an item named
// after it and leaves the board; an absorber without an empty slot takes
// nothing, and the unit stays.
TEST_F(BattleCommands, TheActingUnitBecomesAnItemOfTheFirstTarget) {
    std::snprintf(mFoes[0]->mRecord->name, sizeof mFoes[0]->mRecord->name, "%s", "Ulmo");
    stcCharaRecord& absorber = *mFoes[1]->mRecord;
    for (stcItemWork& item : absorber.equip) item.mClear();
    absorber.equip[0].itemId = 101;
    stcBattleAction action;
    action.mClear();
    action.mAddActor(5);
    action.mAddTarget(0, 6);
    ScriptAssembler a;
    a.Op(0x7260);
    Start(a, &action);
    EXPECT_FALSE(mFoes[0]->mIsActive());
    EXPECT_EQ(absorber.equip[0].itemId, 101) << "a held item stays";
    EXPECT_STREQ(absorber.equip[1].name, "Ulmo") << "the first empty slot takes the item";

    Place(5, mFoes[0]->mRecord, 1010, 11, 12);
    for (stcItemWork& item : absorber.equip) item.itemId = 101;
    absorber.equip[3].name[0] = 0;
    Start(a, &action);
    EXPECT_TRUE(mFoes[0]->mIsActive()) << "no empty slot: nothing merges";
    EXPECT_EQ(absorber.equip[3].name[0], 0);
}

}  // namespace
}  // namespace stage_test
