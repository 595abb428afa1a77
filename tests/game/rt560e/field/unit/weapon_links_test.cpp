/*
 * Tests how one character becomes another's weapon, how such links end, and how characters merge
 * into one unit and come apart. LinkRecords works on roster records alone, while LinkUnits also
 * places units for them on the map. Link partners are roster indexes, with -1 for an empty slot. A
 * test grants a skill id by filling the one layout piece and adding a group entry to the character
 * that should have it. Several case tables call TearDown and SetUp by hand to start each row
 * afresh.
 */
#include "game/rt560e/field/unit/weapon_links.h"

#include <gtest/gtest.h>

#include "game/rt560e/rules/gamefuncs/group_data.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/item_world_units.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/unit/unit_world.h"
#include "tests/game/rt560e/records/table_fixture.h"

using fixtures::MakePlainMember;
using game_test::BoundTable;
using unittest::UnitScene;

namespace {

// Committee 80 hosts group 90; its piece grants the id a test gives it.

void GrantToGroup90(int16_t id) {
    stcBaseLayout& layout = g_GameWork.baseLayout;
    // With a count of one, each call replaces the grant made before it, so one id at a time is in
    // force.
    layout.pieceCount = 1;
    layout.pieces[0].id = 80;
    layout.pieces[0].placed = 1;
    layout.pieces[0].grantedSkill = id;
}

// Both fixtures call this in TearDown, since the layout is global and a leftover grant would
// change the states and turns that later tests expect.
void ClearLayout() {
    stcBaseLayout& layout = g_GameWork.baseLayout;
    layout.pieces[0] = stcLayoutPiece{};
    layout.pieceCount = 0;
}

// Roster records 0-3 of classes 1010 (innate passive 501) and 1020 (502);
// item 104 is of category 4, 101 of category 1.
class LinkRecords : public ::testing::Test {
protected:
    void SetUp() override {
        game_test::BindCommitteeGroups({{80, 90}});
        for (int i = 0; i < 4; ++i) {
            stcCharaRecord& r = g_GameWork.roster[i];
            r.mClear();
            // The record's own roster index, the same number that linkPartner holds once the
            // record is linked.
            r.byte4448 = static_cast<uint8_t>(i);
            r.classId = i == 1 ? 1020 : 1010;
            r.classRow = i == 1 ? 1 : 0;
            r.hp = 40;
            r.stat[0] = 50;
            // Two slots are already counted, so a passive that joins through a link lands at index
            // 2 and raises the count to 3.
            r.equippedPassiveSlots = 2;
            r.linkPartner[0] = r.linkPartner[1] = -1;
            r.mClearPairList();
            std::snprintf(r.name, sizeof r.name, "chara %d", i);
        }
        g_GameWork.rosterCount = 4;
        mSavedLimit = g_DeployLimit;
        g_DeployLimit = 99;
        gSetDeployableCount(2);
    }
    void TearDown() override {
        for (int i = 0; i < 4; ++i) g_GameWork.roster[i].mClear();
        g_GameWork.rosterCount = 0;
        ClearLayout();
        game_test::BindCommitteeGroups({});
        g_DeployLimit = mSavedLimit;
        gSetDeployableCount(0);
    }
    stcCharaRecord& R(int i) { return g_GameWork.roster[i]; }

    // The tables are fixture members, so they outlive the TearDown and SetUp calls a test makes
    // between its cases.
    BoundTable<clsDataBase<stcCharacterDat>> mClasses{
        &g_CharacterDat,
        MakePlainMember({fixtures::ClassRow(1010).u16(436, 501), fixtures::ClassRow(1020).u16(436, 502)})};
    BoundTable<clsItemDat> mItems{&g_ItemDat, MakePlainMember({fixtures::ItemRow(104, 1, 0).u8(235, 4),
                                                               fixtures::ItemRow(101, 1, 0).u8(235, 1)})};
    int16_t mSavedLimit = 0;
};

TEST_F(LinkRecords, TheCharacterBecomesTheWielderFirstWeapon) {
    stcCharaRecord& w = R(0);
    stcCharaRecord& c = R(1);
    w.equip[0].itemId = 101;
    c.modelVariant = 3;
    gLinkCharaAsWeapon(&c, &w);
    // The weapon moves to savedEquip before the character's name and modelVariant take over the
    // slot; a release restores it from there.
    EXPECT_EQ(w.savedEquip[0].itemId, 101);
    EXPECT_STREQ(w.equip[0].name, "chara 1");
    EXPECT_STREQ(w.equip[0].text325, "chara 1");
    EXPECT_EQ(w.equip[0].word226, 3);
    EXPECT_EQ(w.linkPartner[0], 1);
    EXPECT_EQ(w.linkClassId[0], 1020);
    EXPECT_EQ(c.flag6129, 1);
    EXPECT_EQ(w.equippedPassive[2], 502) << "the character's innate passive joins the wielder";
    EXPECT_EQ(w.equippedPassiveSlots, 3);
    EXPECT_EQ(w.equippedPassiveCount, 1);
    EXPECT_EQ(w.linkActive, 6);
}

int32_t g_LinkMarks = 0;
void CountLinkMark(const stcItemWork*) { ++g_LinkMarks; }

TEST_F(LinkRecords, TheLinkedItemIsMarkedInTheEncyclopediaOnlyWhenBothAreTheArmys) {
    void (*const saved)(const stcItemWork*) = g_RegisterItemInEncyclopedia;
    g_RegisterItemInEncyclopedia = CountLinkMark;  // observes the marks
    const struct {
        uint8_t wielder, chara;
        int32_t marks;
    } cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (const auto& c : cases) {
        R(0).origin = c.wielder;
        R(1).origin = c.chara;
        // R(0) is not rebuilt between cases, so its partner slots are emptied by hand; otherwise
        // the second and third links would not be first links.
        R(0).linkPartner[0] = R(0).linkPartner[1] = -1;
        g_LinkMarks = 0;
        gLinkCharaAsWeapon(&R(1), &R(0));
        EXPECT_EQ(g_LinkMarks, c.marks) << int(c.wielder) << int(c.chara);
    }
    g_RegisterItemInEncyclopedia = saved;
}

TEST_F(LinkRecords, LinkStates) {
    // 706 adds 2 to the state in each row that has it: 6 to 8, 4 to 6 and 3 to 5. A merged
    // character takes 2 off a first link (6 to 4) but 1 off a second (4 to 3), and a category-4
    // item in slot 0 takes 1 off a second link.
    const struct {
        const char* name;
        bool secondLink;        // slot 0 is linked already
        bool category4First;    // the wielder's slot-0 item is of category 4
        bool characterMerged;
        bool with706;
        int32_t slot;
        uint8_t state;
    } cases[] = {
        {"first link", false, false, false, false, 0, 6},
        {"first link with 706", false, false, false, true, 0, 8},
        {"first link of a merged character", false, false, true, false, 0, 4},
        {"second link", true, false, false, false, 1, 4},
        {"second link with 706", true, false, false, true, 1, 6},
        {"second link beside a category-4 item", true, true, false, false, 1, 3},
        {"second link of a merged character", true, false, true, false, 1, 3},
        {"second link beside category 4 with 706", true, true, false, true, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown comes first because SetUp has already run for the test. It also puts the deploy
        // limit back; a second SetUp on its own would save 99 as the limit to restore.
        TearDown();
        SetUp();
        stcCharaRecord& w = R(0);
        stcCharaRecord& ch = R(1);
        // An index in slot 0 marks it as taken, which sends the new link to slot 1; record 3
        // itself is not changed.
        if (c.secondLink) w.linkPartner[0] = 3;
        w.equip[0].itemId = c.category4First ? 104 : 101;
        if (c.characterMerged) ch.merge.memberCount = 1;
        if (c.with706) {
            GrantToGroup90(706);
            // The entry goes on the character that becomes the weapon, not on the wielder: it is
            // the partner's 706 that raises the state.
            ch.mAddPairEntry(90, 0);
        }
        gLinkCharaAsWeapon(&ch, &w);
        EXPECT_EQ(w.linkPartner[c.slot], 1);
        EXPECT_EQ(w.linkActive, c.state);
    }
}

TEST_F(LinkRecords, ReleasingBringsBackTheStandingPartnersAndTheirItems) {
    stcCharaRecord& w = R(0);
    w.equip[0].itemId = 101;
    w.equip[1].itemId = 104;
    gLinkCharaAsWeapon(&R(1), &w);
    gLinkCharaAsWeapon(&R(2), &w);
    ASSERT_EQ(w.linkPartner[1], 2);
    R(2).hp = 0;  // fell while linked
    EXPECT_TRUE(gReleaseWeaponLinks(&w));
    EXPECT_EQ(w.linkActive, 0);
    EXPECT_EQ(w.equip[0].itemId, 101);
    EXPECT_EQ(w.equip[1].itemId, 104) << "the saved second item comes back";
    EXPECT_EQ(R(1).flag6129, 0);
    // The standing partner raised the count to 3; the army counted again
    // finds only the wielder and the fourth character: both partners keep
    // their reserved byte (no flag 3400).
    EXPECT_EQ(gGetDeployableCount(), 2);
    EXPECT_FALSE(gReleaseWeaponLinks(&w)) << "nothing is linked any more";
}

// When the links of a record of the player's army end, the army's deployable
// members are counted again: the count falls with the members that fell,
// never rises through the count of the whole roster (which includes the
// members on the map), and the map's limit holds the partner's return. After
// the release the partner (1) keeps its reserved byte, so the army counts 0,
// 2 and 3.
TEST_F(LinkRecords, TheArmyIsCountedAgainWhenLinksEnd) {
    // The result is the least of three numbers: the count before plus one for the partner, the
    // map's limit, and the army count of 3, or 2 when record 3 fell. The rows give min(3, 99, 3) =
    // 3, min(6, 99, 2) = 2, min(1, 99, 3) = 1 and min(3, 2, 3) = 2.
    const struct {
        const char* name;
        int32_t before;
        int16_t limit;
        bool memberFell;
        int32_t after;
    } cases[] = {
        {"the partner comes back", 2, 99, false, 3},
        {"a member that fell lowers the count", 5, 99, true, 2},
        {"the roster's count does not raise it", 0, 99, false, 1},
        {"the map's limit holds the return", 2, 2, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        g_DeployLimit = c.limit;
        gLinkCharaAsWeapon(&R(1), &R(0));
        if (c.memberFell) R(3).hp = 0;
        // Set after the link, so the release starts from exactly this count whatever linking did
        // to it.
        gSetDeployableCount(c.before);
        EXPECT_TRUE(gReleaseWeaponLinks(&R(0)));
        EXPECT_EQ(gGetDeployableCount(), c.after);
    }
}

TEST_F(LinkRecords, RestoringLinkEquipment) {
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second form" : "first form");
        TearDown();
        SetUp();
        stcCharaRecord& w = R(0);
        w.equip[1].itemId = 104;
        gLinkCharaAsWeapon(&R(1), &w);
        // The second link is written by hand. Slot 1 was given 104 while its saved item is 101, so
        // the checks below can tell a real restore from a slot left alone; slot 0 was empty before
        // the link and goes back to 0.
        w.linkPartner[1] = 2;
        w.savedEquip[1].itemId = 101;
        if (second) {
            gRestoreLinkEquipment2(&w);
        } else {
            gRestoreLinkEquipment(&w);
        }
        EXPECT_EQ(w.linkActive, 0);
        EXPECT_EQ(w.equip[0].itemId, 0);
        EXPECT_EQ(w.equip[1].itemId, 101);
        // A marker id: if the saved item were copied again, 101 would replace it.
        w.equip[1].itemId = 7;
        gRestoreLinkEquipment(&w);
        EXPECT_EQ(w.equip[1].itemId, 7) << "no longer linked: nothing changes";
    }
}

// ---------------------------------------------------------------- units

class LinkUnits : public UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        for (int i = 0; i < 6; ++i) {
            stcCharaRecord& r = g_GameWork.roster[i];
            r.mClear();
            r.classId = 1010;
            r.classFamily = 101;
            r.classRow = 0;
            r.byte4448 = static_cast<uint8_t>(i);
            r.hp = 40;
            r.sp = 9;
            r.stat[0] = 50;
            r.linkPartner[0] = r.linkPartner[1] = -1;
            r.mClearPairList();
        }
        g_GameWork.rosterCount = 6;
        game_test::BindCommitteeGroups({{80, 90}});
        mSavedLimit = g_DeployLimit;
        g_DeployLimit = 99;
        // Starting from 0, the count read after a release is the number of characters it sent
        // back.
        gSetDeployableCount(0);
    }
    void TearDown() override {
        ClearLayout();
        game_test::BindCommitteeGroups({});
        g_DeployLimit = mSavedLimit;
        gSetDeployableCount(0);
        // The units go before the roster is cleared, because they hold pointers to these records.
        UnitScene::TearDown();
        for (int i = 0; i < 6; ++i) g_GameWork.roster[i].mClear();
        g_GameWork.rosterCount = 0;
    }
    stcCharaRecord& R(int i) { return g_GameWork.roster[i]; }
    int16_t mSavedLimit = 0;
};

TEST_F(LinkUnits, ATargetTakesOnePartnerUnless724AllowsThree) {
    // A plain merge lasts 3 turns and 706 adds one. Without 724 one partner is the limit; with it
    // a second is taken, and three members are full. The amount stays 0 in the later rows because
    // members set by hand bring no turns and the extra partner under 724 adds none.
    const struct {
        const char* name;
        bool with724;
        bool with706;
        int8_t membersBefore;
        bool accepted;
        uint8_t amount;  // the merge's turns
    } cases[] = {
        {"first partner: 3 turns", false, false, 0, true, 3},
        {"first partner with 706: 4 turns", false, true, 0, true, 4},
        {"a second partner is refused", false, false, 1, false, 0},
        {"a second partner with 724 joins without turns", true, false, 1, true, 0},
        {"a fourth partner with 724 is refused", true, false, 3, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        clsCharacter* target = Place(0, &R(0), 1010, 5, 5);
        clsCharacter* partner = Place(1, &R(1), 1010, 6, 5);
        R(0).merge.memberCount = c.membersBefore;
        if (c.with724 || c.with706) {
            GrantToGroup90(c.with724 ? 724 : 706);
            R(1).mAddPairEntry(90, 0);
        }
        gApplyUnitCombination(partner, target);
        EXPECT_EQ(R(0).merge.memberCount, c.membersBefore + (c.accepted ? 1 : 0));
        EXPECT_EQ(R(0).merge.memberAmount, c.amount);
    }
}

// A character that becomes a weapon leaves its unit: its member entry in
// its side's group data (keyed by that unit, as the battle enrols it) is
// marked gone, as a merged partner's is; the wielder's entry stays.
TEST_F(LinkUnits, TheLinkedCharactersGroupEntryIsMarkedGone) {
    const uint8_t mapType = g_GameWork.g_MapType;
    g_GameWork.g_MapType = 6;
    R(3).origin = R(4).origin = 1;
    clsCharacter* chara = Place(3, &R(3), 1010, 7, 5);
    clsCharacter* wielder = Place(4, &R(4), 1010, 8, 5);
    stcGroupData* group = gGetGroupData(0);
    gClearGroupData(group);
    gAddGroupMember(group, chara->mUnitIndex, 3, &R(3));
    gAddGroupMember(group, wielder->mUnitIndex, 4, &R(4));
    ASSERT_EQ(group->memberCount, 2);
    // State 2 is the mark for gone, so the entry must start as something else for the later check
    // to show a change.
    ASSERT_NE(group->memberStates[0], 2);
    gLinkUnitAsWeapon(chara, wielder);
    EXPECT_EQ(group->memberStates[0], 2);
    EXPECT_NE(group->memberStates[1], 2);
    gClearGroupData(group);
    g_GameWork.g_MapType = mapType;
}

TEST_F(LinkUnits, LostLinksLeaveBothPartnersDown) {
    clsCharacter* wielder = Place(0, &R(0), 1010, 5, 5);
    R(0).linkActive = 4;
    R(0).linkPartner[0] = 1;
    R(0).linkPartner[1] = 2;
    R(1).flag6129 = R(2).flag6129 = 1;
    // True means the links are lost: both partners end with hp 0 and nobody returns, hence the
    // false result. The release counts once in mLinkCount although it had two partners.
    EXPECT_FALSE(gReleaseWeaponLinksEx(wielder, true));
    EXPECT_EQ(R(1).hp, 0);
    EXPECT_EQ(R(2).hp, 0);
    EXPECT_EQ(R(0).linkActive, 0);
    EXPECT_EQ(wielder->mLinkCount, 1);
}

TEST_F(LinkUnits, PartnersThatComeBackCountAsDeployable) {
    clsCharacter* wielder = Place(0, &R(0), 1010, 5, 5);
    R(0).linkActive = 4;
    R(0).linkPartner[0] = 1;
    R(0).linkPartner[1] = 2;
    R(1).flag6129 = R(2).flag6129 = 1;
    R(2).hp = 0;
    wielder->mLinkCount = 10;
    EXPECT_TRUE(gReleaseWeaponLinksEx(wielder, false));
    EXPECT_EQ(R(1).flag6129, 0);
    EXPECT_EQ(R(2).flag6129, 1) << "a fallen partner stays absorbed";
    EXPECT_EQ(gGetDeployableCount(), 1);
    EXPECT_EQ(wielder->mLinkCount, 10) << "the counter stops at 10";
}

TEST_F(LinkUnits, MergedMembersGoBackOnTheMap) {
    clsCharacter* merged = Place(0, &R(0), 1010, 5, 5);
    R(0).merge.memberCount = 3;
    R(0).merge.member[0] = 1;
    R(0).merge.member[1] = 2;
    R(0).merge.member[2] = 3;
    R(3).hp = 0;  // a fallen member stays off the map
    Place(4, &R(4), 1010, 6, 5);  // the first cell around is taken
    // Member 1 takes (5, 6) and member 2 takes (4, 5), both with this facing. The result is false
    // here, where each standing member finds a cell; the next test gets true when one does not.
    merged->mFacing = 90;
    EXPECT_FALSE(gReleaseMergedUnit(merged));
    EXPECT_EQ(R(0).merge.memberCount, 0);
    std::vector<std::pair<int, int>> cells;
    for (int member : {1, 2}) {
        const clsCharacter* placed = nullptr;
        // The unit index a released member receives is not known in advance, so its unit is found
        // by its record.
        for (const clsCharacter& u : g_BattleUnits)
            if (u.mActive != 0 && u.mRecord == &R(member)) placed = &u;
        ASSERT_NE(placed, nullptr) << member;
        cells.emplace_back(placed->mCellX, placed->mCellZ);
        EXPECT_EQ(R(member).sp, 0);
        EXPECT_EQ(placed->mFacing, 90);
    }
    EXPECT_EQ(cells[0], std::make_pair(5, 6)) << "(6, 5) is taken: the next cell of the ring";
    EXPECT_EQ(cells[1], std::make_pair(4, 5));
    for (const clsCharacter& u : g_BattleUnits) EXPECT_FALSE(u.mActive != 0 && u.mRecord == &R(3));
}

TEST_F(LinkUnits, AMemberWithoutRoomCountsAsDeployable) {
    // The unit stands in the corner, so closing the other 35 cells of the 6 x 6 block below shuts
    // in both open sides.
    clsCharacter* merged = Place(0, &R(0), 1010, 0, 0);
    R(0).merge.memberCount = 1;
    R(0).merge.member[0] = 1;
    // A member that goes back to the deployable ones brings its own merged member along: 1 + 1 =
    // 2.
    R(1).merge.memberCount = 1;  // with a member of its own
    R(1).merge.member[0] = 5;
    // Every cell around is closed to standing.
    for (int x = 0; x < 6; ++x)
        for (int z = 0; z < 6; ++z)
            if (x != 0 || z != 0) unittest::SetCellCode(x, z, 200);
    EXPECT_TRUE(gReleaseMergedUnit(merged));
    EXPECT_EQ(gGetDeployableCount(), 2) << "the member and its own member";
}

}  // namespace
