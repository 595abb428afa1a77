/*
 * Exercises the skill lists of a character record and the shared list kept in global state:
 * adding, removing, recounting, sorting and copying ids, then the rules that read them. A kind (0
 * passive, 1 magic) and a type (0 equipped or class, 1 learned or extra, 2 shared) together choose
 * the list. Adding returns the index used, -1 for an id that is refused as present or zero, and -2
 * when there is no room or no such list. Records are created per test, but the shared list, group
 * data and base layout are global and have to be put back.
 */
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/rules/gamefuncs/group_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/game_work_records.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::MakePlainMember;
using game_test::BoundTable;

using game_test::NewRecord;

// The shared list starts empty in every test and is left empty.
class SharedListGuard {
public:
    SharedListGuard() { Empty(); }
    ~SharedListGuard() { Empty(); }

private:
    // Entries and count are cleared together because they must agree: removal checks its index
    // against the count, and the next add goes to the entry just after the packed ones.
    static void Empty() {
        std::fill(std::begin(g_SharedSkillIds), std::end(g_SharedSkillIds), uint16_t{0});
        g_GameWork.sharedSkillCount = 0;
    }
};

// ------------------------------------------------------------------ adding

// One add on a prepared list: the result, the entry it went to and the count after.
struct AddCase {
    const char* name;
    int32_t kind, type;
    std::vector<uint16_t> entries;  // the list's first entries
    int32_t slots;                  // equippedPassiveSlots or classMagicSlots
    // Wider than the 16-bit entries on purpose, so that a case can pass an id that only matches
    // after being cut to 16 bits.
    int32_t id;
    // An index of zero or more for a successful add, otherwise -1 or -2.
    int32_t result;
    int32_t countAfter;
};

class AddSkillId : public ::testing::TestWithParam<AddCase> {};

// Any kind other than 0 selects the magic lists and any type other than 0 the second list of the
// pair. Type 2 must not be passed, as it would give a list of the record instead of the shared
// one.
uint16_t* EntriesOf(stcCharaRecord& r, int32_t kind, int32_t type) {
    if (kind == 0) return type == 0 ? r.equippedPassive : r.learnedPassive;
    return type == 0 ? r.classMagic : r.extraMagic;
}

TEST_P(AddSkillId, ResultEntryAndCount) {
    const AddCase& c = GetParam();
    auto record = NewRecord();
    uint16_t* entries = EntriesOf(*record, c.kind, c.type);
    // The entries are written straight into the array, which leaves the stored counts untouched.
    // The recount below has to run before the add, or a full list would still be counted as empty.
    for (size_t i = 0; i < c.entries.size(); ++i) entries[i] = c.entries[i];
    // Both slot fields get the same number, so one case layout serves both kinds. The learned and
    // extra lists are not limited by it: LearnedAppends has 2 slots and 2 entries and still adds
    // at index 2.
    record->equippedPassiveSlots = static_cast<uint16_t>(c.slots);
    record->classMagicSlots = static_cast<uint16_t>(c.slots);
    gRecountSkillLists(record.get(), 0);

    EXPECT_EQ(gAddSkillId(c.kind, c.type, record.get(), c.id), c.result);
    // A negative result names no entry, so indexing with it would read outside the list.
    if (c.result >= 0) {
        EXPECT_EQ(entries[c.result], c.id);
    }
    gRecountSkillLists(record.get(), 0);  // the add kept the count right when this changes nothing
    // Laid out so that kind and type index it directly, in the same order in which EntriesOf picks
    // the list.
    const int32_t counts[2][2] = {{record->equippedPassiveCount, record->learnedPassiveCount},
                                  {record->classMagicCount, record->extraMagicCount}};
    EXPECT_EQ(counts[c.kind][c.type], c.countAfter);
}

// With {5, 0, 7} and 3 slots, id 9 goes into the hole at index 1 and the count rises from 2 to 3.
// With {5, 6} and 2 slots the add gives -2 although later entries are empty. Id 8 at index 4 is
// found even beyond the 3 slots, giving -1. Id 65541 keeps only its low 16 bits, which are 5, and
// so counts as present.
const AddCase kAddCases[] = {
    {"EquippedFillsFirstHole", 0, 0, {5, 0, 7}, 3, 9, 1, 3},
    {"EquippedFullAtSlotsDespiteHoles", 0, 0, {5, 6}, 2, 9, -2, 2},
    {"EquippedPresentId", 0, 0, {5, 6}, 3, 6, -1, 2},
    {"EquippedPresentBeyondSlots", 0, 0, {5, 0, 0, 0, 8}, 3, 8, -1, 2},
    {"EquippedIdZero", 0, 0, {5}, 3, 0, -1, 1},
    {"EquippedComparesSixteenBits", 0, 0, {5}, 3, 65536 + 5, -1, 1},
    {"LearnedAppends", 0, 1, {5, 6}, 2, 9, 2, 3},
    {"LearnedPresent", 0, 1, {5, 6}, 2, 5, -1, 2},
    {"ClassMagicNoSlots", 1, 0, {}, 0, 10005, -2, 0},
    {"ClassMagicPresentWithinSlots", 1, 0, {10005, 10006}, 2, 10006, -1, 2},
    {"ClassMagicFull", 1, 0, {10005, 10006}, 2, 10007, -2, 2},
    {"ClassMagicFillsHole", 1, 0, {10005, 0, 10006}, 3, 10007, 1, 3},
    {"ExtraMagicAppends", 1, 1, {10005}, 0, 10006, 1, 2},
    {"ExtraMagicPresent", 1, 1, {10005}, 0, 10005, -1, 1},
};
// The case names become part of the test names, so they have to be unique and use only letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, AddSkillId, ::testing::ValuesIn(kAddCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SkillListLimits, WholeListsAndKindOneClass) {
    auto record = NewRecord();
    // Filling an empty list has to return 0, 1, 2 and so on. ASSERT stops at the first wrong
    // index, since the capacity checks afterwards would mean nothing.
    for (int32_t i = 0; i < kExtraMagicCapacity; ++i) ASSERT_EQ(gAddSkillId(1, 1, record.get(), 10001 + i), i);
    EXPECT_EQ(gAddSkillId(1, 1, record.get(), 12000), -2);
    EXPECT_EQ(record->extraMagicCount, kExtraMagicCapacity);

    for (int32_t i = 0; i < kLearnedPassiveCapacity; ++i) ASSERT_EQ(gAddSkillId(0, 1, record.get(), 1 + i), i);
    // Id 999 is not among those already added, so the result can only mean a full list and not a
    // duplicate.
    EXPECT_EQ(gAddSkillId(0, 1, record.get(), 999), -2);

    // A class of kind 1 keeps the last learned entry free: the 256th add fails.
    BoundTable classes(&g_CharacterDat, MakePlainMember({fixtures::ClassRow(1010, 0, 0, 1)}));
    auto kind1 = NewRecord();
    // Points the record at the single bound class row, whose last argument makes it kind 1. The
    // limit depends on the class, so the same list holds 256 ids for the first record and 255 for
    // this one.
    kind1->classRow = 0;
    for (int32_t i = 0; i < kLearnedPassiveCapacity - 1; ++i) ASSERT_EQ(gAddSkillId(0, 1, kind1.get(), 1 + i), i);
    EXPECT_EQ(gAddSkillId(0, 1, kind1.get(), 999), -2);
    EXPECT_EQ(kind1->learnedPassiveCount, kLearnedPassiveCapacity - 1);
}

TEST(SkillListLimits, KindAndTypeNamingNoList) {
    SharedListGuard shared;
    auto record = NewRecord();
    EXPECT_EQ(gAddSkillId(2, 0, record.get(), 5), -2);
    EXPECT_EQ(gAddSkillId(0, 3, record.get(), 5), -2);
    // Type 2 alone is not enough to reach the shared list: kind 2 is refused first. The count
    // check at the end confirms that nothing was added on the way.
    EXPECT_EQ(gAddSkillId(2, 2, record.get(), 5), -2);
    EXPECT_EQ(gAddSkillId(0, 0, nullptr, 5), -2);
    EXPECT_EQ(gFindSkillId(0, 2, record.get(), 5), -1);
    EXPECT_EQ(g_GameWork.sharedSkillCount, 0);
}

// ------------------------------------------------------------------ removing and the shared list

TEST(SkillListRemove, EquippedHoleIsRefilledFirst) {
    auto record = NewRecord();
    record->equippedPassiveSlots = 3;
    for (uint16_t id : {11, 12, 13}) gAddSkillId(0, 0, record.get(), id);
    // Removing from the equipped list leaves a hole and moves nothing, so 12 stays at index 1. The
    // next add takes the first hole, which puts 14 at index 0.
    EXPECT_EQ(gRemoveSkillId(0, 0, record.get(), 0), 0);
    EXPECT_EQ(record->equippedPassive[0], 0);
    EXPECT_EQ(record->equippedPassive[1], 12);
    EXPECT_EQ(record->equippedPassiveCount, 2);
    EXPECT_EQ(gAddSkillId(0, 0, record.get(), 14), 0);
    // An empty entry or an index outside the list changes nothing.
    EXPECT_EQ(gRemoveSkillId(0, 0, record.get(), 4), 0);
    EXPECT_EQ(gRemoveSkillId(0, 0, record.get(), 6), -1);
    EXPECT_EQ(gRemoveSkillId(0, 0, record.get(), -1), -1);
    EXPECT_EQ(record->equippedPassiveCount, 3);
}

TEST(SkillListShared, TakesDuplicatesAndStaysPacked) {
    SharedListGuard shared;
    // Both kinds lead to the same shared list, no record is needed, and an id may occur
    // repeatedly, unlike in a character's own lists.
    for (int32_t kind : {0, 1, 0, 1}) EXPECT_GE(gAddSkillId(kind, 2, nullptr, 7), 0);
    EXPECT_EQ(g_GameWork.sharedSkillCount, 4);
    EXPECT_EQ(gRemoveSkillId(0, 2, nullptr, 4), -1);  // at the count
    EXPECT_EQ(gRemoveSkillId(0, 2, nullptr, 0), 0);
    EXPECT_EQ(gRemoveSkillId(0, 2, nullptr, 0), 0);
    EXPECT_EQ(g_GameWork.sharedSkillCount, 2);

    // Constructing a second guard empties the list in the middle of the test, so the packing
    // checks start from index 0.
    SharedListGuard again;
    for (uint16_t id : {21, 22, 23}) gAddSkillId(1, 2, nullptr, id);
    // Here removal closes the gap: taking out 21 moves 22 and 23 down one place and zeroes the
    // entry they leave. An index held across a removal may therefore name a different skill
    // afterwards.
    EXPECT_EQ(gRemoveSkillId(1, 2, nullptr, 0), 0);
    EXPECT_EQ(std::vector<uint16_t>(g_SharedSkillIds, g_SharedSkillIds + 4), (std::vector<uint16_t>{22, 23, 0, 0}));
    EXPECT_EQ(g_GameWork.sharedSkillCount, 2);
    EXPECT_EQ(gAddSkillId(0, 2, nullptr, 24), 2);

    // Indexes 0 to 2 are already taken, so filling goes on from 3. Repeating one id is enough,
    // because duplicates are accepted here.
    for (int32_t i = 3; i < kSharedSkillIdCapacity; ++i) ASSERT_EQ(gAddSkillId(0, 2, nullptr, 30), i);
    EXPECT_EQ(gAddSkillId(0, 2, nullptr, 30), -2);
}

TEST(SkillListRecount, KindZeroAlsoRecountsTheMagicLists) {
    auto record = NewRecord();
    // The ids are placed after empty entries, so a recount that stopped at the first zero would
    // find none of them.
    record->extraMagic[5] = 10005;
    record->learnedPassive[9] = 3;
    gRecountSkillLists(record.get(), 1);
    EXPECT_EQ(record->extraMagicCount, 1);
    EXPECT_EQ(record->learnedPassiveCount, 0);  // kind 1 leaves the passive lists
    // The second magic id is added between the calls, so the new count of 2 can only come from the
    // kind 0 recount.
    record->extraMagic[6] = 10006;
    gRecountSkillLists(record.get(), 0);
    EXPECT_EQ(record->extraMagicCount, 2);
    EXPECT_EQ(record->learnedPassiveCount, 1);
}

// ------------------------------------------------------------------ sorting

TEST(SkillListSort, EmptyEntriesLast) {
    auto record = NewRecord();
    const uint16_t start[] = {0, 30, 10, 0, 20, 0};
    std::copy(std::begin(start), std::end(start), record->equippedPassive);
    // Zero is treated as larger than any id, which gathers the used entries at the front in rising
    // order. The result is 1 for a finished sort and -1 when no list is named.
    EXPECT_EQ(gSortSkillList(0, 0, record.get()), 1);
    EXPECT_EQ(std::vector<uint16_t>(record->equippedPassive, record->equippedPassive + 6),
              (std::vector<uint16_t>{10, 20, 30, 0, 0, 0}));
    EXPECT_EQ(gSortSkillList(0, 2, record.get()), -1);
}

// A learned list of k ids in falling order, then empty entries: falling 256
// needs 976 exchanges, falling 240 needs 1022.
TEST(SkillListSort, GivesUpAfterAThousandExchanges) {
    // The list with fewer ids is the one that fails, because moving its 16 empty entries costs
    // exchanges too. A result of 0 leaves the list partly ordered, so a caller cannot rely on its
    // order.
    for (int32_t k : {256, 240}) {
        auto record = NewRecord();
        for (int32_t i = 0; i < k; ++i) record->learnedPassive[i] = static_cast<uint16_t>(k - i);
        std::vector<uint16_t> before(record->learnedPassive, record->learnedPassive + kLearnedPassiveCapacity);
        const int32_t result = gSortSkillList(0, 1, record.get());
        std::vector<uint16_t> after(record->learnedPassive, record->learnedPassive + kLearnedPassiveCapacity);
        const bool sorted = std::is_sorted(after.begin(), after.begin() + k) &&
                            std::all_of(after.begin() + k, after.end(), [](uint16_t v) { return v == 0; });
        EXPECT_EQ(result, k == 256 ? 1 : 0) << k;
        EXPECT_EQ(sorted, k == 256) << k;
        // Only exchanges: the same ids stay in the list.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << k;
    }
}

// ------------------------------------------------------------------ fixed ids, allowed ids, side swap

TEST(SkillListRules, FixedIds) {
    // Two class rows, so that the cases can switch between an ordinary class and one of kind 1 by
    // changing only the record's row index.
    BoundTable classes(&g_CharacterDat, MakePlainMember({fixtures::ClassRow(1010), fixtures::ClassRow(1020, 0, 0, 1)}));
    auto record = NewRecord();
    record->equippedPassiveSlots = 3;
    for (uint16_t id : {101, 102, 103}) gAddSkillId(0, 0, record.get(), id);
    struct Case {
        int32_t classRow, id;
        bool fixed;
    };
    const Case cases[] = {
        {0, 0, false},     {0, 101, true},   {0, 102, false},  {0, 103, true},  // slot 2 is beyond 2 base slots
        {1, 103, false},   {0, 11004, true}, {0, 11006, true}, {0, 13065, true},
        {0, 11005, true},  // learned 11005 is magic 20001
        {0, 10996, false}, {0, 60005, false},  // 60005 converts past 16 bits to 4465
    };
    for (const Case& c : cases) {
        // The equipped ids stay the same for all cases, so 103 turning from fixed with row 0 to
        // not fixed with row 1 is due to the class.
        record->classRow = static_cast<uint16_t>(c.classRow);
        EXPECT_EQ(gIsSkillIdFixed(record.get(), c.id), c.fixed) << c.classRow << "/" << c.id;
    }
}

TEST(SkillListRules, AllowedPassiveSkills) {
    // The ids sit on both sides of each limit: 700 is allowed and 701 not, 730 is refused and 731
    // allowed, and likewise for 18 and 19 and for 472 and 473.
    const std::pair<int32_t, bool> cases[] = {{705, false}, {701, false}, {730, false}, {731, true}, {700, true},
                                              {18, false},  {19, true},   {472, false}, {0, false},  {473, true}};
    for (const auto& [id, allowed] : cases) EXPECT_EQ(gIsPassiveSkillAllowed(id), allowed) << id;
    auto record = NewRecord();
    // A refused id is dropped without any result to check, so the count is what shows it. Of the
    // three calls only the first one with 19 changes the list.
    gAddAllowedPassiveSkill(record.get(), 18);
    gAddAllowedPassiveSkill(record.get(), 19);
    gAddAllowedPassiveSkill(record.get(), 19);
    EXPECT_EQ(record->learnedPassiveCount, 1);
    EXPECT_EQ(record->learnedPassive[0], 19);
}

TEST(SkillListRules, SideSwapIsItsOwnInverse) {
    auto record = NewRecord();
    record->origin = 1;
    const uint16_t start[] = {871, 864, 5, 871, 0, 864};
    std::copy(std::begin(start), std::end(start), record->equippedPassive);
    // The argument decides which of the pair is wanted: with 1 every 871 becomes 864 and existing
    // 864 entries stay. With 0 they all become 871, so the mixed start does not come back. Other
    // ids and empty entries are left alone.
    gSwapSideSkill(record.get(), 1);
    EXPECT_EQ(std::vector<uint16_t>(record->equippedPassive, record->equippedPassive + 6),
              (std::vector<uint16_t>{864, 864, 5, 864, 0, 864}));
    gSwapSideSkill(record.get(), 0);
    EXPECT_EQ(std::vector<uint16_t>(record->equippedPassive, record->equippedPassive + 6),
              (std::vector<uint16_t>{871, 871, 5, 871, 0, 871}));
}

// ------------------------------------------------------------------ army grants

// Group data record 0's piece (committee 5) grants 714, record 1's grants
// 729; a generated character reads the record its map type names.
TEST(ArmySkillValue, SourceBySideAndMapType) {
    // The map type, the first layout piece, the piece count and the committee groups are global,
    // so they are saved or unbound at the end. Only what the test changes is kept here.
    const uint8_t savedMapType = g_GameWork.g_MapType;
    // The player's army: a piece of committee 5 granting 714, committee 5 hosting group 9.
    game_test::BindCommitteeGroups({{5, 9}});
    stcBaseLayout& layout = g_GameWork.baseLayout;
    const stcLayoutPiece savedPiece = layout.pieces[0];
    const int16_t savedCount = layout.pieceCount;
    layout.pieces[0].id = 5;
    layout.pieces[0].grantedSkill = 714;
    layout.pieceCount = 1;
    const uint16_t groupGrants[kGroupDataRecords] = {714, 729};
    // Clearing comes first, so that each record holds just one piece and a hit can be traced to
    // the record it came from.
    for (int32_t n = 0; n < kGroupDataRecords; ++n) {
        stcGroupData& group = g_GroupData[n];
        gClearGroupData(&group);
        group.block.pieces[0].id = 5;
        group.block.pieces[0].grantedSkill = groupGrants[n];
        group.block.pieceCount = 1;
    }

    auto record = NewRecord();
    // The grant is reached in steps: pair key 9 is a group hosted by committee 5, and the piece
    // with id 5 grants 714. The function returns the granted id itself, or 0 if any step fails.
    record->pairKey[0] = 9;
    record->pairCount = 1;
    EXPECT_EQ(gGetArmySkillValue(record.get(), 714), 714);
    EXPECT_EQ(gGetArmySkillValue(record.get(), 729), 0) << "the army reads the base layout, not the group data";

    struct Case {
        uint8_t mapType;
        int32_t objectValue;
        uint8_t objectKind;
        int32_t id;
        uint16_t value;
    };
    // Map types 6 and 7 read the first record whatever the kind, so 714 is found and 729 is not.
    // Map type 3 needs a non-zero objectValue and uses objectKind as the index: kind 1 reads the
    // second record and finds 729. Kind 0xff becomes -1 when signed and so selects nothing.
    const Case cases[] = {
        {6, 0, 0, 714, 714}, {7, 0, 1, 714, 714}, {7, 0, 1, 729, 0},  // the first record only
        {3, 1, 1, 729, 729}, {3, 1, 1, 714, 0},                      // the record of its kind
        {3, 1, 0xff, 714, 0},                                        // kind read signed: none
        {3, 1, 4, 714, 0},                                           // beyond the two records
        {3, 0, 0, 714, 0},   {2, 1, 0, 714, 0},
    };
    // Switches the same record from the player's layout to the group data; the pair key set
    // earlier stays and is still needed for a match.
    record->origin = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "map type " << int(c.mapType) << ", kind " << int(c.objectKind) << ", id "
                                        << c.id);
        g_GameWork.g_MapType = c.mapType;
        record->objectValue = c.objectValue;
        record->objectKind = c.objectKind;
        EXPECT_EQ(gGetArmySkillValue(record.get(), c.id), c.value);
    }
    // Map type 6 worked in the first case, so with only the pair key changed from 9 to 8 the 0
    // comes from the broken group link.
    g_GameWork.g_MapType = 6;
    record->pairKey[0] = 8;
    EXPECT_EQ(gGetArmySkillValue(record.get(), 714), 0) << "the piece's group is not among the pair keys";

    for (stcGroupData& group : g_GroupData) gClearGroupData(&group);
    layout.pieces[0] = savedPiece;
    layout.pieceCount = savedCount;
    g_GameWork.g_MapType = savedMapType;
    game_test::BindCommitteeGroups({});
}

// ------------------------------------------------------------------ copying and row readers

TEST(SkillListCopy, CarriesTheListedFieldsOnly) {
    auto src = NewRecord();
    auto dst = NewRecord();
    // Values are placed at the far ends of the lists and on both sides of the places where copying
    // starts, so a range that is off by one shows up.
    src->equippedPassive[2] = 7;
    src->learnedPassive[200] = 8;
    src->classMagic[63] = 10009;
    src->extraMagic[127] = 10010;
    src->equippedPassiveCount = 1;
    src->classMagicSlots = 64;
    src->seatIndex = 12;
    src->pairKey[47] = 3;
    src->pairCount = 5;
    src->classValues[15] = 1;
    src->classValues[16] = 2;
    src->battleBytes[10] = 1;
    src->battleBytes[11] = 2;
    src->battleBytes[16] = 3;
    src->assemblyValue = 44;
    gCopySkillLists(dst.get(), src.get());
    EXPECT_EQ(dst->equippedPassive[2], 7);
    EXPECT_EQ(dst->learnedPassive[200], 8);
    EXPECT_EQ(dst->classMagic[63], 10009);
    EXPECT_EQ(dst->extraMagic[127], 10010);
    EXPECT_EQ(dst->equippedPassiveCount, 1);
    EXPECT_EQ(dst->classMagicSlots, 64);
    EXPECT_EQ(dst->seatIndex, 12);
    EXPECT_EQ(dst->pairKey[47], 3);
    // The keys are copied but their count is not, so the target keeps its own count and has to be
    // given a matching one before the new keys are used.
    EXPECT_EQ(dst->pairCount, 0);
    // Copying of classValues takes in index 16 but not 15, and battleBytes takes in 11 but not 10.
    // The fresh target holds zeros, so a zero here means the field was not touched.
    EXPECT_EQ(dst->classValues[15], 0);
    EXPECT_EQ(dst->classValues[16], 2);
    EXPECT_EQ(dst->battleBytes[10], 0);
    EXPECT_EQ(dst->battleBytes[11], 2);
    EXPECT_EQ(dst->battleBytes[16], 3);
    EXPECT_EQ(dst->assemblyValue, 44);
}

TEST(SkillRowReaders, PercentAndListedMagicLevel) {
    // The percent byte is read as signed: 0xb0 is 176, and 176 - 256 gives -80. An id without a
    // row gives 0 instead of an error.
    BoundTable skills(&g_SkillDat, MakePlainMember({fixtures::SkillRow(10005, 1, 0, 0xb0), fixtures::SkillRow(10006, 1)}));
    BoundTable magic(&g_MagicDat, MakePlainMember({fixtures::MagicRow(5)}));
    EXPECT_EQ(gGetSkillRowPercent(10005), -80);
    EXPECT_EQ(gGetSkillRowPercent(10006), 100);
    EXPECT_EQ(gGetSkillRowPercent(10007), 0);
    auto record = NewRecord();
    // A level is returned only when the id has a skill row, its magic has a row and the record
    // lists it. The failing ids below each lack one of the two rows or are zero.
    record->magicId[0] = 10005;
    record->magicSkillLevel[0] = 4;
    record->magicCount = 1;
    EXPECT_EQ(gGetListedMagicLevel(10005, record.get()), 4);
    EXPECT_EQ(gGetListedMagicLevel(10006, record.get()), 0);  // magic 6 has no row
    EXPECT_EQ(gGetListedMagicLevel(10007, record.get()), 0);  // no passive-skill row
    EXPECT_EQ(gGetListedMagicLevel(0, record.get()), 0);
}

TEST(SkillListSort, HeadSortKeepsHolesAndStaysInsideTheList) {
    auto record = NewRecord();
    const uint16_t start[] = {30, 0, 10, 20, 5, 1};
    std::copy(std::begin(start), std::end(start), record->equippedPassive);
    record->equippedPassiveCount = 4;
    // Unlike the full sort, this one puts empty entries first. The count decides how many entries
    // take part, so 5 and 1 at indexes 4 and 5 stay where they are.
    EXPECT_EQ(gSortSkillListHead(0, 0, record.get()), 1);
    // Only the first four entries move, and the empty one sorts as 0.
    EXPECT_EQ(std::vector<uint16_t>(record->equippedPassive, record->equippedPassive + 6),
              (std::vector<uint16_t>{0, 10, 20, 30, 5, 1}));
    // A damaged count past the list sorts the whole list and no further.
    record->equippedPassiveCount = 900;
    EXPECT_EQ(gSortSkillListHead(0, 0, record.get()), 1);
    EXPECT_EQ(std::vector<uint16_t>(record->equippedPassive, record->equippedPassive + 6),
              (std::vector<uint16_t>{0, 1, 5, 10, 20, 30}));
    // A negative count leaves nothing to sort and still returns 1, so that result does not prove
    // that anything was ordered.
    record->extraMagicCount = -4;
    EXPECT_EQ(gSortSkillListHead(1, 1, record.get()), 1);
    EXPECT_EQ(gSortSkillListHead(0, 2, record.get()), -1);
}

TEST(SkillRowReaders, SkillInfoUsable) {
    stcPassiveValue entry{};
    entry.skillId = 40;
    EXPECT_TRUE(gIsSkillInfoUsable(&entry));
    // These ids are refused although their values are the same zeros that were accepted for id 40,
    // so the id is tested apart from the values.
    for (int16_t id : {855, 876, 879}) {
        entry.skillId = id;
        EXPECT_FALSE(gIsSkillInfoUsable(&entry)) << id;
    }
    entry.skillId = 40;
    // An entry counts as empty only when all four numbers are -1. Setting stepB back to 0 is
    // enough to make it usable, because zero is a real value here.
    entry.valueA = entry.valueB = entry.stepA = entry.stepB = -1;
    EXPECT_FALSE(gIsSkillInfoUsable(&entry));
    entry.stepB = 0;
    EXPECT_TRUE(gIsSkillInfoUsable(&entry));
    EXPECT_FALSE(gIsSkillInfoUsable(nullptr));
}

TEST(SkillRowReaders, NameIsCutToItsFieldAndTheBuffer) {
    fixtures::RowBytes longName = fixtures::SkillRow(41, 1);
    fixtures::PutText(longName, 15, std::string(70, 'n'));
    fixtures::RowBytes shortName = fixtures::SkillRow(40, 1);
    fixtures::PutText(shortName, 15, "Guard");
    BoundTable skills(&g_SkillDat, MakePlainMember({shortName, longName}));
    char out[100];
    EXPECT_STREQ(gGetSkillRowName(40, out, sizeof out), "Guard");
    // A name stored too long is cut at 62 characters even though the output buffer has room for
    // 99, so the field's own limit applies as well as the caller's.
    EXPECT_EQ(std::string(gGetSkillRowName(41, out, sizeof out)), std::string(62, 'n'));
    EXPECT_STREQ(gGetSkillRowName(42, out, sizeof out), "");
    // Four bytes hold three letters and the terminator, so Guard becomes Gua and the result is
    // still a proper C string.
    char small[4];
    EXPECT_STREQ(gGetSkillRowName(40, small, sizeof small), "Gua");
}

TEST(SkillDebugPanelRules, StepsWrapAndAddsOnlyListedAllowedIds) {
    const struct {
        int32_t id, step, next;
    } steps[] = {{1, -1, 999}, {5, -10, 999}, {1000, 1, 1}, {995, 10, 1}, {990, 10, 1000}, {11, -10, 1}, {7, 1, 8}};
    for (const auto& c : steps) EXPECT_EQ(gStepDebugSkillId(c.id, c.step), c.next) << c.id << " " << c.step;

    BoundTable skills(&g_SkillDat, MakePlainMember({fixtures::SkillRow(18, 1), fixtures::SkillRow(19, 1)}));
    auto record = NewRecord();
    EXPECT_EQ(gAddDebugPassiveSkill(record.get(), 18), -1);  // listed but not allowed
    EXPECT_EQ(gAddDebugPassiveSkill(record.get(), 20), -1);  // allowed but without a row
    // The id has both a row and permission, so it is added and its index 0 comes back. Every
    // refusal gives the same -1, so a caller cannot tell the reasons apart.
    EXPECT_EQ(gAddDebugPassiveSkill(record.get(), 19), 0);
    EXPECT_EQ(gAddDebugPassiveSkill(record.get(), 19), -1);  // already learned
    EXPECT_EQ(record->learnedPassiveCount, 1);
    EXPECT_EQ(record->learnedPassive[0], 19);
}

}  // namespace
