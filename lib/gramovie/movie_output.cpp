/*
 * Shows the pictures and plays the sound of a media session. The picture output works on its
 * caller's thread: it takes a due frame, copies it into a texture, draws that texture fitted into
 * the destination and presents the swap chain itself. Its device objects belong to one device and
 * are made again when the graphics manager has another. The sound output runs a feeding thread
 * that moves blocks from the session to a source voice and keeps each block's memory until the
 * voice has finished with it. Both hold a plain pointer to the session, so they must be destroyed
 * before it.
 */
#include "gramovie/movie_output.h"

#include <algorithm>
#include <new>

#include "core/sync.h"
#include "core/thread.h"
#include "gra/gra_mgr.h"
#include "gra/gra_render_target.h"
#include "gra/gra_shader.h"
#include "platform/os/thread.h"

namespace gpu = platform::gpu;
namespace pm = platform::movie;
namespace audio = platform::audio;

namespace Zant::GraMovie {

namespace {

constexpr MovieResult kOk = 0;
constexpr MovieResult kFail = static_cast<MovieResult>(0x80004005u);
constexpr MovieResult kInvalidArgument = static_cast<MovieResult>(0x80070057u);

// ---------------------------------------------------------------- picture programs

// A quad over the viewport from the vertex number alone, texture row 0 at
// the top.
const gpu::ShaderCode kMovieVS = {gpu::kShaderCodeMagic, gpu::ShaderStage::Vertex, "movie.PictureVS",
                                  R"(#version 450 core
layout(location = 0) out vec2 vTexcoord;
out gl_PerVertex { vec4 gl_Position; };
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    gl_Position = vec4(corner.x * 2.0 - 1.0, 1.0 - corner.y * 2.0, 0.0, 1.0);
    vTexcoord = corner;
}
)",
                                  nullptr, 0, nullptr, 0, nullptr, 0};
const gpu::StoredProgram kMovieVSEntry(kMovieVS);

// Both sit in slot 0, the slot draw binds the sampler and the texture view to.
const gpu::ShaderBinding kMoviePSBindings[] = {{"MovieSampler", gpu::ShaderInputType::Sampler, 0, 1},
                                               {"MovieTexture", gpu::ShaderInputType::Texture, 0, 1}};

const gpu::ShaderCode kMoviePS = {gpu::kShaderCodeMagic, gpu::ShaderStage::Pixel, "movie.PicturePS",
                                  R"(#version 450 core
layout(binding = 32) uniform sampler2D MovieTexture;
layout(location = 0) in vec2 vTexcoord;
layout(location = 0) out vec4 Target0;
void main() { Target0 = vec4(texture(MovieTexture, vTexcoord).rgb, 1.0); }
)",
                                  nullptr, 0, nullptr, 0, kMoviePSBindings, 2};
const gpu::StoredProgram kMoviePSEntry(kMoviePS);

// The whole picture inside the destination, its aspect kept, centred.
gpu::Viewport FitPicture(float x, float y, float width, float height, uint32_t pictureWidth,
                         uint32_t pictureHeight) {
    gpu::Viewport viewport{x, y, width, height, 0.0f, 1.0f};
    // An empty picture or destination gives the destination back unfitted; this also keeps the
    // divisions below away from zero.
    if (pictureWidth == 0 || pictureHeight == 0 || width <= 0.0f || height <= 0.0f) return viewport;
    // The smaller ratio makes both sides fit. A 1920x1080 picture in a 1024x768 area has ratios of
    // about 0.533 and 0.711; it becomes 1024x576 with its top at 96.
    const float scale = std::min(width / static_cast<float>(pictureWidth), height / static_cast<float>(pictureHeight));
    viewport.width = static_cast<float>(pictureWidth) * scale;
    viewport.height = static_cast<float>(pictureHeight) * scale;
    viewport.topLeftX = x + (width - viewport.width) / 2.0f;
    viewport.topLeftY = y + (height - viewport.height) / 2.0f;
    return viewport;
}

}  // namespace

// ---------------------------------------------------------------- pictures

CGraMovieVideoOutput::CGraMovieVideoOutput(pm::MediaSession* session)
    : mSession(session),
      mDestination{},
      mHasDestination(false),
      mObjectsDevice(nullptr),
      mTextureWidth(0),
      mTextureHeight(0),
      mFramesShown(0) {}

CGraMovieVideoOutput::~CGraMovieVideoOutput() { releaseDeviceObjects(); }

// Asked before each use of the graphics manager, as its device and swap chain may be absent for a
// while.
bool CGraMovieVideoOutput::Available() {
    return g_GraMgr && g_GraMgr->device && g_GraMgr->immediateContext && g_GraMgr->swapChain &&
           g_GraMgr->backBufferTarget;
}

MovieResult CGraMovieVideoOutput::setVideoPosition(const platform::window::Rect& destination) {
    // Reversed edges are refused, but an empty rectangle passes and draws as plain black.
    if (destination.right < destination.left || destination.bottom < destination.top) return kInvalidArgument;
    // The first destination counts as a move too, but draws nothing as long as no frame has been
    // shown.
    const bool moved = !mHasDestination || destination.left != mDestination.left ||
                       destination.top != mDestination.top || destination.right != mDestination.right ||
                       destination.bottom != mDestination.bottom;
    mDestination = destination;
    mHasDestination = true;
    // A window that changed its size shows the picture fitted again at once.
    if (moved && mFramesShown > 0) draw();
    return kOk;
}

void CGraMovieVideoOutput::prepare() {
    // Making the objects this early spares the first frame the work. If it is not possible yet or
    // fails, upload tries again.
    if (Available() && ::g_GraMgr->device != mObjectsDevice) makeDeviceObjects(::g_GraMgr->device);
}

// Before the first shown frame there is nothing to repeat, which counts as success.
MovieResult CGraMovieVideoOutput::repaintVideo() { return mFramesShown > 0 ? draw() : kOk; }

void CGraMovieVideoOutput::presentDueFrame() {
    if (!mSession) return;
    pm::VideoFrame frame{};
    // With no frame due nothing is drawn or presented, and the last picture stays on the screen.
    if (!mSession->takeVideoFrame(&frame)) return;
    if (!upload(frame)) return;
    // Counts frames that were really presented; a count above 0 is what allows repaintVideo and a
    // moved destination to draw.
    if (draw() == kOk) ++mFramesShown;
}

bool CGraMovieVideoOutput::makeDeviceObjects(gpu::Device* device) {
    // Objects of an earlier device go first, the texture included, so nothing of two devices is
    // ever mixed.
    releaseDeviceObjects();
    if (gpu::Failed(device->createShader(gpu::ShaderStage::Vertex, &kMovieVS, sizeof kMovieVS, mVertexShader.put())) ||
        gpu::Failed(device->createShader(gpu::ShaderStage::Pixel, &kMoviePS, sizeof kMoviePS, mPixelShader.put()))) {
        releaseDeviceObjects();
        return false;
    }
    gpu::SamplerDesc sampler{};
    sampler.filter = gpu::Filter::MinMagMipLinear;
    sampler.addressU = sampler.addressV = sampler.addressW = gpu::TextureAddressMode::Clamp;
    sampler.maxAnisotropy = 1;
    sampler.comparisonFunc = gpu::ComparisonFunc::Never;
    sampler.maxLod = 0.0f;
    gpu::RasterizerDesc rasterizer{};
    rasterizer.fillMode = gpu::FillMode::Solid;
    // Without culling the winding of the strip's triangles does not matter.
    rasterizer.cullMode = gpu::CullMode::None;
    rasterizer.depthClipEnable = true;
    if (gpu::Failed(device->createSamplerState(sampler, mSampler.put())) ||
        gpu::Failed(device->createRasterizerState(rasterizer, mRasterizer.put()))) {
        releaseDeviceObjects();
        return false;
    }
    // Set last: until both shaders and both states exist, the comparisons with the current device
    // fail and the set counts as not made.
    mObjectsDevice = device;
    return true;
}

void CGraMovieVideoOutput::releaseDeviceObjects() {
    mTextureView.reset();
    mTexture.reset();
    // With the size back at 0 the next frame makes a new texture.
    mTextureWidth = mTextureHeight = 0;
    mRasterizer.reset();
    mSampler.reset();
    mPixelShader.reset();
    mVertexShader.reset();
    mObjectsDevice = nullptr;
}

bool CGraMovieVideoOutput::upload(const pm::VideoFrame& frame) {
    // Pixels take four bytes, so a 1280x720 frame must bring at least 3,686,400. A shorter buffer
    // would be read past its end by the copy below.
    if (!Available() || frame.width == 0 || frame.height == 0 ||
        frame.rgba.size() < size_t{frame.width} * frame.height * 4) {
        return false;
    }
    gpu::Device* device = ::g_GraMgr->device;
    // A device made again after a loss needs objects of its own.
    if (device != mObjectsDevice && !makeDeviceObjects(device)) return false;
    // The texture is reused while the frame size stays the same and replaced when it changes.
    if (!mTexture || frame.width != mTextureWidth || frame.height != mTextureHeight) {
        mTextureView.reset();
        mTexture.reset();
        gpu::Texture2DDesc desc{};
        desc.width = frame.width;
        desc.height = frame.height;
        desc.mipLevels = 1;
        desc.arraySize = 1;
        desc.format = gpu::Format::R8G8B8A8_UNORM;
        desc.sample = {1, 0};
        desc.usage = gpu::Usage::Default;
        desc.bindFlags = gpu::kBindShaderResource;
        // The first picture goes in as initial data, so this path returns without the update that
        // a reused texture needs.
        const gpu::SubresourceData data{frame.rgba.data(), frame.width * 4, frame.width * frame.height * 4};
        if (gpu::Failed(device->createTexture2D(desc, &data, mTexture.put())) ||
            gpu::Failed(device->createShaderResourceView(mTexture.get(), nullptr, mTextureView.put()))) {
            // With both handles empty, draw refuses to run and the next frame tries the creation
            // again.
            mTextureView.reset();
            mTexture.reset();
            return false;
        }
        mTextureWidth = frame.width;
        mTextureHeight = frame.height;
        return true;
    }
    ::g_GraMgr->immediateContext->updateSubresource(mTexture.get(), 0, nullptr, frame.rgba.data(),
                                                       frame.width * 4, frame.width * frame.height * 4);
    return true;
}

MovieResult CGraMovieVideoOutput::draw() {
    // The texture and shaders are of use only on the device that made them, so after a change of
    // device nothing is drawn until upload has made new ones.
    if (!Available() || !mTextureView || ::g_GraMgr->device != mObjectsDevice) return kFail;
    Gra::CGraMgr* manager = ::g_GraMgr;
    gpu::RenderTargetView* target = manager->backBufferTarget->renderTargetView;
    gpu::Texture2D* backBuffer = manager->backBufferTarget->texture;
    if (!target || !backBuffer) return kFail;
    gpu::Texture2DDesc backDesc{};
    backBuffer->getDesc(&backDesc);

    // The destination is in window coordinates; the back buffer is shown
    // stretched over the window, so it is scaled to the back buffer.
    float x = 0.0f, y = 0.0f, width = static_cast<float>(backDesc.width), height = static_cast<float>(backDesc.height);
    // If the client area cannot be read or is empty, the picture is fitted into the whole back
    // buffer instead.
    platform::window::Rect client{};
    if (mHasDestination && manager->hWnd && platform::window::GetClientRect(manager->hWnd, &client) &&
        client.right > client.left && client.bottom > client.top) {
        // With a client area 1280 wide and a back buffer 1920 wide the factor is 1.5: a
        // destination 640 wide covers 960 pixels of the buffer.
        const float sx = width / static_cast<float>(client.right - client.left);
        const float sy = height / static_cast<float>(client.bottom - client.top);
        x = static_cast<float>(mDestination.left - client.left) * sx;
        y = static_cast<float>(mDestination.top - client.top) * sy;
        width = static_cast<float>(mDestination.right - mDestination.left) * sx;
        height = static_cast<float>(mDestination.bottom - mDestination.top) * sy;
    }
    const gpu::Viewport viewport = FitPicture(x, y, width, height, mTextureWidth, mTextureHeight);

    gpu::DeviceContext* context = manager->immediateContext;
    // The movie draws from a clean state and leaves one behind: whatever
    // the renderer bound is bound again from scratch afterwards.
    context->clearState();
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Clears the whole buffer, not just the destination, which gives the black bars around a
    // picture of another aspect.
    context->clearRenderTargetView(target, black);
    // An empty area skips the quad, yet the black frame is still presented.
    if (viewport.width > 0.0f && viewport.height > 0.0f) {
        context->setRenderTargets(1, &target, nullptr);
        context->setViewports(1, &viewport);
        context->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleStrip);
        context->setShader(gpu::ShaderStage::Vertex, mVertexShader.get());
        context->setShader(gpu::ShaderStage::Pixel, mPixelShader.get());
        gpu::ShaderResourceView* view = mTextureView.get();
        context->setShaderResources(gpu::ShaderStage::Pixel, 0, 1, &view);
        gpu::SamplerState* sampler = mSampler.get();
        context->setSamplers(gpu::ShaderStage::Pixel, 0, 1, &sampler);
        context->setRasterizerState(mRasterizer.get());
        // No vertex buffer is bound; the vertex program turns numbers 0 to 3 into the corners.
        // Number 0 lands at the top left (-1, 1), number 3 at the bottom right (1, -1).
        context->draw(4, 0);
    }
    context->clearState();
    Gra::ResetShaderBindings();

    gpu::Result result;
    {
        // Presenting shares the graphics manager's request lock. The inner block releases it
        // before the result is looked at.
        Core::CScopedLock lock(&manager->requestLock);
        result = manager->swapChain->present(0, 0);
    }
    // The graphics manager's next frame begin repairs a lost device.
    if (result == gpu::kErrorDeviceRemoved || result == gpu::kErrorDeviceReset) manager->deviceLost.store(1);
    return gpu::Failed(result) ? kFail : kOk;
}

// ---------------------------------------------------------------- sound

namespace {

// How far ahead of the voice's position the blocks are handed over, and how
// often the feeding thread looks.
constexpr uint32_t kAheadDivisor = 2;  // half a second
constexpr uint32_t kFeedIntervalMs = 5;

}  // namespace

CGraMovieAudioOutput::CGraMovieAudioOutput(pm::MediaSession* session, const pm::AudioFormat& format)
    : mSession(session),
      mFormat(format),
      mChannels(std::min(format.channels, kMaxChannels)),
      mVolumes{1.0f, 1.0f},
      mFramesSubmitted(0),
      mQuit(false),
      mFeeder(nullptr) {}

CGraMovieAudioOutput* CGraMovieAudioOutput::Create(pm::MediaSession* session, const pm::AudioFormat& format) {
    // Only 16-bit samples are taken, as the byte counts in open and feed assume two bytes each.
    // Null tells the player to go on without sound.
    if (!session || format.channels == 0 || format.channels > kMaxChannels || format.bitsPerSample != 16) {
        return nullptr;
    }
    auto* output = new (std::nothrow) CGraMovieAudioOutput(session, format);
    if (output && !output->open()) {
        // The destructor checks each part before using it, so an output that was opened only
        // halfway can be deleted too.
        delete output;
        output = nullptr;
    }
    return output;
}

bool CGraMovieAudioOutput::open() {
    using namespace Zant::Sound;
    // Tries the XAudio2 versions from the newest to the oldest and keeps the first engine that can
    // be made.
    audio::HResult result = XA29::CreateXAudio2(0, &mEngine);
    if (result < 0) result = XA28::CreateXAudio2(0, &mEngine);
    if (result < 0) result = XA27::CreateXAudio2(0, &mEngine);
    if (result < 0 || !mEngine) return false;
    if (mEngine->createMasteringVoice(&mMaster) < 0 || !mMaster) return false;
    audio::WaveFormat wave{};
    wave.formatTag = audio::kFormatPcm;
    wave.channels = static_cast<uint16_t>(mChannels);
    wave.samplesPerSec = mFormat.sampleRate;
    wave.bitsPerSample = 16;
    // Two channels give 4 bytes per frame; at 48000 frames a second that is 192000 bytes a second.
    wave.blockAlign = static_cast<uint16_t>(mChannels * 2);
    wave.avgBytesPerSec = mFormat.sampleRate * wave.blockAlign;
    if (mEngine->createSourceVoice(wave, 0, &mVoice) < 0 || !mVoice) return false;
    // The voice runs before it holds any block and plays them as the feeding thread brings them.
    if (mVoice->start(0, audio::kCommitNow) < 0) return false;
    // Started last, because feed uses the voice at once and without a check.
    mFeeder = new Core::CThread([this] { feed(); }, 0, true, "WinMovieSoundThread");
    return mFeeder != nullptr;
}

CGraMovieAudioOutput::~CGraMovieAudioOutput() {
    // The feeding thread is ended before anything else: it uses the voice and the queue without a
    // lock, so both may be touched here only after the join.
    mQuit.store(true);
    if (mFeeder) {
        mFeeder->join();
        delete mFeeder;
        mFeeder = nullptr;
    }
    if (mVoice) {
        mVoice->stop(0, audio::kCommitNow);
        mVoice->flushSourceBuffers();
        mVoice->destroyVoice();  // waits out the mixer: the blocks below are free after it
    }
    mVoice.reset();
    for (pm::AudioBuffer* block : mQueued) delete block;
    mQueued.clear();
    // The mastering voice goes after the source voice that plays into it, and the engine after
    // both.
    if (mMaster) mMaster->destroyVoice();
    mMaster.reset();
    if (mEngine) mEngine->release();
    mEngine.reset();
}

void CGraMovieAudioOutput::feed() {
    // In frames: at a rate of 48000 the thread aims to keep 24000 queued.
    const uint64_t ahead = mFormat.sampleRate / kAheadDivisor;
    while (!mQuit.load()) {
        audio::VoiceState voiceState{};
        mVoice->getState(&voiceState, 0);
        // The voice is done with the blocks before the ones it still holds.
        while (mQueued.size() > voiceState.buffersQueued) {
            // Blocks are played in the order they were submitted, so the oldest are the finished
            // ones. With 5 kept here and 3 still held by the voice, the first 2 are freed.
            delete mQueued.front();
            mQueued.erase(mQueued.begin());
        }
        uint64_t queuedFrames = 0;
        // The block now playing counts in full, so the real lead can be somewhat shorter than the
        // sum.
        for (const pm::AudioBuffer* block : mQueued) queuedFrames += block->frames;
        // Stops at the first block that reaches the mark: with blocks of 1024 frames, 23 make
        // 23552 and the 24th brings 24576.
        while (queuedFrames < ahead && !mQuit.load()) {
            auto* block = new (std::nothrow) pm::AudioBuffer();
            if (!block) break;
            // No block ready, or one with fewer samples than its frames need, ends this pass; the
            // next look comes after the pause below.
            if (!mSession->takeAudioBuffer(block) || block->frames == 0 ||
                block->samples.size() < size_t{block->frames} * mChannels) {
                delete block;
                break;
            }
            audio::AudioBuffer buffer{};
            buffer.audioBytes = block->frames * mChannels * 2;
            // The voice is given a pointer to the samples, so the block has to live until the
            // voice no longer holds it.
            buffer.audioData = reinterpret_cast<const uint8_t*>(block->samples.data());
            mQueued.push_back(block);
            if (mVoice->submitSourceBuffer(&buffer) < 0) {
                // The queue must match what the voice holds, in number and order, or the freeing
                // above would hit the wrong blocks.
                mQueued.pop_back();
                delete block;
                break;
            }
            queuedFrames += block->frames;
            mFramesSubmitted.fetch_add(block->frames);
        }
        platform::os::Sleep(kFeedIntervalMs);
    }
}

MovieResult CGraMovieAudioOutput::setAllVolumes(uint32_t count, const float* volumes) {
    // The count must be exactly that of the voice, so a mono movie takes one value and a stereo
    // movie two.
    if (!volumes || count != mChannels) return kInvalidArgument;
    std::copy(volumes, volumes + count, mVolumes);
    return mVoice->setChannelVolumes(mChannels, mVolumes, audio::kCommitNow) < 0 ? kFail : kOk;
}

MovieResult CGraMovieAudioOutput::setChannelVolume(uint32_t index, float volume) {
    if (index >= mChannels) return kInvalidArgument;
    mVolumes[index] = volume;
    // The voice takes the volumes of all its channels together, so the stored value of the other
    // channel is sent along.
    return mVoice->setChannelVolumes(mChannels, mVolumes, audio::kCommitNow) < 0 ? kFail : kOk;
}

float CGraMovieAudioOutput::channelVolume(uint32_t index) const { return index < mChannels ? mVolumes[index] : 0.0f; }

// Create hands out only opened outputs, so the voice exists here. The feeding thread keeps running
// during a pause, but adds no more once half a second is queued.
void CGraMovieAudioOutput::pause() { mVoice->stop(0, audio::kCommitNow); }

void CGraMovieAudioOutput::resume() { mVoice->start(0, audio::kCommitNow); }

// Blocks dropped by the voice are not freed here: the feeding thread sees the smaller queue count
// at its next pass and deletes them.
void CGraMovieAudioOutput::flush() { mVoice->flushSourceBuffers(); }

}  // namespace Zant::GraMovie
