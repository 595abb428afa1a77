// Playback of a movie file against a presentation clock: a decoding thread
// reads ahead into a queue of pictures and a queue of sound blocks, and
// notices the end of the presentation.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/movie/movie.h"
#include "platform/os/containers.h"
#include "platform/os/handle.h"
#include "platform/os/thread.h"

namespace platform::movie {
namespace {

using Clock = std::chrono::steady_clock;

// How far the decoding thread reads ahead.
constexpr size_t kMaxQueuedFrames = 12;
// 20,000,000 units, or two seconds. The limit is tested before a read, so the last block may take
// the queue past it.
constexpr int64_t kMaxQueuedSound = 2 * kTimeUnitsPerSecond;
// How often the decoding thread looks at the clock while it waits.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

// The clock moves in Running alone. Reading ahead goes on in Running and Paused, but not in
// Stopped or Ended.
enum class Play { Stopped, Running, Paused, Ended };

}  // namespace

// Shared by the callers and the decoding thread. The lock guards the fields; the thread gives it
// up only while it waits or reads a sample.
struct MediaSession::State {
    mutable std::mutex lock;
    std::condition_variable decoderWake;
    std::condition_variable eventPosted;

    std::unique_ptr<MovieFile> file;  // samples read by the decoding thread only
    os::Handle decoder = nullptr;
    bool quit = false;
    // Set by start and stop, carried out by the decoding thread, since that thread alone moves the
    // file's position. Until then the queues count as stale and the take calls return nothing.
    bool seekPending = false;
    bool shutDown = false;

    Play play = Play::Stopped;
    int64_t clockBase = 0;  // the presentation time at clockStart
    Clock::time_point clockStart{};

    platform::Deque<VideoFrame> frames;
    platform::Deque<AudioBuffer> sound;
    int64_t queuedSound = 0;  // time units in `sound`
    bool fileEnded = false;
    int64_t endTime = 0;  // the end of the last sample read

    platform::Deque<Event> events;

    // Under the lock.
    int64_t now() const {
        // Outside Running the clock stands at clockBase, so whoever leaves Running must store the
        // time there. In Running, 1,500,000 ns since clockStart add 15,000 units.
        if (play != Play::Running) return clockBase;
        const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - clockStart);
        return clockBase + elapsed.count() / 100;
    }

    void post(uint32_t type, Result status = kOk) {
        events.push_back(Event{type, status});
        eventPosted.notify_all();
    }

    void clearQueues() {
        frames.clear();
        sound.clear();
        queuedSound = 0;
        fileEnded = false;
        endTime = 0;
    }

    void setClock(int64_t time) {
        clockBase = time;
        clockStart = Clock::now();
    }

    // 1024 frames at 48000 Hz give 213,333 units, rounded down. Adding and removing a block use
    // this same value, so queuedSound comes back to 0 when the queue empties. Without a sample
    // rate the length is 0.
    int64_t soundLength(const AudioBuffer& buffer) const {
        const uint32_t rate = file ? file->audioFormat().sampleRate : 0;
        return rate ? int64_t{buffer.frames} * kTimeUnitsPerSecond / rate : 0;
    }

    // Pictures that a later due one replaces, and sound whose time has
    // passed, when nobody took them.
    void dropLate(int64_t time) {
        while (frames.size() > 1 && frames[1].time <= time) frames.pop_front();
        // Late sound is kept for a slow consumer until the queue is full. Then it has to go,
        // because a full sound queue stops all reading, pictures included, and the end of the file
        // would not be reached.
        if (queuedSound < kMaxQueuedSound) return;
        while (!sound.empty() && sound.front().time + soundLength(sound.front()) <= time) {
            queuedSound -= soundLength(sound.front());
            sound.pop_front();
        }
    }

    // Both queues need room, because the next sample in file order may be of either kind.
    bool wantsSamples() const {
        return (play == Play::Running || play == Play::Paused) && !fileEnded && !seekPending &&
               frames.size() < kMaxQueuedFrames && queuedSound < kMaxQueuedSound;
    }

    static uint32_t DecoderMain(void* self) {
        static_cast<State*>(self)->decode();
        return 0;
    }

    void decode() {
        Sample sample{};
        std::unique_lock<std::mutex> guard(lock);
        while (!quit) {
            // The seek comes before the end check, so that the old fileEnded and endTime cannot
            // end the new run. If seeking fails, the file counts as ended with endTime 0, and a
            // running presentation ends at once.
            if (seekPending) {
                seekPending = false;
                clearQueues();
                if (Failed(file->seekToStart())) fileEnded = true;
                continue;
            }
            dropLate(now());
            // Reading finishes ahead of the clock, so the end waits until the clock has also
            // reached the end of the last sample. Leaving Running here makes the two events go out
            // once per run.
            if (play == Play::Running && fileEnded && now() >= endTime) {
                play = Play::Ended;
                // The clock may have run a little past the end between two looks; this puts it
                // back to endTime, where it stays until the next start or stop.
                setClock(endTime);
                post(kEventEndOfPresentation);
                post(kEventSessionEnded);
                continue;
            }
            if (!wantsSamples()) {
                // Only a running clock changes anything by itself.
                if (play == Play::Running) decoderWake.wait_for(guard, kPollInterval);
                else decoderWake.wait(guard);
                continue;
            }
            // Reading and decoding can take long, so callers get the lock meanwhile. The file
            // stays valid because closeFile waits for this thread before it frees it.
            guard.unlock();
            const Result result = file->read(&sample);
            guard.lock();
            // This test comes before the result is looked at, so an end of file met at the old
            // position does not mark the new run as ended.
            if (seekPending) continue;  // read at the old position
            // A read error is treated like the end of the file: what was read so far still plays,
            // and the usual end events follow.
            if (result != kOk) {
                fileEnded = true;
                continue;
            }
            if (sample.kind == StreamKind::Video) {
                // Streams are interleaved and may end apart, hence the maximum: video up to
                // 50,000,000 and sound up to 49,800,000 give 50,000,000.
                endTime = std::max(endTime, sample.video.time + sample.video.duration);
                frames.push_back(std::move(sample.video));
            } else {
                const int64_t length = soundLength(sample.audio);
                endTime = std::max(endTime, sample.audio.time + length);
                queuedSound += length;
                sound.push_back(std::move(sample.audio));
            }
        }
    }

    // Under the lock, which it gives up while the thread ends.
    void stopDecoder(std::unique_lock<std::mutex>& guard) {
        if (decoder == nullptr) return;
        quit = true;
        decoderWake.notify_all();
        os::Handle thread = decoder;
        decoder = nullptr;
        // The thread needs the lock to see quit and leave its loop, so waiting for it with the
        // lock held would never finish.
        guard.unlock();
        os::WaitForSingleObject(thread, os::kInfinite);
        os::CloseHandle(thread);
        guard.lock();
        // Cleared only after the thread is gone, so that a decoder started by a later open does
        // not quit at once.
        quit = false;
    }

    void closeFile(std::unique_lock<std::mutex>& guard) {
        // The thread must end first, since it may be inside a read of the file freed next. Events
        // already posted stay in their queue.
        stopDecoder(guard);
        file.reset();
        clearQueues();
        seekPending = false;
        play = Play::Stopped;
        setClock(0);
    }
};

MediaSession::MediaSession() : state_(new State) {}

MediaSession::~MediaSession() { shutdown(); }

Result MediaSession::open(const char* path, const char* contentType) {
    if (!state_) return kOutOfMemory;
    State& state = *state_;
    std::unique_lock<std::mutex> guard(state.lock);
    if (state.shutDown) return kShutdown;
    if (state.file) return kInvalidRequest;
    std::unique_ptr<MovieFile> file;
    guard.unlock();
    const Result result = MovieFile::Open(path, contentType, &file);
    guard.lock();
    if (Failed(result)) return result;
    // The lock was free while the file was opened, so another thread may have shut down or opened
    // a file meanwhile; the file opened here is then dropped.
    if (state.shutDown || state.file) return state.shutDown ? kShutdown : kInvalidRequest;
    state.file = std::move(file);
    state.clearQueues();
    state.play = Play::Stopped;
    state.setClock(0);
    // The new thread first waits for the lock held here, then finds the session stopped and sleeps
    // until start. It keeps a pointer to the state, which is why the destructor goes through
    // shutdown.
    state.decoder = os::CreateThread(0, &State::DecoderMain, &state, false);
    if (state.decoder == nullptr) {
        // Letting go of the file allows open to be tried again.
        state.file.reset();
        return kOutOfMemory;
    }
    os::SetThreadName(state.decoder, "MovieDecoder");
    return kOk;
}

// This and the getters below take the lock because open and close replace the file; with none open
// they answer with an empty value.
uint32_t MediaSession::streamCount() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->file ? state_->file->streamCount() : 0;
}

StreamInfo MediaSession::stream(uint32_t index) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->file ? state_->file->stream(index) : StreamInfo{StreamKind::Other, false};
}

bool MediaSession::hasVideo() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->file && state_->file->hasVideo();
}

bool MediaSession::hasAudio() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->file && state_->file->hasAudio();
}

VideoFormat MediaSession::videoFormat() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->file ? state_->file->videoFormat() : VideoFormat{};
}

AudioFormat MediaSession::audioFormat() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->file ? state_->file->audioFormat() : AudioFormat{};
}

int64_t MediaSession::duration() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->file ? state_->file->duration() : 0;
}

Result MediaSession::start(const int64_t* startPosition) {
    State& state = *state_;
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.shutDown) return kShutdown;
    if (!state.file) return kInvalidRequest;
    if (startPosition != nullptr && *startPosition != 0) return kInvalidArgument;
    // Any position given, even 0 while playing, restarts from the beginning; null does so only
    // when stopped or ended.
    if (startPosition != nullptr || state.play == Play::Stopped || state.play == Play::Ended) {
        state.seekPending = true;
        state.setClock(0);
    } else if (state.play == Play::Paused) {
        // Keeps the time but restarts the measuring, so the pause is not counted. After 3 s of
        // play and a 10 s pause the clock goes on from 3 s; with the old clockStart it would jump
        // to 16 s.
        state.setClock(state.clockBase);
    }
    // Running on from where it is needs no change of the clock.
    state.play = Play::Running;
    state.post(kEventSessionStarted);
    state.decoderWake.notify_all();
    return kOk;
}

Result MediaSession::pause() {
    State& state = *state_;
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.shutDown) return kShutdown;
    if (state.play != Play::Running) return kInvalidRequest;
    // Must come before the change to Paused, since now() adds the elapsed time only while Running.
    state.clockBase = state.now();
    state.play = Play::Paused;
    state.post(kEventSessionPaused);
    return kOk;
}

Result MediaSession::stop() {
    State& state = *state_;
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.shutDown) return kShutdown;
    if (!state.file) return kInvalidRequest;
    state.play = Play::Stopped;
    state.seekPending = true;
    state.setClock(0);
    // The samples go at once; fileEnded and endTime are reset when the decoding thread does the
    // seek.
    state.frames.clear();
    state.sound.clear();
    state.queuedSound = 0;
    state.post(kEventSessionStopped);
    state.decoderWake.notify_all();
    return kOk;
}

Result MediaSession::close() {
    State& state = *state_;
    std::unique_lock<std::mutex> guard(state.lock);
    if (state.shutDown) return kShutdown;
    // Works without an open file too, and the closed event is posted either way.
    state.closeFile(guard);
    state.post(kEventSessionClosed);
    return kOk;
}

Result MediaSession::shutdown() {
    if (!state_) return kOk;
    State& state = *state_;
    std::unique_lock<std::mutex> guard(state.lock);
    if (state.shutDown) return kOk;
    state.closeFile(guard);
    state.shutDown = true;
    // Wakes every waiting getEvent, as no event is posted here.
    state.eventPosted.notify_all();
    return kOk;
}

Result MediaSession::getEvent(Event* event) {
    if (event == nullptr) return kInvalidArgument;
    State& state = *state_;
    std::unique_lock<std::mutex> guard(state.lock);
    // Events come first: an empty queue after the wait can only mean shutdown.
    state.eventPosted.wait(guard, [&] { return !state.events.empty() || state.shutDown; });
    if (state.events.empty()) return kShutdown;
    *event = state.events.front();
    state.events.pop_front();
    return kOk;
}

bool MediaSession::tryGetEvent(Event* event) {
    if (event == nullptr) return false;
    State& state = *state_;
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.events.empty()) return false;
    *event = state.events.front();
    state.events.pop_front();
    return true;
}

int64_t MediaSession::presentationTime() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->now();
}

bool MediaSession::takeVideoFrame(VideoFrame* frame) {
    if (frame == nullptr) return false;
    State& state = *state_;
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.seekPending) return false;
    // The due frames stand at the front in time order. With frames at 0, 400,000 and 800,000 and
    // the clock at 500,000, due is 2: the frame at 400,000 is handed out and both are removed, so
    // the next call gives false until 800,000.
    const int64_t time = state.now();
    size_t due = 0;
    while (due < state.frames.size() && state.frames[due].time <= time) ++due;
    if (due == 0) return false;
    *frame = std::move(state.frames[due - 1]);
    state.frames.erase(state.frames.begin(), state.frames.begin() + static_cast<std::ptrdiff_t>(due));
    state.decoderWake.notify_all();
    return true;
}

bool MediaSession::takeAudioBuffer(AudioBuffer* buffer) {
    if (buffer == nullptr) return false;
    State& state = *state_;
    std::lock_guard<std::mutex> guard(state.lock);
    // The clock is not asked, so blocks come out ahead of their time.
    if (state.seekPending || state.sound.empty()) return false;
    state.queuedSound -= state.soundLength(state.sound.front());
    *buffer = std::move(state.sound.front());
    state.sound.pop_front();
    // The queue now has room, and a paused decoder sleeps without a timeout until told.
    state.decoderWake.notify_all();
    return true;
}

}  // namespace platform::movie
