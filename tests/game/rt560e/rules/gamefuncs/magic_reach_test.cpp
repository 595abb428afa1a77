/*
 * Checks how a magic row's paired columns are read, where one of two values is picked from the
 * caster's weapon, class and merge state. The fixture binds small tables for magic, power, SP
 * cost, items and classes, and gives every pair distinct values so that a wrong pick shows. One
 * parameterized test sends each case through gUsesWeaponMagicVariant and then through the getters,
 * which must all agree with it. The last test covers missing rows and columns outside the range.
 */
#include "game/rt560e/rules/gamefuncs/magic_reach.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::MakePlainMember;
using fixtures::RowBytes;
using game_test::BoundTable;

using game_test::NewRecord;

// Magic 5 has every column pair as (plain, variant) and needs weapon kind 3;
// magic 6 has the same columns and no weapon kind. Items: 101 of category 4,
// 102 of another category.
RowBytes PairedRow(uint16_t id, uint8_t weaponKind) {
    // The u16 values at 44 and 46 name power rows and those at 48 and 50 SP cost rows; the other
    // pairs hold their values directly. Byte 328 is the weapon kind that the row asks for.
    RowBytes row = fixtures::MagicRow(id);
    row.u16(44, 1).u16(46, 2).u16(48, 1).u16(50, 2);
    row.u8(323, 11).u8(324, 12).u8(328, weaponKind).u8(331, 3).u8(332, 5).u8(333, 1).u8(334, 2);
    row.u16(336, 30).u16(338, 31).u8(342, 21).u8(343, 22).u8(344, 0).u8(345, 2);
    row.u8(346, 6).u8(347, 7).u8(348, 8).u8(349, 9).u8(350, id == 5 ? 1 : 0);
    return row;
}

class MagicReach : public ::testing::Test {
protected:
    BoundTable<clsMagicDat> mMagic{&g_MagicDat, MakePlainMember({PairedRow(5, 3), PairedRow(6, 0)})};
    BoundTable<clsDataBase<stcMagicPowerDat>> mPower{
        &g_MagicPowerDat, MakePlainMember({fixtures::CostRow(1, {100, 110}), fixtures::CostRow(2, {200, 210})})};
    BoundTable<clsDataBase<stcMagicSpendSPDat>> mCost{
        &g_MagicSpendSPDat, MakePlainMember({fixtures::CostRow(1, {10, 11}), fixtures::CostRow(2, {20, 21})})};
    BoundTable<clsItemDat> mItems{&g_ItemDat,
                                  MakePlainMember({fixtures::ItemRow(101, 1, 0).u8(kItemCategory, 4),
                                                   fixtures::ItemRow(102, 1, 0).u8(kItemCategory, 2)})};
    // The record's classRow is a position in this table, not a class id: 0 is the first row, and 1
    // is the second, whose class is of kind 1.
    BoundTable<clsDataBase<stcCharacterDat>> mClasses{
        &g_CharacterDat, MakePlainMember({fixtures::ClassRow(1010), fixtures::ClassRow(1020, 0, 0, 1)})};
    std::unique_ptr<stcCharaRecord> mRecord = NewRecord();
    static constexpr size_t kItemCategory = 235;

    // Sets only the two fields that the choice reads; the rest of the slot stays as NewRecord left
    // it.
    void Hold(int32_t slot, uint16_t itemId, uint8_t kind) {
        mRecord->equip[slot].itemId = itemId;
        mRecord->equip[slot].kind = kind;
    }
};

// Who reads the variant: the weapon in the chosen slot must be of the row's
// kind and category 4; a class of kind 1 reads it only while merged.
struct VariantCase {
    const char* name;
    uint16_t magic;
    uint16_t classRow;
    int8_t merged;
    // 0 leaves the weapon slot empty.
    uint16_t item;
    uint8_t itemKind;
    bool variant;
};

// Joins the table fixture with a parameter, so each case runs with fresh tables and a fresh
// record.
class WeaponVariant : public MagicReach, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(WeaponVariant, ColumnChoice) {
    const VariantCase& c = GetParam();
    mRecord->classRow = c.classRow;
    mRecord->merge.memberCount = c.merged;
    if (c.item != 0) Hold(0, c.item, c.itemKind);
    const stcMagicDatRow* row = g_MagicDat.mFindRow(c.magic);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(gUsesWeaponMagicVariant(mRecord.get(), row), c.variant);
    // Most pairs differ by one, so the plain value + v covers them; range (3 or 5) and knockback
    // (0 or 2) do not.
    const int32_t v = c.variant ? 1 : 0;
    EXPECT_EQ(gGetMagicAttackMapId(mRecord.get(), row), 30 + v);
    EXPECT_EQ(gGetMagicRangeForUnit(mRecord.get(), row), c.variant ? 5 : 3);
    EXPECT_EQ(gGetMagicVerticalReachForUnit(mRecord.get(), row), 1 + v);
    EXPECT_EQ(gGetMagicKnockback(mRecord.get(), row), 2 * v);
    EXPECT_EQ(gHasMagicKnockback(mRecord.get(), row), c.variant);
    EXPECT_EQ(gGetMagicKnockbackRise(mRecord.get(), row), 6 + v);
    EXPECT_EQ(gGetMagicKnockbackDrop(mRecord.get(), row), 8 + v);
    EXPECT_EQ(gGetMagicTacticsValueA(mRecord.get(), row), 11 + v);
    EXPECT_EQ(gGetMagicTacticsValueB(mRecord.get(), row), 21 + v);
    // Two steps: the variant picks power row 1 or 2, then the last argument picks the column, so
    // variant and column 1 give 210.
    EXPECT_EQ(gGetMagicPowerValue(mRecord.get(), row, 1), c.variant ? 210u : 110u);
    EXPECT_EQ(gGetMagicSpCostValue(mRecord.get(), row, 0), c.variant ? 20u : 10u);
}

// The first row meets every condition, and the next four each break one. For a class of kind 1 the
// weapon does not matter: a matching one fails without a merge, and a merged unit gets the variant
// with no weapon and a row that asks for none.
const VariantCase kVariantCases[] = {
    {"MatchingWeapon", 5, 0, 0, 101, 3, true},
    {"OtherWeaponKind", 5, 0, 0, 101, 4, false},
    {"NotCategoryFour", 5, 0, 0, 102, 3, false},
    {"NoWeapon", 5, 0, 0, 0, 0, false},
    {"RowWithoutWeaponKind", 6, 0, 0, 101, 3, false},
    {"KindOneNotMerged", 5, 1, 0, 101, 3, false},
    {"KindOneMerged", 6, 1, 1, 0, 0, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, WeaponVariant, ::testing::ValuesIn(kVariantCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MagicReach, MissingRowsAndColumnsGiveZero) {
    RowBytes orphan = PairedRow(7, 0);
    orphan.u16(44, 9).u16(48, 0);
    BoundTable magic(&g_MagicDat, MakePlainMember({orphan}));
    const stcMagicDatRow* row = g_MagicDat.mFindRow(7);
    EXPECT_EQ(gGetMagicPowerValue(mRecord.get(), row, 0), 0u);   // row 9 is not there
    EXPECT_EQ(gGetMagicSpCostValue(mRecord.get(), row, 0), 0u);  // id 0
    EXPECT_EQ(gGetMagicPowerValue(mRecord.get(), nullptr, 0), 0u);
    // Binds g_MagicDat again, so the row has to be looked up anew. Its power row 1 exists, which
    // leaves the column numbers 12 and -1 as the only reason for the zeros.
    BoundTable magic2(&g_MagicDat, MakePlainMember({PairedRow(5, 0)}));
    row = g_MagicDat.mFindRow(5);
    EXPECT_EQ(gGetMagicPowerValue(mRecord.get(), row, 12), 0u);
    EXPECT_EQ(gGetMagicPowerValue(mRecord.get(), row, -1), 0u);
    // Returns a position, not an id: row id 2 is second in the table, hence 1. Absent ids and id 0
    // give -1.
    EXPECT_EQ(gFindPowerRowIndex(&g_MagicPowerDat, 2), 1);
    EXPECT_EQ(gFindPowerRowIndex(&g_MagicSpendSPDat, 0), -1);
    EXPECT_EQ(gFindPowerRowIndex(&g_MagicSpendSPDat, 3), -1);
    EXPECT_TRUE(gCanTeachMagicOnward(row));
}

}  // namespace
