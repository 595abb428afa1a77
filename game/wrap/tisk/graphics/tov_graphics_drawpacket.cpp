/*
 * Collects the frame's draw packets, sorts them and carries them out on the renderer. Builders
 * queue pointers to packets and may submit culling jobs; tovFlushPackets sorts by key, waits for
 * those jobs, walks the queue and empties it, and tovDropPackets empties it undrawn. Each executed
 * packet borrows a resource set from a pool chosen by its kind and the frame parity, and
 * tovReleaseFrameDrawResources hands the sets back and switches parity. The global functions
 * forward to a single manager and tolerate its absence, while hooks and the program lookup can be
 * replaced from outside.
 */
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

#include "core/assert.h"
#include "core/job.h"
#include "core/memory/engine_allocator.h"
#include "core/mtx/matrix.h"
#include "core/time.h"
#include "framework/gra_util.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket_scene.h"
#include "game/wrap/tisk/graphics/tov_graphics_shader.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_buffer.h"
#include "gra/gra_mesh.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_shader_resource_buffer.h"
#include "gra/gra_tex.h"
#include "gra/gra_vertex_format.h"

using Zant::Core::intrusive_ptr;
using Zant::Gra::CGraShaderBase;
using Zant::Gra::CGraShaderParameterBuffer;
using Zant::Gra::CGraShaderParameterBufferBase;
using Zant::Gra::CGraShaderResourceBuffer;
using Zant::Gra::CGraShaderResourceBufferBase;

clsDrawPacketManager* g_DrawPacketManager = nullptr;
// Written by mEndQueue and read by the culling jobs, which may run on worker threads. While it is
// 1, jobs that have not started yet return without touching their packet.
volatile uint8_t g_PacketCullingSuspended = 0;

namespace {

// The anti-aliasing pass and the screen copies are the render context's.
void CopySceneToTexture(clsTovTexture* texture) {
    // Textures without a render target are skipped, since there is nothing to copy into.
    if (texture && texture->mRenderTarget) tovCopySceneToTexture(texture->mRenderTarget, {}, 1);
}

// The last three hooks are null by default. mExecuteAll asks a capture hook before copying the
// scene, so no capture takes place until someone installs them.
const stcDrawPacketHooks kDefaultHooks{tovScenePostEffect, CopySceneToTexture, nullptr, nullptr, nullptr};
stcDrawPacketHooks g_Hooks = kDefaultHooks;
// Group 0 is the graphics utilities' set, group 1 the wrapper shader set.
CGraShaderBase* DefaultProgramLookup(int32_t group, int32_t program, int32_t variant) {
    // A missing graphics object gives a null program instead of a crash, and mDraw then leaves the
    // draw out. In group 1, variant 6 comes from a separate getter that takes no variant.
    if (group == 0) return g_GraUtil ? g_GraUtil->shader(program, variant) : nullptr;
    if (!g_GfxContext) return nullptr;
    return variant == 6 ? g_GfxContext->mGetAlternateShader(program) : g_GfxContext->mGetShader(program, variant);
}

TovDrawProgramLookup g_ProgramLookup = DefaultProgramLookup;

// Draw-resource sets made at start-up per kind and frame parity: enough for
// a normal frame, so that drawing creates no engine objects.
constexpr int32_t kStartupSets[kTovPacketKindCount] = {0,   0, 0, 0, 100, 100, 0, 0, 0,  0, 0,
                                                       0,   0, 100, 0, 10, 100, 2000, 100, 10, 1, 1, 10};

// The per-draw block of the vertex-array program: the camera and the
// array's transform (both transposed), the colour and the texture switch.
constexpr uint32_t kVertexArrayBlockFloats = 40;
// Vertex arrays are the ground and its overlays: sorted with the opaque
// primitives of the 3D objects (layer of group 0), by depth within it.
constexpr uint16_t kTovVertexArrayLayer = 0x2000;
constexpr uint64_t kTovVertexArrayStride = 40;

// Divisible by three (7000 triangles), so cutting a long triangle list into chunks of this size
// never splits a triangle.
constexpr uint32_t kMaxMeshChunk = 21000;
// Largest vertex count drawn in one go through the shared 16-bit sequential index buffer; mDraw
// cuts longer meshes into chunks.
constexpr uint32_t kSequentialIndices = 65535;
// Bytes per vertex of the packet kinds that tovCullPacket tests. It has to match the size of the
// vertices the builders write for them.
constexpr uint32_t kCullStride = 24;

// Maps pixel (x, y, z) of the 960 x 544 screen to x / 480 - 1,
// 1 - y / 272 and (z - 10) / 65526.
constexpr uint32_t kProjectionBits[16] = {0x3b088889, 0, 0, 0, 0, 0xbb70f0f1, 0, 0,
                                          0, 0, 0x37800500, 0, 0xbf800000, 0x3f800000, 0xb9200640, 0x3f800000};

// Compatibility with the 3D manager's vertex-array draws.
int32_t g_VertexBufferDraws = 0;
// Taken when a queue ends, so it describes the scene last flushed or dropped and not the one being
// built.
int32_t g_LastScenePacketCount = 0;
stcTovVertexBufferDraw g_LastVertexBufferDraw{};
bool g_HasVertexBufferDraw = false;

// The new buffer goes into a counted handle before anything else happens to it, so it is released
// if the handle is dropped. Initial data is copied only when the buffer really has a first copy,
// and a null initial leaves the contents unset.
intrusive_ptr<CGraShaderResourceBufferBase> MakeStructuredBuffer(int32_t usage, uint32_t bytes, uint32_t alignment,
                                                                 const void* initial) {
    auto* buffer = new CGraShaderResourceBuffer(usage);
    if (!buffer) return {};
    intrusive_ptr<CGraShaderResourceBufferBase> held(buffer);
    buffer->createStructured(1, -1, 1, bytes, alignment);
    if (buffer->copies[0] && initial) std::memcpy(buffer->getDataForWrite(), initial, bytes);
    return held;
}

// The per-draw block of kinds 16 and 17, which the programs read as their
// vertex stage's first constant buffer.
intrusive_ptr<CGraShaderResourceBufferBase> MakeDrawBlock(uint32_t bytes) {
    auto* buffer = new CGraShaderResourceBuffer(3);
    if (!buffer) return {};
    intrusive_ptr<CGraShaderResourceBufferBase> held(buffer);
    buffer->createConstant(1, bytes, 32, nullptr);
    return held;
}

// A buffer can hold several copies; this reads the one in use now. It returns null for a missing
// buffer or one without copies, so callers test the result before comparing or filling.
const uint8_t* CurrentData(const CGraShaderResourceBufferBase* buffer) {
    if (!buffer || buffer->copyCount == 0) return nullptr;
    return static_cast<const uint8_t*>(buffer->copies[buffer->currentCopy]);
}

}  // namespace

// Sets are taken from the front: the first mUsedSets[kind] entries of the current parity's pool
// are in use this frame and the rest are free.
struct clsDrawPacketManager::stcSetPool {
    Zant::Core::CEngineVector<stcDrawResourceSet> mSets;
};

struct clsDrawPacketManager::stcSizeBufferCache {
    // The key is the raw bits of four floats packed into two integers, so equality is exact to the
    // bit: 0.0 and -0.0 are different keys, though they compare equal as floats.
    struct Key {
        uint64_t mLow, mHigh;
        bool operator==(const Key& other) const { return mLow == other.mLow && mHigh == other.mHigh; }
    };
    struct Hash {
        size_t operator()(const Key& key) const { return static_cast<size_t>(key.mLow ^ key.mHigh); }
    };
    using Value = std::pair<const Key, intrusive_ptr<CGraShaderResourceBufferBase>>;
    std::unordered_map<Key, intrusive_ptr<CGraShaderResourceBufferBase>, Hash, std::equal_to<Key>,
                       Zant::Core::CEngineAllocator<Value>>
        mMap;
};

void tovSetDrawPacketHooks(const stcDrawPacketHooks& hooks) { g_Hooks = hooks; }
void tovResetDrawPacketHooks() { g_Hooks = kDefaultHooks; }
const stcDrawPacketHooks& tovGetDrawPacketHooks() { return g_Hooks; }
// Passing null brings back the default lookup, so g_ProgramLookup can be called without a test.
void tovSetDrawProgramLookup(TovDrawProgramLookup lookup) { g_ProgramLookup = lookup ? lookup : DefaultProgramLookup; }

// --- Manager ----------------------------------------------------------------

clsDrawPacketManager::clsDrawPacketManager()
    : mRenderer(nullptr),
      mQueuedCount(0),
      mQueue{},
      mStore(nullptr),
      mStoreCapacity(0),
      mStoreHandedOut(0),
      mPools{},
      mUsedSets{},
      mParity(0),
      mCullingWorker(nullptr),
      m2DProjection{},
      mPostEffectKey(0),
      mPostEffectRan(0),
      mSizeBuffers(nullptr) {}

// mTerm nulls each pointer it frees, so calling it by hand before the destructor runs is harmless.
clsDrawPacketManager::~clsDrawPacketManager() { mTerm(); }

void clsDrawPacketManager::mInit() {
    for (auto& byParity : mPools) {
        for (stcSetPool*& pool : byParity) {
            if (!pool) pool = new stcSetPool;
        }
    }
    mParity = 0;
    std::fill(std::begin(mUsedSets), std::end(mUsedSets), 0);
    for (int32_t parity = 0; parity < 2; ++parity) {
        // mAddResourceSet stores into the pool of the current parity, so mParity is moved along to
        // fill both halves, then set back to 0 below.
        mParity = parity;
        for (int32_t kind = 0; kind < kTovPacketKindCount; ++kind) {
            for (int32_t i = 0; i < kStartupSets[kind]; ++i) mAddResourceSet(kind);
        }
    }
    // Adding a set also counts it as taken. Without this reset the first frame would find its
    // start-up sets in use and create new ones.
    std::fill(std::begin(mUsedSets), std::end(mUsedSets), 0);
    mParity = 0;

    mCullingWorker = new Zant::Core::CJobWorker(2, "CullingJobWorker");
    if (mCullingWorker) mCullingWorker->setBatchThreshold(50);

    std::memcpy(&m2DProjection, kProjectionBits, sizeof m2DProjection);
    mPostEffectKey = kTovPostEffectBoundary;

    mSizeBuffers = new stcSizeBufferCache;
    // The cache starts with at least 8 buckets and at most one entry per bucket on average, so the
    // first few sizes need no rehash.
    if (mSizeBuffers) {
        mSizeBuffers->mMap.max_load_factor(1.0f);
        mSizeBuffers->mMap.rehash(8);
    }
}

// Ends the manager's life in one pass. The queue holds plain pointers, so its packets are
// forgotten here and not deleted; pools, store, worker and size-buffer cache belong to the manager
// and are freed.
void clsDrawPacketManager::mTerm() {
    mRenderer = nullptr;
    mQueuedCount = 0;
    for (auto& byParity : mPools) {
        for (stcSetPool*& pool : byParity) {
            delete pool;
            pool = nullptr;
        }
    }
    delete[] mStore;
    mStore = nullptr;
    mStoreCapacity = mStoreHandedOut = 0;
    if (mCullingWorker) {
        delete mCullingWorker;  // drains what is left and joins the threads
        mCullingWorker = nullptr;
    }
    // mLastSet holds counted references to a shader, parameters and buffers, which would otherwise
    // outlive the pools they came from.
    mLastSet = stcDrawResourceSet{};
    delete mSizeBuffers;
    mSizeBuffers = nullptr;
    mQueuedCount = 0;
}

// --- Queue and keys -----------------------------------------------------------

void clsDrawPacketManager::mQueuePacket(stcDrawPacket* packet) {
    // A null packet or one beyond the queue size is dropped silently; packets queued earlier are
    // unaffected.
    if (!packet || mQueuedCount >= static_cast<uint64_t>(kTovPacketQueueSize)) return;
    mQueue[mQueuedCount++] = packet;
}

// Layer in bits 48 to 63, depth in 16 to 47, queue position in 0 to 15. Layer 0x2000 with depth
// bits 0xc0ffffff and four packets already queued gives 0x2000c0ffffff0004. The layer therefore
// outweighs depth, and the position settles ties in the order of queueing.
uint64_t clsDrawPacketManager::mMakeSortKey(uint16_t layer, uint32_t depthBits) const {
    return (uint64_t{layer} << 48) | (uint64_t{depthBits} << 16) | (mQueuedCount & 0xffffu);
}

// Turns a depth into an integer that sorts far before near. Bits of non-negative floats grow with
// the value, so inverting them reverses the order: depth 1.0 gives 0xc07fffff, 0.5 gives
// 0xc0ffffff and 0.0 gives 0xffffffff. Negative depths pass through with their bits unchanged.
uint32_t tovDepthSortBits(float depth) {
    uint32_t bits;
    std::memcpy(&bits, &depth, sizeof bits);
    if (bits & 0x80000000u) return bits;
    return ~bits | 0x80000000u;
}

// Packets are handed out from the front of the store and come back together when mEndQueue resets
// the count. An exhausted store asserts and returns null, so callers have to test the result.
stcDrawPacket* clsDrawPacketManager::mAllocPacket() {
    if (mStoreHandedOut < mStoreCapacity) return &mStore[mStoreHandedOut++];
    ZANT_ASSERT(0);
    return nullptr;
}

uint8_t tovGetPacketPrimitive(const stcDrawPacket* packet) { return packet ? packet->mPrimitive : 0; }

// --- Culling ------------------------------------------------------------------

void tovCullPacket(stcDrawPacket* packet) {
    if (g_PacketCullingSuspended) return;
    const int8_t kind = packet->mKind;
    // Only these three kinds are tested, as their vertices are already in screen range and have
    // the 24-byte stride. Other packets keep the 0 set by mSubmitPacketCulling.
    if (kind != kTovPacketPalette && kind != kTovPacketPalettePoint && kind != kTovPacketDirect) return;
    // Each flag starts true and one vertex on the inner side clears it. With no vertices nothing
    // clears them, so an empty packet is culled.
    bool allRight = true, allLeft = true, allBelow = true, allAbove = true;
    const auto* bytes = static_cast<const uint8_t*>(packet->mVertices);
    for (uint32_t i = 0; i < packet->mVertexCount; ++i) {
        float xy[2];
        std::memcpy(xy, bytes + uint64_t{i} * kCullStride, sizeof xy);
        allRight = allRight && xy[0] > 1.0f;
        allLeft = allLeft && xy[0] < -1.0f;
        allAbove = allAbove && xy[1] > 1.0f;
        allBelow = allBelow && xy[1] < -1.0f;
    }
    packet->mCulled = (allRight || allLeft || allAbove || allBelow) ? 1 : 0;
}

void clsDrawPacketManager::mSubmitPacketCulling(stcDrawPacket* packet) {
    if (!packet) return;
    // Cleared before the job exists, since a worker thread may write the result as soon as the job
    // is submitted.
    packet->mCulled = 0;
    // The job keeps just the packet pointer, so packet and vertices must stay in memory until
    // mExecuteAll or mEndQueue has waited for the worker.
    auto* job = new Zant::Core::CFunctionJobWithDelete([packet] { tovCullPacket(packet); });
    if (!job) return;  // left uncut: the packet is drawn
    if (mCullingWorker) {
        mCullingWorker->submit(job);
    } else {
        // With no worker the test runs here on the calling thread and the job is deleted straight
        // away.
        job->execute();
        delete job;
    }
}

// --- Sorting, the walk and the end of the queue ----------------------------------

int32_t clsDrawPacketManager::mSortPackets() {
    // std::sort does not keep the order of equal elements. Packets of the same layer and depth
    // stay in queue order because of the position in the low key bits.
    std::sort(mQueue, mQueue + mQueuedCount,
              [](const stcDrawPacket* a, const stcDrawPacket* b) { return a->mSortKey < b->mSortKey; });
    return 0;
}

void clsDrawPacketManager::mExecuteAll() {
    mPostEffectRan = 0;
    // The culling results must be final before mExecutePacket reads mCulled, and the jobs must be
    // done before the frame's packet memory is used again.
    if (mCullingWorker) mCullingWorker->waitIdle();
    bool seenBelow = false;
    for (uint64_t i = 0; i < mQueuedCount; ++i) {
        stcDrawPacket* packet = mQueue[i];
        // The post effect runs once, between the last packet below the boundary key and the first
        // at or above it. If the sorted queue starts at or above the boundary, seenBelow stays
        // false and the effect is left out. Culled packets count too, since only keys are
        // compared.
        if (!mPostEffectRan) {
            if (packet->mSortKey < mPostEffectKey) {
                seenBelow = true;
            } else if (seenBelow) {
                if (g_Hooks.mPostEffect) g_Hooks.mPostEffect();
                mPostEffectRan = 1;
            }
        }
        // Capture kind 2 copies the scene before the packet is drawn, so the packet can sample
        // what lies behind it. Kind 1 is copied after the draw and includes the packet. Both reset
        // the render state first, because the previous packet left its own behind.
        if (packet->mTexture && tov_packet::CaptureKind(packet->mTexture) == 2 && g_Hooks.mIsFrameBufferCaptureOn &&
            g_Hooks.mIsFrameBufferCaptureOn()) {
            mSetDefault2DState();
            if (g_Hooks.mCopySceneToTexture) g_Hooks.mCopySceneToTexture(packet->mTexture);
        }
        mExecutePacket(packet);
        if (packet->mTexture && tov_packet::CaptureKind(packet->mTexture) == 1 && g_Hooks.mIsBackBufferCaptureOn &&
            g_Hooks.mIsBackBufferCaptureOn()) {
            mSetDefault2DState();
            if (g_Hooks.mCopySceneToTexture) g_Hooks.mCopySceneToTexture(packet->mTexture);
        }
    }
    // Reached with seenBelow set when no packet lay at or above the boundary, so the effect still
    // runs after the last one. An empty queue runs none.
    if (!mPostEffectRan && seenBelow) {
        if (g_Hooks.mPostEffect) g_Hooks.mPostEffect();
        mPostEffectRan = 1;
    }
}

void clsDrawPacketManager::mEndQueue() {
    // Read before the counters are cleared below. The second term holds the vertex-array draws
    // that were counted while there was no manager.
    g_LastScenePacketCount = static_cast<int32_t>(mQueuedCount) + g_VertexBufferDraws;
    g_VertexBufferDraws = 0;
    g_HasVertexBufferDraw = false;
    mQueuedCount = 0;
    mStoreHandedOut = 0;
    // When packets are dropped, culling jobs may still be waiting. Raising the flag lets them
    // return at once, and waiting for idle ensures none still reads a packet when its memory is
    // used again. Lowering the flag before the wait would undo this.
    g_PacketCullingSuspended = 1;
    if (mCullingWorker) mCullingWorker->waitIdle();
    g_PacketCullingSuspended = 0;
}

void clsDrawPacketManager::mFlushPackets() {
    mSortPackets();
    mExecuteAll();
    mEndQueue();
}

int32_t clsDrawPacketManager::mDropPackets() {
    mEndQueue();
    return 0;
}

// --- Programs -------------------------------------------------------------------

clsDrawPacketManager::stcProgram clsDrawPacketManager::mGetProgram(int32_t kind) {
    // Maps a packet kind to a program group and an index in it: kinds 1 to 12 become group 0
    // programs 0 to 11, and 13 to 18 become group 1 programs 0 to 5, so kind 16 gives {1, 3}. A
    // kind without a program of its own gets {0, 1}.
    if (kind >= 1 && kind <= 12) return {0, kind - 1};
    if (kind >= 13 && kind <= 18) return {1, kind - 13};
    if (kind == 20) return {1, 6};
    if (kind == 21) return {1, 7};
    if (kind == kTovPacketVertexArray) return {1, 8};
    return {0, 1};
}

// Chooses the program variant from the packet's blend type, so the kind alone does not fix the
// shader. Type 1 and unknown types share variant 1.
intrusive_ptr<CGraShaderBase> clsDrawPacketManager::mGetShader(const stcDrawPacket* packet) {
    const stcProgram program = mGetProgram(packet->mKind);
    int32_t variant;
    switch (packet->mState.mBlendType) {
        case 0: variant = 0; break;
        case 2: variant = 2; break;
        case 3: variant = 3; break;
        case 4: variant = 4; break;
        case 5: variant = 5; break;
        case 6: variant = 6; break;
        default: variant = 1; break;
    }
    if (variant == 6 && program.mGroup == 0) {
        ZANT_ASSERT(0);  // the engine's 2D programs have no subtractive variant
        // The empty handle is not an error for the caller: mDraw sees the missing shader and
        // returns before drawing.
        return {};
    }
    return g_ProgramLookup(program.mGroup, program.mProgram, variant);
}

// The format name has to describe the vertices the builder wrote for this kind, because mDraw
// takes the stride from it. Group 1 programs 4 and 8 use the format that
// tovCreateModelVertexBuffer also gives its buffers. Without the format table the result is null,
// and mDraw passes id and stride 0.
const Zant::Gra::CGraVertexFormat* clsDrawPacketManager::mGetVertexFormat(const stcDrawPacket* packet) {
    if (!g_GraVertexFormats) return nullptr;
    const stcProgram program = mGetProgram(packet->mKind);
    const char* name;
    if (program.mGroup == 0) {
        switch (program.mProgram) {
            case 0: case 3: case 6: case 9: name = "GraUtil_VC"; break;
            case 2: case 5: name = "GraUtil_VT"; break;
            default: name = "GraUtil_VCT"; break;
        }
    } else {
        name = program.mProgram == 4 || program.mProgram == 8 ? "USER_VNCT"
               : program.mProgram == 6                        ? "USER_VCTB"
                                                              : "USER_VCT";
    }
    return g_GraVertexFormats->findFormat(name);
}

// --- Resource sets ---------------------------------------------------------------

void clsDrawPacketManager::mAddResourceSet(int32_t kind) {
    // A zeroed packet with just a kind is enough to look up a shader; its blend type 0 gives the
    // opaque variant. mAcquireResourceSet replaces the shader when a real packet takes the set.
    stcDrawPacket probe{};
    probe.mKind = static_cast<int8_t>(kind);
    stcDrawResourceSet set;
    set.mShader = mGetShader(&probe);
    set.mParameters = new CGraShaderParameterBuffer(set.mShader.get(), 0);
    mResetResourceSet(set, kind);
    ++mUsedSets[kind];
    mPools[kind][mParity]->mSets.push_back(set);
}

// Hands out the next free set of this kind, or makes one when the pool is used up; new sets stay
// in the pool for later frames. The caller gets a copy whose handles share the pool's objects. The
// kind indexes the pools directly and must be in range.
stcDrawResourceSet clsDrawPacketManager::mAcquireResourceSet(stcDrawPacket* packet) {
    const int32_t kind = packet->mKind;
    auto& sets = mPools[kind][mParity]->mSets;
    const int32_t taken = mUsedSets[kind];
    if (sets.size() > static_cast<size_t>(taken)) {
        ++mUsedSets[kind];
        stcDrawResourceSet& set = sets[static_cast<size_t>(taken)];
        // The set may have served another blend last time, so shader and parameter buffer are both
        // brought in line with this packet.
        set.mShader = mGetShader(packet);
        if (set.mParameters) set.mParameters->setShader(set.mShader.get());
        // A draw can replace either stage buffer with one shared from elsewhere. Starting again
        // from the set's own buffers keeps FillAndShare from writing into another draw's block.
        set.mVertexStageBuffer = set.mOwnVertexStageBuffer;
        set.mPixelStageBuffer = set.mOwnPixelStageBuffer;
        return set;
    }
    stcDrawResourceSet set;
    set.mShader = mGetShader(packet);
    set.mParameters = new CGraShaderParameterBuffer(set.mShader.get(), 0);
    mResetResourceSet(set, kind);
    ++mUsedSets[kind];
    sets.push_back(set);
    return set;
}

// Gives the set the constant block its kind needs and remembers it as the set's own. The sizes
// must equal the arrays filled in mExecutePacket: 24 floats are 96 bytes, 80 are 320 and 40 are
// 160. Other kinds get no vertex-stage block.
void clsDrawPacketManager::mResetResourceSet(stcDrawResourceSet& set, int32_t kind) {
    set.mVertexStageBuffer.reset();
    set.mPixelStageBuffer.reset();
    if (kind == kTovPacketQuad3D) set.mVertexStageBuffer = MakeDrawBlock(96);
    if (kind == kTovPacketMesh) set.mVertexStageBuffer = MakeDrawBlock(320);
    if (kind == kTovPacketVertexArray) set.mVertexStageBuffer = MakeDrawBlock(kVertexArrayBlockFloats * 4);
    set.mOwnVertexStageBuffer = set.mVertexStageBuffer;
    set.mOwnPixelStageBuffer = set.mPixelStageBuffer;
}

// Draws with the same image size and selector share one small buffer, created on first use and
// kept until mTerm. Since it is shared, its contents must not change after creation.
intrusive_ptr<CGraShaderResourceBufferBase> clsDrawPacketManager::mGetSizeBuffer(const float key[4]) {
    if (!mSizeBuffers) return {};
    stcSizeBufferCache::Key k;
    std::memcpy(&k.mLow, key, 8);
    std::memcpy(&k.mHigh, key + 2, 8);
    auto found = mSizeBuffers->mMap.find(k);
    if (found != mSizeBuffers->mMap.end()) return found->second;
    // The buffer is 24 bytes, so two zeros follow the four key values to fill its six floats.
    const float initial[6] = {key[0], key[1], key[2], key[3], 0.0f, 0.0f};
    intrusive_ptr<CGraShaderResourceBufferBase> buffer = MakeStructuredBuffer(1, 24, 256, initial);
    mSizeBuffers->mMap.emplace(k, buffer);
    return buffer;
}

size_t clsDrawPacketManager::mGetSizeBufferCount() const { return mSizeBuffers ? mSizeBuffers->mMap.size() : 0; }

int32_t clsDrawPacketManager::mGetPoolSize(int32_t kind, int32_t parity) const {
    return static_cast<int32_t>(mPools[kind][parity]->mSets.size());
}

// The pointer refers to an element of a growing vector, so it is good only until another set is
// added to that pool.
const stcDrawResourceSet* clsDrawPacketManager::mGetPoolSet(int32_t kind, int32_t parity, int32_t index) const {
    const auto& sets = mPools[kind][parity]->mSets;
    return index >= 0 && static_cast<size_t>(index) < sets.size() ? &sets[static_cast<size_t>(index)] : nullptr;
}

// To be called once per frame after drawing. It frees the sets of the current parity and then
// switches to the other half, so the sets just used are not touched again until the frame after
// next.
void clsDrawPacketManager::mReleaseFrameDrawResources() {
    for (int32_t kind = 0; kind < kTovPacketKindCount; ++kind) {
        auto& sets = mPools[kind][mParity]->mSets;
        const size_t taken = std::min(sets.size(), static_cast<size_t>(mUsedSets[kind]));
        for (size_t i = 0; i < taken; ++i) {
            CGraShaderParameterBuffer* params = sets[i].mParameters.get();
            if (!params) continue;
            // The sets live on in the pool, so their texture references are dropped here;
            // otherwise an idle set would keep a released texture alive. The two slots are the
            // ones mBeginDraw and mDrawPaletted fill.
            params->stages[2].textures[0].texture.reset(nullptr);
            params->stages[2].textures[1].texture.reset(nullptr);
        }
        mUsedSets[kind] = 0;
    }
    mParity ^= 1;
}

// --- Execution ---------------------------------------------------------------------

namespace {

// Turns the packet's addressing value into a sampler mode. The builders leave it at 0, which
// wraps, and unknown values wrap as well; 3 asserts and then clamps.
int32_t AddressIndex(uint16_t addressing) {
    switch (addressing) {
        case 0: return CGraShaderParameterBufferBase::kAddressWrap;
        case 1: return CGraShaderParameterBufferBase::kAddressMirror;
        case 2: return CGraShaderParameterBufferBase::kAddressClamp;
        case 3: ZANT_ASSERT(0); return CGraShaderParameterBufferBase::kAddressClamp;
        case 4: return CGraShaderParameterBufferBase::kAddressClamp;
        default: return CGraShaderParameterBufferBase::kAddressWrap;
    }
}

// Returns null both for a missing texture and for one without a view, so the result can be put in
// a texture slot as it is.
Zant::Gra::GraShaderTexture* ViewOf(Zant::Gra::CGraTex* texture) {
    if (!texture) return nullptr;
    Zant::Gra::GraShaderTexture** view = texture->getShaderResourceView();
    return view ? *view : nullptr;
}

// Blocks the drawing thread, giving up its time slice between checks, until the texture is loaded.
// A null texture returns at once.
void WaitWhileLoading(const clsTovTexture* texture) {
    while (texture && tov_packet::IsLoading(texture)) SleepMicroseconds(0);
}

}  // namespace

// Common start of the draw paths that use a resource set: takes the set, applies the packet's
// render state, waits for the textures and binds the main one. The record it returns must then go
// to mDraw. Callers change slots and blocks in between.
stcDrawRecord clsDrawPacketManager::mBeginDraw(stcDrawPacket* packet) {
    stcDrawRecord record{packet, {}, mGetVertexFormat(packet)};
    record.mSet = mAcquireResourceSet(packet);
    if (mRenderer) {
        Zant::Gra::Renderer::CGraRenderState& state = mRenderer->renderState;
        const stcDrawRenderState& from = packet->mState;
        state.setDepthFunc(from.mDepthFunc & 7u);
        state.setDepthTest(from.mDepthTest ? 1 : 0);
        state.setDepthWrite(from.mDepthWrite ? 1 : 0);
        state.setClientMode(from.mBlendRequested ? 1 : 0);
        state.setWinding(from.mWinding & 1u);
        state.setCullMode(from.mCullMode & 3u);
        state.word[2] = 0x01000007u;
    }
    WaitWhileLoading(packet->mTexture);
    WaitWhileLoading(packet->mPaletteTexture);
    CGraShaderParameterBuffer* params = record.mSet.mParameters.get();
    // A texture without frames leaves the slot as it is, so there is no frame lookup in an empty
    // list.
    if (params && packet->mTexture && tov_packet::FrameCount(packet->mTexture) != 0) {
        auto& slot = params->stages[2].textures[0];
        slot.texture.reset(ViewOf(tov_packet::Frame(packet->mTexture, packet->mFrameIndex)));
        slot.filter = tov_packet::Filter(packet->mTexture) ? CGraShaderParameterBufferBase::kFilterLinear
                                                             : CGraShaderParameterBufferBase::kFilterPoint;
        slot.address = AddressIndex(packet->mState.mAddressing);
    }
    return record;
}

// The mesh instance takes the set's own parameter buffer, so textures and blocks bound in mDraw
// reach it.
void clsDrawPacketManager::mDrawMesh(Zant::Gra::CGraMesh* mesh, stcDrawRecord& record) {
    auto* instance = new Zant::Gra::CGraMeshInstance(record.mSet.mShader.get(), mesh, false);
    if (!instance) return;
    intrusive_ptr<Zant::Gra::CGraMeshInstance> held(instance);
    instance->parameters = record.mSet.mParameters;
    if (mRenderer) mRenderer->drawMeshInstance(record.mPacket->mDepth2, record.mPacket->mDepth, held, instance->parameters);
}

void clsDrawPacketManager::mDraw(stcDrawRecord& record) {
    // Remembered for the next draw, whose FillAndShare may reuse this set's vertex-stage block.
    // That happens even if the missing shader ends this draw below.
    mLastSet = record.mSet;
    stcDrawPacket* packet = record.mPacket;
    CGraShaderParameterBuffer* params = record.mSet.mParameters.get();
    if (params) {
        params->stages[0].constantBuffers[0] = record.mSet.mVertexStageBuffer;
        params->stages[2].buffers[0] = record.mSet.mPixelStageBuffer;
    }
    if (!record.mSet.mShader) return;  // a blend the program lacks: nothing sensible to show
    if (packet->mVertexBuffer) {
        const intrusive_ptr<Zant::Gra::CGraVertexBuffer>& buffer = *packet->mVertexBuffer;
        uint32_t count = packet->mVertexCount;
        uint32_t first = packet->mFirstVertex;
        // Sequential 16-bit indices limit a single draw, so 50000 vertices go out at once, while
        // 70000 become three chunks of 21000 and one of 7000. The indices start again at 0 in each
        // chunk and firstVertex moves on by what was drawn.
        const uint32_t chunk = count <= kSequentialIndices ? count : kMaxMeshChunk;
        do {
            const uint32_t n = std::min(count, chunk);
            intrusive_ptr<Zant::Gra::CGraMesh> mesh =
                Zant::Gra::CreateMesh(buffer, Zant::Gra::g_GraSequentialIndexBuffer16, packet->mPrimitive);
            if (!mesh) return;
            mesh->firstVertex = first;
            mesh->setDrawCount(n);
            mDrawMesh(mesh.get(), record);
            first += n;
            count -= n;
        } while (count != 0);
        return;
    }
    if (!mRenderer) return;
    // Packets without a vertex buffer are drawn straight from the memory they point to. Without a
    // vertex format both id and stride are 0.
    const int32_t formatId = record.mFormat ? record.mFormat->id : 0;
    mRenderer->setParameterBuffer(params);
    mRenderer->setShader(static_cast<Zant::Gra::CGraShader*>(record.mSet.mShader.get()), formatId);
    mRenderer->draw(packet->mDepth2, packet->mDepth, packet->mVertices, packet->mIndices,
                    record.mFormat ? static_cast<int32_t>(record.mFormat->stride) : 0, packet->mVertexCount,
                    packet->mVertexCount, packet->mPrimitive);
    // Shader and parameters are taken off the renderer again, so whatever is drawn next has to
    // bind its own and cannot pick up this set by accident.
    mRenderer->setShader(nullptr, 0);
    mRenderer->setParameterBuffer(nullptr);
}

// Used for kinds 1 to 12 when the packet has a matrix. That pointer merely selects this path: the
// transform comes from the current view and projection set on the renderer. Both return to
// identity afterwards, so that following screen-space draws are not moved by the camera.
void clsDrawPacketManager::mDrawWithCamera(stcDrawPacket* packet) {
    stcDrawRecord record = mBeginDraw(packet);
    const Zant::Core::CMatrix44 identity = Zant::Core::MatrixIdentity();
    if (mRenderer) {
        mRenderer->setWorldMatrix(identity);
        mRenderer->setViewMatrix(tov_packet::ViewMatrix());
        mRenderer->setProjectionMatrix(tov_packet::ProjectionMatrix());
    }
    mDraw(record);
    if (mRenderer) {
        mRenderer->setProjectionMatrix(identity);
        mRenderer->setViewMatrix(identity);
    }
}

void clsDrawPacketManager::mDrawPaletted(stcDrawPacket* packet) {
    stcDrawRecord record = mBeginDraw(packet);
    CGraShaderParameterBuffer* params = record.mSet.mParameters.get();
    if (packet->mKind != kTovPacketDirect && params) {
        // The factor is 257/256, so selector 16 becomes 16.0625. The same value goes into the
        // \"param\" shader parameter and the size buffer, so the two stay in step.
        const float selector = static_cast<float>(packet->mPaletteSelector) * 1.00390625f;
        Zant::Gra::CGraTex* image =
            packet->mTexture && tov_packet::FrameCount(packet->mTexture) != 0 ? tov_packet::Frame(packet->mTexture, 0)
                                                                              : nullptr;
        // The index texture's size, as the size buffer below carries it too.
        const float indexWidth = image ? static_cast<float>(image->width) : 0.0f;
        const float indexHeight = image ? static_cast<float>(image->height) : 0.0f;
        if (packet->mPaletteTexture && tov_packet::FrameCount(packet->mPaletteTexture) != 0) {
            Zant::Gra::CGraTex* palette = tov_packet::Frame(packet->mPaletteTexture, 0);
            auto& slot0 = params->stages[2].textures[0];
            auto& slot1 = params->stages[2].textures[1];
            slot1.texture.reset(ViewOf(palette));
            // Overrides the filter set by mBeginDraw. The index texture must be read with point
            // sampling, because a blend of two palette indices would pick an unrelated colour.
            slot0.filter = CGraShaderParameterBufferBase::kFilterPoint;
            slot0.address = CGraShaderParameterBufferBase::kAddressClamp;
            slot1.filter = CGraShaderParameterBufferBase::kFilterPoint;
            slot1.address = CGraShaderParameterBufferBase::kAddressWrap;
            // "param" is what the programs read: the filtered one scales its
            // texture coordinates by the first two to find the index texels,
            // so they are the index texture's size, not the palette's.
            const float values[4] = {indexWidth, indexHeight, selector, 0.0f};
            if (record.mSet.mShader)
                Zant::Gra::SetShaderParameterByName(record.mSet.mShader.get(), params, "param", 0, 4, values, 2);
        }
        // The size buffer depends on the index texture alone, so it is bound even if the palette
        // has no frames.
        if (packet->mTexture && tov_packet::FrameCount(packet->mTexture) != 0) {
            const float key[4] = {indexWidth, indexHeight, selector, 0.0f};
            record.mSet.mPixelStageBuffer = mGetSizeBuffer(key);
        }
    }
    mDraw(record);
}

namespace {

// Writes the block into the set's own buffer, then switches to the previous draw's buffer if that
// holds the same bytes, so runs of equal draws bind one buffer. The size check matters because the
// previous draw may be of another kind with a smaller block. Without an own buffer nothing
// happens.
void FillAndShare(stcDrawResourceSet& set, const stcDrawResourceSet& last, const void* data, uint32_t bytes) {
    CGraShaderResourceBufferBase* own = set.mVertexStageBuffer.get();
    if (!own || !CurrentData(own)) return;
    std::memcpy(own->getDataForWrite(), data, bytes);
    CGraShaderResourceBufferBase* previous = last.mVertexStageBuffer.get();
    if (previous && previous != own && previous->byteSize == own->byteSize && CurrentData(previous) &&
        std::memcmp(CurrentData(previous), data, bytes) == 0) {
        set.mVertexStageBuffer = last.mVertexStageBuffer;
    }
}

// Copies 16 floats. A missing matrix becomes zeros, so the block never carries uninitialised stack
// memory.
void CopyMatrix(float* out, const float* matrix) {
    if (matrix) {
        std::memcpy(out, matrix, 64);
    } else {
        std::memset(out, 0, 64);
    }
}


// Puts the renderer's view and projection back to identity after a draw
// that set its own, so the next 2D draw starts from screen space.
void ClearRendererCamera(Zant::Gra::Renderer::CGraRenderer* renderer) {
    if (!renderer) return;
    const Zant::Core::CMatrix44 identity = Zant::Core::MatrixIdentity();
    renderer->setProjectionMatrix(identity);
    renderer->setViewMatrix(identity);
}

}  // namespace

// Sends a packet down the path for its kind. A culled packet leaves before mBeginDraw and so takes
// no resource set and waits for no texture.
void clsDrawPacketManager::mExecutePacket(stcDrawPacket* packet) {
    if (!packet || packet->mCulled) return;
    const int8_t kind = packet->mKind;
    if (kind >= 1 && kind <= 12) {
        if (packet->mMatrix) {
            mDrawWithCamera(packet);
            return;
        }
        stcDrawRecord record = mBeginDraw(packet);
        // These programs take their position from the renderer's matrices, so a camera left by an
        // earlier draw has to go before a screen-space packet is drawn.
        ClearRendererCamera(mRenderer);
        mDraw(record);
        return;
    }
    const float* v = packet->mShaderValues;
    switch (kind) {
        case kTovPacketPalette:
        case kTovPacketPalettePoint:
        case kTovPacketDirect:
            mDrawPaletted(packet);
            return;
        case kTovPacketQuad3D: {
            stcDrawRecord record = mBeginDraw(packet);
            float data[24];
            CopyMatrix(data, packet->mMatrix);
            // Places 2 and 3 are exchanged on purpose. tovDrawMesh stores red, blue, green, alpha
            // in slots 1 to 4, so reading 1, 3, 2, 4 gives red, green, blue, alpha. The slot 0
            // value goes behind the scroll pair, and a fixed 1 ends the row.
            const float tail[8] = {v[1], v[3], v[2], v[4], v[5], v[6], v[0], 1.0f};
            std::memcpy(data + 16, tail, sizeof tail);
            FillAndShare(record.mSet, mLastSet, data, sizeof data);
            mDraw(record);
            return;
        }
        case kTovPacketMesh: {
            stcDrawRecord record = mBeginDraw(packet);
            // Layout in floats: three matrices at 0, 16 and 32, colour, scroll and bias at 48,
            // light direction at 56, three light colours at 60, 64 and 68, the packet's vector at
            // 72 and its extra values at 76. Together that is 320 bytes, the size made in
            // mResetResourceSet.
            float data[80];
            CopyMatrix(data, packet->mMatrix);
            CopyMatrix(data + 16, packet->mMatrix2);
            CopyMatrix(data + 32, packet->mMatrix3);
            const float values[8] = {v[1], v[3], v[2], v[4], v[5], v[6], v[0], 1.0f};
            std::memcpy(data + 48, values, sizeof values);
            std::memcpy(data + 56, tov_packet::LightDirection(), 16);
            std::memcpy(data + 60, tov_packet::LightColor(0), 16);
            std::memcpy(data + 64, tov_packet::LightColor(1), 16);
            std::memcpy(data + 68, tov_packet::LightColor(2), 16);
            if (packet->mVector) {
                std::memcpy(data + 72, packet->mVector, 16);
            } else {
                std::memset(data + 72, 0, 16);
            }
            std::memcpy(data + 76, packet->mExtraValues, 16);
            FillAndShare(record.mSet, mLastSet, data, sizeof data);
            mDraw(record);
            return;
        }
        case kTovPacketVertexArray: {
            stcDrawRecord record = mBeginDraw(packet);
            float data[kVertexArrayBlockFloats];
            CopyMatrix(data, packet->mMatrix);
            CopyMatrix(data + 16, packet->mMatrix2);
            std::memcpy(data + 32, packet->mShaderValues, 4 * sizeof(float));
            // The texture switch tells the program whether slot 0 is filled. It uses the same test
            // as mBeginDraw, so the flag and the bound texture agree.
            const bool textured = packet->mTexture && tov_packet::FrameCount(packet->mTexture) != 0;
            const float flags[4] = {textured ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f};
            std::memcpy(data + 36, flags, sizeof flags);
            FillAndShare(record.mSet, mLastSet, data, sizeof data);
            ClearRendererCamera(mRenderer);
            mDraw(record);
            return;
        }
        // Sprite vertices are already in the -1 to 1 range and the kinds have no per-draw block,
        // so nothing comes between the start and the draw.
        case kTovPacketSprite:
        case kTovPacketTwoColor:
        case kTovPacketTinted: {
            stcDrawRecord record = mBeginDraw(packet);
            mDraw(record);
            return;
        }
        case kTovPacketEffect: {
            ZANT_ASSERT(packet->mCallbackObject != nullptr);
            if (!packet->mCallbackObject) return;
            // The effect draws through a hook and not through a resource set, so it is given a
            // known render state and a projection from screen pixels. View and projection return
            // to identity afterwards even when no hook is installed.
            mSetDefault2DState();
            const Zant::Core::CMatrix44 identity = Zant::Core::MatrixIdentity();
            if (mRenderer) {
                mRenderer->setProjectionMatrix(m2DProjection);
                mRenderer->setViewMatrix(identity);
            }
            if (g_Hooks.mDrawAnimeEffect) g_Hooks.mDrawAnimeEffect(packet->mCallbackObject);
            if (mRenderer) {
                mRenderer->setProjectionMatrix(identity);
                mRenderer->setViewMatrix(identity);
            }
            return;
        }
        default:
            return;
    }
}

// Sets the same depth test and comparison as the packet builders, with depth writing and client
// mode on. Used before scene copies and effects, which do not pass through mBeginDraw.
void clsDrawPacketManager::mSetDefault2DState() {
    if (!mRenderer) return;
    Zant::Gra::Renderer::CGraRenderState& state = mRenderer->renderState;
    state.setDepthTest(1);
    state.setDepthWrite(1);
    state.setDepthFunc(3);
    state.setClientMode(1);
    state.setWinding(0);
    state.setCullMode(0);
}

// --- Global forms ---------------------------------------------------------------------

int32_t tovCreateDrawPacketManager(Zant::Gra::Renderer::CGraRenderer* renderer) {
    auto* manager = new clsDrawPacketManager;
    g_DrawPacketManager = manager;
    if (!manager) return 0;
    // The renderer is attached after mInit, which only builds pools, worker and cache and draws
    // nothing. The function returns 0 even if no manager could be made.
    manager->mInit();
    manager->mRenderer = renderer;
    return 0;
}

int32_t tovDestroyDrawPacketManager() {
    if (g_DrawPacketManager) {
        delete g_DrawPacketManager;  // its teardown drops the size buffers too
        g_DrawPacketManager = nullptr;
    }
    return 0;
}

void tovQueuePacket(stcDrawPacket* packet) {
    if (g_DrawPacketManager) g_DrawPacketManager->mQueuePacket(packet);
}

uint64_t tovMakeSortKey(uint16_t layer, uint32_t depthBits) {
    // Without a manager there is no queue position, so the low 16 bits stay zero and equal layers
    // and depths give equal keys.
    if (!g_DrawPacketManager) return (uint64_t{layer} << 48) | (uint64_t{depthBits} << 16);
    return g_DrawPacketManager->mMakeSortKey(layer, depthBits);
}

void tovSubmitPacketCulling(stcDrawPacket* packet) {
    if (g_DrawPacketManager) g_DrawPacketManager->mSubmitPacketCulling(packet);
}

int32_t tovSortPackets() { return g_DrawPacketManager ? g_DrawPacketManager->mSortPackets() : 0; }

namespace {

// Without a manager (a test without graphics) only the vertex-buffer draws
// were counted: the scene end still takes them from the queue.
void EndQueueWithoutManager() {
    g_LastScenePacketCount = g_VertexBufferDraws;
    g_VertexBufferDraws = 0;
    g_HasVertexBufferDraw = false;
}

}  // namespace

void tovFlushPackets() {
    if (g_DrawPacketManager) {
        g_DrawPacketManager->mFlushPackets();
    } else {
        EndQueueWithoutManager();
    }
}

int32_t tovDropPackets() {
    if (g_DrawPacketManager) return g_DrawPacketManager->mDropPackets();
    EndQueueWithoutManager();
    return 0;
}

void tovReleaseFrameDrawResources() {
    if (g_DrawPacketManager) g_DrawPacketManager->mReleaseFrameDrawResources();
}

stcDrawPacket* tovAllocPacket() {
    if (!g_DrawPacketManager) {
        ZANT_ASSERT(0);
        return nullptr;
    }
    return g_DrawPacketManager->mAllocPacket();
}

// Returns a heap-allocated smart pointer that the caller owns. It has the type tovDrawMesh expects
// and must live until the packets that point to it have been drawn.
intrusive_ptr<Zant::Gra::CGraVertexBuffer>* tovCreateModelVertexBuffer(uint32_t vertexCount) {
    const Zant::Gra::CGraVertexFormat* format = g_GraVertexFormats ? g_GraVertexFormats->findFormat("USER_VNCT") : nullptr;
    auto* buffer = new Zant::Gra::CGraVertexBuffer(format, 1, 1);
    if (!buffer) return nullptr;
    auto* holder = new intrusive_ptr<Zant::Gra::CGraVertexBuffer>(buffer);
    if (!holder) return nullptr;  // the buffer goes with its last reference
    buffer->allocate(vertexCount, Zant::Gra::kGraMemoryStatic);
    return holder;
}

// --- The 3D manager's vertex-array draws --------------------------------------------------

void tovDrawVertexBuffer(const stcTovVertexBufferDraw& draw) {
    // A full queue is checked first, so that no frame memory is spent on packets that would be
    // dropped.
    if (tovIsDrawSkipped() || tovGetQueuedPacketCount() >= kTovPacketQueueSize) return;
    g_LastVertexBufferDraw = draw;
    g_HasVertexBufferDraw = true;
    // Without a manager the draw is only recorded and counted, which still lets the scene count
    // and tovGetLastVertexBufferDraw report it.
    if (!g_DrawPacketManager) {
        ++g_VertexBufferDraws;
        return;
    }
    if (!draw.vertices || draw.count <= 0) return;
    // The array belongs to the game, which fills it again for the next frame
    // (or releases it) while this one may still be drawn: the packets draw
    // from copies in the frame's own memory.
    auto* transform = static_cast<float*>(tov_packet::DrawBufferAlloc(sizeof draw.transform, 32));
    // One copy of the transform serves all chunks of this array; each packet stores a pointer to
    // it.
    if (!transform) return;
    std::memcpy(transform, draw.transform, sizeof draw.transform);
    const auto* source = static_cast<const uint8_t*>(draw.vertices);
    const uint16_t layer = kTovVertexArrayLayer;
    // Splits the array into packets of at most kTovVertexArrayChunk vertices: an array six
    // vertices longer than one chunk gives a full packet and one of six. Since they are separate
    // triangles, the chunk size must be a multiple of three to keep triangles whole.
    for (int32_t first = 0; first < draw.count; first += kTovVertexArrayChunk) {
        const int32_t count = std::min(kTovVertexArrayChunk, draw.count - first);
        const uint64_t bytes = static_cast<uint64_t>(count) * kTovVertexArrayStride;
        auto* packet = static_cast<stcDrawPacket*>(tov_packet::DrawBufferAlloc(kTovPacketBytes, 32));
        void* vertices = packet ? tov_packet::DrawBufferAlloc(bytes, 32) : nullptr;
        // Running out of memory midway leaves the chunks already queued in place, so part of the
        // array is still drawn.
        if (!vertices) return;
        std::memcpy(vertices, source + static_cast<uint64_t>(first) * kTovVertexArrayStride, bytes);
        // The whole packet is cleared, state included, because this path does not go through
        // NewPacket. Culling, palette and index fields must read as zero.
        std::memset(packet, 0, sizeof(stcDrawPacket));
        stcDrawRenderState state{};
        state.mDepthTest = 1;
        state.mDepthWrite = 1;
        state.mDepthFunc = 3;
        state.mBlendRequested = 1;
        state.mBlendType = 1;
        state.mFlag0 = 1;
        state.mFlag1 = 1;
        packet->mState = state;
        packet->mTexture = draw.texture;
        packet->mVertices = vertices;
        packet->mVertexCount = static_cast<uint32_t>(count);
        packet->mPrimitive = 2;
        packet->mKind = kTovPacketVertexArray;
        packet->mMatrix = tov_packet::ViewProjMatrixT();
        packet->mMatrix2 = transform;
        std::memcpy(packet->mShaderValues, draw.color, sizeof draw.color);
        packet->mDepth = draw.depth;
        // All chunks share one layer and depth, so the queue position in the key alone keeps them
        // in array order. The key is therefore made after the previous chunk has been queued.
        packet->mSortKey = tovMakeSortKey(layer, tovDepthSortBits(draw.depth));
        tovQueuePacket(packet);
        if (tovGetQueuedPacketCount() >= kTovPacketQueueSize) return;
    }
}

// Adds the manager's queue and the draws counted without one, so callers can compare a single
// number with the queue size in either case.
int32_t tovGetQueuedPacketCount() {
    const uint64_t queued = g_DrawPacketManager ? g_DrawPacketManager->mGetQueuedCount() : 0;
    return static_cast<int32_t>(queued) + g_VertexBufferDraws;
}

// The result is null before the first such draw and again once the queue has been flushed or
// dropped. The pointer refers to a single record that the next draw overwrites.
const stcTovVertexBufferDraw* tovGetLastVertexBufferDraw() {
    return g_HasVertexBufferDraw ? &g_LastVertexBufferDraw : nullptr;
}

int32_t tovGetLastScenePacketCount() { return g_LastScenePacketCount; }

void tovClearPacketQueue() { tovDropPackets(); }
