// The unit forms of the weapon-slot choice, supporters, committee 703, the
// rank-free test and the weapon category of skill use.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/status_effects.h"
#include "game/rt560e/field/unit/unit_class_state.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/unit/unit_world.h"
#include "tests/game/rt560e/records/table_fixture.h"

using fixtures::MakePlainMember;
using fixtures::RowBytes;
using game_test::BoundTable;
using unittest::UnitScene;

namespace {

// Adds the equipping helper to the unit scene; the substitute tests further down build on this
// class as well.
class UnitSupport : public UnitScene {
protected:
    // Sets the item and its kind together, so that item 0 really empties the slot and no kind is
    // left over from an earlier case.
    static void Wield(stcCharaRecord* r, int slot, uint16_t itemId) {
        r->equip[slot].itemId = itemId;
        r->equip[slot].kind = itemId != 0 ? 1 : 0;
    }
};

// ---------------------------------------------------------------- weapon slots

TEST_F(UnitSupport, TheSlotAnActionStrikesWith) {
    // Items 101 (category 1) and 102 (category 2); skill 300 asks for category 2.
    BoundTable<clsItemDat> items(&g_ItemDat, MakePlainMember({fixtures::ItemRow(101, 1, 0).u8(235, 1),
                                                              fixtures::ItemRow(102, 1, 0).u8(235, 2)}));
    BoundTable<clsMagicDat> magic(&g_MagicDat, MakePlainMember({fixtures::MagicRow(300).u8(328, 2)}));
    stcCharaRecord* r = Record(0, 1010);
    clsCharacter* u = Place(0, r, 1010, 5, 5);
    // An own slot of -1 means that the action makes no choice. The order of precedence is the
    // action's own slot, then the skill's category, then the first usable slot. An expected -1
    // means that there is no such slot.
    const struct {
        const char* name;
        bool withAction;
        int16_t skillId;
        int16_t ownSlot;
        uint16_t slot0, slot1;
        int32_t attack, other;
    } cases[] = {
        {"no action: the first usable slot", false, 0, -1, 101, 102, 0, 1},
        {"no action, one weapon", false, 0, -1, 0, 102, 1, -1},
        {"the action's own choice", true, 300, 0, 101, 102, 0, 1},
        {"the skill's category", true, 300, -1, 101, 102, 1, 0},
        {"a skill without a row: as no skill", true, 777, -1, 101, 102, 0, 1},
        {"no weapons", true, 300, -1, 0, 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both slots are written for each case, as the record is shared by all of them.
        Wield(r, 0, c.slot0);
        Wield(r, 1, c.slot1);
        // Made anew each time, so that the skill and slot of one case do not reach the next.
        stcBattleAction action;
        action.mSkillId = c.skillId;
        action.mSetWeaponSlot(c.ownSlot);
        const stcBattleAction* given = c.withAction ? &action : nullptr;
        // For skill 300 without a choice of its own, slot 0 holds category 1 and slot 1 the wanted
        // category 2, so the attack uses 1 and the other slot is 0.
        EXPECT_EQ(u->mGetAttackWeaponSlot(given), c.attack);
        EXPECT_EQ(u->mGetOtherWeaponSlot(given), c.other);
    }
    // The same choice made from a skill row directly, without an action, has to agree with the
    // case above: slot 1 strikes and slot 0 is second.
    const RowBytes skill = fixtures::MagicRow(300).u8(328, 2);
    Wield(r, 0, 101);
    Wield(r, 1, 102);
    EXPECT_EQ(u->mChooseWeaponSlot(skill.bytes().data()), 1);
    EXPECT_EQ(u->mGetSecondWeaponSlot(skill.bytes().data()), 0);
    // Without a record there is no equipment to look at, so the answer is -1 and the missing
    // record must not be read.
    clsCharacter* recordless = Place(1, nullptr, 1010, 8, 8);
    EXPECT_EQ(recordless->mGetAttackWeaponSlot(nullptr), -1);
    EXPECT_EQ(recordless->mGetSecondWeaponSlot(nullptr), -1);
}

// ---------------------------------------------------------------- supporters


TEST_F(UnitSupport, WhoStandsByAUnitAsItsSupporter) {
    // Pattern 4003: the cell one ahead in x and the one behind in z.
    BoundTable<clsAttackMapDataBase> patterns(
        &g_AttackMapDataBase,
        fixtures::MakeAttackMapMember({fixtures::AttackAreaEntry(4003, 0, 2)},
                                      {fixtures::AttackCell(1, 0, 1), fixtures::AttackCell(0, -1, 1)}));
    using Arrange = void (*)(clsCharacter& helper, clsCharacter& other);
    // The pattern lies around the other unit on (10, 10) and turns with its facing. Offsets (1, 0)
    // and (0, -1) give (11, 10) and (10, 9); turned by 180, the first becomes (-1, 0) and gives
    // (9, 10). The last four rows keep the helper on a pattern cell, so only their one change can
    // rule it out.
    const struct {
        const char* name;
        int32_t hx, hz;      // the helper's cell; the other stands on (10, 10)
        int16_t facing;      // the other's
        Arrange arrange;
        bool supporting;
    } cases[] = {
        {"on the pattern ahead", 11, 10, 0, nullptr, true},
        {"on the pattern behind", 10, 9, 0, nullptr, true},
        {"the pattern turned half round", 9, 10, 180, nullptr, true},
        {"off the pattern", 12, 10, 0, nullptr, false},
        {"a relation partner far away", 30, 30, 0,
         [](clsCharacter& h, clsCharacter& o) {
             // A relation counts only when the slot is active and its partner is the helper's
             // character number; it then holds at any distance. The next row sets the partner
             // alone and must fail.
             o.mRecord->relation.active[3] = 1;
             o.mRecord->relation.partner[3] = h.mRecord->charaNumber;
         },
         true},
        {"an inactive relation slot", 30, 30, 0,
         [](clsCharacter& h, clsCharacter& o) { o.mRecord->relation.partner[3] = h.mRecord->charaNumber; }, false},
        {"on the other side", 11, 10, 0, [](clsCharacter& h, clsCharacter&) { h.mSide = 2; }, false},
        {"guarding", 11, 10, 0, [](clsCharacter& h, clsCharacter&) { h.mGuarding = 1; }, false},
        {"countering", 11, 10, 0, [](clsCharacter& h, clsCharacter&) { h.mCounterTarget = 4; }, false},
        {"merged", 11, 10, 0, [](clsCharacter& h, clsCharacter&) { h.mRecord->merge.memberCount = 1; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stcCharaRecord* hr = Record(0, 1010);
        // The relation cases match by this number, not by unit index or class.
        hr->charaNumber = 321;
        stcCharaRecord* orr = Record(1, 1020);
        clsCharacter* helper = Place(0, hr, 1010, c.hx, c.hz);
        clsCharacter* other = Place(1, orr, 1020, 10, 10);
        other->mFacing = c.facing;
        // Runs once both units are placed, since the arrangements change fields of the units and
        // of their records.
        if (c.arrange != nullptr) c.arrange(*helper, *other);
        EXPECT_EQ(helper->mIsSupportingUnit(*other), c.supporting);
        // Both are released because the next case places units at the same two indices again, with
        // the helper in another cell.
        helper->mRelease();
        other->mRelease();
    }
}

// The status check of 15 is the record's passive-skill lookup of 15.
TEST_F(UnitSupport, RankFreeNeedsNoStatusAndNoMerge) {
    stcCharaRecord* r = Record(0, 1010);
    clsCharacter* u = Place(0, r, 1010, 5, 5);
    clsCharacter* recordless = Place(1, nullptr, 1010, 8, 8);
    // The status column only switches the passive on; the one given is 15 whatever the number
    // here. Members of 0 means that the unit is not merged.
    const struct {
        const char* name;
        int32_t status;
        int8_t members;
        bool free;
    } cases[] = {{"plain", 0, 0, true}, {"status 15 found", 1, 0, false}, {"merged", 0, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the passive of the case before; otherwise the merged row would fail for two
        // reasons and show nothing about the merge.
        r->equippedPassiveSlots = 0;
        if (c.status != 0) GivePassive(r, 15);
        r->merge.memberCount = c.members;
        EXPECT_EQ(u->mIsRankFree(), c.free);
        EXPECT_TRUE(recordless->mIsRankFree()) << "a unit without a record has no status and no merge";
    }
    r->merge.memberCount = 0;
    r->equippedPassiveSlots = 0;
}


TEST_F(UnitSupport, Committee703MustBePlacedAndOneOfTheCharacters) {
    // Committee 30 belongs to group 12 and committee 31 to group 13. A layout piece names only the
    // committee, so the group has to be found through this binding.
    game_test::BindCommitteeGroups({{30, 12}, {31, 13}});
    stcBaseLayout& layout = g_GameWork.baseLayout;
    stcCharaRecord* r = Record(0, 1010);
    r->mClearPairList();
    // Puts the character into group 12 only, which is why a piece for committee 31 does not count
    // for it.
    r->mAddPairEntry(12, 0);
    clsCharacter* u = Place(0, r, 1010, 5, 5);
    // The first row meets all the conditions, and each of the others breaks exactly one: the
    // placed flag, the granted skill or the group.
    const struct {
        const char* name;
        uint16_t committee;
        uint8_t placed;
        int16_t skill;
        bool has;
    } cases[] = {
        {"placed, 703, the character's group", 30, 1, 703, true},
        {"not placed", 30, 0, 703, false},
        {"another effect", 30, 1, 702, false},
        {"a group the character is not in", 31, 1, 703, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A single piece is reused for all cases, and the fields that matter are written again
        // each time.
        layout.pieceCount = 1;
        layout.pieces[0].id = c.committee;
        layout.pieces[0].placed = c.placed;
        layout.pieces[0].grantedSkill = c.skill;
        EXPECT_EQ(u->mHasCommittee703(), c.has);
    }
    // The layout is global, so the piece, the count and the group binding are put back for the
    // tests that follow.
    layout.pieceCount = 0;
    layout.pieces[0] = stcLayoutPiece{};
    game_test::BindCommitteeGroups({});
}

// ---------------------------------------------------------------- skill use

TEST_F(UnitSupport, TheSkillRowsWeaponKindMustMatchTheAttackType) {
    BoundTable<clsItemDat> items(&g_ItemDat, MakePlainMember({fixtures::ItemRow(103, 1, 0).u8(235, 3)}));
    stcCharaRecord* r = Record(0, 1010);
    clsCharacter* u = Place(0, r, 1010, 5, 5);
    r->sp = 50;
    // Rows that ask for kind 2 match this without any weapon in the slots.
    r->attackType = 2;
    // A row byte of 0 asks for nothing. Otherwise the kind must equal the attack type, here 2, or
    // the category of the weapon in the second slot when there is a second link partner.
    const struct {
        const char* name;
        uint8_t kind;  // row byte 328
        bool secondPartner;
        bool usable;
    } cases[] = {
        {"no weapon kind", 0, false, true},
        {"the attack type's kind", 2, false, true},
        {"another kind", 3, false, false},
        {"another kind held in the second slot of a second link", 3, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RowBytes row = fixtures::MagicRow(20010).u8(328, c.kind);
        // The link flag, the partner and the item are all set or all undone together. In the last
        // case item 103 of category 3 sits in slot 1, which satisfies kind 3 although the attack
        // type is 2.
        r->linkActive = c.secondPartner ? 4 : 0;
        r->linkPartner[1] = c.secondPartner ? 2 : -1;
        r->equip[1].itemId = c.secondPartner ? 103 : 0;
        EXPECT_EQ(u->mCanUseSkill(row.bytes().data(), 10, 0), c.usable);
    }
}

}  // namespace

// ---------------------------------------------------------------- substitutes

namespace {


// Roster characters 0-3 in group 70 (committee 60 grants 729), led by 0;
// each has a unit of the same index.
class Substitutes : public UnitSupport {
protected:
    // Builds the whole situation from nothing, so a test may call it again after TearDown to undo
    // its changes. Membership is written on both sides, in the layout group and in each
    // character's pair list.
    void SetUp() override {
        UnitSupport::SetUp();
        game_test::BindCommitteeGroups({{60, 70}});
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.pieceCount = 1;
        layout.pieces[0].id = 60;
        layout.pieces[0].grantedSkill = 729;
        layout.groupCount = 1;
        stcLayoutGroup& group = layout.groups[0];
        group.id = 70;
        // Empty places need the explicit "no member" value, because 0 is a real roster index.
        std::memset(group.members, kNoLayoutMember, sizeof group.members);
        for (int i = 0; i < 4; ++i) group.members[i] = static_cast<uint8_t>(i);
        group.memberCount = 4;
        group.leader = 0;
        for (int i = 0; i < 4; ++i) {
            stcCharaRecord& r = g_GameWork.roster[i];
            r.mClear();
            r.classId = 1010;
            r.byte4448 = static_cast<uint8_t>(i);
            r.hp = 30;
            r.stat[0] = 30;
            r.mClearPairList();
            r.mAddPairEntry(70, 0);
            // The unit gets the address of the roster entry itself, so the tests can fell a
            // character or read its HP through g_GameWork.
            Place(i, &r, 1010, 10 + i, 10);
        }
    }
    void TearDown() override {
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.pieces[0] = stcLayoutPiece{};
        layout.groups[0] = stcLayoutGroup{};
        layout.pieceCount = 0;
        layout.groupCount = 0;
        game_test::BindCommitteeGroups({});
        // The scene is taken down before the roster is cleared, since its units were placed with
        // pointers to those records.
        UnitSupport::TearDown();
        for (int i = 0; i < 4; ++i) g_GameWork.roster[i].mClear();
    }
};

TEST_F(Substitutes, TheFirstFitMemberStepsIn) {
    using Arrange = void (*)(stcBattleAction& action, bool* stoodIn);
    // The expected value is the index of the unit that steps in, or -1 for none. Group members are
    // tried in list order, so when 1 is ruled out the next is 2.
    const struct {
        const char* name;
        int whose;
        Arrange arrange;
        int32_t expected;
    } cases[] = {
        {"the first member after the leader", 0, [](stcBattleAction&, bool*) {}, 1},
        {"a down member is passed over", 0, [](stcBattleAction&, bool*) { g_GameWork.roster[1].hp = 0; }, 2},
        {"a target of the action cannot step in", 0, [](stcBattleAction& a, bool*) { a.mAddTarget(0, 1); }, 2},
        {"nor its actor", 0, [](stcBattleAction& a, bool*) { a.mAddActor(1); }, 2},
        {"nor a carried member", 0, [](stcBattleAction&, bool*) { g_BattleUnits[1].mCarriedBy = 3; }, 2},
        {"nor a member without a unit", 0, [](stcBattleAction&, bool*) { g_BattleUnits[1].mActive = 0; }, 2},
        {"a unit that stood in once is not taken again", 0, [](stcBattleAction&, bool* s) { s[1] = true; }, 2},
        {"every member used up", 0,
         [](stcBattleAction&, bool* s) {
             // With the leader fallen and 1, 2 and 3 marked, no member of the group is left to
             // choose.
             s[1] = true;
             s[2] = s[3] = true;
         },
         -1},
        {"a member who does not lead finds none", 2, [](stcBattleAction&, bool*) {}, -1},
        {"a piece of another effect", 0,
         [](stcBattleAction&, bool*) { g_GameWork.baseLayout.pieces[0].grantedSkill = 714; }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases change the roster, the units and the layout, so each one starts from a fresh
        // setup. Taking down first keeps the calls paired with those the test framework makes
        // around the body.
        TearDown();
        SetUp();
        stcBattleAction action;
        // Indexed by unit and all false at the start: nobody has stood in yet.
        bool stoodIn[kBattleUnitCount] = {};
        c.arrange(action, stoodIn);
        EXPECT_EQ(action.mFindSubstitute(&g_GameWork.roster[c.whose], stoodIn), c.expected);
    }
}

TEST_F(Substitutes, ASubstitutesFallFindsAnotherButNeverOneThatStoodIn) {
    stcBattleAction action;
    bool stoodIn[kBattleUnitCount] = {};
    const int32_t first = action.mFindSubstitute(&g_GameWork.roster[0], stoodIn);
    ASSERT_EQ(first, 1);
    // The mark is set here by the caller of the search; it is what keeps a unit from being chosen
    // a second time.
    stoodIn[first] = true;
    // The substitute itself leads nothing, so its own fall is taken by the
    // leader's group again, but never by unit 1.
    g_GameWork.baseLayout.groups[0].leader = 1;
    // Unit 1 now leads, so the search passes over it as the fallen one and takes 0, the first of
    // the group and not yet marked.
    EXPECT_EQ(action.mFindSubstitute(&g_GameWork.roster[1], stoodIn), 0);
    stoodIn[0] = true;
    // With 0 and 1 both marked, the next member in order is 2.
    EXPECT_EQ(action.mFindSubstitute(&g_GameWork.roster[1], stoodIn), 2);
}


// Characters 0 and 1 each lead a group (70, 71) of the two of them, and the
// layout grants the stand-in passive 729; 1 has 20 HP.
void MakeTwoLeadersInEachOthersGroups() {
    // Replaces the binding made in SetUp, which knew only committee 60. Piece 0 keeps its
    // committee and its 729 from there.
    game_test::BindCommitteeGroups({{60, 70}, {61, 71}});
    stcBaseLayout& layout = g_GameWork.baseLayout;
    layout.pieceCount = 2;
    layout.pieces[1].id = 61;
    layout.pieces[1].grantedSkill = 729;
    layout.groupCount = 2;
    // Both groups hold the same two characters and differ only in number and leader: character 0
    // leads 70 and character 1 leads 71. Characters 2 and 3 drop out, so nobody else can step in.
    for (int g = 0; g < 2; ++g) {
        stcLayoutGroup& group = layout.groups[g];
        group.id = static_cast<uint16_t>(70 + g);
        std::memset(group.members, kNoLayoutMember, sizeof group.members);
        group.members[0] = 0;
        group.members[1] = 1;
        group.memberCount = 2;
        group.leader = static_cast<uint8_t>(g);
    }
    // SetUp has already put both characters into group 70, so only 71 is missing.
    g_GameWork.roster[1].mAddPairEntry(71, 0);
    g_GameWork.roster[0].mAddPairEntry(71, 0);
    // Differs from the 30 of character 0, which lets the tests follow whose HP ends up where.
    g_GameWork.roster[1].hp = 20;
}

// Characters 0 and 1 each lead a group the other belongs to: 0 falls, 1
// stands in and falls, 0 stands in for 1 and falls, and then nobody is
// left who has not stood in.
TEST_F(Substitutes, TwoLeadersInEachOthersGroupsEndTheChain) {
    MakeTwoLeadersInEachOthersGroups();
    stcBaseLayout& layout = g_GameWork.baseLayout;
    stcBattleAction action;
    action.mAddTarget(0, 0);
    // 99 is more than either 30 or 20, so neither leader can survive the hit.
    action.mSetResult(0, 99);
    gApplyDamageToStats(nullptr, &g_BattleUnits[0], &action, 0, true);
    // 1 took the leader's fall with its own HP and gave it back: 0 holds
    // 1's former 20 and fell for 1, whose HP was 0's 20.
    EXPECT_EQ(g_GameWork.roster[0].hp, 0);
    EXPECT_EQ(g_GameWork.roster[1].hp, 20);

    // The next application starts afresh: both may stand in again.
    g_GameWork.roster[0].hp = 30;
    // Cleared so that the 20 checked below must come from the second application and not from the
    // first.
    g_BattleUnits[0].mRemoveTimer = 0;
    // If the marks of who stood in were kept between calls, nobody could step in now; the same
    // final HP shows that the chain ran again in full.
    gApplyDamageToStats(nullptr, &g_BattleUnits[0], &action, 0, true);
    EXPECT_EQ(g_GameWork.roster[0].hp, 0);
    EXPECT_EQ(g_GameWork.roster[1].hp, 20);
    EXPECT_EQ(g_BattleUnits[0].mRemoveTimer, 20) << "the last fall ran the whole application";

    // TearDown resets only the first piece and the first group, so the second ones added here have
    // to be cleared by the test itself.
    layout.pieces[1] = stcLayoutPiece{};
    layout.groups[1] = stcLayoutGroup{};
}

// The same two leaders through the whole application: each fall runs the
// defeat of the unit that stood in, and the chain still ends.
TEST_F(Substitutes, TwoLeadersEndTheChainThroughTheWholeApplication) {
    MakeTwoLeadersInEachOthersGroups();
    stcBaseLayout& layout = g_GameWork.baseLayout;

    stcBattleAction action;
    action.mAddTarget(0, 0);
    action.mSetResult(0, 99);
    // The call must return at all, which it would not if the two leaders kept standing in for each
    // other, and it gives 1 for the target.
    EXPECT_EQ(gApplyActionToTarget(nullptr, &g_BattleUnits[0], &action, 0, 0, true), 1);
    // These can go before the checks below, which read only the roster and the units.
    layout.pieces[1] = stcLayoutPiece{};
    layout.groups[1] = stcLayoutGroup{};

    // As above: 0 fell last, for 1, and 1 keeps 0's former 20.
    EXPECT_EQ(g_GameWork.roster[0].hp, 0);
    EXPECT_EQ(g_GameWork.roster[1].hp, 20);
    // Unit 0 is left with the timer of a defeated unit, the same 20 as when the damage was applied
    // on its own.
    EXPECT_EQ(g_BattleUnits[0].mRemoveTimer, 20);
}

}  // namespace
