// Enemy generation: levels, item ranks and equipment, resistances, spells,
// class magic and the passive skill, with gRand's draws logged in order, on
// enemymagic.dat, enemyskill.dat and char.dat rows the test writes.

#include "game/rt560e/field/unit/enemy_generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/chara_creation.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/game/rt560e/field/unit/spawn_scene.h"

namespace {

using fixtures::MakePlainMember;

// Holds one free-standing character record and the bytes behind the database tables. A test binds
// only the tables it needs, and the tables point into the vectors of this object.
class EnemyGeneration : public ::testing::Test {
protected:
    void SetUp() override {
        gClearGameFlags();
        g_GameWork.strengthLevel = 0;
        g_GameWork.g_MapType = 0;
        mRecord.mClear();
        // The class id has to match the id in the rows the tests write, and the slot counts leave
        // room for what is given, so an empty result is not caused by a lack of slots.
        mRecord.classId = 1010;
        mRecord.level = 50;
        mRecord.origin = 1;
        mRecord.classMagicSlots = 64;
        mRecord.equippedPassiveSlots = 3;
        mRecord.linkPartner[0] = mRecord.linkPartner[1] = -1;
    }
    void TearDown() override {
        gClearGameFlags();
        g_GameWork.strengthLevel = 0;
        g_GameWork.g_MapType = 0;
        // The tables are global but their rows belong to this fixture, so they are unbound before
        // the vectors are destroyed.
        Unbind(&g_EnemyMagicDat);
        Unbind(&g_EnemySkillDat);
        Unbind(&g_CharacterDat);
    }
    template <class Table>
    static void Unbind(Table* table) {
        table->mCount = 0;
        table->mRows = nullptr;
    }
    // The rows begin after the first 4 bytes of the built member. The table keeps a pointer into
    // the vector, so that vector must outlive the binding, and binding again through the same
    // vector replaces the earlier rows.
    template <class Table, class Row>
    void Bind(Table* table, const std::vector<fixtures::RowBytes>& rows, std::vector<uint8_t>* keep) {
        *keep = MakePlainMember(rows);
        table->mCount = static_cast<uint16_t>(rows.size());
        table->mRows = reinterpret_cast<Row*>(keep->data() + 4);
    }
    // An id of 0 marks an empty slot. The others are returned in slot order, so a test can compare
    // ids and order at once.
    std::vector<uint16_t> Granted() const {
        std::vector<uint16_t> ids;
        for (uint16_t id : mRecord.classMagic)
            if (id != 0) ids.push_back(id);
        return ids;
    }

    stcCharaRecord mRecord;
    std::vector<uint8_t> mMagicRows, mSkillRows, mClassRows;
};

// ---------------------------------------------------------------- levels

TEST_F(EnemyGeneration, LevelTiersCountTheTableEntriesReached) {
    const struct {
        int32_t level, tier;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {95, 21}, {7900, 38}, {9998, 38}, {9999, 60}};
    for (const auto& c : cases) EXPECT_EQ(gLevelTier(c.level), c.tier) << c.level;
}

TEST_F(EnemyGeneration, ItemWorldLevelsFollowTheRankAndTheDifficulty) {
    stcItemWork item;
    const struct {
        const char* name;
        int32_t rank, floor, difficulty;
        bool plainFlag;
        // The two results differ in two ways: flag 3400 lifts the difficulty from the enemy level
        // but not from the base level, and only the enemy level is seen held to 9999 while the
        // base goes on to 24040.
        int32_t level, base;
    } cases[] = {
        {"rank 1 on floor 0", 1, 0, 0, false, 3, 3},
        {"rank 38", 38, 0, 0, false, 103, 103},
        {"rank 39 is 3000", 39, 0, 0, false, 150, 150},
        {"rank 40 is 6000", 40, 0, 0, false, 300, 300},
        {"difficulty 5 doubles and adds 10", 1, 0, 5, false, 16, 16},
        {"flag 3400 ignores the difficulty", 1, 0, 5, true, 3, 16},
        {"held to 9999", 40, 100, 20, false, 9999, 24040},
        {"at least 2", 0, 0, 0, false, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gClearGameFlags();
        if (c.plainFlag) gSetGameFlag(3400);
        g_GameWork.strengthLevel = static_cast<uint8_t>(c.difficulty);
        item.mClear();
        item.itemId = 1;
        item.rankOverride = static_cast<uint8_t>(c.rank);
        // The expected levels hold for this rank only, so the row stops here if the override does
        // not take effect.
        ASSERT_EQ(item.mGetRank(), c.rank);
        EXPECT_EQ(gCalcItemWorldEnemyLevel(&item, c.floor), c.level);
        EXPECT_EQ(gCalcItemWorldBaseLevel(&item, c.floor), c.base);
    }
    const struct {
        int32_t level, difficulty, scaled;
    } scale[] = {{10, 0, 10}, {10, 5, 30}, {0, 0, 1}, {9000, 5, 9999}};
    for (const auto& c : scale) {
        gClearGameFlags();
        g_GameWork.strengthLevel = static_cast<uint8_t>(c.difficulty);
        EXPECT_EQ(gScaleEnemyLevel(c.level), c.scaled) << c.level;
    }
}

TEST_F(EnemyGeneration, ItemRanksTakeFourOrFiveDraws) {
    const struct {
        const char* name;
        int32_t n;
        std::vector<int32_t> script;
        int32_t rank;
        std::vector<int32_t> asked;
    } cases[] = {
        {"plain", 9, {3, 50, 2}, 6, {9, 100, 3}},
        {"the extra step", 9, {3, 10, 2}, 8, {9, 100, 3}},
        {"held at 39, then brought to 37 or 38", 120, {0, 99, 0, 10, 1}, 34, {120, 100, 3, 100, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::RuleDraws draws(1, c.script);
        EXPECT_EQ(gRollEnemyItemRank(c.n), c.rank);
        // The ranges are compared as well as the rank, since one draw more or less would hand
        // every later scripted answer to the wrong question.
        EXPECT_EQ(draws.asked(), c.asked);
    }
}

// ---------------------------------------------------------------- resistances and spells

TEST_F(EnemyGeneration, ResistancesAlwaysHoldEachValueOnce) {
    // These rounds run without a script. Sorting removes the order, so the check is that -50, 0
    // and 50 are each present once, whichever element got them.
    for (int32_t round = 0; round < 40; ++round) {
        gRollElementResists(&mRecord);
        std::vector<int> seen(mRecord.elementValue, mRecord.elementValue + 3);
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(seen, (std::vector<int>{-50, 0, 50}));
    }
    // Draws 0, 1 and 2 stand for -50, 0 and 50. The first 1 gives 0; the second 1 is taken, so the
    // 2 after it gives 50; two more 2s are rejected before the 0 gives -50. That makes six draws
    // for three elements.
    fixtures::RuleDraws draws(1, {1, 1, 2, 2, 2, 0});
    gRollElementResists(&mRecord);
    EXPECT_EQ(mRecord.elementValue[0], 0);
    EXPECT_EQ(mRecord.elementValue[1], 50);
    EXPECT_EQ(mRecord.elementValue[2], -50);
    EXPECT_EQ(draws.asked(), (std::vector<int32_t>{3, 3, 3, 3, 3, 3})) << "redrawn until new";
}

TEST_F(EnemyGeneration, SpellsFollowTheStrongestElementInTheirDrawOrder) {
    // The highest value sits at index 1, so the strongest element adds 10 x 1 to the spell id.
    mRecord.elementValue[0] = -50, mRecord.elementValue[1] = 50, mRecord.elementValue[2] = 0;
    // P: a 50, b 30 -> 50 x 100 / 100 = 50 (tiers 1, 10, 40: f = 3); the
    // chance passes; one spell: the strongest element (1) by 10 < 70, no
    // switch to 3, tier 2 -> 701 + 10 + 2 = 713; no 801 row.
    fixtures::RuleDraws draws(1, {50, 30, 10, 0, 10, 80, 2, 90, 50, 9, 3});
    gGiveGeneratedEnemySpells(&mRecord, 60);
    EXPECT_EQ(Granted(), (std::vector<uint16_t>{713}));
    EXPECT_EQ(draws.asked(), (std::vector<int32_t>{100, 81, 100, 3, 100, 100, 3, 100, 100, 10, 10}));
}

TEST_F(EnemyGeneration, NoSpellWhenTheChanceFails) {
    // The third draw equals the chance of 60 passed below and fails, so a draw has to be lower
    // than the chance. Nothing is drawn after it.
    fixtures::RuleDraws draws(1, {50, 30, 60});
    gGiveGeneratedEnemySpells(&mRecord, 60);
    EXPECT_TRUE(Granted().empty());
    EXPECT_EQ(draws.count(), 3);
}

// ---------------------------------------------------------------- class magic

TEST_F(EnemyGeneration, OneCandidateIsNeverGivenAndThreeGiveAtMostTwo) {
    const struct {
        const char* name;
        // Each pair is a class magic id and the level it needs.
        std::vector<std::pair<uint16_t, uint16_t>> row;
        std::vector<int32_t> script;
        size_t givenAtMost;
    } cases[] = {
        // P = 50: limit 4; the chance passes; 1 + 2 = 3 to give.
        {"one candidate", {{11001, 1}}, {50, 30, 0, 2, 0}, 0},
        {"three candidates", {{11001, 1}, {11002, 1}, {11003, 1}}, {50, 30, 0, 2, 0, 50, 5, 1, 0, 50, 5, 1, 0}, 2},
        {"a candidate above the level", {{11001, 1}, {11002, 90}}, {50, 30, 0, 2, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Magic given in an earlier row would still fill the slots, so the record is cleared and
        // the fields needed here are set anew.
        mRecord.mClear();
        mRecord.classId = 1010;
        mRecord.level = 50;
        mRecord.origin = 1;
        mRecord.classMagicSlots = 64;
        Bind<clsDataBase<stcEnemyMagicDat>, stcEnemyMagicDat>(&g_EnemyMagicDat, {fixtures::EnemyMagicRow(1010, c.row)},
                                                             &mMagicRows);
        fixtures::RuleDraws draws(1, c.script);
        gGiveGeneratedEnemyMagic(&mRecord, 50);
        EXPECT_LE(Granted().size(), c.givenAtMost);
        // Despite the name of the field, the count has to match exactly: with three candidates and
        // 3 to give, exactly 2 are given.
        if (c.givenAtMost == 0) EXPECT_TRUE(Granted().empty());
        else EXPECT_EQ(Granted().size(), c.givenAtMost);
    }
}

TEST_F(EnemyGeneration, MagicAndSkillsAreWithheldOnMapType6AndUnderFlag3437) {
    // Both tables hold usable entries and the chance passed below is 100, so only the map type or
    // the flag can be what withholds them.
    Bind<clsDataBase<stcEnemyMagicDat>, stcEnemyMagicDat>(&g_EnemyMagicDat,
                                                         {fixtures::EnemyMagicRow(1010, {{11001, 1}, {11002, 1}})},
                                                         &mMagicRows);
    Bind<clsDataBase<stcEnemySkillDat>, stcEnemySkillDat>(&g_EnemySkillDat, {fixtures::EnemySkillRow(1010, {{300, 1}}, {})},
                                                         &mSkillRows);
    for (int32_t which = 0; which < 2; ++which) {
        gClearGameFlags();
        // Each condition is tried alone: map type 6 with the flag clear, then the flag on map type
        // 0.
        g_GameWork.g_MapType = which == 0 ? 6 : 0;
        if (which == 1) gSetGameFlag(3437);
        fixtures::RuleDraws draws(1);
        gGiveGeneratedEnemyMagic(&mRecord, 100);
        gGiveGeneratedEnemySkill(&mRecord, 100);
        // No draw at all means the functions leave before rolling, so a withheld enemy does not
        // shift the random sequence.
        EXPECT_EQ(draws.count(), 0);
        EXPECT_TRUE(Granted().empty());
        EXPECT_EQ(mRecord.equippedPassive[0], 0);
    }
}

// ---------------------------------------------------------------- passive skill

TEST_F(EnemyGeneration, ThePassiveComesFromTheSecondListTwoTimesInThree) {
    Bind<clsDataBase<stcEnemySkillDat>, stcEnemySkillDat>(
        &g_EnemySkillDat, {fixtures::EnemySkillRow(1010, {{300, 1}, {301, 99}}, {{400, 1}, {401, 1}, {12000, 1}})},
        &mSkillRows);
    const struct {
        const char* name;
        std::vector<int32_t> script;
        uint16_t id;
        std::vector<int32_t> asked;
    } cases[] = {
        {"the second list", {0, 65, 1}, 401, {100, 100, 3}},
        {"the first list", {0, 66, 0}, 300, {100, 100, 1}},
        {"an id above 10000 gives 0", {0, 10, 2}, 0, {100, 100, 3}},
        {"the chance fails", {80}, 0, {100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The passive of the previous row has to go, or a row that expects 0 would read the old
        // id.
        for (uint16_t& id : mRecord.equippedPassive) id = 0;
        mRecord.equippedPassiveCount = 0;
        fixtures::RuleDraws draws(1, c.script);
        gGiveGeneratedEnemySkill(&mRecord, 70);
        EXPECT_EQ(mRecord.equippedPassive[0], c.id);
        EXPECT_EQ(draws.asked(), c.asked);
    }
}

// ---------------------------------------------------------------- equipment

TEST_F(EnemyGeneration, EquipmentDrawsTheWeaponKindAndThreeItemChances) {
    Bind<clsDataBase<stcCharacterDat>, stcCharacterDat>(&g_CharacterDat, {fixtures::ClassRow(1010, 0, 0, 0)},
                                                       &mClassRows);
    // Points the record at the single class row bound above.
    mRecord.classRow = 0;
    mRecord.level = 1;  // tier 1: n = 0 + 1 + 1 = 2
    mRecord.aptitude[2] = 8;
    // Rank: r1 0, r2 50, r3 0 -> 2 / 3 + 1 = 1; weapon w 10 < 70, kind 2 + 1;
    // the three item chances fail.
    fixtures::RuleDraws draws(1, {0, 50, 0, 10, 2, 10, 10, 10});
    gEquipGeneratedEnemy(&mRecord, 0);
    EXPECT_EQ(draws.asked(), (std::vector<int32_t>{2, 100, 3, 100, 7, 100, 100, 100}));
    // Kind 3 is stored at index 2, for the aptitude as well as for the experience: 7 x 10 = 70.
    EXPECT_EQ(mRecord.masteryExp[2], (1u * 4 + 3) * (8 + 2));
    EXPECT_EQ(mRecord.equip[1].itemId, 0);
}

// ---------------------------------------------------------------- monster weapons

// A 1020 wielder (category 0, level 10, mastery rate 5 for kind 3) holding a
// kind-5 item in its weapon slot, among class rows of category 1 (monsters)
// with their weapon kinds.
class MonsterWeapon : public unittest::SpawnScene {
protected:
    void SetUp() override {
        SpawnScene::SetUp();
        std::vector<fixtures::RowBytes> rows;
        auto add = [&](uint16_t classId, uint8_t category, uint8_t weaponKind) {
            // The class id is passed a second time as a row value, so each class row can be told
            // from the others by it.
            fixtures::RowBytes row = fixtures::ClassRow(classId, static_cast<int16_t>(classId), 0, category);
            row.u8(kClassRowDisplayType, 1).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
            // HP 100 and SP 10 by level, the row's own resistances: a spawn
            // makes no draw of its own.
            row.u16(kClassRowStats, 100).u16(kClassRowStats + 2, 10).u8(kClassRowFixedResists, 1);
            row.u8(kClassRowWeaponKind, weaponKind);
            rows.push_back(row);
        };
        add(1020, 0, 3);
        add(2013, 1, 3);
        add(2016, 1, 3);  // last digit above 5
        add(2023, 1, 2);
        add(2035, 1, 3);
        add(1030, 0, 3);  // no monster
        // The table points into this vector, so it is a member and not a local of the set-up.
        mRows = MakePlainMember(rows);
        g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(mRows.data() + 4);
        mWielder = Record(0, 1020);
        mWielder->origin = 1;
        mWielder->level = 10;
        mWielder->linkPartner[0] = mWielder->linkPartner[1] = -1;
        // Index 2 belongs to weapon kind 3, the kind the scripted draw picks later.
        mWielder->aptitude[2] = 5;
        mWielder->equip[0].mClear();
        mWielder->equip[0].itemId = 501;
        mWielder->equip[0].kind = 5;
        // Index 4 belongs to kind 5, the kind of the held item. A value other than 0 makes its
        // removal visible.
        mWielder->masteryExp[4] = 999;
    }
    stcCharaRecord* mWielder = nullptr;
    std::vector<uint8_t> mRows;
};

TEST_F(MonsterWeapon, ClassesOfTheKindUpToTheDigitLimit) {
    const struct {
        const char* name;
        int32_t kind, limit;
        std::vector<int32_t> answers, asked;
        int32_t classId;
    } cases[] = {
        {"kind 3, digits 0-5", 3, 5, {1}, {2}, 2035},
        {"kind 3, every digit", 3, 9, {1}, {3}, 2016},
        {"any kind", -1, 5, {1}, {3}, 2023},
        {"no class of kind 7: nothing drawn", 7, 9, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::RuleDraws draws(1, c.answers);
        EXPECT_EQ(gPickRandomMonsterClass(c.kind, c.limit), c.classId);
        EXPECT_EQ(draws.asked(), c.asked);
    }
}

TEST_F(MonsterWeapon, AMonsterOfTheKindBecomesTheWeapon) {
    const struct {
        const char* name;
        int32_t kind;
        std::vector<int32_t> answers, asked;
        int32_t result;
        int16_t linkedClass;
    } cases[] = {
        // The last draw is the spawned unit's own set-up draw (its thief row,
        // of the scene's empty THIEF table).
        {"a drawn kind: 2 + 1", -1, {10, 2, 0}, {100, 7, 2, 0}, 43, 2013},
        {"the given kind; the kind draw is made all the same", 2, {69, 6, 0}, {100, 7, 1, 0}, 43, 2023},
        {"no monster of the kind", 7, {10, 0}, {100, 7}, -1, -1},
        {"the chance fails", -1, {70}, {100}, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A row changes the wielder, its item and the battle units, so the whole scene is rebuilt
        // by hand, which also sets the wielder pointer again.
        TearDown();
        SetUp();
        fixtures::RuleDraws draws(1, c.answers);
        EXPECT_EQ(gGiveMonsterWeapon(mWielder, 0, c.kind), c.result);
        EXPECT_EQ(draws.asked(), c.asked);
        // A link is written only on success; both other results leave the class at 0.
        EXPECT_EQ(mWielder->linkClassId[0], c.result > 0 ? c.linkedClass : 0);
        if (c.result == 0) {
            EXPECT_EQ(mWielder->equip[0].itemId, 501) << "the held item stays";
            EXPECT_EQ(mWielder->masteryExp[4], 999u);
            continue;
        }
        EXPECT_EQ(mWielder->masteryExp[4], 0u) << "the held item went with its kind's experience";
        if (c.result < 0) {
            EXPECT_EQ(mWielder->equip[0].itemId, 0);
            continue;
        }
        EXPECT_NE(mWielder->linkActive, 0);
        // The link names the monster by a byte of its record, which can still be read through the
        // unit after the unit is released.
        EXPECT_EQ(mWielder->linkPartner[0], g_BattleUnits[0].mRecord->byte4448);
        EXPECT_EQ(g_BattleUnits[0].mActive, 0) << "the monster's unit is released";
        // In the row without a given kind, the scripted draw of 2 makes it 3. The wielder's
        // aptitude of 5 then gives 43 x (5 + 2) = 301.
        const int32_t kind = c.kind == -1 ? 3 : c.kind;
        EXPECT_EQ(mWielder->masteryExp[kind - 1], 43u * (mWielder->aptitude[kind - 1] + 2u));
    }
}

// The three refusals come before any draw and before the held item is touched: a wielder of
// category 1, slot 4 where 0 to 3 are valid, and no wielder at all.
TEST_F(MonsterWeapon, NotForAMonsterOrASlotOutsideTheFour) {
    fixtures::RuleDraws draws;
    stcCharaRecord* monster = Record(1, 2013);
    EXPECT_EQ(gGiveMonsterWeapon(monster, 0, 3), 0);
    EXPECT_EQ(gGiveMonsterWeapon(mWielder, 4, 3), 0);
    EXPECT_EQ(gGiveMonsterWeapon(nullptr, 0, 3), 0);
    EXPECT_EQ(draws.count(), 0);
    EXPECT_EQ(mWielder->equip[0].itemId, 501);
}

}  // namespace
