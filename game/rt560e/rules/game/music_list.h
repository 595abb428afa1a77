#pragma once
// The music list's rules over music.dat and the game work's music flags and
// setting slots (facility_work.h): which tracks are offered, owned and in
// the random choice, marking a track heard (every track that starts playing
// is), and the new game's flags. The screen is the music list task's
// (task/facility/music_list.h). Main thread only.

#include <cstdint>

inline constexpr int32_t kMusicRandomBgm = 120;
inline constexpr int32_t kMusicListCapacity = 152;

// music.dat row fields: price (s64 0), BGM id (u16 8), initial flags (byte
// 10), title (64 bytes at 11), help (128 bytes at 75), flag index (s16 204).
int32_t gMusicRowCount();
const uint8_t* gMusicRow(int32_t index);
int64_t gMusicRowPrice(const uint8_t* row);
int32_t gMusicRowBgm(const uint8_t* row);
// The row's flag byte; null for index -1 or one outside 0-151.
uint8_t* gMusicRowFlags(const uint8_t* row);

// The availability of a track by story progress: -1 not offered yet, 0 or 1
// offered, 2 offered and counted as heard. The progress table holds no
// track: every track of a non-zero id is offered (0); id 0 is no track (-1).
int32_t gGetBgmAvailability(int32_t bgmId);
// The rows offered (availability 0-2) in table order, up to 152; a row of
// availability 2 gets its heard bit. Returns the count.
int32_t gBuildOfferedMusicList(uint16_t* list);
// The offered rows that are bought.
int32_t gBuildOwnedMusicList(uint16_t* list);
// The owned rows not left out of the random choice, the random row aside.
int32_t gCountRandomMusicPool();
// A random BGM of the random pool; 0 when it is empty.
int32_t gPickRandomMusic();
// Marks a track heard: its twin first (102 -> 112, 104 -> 114, 175 -> 179,
// 183 -> 194), then the first row of the id (none for 0 or a row without a
// flag index); some ids are bought at once.
void gMusicListMarkHeard(int32_t bgmId);
// Every row's flag byte := its initial flags (a new game).
void gResetMusicFlags();
// The map editor's own list: availability 2 marks the row heard; true for
// 0-2, false for -1.
bool gListMusicRowForEditor(int32_t bgmId, int32_t rowIndex);
