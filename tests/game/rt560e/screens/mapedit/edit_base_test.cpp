// The editors' shared steps: the music of a map id, the music picker's list,
// cursor, wheel and confirmation driven through the program's own game
// buttons and the cursor tests' fake mouse, the spinner, the class-60 name
// and the base-field poses.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/screens/mapedit/edit_base.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/fixtures/edit_recorder.h"

namespace edit_base_test {

using edit_test::EditRecorder;

constexpr int32_t kDownButton = 1;
constexpr uint32_t kWheelUp = 0x200000, kWheelDown = 0x400000, kLeftDown = 0x1, kRightDown = 0x400;

std::vector<int32_t> g_Heard;
void NoteHeard(int32_t number) { g_Heard.push_back(number); }

// The music of a map id: the table's ids mark the track heard even when it
// already plays; 30011 follows flag 1300; every other id plays 56.
TEST(EditBgm, EachMapIdStartsItsMusicAtVolume0AndOnlyTableIdsMarkTheTrackHeard) {
    const struct {
        uint16_t mapId;
        bool flag1300;
        int32_t before;
        int32_t bgm;
        bool restarted;
        std::vector<int32_t> heard;
    } cases[] = {
        {8001, false, 56, 157, true, {157}},
        {8003, false, 56, 159, true, {159}},
        {8005, false, 56, 159, true, {159}},
        {8007, false, 56, 159, true, {159}},
        {8013, false, 56, 202, true, {202}},
        {8004, false, 159, 159, false, {159}},
        {30011, true, 56, 182, true, {}},
        {30011, false, 56, 103, true, {}},
        {0, false, 159, 56, true, {}},
        {101, false, 159, 56, true, {}},
        {101, false, 56, 56, false, {}},
        {8014, false, 157, 56, true, {}},
    };
    gSetMusicHeardHook(NoteHeard);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapId);
        g_Heard.clear();
        if (c.flag1300) gSetGameFlag(1300);
        else gClearGameFlag(1300);
        clsEditBase editor;
        editor.mBgmId = c.before;
        g_CurrentBgmId = 7;
        g_CurrentBgmVolume = 50;
        gEditBgmForScreen(&editor, c.mapId);
        EXPECT_EQ(editor.mBgmId, c.bgm);
        EXPECT_EQ(g_CurrentBgmId, c.restarted ? c.bgm : 7);
        EXPECT_EQ(g_CurrentBgmVolume, c.restarted ? 0 : 50);
        EXPECT_EQ(g_Heard, c.heard);
    }
    gClearGameFlag(1300);
    gSetMusicHeardHook(nullptr);
    g_CurrentBgmId = 0;
    g_CurrentBgmVolume = 0;
}

// music.dat rows for the picker: every row's unlock byte set as given.
struct Track {
    uint16_t id;
    int16_t unlockIndex;
    uint8_t unlock;
    std::string comment = "";
};

class Picker : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        texts = fixtures::MakeGameStringFile({{10690, 0, "Music"}, {10226, 0, "Use it?"}});
        gLoadGameText(texts.data(), texts.size());
        std::memset(gEditMusicUnlockByte(0), 0, kEditMusicUnlockCount);
        gSetSePlayedHook(EditRecorder::NoteSe);
    }
    void TearDown() override {
        gSetSePlayedHook(nullptr);
        g_MusicDat.mClear();
        std::memset(gEditMusicUnlockByte(0), 0, kEditMusicUnlockCount);
        gLoadGameText(nullptr, 0);
        cursortest::ReleaseButtons();
        cursortest::TheInput() = {};
        CursorScene::TearDown();
    }
    void Bind(const std::vector<Track>& tracks) {
        std::vector<fixtures::RowBytes> rows;
        for (const Track& t : tracks) {
            rows.push_back(fixtures::MusicRow(t.id, "T" + std::to_string(t.id), t.unlockIndex, t.comment));
            if (uint8_t* unlock = gEditMusicUnlockByte(t.unlockIndex)) *unlock = t.unlock;
        }
        member = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_MusicDat, member.data(), member.size(), "music.dat"));
    }
    // `n` usable tracks with ids 1..n.
    void BindUsable(int32_t n) {
        std::vector<Track> tracks;
        for (int32_t i = 0; i < n; ++i) tracks.push_back({static_cast<uint16_t>(i + 1), static_cast<int16_t>(i), 3});
        Bind(tracks);
    }
    // One frame of the picker with the buttons newly pressed and the mouse
    // bits of the frame.
    int32_t Frame(std::initializer_list<int32_t> pressed = {}, uint32_t mouse = 0, bool moved = false) {
        std::map<int32_t, int32_t> newly;
        for (int32_t b : pressed) newly[b] = 2;
        cursortest::SetButtons({}, newly);
        cursortest::TheInput().mouseBits = mouse;
        cursortest::TheInput().mouseMoved = moved;
        const int32_t result = gEditBgmPickerStep(&editor, &bgmByte);
        cursortest::TheInput().mouseBits = 0;
        cursortest::TheInput().mouseMoved = false;
        return result;
    }
    std::vector<uint8_t> texts, member;
    clsEditBase editor;
    uint8_t bgmByte = 56;
    EditRecorder recorder;
};

std::vector<uint16_t> Listed(const clsEditBase& editor) {
    return std::vector<uint16_t>(g_EditMusicList, g_EditMusicList + editor.mBgmCount);
}

TEST_F(Picker, TheListTakesUsableTracksInTableOrderButNeverTheRandomTrack) {
    Bind({
        {12, 0, 3},      // row 0: heard and usable
        {120, 1, 2},     // row 1: the random track, usable
        {13, 2, 1},      // row 2: heard only
        {0, 3, 2},       // row 3: no track
        {14, -1, 2},     // row 4: no unlock byte
        {15, 9999, 2},   // row 5: an unlock index past the bytes
        {16, 4, 2},      // row 6: usable
    });
    editor.mBgmCursor = 3;
    editor.mBgmTop = 5;
    editor.mBgmPickRow = 2;
    gEditInitBgmPicker(&editor);
    EXPECT_EQ(Listed(editor), (std::vector<uint16_t>{0, 6}));
    EXPECT_EQ(editor.mBgmCursor, 0);
    EXPECT_EQ(editor.mBgmTop, 0);
    EXPECT_EQ(editor.mBgmPickRow, -1);
}

TEST_F(Picker, TheListStopsAtItsCapacity) {
    // 200 usable tracks; the music flags hold 152 indexes, so the tracks past
    // them share the first ones.
    std::vector<Track> tracks;
    for (int32_t i = 0; i < 200; ++i)
        tracks.push_back({static_cast<uint16_t>(i + 1), static_cast<int16_t>(i % kEditMusicUnlockCount), 3});
    Bind(tracks);
    gEditInitBgmPicker(&editor);
    ASSERT_EQ(editor.mBgmCount, kEditMusicListCapacity);
    // Row 119 holds track 120, the random track: the last entry is row 152.
    EXPECT_EQ(g_EditMusicList[118], 118);
    EXPECT_EQ(g_EditMusicList[119], 120);
    EXPECT_EQ(g_EditMusicList[kEditMusicListCapacity - 1], kEditMusicListCapacity);
}

// The wheel moves the top row by a page of 7, held to the list.
TEST_F(Picker, TheWheelMovesTheTopByAPageWithinTheList) {
    const struct {
        int32_t count, top;
        uint32_t wheel;
        int16_t expected;
    } cases[] = {
        {10, 0, kWheelDown, 3}, {5, 0, kWheelDown, 0}, {20, 0, kWheelDown, 7}, {20, 7, kWheelDown, 13},
        {20, 13, kWheelUp, 6},  {20, 3, kWheelUp, 0},  {0, 0, kWheelDown, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " entries, top " << c.top);
        BindUsable(c.count);
        gEditInitBgmPicker(&editor);
        editor.mBgmTop = static_cast<int16_t>(c.top);
        EXPECT_EQ(Frame({}, c.wheel), 0);
        EXPECT_EQ(editor.mBgmTop, c.expected);
    }
}

TEST_F(Picker, DecideOnAnEmptyListPicksNothing) {
    Bind({{120, 0, 3}, {13, 1, 1}});
    gEditInitBgmPicker(&editor);
    ASSERT_EQ(editor.mBgmCount, 0);
    g_EditMusicList[0] = 1;  // left from an earlier list
    g_BgmChange = {};
    EXPECT_EQ(Frame({g_DecideButton}), 0);
    EXPECT_EQ(editor.mBgmPickRow, -1);
    EXPECT_EQ(g_BgmChange.mNext, 0);
    EXPECT_TRUE(recorder.ses.empty());
}

// Decide previews the track and asks; no (or cancel) restores the edit
// screen's music; yes keeps the preview, sets the byte and the changed flag;
// cancel on the list leaves.
TEST_F(Picker, APickedTrackPreviewsAndOnlyYesKeepsIt) {
    Bind({{21, 0, 2, "first"}, {22, 1, 2, "second"}, {23, 2, 2, "third"}});
    gEditInitBgmPicker(&editor);
    editor.mBgmId = 56;
    g_BgmChange = {};
    EXPECT_EQ(Frame({kDownButton}), 0) << "down";
    EXPECT_EQ(Frame({g_DecideButton}), 0);
    EXPECT_EQ(editor.mBgmPickRow, 1);
    EXPECT_EQ(g_BgmChange.mNext, 22) << "the preview starts at once";
    EXPECT_EQ(editor.mBgmConfirmCursor, 0);
    EXPECT_EQ(recorder.helpBars.back(), "second");

    // No: back to the list, the screen's music restarted at volume 0.
    EXPECT_EQ(Frame({kDownButton}), 0);
    EXPECT_EQ(editor.mBgmConfirmCursor, 1);
    EXPECT_EQ(Frame({g_DecideButton}), 0);
    EXPECT_EQ(editor.mBgmPickRow, -1);
    EXPECT_EQ(g_CurrentBgmId, 56);
    EXPECT_EQ(g_CurrentBgmVolume, 0);
    EXPECT_EQ(bgmByte, 56);
    EXPECT_EQ(editor.mModified, 0);

    // Cancel in the confirmation does the same and does not leave.
    EXPECT_EQ(Frame({g_DecideButton}), 0);
    EXPECT_EQ(Frame({g_CancelButton}), 0);
    EXPECT_EQ(editor.mBgmPickRow, -1);

    // Yes: the byte and the screen's music take the track.
    EXPECT_EQ(Frame({g_DecideButton}), 0);
    EXPECT_EQ(Frame({g_DecideButton}), 0);
    EXPECT_EQ(bgmByte, 22);
    EXPECT_EQ(editor.mBgmId, 22);
    EXPECT_EQ(editor.mModified, 1);
    EXPECT_EQ(editor.mBgmPickRow, -1);

    // Cancel on the list leaves (sound 3).
    recorder.ses.clear();
    EXPECT_EQ(Frame({}, kRightDown), 1);
    EXPECT_EQ(recorder.ses, (std::vector<int32_t>{3}));
}

// The pointer over a row moves the cursor there; a left press decides it.
TEST_F(Picker, APressOnARowPicksThatRow) {
    BindUsable(9);
    gEditInitBgmPicker(&editor);
    cursortest::TheInput().mouseX = 700;
    cursortest::TheInput().mouseY = 113 + 28 * 4 + 5;
    EXPECT_EQ(Frame({}, 0, true), 0);
    EXPECT_EQ(editor.mBgmCursor, 4);
    EXPECT_EQ(editor.mBgmPickRow, -1);
    cursortest::TheInput().mouseY = 113 + 28 * 2 + 1;
    EXPECT_EQ(Frame({}, kLeftDown), 0);
    EXPECT_EQ(editor.mBgmCursor, 2);
    EXPECT_EQ(editor.mBgmPickRow, 2);
    // The confirmation's "no" option under a press.
    cursortest::TheInput().mouseX = 480;
    cursortest::TheInput().mouseY = 328 + 3;
    EXPECT_EQ(Frame({}, kLeftDown), 0);
    EXPECT_EQ(editor.mBgmPickRow, -1);
    EXPECT_EQ(editor.mModified, 0);
}

// The list frame grows with the entries (7 at most), the current track's
// line names the byte's track or the no-title text.
TEST_F(Picker, ThePickerDrawsItsRowsAndTheCurrentTrack) {
    BindUsable(9);
    gEditInitBgmPicker(&editor);
    editor.mBgmTop = 2;
    bgmByte = 5;
    gEditDrawBgmPicker(&editor, &bgmByte);
    ASSERT_EQ(recorder.titles.size(), 8u) << "seven rows and the current track";
    EXPECT_EQ(recorder.titles[0].id, 3);
    EXPECT_EQ(recorder.titles[0].y, 113);
    EXPECT_EQ(recorder.titles[6].id, 9);
    EXPECT_EQ(recorder.titles[7].id, 5);
    EXPECT_EQ(recorder.titles[7].x, 274);
    recorder.titles.clear();
    bgmByte = 77;
    gEditDrawBgmPicker(&editor, &bgmByte);
    EXPECT_EQ(recorder.titles.back().id, -1) << "no row: the no-title text";
}

// The spinner moves by one a frame and wraps at both ends.
TEST_F(Picker, TheSpinnerWrapsAtBothLimits) {
    const struct {
        int16_t value;
        int32_t button;
        int16_t expected;
    } cases[] = {{3, 0, 2}, {1, 0, 9}, {9, 2, 1}, {4, 2, 5}, {5, -1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " button " << c.button);
        if (c.button >= 0) cursortest::SetButtons({}, {{c.button, 2}});
        else cursortest::ReleaseButtons();
        recorder.ses.clear();
        int16_t value = c.value;
        gEditSpinValue(&value, 1, 9);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(recorder.ses, c.button >= 0 ? std::vector<int32_t>{2} : std::vector<int32_t>{});
        EXPECT_EQ(gIsButtonPressed(c.button >= 0 ? c.button : 0, 0), 0) << "the input is consumed";
    }
}

TEST(EditNames, Class60TakesTheStoryTitleByFlagsOthersKeepTheirName) {
    const std::vector<uint8_t> texts = fixtures::MakeGameStringFile({{50062, 0, "Overlord"}, {50139, 0, "Vassal"}});
    gLoadGameText(texts.data(), texts.size());
    const struct {
        int32_t classId;
        bool flag910, flag1300;
        const char* expected;
    } cases[] = {
        {60, false, false, "Vassal"}, {60, true, false, "Overlord"}, {60, false, true, "Overlord"},
        {61, true, true, "Kept"},     {0, false, false, "Kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classId);
        c.flag910 ? gSetGameFlag(910) : gClearGameFlag(910);
        c.flag1300 ? gSetGameFlag(1300) : gClearGameFlag(1300);
        char name[64] = "Kept";
        gApplyClass60Name(name, c.classId);
        EXPECT_STREQ(name, c.expected);
    }
    gClearGameFlag(910);
    gClearGameFlag(1300);
    gLoadGameText(nullptr, 0);
}

TEST(EditNames, BaseFieldClassesHaveTheirStandingPoses) {
    const struct {
        int32_t classId, pose;
    } cases[] = {{3001, 6}, {3003, 1}, {3010, 5}, {3011, 9}, {3119, 21}, {3534, 20}, {3540, 24},
                 {3018, 30}, {3024, 32}, {3007, -1}, {3000, -1}, {60, -1}};
    for (const auto& c : cases) EXPECT_EQ(gEditBasePoseOfClass(c.classId), c.pose) << c.classId;
}

}  // namespace edit_base_test

namespace edit_base_test {

// The cursor stands on its cell's ground and bobs up to 6 units once a
// second with the play-time frame.
TEST_F(Picker, TheCursorStepTakesItsCellsGroundAndBobs) {
    cursortest::SetCellHeight(3, 5, -24.0f);
    g_Cursor.mSetPosition(3 * 12 + 6.0f, 0.0f, 5 * 12 + 6.0f);
    const struct {
        int32_t frame;
        float drawn;
    } cases[] = {{30, -24.0f}, {0, -30.0f}, {59, -29.8f}, {45, -27.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        g_PlayTime.mFrameInSecond = c.frame;
        EXPECT_FLOAT_EQ(gEditUpdateCursor(), -24.0f);
        EXPECT_FLOAT_EQ(g_Cursor.mGroundY, -24.0f);
        EXPECT_NEAR(g_Cursor.mPos[1], c.drawn, 1e-4f);
    }
    g_PlayTime.mFrameInSecond = 0;
}

}  // namespace edit_base_test

namespace edit_base_test {

// Only on the base field (flag 3799) before flag 3221 does a character's
// unit get rebuilt; it keeps its place, facing and talk script.
TEST_F(Picker, TheBaseUnitIsRebuiltOnlyOnTheBaseFieldAndKeepsItsTalk) {
    const struct {
        bool flag3799, flag3221, rebuilt;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag3799 << c.flag3221);
        c.flag3799 ? gSetGameFlag(3799) : gClearGameFlag(3799);
        c.flag3221 ? gSetGameFlag(3221) : gClearGameFlag(3221);
        stcCharaRecord* shown = Record(0, 1010);
        shown->charaNumber = 77;
        clsCharacter* unit = Place(5, shown, 1010, 6, 7);
        unit->mFacing = 90;
        unit->mSetTalkScript(4321, 2);
        auto character = std::make_unique<stcCharaRecord>();
        character->mClear();
        character->charaNumber = 77;
        gRebuildBaseUnitOfCharacter(character.get());
        EXPECT_EQ(unit->mRecord != shown, c.rebuilt) << "a generated record in place of the shown one";
        EXPECT_EQ(unit->mTalkScript, 4321u);
        EXPECT_EQ(unit->mTalkMode, 2);
        EXPECT_FLOAT_EQ(unit->mPos[0], 6 * 12 + 6.0f);
        EXPECT_EQ(unit->mClassId, 1010);
        unit->mRelease();
        unit->mActive = 0;
    }
    gClearGameFlag(3799);
    gClearGameFlag(3221);
}

}  // namespace edit_base_test
