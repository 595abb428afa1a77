/*
 * Presents one byte range of a sound body held in memory to libvorbisfile as if it were a file.
 * open builds the stream and passes it as the data source, so the Read, Seek and Tell callbacks
 * work on the same mPosition, which counts from the start of the range. The decoding calls go
 * through the vorbisfile state in mFile, and close undoes open.
 */
#include "sound/snd_ogg.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "core/memory/heap.h"

namespace Zant::Sound {

namespace {
OggVorbis_File* FileOf(void* state) { return static_cast<OggVorbis_File*>(state); }
}  // namespace

CSndOggStream* CSndOggStream::open(CSndData* data, const uint8_t* body, uint32_t offset, uint32_t size) {
    if (!body || size == 0) return nullptr;
    void* storage = MemAlloc(sizeof(CSndOggStream));
    if (!storage) return nullptr;
    auto* stream = new (storage) CSndOggStream();
    // The range must be set before ov_open_callbacks, which already reads the headers through
    // these fields.
    stream->mBody = body;
    stream->mOffset = offset;
    stream->mSize = size;
    stream->mFile = MemAlloc(sizeof(OggVorbis_File));
    if (!stream->mFile) {
        stream->~CSndOggStream();
        MemFree(storage);
        return nullptr;
    }
    std::memset(stream->mFile, 0, sizeof(OggVorbis_File));
    const ov_callbacks callbacks = {&Read, &Seek, &Close, &Tell};
    if (ov_open_callbacks(stream, FileOf(stream->mFile), nullptr, 0, callbacks) != 0) {
        // A failed open has cleared the decoder state itself.
        MemFree(stream->mFile);
        stream->~CSndOggStream();
        MemFree(storage);
        return nullptr;
    }
    // The reference is taken only after a successful open, so the failure paths above have none to
    // give back.
    if (data) {
        data->addRef();
        stream->mData = data;
    }
    return stream;
}

void CSndOggStream::close(CSndOggStream* stream) {
    if (!stream) return;
    ov_clear(FileOf(stream->mFile));
    MemFree(stream->mFile);
    stream->mFile = nullptr;
    // Kept aside because the stream's memory is freed before the reference is dropped.
    CSndData* data = stream->mData;
    stream->mData = nullptr;
    stream->~CSndOggStream();
    MemFree(stream);
    if (data) data->release();
}

int32_t CSndOggStream::channels() {
    const vorbis_info* info = ov_info(FileOf(mFile), -1);
    return info ? info->channels : 0;
}

int32_t CSndOggStream::rate() {
    const vorbis_info* info = ov_info(FileOf(mFile), -1);
    return info ? static_cast<int32_t>(info->rate) : 0;
}

int64_t CSndOggStream::pcmTotal() { return ov_pcm_total(FileOf(mFile), -1); }

int64_t CSndOggStream::pcmTell() { return ov_pcm_tell(FileOf(mFile)); }

int32_t CSndOggStream::pcmSeek(int64_t frame) { return ov_pcm_seek(FileOf(mFile), frame); }

int32_t CSndOggStream::read(uint8_t* buffer, int32_t bytes) {
    int bitstream = 0;
    return static_cast<int32_t>(
        ov_read(FileOf(mFile), reinterpret_cast<char*>(buffer), bytes, 0, 2, 1, &bitstream));
}

size_t CSndOggStream::Read(void* destination, size_t size, size_t count, void* source) {
    auto* stream = static_cast<CSndOggStream*>(source);
    if (size == 0 || stream->mPosition >= stream->mSize) return 0;
    const uint64_t left = stream->mSize - stream->mPosition;
    // Copies whole elements only, like fread: with 10 bytes left, size 4 and count 5, it copies 2
    // elements, advances 8 bytes and returns 2.
    const size_t whole = static_cast<size_t>(left / size) < count ? static_cast<size_t>(left / size) : count;
    std::memcpy(destination, stream->mBody + stream->mOffset + stream->mPosition, whole * size);
    stream->mPosition += whole * size;
    return whole;
}

int CSndOggStream::Seek(void* source, int64_t offset, int whence) {
    auto* stream = static_cast<CSndOggStream*>(source);
    int64_t base = 0;
    switch (whence) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = static_cast<int64_t>(stream->mPosition);
        break;
    case SEEK_END:
        base = stream->mSize;
        break;
    default:
        return -1;
    }
    // Checked before adding, so that no offset can wrap the sum.
    if (offset < -base || offset > static_cast<int64_t>(stream->mSize) - base) return -1;
    // The position may equal mSize, so SEEK_END with offset 0 works and the next Read returns 0. A
    // refused seek leaves the position as it was.
    stream->mPosition = static_cast<uint64_t>(base + offset);
    return 0;
}

// There is nothing to close, as the bytes belong to the sound's body.
int CSndOggStream::Close(void*) { return 0; }

long CSndOggStream::Tell(void* source) { return static_cast<long>(static_cast<CSndOggStream*>(source)->mPosition); }

}  // namespace Zant::Sound
