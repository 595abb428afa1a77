// The encyclopedia's item and character books over fixture tables and an
// animation archive, stepped as the task framework steps task 46: the item
// book's preview of the entry under the cursor (opened with a category,
// its mark choice resting on an obtained bit and moved by left and right,
// hidden over an entry not obtained, closed by cancel), and the character
// book's preview with its variant change over the colours the family
// offers, its class row and its file in bank 2.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_unlocks.h"
#include "game/rt560e/kit/system/arc_motion.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/screens/facility/facility_screens.h"
#include "game/rt560e/screens/facility/menu_preview.h"
#include "game/rt560e/screens/facility/services/colour_flags.h"
#include "game/rt560e/screens/facility/services/encyclopedia.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace encyclopedia_books_test {

constexpr int32_t kDecide = 8, kCancel = 7, kDown = 1, kLeft = 0, kRight = 2;
// The item picture, the first preview's file (class animation 1010 + 4)
// and the files of the two classes of the family.
constexpr uint16_t kItemPicture = 4321;
constexpr uint16_t kFirstPreviewFile = 1014;
constexpr uint16_t kKnightAnime = 1030, kSageAnime = 1040;

std::vector<uint8_t> AnmFile(uint16_t id) {
    fixtures::AnmRecordDesc record;
    record.id = id;
    record.anims = {{{1, 0}}, {{101, 0}}};
    record.headers = {fixtures::AnmHeaderDesc{}};
    return fixtures::MakeAnmFile({record});
}

class EncyclopediaBooks : public filetest::FileSystemTest {
protected:
    void SetUp() override {
        start(64, 2);
        g_FileRegistry = new clsFileRegistry;
        language = *gGetLanguageInfo();
        gGetLanguageInfo()->mTextLanguage = 1;  // the base archive only
        std::vector<fixtures::ArchiveEntryBytes> files;
        for (uint16_t id : {kItemPicture, kFirstPreviewFile, uint16_t(kKnightAnime + 4), uint16_t(kSageAnime + 4)}) {
            char name[32];
            gAnimeFileName(name, sizeof name, id, 1);
            files.push_back({name, fixtures::MakeAnmLzs(AnmFile(id))});
        }
        writeFile("Data/DATA/ANM_HI.dat", fixtures::MakeArchive(files));
        const stcAnimeTableBank* before = gGetAnimeTableBank(0);
        banksWereThere = before != nullptr;
        banksWereEnabled = before != nullptr ? static_cast<int32_t>(before->mEnabled) : 0;
        gLoadAnmHiTables();
        gInitAnimeTables();
        gEnableAnimeTables(1);
        if (g_AnmTableControl.managers.mCapacity == 0) {
            ASSERT_TRUE(g_AnmTableControl.mInit());
        }
        cursortest::InstallFakeServices();
        gInstallGameHooks();
    }
    void TearDown() override {
        if (g_MenuPreview != nullptr) gMenuPreviewClose();
        if (g_Encyclopedia.mCharaPreview != nullptr) anmReleasePlayManager(g_Encyclopedia.mCharaPreview);
        g_Encyclopedia.mCharaPreview = nullptr;
        g_ItemDat.mClear();
        g_RecordZukanDat.mClear();
        g_CharacterDat.mClear();
        gRebuildEncyclopedia(1);
        std::memset(g_GameWork.unlockedClasses, 0, sizeof g_GameWork.unlockedClasses);
        for (int32_t classId : addedClasses) gRemoveNewClass(classId, 0);
        for (int32_t flag : setFlags) gClearGameFlag(flag);
        cursortest::ReleaseButtons();
        gRemoveGameHooks();
        cursortest::RemoveFakeServices();
        // Banks made here go again, so that a later test meets none: a
        // character's body animation would otherwise wait on a bank load.
        if (banksWereThere) {
            for (int32_t b = 0; b < 3; ++b) gGetAnimeTableBank(b)->mClearAll(1);
            gEnableAnimeTables(banksWereEnabled);
        } else {
            gTermAnimeTables();
        }
        gReleaseAnmHiTables();
        *gGetLanguageInfo() = language;
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        stop();
    }
    template <class Row>
    void bind(clsDataBase<Row>* table, const std::vector<fixtures::RowBytes>& rows) {
        members.push_back(fixtures::MakePlainMember(rows));
        ASSERT_TRUE(gBindDataBase(table, members.back().data(), members.back().size(), "test member"));
    }
    // The task's first call prepares the books; the next frame shows the
    // top menu.
    void Enter() {
        gEncyclopediaTask(0);
        Frame();
        ASSERT_EQ(g_Encyclopedia.mState, 1);
    }
    static void Frame(const std::map<int32_t, int32_t>& pressed = {}) {
        cursortest::SetButtons({}, pressed);
        gEncyclopediaTask(1);
        cursortest::ReleaseButtons();
    }
    static void Press(int32_t button) { Frame({{button, 2}}); }
    static bool HeldIn(int32_t bank, uint16_t id) { return gGetAnimeTableBank(bank)->mFindSlot(id) >= 0; }

    stcLanguageInfo language;
    bool banksWereThere = false;
    int32_t banksWereEnabled = 0;
    std::vector<std::vector<uint8_t>> members;
    std::vector<int32_t> addedClasses;
    std::vector<int32_t> setFlags;
};

// Category 1 (the first row of group 0) holds an item obtained in bands 1
// and 4 and one not obtained.
TEST_F(EncyclopediaBooks, TheItemBookPreviewsTheEntryUnderTheCursorInItsMarkChoice) {
    fixtures::ItemTableRow known(3001), unknown(3002);
    for (fixtures::ItemTableRow* row : {&known, &unknown}) row->icon(kItemPicture).bookCategory(1).rank(10);
    known.bookNumber(0);
    unknown.bookNumber(1);
    bind(&g_ItemDat, {known.row(), unknown.row()});
    gRebuildEncyclopedia(1);
    *gItemMark(0) = 1 | 4;
    // The choice left from an earlier visit names a band not obtained.
    g_Encyclopedia.mMarkChoice = 1;
    Enter();
    Press(kDecide);
    Press(kDecide);
    EXPECT_TRUE(g_MenuPreview == nullptr || g_MenuPreview->mPlayer == nullptr) << "no preview above the entries";
    Press(kDecide);
    ASSERT_EQ(g_Encyclopedia.mDepth, 3);
    ASSERT_NE(g_MenuPreview, nullptr);
    ASSERT_NE(g_MenuPreview->mPlayer, nullptr) << "opening a category opens the preview";
    Frame();
    EXPECT_TRUE(g_MenuPreview->mPlayer->mIsVisible());
    EXPECT_EQ(g_MenuPreview->mShownId, kItemPicture);
    EXPECT_EQ(g_Encyclopedia.mMarkChoice, 0) << "the choice rests on the first obtained band";
    EXPECT_EQ(g_MenuPreview->mShownVariant, 0) << "the choice is the picture's colour variant";
    // Right and left move over the obtained bands only (1 and 4).
    const struct {
        int32_t button;
        uint8_t choice;
    } moves[] = {{kRight, 2}, {kRight, 0}, {kLeft, 2}, {kLeft, 0}};
    for (const auto& m : moves) {
        Press(m.button);
        EXPECT_EQ(g_Encyclopedia.mMarkChoice, m.choice) << m.button;
        EXPECT_EQ(g_MenuPreview->mShownVariant, m.choice);
    }
    Press(kDown);
    EXPECT_FALSE(g_MenuPreview->mPlayer->mIsVisible()) << "an entry not obtained shows no picture";
    Press(kCancel);
    EXPECT_EQ(g_Encyclopedia.mDepth, 2);
    EXPECT_EQ(g_MenuPreview->mPlayer, nullptr) << "cancel closes the preview";
    EXPECT_FALSE(HeldIn(0, kItemPicture)) << "and releases its file";
}

// The family 1030: the knight (1030, tier 0 unlocked) and the sage (1032)
// are new classes of the family, and colour 7 is bought; nothing else is
// offered.
TEST_F(EncyclopediaBooks, TheCharacterBookPreviewsTheClassAndChangesOverTheOfferedVariants) {
    bind(&g_RecordZukanDat, {fixtures::ZukanRow(1030, "Knights", {"Keepers of the gate."})});
    fixtures::RowBytes knight = fixtures::ClassRow(1030, kKnightAnime);
    fixtures::RowBytes sage = fixtures::ClassRow(1032, kSageAnime);
    fixtures::WriteRowText(knight, 510, 64, "Knight");
    fixtures::WriteRowText(sage, 510, 64, "Sage");
    bind(&g_CharacterDat, {knight, sage});
    g_GameWork.unlockedClasses[0] = {1, 1030};
    for (int32_t classId : {1030, 1032}) {
        ASSERT_GE(gAddNewClass(classId), 0);
        addedClasses.push_back(classId);
    }
    for (int32_t v : {1, 3, 4, 5}) ASSERT_EQ(gFindNewClassIndex(1030 + v), -1) << "only the two classes are offered";
    setFlags.push_back(gGetColourFlag(1030, 7));
    gSetGameFlag(setFlags.back());
    gRebuildEncyclopedia(1);
    Enter();
    Press(kDown);
    Press(kDown);
    Press(kDecide);
    ASSERT_EQ(g_Encyclopedia.mState, 4) << "entry 2 is the character book";
    clsAnimPlayManager* preview = g_Encyclopedia.mCharaPreview;
    ASSERT_NE(preview, nullptr) << "entering takes a player";
    EXPECT_TRUE(HeldIn(2, kFirstPreviewFile)) << "set up first for class animation 1010";
    Frame();
    EXPECT_EQ(g_Encyclopedia.mCharaRow, g_CharacterDat.mRows[0].mBytes) << "the first row's class";
    EXPECT_TRUE(HeldIn(2, kKnightAnime + 4)) << "the knight's animation";
    EXPECT_FALSE(HeldIn(2, kFirstPreviewFile));
    EXPECT_EQ(preview->animId, 101);
    EXPECT_TRUE(preview->mIsVisible());

    // Forward: 2 (the sage), 7 (the bought colour), around to 0 (the
    // knight again); back from 0 to 7. A colour keeps the class row.
    const uint16_t files[2] = {kKnightAnime + 4, kSageAnime + 4};
    const struct {
        int32_t button;
        uint8_t variant;
        int32_t classRow;
    } changes[] = {{kRight, 2, 1}, {kRight, 7, 1}, {kRight, 0, 0}, {kLeft, 7, 0}};
    for (const auto& c : changes) {
        Press(c.button);
        EXPECT_EQ(g_Encyclopedia.mPreviewVariant, c.variant) << c.button;
        EXPECT_EQ(preview->variant1, c.variant) << "the preview shows the variant";
        EXPECT_EQ(g_Encyclopedia.mCharaRow, g_CharacterDat.mRows[c.classRow].mBytes) << int(c.variant);
        EXPECT_TRUE(HeldIn(2, files[c.classRow])) << "the current class's animation";
        EXPECT_FALSE(HeldIn(2, files[1 - c.classRow]));
    }

    Press(kCancel);
    EXPECT_EQ(g_Encyclopedia.mCharaPreview, nullptr) << "cancel gives the player back";
    EXPECT_FALSE(HeldIn(2, kKnightAnime + 4)) << "and its file";
    Frame();
    EXPECT_EQ(g_Encyclopedia.mState, 1);
}

// A row whose tiers are all locked shows no preview and takes no variant.
TEST_F(EncyclopediaBooks, ALockedRowShowsNoPreviewAndKeepsItsVariant) {
    bind(&g_RecordZukanDat, {fixtures::ZukanRow(1030, "Knights")});
    bind(&g_CharacterDat, {fixtures::ClassRow(1030, kKnightAnime)});
    gRebuildEncyclopedia(1);
    Enter();
    Press(kDown);
    Press(kDown);
    Press(kDecide);
    ASSERT_NE(g_Encyclopedia.mCharaPreview, nullptr);
    Frame();
    EXPECT_FALSE(g_Encyclopedia.mCharaPreview->mIsVisible());
    Press(kRight);
    EXPECT_EQ(g_Encyclopedia.mPreviewVariant, 0);
    EXPECT_FALSE(HeldIn(2, kKnightAnime + 4));
}

TEST(ShipPartPictures, PartIdsTakeTheirCellInPictureOrder) {
    const struct {
        uint16_t id;
        int32_t cell;
    } rows[] = {{100, 0},   {121, 21},  {200, 22},  {238, 60},  {300, 61},  {328, 89}, {400, 90},
                {437, 127}, {500, 128}, {537, 165}, {600, 166}, {638, 204}, {122, 205}, {239, 206},
                {644, 243}, {123, 211}, {131, -1},  {0, -1},  {640, 218}, {99, -1}};
    for (const auto& r : rows) EXPECT_EQ(gShipPartPictureIndex(r.id), r.cell) << r.id;
}

}  // namespace encyclopedia_books_test
