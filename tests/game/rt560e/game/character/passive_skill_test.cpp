/*
 * Checks which sources let a character record hold a passive skill and what value the lookup
 * returns. Each test starts from a scene built on a loaded game-work image, with one roster record
 * and small skill and post tables. It then writes one or more sources into the record or the
 * globals and asks gHasPassiveSkill and mGetPassiveSkillValue. The two answers are checked apart
 * because a skill can be held and still be worth 0. The lookup reads global state, so table-driven
 * tests rebuild the scene between cases.
 */
#include "game/rt560e/game/character/passive_skill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/game_work_writer.h"
#include "game/rt560e/game/gamefuncs/group_data.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using fixtures::MakePlainMember;
using fixtures::SkillRow;
using game_test::BoundTable;

// Passive ids of the scene: (value, HP threshold percent).
constexpr int32_t kPlain = 40;      // 7, 100
constexpr int32_t kLowHp = 41;      // 20, 50
constexpr int32_t kOther = 42;      // 3, 100
constexpr int32_t kArmy = 45;       // 30, threshold and percent 50
constexpr int32_t kObject = 46;     // 4, 100
constexpr int32_t kUnknown = 47;    // no row
constexpr int32_t kPosted = 48;     // 6, 100
constexpr int32_t kPost = 3;        // MinistryMap post granting kPosted

// Where each record's battle unit stands (the battle units' reader); the
// cell codes are the map's own deck side grid.
struct MapFake {
    // Keyed by record address. A record without an entry counts as having no battle unit, which is
    // how several cases switch the object and floor sources off.
    static inline std::map<const stcCharaRecord*, std::pair<int32_t, int32_t>> units;
    // On false the outputs stay unwritten, so a caller may read cx and cz only after true.
    static bool Cell(const stcCharaRecord* record, int32_t* cx, int32_t* cz) {
        auto it = units.find(record);
        if (it == units.end()) return false;
        *cx = it->second.first;
        *cz = it->second.second;
        return true;
    }
    // cx is the major index of the grid. A cell left unpainted since the last clear reads as code
    // 255 through gGetRecordCellCode.
    static void Deck(int32_t cx, int32_t cz, uint8_t side) { g_ShipPartGrid[cx * kShipGridSide + cz] = side; }
};

// Floor rules: the survival run's crew skills, passive kObject with values
// (9, 1) at 100 percent, kLowHp with (12, 0) at 200 percent.
void UseFloorRules() {
    // Game flag 3433 is not set here. The rules take effect only when the caller sets it too, and
    // one case leaves it out on purpose to show that they are then ignored.
    g_SurvivalWork.mSubMode = 0;
    auto fill = [](stcPassiveValue& s, int32_t id, int8_t a, int8_t b, uint8_t percent) {
        // Clearing the whole entry first keeps leftovers of an earlier case out of the fields that
        // are not assigned below.
        std::memset(&s, 0, sizeof s);
        s.skillId = static_cast<int16_t>(id);
        s.valueA = a;
        s.valueB = b;
        // The percent is the second byte of word4, written through a byte pointer so the rest of
        // the word stays 0. It is unsigned: 200 would not fit the int8_t used for the two values.
        reinterpret_cast<uint8_t*>(&s.word4)[1] = percent;
    };
    // The rules sit in entries 0 and 3, so finding kLowHp takes a search that goes on past the
    // first entry.
    fill(g_SurvivalWork.mSkills[0], kObject, 9, 1, 100);
    fill(g_SurvivalWork.mSkills[3], kLowHp, 12, 0, 200);
}

// The first group data record (map types 6 and 7) holds a piece of
// committee 5, whose group 9 the record's pair list names, granting kArmy.
void GrantArmyThroughGroupData(stcCharaRecord& record) {
    // The grant is a chain: piece id 5 maps to group 9 through this binding, and the record
    // belongs to group 9 through pairKey[0]. If any link differs, the skill is not granted; a case
    // below changes the key to 8 to break it.
    game_test::BindCommitteeGroups({{5, 9}});
    stcGroupData& group = g_GroupData[0];
    // The clear must come before the piece is written, or it would wipe the grant.
    gClearGroupData(&group);
    group.block.pieces[0].id = 5;
    group.block.pieces[0].grantedSkill = kArmy;
    group.block.pieceCount = 1;
    record.pairKey[0] = 9;
    record.pairCount = 1;
}

// slots is the usable count, not the highest index. With slot 2 and slots 2 the id is stored at
// index 2 while only indexes 0 and 1 are usable, so the skill is not held.
void GiveOwn(stcCharaRecord& r, int32_t id, int32_t slot, int32_t slots) {
    r.equippedPassive[slot] = static_cast<uint16_t>(id);
    r.equippedPassiveSlots = static_cast<uint16_t>(slots);
}

class PassiveLookup : public ::testing::Test {
protected:
    void SetUp() override {
        const fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        // The image is loaded before the changes below because it fills g_GameWork, where the
        // roster record, seats and posts live; loading it later would overwrite the scene.
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        gClearGameFlags();
        g_PassiveUnitCellHook = MapFake::Cell;
        MapFake::units.clear();
        gClearShipPartGrid();
        g_GameWork.worldBlock.mReset();
        // Points into the global roster and owns nothing. Tests may write through it freely
        // because the next SetUp clears the record again.
        mRecord = &g_GameWork.roster[0];
        mRecord->mClear();
        // The post cases assign character 11 to the post, so this number is what links the record
        // to it.
        mRecord->charaNumber = 11;
        // No seat. 0 would not do as the empty mark, since it is a valid seat that SourcesAddUp
        // uses.
        mRecord->seatIndex = -1;
        // stat[0] is the maximum HP and the base of the thresholds. At full HP a 50 percent skill
        // such as kLowHp is worth 0 until a test lowers hp or raises the base.
        mRecord->stat[0] = 1000;
        mRecord->hp = 1000;
        g_GameWork.rosterCount = 1;
    }
    void TearDown() override {
        gResetRandomFloorState();
        gClearGroupData(&g_GroupData[0]);
        game_test::BindCommitteeGroups({});
        // The hook is a global pointer to this file's fake, so it is taken out to keep later tests
        // from reading MapFake::units.
        g_PassiveUnitCellHook = nullptr;
        gClearShipPartGrid();
        gClearGameFlags();
        const fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
    }

    // Gives a later case of a table the state a separate test would start with. The bound skill
    // and post tables are fixture members and stay bound throughout.
    void Reset() {
        TearDown();
        SetUp();
    }
    void Own(int32_t id) { GiveOwn(*mRecord, id, 0, 1); }

    // kUnknown is left without a row on purpose, so a test can hold an id whose value cannot be
    // looked up.
    BoundTable<clsDataBase<stcSkillDat>> mSkills{
        &g_SkillDat, MakePlainMember({SkillRow(kPlain, 7), SkillRow(kLowHp, 20, 0, 50), SkillRow(kOther, 3),
                                      SkillRow(kArmy, 30, 0, 50), SkillRow(kObject, 4),
                                      SkillRow(kPosted, 6)})};
    // The post case expects 12 for kPosted, twice the 6 in its skill row, so a post does not
    // simply add the row's value.
    BoundTable<clsDataBase<stcMinistryMapData>> mPosts{&g_MinistryMapData,
                                                       MakePlainMember({fixtures::MinistryRow(kPost, 0, kPosted)})};
    stcCharaRecord* mRecord = nullptr;
};

// Each source alone, with a case beside it that the source must not pass.
TEST_F(PassiveLookup, EachSourceAlone) {
    struct Case {
        const char* name;
        int32_t id;
        // Runs after the scene is rebuilt and may change globals as well as the record. What it
        // changes must be something SetUp or TearDown restores, or it leaks into the next case.
        std::function<void(stcCharaRecord&)> give;
        bool has;
        int32_t value;
    };
    const Case cases[] = {
        {"own slot", kPlain, [](stcCharaRecord& r) { GiveOwn(r, kPlain, 0, 1); }, true, 7},
        {"own slot beyond the usable count", kPlain, [](stcCharaRecord& r) { GiveOwn(r, kPlain, 2, 2); },
         false, 0},
        {"item", kOther,
         [](stcCharaRecord& r) {
             // The item id matters as much as the habit: the next case sets the same habitExtra
             // with no item and gets nothing.
             r.equip[2].itemId = 5;
             r.equip[2].habitExtra = kOther;
         },
         true, 3},
        {"item slot without an item", kOther, [](stcCharaRecord& r) { r.equip[2].habitExtra = kOther; },
         false, 0},
        {"seat", kOther,
         [](stcCharaRecord& r) {
             r.seatIndex = 4;
             // seatIndex counts from the floor's first seat, so the record's seat 4 is entry
             // floorFirstSeat + 4 of the global array.
             g_GameWork.seats[g_GameWork.floorFirstSeat + 4].value88 = kOther;
         },
         true, 3},
        {"seat of another side", kOther,
         [](stcCharaRecord& r) {
             r.seatIndex = 4;
             r.origin = 1;
             g_GameWork.seats[g_GameWork.floorFirstSeat + 4].value88 = kOther;
         },
         false, 0},
        {"post", kPosted, [](stcCharaRecord&) { g_GameWork.worldBlock.mAssign(kPost, 11); }, true, 12},
        {"post of another side", kPosted,
         [](stcCharaRecord& r) {
             g_GameWork.worldBlock.mAssign(kPost, 11);
             r.origin = 1;
         },
         false, 0},
        {"two object passives on their own deck", kObject,
         [](stcCharaRecord& r) {
             r.objectValue = 1;
             // The kind is matched with the deck code under the unit: kind 1 counts on code 1, and
             // the next case puts it on code 0 and gets nothing.
             r.objectKind = 1;
             r.objectPassive[1] = kObject;
             // Both copies count, 4 + 4 = 8, unlike items, where only the first one with the skill
             // adds its value.
             r.objectPassive[4] = kObject;
             MapFake::units[&r] = {10, 78};
             MapFake::Deck(10, 78, 1);
         },
         true, 8},
        {"object passives on the other side's deck", kObject,
         [](stcCharaRecord& r) {
             r.objectValue = 1;
             r.objectKind = 1;
             r.objectPassive[1] = kObject;
             MapFake::units[&r] = {10, 10};
             MapFake::Deck(10, 10, 0);
         },
         false, 0},
        {"object passives past cell 78", kObject,
         [](stcCharaRecord& r) {
             r.objectValue = 1;
             r.objectKind = 1;
             r.objectPassive[1] = kObject;
             // One step past 78, the last coordinate that still belongs to the grid.
             MapFake::units[&r] = {79, 10};
             MapFake::Deck(79, 10, 1);
         },
         false, 0},
        {"object passives without a battle unit", kObject,
         [](stcCharaRecord& r) {
             r.objectValue = 1;
             r.objectPassive[1] = kObject;
         },
         false, 0},
        {"object passives of a record that is no object", kObject,
         [](stcCharaRecord& r) {
             r.objectPassive[1] = kObject;
             MapFake::units[&r] = {10, 10};
         },
         false, 0},
        {"floor rule on the run's own deck", kObject,
         [](stcCharaRecord& r) {
             gPutGameFlag(3433, 1);
             UseFloorRules();
             MapFake::units[&r] = {3, 3};
             MapFake::Deck(3, 3, 0);
         },
         true, 9},
        {"floor rule off every deck: held, without its value", kObject,
         [](stcCharaRecord& r) {
             gPutGameFlag(3433, 1);
             UseFloorRules();
             // No deck is painted under the unit, which separates the two answers: the rule still
             // makes the skill held, but its value needs the run's own deck.
             MapFake::units[&r] = {3, 3};
         },
         true, 0},
        {"floor rule outside the special floors", kObject,
         [](stcCharaRecord& r) {
             UseFloorRules();
             MapFake::units[&r] = {3, 3};
         },
         false, 0},
        {"floor rule without a battle unit", kObject,
         [](stcCharaRecord&) {
             gPutGameFlag(3433, 1);
             UseFloorRules();
         },
         false, 0},
        {"army skill alone", kArmy,
         [](stcCharaRecord& r) {
             r.origin = 1;
             g_GameWork.g_MapType = 6;
             GrantArmyThroughGroupData(r);
         },
         true, 30},
        {"army skill replaces the own and item values", kArmy,
         [](stcCharaRecord& r) {
             // Own slot, item and army each carry a skill worth 30. A sum would be 90; the
             // expected 30 shows that the army's value stands alone.
             GiveOwn(r, kArmy, 0, 1);
             r.equip[1].itemId = 5;
             r.equip[1].habitExtra = kArmy;
             // Base 1000 x 50 percent for the army = 500, and the row's threshold of 50 percent of
             // that is 250, so 250 HP just passes.
             r.hp = 250;  // at the own row's threshold of the army's halved base
             r.origin = 1;
             g_GameWork.g_MapType = 7;
             GrantArmyThroughGroupData(r);
         },
         true, 30},
        {"army skill outside its map types", kArmy,
         [](stcCharaRecord& r) {
             r.origin = 1;
             g_GameWork.g_MapType = 2;
             GrantArmyThroughGroupData(r);
         },
         false, 0},
        {"army skill of a group the record is not in", kArmy,
         [](stcCharaRecord& r) {
             r.origin = 1;
             g_GameWork.g_MapType = 6;
             GrantArmyThroughGroupData(r);
             // Must follow the grant, which sets the key to 9.
             r.pairKey[0] = 8;
         },
         false, 0},
    };
    bool first = true;
    for (const Case& c : cases) {
        // The framework has already run SetUp for the first case, so only the later ones need a
        // rebuild.
        if (!first) Reset();
        first = false;
        c.give(*mRecord);
        EXPECT_EQ(gHasPassiveSkill(mRecord, c.id), c.has) << c.name;
        EXPECT_EQ(mRecord->mGetPassiveSkillValue(c.id), c.value) << c.name;
    }
}

TEST_F(PassiveLookup, SourcesAddUp) {
    Own(kOther);
    mRecord->equip[0].itemId = 5;
    mRecord->equip[0].habitExtra = kOther;
    mRecord->equip[3].itemId = 6;
    mRecord->equip[3].habitExtra = kOther;  // only the first item counts
    mRecord->seatIndex = 0;
    g_GameWork.seats[g_GameWork.floorFirstSeat].value88 = kOther;
    // Own 3 + first item 3 + seat 3 = 9. Counting the second item as well would give 12.
    EXPECT_EQ(mRecord->mGetPassiveSkillValue(kOther), 9);
    // Object passives count only when the own list lacks the skill.
    mRecord->objectValue = 1;
    mRecord->objectPassive[0] = kOther;
    mRecord->objectPassive[5] = kOther;
    MapFake::units[mRecord] = {1, 1};
    MapFake::Deck(1, 1, 0);
    EXPECT_EQ(mRecord->mGetPassiveSkillValue(kOther), 9);
    // With the own slot emptied the objects come in: item 3 + seat 3 + two objects 3 + 3 = 12.
    mRecord->equippedPassive[0] = 0;
    EXPECT_EQ(mRecord->mGetPassiveSkillValue(kOther), 12);
}

// Threshold 50 of 1000 HP: 500 passes, 501 does not; a given HP value is
// the base instead of the maximum; the army skill scales the base by its
// percent; a floor rule replaces value and scales the base too.
TEST_F(PassiveLookup, HpThreshold) {
    struct Case {
        const char* name;
        int32_t id;
        int64_t hp;
        // 0 means that no base is given and the record's maximum is used. With 2000 given, a
        // current HP of 5000 is read as the maximum 1000, which is exactly half and passes.
        int64_t hpValue;
        bool army;
        int32_t value;
    };
    const Case cases[] = {
        {"at half", kLowHp, 500, 0, false, 20},
        {"above half", kLowHp, 501, 0, false, 0},
        {"half of a given base", kLowHp, 300, 600, false, 20},
        {"above half of a given base", kLowHp, 301, 600, false, 0},
        {"current HP above the maximum reads the maximum", kLowHp, 5000, 2000, false, 20},
        {"army base halved, at it", kArmy, 250, 0, true, 30},
        {"army base halved, above it", kArmy, 251, 0, true, 0},
        {"without the army the whole base", kArmy, 500, 0, false, 30},
        {"without the army, above it", kArmy, 501, 0, false, 0},
    };
    bool first = true;
    for (const Case& c : cases) {
        if (!first) Reset();
        first = false;
        // The army cases hold the skill in the own slot too, so the same row is tested with and
        // without the army's halved base: 250 against 500 HP.
        Own(c.id);
        mRecord->hp = c.hp;
        if (c.army) {
            mRecord->origin = 1;
            g_GameWork.g_MapType = 6;
            GrantArmyThroughGroupData(*mRecord);
        }
        EXPECT_EQ(mRecord->mGetPassiveSkillValue(c.id, c.hpValue), c.value) << c.name;
    }
}

// A stored maximum HP whose threshold product passes 64 bits keeps the
// threshold: 2^62 at 50 percent is 2^61.
TEST_F(PassiveLookup, AHugeStoredMaximumKeepsTheThreshold) {
    const struct {
        const char* name;
        int32_t id;
        int64_t hp;
        bool army;
        int32_t value;
    } cases[] = {
        {"at half", kLowHp, int64_t{1} << 61, false, 20},
        {"above half", kLowHp, (int64_t{1} << 61) + 1, false, 0},
        {"army base halved, at it", kArmy, int64_t{1} << 60, true, 30},
        {"army base halved, above it", kArmy, (int64_t{1} << 60) + 1, true, 0},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) Reset();
        first = false;
        Own(c.id);
        // 2^62 x 50 is far above the int64_t limit of 2^63 - 1, so multiplying before dividing by
        // 100 in 64 bits would overflow. The army halves the base to 2^61, which puts its limit at
        // 2^60.
        mRecord->stat[0] = int64_t{1} << 62;
        mRecord->hp = c.hp;
        if (c.army) {
            mRecord->origin = 1;
            g_GameWork.g_MapType = 6;
            GrantArmyThroughGroupData(*mRecord);
        }
        EXPECT_EQ(mRecord->mGetPassiveSkillValue(c.id), c.value);
    }
}

TEST_F(PassiveLookup, FloorRuleScalesTheBaseOfAnotherSourcesThreshold) {
    // The item's row sets threshold 50; the rule's 200 percent lifts the base
    // to 2000, so 1000 HP is at half and the rule's value 12 stands.
    mRecord->equip[1].itemId = 5;
    mRecord->equip[1].habitExtra = kLowHp;
    gPutGameFlag(3433, 1);
    UseFloorRules();
    MapFake::units[mRecord] = {2, 2};
    MapFake::Deck(2, 2, 0);
    EXPECT_EQ(mRecord->mGetPassiveSkillValue(kLowHp), 12);
    mRecord->hp = 1000;
    // Without the rule the base is 1000 again and the threshold 500, so 1000 HP is too high and
    // even the item's own 20 is not given.
    MapFake::Deck(2, 2, 1);  // the rules hold on the run's own deck only
    EXPECT_EQ(mRecord->mGetPassiveSkillValue(kLowHp), 0);
    EXPECT_TRUE(gHasPassiveSkill(mRecord, kLowHp));
}

TEST_F(PassiveLookup, UnknownIdsAndEmptySlots) {
    Own(kUnknown);
    // Holding a skill depends only on the slots, while its value needs a table row; an id without
    // one is held and worth 0.
    EXPECT_TRUE(gHasPassiveSkill(mRecord, kUnknown));
    EXPECT_EQ(mRecord->mGetPassiveSkillValue(kUnknown), 0);
    // An empty slot, an empty item habit or an empty object list is no skill 0.
    mRecord->equippedPassiveSlots = 3;
    mRecord->equip[0].itemId = 5;
    mRecord->objectValue = 1;
    MapFake::units[mRecord] = {1, 1};
    EXPECT_FALSE(gHasPassiveSkill(mRecord, 0));
    EXPECT_EQ(mRecord->mGetPassiveSkillValue(0), 0);
    EXPECT_FALSE(gHasPassiveSkill(nullptr, kPlain));
}

TEST_F(PassiveLookup, CellCodeOfTheRecordsUnit) {
    // -1 means no battle unit at all, as distinct from 255 for a unit that stands on no deck.
    EXPECT_EQ(gGetRecordCellCode(mRecord), -1);
    MapFake::units[mRecord] = {78, 0};
    MapFake::Deck(78, 0, 1);
    EXPECT_EQ(gGetRecordCellCode(mRecord), 1);
    // One step past the end on each axis and a negative coordinate: these must give 255 without
    // being used as a grid index.
    for (auto cell : {std::make_pair(79, 0), std::make_pair(0, 79), std::make_pair(-1, 5)}) {
        MapFake::units[mRecord] = cell;
        EXPECT_EQ(gGetRecordCellCode(mRecord), 255) << cell.first << "," << cell.second;
    }
    // On no deck the code is 255; the map's reset takes the last decks away.
    MapFake::units[mRecord] = {4, 4};
    EXPECT_EQ(gGetRecordCellCode(mRecord), 255);
    MapFake::Deck(4, 4, 0);
    EXPECT_EQ(gGetRecordCellCode(mRecord), 0);
    // The unit has not moved from the cell that just read 0, so the change to 255 comes from the
    // reset clearing the deck grid.
    g_HexMap.mReset();
    EXPECT_EQ(gGetRecordCellCode(mRecord), 255);
}

}  // namespace
