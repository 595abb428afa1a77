// A movie file read sample by sample through libavformat and libavcodec,
// its pictures converted to RGBA by libswscale and its sound to 16-bit PCM
// by libswresample. The libraries are loaded when the first movie is opened:
// with the hundred-odd libraries they pull in, loading them with the program
// would cost its start-up more than everything else it loads.

extern "C" {
#include <initializer_list>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/movie/movie.h"
#include "platform/os/containers.h"
#include "platform/os/file.h"

namespace platform::movie {
namespace {

// The library functions this file calls, by library. Each becomes a pointer
// of the same name in this namespace, which the calls below find before the
// declaration in the library's header.
enum FfmpegLibrary { kAvUtil, kAvCodec, kAvFormat, kSwScale, kSwResample, kFfmpegLibraryCount };

// Each row names a library and one of its functions, and the list is expanded twice: to declare
// the pointers and to fill them in LoadFfmpeg(). A new library call in this file needs a row here,
// or it binds to the header's declaration and needs the library at link time. av_inv_q has no row
// because its header defines it inline.
#define ZANT_FFMPEG_FUNCTIONS(X)                                                                               \
    X(kAvUtil, av_channel_layout_compare)                                                                      \
    X(kAvUtil, av_channel_layout_copy)                                                                         \
    X(kAvUtil, av_channel_layout_default)                                                                      \
    X(kAvUtil, av_channel_layout_uninit)                                                                       \
    X(kAvUtil, av_frame_alloc)                                                                                 \
    X(kAvUtil, av_frame_free)                                                                                  \
    X(kAvUtil, av_frame_unref)                                                                                 \
    X(kAvUtil, av_log_set_level)                                                                               \
    X(kAvUtil, av_rescale_q)                                                                                   \
    X(kAvCodec, av_packet_alloc)                                                                               \
    X(kAvCodec, av_packet_free)                                                                                \
    X(kAvCodec, av_packet_unref)                                                                               \
    X(kAvCodec, avcodec_alloc_context3)                                                                        \
    X(kAvCodec, avcodec_flush_buffers)                                                                         \
    X(kAvCodec, avcodec_free_context)                                                                          \
    X(kAvCodec, avcodec_open2)                                                                                 \
    X(kAvCodec, avcodec_parameters_to_context)                                                                 \
    X(kAvCodec, avcodec_receive_frame)                                                                         \
    X(kAvCodec, avcodec_send_packet)                                                                           \
    X(kAvFormat, av_find_best_stream)                                                                          \
    X(kAvFormat, av_find_input_format)                                                                         \
    X(kAvFormat, av_read_frame)                                                                                \
    X(kAvFormat, av_seek_frame)                                                                                \
    X(kAvFormat, avformat_close_input)                                                                         \
    X(kAvFormat, avformat_find_stream_info)                                                                    \
    X(kAvFormat, avformat_open_input)                                                                          \
    X(kAvFormat, avformat_seek_file)                                                                           \
    X(kSwScale, sws_freeContext)                                                                               \
    X(kSwScale, sws_getCachedContext)                                                                          \
    X(kSwScale, sws_scale)                                                                                     \
    X(kSwResample, swr_alloc_set_opts2)                                                                        \
    X(kSwResample, swr_convert)                                                                                \
    X(kSwResample, swr_free)                                                                                   \
    X(kSwResample, swr_get_out_samples)                                                                        \
    X(kSwResample, swr_init)

// The type is taken from the library's header, so a call with wrong arguments still fails to
// compile. The pointers are null until LoadFfmpeg() has succeeded, which Open checks before it
// creates a State.
#define ZANT_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
ZANT_FFMPEG_FUNCTIONS(ZANT_FFMPEG_POINTER)
#undef ZANT_FFMPEG_POINTER

// Loads the libraries and their functions once; false, for good, when one
// of them is missing. The libraries stay loaded until the program ends.
bool LoadFfmpeg() {
    static std::once_flag once;
    static bool loaded = false;
    // Threads that open their first movies together wait here for one load. The early return below
    // counts as a completed call too, so a missing library is not looked for again.
    std::call_once(once, [] {
        // The names carry the major version of the headers compiled against, because this code
        // reads fields of the libraries' structs directly and their layout may change with the
        // major version. The order must be that of FfmpegLibrary, whose values index both arrays.
        static const char* const kNames[kFfmpegLibraryCount] = {
            "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
            "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
            "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
            "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
            "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR)};
        void* libraries[kFfmpegLibraryCount];
        for (int i = 0; i < kFfmpegLibraryCount; ++i) {
            // RTLD_NOW makes an unresolved function fail here and not in the middle of a movie.
            // RTLD_LOCAL keeps the libraries' symbols out of the program's global lookup, so dlsym
            // on these handles is the way to them.
            libraries[i] = dlopen(kNames[i], RTLD_NOW | RTLD_LOCAL);
            if (libraries[i] == nullptr) return;
        }
        bool found = true;
// found stays false after the first missing function, though the rows after it are still looked
// up.
#define ZANT_FFMPEG_LOAD(library, name)                                          \
    name = reinterpret_cast<decltype(name)>(dlsym(libraries[library], #name)); \
    found = found && name != nullptr;
        ZANT_FFMPEG_FUNCTIONS(ZANT_FFMPEG_LOAD)
#undef ZANT_FFMPEG_LOAD
        loaded = found;
    });
    return loaded;
}

// The length of one time unit in seconds, as a fraction: the target base of every av_rescale_q
// call here.
constexpr AVRational kTimeUnit{1, static_cast<int>(kTimeUnitsPerSecond)};

// The demuxer that a content type names.
const AVInputFormat* FormatForContentType(const char* contentType) {
    if (contentType == nullptr) return nullptr;
    struct Entry {
        const char* contentType;
        const char* format;
    };
    // The match is exact and minds case, so a type with parameters, such as "video/mp4;
    // codecs=...", finds no entry. Open then lets the library probe the contents.
    static constexpr Entry kTable[] = {
        {"video/mp4", "mp4"}, {"video/x-ms-wmv", "asf"}, {"video/x-msvideo", "avi"}};
    for (const Entry& entry : kTable) {
        if (std::strcmp(entry.contentType, contentType) == 0) return av_find_input_format(entry.format);
    }
    return nullptr;
}

// A null context means that the movie has no usable stream of this kind, and the rest of the code
// tests for that. The context belongs to State, which frees it; the stream belongs to the
// AVFormatContext.
struct Decoder {
    int streamIndex = -1;
    AVStream* stream = nullptr;
    AVCodecContext* context = nullptr;
    bool flushed = false;   // the end has been sent to it
    bool finished = false;  // and all it had has come out
};

}  // namespace

// Everything one open movie needs, worked as a pull loop: read() takes packets from the file and
// feeds a decoder, receive() takes the frames out, and readVideo() or readAudio() turns a frame
// into the caller's sample. One packet and one frame are reused throughout, so a frame must be
// converted before the next is received.
struct MovieFile::State {
    AVFormatContext* format = nullptr;
    Decoder video;
    Decoder audio;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    // The sound format the resampler was built for. prepareResampler() compares each frame with
    // it.
    AVChannelLayout resamplerInput{};
    int resamplerInputFormat = -1;
    int resamplerInputRate = 0;
    bool resamplerFlushed = false;
    Decoder* draining = nullptr;  // the decoder that may have frames waiting
    bool demuxEnded = false;
    int64_t startTime = 0;        // of the presentation, in time units
    // Where the next piece of sound starts. A frame's timestamp sets it, and convertAudio() moves
    // it on by what it put out, which dates sound that has no timestamp of its own.
    int64_t nextAudioTime = 0;
    // Stays 0 when the file gives no frame rate.
    int64_t videoFrameDuration = 0;
    platform::Vector<StreamInfo> streams;
    VideoFormat videoFormat{};
    AudioFormat audioFormat{};
    int64_t duration = 0;

    // Open may drop a State at any stage of its making, so this must cope with members never set;
    // the libraries' free functions accept null pointers.
    ~State() {
        for (Decoder* decoder : {&video, &audio}) avcodec_free_context(&decoder->context);
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_channel_layout_uninit(&resamplerInput);
        avformat_close_input(&format);
    }

    // True with a null context means there is no such stream, which is no error; false fails the
    // whole file. The index and stream are set only once the decoder is open, and a context that
    // failed halfway is left for ~State to free.
    bool openDecoder(Decoder& decoder, AVMediaType type) {
        const AVCodec* codec = nullptr;
        // Passing codec makes the search pass over streams that have no decoder. If streams of
        // this type exist but none can be decoded, the error differs from
        // AVERROR_STREAM_NOT_FOUND.
        const int index = av_find_best_stream(format, type, -1, -1, &codec, 0);
        if (index < 0) return index == AVERROR_STREAM_NOT_FOUND;  // a missing decoder fails the file
        AVStream* stream = format->streams[index];
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) return true;  // cover art, not a movie
        decoder.context = avcodec_alloc_context3(codec);
        if (decoder.context == nullptr || avcodec_parameters_to_context(decoder.context, stream->codecpar) < 0) {
            return false;
        }
        // Tells the decoder the unit of the packets' timestamps, which it needs to correct them
        // when it trims samples from the sound.
        decoder.context->pkt_timebase = stream->time_base;
        // Full-window pictures want every processor; sound needs one.
        if (type == AVMEDIA_TYPE_VIDEO) decoder.context->thread_count = 0;
        // The time base and thread count must be set before this call, which creates the threads.
        if (avcodec_open2(decoder.context, codec, nullptr) < 0) return false;
        decoder.streamIndex = index;
        decoder.stream = stream;
        return true;
    }

    // With a base of 1/90000, timestamp 180000 is 2 seconds, or 2 * kTimeUnitsPerSecond, less
    // startTime. The result can be negative, so callers raise it to 0, and they must sort out
    // AV_NOPTS_VALUE first.
    int64_t toTime(int64_t timestamp, AVRational base) const {
        return av_rescale_q(timestamp, base, kTimeUnit) - startTime;
    }

    // Converts the picture in frame to RGBA rows without padding, at its own size, which may
    // differ from videoFormat if the stream changes size on the way.
    Result readVideo(Sample* sample) {
        AVFrame* picture = frame;
        // Gives back the same context while size and pixel format stay the same; otherwise it
        // frees the old one and makes another. The result must therefore replace scaler, even when
        // it is null.
        scaler = sws_getCachedContext(scaler, picture->width, picture->height,
                                      static_cast<AVPixelFormat>(picture->format), picture->width, picture->height,
                                      AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scaler == nullptr) return kFail;
        VideoFrame& out = sample->video;
        out.width = static_cast<uint32_t>(picture->width);
        out.height = static_cast<uint32_t>(picture->height);
        // The size_t comes first so that the product is not formed in 32 bits: 32768 x 32768 x 4
        // would wrap to 0.
        out.rgba.resize(size_t{out.width} * out.height * 4);
        uint8_t* planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
        // Bytes from one row to the next: 2560 for a picture 640 wide.
        int pitches[4] = {static_cast<int>(out.width * 4), 0, 0, 0};
        sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, planes, pitches);
        const int64_t timestamp = picture->best_effort_timestamp;
        // A picture without a timestamp, or one dated before the start, gets time 0.
        out.time = timestamp == AV_NOPTS_VALUE ? 0 : std::max<int64_t>(0, toTime(timestamp, video.stream->time_base));
        out.duration = videoFrameDuration;
        sample->kind = StreamKind::Video;
        return kOk;
    }

    // Keeps the resampler while the sound's format lasts and builds a new one when format, rate or
    // channel layout changes within the stream. The output side stays as audioFormat, so the
    // caller sees one format throughout.
    bool prepareResampler(const AVFrame* sound) {
        if (resampler != nullptr && sound->format == resamplerInputFormat && sound->sample_rate == resamplerInputRate &&
            av_channel_layout_compare(&sound->ch_layout, &resamplerInput) == 0) {
            return true;
        }
        swr_free(&resampler);
        av_channel_layout_uninit(&resamplerInput);
        // A layout can own memory, so it is copied by the library and not by assignment. If this
        // fails, the resampler is already null and the next frame tries again.
        if (av_channel_layout_copy(&resamplerInput, &sound->ch_layout) < 0) return false;
        resamplerInputFormat = sound->format;
        resamplerInputRate = sound->sample_rate;
        AVChannelLayout output{};
        // audioFormat has one or two channels, so this is mono or stereo; sound with more channels
        // is mixed down by the resampler.
        av_channel_layout_default(&output, static_cast<int>(audioFormat.channels));
        const int error = swr_alloc_set_opts2(&resampler, &output, AV_SAMPLE_FMT_S16,
                                              static_cast<int>(audioFormat.sampleRate), &resamplerInput,
                                              static_cast<AVSampleFormat>(sound->format), sound->sample_rate, 0,
                                              nullptr);
        av_channel_layout_uninit(&output);
        return error >= 0 && swr_init(resampler) >= 0;
    }

    // Converts what the resampler is given (null: what it still holds).
    Result convertAudio(const AVFrame* sound, Sample* sample) {
        const int inputFrames = sound ? sound->nb_samples : 0;
        // An upper bound in frames per channel that includes what the resampler still holds from
        // earlier input.
        const int capacity = swr_get_out_samples(resampler, inputFrames);
        // kEndOfStream here means only that this input gave no sound. receive() then goes on to
        // the next frame.
        if (capacity <= 0) return kEndOfStream;
        AudioBuffer& out = sample->audio;
        // Samples, not frames: a capacity of 1024 stereo frames needs 2048 values. The buffer is
        // cut to the converted count below.
        out.samples.resize(size_t(capacity) * audioFormat.channels);
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.samples.data())};
        // extended_data and not data, since planar sound with more than eight channels does not
        // fit into data. Null input with a count of 0 makes the resampler give up its remainder.
        const int converted = swr_convert(resampler, planes, capacity,
                                          sound ? const_cast<const uint8_t**>(sound->extended_data) : nullptr,
                                          inputFrames);
        if (converted <= 0) return kEndOfStream;
        out.samples.resize(size_t(converted) * audioFormat.channels);
        out.frames = static_cast<uint32_t>(converted);
        out.time = nextAudioTime;
        // 1024 frames at 48000 a second move the time on by about 21.3 ms. The division drops a
        // fraction of a unit, which does not add up as long as frames bring timestamps.
        nextAudioTime += int64_t{converted} * kTimeUnitsPerSecond / audioFormat.sampleRate;
        sample->kind = StreamKind::Audio;
        return kOk;
    }

    Result readAudio(Sample* sample) {
        if (!prepareResampler(frame)) return kFail;
        const int64_t timestamp = frame->best_effort_timestamp;
        if (timestamp != AV_NOPTS_VALUE) {
            nextAudioTime = std::max<int64_t>(0, toTime(timestamp, audio.stream->time_base));
        }
        return convertAudio(frame, sample);
    }

    // The next frame of the decoder that was last fed, if it has one.
    // kEndOfStream when it has none now.
    Result receive(Sample* sample) {
        // draining must not be null; read() checks it before the call.
        Decoder& decoder = *draining;
        for (;;) {
            const int result = avcodec_receive_frame(decoder.context, frame);
            // Damaged data is treated like a wish for more input, so the decoder stays in use and
            // is fed the next packet.
            if (result == AVERROR(EAGAIN) || result == AVERROR_INVALIDDATA) {
                // Wants more input; once it has been told of the end, it has no more.
                if (decoder.flushed) decoder.finished = true;
                break;
            }
            if (result < 0) {
                // The end, or a decoder that cannot go on: its stream ends here.
                decoder.finished = true;
                break;
            }
            // The decoder's address tells pictures from sound.
            const Result converted = &decoder == &video ? readVideo(sample) : readAudio(sample);
            // The sample has its own copy by now, so the frame's buffers can be released on every
            // path.
            av_frame_unref(frame);
            if (converted == kOk) return kOk;
            // A failed conversion leaves draining set, so a further read goes on with this
            // decoder.
            if (converted != kEndOfStream) return converted;
        }
        draining = nullptr;
        return kEndOfStream;
    }

    // Frames already waiting come first, then new packets. After the last packet the video decoder
    // is emptied, then the audio decoder, then the resampler, so remaining pictures precede
    // remaining sound whatever their times. Once all are empty, each further call gives
    // kEndOfStream again.
    Result read(Sample* sample) {
        for (;;) {
            if (draining != nullptr) {
                const Result result = receive(sample);
                if (result != kEndOfStream) return result;
            }
            if (demuxEnded) {
                Decoder* next = nullptr;
                for (Decoder* decoder : {&video, &audio}) {
                    if (decoder->context != nullptr && !decoder->finished) {
                        next = decoder;
                        break;
                    }
                }
                if (next != nullptr) {
                    if (!next->flushed) {
                        // Set even if the send fails: receive() needs it to mark the decoder
                        // finished when no frame comes, and without that this loop would not end.
                        next->flushed = true;
                        // A null packet tells the decoder that no more input follows, so it
                        // releases the frames it held back for reordering or delay.
                        avcodec_send_packet(next->context, nullptr);
                    }
                    draining = next;
                    continue;
                }
                // What the resampler still holds comes out last.
                if (resampler != nullptr && !resamplerFlushed) {
                    // Set before the attempt, so the remainder is asked for once, whatever comes
                    // of it.
                    resamplerFlushed = true;
                    if (convertAudio(nullptr, sample) == kOk) return kOk;
                }
                return kEndOfStream;
            }
            const int result = av_read_frame(format, packet);
            if (result < 0) {
                // The end, or a file that cannot be read on: its samples end here.
                demuxEnded = true;
                continue;
            }
            // A missing stream has index -1, which no packet carries. Packets of streams that were
            // not selected get no decoder and are dropped.
            Decoder* decoder = packet->stream_index == video.streamIndex   ? &video
                               : packet->stream_index == audio.streamIndex ? &audio
                                                                           : nullptr;
            if (decoder != nullptr && decoder->context != nullptr && !decoder->finished) {
                // A damaged packet is skipped; the decoder goes on with the next.
                avcodec_send_packet(decoder->context, packet);
                // Makes the next round take this decoder's frames before another packet is read; a
                // decoder with frames left waiting could refuse new input.
                draining = decoder;
            }
            // Needed for dropped packets too, since av_read_frame hands over a reference each
            // time.
            av_packet_unref(packet);
        }
    }
};

MovieFile::MovieFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because unique_ptr can delete a State only where the type is complete.
MovieFile::~MovieFile() = default;

// *file is set only when everything has succeeded and is null after any failure past the argument
// check. Until then the local unique_ptr owns the State, so each early return frees what was
// opened.
Result MovieFile::Open(const char* path, const char* contentType, std::unique_ptr<MovieFile>* file) {
    if (path == nullptr || file == nullptr) return kInvalidArgument;
    file->reset();
    // A movie that is not there needs no decoders: their libraries (a
    // hundred-odd shared objects, some hundred milliseconds to map and
    // relocate) are loaded by the first movie that exists, not by a missing
    // one such as the opening of a game started without its movies.
    const platform::String resolved = platform::os::ResolvePath(path);
    struct stat status;
    // Other errors, such as a denied permission, are left to the library's own attempt to open the
    // file.
    if (stat(resolved.c_str(), &status) != 0 && errno == ENOENT) return kFileNotFound;
    if (!LoadFfmpeg()) return kUnsupportedByteStreamType;
    // This level holds for the whole process, not just for this movie.
    av_log_set_level(AV_LOG_QUIET);
    std::unique_ptr<State> state(new State);
    if (!state) return kOutOfMemory;

    // The content type steers the format; when the file is not of that
    // format after all, its contents tell.
    int result = AVERROR_INVALIDDATA;
    if (const AVInputFormat* hinted = FormatForContentType(contentType)) {
        result = avformat_open_input(&state->format, resolved.c_str(), hinted, nullptr);
    }
    // Also the first attempt when there was no hint, because result starts as an error. A failed
    // avformat_open_input frees its context and sets the pointer to null, so this one starts
    // afresh.
    if (result < 0) result = avformat_open_input(&state->format, resolved.c_str(), nullptr, nullptr);
    if (result == AVERROR(ENOENT)) return kFileNotFound;
    // Reads ahead to fill in sizes, rates and formats that the header may lack. The packets it
    // reads are kept, so read() still gets them.
    if (result < 0 || avformat_find_stream_info(state->format, nullptr) < 0) return kUnsupportedByteStreamType;

    AVFormatContext* format = state->format;
    if (!state->openDecoder(state->video, AVMEDIA_TYPE_VIDEO) || !state->openDecoder(state->audio, AVMEDIA_TYPE_AUDIO)) {
        return kUnsupportedByteStreamType;
    }
    if (state->video.context == nullptr && state->audio.context == nullptr) return kUnsupportedByteStreamType;

    // One entry for each stream in the file's order, so an index here is also the library's stream
    // index.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVMediaType type = format->streams[i]->codecpar->codec_type;
        const StreamKind kind = type == AVMEDIA_TYPE_VIDEO   ? StreamKind::Video
                                : type == AVMEDIA_TYPE_AUDIO ? StreamKind::Audio
                                                             : StreamKind::Other;
        const bool selected = static_cast<int>(i) == state->video.streamIndex ||
                              static_cast<int>(i) == state->audio.streamIndex;
        state->streams.push_back(StreamInfo{kind, selected});
    }
    // A later start is taken off every time; an earlier one is the coder's
    // start-up delay, which the file already hides from the presentation.
    if (format->start_time != AV_NOPTS_VALUE && format->start_time > 0) {
        // AV_TIME_BASE_Q counts microseconds: a start_time of 1,500,000 becomes 1.5 seconds in
        // time units.
        state->startTime = av_rescale_q(format->start_time, AV_TIME_BASE_Q, kTimeUnit);
    }
    // An unknown duration is negative in the library and stays 0 here.
    if (format->duration > 0) state->duration = av_rescale_q(format->duration, AV_TIME_BASE_Q, kTimeUnit);

    if (AVCodecContext* video = state->video.context) {
        AVStream* stream = state->video.stream;
        AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        // An unknown rate is reported as 0/0, and videoFrameDuration stays 0.
        if (rate.num <= 0 || rate.den <= 0) rate = AVRational{0, 0};
        state->videoFormat = VideoFormat{static_cast<uint32_t>(video->width), static_cast<uint32_t>(video->height),
                                         static_cast<uint32_t>(rate.num), static_cast<uint32_t>(rate.den)};
        // One tick of the inverted rate: 30000/1001 pictures a second become 1001/30000 s, about
        // 33.37 ms.
        if (rate.num > 0) state->videoFrameDuration = av_rescale_q(1, av_inv_q(rate), kTimeUnit);
        if (video->width <= 0 || video->height <= 0) return kUnsupportedByteStreamType;
    }
    if (AVCodecContext* audio = state->audio.context) {
        // Also keeps convertAudio() from dividing by a rate of 0.
        if (audio->sample_rate <= 0 || audio->ch_layout.nb_channels <= 0) return kUnsupportedByteStreamType;
        // Six channels become two, while mono stays mono. The 16 bits must agree with
        // AV_SAMPLE_FMT_S16 in prepareResampler().
        state->audioFormat = AudioFormat{static_cast<uint32_t>(audio->sample_rate),
                                         static_cast<uint32_t>(std::min(audio->ch_layout.nb_channels, 2)), 16};
    }
    state->packet = av_packet_alloc();
    state->frame = av_frame_alloc();
    if (state->packet == nullptr || state->frame == nullptr) return kOutOfMemory;

    file->reset(new MovieFile(std::move(state)));
    return *file ? kOk : kOutOfMemory;
}

uint32_t MovieFile::streamCount() const { return static_cast<uint32_t>(state_->streams.size()); }

StreamInfo MovieFile::stream(uint32_t index) const {
    // An index past the end gives an unselected stream of kind Other.
    return index < state_->streams.size() ? state_->streams[index] : StreamInfo{StreamKind::Other, false};
}

// False for a file whose only picture is cover art, since openDecoder() leaves the context null.
bool MovieFile::hasVideo() const { return state_->video.context != nullptr; }
bool MovieFile::hasAudio() const { return state_->audio.context != nullptr; }
VideoFormat MovieFile::videoFormat() const { return state_->videoFormat; }
AudioFormat MovieFile::audioFormat() const { return state_->audioFormat; }
int64_t MovieFile::duration() const { return state_->duration; }

Result MovieFile::read(Sample* sample) {
    if (sample == nullptr) return kInvalidArgument;
    return state_->read(sample);
}

// Takes the movie back to its beginning, also after read() has reached the end. If both seeks
// fail, the decoders and flags are left as they were.
Result MovieFile::seekToStart() {
    State& state = *state_;
    // In microseconds, the unit the seek calls expect when the stream index is -1.
    const int64_t start = state.format->start_time != AV_NOPTS_VALUE ? state.format->start_time : 0;
    // start is the upper limit as well as the target, so the seek lands at or before it and skips
    // nothing. The older call is tried where the first is refused.
    if (avformat_seek_file(state.format, -1, INT64_MIN, start, start, 0) < 0 &&
        av_seek_frame(state.format, -1, start, AVSEEK_FLAG_BACKWARD) < 0) {
        return kFail;
    }
    for (Decoder* decoder : {&state.video, &state.audio}) {
        // Drops frames of the old position and ends the draining state, without which a decoder
        // that was told of the end would take no more packets.
        if (decoder->context != nullptr) avcodec_flush_buffers(decoder->context);
        decoder->flushed = false;
        decoder->finished = false;
    }
    // Sound held back for the old position is dropped with the resampler.
    swr_free(&state.resampler);
    // prepareResampler() builds a new resampler for the next frame of sound, and that one may be
    // emptied again at the end.
    state.resamplerFlushed = false;
    state.draining = nullptr;
    state.demuxEnded = false;
    state.nextAudioTime = 0;
    return kOk;
}

}  // namespace platform::movie
