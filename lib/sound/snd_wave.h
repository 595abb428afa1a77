#pragma once
// Reading the RIFF/WAVE parts of sound data: the walk from a part's start to
// a chunk, and the voice format of its "fmt " chunk. Every size is checked
// against the part, so a damaged part gives no chunk rather than a read past
// its end.

#include <cstdint>

#include "platform/audio/xaudio2.h"

namespace Zant::Sound {

struct CWaveChunk {
    const uint8_t* data = nullptr;  // the chunk's body
    uint32_t size = 0;
};

// Walks the chunks of a part from its start to the first chunk named `id`
// (four characters). The "RIFF" chunk header is entered (its size counts as
// the 4 bytes of the form type), other chunks are skipped by their size plus
// 8. False when the part does not begin with "RIFF", when the walk runs past
// the part, or when the chunk found does not fit in the part.
bool FindWaveChunk(const uint8_t* part, uint32_t partSize, const char* id, CWaveChunk* chunk);

// The voice format of a "fmt " chunk body: at least 16 bytes; from 18 bytes
// on, the extra size field counts the bytes that follow it, which must be
// there. The format's extra bytes point into the chunk.
bool ReadWaveFormat(const CWaveChunk& chunk, platform::audio::WaveFormat* format);

}  // namespace Zant::Sound
