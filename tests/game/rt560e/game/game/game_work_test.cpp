/*
 * Checks how a saved game image becomes the live global g_GameWork and how its bytes come out
 * again. A test builds an image by field name with the fixtures writer, loads it with
 * gLoadGameWorkImage, and then looks at the record's members or at its raw bytes. Loading is
 * expected to carry sound data unchanged, mend counts and indices that leave their arrays, recount
 * the item lists, and refuse input of the wrong size. Later groups drive the options and the play
 * clock, part of whose state lies outside the image and must be put back by the test itself. The
 * last test covers the party snapshot.
 */
#include "game/rt560e/game/game/game_work.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/game_work_writer.h"

namespace {

using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;

// The three makers return fresh records that tests then alter. A fresh character is not all zero:
// later expectations of -1 in merge.member and 255 in rankOverride rest on values that no test
// sets.
SavedRecordBytes Image() { return SavedRecordBytes(SavedRecord::kGameWork); }
SavedRecordBytes Chara() { return SavedRecordBytes(SavedRecord::kChara); }
SavedRecordBytes Item() { return SavedRecordBytes(SavedRecord::kItem); }

// ASSERT_TRUE leaves only this helper, not the test that called it. After a refused load the test
// runs on against the previous state, so the first reported failure is the one to read. Pass
// repairs when the number of mended values matters.
void Load(const SavedRecordBytes& image, stcImageRepairs* repairs = nullptr) {
    ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size(), repairs));
}

// The game work as it is now, read back through the writer's field names.
SavedRecordBytes Current() {
    // The fresh image supplies only the field layout; its content is overwritten in full by the
    // live bytes. The result is a copy, so later changes to g_GameWork do not show in it.
    SavedRecordBytes image = Image();
    std::memcpy(image.bytes().data(), gGameWorkBytes(), kGameWorkSize);
    return image;
}

// A linear congruential generator whose arithmetic wraps at 32 bits. The top byte is taken because
// the low bits of such a generator repeat after short periods. The same seed gives the same bytes,
// which lets a test rebuild an earlier pattern. With seed 1 the first state is 1664525 +
// 1013904223 = 1015568748, and its top byte is 60.
void FillPattern(uint8_t* bytes, size_t size, uint32_t seed) {
    uint32_t state = seed;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<uint8_t>(state >> 24);
    }
}

// g_GameWork is shared by the whole test program, so a fresh image is loaded before each test and
// again afterwards to leave nothing behind. State outside the image, such as g_PlayTime or the
// configuration options, is not reset here.
class GameWork : public ::testing::Test {
protected:
    void SetUp() override { Load(Image()); }
    void TearDown() override { Load(Image()); }
};

// Each field written by name at its saved offset reads back through the
// record's member of that name, the unaligned ones included.
TEST_F(GameWork, FieldsWrittenByNameAtTheirOffsetsReadBackThroughTheRecord) {
    SavedRecordBytes image = Image();
    // The values are picked to expose a wrong width or sign: this money amount needs more than 32
    // bits, and the option byte is negative.
    image.set("version", 110).set("playHours", 1234).set("playFrames", 59).set("money", 9876543210123);
    image.set("rosterCount", 3).set("reservedPlaces", 2).set("currentMapIndex", 17).set("optionBytes", -3, 21);
    image.set("word1505814", -123456789).set("throwValue", 0xA1B2C3D4).set("partyLimit", 12);
    image.set("editPoints", 4242).set("charaNumberCounter", 777).set("spareCharaCount", 1);
    image.set("newClasses", 0x01020304, 293).set("enemyStatBoost", -5).set("itemSortMode", 4);
    SavedRecordBytes chara = Chara();
    // Bit 56 lies in the last byte of the eight, so a read of exp that is too narrow gives 0
    // instead of this value.
    chara.set("exp", 1ll << 56).set("classId", 2010).set("seatIndex", 5).set("word9061", 0xBEEF);
    chara.set("word9069", 0x11223344).set("charaNumber", 123).text("note", "kept");
    image.place("roster", 2, chara);
    Load(image);

    const stcGameWork& work = g_GameWork;
    EXPECT_EQ(work.version, 110u);
    EXPECT_EQ(work.playHours, 1234);
    EXPECT_EQ(work.playFrames, 59);
    EXPECT_EQ(work.money, 9876543210123);
    EXPECT_EQ(work.rosterCount, 3);
    EXPECT_EQ(work.reservedPlaces, 2);
    EXPECT_EQ(work.currentMapIndex, 17);
    EXPECT_EQ(work.optionBytes[21], -3);
    EXPECT_EQ(work.word1505814.mGet(), -123456789);
    EXPECT_EQ(work.throwValue.mGet(), 0xA1B2C3D4u);
    EXPECT_EQ(work.newClasses[293].mGet(), 0x01020304u);
    EXPECT_EQ(work.partyLimit, 12);
    EXPECT_EQ(work.editPoints, 4242);
    EXPECT_EQ(work.charaNumberCounter, 777u);
    EXPECT_EQ(work.enemyStatBoost, -5);
    EXPECT_EQ(work.itemSortMode, 4);
    const stcCharaRecord& record = work.roster[2];
    EXPECT_EQ(record.exp, 1ll << 56);
    EXPECT_EQ(record.classId, 2010);
    EXPECT_EQ(record.seatIndex, 5);
    EXPECT_EQ(record.word9061.mGet(), 0xBEEF);
    EXPECT_EQ(record.word9069.mGet(), 0x11223344u);
    EXPECT_EQ(record.charaNumber, 123);
    EXPECT_STREQ(record.note.mChars, "kept");
    // Neither this member nor the rank override below was written above; both show that the fresh
    // character's defaults also lie where the record expects them.
    EXPECT_EQ(record.merge.member[3], -1);
    EXPECT_EQ(record.equip[1].rankOverride, 255);
}

TEST_F(GameWork, ASoundImageIsCarriedThroughLoadAndSaveByteForByte) {
    SavedRecordBytes image = Image();
    // Different seeds keep the blocks distinct, so one copied into the place of another would show
    // up in the final comparison.
    FillPattern(image.bytes().data() + image.offsetOf("reserveA"), 1048576, 1);
    FillPattern(image.bytes().data() + image.offsetOf("reserveB"), 898240, 2);
    FillPattern(image.bytes().data() + image.offsetOf("version110Block"), 3136, 3);
    // Assigning member by member would lose these bytes, since padding belongs to no member. They
    // survive only if the load copies raw bytes.
    std::memset(image.bytes().data() + 5242276, 0xAB, 4);  // the closing padding
    std::memset(image.bytes().data() + 73, 0xCD, 3);
    image.set("rosterCount", 2).set("money", 5).text("leaderName", "Leader");
    SavedRecordBytes chara = Chara();
    // These counts sit exactly on the limits used in kCharaRepairCases: 96, 160 and 48. A check
    // that wrongly treats the limit itself as too large would change them and count a repair.
    chara.set("inUse", 1).set("magicCount", 96).set("forgottenCount", 160).set("pairCount", 48).text("note", "n");
    image.place("roster", 0, chara).place("charas2", 63, chara).place("fieldChara3", 0, chara);
    SavedRecordBytes item = Item();
    item.set("itemId", 100).set("habitSlots", 8).text("note", "item");
    // The stored counts must agree with the items placed, two here and one in the warehouse,
    // because loading recounts both lists and a different number would break the byte comparison.
    image.place("bag", 0, item).place("bag", 9, item).set("bagCount", 2);
    image.place("warehouse", 998, item).set("warehouseCount", 1);

    stcImageRepairs repairs;
    Load(image, &repairs);
    EXPECT_EQ(repairs.mCount, 0);
    EXPECT_EQ(std::memcmp(gGameWorkBytes(), image.bytes().data(), kGameWorkSize), 0);
}

TEST_F(GameWork, AnImageOfAnotherSizeIsRefusedAndChangesNothing) {
    SavedRecordBytes image = Image();
    // A known amount is loaded first, so that a refused load which still copied something would
    // replace 77 with bytes of 0x5A.
    image.set("money", 77);
    Load(image);
    // The buffer is as long as the largest size tried, so even a load that wrongly accepted a size
    // would read within it.
    std::vector<uint8_t> other(kGameWorkSize + 1, 0x5A);
    for (uint64_t size : {uint64_t{0}, kGameWorkSize - 1, kGameWorkSize + 1}) {
        EXPECT_FALSE(gLoadGameWorkImage(other.data(), size)) << size;
    }
    EXPECT_FALSE(gLoadGameWorkImage(nullptr, kGameWorkSize));
    EXPECT_EQ(g_GameWork.money, 77);
}

// The member-wise copy leaves only padding and the bytes behind copied text
// terminators of the target as they were: everything else comes from the
// source, and a text without terminator is copied to its field's end and no
// further.
TEST_F(GameWork, TheMemberWiseCopyLeavesOnlyPaddingAndBytesBehindTextTerminators) {
    // Each record takes more than 5 MB, too much for a usual thread stack, so both live on the
    // heap.
    std::unique_ptr<stcGameWork> source(new stcGameWork);
    std::unique_ptr<stcGameWork> target(new stcGameWork);
    ASSERT_TRUE(source && target);
    auto* sourceBytes = reinterpret_cast<uint8_t*>(source.get());
    auto* targetBytes = reinterpret_cast<uint8_t*>(target.get());
    // With different seeds a byte that the copy misses will nearly always differ from the source.
    // Two equal seeds would make the test pass without any copying.
    FillPattern(sourceBytes, kGameWorkSize, 11);
    FillPattern(targetBytes, kGameWorkSize, 12);
    // Some texts end early, one fills its field without a terminator.
    const size_t roster0Note = 4264 + 9088;
    // The sixth byte is the terminator. What follows it in the source is still pattern, and the
    // copy must not carry that tail over.
    std::memcpy(sourceBytes + roster0Note, "short", 6);
    std::memset(sourceBytes + 3216320, 'x', 56);
    *target = *source;

    std::vector<std::pair<size_t, size_t>> exempt;
    // The source bytes are needed because the exempt tail of a text begins where the source's
    // terminator stands. The result is a list of pairs of first offset and length.
    fixtures::AddCopyExemptRanges(SavedRecord::kGameWork, sourceBytes, 0, &exempt);
    std::vector<uint8_t> mayDiffer(kGameWorkSize, 0);
    for (auto [first, size] : exempt) std::memset(mayDiffer.data() + first, 1, size);
    size_t wrong = 0;
    size_t firstWrong = 0;
    for (size_t i = 0; i < kGameWorkSize; ++i) {
        // The increment is reached only for a byte that must match and does not, so wrong counts
        // the mismatches and firstWrong keeps the offset of the first.
        if (mayDiffer[i] == 0 && targetBytes[i] != sourceBytes[i] && wrong++ == 0) firstWrong = i;
    }
    EXPECT_EQ(wrong, 0u) << "first at " << firstWrong;
    // The exempt bytes really were left alone: padding and the text tail.
    EXPECT_EQ(targetBytes[5242277], [] {
        // The target's old content is gone by now, so its pattern is made again from seed 12 to
        // learn what this padding byte held before the copy.
        std::vector<uint8_t> pattern(kGameWorkSize);
        FillPattern(pattern.data(), pattern.size(), 12);
        return pattern[5242277];
    }());
    EXPECT_STREQ(reinterpret_cast<const char*>(targetBytes + roster0Note), "short");
    EXPECT_EQ(std::memcmp(targetBytes + 3216320, sourceBytes + 3216320, 56), 0);
}

// The stored values are a list because some limits depend on a second field. After the load only
// the one named field is compared.
struct RepairCase {
    const char* name;
    std::vector<std::pair<const char*, int64_t>> stored;
    const char* field;
    int64_t expected;
};

class GameWorkRepair : public GameWork, public ::testing::WithParamInterface<RepairCase> {};

// A count beyond its array is held to it, an index names nothing; a sound
// value is left alone.
TEST_P(GameWorkRepair, StoredCountsAndIndicesAreHeldToTheirArrays) {
    const RepairCase& c = GetParam();
    SavedRecordBytes image = Image();
    for (const auto& [field, value] : c.stored) image.set(field, value);
    stcImageRepairs repairs;
    Load(image, &repairs);
    EXPECT_EQ(Current().get(c.field), c.expected);
    // Only a lower limit is checked: the test requires that the damage was reported, not how many
    // repairs it took.
    EXPECT_GE(repairs.mCount, 1);
}

// Most limits are plain capacities, but two depend on a neighbour: 60 roster entries leave 64 - 60
// = 4 places for tail guests, and seats starting at 200 leave 256 - 200 = 56. An index that is too
// high falls back to the last valid one, as 500 becomes 499. The bag and warehouse counts become 0
// instead of their capacity because these images hold no items.
const RepairCase kRepairCases[] = {
    {"RosterOver64", {{"rosterCount", 70}}, "rosterCount", 64},
    {"RosterNegative", {{"rosterCount", -1}}, "rosterCount", 0},
    {"TailGuestsBeyondTheRoster", {{"rosterCount", 60}, {"tailGuestCount", 10}}, "tailGuestCount", 4},
    {"GuestsOver16", {{"guestCount", 17}}, "guestCount", 16},
    {"ListedItemsOver16", {{"listedItemCount", 200}}, "listedItemCount", 16},
    {"Charas2Over64", {{"charas2Count", 65}}, "charas2Count", 64},
    {"FirstSeatOutside", {{"floorFirstSeat", 300}}, "floorFirstSeat", 255},
    {"SeatsPastTheArray", {{"floorFirstSeat", 200}, {"floorSeatCount", 100}}, "floorSeatCount", 56},
    {"ShipPartsOver300", {{"shipPartCount", 301}}, "shipPartCount", 300},
    {"UnlockedClassesOver294", {{"g_UnlockedClassCount", 295}}, "g_UnlockedClassCount", 294},
    {"CurrentMapOver499", {{"currentMapIndex", 500}}, "currentMapIndex", 499},
    {"CurrentMapNegative", {{"currentMapIndex", -5}}, "currentMapIndex", 0},
    {"SpareCharasOver1", {{"spareCharaCount", 2}}, "spareCharaCount", 1},
    {"ItemOffersOver16", {{"itemOfferCount", 17}}, "itemOfferCount", 16},
    {"HabitOffersOver16", {{"habitOfferCount", 255}}, "habitOfferCount", 16},
    {"MoneyNegative", {{"money", -1}}, "money", 0},
    {"PointsOverTheCap", {{"editPoints", kMoneyCap + 1}}, "editPoints", kMoneyCap},
    {"BagCountRecounted", {{"bagCount", 64}}, "bagCount", 0},
    {"WarehouseCountRecounted", {{"warehouseCount", 60000}}, "warehouseCount", 0},
};
// The name becomes part of the test's name, so it must be unique in its table and made of letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(Image, GameWorkRepair, ::testing::ValuesIn(kRepairCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The index picks the element when the field is an array, as with mergeMember, and is 0 for single
// fields.
struct RecordRepairCase {
    const char* name;
    const char* field;
    int64_t stored;
    int64_t expected;
    size_t index;
};

class CharaRepair : public GameWork, public ::testing::WithParamInterface<RecordRepairCase> {};

TEST_P(CharaRepair, EveryCharacterRecordIsHeldToItsLists) {
    const RecordRepairCase& c = GetParam();
    SavedRecordBytes chara = Chara();
    chara.set(c.field, c.stored, c.index);
    // The same damage in records of several arrays: each is mended.
    SavedRecordBytes image = Image();
    // The roster and guest records use the last entry of their arrays, 63 and 15, so a repair loop
    // that stops one short is caught.
    image.place("roster", 63, chara).place("charas2", 0, chara).place("spareChara", 0, chara);
    image.place("pirateMembers2", 14, chara).place("editedMapUnits2", 14, chara);
    SavedRecordBytes guest(SavedRecord::kGuest);
    guest.place("chara", 0, chara);
    image.place("guests", 15, guest);
    Load(image);

    SavedRecordBytes current = Current();
    const std::pair<const char*, size_t> places[] = {
        {"roster", current.offsetOf("roster", 63)},
        {"charas2", current.offsetOf("charas2", 0)},
        {"spareChara", current.offsetOf("spareChara", 0)},
        {"pirateMembers2", current.offsetOf("pirateMembers2", 14)},
        {"editedMapUnits2", current.offsetOf("editedMapUnits2", 14)},
        {"guest", current.offsetOf("guests", 15) + 104},
    };
    for (const auto& [array, offset] : places) {
        // Copying the 10240 bytes of one character into a writer record lets the field be read by
        // name, wherever the character was stored.
        SavedRecordBytes record = Chara();
        std::memcpy(record.bytes().data(), current.bytes().data() + offset, 10240);
        EXPECT_EQ(record.get(c.field, c.index), c.expected) << array;
    }
}

// Counts are held to the nearest limit, but references outside their range become -1, meaning
// none. Holding them to the nearest would point at another character or seat: mergeMember 64 must
// not turn into 63.
const RecordRepairCase kCharaRepairCases[] = {
    {"MagicOver96", "magicCount", 97, 96, 0},
    {"MagicNegative", "magicCount", -1, 0, 0},
    {"ForgottenOver160", "forgottenCount", 161, 160, 0},
    {"PairsOver48", "pairCount", 49, 48, 0},
    {"EquippedPassivesOver6", "equippedPassiveCount", 7, 6, 0},
    {"EquippedSlotsOver6", "equippedPassiveSlots", 9, 6, 0},
    {"LearnedPassivesOver256", "learnedPassiveCount", 257, 256, 0},
    {"ClassMagicOver64", "classMagicCount", 65, 64, 0},
    {"ClassMagicSlotsOver64", "classMagicSlots", 100, 64, 0},
    {"ExtraMagicOver128", "extraMagicCount", 129, 128, 0},
    {"MergeMembersOver4", "mergeMemberCount", 5, 4, 0},
    {"MergeMemberOutsideTheRoster", "mergeMember", 64, -1, 2},
    {"LinkPartnerBelowNone", "linkPartner", -2, -1, 1},
    {"LinkPartnerOutsideTheRoster", "linkPartner", 64, -1, 0},
    {"SeatPastTheSeats", "seatIndex", 256, -1, 0},
    {"SeatBeforeTheFirst", "seatIndex", -7, -1, 0},
};
INSTANTIATE_TEST_SUITE_P(Image, CharaRepair, ::testing::ValuesIn(kCharaRepairCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameWork, HabitSlotsOfEveryItemAreHeldToEightAndTheListsRecounted) {
    SavedRecordBytes item = Item();
    // The nonzero itemId makes the entry count as occupied; the slot number 200 is far above the
    // limit of 8.
    item.set("itemId", 5).set("habitSlots", 200);
    SavedRecordBytes chara = Chara();
    // These items lie two levels down, inside a character that is itself inside the image, so the
    // repair has to reach nested records too.
    chara.place("equip", 3, item).place("savedEquip", 1, item);
    SavedRecordBytes image = Image();
    image.place("bag", 5, item).place("warehouse", 998, item).place("g_ItemWorldItem", 0, item).place("items64", 7, item);
    image.place("fieldChara1", 0, chara);
    Load(image);
    EXPECT_EQ(g_GameWork.bag[5].habitSlots, 8);
    EXPECT_EQ(g_GameWork.warehouse[998].habitSlots, 8);
    EXPECT_EQ(g_GameWork.g_ItemWorldItem.habitSlots, 8);
    EXPECT_EQ(g_GameWork.items64[7].habitSlots, 8);
    EXPECT_EQ(g_GameWork.fieldChara1.equip[3].habitSlots, 8);
    EXPECT_EQ(g_GameWork.fieldChara1.savedEquip[1].habitSlots, 8);
    // The count is the number of items and not the highest position: the single item in entry 5
    // gives 1.
    EXPECT_EQ(g_GameWork.g_ItemListCounts[0], 1);
    EXPECT_EQ(g_GameWork.g_ItemListCounts[1], 1);
    EXPECT_EQ(g_GameWork.bag[5].mFindFreeHabitSlot(), 0);
}

// The bag and the warehouse keep holes; a loaded image's counts are the
// entries that hold an item, whatever was stored, so that emptying the list
// brings the count back to 0 and it never passes the capacity.
TEST_F(GameWork, LoadedListCountsAreTheOccupiedEntries) {
    // Each stored count disagrees with the occupied entries except where noted by the case itself,
    // so a loader that trusted it would fail.
    const struct {
        const char* name;
        const char* list;
        int32_t capacity;
        std::vector<int32_t> occupied;
        int32_t stored;
    } cases[] = {
        {"bag with holes", "bag", 64, {0, 10, 63}, 64},
        {"bag with holes, stored count too low", "bag", 64, {2, 40}, 1},
        {"full bag", "bag", 64, {}, 80},
        {"empty bag with a stale count", "bag", 64, {}, 9},
        {"warehouse with holes", "warehouse", 999, {3, 500, 998}, 999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The full case is recognised by its exact text. If it were renamed, its empty list would
        // no longer be filled and it would only test an empty bag.
        const bool full = std::string(c.name) == "full bag";
        const int32_t which = std::string(c.list) == "bag" ? 0 : 1;
        SavedRecordBytes item = Item();
        item.set("itemId", 7);
        SavedRecordBytes image = Image();
        std::vector<int32_t> occupied = c.occupied;
        if (full) {
            for (int32_t i = 0; i < c.capacity; ++i) occupied.push_back(i);
        }
        for (int32_t i : occupied) image.place(c.list, static_cast<size_t>(i), item);
        image.set(which == 0 ? "bagCount" : "warehouseCount", c.stored);
        Load(image);
        const int32_t expected = static_cast<int32_t>(occupied.size());
        EXPECT_EQ(g_GameWork.g_ItemListCounts[which], expected);
        // Removing every item leaves the list empty and counted so.
        for (int32_t i : occupied) EXPECT_EQ(gRemoveItem(which, i), 0);
        EXPECT_EQ(g_GameWork.g_ItemListCounts[which], 0);
    }
}

// ---------------------------------------------------------------- options

struct OptionCase {
    const char* name;
    int32_t option;
    std::vector<int32_t> writes;
    int32_t expected;
};

class Options : public GameWork, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(Options, WritesAreHeldToTheirStorage) {
    const OptionCase& c = GetParam();
    // Options are kept in several places, and the fixture resets only those in the game work. The
    // configuration values and the system save data are saved here and put back at the end.
    int32_t savedConfig[9];
    for (int32_t n = 0; n < 9; ++n) savedConfig[n] = g_ConfigOptionAccess->mRead(n);
    const stcSystemSaveData savedSystem = g_SystemSaveData;
    // The 3 tells the outcomes apart: an ignored write leaves 3, while a number without storage
    // reads back 0.
    gSetOption(c.option, 3);  // a value to keep, where there is storage
    for (int32_t value : c.writes) gSetOption(c.option, value);
    EXPECT_EQ(gGetOption(c.option), c.expected);
    // The check above is not fatal, so a failing case still gets here and does not pass its
    // options on to the next test.
    for (int32_t n = 0; n < 9; ++n) g_ConfigOptionAccess->mWrite(n, savedConfig[n]);
    g_SystemSaveData = savedSystem;
}

// Signed byte storage turns 200 into 200 - 256 = -56 and 250 into -6, while option 1 keeps 254
// whole. Text language 5 is the last accepted value; 6 is ignored, so the earlier 3 remains.
const OptionCase kOptionCases[] = {
    {"Volume255Ignored", 25, {255}, 3},
    {"VolumeMinus1Ignored", 25, {-1}, 3},
    {"VolumeStored", 25, {10}, 10},
    {"SystemByteSignExtended", 18, {200}, -56},
    {"SplitSizeIsAFlag", 3, {7}, 1},
    {"WindowModeIsAByte", 4, {7}, 7},
    {"VSyncCleared", 5, {0}, 0},
    {"VoiceLanguageWhole", 1, {254}, 254},
    {"TwoHasNoStorage", 2, {9}, 0},
    {"ThirtyThreeHasNoStorage", 33, {9}, 0},
    {"NegativeNumberHasNoStorage", -1, {9}, 0},
    {"TextLanguageStored", 0, {5}, 5},
    {"TextLanguageBeyondTheLanguagesIgnored", 0, {6}, 3},
    {"SaveIconInTheGameWork", 21, {9}, 9},
    {"GameOptionSignExtended", 30, {250}, -6},
};
INSTANTIATE_TEST_SUITE_P(ByNumber, Options, ::testing::ValuesIn(kOptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameWork, GameOptionsLieInTheSavedImage) {
    gSetOption(21, 4);
    gSetOption(29, 1);
    gSetOption(32, 7);
    SavedRecordBytes current = Current();
    // Fixed offsets are used so that a shifted layout cannot hide behind matching reads and
    // writes. Each option lies at 1505568 plus its number: 21 gives 1505589.
    EXPECT_EQ(current.bytes()[1505589], 4);
    EXPECT_EQ(current.bytes()[1505597], 1);
    EXPECT_EQ(current.bytes()[1505600], 7);
}

// ------------------------------------------------------------------ clock

struct ClockCase {
    const char* name;
    int32_t hours, minutes, seconds, frames;
    int32_t paused;
    int32_t expectHours, expectMinutes, expectSeconds, expectFrames;
};

class PlayClock : public GameWork, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(PlayClock, OneTick) {
    const ClockCase& c = GetParam();
    SavedRecordBytes image = Image();
    image.set("playHours", c.hours).set("playMinutes", c.minutes).set("playSeconds", c.seconds);
    image.set("playFrames", c.frames);
    Load(image);
    // g_PlayTime is not part of the image, so it is copied here and restored by hand once the
    // frame total has been checked.
    const stcPlayTime saved = g_PlayTime;
    g_PlayTime.mPaused = c.paused;
    gTickPlayTime();
    // This must come before the restore, which would undo the tick. A paused clock adds no frame
    // to the total either.
    EXPECT_EQ(g_PlayTime.mTotalFrames, saved.mTotalFrames + (c.paused ? 0u : 1u));
    g_PlayTime = saved;
    EXPECT_EQ(g_GameWork.playHours, c.expectHours);
    EXPECT_EQ(g_GameWork.playMinutes, c.expectMinutes);
    EXPECT_EQ(g_GameWork.playSeconds, c.expectSeconds);
    EXPECT_EQ(g_GameWork.playFrames, c.expectFrames);
}

// Sixty frames make a second, so a tick at frame 59 carries upwards: 12:59:59 becomes 13:00:00. At
// 9999 hours only the hours stop; the smaller units still return to 0. The paused case also starts
// at frame 59, so a tick that wrongly got through would change the seconds as well.
const ClockCase kClockCases[] = {
    {"HoursStopAt9999", 9999, 59, 59, 59, 0, 9999, 0, 0, 0},
    {"AnHourPasses", 12, 59, 59, 59, 0, 13, 0, 0, 0},
    {"ASecondPasses", 0, 0, 5, 59, 0, 0, 0, 6, 0},
    {"AFrame", 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {"PausedStandsStill", 1, 2, 3, 59, 1, 1, 2, 3, 59},
};
INSTANTIATE_TEST_SUITE_P(Frames, PlayClock, ::testing::ValuesIn(kClockCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The snapshot is built once, its records as constructed.
TEST(PartySnapshot, IsBuiltOnceWithItsRecordsConstructed) {
    stcPartySnapshot* snapshot = gGetPartySnapshot();
    ASSERT_NE(snapshot, nullptr);
    // A second call must return the same object, so whatever one caller writes into the snapshot
    // is seen by the next.
    EXPECT_EQ(gGetPartySnapshot(), snapshot);
    // The values 255 and -1 show that the record constructors ran, as memory that was merely
    // zeroed would hold 0. Checking the last entries, such as roster 63, shows they ran to the end
    // of the array.
    EXPECT_EQ(snapshot->mWarehouse[998].rankOverride, 255);
    EXPECT_EQ(snapshot->mRoster[63].merge.member[0], -1);
    EXPECT_EQ(snapshot->mStoredCharacters[15].chara.equip[3].rankOverride, 255);
    // These zeros hold only while nothing that ran earlier in the same process has filled the
    // shared snapshot.
    EXPECT_EQ(snapshot->mMoney, 0);
    EXPECT_EQ(snapshot->mChoiceState, 0);
}

}  // namespace
