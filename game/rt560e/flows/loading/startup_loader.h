#pragma once
// The game's start-up as the boot task runs it, once a frame: the Nowloading
// sprite pulsing at the lower right, the nine start-up items stepped one a
// frame beside the load queue's start-up program, a fade to black once both
// are through, and the final set-up of the game for a new game. Main thread
// only.
//
// A start-up file that does not open or read whole (the Nowloading image, the
// game texts) cannot be played without: it shows the fatal "Error" box naming
// the file and ends the program with the failure exit code.

#include <cstdint>

class clsTovTexture;

inline constexpr const char* kNowloadingPack = "Data/DATA/NOWLOADING.dat";
inline constexpr const char* kNowloadingEntry = "Nowloading.qbtx";
inline constexpr int32_t kStartupFadeOutFrames = 10;

// Holds the Nowloading pack and makes the "Nowloading" texture from its
// entry. False, after the fatal error box, when the entry cannot be read.
bool gLoadNowloadingTexture();
clsTovTexture* gGetNowloadingTexture();

// One start-up step: 1 while the start-up is still running, 0 on the frame on
// which it ends (once the final set-up is done). After a fatal error it stays
// at 1 while the program shuts down.
int32_t gGameStartupLoad();
// The number of items finished so far, and how many there are.
int32_t gGetStartupItemsDone();
int32_t gGetStartupItemCount();
// The current alpha of the Nowloading sprite, and one frame of its pulse
// (answers the new alpha): up from 40 to 128 over 30 frames, held for 20,
// down to 40 over 30, and again.
int32_t gGetStartupPulseAlpha();
int32_t gStepStartupPulse();
// True once a start-up file failed and the program is ending.
bool gStartupFailed();
// Shows the fatal "Error" box for a start-up file that cannot be read and asks
// the program to end with the failure exit code.
void gFailStartupFile(const char* path, const char* entry);
// The microsecond clock the start-up's timings and the final seeding read;
// null puts the steady clock back.
using StartupClock = int64_t (*)();
void gSetStartupClock(StartupClock clock);

// Releases what the items and the loader hold and readies the loader for
// another run (the game's shut-down).
void gReleaseStartupItems();

// A black full-screen quad and the pulsing loading icon, for screens that
// wait for loads (the title reload, the pirate-ship editor). The alpha starts
// at 0, then swings between 64 and 128 one unit a call.
void gDrawLoadingIndicator();
int32_t gGetLoadingIndicatorAlpha();
