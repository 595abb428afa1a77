/*
 * Runs the opening as a state machine that OpeningTask steps once per call: two logos from a pack,
 * then the movie for the text language, then a change to the task in g_OpeningNextTask. Entry
 * picks the first state, and the step functions move g_OpeningState on and share the other
 * globals, with g_OpeningFrame timing the logos. The logos are tried once; later runs go to the
 * movie until gResetOpening. Switching the window mode around the movie goes through optional
 * hooks, and gOpeningSettleWait holds the state machine back after a switch.
 */
#include "game/rt560e/screens/opening/opening.h"

#include <cstdio>
#include <cstring>

#include "core/memory/async_memory.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/other/tov_movie.h"
#include "game/wrap/tisk/sound/tov_sound.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gramovie/movie.h"

namespace {

constexpr const char* kLogoPack = "Data/DATA/LOGO.dat";
constexpr const char* kLogoMembers[2] = {"kelsar1.qbtx", "TOVA.qbtx"};
// Values of the frame counter during one logo. 0 to 390 is the normal run, with 90 frames left for
// the fade-out; 400 to 410 is a separate range the counter jumps to when the logo is skipped.
constexpr int32_t kLogoFadeInFrame = 0;
constexpr int32_t kLogoFadeOutFrame = 300;
constexpr int32_t kLogoEndFrame = 390;
constexpr int32_t kLogoSkipFrame = 400;
constexpr int32_t kLogoSkipEndFrame = 410;
constexpr int32_t kSettleFrames = 60;
constexpr int32_t kOptionWindowMode = 4;
constexpr uint32_t kMouseLeftGoingDown = 0x1;

// Indexed by the text language number, so the order matters. Entries 0 and 2 name the same file.
constexpr const char* kOpeningMovies[] = {
    "Data/DATA/EN/op_movie_EN.mp4", "Data/DATA/JP/op_movie_JP.mp4", "Data/DATA/EN/op_movie_EN.mp4",
    "Data/DATA/KO/op_movie_KO.mp4", "Data/DATA/TW/op_movie_TW.mp4", "Data/DATA/CN/op_movie_CN.mp4",
};

int32_t g_OpeningState = kOpeningEntry;
int32_t g_OpeningFrame = 0;
// 0: not tried yet. 1: both logos loaded and held. 2: unreadable or already released, so not
// shown.
int32_t g_OpeningLogoState = 0;
clsTovTexture* g_OpeningLogos[2] = {};
// Set while the window is switched for the movie; it tells EndStep that the mode must be applied
// again.
uint8_t g_OpeningWindowSwitched = 0;
int32_t g_OpeningNextTask = 1;
// -1 when no wait is running, otherwise the number of waiting calls counted so far.
int32_t g_OpeningSettle = -1;
char g_OpeningMoviePath[260] = {};
// How the opening ends, for the sound gate's trace.
const char* g_OpeningHow = "";

stcOpeningWindowHooks g_OpeningWindow = {};

bool OpeningSkipPressed() {
    for (int32_t button : {g_DecideButton, g_CancelButton, 4}) {
        if (gIsButtonPressed(button, 0) == 2) return true;
    }
    const stcCursorServices& mouse = gCursorServices();
    return mouse.mMouseButtons != nullptr && mouse.mMouseButtons(kMouseLeftGoingDown);
}

void ReleaseLogos() {
    // The loop variable is a reference to the pointer, so the slot itself is cleared and a second
    // release finds nothing.
    for (clsTovTexture*& logo : g_OpeningLogos) {
        if (logo != nullptr) gReleaseTexture(logo);
        logo = nullptr;
    }
}

// One logo read whole from the pack; null (named) when it cannot be read or
// gives no picture.
clsTovTexture* ReadLogo(clsFileBase* pack, const char* member) {
    // A null pack or a size of zero or less leaves the buffer null, and the read and the decoding
    // are then skipped.
    const int32_t size = pack != nullptr ? pack->mGetSize(member) : -1;
    void* buffer = size > 0 ? tovMemAlloc(static_cast<uint64_t>(size), 16, __FILE__, __LINE__) : nullptr;
    bool read = buffer != nullptr && pack->mRead(member, buffer, static_cast<uint32_t>(size), 0);
    if (read) {
        // The file has to be idle before its error state is looked at and the buffer is decoded.
        tovWaitFileIdle(pack);
        const Zant::File::CFileHandle* handle = pack->mGetHandle();
        read = handle != nullptr && handle->error() == 0;
    }
    clsTovTexture* texture = read ? gCreateTexture(buffer, 6, "logo", 0, static_cast<size_t>(size)) : nullptr;
    // A picture that did not decode leaves an empty texture.
    if (texture != nullptr && (texture->mWidth <= 0 || texture->mHeight <= 0)) {
        gReleaseTexture(texture);
        texture = nullptr;
    }
    // The buffer is given up on success and failure alike; nobody else holds it after this
    // function.
    if (buffer != nullptr) {
        if (g_AsyncMemory != nullptr) {
            g_AsyncMemory->queueFree(buffer, true);
        } else {
            tovMemFree(buffer);
        }
    }
    if (texture == nullptr) {
        std::fprintf(stderr, "opening: logo \"%s\" in \"%s\" could not be read; the logos are left out\n", member,
                     kLogoPack);
    }
    return texture;
}

// Loads both logos; false (nothing held) when either is missing.
bool LoadLogos() {
    const uint64_t before = tovGetTimeMicroseconds();
    clsFileArchivePtr pack = g_FileRegistry ? g_FileRegistry->mGetTovArchive(kLogoPack) : clsFileArchivePtr();
    std::printf("logo.dat , %llu \n", static_cast<unsigned long long>(tovGetTimeMicroseconds() - before));
    if (!pack) {
        std::fprintf(stderr, "opening: pack \"%s\" could not be opened; the logos are left out\n", kLogoPack);
        return false;
    }
    for (int32_t i = 0; i < 2; ++i) {
        // Both or none: when the second logo fails, the first is released too.
        g_OpeningLogos[i] = ReadLogo(pack.get(), kLogoMembers[i]);
        if (g_OpeningLogos[i] == nullptr) {
            ReleaseLogos();
            return false;
        }
    }
    return true;
}

// Call this after the window mode was applied, so that the client size is that of the new mode.
// Setting the counter to 0 starts the wait that gOpeningSettleWait counts.
void StartSettleAfterSwitch() {
    int32_t width = 0;
    int32_t height = 0;
    if (g_OpeningWindow.mGetClientSize) g_OpeningWindow.mGetClientSize(&width, &height);
    if (g_OpeningWindow.mSetViewportForClient) g_OpeningWindow.mSetViewportForClient(width, height, 1, 0);
    g_OpeningSettle = 0;
}

void ApplyPendingViewport() {
    if (g_OpeningWindow.mApplyPendingViewport) g_OpeningWindow.mApplyPendingViewport();
}

void Entry() {
    if (g_ConfigManager != nullptr) {
        g_ConfigManager->mSelectedWidth = g_ConfigManager->mResolutionWidth;
        g_ConfigManager->mSelectedHeight = g_ConfigManager->mResolutionHeight;
        g_ConfigManager->mBuildResolutionList(gGetOption(kOptionWindowMode), false);
    }
    g_OpeningWindowSwitched = 0;
    g_OpeningSettle = -1;
    std::snprintf(g_OpeningMoviePath, sizeof g_OpeningMoviePath, "%s",
                  gGetOpeningMoviePath(gGetLanguageInfo()->mTextLanguage));
    // Stays in place when StartMovieStep goes straight to the end; later steps overwrite it.
    g_OpeningHow = "opening ended: movie skipped";
    // The logos were dealt with in an earlier run. On the way back to the title the screen is
    // still covered by the title's own fade, so that is cleared first.
    if (g_OpeningLogoState != 0) {
        g_OpeningState = g_OpeningNextTask == TASK_TITLE ? kOpeningClearFade : kOpeningStartMovie;
        return;
    }
    // Logos that cannot be read are not shown, this run or later.
    g_OpeningLogoState = LoadLogos() ? 1 : 2;
    // Covers the screen at once, so the first logo can fade in from there.
    gStartFade(255, 1);
    g_OpeningState = g_OpeningLogoState == 1 ? kOpeningFirstLogo : kOpeningStartMovie;
}

void EndLogo() {
    if (g_OpeningState == kOpeningFirstLogo) {
        g_OpeningState = kOpeningSecondLogo;
        // The second logo runs through the same counter values from 0. StartMovieStep resets the
        // counter itself.
        g_OpeningFrame = 0;
    } else {
        g_OpeningState = kOpeningStartMovie;
    }
}

// Moves one logo on by one call and draws it. The end values are compared for equality, so the
// counter must land on them exactly.
void LogoStep() {
    int32_t& c = g_OpeningFrame;
    clsTovTexture* logo = g_OpeningLogos[g_OpeningState == kOpeningFirstLogo ? 0 : 1];
    bool stepped = false;
    if (c == kLogoFadeInFrame) {
        gStartFade(0, 90);
        ++c;
        stepped = true;
    }
    // On frame 0 the second logo stops here with the counter at 1, while the first goes on and
    // reaches 2 in the same call.
    if (!stepped || g_OpeningState == kOpeningFirstLogo) {
        if (c == kLogoFadeOutFrame) {
            gStartFade(255, 90);
            // The last branch below raises the counter again, so it goes from 300 to 302 in this
            // call and the fade starts once.
            ++c;
        }
        if (c == kLogoEndFrame || c == kLogoSkipEndFrame) {
            EndLogo();
        } else if (c < kLogoFadeOutFrame) {
            ++c;
            // A skip is taken only before the fade-out starts. The counter jumps to 400, the next
            // call starts a fade of 5 frames, and 410 ends the logo without passing 300 or 390.
            if (OpeningSkipPressed()) c = kLogoSkipFrame;
        } else if (c == kLogoSkipFrame) {
            gStartFade(255, 5);
            ++c;
        } else {
            ++c;
        }
    }
    // The pointer was taken before EndLogo could change the state, so the call that ends a logo
    // still draws that same logo.
    if (logo != nullptr) {
        tovDrawSprite(0, 0, 65436.0f / 65536.0f, 960, 544, logo, 0, 0, logo->mWidth, logo->mHeight, 0x80808080u,
                      0x7000, 1, 1);
    }
}

// Runs again on later calls while the window settles, so the mode switch is guarded by
// g_OpeningWindowSwitched; without it the wait would restart each time.
void StartMovieStep() {
    if (g_ConfigManager != nullptr && g_ConfigManager->mMovieSkip != 0) {
        g_OpeningState = kOpeningEnd;
        return;
    }
    if (g_ConfigManager != nullptr && g_ConfigManager->mWindowMode != 0 && g_OpeningWindowSwitched == 0) {
        g_OpeningWindowSwitched = 1;
        if (g_OpeningWindow.mSetKeepWindowMode1) g_OpeningWindow.mSetKeepWindowMode1(0);
        if (g_OpeningWindow.mApplyWindowMode) g_OpeningWindow.mApplyWindowMode();
        StartSettleAfterSwitch();
    }
    if (!gOpeningSettleWait()) return;
    ApplyPendingViewport();
    tovMoviePlay(g_OpeningMoviePath);
    tovMovieSetVolume(g_ConfigManager != nullptr ? g_ConfigManager->mMovieVolume : 10);
    g_OpeningFrame = 0;
    // Assumed until MoviePlayingStep sees the player in its playing state.
    g_OpeningHow = "opening ended: movie failed";
    // Stops the movie should the task be changed while it plays.
    SetTaskEndHook(gOpeningEndHook);
    g_OpeningState = kOpeningMoviePlaying;
}

void MoviePlayingStep() {
    // The player notes at each start attempt whether the movie has its
    // picture and sound outputs; a movie that never got them has ended.
    if (g_GraMovie == nullptr || g_GraMovie->outputsReady.load() == 0) {
        if (tovMovieIsPlaying()) g_OpeningHow = "opening ended: the movie has no picture or sound output";
        g_OpeningState = kOpeningEnd;
        return;
    }
    if (g_GraMovie->state.load() == Zant::GraMovie::kMoviePlaying) g_OpeningHow = "opening ended: movie finished";
    const bool playing = tovMovieIsPlaying();
    if (playing) tovMovieUpdate();
    // The movie's own end and a skip press leave by the same path.
    if (!playing || OpeningSkipPressed()) {
        tovMovieStop();
        g_OpeningState = kOpeningEnd;
    }
}

void EndStep() {
    // A movie still playing is stopped and the rest is left to a later call.
    if (tovMovieIsPlaying()) {
        tovMovieStop();
        return;
    }
    if (g_OpeningWindow.mSetKeepWindowMode1) g_OpeningWindow.mSetKeepWindowMode1(1);
    if (g_OpeningWindowSwitched != 0) {
        if (g_OpeningWindow.mApplyWindowMode) g_OpeningWindow.mApplyWindowMode();
        StartSettleAfterSwitch();
        // Cleared at once, because this step runs again during the wait and must not switch twice.
        g_OpeningWindowSwitched = 0;
    }
    if (!gOpeningSettleWait()) return;
    ApplyPendingViewport();
    tovMovieEnd();
    if (g_OpeningLogoState == 1) {
        ReleaseLogos();
        g_OpeningLogoState = 2;
    }
    // The movie is already ended here, so the hook comes off before the task changes.
    SetTaskEndHook(nullptr);
    // Sound must not depend on a movie having played: a run without one
    // would otherwise stay silent.
    tovOpenSoundGate(g_OpeningHow);
    ChangeTask(g_OpeningNextTask);
}

}  // namespace

const char* gGetOpeningMoviePath(uint32_t textLanguage) {
    // The argument is unsigned, so a negative number passed in becomes large and also gets entry
    // 0.
    return textLanguage < 6 ? kOpeningMovies[textLanguage] : kOpeningMovies[0];
}

// True when the opening may go on. After a switch the counter starts at 0: 59 calls return false,
// the 60th returns true and puts it back to -1.
bool gOpeningSettleWait() {
    if (g_OpeningSettle == -1) return true;
    if (++g_OpeningSettle < kSettleFrames) return false;
    g_OpeningSettle = -1;
    return true;
}

void gOpeningEndHook(int32_t) {
    tovMovieStop();
    tovMovieEnd();
}

// An argument of 0 marks the entry call, which does the setup and no step; other values run the
// current state.
void OpeningTask(int32_t firstCall) {
    if (firstCall == 0) {
        Entry();
        return;
    }
    switch (g_OpeningState) {
        case kOpeningFirstLogo:
        case kOpeningSecondLogo:
            LogoStep();
            break;
        case kOpeningClearFade:
            gStartFade(0, 1);
            g_OpeningState = kOpeningStartMovie;
            break;
        case kOpeningStartMovie:
            StartMovieStep();
            break;
        case kOpeningMoviePlaying:
            MoviePlayingStep();
            break;
        case kOpeningEnd:
            EndStep();
            break;
        default:
            break;
    }
}

void gSetOpeningNextTask(int32_t taskId) { g_OpeningNextTask = taskId; }
int32_t gGetOpeningNextTask() { return g_OpeningNextTask; }

stcOpeningView gGetOpeningView() {
    // The logo pointers are the ones held here and go stale when the logos are released.
    return {g_OpeningState, g_OpeningFrame, g_OpeningLogoState, g_OpeningSettle, g_OpeningMoviePath,
            {g_OpeningLogos[0], g_OpeningLogos[1]}};
}

// Makes the next entry load the logos again. The next task and the window hooks are kept.
void gResetOpening() {
    ReleaseLogos();
    g_OpeningState = kOpeningEntry;
    g_OpeningFrame = 0;
    g_OpeningLogoState = 0;
    g_OpeningWindowSwitched = 0;
    g_OpeningSettle = -1;
}

const stcOpeningWindowHooks& gOpeningWindowHooks() { return g_OpeningWindow; }
void gSetOpeningWindowHooks(const stcOpeningWindowHooks* hooks) {
    // The hooks are copied. Null empties them all, and each is tested before it is called.
    g_OpeningWindow = hooks != nullptr ? *hooks : stcOpeningWindowHooks{};
}
