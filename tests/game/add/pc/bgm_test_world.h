#pragma once
// The music test screen's world for its tests: a music table of the test's
// own bound as the PC tables' music table, a music player of its own in
// place of the game's with the sound gate open, and the screen's cursor,
// page and playing row reset; all of it put back by stop.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/add/pc/bgm_test.h"
#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/wrap/tisk/sound/tov_sound_bgm.h"
#include "tests/fixtures/sound_table_writer.h"

namespace bgm_test_world {

class BgmTestWorld {
public:
    // The rows with the names' string area (MakeBgmStringArea); false, with
    // a test failure, when the table does not bind.
    bool start(const std::vector<fixtures::BgmRow>& rows, const std::vector<uint8_t>& names) {
        image = fixtures::MakeBgmTable(rows, names);
        if (tables.mBgm.mBind(image.data(), image.size(), "bgm") != PcTableBind::kBound) {
            ADD_FAILURE() << "the music table did not bind";
            return false;
        }
        savedTables = g_PcTables;
        g_PcTables = &tables;
        savedBgm = g_SoundBGM;
        g_SoundBGM = &bgm;
        tovOpenSoundGate();
        g_BgmTestCursor = g_BgmTestTop = 0;
        g_BgmTestPlaying = -1;
        started = true;
        return true;
    }
    void stop() {
        if (!started) return;
        bgm.mPending.reset();
        bgm.mCurrent.reset();
        tovResetSoundGate();
        g_SoundBGM = savedBgm;
        g_PcTables = savedTables;
        g_BgmTestCursor = g_BgmTestTop = 0;
        g_BgmTestPlaying = -1;
        started = false;
    }

    std::vector<uint8_t> image;
    stcPcTableSet tables;
    clsSound_BGM bgm;

private:
    stcPcTableSet* savedTables = nullptr;
    clsSound_BGM* savedBgm = nullptr;
    bool started = false;
};

}  // namespace bgm_test_world
