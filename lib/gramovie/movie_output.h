#pragma once
// The two outputs of a playing movie: its pictures drawn into the game
// window's back buffer and shown, and its sound played on a source voice of
// an audio engine of its own. The player asks for them once the movie has
// started, as it would ask a media session for its renderers' services.

#include <atomic>
#include <cstdint>

#include "core/memory/engine_allocator.h"
#include "platform/audio/xaudio2.h"
#include "platform/gpu/gpu.h"
#include "platform/gpu/ref.h"
#include "platform/movie/movie.h"
#include "platform/window/window.h"

namespace Zant::Core {
class CThread;
}

namespace Zant::GraMovie {

// Results as the player tests them: 0 success, negative failure.
using MovieResult = int32_t;

// The pictures: each due frame of the session is uploaded into a texture
// and drawn, its aspect kept, over the back buffer cleared to black, then
// the swap chain shows it. Main thread only (it draws on the immediate
// context of the graphics manager's device).
class CGraMovieVideoOutput {
public:
    explicit CGraMovieVideoOutput(platform::movie::MediaSession* session);
    ~CGraMovieVideoOutput();
    CGraMovieVideoOutput(const CGraMovieVideoOutput&) = delete;
    CGraMovieVideoOutput& operator=(const CGraMovieVideoOutput&) = delete;

    // There is a device and a swap chain to show pictures on.
    static bool Available();
    // The part of the window the picture fills (client coordinates), the
    // whole picture always being shown. An inverted rectangle fails.
    MovieResult setVideoPosition(const platform::window::Rect& destination);
    // Makes the device objects ahead of the first picture (compiling the
    // programs takes a while), when there is a device.
    void prepare();
    // Draws the picture shown last again and shows it.
    MovieResult repaintVideo();
    // Shows the frame that has become due, when there is a new one.
    void presentDueFrame();

    uint32_t framesShown() const { return mFramesShown; }

private:
    bool makeDeviceObjects(platform::gpu::Device* device);
    void releaseDeviceObjects();
    bool upload(const platform::movie::VideoFrame& frame);
    MovieResult draw();

    platform::movie::MediaSession* mSession;
    platform::window::Rect mDestination;
    bool mHasDestination;
    platform::gpu::Device* mObjectsDevice;  // compared only: the device the objects below were made on
    platform::gpu::Ref<platform::gpu::Shader> mVertexShader;
    platform::gpu::Ref<platform::gpu::Shader> mPixelShader;
    platform::gpu::Ref<platform::gpu::SamplerState> mSampler;
    platform::gpu::Ref<platform::gpu::RasterizerState> mRasterizer;
    platform::gpu::Ref<platform::gpu::Texture2D> mTexture;
    platform::gpu::Ref<platform::gpu::ShaderResourceView> mTextureView;
    uint32_t mTextureWidth, mTextureHeight;
    uint32_t mFramesShown;
};

// The sound: a thread hands the session's sound blocks to a source voice,
// about half a second ahead. The volume calls may come from the main thread
// while it feeds.
class CGraMovieAudioOutput {
public:
    // Null when no engine or voice can be made for the format.
    static CGraMovieAudioOutput* Create(platform::movie::MediaSession* session,
                                        const platform::movie::AudioFormat& format);
    ~CGraMovieAudioOutput();
    CGraMovieAudioOutput(const CGraMovieAudioOutput&) = delete;
    CGraMovieAudioOutput& operator=(const CGraMovieAudioOutput&) = delete;

    uint32_t getChannelCount() const { return mChannels; }
    MovieResult setAllVolumes(uint32_t count, const float* volumes);
    MovieResult setChannelVolume(uint32_t index, float volume);
    float channelVolume(uint32_t index) const;
    void pause();
    void resume();
    // Drops the sound not yet played (a stopped movie).
    void flush();

    // Samples per channel handed to the voice so far.
    uint64_t framesSubmitted() const { return mFramesSubmitted.load(); }

private:
    CGraMovieAudioOutput(platform::movie::MediaSession* session, const platform::movie::AudioFormat& format);
    bool open();
    void feed();

    static constexpr uint32_t kMaxChannels = 2;

    platform::movie::MediaSession* mSession;
    platform::movie::AudioFormat mFormat;
    uint32_t mChannels;
    float mVolumes[kMaxChannels];
    std::shared_ptr<Zant::Sound::CXAudio2> mEngine;
    std::shared_ptr<Zant::Sound::CXAudio2MasteringVoice> mMaster;
    std::shared_ptr<Zant::Sound::CXAudio2SourceVoice> mVoice;
    // The blocks the voice reads, oldest first; the feeding thread's own.
    Core::CEngineVector<platform::movie::AudioBuffer*> mQueued;
    std::atomic<uint64_t> mFramesSubmitted;
    std::atomic<bool> mQuit;
    Core::CThread* mFeeder;
};

}  // namespace Zant::GraMovie
