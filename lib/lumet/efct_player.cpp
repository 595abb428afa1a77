/*
 * Runs a particle effect. start() binds a resource and makes one unit per emitter record, play()
 * sets it going, and update() cuts the frame's time into substeps in which step() ages, frees and
 * spawns particles. prepareDraw() then copies each unit's particles into a point mesh, and
 * submit() hands the meshes to the renderer and drops them. Particles are raw pointers into one
 * pool shared by all players, so each must go back there before its unit is cleared. mState is 0
 * before play(), 1 playing, 2 ending (ageing without spawning) and 3 paused.
 */
#include "lumet/efct_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/byte_order.h"
#include "core/memory/free_list.h"
#include "core/system_frame.h"
#include "gra/gra_mesh.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_shader_resource_buffer.h"
#include "gra/gra_tex.h"
#include "gra/gra_vertex_format.h"
#include "lumet/lumet_mgr.h"
#include "lumet/package.h"
#include "lumet/resource.h"
#include "lumet/transform.h"

namespace Zant::Lumet {

using Zant::Core::CVector4;
namespace F = LumetEmitterField;

struct LumetSpawnEntry {
    int32_t position;
    CLumetEfctPlayer::CParticle* particle;
};

namespace {

float RecordF(const uint8_t* record, size_t at) { return LumetReadF32(record + at); }

CVector4 RecordV(const uint8_t* record, size_t at) {
    CVector4 v;
    std::memcpy(&v, record + at, 16);
    return v;
}

// A base vector and, 16 bytes on, its range: a random number from 0 to 1 gives base - range to
// base + range. Base 10, range 2 and a random 0.75 give 10 + 2 * 0.5 = 11.
CVector4 RandomAround(const uint8_t* record, size_t at) {
    const CVector4 base = RecordV(record, at);
    const CVector4 range = RecordV(record, at + 16);
    const CVector4 v = LumetRandomVector();
    return {base.x + range.x * (2.0f * v.x - 1.0f), base.y + range.y * (2.0f * v.y - 1.0f),
            base.z + range.z * (2.0f * v.z - 1.0f), base.w + range.w * (2.0f * v.w - 1.0f)};
}

}  // namespace

CLumetEfctPlayer::ParticlePool& CLumetEfctPlayer::particlePool() {
    static ParticlePool pool;
    return pool;
}

CLumetEfctPlayer::CLumetEfctPlayer() : mPrevious(nullptr), mNext(nullptr), mRefCount(0), mReady(0) { reset(); }

CLumetEfctPlayer::~CLumetEfctPlayer() { destroyUnits(); }

void CLumetEfctPlayer::addRef(CLumetEfctPlayer* emitter) {
    if (emitter != nullptr) emitter->mRefCount.fetch_add(1);
}

void CLumetEfctPlayer::release(CLumetEfctPlayer* emitter) {
    if (emitter == nullptr) return;
    // fetch_sub returns the count before the drop, so 1 means the last reference went. The player
    // is not deleted; it goes to the ending state and its particles live out their time.
    if (emitter->mRefCount.fetch_sub(1) == 1) emitter->mState = 2;
}

void CLumetEfctPlayer::dropMeshes() {
    for (CEmitterUnit& unit : mUnits) {
        if (unit.mesh != nullptr) unit.mesh->release();
        unit.mesh = nullptr;
    }
}

void CLumetEfctPlayer::clearParticles() {
    ParticlePool& pool = particlePool();
    for (CEmitterUnit& unit : mUnits) {
        for (CParticle* p : unit.particles) pool.free(p);
        unit.particles.clear();
    }
    mLiveParticles = 0;
}

void CLumetEfctPlayer::destroyUnits() {
    clearParticles();
    dropMeshes();
    mUnits.clear();
}

void CLumetEfctPlayer::reset() {
    if (g_QuitRequested.load()) return;
    mPackageId = 0;
    mLoopMode = 0;
    mState = 0;
    mTime = 0.0f;
    // Units hold record pointers got from the resource, so they go before the resource and its
    // holder are let go.
    destroyUnits();
    mResource = nullptr;
    mHolder.reset();
    mReady.store(0);
    mRateScale = mTimeScale = 1.0f;
    mAngle = mPrevAngle = 0.0f;
    for (int i = 0; i < 3; ++i) {
        mPosition[i] = mPrevPosition[i] = 0.0f;
        mScale[i] = mPrevScale[i] = 1.0f;
    }
    for (int i = 0; i < 4; ++i) mColour[i] = mPrevColour[i] = 1.0f;
    mSpawnA = mSpawnB = 0;
    mSkipDraw = mSkipUpdate = 0;
    mDrawMask = 0xFFFFFFFFu;
    mVisible = 1;
    mOwnOrder = 0;
    mOrderValue = mDepthValue = 0.0f;
    mOwnerMatrix = Zant::Core::MatrixIdentity();
    mLiveParticles = 0;
    mUpdateCount = 0;
}

void CLumetEfctPlayer::start(int32_t packageId, CLumetResEfct* resource) {
    reset();
    mPackageId = packageId;
    mResource = resource;
    if (resource == nullptr) return;
    if (resource->mPackage != nullptr) mHolder = resource->mPackage->acquireResource(resource);
    const int32_t count = resource->emitterCount();
    mUnits.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) mUnits[static_cast<size_t>(i)].record = resource->record(i);
}

void CLumetEfctPlayer::play(uint32_t loopMode) {
    mState = 1;
    // 0 keeps update() from moving anything, 2 starts again from time 0 at the effect's end, and
    // other values play once and then end.
    mLoopMode = loopMode;
}

uint32_t CLumetEfctPlayer::togglePause() {
    mState = mState == 3 ? 1 : 3;
    return static_cast<uint32_t>(mState);
}

int32_t CLumetEfctPlayer::particleCount() const {
    size_t n = 0;
    for (const CEmitterUnit& unit : mUnits) n += unit.particles.size();
    return static_cast<int32_t>(n);
}

uint32_t CLumetEfctPlayer::copyParticles(int32_t unit, void* out, uint32_t capacity) const {
    if (unit < 0 || static_cast<size_t>(unit) >= mUnits.size()) return 0;
    const CEmitterUnit& u = mUnits[static_cast<size_t>(unit)];
    // out must have room for capacity particles; a larger unit is cut off there, and the return
    // value tells how many were written.
    const uint32_t count = std::min(capacity, static_cast<uint32_t>(u.particles.size()));
    CParticle* to = static_cast<CParticle*>(out);
    for (uint32_t k = 0; k < count; ++k) to[k] = *u.particles[k];
    return count;
}

void CLumetEfctPlayer::update(float x, bool force) {
    ++mUpdateCount;
    mReady.exchange(0);
    if (mResource == nullptr || mLoopMode == 0 || mState == 0 || (mVisible == 0 && !force)) return;
    if (x > 0.5f) {
        // A long step has no path to spread its spawns along.
        std::memcpy(mPrevPosition, mPosition, sizeof mPosition);
        mPrevAngle = mAngle;
        std::memcpy(mPrevScale, mScale, sizeof mScale);
        std::memcpy(mPrevColour, mColour, sizeof mColour);
    }
    // The way back from the present place to the previous one, taken before the previous values
    // are overwritten below. spawn() spreads new particles along it.
    const float dx = mPrevPosition[0] - mPosition[0];
    const float dy = mPrevPosition[1] - mPosition[1];
    const float da = mPrevAngle - mAngle;
    std::memcpy(mPrevPosition, mPosition, sizeof mPosition);
    mPrevAngle = mAngle;
    std::memcpy(mPrevScale, mScale, sizeof mScale);
    std::memcpy(mPrevColour, mColour, sizeof mColour);

    float s = x * mTimeScale;
    if (!std::isfinite(s)) s = 0.0f;
    const float length = mResource->effectLength();
    float o;
    if (mState == 2) {
        o = s;
    } else if (mState == 3) {
        o = 0.0f;
    } else {
        // A substep stops at the effect's end so that a loop restarts exactly there. With length
        // 2, time 1.9 and s 0.3, a looping effect takes 0.1, wraps to 0 and takes the remaining
        // 0.2.
        o = mTime + s >= length ? length - mTime : s;
    }
    // The cap bounds the work when the effect is very short against the frame's time; what is left
    // of s is then dropped.
    for (uint32_t sub = 0; o > 0.0f && sub < kLumetMaxSubSteps; ++sub) {
        for (CEmitterUnit& unit : mUnits) step(unit, mTime, o, s, dx, dy, da);
        mTime += o;
        if (mTime >= length) {
            if (mLoopMode == 2) {
                mTime = 0.0f;
            } else {
                // Played out: no more spawns, and the rest of this update's time is dropped. The
                // particles left go on ageing in later updates.
                mState = 2;
                break;
            }
        }
        s -= o;
        o = mTime + s >= length ? length - mTime : s;
    }
    mLiveParticles = particleCount();
}

void CLumetEfctPlayer::step(CEmitterUnit& unit, float time, float o, float remaining, float dx, float dy, float da) {
    ParticlePool& pool = particlePool();
    // Ageing: a particle lives while its age is at most its lifetime.
    mScratch.clear();
    for (CParticle* p : unit.particles) {
        p->v[2].x += o;
        if (p->lifetime() >= p->age()) {
            mScratch.push_back(p);
        } else {
            pool.free(p);
        }
    }
    const int32_t survivors = static_cast<int32_t>(mScratch.size());
    mSpawns.clear();
    const uint8_t* record = unit.record;
    if (mState != 2 && record != nullptr) {
        const float rate = RecordF(record, F::kRate) * mRateScale;
        const float interval = 1.0f / rate;
        // No spawning without a positive rate and a finite, positive interval.
        const bool spawning = rate > 0.0f && std::isfinite(interval) && interval > 0.0f;
        const float start = RecordF(record, F::kStart);
        const float end = start + RecordF(record, F::kDuration);
        if (spawning && time + o >= start) {
            unit.windowReached = 1;
            // carry is the distance from the start of this step to the next spawn that is due.
            // With a start of 0 and rate 10, a step from 0 to 0.25 spawns at 0, 0.1 and 0.2 and
            // leaves h at 0.3, so carry is 0.05 and the next step first spawns at 0.3.
            float h = std::max(start, time + unit.carry);
            const float first = h;
            uint32_t count = 0;
            while (h < time + o && h < end && count < kLumetMaxSpawnsPerStep) {
                LumetSpawnEntry entry;
                spawn(unit, h, time, remaining, dx, dy, da, first, survivors, &entry);
                // The pool is empty. h is not moved on, so this spawn stays due in the next step.
                if (entry.particle == nullptr) break;
                mSpawns.push_back(entry);
                h += interval;
                ++count;
            }
            // Spawns past the cap are dropped, not owed to the next step.
            unit.carry = count == kLumetMaxSpawnsPerStep ? std::max(0.0f, h - (time + o)) : h - (time + o);
        }
    }
    if (mSpawns.empty()) {
        unit.particles.swap(mScratch);
        return;
    }
    // The merge below needs rising positions; a stable sort keeps spawns with equal positions in
    // the order they were made.
    std::stable_sort(mSpawns.begin(), mSpawns.end(),
                     [](const LumetSpawnEntry& a, const LumetSpawnEntry& b) { return a.position < b.position; });
    unit.particles.clear();
    size_t next = 0;
    for (const LumetSpawnEntry& entry : mSpawns) {
        // Survivors A, B, C with X at 1 and Y at 3 become A, X, B, C, Y. prepareDraw copies in
        // this order, so it is also the order of the vertices.
        while (next < mScratch.size() && static_cast<int32_t>(next) < entry.position)
            unit.particles.push_back(mScratch[next++]);
        unit.particles.push_back(entry.particle);
    }
    while (next < mScratch.size()) unit.particles.push_back(mScratch[next++]);
}

void CLumetEfctPlayer::spawn(CEmitterUnit& unit, float h, float time, float remaining, float dx, float dy, float da,
                             float firstSpawn, int32_t survivors, LumetSpawnEntry* out) {
    const uint8_t* record = unit.record;
    // 0 is the present place and 1 the previous one: with x at 10, formerly 6, dx is -4 and f =
    // 0.5 gives 8. The starting age in v[2].x grows with h too, so an older particle lies further
    // back along the path.
    const float f = (h - time) / remaining;
    const float px = mPosition[0] + f * dx;
    const float py = mPosition[1] + f * dy;
    const float a = mAngle + f * da;
    const float base = RecordF(record, F::kBaseAngle);
    float ox = 0.0f, oy = 0.0f, g = 0.0f;
    const uint8_t shape = record[F::kShape];
    if (shape == 0) {
        const float sizeP = RecordF(record, F::kSizeP), sizeQ = RecordF(record, F::kSizeQ);
        const float r1 = LumetRandomFloat();
        const float r2 = LumetRandomFloat();
        if (record[F::kOutline] == 0) {
            // Centred on the origin: a size of 4 and r2 = 0.75 give 3 - 2 = 1.
            ox = r2 * sizeP - sizeP / 2.0f;
            oy = r1 * sizeQ - sizeQ / 2.0f;
        } else {
            const float n = r1 < 0.5f ? -1.0f : 1.0f;
            const float r3 = LumetRandomFloat();
            if (r2 < 0.5f) {
                ox = n * sizeQ / 2.0f;
                oy = r3 * sizeP - sizeP / 2.0f;
                g = r1 < 0.5f ? 0.0f : 180.0f;
            } else {
                ox = n * sizeP / 2.0f;
                oy = r3 * sizeQ - sizeQ / 2.0f;
                g = r1 < 0.5f ? -90.0f : 90.0f;
            }
        }
        const float cb = std::cos(base), sb = std::sin(base);
        const float rx = ox * cb - oy * sb;
        const float ry = ox * sb + oy * cb;
        ox = rx;
        oy = ry;
    } else if (shape == 1) {
        const float span = RecordF(record, F::kArcSpan);
        const float r1 = LumetRandomFloat();
        // base is the middle of the arc. Angle 0 points to negative y and a quarter turn to
        // positive x, the same convention as the velocity below.
        const float t = base - span / 2.0f + r1 * span;
        float radius = RecordF(record, F::kArcRadius);
        if (record[F::kOutline] == 0) radius *= LumetRandomFloat();
        ox = radius * std::sin(t);
        oy = -radius * std::cos(t);
        g = t - base;
    }
    const float particleAngle = (record[F::kKeepShapeAngle] != 0 ? g : 0.0f) + (record[F::kAddBaseAngle] != 0 ? base : 0.0f);
    const CVector4 v1 = RandomAround(record, F::kRandom1);
    const CVector4 v2 = RandomAround(record, F::kRandom2);
    const CVector4 v3 = RandomAround(record, F::kRandom3);
    const CVector4 v4 = RandomAround(record, F::kRandom4);
    const float u1 = LumetRandomFloat();
    const float u2 = LumetRandomFloat();
    const CVector4 c1 = RecordV(record, F::kColours), c2 = RecordV(record, F::kColours + 16);
    const float d = v2.w + particleAngle;
    const float vx = v2.z * std::sin(d), vy = -v2.z * std::cos(d);
    const float rotation = record[F::kFollowVelocity] != 0 ? -std::atan2(vx, vy) : v2.x;
    CParticle* p = static_cast<CParticle*>(particlePool().alloc());
    out->particle = p;
    out->position = 0;
    if (p == nullptr) return;
    const float ex = RecordF(record, F::kOffset), ey = RecordF(record, F::kOffset + 4);
    p->v[0] = {ox + ex, oy + ey, 0.5f, 0.0f};
    // One weight, u2, mixes the first three components together so that the result lies between
    // the two colours; the fourth has its own weight.
    p->v[1] = {u2 * c1.x + (1.0f - u2) * c2.x, u2 * c1.y + (1.0f - u2) * c2.y, u2 * c1.z + (1.0f - u2) * c2.z,
               u1 * c1.w + (1.0f - u1) * c2.w};
    // The first spawn of a step starts at age 0 and later ones as much older as they follow it.
    p->v[2] = {h - firstSpawn, v1.x, v1.y, record[F::kSeparateEnd] != 0 ? v1.z : v1.y};
    p->v[3] = {vx, vy, v3.x, v3.y};
    p->v[4] = {rotation, v2.y, v3.z, v3.w};
    // The place and angle at birth are kept with the particle; later movement of the player does
    // not change them.
    p->v[5] = {px, py, a, v4.z};
    // The last two run from the shape offset to the point (v4.x, v4.y); the record's fixed offset
    // ex, ey is not part of it.
    p->v[6] = {mSpawnA != 0 ? 1.0f : 0.0f, mSpawnB != 0 ? 1.0f : 0.0f, v4.x - ox, v4.y - oy};
    const float u3 = LumetRandomFloat();
    int32_t at = static_cast<int32_t>(std::floor(static_cast<float>(survivors) * u3));
    // Four survivors and u3 = 0.6 give position 2. The clamp keeps the position within 0 to
    // survivors, where survivors means after the last one.
    out->position = std::clamp(at, 0, survivors);
}

// ---- Drawing ----------------------------------------------------------------

namespace {

const Zant::Gra::CGraVertexFormat* g_EfctFormat = nullptr;
Zant::Gra::CGraShader* g_EfctShaders[256][256];

}  // namespace

const Zant::Gra::CGraVertexFormat* CreateLumetEfctVertexFormat() {
    if (g_GraVertexFormats == nullptr) return nullptr;
    Zant::Gra::CGraVertexElement elements[7];
    // Seven vectors of four floats, matching v[0] to v[6]: prepareDraw copies particles straight
    // into the vertex buffer, so the format and CParticle have to change together.
    for (auto& e : elements) e = {Zant::Gra::kGraVertexFloat, 4};
    const int32_t id = g_GraVertexFormats->registerFormat(elements, 7, "Lumet_Efct_ExV");
    // A later start in the same run finds the name registered already.
    g_EfctFormat = id >= 0 ? g_GraVertexFormats->getFormat(id) : g_GraVertexFormats->findFormat("Lumet_Efct_ExV");
    return g_EfctFormat;
}

const Zant::Gra::CGraVertexFormat* LumetEfctVertexFormat() { return g_EfctFormat; }

Zant::Gra::CGraShader* LumetEfctShader(uint32_t shaderId, uint32_t variant) {
    // prepareDraw reads both numbers from the effect's record, so they are checked before
    // indexing. No reference is added for the caller.
    return shaderId < 256 && variant < 256 ? g_EfctShaders[shaderId][variant] : nullptr;
}

void SetLumetEfctShader(uint32_t shaderId, uint32_t variant, Zant::Gra::CGraShader* shader) {
    if (shaderId >= 256 || variant >= 256) return;
    Zant::Gra::CGraShader*& slot = g_EfctShaders[shaderId][variant];
    // Added before the old one is released, so that setting the same shader again cannot drop its
    // last reference.
    if (shader != nullptr) shader->addRef();
    if (slot != nullptr) slot->release();
    slot = shader;
}

void ForgetLumetEfctVertexFormat() { g_EfctFormat = nullptr; }

void ReleaseLumetEfctShaders() {
    for (auto& row : g_EfctShaders) {
        for (Zant::Gra::CGraShader*& slot : row) {
            if (slot != nullptr) slot->release();
            slot = nullptr;
        }
    }
}

void CLumetEfctPlayer::prepareDraw(uint32_t mask, bool force) {
    if ((mask & mDrawMask) == 0) {
        // On a frame whose mask shares no bit with the player's, it is ready with nothing to draw.
        dropMeshes();
        mReady.store(1);
        return;
    }
    if (mVisible == 0 && !force) return;
    for (size_t i = mUnits.size(); i-- > 0;) {
        CEmitterUnit& unit = mUnits[i];
        // Dropped first, so that whichever test below skips the unit, submitWith finds no mesh and
        // passes over it.
        if (unit.mesh != nullptr) unit.mesh->release();
        unit.mesh = nullptr;
        if (unit.particles.empty() || g_EfctFormat == nullptr) continue;
        const uint32_t shaderId = Zant::Core::ReadU32(unit.record + F::kShaderId);
        const uint32_t variant = Zant::Core::ReadU32(unit.record + F::kVariant);
        Zant::Gra::CGraShader* shader = LumetEfctShader(shaderId, variant);
        if (shader == nullptr) continue;  // no program for the record: nothing to draw
        const uint32_t count = static_cast<uint32_t>(unit.particles.size());
        Zant::Core::intrusive_ptr<Zant::Gra::CGraMesh> mesh =
            Zant::Gra::CreateStructuredMesh(g_EfctFormat, count, Zant::Gra::kGraPointList, 1);
        if (!mesh || !mesh->vertexBuffer) continue;
        void* vertices = mesh->vertexBuffer->lock();
        if (vertices == nullptr) continue;
        copyParticles(static_cast<int32_t>(i), vertices, count);
        mesh->vertexBuffer->upload(0, count * uint32_t(sizeof(CParticle)));
        Zant::Core::intrusive_ptr<Zant::Gra::CGraMeshInstance> instance =
            Zant::Gra::GraUtilCreateMeshInstance(shader, mesh.get(), true);
        if (!instance) continue;
        const float posRot[4] = {mPosition[0], mPosition[1], mAngle, 0.0f};
        const float scale[4] = {mScale[0], mScale[1], 0.0f, 0.0f};
        Zant::Gra::CGraShaderParameterBuffer* parameters = instance->parameters.get();
        Zant::Gra::SetShaderParameterByName(shader, parameters, "effectPosRot", 0, 4, posRot, 0);
        Zant::Gra::SetShaderParameterByName(shader, parameters, "effectScale", 0, 4, scale, 0);
        instance->world = mOwnerMatrix;
        // Bit 4 of the variant asks for a texture. When it cannot be found, the unit is still
        // drawn, with slot 0 not set.
        if ((variant & 0x10u) != 0 && g_LumetMgr != nullptr) {
            CLumetResBase* found = g_LumetMgr->getResource(mPackageId, mResource->textureIndex(static_cast<int32_t>(i)));
            if (found != nullptr && found->isClass(kLumetClassTex)) {
                CLumetResTex* texture = static_cast<CLumetResTex*>(found);
                Zant::Gra::CGraTexPtr gpuTexture =
                    texture->getTexture(g_LumetMgr->isTextureInSecondRegion(mPackageId, texture));
                platform::gpu::ShaderResourceView** view = gpuTexture ? gpuTexture->getShaderResourceView() : nullptr;
                if (view != nullptr) Zant::Gra::SetShaderTexture(shader, parameters, 0, *view, 2);
            }
        }
        Zant::Gra::CGraShaderResourceBuffer* data = mResource->mShaderBuffers.at(static_cast<int32_t>(i));
        if (data != nullptr) Zant::Gra::SetShaderBufferByName(shader, parameters, "EmitterData", data, 0);
        unit.mesh = instance.get();
        // The local pointer gives up its reference at the end of the pass, so the unit needs one
        // of its own until dropMeshes.
        unit.mesh->addRef();
    }
    mReady.store(1);
}

void CLumetEfctPlayer::submit(Zant::Gra::Renderer::CGraRenderer* renderer) {
    // Without an order of its own the player is placed at order 0 and the depth of its z position.
    submitWith(mOwnOrder != 0 ? mOrderValue : 0.0f, mOwnOrder != 0 ? mDepthValue : mPosition[2], renderer);
}

void CLumetEfctPlayer::submitWith(float order, float depth, Zant::Gra::Renderer::CGraRenderer* renderer) {
    if (renderer != nullptr) {
        renderer->renderState.word[0] &= ~0xC0u;  // particles test depth but do not write it
        for (size_t i = mUnits.size(); i-- > 0;) {
            CEmitterUnit& unit = mUnits[i];
            if (unit.mesh == nullptr) continue;
            Zant::Core::intrusive_ptr<Zant::Gra::CGraMeshInstance> instance(unit.mesh);
            renderer->drawMeshInstance(depth, order, instance, instance->parameters);
        }
    }
    // Done without a renderer too: one prepareDraw serves one submit.
    dropMeshes();
    mReady.store(0);
}

}  // namespace Zant::Lumet
