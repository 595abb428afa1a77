// The menu preview over animation bank 0 and fixture archives: the ring of
// ten files it keeps (the eleventh frees the first, a held id loads
// nothing), the ids that hide it, a load that lands late on a held file
// worker, a file no archive holds, and a holder whose pool had no player.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/system/arc_motion.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/task/facility/menu_preview.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/tov_archive_writer.h"

namespace menu_preview_test {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kFileCount = 11;
// No archive holds it.
constexpr uint16_t kMissingFile = 12;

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
        for (uint16_t id = 1; id <= kFileCount; ++id) {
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
