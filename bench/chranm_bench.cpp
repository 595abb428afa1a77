// One frame's update of the 162 display objects of a battle: 54 chains of a
// figure carrying a second that carries a third (each carried one hangs at an
// offset under its carrier, turned and scaled with it), every figure with a
// 2D animation, walking, turning and falling onto its ground; beside a plain
// loop that moves, turns and lands 162 records, places each chain's children
// by the same matrix products and runs each record's animation update (its
// animation moved to it, its transform and screen place made again).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "bench/by_turns.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/wrap/tisk/common/tov_math.h"

namespace {

constexpr int kChains = 54;
constexpr int kObjects = kChains * 3;
constexpr int kFramesPerTurn = 10;

struct PlainObject {
    float pos[3], vel[3], ground, gravity;
    float offset[3];
    float scale[3], rotation[3];
    int facing, turnTarget;
    int parent;
    float world[3][3];
    clsAnimPlayManager* anim;  // the figure's 2D animation, placed as the engine places it
};

void PlainFrame(std::vector<PlainObject>& objects) {
    for (PlainObject& o : objects) {
        if (o.facing != o.turnTarget) o.facing += o.turnTarget > o.facing ? 15 : -15;
        if (o.parent >= 0) continue;
        o.pos[0] += o.vel[0];
        o.pos[2] += o.vel[2];
        o.vel[1] += o.gravity;
        o.pos[1] += o.vel[1];
        if (o.pos[1] > o.ground && o.vel[1] > 0) {
            o.pos[1] = o.ground;
            o.vel[1] = 0;
        }
    }
    for (PlainObject& o : objects) {
        stcTovMatrix m;
        tovMatrixScaling(&m, o.scale[0], o.scale[1], o.scale[2]);
        tovMatrixRotateZ(&m, o.rotation[2]);
        tovMatrixRotateX(&m, o.rotation[0]);
        tovMatrixRotateY(&m, o.rotation[1]);
        if (o.parent >= 0) {
            const PlainObject& p = objects[size_t(o.parent)];
            float r[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    r[i][j] = m.m[i][0] * p.world[0][j] + m.m[i][1] * p.world[1][j] + m.m[i][2] * p.world[2][j];
            for (int c = 0; c < 3; ++c)
                o.pos[c] = p.pos[c] + o.offset[0] * p.world[0][c] + o.offset[1] * p.world[1][c] + o.offset[2] * p.world[2][c];
            std::memcpy(o.world, r, sizeof r);
        } else {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) o.world[i][j] = m.m[i][j];
        }
        // The animation update: moved to the figure and its transform and
        // screen place made again.
        o.anim->mSetPosition(o.pos, 0);
        o.anim->mUpdateTransform();
    }
}

void DisplayObjects(benchmark::State& state) {
    anmInitTweenPool();
    g_AnmTableControl.mInit();
    g_AnmTableControl.mReleaseAll();
    std::unique_ptr<ChrAnmObj[]> objects(new ChrAnmObj[kObjects]);
    std::vector<PlainObject> plain(kObjects);
    // The plain loop's animations: managers of its own, outside the engine's
    // pool (which holds 256, of which the display objects take 162).
    std::unique_ptr<clsAnimPlayManager[]> plainAnims(new clsAnimPlayManager[kObjects]());
    for (int c = 0; c < kChains; ++c) {
        ChrAnmObj* chain = &objects[size_t(c) * 3];
        for (int k = 0; k < 3; ++k) {
            ChrAnmObj& o = chain[k];
            o.mCreateAnimation(100 + k, 0, 0);
            o.mDirMode = 2;
            o.mMotionCode = 100;
            o.mRotateTo(0.1f * float(k), 0.2f, 0.0f, 0, 1, 1);
            o.mScaleTo(1.0f, 1.0f + 0.1f * float(k), 1.0f, 0, 1, 1);
            PlainObject& p = plain[size_t(c) * 3 + size_t(k)];
            p = {};
            p.scale[0] = p.scale[2] = 1.0f;
            p.scale[1] = 1.0f + 0.1f * float(k);
            p.rotation[0] = 0.1f * float(k);
            p.rotation[1] = 0.2f;
            p.parent = k == 0 ? -1 : c * 3 + k - 1;
            p.offset[1] = -24.0f;
            p.gravity = kDefaultGravity;
            p.ground = 0.0f;
            p.anim = &plainAnims[size_t(c) * 3 + size_t(k)];
            p.anim->mReset();
            p.anim->mSetScale(1.0f, 1.0f + 0.1f * float(k), 0);
        }
        chain[0].mSetPosition(12.0f * float(c % 9), -30.0f, 12.0f * float(c / 9));
        chain[0].mVel[0] = 0.5f;
        chain[0].mTurnTo(90);
        chain[1].mAttachTo(&chain[0], 0, -24, 0);
        chain[2].mAttachTo(&chain[1], 0, -24, 0);
        plain[size_t(c) * 3].pos[1] = -30.0f;
        plain[size_t(c) * 3].vel[0] = 0.5f;
        plain[size_t(c) * 3].turnTarget = 90;
    }
    auto project = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < kFramesPerTurn; ++f) {
            for (int i = 0; i < kObjects; ++i) objects[size_t(i)].mUpdateDisplay(nullptr, 0);
            benchmark::DoNotOptimize(objects.get());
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
    for (int i = 0; i < kObjects; ++i) objects[size_t(i)].mReset();
}

BENCHMARK(DisplayObjects)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
