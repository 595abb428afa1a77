// The places in the game work and its records that the facility screens
// read and write, checked against the saved image's layout when the tests
// compile, and the saved image read and written through them: a caption
// chosen from the room and map kind of a loaded image, and the field view
// saved where the image keeps it.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/game_work_writer.h"

namespace facility_work_layout_test {

// ---- The game work ----
static_assert(offsetof(stcGameWork, playHours) == 4 && offsetof(stcGameWork, playMinutes) == 6 &&
              offsetof(stcGameWork, playSeconds) == 7);
static_assert(offsetof(stcGameWork, cycleCount) == 80);
// The hospital's gift flags are the 64 bytes just before the money.
static_assert(offsetof(stcGameWork, block4024) + sizeof(stcGameWork::block4024) == offsetof(stcGameWork, money));
static_assert(sizeof(stcGameWork::block4024) == 64);
static_assert(offsetof(stcGameWork, money) == 4088 && sizeof(stcGameWork::money) == 8);
// The hospital's HP and SP totals: the third and fourth 64-bit totals.
static_assert(offsetof(stcGameWork, totals4096) + 2 * sizeof(int64_t) == 4112);
static_assert(offsetof(stcGameWork, totals4096) + 3 * sizeof(int64_t) == 4120);
static_assert(offsetof(stcGameWork, roster) == 4264 && sizeof(stcGameWork::roster) == 64 * sizeof(stcCharaRecord));
static_assert(offsetof(stcGameWork, mapRecords) == 844376 && sizeof(stcMapRecord) == 164 &&
              sizeof(stcGameWork::mapRecords) == 500 * 164);
// The senator records: 82 bytes each, 128 of them fill their block.
static_assert(offsetof(stcGameWork, block659624) == 659624 && sizeof(stcGameWork::block659624) == 128 * 82);
// The revival total lies in the state bytes.
static_assert(offsetof(stcGameWork, state1505282) <= 1505288 &&
              1505288 + 4 <= offsetof(stcGameWork, state1505282) + sizeof(stcGameWork::state1505282));
static_assert(offsetof(stcGameWork, rosterCount) == 1505478);
static_assert(offsetof(stcGameWork, strengthLevel) == 1505513);
static_assert(offsetof(stcGameWork, gameWorkWords) == 1505792);
// The exchange tallies and the taken flags share the state bytes up to the
// enemy stat boost: the flags have room for 92 rows there, not 392.
static_assert(offsetof(stcGameWork, state1505818) <= 1506020 &&
              offsetof(stcGameWork, state1505818) + sizeof(stcGameWork::state1505818) ==
                  offsetof(stcGameWork, enemyStatBoost));
static_assert(offsetof(stcGameWork, enemyStatBoost) - 1506032 == 92);
static_assert(offsetof(stcGameWork, state1506439) == 1506439 && sizeof(stcGameWork::state1506439) == 100);
static_assert(offsetof(stcGameWork, bytes1506539) == 1506539 && sizeof(stcGameWork::bytes1506539) == 21);
static_assert(offsetof(stcGameWork, newClasses) == 2235686 && sizeof(stcGameWork::newClasses) == 294 * 4);
static_assert(offsetof(stcGameWork, encyclopediaBits) == 2238169 && sizeof(stcGameWork::encyclopediaBits) == 2460);
static_assert(offsetof(stcGameWork, encyclopediaRecords) == 2240632 &&
              sizeof(stcGameWork::encyclopediaRecords) == 1360);
// The record pages' counters lie in the play records: 16-bit at 12, 14, 22
// and 36, 32-bit at 28.
static_assert(offsetof(stcGameWork, playRecords) == 3274132 && sizeof(stcGameWork::playRecords) == 44);
static_assert(3274144 - 3274132 == 12 && 3274168 - 3274132 == 36 && 3274160 - 3274132 == 28);
// The field view: five signed 16-bit values.
static_assert(offsetof(stcGameWork, baseFieldPos) == 1505324 && sizeof(stcGameWork::baseFieldPos) == 10);
static_assert(offsetof(stcGameWork, g_CameraDistance) == 1505494);
static_assert(offsetof(stcGameWork, g_MapType) == 1505509);

// ---- The character record ----
static_assert(offsetof(stcCharaRecord, exp) == 8 && offsetof(stcCharaRecord, equip) == 16);
static_assert(offsetof(stcCharaRecord, name) == 2064 && offsetof(stcCharaRecord, statusValue) == 2320);
static_assert(offsetof(stcCharaRecord, hp) == 3344 && offsetof(stcCharaRecord, sp) == 3352);
static_assert(offsetof(stcCharaRecord, stat) == 3360 && offsetof(stcCharaRecord, points) == 3488);
static_assert(offsetof(stcCharaRecord, level) == 4400 && offsetof(stcCharaRecord, classId) == 4402);
static_assert(offsetof(stcCharaRecord, param662Base) == 4424 && offsetof(stcCharaRecord, moveBase) == 4426 &&
              offsetof(stcCharaRecord, param666Base) == 4428 && offsetof(stcCharaRecord, throwRangeBase) == 4431);
static_assert(offsetof(stcCharaRecord, origin) == 4449 && offsetof(stcCharaRecord, facilityValue) == 4460);
static_assert(offsetof(stcCharaRecord, word4468) == 4468 && offsetof(stcCharaRecord, word4470) == 4470);
// The five enhancement levels: bytes 11-15 of the battle bytes.
static_assert(offsetof(stcCharaRecord, battleBytes) + 11 == 4485 &&
              offsetof(stcCharaRecord, battleBytes) + 15 < offsetof(stcCharaRecord, battleBytes) +
                                                             sizeof(stcCharaRecord::battleBytes));
// The promotion's values and the two bonus counter rows: the class values.
static_assert(offsetof(stcCharaRecord, classValues) == 6304 &&
              offsetof(stcCharaRecord, classValues) + 16 * sizeof(uint16_t) == 6336);
static_assert(offsetof(stcCharaRecord, flag8403) == 8403 && offsetof(stcCharaRecord, relation) == 8928);
static_assert(offsetof(stcCharaRecord, rankValue) == 9056 && offsetof(stcCharaRecord, flag9060) == 9060 &&
              offsetof(stcCharaRecord, byte9068) == 9068 && offsetof(stcCharaRecord, byte9073) == 9073);

// ---- The item record ----
static_assert(offsetof(stcItemWork, itemId) == 200 && offsetof(stcItemWork, rarity) == 230 &&
              offsetof(stcItemWork, kind) == 231);
// The effect value (393) and kind (395) are the row bytes copied to the item.
static_assert(offsetof(stcItemWork, rowBytes) == 393);
// Byte 242 is the rarity class of the item record; the preview's mark has a
// byte of its own.
static_assert(offsetof(stcItemWork, rarityClass) == 242);
static_assert(offsetof(stcItemWork, tail) + kItemPreviewMarkByte == 511);

// ---- The map record ----
static_assert(sizeof(stcMapRecord) == 164);

// The loaded image's room and map kind choose the caption, and the field
// view lands where the image keeps it.
class SavedImage : public testing::Test {
protected:
    void SetUp() override {
        saved = std::make_unique<std::vector<uint8_t>>(sizeof(stcGameWork));
        std::memcpy(saved->data(), &g_GameWork, sizeof(stcGameWork));
        texts = fixtures::MakeGameStringFile({{50079, 0, "Room 33 shop"}, {50157, 0, "Room 26 shop"}});
        gLoadGameText(texts.data(), texts.size());
        for (int i = 0; i < 3; ++i) angles[i] = g_GameCamera.mAngles[i], pos[i] = g_Cursor.mPos[i];
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i) g_GameCamera.mAngles[i] = angles[i], g_Cursor.mPos[i] = pos[i];
        gLoadGameText(nullptr, 0);
        std::memcpy(static_cast<void*>(&g_GameWork), saved->data(), sizeof(stcGameWork));
    }
    static void Load(const fixtures::SavedRecordBytes& image) {
        ASSERT_EQ(image.bytes().size(), sizeof(stcGameWork));
        std::memcpy(static_cast<void*>(&g_GameWork), image.bytes().data(), sizeof(stcGameWork));
    }

    std::unique_ptr<std::vector<uint8_t>> saved;
    std::vector<uint8_t> texts;
    float angles[3] = {}, pos[3] = {};
};

TEST_F(SavedImage, TheRoomOfALoadedImageChoosesTheCaption) {
    for (const auto& [room, text] : {std::pair{33, "Room 33 shop"}, std::pair{26, "Room 26 shop"}}) {
        fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        image.set("mapType", 1).set("currentRoomId", room);
        Load(image);
        char caption[kFacilityCaptionSize];
        EXPECT_STREQ(gFacilityCaptionText(0, caption), text);
    }
}

TEST_F(SavedImage, TheFieldViewLandsWhereTheImageKeepsIt) {
    fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
    image.set("cameraDistance", 1900);
    Load(image);
    g_GameCamera.mAngles[0] = 0.5f;   // 28.6 degrees
    g_GameCamera.mAngles[1] = -2.0f;  // -114.6 degrees: 7 steps of 15
    g_Cursor.mPos[0] = 321.5f;
    g_Cursor.mPos[2] = 123.25f;
    gSaveFieldView();
    std::memcpy(image.bytes().data(), &g_GameWork, sizeof(stcGameWork));
    EXPECT_EQ(image.get("fieldView", 0), 28);
    EXPECT_EQ(image.get("fieldView", 1), -90);
    EXPECT_EQ(image.get("fieldView", 2), 1900);
    EXPECT_EQ(image.get("fieldView", 3), 321);
    EXPECT_EQ(image.get("fieldView", 4), 123);
}

}  // namespace facility_work_layout_test
