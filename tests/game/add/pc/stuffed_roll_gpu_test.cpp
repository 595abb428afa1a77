// The staff roll's pack on the device: the pack and its 21 pictures load
// through the load queue before the first picture shows, slot 18 holds a
// second copy of picture 18, the pack is dropped from the archive registry,
// and the current picture is drawn over the background in the picture
// fade's colour.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "file/file_mgr.h"
#include "game/add/pc/stuffed_roll.h"
#include "game/add/system/load/loadqueue/loadqueue.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/task.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/image_writers.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/fixtures/wait.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using tisk_test::Rgb;

// Picture n (1-20) is a solid colour below half intensity, so that the
// roll's full-white tint (twice the neutral one) stays in range.
Rgb PictureColour(int n) { return {4 * n, 80 - 2 * n, 20}; }
constexpr Rgb kBackgroundPicture = {10, 90, 30};

std::vector<uint8_t> SolidTga(Rgb c) {
    fixtures::TgaFile file;
    file.width = 16;
    file.height = 16;
    for (int i = 0; i < 256; ++i) file.pixels.insert(file.pixels.end(), {uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), 255});
    return fixtures::MakeTgaFile(file);
}

class StuffedRollGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        queue.mInit();
        g_LoadQueueMgr = &queue;
        g_ScreenFade = {};
        gResetTasks();
        RegisterTask(TASK_TITLE, [](int32_t) {});
        gCreateStuffedRollTask();
        started = true;
    }
    void TearDown() override {
        if (started) {
            if (clsStuffedRollTask* roll = gGetStuffedRollTask()) roll->mRelease();
            gDeleteStuffedRollTask();
            gResetTasks();
            g_ScreenFade = {};
            g_LoadQueueMgr = nullptr;
            queue.mFreePool();
        }
        stopPresentation();
        GraphicsTest::TearDown();
    }

    // The pack as the roll reads it: pictures 1-20 (no 19 is needed, it is
    // there to show that it is not loaded) and the background.
    void writePack() {
        std::vector<fixtures::ArchiveEntryBytes> entries;
        for (int n = 1; n <= 20; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "ed_%02d.qbtx", n);
            entries.push_back({name, SolidTga(PictureColour(n))});
        }
        entries.push_back({"ed_bg.qbtx", SolidTga(kBackgroundPicture)});
        fixtures::WriteFileBytes(folder.path() / "Data/DATA/StuffedRoll.dat", fixtures::MakeArchive(entries));
    }

    // One frame of the game: the file step, the queue, the task, the fade.
    void step() {
        UpdateFile();
        queue.mUpdate();
        gStuffedRollTask(first);
        first = 1;
        gUpdateFade();
    }

    clsLoadQueueManager queue;
    int32_t first = 0;
    bool started = false;
};

// A picture drawn at twice the neutral tint.
Rgb Doubled(Rgb c) { return {2 * c.r, 2 * c.g, 2 * c.b}; }

bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; }

TEST_F(StuffedRollGpu, LoadsEveryPictureBeforeTheFirstAndDrawsTheCurrentOne) {
    writePack();
    clsStuffedRollTask* roll = gGetStuffedRollTask();
    ASSERT_NE(roll, nullptr);
    ASSERT_TRUE(fixtures::WaitUntil([&] {
        step();
        return roll->mCurrentPhase != 0;
    }));
    EXPECT_EQ(roll->mCurrentPhase, 1) << "the screen fades in next";
    for (int32_t slot = 0; slot < kStuffedRollSlots; ++slot) EXPECT_NE(roll->mPictures[slot], nullptr) << slot;
    EXPECT_FALSE(g_FileRegistry->mFind(kStuffedRollPack)) << "the pack is dropped once the pictures are in";

    struct Case {
        int32_t index;
        Rgb colour;
    };
    // Slot 18 is a second copy of picture 18; slot 19 is picture 20.
    const Case cases[] = {{0, Doubled(PictureColour(1))},
                          {17, Doubled(PictureColour(18))},
                          {18, Doubled(PictureColour(18))},
                          {19, Doubled(PictureColour(20))}};
    for (const Case& c : cases) {
        roll->mPictureIndex = c.index;
        const auto pixels = frame([&] { roll->mDraw(); });
        const Rgb got = at(pixels, 480, 272);
        EXPECT_TRUE(Near(got, c.colour)) << c.index << ": " << got.r << "," << got.g << "," << got.b;
    }
    // A clear picture leaves the background.
    roll->mPictureIndex = 0;
    roll->mPictureFade.mCurrent.mValue = kStuffedRollClear;
    const auto pixels = frame([&] { roll->mDraw(); });
    const Rgb got = at(pixels, 480, 272);
    EXPECT_TRUE(Near(got, kBackgroundPicture)) << got.r << "," << got.g << "," << got.b;
}

}  // namespace
