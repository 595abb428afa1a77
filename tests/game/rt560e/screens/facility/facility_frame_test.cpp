// The facility frame's tables and steps: the screen numbers that open a
// facility, the caption each facility type shows under the game flags, the
// map kind and the current room (a room text used as a format goes through
// the message formatter; a text too long for the caption is cut between
// characters), the field view the base field saves, and the bare facility
// frame of the program's task table: its first call resets the shared
// state, cancel starts event script 10 and the task asks for no switch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/rt560e/screens/facility/facility_screens.h"
#include "game/rt560e/screens/facility/services/facility_services.h"
#include "tests/fixtures/books_sample.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/sample_screen_texts.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/screens/facility/facility_task_fixture.h"

namespace facility_frame_test {

constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

TEST(FacilityScreens, ScreenNumbersGiveTheirTasksAndUnknownOnesNone) {
    const struct {
        int32_t screen;
        int32_t task;
    } rows[] = {{281, 50}, {280, 51}, {0, 0}, {320, 58}, {1000, 56}, {-1, 0}, {2001, 0}};
    for (const auto& row : rows) EXPECT_EQ(FacilityTaskId(row.screen), row.task) << row.screen;
}

// The flags the captions test, cleared before and after each case.
constexpr int32_t kCaptionFlags[] = {1400, 2319, 3221, 3413};

class FacilityCaptions : public testing::Test {
protected:
    void SetUp() override {
        std::map<uint32_t, std::string> texts;
        for (uint32_t id : {50003u, 50004u, 50056u, 50079u, 50157u, 50160u, 50161u, 50219u, 50220u, 50226u, 50275u,
                            50285u, 50311u, 50312u, 80899u, 550028u})
            texts[id] = "T" + std::to_string(id);
        // The room caption is a format: the one %s takes the floor item's
        // name; a conversion without a value stays as it stands.
        texts[50159] = "Room of %s %d";
        // Longer than the caption takes: 40 three-byte characters.
        std::string longText;
        for (int i = 0; i < 50; ++i) longText += "\xE3\x81\x82";
        texts[50198] = longText;
        std::vector<fixtures::GameTextEntry> entries;
        for (const auto& [id, text] : texts) entries.push_back({id, 0, text});
        file = fixtures::MakeGameStringFile(entries);
        gLoadGameText(file.data(), file.size());
        savedMapType = g_GameWork.g_MapType;
        savedRoom = g_CurrentRoomId;
        savedItem = g_GameWork.g_ItemWorldItem;
        for (int32_t flag : kCaptionFlags) gClearGameFlag(flag);
    }
    void TearDown() override {
        gLoadGameText(nullptr, 0);
        g_GameWork.g_MapType = savedMapType;
        g_CurrentRoomId = savedRoom;
        g_GameWork.g_ItemWorldItem = savedItem;
        g_ItemShopRoomCaption[0] = '\0';
        for (int32_t flag : kCaptionFlags) gClearGameFlag(flag);
    }

    std::vector<uint8_t> file;
    uint8_t savedMapType = 0, savedRoom = 0;
    stcItemWork savedItem;
};

TEST_F(FacilityCaptions, EachTypeTakesItsTextByFlagsMapKindAndRoom) {
    const struct {
        uint32_t type;
        std::vector<int32_t> flags;
        uint8_t mapKind;
        uint8_t room;
        const char* text;
    } cases[] = {
        {0, {3221}, 1, 33, "T50079"},        // the room wins over flag 3221
        {0, {3221, 2319}, 1, 33, "T50226"},  // only flag 2319 wins over the room
        {0, {2319}, 1, 33, "T50285"},
        {0, {3221}, 0, 33, "T50160"},  // map kind 0 before the room
        {0, {1400}, 0, 33, "T80899"},
        {0, {}, 0, 0, "T50161"},
        {0, {}, 1, 26, "T50157"},
        {0, {}, 1, 40, "Room of Iron blade %d"},
        {1, {3221, 3413}, 1, 0, "T50220"},
        {1, {3413}, 1, 0, "T50056"},
        {1, {}, 1, 0, "T50275"},
        {2, {3413}, 1, 97, "T50312"},
        {2, {3413}, 1, 96, "T50004"},
        {2, {3413}, 1, 101, "T50003"},
        {2, {3413}, 1, 5, "T50311"},
        {2, {3221}, 1, 97, "T50219"},
        {25, {}, 1, 0, "T550028"},
        {23, {3221}, 1, 0, ""},
        {26, {}, 1, 0, ""},
        {0xFFFFFFFFu, {}, 1, 0, ""},
    };
    std::strcpy(g_GameWork.g_ItemWorldItem.name, "Iron blade");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " room " << int(c.room));
        for (int32_t flag : kCaptionFlags) gClearGameFlag(flag);
        for (int32_t flag : c.flags) gSetGameFlag(flag);
        g_GameWork.g_MapType = c.mapKind;
        g_CurrentRoomId = c.room;
        char caption[kFacilityCaptionSize];
        EXPECT_STREQ(gFacilityCaptionText(c.type, caption), c.text);
    }
}

// The item shop's special room shows the caption the shop keeps; a floor
// item name that fills its field without a terminator stops at the field.
TEST_F(FacilityCaptions, TheShopCaptionAndAnUnterminatedItemNameStayInTheirFields) {
    std::strcpy(g_ItemShopRoomCaption, "Special room");
    char caption[kFacilityCaptionSize];
    EXPECT_STREQ(gFacilityCaptionText(18, caption), "Special room");
    g_GameWork.g_MapType = 1;
    g_CurrentRoomId = 40;
    std::memset(g_GameWork.g_ItemWorldItem.name, 'x', sizeof g_GameWork.g_ItemWorldItem.name);
    gFacilityCaptionText(0, caption);
    EXPECT_EQ(std::string(caption), "Room of " + std::string(62, 'x') + " %d");
}

// With the sample's texts the item shop reads as the item shop wherever it
// opens: on the base (map kind 1, whose caption is the floor item's room
// format with no floor item), on the free walk's map (kind 0), and in a shop
// room of an item's world, which names the item.
TEST_F(FacilityCaptions, TheSampleTextsCallTheItemShopTheItemShopWhereverItOpens) {
    std::vector<fixtures::GameTextEntry> rows = fixtures::BooksSampleTexts();
    for (fixtures::GameTextEntry& row : fixtures::SampleScreenTexts()) rows.push_back(std::move(row));
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    rows.erase(std::unique(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.id == b.id; }),
               rows.end());
    file = fixtures::MakeGameStringFile(rows);
    gLoadGameText(file.data(), file.size());
    const struct {
        const char* where;
        uint8_t mapKind;
        uint8_t room;
        const char* item;
        const char* caption;
    } cases[] = {
        {"the base", 1, 0, "", "Item shop"},
        {"the free walk", 0, 0, "", "Item shop"},
        {"an item's world", 3, 40, "Iron blade", "Item shop Iron blade"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        g_GameWork.g_MapType = c.mapKind;
        g_CurrentRoomId = c.room;
        std::memset(g_GameWork.g_ItemWorldItem.name, 0, sizeof g_GameWork.g_ItemWorldItem.name);
        std::strcpy(g_GameWork.g_ItemWorldItem.name, c.item);
        char caption[kFacilityCaptionSize];
        std::string shown = gFacilityCaptionText(0, caption);
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        EXPECT_EQ(shown, c.caption);
    }
}

// A text longer than 126 bytes is cut at 126 or just before: never inside a
// character.
TEST_F(FacilityCaptions, ALongTextIsCutBetweenCharacters) {
    char caption[kFacilityCaptionSize];
    gFacilityCaptionText(3, caption);
    const size_t length = std::strlen(caption);
    EXPECT_LE(length, 126u);
    EXPECT_EQ(length % 3, 0u) << "cut inside a character";
    EXPECT_EQ(length, 126u);
}

// The base field's view: pitch truncated, yaw rounded to 45 by its
// 15-degree steps, the distance word, the avatar's x and z truncated.
TEST(FieldView, TheViewTakesTheCameraRoundedAndTheAvatarsPoint) {
    const int16_t saved[5] = {g_GameWork.baseFieldPos[0], g_GameWork.baseFieldPos[1], g_GameWork.baseFieldPos[2],
                              g_GameWork.baseFieldPos[3], g_GameWork.baseFieldPos[4]};
    const float angles[3] = {g_GameCamera.mAngles[0], g_GameCamera.mAngles[1], g_GameCamera.mAngles[2]};
    const float pos[3] = {g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2]};
    const int16_t distance = g_GameWork.g_CameraDistance;
    const struct {
        float yaw;
        int16_t saved;
    } cases[] = {{40, 45}, {-40, -45}, {100, 90}, {-130, -135}, {10, 0}, {-175, -180}, {0, 0}};
    g_GameWork.g_CameraDistance = 1300;
    g_Cursor.mPos[0] = 100.9f;
    g_Cursor.mPos[2] = -5.5f;
    for (const auto& c : cases) {
        g_GameCamera.mAngles[0] = 30.7f * kRadiansPerDegree;
        g_GameCamera.mAngles[1] = c.yaw * kRadiansPerDegree;
        gSaveFieldView();
        EXPECT_EQ(g_GameWork.baseFieldPos[1], c.saved) << "yaw " << c.yaw;
        EXPECT_EQ(g_GameWork.baseFieldPos[0], 30);
        EXPECT_EQ(g_GameWork.baseFieldPos[2], 1300);
        EXPECT_EQ(g_GameWork.baseFieldPos[3], 100);
        EXPECT_EQ(g_GameWork.baseFieldPos[4], -5);
    }
    for (int i = 0; i < 5; ++i) g_GameWork.baseFieldPos[i] = saved[i];
    for (int i = 0; i < 3; ++i) g_GameCamera.mAngles[i] = angles[i], g_Cursor.mPos[i] = pos[i];
    g_GameWork.g_CameraDistance = distance;
}

// A facility of the task table (the hospital, whose screen is not built
// yet) run by the task framework: the first call resets the shared state
// and cursor; cancel starts event script 10, whose screen change is what
// leaves the facility; without script 10 the facility stays.
class BareFacility : public facility_task_fixture::FacilityTaskTest {
protected:
    void SetUp() override {
        FacilityTaskTest::SetUp();
        RegisterTask(TASK_HOSPITAL, gHospitalTask);
        RegisterTask(TASK_BASE_FIELD, [](int32_t) { ++baseFrames; });
        baseFrames = 0;
    }
    static inline int32_t baseFrames = 0;
};

TEST_F(BareFacility, CancelStartsScriptTenWhoseScreenChangeLeavesIt) {
    LoadScripts({{10, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(55)}).End().Bytes()}});
    g_FacilityState = 7;
    g_FacilityCursor = {3, 2};
    ASSERT_EQ(StartTask(TASK_HOSPITAL), 0);
    Frame();
    EXPECT_EQ(g_FacilityState, 0);
    EXPECT_EQ(g_FacilityCursor.mRow, 0);
    EXPECT_EQ(g_FacilityCursor.mTop, 0);
    Frame();
    EXPECT_EQ(gGetPendingTaskId(), -1) << "no switch without cancel";
    // The script runs in the frame it starts: its screen change is the
    // switch at the frame's end.
    Frame({{7, 2}});
    EXPECT_EQ(gGetPendingTaskId(), TASK_BASE_FIELD);
    EXPECT_EQ(gGetCurrentTaskId(), TASK_BASE_FIELD) << "script 10's screen change leaves the facility";
    Frame();
    EXPECT_EQ(baseFrames, 1);
}

TEST_F(BareFacility, WithoutScriptTenTheFacilityStays) {
    LoadScripts({{11, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(55)}).End().Bytes()}});
    ASSERT_EQ(StartTask(TASK_HOSPITAL), 0);
    Frame();
    Frame({{7, 2}});
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(gGetCurrentTaskId(), TASK_HOSPITAL);
    EXPECT_EQ(gGetPendingTaskId(), -1);
    EXPECT_EQ(baseFrames, 0);
}

}  // namespace facility_frame_test
