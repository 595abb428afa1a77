#pragma once
// One Ogg Vorbis part of a sound's body, decoded with libvorbisfile through
// memory callbacks that read only between the part's start and its end.

#include <cstdint>

#include "sound/snd_data.h"

namespace Zant::Sound {

class CSndOggStream {
public:
    // Opens the part [offset, offset + size) of the body. The stream holds a
    // reference to the data (when given) while it is open. Null when the
    // bytes are not an Ogg Vorbis stream or memory runs out.
    static CSndOggStream* open(CSndData* data, const uint8_t* body, uint32_t offset, uint32_t size);
    // Clears the decoder, drops the data reference and frees the stream.
    static void close(CSndOggStream* stream);

    int32_t channels();
    int32_t rate();
    // Sample frames of the whole stream, and the position; negative on failure.
    int64_t pcmTotal();
    int64_t pcmTell();
    // 0 on success.
    int32_t pcmSeek(int64_t frame);
    // Decodes up to `bytes` bytes of 16-bit signed little-endian samples:
    // the bytes given, 0 at the end of the stream, negative for a damaged
    // stretch (decoding may go on after it).
    int32_t read(uint8_t* buffer, int32_t bytes);

    // The memory callbacks' view, for the reader's own checks.
    uint64_t position() const { return mPosition; }
    uint32_t size() const { return mSize; }

private:
    CSndOggStream() = default;

    static size_t Read(void* destination, size_t size, size_t count, void* source);
    static int Seek(void* source, int64_t offset, int whence);
    static int Close(void* source);
    static long Tell(void* source);

    CSndData* mData = nullptr;
    void* mFile = nullptr;  // the vorbisfile state
    uint32_t mSize = 0;
    uint64_t mPosition = 0;
    uint32_t mOffset = 0;
    const uint8_t* mBody = nullptr;
};

}  // namespace Zant::Sound
