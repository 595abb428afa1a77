#pragma once
// The presentation layer and the animation library brought up together,
// with the test's own animation file in slot 2, for the game's drawing tests
// that show animated figures, markers and cursors and read them back.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "anm/anm_file.h"
#include "anm/tovanm.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace anm_test {

class AnimatedPresentationTest : public tisk_test::PresentationGpuTest {
protected:
    // The graphics, the presentation and the animation library, `records`
    // loaded as animation file 2 as the loaders read it (LZS-packed). False
    // when the test is skipped or a step failed (the failure recorded).
    bool startAnimated(const std::vector<fixtures::AnmRecordDesc>& records) {
        GraphicsTest::SetUp();
        if (IsSkipped() || !startPresentation()) return false;
        started = true;
        anmInit();
        loadAnimationFile(records);
        return !HasFatalFailure();
    }
    // Takes down what startAnimated brought up, then the graphics.
    void stopAnimated() {
        if (started) {
            anmReleaseAllPlayManagers();
            anmTerm();
            for (clsAnimeFileTable& table : g_AnimeFileTables) table.mClear();
            stopPresentation();
        }
        GraphicsTest::TearDown();
    }

    bool started = false;

private:
    void loadAnimationFile(const std::vector<fixtures::AnmRecordDesc>& records) {
        const std::vector<uint8_t> packed = fixtures::MakeAnmLzs(fixtures::MakeAnmFile(records));
        ASSERT_TRUE(g_AnimeFileTables[2].mLoadLzsImage(packed.data(), packed.size()));
    }
};

}  // namespace anm_test
