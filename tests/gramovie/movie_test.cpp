// Movie playback: movies made here play once and looped in the game window
// with their sound, end, and keep the graphics manager from presenting while
// they play; the player's states, its volume, and the movies that cannot
// start or open.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "gra/gra_mgr.h"
#include "gramovie/movie.h"
#include "gramovie/movie_output.h"
#include "platform/movie/movie.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/movie_writer.h"
#include "tests/fixtures/wait.h"
#include "tests/gra/gra_fixture.h"

namespace gramovie_test {
namespace {

using namespace std::chrono_literals;
using Zant::GraMovie::CGraMovieWin;
using Zant::GraMovie::MovieContentType;

const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00};

// Six frames of a 25th of a second, with exact sound beside them.
fixtures::MovieSpec ShortMovie() {
    fixtures::MovieSpec spec;
    spec.container = "avi";
    spec.videoCodec = "mjpeg";
    spec.audioCodec = "pcm_s16le";
    spec.frameColours = kColours;
    spec.audioFrames = 11520;
    return spec;
}

// One and a half seconds of sound alone.
fixtures::MovieSpec SoundOnlyMovie() {
    fixtures::MovieSpec spec;
    spec.container = "wav";
    spec.videoCodec = "";
    spec.audioCodec = "pcm_s16le";
    spec.audioFrames = 72000;
    return spec;
}

bool Near(uint32_t actual, uint32_t expected, int tolerance = 24) {
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>(actual >> shift & 0xFF);
        const int e = static_cast<int>(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

bool IsMovieColour(uint32_t pixel) {
    for (uint32_t colour : kColours) {
        if (Near(pixel, colour)) return true;
    }
    return false;
}

// The per-frame step as the game main runs it, without the pacing.
void Frame() {
    UpdateMovie();
    std::this_thread::sleep_for(5ms);
}

// Steps frames until the condition holds; false after the deadline.
template <class Condition>
bool FramesUntil(Condition condition, std::chrono::milliseconds limit = fixtures::kWaitLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Frame();
    }
    return true;
}

TEST(MovieContentTypeTest, FollowsTheLastThreeCharactersExactly) {
    struct Case {
        const char* path;
        const char* type;  // null: none
    };
    const Case cases[] = {
        {"Data/MOVIE/opening.mp4", "video/mp4"},
        {"a.wmv", "video/x-ms-wmv"},
        {"a.avi", "video/x-msvideo"},
        {"OPENING.MP4", nullptr},
        {"movie.mkv", nullptr},
        {"mp4", "video/mp4"},
        {"p4", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const char* type = MovieContentType(c.path);
        if (!c.type) {
            EXPECT_EQ(type, nullptr) << (c.path ? c.path : "(null)");
        } else {
            ASSERT_NE(type, nullptr) << c.path;
            EXPECT_STREQ(type, c.type) << c.path;
        }
    }
}

// The player without a graphics device: states, sound, ends.
class MoviePlayerTest : public testing::Test {
protected:
    fixtures::ScopedTestAudio mTestAudio;

    void SetUp() override {
        InitMovie();
        ASSERT_NE(g_GraMovie, nullptr);
    }
    void TearDown() override {
        TermMovie();
        EXPECT_EQ(g_GraMovie, nullptr);
        EXPECT_EQ(Zant::Gra::g_GraMoviePlaying, nullptr);
    }

    std::string write(const std::string& name, const fixtures::MovieSpec& spec) {
        const std::string path = folder.file(name);
        std::string error;
        EXPECT_TRUE(fixtures::WriteMovie(path, spec, &error)) << error;
        return path;
    }

    fixtures::TempFolder folder;
};

TEST_F(MoviePlayerTest, AFileThatDoesNotOpenEndsAndIsClosedByTheNextStep) {
    const std::string damaged = folder.file("damaged.mp4");
    {
        std::FILE* file = std::fopen(damaged.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not a movie at all", file);
        std::fclose(file);
    }
    const std::string tooLong(5000, 'a');
    for (const std::string& path : {folder.file("missing.avi"), damaged, tooLong}) {
        g_GraMovie->play(path.c_str(), false);
        EXPECT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMovieEnded) << path.substr(0, 80);
        EXPECT_FALSE(g_GraMovie->isPlaying());
        EXPECT_FALSE(Zant::Gra::g_GraMoviePlaying());
        UpdateMovie();
        EXPECT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMovieIdle);
        EXPECT_EQ(g_GraMovie->session, nullptr);
    }
}

TEST_F(MoviePlayerTest, StopAndPauseOnlyActInTheStatesTheyBelongTo) {
    const std::string path = write("short.avi", ShortMovie());
    // Idle and ended: nothing.
    g_GraMovie->togglePause();
    g_GraMovie->stop();
    EXPECT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMovieIdle);
    g_GraMovie->play(path.c_str(), true);
    ASSERT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMovieOpened);
    EXPECT_TRUE(g_GraMovie->isPlaying());
    // Opened: neither pauses nor stops.
    g_GraMovie->togglePause();
    g_GraMovie->stop();
    EXPECT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMovieOpened);
    // Without a device the picture is given up after the bound of attempts.
    ASSERT_TRUE(FramesUntil([] { return g_GraMovie->state.load() == Zant::GraMovie::kMoviePlaying; }));
    EXPECT_EQ(g_MovieStartAttempts.load(), Zant::GraMovie::kMovieStartAttemptLimit);
    EXPECT_EQ(g_GraMovie->displayControl, nullptr);
    EXPECT_FALSE(g_GraMovie->outputsReady.load());
    g_GraMovie->togglePause();
    EXPECT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMoviePaused);
    EXPECT_FALSE(g_GraMovie->isPlaying());
    g_GraMovie->stop();  // paused: nothing
    EXPECT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMoviePaused);
    g_GraMovie->togglePause();
    EXPECT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMoviePlaying);
    g_GraMovie->stop();
    EXPECT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMovieEnded);
    EXPECT_FALSE(g_GraMovie->isPlaying());
    UpdateMovie();
    EXPECT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMovieIdle);
}

TEST_F(MoviePlayerTest, ASoundOnlyMoviePlaysAfterTheStartAttemptsAtItsVolumeAndEnds) {
    const std::string path = write("sound.wav", SoundOnlyMovie());
    g_GraMovie->setVolume(0.5f);  // no sound output yet: only kept
    EXPECT_FLOAT_EQ(g_GraMovie->volume, 0.5f);
    g_GraMovie->play(path.c_str(), false);
    ASSERT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMovieOpened);
    ASSERT_TRUE(FramesUntil([] { return g_GraMovie->state.load() != Zant::GraMovie::kMovieOpened; }));
    ASSERT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMoviePlaying)
        << "ended during the start attempts: the sound is too short for this test";
    EXPECT_EQ(g_MovieStartAttempts.load(), Zant::GraMovie::kMovieStartAttemptLimit);
    EXPECT_FALSE(g_GraMovie->outputsReady.load());
    ASSERT_NE(g_GraMovie->audioVolume, nullptr);
    EXPECT_EQ(g_GraMovie->displayControl, nullptr);
    Zant::GraMovie::CGraMovieAudioOutput* sound = g_GraMovie->audioVolume;
    ASSERT_EQ(sound->getChannelCount(), 2u);
    EXPECT_FLOAT_EQ(sound->channelVolume(0), 0.5f);
    EXPECT_FLOAT_EQ(sound->channelVolume(1), 0.5f);
    EXPECT_TRUE(fixtures::WaitUntil([sound] { return sound->framesSubmitted() > 0; }));
    ASSERT_TRUE(FramesUntil([] { return g_GraMovie->state.load() == Zant::GraMovie::kMovieIdle; }));
    EXPECT_FALSE(g_GraMovie->outputsReady.load()) << "kept after the movie is closed";
}

TEST_F(MoviePlayerTest, AMovieThatCannotStartEndsAfterTheBound) {
    const std::string path = write("short.avi", ShortMovie());
    g_GraMovie->play(path.c_str(), false);
    ASSERT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMovieOpened);
    // The session lets go of its file: every start fails from now on.
    ASSERT_EQ(g_GraMovie->session->close(), platform::movie::kOk);
    for (int frame = 1; frame < Zant::GraMovie::kMovieStartAttemptLimit; ++frame) {
        UpdateMovie();
        ASSERT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMovieOpened) << frame;
    }
    UpdateMovie();
    EXPECT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMovieEnded);
    EXPECT_FALSE(g_GraMovie->isPlaying());
    UpdateMovie();
    EXPECT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMovieIdle);
}

TEST_F(MoviePlayerTest, PlayingAgainAfterTheEndReplacesTheSession) {
    const std::string path = write("short.avi", ShortMovie());
    for (int round = 0; round < 2; ++round) {
        g_GraMovie->play(path.c_str(), false);
        ASSERT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMovieOpened) << round;
        ASSERT_TRUE(FramesUntil([] { return g_GraMovie->state.load() == Zant::GraMovie::kMovieIdle; })) << round;
        EXPECT_EQ(g_GraMovie->session, nullptr);
        EXPECT_EQ(g_GraMovie->eventThread, nullptr);
    }
}

// The player in the game window, under the graphics manager's present.
class MovieWindowTest : public gra_test::GraphicsTest {
protected:
    fixtures::ScopedTestAudio mTestAudio;

    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(startGraphics());
        settle();
        g_GraMgr->swapChain->debugCapturePresents(true);
        InitMovie();
        ASSERT_NE(g_GraMovie, nullptr);
    }
    void TearDown() override {
        TermMovie();
        GraphicsTest::TearDown();
    }

    std::string write(const std::string& name, const fixtures::MovieSpec& spec) {
        const std::string path = folder.file(name);
        std::string error;
        EXPECT_TRUE(fixtures::WriteMovie(path, spec, &error)) << error;
        return path;
    }

    // One frame of the game: the movie's step, then the scene (all magenta)
    // and the present. Tells whether the movie played over the whole present.
    bool gameFrame() {
        UpdateMovie();
        const bool before = g_GraMovie->isPlaying();
        presentColor(0xFF, 0x00, 0xFF);
        const bool after = g_GraMovie->isPlaying();
        std::this_thread::sleep_for(5ms);
        return before && after;
    }

    // The middle pixel of the last presented frame, as 0xRRGGBB.
    uint32_t middle() {
        const Presented shown = readPresented();
        return shown.width ? shown.at(shown.width / 2, shown.height / 2) & 0xFFFFFF : 0xFFFFFFFFu;
    }

    static constexpr uint32_t kMagenta = 0xFF00FF;

    fixtures::TempFolder folder;
};

TEST_F(MovieWindowTest, AMoviePlaysOnceInTheWindowInsteadOfTheGamesFramesAndEnds) {
    // Three seconds long, so that a heavily loaded machine still presents
    // some frames while it plays.
    fixtures::MovieSpec spec = ShortMovie();
    spec.frameColours.clear();
    for (int frame = 0; frame < 75; ++frame) spec.frameColours.push_back(kColours[frame % kColours.size()]);
    spec.audioFrames = 3 * 48000;
    const std::string path = write("seconds.avi", spec);
    g_GraMovie->play(path.c_str(), false);
    ASSERT_TRUE(g_GraMovie->isPlaying());
    int playingFrames = 0, movieFramesSeen = 0;
    const auto deadline = std::chrono::steady_clock::now() + fixtures::kWaitLimit;
    while (g_GraMovie->state.load() != Zant::GraMovie::kMovieIdle && std::chrono::steady_clock::now() < deadline) {
        if (!gameFrame()) continue;
        ++playingFrames;
        const Presented shown = readPresented();
        if (shown.width == 0) continue;  // nothing presented yet
        const uint32_t middle = shown.at(shown.width / 2, shown.height / 2) & 0xFFFFFF;
        ASSERT_FALSE(Near(middle, kMagenta)) << "the game's frame was presented while the movie played";
        if (!IsMovieColour(middle)) continue;
        ++movieFramesSeen;
        // The 4:3 picture keeps its aspect in the 16:9 window: black beside it.
        EXPECT_EQ(shown.at(2, shown.height / 2) & 0xFFFFFF, 0u);
    }
    EXPECT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMovieIdle) << "the movie did not end";
    EXPECT_GT(playingFrames, 0);
    // A slow machine (a sanitizer build) may spend the whole second in one
    // frame; the looped movie below shows its pictures for certain.
    if (playingFrames >= 10) {
        EXPECT_GT(movieFramesSeen, 0) << "no picture of the movie was shown in " << playingFrames << " frames";
    }
    EXPECT_TRUE(g_GraMovie->outputsReady.load());
    // Ended: the game's frames are presented again.
    presentColor(0xFF, 0x00, 0xFF);
    const Presented after = readPresented();
    EXPECT_TRUE(Near(after.at(after.width / 2, after.height / 2) & 0xFFFFFF, kMagenta));
}

TEST_F(MovieWindowTest, ALoopedMovieRestartsUntilStoppedAndPausingShowsTheGame) {
    const std::string path = write("short.avi", ShortMovie());
    g_GraMovie->play(path.c_str(), true);
    ASSERT_TRUE(FramesUntil([] { return g_GraMovie->state.load() == Zant::GraMovie::kMoviePlaying; }));
    ASSERT_NE(g_GraMovie->displayControl, nullptr);
    Zant::GraMovie::CGraMovieVideoOutput* picture = g_GraMovie->displayControl;
    // Three times as many pictures as the movie has: it went round.
    const uint32_t wanted = static_cast<uint32_t>(kColours.size()) * 3;
    // A present shows at most one picture, the newest that is due. On a slow
    // machine (a sanitizer build) a present may take longer than the whole
    // movie, so the wait gives up only once it both ran out of time and
    // presented many game frames for every picture wanted.
    const int frameLimit = static_cast<int>(wanted) * 20;
    const auto deadline = std::chrono::steady_clock::now() + fixtures::kWaitLimit;
    int movieFramesSeen = 0;
    for (int frames = 0; picture->framesShown() < wanted; ++frames) {
        if (frames >= frameLimit && std::chrono::steady_clock::now() >= deadline) break;
        ASSERT_TRUE(gameFrame()) << "a looped movie stopped playing";
        const Presented shown = readPresented();
        if (shown.width == 0) continue;  // nothing presented yet
        const uint32_t colour = shown.at(shown.width / 2, shown.height / 2) & 0xFFFFFF;
        ASSERT_FALSE(Near(colour, kMagenta)) << "the game's frame was presented while the movie played";
        if (!IsMovieColour(colour)) continue;
        ++movieFramesSeen;
        // The 4:3 picture keeps its aspect in the 16:9 window: black beside it.
        EXPECT_EQ(shown.at(2, shown.height / 2) & 0xFFFFFF, 0u);
    }
    EXPECT_GE(picture->framesShown(), wanted);
    EXPECT_GT(movieFramesSeen, 0) << "no picture of the movie was shown";

    g_GraMovie->togglePause();
    EXPECT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMoviePaused);
    EXPECT_FALSE(gameFrame());
    const Presented paused = readPresented();
    EXPECT_TRUE(Near(paused.at(paused.width / 2, paused.height / 2) & 0xFFFFFF, kMagenta));
    g_GraMovie->togglePause();
    EXPECT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMoviePlaying);

    g_GraMovie->stop();
    EXPECT_FALSE(g_GraMovie->isPlaying());
    UpdateMovie();
    EXPECT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMovieIdle);
}

TEST_F(MovieWindowTest, ThePictureProgramsAgreeWithTheirTables) {
    int count = 0;
    for (const platform::gpu::StoredProgram* entry = platform::gpu::StoredProgram::first(); entry;
         entry = entry->next()) {
        if (std::string(entry->code().name).rfind("movie.", 0) != 0) continue;
        char message[2048];
        EXPECT_EQ(platform::gpu::CheckStoredProgram(g_GraMgr->device, &entry->code(), sizeof(platform::gpu::ShaderCode),
                                                    message, sizeof message),
                  platform::gpu::kOk)
            << message;
        ++count;
    }
    EXPECT_EQ(count, 2);
}

TEST_F(MovieWindowTest, RepaintShowsTheLastPictureAgain) {
    const std::string path = write("short.avi", ShortMovie());
    g_GraMovie->play(path.c_str(), true);
    ASSERT_TRUE(FramesUntil([] {
        return g_GraMovie->displayControl && g_GraMovie->displayControl->framesShown() > 0;
    }));
    g_GraMovie->togglePause();
    presentColor(0xFF, 0x00, 0xFF);  // paused: the game's frame shows
    ASSERT_TRUE(Near(middle(), kMagenta));
    g_GraMovie->repaint();
    EXPECT_TRUE(IsMovieColour(middle()));
    g_GraMovie->close();
    EXPECT_EQ(g_GraMovie->state.load(), Zant::GraMovie::kMovieIdle);
    EXPECT_EQ(g_GraMovie->session, nullptr);
}

}  // namespace
}  // namespace gramovie_test
