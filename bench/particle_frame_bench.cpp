// One frame of the scripted particles, the model effects and the weather:
// 1,276 players (1,020 bursts and 256 trails) sharing a full 4,096-entry
// ring, updated and drawn (the draws build every camera-facing quad; no
// frame is open, so none is queued), all 256 model effects playing a model
// of a fixture effect archive, updated and drawn, and 768 weather particles
// of three layers updated and drawn; beside a plain loop over flat arrays
// that moves the same number of particles by the same formulas, builds the
// same quads and steps 256 effect positions. The frame budget (1/60 s) is
// printed with the share one frame takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/by_turns.h"
#include "file/file_mgr.h"
#include "game/rt560e/field/environmental/environmental.h"
#include "game/rt560e/kit/system/model_effect_pool.h"
#include "game/rt560e/flows/script/effects/particle_manager.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/loadeffecttable/loadeffecttable.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/lzs_writer.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/fixtures/tov_archive_writer.h"

namespace {

// Both sides step ten frames per turn, so one clock reading spans a stretch long enough to time
// well, and the same count goes to CompareTurns with the two lambdas.
constexpr int kFramesPerTurn = 10;
constexpr double kFrameBudget = 1.0 / 60.0;
constexpr int kPlayers = kParticlePlayerCount + kParticleTracePlayerCount;
constexpr int kWeather = 3 * kEnvParticlesPerLayer;

// The field order matters: ParticleAndWeatherFrame fills this struct from a positional brace list,
// so moving a member silently changes what the peer computes.
struct PlainParticle {
    float dir[3], offset[3], speed, spin, angle;
};

struct PlainWorld {
    std::vector<PlainParticle> ring;
    std::vector<float> time;
    std::vector<float> weather;  // x, y, z, speed
    std::vector<float> effects;  // x, y, z, frame
    // Scratch space overwritten for each particle; only the DoNotOptimize call after the corner
    // loop keeps the work on it from being dropped.
    float quad[4][3];
};

void PlainFrame(PlainWorld& w) {
    const float right[3] = {1, 0, 0}, up[3] = {0, 1, 0};
    // Whole entries per player, rounded down: 4,096 / 1,276 gives 3. The highest index used is
    // therefore 1,275 * 3 + 2 = 3,827, inside the ring.
    const int per = static_cast<int>(w.ring.size()) / kPlayers;
    for (int p = 0; p < kPlayers; ++p) {
        // t keeps the advanced value even when the stored time is reset below, so the formulas see
        // 1 to 61 and then start again at 1.
        const float t = w.time[p] += 1.0f;
        if (t > 60.0f) w.time[p] = 0.0f;
        for (int i = 0; i < per; ++i) {
            const PlainParticle& q = w.ring[static_cast<size_t>(p * per + i)];
            // Distance under constant acceleration, a * t * t / 2 + v * t, with 0.01 matching the
            // emitters' Accel. At t = 10 and speed 1.5 this is 0.5 + 15 = 15.5, which moves a
            // particle at offset (1, 2, 3) with direction (0, 0.6, 0.8) to (1, 11.3, 15.4).
            const float d = 0.01f * t * t * 0.5f + q.speed * t;
            float at[3];
            for (int k = 0; k < 3; ++k) at[k] = q.offset[k] + d * q.dir[k];
            const float a = t * q.spin + q.angle;
            const float c = std::cos(a), s = std::sin(a);
            // Each unit corner is turned by the angle a and then laid along the right and up axes
            // around the particle's centre. At angle 0 the corner (1, 1) lands at the centre plus
            // one step right and one step up.
            static constexpr float kCorners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
            for (int k = 0; k < 4; ++k) {
                const float x = kCorners[k][0] * c - kCorners[k][1] * s;
                const float y = kCorners[k][0] * s + kCorners[k][1] * c;
                for (int j = 0; j < 3; ++j) w.quad[k][j] = at[j] + right[j] * x + up[j] * y;
            }
            benchmark::DoNotOptimize(w.quad);
        }
    }
    // Four floats make one effect, and the bound i + 3 skips an incomplete last group. Just the
    // frame value moves: it counts up by one and returns to 0 on passing 60.
    for (size_t i = 0; i + 3 < w.effects.size(); i += 4) {
        w.effects[i + 3] += 1.0f;
        if (w.effects[i + 3] > 60.0f) w.effects[i + 3] = 0.0f;
        benchmark::DoNotOptimize(w.effects[i + 3]);
    }
    for (size_t i = 0; i + 3 < w.weather.size(); i += 4) {
        w.weather[i + 1] += std::sin(1.57f) * w.weather[i + 3];
        if (w.weather[i + 1] > 0.0f) w.weather[i + 1] = -200.0f;
        benchmark::DoNotOptimize(w.weather[i + 1]);
    }
}

void SetUpParticles() {
    gInitSinTable();
    stcParticleManager& m = gGetParticleManager();
    m.mInit();
    // Eight emitters serve both kinds of player, which pick theirs by index modulo 8; player 13,
    // for example, uses emitter 5.
    for (int32_t i = 0; i < 8; ++i) {
        stcParticleEmitter* e = m.mGetEmitter(i);
        e->Active = 1;
        e->Cell = i;
        e->SizeStart = 1.0f, e->SizeMid = 2.0f, e->SizeEnd = 0.5f;
        e->AlphaStart = 0.0f, e->AlphaMid = 1.0f, e->AlphaEnd = 0.0f;
        gVec4FadeStart(&e->Colour, 100.0f, 80.0f, 60.0f, 100.0f, 0.0f);
        e->TimeStep = 1.0f;
        e->Accel = 0.01f;
        e->Speed = 1.5f;
        e->SpreadA = 90;
        e->SpreadB = 360;
        e->SpawnRadius = 4.0f;
        e->SpinRange = 0.2f;
        // With the start, end and current values all at 1, a blend between them stays at 1, so
        // neither scale track alters the particle sizes set above.
        for (stcParticleTrack* t : {&e->SizeScale, &e->Scale}) {
            for (int k = 0; k < 3; ++k) t->mFrom[k] = t->mTo[k] = t->mCurrent[k] = 1.0f;
        }
    }
    // Every player holds its share of the ring: the ring is full.
    const int32_t per = static_cast<int32_t>(kParticleRingCount) / kPlayers;
    for (int32_t i = 0; i < m.mPlayerCount; ++i) {
        clsParticlePlayer* p = &m.mPlayers[i];
        p->mStart(&m, m.mGetEmitter(i % 8), per);
        p->mLife = 1000000;
        p->mFadeIn = 30;
        p->mDirection[2] = 1.0f;
        m.mAdvanceRing(p);
    }
    // A static member of a local struct converts to the plain function pointer the trail player
    // takes. It ignores its context argument and gives the same two points on each call, 2 units
    // apart along x.
    struct Path {
        static void Points(void*, float a[3], float b[3]) {
            a[0] = 10.0f, a[1] = 0.0f, a[2] = 5.0f;
            b[0] = 8.0f, b[1] = 0.0f, b[2] = 5.0f;
        }
    };
    for (int32_t i = 0; i < m.mTracePlayerCount; ++i) {
        clsParticleTracePlayer* p = &m.mTracePlayers[i];
        p->mStart(&m, m.mGetEmitter(i % 8), per);
        p->mPerFrame = 1;
        p->mLife = 1000000;
        p->mFadeIn = 10;
        p->mDirection[1] = 1.0f;
        p->mPositionCallback = Path::Points;
        m.mAdvanceRing(p);
    }
}

void SetUpWeather() {
    gAllocEnvParticles(&g_EnvLayers, kEnvParticlesPerLayer);
    gSetEnvMapSize(&g_EnvLayers, 40, 40);
    for (int32_t layer = 0; layer < 3; ++layer) {
        gSetEnvPreset(&g_EnvLayers, layer, 2, 64.0f, 1.0f, 1.57f, 20, 20, 3, 24);
    }
    // Every particle alive.
    for (int i = 0; i < 8; ++i) gUpdateEnvLayers(&g_EnvLayers);
    // The ramp is requested only after the eight warm-up updates, and both steps happen before any
    // timing starts.
    for (int32_t layer = 0; layer < 3; ++layer) gRampEnvRate(&g_EnvLayers, layer, 4.0f, 4.0f, 0);
}

// The file system in a temporary current folder holding EFFECT.dat, whose
// bank 5 provides model 5, and the 3D manager with room for every pool
// slot's nodes; all 256 pool slots play that model in a ring before the
// camera.
class EffectModels {
public:
    // The steps build on each other: the archive must be written into the current folder before
    // the registry opens it by its bare name, and bank 5 must be loaded and decoded before effects
    // are spawned from it. The 5 in the model ids, the entry name, the load calls and the spawn
    // call has to stay the same number.
    EffectModels() : mHere(mFolder.path()) {
        const FileInitParams params = {64, 1, 4, 1, nullptr};
        InitFile(&params);
        fixtures::ObfSpec spec = fixtures::SmallObfSpec();
        spec.modelIds = {{5, 0}};
        std::vector<uint8_t> bank = {0, 0, 0, 0};
        const std::vector<uint8_t> stream = fixtures::EncodeLzs(fixtures::WriteObf(spec));
        bank.insert(bank.end(), stream.begin(), stream.end());
        fixtures::WriteFileBytes(mFolder.path() / "EFFECT.dat", fixtures::MakeArchive({{"effect005.lzs", bank}}));
        g_FileRegistry = new clsFileRegistry;
        // Room for 2 * 256 + 8 = 520 node units. The manager is handed a raw pointer into this
        // vector, so the vector must not be resized afterwards.
        mNodes.assign(size_t(2 * kModelEffectCount + 8) * kTovModelNodeUnit, 0);
        mManager.mInit(mNodes.data(), mNodes.size());
        g_EffectArchive = g_FileRegistry->mGetTovArchive("EFFECT.dat").get();
        g_LoadEffectTable.mInit();
        g_LoadEffectTable.mLoadFile(5);
        g_LoadEffectTable.mDecodeBank(5, 1);
        gResetModelEffects();
        for (int32_t i = 0; i < kModelEffectCount; ++i) {
            stcModelEffect* slot = gSpawnModelEffect(5, 0, &g_GameCamera, 0);
            // A failed spawn is skipped and not counted; the benchmark compares the count with the
            // pool size and stops with an error if any slot is lacking.
            if (slot == nullptr) continue;
            ++mSpawned;
            gSetModelEffectCull(slot, 0);
            // Slots stand on a 16 by 16 grid with a spacing of 12: slot 37 has column 5 and row 2,
            // so x = 60 and z = 24.
            slot->mModel.mPosition[0] = static_cast<float>(i % 16) * 12.0f;
            slot->mModel.mPosition[2] = static_cast<float>(i / 16) * 12.0f;
            gStartModelEffect(slot);
        }
    }
    ~EffectModels() {
        gResetModelEffects();
        g_LoadEffectTable.mInit();
        // This raw pointer was obtained through the registry, so it is cleared before the registry
        // is deleted.
        g_EffectArchive = nullptr;
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        // The manager is a member and is destroyed after this body, so the global pointer is
        // cleared first.
        g_Tov3DManager = nullptr;
        TermFile();
    }
    EffectModels(const EffectModels&) = delete;
    EffectModels& operator=(const EffectModels&) = delete;
    int32_t spawned() const { return mSpawned; }

private:
    // Members are built in declaration order and destroyed in reverse: mHere needs the path of
    // mFolder, so it must stay declared after it.
    fixtures::TempFolder mFolder;
    fixtures::CurrentFolder mHere;
    std::vector<uint8_t> mNodes;
    clsTov3DManager mManager;
    int32_t mSpawned = 0;
};

void ParticleAndWeatherFrame(benchmark::State& state) {
    SetUpParticles();
    SetUpWeather();
    // Lives until the function returns, because the timed lambda updates and draws effects that
    // depend on its archive, nodes and manager.
    const EffectModels models;
    if (models.spawned() != kModelEffectCount) {
        state.SkipWithError("the fixture effect archive gave fewer model effects than the pool holds");
        return;
    }
    PlainWorld plain;
    plain.ring.resize(kParticleRingCount);
    for (size_t i = 0; i < plain.ring.size(); ++i) {
        PlainParticle& q = plain.ring[i];
        // The direction has length 1 (0.36 + 0.64), so the distance in PlainFrame is the true path
        // length; i % 7 spreads the starting angles.
        q = {{0.0f, 0.6f, 0.8f}, {1.0f, 2.0f, 3.0f}, 1.5f, 0.1f, static_cast<float>(i % 7)};
    }
    plain.time.assign(kPlayers, 0.0f);
    plain.weather.assign(kWeather * 4, -100.0f);
    plain.effects.assign(size_t(kModelEffectCount) * 4, 0.0f);
    stcParticleManager& m = gGetParticleManager();
    // Returns the seconds for ten frames, each updating a system before drawing it. State carries
    // over from turn to turn, since nothing is set up again in between.
    auto project = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < kFramesPerTurn; ++f) {
            m.mUpdateAll();
            m.mDrawAll();
            gUpdateModelEffects();
            gDrawModelEffects();
            gUpdateEnvLayers(&g_EnvLayers);
            gDrawEnvLayers(&g_EnvLayers);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto peer = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < kFramesPerTurn; ++f) PlainFrame(plain);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, kFramesPerTurn);
    // Reads the project_ns counter, so it must follow CompareTurns. A value of 1,000,000 ns is
    // 0.001 s, a share of 0.06 of the 1/60 s budget.
    state.counters["budget_share"] = state.counters["project_ns"] * 1e-9 / kFrameBudget;
    m.mClearAll();
    gAllocEnvParticles(&g_EnvLayers, 0);
}

// Manual time is used because each lambda reads the clock itself, which keeps the peer's turns out
// of the project's figure.
BENCHMARK(ParticleAndWeatherFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
