// Weapon slots of skills, weapon-type and magic use experience, committee
// keys of the pair list and the magic a link partner takes back.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/chara_record_ops.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/magic_learning.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"

using fixtures::MakePlainMember;
using fixtures::RowBytes;
using game_test::BoundTable;
using game_test::NewRecord;

namespace {

// ---------------------------------------------------------------- weapon slots

// Items: 101 category 1, 102 category 2, 104 category 4 (a low id, so of
// the low category 4), 904 category 4 above the low ids; 350, 351 and 352
// carry the table flag with type values 300, 420 and 2150 (weapon groups
// 220, 212 and 215), 351 of the low category 4.
std::vector<uint8_t> WeaponItems() {
    // The second argument is the type value and a last argument of 1 sets the table flag; byte 235
    // is then overwritten with the category.
    std::vector<RowBytes> rows;
    rows.push_back(fixtures::ItemRow(101, 1, 0).u8(235, 1));
    rows.push_back(fixtures::ItemRow(102, 1, 0).u8(235, 2));
    rows.push_back(fixtures::ItemRow(104, 1, 0).u8(235, 4));
    rows.push_back(fixtures::ItemRow(904, 1, 0).u8(235, 4));
    rows.push_back(fixtures::ItemRow(350, 300, 0, 1).u8(235, 1));
    rows.push_back(fixtures::ItemRow(351, 420, 0, 1).u8(235, 4));
    rows.push_back(fixtures::ItemRow(352, 2150, 0, 1).u8(235, 1));
    return MakePlainMember(rows);
}

// Byte 328 is the weapon category: the slot tests match it with byte 235 of the items, and the
// magic-use tests take it as the kind that picks the aptitude, kind 3 reading aptitude[2].
RowBytes Skill(uint16_t id, uint8_t weaponCategory) { return fixtures::MagicRow(id).u8(328, weaponCategory); }

TEST(CharaRecordWeaponSlot, TheSlotASkillStrikesWith) {
    // The equipped ids are looked up in g_ItemDat, so the rows must stay bound until the last case
    // has run.
    BoundTable<clsItemDat> items(&g_ItemDat, WeaponItems());
    const RowBytes lastWeapon = Skill(911, 0);
    const RowBytes swordish = Skill(100, 2);
    const RowBytes fourth = Skill(101, 4);
    const RowBytes third = Skill(102, 3);
    // The three digits after the leading 2 are the weapon group: 22200 asks for 220, 22120 for 212
    // and 29990 for 999, which no item here has.
    const RowBytes group220 = Skill(22200, 0);
    const RowBytes group212 = Skill(22120, 0);
    const RowBytes group215 = Skill(22150, 1);
    const RowBytes group999 = Skill(29990, 0);
    // The choice falls through in steps: group, then category, then the first usable slot, and -1
    // when neither slot is usable. A group match on a low category 4 item ends the search, so 351
    // in both slots gives 0; without such an item the later match stands, so 350 in both gives 1.
    const struct {
        const char* name;
        const RowBytes* skill;  // null: no skill
        uint16_t slot0, slot1;
        int32_t expected;
    } cases[] = {
        {"no skill: the first usable slot", nullptr, 101, 102, 0},
        {"no skill, empty first slot", nullptr, 0, 102, 1},
        {"no skill, no weapon", nullptr, 0, 0, -1},
        {"911: the last usable slot", &lastWeapon, 101, 102, 1},
        {"911 with one weapon", &lastWeapon, 101, 0, 0},
        {"911 without weapons", &lastWeapon, 0, 0, -1},
        {"category 2 found in the second slot", &swordish, 101, 102, 1},
        {"category 4: the low item wins over the first match", &fourth, 904, 104, 1},
        {"category 4: the first match without a low item", &fourth, 904, 101, 0},
        {"no slot of the category: the first usable", &third, 101, 102, 0},
        {"group 220 from type 300", &group220, 101, 350, 1},
        {"group 212: the low item wins at once", &group212, 351, 351, 0},
        {"group 212 in the second slot", &group212, 350, 351, 1},
        {"group 220 twice without a low item: the last", &group220, 350, 350, 1},
        {"group 215 from the type's tens", &group215, 102, 352, 1},
        {"no slot of the group: by category", &group999, 102, 350, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = NewRecord();
        for (int slot = 0; slot < 2; ++slot) {
            const uint16_t id = slot == 0 ? c.slot0 : c.slot1;
            record->equip[slot].itemId = id;
            // An empty slot has both id 0 and kind 0; a filled one gets kind 1, which these tests
            // use for weapons.
            record->equip[slot].kind = id != 0 ? 1 : 0;
        }
        // The record takes the raw row bytes; they belong to the RowBytes objects above, which
        // outlive the loop.
        const uint8_t* row = c.skill != nullptr ? c.skill->bytes().data() : nullptr;
        EXPECT_EQ(record->mChooseWeaponSlot(row), c.expected);
    }
}

// ---------------------------------------------------------------- weapon-type experience

TEST(CharaRecordTypeExp, TheAttackTypesCounterGrowsByItsAptitude) {
    // The ceiling is a global, lowered so that 950 + 120 runs into it and put back at the end for
    // the tests that follow.
    const uint32_t savedMax = g_TypeExpMax;
    g_TypeExpMax = 1000;
    // The gain is (source word + own word + 120) x aptitude / 100: (30 + 50 + 120) x 50 / 100 =
    // 100 on top of 7 gives 107. With -500 the gain is -380, and 20 - 380 is held at 0.
    const struct {
        const char* name;
        uint8_t attackType;
        int16_t sourceWord, ownWord;
        uint8_t aptitude;
        uint32_t before;
        uint32_t after;  // in the counter of the attack type
    } cases[] = {
        {"(30 + 50 + 120) at 50 %", 3, 30, 50, 50, 7, 107},
        {"(0 + 0 + 120) at 150 %", 3, 0, 0, 150, 0, 180},
        {"held to the ceiling", 3, 0, 0, 100, 950, 1000},
        {"a negative sum never takes below 0", 3, -500, 0, 100, 20, 0},
        {"attack type 0 gains nothing", 0, 30, 50, 50, 7, 7},
        {"attack type 8 gains nothing", 8, 30, 50, 50, 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = NewRecord();
        source->word4468 = c.sourceWord;
        auto record = NewRecord();
        record->word4468 = c.ownWord;
        record->attackType = c.attackType;
        // Types 1 to 7 use counter type - 1. Types 0 and 8 have none, so counter 2 is watched for
        // them and must keep its 7.
        const int k = c.attackType >= 1 && c.attackType <= 7 ? c.attackType - 1 : 2;
        record->aptitude[k] = c.aptitude;
        record->masteryExp[k] = c.before;
        record->mAddTypeExp(source.get());
        EXPECT_EQ(record->masteryExp[k], c.after);
        for (int other = 0; other < 8; ++other) {
            if (other == k) continue;
            EXPECT_EQ(record->masteryExp[other], 0u) << other;
        }
    }
    g_TypeExpMax = savedMax;
}

// ---------------------------------------------------------------- magic use experience

// Magic 22125 belongs to class family 212 and asks for weapon kind 3; magic
// 750 is an innate one; passive 404 is worth 30.
class MagicUse : public ::testing::Test {
protected:
    void SetUp() override {
        mPartner = &g_GameWork.roster[5];
        mPartner->mClear();
        // Class 2120 is family 212, the one that magic 22125 names in its middle digits; byte4448
        // repeats the roster index that linkPartner refers to.
        mPartner->classId = 2120;
        mPartner->byte4448 = 5;
    }
    // The partner lives in the global roster, so it is emptied for later tests.
    void TearDown() override { mPartner->mClear(); }

    static void Know(stcCharaRecord* r, uint16_t magicId, uint32_t exp, uint8_t grows = 1) {
        const int i = r->magicCount;
        // Magic lists hold learn ids, not skill ids, so the id is converted before it is stored.
        r->magicId[i] = gLearnIdFromSkillId(magicId);
        r->magicExp[i] = exp;
        r->magicLevel[i] = 0;
        r->magicGrowFlag[i] = grows;
        r->magicCount = static_cast<int8_t>(i + 1);
    }

    BoundTable<clsMagicDat> mMagic{&g_MagicDat, MakePlainMember({Skill(22125, 3), Skill(750, 0)})};
    BoundTable<clsDataBase<stcSkillDat>> mSkills{&g_SkillDat, MakePlainMember({fixtures::SkillRow(404, 30)})};
    stcCharaRecord* mPartner = nullptr;
};

TEST_F(MagicUse, ALinkedPartnerOfTheMagicsClassTakesItAndRises) {
    auto record = NewRecord();
    record->aptitude[2] = 40;  // the user's aptitude for kind 3 sets the amount
    // A link needs both a non-zero linkActive and the partner's roster index; -1 marks the second
    // place as empty.
    record->linkActive = 6;
    record->linkPartner[0] = 5;
    record->linkPartner[1] = -1;
    Know(record.get(), 22125, 7);
    Know(mPartner, 22125, 20);
    record->mAddMagicUseExp(22125);
    // 20 + the aptitude of 40 = 60, which passes the 50 needed for level 1.
    EXPECT_EQ(mPartner->magicExp[0], 60u);
    EXPECT_EQ(mPartner->magicLevel[0], 1) << "25 x 1 x 2 = 50 reached";
    EXPECT_EQ(record->magicExp[0], 7u) << "the wielder gets nothing";
}

TEST_F(MagicUse, TheUserTakesItWhenNoPartnerOwnsTheMagic) {
    // The user gains 7 + 40 = 47 in the first two cases. Class 1010 is family 101, so the linked
    // partner does not count as an owner even though its list holds the magic.
    const struct {
        const char* name;
        uint16_t partnerClass;
        bool linked;
        uint8_t grows;
        uint32_t expected;
    } cases[] = {
        {"not linked", 2120, false, 1, 47},
        {"linked to a partner of another class", 1010, true, 1, 47},
        {"an entry that does not grow", 2120, false, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mPartner->classId = c.partnerClass;
        // The partner is shared by the cases; without this, Know would append another entry and
        // leave the earlier case's one at index 0.
        mPartner->magicCount = 0;
        Know(mPartner, 22125, 20);
        auto record = NewRecord();
        record->aptitude[2] = 40;
        record->linkActive = c.linked ? 6 : 0;
        record->linkPartner[0] = 5;
        record->linkPartner[1] = -1;
        Know(record.get(), 22125, 7, c.grows);
        record->mAddMagicUseExp(22125);
        EXPECT_EQ(record->magicExp[0], c.expected);
        EXPECT_EQ(record->magicLevel[0], 0) << "the user's own levels are not raised";
        EXPECT_EQ(mPartner->magicExp[0], 20u);
    }
}

TEST_F(MagicUse, InnateMagicGrowsByTheClassByteAndPassive404) {
    for (const bool with404 : {false, true}) {
        SCOPED_TRACE(with404 ? "with 404" : "without 404");
        // No aptitude is set: for innate magic the amount comes from derived[44] and classByte661,
        // with passive 404 adding its worth before the percentage is taken.
        auto record = NewRecord();
        record->classByte661 = 10;
        record->derived[44] = 20;
        if (with404) {
            record->equippedPassiveSlots = 1;
            record->equippedPassive[0] = 404;
        }
        Know(record.get(), 750, 0);
        record->mAddMagicUseExp(750);
        // (20 + 100) x 10 / 100 = 12; (20 + 100 + 30) x 10 / 100 = 15.
        EXPECT_EQ(record->magicExp[0], with404 ? 15u : 12u);
    }
}

// ---------------------------------------------------------------- committee keys


TEST(CharaRecordPairs, TheCommitteeOfAPairKey) {
    stcBaseLayout& layout = g_GameWork.baseLayout;
    // mPairListHasKey is asked with a committee id, not a pair key. It needs a piece of that id in
    // the layout, and the group that the committee hosts in the pair list: 4 leads to group 17,
    // which is listed.
    game_test::BindCommitteeGroups({{4, 17}, {9, 21}});
    layout.pieceCount = 2;
    layout.pieces[0].id = 4;
    layout.pieces[1].id = 12;
    auto record = NewRecord();
    record->mClearPairList();
    record->mAddPairEntry(17, 1);
    record->mAddPairEntry(21, 1);
    EXPECT_TRUE(record->mPairListHasKey(4));
    EXPECT_FALSE(record->mPairListHasKey(9)) << "committee 9 hosts group 21 but the layout holds no such piece";
    EXPECT_FALSE(record->mPairListHasKey(12)) << "committee 12 hosts no group";
    // The piece and the table row stay, so the answer for committee 4 now turns on the pair entry
    // alone.
    record->mRemovePairKey(17);
    EXPECT_FALSE(record->mPairListHasKey(4));
    // The layout and the committee table are global, so both are emptied again.
    layout.pieceCount = 0;
    layout.pieces[0].id = 0;
    layout.pieces[1].id = 0;
    game_test::BindCommitteeGroups({});
}

// ---------------------------------------------------------------- ending a link

// The partner's class magic leaves the list (not kept in the forgotten
// list); the rest stays in order.
TEST(CharaRecordLinks, EndingALinkForgetsThePartnersClassMagicOnly) {
    std::vector<RowBytes> rows;
    // 22121 and 22125 belong to family 212, that of the partner's class 2120; 22131 is family 213
    // and 10043 is outside it too. The order mixes them, so that removal has to close two gaps.
    for (uint16_t magic : {22121, 10043, 22125, 22131}) {
        rows.push_back(fixtures::MagicRow(magic));
        fixtures::WithMagicGrant(rows.back(), 0);
    }
    BoundTable<clsMagicDat> magic(&g_MagicDat, MakePlainMember(rows));
    stcCharaRecord& partner = g_GameWork.roster[7];
    partner.mClear();
    partner.classId = 2120;
    partner.flag6129 = 1;
    auto record = NewRecord();
    record->linkActive = 6;
    record->linkPartner[0] = 7;
    record->linkPartner[1] = -1;
    for (uint16_t id : {22121, 10043, 22125, 22131}) {
        const int i = record->magicCount;
        record->magicId[i] = gLearnIdFromSkillId(id);
        record->magicExp[i] = 50;
        record->magicLevel[i] = 1;
        record->magicCount = static_cast<int8_t>(i + 1);
    }
    // Returns the roster index of the partner it let go.
    EXPECT_EQ(record->mEndLink(0), 7);
    // Stops here on a wrong count, since the next lines read both entries.
    ASSERT_EQ(record->magicCount, 2);
    EXPECT_EQ(gSkillIdFromLearnId(record->magicId[0]), 10043);
    EXPECT_EQ(gSkillIdFromLearnId(record->magicId[1]), 22131);
    EXPECT_EQ(record->forgottenCount, 0);
    EXPECT_EQ(partner.flag6129, 0);
    partner.mClear();
}

}  // namespace
