#pragma once
// Side-by-side timing for benchmarks that hold the project against a peer.
//
// Each benchmark iteration is one turn of each: the project's operation and
// the peer's, the same number of times, which one goes first alternating.
// The benchmark reports both medians per call (`project_ns`, `peer_ns`) and
// `ratio`, project / peer, so that a moment of load on a shared machine
// tilts neither side. The benchmark's own time is the project's.
//
// A ThreadTeam runs a turn on several threads at once and times it from the
// start signal to the last thread's end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace bench {

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// `project` and `peer` each run one turn and return its time in seconds.
// `calls` is the number of calls a turn makes (per thread), for the
// per-call figures.
template <class Project, class Peer>
void CompareTurns(benchmark::State& state, Project project, Peer peer, int64_t calls) {
    std::vector<double> ours;
    std::vector<double> theirs;
    bool projectFirst = true;
    for (auto _ : state) {
        double ourTime;
        double theirTime;
        if (projectFirst) {
            ourTime = project();
            theirTime = peer();
        } else {
            theirTime = peer();
            ourTime = project();
        }
        ours.push_back(ourTime);
        theirs.push_back(theirTime);
        state.SetIterationTime(ourTime);
        projectFirst = !projectFirst;
    }
    state.SetItemsProcessed(state.iterations() * calls);
    const double ourMedian = Median(ours);
    const double theirMedian = Median(theirs);
    state.counters["project_ns"] = ourMedian * 1e9 / static_cast<double>(calls);
    state.counters["peer_ns"] = theirMedian * 1e9 / static_cast<double>(calls);
    state.counters["ratio"] = theirMedian > 0 ? ourMedian / theirMedian : 0;
}

// CompareTurns over `calls` calls of each step a turn, each call's writes
// kept (ClobberMemory), with the project's call also given as a share of a
// 60 Hz frame (`frame_share`).
template <class ProjectStep, class PeerStep>
void CompareCallsInFrame(benchmark::State& state, int calls, ProjectStep projectStep, PeerStep peerStep) {
    auto timed = [calls](auto& step) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) {
            step();
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    CompareTurns(state, [&] { return timed(projectStep); }, [&] { return timed(peerStep); }, calls);
    state.counters["frame_share"] = state.counters["project_ns"].value * 1e-9 * 60.0;
}

// As CompareTurns, with a third side, `reference`, timed by turns with the
// other two (each goes first in turn): a second yardstick printed beside the
// peer's, as `<name>_ns` and `ratio_<name>` (project / reference), which
// leaves `ratio` as it is.
template <class Project, class Peer, class Reference>
void CompareTurnsWithReference(benchmark::State& state, Project project, Peer peer, Reference reference,
                               int64_t calls, const std::string& name) {
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> referenced;
    int first = 0;
    for (auto _ : state) {
        double ourTime = 0;
        for (int step = 0; step < 3; ++step) {
            switch ((first + step) % 3) {
                case 0: ourTime = project(); ours.push_back(ourTime); break;
                case 1: theirs.push_back(peer()); break;
                default: referenced.push_back(reference()); break;
            }
        }
        state.SetIterationTime(ourTime);
        first = (first + 1) % 3;
    }
    state.SetItemsProcessed(state.iterations() * calls);
    const double ourMedian = Median(ours);
    const double theirMedian = Median(theirs);
    const double referenceMedian = Median(referenced);
    state.counters["project_ns"] = ourMedian * 1e9 / static_cast<double>(calls);
    state.counters["peer_ns"] = theirMedian * 1e9 / static_cast<double>(calls);
    state.counters["ratio"] = theirMedian > 0 ? ourMedian / theirMedian : 0;
    state.counters[name + "_ns"] = referenceMedian * 1e9 / static_cast<double>(calls);
    state.counters["ratio_" + name] = referenceMedian > 0 ? ourMedian / referenceMedian : 0;
}

// The medians of both sides, in seconds.
struct TurnMedians {
    double project = 0;
    double peer = 0;
    double ratio() const { return peer > 0 ? project / peer : 0; }
};

// `project` and `peer` are operations that return false when they fail.
// Each runs once untimed first (the first touches, such as workers starting
// or the page cache filling, are no one's cost), then once a benchmark
// iteration by turns. The benchmark's own time is the project's.
template <class Project, class Peer>
TurnMedians TimeOperationsByTurns(benchmark::State& state, Project project, Peer peer) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> ours;
    std::vector<double> theirs;
    bool projectFirst = true;
    if (!project() || !peer()) state.SkipWithError("operation failed");
    for (auto _ : state) {
        const auto start = Clock::now();
        if (projectFirst ? !project() : !peer()) state.SkipWithError("operation failed");
        const auto middle = Clock::now();
        if (projectFirst ? !peer() : !project()) state.SkipWithError("operation failed");
        const auto end = Clock::now();
        benchmark::ClobberMemory();
        const double first = std::chrono::duration<double>(middle - start).count();
        const double second = std::chrono::duration<double>(end - middle).count();
        ours.push_back(projectFirst ? first : second);
        theirs.push_back(projectFirst ? second : first);
        state.SetIterationTime(ours.back());
        projectFirst = !projectFirst;
    }
    return {Median(ours), Median(theirs)};
}

// Times one call of `turn` on the calling thread, in seconds.
template <class Turn>
double TimeTurn(Turn turn) {
    const auto start = std::chrono::steady_clock::now();
    turn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Threads that wait for work and run it together.
class ThreadTeam {
public:
    explicit ThreadTeam(int size) {
        for (int index = 0; index < size; ++index) mThreads.emplace_back([this, index] { serve(index); });
    }
    ~ThreadTeam() {
        mQuit.store(true);
        mRound.fetch_add(1);
        for (std::thread& thread : mThreads) thread.join();
    }
    ThreadTeam(const ThreadTeam&) = delete;
    ThreadTeam& operator=(const ThreadTeam&) = delete;

    int size() const { return static_cast<int>(mThreads.size()); }

    // Runs work(thread index) on every thread at once; returns the seconds
    // from the start to the last thread's end.
    double run(const std::function<void(int)>& work) {
        mWork = &work;
        mDone.store(0);
        const auto start = std::chrono::steady_clock::now();
        mRound.fetch_add(1, std::memory_order_release);
        while (mDone.load(std::memory_order_acquire) != size()) std::this_thread::yield();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    void serve(int index) {
        uint64_t seen = 0;
        for (;;) {
            uint64_t round;
            while ((round = mRound.load(std::memory_order_acquire)) == seen) std::this_thread::yield();
            seen = round;
            if (mQuit.load()) return;
            (*mWork)(index);
            mDone.fetch_add(1, std::memory_order_release);
        }
    }

    std::vector<std::thread> mThreads;
    const std::function<void(int)>* mWork = nullptr;
    std::atomic<uint64_t> mRound{0};
    std::atomic<int> mDone{0};
    std::atomic<bool> mQuit{false};
};

}  // namespace bench
