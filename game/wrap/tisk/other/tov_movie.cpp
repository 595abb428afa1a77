#include "game/wrap/tisk/other/tov_movie.h"

#include "gramovie/movie.h"

int32_t tovMovieSetRenderer(Zant::Gra::Renderer::CGraRenderer* renderer) {
    if (g_GraMovie) g_GraMovie->renderer = renderer;
    return 0;
}

int32_t tovMoviePlay(const char* path) {
    if (g_GraMovie) g_GraMovie->play(path, false);
    return 0;
}

bool tovMovieIsPlaying() { return g_GraMovie && g_GraMovie->isPlaying(); }

int32_t tovMovieUpdate() {
    if (tovMovieIsPlaying()) g_GraMovie->repaint();
    return 0;
}

int32_t tovMovieSetVolume(int32_t level) {
    if (tovMovieIsPlaying()) g_GraMovie->setVolume(static_cast<float>(level) * 0.1f);
    return 0;
}

int32_t tovMovieStop() {
    if (!tovMovieIsPlaying()) return 0;
    // The pause holds the sound at once; the stop then acts only on a movie
    // still starting, and the close lets go of the session either way.
    tovMoviePause();
    g_GraMovie->stop();
    g_GraMovie->close();
    return 0;
}

int32_t tovMoviePause() {
    if (!g_GraMovie) return 0;
    switch (g_GraMovie->state.load()) {
        case Zant::GraMovie::kMoviePlaying:
            g_GraMovie->togglePause();
            break;
        case Zant::GraMovie::kMoviePaused:
            // Started and paused again: it stays paused.
            g_GraMovie->togglePause();
            g_GraMovie->togglePause();
            break;
        default:
            break;
    }
    return 0;
}

int32_t tovMovieBegin() { return 0; }
int32_t tovMovieEnd() { return 0; }
int32_t tovMovieTerm() { return 0; }
