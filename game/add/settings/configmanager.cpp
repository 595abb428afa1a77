// config.ini and the render resolutions the options screen offers.

#include "game/add/settings/configmanager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/system/win_target_system.h"
#include "game/add/settings/anti_alias.h"
#include "gra/gra_mgr.h"
#include "platform/os/file.h"
#include "platform/os/handle.h"
#include "platform/os/process.h"
#include "platform/profile/profile.h"

namespace pp = platform::profile;

clsConfigManager* g_ConfigManager = nullptr;

namespace {

constexpr const char* kSection = "ConfigSettings";
constexpr int32_t kDefaultWidth = 1280;
constexpr int32_t kDefaultHeight = 720;
// The smallest accepted size equals the narrowest standard width at 16:9: 640 * 9 / 16 = 360.
constexpr int32_t kMinWidth = 640;
constexpr int32_t kMinHeight = 360;
constexpr int32_t kMaxSize = 16384;
// Mode 0 lets the current size join the resolution list, mode 1 lists only the sizes the system
// reports, and mode 2 takes the monitor's own aspect instead of 16:9.
constexpr int32_t kMaxWindowMode = 2;
constexpr int32_t kMaxButtonGuide = 4;
constexpr int32_t kMaxMovieVolume = 10;
constexpr int32_t kDefaultMovieVolume = 8;
constexpr uint32_t kTextBufferSize = 256;
// Widths only: mBuildResolutionList derives each height from the aspect in use, so 1280 becomes
// 1280 x 720 at 16:9 but 1280 x 800 on a 1920 x 1200 monitor in mode 2.
constexpr int32_t kStandardWidths[] = {640, 960, 1280, 1440, 1600, 1920, 2560};

// Text-language codes by number; voice languages use the first two.
constexpr const char* kLanguageCodes[] = {"EN", "JP", "FR", "HN", "CH", "CN"};

// Both numbers index kLanguageCodes; voice stays within 0 (EN) and 1 (JP).
struct LocaleLanguages {
    int32_t text;
    int32_t voice;
};

// Text and voice are chosen separately, since there are fewer voice languages: 1042 gives text 3
// (HN) with voice 1 (JP), 1036 gives text 2 (FR) with voice 0 (EN). An unlisted locale gets EN for
// both.
LocaleLanguages LanguagesOfLocale(uint32_t lcid) {
    switch (lcid) {
        case 1041: return {1, 1};
        case 1036:
        case 2060:
        case 4108:
        case 5132:
        case 6156: return {2, 0};
        case 1028:
        case 2052:
        case 3076:
        case 4100:
        case 5124: return {4, 1};
        case 1042: return {3, 1};
        default: return {0, 0};
    }
}

// The search starts at 1 because 0 (EN) is also the answer for an unknown code. The comparison is
// case-sensitive, so "jp" yields 0.
int32_t TextLanguageOfCode(const char* code) {
    for (int32_t language = 1; language < 6; ++language) {
        if (std::strcmp(code, kLanguageCodes[language]) == 0) return language;
    }
    return 0;
}

// The path of a file in the user data folder; empty without the system object
// or without a user folder (its path did not fit).
std::string UserFile(const char* name) {
    if (!g_WinTargetSystem) return std::string();
    const std::string folder = Zant::Core::System::GetUserFolderUtf8(*g_WinTargetSystem).c_str();
    return folder.empty() ? std::string() : folder + "/" + name;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// Both sides must pass, so callers take or reject a size as a pair and never mix a stored width
// with a default height.
bool ValidSize(int32_t width, int32_t height) {
    return InRange(width, kMinWidth, kMaxSize) && InRange(height, kMinHeight, kMaxSize);
}

int32_t WidthOf(const platform::window::Rect& rect) { return rect.right - rect.left; }
int32_t HeightOf(const platform::window::Rect& rect) { return rect.bottom - rect.top; }

// Without the system object this is an empty rectangle, so width and height come out as 0;
// mBuildResolutionList checks for that before using them as an aspect.
platform::window::Rect MonitorRect() {
    return g_WinTargetSystem ? g_WinTargetSystem->monitorInfo.monitor : platform::window::Rect{};
}

}  // namespace

// Everything starts at zero, which is not a usable configuration: mInit has to run before the
// sizes and languages mean anything.
clsConfigManager::clsConfigManager()
    : mIsPadInUse(0),
      mTextLanguage(0),
      mVoiceLanguage(0),
      mWindowWidth(0),
      mWindowHeight(0),
      mResolutionWidth(0),
      mResolutionHeight(0),
      mWindowX(0),
      mWindowY(0),
      mWindowMode(0),
      mMaximized(0),
      mSplitSizeResolution(0),
      mVSync(0),
      mAA(0),
      mButtonGuide(0),
      mUseMouse(0),
      mMovieVolume(0),
      mMovieSkip(0),
      mKey1{},
      mKey2{},
      mPadAssign{},
      mPadRemap{},
      mResolutionChanged(0),
      mTrackWindowSize(0),
      mCachedAspectWidth(0.0f),
      mCachedAspectHeight(0.0f),
      mCachedFixedAspect(0),
      mCachedDeviceName{},
      mSelectedIndex(0),
      mSelectedWidth(0),
      mSelectedHeight(0),
      mEditingWindowMode(0) {}

// Loads the settings, then drops the resolution list built on the way and spoils the cache keys.
// Real aspects are positive, so -1 cannot match and the next mBuildResolutionList call queries the
// display modes again even without force. The selected size survives.
void clsConfigManager::mInit() {
    mReadConfigIni();
    mResolutionList.clear();
    mCachedAspectWidth = -1.0f;
    mCachedAspectHeight = -1.0f;
    mCachedFixedAspect = 0;
    mCachedDeviceName[0] = '\0';
}

// Sets the fields only; nothing is passed on to the window or the renderer. The language follows
// the user's locale.
void clsConfigManager::mSetSettingDefaults() {
    const LocaleLanguages languages = LanguagesOfLocale(platform::os::GetUserDefaultLCID());
    mTextLanguage = languages.text;
    mVoiceLanguage = languages.voice;
    mWindowWidth = mResolutionWidth = kDefaultWidth;
    mWindowHeight = mResolutionHeight = kDefaultHeight;
    // The monitor data must be refreshed before MonitorRect reads it, or the centring below would
    // use old bounds.
    if (g_WinTargetSystem) g_WinTargetSystem->refreshMonitor();
    const platform::window::Rect monitor = MonitorRect();
    // Half the space left over centres the window: on a 1920 x 1080 monitor, (1920 - 1280) / 2 =
    // 320 and (1080 - 720) / 2 = 180.
    mWindowX = (WidthOf(monitor) - mResolutionWidth) / 2;
    mWindowY = (HeightOf(monitor) - mResolutionHeight) / 2;
    mWindowMode = 0;
    mMaximized = 0;
    mSplitSizeResolution = 0;
    mVSync = 1;
    mAA = 1;
    mButtonGuide = 0;
    mUseMouse = 1;
    mMovieVolume = kDefaultMovieVolume;
    mMovieSkip = 0;
    mSelectedIndex = 0;
    // Keeping the selection equal to the resolution lets mBuildResolutionList treat the current
    // size as a list candidate in mode 0.
    mSelectedWidth = mResolutionWidth;
    mSelectedHeight = mResolutionHeight;
}

// Defaults come first because the numeric reads below pass the current field as their fallback, so
// a missing key leaves it as it was. With no file, the defaults are still applied at the end.
void clsConfigManager::mReadConfigIni() {
    mSetSettingDefaults();
    mBuildResolutionList(mWindowMode, true);

    const std::string path = UserFile("config.ini");
    platform::os::FileInfo info{};
    if (!path.empty() && platform::os::GetFileInfo(path.c_str(), &info) && !info.isDirectory) {
        const char* file = path.c_str();
        char text[kTextBufferSize];
        // The fallback here is EN and not the locale's language: once a file exists, the locale no
        // longer decides.
        pp::GetPrivateProfileString(kSection, "TextLanguage", "EN", text, sizeof text, file);
        mTextLanguage = TextLanguageOfCode(text);
        pp::GetPrivateProfileString(kSection, "VoiceLanguage", "EN", text, sizeof text, file);
        mVoiceLanguage = std::strcmp(text, "JP") == 0 ? 1 : 0;

        // A size pair, a mode or a level out of its range keeps its default:
        // a damaged file cannot ask for a window nobody can use.
        const int32_t windowWidth = pp::GetPrivateProfileInt(kSection, "WindowSizeWidth", mWindowWidth, file);
        const int32_t windowHeight = pp::GetPrivateProfileInt(kSection, "WindowSizeHeight", mWindowHeight, file);
        // One bad side rejects both: 1920 x 100 leaves the window at 1280 x 720.
        if (ValidSize(windowWidth, windowHeight)) {
            mWindowWidth = windowWidth;
            mWindowHeight = windowHeight;
        }
        const int32_t width = pp::GetPrivateProfileInt(kSection, "ResolutionWidth", mResolutionWidth, file);
        const int32_t height = pp::GetPrivateProfileInt(kSection, "ResolutionHeight", mResolutionHeight, file);
        if (ValidSize(width, height)) {
            mResolutionWidth = width;
            mResolutionHeight = height;
        }
        mWindowX = pp::GetPrivateProfileInt(kSection, "WindowPosX", mWindowX, file);
        mWindowY = pp::GetPrivateProfileInt(kSection, "WindowPosY", mWindowY, file);
        const int32_t mode = pp::GetPrivateProfileInt(kSection, "WindowMode", mWindowMode, file);
        // The range is checked on the full integer before narrowing; cast first, 258 would turn
        // into 2 and pass.
        if (InRange(mode, 0, kMaxWindowMode)) mWindowMode = static_cast<uint8_t>(mode);
        mMaximized = pp::GetPrivateProfileInt(kSection, "Maximized", mMaximized, file) != 0;
        mSplitSizeResolution = pp::GetPrivateProfileInt(kSection, "SplitSizeResolution", mSplitSizeResolution, file) != 0;
        mVSync = pp::GetPrivateProfileInt(kSection, "VSync", mVSync, file) != 0;
        mAA = pp::GetPrivateProfileInt(kSection, "AA", mAA, file) != 0;
        const int32_t guide = pp::GetPrivateProfileInt(kSection, "ButtonGuide", mButtonGuide, file);
        if (InRange(guide, 0, kMaxButtonGuide)) mButtonGuide = guide;
        mUseMouse = pp::GetPrivateProfileInt(kSection, "UseMouse", mUseMouse, file) != 0;
        const int32_t volume = pp::GetPrivateProfileInt(kSection, "MovieVolume", mMovieVolume, file);
        if (InRange(volume, 0, kMaxMovieVolume)) mMovieVolume = volume;
        mMovieSkip = pp::GetPrivateProfileInt(kSection, "MovieSkip", mMovieSkip, file) != 0;
    }
    mApplySettings();
}

// Hands the fields to the objects that act on them, each skipped while it does not exist, then
// rebuilds the list. The selection must be reset before the rebuild, which picks the entry nearest
// to it.
void clsConfigManager::mApplySettings() {
    if (g_GraMgr) g_GraMgr->vsync = mVSync;
    if (g_WinTargetSystem) g_WinTargetSystem->fixedBufferSize = mSplitSizeResolution != 0;
    gSetAntiAlias(mAA);
    mSelectedWidth = mResolutionWidth;
    mSelectedHeight = mResolutionHeight;
    mBuildResolutionList(mWindowMode, true);
}

// Changes the fields and the list only. The renderer, the window system and the anti-aliasing
// switch keep their values until mApplySettings runs.
void clsConfigManager::mResetDefaults() {
    mSetSettingDefaults();
    mBuildResolutionList(mWindowMode, true);
}

// Without a window the fields keep their last values. The position comes from the outer window
// rectangle but the size from the client area, which excludes frame and title bar. A failed query
// leaves its pair untouched.
void clsConfigManager::mCaptureWindowGeometry() {
    if (!g_WinTargetSystem || !g_WinTargetSystem->hWnd) return;
    platform::window::Rect rect{};
    if (platform::window::GetWindowRect(g_WinTargetSystem->hWnd, &rect)) {
        mWindowX = rect.left;
        mWindowY = rect.top;
    }
    if (platform::window::GetClientRect(g_WinTargetSystem->hWnd, &rect)) {
        mWindowWidth = WidthOf(rect);
        mWindowHeight = HeightOf(rect);
    }
    // The resolution is taken from the size requested of the window system, so a value held only
    // in these fields is replaced here.
    mResolutionWidth = g_WinTargetSystem->requestedWidth;
    mResolutionHeight = g_WinTargetSystem->requestedHeight;
}

// Captures the window first so that the file gets its present place and size; this overwrites the
// geometry fields. Without a user folder nothing is written.
void clsConfigManager::mWriteConfigIni() {
    mCaptureWindowGeometry();
    const std::string path = UserFile("config.ini");
    if (path.empty()) return;
    // A language number outside the table is written as EN, which also keeps the index within the
    // array.
    const char* text = mTextLanguage >= 0 && mTextLanguage < 6 ? kLanguageCodes[mTextLanguage] : "EN";
    const char* voice = mVoiceLanguage == 1 ? "JP" : "EN";
    char section[2048];
    // Window sizes of 0 or less are saved as 1280 x 720, and negative positions as 0, so x = -8 is
    // stored as 0.
    std::snprintf(section, sizeof section,
                  "TextLanguage=%s\r\nVoiceLanguage=%s\r\nWindowSizeWidth=%d\r\nWindowSizeHeight=%d\r\n"
                  "ResolutionWidth=%d\r\nResolutionHeight=%d\r\nWindowPosX=%d\r\nWindowPosY=%d\r\n"
                  "WindowMode=%d\r\nMaximized=%d\r\nSplitSizeResolution=%d\r\nVsync=%d\r\nAA=%d\r\n"
                  "ButtonGuide=%d\r\nUseMouse=%d\r\nMovieVolume=%d\r\nMovieSkip=%d\r\n",
                  text, voice, mWindowWidth > 0 ? mWindowWidth : kDefaultWidth,
                  mWindowHeight > 0 ? mWindowHeight : kDefaultHeight, mResolutionWidth, mResolutionHeight,
                  std::max(0, mWindowX), std::max(0, mWindowY), mWindowMode, mMaximized, mSplitSizeResolution, mVSync,
                  mAA, mButtonGuide, mUseMouse, mMovieVolume, mMovieSkip);
    if (!pp::WritePrivateProfileSection(kSection, section, path.c_str())) {
        gReportSettingsSaveFailure(path.c_str(), platform::os::GetLastError());
    }
}

void gReportSettingsSaveFailure(const char* path, uint32_t error) {
    std::fprintf(stderr, "settings: %s could not be saved (error %u); the file keeps its previous contents\n", path,
                 error);
}

// Works in four steps: choose the aspect, fetch or reuse the system's display modes, merge in
// standard widths and the current size, then select an entry. Without force it returns early when
// monitor, aspect and resolution are unchanged. The mode is a parameter, so a list can be built
// for a mode other than the stored one.
void clsConfigManager::mBuildResolutionList(int32_t windowMode, bool force) {
    using Zant::Core::System::DisplayModeSize;
    const platform::window::Rect monitor = MonitorRect();
    const int32_t monitorWidth = WidthOf(monitor);
    const int32_t monitorHeight = HeightOf(monitor);
    float aspectWidth = 16.0f;
    float aspectHeight = 9.0f;
    uint8_t fixedAspect = 1;
    // A monitor of no size (none known yet) has no aspect: 16:9 stands in.
    if (windowMode == 2 && monitorWidth > 0 && monitorHeight > 0) {
        aspectWidth = static_cast<float>(monitorWidth);
        aspectHeight = static_cast<float>(monitorHeight);
        fixedAspect = 0;
    }
    // Has to be worked out before mResolutionChanged is cleared and the selection is overwritten
    // further down, as it reads both.
    const bool addCurrent = windowMode == 0 && !mSplitSizeResolution &&
                            (mSelectedWidth == mResolutionWidth || mResolutionChanged);

    // Zero-filled, so a shorter name ends in a terminator for the comparison below.
    char device[sizeof mCachedDeviceName] = {};
    if (g_WinTargetSystem) {
        std::memcpy(device, g_WinTargetSystem->monitorInfo.device,
                    strnlen(g_WinTargetSystem->monitorInfo.device, sizeof g_WinTargetSystem->monitorInfo.device));
    }
    bool fetch = true;
    // Exact float comparison works here: the cached values are plain copies of the same whole
    // numbers, never results of arithmetic.
    if (!force && std::strcmp(device, mCachedDeviceName) == 0 && aspectWidth == mCachedAspectWidth &&
        aspectHeight == mCachedAspectHeight && fixedAspect == mCachedFixedAspect) {
        // A changed resolution alone needs a new merge and selection but no new query, so
        // mDisplayModes is reused.
        if (!mResolutionChanged) return;
        fetch = false;
    }
    if (fetch) {
        mCachedAspectWidth = aspectWidth;
        mCachedAspectHeight = aspectHeight;
        mCachedFixedAspect = fixedAspect;
        std::memcpy(mCachedDeviceName, device, sizeof mCachedDeviceName);
        mDisplayModes.clear();
        if (g_WinTargetSystem) {
            const auto& modes = g_WinTargetSystem->getDisplayModes(
                static_cast<uint32_t>(aspectWidth), static_cast<uint32_t>(aspectHeight), fixedAspect != 0, false);
            for (const DisplayModeSize& mode : modes) {
                mDisplayModes.push_back(
                    stcResolution{static_cast<int32_t>(mode.width), static_cast<int32_t>(mode.height)});
            }
        }
    }
    mResolutionChanged = 0;

    // A local copy: the correction below shapes only the list candidate and leaves the stored
    // resolution alone.
    stcResolution current{mResolutionWidth, mResolutionHeight};
    const auto skew = static_cast<int64_t>(std::fabs(static_cast<double>(current.mWidth) * aspectHeight -
                                                     static_cast<double>(current.mHeight) * aspectWidth));
    // Cross products compare the aspects without dividing. At 16:9 the tolerance is 25: 1366 x 768
    // gives 12294 - 12288 = 6 and stays, while 1280 x 800 gives 1280 and has its height recomputed
    // to 720.
    if (skew > static_cast<int64_t>(aspectWidth + aspectHeight)) {
        current.mHeight = static_cast<int32_t>(static_cast<double>(current.mWidth) * aspectHeight / aspectWidth);
    }

    mResolutionList = mDisplayModes;
    auto hasWidth = [this](int32_t width) {
        return std::any_of(mResolutionList.begin(), mResolutionList.end(),
                           [width](const stcResolution& entry) { return entry.mWidth == width; });
    };
    if (windowMode != 1) {
        // Adds at most one entry per new width. A size must fit the monitor unless it has the
        // current width, so the current choice stays on offer on a smaller screen.
        auto consider = [&](const stcResolution& candidate) {
            const bool fits = candidate.mWidth <= monitorWidth && candidate.mHeight <= monitorHeight;
            if ((candidate.mWidth == current.mWidth || fits) && !hasWidth(candidate.mWidth)) {
                mResolutionList.push_back(candidate);
            }
        };
        for (int32_t width : kStandardWidths) {
            consider(stcResolution{width, static_cast<int32_t>(aspectHeight * static_cast<float>(width) / aspectWidth)});
        }
        // Comes after the standard widths, so when one of them already has the current width, that
        // entry stands for it.
        if (addCurrent) consider(current);
    }
    // Width order gives the options a rising sequence and settles ties in the nearest search.
    std::sort(mResolutionList.begin(), mResolutionList.end(), [](const stcResolution& a, const stcResolution& b) {
        return a.mWidth != b.mWidth ? a.mWidth < b.mWidth : a.mHeight < b.mHeight;
    });

    // An empty list keeps the current resolution selected; a target that is
    // not in the list keeps the nearest entry, never one past the end.
    if (mResolutionList.empty()) {
        mSelectedIndex = 0;
        mSelectedWidth = current.mWidth;
        mSelectedHeight = current.mHeight;
        return;
    }
    size_t nearest = 0;
    for (size_t i = 1; i < mResolutionList.size(); ++i) {
        // The strict comparison keeps the narrower entry on a tie: 1120 lies 160 from both 960 and
        // 1280, and 960 wins.
        if (std::llabs(int64_t{mResolutionList[i].mWidth} - mSelectedWidth) <
            std::llabs(int64_t{mResolutionList[nearest].mWidth} - mSelectedWidth)) {
            nearest = i;
        }
    }
    const stcResolution target = addCurrent ? current : mResolutionList[nearest];
    // Starts at the nearest entry as the fallback for a current size whose width is listed with
    // another height; an exact match replaces it.
    size_t index = nearest;
    for (size_t i = 0; i < mResolutionList.size(); ++i) {
        if (mResolutionList[i].mWidth == target.mWidth && mResolutionList[i].mHeight == target.mHeight) {
            index = i;
            break;
        }
    }
    mSelectedIndex = static_cast<int32_t>(index);
    mSelectedWidth = mResolutionList[index].mWidth;
    mSelectedHeight = mResolutionList[index].mHeight;
}

// Accepted only in mode 0 with window size and resolution not split; otherwise the call does
// nothing. The flag makes the next mBuildResolutionList rebuild the list even when the monitor is
// the same.
void clsConfigManager::mSetResolution(int32_t width, int32_t height) {
    if (mWindowMode != 0 || mSplitSizeResolution) return;
    mResolutionWidth = width;
    mResolutionHeight = height;
    mResolutionChanged = 1;
}

// Tests the mode passed in and leaves mWindowMode as it is.
stcResolution clsConfigManager::mSetResolutionForMode(int32_t width, int32_t height, int32_t windowMode) {
    mResolutionWidth = width;
    mResolutionHeight = height;
    if (windowMode == 2 && g_WinTargetSystem) {
        // mCaptureWindowGeometry copies the requested size back over the resolution fields, so in
        // mode 2 it must be updated too or the next save would restore the earlier size.
        g_WinTargetSystem->requestedWidth = width;
        g_WinTargetSystem->requestedHeight = height;
    }
    return stcResolution{width, height};
}
