// The menu preview over animation bank 0 and fixture archives: the ring of
// ten files it keeps (the eleventh frees the first, a held id loads
// nothing), the ids that hide it, where each display kind and id places
// the picture and which kinds override a part, a load that lands late on a
// held file worker, a file no archive holds, and a holder whose pool had no
// player.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <thread>
#include <vector>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/kit/system/arc_motion.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/screens/facility/menu_preview.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/tov_archive_writer.h"

namespace menu_preview_test {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kFileCount = 11;
// No archive holds it.
constexpr uint16_t kMissingFile = 12;
// Pictures placed off the box's centre by their own ids.
constexpr uint16_t kShiftedIds[] = {3529, 4370, 4372};

Bytes PreviewAnm(uint16_t id) {
    fixtures::AnmRecordDesc record;
    record.id = id;
    record.anims = {{{1, 0}}};
    record.headers = {fixtures::AnmHeaderDesc{}};
    return fixtures::MakeAnmFile({record});
}

class MenuPreview : public filetest::FileSystemTest {
protected:
    void SetUp() override { Start(4); }
    void Start(uint16_t workers) {
        start(64, workers);
        g_FileRegistry = new clsFileRegistry;
        language = *gGetLanguageInfo();
        gGetLanguageInfo()->mTextLanguage = 1;  // the base archive only
        std::vector<fixtures::ArchiveEntryBytes> files;
        std::vector<uint16_t> ids;
        for (uint16_t id = 1; id <= kFileCount; ++id) ids.push_back(id);
        ids.insert(ids.end(), std::begin(kShiftedIds), std::end(kShiftedIds));
        for (uint16_t id : ids) {
            char name[32];
            gAnimeFileName(name, sizeof name, id, 1);
            files.push_back({name, fixtures::MakeAnmLzs(PreviewAnm(id))});
        }
        writeFile("Data/DATA/ANM_HI.dat", fixtures::MakeArchive(files));
        const stcAnimeTableBank* before = gGetAnimeTableBank(0);
        banksWereEnabled = before != nullptr ? static_cast<int32_t>(before->mEnabled) : 0;
        gLoadAnmHiTables();
        gInitAnimeTables();
        gEnableAnimeTables(1);
        bank = gGetAnimeTableBank(0);
        if (g_AnmTableControl.managers.mCapacity == 0) {
            ASSERT_TRUE(g_AnmTableControl.mInit());
        }
        holder.mOpen();
        ASSERT_NE(holder.mPlayer, nullptr);
    }
    void TearDown() override {
        gMenuPreviewClose(&holder);
        for (clsAnimPlayManager* player : taken) anmReleasePlayManager(player);
        for (int32_t b = 0; b < 3; ++b) gGetAnimeTableBank(b)->mClearAll(1);
        gEnableAnimeTables(banksWereEnabled);
        gReleaseAnmHiTables();
        *gGetLanguageInfo() = language;
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        stop();
    }
    void Show(int32_t id, int32_t kind = 1) { holder.mShow(id, 0, 100, 100, kind, -1, 212, 188); }
    bool Held(uint16_t id) const { return bank->mFindSlot(id) >= 0; }
    int32_t Refs(uint16_t id) const {
        const int32_t slot = bank->mFindSlot(id);
        return slot < 0 ? 0 : bank->mSlots[slot].mRefCount;
    }
    bool Visible() const { return holder.mPlayer != nullptr && holder.mPlayer->mIsVisible(); }

    stcLanguageInfo language;
    int32_t banksWereEnabled = 0;
    stcAnimeTableBank* bank = nullptr;
    stcMenuPreview holder;
    std::vector<clsAnimPlayManager*> taken;
};

TEST_F(MenuPreview, TheEleventhFileFreesTheFirstAndAHeldIdLoadsNothing) {
    Show(1);
    EXPECT_EQ(holder.mCursor, 1) << "the first load after the open lands in slot 1";
    EXPECT_EQ(holder.mLoaded[1], 1);
    EXPECT_TRUE(bank->mIsLoaded(bank->mFindSlot(1)));
    EXPECT_TRUE(Visible());
    Show(2);
    // Back to a held file: no request, no ring step.
    Show(1);
    EXPECT_EQ(holder.mCursor, 2);
    EXPECT_EQ(Refs(1), 1);
    for (uint16_t id = 3; id <= 10; ++id) Show(id);
    EXPECT_TRUE(Held(1)) << "ten files fit";
    Show(11);
    EXPECT_FALSE(Held(1)) << "the eleventh frees the first";
    EXPECT_EQ(holder.mLoaded[1], 11);
    for (uint16_t id = 2; id <= 11; ++id) EXPECT_TRUE(Held(id)) << id;
    EXPECT_TRUE(Visible());
    gMenuPreviewClose(&holder);
    EXPECT_EQ(holder.mPlayer, nullptr);
    for (uint16_t id = 1; id <= 11; ++id) EXPECT_FALSE(Held(id)) << "closing releases " << id;
}

TEST_F(MenuPreview, IdsZeroAnd9100HideThePictureAndLoadNothing) {
    Show(3);
    ASSERT_TRUE(Visible());
    for (int32_t id : {9100, 0, -4}) {
        Show(id);
        EXPECT_FALSE(Visible()) << id;
        Show(3);
        EXPECT_TRUE(Visible()) << "after " << id;
    }
    EXPECT_EQ(holder.mCursor, 1) << "no load for the hidden ids";
}

// Display kinds 8 and 9 (mod 10) have no part to override: the picture still
// shows.
TEST_F(MenuPreview, EveryDisplayKindShows) {
    for (int32_t kind : {0, 5, 7, 8, 9, 18, 29, -3}) {
        Show(kind % 2 == 0 ? 4 : 5, kind);
        EXPECT_TRUE(Visible()) << kind;
    }
}

// The picture stands at the box's centre moved by its display kind (2: 4,
// 8; 3: 12, 16; 4: 0, 16; 1, 6, 7: 0, 8; others none) and by its id (3529:
// 12 right; 4370-4371: 5 right, 5 up; 4372-4373: 14 right, 9 up). Kinds
// 0-7 (the kind mod 10) show the picture on their own part through an
// override of the part's entry; 8 and 9 (18, 29 too) override no part, and
// no picture keeps the override an earlier one of another kind set.
TEST_F(MenuPreview, KindAndIdPlaceThePictureAndOnlyKindsBelowEightOverrideAPart) {
    constexpr int32_t kParts[8] = {10, 11, 12, 13, 14, 15, 16, 21};
    struct Case {
        int32_t id, kind;
        float x, y;
    } cases[] = {
        {1, 3, 650, 365},    {4372, 3, 664, 356}, {2, 0, 638, 349},    {3, 2, 642, 357},  {4, 4, 638, 365},
        {5, 1, 638, 357},    {6, 6, 638, 357},    {7, 7, 638, 357},    {8, 5, 638, 349},  {3529, 0, 650, 349},
        {4370, 2, 647, 352}, {9, 8, 638, 349},    {10, 9, 638, 349},   {11, 18, 638, 349}, {4372, 29, 652, 340},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << ", kind " << c.kind);
        holder.mShow(c.id, 0, 556, 269, c.kind, -1, 164, 160);
        ASSERT_TRUE(Visible());
        const clsAnimPlayManager& player = *holder.mPlayer;
        EXPECT_FLOAT_EQ(player.position[0], c.x);
        EXPECT_FLOAT_EQ(player.position[1], c.y);
        const int32_t k = ((c.kind % 10) + 10) % 10;
        for (int32_t index = 1; index <= 8; ++index) {
            const bool own = k < 8 && index == k + 1;
            EXPECT_EQ(player.parts[index].entry, own ? c.id : 0) << "part entry " << index;
            if (own) {
                EXPECT_EQ(player.parts[index].part & 0x7FFF, kParts[k]);
            }
        }
    }
}

// A file no archive holds ends the wait: the picture is hidden, the ring
// keeps the id so it is not asked for again, and the next file shows.
TEST_F(MenuPreview, AFailedLoadHidesThePicture) {
    Show(1);
    ASSERT_TRUE(Visible());
    Show(kMissingFile);
    EXPECT_FALSE(Visible());
    EXPECT_EQ(holder.mLoaded[2], kMissingFile);
    Show(kMissingFile);
    EXPECT_EQ(holder.mCursor, 2);
    EXPECT_FALSE(Visible());
    Show(2);
    EXPECT_TRUE(Visible());
}

// With every player of the pool taken, the holder stays without one: it
// shows, hides and loads nothing, and closing leaves it as it is.
TEST_F(MenuPreview, AHolderWithoutAPlayerDoesNothing) {
    gMenuPreviewClose(&holder);
    while (clsAnimPlayManager* player = anmCreatePlayManager()) taken.push_back(player);
    stcMenuPreview empty;
    empty.mOpen();
    EXPECT_EQ(empty.mPlayer, nullptr);
    empty.mShow(1, 0, 100, 100, 1, 0, 212, 188);
    empty.mClear();
    EXPECT_FALSE(Held(1));
    for (int32_t id : empty.mLoaded) EXPECT_EQ(id, 0);
    gMenuPreviewClose(&empty);
    EXPECT_EQ(empty.mPlayer, nullptr);
    EXPECT_EQ(empty.mCursor, 0);
}

// The read of the file lands late (the one file worker is held): the
// preview waits for it within the frame and shows it.
class MenuPreviewSlowLoad : public MenuPreview {
protected:
    void SetUp() override { Start(1); }
};

TEST_F(MenuPreviewSlowLoad, TheFrameWaitsForALateFile) {
    filetest::Hold hold;
    holdWorker(&hold, open("Data/DATA/ANM_HI.dat"));
    std::atomic<bool> released{false};
    std::thread late([&hold, &released] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        released = true;
        hold.release.open();
    });
    Show(6);
    EXPECT_TRUE(released.load()) << "the show returned before the read could land";
    late.join();
    EXPECT_TRUE(bank->mIsLoaded(bank->mFindSlot(6)));
    EXPECT_TRUE(Visible());
}

}  // namespace menu_preview_test
