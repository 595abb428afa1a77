#pragma once
// The music test screen: the rows of the music table, seven to a page; a
// decide plays the row under the cursor, a cancel stops it, and button 5
// plays the last five seconds of the playing track. The header shows the
// playing track's name and play time. Its state lasts for the whole run.
// Main thread only.

#include <cstdint>

struct stcBGMData;

// The state of the screen.
extern int32_t g_BgmTestCursor;   // the cursor row within the page
extern int32_t g_BgmTestTop;      // the page's first row
extern int32_t g_BgmTestCount;    // the row count, stored when the screen opens
extern int32_t g_BgmTestPlaying;  // the row being played, -1 for none
// The volume the screen plays music at.
extern int32_t g_BgmTestVolume;

// One frame (input and drawing); reopen 0 on the first frame starts the
// fade in and stores the row count.
void gBgmTestScreen(int32_t reopen);
// The music player's position (0 when nothing plays) as whole minutes,
// seconds within the minute and milliseconds within the second.
void gBgmTestPlayTime(int32_t* minutes, int32_t* seconds, int32_t* milliseconds);

// Milliseconds of `samples` at `rate` per second, in 64 bits; 0 at rate 0.
int64_t gBgmLengthMs(uint32_t samples, uint32_t rate);
// Row i of the music table (none outside it) and its name: an empty text
// when the table has no string area or the offset lies outside it.
const stcBGMData* gBgmTestRow(int32_t i);
const char* gBgmTestRowName(int32_t i, char* buffer, uint32_t size);
