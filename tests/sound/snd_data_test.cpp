// Sound data: the header and chunk checks, loading from files (whole and
// partly), images in memory, text records, and the release of a record
// whose reads are still in flight.
#include <cstring>

#include "sound/snd_wave.h"
#include "tests/sound/sound_fixture.h"

namespace {

using namespace soundtest;
using Zant::Sound::CSndHeader;
using Zant::Sound::CWaveChunk;

// --- Header ---------------------------------------------------------------------------

struct HeaderCase {
    const char* name;
    CSndHeader header;
    // How many bytes really follow the header, against which its data size is checked.
    uint64_t available;
    bool sound;
};

TEST(SndHeaderTest, HeaderMustFitTheBytesThatFollowIt) {
    // Each refused case breaks one rule. In partsWrap32Bits the sizes 0xFFFFFFF0 and 0x20 add up
    // to 0x10 in 32 bits, which would pass as less than 300, so the sum must be made in a wider
    // type or checked step by step. A rate of 0 is refused for codecs 5 and 7 but accepted for
    // codec 2.
    const HeaderCase cases[] = {
        {"fits", {5, 300, 22050, 0, 100, {100, 100, 100}}, 300, true},
        {"spareBytes", {5, 300, 22050, 0, 100, {0, 200, 0}}, 1000, true},
        {"dataBeyondFile", {5, 301, 22050, 0, 100, {0, 200, 0}}, 300, false},
        {"partsBeyondData", {5, 300, 22050, 0, 100, {100, 100, 101}}, 300, false},
        {"partsWrap32Bits", {5, 300, 22050, 0, 100, {0xFFFFFFF0u, 0x20, 0}}, 300, false},
        {"riffWithoutRate", {5, 300, 0, 0, 100, {0, 300, 0}}, 300, false},
        {"oggWithoutRate", {7, 300, 0, 0, 100, {0, 300, 0}}, 300, false},
        {"otherCodecWithoutRate", {2, 300, 0, 0, 100, {0, 0, 0}}, 300, true},
    };
    for (const HeaderCase& c : cases) EXPECT_EQ(Zant::Sound::IsSndHeaderSound(c.header, c.available), c.sound) << c.name;
}

TEST(SndHeaderTest, FieldsAreReadLittleEndian) {
    fixtures::SoundFile file;
    file.codec = 7;
    file.sampleRate = 44100;
    file.stereo = true;
    // Four different bytes, so that any wrong byte order gives another number.
    file.sampleCount = 0x01020304;
    file.parts[0] = {1, 2, 3};
    file.parts[2] = {4};
    const std::vector<uint8_t> bytes = fixtures::MakeSoundFile(file);
    const CSndHeader header = Zant::Sound::DecodeSndHeader(bytes.data());
    EXPECT_EQ(header.codec, 7u);
    // The sum of the parts, 3 + 0 + 1; the fixture fills it in from their contents.
    EXPECT_EQ(header.dataSize, 4u);
    EXPECT_EQ(header.sampleRate, 44100);
    EXPECT_EQ(header.stereo, 1);
    EXPECT_EQ(header.sampleCount, 0x01020304u);
    EXPECT_EQ(header.partSize[0], 3u);
    EXPECT_EQ(header.partSize[1], 0u);
    EXPECT_EQ(header.partSize[2], 1u);
}

// --- RIFF/WAVE parts ----------------------------------------------------------------------

std::vector<uint8_t> PcmFormat() { return fixtures::WaveFormatBytes(1, 1, 22050, 44100, 2, 16); }

// An 18-byte ADPCM format whose extra-size field claims 32 bytes that are not there.
std::vector<uint8_t> FormatClaimingExtra() {
    std::vector<uint8_t> body = fixtures::WaveFormatBytes(2, 1, 22050, 11155, 256, 4, {}, true);
    // Offset 16 is the low byte of the extra size, straight after the 16 fixed bytes. The body
    // ends at 18, so none of the 32 bytes exist.
    body[16] = 32;
    return body;
}

struct ChunkCase {
    const char* name;
    std::vector<uint8_t> part;
    // True only if the chunk is found and can also be read as a format, so a chunk that is present
    // but damaged counts as false.
    bool hasFormat;
    bool hasData;
};

TEST(WaveChunkTest, WalkFindsChunksOnlyInsideThePart) {
    const std::vector<uint8_t> samples(64, 0x11);
    std::vector<uint8_t> notRiff = fixtures::MakeRiff({{"fmt ", PcmFormat()}, {"data", samples}});
    // Everything but the tag stays valid, so the tag alone must make the walk find nothing.
    std::memcpy(notRiff.data(), "RIFX", 4);
    std::vector<uint8_t> cut = fixtures::MakeRiff({{"fmt ", PcmFormat()}, {"data", samples}});
    // The data chunk comes last, so this leaves it 63 of the 64 bytes it claims.
    cut.resize(cut.size() - 1);
    // The sizes are chosen to mislead the walk. A RIFF size of 3 must not stop it, since the
    // length of the part decides. A data size of 0xFFFFFFF8 would wrap if added to an offset in 32
    // bits. The LIST size 0x7FFFFFFF leads past the end, so the format behind it must stay
    // unfound. A format of 15 bytes is one short of the fixed fields. A bad format does not keep
    // the data chunk from being found.
    const ChunkCase cases[] = {
        {"plain", fixtures::MakeRiff({{"fmt ", PcmFormat()}, {"data", samples}}), true, true},
        {"otherChunksSkipped",
         fixtures::MakeRiff({{"LIST", std::vector<uint8_t>(10, 0)}, {"fmt ", PcmFormat()}, {"fact", {1, 0, 0, 0}},
                             {"data", samples}}),
         true, true},
        {"riffSizeIgnored", fixtures::MakeRiff({{"fmt ", PcmFormat()}, {"data", samples}}, 3), true, true},
        {"noFormat", fixtures::MakeRiff({{"data", samples}}), false, true},
        {"noData", fixtures::MakeRiff({{"fmt ", PcmFormat()}}), true, false},
        {"notRiff", notRiff, false, false},
        {"dataRunsPastThePart", cut, true, false},
        {"dataSizeHuge", fixtures::MakeRiff({{"fmt ", PcmFormat()}, {"data", samples, 0xFFFFFFF8u}}), true, false},
        {"skipRunsPastThePart", fixtures::MakeRiff({{"LIST", {0, 0}, 0x7FFFFFFF}, {"fmt ", PcmFormat()}}), false,
         false},
        {"formatTooShort", fixtures::MakeRiff({{"fmt ", std::vector<uint8_t>(15, 1)}, {"data", samples}}), false,
         true},
        {"formatExtraPastChunk", fixtures::MakeRiff({{"fmt ", FormatClaimingExtra()}, {"data", samples}}), false,
         true},
        {"empty", {}, false, false},
        {"headerOnly", {'R', 'I', 'F', 'F'}, false, false},
    };
    for (const ChunkCase& c : cases) {
        CWaveChunk chunk;
        // For the empty case the pointer may be null and the size is 0, so the walk must check the
        // size before it reads the tag.
        const bool foundFormat = Zant::Sound::FindWaveChunk(c.part.data(), static_cast<uint32_t>(c.part.size()),
                                                            "fmt ", &chunk);
        platform::audio::WaveFormat format;
        const bool format16 = foundFormat && Zant::Sound::ReadWaveFormat(chunk, &format);
        EXPECT_EQ(format16, c.hasFormat) << c.name;
        // Searches the whole part again from its start, so the answer does not depend on how the
        // format search ended.
        const bool foundData = Zant::Sound::FindWaveChunk(c.part.data(), static_cast<uint32_t>(c.part.size()),
                                                          "data", &chunk);
        EXPECT_EQ(foundData, c.hasData) << c.name;
        // Whatever sizes the chunks claim, a chunk that is found has to lie wholly inside the
        // part.
        if (foundData) {
            EXPECT_GE(chunk.data, c.part.data());
            EXPECT_LE(chunk.data + chunk.size, c.part.data() + c.part.size()) << c.name;
        }
    }
}

TEST(WaveChunkTest, FormatExtraBytesMustBeInTheChunk) {
    std::vector<uint8_t> body = fixtures::WaveFormatBytes(2, 1, 22050, 11155, 256, 4, std::vector<uint8_t>(32, 7));
    CWaveChunk chunk{body.data(), static_cast<uint32_t>(body.size())};
    platform::audio::WaveFormat format;
    ASSERT_TRUE(Zant::Sound::ReadWaveFormat(chunk, &format));
    EXPECT_EQ(format.formatTag, 2);
    EXPECT_EQ(format.blockAlign, 256);
    EXPECT_EQ(format.extraSize, 32);
    // The extra bytes are not copied: the format points into the chunk, past 16 fixed bytes and
    // the 2 of the size field, and is good only as long as the chunk's bytes are.
    EXPECT_EQ(format.extra, body.data() + 18);
    // From 18 + 32 = 50 bytes down to 49.
    chunk.size -= 1;  // the extra size now claims a byte past the chunk
    EXPECT_FALSE(Zant::Sound::ReadWaveFormat(chunk, &format));
}

// --- Records -----------------------------------------------------------------------------

class SndDataTest : public SoundTest {};

TEST_F(SndDataTest, OtherCodecIsReadPartlyUnlessAskedToReadWhole) {
    startSound();
    fixtures::SoundFile file;
    file.codec = 2;
    file.sampleRate = 22050;
    // 1000 bytes more than the 0x24000 that a partial read takes, so that the two ways of loading
    // give different sizes: 147456 and 148456 bytes.
    file.parts[1] = fixtures::PatternBytes(0x24000 + 1000, 3);
    writeFile("big.qbsd", fixtures::MakeSoundFile(file));
    for (bool whole : {false, true}) {
        CSndDataPtr data = mgr().loadData("big.qbsd", whole);
        ASSERT_TRUE(data);
        // loadData returns before the file has been read; the record becomes ready while frames go
        // by.
        ASSERT_TRUE(FrameUntil([&] { return data->isReady(); }));
        EXPECT_FALSE(data->isRefused());
        EXPECT_EQ(data->loadState(), whole ? Zant::Sound::kSndLoadLoaded : Zant::Sound::kSndLoadPartly);
        // Both loads start at the beginning of the data, so the partial buffer is compared with
        // the first 0x24000 bytes of the same pattern.
        const uint32_t size = whole ? 0x24000 + 1000 : 0x24000;
        ASSERT_EQ(data->bufferSize(), size);
        EXPECT_EQ(std::memcmp(data->body(), file.parts[1].data(), size), 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data->body()) % Zant::Sound::kSndBufferAlignment, 0u);
        // The loop part lies partly beyond a partial buffer: it is not there.
        EXPECT_EQ(data->partSize(1), whole ? file.parts[1].size() : 0u);
    }
}

TEST_F(SndDataTest, PlayableCodecsAreReadWhole) {
    startSound();
    const std::vector<uint8_t> bytes = Sounds::riffPcm();
    writeFile("pcm.qbsd", bytes);
    // A partial load is asked for, but the RIFF codec overrides that and the whole file is read.
    CSndDataPtr data = mgr().loadData("pcm.qbsd", false);
    ASSERT_TRUE(data);
    ASSERT_TRUE(FrameUntil([&] { return data->isReady(); }));
    EXPECT_EQ(data->loadState(), Zant::Sound::kSndLoadLoaded);
    EXPECT_EQ(data->codec(), Zant::Sound::kSndCodecRiff);
    EXPECT_EQ(data->sampleRate(), kRate);
    ASSERT_EQ(data->bufferSize(), bytes.size() - Zant::Sound::kSndHeaderSize);
    // The buffer holds what follows the 28-byte header; the header itself is left out.
    EXPECT_EQ(std::memcmp(data->body(), bytes.data() + 28, data->bufferSize()), 0);
    EXPECT_TRUE(data->ownsBuffer());
}

TEST_F(SndDataTest, DamagedFilesAreRefused) {
    startSound();
    std::vector<uint8_t> longer = Sounds::riffPcm();
    // Byte 4 is the low byte of the data size, which follows the four bytes of the codec.
    longer[4] += 1;  // the data size claims a byte more than the file has
    fixtures::SoundFile overlapping;
    // Part 1 alone fills the data size of 100; the byte claimed for part 2 makes the sum 101.
    overlapping.parts[1] = fixtures::PatternBytes(100);
    overlapping.partSize[2] = 1;  // parts add up to more than the data size
    const std::pair<const char*, std::vector<uint8_t>> files[] = {
        {"longer.qbsd", longer},
        {"overlapping.qbsd", fixtures::MakeSoundFile(overlapping)},
        {"short.qbsd", std::vector<uint8_t>(27, 5)},
        {"empty.qbsd", {}},
    };
    // Taken before the first load, so that a record lost by any of the refused files shows at the
    // end.
    const uint32_t freeBefore = mgr().freeDataCount();
    for (const auto& [name, bytes] : files) {
        writeFile(name, bytes);
        CSndDataPtr data = mgr().loadData(name, false);
        // A damaged file still gives a record, because the damage is found only once the file has
        // been read. Callers have to ask isRefused() after isReady().
        ASSERT_TRUE(data) << name;
        ASSERT_TRUE(FrameUntil([&] { return data->isReady(); })) << name;
        EXPECT_TRUE(data->isRefused()) << name;
        for (uint32_t part = 0; part < 3; ++part) EXPECT_EQ(data->partSize(part), 0u) << name;
        // A player on refused data ends without a voice and goes back to the pool.
        mgr().playOneShot(data.get(), 1.0f, 1.0f, 0, 0, 0, 0);
    }
    // The players are waited for first, so that no record is still in use by one of them when the
    // records are counted.
    EXPECT_TRUE(FrameUntil([&] { return mgr().freePlayerCount() == mgr().playerCount(); }));
    EXPECT_EQ(mgr().freeDataCount(), freeBefore);
}

TEST_F(SndDataTest, MissingFileGivesNoData) {
    startSound();
    const uint32_t freeBefore = mgr().freeDataCount();
    // Unlike a damaged file, a missing one is known at once: the result is null and no record
    // stays taken from the pool.
    EXPECT_FALSE(mgr().loadData("absent.qbsd", false));
    EXPECT_FALSE(mgr().createData(Zant::File::CFileHandlePtr(), false));
    EXPECT_EQ(mgr().freeDataCount(), freeBefore);
}

TEST_F(SndDataTest, ImagesInMemoryAreUsedInPlace) {
    startSound();
    for (uint32_t codec : {fixtures::kSoundCodecRiff, fixtures::kSoundCodecOgg}) {
        std::vector<uint8_t> bytes = codec == fixtures::kSoundCodecRiff ? Sounds::riffPcm() : Sounds::ogg(0, 2000, 0);
        CSndDataPtr data = image(bytes);
        ASSERT_TRUE(data);
        // Pointers are compared with the image kept by the fixture, not with the local bytes,
        // because the record points into the kept one. That image must outlive the record.
        const std::vector<uint8_t>& held = images.back();
        // No frame has passed: with the bytes already in memory there is no read to wait for.
        EXPECT_TRUE(data->isReady());
        EXPECT_FALSE(data->ownsBuffer());
        EXPECT_EQ(data->body(), held.data() + 28);
        EXPECT_EQ(data->bufferSize(), held.size() - 28);
        if (codec == fixtures::kSoundCodecOgg) {
            // Not a codec used in place whole: a memory handle over the image, load state 2.
            EXPECT_EQ(data->loadState(), Zant::Sound::kSndLoadPartly);
            ASSERT_TRUE(data->file());
            EXPECT_EQ(data->file()->state(), Zant::File::kFileStateMemory);
            EXPECT_EQ(data->file()->data(), held.data());
        } else {
            // RIFF needs no file handle, as the whole image already serves as its buffer.
            EXPECT_EQ(data->loadState(), Zant::Sound::kSndLoadLoaded);
            EXPECT_FALSE(data->file());
        }
    }
}

TEST_F(SndDataTest, ImageSmallerThanItsHeaderSaysIsRefused) {
    startSound();
    const uint32_t freeBefore = mgr().freeDataCount();
    std::vector<uint8_t> bytes = Sounds::riffPcm();
    // One byte less than the header's data size needs; the next call has 27 bytes, too few for the
    // header itself.
    EXPECT_FALSE(mgr().createData(bytes.data(), bytes.size() - 1));
    EXPECT_FALSE(mgr().createData(bytes.data(), 27));
    // The cast selects the overload that takes an image in memory and its size.
    EXPECT_FALSE(mgr().createData(static_cast<const void*>(nullptr), 100));
    // All three refusals must leave the pool as it was.
    EXPECT_EQ(mgr().freeDataCount(), freeBefore);
}

TEST_F(SndDataTest, TextRecordsHoldAnUpperCasedCopy) {
    startSound();
    struct Case {
        const char* text;
        // Empty and null text both get the same default string, so a text record always has
        // something in its buffer.
        const char* stored;
    } cases[] = {{"t120l4cde", "T120L4CDE"}, {"", "T40L1R&R&R"}, {nullptr, "T40L1R&R&R"}};
    for (const Case& c : cases) {
        CSndDataPtr data = mgr().createData(c.text);
        ASSERT_TRUE(data);
        EXPECT_TRUE(data->isReady());
        EXPECT_EQ(data->codec(), Zant::Sound::kSndCodecText);
        EXPECT_EQ(data->header().dataSize, 0u);
        // Rate and count are the same for each text, whatever its length or tempo.
        EXPECT_EQ(data->sampleRate(), 22000);
        EXPECT_EQ(data->sampleCount(), 22000u);
        EXPECT_EQ(data->loadState(), Zant::Sound::kSndLoadLoaded);
        const size_t length = std::strlen(c.stored);
        // The text is followed by 32 zero bytes: the 9 characters of "T120L4CDE" give a buffer of
        // 41. The loop below checks each of the zeros.
        ASSERT_EQ(data->bufferSize(), length + 32);
        EXPECT_EQ(std::memcmp(data->body(), c.stored, length), 0);
        for (size_t i = length; i < length + 32; ++i) EXPECT_EQ(data->body()[i], 0);
    }
    // Nothing plays text here: the player ends and is reclaimed.
    CSndDataPtr text = mgr().createData("c");
    // A player is still handed out for text; it is the player's end that shows nothing was played.
    CSndPlayPtr player = play(text.get());
    ASSERT_TRUE(player);
    EXPECT_TRUE(FrameUntil([&] { return Finished(player); }));
}

TEST_F(SndDataTest, EmptyPoolGivesNoData) {
    // The second argument is the number of data records, here just two.
    startSound(96, 2);
    CSndDataPtr a = mgr().createData("a");
    CSndDataPtr b = mgr().createData("b");
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(mgr().createData("c"));
    // No read is under way for a text record, so its last release returns it to the pool at once
    // and the next createData succeeds.
    b.reset();
    EXPECT_TRUE(mgr().createData("c"));
}

TEST_F(SndDataTest, ReleaseDuringReadHoldsTheRecordUntilTheReadEnds) {
    // 16 records, 4 slots for held releases and a single worker.
    startSound(96, 16, 4, 1);
    writeFile("pcm.qbsd", Sounds::riffPcm());
    WorkerHold hold;
    // With the only worker blocked, the read queued by loadData cannot finish before
    // hold.release().
    holdWorkers(&hold, 1);
    CSndDataPtr data = mgr().loadData("pcm.qbsd", false);
    ASSERT_TRUE(data);
    // A plain pointer that holds no reference, so the record can be watched after the last
    // CSndDataPtr has gone.
    CSndData* record = data.get();
    data.reset();
    // The pending read may still write to the record, so it is held instead of going back to the
    // pool: 1 held, 15 of 16 free.
    EXPECT_EQ(mgr().heldDataCount(), 1u);
    EXPECT_EQ(mgr().freeDataCount(), 15u);
    // Frame after frame the record is let go and held again.
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        EXPECT_EQ(mgr().heldDataCount(), 1u);
        // The one reference is the hold's own. A count that grew from frame to frame would mean
        // the record is never let go.
        EXPECT_EQ(record->refCount(), 1);
    }
    hold.release();
    EXPECT_TRUE(FrameUntil([&] { return mgr().freeDataCount() == 16u; }));
    EXPECT_EQ(mgr().heldDataCount(), 0u);
    // Once back in the pool the record is empty again, with nothing left from the finished read.
    EXPECT_EQ(record->loadState(), Zant::Sound::kSndLoadEmpty);
}

TEST_F(SndDataTest, ReleasesBeyondTheHeldSlotsWaitBehindThem) {
    // As above but with a single slot, so three releases are more than it can take.
    startSound(96, 16, 1, 1);
    writeFile("pcm.qbsd", Sounds::riffPcm());
    WorkerHold hold;
    holdWorkers(&hold, 1);
    std::vector<CSndDataPtr> loads;
    // Loading the same file again shares nothing: three loads take three records, which leaves 13
    // of 16.
    for (int i = 0; i < 3; ++i) loads.push_back(mgr().loadData("pcm.qbsd", false));
    for (auto& data : loads) ASSERT_TRUE(data);
    // With one slot, the second and third final releases must neither re-run
    // themselves nor let the records go while their reads are queued.
    loads.clear();
    // The count includes the releases that wait behind the slot, so it is 3 although there is only
    // one slot.
    EXPECT_EQ(mgr().heldDataCount(), 3u);
    EXPECT_EQ(mgr().freeDataCount(), 13u);
    Frame();
    // A frame lets go of what it can, but with the reads still queued all three must be held
    // again.
    EXPECT_EQ(mgr().heldDataCount(), 3u);
    hold.release();
    // After the reads end, the waiting releases must be worked off too, not just the one in the
    // slot, or the count would stop short of 16.
    EXPECT_TRUE(FrameUntil([&] { return mgr().freeDataCount() == 16u; }));
    EXPECT_EQ(mgr().heldDataCount(), 0u);
}

}  // namespace
