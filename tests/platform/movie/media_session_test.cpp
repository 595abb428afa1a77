// A movie played against the presentation clock: starting, the pictures and
// sound that come out, the end, playing again, pausing, stopping, closing,
// and the calls that do not fit.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "tests/platform/movie/movie_test_support.h"

namespace movie_test {
namespace {

using namespace std::chrono_literals;

// Generous: these only bound a test that went wrong.
constexpr auto kDeadline = 20s;

// Each picture has a colour of its own, so a decoded frame's colour tells which picture it is.
// Keep the colours far enough apart that NearColour cannot match two of them.
const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080, 0x000000};

// What a consumer took while the movie played.
struct Played {
    std::vector<pm::VideoFrame> frames;
    std::vector<pm::AudioBuffer> sound;
    // Sample frames summed over all blocks, not the number of blocks, so totals do not depend on
    // how the sound was cut up.
    uint64_t soundFrames = 0;
    std::vector<uint32_t> events;

    size_t count(uint32_t event) const { return static_cast<size_t>(std::count(events.begin(), events.end(), event)); }
};

// Gives each test a fresh session and helpers that write movies and consume their output.
// GoogleTest builds a new fixture object per test, so no session state carries over.
class MediaSessionTest : public MovieTest {
protected:
    // Six pictures of a 25th of a second with exact sound beside them.
    std::string shortMovie() {
        fixtures::MovieSpec spec;
        spec.container = "avi";
        spec.videoCodec = "mjpeg";
        spec.audioCodec = "pcm_s16le";
        spec.frameColours = kColours;
        // Six pictures at 25 a second last 0.24 s, and 0.24 * 48000 = 11520, so sound and pictures
        // end together.
        spec.audioFrames = 11520;
        return write("short.avi", spec);
    }

    std::string longMovie() {
        fixtures::MovieSpec spec;
        spec.container = "avi";
        spec.videoCodec = "mjpeg";
        spec.audioCodec = "pcm_s16le";
        // A hundred pictures last 4 s, matched by 192000 / 48000 = 4 s of sound. That leaves room
        // to pause, stop or close well before the end.
        spec.frameColours.assign(100, 0x204060);
        spec.audioFrames = 192000;
        return write("long.avi", spec);
    }

    // Takes pictures, sound and events until the event has come `times`
    // times; false when the deadline passed first.
    bool playUntil(uint32_t event, Played& played, size_t times = 1,
                   const std::function<void(const pm::Event&)>& onEvent = nullptr) {
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < deadline) {
            // Output is drained on every round, before the events, so the consumer keeps up with
            // the clock.
            takeAll(played);
            pm::Event seen{};
            while (session.tryGetEvent(&seen)) {
                EXPECT_EQ(seen.status, pm::kOk);
                played.events.push_back(seen.type);
                // Called in the middle of draining events, after the event is recorded. The
                // callback may drive the session, and events that causes are picked up by this
                // same loop.
                if (onEvent) onEvent(seen);
            }
            // Counts everything in `played`, including events from an earlier call that used the
            // same object.
            if (played.count(event) >= times) {
                // Takes whatever came out between the last drain and the event, so totals are
                // complete when this returns.
                takeAll(played);
                return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // Empties both queues without waiting; the frames and blocks are moved into `played`, which
    // then owns them.
    void takeAll(Played& played) {
        pm::VideoFrame frame{};
        while (session.takeVideoFrame(&frame)) played.frames.push_back(std::move(frame));
        pm::AudioBuffer block{};
        while (session.takeAudioBuffer(&block)) {
            // The frame count is read before the block is moved away.
            played.soundFrames += block.frames;
            played.sound.push_back(std::move(block));
        }
    }

    pm::MediaSession session;
};

// The index of the colour nearest to the frame's.
int ColourIndex(const pm::VideoFrame& frame) {
    // The comparison is by nearness because the pictures have been through MJPEG, which is lossy.
    // The first match wins, and -1 means no colour was close.
    for (size_t i = 0; i < kColours.size(); ++i) {
        if (NearColour(MiddleColour(frame), kColours[i])) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

TEST_F(MediaSessionTest, PlaysOnceAndEndsAfterItsLastPicture) {
    ASSERT_EQ(session.open(shortMovie().c_str(), "video/x-msvideo"), pm::kOk);
    EXPECT_TRUE(session.hasVideo());
    EXPECT_TRUE(session.hasAudio());
    EXPECT_EQ(session.streamCount(), 2u);
    EXPECT_EQ(session.videoFormat().width, 64u);
    EXPECT_EQ(session.audioFormat().sampleRate, 48000u);
    EXPECT_GT(session.duration(), 0);
    EXPECT_EQ(session.presentationTime(), 0);

    // Nothing comes out before the start.
    pm::VideoFrame frame{};
    EXPECT_FALSE(session.takeVideoFrame(&frame));

    ASSERT_EQ(session.start(nullptr), pm::kOk);
    Played played;
    ASSERT_TRUE(playUntil(pm::kEventSessionEnded, played));
    // The exact list also checks that the end of the presentation is announced before the
    // session's own end, and that nothing else is reported.
    EXPECT_EQ(played.events, (std::vector<uint32_t>{pm::kEventSessionStarted, pm::kEventEndOfPresentation,
                                                    pm::kEventSessionEnded}));

    // Pictures come out in order, each in its own colour, the last one last;
    // the ones a slow consumer missed are skipped, never shown late.
    ASSERT_FALSE(played.frames.empty());
    for (size_t i = 0; i < played.frames.size(); ++i) {
        const int index = ColourIndex(played.frames[i]);
        // Ties the time to the content: a white frame is index 3 and must carry FrameTime(3),
        // whichever pictures were skipped before it.
        EXPECT_EQ(played.frames[i].time, FrameTime(index)) << "frame " << i;
        if (i > 0) {
            EXPECT_GT(played.frames[i].time, played.frames[i - 1].time);
        }
    }
    EXPECT_EQ(ColourIndex(played.frames.back()), static_cast<int>(kColours.size()) - 1);

    // Sound taken as it came is all there, in order.
    EXPECT_EQ(played.soundFrames, 11520u);
    uint32_t at = 0;
    size_t wrong = 0;
    for (const pm::AudioBuffer& block : played.sound) {
        for (uint32_t i = 0; i < block.frames; ++i, ++at) {
            // Samples are interleaved two to a frame, so 2 * i is the first channel. `at` runs on
            // across blocks, which catches a gap or a repeat between them, and counting mismatches
            // gives one failure instead of thousands.
            wrong += block.samples[2 * i] != fixtures::MovieSoundSample(at, 0);
        }
    }
    EXPECT_EQ(wrong, 0u);

    // It holds at the end.
    EXPECT_GE(session.presentationTime(), FrameTime(static_cast<int>(kColours.size())) - 1);
    // The last picture was already taken, and holding the clock at the end does not offer it
    // again.
    EXPECT_FALSE(session.takeVideoFrame(&frame));
    EXPECT_EQ(session.pause(), pm::kInvalidRequest);
}

TEST_F(MediaSessionTest, StartingAgainAtZeroOnTheEndPlaysItAgainFromTheStart) {
    ASSERT_EQ(session.open(shortMovie().c_str(), nullptr), pm::kOk);
    ASSERT_EQ(session.start(nullptr), pm::kOk);
    Played played;
    // Overwritten at each restart, so it ends up marking where the last playing's frames begin.
    size_t framesAtRestart = 0;
    int restarts = 0;
    const auto restart = [&](const pm::Event& event) {
        // Two restarts make three playings in all. The third end is left unanswered, and that is
        // the one playUntil waits for.
        if (event.type != pm::kEventEndOfPresentation || restarts == 2) return;
        ++restarts;
        // Drained before the restart so that frames of the old playing fall before the mark and
        // those of the new one after it.
        takeAll(played);
        framesAtRestart = played.frames.size();
        const int64_t zero = 0;
        EXPECT_EQ(session.start(&zero), pm::kOk);
    };
    ASSERT_TRUE(playUntil(pm::kEventEndOfPresentation, played, 3, restart));
    EXPECT_EQ(played.count(pm::kEventSessionStarted), 3u);
    // 3 * 11520 = 34560 frames: no playing loses sound at its end or repeats some.
    EXPECT_EQ(played.soundFrames, 3u * 11520u);

    // After the last restart the pictures begin again at the start.
    ASSERT_GT(played.frames.size(), framesAtRestart);
    // Times rise within one playing, so a step back at the mark shows that the clock really
    // returned to the start.
    EXPECT_LT(played.frames[framesAtRestart].time, played.frames[framesAtRestart - 1].time);
    EXPECT_EQ(ColourIndex(played.frames.back()), static_cast<int>(kColours.size()) - 1);
}

TEST_F(MediaSessionTest, PauseHoldsTheClockAndStopGoesBackToTheStart) {
    ASSERT_EQ(session.open(longMovie().c_str(), nullptr), pm::kOk);
    ASSERT_EQ(session.start(nullptr), pm::kOk);
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    // Waits for the clock itself to pass two pictures instead of sleeping for a fixed time, so a
    // slow machine does not upset the test.
    while (session.presentationTime() < FrameTime(2) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(session.pause(), pm::kOk);
    const int64_t held = session.presentationTime();
    EXPECT_GE(held, FrameTime(2));
    std::this_thread::sleep_for(30ms);
    // A running clock would have moved on during the sleep, so exact equality is the check.
    EXPECT_EQ(session.presentationTime(), held);
    EXPECT_EQ(session.pause(), pm::kInvalidRequest);

    // Resumed from where it was held.
    ASSERT_EQ(session.start(nullptr), pm::kOk);
    // Starting with no position after a pause goes on from the held time; after a stop, further
    // down, the same call begins at zero.
    EXPECT_GE(session.presentationTime(), held);

    ASSERT_EQ(session.stop(), pm::kOk);
    EXPECT_EQ(session.presentationTime(), 0);
    pm::VideoFrame frame{};
    // Stopping also throws away pictures and sound that were ready but not yet taken.
    EXPECT_FALSE(session.takeVideoFrame(&frame));
    pm::AudioBuffer block{};
    EXPECT_FALSE(session.takeAudioBuffer(&block));

    // Started again after a stop: from the start.
    ASSERT_EQ(session.start(nullptr), pm::kOk);
    Played played;
    const auto until = std::chrono::steady_clock::now() + kDeadline;
    while (played.sound.empty() && std::chrono::steady_clock::now() < until) {
        takeAll(played);
        std::this_thread::sleep_for(1ms);
    }
    // (The first picture taken depends on how soon this thread looks; the
    // sound, all kept, tells where it started.)
    ASSERT_FALSE(played.sound.empty());
    EXPECT_EQ(played.sound.front().time, 0);

    pm::Event event{};
    // No event has been taken until now, so the queue holds the whole run in order. The refused
    // second pause left no event in it.
    std::vector<uint32_t> events;
    while (session.tryGetEvent(&event)) events.push_back(event.type);
    EXPECT_EQ(events, (std::vector<uint32_t>{pm::kEventSessionStarted, pm::kEventSessionPaused,
                                             pm::kEventSessionStarted, pm::kEventSessionStopped,
                                             pm::kEventSessionStarted}));
}

TEST_F(MediaSessionTest, SoundOnlyAndUnwatchedMoviesStillEnd) {
    fixtures::MovieSpec tone;
    tone.container = "wav";
    // With no video codec the file has a sound stream alone.
    tone.videoCodec.clear();
    tone.audioCodec = "pcm_s16le";
    tone.audioFrames = 9600;
    struct Case {
        const char* name;
        std::string path;
        bool consume;
    };
    // All three files are described before the loop runs; the last row reuses the tone.wav that
    // the first row writes.
    const Case cases[] = {{"sound only", write("tone.wav", tone), true},
                          {"nobody takes anything", shortMovie(), false},
                          {"sound only, nobody takes it", folder_.file("tone.wav"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(session.open(c.path.c_str(), nullptr), pm::kOk);
        ASSERT_EQ(session.start(nullptr), pm::kOk);
        Played played;
        if (c.consume) {
            ASSERT_TRUE(playUntil(pm::kEventEndOfPresentation, played));
            EXPECT_TRUE(played.frames.empty());
            EXPECT_EQ(played.soundFrames, 9600u);
        } else {
            pm::Event event{};
            do {
                // Waits for the next event while leaving pictures and sound untouched, to show
                // that full queues do not keep the movie from reaching its end.
                ASSERT_EQ(session.getEvent(&event), pm::kOk);
            } while (event.type != pm::kEventEndOfPresentation);
        }
        // The rows share one session, and a session that is still open refuses another file.
        ASSERT_EQ(session.close(), pm::kOk);
        pm::Event event{};
        // Drops events left over from this row, so the next one cannot mistake them for its own.
        while (session.tryGetEvent(&event)) {
        }
    }
}

TEST_F(MediaSessionTest, CloseWakesTheEventThreadAndShutdownEndsItsWaiting) {
    ASSERT_EQ(session.open(longMovie().c_str(), nullptr), pm::kOk);
    ASSERT_EQ(session.start(nullptr), pm::kOk);
    // Set on the event thread and polled on this one, hence atomic.
    std::atomic<bool> closedSeen{false};
    std::atomic<bool> shutdownSeen{false};
    std::thread events([&] {
        pm::Event event{};
        for (;;) {
            const pm::Result result = session.getEvent(&event);
            // The loop's way out, so shutdown has to come before the join or the join would wait
            // forever.
            if (result == pm::kShutdown) {
                shutdownSeen = true;
                return;
            }
            if (event.type == pm::kEventSessionClosed) closedSeen = true;
        }
    });
    ASSERT_EQ(session.close(), pm::kOk);
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!closedSeen && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    // EXPECT lets the test carry on to shutdown and join; returning with the thread still joinable
    // would terminate the program.
    EXPECT_TRUE(closedSeen);
    EXPECT_FALSE(session.hasVideo());
    // Closing leaves the session usable but empty, so start is refused as a wrong request, not as
    // a shutdown.
    EXPECT_EQ(session.start(nullptr), pm::kInvalidRequest);

    ASSERT_EQ(session.shutdown(), pm::kOk);
    events.join();
    EXPECT_TRUE(shutdownSeen);
    pm::Event event{};
    // After shutdown, calls answer kShutdown instead of waiting or giving their usual errors, even
    // close, which succeeded before.
    EXPECT_EQ(session.getEvent(&event), pm::kShutdown);
    EXPECT_EQ(session.open(longMovie().c_str(), nullptr), pm::kShutdown);
    EXPECT_EQ(session.close(), pm::kShutdown);
}

TEST_F(MediaSessionTest, CallsThatDoNotFitAreRefused) {
    const int64_t zero = 0;
    const int64_t later = FrameTime(3);
    // With no file open, each control call is refused, whatever position start is given.
    EXPECT_EQ(session.start(nullptr), pm::kInvalidRequest);
    EXPECT_EQ(session.start(&zero), pm::kInvalidRequest);
    EXPECT_EQ(session.stop(), pm::kInvalidRequest);
    EXPECT_EQ(session.pause(), pm::kInvalidRequest);
    EXPECT_EQ(session.streamCount(), 0u);

    EXPECT_EQ(session.open(folder_.file("missing.avi").c_str(), nullptr), pm::kFileNotFound);
    fixtures::WriteFileBytes(folder_.file("noise.mp4"), fixtures::PatternBytes(5000, 3));
    // The name and the given type both say MP4, so the refusal has to come from the bytes
    // themselves.
    EXPECT_EQ(session.open(folder_.file("noise.mp4").c_str(), "video/mp4"), pm::kUnsupportedByteStreamType);

    // A failed open leaves the session ready for another file.
    const std::string path = shortMovie();
    ASSERT_EQ(session.open(path.c_str(), nullptr), pm::kOk);
    // A second open does not replace the first file; the session must be closed before it takes
    // another.
    EXPECT_EQ(session.open(path.c_str(), nullptr), pm::kInvalidRequest);
    // FrameTime(3) lies inside the six-picture movie, so it is refused for not being zero, not for
    // being past the end.
    EXPECT_EQ(session.start(&later), pm::kInvalidArgument);
    // Open but not started: there is no running clock to pause.
    EXPECT_EQ(session.pause(), pm::kInvalidRequest);
    EXPECT_EQ(session.getEvent(nullptr), pm::kInvalidArgument);
    EXPECT_FALSE(session.takeVideoFrame(nullptr));
    EXPECT_FALSE(session.takeAudioBuffer(nullptr));
}

TEST_F(MediaSessionTest, AMovieCutShortPlaysWhatItHasAndEnds) {
    fixtures::MovieSpec spec;
    spec.container = "avi";
    spec.videoCodec = "mjpeg";
    spec.audioCodec = "pcm_s16le";
    // Twenty pictures last 0.8 s, as do 38400 sound frames at 48000 a second.
    spec.frameColours.assign(20, 0x3080C0);
    spec.audioFrames = 38400;
    const std::vector<uint8_t> whole = fixtures::ReadFileBytes(write("whole.avi", spec));
    const std::string path = folder_.file("cut.avi");
    // Keeps the first two thirds of the bytes, so the headers still promise more than the file
    // holds.
    fixtures::WriteFileBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(
                                                                                         whole.size() * 2 / 3)));
    ASSERT_EQ(session.open(path.c_str(), nullptr), pm::kOk);
    ASSERT_EQ(session.start(nullptr), pm::kOk);
    Played played;
    ASSERT_TRUE(playUntil(pm::kEventEndOfPresentation, played));
    EXPECT_FALSE(played.frames.empty());
    // Less sound than was written shows that the cut removed real content, while the end still
    // arrived as an ordinary event with status kOk.
    EXPECT_LT(played.soundFrames, 38400u);
}

}  // namespace movie_test
