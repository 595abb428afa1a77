/*
 * Wraps FAudio engines and voices in the three small interfaces, and models how each runtime is
 * reached: 2.9 and 2.8 through a table of modules, 2.7 through a class identifier. A creation
 * function obtains a raw engine, and a wrapper then takes over its single reference. That wrapper
 * makes mastering voices, which raise a count shared with the engine, and source voices, which are
 * refused while the count is zero, so a mastering voice has to come first. Formats and buffer
 * regions are checked here before they reach the mixer. Deleting a wrapper does not end the FAudio
 * object behind it, so release() or destroyVoice() has to be called before the last pointer goes.
 */
#include "platform/audio/xaudio2.h"

#include <FAudio.h>

#include <atomic>
#include <cstring>
#include <new>

#include "platform/os/containers.h"

namespace platform::audio {
namespace {

// --- The runtimes this system offers -----------------------------------------------

std::atomic<uint32_t> g_InstalledRuntimes{kRuntimeAll};
std::atomic<uint32_t> g_ModuleLoads{0};
std::atomic<uint32_t> g_ClassCreations{0};

// The engine entry point that the 2.8 and 2.9 modules export as "XAudio2Create".
using CreateEntry = HResult (*)(FAudio** engine, uint32_t flags, uint32_t processor);

// Has the shape of CreateEntry so that CreateFromModule can call it through a pointer. The
// processor argument is ignored, so the 1 passed there changes nothing.
HResult CreateEngineEntry(FAudio** engine, uint32_t flags, uint32_t) {
    // The runtimes' default processor (1 for 2.8 and 2.9) is FAudio's default one.
    return static_cast<HResult>(FAudioCreate(engine, flags, FAUDIO_DEFAULT_PROCESSOR));
}

struct Module {
    const char* name;
    uint32_t runtime;  // 0: a debug module, never installed here
};

// LoadModule hands out pointers into this table. They stay valid for the life of the program and
// nobody owns them.
constexpr Module kModules[] = {
    {"xaudio2_9.dll", kRuntime29},
    {"xaudio2_9d.dll", 0},
    {"xaudio2_8.dll", kRuntime28},
    {"xaudio2_8d.dll", 0},
};

// Loading a runtime module: null when it is not installed.
const Module* LoadModule(const char* name) {
    // Counted before the search, so a load that fails counts as an attempt too.
    g_ModuleLoads.fetch_add(1);
    for (const Module& module : kModules) {
        if (std::strcmp(module.name, name) != 0) continue;
        // With a mask of 0x2, "xaudio2_9.dll" gives 0x2 & 0x1 = 0 and is missing, while
        // "xaudio2_8.dll" gives 0x2 & 0x2 and is found.
        if (module.runtime == 0 || (g_InstalledRuntimes.load() & module.runtime) == 0) return nullptr;
        return &module;
    }
    return nullptr;
}

// Accepts a null module, so the result of LoadModule can be passed straight in and one test of the
// entry covers both a missing module and a missing export.
CreateEntry GetModuleEntry(const Module* module, const char* symbol) {
    if (module == nullptr || std::strcmp(symbol, "XAudio2Create") != 0) return nullptr;
    return &CreateEngineEntry;
}

// Nothing to undo, since modules are entries of a static table. Callers pass null as well: after a
// failed load, and from the 2.7 engine, which has no module.
void FreeModule(const Module*) {}

// The 2.7 runtime is a registered class; its debug class is never registered.
struct ClassId {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
    // Compares member by member, including all eight bytes of data4.
    bool operator==(const ClassId&) const = default;
};
constexpr ClassId kClassXAudio2 = {0x5A508685, 0xA254, 0x4FBA, {0x9B, 0x82, 0x9A, 0x24, 0xB0, 0x03, 0x06, 0xAF}};
constexpr ClassId kClassXAudio2Debug = {0xDB05EA35, 0x0329, 0x4D4B, {0xA5, 0x3A, 0x6D, 0xEA, 0xD0, 0x3D, 0x38, 0x52}};
constexpr ClassId kInterfaceXAudio2 = {0x8BCF1F58, 0x9FE7, 0x4583, {0x8A, 0xC6, 0xE2, 0xAD, 0xC4, 0x65, 0xC8, 0xBB}};
// The top bit makes this negative as a signed 32-bit value, which is what the `result < 0` tests
// rely on.
constexpr HResult kClassNotRegistered = static_cast<HResult>(0x80040154);
constexpr HResult kNoInterface = static_cast<HResult>(0x80004002);

// Counts the attempt first, then checks the class before the interface, so a request for the debug
// class is counted and still fails. The engine it returns is constructed but not yet initialized;
// the caller must run FAudio_Initialize on it.
HResult CreateClassInstance(const ClassId& classId, const ClassId& interfaceId, FAudio** engine) {
    g_ClassCreations.fetch_add(1);
    *engine = nullptr;
    if (!(classId == kClassXAudio2) || (g_InstalledRuntimes.load() & kRuntime27) == 0) return kClassNotRegistered;
    if (!(interfaceId == kInterfaceXAudio2)) return kNoInterface;
    // Version 7 gives the 2.7 behaviour: the mastering voice by device index.
    return static_cast<HResult>(FAudioCOMConstructEXT(engine, 7));
}

}  // namespace

// Bits outside the three runtimes are dropped, and a mask of 0 leaves no runtime to create. The
// mask is read when an engine is created, so engines that already exist are not affected.
void SetInstalledRuntimes(uint32_t mask) { g_InstalledRuntimes.store(mask & kRuntimeAll); }

RuntimeAttempts GetRuntimeAttempts() { return {g_ModuleLoads.load(), g_ClassCreations.load()}; }

void ResetRuntimeAttempts() {
    g_ModuleLoads.store(0);
    g_ClassCreations.store(0);
}

// --- Formats --------------------------------------------------------------------

namespace {

constexpr uint32_t kMinSampleRate = 1000;
constexpr uint32_t kMaxSampleRate = 200000;
constexpr uint16_t kMaxChannels = 8;
constexpr uint16_t kAdpcmCoefficientCount = 7;
// Two 16-bit counts, then seven pairs of 16-bit coefficients: 4 + 7 * 4 = 32 bytes.
constexpr uint16_t kAdpcmExtraSize = 4 + kAdpcmCoefficientCount * 4;

// Puts a little-endian value together byte by byte, so the pointer needs no alignment: the bytes
// F4 01 give 0x01F4, which is 500.
uint16_t Load16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

}  // namespace

bool IsPlayableFormat(const WaveFormat& format) {
    // Zero channels must be refused before the MS-ADPCM case, which divides by the channel count.
    if (format.channels == 0 || format.channels > kMaxChannels) return false;
    if (format.samplesPerSec < kMinSampleRate || format.samplesPerSec > kMaxSampleRate) return false;
    // The MS-ADPCM case reads through `extra` without another null test and depends on this one.
    if (format.extraSize != 0 && format.extra == nullptr) return false;
    switch (format.formatTag) {
    case kFormatPcm:
        if (format.bitsPerSample != 8 && format.bitsPerSample != 16 && format.bitsPerSample != 24 &&
            format.bitsPerSample != 32) {
            return false;
        }
        // For example, 16-bit stereo needs 2 * 16 / 8 = 4 bytes per frame and 24-bit mono needs 3.
        return format.blockAlign == format.channels * format.bitsPerSample / 8;
    case kFormatIeeeFloat:
        return format.bitsPerSample == 32 && format.blockAlign == format.channels * 4;
    case kFormatAdpcm: {
        // The decoder below knows the seven standard coefficient pairs only and
        // takes the block length from the alignment, so the table and the
        // samples per block must agree with them.
        if (format.channels > 2 || format.bitsPerSample != 4 || format.extraSize < kAdpcmExtraSize) return false;
        // Each channel's part of a block starts with a 7-byte header. A block without data after
        // its headers is refused, which also keeps the subtraction below from going negative.
        if (format.blockAlign <= 7 * format.channels) return false;
        const uint32_t samplesPerBlock = Load16(format.extra);
        const uint32_t coefficientCount = Load16(format.extra + 2);
        // The header of a channel holds two samples and each later byte holds two more. A mono
        // block of 256 bytes gives (256 - 7) * 2 + 2 = 500, and so does a stereo block of 512.
        const uint32_t expected = (format.blockAlign / format.channels - 7) * 2 + 2;
        if (format.blockAlign % format.channels != 0 || samplesPerBlock != expected) return false;
        // Together with the formula above this limits a block to between 22 and 262 bytes per
        // channel: 15 * 2 + 2 = 32 and 255 * 2 + 2 = 512.
        if (samplesPerBlock < 32 || samplesPerBlock > 512) return false;
        if (coefficientCount != kAdpcmCoefficientCount) return false;
        static constexpr int16_t kStandard[kAdpcmCoefficientCount][2] = {
            {256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
        for (int i = 0; i < kAdpcmCoefficientCount; ++i) {
            // Pairs start at byte 4 and are 4 bytes apart. The cast to a signed type matters: -256
            // is stored as 0xFF00 and would otherwise compare as 65280.
            if (static_cast<int16_t>(Load16(format.extra + 4 + i * 4)) != kStandard[i][0] ||
                static_cast<int16_t>(Load16(format.extra + 6 + i * 4)) != kStandard[i][1]) {
                return false;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

}  // namespace platform::audio

namespace Zant::Sound {

namespace audio = platform::audio;
using audio::HResult;

namespace {

// The samples a buffer of `bytes` holds in the format, whole blocks only.
uint64_t FramesIn(const audio::WaveFormat& format, uint32_t bytes, uint16_t samplesPerBlock) {
    if (format.blockAlign == 0) return 0;
    // The division drops a partial block at the end. Ten bytes of 16-bit stereo hold 2 frames;
    // 1,000 bytes of mono MS-ADPCM with 256-byte blocks of 500 samples hold 3 blocks, so 1,500
    // frames.
    const uint64_t blocks = bytes / format.blockAlign;
    return format.formatTag == audio::kFormatAdpcm ? blocks * samplesPerBlock : blocks;
}

// A source voice of any runtime: the voice calls are the same in all three.
class CSourceVoiceImpl : public CXAudio2SourceVoice {
public:
    // The format must have passed IsPlayableFormat, because for MS-ADPCM the first two extra bytes
    // are read without a check. They are read from the parameter, as the pointer in the member
    // copy has just been cleared.
    CSourceVoiceImpl(FAudioSourceVoice* voice, const audio::WaveFormat& format) : mVoice(voice), mFormat(format) {
        mFormat.extra = nullptr;  // the caller's bytes are not kept
        mSamplesPerBlock = format.formatTag == audio::kFormatAdpcm ? audio::Load16(format.extra) : 1;
    }

    HResult stop(uint32_t flags, uint32_t operationSet) override {
        if (!mVoice) return audio::kInvalidCall;
        return static_cast<HResult>(FAudioSourceVoice_Stop(mVoice, flags, operationSet));
    }
    HResult start(uint32_t flags, uint32_t operationSet) override {
        if (!mVoice) return audio::kInvalidCall;
        return static_cast<HResult>(FAudioSourceVoice_Start(mVoice, flags, operationSet));
    }
    void destroyVoice() override {
        // Clearing the pointer afterwards makes a second call harmless and turns later calls on
        // this wrapper into kInvalidCall.
        if (mVoice) FAudioVoice_DestroyVoice(mVoice);
        mVoice = nullptr;
    }
    HResult flushSourceBuffers() override {
        if (!mVoice) return audio::kInvalidCall;
        return static_cast<HResult>(FAudioSourceVoice_FlushSourceBuffers(mVoice));
    }
    // The caller's record is cleared before the voice is tested, so a destroyed voice reports no
    // queued buffers and no played samples instead of leaving old values in place.
    void getState(audio::VoiceState* state, uint32_t flags) override {
        if (!state) return;
        *state = {};
        if (!mVoice) return;
        FAudioVoiceState native{};
        FAudioSourceVoice_GetState(mVoice, &native, flags);
        state->currentBufferContext = native.pCurrentBufferContext;
        state->buffersQueued = native.BuffersQueued;
        state->samplesPlayed = native.SamplesPlayed;
    }
    HResult setChannelVolumes(uint32_t channels, const float* levels, uint32_t operationSet) override {
        if (!mVoice) return audio::kInvalidCall;
        if (!levels) return audio::kInvalidArgument;
        // One level per input channel, as every runtime demands.
        if (channels != mFormat.channels) return audio::kInvalidCall;
        return static_cast<HResult>(FAudioVoice_SetChannelVolumes(mVoice, channels, levels, operationSet));
    }
    HResult setOutputMatrix(uint32_t sourceChannels, uint32_t destinationChannels, const float* matrix) override {
        if (!mVoice) return audio::kInvalidCall;
        if (!matrix) return audio::kInvalidArgument;
        // The null destination means the voice's one output. That works because createSourceVoice
        // gives no send list, which leaves the voice sending to the mastering voice alone.
        return static_cast<HResult>(
            FAudioVoice_SetOutputMatrix(mVoice, nullptr, sourceChannels, destinationChannels, matrix, 0));
    }
    HResult submitSourceBuffer(const audio::AudioBuffer* buffer) override {
        if (!mVoice) return audio::kInvalidCall;
        if (!buffer || (buffer->audioBytes != 0 && buffer->audioData == nullptr)) return audio::kInvalidArgument;
        // The mixer reads the play and loop regions without checking them.
        const uint64_t frames = FramesIn(mFormat, buffer->audioBytes, mSamplesPerBlock);
        // The sums are made in 64 bits because in 32 bits a begin of 0xFFFFFFFF with a length of 2
        // would wrap to 1 and pass. With 1,000 frames, begin 900 and length 100 are accepted and
        // length 101 is refused. For MS-ADPCM the regions count decoded samples, not blocks.
        if (uint64_t(buffer->playBegin) + buffer->playLength > frames ||
            uint64_t(buffer->loopBegin) + buffer->loopLength > frames) {
            return audio::kInvalidArgument;
        }
        FAudioBuffer native{};
        native.Flags = buffer->flags;
        native.AudioBytes = buffer->audioBytes;
        native.pAudioData = buffer->audioData;
        native.PlayBegin = buffer->playBegin;
        native.PlayLength = buffer->playLength;
        native.LoopBegin = buffer->loopBegin;
        native.LoopLength = buffer->loopLength;
        native.LoopCount = buffer->loopCount;
        native.pContext = buffer->context;
        return static_cast<HResult>(FAudioSourceVoice_SubmitSourceBuffer(mVoice, &native, nullptr));
    }
    HResult setFrequencyRatio(float ratio, uint32_t operationSet) override {
        if (!mVoice) return audio::kInvalidCall;
        return static_cast<HResult>(FAudioSourceVoice_SetFrequencyRatio(mVoice, ratio, operationSet));
    }
    // Gives 0 once the voice is destroyed, a value below kMinFrequencyRatio.
    float frequencyRatio() override {
        float ratio = 0.0f;
        if (mVoice) FAudioSourceVoice_GetFrequencyRatio(mVoice, &ratio);
        return ratio;
    }
    // Refers to the wrapper's own copy, which lives as long as the wrapper. Its `extra` is null
    // even for MS-ADPCM, so the coefficient table cannot be read back from it.
    const audio::WaveFormat& format() const override { return mFormat; }

private:
    FAudioSourceVoice* mVoice;
    audio::WaveFormat mFormat;
    uint16_t mSamplesPerBlock = 1;
};

// How many mastering voices of an engine are alive: a source voice needs one
// to send to (the library reads the master's rate and fails without it).
using MasterCount = std::shared_ptr<std::atomic<int>>;

// Hands a wrapper made here to its shared owner, whose count block comes
// from the platform's allocator as every block of its containers does.
template <class Owner, class Wrapper>
void Own(std::shared_ptr<Owner>* owner, Wrapper* wrapper) {
    // The deleter deletes the wrapper as the concrete type it was made with, matching the plain
    // `new` of the callers. Only the count block uses the platform's allocator.
    owner->reset(wrapper, std::default_delete<Wrapper>(), platform::Allocator<Wrapper>());
}

// Counts as a living master from construction until destroyVoice(). A wrapper dropped without that
// call leaves the count raised, in keeping with the FAudio voice, which then still exists.
class CMasteringVoiceImpl : public CXAudio2MasteringVoice {
public:
    CMasteringVoiceImpl(FAudioMasteringVoice* voice, uint32_t channels, MasterCount masters)
        : mVoice(voice), mChannels(channels), mMasters(std::move(masters)) {
        mMasters->fetch_add(1);
    }

    void destroyVoice() override {
        if (mVoice) {
            FAudioVoice_DestroyVoice(mVoice);
            // Lowered together with the voice and inside the test, so repeated calls cannot take
            // the count below the number of living voices.
            mMasters->fetch_sub(1);
        }
        mVoice = nullptr;
    }
    HResult setVolume(float volume, uint32_t operationSet) override {
        if (!mVoice) return audio::kInvalidCall;
        return static_cast<HResult>(FAudioVoice_SetVolume(mVoice, volume, operationSet));
    }
    uint32_t channelCount() const override { return mChannels; }

private:
    FAudioMasteringVoice* mVoice;
    uint32_t mChannels;
    MasterCount mMasters;
};

// What the three engine wrappers share: the engine object, the module it came
// from, and the source voices, which every runtime makes the same way.
class CEngineImpl : public CXAudio2 {
public:
    // Takes over the reference the caller holds on the engine and adds none. The module is null
    // for 2.7.
    CEngineImpl(FAudio* engine, const audio::Module* module) : mEngine(engine), mModule(module) {}
    ~CEngineImpl() override { audio::FreeModule(mModule); }

    uint32_t addRef() override { return mEngine ? FAudio_AddRef(mEngine) : 0; }
    uint32_t release() override {
        if (!mEngine) return 0;
        const uint32_t left = FAudio_Release(mEngine);
        // The last release destroys the FAudio object, so the pointer is dropped; later calls then
        // answer 0 or kInvalidCall instead of touching freed memory.
        if (left == 0) mEngine = nullptr;
        return left;
    }

    HResult createSourceVoice(const audio::WaveFormat& format, uint32_t flags,
                              std::shared_ptr<CXAudio2SourceVoice>* voice) override {
        if (!voice) return audio::kPointer;
        // Emptied before the other checks, so the caller holds no stale voice after a failure.
        voice->reset();
        if (!mEngine || mMasters->load() == 0) return audio::kInvalidCall;
        if (!audio::IsPlayableFormat(format)) return audio::kInvalidArgument;

        // The native record, with the coefficient table behind it for MS-ADPCM.
        alignas(8) uint8_t storage[sizeof(FAudioADPCMWaveFormat) + 7 * sizeof(FAudioADPCMCoefSet)] = {};
        auto* native = reinterpret_cast<FAudioWaveFormatEx*>(storage);
        native->wFormatTag = format.formatTag;
        native->nChannels = format.channels;
        native->nSamplesPerSec = format.samplesPerSec;
        native->nAvgBytesPerSec = format.avgBytesPerSec;
        native->nBlockAlign = format.blockAlign;
        native->wBitsPerSample = format.bitsPerSample;
        // PCM and float formats are passed on without extra bytes, even when the caller's format
        // carries some.
        native->cbSize = 0;
        if (format.formatTag == audio::kFormatAdpcm) {
            // This is 4 + 7 * 4 = 32, the minimum that IsPlayableFormat demanded of `extra`, so
            // the copy stays inside the caller's bytes. Anything beyond the table is left out.
            native->cbSize = 4 + 7 * sizeof(FAudioADPCMCoefSet);
            std::memcpy(storage + sizeof(FAudioWaveFormatEx), format.extra, native->cbSize);
        }

        FAudioSourceVoice* made = nullptr;
        const HResult result = static_cast<HResult>(FAudio_CreateSourceVoice(
            mEngine, &made, native, flags, audio::kMaxFrequencyRatio, nullptr, nullptr, nullptr));
        // A success code without a voice is turned into kFail, so kOk always comes with a usable
        // voice.
        if (result < 0 || !made) return result < 0 ? result : audio::kFail;
        auto* wrapper = new (std::nothrow) CSourceVoiceImpl(made, format);
        if (!wrapper) {
            // Nothing else refers to the new voice yet, so it has to be destroyed here or it would
            // stay in the engine.
            FAudioVoice_DestroyVoice(made);
            return static_cast<HResult>(0x8007000E);  // E_OUTOFMEMORY
        }
        Own(voice, wrapper);
        return audio::kOk;
    }

protected:
    FAudio* mEngine;
    const audio::Module* mModule;
    // Shared with each mastering voice, so a voice can still lower the count after this wrapper is
    // gone.
    MasterCount mMasters = platform::MakeShared<std::atomic<int>>(0);
};

// 2.8 and 2.9: the mastering voice on the default device, in the game-effects
// stream category; the channel count from the voice's details.
HResult CreateMasteringVoice8(FAudio* engine, const MasterCount& masters,
                              std::shared_ptr<CXAudio2MasteringVoice>* voice) {
    if (!voice) return audio::kPointer;
    voice->reset();
    if (!engine) return audio::kInvalidCall;
    FAudioMasteringVoice* made = nullptr;
    const HResult result = static_cast<HResult>(FAudio_CreateMasteringVoice8(
        engine, &made, FAUDIO_DEFAULT_CHANNELS, FAUDIO_DEFAULT_SAMPLERATE, 0, nullptr, nullptr,
        FAudioStreamCategory_GameEffects));
    if (result < 0 || !made) return result < 0 ? result : audio::kFail;
    FAudioVoiceDetails details{};
    // The voice was requested with the default channel count, so the real number is known only
    // once it exists.
    FAudioVoice_GetVoiceDetails(made, &details);
    auto* wrapper = new (std::nothrow) CMasteringVoiceImpl(made, details.InputChannels, masters);
    if (!wrapper) {
        FAudioVoice_DestroyVoice(made);
        return static_cast<HResult>(0x8007000E);
    }
    Own(voice, wrapper);
    return audio::kOk;
}

// The module way of 2.8 and 2.9: the debug module first when asked for, then
// the release module without the debug flag.
HResult CreateFromModule(const char* releaseName, const char* debugName, uint32_t flags, FAudio** engine,
                         const audio::Module** module) {
    *engine = nullptr;
    *module = nullptr;
    HResult result = audio::kModuleMissing;
    // Debug modules are never installed, so with flags 0x1 this branch fails with kModuleMissing
    // and the release module is tried with flags 0. That makes two module loads; without the flag
    // there is one.
    if (flags & audio::kDebugEngine) {
        const audio::Module* debug = audio::LoadModule(debugName);
        audio::CreateEntry entry = audio::GetModuleEntry(debug, "XAudio2Create");
        result = entry ? entry(engine, flags, 1) : audio::kModuleMissing;
        if (result >= 0) {
            *module = debug;
            return result;
        }
        audio::FreeModule(debug);
    }
    const audio::Module* release = audio::LoadModule(releaseName);
    audio::CreateEntry entry = audio::GetModuleEntry(release, "XAudio2Create");
    // Clears just the debug bit; other flags reach the engine unchanged.
    result = entry ? entry(engine, flags & ~audio::kDebugEngine, 1) : audio::kModuleMissing;
    if (result < 0) {
        audio::FreeModule(release);
        *engine = nullptr;
        return result;
    }
    *module = release;
    return result;
}

// The engine of the 2.8 and 2.9 runtimes: the mastering voice of the
// default device.
class CEngine8 final : public CEngineImpl {
public:
    using CEngineImpl::CEngineImpl;
    HResult createMasteringVoice(std::shared_ptr<CXAudio2MasteringVoice>* voice) override {
        return CreateMasteringVoice8(mEngine, mMasters, voice);
    }
};

// Hands a made engine to its wrapper; the engine goes again when the wrapper
// cannot be had.
template <class Wrapper>
HResult WrapEngine(FAudio* made, const audio::Module* module, HResult result, std::shared_ptr<CXAudio2>* engine) {
    // On success the wrapper owns the reference in `made`, and the creation's own success code is
    // passed through. On failure that reference is given back here.
    auto* wrapper = new (std::nothrow) Wrapper(made, module);
    if (!wrapper) {
        FAudio_Release(made);
        return static_cast<HResult>(0x8007000E);
    }
    Own(engine, wrapper);
    return result;
}

HResult CreateEngine8(const char* moduleName, const char* debugModuleName, uint32_t flags,
                      std::shared_ptr<CXAudio2>* engine) {
    // Drops whatever engine the caller's pointer held, even if creation then fails. The pointer
    // itself must not be null, as it is not tested.
    engine->reset();
    FAudio* made = nullptr;
    const audio::Module* module = nullptr;
    const HResult result = CreateFromModule(moduleName, debugModuleName, flags, &made, &module);
    if (result < 0) return result;
    return WrapEngine<CEngine8>(made, module, result, engine);
}

}  // namespace

namespace XA29 {

// Tries the 2.9 modules only. When they are missing it returns kModuleMissing even if 2.8 is
// installed, so moving on to another runtime is up to the caller.
HResult CreateXAudio2(uint32_t flags, std::shared_ptr<CXAudio2>* engine) {
    return CreateEngine8("xaudio2_9.dll", "xaudio2_9d.dll", flags, engine);
}

}  // namespace XA29

namespace XA28 {

HResult CreateXAudio2(uint32_t flags, std::shared_ptr<CXAudio2>* engine) {
    return CreateEngine8("xaudio2_8.dll", "xaudio2_8d.dll", flags, engine);
}

}  // namespace XA28

namespace XA27 {

// 2.7: the mastering voice on device 0; its channel count from the device's
// output format.
class IXA final : public CEngineImpl {
public:
    using CEngineImpl::CEngineImpl;
    HResult createMasteringVoice(std::shared_ptr<CXAudio2MasteringVoice>* voice) override {
        if (!voice) return audio::kPointer;
        voice->reset();
        if (!mEngine) return audio::kInvalidCall;
        FAudioMasteringVoice* made = nullptr;
        // The second 0 is the device index; the details read below must be for the same device.
        HResult result = static_cast<HResult>(FAudio_CreateMasteringVoice(
            mEngine, &made, FAUDIO_DEFAULT_CHANNELS, FAUDIO_DEFAULT_SAMPLERATE, 0, 0, nullptr));
        if (result < 0 || !made) return result < 0 ? result : audio::kFail;
        FAudioDeviceDetails details{};
        result = static_cast<HResult>(FAudio_GetDeviceDetails(mEngine, 0, &details));
        // A failed look-up does not fail the creation: the voice is still returned with kOk, and
        // channelCount() then gives 0.
        const uint32_t channels = result >= 0 ? details.OutputFormat.Format.nChannels : 0;
        auto* wrapper = new (std::nothrow) CMasteringVoiceImpl(made, channels, mMasters);
        if (!wrapper) {
            FAudioVoice_DestroyVoice(made);
            return static_cast<HResult>(0x8007000E);
        }
        Own(voice, wrapper);
        return audio::kOk;
    }
};

HResult CreateXAudio2(uint32_t flags, std::shared_ptr<CXAudio2>* engine) {
    engine->reset();
    FAudio* made = nullptr;
    // The debug flag selects the debug class, which is never registered, so such a call ends with
    // kClassNotRegistered. Unlike CreateFromModule, no second attempt with the release class
    // follows.
    const audio::ClassId& classId = (flags & audio::kDebugEngine) ? audio::kClassXAudio2Debug : audio::kClassXAudio2;
    HResult result = audio::CreateClassInstance(classId, audio::kInterfaceXAudio2, &made);
    if (result < 0 || !made) return result < 0 ? result : audio::kFail;
    // Class creation only constructs the engine, so the flags are applied in this second step. If
    // it fails, the constructed object still holds a reference that must be released.
    result = static_cast<HResult>(FAudio_Initialize(made, flags & ~audio::kDebugEngine, FAUDIO_DEFAULT_PROCESSOR));
    if (result < 0) {
        FAudio_Release(made);
        return result;
    }
    return WrapEngine<IXA>(made, nullptr, result, engine);
}

}  // namespace XA27

}  // namespace Zant::Sound
