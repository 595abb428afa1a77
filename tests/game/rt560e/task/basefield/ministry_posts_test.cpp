// The ministry posts of the base field over fixture MinistryMap.dat rows in
// the cursor tests' world, driven through the program's game buttons: the
// list leaves locked posts out and drops holders who left the roster with
// their special copies, the post screen refuses locked and empty posts, the
// pickers fill special posts, and the emblem list grows to 11 rows only for
// a holder of weapon kind 1.

#include "game/rt560e/task/basefield/ministry_posts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/facility_work.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/name_entry_tables.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/rt560e/task/basefield/base_screen_hooks.h"
#include "game/rt560e/task/menu/name_entry.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using fixtures::MinistryPostFields;
using game_test::BoundTable;

constexpr int32_t kDecide = 8;
constexpr int32_t kCancel = 7;
constexpr int32_t kLockFlag = 3300;
constexpr size_t kClassKindByte = 664;

std::vector<int32_t> g_PostSounds;
void LogPostSound(int32_t number) { g_PostSounds.push_back(number); }

// The pickers' answer and choice, as a test sets them: a picker leaves the
// roster index it chose in the game work.
int32_t g_PickResult = 0;
int32_t g_PickIndex = -1;
int32_t PickResult() {
    g_ChosenRosterIndex = static_cast<uint8_t>(g_PickIndex);
    return g_PickResult;
}

std::vector<uint8_t> MinistryTable() {
    return fixtures::MakePlainMember({
        fixtures::MinistryPostRow({0, "Head", 0, 0, "leads", 0}),
        fixtures::MinistryPostRow({1, "Treasurer", kLockFlag, 0, "counts", 0}),
        fixtures::MinistryPostRow({2, "Marshal", 0, 1, "marches", 0}),
        fixtures::MinistryPostRow({3, "Envoy", 0, 3, "travels", 0}),
        fixtures::MinistryPostRow({4, "Scribe", 0, 2, "writes", 0}),
        fixtures::MinistryPostRow({5, "Cook", 0, 0, "cooks", 0}),
    });
}

class MinistryPosts : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        if (HasFatalFailure()) return;
        for (int32_t r = 0; r < kRosterCapacity; ++r) g_GameWork.roster[r].mClear();
        for (int32_t r = 0; r < 3; ++r) {
            stcCharaRecord& record = g_GameWork.roster[r];
            record.inUse = 1;
            record.charaNumber = 800 + r;
            record.classRow = 0;
        }
        g_GameWork.rosterCount = 3;
        g_GameWork.worldBlock.mReset();
        for (int32_t kind = 1; kind <= 3; ++kind) gClearMinistrySpecialCopy(kind);
        g_GameWork.fieldChara1Byte2 = 0;
        gClearGameFlag(kLockFlag);
        g_MinistryRow = g_MinistryColumn = g_MinistryScroll = 0;
        g_MinistryPostsChanged = g_MinistrySpecialChanged = 0;
        gSetSePlayedHook(LogPostSound);
        stcBaseScreenHooks hooks = gBaseScreenHooks();
        hooks.mRosterPickList = PickResult;
        hooks.mRosterList = PickResult;
        gSetBaseScreenHooks(&hooks);
        g_PickResult = 0;
        g_PickIndex = -1;
        g_PostSounds.clear();
        kindByte = g_CharacterDat.mRows != nullptr ? &g_CharacterDat.mRows[0].mBytes[kClassKindByte] : nullptr;
        ASSERT_NE(kindByte, nullptr);
        savedKind = *kindByte;
        *kindByte = 0;
        gSetBaseFieldMode(kBaseModeCommandMenu);
    }
    void TearDown() override {
        if (kindByte != nullptr) *kindByte = savedKind;
        cursortest::ReleaseButtons();
        gSetSePlayedHook(nullptr);
        gSetBaseScreenHooks(nullptr);
        gClearGameFlag(kLockFlag);
        g_GameWork.worldBlock.mReset();
        for (int32_t kind = 1; kind <= 3; ++kind) gClearMinistrySpecialCopy(kind);
        for (int32_t r = 0; r < kRosterCapacity; ++r) g_GameWork.roster[r].mClear();
        g_GameWork.rosterCount = 0;
        g_ChosenRosterIndex = 0;
        gSetBaseFieldMode(kBaseModeWalk);
        CursorScene::TearDown();
    }
    // One frame of the base field's mode with these buttons newly pressed.
    void frame(std::map<int32_t, int32_t> pressed = {}) {
        cursortest::SetButtons({}, pressed);
        gMinistryModeStep(&g_BaseField, gGetBaseFieldMode());
        cursortest::ReleaseButtons();
    }
    // Opens the post screen (mode 213 builds the list) on list entry e.
    void openOn(int32_t entry) {
        gPushBaseFieldMode(kBaseModeMinistryOpen);
        frame();
        ASSERT_EQ(gGetBaseFieldMode(), kBaseModeMinistryScreen);
        g_MinistryColumn = entry == 0 ? 0 : 1;
        g_MinistryScroll = entry > 3 ? entry - 3 : 0;
        g_MinistryRow = entry == 0 ? 0 : entry - 1 - g_MinistryScroll;
        g_PostSounds.clear();
    }
    static stcMinistryPosts& Posts() { return g_GameWork.worldBlock; }
    static int32_t ListedPost(int32_t entry) { return gMinistryPostId(g_MinistryPostList[entry]); }

    BoundTable<clsDataBase<stcMinistryMapData>> mRows{&g_MinistryMapData, MinistryTable()};
    uint8_t* kindByte = nullptr;
    uint8_t savedKind = 0;
};

TEST_F(MinistryPosts, ALockedPostLeavesTheListAndIsRefusedWhenChosen) {
    gBuildMinistryPostList(&g_BaseField, 0);
    ASSERT_EQ(g_MinistryPostCount, 6);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeMinistryScreen);
    EXPECT_EQ(gPeekBaseFieldMode(1), kBaseModeCommandMenu);
    // Its flag set, the Treasurer's row is gone at the next build.
    gSetGameFlag(kLockFlag);
    gBuildMinistryPostList(&g_BaseField, 0);
    ASSERT_EQ(g_MinistryPostCount, 5);
    for (int32_t e = 0; e < g_MinistryPostCount; ++e) EXPECT_NE(ListedPost(e), 1) << e;
    // Chosen while listed, it plays 4 and opens no picker.
    gClearGameFlag(kLockFlag);
    gSetBaseFieldMode(kBaseModeCommandMenu);
    openOn(1);
    ASSERT_EQ(ListedPost(1), 1);
    gSetGameFlag(kLockFlag);
    frame({{kDecide, 2}});
    EXPECT_EQ(g_PostSounds, std::vector<int32_t>{4});
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeMinistryScreen);
    // An open post opens its picker by kind.
    gClearGameFlag(kLockFlag);
    struct Case {
        int32_t entry, mode;
    };
    for (const Case& c : {Case{0, kBaseModeMinistryAppointOrdinary}, Case{2, kBaseModeMinistryAppointFirst},
                          Case{3, kBaseModeMinistryAppointThird}, Case{4, kBaseModeMinistryAppointSecond}}) {
        gSetBaseFieldMode(kBaseModeCommandMenu);
        openOn(c.entry);
        frame({{kDecide, 2}});
        EXPECT_EQ(gGetBaseFieldMode(), c.mode) << c.entry;
        EXPECT_EQ(g_PostSounds, std::vector<int32_t>{1}) << c.entry;
    }
}

TEST_F(MinistryPosts, HoldersWhoLeftAreRemovedWithTheCopiesOfPostsTwoAndThree) {
    Posts().mAssign(2, 999);  // gone
    Posts().mAssign(3, 998);  // gone
    Posts().mAssign(5, 801);  // on the roster
    g_GameWork.fieldChara1.classId = 77;
    g_GameWork.fieldChara1Word = 999;
    g_GameWork.fieldChara3.classId = 78;
    g_GameWork.fieldChara3Byte = 1;
    g_GameWork.fieldChara2.classId = 79;
    gBuildMinistryPostList(&g_BaseField, 0);
    EXPECT_EQ(Posts().holder[2], -1);
    EXPECT_EQ(Posts().holder[3], -1);
    EXPECT_EQ(Posts().holder[5], 801);
    EXPECT_EQ(g_GameWork.fieldChara1.classId, 0);
    EXPECT_EQ(g_GameWork.fieldChara1Word, 0xFFFFFFFFu);
    EXPECT_EQ(g_GameWork.fieldChara3.classId, 0);
    EXPECT_EQ(g_GameWork.fieldChara3Byte, 0);
    EXPECT_EQ(g_GameWork.fieldChara2.classId, 79) << "the second kind's copy is not a post's";
    EXPECT_EQ(g_MinistryPostsChanged, 1);
    EXPECT_EQ(g_MinistrySpecialChanged, 1);
    // A holder still on the roster refreshes the copy of post 2.
    g_GameWork.roster[0].classId = 55;
    Posts().mAssign(2, 800);
    gBuildMinistryPostList(&g_BaseField, 0);
    EXPECT_EQ(g_GameWork.fieldChara1.classId, 55);
    EXPECT_EQ(g_MinistryPostsChanged, 0);
    // With heldOnly only the held posts follow the head post.
    gBuildMinistryPostList(&g_BaseField, 1);
    ASSERT_EQ(g_MinistryPostCount, 3);
    EXPECT_EQ(ListedPost(1), 2);
    EXPECT_EQ(ListedPost(2), 5);
}

TEST_F(MinistryPosts, DismissingPlaysFourOnAnEmptyPostAndClearsAHeldOne) {
    Posts().mAssign(3, 801);
    openOn(3);
    ASSERT_EQ(ListedPost(3), 3);
    frame({{9, 2}});
    EXPECT_EQ(g_PostSounds, std::vector<int32_t>{32});
    EXPECT_EQ(Posts().holder[3], -1);
    EXPECT_EQ(g_MinistryPostsChanged, 1);
    EXPECT_EQ(g_MinistrySpecialChanged, 1) << "list entry 3";
    g_PostSounds.clear();
    frame({{9, 2}});
    EXPECT_EQ(g_PostSounds, std::vector<int32_t>{4});
}

TEST_F(MinistryPosts, TheEmblemListHasElevenRowsOnlyForWeaponKindOne) {
    Posts().mAssign(2, 800);
    openOn(2);
    EXPECT_EQ(gMinistryEmblemRows(), 10);
    *kindByte = 1;
    EXPECT_EQ(gMinistryEmblemRows(), 11);
    // The emblem choice wraps over its rows and stores the emblem.
    g_GameWork.fieldChara1Byte2 = 3;
    frame({{6, 2}});
    ASSERT_EQ(gGetBaseFieldMode(), kBaseModeMinistryEmblem);
    EXPECT_EQ(g_MinistryEmblemRow, 3);
    g_MinistryEmblemRow = 0;
    frame({{3, 2}});
    EXPECT_EQ(g_MinistryEmblemRow, 10);
    *kindByte = 0;
    g_MinistryEmblemRow = 0;
    frame({{3, 2}});
    EXPECT_EQ(g_MinistryEmblemRow, 9);
    g_PostSounds.clear();
    frame({{kDecide, 2}});
    EXPECT_EQ(g_GameWork.fieldChara1Byte2, 9);
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeMinistryScreen);
    EXPECT_EQ(g_PostSounds, std::vector<int32_t>{1});
    // Not on a post of another kind.
    Posts().mAssign(5, 801);
    gSetBaseFieldMode(kBaseModeCommandMenu);
    openOn(4);
    frame({{6, 2}});
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeMinistryScreen);
}

TEST_F(MinistryPosts, AppointingTheFirstSpecialKindCopiesTheCharacterAndDropsEmblemTen) {
    g_GameWork.fieldChara1Byte2 = 10;
    Posts().mAssign(4, 801);  // the Scribe's holder moves to the Marshal
    g_GameWork.fieldChara2Byte = 1;
    openOn(2);
    frame({{kDecide, 2}});
    ASSERT_EQ(gGetBaseFieldMode(), kBaseModeMinistryAppointFirst);
    frame();
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeMinistryAppointFirst) << "the picker stays open";
    g_PickResult = 1;
    g_PickIndex = 1;
    g_GameWork.roster[1].classId = 66;
    frame();
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeMinistryScreen);
    EXPECT_EQ(gPeekBaseFieldMode(1), kBaseModeCommandMenu);
    EXPECT_EQ(Posts().holder[2], 801);
    EXPECT_EQ(Posts().holder[4], -1) << "a character holds one post";
    EXPECT_EQ(g_GameWork.fieldChara1.classId, 66);
    EXPECT_EQ(g_GameWork.fieldChara1Word, 801u);
    EXPECT_EQ(g_GameWork.fieldChara1Byte2, 0) << "not of weapon kind 1";
    EXPECT_EQ(g_GameWork.fieldChara2Byte, 0) << "the copy of the post it left";
    EXPECT_EQ(g_MinistryPostsChanged, 1);
    EXPECT_EQ(g_MinistrySpecialChanged, 1);
    // Backing out of a picker pops back to the post screen.
    g_PickResult = -1;
    frame({{kDecide, 2}});
    ASSERT_EQ(gGetBaseFieldMode(), kBaseModeMinistryAppointFirst);
    frame();
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeMinistryScreen);
}

TEST_F(MinistryPosts, TheTitleEntryTypesAndStoresTheCharactersTitle) {
    gSetLanguageInfo(gGetLanguageInfo(), 0);
    gMakeNameEntryTables();
    std::strcpy(g_GameWork.roster[1].title, "Ab");
    openOn(2);
    frame({{kDecide, 2}});
    ASSERT_EQ(gGetBaseFieldMode(), kBaseModeMinistryAppointFirst);
    g_PickResult = 2;
    g_PickIndex = 1;
    frame();
    ASSERT_EQ(gGetBaseFieldMode(), kBaseModeMinistryTitle);
    EXPECT_STREQ(gNameEntryText(), "Ab") << "prepared with the character's title";
    g_PickResult = 0;
    g_NameEntry.mRow = 0;
    g_NameEntry.mColumn = 2;  // C on the English page
    frame({{kDecide, 2}});
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeMinistryTitle) << "the entry stays open";
    EXPECT_STREQ(g_GameWork.roster[1].title, "Ab") << "nothing stored before it is decided";
    g_NameEntry.mRow = kNameEntryButtonRow;
    frame({{kDecide, 2}});
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeMinistryAppointFirst);
    EXPECT_EQ(gGetNameEntryMode(), 1);
    EXPECT_STREQ(g_GameWork.roster[1].title, "AbC");
}

TEST_F(MinistryPosts, CancelShowsTheCabinetWhenSomethingChangedElseReturnsToTheMenu) {
    openOn(0);
    frame({{kCancel, 2}});
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeCommandMenu);
    EXPECT_EQ(g_BaseFieldModeDepth, 0);
    EXPECT_EQ(g_PostSounds, std::vector<int32_t>{3});
    Posts().mAssign(0, 800);
    openOn(0);
    g_MinistryPostsChanged = 1;
    frame({{kCancel, 2}});
    ASSERT_EQ(gGetBaseFieldMode(), kBaseModeMinistryDisplay);
    frame();
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeMinistryDisplayWait);
    EXPECT_EQ(g_MinistryPostCount, 1) << "the display lists the held posts";
    EXPECT_GE(gCountMinistryPlayers(), 2) << "the frame and the title plate";
    frame({{kDecide, 2}});
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeCommandMenu);
    EXPECT_EQ(gCountMinistryPlayers(), 0) << "released on closing";
}

// A portrait's figure comes from its class's char.dat row; class 0 names no
// class, though a blank row (class id 0) may stand in the table.
TEST_F(MinistryPosts, APortraitOfClassZeroHasNoFigureBesideABlankClassRow) {
    const clsDataBase<stcCharacterDat> saved = g_CharacterDat;
    std::vector<uint8_t> rows = fixtures::MakePlainMember({fixtures::ClassRow(0), fixtures::ClassRow(1010)});
    ASSERT_TRUE(gBindDataBase(&g_CharacterDat, rows.data(), rows.size(), "char.dat"));
    for (const auto& [classId, drawn] : {std::pair<int32_t, bool>{0, false}, {1010, true}}) {
        gMakeMinistryPortrait(&g_BaseField, 0, classId, 0, 0, 0, 0, 1);
        EXPECT_EQ(gCountMinistryPlayers() > 0, drawn) << classId;
        gReleaseMinistryPlayers();
    }
    g_CharacterDat = saved;
}

TEST(MinistryDisplay, TagsSitByTheFiguresAnimation) {
    EXPECT_EQ(gMinistryTagKind(2040), 1);
    EXPECT_EQ(gMinistryTagKind(340), 5);
    EXPECT_EQ(gMinistryTagKind(999), -1) << "drawn by lot";
    struct Case {
        int32_t a, kind, dx, dy;
        float f;
    };
    const Case cases[] = {
        {2040, 3, -7, -35, 1.5f},   // listed: the kind does not matter
        {100, 2, 5, -108, 1.0f},    // (0, 7) for kind 2, plus kind 2's part
        {100, 0, 7, -65, 1.5f},     // (2, 12) plus kind 0's part
        {410, 3, 7, -104, 1.2f},    // (-3, -4) plus kind 3's part
        {320, 5, -23, -85, 1.2f},   // kind 5 is outside 0..4: (2, 0)
        {999, 4, 0, -78, 1.5f},     // no base offset
    };
    for (const Case& c : cases) {
        const stcMinistryTagPlace place = gMinistryTagPlace(c.a, c.kind);
        EXPECT_EQ(place.dx, c.dx) << c.a << "/" << c.kind;
        EXPECT_EQ(place.dy, c.dy) << c.a << "/" << c.kind;
        EXPECT_FLOAT_EQ(place.scale, c.f) << c.a << "/" << c.kind;
    }
}

TEST(MinistryDisplay, PostsFillTheFrontRowFirst) {
    stcMinistrySpot spots[14];
    EXPECT_EQ(gMinistryDisplaySpots(0, spots), 0);
    EXPECT_EQ(gMinistryDisplaySpots(15, spots), 0);
    const int32_t counts[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    for (int32_t n = 1; n <= 14; ++n) EXPECT_EQ(gMinistryDisplaySpots(n, spots), counts[n - 1]) << n;
    // 6: three in front, two in the middle, one at the back.
    gMinistryDisplaySpots(6, spots);
    EXPECT_EQ(spots[2].xOffset, -100);
    EXPECT_EQ(spots[2].rowOffset, 50);
    EXPECT_EQ(spots[3].xOffset, 50);
    EXPECT_EQ(spots[3].textY, 415);
    EXPECT_EQ(spots[3].facing, -1);
    EXPECT_EQ(spots[5].rowOffset, -70);
    EXPECT_EQ(spots[5].depth, -4);
    // 14: six in front reach x -200, ... the last at the back.
    gMinistryDisplaySpots(14, spots);
    EXPECT_EQ(spots[5].xOffset, 300);
    EXPECT_EQ(spots[10].xOffset, 250);
    EXPECT_EQ(spots[13].xOffset, -100);
}

}  // namespace
