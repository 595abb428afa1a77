#pragma once
// The title screen's 15 display objects: one 2D animation of anime 9016 each
// (the scene's layers, the four menu entries and the eight row
// highlights), made from the title's mode animation bank. They live beside
// the other display pools so that the rebuild of all displays after an
// animation bank reload reaches them. Main thread only.

#include <cstdint>

class ChrAnmObj;

inline constexpr int32_t kTitleObjectCount = 15;
inline constexpr int32_t kTitleAnime = 9016;
// The first of the eight row highlights (object 7 + row).
inline constexpr int32_t kTitleFirstHighlight = 7;

extern ChrAnmObj g_TitleObjects[kTitleObjectCount];

// Loads the mode bank of the task being entered and makes the 15 objects,
// hidden, each at its place with its first motion.
void gTitleCreateObjects();
// Every object back to its reset state (whenever the title is left).
void gTitleResetObjects();
// Every object's animation rebound to the tables just loaded.
void gTitleRebuildObjects();
// The motion object i is made with.
int32_t gTitleObjectMotion(int32_t index);
