// The map editor's stored map record as the editor fills it, and the
// look-ups over its shop table that the editors, the battle set-up, the
// script commands and the geo layouts ask.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/geo_layout.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/mapedit/map_option_screens.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edited_map_writer.h"

namespace map_store_test {

// The byte comparison further down reads these structs as raw memory, so their sizes have to agree
// with the fixture writer's. A field that changes a size stops the build here instead of showing
// up as a puzzling differing byte in a test run.
static_assert(sizeof(stcEditedMap) == fixtures::kEditedMapSize);
static_assert(sizeof(stcCharaRecord) == fixtures::kEditedMapCharaSize);
static_assert(sizeof(stcMapPartSlot) == 32);
static_assert(sizeof(stcMapEditShopData) == 88 && sizeof(stcMapEditCategoryData) == 74 &&
              sizeof(stcMapEditMapData) == 70);
// Matching total sizes would not notice fields that trade places, so offsets spread through the
// record are pinned as well.
static_assert(offsetof(stcEditedMap, units) == 0x470 && offsetof(stcEditedMap, panelCellX) == 0x25E28 &&
              offsetof(stcEditedMap, markers) == 0x26428 && offsetof(stcEditedMap, levelSum) == 0x26438 &&
              offsetof(stcEditedMap, mapId) == 0x26448 && offsetof(stcEditedMap, layoutList) == 0x26630);

// Copies the object's raw bytes, padding included. The expected record therefore carries exactly
// what the test filled in, and the comparison judges where the store puts a character, not how one
// is encoded.
std::vector<uint8_t> BytesOf(const stcCharaRecord& record) {
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(p, p + sizeof record);
}

// An editor with battle units standing for its pieces (the last units of
// the battle's array, put back to rest afterwards).
class StoredMap : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from the empty slot's values, so a field that a test does not set has a known
        // content when the record is stored.
        editor = std::make_unique<clsMapEdit>();
        editor->mRecord.mClearSlot();
        savedMapId = g_GameWork.currentMap.mapId;
        // The tests expect this id back as the stored map id whenever the editor has no parts. The
        // real current map is put back in TearDown.
        g_GameWork.currentMap.mapId = 1203;
        gResetCellMarkers();
        g_HexMap.m_markers.mCount = 0;
    }
    void TearDown() override {
        // The unit array is global while the records belong to this fixture. Without resetting the
        // pointers, the units would point at freed records once the fixture is destroyed.
        for (clsCharacter* unit : used) {
            unit->mRecord = nullptr;
            unit->mActive = 0;
        }
        g_HexMap.m_markers.mCount = 0;
        gResetCellMarkers();
        g_GameWork.currentMap.mapId = savedMapId;
    }
    // The returned pointer stays valid while more records are added: the vector owns them through
    // unique_ptr, so growing it moves the owners and not the records.
    stcCharaRecord* NewRecord(const char* name, int16_t level, uint16_t classId) {
        records.push_back(std::make_unique<stcCharaRecord>());
        stcCharaRecord* r = records.back().get();
        std::strncpy(r->name, name, sizeof r->name - 1);
        r->level = level;
        r->classId = classId;
        // Making one stat depend on the level gives characters of different levels different stat
        // totals, so the stored sum shows whether each one was counted.
        r->stat[0] = level * 3;
        r->stat[2] = 7;
        return r;
    }
    clsCharacter* Unit(stcCharaRecord* record, float x, float y, float z, int16_t facing) {
        // Units are taken from the end of the array backwards. The index uses the size of the used
        // list before the push below: the first call gets entry kBattleUnitCount - 1, the second
        // the one before it. Swapping the two lines would shift the units by one.
        clsCharacter* unit = &g_BattleUnits[kBattleUnitCount - 1 - static_cast<int32_t>(used.size())];
        used.push_back(unit);
        unit->mActive = 1;
        unit->mRecord = record;
        unit->mPos[0] = x;
        unit->mPos[1] = y;
        unit->mPos[2] = z;
        unit->mFacing = facing;
        unit->mPlacement = {};
        return unit;
    }
    // Runs the editor's store into a fresh slot that the caller owns. The fill pattern means a
    // byte the store skips stays 0xA5 and fails the comparison, where a zeroed slot could hide the
    // omission.
    std::unique_ptr<stcEditedMap> Store() {
        auto slot = std::make_unique<stcEditedMap>();
        std::memset(static_cast<void*>(slot.get()), 0xA5, sizeof *slot);  // every byte must be written
        editor->mStoreMapRecord(slot.get());
        return slot;
    }

    std::unique_ptr<clsMapEdit> editor;
    std::vector<std::unique_ptr<stcCharaRecord>> records;
    std::vector<clsCharacter*> used;
    uint16_t savedMapId = 0;
};

// A full map stored byte for byte as the record's writer lays it out: three
// characters and two guests after them (records in slots 3 and 4, index 3
// and 4), a geo symbol of class 4811 with effect 5 and number 2 as 10205,
// an object, two panels, the start marker only (the second one never
// placed), the lights times 100, the gradient's alpha 128 whatever the
// editor held, the deploy limit 0 as 10, the leader dropped outside
// condition kind 2, and the current map's id without parts.
TEST_F(StoredMap, AMapIsStoredByteForByte) {
    fixtures::EditedMapRecord expected;
    const struct {
        const char* name;
        int16_t level;
        float x, y, z;
        int16_t facing;
        int16_t status;
    } characters[] = {
        {"Ama", 12, 18.0f, -24.5f, 30.0f, 90, 3},
        {"Bel", 30, 6.0f, 0.0f, 6.0f, 180, 13},
        {"Cor", 99, 234.9f, -1.0f, 12.1f, 270, 261},  // the status's low byte is stored
    };
    uint64_t levels = 0, stats = 0;
    for (const auto& c : characters) {
        stcCharaRecord* record = NewRecord(c.name, c.level, 10);
        clsCharacter* unit = Unit(record, c.x, c.y, c.z, c.facing);
        unit->mAiType = c.status;
        editor->mCharacters[editor->mCharacterCount++] = unit;
        // Character positions are stored as cells of 12 units across the map, but the height is
        // kept in plain units, all truncated toward zero. For Ama, 18.0 / 12 = 1.5 gives cell 1,
        // 30.0 / 12 = 2.5 gives cell 2, and height -24.5 gives -24. Cor's status 261 is 0x105, so
        // its low byte is 5.
        expected.characters.push_back({BytesOf(*record), static_cast<int8_t>(c.x / 12), static_cast<int8_t>(c.y),
                                       static_cast<int8_t>(c.z / 12), static_cast<int8_t>(c.status & 0xFF), c.facing});
        levels += static_cast<uint64_t>(c.level);
        stats += static_cast<uint64_t>(record->mGetStatTotal());
    }
    for (int32_t k = 0; k < 2; ++k) {
        stcCharaRecord* guest = NewRecord(k == 0 ? "Dun" : "Eld", static_cast<int16_t>(40 + k), 20);
        editor->mGuestUnits[k] = guest;
        editor->mRecord.guestStatus[k] = static_cast<uint8_t>(6 + k);
        editor->mRecord.guestLevel[k] = static_cast<uint8_t>(40 + k);
        expected.guests.push_back({BytesOf(*guest), static_cast<uint8_t>(6 + k), static_cast<uint8_t>(40 + k)});
        // Guests count toward the level and stat sums just as the characters do, so the two totals
        // must be complete only after this loop.
        levels += static_cast<uint64_t>(guest->level);
        stats += static_cast<uint64_t>(guest->mGetStatTotal());
    }
    editor->mGuestCount = 2;
    expected.levelSum = levels;
    expected.statTotalSum = stats;

    // The position 66.0, 78.0 falls in cell 5, 6 (66 / 12 = 5.5 and 78 / 12 = 6.5, truncated). The
    // code 10205 reads as 10000 + 2 x 100 + 5, where the 2 is the state parameter and the 5 is one
    // less than the variant 6.
    clsCharacter* symbol = Unit(NewRecord("", 8, 4811), 66.0f, -12.0f, 78.0f, 0);
    symbol->mObjectVariant = 6;
    symbol->mStateParam = 2;
    symbol->mGeoColour = 3;
    editor->mGeoSymbols[0] = symbol;
    editor->mGeoSymbolCount = 1;
    expected.geoSymbols.push_back({5, 6, 4, -12, 10205});

    // Unlike characters and symbols, an object keeps its position in units and is not divided into
    // cells: 30.7, -12.2, 54.9 become 30, -12, 54. Truncation is toward zero, so -12.2 does not
    // become -13.
    clsCharacter* object = Unit(NewRecord("", 1, 4100), 30.7f, -12.2f, 54.9f, 90);
    object->mPlacement.pileLevel = 1;
    editor->mObjects[0] = object;
    editor->mObjectKinds[0] = 7;
    editor->mObjectCount = 1;
    expected.objects.push_back({7, 30, -12, 54, 1, 90});

    gSetCellMarker(2, 3, 1);
    gSetCellMarker(4, 5, 2);
    expected.panels = {{2, 3, 1}, {4, 5, 2}};

    stcEditedMap& r = editor->mRecord;
    r.markers[0][0] = 3, r.markers[0][1] = 4, r.markers[0][2] = 1;
    // The third value, the placed mark, is left unset here, so these coordinates must not reach
    // the slot; the expected record keeps its default for the second marker.
    r.markers[1][0] = 5, r.markers[1][1] = 6;  // never placed
    expected.markers[0] = {3, 4, 1};
    // Leader 2 and deploy limit 0 are chosen because the store replaces both: under condition kind
    // 1 the leader comes out as 0, and the limit as 10.
    r.bgm = 12, r.conditionKind = 1, r.conditionNumber = 25, r.leader = 2, r.deployLimit = 0;
    std::strcpy(r.name, "Hillside");
    r.profileLocation = 4, r.profileFood = 5, r.profileHobby = 6;
    r.textureId = 305;
    for (int32_t corner = 0; corner < 4; ++corner) {
        // The editor's gradient is indexed by channel and then corner, which matches the flat
        // index 4 * c + corner used for the expected bytes. The fourth channel gets 30 to 33 here
        // so that the fixed 128 can be told apart from a plain copy.
        for (int32_t c = 0; c < 4; ++c) r.gradient[c][corner] = static_cast<uint8_t>(10 * c + corner);
    }
    // 0.555 is the value that separates rounding from truncating: 55.5 has to be stored as 56, not
    // 55.
    const float lights[9] = {1.0f, 2.5f, 0.555f, 0.0f, 0.1f, 0.2f, 2.0f, 1.5f, 0.99f};
    std::memcpy(editor->mLightColours, lights, sizeof lights);
    editor->mLayoutKind = 1;
    editor->mMapOption = 3;

    expected.bgm = 12, expected.conditionKind = 1, expected.conditionNumber = 25, expected.leader = 0;
    expected.deployLimit = 10;
    expected.name = "Hillside";
    expected.profile = {4, 5, 6};
    expected.textureId = 305;
    for (int32_t corner = 0; corner < 4; ++corner) {
        for (int32_t c = 0; c < 3; ++c) expected.gradient[4 * c + corner] = static_cast<uint8_t>(10 * c + corner);
        expected.gradient[12 + corner] = 128;
    }
    // Each light as the light screen shows it: times 100, rounded.
    const uint8_t shown[9] = {100, 250, 56, 0, 10, 20, 200, 150, 99};
    for (int32_t i = 0; i < 9; ++i) expected.lights[i] = shown[i];
    // The layout kind and the map option share one byte: option 3 x 10 + kind 1 = 31.
    expected.layoutByte = 31;
    expected.mapId = 1203;

    const std::unique_ptr<stcEditedMap> slot = Store();
    const std::vector<uint8_t> golden = fixtures::MakeEditedMapRecord(expected);
    const auto* stored = reinterpret_cast<const uint8_t*>(slot.get());
    // Looks for the first mismatch instead of comparing whole buffers, so a failure names the
    // offset to look up in the struct. When all bytes agree, the index ends at the golden size.
    size_t first = 0;
    while (first < golden.size() && golden[first] == stored[first]) ++first;
    EXPECT_EQ(first, golden.size()) << "first differing byte at 0x" << std::hex << first;
    // These repeat a few fields by name, so a broken index, code or light is readable without
    // working back from a byte offset. The guest indices go on after the three characters in slots
    // 0 to 2.
    EXPECT_EQ(slot->guestRecordIndex[0], 3);
    EXPECT_EQ(slot->guestRecordIndex[1], 4);
    EXPECT_EQ(slot->geoCode[0], 10205);
    EXPECT_EQ(slot->lights[0][0], 100);
}

// What the editor's state changes in the stored slot.
TEST_F(StoredMap, TheSourceMapTheLeaderAndThePanelsFollowTheEditor) {
    const struct {
        const char* name;
        uint16_t partCount;
        uint8_t conditionKind;
        int32_t panels;
        uint32_t mapId;
        uint8_t leader;
        uint16_t panelCount;
    } cases[] = {
        {"no parts: the current map", 0, 0, 0, 1203, 0, 0},
        {"one part: a map built from parts", 1, 0, 0, 1801, 0, 0},
        {"condition kind 2 keeps the leader", 0, 2, 0, 1203, 2, 0},
        {"600 panels: the record holds 512", 3, 1, 600, 1801, 0, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Markers are global, so they are cleared for each case; otherwise one case's panels would
        // add to the next one's count.
        gResetCellMarkers();
        g_HexMap.m_markers.mCount = 0;
        // Walks cells in rows of 30, so 600 panels fill 20 rows without repeating a cell. The
        // value cycles through 1 to 5 and is never 0.
        for (int32_t i = 0; i < c.panels; ++i) gSetCellMarker(i % 30, i / 30, static_cast<uint8_t>(1 + i % 5));
        ASSERT_EQ(g_HexMap.m_markers.mCount, c.panels);
        editor->mRecord.partCount = c.partCount;
        editor->mRecord.conditionKind = c.conditionKind;
        // Set to the same non-zero leader in each case, so a stored 0 can only come from the
        // condition kind, and a stored 2 from keeping it.
        editor->mRecord.leader = 2;
        const std::unique_ptr<stcEditedMap> slot = Store();
        EXPECT_EQ(slot->mapId, c.mapId);
        EXPECT_EQ(slot->leader, c.leader);
        EXPECT_EQ(slot->panelCount, c.panelCount);
        EXPECT_EQ(slot->partCount, 0) << "the part list is the caller's";
        if (c.panels > 512) {
            // The last slot that fits must hold the 512th panel, at cell 1, 17 (511 = 17 x 30 +
            // 1). This shows that the first 512 are kept in order and the surplus is dropped from
            // the end.
            EXPECT_EQ(slot->panelCellX[511], 511 % 30);
            EXPECT_EQ(slot->panelCellZ[511], 511 / 30);
        }
    }
}

// Every value the light screen's steps of 0.01 reach from 0 to 2.5 is
// stored as the screen shows it (value x 100, rounded): truncating stored
// most of them one lower, and 1.0 reached by steps as 99.
TEST_F(StoredMap, EveryLightTheScreenReachesIsStoredAsShown) {
    float value = 0.0f;
    int32_t wrong = 0;
    for (int32_t hundredths = 1; hundredths <= 250; ++hundredths) {
        // The value is carried from step to step, not computed as hundredths x 0.01, because the
        // float error that builds up over the steps is what the store has to absorb. The upper
        // end, 2.5, is stored as 250 and still fits a byte.
        value = gMapEditStepLight(value, 0.01f);
        for (float& light : editor->mLightColours) light = value;
        const std::unique_ptr<stcEditedMap> slot = Store();
        const int32_t shownByScreen = static_cast<int32_t>(std::lround(value * 100.0f));
        // Checks the stepping before the store is judged. If the steps themselves drifted by a
        // hundredth, the test stops here and does not blame the stored values.
        ASSERT_EQ(shownByScreen, hundredths) << "the screen's own step";
        for (int32_t i = 0; i < 9; ++i) {
            // The nine floats map to three groups of three, so i = 5 is lights[1][2]. Mismatches
            // are counted, not asserted, to keep a general failure from printing thousands of
            // lines.
            if (slot->lights[i / 3][i % 3] != hundredths) ++wrong;
        }
        if (hundredths == 100) {
            EXPECT_EQ(slot->lights[1][2], 100) << "1.0 is stored as 100";
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The empty slot and a copy of a stored one: every field survives.
TEST_F(StoredMap, AnEmptySlotAndACopyKeepTheirFields) {
    auto empty = std::make_unique<stcEditedMap>();
    empty->mClearSlot();
    // An empty slot is not all zeros, as the next values show, so emptiness has to be asked
    // through this call. The leader 255 also differs from the 0 that a stored map gets when its
    // leader is dropped.
    EXPECT_FALSE(empty->mHoldsMap());
    EXPECT_EQ(empty->bgm, 56);
    EXPECT_EQ(empty->leader, 255);
    EXPECT_EQ(empty->deployLimit, 10);
    EXPECT_EQ(empty->textureId, 358);

    editor->mRecord.markers[0][2] = 1;
    editor->mCharacters[0] = Unit(NewRecord("Fen", 5, 10), 6.0f, 0.0f, 6.0f, 0);
    editor->mCharacterCount = 1;
    const std::unique_ptr<stcEditedMap> slot = Store();
    EXPECT_TRUE(slot->mHoldsMap());
    auto copy = std::make_unique<stcEditedMap>();
    // Clearing the copy first gives it contents that differ from the stored map, so equal bytes
    // afterwards can only come from the assignment.
    copy->mClearSlot();
    *copy = *slot;
    EXPECT_EQ(std::memcmp(copy.get(), slot.get(), sizeof *copy), 0);
    EXPECT_STREQ(copy->units[0].name, "Fen");
}

// ---- look-ups

constexpr int32_t kEnglish = 0, kJapanese = 1;

// Binds a small shop table in place of the game's data. The ids fall into categories by their
// hundreds: 99 is in 0, 100 and 150 in 1, 205 and 250 in 2, and 300, 358 and 359 in 3.
class ShopLookUps : public ::testing::Test {
protected:
    void SetUp() override {
        savedLanguage = gGetOption(0);
        // Eight rows: ids 99-359, some not offered for English and French.
        const struct {
            uint16_t id, link;
            int16_t flagNo;
            uint8_t offerEnFr;
        } fields[] = {{99, 0, 0, 1},  {100, 10350, 0, 0}, {150, 360, 5, 1}, {205, 6, 7, 1},
                      {250, 3, 8, 0}, {300, 0, 0, 1},     {358, 0, 0, 1},   {359, 0, 0, 0}};
        std::vector<fixtures::RowBytes> rows;
        for (const auto& f : fields) {
            fixtures::MapEditShopFields row;
            row.id = f.id;
            row.link = f.link;
            // The flag number is an offset from game flag 2000: row 205 with number 7 is unlocked
            // by flag 2007, and row 250 with number 8 by flag 2008.
            row.flagNo = f.flagNo;
            row.offerEnFr = f.offerEnFr;
            rows.push_back(fixtures::MapEditShopRow(row));
        }
        // The buffer is a member, not a local, so it is still alive while the tests use the table
        // and when TearDown clears it.
        bytes = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, bytes.data(), bytes.size(), "MapEditShop.dat"));
        for (int32_t flag : {2005, 2007, 2008}) gClearGameFlag(flag);
    }
    void TearDown() override {
        g_MapEditShopData.mClear();
        for (int32_t flag : {2005, 2007, 2008}) gClearGameFlag(flag);
        gSetOption(0, savedLanguage);
    }
    // Reads the id from the row's first two bytes, low byte first. A null row gives -1, which no
    // 16-bit id can equal, so the tests can compare found and missing rows alike.
    static int32_t IdOf(const stcMapEditShopData* row) {
        return row != nullptr ? row->mBytes[0] | row->mBytes[1] << 8 : -1;
    }
    std::vector<uint8_t> bytes;
    int32_t savedLanguage = 0;
};

TEST_F(ShopLookUps, TheWalksCountOfferedRowsOnly) {
    // Unlocks row 205 alone; row 250 stays locked until flag 2008 is set near the end of the test.
    gSetGameFlag(2007);
    const struct {
        int32_t language;
        int32_t textureCount;       // category 3, row 358 never counted
        int32_t lastTextureId;      // the last category-3 row gMapEditShopNth reaches
        int32_t objectCount;        // category 1
        int32_t slotOf205;          // offered rows of id 100 or more before it
        int32_t slotOf100;
        int32_t effect2Entry;       // the row whose link is 3
        int32_t unlockedPosition1;  // position of the first unlocked category-2 row... or -1
    } cases[] = {
        {kEnglish, 1, 358, 1, 1, -1, -1, -1},
        {kJapanese, 2, 359, 2, 2, 0, 250, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        gSetOption(0, c.language);
        // The count leaves out row 358 but the walk below does reach it, so the count is the index
        // of the last row and not one past it. In English the walk sees 300 and 358 and the count
        // is 1; in Japanese it sees 300, 358 and 359 and the count is 2.
        EXPECT_EQ(gMapEditShopCount(nullptr, 3, 0), c.textureCount);
        EXPECT_EQ(IdOf(gMapEditShopNth(nullptr, c.textureCount, 3, 0)), c.lastTextureId);
        EXPECT_EQ(IdOf(gMapEditShopNth(nullptr, c.textureCount + 1, 3, 0)), -1);
        EXPECT_EQ(gMapEditShopCount(nullptr, 1, 0), c.objectCount);
        EXPECT_EQ(gMapEditShopCount(nullptr, 0, 0), 1) << "ids below 100";
        // Index 0 of category 2 is row 205. Before it come only row 150 in English, but rows 100
        // and 150 in Japanese, which gives slots 1 and 2.
        EXPECT_EQ(gMapEditShopSlotOf(nullptr, gMapEditShopNth(nullptr, 0, 2, 0)), c.slotOf205);
        EXPECT_EQ(gMapEditShopSlotOf(nullptr, &g_MapEditShopData.mRows[1]), c.slotOf100);
        // The effect is looked up by a link one higher than its number: effect 2 finds link 3, row
        // 250, and effect 5 finds link 6, row 205. Filter 0 ignores the unlock flag, so 250 is
        // found in Japanese though flag 2008 is not set.
        EXPECT_EQ(IdOf(gMapEditFindGeoEffectEntry(nullptr, 2, 0)), c.effect2Entry);
        EXPECT_EQ(IdOf(gMapEditFindGeoEffectEntry(nullptr, 5, 1)), 205) << "its flag 2007 is set";
        // Index 1 asks for a second unlocked row. Only 205 is unlocked at this point, so the
        // answer is -1 in both languages.
        EXPECT_EQ(gMapEditShopNthPosition(nullptr, 1, 2, 1), c.unlockedPosition1);
        EXPECT_EQ(gMapEditShopNthPosition(nullptr, 0, 2, 1), 0);
        // Filter 2 matches nothing in the walks but counts as filter 1.
        EXPECT_EQ(IdOf(gMapEditShopNth(nullptr, 0, 2, 2)), -1);
        EXPECT_EQ(gMapEditShopNthPosition(nullptr, 0, 2, 2), -1);
        EXPECT_EQ(gMapEditShopCount(nullptr, 2, 2), gMapEditShopCount(nullptr, 2, 1));
        // A category past 3 has no rows.
        EXPECT_EQ(gMapEditShopNth(nullptr, 0, 4, 0), nullptr);
        EXPECT_EQ(gMapEditShopCount(nullptr, 4, 0), 0);
        EXPECT_EQ(gMapEditShopNthPosition(nullptr, 0, 4, 0), -1);
    }
    gSetOption(0, kJapanese);
    // With row 250 unlocked and offered in Japanese, the query that failed in the loop now finds a
    // second row at position 1.
    gSetGameFlag(2008);
    EXPECT_EQ(gMapEditShopNthPosition(nullptr, 1, 2, 1), 1);
    // The first category-1 row in Japanese is 100, whose link 10350 gives class 350.
    EXPECT_EQ(gMapEditShopClass(gMapEditShopNth(nullptr, 0, 1, 0)), 350);
}

// The texture ids run two to a set: the even one takes entry 0, the odd one
// entry 2; the editor's own texture id answers the same.
TEST_F(ShopLookUps, TextureIdsMapToTheirSetAndEntry) {
    // Ids count from 300: 359 is 59 past it, so 59 / 2 gives set 29, and the remainder 1 selects
    // entry 2. The cases cover both ends of the range.
    const struct {
        int32_t id, set, variant;
    } cases[] = {{300, 0, 0}, {301, 0, 2}, {358, 29, 0}, {359, 29, 2}};
    auto editor = std::make_unique<clsMapEdit>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(gMapEditTextureSet(nullptr, c.id), c.set);
        EXPECT_EQ(gMapEditTextureVariant(nullptr, c.id), c.variant);
        editor->mRecord.textureId = static_cast<uint16_t>(c.id);
        EXPECT_EQ(editor->mTextureSet(), c.set);
        EXPECT_EQ(editor->mTextureVariant(), c.variant);
    }
}

// The geo layouts ask, through the table the game's start-up installs,
// whether the editor's shop offers an unlocked entry of an effect.
TEST_F(ShopLookUps, TheGeoLayoutsAskTheShopThroughTheProgramsHooks) {
    gSetOption(0, kEnglish);
    // The answers depend on the language and flags at the time of each call, so the test can
    // change both below without installing the hooks again.
    gInstallGameHooks();
    EXPECT_FALSE(gGeoLayoutHooks().mIsEditorKindUnlocked(5)) << "flag 2007 not set";
    gSetGameFlag(2007);
    EXPECT_TRUE(gGeoLayoutHooks().mIsEditorKindUnlocked(5));
    gSetGameFlag(2008);
    EXPECT_FALSE(gGeoLayoutHooks().mIsEditorKindUnlocked(2)) << "its row is not offered in English";
    gSetOption(0, kJapanese);
    EXPECT_TRUE(gGeoLayoutHooks().mIsEditorKindUnlocked(2));
    gRemoveGameHooks();
    // Flag 2007 is still set here, so the false answer comes from the removed hooks and not from a
    // locked row.
    EXPECT_FALSE(gGeoLayoutHooks().mIsEditorKindUnlocked(5));
}

// The owned counts, the status icons and the rotated corners.
TEST(MapEditLookUps, OwnedCountsStatusIconsAndRotatedCorners) {
    uint8_t saved[100];
    std::memcpy(saved, g_GameWork.block3203208, sizeof saved);
    std::memset(g_GameWork.block3203208, 0, sizeof saved);
    g_GameWork.block3203208[0] = 3;
    g_GameWork.block3203208[99] = 250;
    g_GameWork.block3203208[100] = 9;  // past the 100 counts
    // 3 + 250 = 253; including the byte after the counts would give 262.
    EXPECT_EQ(gMapEditCountOwnedItems(nullptr), 253);
    std::memcpy(g_GameWork.block3203208, saved, sizeof saved);
    g_GameWork.block3203208[100] = 0;

    const struct {
        int32_t status, x, y;
    } icons[] = {{1, 0, 0},    {2, 64, 0},    {3, 0, 64},     {6, 64, 64},  {7, 0, 128},
                 {13, 64, 128}, {15, 0, 192}, {26, 128, 192}, {27, 64, 192}, {4, -5, -5}};
    for (const auto& c : icons) {
        // The cell starts at -5 so that an untouched result can be recognised: status 4 has no
        // icon and must leave both values alone, while the other cases overwrite them with
        // multiples of 64. The call also hands back the pointer it was given.
        int32_t cell[2] = {-5, -5};
        EXPECT_EQ(gMapEditStatusIconCell(nullptr, c.status, cell), cell);
        EXPECT_EQ(cell[0], c.x) << c.status;
        EXPECT_EQ(cell[1], c.y) << c.status;
    }
    // The same pair gives either 2 + 5 = 7 or 5 - 2 = 3 depending on the angle. The sum and the
    // difference swap results at 90 degrees, so mixing up the two functions fails here.
    EXPECT_EQ(gMapEditRotatedSum(nullptr, 2, 5, 90), 7);
    EXPECT_EQ(gMapEditRotatedSum(nullptr, 2, 5, 180), 3);
    EXPECT_EQ(gMapEditRotatedDiff(nullptr, 2, 5, 90), 3);
    EXPECT_EQ(gMapEditRotatedDiff(nullptr, 2, 5, 270), 7);
}

}  // namespace map_store_test
