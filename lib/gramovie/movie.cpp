/*
 * Drives one movie at a time through the states idle, opened, playing, paused and ended. play
 * opens the session, makes the outputs and starts the event thread; update, called once per frame,
 * does the actual start, then shows due pictures, and closes a movie that has ended. Failures and
 * the end of the presentation are not handled on the spot: they set the ended state, and the next
 * update cleans up. The event thread and the main thread meet in the atomic state, so the main
 * thread moves it by compare-and-exchange wherever an end could slip in between. The outputs and
 * the event thread use the session and have to be gone before it is deleted.
 */
#include "gramovie/movie.h"

#include <cstring>
#include <new>

#include "core/system/win_target_system.h"
#include "core/thread.h"
#include "gra/gra_mgr.h"
#include "gramovie/movie_output.h"
#include "platform/movie/movie.h"
#include "platform/window/window.h"

namespace pm = platform::movie;

std::atomic<int32_t> g_MovieStartAttempts{0};
Zant::GraMovie::CGraMovie* g_GraMovie = nullptr;

namespace Zant::GraMovie {

namespace {

// The longest path a movie is opened by.
constexpr size_t kMaxPathLength = 4096;

struct ContentType {
    const char* ending;
    const char* type;
};
// The endings carry no dot and match by case: "intro.mp4" finds its type, "intro.MP4" gives null.
constexpr ContentType kContentTypes[] = {
    {"mp4", "video/mp4"},
    {"wmv", "video/x-ms-wmv"},
    {"avi", "video/x-msvideo"},
};

// The part of the window the picture fills: its client area.
platform::window::Rect ClientArea(void* window) {
    // Without a window the result is an empty rectangle, which the picture output accepts and
    // answers with a black frame.
    platform::window::Rect rect{};
    if (!window || !platform::window::GetClientRect(static_cast<platform::window::WindowHandle>(window), &rect)) {
        rect = {};
    }
    return rect;
}

bool MoviePlaying() { return g_GraMovie && g_GraMovie->isPlaying(); }

}  // namespace

const char* MovieContentType(const char* path) {
    if (!path) return nullptr;
    const size_t length = std::strlen(path);
    if (length < 3) return nullptr;
    for (const ContentType& entry : kContentTypes) {
        if (std::strcmp(path + length - 3, entry.ending) == 0) return entry.type;
    }
    return nullptr;
}

CGraMovieWin::CGraMovieWin()
    : state(kMovieIdle),
      volume(1.0f),
      videoWindow(nullptr),
      session(nullptr),
      duration(0),
      displayControl(nullptr),
      audioVolume(nullptr),
      loop(0),
      stopEvents(0),
      gain(1.0f),
      outputsReady(0),
      eventThread(nullptr),
      renderer(nullptr),
      videoOutput(nullptr),
      audioOutput(nullptr) {}

CGraMovieWin::~CGraMovieWin() {
    close();
    // A close that could not finish still lets go of the thread and the session.
    stopEvents.store(1);
    if (session) session->shutdown();
    // The thread reads the session in its loop, so it is joined before the session is deleted.
    if (eventThread) {
        eventThread->join();
        delete eventThread;
        eventThread = nullptr;
    }
    releaseOutputs();
    delete session;
    session = nullptr;
}

void CGraMovieWin::play(const char* path, bool loopArgument) {
    // A player that still holds a movie lets it go first.
    if (session) close();
    loop.store(loopArgument ? 1 : 0);
    // A null or overlong path skips the opening and falls through to the ended state with this
    // result.
    pm::Result result = pm::kInvalidArgument;
    if (path && std::strlen(path) <= kMaxPathLength) {
        session = new (std::nothrow) pm::MediaSession();
        result = session ? session->open(path, MovieContentType(path)) : pm::kOutOfMemory;
    }
    if (result == pm::kOk) {
        const uint32_t streams = session->streamCount();
        for (uint32_t index = 0; index < streams && result == pm::kOk; ++index) {
            const pm::StreamInfo stream = session->stream(index);
            // Streams that are not selected get no output and cannot make the opening fail,
            // whatever their kind.
            if (!stream.selected) continue;
            switch (stream.kind) {
                case pm::StreamKind::Video:
                    videoWindow = g_WinTargetSystem ? g_WinTargetSystem->hWnd : nullptr;
                    if (!videoOutput) videoOutput = new (std::nothrow) CGraMovieVideoOutput(session);
                    if (!videoOutput) result = pm::kOutOfMemory;
                    else videoOutput->prepare();
                    break;
                case pm::StreamKind::Audio:
                    // A movie whose sound cannot be played still plays its
                    // pictures: its volume control is then missing.
                    if (!audioOutput) audioOutput = CGraMovieAudioOutput::Create(session, session->audioFormat());
                    break;
                default:
                    result = pm::kFail;
                    break;
            }
        }
    }
    if (result == pm::kOk) duration = session->duration();
    if (result == pm::kOk) {
        g_MovieStartAttempts.store(0);
        // Has to be cleared before the thread exists, or its loop would leave at once. The state
        // is set before the thread starts for a similar reason: an end noticed early must not be
        // overwritten by "opened".
        stopEvents.store(0);
        state.store(kMovieOpened);
        eventThread = new Core::CThread([this] { eventLoop(); }, 4096, true, "WinMovieThread");
        if (!eventThread) state.store(kMovieEnded);
        return;
    }
    // Whatever was opened so far stays in place; the next update sees the ended state and closes
    // it.
    state.store(kMovieEnded);
}

void CGraMovieWin::eventLoop() {
    pm::Event event{};
    while (session && !stopEvents.load()) {
        if (pm::Failed(session->getEvent(&event))) break;
        if (event.type != pm::kEventEndOfPresentation) continue;
        // Read at each end of the presentation, so a change of the flag during playback counts
        // from the next end on.
        if (loop.load()) {
            // Looping passes an explicit position of 0, while the first start and the resume after
            // a pause pass none.
            const int64_t start = 0;
            session->start(&start);
        } else {
            state.store(kMovieEnded);
            break;
        }
    }
}

void CGraMovieWin::stop() {
    if (state.load() != kMoviePlaying) return;
    session->stop();
    if (audioOutput) {
        audioOutput->pause();
        audioOutput->flush();
    }
    // Stopping leads to "ended", not "idle": the session stays open until the next update closes
    // it.
    int32_t expected = kMoviePlaying;
    state.compare_exchange_strong(expected, kMovieEnded);
}

void CGraMovieWin::togglePause() {
    // Opened, idle and ended movies are left alone. The value read here is also the one the
    // exchange below expects.
    int32_t expected = state.load();
    if (expected == kMoviePlaying) {
        session->pause();
        if (audioOutput) audioOutput->pause();
        // A movie that reached its end meanwhile stays ended.
        state.compare_exchange_strong(expected, kMoviePaused);
    } else if (expected == kMoviePaused) {
        session->start(nullptr);
        if (audioOutput) audioOutput->resume();
        state.compare_exchange_strong(expected, kMoviePlaying);
    }
}

void CGraMovieWin::update() {
    switch (state.load()) {
        case kMovieEnded:
            close();
            return;
        case kMovieOpened:
            break;
        case kMoviePlaying:
            // Null when the movie was started without a picture output; it then runs on with its
            // sound alone.
            if (displayControl) {
                if (displayControl->setVideoPosition(ClientArea(videoWindow)) == 0 && audioVolume) {
                    for (uint32_t channel = 0; channel < audioVolume->getChannelCount(); ++channel) {
                        // Sent again with each playing step, so a changed gain or volume reaches
                        // the voice without a call of its own.
                        audioVolume->setChannelVolume(channel, gain * volume);
                    }
                }
                displayControl->presentDueFrame();
            }
            return;
        default:
            return;
    }

    // Starting. A movie that cannot be started is not tried for ever: while
    // it is starting nothing else is shown, so after the bound it ends.
    outputsReady.store(1);
    // fetch_add gives the value before the addition, so the first attempt counts as 1 and the
    // sixtieth is the last.
    const int32_t attempts = g_MovieStartAttempts.fetch_add(1) + 1;
    const bool lastAttempt = attempts >= kMovieStartAttemptLimit;
    // Ends the movie only if it is still waiting to start; a state changed meanwhile is kept.
    auto giveUp = [this] {
        int32_t expected = kMovieOpened;
        state.compare_exchange_strong(expected, kMovieEnded);
    };
    if (pm::Failed(session->start(nullptr))) {
        if (lastAttempt) giveUp();
        return;
    }
    CGraMovieVideoOutput* display = videoOutput && CGraMovieVideoOutput::Available() ? videoOutput : nullptr;
    // A missing picture output is waited for until the last attempt, which then goes on without
    // it.
    if (!display && !lastAttempt) return;
    displayControl = display;
    audioVolume = audioOutput;
    if (!displayControl || !audioVolume) outputsReady.store(0);
    if (displayControl && displayControl->setVideoPosition(ClientArea(videoWindow)) != 0) {
        if (lastAttempt) giveUp();
        return;
    }
    // Needs audioVolume set above. It delivers a volume chosen before the movie had a sound
    // output.
    setVolume(volume);
    int32_t expected = kMovieOpened;
    if (!state.compare_exchange_strong(expected, kMoviePlaying)) return;  // ended meanwhile
    if (displayControl) displayControl->presentDueFrame();
}

// A movie waiting for its start counts as playing, a paused one does not. The graphics manager's
// question goes through here as well.
bool CGraMovieWin::isPlaying() {
    const int32_t now = state.load();
    return now == kMovieOpened || now == kMoviePlaying;
}

void CGraMovieWin::repaint() {
    if (displayControl) displayControl->repaintVideo();
}

// Joins the event thread, so it must not be called from that thread.
void CGraMovieWin::close() {
    stopEvents.store(1);
    if (session) {
        displayControl = nullptr;
        audioVolume = nullptr;
        // On failure the thread, the session and the state all stay as they are, so an ended movie
        // is closed again at the next update.
        if (pm::Failed(session->close())) return;
    }
    // The join comes before the shutdown and the delete because the loop still reads the session
    // until it returns.
    if (eventThread) {
        eventThread->join();
        delete eventThread;
        eventThread = nullptr;
    }
    stopEvents.store(0);
    releaseOutputs();
    if (session) session->shutdown();
    delete session;
    session = nullptr;
    duration = 0;
    state.store(kMovieIdle);
}

void CGraMovieWin::setVolume(float value) {
    // Kept even without a sound output, for the start to apply later.
    volume = value;
    if (!audioVolume) return;
    float volumes[2];
    const uint32_t count = audioVolume->getChannelCount();
    // The array above has two places, so more channels than that are left unchanged.
    if (count == 0 || count > 2) return;
    for (uint32_t channel = 0; channel < count; ++channel) volumes[channel] = value;
    audioVolume->setAllVolumes(count, volumes);
}

// The outputs read the session: they go before it does.
void CGraMovieWin::releaseOutputs() {
    // These two point to the same objects as videoOutput and audioOutput and own nothing, so they
    // are cleared and not deleted.
    displayControl = nullptr;
    audioVolume = nullptr;
    delete videoOutput;
    videoOutput = nullptr;
    delete audioOutput;
    audioOutput = nullptr;
}

}  // namespace Zant::GraMovie

int InitMovie() {
    // A second call keeps the existing player and just sets the hook again.
    if (!g_GraMovie) g_GraMovie = new Zant::GraMovie::CGraMovie();
    Zant::Gra::g_GraMoviePlaying = &Zant::GraMovie::MoviePlaying;
    return 0;
}

int UpdateMovie() {
    if (g_GraMovie) g_GraMovie->update();
    return 0;
}

int TermMovie() {
    // The hook goes first, so the graphics manager has no way to ask a player that is being
    // deleted.
    Zant::Gra::g_GraMoviePlaying = nullptr;
    delete g_GraMovie;
    g_GraMovie = nullptr;
    return 0;
}
