#include "game/rt560e/task/opening/opening.h"

#include "game/add/settings/configmanager.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/task.h"
#include "game/wrap/tisk/sound/tov_sound.h"
#include "gramovie/movie.h"

namespace {

enum EOpeningState : int32_t {
    kOpeningStartMovie = 0,
    kOpeningMoviePlaying = 1,
    kOpeningEnd = 2,
};

int32_t g_OpeningNextTask = 0;
int32_t g_OpeningState = kOpeningStartMovie;
// How the opening ends, for the sound gate's trace.
const char* g_OpeningHow = "";

constexpr const char* kOpeningMovies[] = {
    "Data/DATA/EN/op_movie_EN.mp4", "Data/DATA/JP/op_movie_JP.mp4", "Data/DATA/EN/op_movie_EN.mp4",
    "Data/DATA/KO/op_movie_KO.mp4", "Data/DATA/TW/op_movie_TW.mp4", "Data/DATA/CN/op_movie_CN.mp4",
};

}  // namespace

const char* gGetOpeningMoviePath(uint32_t textLanguage) {
    return textLanguage < 6 ? kOpeningMovies[textLanguage] : kOpeningMovies[0];
}

void OpeningTask(int32_t firstCall) {
    if (firstCall == 0) g_OpeningState = kOpeningStartMovie;
    switch (g_OpeningState) {
        case kOpeningStartMovie:
            if (g_GraMovie == nullptr || (g_ConfigManager != nullptr && g_ConfigManager->mMovieSkip != 0)) {
                g_OpeningHow = "opening ended: movie skipped";
                g_OpeningState = kOpeningEnd;
                break;
            }
            g_GraMovie->play(gGetOpeningMoviePath(gGetLanguageInfo()->mTextLanguage), false);
            g_OpeningHow = "opening ended: movie failed";
            g_OpeningState = kOpeningMoviePlaying;
            return;
        case kOpeningMoviePlaying:
            if (g_GraMovie->state.load() == Zant::GraMovie::kMoviePlaying) {
                g_OpeningHow = "opening ended: movie finished";
            }
            // A movie that is missing or cannot start ends as a finished one does.
            if (g_GraMovie->isPlaying()) return;
            g_OpeningState = kOpeningEnd;
            break;
        default:
            break;
    }
    if (g_GraMovie != nullptr && g_GraMovie->isPlaying()) {
        g_GraMovie->stop();
        return;
    }
    // Sound must not depend on a movie having played: a run without one
    // would otherwise stay silent.
    tovOpenSoundGate(g_OpeningHow);
    ChangeTask(g_OpeningNextTask);
}

void gSetOpeningNextTask(int32_t taskId) { g_OpeningNextTask = taskId; }
int32_t gGetOpeningNextTask() { return g_OpeningNextTask; }
