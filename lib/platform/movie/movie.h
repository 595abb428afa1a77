#pragma once
// Movie files, shaped like what the engine's player asks of a media session:
// open a file (a source with its streams), start it from its beginning or
// from where it stands, pause, stop, close, and wait for its events; while it
// plays, the video frame due at the presentation clock comes out as RGBA
// pixels for a texture and the sound comes out as 16-bit PCM blocks, in
// order and ahead of their time, for the audio layer's voice. It runs on
// libavformat and libavcodec, with libswscale and libswresample converting.
//
// Two levels: MovieFile reads a file sample by sample, decoded and
// converted, with no clock (tests and tools); MediaSession plays one on a
// decoding thread of its own against a presentation clock.
//
// Times are in 100-ns units from the start of the presentation.
//
// Failures come back as Result codes; a damaged or truncated file is a
// failure of open or an early end of its samples, never a crash.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/os/containers.h"

namespace platform::movie {

using Result = int32_t;

inline constexpr Result kOk = 0;
inline constexpr Result kFail = static_cast<Result>(0x80004005u);
inline constexpr Result kInvalidArgument = static_cast<Result>(0x80070057u);
inline constexpr Result kOutOfMemory = static_cast<Result>(0x8007000Eu);
inline constexpr Result kFileNotFound = static_cast<Result>(0x80070002u);
// The file is not a movie this layer can read (unknown format, damaged or cut short).
inline constexpr Result kUnsupportedByteStreamType = static_cast<Result>(0xC00D36C4u);
// The call does not fit the session's state (start before open, ...).
inline constexpr Result kInvalidRequest = static_cast<Result>(0xC00D36B2u);
// The samples have all been read.
inline constexpr Result kEndOfStream = static_cast<Result>(0xC00D3E84u);
// The session has been shut down.
inline constexpr Result kShutdown = static_cast<Result>(0xC00D3E85u);

inline constexpr bool Failed(Result result) { return result < 0; }

inline constexpr int64_t kTimeUnitsPerSecond = 10'000'000;

enum class StreamKind : uint32_t { Video, Audio, Other };

// A stream of the file. One video and one audio stream (the file's best) are
// selected; the others, and streams of any other kind, are not played.
struct StreamInfo {
    StreamKind kind;
    bool selected;
};

struct VideoFormat {
    uint32_t width;
    uint32_t height;
    uint32_t frameRateNumerator;  // 0 / 0 when the file does not tell
    uint32_t frameRateDenominator;
};

// The PCM that comes out: interleaved signed 16-bit samples at the file's
// sample rate, mono or stereo (more channels are mixed down to two).
struct AudioFormat {
    uint32_t sampleRate;
    uint32_t channels;
    uint32_t bitsPerSample;  // 16
};

struct VideoFrame {
    int64_t time;
    int64_t duration;
    uint32_t width;
    uint32_t height;
    platform::Vector<uint8_t> rgba;  // rows top first, width * 4 bytes each
};

struct AudioBuffer {
    int64_t time;
    uint32_t frames;  // samples per channel
    platform::Vector<int16_t> samples;  // frames * channels, interleaved
};

// One decoded sample, as MovieFile::read gives it.
struct Sample {
    StreamKind kind;  // Video or Audio
    VideoFrame video;
    AudioBuffer audio;
};

class MovieFile {
public:
    // Opens the file and its selected streams' decoders. The content type
    // ("video/mp4", "video/x-ms-wmv", "video/x-msvideo") is a hint for the
    // format; null or an unknown one lets the file's contents tell.
    // kFileNotFound when there is no such file; kUnsupportedByteStreamType
    // when it is not a movie that can be read.
    static Result Open(const char* path, const char* contentType, std::unique_ptr<MovieFile>* file);
    ~MovieFile();
    MovieFile(const MovieFile&) = delete;
    MovieFile& operator=(const MovieFile&) = delete;

    uint32_t streamCount() const;
    StreamInfo stream(uint32_t index) const;
    bool hasVideo() const;
    bool hasAudio() const;
    VideoFormat videoFormat() const;
    AudioFormat audioFormat() const;
    // The presentation's duration, 0 when the file does not tell.
    int64_t duration() const;

    // The next decoded sample in file order (video frames and audio blocks
    // interleaved as stored). kEndOfStream after the last one; a stream that
    // is damaged from some point on ends there.
    Result read(Sample* sample);
    // Back to the first sample, for playing again.
    Result seekToStart();

private:
    struct State;
    explicit MovieFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Session events (the values the engine's player tests).
inline constexpr uint32_t kEventSessionStarted = 103;
inline constexpr uint32_t kEventSessionPaused = 104;
inline constexpr uint32_t kEventSessionStopped = 105;
inline constexpr uint32_t kEventSessionClosed = 106;
inline constexpr uint32_t kEventSessionEnded = 107;
inline constexpr uint32_t kEventEndOfPresentation = 211;

struct Event {
    uint32_t type;
    Result status;
};

// Plays one movie file. Any thread may call it; getEvent blocks, so it
// belongs on a thread of its own (the engine's event thread).
//
// States: open gives a stopped presentation at its start. start plays from
// the position given (or on from where it was paused; from the start when
// stopped or ended), pause holds the clock, stop goes back to the start.
// When every selected stream has been read to its end and the clock has
// passed the last sample, the session posts kEventEndOfPresentation and then
// kEventSessionEnded, and holds at the end until started again.
class MediaSession {
public:
    MediaSession();
    ~MediaSession();  // as shutdown
    MediaSession(const MediaSession&) = delete;
    MediaSession& operator=(const MediaSession&) = delete;

    // The source: kInvalidRequest when one is open already, otherwise as
    // MovieFile::Open.
    Result open(const char* path, const char* contentType);
    uint32_t streamCount() const;
    StreamInfo stream(uint32_t index) const;
    bool hasVideo() const;
    bool hasAudio() const;
    VideoFormat videoFormat() const;
    AudioFormat audioFormat() const;
    int64_t duration() const;

    // startPosition null: on from the current position; otherwise from that
    // time (only 0, the start, is supported: kInvalidArgument else).
    Result start(const int64_t* startPosition);
    Result pause();  // kInvalidRequest unless playing
    Result stop();
    // Ends playback and lets go of the file; posts kEventSessionClosed. The
    // session can open another file afterwards.
    Result close();
    // Ends the session for good: every getEvent, waiting or to come, returns
    // kShutdown once the events already posted have been taken.
    Result shutdown();

    // Waits for the next event.
    Result getEvent(Event* event);
    // Takes the next event if one is there (kFalse-like: false when none).
    bool tryGetEvent(Event* event);

    // The presentation clock.
    int64_t presentationTime() const;

    // The latest video frame whose time has come, when it is not the one
    // taken last; older frames that were not taken in time are dropped.
    bool takeVideoFrame(VideoFrame* frame);
    // The next block of sound, in order, as soon as it has been decoded (the
    // consumer queues it ahead of its time). Blocks whose time passed while
    // nobody took them are dropped, so that a session without a consumer of
    // its sound still plays its video and ends.
    bool takeAudioBuffer(AudioBuffer* buffer);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform::movie
