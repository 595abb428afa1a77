#pragma once
// The XAudio2 layer: the engine, its mastering voice and the source voices the
// sound manager and its players talk to, behind three small interfaces, with
// one implementation for each XAudio2 runtime (2.9, 2.8, 2.7). All three
// runtimes are served here by FAudio mixing on SDL audio; with the dummy SDL
// driver the voices still mix and count their played samples in real time.
//
// The wrappers add no locking. They do not destroy or release what they wrap
// on their own: the owner calls release() or destroyVoice() first.

#include <cstdint>
#include <memory>

namespace platform::audio {

// Results as XAudio2 gives them: 0 success, negative failure.
using HResult = int32_t;
inline constexpr HResult kOk = 0;
inline constexpr HResult kFail = static_cast<HResult>(0x80004005);             // E_FAIL
inline constexpr HResult kPointer = static_cast<HResult>(0x80004003);          // E_POINTER
inline constexpr HResult kInvalidArgument = static_cast<HResult>(0x80070057);  // E_INVALIDARG
inline constexpr HResult kInvalidCall = static_cast<HResult>(0x88960001);      // a voice used after it was destroyed
inline constexpr HResult kModuleMissing = -1;                                  // a runtime module or export not found

inline constexpr uint32_t kDebugEngine = 0x1;          // engine creation flag: the debug runtime
inline constexpr uint32_t kVoiceNoPitch = 0x2;         // source voice flag: no frequency changes
inline constexpr uint32_t kEndOfStream = 0x40;         // buffer flag: the last buffer of a stream
inline constexpr uint32_t kCommitNow = 0;              // operation set: apply at once
inline constexpr float kMaxFrequencyRatio = 2.0f;      // every source voice is made with this maximum
inline constexpr float kMinFrequencyRatio = 1.0f / 1024.0f;

inline constexpr uint16_t kFormatPcm = 1;
inline constexpr uint16_t kFormatAdpcm = 2;
inline constexpr uint16_t kFormatIeeeFloat = 3;

// A voice's input format: the fields of a "fmt " chunk in their order, and the
// format-specific bytes that follow them (an MS-ADPCM block description and
// coefficient table). The bytes are read while the voice is made, not kept.
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
    const uint8_t* extra = nullptr;  // extraSize bytes, or null when extraSize is 0
};

// Whether a source voice can be made with the format: PCM of 8, 16, 24 or 32
// bits, 32-bit float, or MS-ADPCM of one or two channels with its coefficient
// table; 1 to 8 channels at 1,000 to 200,000 Hz, with a block alignment that
// fits the rest. The mixer below trusts the format it is given, so a voice
// over bytes from a file is only made after this check.
bool IsPlayableFormat(const WaveFormat& format);

// One buffer queued on a source voice. The voice copies the record; the audio
// bytes must stay in place until the buffer has played or was flushed.
struct AudioBuffer {
    uint32_t flags = 0;  // kEndOfStream
    uint32_t audioBytes = 0;
    const uint8_t* audioData = nullptr;
    uint32_t playBegin = 0;
    uint32_t playLength = 0;  // 0: the whole buffer
    uint32_t loopBegin = 0;
    uint32_t loopLength = 0;
    uint32_t loopCount = 0;
    void* context = nullptr;
};

struct VoiceState {
    void* currentBufferContext = nullptr;
    uint32_t buffersQueued = 0;
    uint64_t samplesPlayed = 0;  // since the voice started or its last stream ended
};

// Which runtimes this system offers. All are present unless a test takes some
// away to drive the engine's fall-backs; the debug runtimes are never present.
enum Runtime : uint32_t {
    kRuntime29 = 0x1,
    kRuntime28 = 0x2,
    kRuntime27 = 0x4,
    kRuntimeAll = 0x7,
};
void SetInstalledRuntimes(uint32_t mask);

// How often each way of reaching a runtime was tried since the last reset:
// module loads (2.9 and 2.8, debug ones included) and creations of the 2.7
// class. For tests of the order of the fall-backs.
struct RuntimeAttempts {
    uint32_t moduleLoads = 0;
    uint32_t classCreations = 0;
};
RuntimeAttempts GetRuntimeAttempts();
void ResetRuntimeAttempts();

}  // namespace platform::audio

namespace Zant::Sound {

class CXAudio2SourceVoice {
public:
    virtual ~CXAudio2SourceVoice() = default;
    virtual platform::audio::HResult stop(uint32_t flags, uint32_t operationSet) = 0;
    virtual platform::audio::HResult start(uint32_t flags, uint32_t operationSet) = 0;
    // Afterwards every call answers kInvalidCall.
    virtual void destroyVoice() = 0;
    virtual platform::audio::HResult flushSourceBuffers() = 0;
    virtual void getState(platform::audio::VoiceState* state, uint32_t flags) = 0;
    virtual platform::audio::HResult setChannelVolumes(uint32_t channels, const float* levels,
                                                       uint32_t operationSet) = 0;
    virtual platform::audio::HResult setOutputMatrix(uint32_t sourceChannels, uint32_t destinationChannels,
                                                     const float* matrix) = 0;
    virtual platform::audio::HResult submitSourceBuffer(const platform::audio::AudioBuffer* buffer) = 0;
    virtual platform::audio::HResult setFrequencyRatio(float ratio, uint32_t operationSet) = 0;

    // Read-backs for tests: the ratio in force and the format the voice was made with.
    virtual float frequencyRatio() = 0;
    virtual const platform::audio::WaveFormat& format() const = 0;
};

class CXAudio2MasteringVoice {
public:
    virtual ~CXAudio2MasteringVoice() = default;
    virtual void destroyVoice() = 0;
    virtual platform::audio::HResult setVolume(float volume, uint32_t operationSet) = 0;
    // The output channel count found when the voice was made.
    virtual uint32_t channelCount() const = 0;
};

class CXAudio2 {
public:
    virtual ~CXAudio2() = default;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;
    virtual platform::audio::HResult createMasteringVoice(std::shared_ptr<CXAudio2MasteringVoice>* voice) = 0;
    // Made with a maximum frequency ratio of 2.0, no callback, sends or effects.
    virtual platform::audio::HResult createSourceVoice(const platform::audio::WaveFormat& format, uint32_t flags,
                                                       std::shared_ptr<CXAudio2SourceVoice>* voice) = 0;
};

// Engine creation, one way per runtime. Flags bit 0 asks for the debug
// runtime first. On failure `engine` is left empty.
namespace XA29 {
platform::audio::HResult CreateXAudio2(uint32_t flags, std::shared_ptr<CXAudio2>* engine);
}
namespace XA28 {
platform::audio::HResult CreateXAudio2(uint32_t flags, std::shared_ptr<CXAudio2>* engine);
}
namespace XA27 {
platform::audio::HResult CreateXAudio2(uint32_t flags, std::shared_ptr<CXAudio2>* engine);
}

}  // namespace Zant::Sound
