#pragma once
// The frame's draw packets. Every draw the game asks for while it builds a
// frame becomes one packet in the frame's draw buffer, appended to the queue
// of the one packet manager; at scene end the queue is sorted by the
// packets' 64-bit keys and executed into the engine renderer, the
// anti-aliasing pass running between the packets below layer 0x7000 and the
// rest. Sprites built from vertex positions and lit meshes are tested
// against the screen on two culling threads while the frame is built.
//
// The manager also keeps the engine objects a draw needs (shader, parameter
// buffer, structured buffers) in per-kind pools of resource sets, one pool
// per frame parity, so that what one frame drew with is written again only
// two frames later.

#include <cstdint>

#include "core/intrusive_ptr.h"
#include "core/mtx/matrix.h"

class clsTovTexture;
struct stcTovVertexBuffer;

namespace Zant::Core {
class CJobWorker;
}
namespace Zant::Gra {
class CGraShaderBase;
class CGraShaderParameterBuffer;
class CGraShaderResourceBufferBase;
class CGraVertexBuffer;
class CGraVertexFormat;
class CGraMesh;
}  // namespace Zant::Gra
namespace Zant::Gra::Renderer {
class CGraRenderer;
}

inline constexpr int32_t kTovPacketQueueSize = 5120;
inline constexpr int32_t kTovPacketKindCount = 23;  // kinds 1 to 22 draw; 0 never does
inline constexpr uint64_t kTovPostEffectBoundary = 0x7000000000000000ull;

// Packet kinds.
enum : int8_t {
    kTovPacketColor = 4,         // untextured quads and lines (engine 2D program)
    kTovPacketColorTex = 5,      // textured quads placed in 3D (engine 2D program)
    kTovPacketPalette = 13,      // paletted sprite, palette sampled bilinearly
    kTovPacketPalettePoint = 14, // paletted sprite, palette point-sampled
    kTovPacketDirect = 15,       // direct-colour sprite from vertex positions
    kTovPacketQuad3D = 16,       // quad with its own matrix and colour values
    kTovPacketMesh = 17,         // lit mesh
    kTovPacketSprite = 18,       // the common textured sprite
    kTovPacketEffect = 19,       // effect-player callback
    kTovPacketTwoColor = 20,     // sprite with a second vertex colour
    kTovPacketTinted = 21,       // tinted sprite
    kTovPacketVertexArray = 22,  // a game vertex array: camera, translation and colour
};

// The most vertices one vertex-array packet carries: the renderer issues a
// draw from memory only while its vertices stay below 4 MiB, so a longer
// array is queued as several packets (a multiple of 6, whole triangles).
inline constexpr int32_t kTovVertexArrayChunk = 98304;

// The render-state block every builder writes whole.
struct stcDrawRenderState {
    uint8_t mDepthTest;
    uint8_t mDepthWrite;
    uint8_t mDepthFunc;       // 0 never .. 3 less-or-equal .. 7 always
    uint8_t mBlendRequested;
    uint16_t mBlendType;      // 0 opaque, 1 alpha, 2 add, 3 reverse-subtract, 4 multiply, 5 keep, 6 subtract
    uint8_t mWinding;         // 0 clockwise fronts
    uint8_t mCullMode;        // 0 none, 1 front, 2 back
    uint16_t mAddressing;     // 0 wrap, 1 mirror, 2 clamp, 4 clamp, others wrap
    uint8_t mFlag0;
    uint8_t mFlag1;
    uint32_t mReserved;
};

struct stcDrawPacket {
    stcDrawRenderState mState;
    clsTovTexture* mTexture;
    clsTovTexture* mPaletteTexture;
    uint32_t mFrameIndex;
    const void* mVertices;
    uint32_t mVertexCount;
    uint8_t mPrimitive;       // 1 line list, 2 triangle list, 3 triangle strip
    int8_t mKind;
    int8_t mPaletteSelector;
    const float* mMatrix;     // 16 floats
    const float* mMatrix2;
    const float* mMatrix3;
    const uint16_t* mIndices;
    Zant::Core::intrusive_ptr<Zant::Gra::CGraVertexBuffer>* mVertexBuffer;
    uint32_t mFirstVertex;
    float mShaderValues[7];   // values 1 to 7
    const float* mVector;     // 4 floats
    float mExtraValues[4];
    uint64_t mSortKey;
    float mDepth;
    float mDepth2;
    uint8_t mCulled;
    uint64_t mUserValue;
    void* mCallbackObject;    // kind 19: a record whose first member is the effect player
};

// Builders take this many bytes for a packet from the draw buffer.
inline constexpr uint64_t kTovPacketBytes = 216;
static_assert(sizeof(stcDrawPacket) <= kTovPacketBytes);

// The engine objects of one draw, all counted references.
struct stcDrawResourceSet {
    Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderBase> mShader;
    Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderParameterBuffer> mParameters;
    Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderResourceBufferBase> mVertexStageBuffer;  // current
    Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderResourceBufferBase> mPixelStageBuffer;   // current
    Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderResourceBufferBase> mOwnVertexStageBuffer;
    Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderResourceBufferBase> mOwnPixelStageBuffer;
};

// A packet with the set it draws with and its program's vertex format.
struct stcDrawRecord {
    stcDrawPacket* mPacket;
    stcDrawResourceSet mSet;
    const Zant::Gra::CGraVertexFormat* mFormat;
};

// What the queue's walk calls outside the packets: the anti-aliasing pass,
// the copy of the scene into a capture texture, the game's two capture
// switches and the game's effect-player draw. The first two are the render
// context's by default; the game installs the others (it stands above this
// layer). A null entry does nothing (a switch answers false).
struct stcDrawPacketHooks {
    void (*mPostEffect)();
    void (*mCopySceneToTexture)(clsTovTexture* texture);
    bool (*mIsFrameBufferCaptureOn)();
    bool (*mIsBackBufferCaptureOn)();
    void (*mDrawAnimeEffect)(void* record);
};
void tovSetDrawPacketHooks(const stcDrawPacketHooks& hooks);
// Back to the render context's pass and copy, no game hooks.
void tovResetDrawPacketHooks();
const stcDrawPacketHooks& tovGetDrawPacketHooks();

// The programs packets draw with: the engine 2D group (group 0, programs
// 0-11) and the wrapper 3D group (group 1, programs 0-7), each in the blend
// variants 0-5 and, for the 3D group, the alternate subtractive variant 6.
// By default the two sets' own; null restores that.
using TovDrawProgramLookup = Zant::Gra::CGraShaderBase* (*)(int32_t group, int32_t program, int32_t variant);
void tovSetDrawProgramLookup(TovDrawProgramLookup lookup);

class clsDrawPacketManager {
public:
    clsDrawPacketManager();
    ~clsDrawPacketManager();
    clsDrawPacketManager(const clsDrawPacketManager&) = delete;
    clsDrawPacketManager& operator=(const clsDrawPacketManager&) = delete;

    void mInit();
    void mTerm();

    // Queue.
    void mQueuePacket(stcDrawPacket* packet);
    uint64_t mMakeSortKey(uint16_t layer, uint32_t depthBits) const;
    stcDrawPacket* mAllocPacket();
    void mSubmitPacketCulling(stcDrawPacket* packet);
    int32_t mSortPackets();
    void mFlushPackets();
    int32_t mDropPackets();
    void mReleaseFrameDrawResources();

    // Walk and execution.
    void mExecuteAll();
    void mExecutePacket(stcDrawPacket* packet);
    stcDrawRecord mBeginDraw(stcDrawPacket* packet);
    void mDraw(stcDrawRecord& record);
    void mDrawMesh(Zant::Gra::CGraMesh* mesh, stcDrawRecord& record);
    void mDrawPaletted(stcDrawPacket* packet);
    void mDrawWithCamera(stcDrawPacket* packet);
    void mSetDefault2DState();
    struct stcProgram {
        int32_t mGroup;  // 0 engine 2D, 1 wrapper 3D
        int32_t mProgram;
    };
    static stcProgram mGetProgram(int32_t kind);
    Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderBase> mGetShader(const stcDrawPacket* packet);
    const Zant::Gra::CGraVertexFormat* mGetVertexFormat(const stcDrawPacket* packet);

    // Resource sets.
    void mAddResourceSet(int32_t kind);
    stcDrawResourceSet mAcquireResourceSet(stcDrawPacket* packet);
    void mResetResourceSet(stcDrawResourceSet& set, int32_t kind);
    Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderResourceBufferBase> mGetSizeBuffer(const float key[4]);

    // Inspection.
    uint64_t mGetQueuedCount() const { return mQueuedCount; }
    stcDrawPacket* mGetQueued(uint64_t index) const { return mQueue[index]; }
    int32_t mGetPoolSize(int32_t kind, int32_t parity) const;
    const stcDrawResourceSet* mGetPoolSet(int32_t kind, int32_t parity, int32_t index) const;
    int32_t mGetUsedSets(int32_t kind) const { return mUsedSets[kind]; }
    int32_t mGetParity() const { return mParity; }
    size_t mGetSizeBufferCount() const;
    bool mPostEffectDone() const { return mPostEffectRan != 0; }
    Zant::Core::CJobWorker* mGetCullingWorker() const { return mCullingWorker; }
    const Zant::Core::CMatrix44& mGet2DProjection() const { return m2DProjection; }
    uint32_t mGetStoreHandedOut() const { return mStoreHandedOut; }

    Zant::Gra::Renderer::CGraRenderer* mRenderer;

private:
    struct stcSetPool;
    struct stcSizeBufferCache;
    void mEndQueue();

    uint64_t mQueuedCount;
    stcDrawPacket* mQueue[kTovPacketQueueSize];
    stcDrawPacket* mStore;
    uint32_t mStoreCapacity;
    uint32_t mStoreHandedOut;
    stcSetPool* mPools[kTovPacketKindCount][2];
    int32_t mUsedSets[kTovPacketKindCount];
    stcDrawResourceSet mLastSet;
    int32_t mParity;
    Zant::Core::CJobWorker* mCullingWorker;
    Zant::Core::CMatrix44 m2DProjection;
    uint64_t mPostEffectKey;
    uint8_t mPostEffectRan;

public:
    stcSizeBufferCache* mSizeBuffers;
};

extern clsDrawPacketManager* g_DrawPacketManager;
// 1 only while a flush or drop waits for the culling threads after the queue
// was emptied: jobs that start then leave their packets alone.
extern volatile uint8_t g_PacketCullingSuspended;

// Start-up and shut-down of g_DrawPacketManager; both return 0.
int32_t tovCreateDrawPacketManager(Zant::Gra::Renderer::CGraRenderer* renderer);
int32_t tovDestroyDrawPacketManager();

// The global forms act on g_DrawPacketManager and do nothing without it.
void tovQueuePacket(stcDrawPacket* packet);
uint64_t tovMakeSortKey(uint16_t layer, uint32_t depthBits);
uint32_t tovDepthSortBits(float depth);
void tovSubmitPacketCulling(stcDrawPacket* packet);
int32_t tovSortPackets();
void tovFlushPackets();
int32_t tovDropPackets();
void tovReleaseFrameDrawResources();
stcDrawPacket* tovAllocPacket();
uint8_t tovGetPacketPrimitive(const stcDrawPacket* packet);

// The culling test of one packet (what a culling job runs).
void tovCullPacket(stcDrawPacket* packet);

// A counted engine vertex buffer of that many vertices in the lit-mesh
// format, for the 3D model loader; null when it cannot be made.
Zant::Core::intrusive_ptr<Zant::Gra::CGraVertexBuffer>* tovCreateModelVertexBuffer(uint32_t vertexCount);

// --- The 3D manager's vertex-array draw -------------------------------------

// What a vertex-buffer draw carries.
struct stcTovVertexBufferDraw {
    clsTovTexture* texture;  // null: untextured
    stcTovVertexBuffer* buffer;
    const void* vertices;
    int32_t count;
    const void* renderState;
    float depth;
    float transform[4][4];
    float color[4];
    float value1;
    float value2;
    int32_t drawValue;
    int32_t drawValue2;
    int32_t primitiveKind;
    int32_t primitiveMode;
    uint8_t strip;
};
// Queues the draw of a game vertex array: its vertices (40-byte "USER_VNCT")
// and its transform are copied into the frame's draw buffer, so the caller may
// change or release the array before the frame is drawn; the vertices are
// drawn as a triangle list under the camera, moved by the transform and
// multiplied by the colour and the texture (none: white). Arrays longer than
// kTovVertexArrayChunk become several packets. Nothing while the frame is
// skipped or when the draw buffer has no room. Without a packet manager the
// draw is only counted and remembered.
void tovDrawVertexBuffer(const stcTovVertexBufferDraw& draw);

// The packets queued since the last scene end (vertex-buffer draws included).
int32_t tovGetQueuedPacketCount();
// The last vertex-buffer draw since the last scene end; null when none was.
const stcTovVertexBufferDraw* tovGetLastVertexBufferDraw();
// The packets the last scene end (flush or drop) took from the queue.
int32_t tovGetLastScenePacketCount();
// Empties the queue without drawing it.
void tovClearPacketQueue();
