/*
 * Finds a named chunk in a RIFF/WAVE part and turns a format chunk's bytes into a voice format.
 * Both functions clear their output first, so a failed search leaves a chunk without data, which
 * ReadWaveFormat rejects in turn. Chunk bodies are not copied: the pointers handed out last only
 * as long as the part.
 */
#include "sound/snd_wave.h"

#include <cstring>

#include "core/byte_order.h"

namespace Zant::Sound {

namespace {
constexpr uint32_t kChunkHeaderSize = 8;
constexpr uint32_t kFormTypeSize = 4;
}  // namespace

bool FindWaveChunk(const uint8_t* part, uint32_t partSize, const char* id, CWaveChunk* chunk) {
    *chunk = {};
    if (!part || partSize < kChunkHeaderSize || std::memcmp(part, "RIFF", 4) != 0) return false;
    // 64 bits, so that a chunk size near 4 GB cannot wrap the sums compared with partSize.
    uint64_t at = 0;
    while (at + kChunkHeaderSize <= partSize) {
        const uint8_t* header = part + at;
        const uint32_t size = Zant::Core::ReadU32(header + 4);
        if (std::memcmp(header, id, 4) == 0) {
            if (at + kChunkHeaderSize + size > partSize) return false;
            chunk->data = header + kChunkHeaderSize;
            chunk->size = size;
            return true;
        }
        // The RIFF form is entered, not skipped: its chunks follow its form type.
        const bool form = std::memcmp(header, "RIFF", 4) == 0;
        // With a 16-byte "fmt " chunk first, the walk visits offsets 0, 12 and 36.
        at += kChunkHeaderSize + (form ? kFormTypeSize : uint64_t(size));
    }
    return false;
}

bool ReadWaveFormat(const CWaveChunk& chunk, platform::audio::WaveFormat* format) {
    *format = {};
    if (!chunk.data || chunk.size < 16) return false;
    const uint8_t* bytes = chunk.data;
    format->formatTag = Zant::Core::ReadU16(bytes);
    format->channels = Zant::Core::ReadU16(bytes + 2);
    format->samplesPerSec = Zant::Core::ReadU32(bytes + 4);
    format->avgBytesPerSec = Zant::Core::ReadU32(bytes + 8);
    format->blockAlign = Zant::Core::ReadU16(bytes + 12);
    format->bitsPerSample = Zant::Core::ReadU16(bytes + 14);
    // Bodies of 16 or 17 bytes have no complete extra size field, so it stays cleared.
    if (chunk.size >= 18) {
        format->extraSize = Zant::Core::ReadU16(bytes + 16);
        if (uint32_t(18) + format->extraSize > chunk.size) return false;
        format->extra = format->extraSize ? bytes + 18 : nullptr;
    }
    return true;
}

}  // namespace Zant::Sound
