// The music list: marking heard (twins, tracks owned at once, flag indexes
// outside the flags), the new game's flags, the slot resolution with its
// story fallback and random pool, the editor's row test, and the task from
// screen 130: the menu's side rows decide and cancel, the shop lists and
// buys the offered rows (an unavailable row in the middle of the table is
// left out), the player refuses to leave out the random pool's one track,
// and a slot is set.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/facility_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/music_list.h"
#include "game/rt560e/game/randommap/placement/floor_enemies.h"
#include "game/rt560e/game/script/sound/sound_commands.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/task/facility/music_list.h"
#include "game/rt560e/task/facility/services/facility_services.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/script_writer.h"
#include "tests/game/rt560e/task/facility/facility_task_fixture.h"

namespace music_list_test {

using fixtures::MusicFields;

// Binds one test's music table and puts the shared game state into a known condition. Heard and
// bought flags, slots, game flags and money are globals, so they are cleared both on construction
// and on destruction, and no test sees another's leftovers.
class MusicWork {
public:
    // In each row the first field is the price, the second the track id, the third the initial
    // flags and the last the index of its flag byte. That index need not equal the row's position.
    explicit MusicWork(const std::vector<MusicFields>& rows) {
        std::vector<fixtures::RowBytes> bytes;
        for (const MusicFields& f : rows) bytes.push_back(fixtures::MusicListRow(f));
        mMember = fixtures::MakePlainMember(bytes);
        EXPECT_TRUE(gBindDataBase(&g_MusicDat, mMember.data(), mMember.size(), "music.dat"));
        // Clearing happens here, so a test sets its flags, slots and money only after building
        // this object.
        Clear();
    }
    ~MusicWork() {
        Clear();
        // Unbinds the table while mMember still exists, since members are destroyed after the
        // destructor's body.
        g_MusicDat.mClear();
    }
    // A copy's destructor would clear the globals and the table while the first object still used
    // them.
    MusicWork(const MusicWork&) = delete;
    MusicWork& operator=(const MusicWork&) = delete;
    static void Clear() {
        std::memset(&g_GameWork.reserveA[kMusicFlagsAt], 0, 512);
        for (int32_t s = 0; s < kMusicSlotCount; ++s) gSetMusicSlot(s, 0);
        std::memset(g_GameWork.GameFlags, 0, sizeof g_GameWork.GameFlags);
        g_GameWork.money = 0;
    }

private:
    std::vector<uint8_t> mMember;
};

// The index must lie in 0-151, because gMusicFlagByte returns null outside that range and the
// result is dereferenced unchecked.
uint8_t Flags(int32_t index) { return *gMusicFlagByte(index); }

// Rows 0 and 1 are the twin tracks 183 and 194, row 2 is the track owned as soon as it is heard,
// and the last two carry flag indexes just past each end of the range.
TEST(MusicList, MarkingHeardTakesTheTwinAndOwnsSomeTracksAtOnce) {
    MusicWork work({{10, 183, 0, "a", "", 0},
                    {10, 194, 0, "b", "", 1},
                    {10, 157, 0, "c", "", 2},
                    {10, 50, 0, "d", "", 152},
                    {10, 51, 0, "e", "", -1}});
    gMarkMusicHeard(183);  // the program's path: the sound changes' mark
    EXPECT_EQ(Flags(0), kMusicHeard);
    EXPECT_EQ(Flags(1), kMusicHeard) << "183's twin";
    gMarkMusicHeard(157);
    EXPECT_EQ(Flags(2), kMusicHeard | kMusicBought);
    gMarkMusicHeard(50);
    gMarkMusicHeard(51);
    gMarkMusicHeard(0);
    // Reads the raw array because gMusicFlagByte gives null for 152. Clear zeroes 512 bytes from
    // kMusicFlagsAt, so this byte started at 0.
    EXPECT_EQ(g_GameWork.reserveA[kMusicFlagsAt + 152], 0) << "an index outside 0-151 marks nothing";
    EXPECT_EQ(gMusicFlagByte(152), nullptr);
    EXPECT_EQ(gMusicFlagByte(-1), nullptr);
    // A BGM change marks its track.
    gChangeBgm(194, 0);
    gChangeBgm(0, 90);
    EXPECT_EQ(Flags(1), kMusicHeard);
}

TEST(MusicList, ANewGameTakesTheInitialFlags) {
    // The second row sits at position 1 but has flag index 7, so its initial value 1 must land in
    // byte 7. Byte 0 is set to 7 first to show that the reset overwrites: 3 remains, with no old
    // bit kept.
    MusicWork work({{10, 5, 3, "a", "", 0}, {10, 6, 1, "b", "", 7}});
    *gMusicFlagByte(0) = 7;
    gResetMusicFlags();
    EXPECT_EQ(Flags(0), 3);
    EXPECT_EQ(Flags(7), 1);
}

TEST(MusicList, SlotsResolveWithTheStoryFallbackAndTheRandomPool) {
    MusicWork work({{10, 5, 0, "a", "", 0}, {10, 120, 0, "random", "", 1}, {10, 6, 0, "b", "", 2}});
    gSetMusicSlot(2, 5);
    // Slot 2 already holds track 5, yet the story's track wins until flag 3701 is set: 1 at first,
    // 103 once flag 399 is set.
    EXPECT_EQ(gResolveBgmSetting(2), 1) << "flag 3701 clear";
    gSetGameFlag(399);
    EXPECT_EQ(gResolveBgmSetting(2), 103);
    gSetGameFlag(3701);
    EXPECT_EQ(gResolveBgmSetting(2), 5);
    gSetMusicSlot(4, 6);
    EXPECT_EQ(gResolveBgmSetting(4), 6) << "slots 3 and 4 have no fallback";
    // Track 120 in a slot is not played itself but asks for a draw from the pool. All flag bytes
    // are still zero here, so there is nothing to draw.
    gSetMusicSlot(0, 120);
    EXPECT_EQ(gResolveBgmSetting(0), 0) << "an empty random pool: no track";
    *gMusicFlagByte(0) = kMusicHeard | kMusicBought;
    *gMusicFlagByte(1) = kMusicHeard | kMusicBought;
    *gMusicFlagByte(2) = kMusicHeard | kMusicBought | kMusicLeftOut;
    // All three rows are heard and bought, but row 1 is the random entry itself and row 2 is left
    // out, which leaves only row 0.
    EXPECT_EQ(gCountRandomMusicPool(), 1);
    // Repeated because the pick is random; with one track in the pool each draw must give 5.
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(gResolveBgmSetting(0), 5) << "the one track of the pool";
    EXPECT_TRUE(gListMusicRowForEditor(5, 0));
    EXPECT_FALSE(gListMusicRowForEditor(0, 0)) << "id 0 is no track";
}

// ---------------------------------------------------------------- the task

constexpr int32_t kDecide = 8, kCancel = 7, kDown = 1, kLeaveOut = 5;

// Reaches the music list as the game does: the base field task starts script 20, which opens
// screen 130, and leaving goes back through script 10. A test builds its MusicWork before calling
// Open, so the table is bound when the screen starts.
class MusicScreen : public facility_task_fixture::FacilityTaskTest {
protected:
    void SetUp() override {
        FacilityTaskTest::SetUp();
        RegisterTask(TASK_MUSIC_LIST, gMusicListTask);
        RegisterTask(TASK_BASE_FIELD, [](int32_t first) {
            if (first == 0 && startFacility) gStartScript(20, nullptr);
        });
        // The flag is static so that the captureless task lambda can read it. It therefore
        // outlives a test, and tests that leave the screen set it to false, so it is restored
        // here.
        startFacility = true;
        LoadScripts({{20, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(130)}).End().Bytes()},
                     {10, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(55)}).End().Bytes()},
                     {kStoryMusicScript,
                      fixtures::ScriptAssembler().Op(0x4650, {fixtures::Imm(1), fixtures::Imm(90)}).End().Bytes()}});
    }
    static constexpr uint32_t kStoryMusicScript = 30;
    static void Press(int32_t button) { Frame({{button, 2}}); }
    // The first frame runs the script and switches to the music list, the second runs the opened
    // screen. A failed assertion ends only this helper, not the calling test.
    static void Open() {
        ASSERT_EQ(StartTask(TASK_BASE_FIELD), 0);
        Frame();
        ASSERT_EQ(gGetCurrentTaskId(), TASK_MUSIC_LIST);
        Frame();
    }
    static inline bool startFacility = true;
};

TEST_F(MusicScreen, TheShopListsTheOfferedRowsAndBuysTheRowShown) {
    MusicWork work({{100, 5, 0, "a", "", 0}, {100, 0, 0, "none", "", 1}, {300, 6, 0, "b", "", 2}});
    *gMusicFlagByte(0) = kMusicHeard;
    *gMusicFlagByte(2) = kMusicHeard;
    g_GameWork.money = 1000;
    Open();
    Press(kDecide);
    EXPECT_EQ(g_FacilityState, 0) << "nothing owned: the player is refused";
    Press(kDown);
    Press(kDecide);
    ASSERT_EQ(g_FacilityState, 1) << "the shop";
    // List positions skip the row with track id 0, so position 0 is row 0 and position 1 is row 2.
    EXPECT_EQ(g_MusicScreen.mCount, 2) << "the row of no track is not offered";
    Press(kDown);
    Press(kDecide);
    Press(kDecide);
    EXPECT_EQ(Flags(2), kMusicHeard | kMusicBought) << "position 1 is row 2";
    EXPECT_EQ(Flags(1), 0);
    // 1000 less row 2's price of 300; buying row 0 would have left 900.
    EXPECT_EQ(g_GameWork.money, 700);
    Press(kCancel);
    EXPECT_EQ(g_FacilityState, 0);
    // Must come before the cancel, or the base field would start script 20 and open the list
    // again.
    startFacility = false;
    Press(kCancel);
    EXPECT_EQ(gGetCurrentTaskId(), TASK_BASE_FIELD);
}

TEST_F(MusicScreen, ThePlayerKeepsTheRandomPoolsLastTrackAndSetsASlot) {
    MusicWork work({{0, 5, 0, "a", "", 0}, {0, 120, 0, "random", "", 1}});
    *gMusicFlagByte(0) = kMusicHeard | kMusicBought;
    *gMusicFlagByte(1) = kMusicHeard | kMusicBought;
    Open();
    Press(kDecide);
    ASSERT_EQ(g_FacilityState, 2) << "the player";
    Press(kLeaveOut);
    EXPECT_EQ(Flags(0), kMusicHeard | kMusicBought) << "one track in the pool: refused";
    EXPECT_EQ(g_MusicScreen.mLock, 50);
    // Lets the lock of 50 frames set by the refusal run out before the next press.
    for (int32_t i = 0; i < 50; ++i) Frame();
    Press(kDecide);
    // Sub-state 3 is the track list and 4 the choice of slot: the first decide takes the
    // highlighted track, the second stores it in the highlighted slot and returns to 3.
    ASSERT_EQ(g_MusicScreen.mSubState, 4) << "flag 2502 clear: slot 0 may be set";
    Press(kDecide);
    EXPECT_EQ(gGetMusicSlot(0), 5u);
    EXPECT_EQ(g_MusicScreen.mSubState, 3);
}

// The menu's side window answers a left press: its first row (10001)
// decides the highlighted row, its second (10002) leaves as cancel does.
TEST_F(MusicScreen, TheMenusSideRowsDecideAndCancel) {
    MusicWork work({{100, 5, 0, "a", "", 0}});
    *gMusicFlagByte(0) = kMusicHeard;
    Open();
    cursortest::Input& mouse = cursortest::TheInput();
    // Holds the button for one frame only, so the key presses that follow are not mixed with a
    // click.
    const auto click = [&mouse](int32_t x, int32_t y) {
        mouse.mouseX = x;
        mouse.mouseY = y;
        mouse.mouseBits = 0x1;
        Frame();
        mouse.mouseBits = 0;
    };
    // Moves the highlight from the player to the shop, so the click on the side row must act on
    // the highlighted row.
    Press(kDown);
    click(800, 380);
    EXPECT_EQ(g_FacilityState, 1) << "decide: the shop";
    Press(kCancel);
    ASSERT_EQ(g_FacilityState, 0);
    // Same height as the first side row, so only x decides. A window 164 wide ending at 912 begins
    // at 748, and 700 lies outside it.
    click(700, 380);
    EXPECT_EQ(g_FacilityState, 0) << "left of the side window";
    startFacility = false;
    click(800, 408);
    Frame();
    EXPECT_EQ(gGetCurrentTaskId(), TASK_BASE_FIELD) << "cancel: script 10 leaves";
}

// The slots set in the player are the tracks that the places reading them
// play: the story's music command plays the base slot, a random floor of
// flag 3431 schedules slot 0's track.
TEST_F(MusicScreen, SlotsSetInThePlayerAreWhatTheStoryAndTheRandomFloorsPlay) {
    MusicWork work({{0, 5, 0, "a", "", 0}, {0, 7, 0, "b", "", 1}});
    *gMusicFlagByte(0) = kMusicHeard | kMusicBought;
    *gMusicFlagByte(1) = kMusicHeard | kMusicBought;
    gSetGameFlag(3701);  // the base slot may be set and is read
    Open();
    Press(kDecide);
    ASSERT_EQ(g_FacilityState, 2) << "the player";
    Press(kDecide);
    ASSERT_EQ(g_MusicScreen.mSubState, 4);
    Press(kDecide);
    EXPECT_EQ(gGetMusicSlot(0), 5u) << "track 5 into slot 0";
    Press(kDown);
    Press(kDecide);
    ASSERT_EQ(g_MusicScreen.mSubState, 4);
    // One step down from slot 0 reaches slot 2, so slot 1 is not offered between them here.
    Press(kDown);
    Press(kDecide);
    EXPECT_EQ(gGetMusicSlot(2), 7u) << "track 7 into the base slot";
    Press(kCancel);
    startFacility = false;
    Press(kCancel);
    ASSERT_EQ(gGetCurrentTaskId(), TASK_BASE_FIELD);

    // Cleared so that the 7 expected below can only come from the script.
    g_CurrentBgmId = 0;
    gStartScript(kStoryMusicScript, nullptr);
    Frame();
    EXPECT_EQ(g_CurrentBgmId, 7) << "the story's music command";
    EXPECT_EQ(Flags(1) & kMusicHeard, kMusicHeard);
    // Empties the scheduled change, so what is read next was written by gStartFloorBgm. That call
    // only schedules the track, which is why mPending and mNext are checked and not
    // g_CurrentBgmId.
    g_BgmChange = {};
    gSetGameFlag(3431);
    gStartFloorBgm(0);
    EXPECT_EQ(g_BgmChange.mPending, 1);
    EXPECT_EQ(g_BgmChange.mNext, 5) << "the random floor's music";
    // Both are globals that MusicWork does not clear, so the test resets them itself.
    g_BgmChange = {};
    g_CurrentBgmId = 0;
}

}  // namespace music_list_test
