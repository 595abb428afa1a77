#pragma once
// Full-screen movie playback for the game code: a thin console-style
// interface over the graphics engine's one movie player (g_GraMovie). The
// opening screen plays its movie through it, repaints it every frame, sets
// its volume from the settings and stops it when it is skipped or ends.
// Every call answers 0 (or false) when no player has been made.

#include <cstdint>

namespace Zant::Gra::Renderer {
class CGraRenderer;
}

// Hands the renderer to the movie player before a movie starts.
int32_t tovMovieSetRenderer(Zant::Gra::Renderer::CGraRenderer* renderer);
// Opens the movie file (path in the system code page) and starts it, once.
int32_t tovMoviePlay(const char* path);
// True while the movie is opening or playing.
bool tovMovieIsPlaying();
// Repaints the current picture while a movie plays.
int32_t tovMovieUpdate();
// Sets every sound channel of a playing movie to level tenths of full volume.
int32_t tovMovieSetVolume(int32_t level);
// Pauses, stops and closes a playing movie; nothing otherwise.
int32_t tovMovieStop();
// Pauses a playing movie; a paused one stays paused.
int32_t tovMoviePause();

// Calls kept for the opening screen and the shut-down; they have nothing to do.
int32_t tovMovieBegin();
int32_t tovMovieEnd();
int32_t tovMovieTerm();
