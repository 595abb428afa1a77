#pragma once
// Emitter players: one per played emitter resource, keeping for every emitter
// record of the resource the live particles it spawned. The CPU writes each
// particle once, as a 112-byte spawn record that becomes one vertex of a
// point list; the effect shader computes its motion and look over its life.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/memory/engine_allocator.h"
#include "core/memory/heap.h"
#include "core/mtx/matrix.h"
#include "core/mtx/vector.h"

namespace Zant::Gra {
class CGraMeshInstance;
class CGraShader;
class CGraVertexFormat;
namespace Renderer {
class CGraRenderer;
}
}  // namespace Zant::Gra

namespace platform::gpu {
struct ShaderCode;
}

namespace Zant::Core::Memory {
template <class T, uint32_t N, uint32_t B>
class CFreeListThreadSafeWithTLS;
}

namespace Zant::Lumet {

class CLumetResEfct;
class CResourceHolder;
struct LumetSpawnEntry;

// Emitter record fields (byte offsets within the 896-byte record).
namespace LumetEmitterField {
inline constexpr size_t kTexture = 8;
inline constexpr size_t kShape = 17;
inline constexpr size_t kArcRadius = 28;
inline constexpr size_t kArcSpan = 32;
inline constexpr size_t kSizeP = 36;
inline constexpr size_t kSizeQ = 40;
inline constexpr size_t kOffset = 44;
inline constexpr size_t kBaseAngle = 52;
inline constexpr size_t kDuration = 56;
inline constexpr size_t kRate = 60;
inline constexpr size_t kStart = 64;
inline constexpr size_t kOutline = 68;
inline constexpr size_t kKeepShapeAngle = 69;
inline constexpr size_t kAddBaseAngle = 70;
inline constexpr size_t kFollowVelocity = 72;
inline constexpr size_t kSeparateEnd = 73;
inline constexpr size_t kVariant = 76;
inline constexpr size_t kShaderId = 80;
inline constexpr size_t kRandom1 = 96;
inline constexpr size_t kRandom2 = 128;
inline constexpr size_t kColours = 160;
inline constexpr size_t kRandom3 = 192;
inline constexpr size_t kRandom4 = 224;
}  // namespace LumetEmitterField

// Most particles one emitter record spawns in one step: a step that would
// spawn more (a huge rate, a long frame) spawns this many and drops the rest.
inline constexpr uint32_t kLumetMaxSpawnsPerStep = 1024;
// Most sub-steps of one step; an effect length far below the frame time
// would otherwise loop the step many thousand times.
inline constexpr uint32_t kLumetMaxSubSteps = 256;

class CLumetEfctPlayer : public Zant::Core::CZeroFillNew {
public:
    // One vertex of "Lumet_Efct_ExV": seven vectors of four floats.
    struct CParticle {
        Zant::Core::CVector4 v[7];
        float age() const { return v[2].x; }
        float lifetime() const { return v[2].y; }
    };
    static_assert(sizeof(CParticle) == 112);

    using ParticlePool = Zant::Core::Memory::CFreeListThreadSafeWithTLS<CParticle, 1024, 128>;

    struct CEmitterUnit {
        const uint8_t* record = nullptr;
        Zant::Core::CEngineVector<CParticle*> particles;
        Zant::Gra::CGraMeshInstance* mesh = nullptr;  // one reference while set
        float carry = 0.0f;
        uint8_t windowReached = 0;
    };

    CLumetEfctPlayer();
    ~CLumetEfctPlayer();
    CLumetEfctPlayer(const CLumetEfctPlayer&) = delete;
    CLumetEfctPlayer& operator=(const CLumetEfctPlayer&) = delete;

    static void addRef(CLumetEfctPlayer* emitter);
    // Dropping the last reference stops the emitter; the manager's return
    // step gives its slot back once its particles are gone.
    static void release(CLumetEfctPlayer* emitter);
    static ParticlePool& particlePool();

    void reset();
    void start(int32_t packageId, CLumetResEfct* resource);
    void play(uint32_t loopMode);
    void stop() { mState = 2; }
    uint32_t togglePause();
    // One step of x seconds: ages, retires and spawns particles.
    void update(float seconds, bool force = false);
    // Builds the mesh instances of the units with particles.
    void prepareDraw(uint32_t mask, bool force);
    void submit(Zant::Gra::Renderer::CGraRenderer* renderer);
    void submitWith(float order, float depth, Zant::Gra::Renderer::CGraRenderer* renderer);
    void clearParticles();
    int32_t particleCount() const;
    // The records of a unit's particles in draw order, as one vertex each
    // (the upload the draw preparation makes); returns the count written.
    uint32_t copyParticles(int32_t unit, void* out, uint32_t capacity) const;
    int32_t unitCount() const { return static_cast<int32_t>(mUnits.size()); }
    const CEmitterUnit& unit(int32_t i) const { return mUnits[static_cast<size_t>(i)]; }

    CLumetEfctPlayer* mPrevious;
    CLumetEfctPlayer* mNext;
    uint32_t mDrawMask;
    uint8_t mOwnOrder;
    float mOrderValue;
    float mDepthValue;
    int32_t mPackageId;
    CLumetResEfct* mResource;
    // Keeps the resource and its package's data, which the units' records
    // point into, while the emitter uses them: an unload or a reload of the
    // id does not free them under live particles.
    std::shared_ptr<CResourceHolder> mHolder;
    uint32_t mLoopMode;
    int32_t mState;  // 0 idle, 1 playing, 2 stopping, 3 paused
    uint8_t mVisible;
    float mPosition[3];
    float mAngle;
    float mScale[3];
    float mColour[4];
    float mPrevPosition[3];
    float mPrevAngle;
    float mPrevScale[3];
    float mPrevColour[4];
    float mTimeScale;
    float mRateScale;
    std::atomic<int32_t> mRefCount;
    std::atomic<uint8_t> mReady;
    uint8_t mSkipDraw;
    uint8_t mSkipUpdate;
    float mTime;
    uint8_t mSpawnA;
    uint8_t mSpawnB;
    Zant::Core::CMatrix44 mOwnerMatrix;
    // Live particles over all units after the last step.
    int32_t mLiveParticles;
    // Steps asked of this emitter, run or not.
    int32_t mUpdateCount;

private:
    void destroyUnits();
    void dropMeshes();
    void step(CEmitterUnit& unit, float time, float o, float remaining, float dx, float dy, float da);
    void spawn(CEmitterUnit& unit, float h, float time, float remaining, float dx, float dy, float da,
               float firstSpawn, int32_t survivors, LumetSpawnEntry* out);

    Zant::Core::CEngineVector<CEmitterUnit> mUnits;
    Zant::Core::CEngineVector<CParticle*> mScratch;
    Zant::Core::CEngineVector<LumetSpawnEntry> mSpawns;
};

// Registers "Lumet_Efct_ExV" (seven float4 elements); the format the draw
// preparation builds its meshes with. Null before registration.
const Zant::Gra::CGraVertexFormat* CreateLumetEfctVertexFormat();
const Zant::Gra::CGraVertexFormat* LumetEfctVertexFormat();
// Drops the format pointer (the registry goes with the graphics).
void ForgetLumetEfctVertexFormat();
// The effect shader table [shader id][variant]; entries are null until the
// emitter shader resources fill them.
Zant::Gra::CGraShader* LumetEfctShader(uint32_t shaderId, uint32_t variant);
void SetLumetEfctShader(uint32_t shaderId, uint32_t variant, Zant::Gra::CGraShader* shader);
void ReleaseLumetEfctShaders();
// The program's own emitter stages: 0 the vertex stage packages name as
// "lumetefct.Vertex", 1 the point-to-quad geometry stage, 2 to 5 the pixel
// stages 0 to 3 (colour; colour discarding alpha 0; textured; textured
// discarding alpha 0).
const platform::gpu::ShaderCode* LumetEfctStage(int32_t which);

}  // namespace Zant::Lumet
