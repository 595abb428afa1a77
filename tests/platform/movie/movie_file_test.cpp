// Movie files read sample by sample: pictures, sound, streams, reading
// again from the start, and files that are not what they should be.

#include <filesystem>
#include <fstream>

#include "tests/platform/movie/movie_test_support.h"

namespace movie_test {
namespace {

struct Decoded {
    std::vector<pm::VideoFrame> frames;
    std::vector<pm::AudioBuffer> sound;
    uint64_t soundFrames = 0;
    // The result that stopped the pass. It is still kOk when the limit ran out first, so
    // kEndOfStream here proves that the file was read to its end.
    pm::Result end = pm::kOk;
};

// Calls read() until it gives something other than kOk or the limit is used up. The limit counts
// samples of both kinds, so 3 may mean two pictures and one sound block. The one Sample is used
// for every call, which is why its picture or sound is copied out before the next.
Decoded ReadAll(pm::MovieFile& file, size_t limit = 100000) {
    Decoded decoded;
    pm::Sample sample{};
    for (size_t i = 0; i < limit; ++i) {
        decoded.end = file.read(&sample);
        if (decoded.end != pm::kOk) break;
        if (sample.kind == pm::StreamKind::Video) {
            decoded.frames.push_back(sample.video);
        } else {
            decoded.soundFrames += sample.audio.frames;
            decoded.sound.push_back(sample.audio);
        }
    }
    return decoded;
}

// A failed open is reported here with its path, but the function still returns, with whatever the
// call left in the pointer. Callers therefore assert on the pointer before they use it.
std::unique_ptr<pm::MovieFile> Open(const std::string& path, const char* contentType = nullptr) {
    std::unique_ptr<pm::MovieFile> file;
    EXPECT_EQ(pm::MovieFile::Open(path.c_str(), contentType, &file), pm::kOk) << path;
    return file;
}

// One container with the codecs to write into it. The name serves both as the file extension and
// as the test's name, so it can differ from the container name given to the writer, as mkv does
// from matroska.
struct ContainerCase {
    const char* name;
    const char* container;
    const char* videoCodec;
    const char* audioCodec;
    bool exactSound;  // uncompressed: every sample comes back as written
};

// GoogleTest finds this by its name and argument types and prints the case by name in its messages
// instead of dumping the struct's bytes.
void PrintTo(const ContainerCase& c, std::ostream* out) { *out << c.name; }

class MovieFileContainerTest : public MovieTest, public testing::WithParamInterface<ContainerCase> {};

}  // namespace

TEST_P(MovieFileContainerTest, GivesEveryFrameWithItsColourAndTimeAndTheSoundAlongside) {
    const ContainerCase& c = GetParam();
    fixtures::MovieSpec spec;
    spec.container = c.container;
    spec.videoCodec = c.videoCodec;
    spec.audioCodec = c.audioCodec;
    // Six different colours make a lost, repeated or swapped picture visible, and pure red and
    // pure blue show exchanged channels.
    spec.frameColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080, 0x000000};
    spec.audioFrames = 11520;  // 0.24 s, as long as the pictures
    const std::string path = write(std::string("movie.") + c.name, spec);
    auto file = Open(path);
    ASSERT_TRUE(file);

    ASSERT_EQ(file->streamCount(), 2u);
    int video = 0, audio = 0;
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(file->stream(i).selected);
        video += file->stream(i).kind == pm::StreamKind::Video;
        audio += file->stream(i).kind == pm::StreamKind::Audio;
    }
    EXPECT_EQ(video, 1);
    EXPECT_EQ(audio, 1);
    ASSERT_TRUE(file->hasVideo());
    ASSERT_TRUE(file->hasAudio());
    const pm::VideoFormat format = file->videoFormat();
    EXPECT_EQ(format.width, 64u);
    EXPECT_EQ(format.height, 48u);
    EXPECT_EQ(format.frameRateNumerator / format.frameRateDenominator, 25u);
    EXPECT_EQ(file->audioFormat().sampleRate, 48000u);
    EXPECT_EQ(file->audioFormat().channels, 2u);
    EXPECT_EQ(file->audioFormat().bitsPerSample, 16u);
    EXPECT_NEAR(static_cast<double>(file->duration()), 0.24 * pm::kTimeUnitsPerSecond, 0.05 * pm::kTimeUnitsPerSecond);

    const Decoded decoded = ReadAll(*file);
    EXPECT_EQ(decoded.end, pm::kEndOfStream);
    ASSERT_EQ(decoded.frames.size(), spec.frameColours.size());
    for (size_t i = 0; i < decoded.frames.size(); ++i) {
        const pm::VideoFrame& frame = decoded.frames[i];
        EXPECT_EQ(frame.width, 64u);
        EXPECT_EQ(frame.height, 48u);
        // A picture is packed RGBA with no padding between rows: 64 * 48 * 4 = 12288 bytes. The
        // check stops the test because a byte is read directly below.
        ASSERT_EQ(frame.rgba.size(), 64u * 48u * 4u);
        EXPECT_EQ(frame.time, FrameTime(static_cast<int>(i))) << "frame " << i;
        EXPECT_EQ(frame.duration, FrameTime(1));
        EXPECT_TRUE(NearColour(MiddleColour(frame), spec.frameColours[i]))
            << "frame " << i << ": " << Hex(MiddleColour(frame));
        EXPECT_EQ(frame.rgba[3], 255);
    }

    // The sound: in order, each block where the one before ended (to the
    // millisecond that some containers keep).
    ASSERT_FALSE(decoded.sound.empty());
    int64_t expectedTime = decoded.sound.front().time;
    EXPECT_EQ(expectedTime, 0);
    for (const pm::AudioBuffer& block : decoded.sound) {
        EXPECT_NEAR(static_cast<double>(block.time), static_cast<double>(expectedTime), 10000.0);
        EXPECT_EQ(block.samples.size(), size_t{block.frames} * 2);
        // The next time is worked out from this block's own stamp, not from a running sum. Each
        // joint is thus judged alone, and small rounding steps cannot add up over the file. A
        // block of 4800 frames at 48000 Hz moves it on by 0.1 s.
        expectedTime = block.time + int64_t{block.frames} * pm::kTimeUnitsPerSecond / 48000;
    }
    if (c.exactSound) {
        ASSERT_EQ(decoded.soundFrames, spec.audioFrames);
        // The position counts on across blocks, so the comparison does not depend on how the
        // reader cuts the sound. Differences are summed and checked once, since a shift by one
        // frame could otherwise print up to 23040 failures.
        uint32_t at = 0;
        size_t wrong = 0;
        for (const pm::AudioBuffer& block : decoded.sound) {
            for (uint32_t i = 0; i < block.frames; ++i, ++at) {
                wrong += block.samples[2 * i] != fixtures::MovieSoundSample(at, 0);
                wrong += block.samples[2 * i + 1] != fixtures::MovieSoundSample(at, 1);
            }
        }
        EXPECT_EQ(wrong, 0u);
    } else {
        // Lossy coders work in blocks and drop their start-up delay.
        EXPECT_NEAR(static_cast<double>(decoded.soundFrames), spec.audioFrames, 1024.0);
    }
}

// The last argument names each test after its case. GoogleTest accepts only letters, digits and
// underscores there, which new case names must keep to.
INSTANTIATE_TEST_SUITE_P(Containers, MovieFileContainerTest,
                         testing::Values(ContainerCase{"mp4", "mp4", "mpeg4", "aac", false},
                                         ContainerCase{"avi", "avi", "mjpeg", "pcm_s16le", true},
                                         ContainerCase{"mov", "mov", "mpeg4", "pcm_s16le", true},
                                         ContainerCase{"mkv", "matroska", "mjpeg", "pcm_s16le", true}),
                         [](const testing::TestParamInfo<ContainerCase>& info) { return info.param.name; });

TEST_F(MovieTest, SoundOnlyFilesHaveNoPictures) {
    struct Case {
        const char* name;
        const char* container;
        const char* codec;
        uint32_t channels;
        uint32_t expectedChannels;
        bool exact;
    };
    // A six-channel file is expected to come out as two channels, while mono stays mono. The
    // number of frames does not change with the channels, so the exact cases all give 4800.
    const Case cases[] = {{"tone.wav", "wav", "pcm_s16le", 2, 2, true},
                          {"mono.wav", "wav", "pcm_s16le", 1, 1, true},
                          {"surround.wav", "wav", "pcm_s16le", 6, 2, true},
                          {"tone.m4a", "mp4", "aac", 2, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::MovieSpec spec;
        spec.container = c.container;
        spec.videoCodec.clear();
        spec.audioCodec = c.codec;
        spec.channels = c.channels;
        spec.audioFrames = 4800;
        auto file = Open(write(c.name, spec));
        ASSERT_TRUE(file);
        EXPECT_FALSE(file->hasVideo());
        EXPECT_TRUE(file->hasAudio());
        ASSERT_EQ(file->streamCount(), 1u);
        EXPECT_EQ(file->stream(0).kind, pm::StreamKind::Audio);
        EXPECT_EQ(file->videoFormat().width, 0u);
        EXPECT_EQ(file->audioFormat().channels, c.expectedChannels);
        const Decoded decoded = ReadAll(*file);
        EXPECT_EQ(decoded.end, pm::kEndOfStream);
        EXPECT_TRUE(decoded.frames.empty());
        if (c.exact) {
            EXPECT_EQ(decoded.soundFrames, 4800u);
        } else {
            EXPECT_NEAR(static_cast<double>(decoded.soundFrames), 4800.0, 1024.0);
        }
        for (const pm::AudioBuffer& block : decoded.sound) {
            EXPECT_EQ(block.samples.size(), size_t{block.frames} * c.expectedChannels);
        }
        // With one channel, sample 1 belongs to frame 1. If mono had been doubled to stereo, it
        // would be the right-hand copy of frame 0 instead.
        if (c.exact && c.channels == 1) {
            EXPECT_EQ(decoded.sound[0].samples[1], fixtures::MovieSoundSample(1, 0));
        }
    }
}

TEST_F(MovieTest, ReadsTheSameSamplesAgainAfterGoingBackToTheStart) {
    for (const char* container : {"mp4", "avi"}) {
        SCOPED_TRACE(container);
        fixtures::MovieSpec spec;
        spec.container = container;
        spec.videoCodec = std::string(container) == "mp4" ? "mpeg4" : "mjpeg";
        spec.audioCodec = std::string(container) == "mp4" ? "aac" : "pcm_s16le";
        auto file = Open(write(std::string("loop.") + container, spec));
        ASSERT_TRUE(file);
        const Decoded first = ReadAll(*file);
        // The file stands at its end here, yet the missing sample is what gets reported, so the
        // argument is judged before the position.
        EXPECT_EQ(file->read(nullptr), pm::kInvalidArgument);
        pm::Sample sample{};
        EXPECT_EQ(file->read(&sample), pm::kEndOfStream);  // and stays at the end

        // From the end, and from the middle.
        for (size_t partial : {size_t{0}, size_t{3}}) {
            if (partial) ReadAll(*file, partial);
            ASSERT_EQ(file->seekToStart(), pm::kOk);
            const Decoded again = ReadAll(*file);
            EXPECT_EQ(again.end, pm::kEndOfStream);
            ASSERT_EQ(again.frames.size(), first.frames.size());
            for (size_t i = 0; i < again.frames.size(); ++i) {
                EXPECT_EQ(again.frames[i].time, first.frames[i].time);
                EXPECT_EQ(MiddleColour(again.frames[i]), MiddleColour(first.frames[i]));
            }
            EXPECT_EQ(again.soundFrames, first.soundFrames);
            ASSERT_FALSE(again.sound.empty());
            EXPECT_EQ(again.sound.front().time, 0);
        }
    }
}

TEST_F(MovieTest, AContentTypeOnlySteersTheFormat) {
    fixtures::MovieSpec spec;
    spec.container = "avi";
    spec.videoCodec = "mjpeg";
    spec.audioCodec = "pcm_s16le";
    const std::string path = write("movie.avi", spec);
    // The file is an AVI each time. Its right type, two types of other formats and one that names
    // no movie at all must give the same number of pictures, so the type is a hint that the
    // contents overrule.
    for (const char* type : {"video/x-msvideo", "video/mp4", "video/x-ms-wmv", "text/plain"}) {
        auto file = Open(path, type);
        ASSERT_TRUE(file) << type;
        EXPECT_EQ(ReadAll(*file).frames.size(), spec.frameColours.size()) << type;
    }
}

TEST_F(MovieTest, AWindowsStylePathFindsTheFile) {
    fixtures::MovieSpec spec;
    spec.container = "avi";
    spec.videoCodec = "mjpeg";
    spec.audioCodec.clear();
    std::filesystem::create_directories(folder_.path() / "Data" / "Movie");
    write("Data/Movie/Op_En.avi", spec);
    std::unique_ptr<pm::MovieFile> file;
    // Only the part after the temporary folder is respelled: backslashes for slashes, and other
    // case in both folders, the name and the extension.
    const std::string path = folder_.path().string() + "\\data\\movie\\op_en.AVI";
    EXPECT_EQ(pm::MovieFile::Open(path.c_str(), nullptr, &file), pm::kOk);
    EXPECT_TRUE(file);
}

TEST_F(MovieTest, FilesThatAreNoMoviesFailToOpen) {
    std::unique_ptr<pm::MovieFile> file;
    EXPECT_EQ(pm::MovieFile::Open(folder_.file("missing.mp4").c_str(), nullptr, &file), pm::kFileNotFound);
    EXPECT_FALSE(file);
    EXPECT_EQ(pm::MovieFile::Open(nullptr, nullptr, &file), pm::kInvalidArgument);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::string text = "This is a text file and no movie at all.\n";
    // The last case is a RIFF header alone: its length field says that 16 bytes follow, but only
    // the four of the form type do.
    const Case cases[] = {{"empty.mp4", {}},
                          {"text.mp4", std::vector<uint8_t>(text.begin(), text.end())},
                          {"noise.avi", fixtures::PatternBytes(20000, 7)},
                          {"header_only.avi", {'R', 'I', 'F', 'F', 0x10, 0, 0, 0, 'A', 'V', 'I', ' '}}};
    for (const Case& c : cases) {
        const std::string path = folder_.file(c.name);
        fixtures::WriteFileBytes(path, c.bytes);
        // Each file is offered as video/mp4, so a promising type must not make bad contents pass.
        // The pointer is shared by all cases and has to stay empty after each.
        EXPECT_EQ(pm::MovieFile::Open(path.c_str(), "video/mp4", &file), pm::kUnsupportedByteStreamType) << c.name;
        EXPECT_FALSE(file) << c.name;
    }
}

TEST_F(MovieTest, ACutShortFileFailsToOpenOrEndsEarly) {
    struct Case {
        const char* container;
        const char* videoCodec;
        const char* audioCodec;
    };
    const Case cases[] = {{"mp4", "mpeg4", "aac"}, {"avi", "mjpeg", "pcm_s16le"}, {"matroska", "mjpeg", "aac"}};
    for (const Case& c : cases) {
        fixtures::MovieSpec spec;
        spec.container = c.container;
        spec.videoCodec = c.videoCodec;
        spec.audioCodec = c.audioCodec;
        spec.frameColours.assign(12, 0x3080C0);
        spec.audioFrames = 23040;
        const std::vector<uint8_t> whole = fixtures::ReadFileBytes(write(std::string("whole.") + c.container, spec));
        // Above 1000 bytes even the 1 percent cut leaves at least 10 bytes, so no round repeats
        // the empty-file case.
        ASSERT_GT(whole.size(), 1000u);
        for (int percent : {1, 10, 35, 60, 85, 99}) {
            SCOPED_TRACE(std::string(c.container) + " cut at " + std::to_string(percent) + "%");
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(
                                                                              whole.size() * percent / 100));
            const std::string path = folder_.file(std::string("cut.") + c.container);
            fixtures::WriteFileBytes(path, cut);
            // Declared inside the loop so that the movie of one round is released before the next
            // round overwrites the same file name.
            std::unique_ptr<pm::MovieFile> file;
            const pm::Result opened = pm::MovieFile::Open(path.c_str(), nullptr, &file);
            // Headers first: a file cut late still plays what it has.
            const bool headersFirst = std::string(c.container) != "mp4";
            // Below 60 percent, and for mp4 at every cut, both outcomes are accepted: a refusal to
            // open or a shorter movie.
            if (headersFirst && percent >= 60) {
                EXPECT_EQ(opened, pm::kOk);
            }
            if (opened != pm::kOk) {
                EXPECT_EQ(opened, pm::kUnsupportedByteStreamType);
                continue;
            }
            // The limit bounds a reader that would keep giving samples from a damaged file. The
            // next check would then fail, because the result is still kOk.
            const Decoded decoded = ReadAll(*file, 1000);
            EXPECT_EQ(decoded.end, pm::kEndOfStream);
            EXPECT_LE(decoded.frames.size(), spec.frameColours.size());
            if (headersFirst && percent >= 60) {
                EXPECT_GT(decoded.frames.size(), 0u);
            }
            // What does come out must be whole: a picture damaged by the cut may look wrong, but
            // it must have all the bytes that its own width and height need.
            for (const pm::VideoFrame& frame : decoded.frames) {
                EXPECT_EQ(frame.rgba.size(), size_t{frame.width} * frame.height * 4);
            }
        }
    }
}

}  // namespace movie_test
