/*
 * Steps and draws the music test list once per call: the cursor moves first, then one button at
 * most acts on the chosen row or the playing track, and the windows are drawn from the updated
 * state. Cursor, page top, row count and playing row live in globals between frames, and the count
 * starts at 0, so the list stays empty until a call with reopen 0 stores it. Rows and names come
 * through bounds-checked lookups in the loaded music table, and sample counts are turned into
 * milliseconds for the clock and the jump near a track's end.
 */
#include "game/add/pc/bgm_test.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/wrap/tisk/sound/tov_sound_bgm.h"

int32_t g_BgmTestCursor = 0;
int32_t g_BgmTestTop = 0;
int32_t g_BgmTestCount = 0;
// An index into the table, not a track id. The screen sets it back to -1 on the stop button alone,
// so it still names the last row after a track has run out.
int32_t g_BgmTestPlaying = -1;
int32_t g_BgmTestVolume = 90;

namespace {

constexpr int32_t kBgmTestRows = 7;
constexpr int32_t kBgmTestLayer = 7;
constexpr int64_t kBgmTestTailMs = 5000;
// The music player counts its position in samples at this rate.
constexpr int64_t kBgmPositionRate = 48000;
constexpr int32_t kBgmTestTextColour[4] = {0, 0, 0, 128};

bool BgmTestPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }

// The sample rate of the playing track's data; 0 without one.
uint32_t PlayingRate() {
    // A rate of 0 makes gBgmLengthMs answer 0, so button 5 then starts the track from its
    // beginning.
    if (!g_SoundBGM) return 0;
    Zant::Sound::CSndPlayPtr player = g_SoundBGM->getPlayer();
    if (!player || !player->mData) return 0;
    return player->mData->sampleRate();
}

}  // namespace

int64_t gBgmLengthMs(uint32_t samples, uint32_t rate) {
    if (rate == 0) return 0;
    // Widened before the multiplication: 4,800,000 samples times 1000 no longer fit in 32 bits. At
    // a rate of 48000 they give 100,000 ms.
    return static_cast<int64_t>(samples) * 1000 / rate;
}

const stcBGMData* gBgmTestRow(int32_t i) {
    if (!g_PcTables || i < 0 || i >= g_PcTables->mBgm.mCount) return nullptr;
    return &g_PcTables->mBgm.mRows[i];
}

const char* gBgmTestRowName(int32_t i, char* buffer, uint32_t size) {
    // Ended up front so that each early return leaves an empty text; the buffer needs at least one
    // byte.
    buffer[0] = '\0';
    const stcBGMData* row = gBgmTestRow(i);
    if (!row || size == 0) return buffer;
    const clsDataBaseTable<stcBGMData>& table = g_PcTables->mBgm;
    if (!table.mTail || row->mNameOffset >= table.mTailSize) return buffer;
    const char* name = reinterpret_cast<const char*>(table.mTail + row->mNameOffset);
    // The name may lack a NUL before the string area ends, so the scan stops there. A longer name
    // than the buffer holds is cut to size - 1 bytes.
    const size_t room = static_cast<size_t>(table.mTailSize - row->mNameOffset);
    const size_t length = std::min<size_t>(strnlen(name, room), size - 1);
    std::memcpy(buffer, name, length);
    buffer[length] = '\0';
    return buffer;
}

void gBgmTestPlayTime(int32_t* minutes, int32_t* seconds, int32_t* milliseconds) {
    int64_t ms = 0;
    // 4,440,000 samples become 92,500 ms, which split into 1 minute, 32 seconds and 500
    // milliseconds.
    if (g_SoundBGM && g_SoundBGM->getPlayer()) ms = int64_t{g_SoundBGM->mPosition} * 1000 / kBgmPositionRate;
    *minutes = static_cast<int32_t>(ms / 60000);
    *seconds = static_cast<int32_t>(ms / 1000 % 60);
    *milliseconds = static_cast<int32_t>(ms % 1000);
}

void gBgmTestScreen(int32_t reopen) {
    if (reopen == 0) {
        gStartFade(0, 60);
        g_BgmTestCount = g_PcTables ? g_PcTables->mBgm.mCount : 0;
    }
    stcListCursor cursor;
    gUpdateListCursor(&cursor, g_BgmTestCursor, g_BgmTestTop, g_BgmTestCount, kBgmTestRows, 0);
    g_BgmTestCursor = cursor.mRow;
    g_BgmTestTop = cursor.mTop;

    if (BgmTestPressed(8)) {
        const int32_t chosen = g_BgmTestTop + g_BgmTestCursor;
        // The bound matters for an empty table, where top + cursor gives no row to play.
        if (const stcBGMData* row = chosen < g_BgmTestCount ? gBgmTestRow(chosen) : nullptr) {
            g_BgmTestPlaying = chosen;
            gPlayBgm(row->mId, g_BgmTestVolume);
        }
        gDisableInputThisFrame();
    } else if (BgmTestPressed(7)) {
        gStopBgm();
        g_BgmTestPlaying = -1;
        gDisableInputThisFrame();
    } else if (BgmTestPressed(9) || BgmTestPressed(6)) {
        gDisableInputThisFrame();
    } else if (BgmTestPressed(5)) {
        if (const stcBGMData* row = g_BgmTestPlaying >= 0 ? gBgmTestRow(g_BgmTestPlaying) : nullptr) {
            const int64_t length = gBgmLengthMs(row->mSampleCount, PlayingRate());
            // A track of 100,000 ms resumes at 95,000; one shorter than five seconds would give a
            // negative start and begins at 0 instead.
            gPlayBgmFrom(row->mId, static_cast<int32_t>(std::max<int64_t>(length - kBgmTestTailMs, 0)),
                         g_BgmTestVolume);
        }
        gDisableInputThisFrame();
    }

    gDrawWindowFrame(110, 27, 35, 740, 68, kBgmTestLayer);
    gDrawWindowPanel(110, 59, 20, 740, kBgmTestLayer);
    char name[256];
    if (g_BgmTestPlaying >= 0) {
        int32_t minutes = 0, seconds = 0, milliseconds = 0;
        gBgmTestPlayTime(&minutes, &seconds, &milliseconds);
        char time[32];
        std::snprintf(time, sizeof time, "%02d:%02d", minutes, seconds);
        gDrawText(120, 61, 15, kBgmTestTextColour, time, kBgmTestLayer, 0);
        gDrawText(120, 33, 15, kBgmTestTextColour, gBgmTestRowName(g_BgmTestPlaying, name, sizeof name),
                  kBgmTestLayer, 0);
    }
    gDrawWindowFrame(110, 160, 35, 740, 208, kBgmTestLayer);
    gDrawScrollBar(850, 160, 17, 16, 208, g_BgmTestTop, kBgmTestRows, g_BgmTestCount);
    // The second condition ends a short page at the table's last row.
    for (int32_t i = 0; i < kBgmTestRows && g_BgmTestTop + i < g_BgmTestCount; ++i) {
        gDrawText(120, 166 + 28 * i, 20, kBgmTestTextColour, gBgmTestRowName(g_BgmTestTop + i, name, sizeof name),
                  kBgmTestLayer, 0);
    }
    gDrawCursorArrow(110, 166 + 28 * g_BgmTestCursor, 10, 1);
}
