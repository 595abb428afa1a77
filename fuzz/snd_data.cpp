// Sound data from outside bytes, read as a sound image: the header checks,
// the part bounds of a record describing the image, the chunk walk and
// voice format of each RIFF/WAVE part, and each Ogg Vorbis part opened,
// decoded, sought and decoded again through the bounded memory callbacks.
// The image is copied into a buffer of exactly its size, so a read past any
// part or past the image is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio/xaudio2.h"
#include "sound/snd_data.h"
#include "sound/snd_ogg.h"
#include "sound/snd_wave.h"

namespace {

using namespace Zant::Sound;

// Bounds that keep each run fast.
constexpr uint32_t kMaxDecodedBytes = 1 << 16;
constexpr int kMaxReads = 256;
// What a player decodes at a time.
constexpr size_t kDecodeChunk = 4096;

void ReadWavePart(const uint8_t* part, uint32_t size) {
    CWaveChunk chunk;
    if (FindWaveChunk(part, size, "fmt ", &chunk)) {
        if (chunk.data < part || chunk.data + chunk.size > part + size) __builtin_trap();
        platform::audio::WaveFormat format;
        if (ReadWaveFormat(chunk, &format)) {
            if (format.extra && format.extra + format.extraSize > chunk.data + chunk.size) __builtin_trap();
            volatile bool playable = platform::audio::IsPlayableFormat(format);
            (void)playable;
        }
    }
    if (FindWaveChunk(part, size, "data", &chunk)) {
        if (chunk.data < part || chunk.data + chunk.size > part + size) __builtin_trap();
        volatile uint8_t sink = 0;
        if (chunk.size) sink = sink + chunk.data[0] + chunk.data[chunk.size - 1];
    }
}

uint32_t Decode(CSndOggStream* stream, std::vector<uint8_t>& buffer) {
    uint32_t total = 0;
    for (int i = 0; i < kMaxReads && total < kMaxDecodedBytes; ++i) {
        const int32_t got = stream->read(buffer.data(), static_cast<int32_t>(buffer.size()));
        if (got == 0) break;
        if (got > static_cast<int32_t>(buffer.size())) __builtin_trap();
        if (got > 0) total += static_cast<uint32_t>(got);
    }
    return total;
}

void ReadOggPart(const uint8_t* body, uint32_t offset, uint32_t size) {
    CSndOggStream* stream = CSndOggStream::open(nullptr, body, offset, size);
    if (!stream) return;
    volatile int32_t sink = stream->channels() + stream->rate();
    std::vector<uint8_t> buffer(kDecodeChunk);
    const int64_t total = stream->pcmTotal();
    sink = sink + static_cast<int32_t>(Decode(stream, buffer));
    if (stream->position() > stream->size()) __builtin_trap();
    if (total > 0) {
        stream->pcmSeek(total / 2);
        sink = sink + static_cast<int32_t>(Decode(stream, buffer));
        stream->pcmSeek(0);
        sink = sink + static_cast<int32_t>(Decode(stream, buffer));
        sink = sink + static_cast<int32_t>(stream->pcmTell());
    }
    stream->pcmSeek(total + 1);
    if (stream->position() > stream->size()) __builtin_trap();
    CSndOggStream::close(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kSndHeaderSize || size > UINT32_MAX) return 0;
    const std::vector<uint8_t> image(data, data + size);
    const CSndHeader header = DecodeSndHeader(image.data());
    const bool sound = IsSndHeaderSound(header, size - kSndHeaderSize);

    CSndData record;
    if (record.describe(image.data(), image.size()) != sound) __builtin_trap();
    if (!sound) return 0;
    const uint8_t* body = image.data() + kSndHeaderSize;
    for (uint32_t part = 0; part < kSndPartCount; ++part) {
        const uint32_t partSize = record.partSize(part);
        const uint32_t offset = record.partOffset(part);
        if (partSize == 0) continue;
        if (uint64_t(offset) + partSize > header.dataSize) __builtin_trap();
        // Every part is read both ways: the codec field is the input's to choose.
        ReadWavePart(body + offset, partSize);
        ReadOggPart(body, offset, partSize);
    }
    return 0;
}
