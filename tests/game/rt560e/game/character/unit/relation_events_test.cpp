// Character relations: the slot record, the RelatedChart.dat rows it names,
// the battle events that make relations grow and their effects in battle.

#include "game/rt560e/game/character/unit/relation_events.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/chara_relation.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_recalc.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/game/rt560e/game/character/unit/relation_world.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using fixtures::RelatedChartFields;
using fixtures::RelatedChartRow;

// Rows: 1 kill (progress 3, effect 4, value 20), 2 joint attack (progress 1,
// effect 1), 3 chain (progress 2, effect 2), 4 step-in (progress 8), 5 battle
// end (progress 4), 6 shared equipment (progress 10), 7 help (progress 0).
// Row 8 is missing from the table. Rows 9 borrowed magic (progress 11), 10
// skill target (progress 5) and 11 combo (progress 9) are named by no slot
// until a test gives one their id.
std::vector<fixtures::RowBytes> RelationRows() {
    // mReset gives slot i the row id i + 1, so a slot's place picks its row: slot 0 works with row
    // 1 and slot 6 with row 7. The tests choose a slot for the progress or effect kind of the row
    // behind it, so changing an id or a kind here changes what those slots mean.
    return {
        RelatedChartRow({.id = 1, .effectKind = 4, .value = 20, .progressKind = 3, .threshold = 2, .talkKey = 901,
                         .gameFlag = 3001, .pendingText = "pending", .establishedText = "established",
                         .note = "note"}),
        RelatedChartRow({.id = 2, .effectKind = 1, .value = 15, .progressKind = 1}),
        RelatedChartRow({.id = 3, .effectKind = 2, .progressKind = 2}),
        RelatedChartRow({.id = 4, .effectKind = 5, .progressKind = 8}),
        RelatedChartRow({.id = 5, .effectKind = 6, .progressKind = 4}),
        RelatedChartRow({.id = 6, .effectKind = 7, .progressKind = 10}),
        RelatedChartRow({.id = 7, .effectKind = 9, .progressKind = 0}),
        RelatedChartRow({.id = 9, .effectKind = 9, .progressKind = 11}),
        RelatedChartRow({.id = 10, .effectKind = 9, .progressKind = 5}),
        RelatedChartRow({.id = 11, .effectKind = 9, .progressKind = 9}),
    };
}


// Gives the tests four roster characters, a bound relation table and a layout in which committee 4
// hosts group 17. The characters have records but no units; a test calls Put or Place for those
// that must stand on the map, so presence on the map can be a condition of its own.
class Relations : public unittest::UnitScene {
protected:
    // The base scene comes first and the relation data goes on top of it. mRows is a member so
    // that the bytes handed to gBindDataBase last for the whole test and not just for this call.
    void SetUp() override {
        UnitScene::SetUp();
        mRows = fixtures::MakePlainMember(RelationRows());
        ASSERT_TRUE(gBindDataBase(&g_RelatedChartData, mRows.data(), mRows.size(), "RelatedChart.dat"));
        // Committee 4 hosts group 17, placed in the layout; key slot 0.
        game_test::BindCommitteeGroups({{4, 17}});
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.pieceCount = 1;
        layout.pieces[0].id = 4;
        g_GameWork.rosterCount = 4;
        // rosterCount is 4 to match this loop; the tests use roster indexes 0 to 3, and the leader
        // test relies on index 200 lying outside that count.
        for (int32_t i = 0; i < 4; ++i) {
            relationtest::ScopedRelations::Member(g_GameWork.roster[i], 100 + i);
        }
        // The chain list is a global that collects actors over several actions. Without this,
        // entries left by an earlier test would be counted in the chain test, which expects
        // exactly three.
        gClearChainActors();
    }
    // Undoes the changes to the global game state in this fixture, then lets the base scene go.
    // The recalculation hook is reset here because the boost test installs one, and gtest runs
    // TearDown even when an ASSERT ends the test body early.
    void TearDown() override {
        game_test::BindCommitteeGroups({});
        g_GameWork.baseLayout.pieceCount = 0;
        g_GameWork.baseLayout.pieces[0].id = 0;
        for (int32_t i = 0; i < 4; ++i) g_GameWork.roster[i].mClear();
        g_GameWork.rosterCount = 0;
        g_RelatedChartData.mClear();
        g_RecalcCharacterHook = nullptr;
        UnitScene::TearDown();
    }
    // Returns a reference into the global roster, so a change made through it is what the game
    // functions see.
    stcCharaRecord& R(int32_t i) { return g_GameWork.roster[i]; }
    // Unit i stands for roster character i at cell (5 + 2i, 5).
    clsCharacter* Put(int32_t i) { return Place(i, &R(i), 1010, 5 + 2 * i, 5); }
    // Builds an action from unit indexes, which equal roster indexes for units made by Put.
    // Targets take slots 0, 1 and so on in list order. The skill id stays as mClear leaves it, so
    // a test of a skill must set mSkillId itself.
    static stcBattleAction Action(std::initializer_list<int32_t> actors, std::initializer_list<int32_t> targets) {
        stcBattleAction a;
        a.mClear();
        for (int32_t u : actors) a.mAddActor(u);
        int32_t slot = 0;
        for (int32_t t : targets) a.mAddTarget(slot++, t);
        return a;
    }

    std::vector<uint8_t> mRows;
};

// ---------------------------------------------------------------- the slot record

TEST_F(Relations, SlotRecordOperations) {
    stcCharaRelation rel{};
    rel.mReset();
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(rel.mGetRowId(i), i + 1);
    // Slot 0 already names row 1 here but has no partner yet. A row id alone does not make a slot
    // active; mStartSlot does.
    rel.mAdvance(0);
    EXPECT_EQ(rel.mGetProgress(0), 0) << "a free slot does not grow";
    rel.mStartSlot(0, 101);
    // 1200 calls go 201 past the limit, so a counter that wrapped or kept growing would show.
    for (int32_t n = 0; n < 1200; ++n) rel.mAdvance(0);
    EXPECT_EQ(rel.mGetProgress(0), 999) << "progress stops at 999";
    // The record has slots 0 to 7, so index 8 is the first one outside it. The writes must leave
    // no trace, and the read gives 0, an id that no row in this table has.
    rel.mStartSlot(8, 5);
    rel.mSetRowId(8, 3);
    rel.mAdvance(8);
    EXPECT_EQ(rel.mGetRowId(8), 0) << "slots of 8 or more are ignored";
    // The finders return a slot index, or -1 when nothing matches. Row id 7 sits in slot 6 after
    // mReset. mFindSlotByKind compares the row's effect kind (4 is row 1, slot 0), while
    // mFindSlotByEventKind compares its progress kind (10 is row 6, slot 5). Slots 5 and 6 were
    // not started, so free slots are found too.
    EXPECT_EQ(rel.mFindSlotByPartner(101), 0);
    EXPECT_EQ(rel.mFindSlotByRowId(7), 6);
    EXPECT_EQ(rel.mFindSlotByKind(4), 0);
    EXPECT_EQ(rel.mFindSlotByEventKind(10), 5);
    EXPECT_EQ(rel.mFindSlotByKind(3), -1) << "slot 7 names row 8, which the table lacks";
    // The same getter gives the pending or the established text of row 1, depending on the state
    // of the slot.
    EXPECT_STREQ(rel.mGetRowText(0), "pending");
    rel.mEstablishSlot(0);
    EXPECT_STREQ(rel.mGetRowText(0), "established");
    EXPECT_STREQ(rel.mGetRowNote(0), "note");
    EXPECT_EQ(rel.mGetRowText(7), nullptr) << "a missing row has no text";
    // Clearing frees the slot for a new partner. The row id has to survive, since it ties the slot
    // to its kind of relation.
    rel.mClearSlot(0);
    EXPECT_FALSE(rel.mIsSlotActive(0));
    EXPECT_EQ(rel.mGetRowId(0), 1) << "clearing keeps the row id";
}

// A text that fills its whole field still ends.
TEST_F(Relations, RowTextFillingItsFieldEnds) {
    fixtures::RowBytes row = RelatedChartRow({.id = 1});
    // Bytes 66 to 193 of the row hold the 128 characters of the pending text. Filling them all
    // leaves no zero byte within the field, so the getter has to end the string itself; reading on
    // into the next field would make strlen differ from 128.
    for (size_t k = 0; k < 128; ++k) row.u8(66 + k, 'x');
    // The assignment replaces the bytes that SetUp bound, so the table must be bound again before
    // a lookup.
    mRows = fixtures::MakePlainMember({row});
    ASSERT_TRUE(gBindDataBase(&g_RelatedChartData, mRows.data(), mRows.size(), "RelatedChart.dat"));
    stcCharaRelation rel{};
    rel.mReset();
    rel.mStartSlot(0, 5);
    EXPECT_EQ(std::strlen(rel.mGetRowText(0)), 128u);
}

TEST_F(Relations, EstablishedFlagsFollowTheSlots) {
    // The flag of row 1 starts out set, though no slot is established. mApplyFlags must therefore
    // clear flags as well as set them, or a flag would outlive its relation.
    gPutGameFlag(3001, 1);
    stcCharaRelation rel{};
    rel.mReset();
    rel.mApplyFlags();
    EXPECT_EQ(gCheckGameFlag(3001), 0);
    rel.mStartSlot(0, 101);
    rel.mEstablishSlot(0);
    rel.mApplyFlags();
    EXPECT_EQ(gCheckGameFlag(3001), 1);
}

// ---------------------------------------------------------------- events

TEST_F(Relations, KillAdvancesOnlyInTheGroupWithThePartnerOnTheMap) {
    // The first case meets every condition and each of the others breaks one: the group entry, the
    // partner's unit or the killer's team.
    const struct {
        const char* name;
        bool inGroup;
        bool partnerOnMap;
        uint8_t team;
        int32_t progress;
    } cases[] = {
        {"in group 4, partner on the map", true, true, 0, 1},
        {"outside group 4", false, true, 0, 0},
        {"partner without a unit", true, false, 0, 0},
        {"another team", true, true, 1, 0},
    };
    // Cases share the roster and the unit array, so each one starts with a reset relation and
    // without active units. Otherwise the partner placed in one case would still be on the map in
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        R(0).relation.mReset();
        R(0).relation.mStartSlot(0, R(1).charaNumber);  // row 1: progress kind 3
        R(0).origin = c.team;
        if (!c.inGroup) R(0).mClearPairList();
        for (clsCharacter& u : g_BattleUnits) u.mActive = 0;
        if (c.partnerOnMap) Put(1);
        // The call takes a record and not a unit. Character 0 never gets a unit in this test, yet
        // the first case still advances; it is the partner who has to be on the map.
        gAdvanceRelationOnKill(&R(0));
        EXPECT_EQ(R(0).relation.mGetProgress(0), c.progress);
        R(0).origin = 0;
        // The case outside the group emptied the pair list, so the entry for group 17 is put back
        // for the cases after it.
        R(0).mAddPairEntry(17, 0);
        R(0).pairPartner[0] = 255;
    }
}

// The first other team-0 actor decides: a stranger stops the whole pass.
TEST_F(Relations, JointAttackStopsAtAStranger) {
    for (int32_t i = 0; i < 3; ++i) Put(i);
    // Characters 0 and 2 name each other, and character 1 has no relation here. Both sides need a
    // slot of their own, as progress is kept per record.
    R(0).relation.mStartSlot(1, R(2).charaNumber);  // row 2: progress kind 1
    R(2).relation.mStartSlot(1, R(0).charaNumber);
    // For actor 0 the first other actor is 1, a stranger, and that ends the pass. Actor 2 would
    // have found its partner, actor 0, first; it stays at 0 too, which tells stopping the pass
    // apart from skipping one actor.
    stcBattleAction stranger = Action({0, 1, 2}, {});
    stranger.mAdvanceRelationsOnJointAttack();
    EXPECT_EQ(R(0).relation.mGetProgress(1), 0) << "actor 1 is not actor 0's partner";
    EXPECT_EQ(R(2).relation.mGetProgress(1), 0) << "the pass stopped before actor 2";
    stcBattleAction pair = Action({0, 2}, {});
    pair.mAdvanceRelationsOnJointAttack();
    EXPECT_EQ(R(0).relation.mGetProgress(1), 1);
    EXPECT_EQ(R(2).relation.mGetProgress(1), 1);
}

TEST_F(Relations, ChainOfThreeActorsGivesEachPartnerProgress) {
    for (int32_t i = 0; i < 3; ++i) Put(i);
    R(0).relation.mStartSlot(2, R(2).charaNumber);  // row 3: progress kind 2
    R(1).relation.mStartSlot(2, R(3).charaNumber);  // the partner did not act
    R(2).relation.mStartSlot(2, R(0).charaNumber);
    // Each unit acts in an action of its own. The list gathers them across actions, and partners
    // are matched when the chain ends, not when an actor is added.
    for (int32_t u = 0; u < 3; ++u) Action({u}, {}).mAddChainActors();
    EXPECT_EQ(g_ChainActors.count, 3);
    // Reads the list and then empties it, so the same actors cannot earn progress for this chain a
    // second time.
    gAdvanceRelationsOnChainEnd();
    EXPECT_EQ(R(0).relation.mGetProgress(2), 1);
    EXPECT_EQ(R(1).relation.mGetProgress(2), 0);
    EXPECT_EQ(R(2).relation.mGetProgress(2), 1);
    EXPECT_EQ(g_ChainActors.count, 0);
    EXPECT_EQ(g_ChainActors.entries[0], 0xFFFF) << "an empty list holds 255 in every byte";
}

TEST_F(Relations, ChainActorListNeverGrowsPast960) {
    // One unit added 1000 times still fills the list, so repeated actors are stored again and not
    // merged. The 40 calls beyond the capacity must be dropped, not written past the array.
    Put(0);
    const stcBattleAction a = Action({0}, {});
    for (int32_t n = 0; n < 1000; ++n) a.mAddChainActors();
    EXPECT_EQ(g_ChainActors.count, kChainActorCapacity);
}

TEST_F(Relations, StepInAdvancesBothSides) {
    R(0).relation.mStartSlot(3, R(1).charaNumber);  // row 4: progress kind 8
    R(1).relation.mStartSlot(3, R(0).charaNumber);
    // Works on two records, so no unit is placed. Each side advances through its own slot that
    // names the other.
    gAdvanceRelationsOnStepIn(&R(0), &R(1));
    EXPECT_EQ(R(0).relation.mGetProgress(3), 1);
    EXPECT_EQ(R(1).relation.mGetProgress(3), 1);
    // Character 0 is still of team 0 here. The other side's team alone is enough to block the
    // step, so progress stays at 1 and does not reach 2.
    R(1).origin = 1;
    gAdvanceRelationsOnStepIn(&R(0), &R(1));
    EXPECT_EQ(R(0).relation.mGetProgress(3), 1) << "both must be of team 0";
}

TEST_F(Relations, BattleEndCountsPresenceAndSharedEquipment) {
    Put(0);
    Put(1);
    // Two slots name the same partner, so one call covers both kinds: presence in slot 4 and
    // shared equipment in slot 5.
    R(0).relation.mStartSlot(4, R(1).charaNumber);  // row 5: progress kind 4
    R(0).relation.mStartSlot(5, R(1).charaNumber);  // row 6: progress kind 10
    // Equipment entries 1 to 3 get the ids 201, 202 and 203 on both characters, which makes three
    // shared items, the number this relation needs.
    for (int32_t s = 1; s <= 3; ++s) {
        R(0).equip[s].itemId = R(1).equip[s].itemId = static_cast<uint16_t>(200 + s);
    }
    gAdvanceRelationsAtBattleEnd();
    EXPECT_EQ(R(0).relation.mGetProgress(4), 1);
    EXPECT_EQ(R(0).relation.mGetProgress(5), 1);
    // Breaks one of the three matches. The presence slot still grows from 1 to 2, which shows that
    // the second call ran and that the equipment rule alone held slot 5 back.
    R(1).equip[3].itemId = 999;
    gAdvanceRelationsAtBattleEnd();
    EXPECT_EQ(R(0).relation.mGetProgress(4), 2);
    EXPECT_EQ(R(0).relation.mGetProgress(5), 1) << "two shared items are not enough";
}

TEST_F(Relations, PlainHelpAdvancesTowardsThePartner) {
    Put(0);
    Put(1);
    R(0).relation.mStartSlot(6, R(1).charaNumber);  // row 7: progress kind 0
    stcBattleAction heal = Action({0}, {1});
    // A negative result is healing and a positive one damage. The same action with -30 advances
    // the slot and with 30 does not.
    heal.mResult[0] = -30;
    heal.mAdvanceRelationsOnPlainHelp();
    EXPECT_EQ(R(0).relation.mGetProgress(6), 1);
    heal.mResult[0] = 30;
    heal.mAdvanceRelationsOnPlainHelp();
    EXPECT_EQ(R(0).relation.mGetProgress(6), 1) << "damage is no help";
}

// A skill action: the actor's borrowed magic (kind 11), then per team-0
// target a healing skill's help (kind 0, the actor's slot) or a
// strengthening skill's support (kind 5, the target's slot).
TEST_F(Relations, SkillActionsAdvanceBorrowedHelpAndSupportSlots) {
    // The second value of each row decides what a skill counts as in the cases below: 4 heals, 5
    // strengthens and 1 attacks. The vector is local, so the table is cleared at the end of the
    // test before the bytes go away.
    std::vector<uint8_t> magic = fixtures::MakePlainMember(
        {fixtures::MagicRow(10040, 4), fixtures::MagicRow(10050, 5), fixtures::MagicRow(10060, 1)});
    ASSERT_TRUE(gBindDataBase(&g_MagicDat, magic.data(), magic.size(), "magic.dat"));
    // The last three columns are the expected progress of three slots: the actor's slot 7, the
    // actor's slot 6 and the target's slot 7. A gain kind of 3 marks the skill as borrowed. With
    // skill 10050 and gain kind 3, the actor's slot 7 and the target's slot 7 each reach 1, while
    // the help slot stays at 0.
    const struct {
        const char* name;
        int16_t skill;
        uint8_t gainKind;  // of the actor's entry for the skill
        uint8_t actorTeam, targetTeam;
        int32_t borrowed, help, support;
    } cases[] = {
        {"healing: the actor's help slot", 10040, 0, 0, 0, 0, 1, 0},
        {"borrowed healing: kind 11 as well", 10040, 3, 0, 0, 1, 1, 0},
        {"strengthening: the target's kind-5 slot", 10050, 0, 0, 0, 0, 0, 1},
        {"borrowed strengthening", 10050, 3, 0, 0, 1, 0, 1},
        {"an attack skill: nothing", 10060, 0, 0, 0, 0, 0, 0},
        {"a target of another team takes no part", 10050, 3, 0, 1, 1, 0, 0},
        {"an actor of another team: nothing at all", 10040, 3, 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t i = 0; i < 2; ++i) R(i).relation.mReset();
        R(0).origin = c.actorTeam;
        R(1).origin = c.targetTeam;
        Put(0);
        Put(1);
        R(0).relation.mStartSlot(6, R(1).charaNumber);  // row 7: progress kind 0
        // After mReset slot 7 names row 8, which the table lacks, so it is free to take the extra
        // rows: row 9 for the actor and row 10 for the target.
        R(0).relation.mSetRowId(7, 9);
        R(0).relation.mStartSlot(7, R(1).charaNumber);  // row 9: progress kind 11
        R(1).relation.mSetRowId(7, 10);
        R(1).relation.mStartSlot(7, R(0).charaNumber);  // row 10: progress kind 5
        R(0).magicCount = 1;
        // The record lists learned skills by learn id, while the action carries the skill id. The
        // entry must be converted, or the gain kind would not be found for this skill.
        R(0).magicId[0] = gLearnIdFromSkillId(static_cast<uint16_t>(c.skill));
        R(0).magicGainKind[0] = c.gainKind;
        stcBattleAction action = Action({0}, {1});
        action.mSkillId = c.skill;
        // Borrowed progress belongs to the actor alone, so a target of another team does not stop
        // it: that case gives 1, 0, 0. An actor of another team stops all three.
        gAdvanceRelationsOnAction(&action);
        EXPECT_EQ(R(0).relation.mGetProgress(7), c.borrowed);
        EXPECT_EQ(R(0).relation.mGetProgress(6), c.help);
        EXPECT_EQ(R(1).relation.mGetProgress(7), c.support);
    }
    for (int32_t i = 0; i < 2; ++i) {
        R(i).origin = 0;
        R(i).magicCount = 0;
        R(i).magicId[0] = 0;
        R(i).magicGainKind[0] = 0;
    }
    g_MagicDat.mClear();
}

// Progress kind 9: a plain attack of combo index 2 or more on the partner.
TEST_F(Relations, ComboAttacksOnThePartnerAdvanceKindNine) {
    const struct {
        const char* name;
        int32_t combo;
        int16_t skill;
        int32_t target;
        uint8_t attackerSide;
        int32_t progress;
    } cases[] = {
        {"combo index 2 on the partner", 2, 0, 1, 0, 1},
        {"combo index 5", 5, 0, 1, 0, 1},
        {"combo index 1", 1, 0, 1, 0, 0},
        {"a skill", 2, 10040, 1, 0, 0},
        {"a target that is not the partner", 2, 0, 2, 0, 0},
        {"an attacker of another side", 2, 0, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        R(0).relation.mReset();
        R(0).relation.mSetRowId(7, 11);
        R(0).relation.mStartSlot(7, R(1).charaNumber);  // row 11: progress kind 9
        clsCharacter* attacker = Put(0);
        Put(1);
        Put(2);
        // The side is checked on the unit, so it is set after Put and in every case, which also
        // undoes the value of the case before.
        attacker->mSide = c.attackerSide;
        stcBattleAction action = Action({0}, {c.target});
        action.mSkillId = c.skill;
        gAdvanceRelationOnComboAttack(&action, c.combo);
        EXPECT_EQ(R(0).relation.mGetProgress(7), c.progress);
    }
}

// A group's leader keeps the pending relations with the group's members and
// its established ones; a pending relation with anyone else ends.
TEST_F(Relations, SteppingOutOfTheGroupEndsTheLeadersPendingRelations) {
    stcBaseLayout& layout = g_GameWork.baseLayout;
    layout.groupCount = 1;
    layout.groups[0].id = 17;
    layout.groups[0].inUse = 1;
    layout.groups[0].leader = 0;
    // Members are roster indexes, and 0 is a real character, so unused places must hold 255.
    for (uint8_t& m : layout.groups[0].members) m = 255;
    layout.groups[0].members[0] = 0;
    layout.groups[0].members[1] = 1;
    layout.groups[0].memberCount = 2;
    // The leader gets one slot for each rule: a member, an outsider, an established outsider and
    // the leader itself. Slot 3 must end although index 0 stands in the member list.
    R(0).relation.mStartSlot(0, R(1).charaNumber);  // a member
    R(0).relation.mStartSlot(1, R(2).charaNumber);  // stepped out
    R(0).relation.mStartSlot(2, R(3).charaNumber);
    R(0).relation.mEstablishSlot(2);                // established: kept
    R(0).relation.mStartSlot(3, R(0).charaNumber);  // the leader is no member of its own
    R(1).relation.mStartSlot(0, R(2).charaNumber);  // not the leader
    gDropPendingRelationsOutsideGroup(18);
    EXPECT_TRUE(R(0).relation.mIsSlotActive(1)) << "another group: nothing";
    gDropPendingRelationsOutsideGroup(17);
    EXPECT_TRUE(R(0).relation.mIsSlotActive(0));
    EXPECT_FALSE(R(0).relation.mIsSlotActive(1));
    EXPECT_EQ(R(0).relation.mGetRowId(1), 2) << "the row id stays";
    EXPECT_TRUE(R(0).relation.mIsSlotActive(2));
    EXPECT_FALSE(R(0).relation.mIsSlotActive(3));
    EXPECT_TRUE(R(1).relation.mIsSlotActive(0));
    // Index 200 is beyond the roster count of 4. Slot 1 is started again, as the call above
    // cleared it, so that a drop would be visible.
    layout.groups[0].leader = 200;
    R(0).relation.mStartSlot(1, R(2).charaNumber);
    gDropPendingRelationsOutsideGroup(17);
    EXPECT_TRUE(R(0).relation.mIsSlotActive(1)) << "a leader outside the roster: nothing";
    layout.groupCount = 0;
    layout.groups[0] = stcLayoutGroup{};
}

// ---------------------------------------------------------------- effects

// Defeating the partner of an established kind-4 relation sets the boost
// byte, and the recalculation then raises stats 2-7 by the row's value.
TEST_F(Relations, PartnerDefeatBoostsTheRecalculatedStats) {
    g_RecalcCharacterHook = gRecalcCharacterSteps;
    clsCharacter* a = Put(0);
    clsCharacter* b = Put(1);
    R(0).relation.mStartSlot(0, R(1).charaNumber);
    // Marked once while pending and once established, to show that the slot's state, not the
    // defeat alone, decides the boost.
    gMarkPartnerDefeat(a, b);
    EXPECT_EQ(R(0).relationBoost, 0) << "a pending relation does nothing";
    R(0).relation.mEstablishSlot(0);
    gMarkPartnerDefeat(a, b);
    EXPECT_EQ(R(0).relationBoost, 1);
    // Stats 8 to 15 are the input of the recalculation and the lower stats its result. With the
    // value 20 of row 1, 1000 becomes 1000 * 120 / 100 = 1200.
    for (int32_t i = 0; i < 8; ++i) R(0).stat[8 + i] = 1000;
    fixtures::RuleDraws draws;
    gRecalcCharacter(&R(0), 0, 0);
    EXPECT_EQ(R(0).stat[2], 1200);
    EXPECT_EQ(R(0).stat[7], 1200);
}

TEST_F(Relations, AdjacentPartnerRegeneration) {
    // Put leaves a free cell between neighbours (x 5 and 7), so these units are placed by hand at
    // x 5 and 6.
    clsCharacter* a = Place(0, &R(0), 1010, 5, 5);
    clsCharacter* b = Place(1, &R(1), 1010, 6, 5);
    R(0).relation.mStartSlot(1, R(1).charaNumber);  // row 2: effect kind 1, value 15
    EXPECT_EQ(gGetAdjacentPartnerRegen(a), 0) << "pending";
    R(0).relation.mEstablishSlot(1);
    EXPECT_EQ(gGetAdjacentPartnerRegen(a), 15);
    // A cell is 12 units wide and 6 reaches its middle, so the partner moves to cell (9, 5), four
    // cells away. Position and cell are stored apart; without the next call the unit would still
    // count as standing in cell (6, 5).
    b->mSetPosition(9 * 12 + 6, 10.0f, 5 * 12 + 6);
    gSetUnitCellFromPosition(b);
    EXPECT_EQ(gGetAdjacentPartnerRegen(a), 0) << "not adjacent";
}

// ---------------------------------------------------------------- establishment

TEST_F(Relations, TheGroupLeadersFirstReadySlotIsEstablished) {
    stcBaseLayout& layout = g_GameWork.baseLayout;
    layout.groupCount = 1;
    layout.groups[0].id = 17;
    layout.groups[0].inUse = 1;
    layout.groups[0].leader = 0;
    // Key slot 0 must name group 17 as well as the group entry, since the check looks for leaders
    // through the layout.
    layout.keys[0] = 17;
    clsCharacter* partner = Put(1);
    R(0).relation.mStartSlot(0, R(1).charaNumber);  // row 1: threshold 2, talk key 901
    stcBattleAction action;
    action.mClear();
    EXPECT_EQ(gCheckRelationEstablished(&action), -1) << "progress 0 is below the threshold";
    // Two steps bring progress to the threshold of row 1, which is 2; reaching it is enough. The
    // check then returns the row's talk key, establishes the slot and adds an actor to the action.
    R(0).relation.mAdvance(0);
    R(0).relation.mAdvance(0);
    EXPECT_EQ(gCheckRelationEstablished(&action), 901);
    EXPECT_EQ(R(0).relation.mGetSlotState(0), 1);
    ASSERT_EQ(action.mGetActorCount(), 1) << "the leader has no unit; the partner joins";
    EXPECT_EQ(action.mGetActor(0), gUnitOwnIndex(partner));
    EXPECT_EQ(gCheckRelationEstablished(&action), -1) << "an established slot is passed over";
    layout.groupCount = 0;
    layout.groups[0] = stcLayoutGroup{};
    layout.keys[0] = 0;
}

// ---------------------------------------------------------------- clean-up

TEST_F(Relations, DroppingACharactersRelations) {
    // Character 2 is named by a pending and by an established slot of others, and holds one of
    // each itself, so both directions and both states are covered.
    R(0).relation.mStartSlot(0, R(2).charaNumber);
    R(1).relation.mStartSlot(1, R(2).charaNumber);
    R(1).relation.mEstablishSlot(1);
    R(2).relation.mStartSlot(2, R(0).charaNumber);
    R(2).relation.mStartSlot(3, R(1).charaNumber);
    R(2).relation.mEstablishSlot(3);
    gDropPendingRelations(&R(2));
    EXPECT_FALSE(R(0).relation.mIsSlotActive(0)) << "a pending slot naming it";
    EXPECT_TRUE(R(1).relation.mIsSlotActive(1)) << "an established one stays";
    EXPECT_FALSE(R(2).relation.mIsSlotActive(2));
    EXPECT_TRUE(R(2).relation.mIsSlotActive(3));
    // Unlike the call before, this one ends established relations too, in the character's own
    // record and in those that name it.
    gDropAllRelations(&R(2));
    EXPECT_FALSE(R(1).relation.mIsSlotActive(1));
    EXPECT_FALSE(R(2).relation.mIsSlotActive(3));
    EXPECT_EQ(R(2).relation.mGetRowId(3), 4) << "row ids stay";
}

}  // namespace
