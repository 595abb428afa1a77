// 10,000 live particles a frame: ten emitters of about 1,000 particles each,
// stepped by the effect manager's workers (1 and 2) and their records copied
// out as the draw's upload does, beside a plain loop that ages, retires,
// spawns and copies the same number of 112-byte records on one thread,
// merging each frame's new records in with the survivors in one pass as the
// engine does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "bench/by_turns.h"
#include "lumet/efct_player.h"
#include "lumet/lumet_mgr.h"
#include "tests/fixtures/lumet_writer.h"

namespace {

using namespace Zant::Lumet;

constexpr int kEmitters = 10;
constexpr float kRate = 600.0f;     // particles a second per emitter
constexpr float kLifetime = 1.6667f;  // so about 1,000 live per emitter
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerTurn = 10;

struct Record {
    float v[28];
};

// The plain loop: the same record layout in one array per emitter, and the
// frame's new records with their places, merged in with the survivors in
// one pass into a second array.
struct PlainEmitter {
    std::vector<Record> live;
    std::vector<Record> merged;
    std::vector<std::pair<size_t, Record>> spawned;
    float carry = 0.0f;
};

void PlainFrame(std::vector<PlainEmitter>& emitters, std::mt19937& random, std::vector<Record>& staging) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    size_t out = 0;
    for (PlainEmitter& e : emitters) {
        size_t kept = 0;
        for (Record& r : e.live) {
            r.v[8] += kFrame;
            if (r.v[9] >= r.v[8]) e.live[kept++] = r;
        }
        e.live.resize(kept);
        e.spawned.clear();
        float h = e.carry;
        for (; h < kFrame; h += 1.0f / kRate) {
            Record r{};
            for (float& f : r.v) f = unit(random);
            r.v[8] = 0.0f;
            r.v[9] = kLifetime;
            const float d = r.v[19];
            r.v[12] = std::sin(d);
            r.v[13] = -std::cos(d);
            e.spawned.emplace_back(static_cast<size_t>(unit(random) * float(kept)), r);
        }
        e.carry = h - kFrame;
        if (!e.spawned.empty()) {
            std::stable_sort(e.spawned.begin(), e.spawned.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            e.merged.clear();
            size_t next = 0;
            for (const auto& [place, r] : e.spawned) {
                while (next < kept && next < place) e.merged.push_back(e.live[next++]);
                e.merged.push_back(r);
            }
            e.merged.insert(e.merged.end(), e.live.begin() + static_cast<std::ptrdiff_t>(next), e.live.end());
            e.live.swap(e.merged);
        }
        for (const Record& r : e.live) staging[out++] = r;
    }
}

void Particles(benchmark::State& state) {
    const int workers = static_cast<int>(state.range(0));
    fixtures::LumetEmitterDesc e;
    e.shape = 1;
    e.arcRadius = 10;
    e.arcSpan = 3.0f;
    e.rate = kRate;
    e.duration = 1000.0f;
    e.base[0][0] = kLifetime;
    e.range[1][2] = 5.0f;
    fixtures::LumetPackageDesc desc;
    desc.typed = {{"em", fixtures::kLumetBlockEmitter, fixtures::LumetEmitterRecordsBody({e}, 1000.0f)}};
    const std::vector<uint8_t> bytes = fixtures::WriteLumetPackage(desc);
    std::unique_ptr<CLumetMgr> mgr(new CLumetMgr(0x40000, 64, 256, workers));
    mgr->insertPackageImage(1, bytes.data(), bytes.size(), false, 0);
    std::vector<CLumetEfctPlayer*> emitters;
    for (int i = 0; i < kEmitters; ++i) {
        CLumetEfctPlayer* p = mgr->createEmitter(1, MakeLumetResourceId("em"));
        p->play(2);
        emitters.push_back(p);
    }
    std::vector<Record> staging(20000);
    for (int f = 0; f < 120; ++f) mgr->updatePlayers(kFrame);  // reach the steady count
    std::vector<PlainEmitter> plain(kEmitters);
    std::mt19937 random(5489u);
    for (int f = 0; f < 120; ++f) PlainFrame(plain, random, staging);

    int64_t live = 0;
    for (CLumetEfctPlayer* p : emitters) live += p->particleCount();
    auto project = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < kFramesPerTurn; ++f) {
            mgr->updatePlayers(kFrame);
            uint32_t at = 0;
            for (CLumetEfctPlayer* p : emitters)
                at += p->copyParticles(0, &staging[at], static_cast<uint32_t>(staging.size()) - at);
            benchmark::DoNotOptimize(staging.data());
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto peer = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < kFramesPerTurn; ++f) {
            PlainFrame(plain, random, staging);
            benchmark::DoNotOptimize(staging.data());
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, kFramesPerTurn);
    state.counters["live_particles"] = static_cast<double>(live);
    for (CLumetEfctPlayer* p : emitters) CLumetEfctPlayer::release(p);
    mgr->returnFinishedEmitters();
}

BENCHMARK(Particles)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
