#pragma once
// Two small services of the game system: the archives of high-resolution
// animation data (a base archive and, for every text language but Japanese,
// a language archive whose entries replace the base archive's), and a pool
// of 64 arc motions, points travelling from a start to an end along a
// quadratic Bezier curve lifted at a chosen height and angle off the straight
// line, with optional ease-in or ease-out. Main thread only.

#include <cstdint>

#include "game/wrap/tisk/common/tov_file.h"

// ---------------------------------------------------------------- archives

struct stcAnmArchiveSet {
    clsFileBasePtr mBase;
    clsFileBasePtr mCurrent;
    clsFileBasePtr mLanguage;

    // current := the language archive when it holds the entry, else base.
    void mSelect(const char* name);
    void mSelectBase() { mCurrent = mBase; }
    // The archive mSelect would choose, without choosing it.
    clsFileBasePtr mArchiveFor(const char* name) const;
};

// Opens "Data/DATA/ANM_HI.dat" and the text language's archive (none for
// Japanese); current := base. Answers 1.
int32_t gLoadAnmHiTables();
void gSelectArchive(const char* name);
clsFileBasePtr gGetArchiveFor(const char* name);
clsFileBasePtr gGetMainArchive();
void gSelectBaseArchive();
// Empties all three handles.
void gReleaseAnmHiTables();
// The archive path of a text language, "%sANM_HI_xx.dat" with the folder.
void gAnmHiLanguagePath(char* out, uint32_t capacity, const char* folder, uint32_t textLanguage);

// The module value the game flow reads as a threshold.
void gSetFlowThreshold(int32_t value);
int32_t gGetFlowThreshold();

// ---------------------------------------------------------------- arc motions

inline constexpr int32_t kArcMotionCount = 64;

struct stcArcMotion {
    uint8_t mInUse;
    uint8_t mOwner;  // non-zero while the slot moves; 0 = free for gStartArcMotion
    float mT;
    float mSpeed;
    float mAcceleration;
    float mPosition[3];
    float mLastStep[3];
    float mStart[3];
    float mControl[3];
    float mEnd[3];
    float mWork[4][4];
};

void gInitArcMotions();
void gResetArcMotions();
// shape: the fraction along the line where the control point sits, the angle
// (radians, used in whole degrees) and the height. ease -100..100: above 0
// eases in, below 0 (and 100) eases out. The slot index; -1 when every slot
// is taken; 0 and nothing started when frames < 1.
int32_t gStartArcMotion(uint8_t owner, const float start[3], const float shape[3], const float end[3],
                        int32_t frames, int32_t ease);
// In slot `number` (1-64) without easing; the index, 0 when frames <= 0 or
// the number is outside 1-64.
int32_t gStartArcMotionInSlot(int32_t number, uint8_t owner, const float start[3], const float shape[3],
                              const float end[3], int32_t frames);
// The number 1-64 of the first slot not in use (cleared), 0 when none.
int32_t gAllocArcMotion();
void gFreeArcMotion(int32_t index);
int32_t gCountArcMotions();
// Progress t, or -1 when the slot does not move (outputs untouched).
float gGetArcMotionPos(int32_t index, float* x, float* y, float* z);
// Null for number 0, a number outside 1-64 or a free slot.
stcArcMotion* gGetArcMotion(int32_t number);
// Steps the running arc motions.
void gUpdateArcMotions();
