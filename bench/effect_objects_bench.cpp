// One frame's update of all 128 script effect objects hung in trace trees:
// 16 trees of a moving root carrying a chain of seven, every object scaling
// and turning with what it hangs under (scale and rotation followed and
// inherited) while its colour and scale fades run; beside a plain loop that
// moves 16 roots, steps four four-channel fades per record and places each
// chain's records by the same matrix products. The frame budget (1/60 s)
// is printed with the share one update takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/flows/script/effects/effect_object.h"
#include "game/rt560e/kit/system/model_effect_pool.h"
#include "game/wrap/tisk/common/tov_math.h"

namespace {

constexpr int kTrees = 16;
// With 128 objects this gives 8 per tree: one root and the seven objects hanging under it, each
// tree filling a run of consecutive indices.
constexpr int kPerTree = kEffectObjectCount / kTrees;
constexpr int kFramesPerTurn = 10;
constexpr double kFrameBudget = 1.0 / 60.0;

// One four-channel fade. framesLeft at zero means the values rest where they are.
struct PlainFade {
    float current[4], target[4], step[4];
    int framesLeft;
};

// The peer's record for one object. parent is an index into the same vector, or -1 for a root, and
// has to be lower than the record's own index because PlainFrame makes a single forward pass.
struct PlainEffect {
    float pos[3], vel[3];
    float offset[3];
    PlainFade scale, rotation, colour, nodeScale;
    int parent;
    stcTovMatrix world;
    float model[3 + 3 + 4];  // position, scale, colour handed to the model
};

// Adds one step to each channel and trims overshoot according to the step's sign, so that rounding
// cannot carry a value past its target. A channel with a zero step matches neither test and keeps
// its value.
void StepPlainFade(PlainFade& f) {
    if (f.framesLeft <= 0) return;
    for (int i = 0; i < 4; ++i) {
        f.current[i] += f.step[i];
        if ((f.step[i] > 0 && f.current[i] > f.target[i]) || (f.step[i] < 0 && f.current[i] < f.target[i]))
            f.current[i] = f.target[i];
    }
    --f.framesLeft;
}

// Gives all four channels the same start and target. frames must not be zero because it divides
// the distance: 1.0 to 1.5 over 100000 frames gives a step of 0.000005.
void StartPlainFade(PlainFade& f, float from, float to, int frames) {
    for (int i = 0; i < 4; ++i) {
        f.current[i] = from;
        f.target[i] = to;
        f.step[i] = (to - from) / static_cast<float>(frames);
    }
    f.framesLeft = frames;
}

// Advances each record by one frame in index order. A parent has therefore already moved and
// rebuilt its world matrix when its child reads them, and a root's motion reaches the end of its
// chain within the same frame.
void PlainFrame(std::vector<PlainEffect>& objects) {
    for (PlainEffect& o : objects) {
        StepPlainFade(o.scale);
        StepPlainFade(o.rotation);
        StepPlainFade(o.colour);
        StepPlainFade(o.nodeScale);
        stcTovMatrix local;
        tovMatrixScaling(&local, o.scale.current[0], o.scale.current[1], o.scale.current[2]);
        tovMatrixRotateZ(&local, o.rotation.current[2]);
        tovMatrixRotateX(&local, o.rotation.current[0]);
        tovMatrixRotateY(&local, o.rotation.current[1]);
        if (o.parent < 0) {
            for (int c = 0; c < 3; ++c) o.pos[c] += o.vel[c];
            o.world = local;
        } else {
            const PlainEffect& p = objects[size_t(o.parent)];
            // The offset is expressed along the parent's axes, which are the rows of its world
            // matrix. With the offset (0, -6, 0) used here, the child lands at the parent's
            // position minus six times row 1, so the parent's turning and scaling shift it.
            for (int c = 0; c < 3; ++c)
                o.pos[c] = p.pos[c] + o.offset[0] * p.world.m[0][c] + o.offset[1] * p.world.m[1][c] +
                           o.offset[2] * p.world.m[2][c];
            // The parent's matrix already contains what its own ancestors passed down, so one
            // product per record is enough at whatever depth it hangs.
            tovMatrixMultiply(&o.world, &local, &p.world);
        }
        std::memcpy(o.model, o.pos, sizeof o.pos);
        std::memcpy(o.model + 3, o.scale.current, 3 * sizeof(float));
        std::memcpy(o.model + 6, o.colour.current, 4 * sizeof(float));
    }
}

void EffectObjectTrees(benchmark::State& state) {
    gResetModelEffects();
    std::vector<PlainEffect> plain(kEffectObjectCount);
    for (int t = 0; t < kTrees; ++t) {
        for (int k = 0; k < kPerTree; ++k) {
            // Object 3 of tree 2 gets index 19 and hangs under 18, while that tree's root is 16.
            // The same index picks the object, its model slot and the peer's record.
            const int i = t * kPerTree + k;
            Script::clsEffectObj& o = g_EffectObjects[i];
            // A pool slot without a bound model: the update's work is the same.
            o.mResetTrace();
            o.Model = &g_ModelEffects[i];
            o.Model->mInUse = 1;
            o.Active = 1;
            o.ScaleFollows = o.RotationFollows = o.InheritScale = o.InheritRotation = 1;
            // Fades are started in pairs: the call with zero frames sets the starting value, the
            // next sets the target over 100000 frames. At ten frames a turn such a fade lasts
            // 10000 turns, so it is still running while turns are timed. The peer writes the same
            // scale as 1.0 to 1.5.
            gVec4FadeStart(&o.ScaleFade, 100, 100, 100, 0, 0);
            gVec4FadeStart(&o.ScaleFade, 150, 150, 150, 0, 100000);
            gVec4FadeStart(&o.NodeRotationFade, 0, 0, 0, 0, 0);
            gVec4FadeStart(&o.NodeRotationFade, 10, 20, 30, 0, 100000);
            gVec4FadeStart(&o.ColourFade, 100, 100, 100, 100, 0);
            gVec4FadeStart(&o.ColourFade, 0, 50, 100, 0, 100000);
            gVec4FadeStart(&o.NodeScaleFade, 100, 100, 100, 100, 0);
            gVec4FadeStart(&o.NodeScaleFade, 200, 200, 200, 0, 100000);
            PlainEffect& p = plain[size_t(i)];
            p = {};
            // These targets need not match the object's channel by channel, since a running fade
            // steps four channels whatever its target is.
            StartPlainFade(p.scale, 1.0f, 1.5f, 100000);
            StartPlainFade(p.rotation, 0.0f, 0.3f, 100000);
            StartPlainFade(p.colour, 1.0f, 0.0f, 100000);
            StartPlainFade(p.nodeScale, 1.0f, 2.0f, 100000);
            p.parent = k == 0 ? -1 : i - 1;
            p.offset[1] = -6.0f;
            if (k == 0) {
                o.mSetPosition(12.0f * float(t), -20.0f, 0.0f);
                o.mSetGravity(0.0f, true);
                o.mVel[0] = 0.25f;
                p.vel[0] = 0.25f;
            } else {
                const float offset[3] = {0.0f, -6.0f, 0.0f};
                // The parent at i - 1 was set up in the previous pass of this loop, so the chain
                // is built from the root downwards.
                o.mAttachTo(&g_EffectObjects[i - 1], offset);
            }
        }
    }
    // Returns the seconds taken by ten frames together. The frame count goes to CompareTurns
    // separately, and the peer below is timed in the same way.
    auto project = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < kFramesPerTurn; ++f) {
            gUpdateEffectObjects();
            benchmark::DoNotOptimize(g_EffectObjects);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto peer = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < kFramesPerTurn; ++f) {
            PlainFrame(plain);
            benchmark::DoNotOptimize(plain.data());
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, kFramesPerTurn);
    // project_ns has to be read after CompareTurns, as a counter not yet set would read as zero. A
    // value of 166,667 ns gives a share of about 0.01.
    state.counters["budget_share"] = state.counters["project_ns"] * 1e-9 / kFrameBudget;
    // The objects are globals and outlive this benchmark, so links and model pointers are dropped
    // before the model pool is reset.
    for (Script::clsEffectObj& o : g_EffectObjects) {
        o.mReleaseLinks();
        o.Model = nullptr;
        o.Active = 0;
    }
    gResetModelEffects();
}

BENCHMARK(EffectObjectTrees)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
