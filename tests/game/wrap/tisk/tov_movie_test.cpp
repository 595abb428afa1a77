// The presentation layer's movie calls over the engine's player: they act
// only on a playing movie, set the volume in tenths, and stop, pause and
// close the player as the opening screen expects.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/wrap/tisk/other/tov_movie.h"
#include "gramovie/movie.h"
#include "gramovie/movie_output.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/movie_writer.h"
#include "tests/fixtures/wait.h"

namespace tov_movie_test {
namespace {

using namespace std::chrono_literals;
using Zant::GraMovie::kMovieEnded;
using Zant::GraMovie::kMovieIdle;
using Zant::GraMovie::kMovieOpened;
using Zant::GraMovie::kMoviePaused;
using Zant::GraMovie::kMoviePlaying;

// A second and a half of sound alone: it plays without a graphics device.
fixtures::MovieSpec SoundOnlyMovie() {
    fixtures::MovieSpec spec;
    spec.container = "wav";
    spec.videoCodec = "";
    spec.audioCodec = "pcm_s16le";
    // The sample rate stays at the fixture's default; 72000 frames make a second and a half at
    // 48000 frames a second.
    spec.audioFrames = 72000;
    return spec;
}

// Brackets each test with InitMovie and TermMovie, because the calls under test act on the global
// player g_GraMovie.
class TovMovieTest : public testing::Test {
protected:
    // As a member, the test audio is in place before SetUp calls InitMovie and goes away after
    // TearDown has called TermMovie.
    fixtures::ScopedTestAudio mTestAudio;

    void SetUp() override {
        InitMovie();
        ASSERT_NE(g_GraMovie, nullptr);
    }
    void TearDown() override { TermMovie(); }

    // Plays the movie through the interface until the player has its sound.
    void startPlaying() {
        const std::string path = folder.file("sound.wav");
        std::string error;
        // A failed ASSERT returns from startPlaying alone, so the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE; otherwise they would go on without a movie.
        ASSERT_TRUE(fixtures::WriteMovie(path, SoundOnlyMovie(), &error)) << error;
        tovMoviePlay(path.c_str());
        ASSERT_EQ(g_GraMovie->state.load(), kMovieOpened);
        // An opened movie already counts as playing, before its state reaches kMoviePlaying.
        EXPECT_TRUE(tovMovieIsPlaying());
        EXPECT_FALSE(g_GraMovie->loop.load()) << "played once";
        // The test has to call UpdateMovie itself for the state to move on. The wait ends on any
        // state but kMovieOpened, so the check after it tells a started movie from one that has
        // already ended.
        ASSERT_TRUE(fixtures::WaitUntil([] {
            UpdateMovie();
            std::this_thread::sleep_for(2ms);
            return g_GraMovie->state.load() != kMovieOpened;
        }));
        ASSERT_EQ(g_GraMovie->state.load(), kMoviePlaying) << "ended while starting";
        ASSERT_NE(g_GraMovie->audioVolume, nullptr);
    }

    fixtures::TempFolder folder;
};

TEST(TovMovieWithoutPlayerTest, EveryCallAnswersZeroAndNothingPlays) {
    // This test has no fixture and so no InitMovie: the global player must be null, also when
    // tests of TovMovieTest ran before.
    ASSERT_EQ(g_GraMovie, nullptr);
    EXPECT_EQ(tovMovieSetRenderer(nullptr), 0);
    EXPECT_EQ(tovMoviePlay("Data/DATA/JP/op_movie_JP.mp4"), 0);
    EXPECT_FALSE(tovMovieIsPlaying());
    EXPECT_EQ(tovMovieUpdate(), 0);
    EXPECT_EQ(tovMovieSetVolume(5), 0);
    EXPECT_EQ(tovMoviePause(), 0);
    EXPECT_EQ(tovMovieStop(), 0);
    EXPECT_EQ(tovMovieBegin(), 0);
    EXPECT_EQ(tovMovieEnd(), 0);
    EXPECT_EQ(tovMovieTerm(), 0);
}

TEST_F(TovMovieTest, TheRendererIsKeptByThePlayer) {
    // The folder's address serves as a recognisable pointer that the test only compares. It is
    // taken out again at the end, so that the player does not keep a pointer to something that is
    // no renderer.
    auto* renderer = reinterpret_cast<Zant::Gra::Renderer::CGraRenderer*>(&folder);
    EXPECT_EQ(tovMovieSetRenderer(renderer), 0);
    EXPECT_EQ(g_GraMovie->renderer, renderer);
    tovMovieSetRenderer(nullptr);
}

TEST_F(TovMovieTest, StopAndVolumeDoNothingWithoutAPlayingMovie) {
    // 0.75 is no whole number of tenths, so a volume written by mistake would show: level 3 would
    // leave 0.3.
    g_GraMovie->volume = 0.75f;
    EXPECT_EQ(tovMovieSetVolume(3), 0);
    EXPECT_FLOAT_EQ(g_GraMovie->volume, 0.75f);
    EXPECT_EQ(tovMovieStop(), 0);
    EXPECT_EQ(tovMoviePause(), 0);
    EXPECT_EQ(tovMovieUpdate(), 0);
    EXPECT_EQ(g_GraMovie->state.load(), kMovieIdle);
    // A file that does not open leaves the player ended, not playing.
    tovMoviePlay(folder.file("missing.mp4").c_str());
    EXPECT_EQ(g_GraMovie->state.load(), kMovieEnded);
    EXPECT_FALSE(tovMovieIsPlaying());
    tovMovieStop();
    EXPECT_EQ(g_GraMovie->state.load(), kMovieEnded) << "not playing: left to the player's own step";
}

TEST_F(TovMovieTest, VolumeLevelsAreTenthsOfFullVolumeOnEveryChannel) {
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    struct Case {
        int32_t level;
        float volume;
    };
    // The levels fall to 0 and rise again to 3, which shows that a muted movie gets its sound
    // back.
    const Case cases[] = {{10, 1.0f}, {5, 0.5f}, {0, 0.0f}, {3, 0.3f}};
    // Use this pointer only before tovMovieStop, which leaves the player's audioVolume null.
    Zant::GraMovie::CGraMovieAudioOutput* sound = g_GraMovie->audioVolume;
    ASSERT_EQ(sound->getChannelCount(), 2u);
    for (const Case& c : cases) {
        EXPECT_EQ(tovMovieSetVolume(c.level), 0);
        EXPECT_FLOAT_EQ(g_GraMovie->volume, c.volume) << c.level;
        EXPECT_FLOAT_EQ(sound->channelVolume(0), c.volume) << c.level;
        EXPECT_FLOAT_EQ(sound->channelVolume(1), c.volume) << c.level;
    }
    EXPECT_EQ(tovMovieUpdate(), 0);
    tovMovieStop();
}

TEST_F(TovMovieTest, PauseHoldsAPlayingMovieAndKeepsAPausedOnePaused) {
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    EXPECT_EQ(tovMoviePause(), 0);
    EXPECT_EQ(g_GraMovie->state.load(), kMoviePaused);
    EXPECT_FALSE(tovMovieIsPlaying());
    EXPECT_EQ(tovMoviePause(), 0);
    EXPECT_EQ(g_GraMovie->state.load(), kMoviePaused);
    // Paused is not playing: the stop leaves it to the caller.
    tovMovieStop();
    EXPECT_EQ(g_GraMovie->state.load(), kMoviePaused);
    // Resuming shows that the stop left the movie open. It still plays when the test ends, so
    // TermMovie is what closes it.
    g_GraMovie->togglePause();
    ASSERT_EQ(g_GraMovie->state.load(), kMoviePlaying);
}

TEST_F(TovMovieTest, StopClosesAPlayingMovieAndASecondStopDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    EXPECT_EQ(tovMovieStop(), 0);
    EXPECT_EQ(g_GraMovie->state.load(), kMovieIdle);
    EXPECT_EQ(g_GraMovie->session, nullptr);
    EXPECT_EQ(g_GraMovie->audioVolume, nullptr);
    EXPECT_FALSE(tovMovieIsPlaying());
    EXPECT_EQ(tovMovieStop(), 0);
    EXPECT_EQ(g_GraMovie->state.load(), kMovieIdle);
}

TEST_F(TovMovieTest, AStopWhileStartingClosesTheMovie) {
    const std::string path = folder.file("sound.wav");
    ASSERT_TRUE(fixtures::WriteMovie(path, SoundOnlyMovie()));
    tovMoviePlay(path.c_str());
    // No UpdateMovie call comes between the play and the stop, so the movie is still starting when
    // it is closed.
    ASSERT_EQ(g_GraMovie->state.load(), kMovieOpened);
    tovMovieStop();
    EXPECT_EQ(g_GraMovie->state.load(), kMovieIdle);
    EXPECT_EQ(g_GraMovie->session, nullptr);
}

}  // namespace
}  // namespace tov_movie_test
