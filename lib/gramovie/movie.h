#pragma once
// Movie playback: full-window movies with their sound. A player opens a
// movie file into a media session, starts it on the next per-frame step,
// shows its pictures in the game window and plays its sound through the
// audio layer; an event thread notices the end of the presentation (and
// starts a looped movie again). While a movie plays the graphics manager
// presents none of its own frames.

#include <atomic>
#include <cstdint>

#include "core/memory/heap.h"

namespace platform::movie {
class MediaSession;
}

namespace Zant::Core {
class CThread;
}

namespace Zant::Gra::Renderer {
class CGraRenderer;
}

namespace Zant::GraMovie {

class CGraMovieVideoOutput;
class CGraMovieAudioOutput;

// Player states.
enum EGraMovieState : int32_t {
    kMovieIdle = 0,
    kMovieOpened = 1,  // the start is pending
    kMoviePlaying = 2,
    kMoviePaused = 3,
    kMovieEnded = 4,  // ended or failed, to be closed
};

// Start attempts after which a missing picture output is given up (the
// movie plays without it) and a movie that cannot start at all ends.
inline constexpr int32_t kMovieStartAttemptLimit = 60;

class CGraMovieBase : public Core::CZeroFillNew {
public:
    virtual ~CGraMovieBase() = default;
    // Opens the file and prepares playback; the movie starts on the next
    // update. Failure shows in the state (ended).
    virtual void play(const char* path, bool loop) = 0;
    virtual void stop() = 0;
    virtual void togglePause() = 0;
    virtual void update() = 0;
    // True while starting or playing.
    virtual bool isPlaying() = 0;
    virtual void repaint() = 0;
    virtual void noOperation() {}
    virtual void close() = 0;
};

class CGraMovieWin : public CGraMovieBase {
public:
    CGraMovieWin();
    ~CGraMovieWin() override;
    CGraMovieWin(const CGraMovieWin&) = delete;
    CGraMovieWin& operator=(const CGraMovieWin&) = delete;

    void play(const char* path, bool loop) override;
    void stop() override;
    void togglePause() override;
    void update() override;
    bool isPlaying() override;
    void repaint() override;
    void close() override;
    void setVolume(float value);

    // The state is written by the main thread and by the event thread (which
    // only ever ends the movie), so every change of it is atomic and the
    // main thread's changes take effect only from the state they expect.
    std::atomic<int32_t> state;
    float volume;
    void* videoWindow;  // the game window
    platform::movie::MediaSession* session;
    int64_t duration;  // 100-ns units
    CGraMovieVideoOutput* displayControl;
    CGraMovieAudioOutput* audioVolume;
    std::atomic<uint8_t> loop;
    std::atomic<uint8_t> stopEvents;
    float gain;
    // True after each start attempt, false when the started movie has no
    // picture or no sound output. Kept after the movie is closed.
    std::atomic<uint8_t> outputsReady;
    Core::CThread* eventThread;
    // The renderer the presentation layer hands over before a movie starts;
    // kept for the callers, not used by the playback itself.
    Gra::Renderer::CGraRenderer* renderer;

private:
    // Made at play, asked for at the start: the outputs of the session's streams.
    CGraMovieVideoOutput* videoOutput;
    CGraMovieAudioOutput* audioOutput;

    void eventLoop();
    void releaseOutputs();
};

class CGraMovie final : public CGraMovieWin {
public:
    CGraMovie() = default;
    ~CGraMovie() override = default;
};

// The content type of a path by its last three characters, compared
// exactly; null when the ending is not known.
const char* MovieContentType(const char* path);

}  // namespace Zant::GraMovie

// Start attempts of the current movie, reset by play.
extern std::atomic<int32_t> g_MovieStartAttempts;
// The one player, made by InitMovie.
extern Zant::GraMovie::CGraMovie* g_GraMovie;

// Makes the player and tells the graphics manager to ask it before
// presenting.
int InitMovie();
// The per-frame step of the player.
int UpdateMovie();
// Closes and frees the player (its threads, voices and device objects end
// before the graphics and the sound go).
int TermMovie();
