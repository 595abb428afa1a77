#pragma once
// The PC settings object: languages, window and render sizes, window mode,
// display switches, button icons, mouse use, movie settings and the key
// bindings of the 29 game buttons. It reads and writes config.ini (section
// "ConfigSettings") and keysettings.bin in the user data folder, and builds
// the render resolutions the options screen offers. One instance,
// g_ConfigManager, made by the game's start-up and kept for the run.

#include <cstddef>
#include <cstdint>

#include "core/memory/engine_allocator.h"

inline constexpr int32_t kGameButtonCount = 29;
inline constexpr int32_t kPadSlotCount = 24;
inline constexpr int32_t kStoredPadRemapCount = 12;
inline constexpr int32_t kKeyIconCount = 102;
inline constexpr size_t kKeySettingsSize = 4096;

struct stcResolution {
    int32_t mWidth;
    int32_t mHeight;
};

class clsConfigManager {
public:
    clsConfigManager();
    clsConfigManager(const clsConfigManager&) = delete;
    clsConfigManager& operator=(const clsConfigManager&) = delete;

    // --- settings (config.ini) ---
    // Reads config.ini, then forgets the display modes so that the next list
    // is built from fresh ones.
    void mInit();
    // The defaults, then config.ini when it is there. Values out of their
    // ranges keep their defaults: window mode 0-2, window and render sizes
    // 640 x 360 to 16384 x 16384, ButtonGuide 0-4, MovieVolume 0-10.
    void mReadConfigIni();
    // Writes the section anew with the window's current place and sizes.
    void mWriteConfigIni();
    void mResetDefaults();
    void mCaptureWindowGeometry();
    void mBuildResolutionList(int32_t windowMode, bool force);
    void mSetResolution(int32_t width, int32_t height);
    stcResolution mSetResolutionForMode(int32_t width, int32_t height, int32_t windowMode);
    int32_t mGetTextLanguage() const { return mTextLanguage; }
    void mSetTextLanguage(int32_t language) { mTextLanguage = language; }

    // --- key bindings (keysettings.bin) ---
    uint64_t mGetKey1(int32_t button) const;
    uint64_t mGetKey2(int32_t button) const;
    void mSetKey1(int32_t button, uint64_t key);
    void mSetKey2(int32_t button, uint64_t key);
    int32_t mGetPadAssign(int32_t button) const;
    void mSetPadAssign(int32_t button, int32_t slot);
    uint64_t mGetDefaultKey1(int32_t button) const;
    uint64_t mGetDefaultKey2(int32_t button) const;
    int32_t mGetDefaultPadAssign(int32_t button) const;
    int32_t mGetDefaultPadRemap(int32_t slot) const;
    int32_t mGetPadRemap(int32_t slot) const;
    void mSetPadRemap(int32_t slot, int32_t padBit);
    int32_t mGetPadButton(int32_t button) const;
    uint64_t mGetKeyIconIndex(int32_t iconSlot) const;
    int32_t mGetInputDeviceKind() const;
    void mSetDefaultKeys();
    // Defaults, then the file. A file that is malformed or holds a key
    // outside 0-255, a pad slot outside -1..23 or a remap outside -1..15
    // leaves exactly the defaults.
    void mReadKeySettings();
    // Written beside and renamed over the old file.
    void mWriteKeySettings();
    // The file's bytes as read: true when they were taken, false when they
    // left the defaults.
    bool mParseKeySettings(const uint8_t* bytes, size_t size);
    // The file's bytes as written; returns their count.
    size_t mFormatKeySettings(uint8_t (&bytes)[kKeySettingsSize]) const;

    uint8_t mIsPadInUse;
    int32_t mTextLanguage;   // 0 EN, 1 JP, 2 FR, 3 KO, 4 TW, 5 CN
    int32_t mVoiceLanguage;  // 0 EN, 1 JP
    int32_t mWindowWidth, mWindowHeight;
    int32_t mResolutionWidth, mResolutionHeight;
    int32_t mWindowX, mWindowY;
    uint8_t mWindowMode;  // 0 windowed, 1 full screen, 2 borderless over the monitor
    uint8_t mMaximized;
    uint8_t mSplitSizeResolution;
    uint8_t mVSync;
    uint8_t mAA;
    int32_t mButtonGuide;
    uint8_t mUseMouse;
    int32_t mMovieVolume;
    uint8_t mMovieSkip;
    uint64_t mKey1[kGameButtonCount];
    uint64_t mKey2[kGameButtonCount];
    int32_t mPadAssign[kGameButtonCount];
    int32_t mPadRemap[kPadSlotCount];
    uint8_t mResolutionChanged;
    // Set once the game's start-up has read both files: window-size
    // handling stores new sizes only from then on.
    uint8_t mTrackWindowSize;
    Zant::Core::CEngineVector<stcResolution> mDisplayModes;
    Zant::Core::CEngineVector<stcResolution> mResolutionList;
    float mCachedAspectWidth, mCachedAspectHeight;
    uint8_t mCachedFixedAspect;
    char mCachedDeviceName[35];
    int32_t mSelectedIndex;
    int32_t mSelectedWidth, mSelectedHeight;
    uint8_t mEditingWindowMode;

private:
    void mSetSettingDefaults();
    void mApplySettings();
};

extern clsConfigManager* g_ConfigManager;

// Writes one line to standard error telling that a settings file could not be
// saved (the file at `path`, the platform error); the settings in memory and
// the file as it was stay.
void gReportSettingsSaveFailure(const char* path, uint32_t error);
