#pragma once
// The two screen-sized render targets beside the display, "FrameBuffer" (the
// finished scene, copied in when a distortion needs it) and "BackBuffer" (a
// captured copy of the screen), and the full-screen effects built on them:
// the screen capture drawn over the scene in a placement, colour and alpha
// that can fade and move; a water ripple (a height grid run by the wave
// equation, the screen refracted through it); and up to 32 radial waves
// around screen or projected world points. The frame updates them once a
// frame and draws them once a drawn frame; event scripts start them.
// Main thread only.

#include <cstdint>

class clsTovTexture;

inline constexpr int32_t kRippleColumns = 31;
inline constexpr int32_t kRippleRows = 18;
inline constexpr int32_t kWaveSlotCount = 32;
inline constexpr int32_t kWaveGridColumns = 64;
inline constexpr int32_t kWaveGridRows = 38;

struct stcScreenCapture {
    int32_t mActive;
    int32_t mFrames;
    int32_t mFrameCount;
    float mX, mY, mWidth, mHeight;
    float mDX, mDY, mDWidth, mDHeight;
    int32_t mAngle;
    uint8_t mColor[4];  // R, G, B, A; 128 full
    uint8_t mColorFadeFrames;
    int32_t mColorFadeCounter;
    uint8_t mColorStart[3];
    uint8_t mColorTarget[3];
    uint8_t mAlphaFadeFrames;
    int32_t mAlphaFadeCounter;
    uint8_t mAlphaStart;
    uint8_t mAlphaTarget;
};

struct stcRipple {
    int32_t mHeights[3][kRippleRows][kRippleColumns];  // previous, current, next by mCurrent
    int32_t mCurrent;
    int16_t mDisplaceX[kRippleRows][kRippleColumns];
    int16_t mDisplaceY[kRippleRows][kRippleColumns];
    uint8_t mSpeedDivisor;
    float mRefraction;
    float mDamping;
    uint8_t mEdgeMode;
    uint8_t mActive;
};

struct stcWave {
    uint8_t mActive;
    uint8_t mWorld;  // centred on a projected world point
    float mWorldPoint[4];
    int32_t mCentreX, mCentreY;
    float mProgress, mProgressStep;
    float mPhaseSpeed;
    float mAmplitude, mAmplitudeSpeed, mAmplitudeAcceleration;
    float mRadius, mRadiusSpeed, mRadiusAcceleration;
    float mRipples;
    float mFallOff;
};

struct stcWaveState {
    stcWave mSlots[kWaveSlotCount];
    uint8_t mCount;
    float mGrid[kWaveGridRows][kWaveGridColumns][2];
    uint8_t mColumns;
    uint8_t mRows;
    uint8_t mCellSize;
};

struct stcScreenBuffers {
    clsTovTexture* mFrameBuffer;
    clsTovTexture* mBackBuffer;
    uint8_t mFrameBufferUsed;
    uint8_t mBackBufferUsed;
    int32_t mFrameBufferRun;  // consecutive frames used
    int32_t mBackBufferRun;
    uint16_t mWidth;
    uint16_t mHeight;
    stcScreenCapture mCapture;
    stcRipple mRipple;
    stcWaveState mWaves;
    const void* mFrameBufferUsers[4];
    int32_t mFrameBufferUserCount;
};
extern stcScreenBuffers g_ScreenBuffers;

// Clears every state and makes the two targets (the capture switches of the
// presentation layer's scene walk are installed here).
void gInitScreenBuffers();
void gTermScreenBuffers();
// The targets; each call marks its target used for this frame.
clsTovTexture* gGetBackBuffer();
clsTovTexture* gGetFrameBuffer();
bool gIsBackBufferUsed();
bool gIsFrameBufferUsed();

// The capture for `frames` frames in placement 0-9 (b pixels of overhang);
// frames 0 switches it off; another placement does nothing.
void gSetScreenCaptureMode(int32_t frames, int32_t placement, int32_t b);
void gStartScreenCaptureMove(int32_t frames, float x, float y, float width, float height, float speedX, float speedY,
                             int32_t angle);
void gStartScreenCaptureFade(int32_t frames, int32_t r, int32_t g, int32_t b, int32_t a);
// Answers the previous alpha.
int32_t gStartScreenCaptureAlphaFade(int32_t frames, int32_t a);

void gStartRipple(int32_t speedDivisor, float refraction, int32_t dampingPercent, int32_t edgeMode);
void gStopRipple();
// Answers the strength as limited to -1000..1000.
int32_t gAddRippleImpulse(int32_t x, int32_t y, int32_t strength, int32_t spread);

// Slot 0-31, else -1.
int32_t gStartWave(int32_t slot, int32_t frames, int32_t centreX, int32_t centreY, int32_t ignored, float radius,
                   float phaseRate, float strength, float ripples, float fallOffPercent);
int32_t gStartWaveAt(int32_t slot, int32_t frames, float x, float y, float z, int32_t ignored, float radius,
                     float phaseRate, float strength, float ripples, float fallOffPercent);
int32_t gStartWaveEx(int32_t slot, int32_t frames, int32_t centreX, int32_t centreY, float radius, float phaseRate,
                     float ripples, float fallOffPercent, float amplitude, float amplitudeSpeed,
                     float amplitudeAcceleration, float radiusSpeed, float radiusAcceleration);
int32_t gStartWaveAtEx(int32_t slot, int32_t frames, float x, float y, float z, float radius, float phaseRate,
                       float ripples, float fallOffPercent, float amplitude, float amplitudeSpeed,
                       float amplitudeAcceleration, float radiusSpeed, float radiusAcceleration);
void gSetWaveWorldPoint(int32_t slot, float x, float y, float z);
void gSetWaveCentre(int32_t slot, int32_t x, int32_t y);
void gStopWave(int32_t slot);
void gStopAllWaves();
void gSetWaveGridMode(int32_t mode);

// Per frame (not while paused) and per drawn frame.
void gUpdateScreenEffects();
void gDrawScreenEffects();
// Keeps up to four users of the frame buffer for this frame; false when
// four are kept.
bool gAddFrameBufferUser(const void* user);
