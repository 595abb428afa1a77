// The compression container beside its peers, on a file chunk of 0x20000
// bytes of game-like data: its zlib and lz4 layers beside zlib and liblz4
// called directly (the container should cost no more than a tenth on top),
// the engine's own LZ decoders (types 2 and 4) beside liblz4's decoder, and
// its Huffman decoder beside zlib's inflate.
//
// Each benchmark runs the project's operation and its peer's by turns, each
// timed on its own, and reports both times and `ratio`, project / peer, from
// their medians, so that a moment of load on a shared machine tilts neither
// side. `packing` is the plain size over the packed size.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/memory/heap.h"
#include "file/cmp_buffer.h"

namespace {

constexpr size_t kChunkSize = 0x20000;
using Bytes = std::vector<uint8_t>;

// Game-like data: words of a small vocabulary, numbers and runs of zeros.
Bytes MakeChunk() {
    static const char* const kWords[] = {"sword", "shield", "harbour", "pirate", "barrel", "map", "the", "of",
                                         "captain", "island", "gold", "ship", "storm", "crew", "cannon", "rope"};
    std::mt19937 random(42);
    Bytes chunk;
    while (chunk.size() < kChunkSize) {
        const uint32_t pick = random() % 100;
        std::string piece;
        if (pick < 80) {
            piece = std::string(kWords[random() % 16]) + ' ';
        } else if (pick < 95) {
            piece = std::to_string(random() % 100000) + ',';
        } else {
            piece = std::string(8 + random() % 64, '\0');
        }
        chunk.insert(chunk.end(), piece.begin(), piece.end());
    }
    chunk.resize(kChunkSize);
    return chunk;
}

const Bytes& Chunk() {
    static const Bytes chunk = MakeChunk();
    return chunk;
}

// A container layer written by the recipe.
Bytes Layer(const char* recipe) {
    if (!LoadLz4Library()) std::abort();
    const Bytes& plain = Chunk();
    Zant::Core::CCmpBuffer buffer(plain.data(), static_cast<uint32_t>(plain.size()));
    if (!buffer.encode(recipe)) std::abort();
    return Bytes(buffer.containerData(), buffer.containerData() + buffer.containerSize());
}

Bytes Payload(const Bytes& layer) { return Bytes(layer.begin() + Zant::Core::kCmpHeaderSize, layer.end()); }

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Times `project` and `peer` by turns (which goes first alternates); the
// benchmark's own time is the project's.
template <typename Project, typename Peer>
void Compare(benchmark::State& state, Project project, Peer peer, size_t plainSize, size_t packedSize) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> ours;
    std::vector<double> theirs;
    bool projectFirst = true;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (projectFirst ? !project() : !peer()) state.SkipWithError("operation failed");
        const auto middle = Clock::now();
        if (projectFirst ? !peer() : !project()) state.SkipWithError("operation failed");
        const auto end = Clock::now();
        const double first = std::chrono::duration<double>(middle - start).count();
        const double second = std::chrono::duration<double>(end - middle).count();
        ours.push_back(projectFirst ? first : second);
        theirs.push_back(projectFirst ? second : first);
        state.SetIterationTime(ours.back());
        projectFirst = !projectFirst;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plainSize));
    const double ourMedian = Median(ours);
    const double theirMedian = Median(theirs);
    state.counters["project_us"] = ourMedian * 1e6;
    state.counters["peer_us"] = theirMedian * 1e6;
    state.counters["ratio"] = theirMedian > 0 ? ourMedian / theirMedian : 0;
    state.counters["packing"] = static_cast<double>(plainSize) / static_cast<double>(packedSize);
}

// ---- decoding ---------------------------------------------------------------------

using LayerDecoder = bool (*)(const void* layer, uint32_t layerSize, void** out, uint32_t* outSize, uint32_t limit);

// Decodes a layer into the caller's buffer, as the file workers do.
auto LayerDecode(const Bytes& layer, LayerDecoder decoder, Bytes* out) {
    return [&layer, decoder, out] {
        void* target = out->data();
        uint32_t size = 0;
        const bool ok = decoder(layer.data(), static_cast<uint32_t>(layer.size()), &target, &size,
                                static_cast<uint32_t>(out->size()));
        benchmark::DoNotOptimize(out->data());
        return ok && size == kChunkSize;
    };
}

auto ZlibInflate(const Bytes& stream, Bytes* out) {
    return [&stream, out] {
        uLongf size = out->size();
        const bool ok = uncompress(out->data(), &size, stream.data(), stream.size()) == Z_OK;
        benchmark::DoNotOptimize(out->data());
        return ok && size == kChunkSize;
    };
}

auto Lz4Decompress(const Bytes& block, Bytes* out) {
    return [&block, out] {
        const int size =
            LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()), reinterpret_cast<char*>(out->data()),
                                static_cast<int>(block.size()), static_cast<int>(out->size()));
        benchmark::DoNotOptimize(out->data());
        return size == static_cast<int>(kChunkSize);
    };
}

void BM_ZlibLayerDecode_vs_Inflate(benchmark::State& state) {
    const Bytes layer = Layer("z");
    const Bytes stream = Payload(layer);
    Bytes ours(kChunkSize), theirs(kChunkSize);
    Compare(state, LayerDecode(layer, DecodeCmpLayer, &ours), ZlibInflate(stream, &theirs), kChunkSize, layer.size());
}

void BM_Lz4LayerDecode_vs_Lz4(benchmark::State& state) {
    const Bytes layer = Layer("lz4");
    const Bytes block = Payload(layer);
    Bytes ours(kChunkSize), theirs(kChunkSize);
    Compare(state, LayerDecode(layer, DecodeCmpLayer, &ours), Lz4Decompress(block, &theirs), kChunkSize, layer.size());
}

// The engine's LZ layers against liblz4 on the same chunk.
void CompareWithLz4(benchmark::State& state, const char* recipe, LayerDecoder decoder) {
    const Bytes layer = Layer(recipe);
    const Bytes block = Payload(Layer("lz4"));
    Bytes ours(kChunkSize), theirs(kChunkSize);
    Compare(state, LayerDecode(layer, decoder, &ours), Lz4Decompress(block, &theirs), kChunkSize, layer.size());
}

void BM_LzWindowDecode_vs_Lz4(benchmark::State& state) { CompareWithLz4(state, "s", DecodeCmpLzWindow); }
void BM_LzVariantDecode_vs_Lz4(benchmark::State& state) { CompareWithLz4(state, "s2", DecodeCmpLzVariant); }

// The Huffman layer against zlib's inflate on the same chunk.
void BM_HuffmanDecode_vs_Inflate(benchmark::State& state) {
    const Bytes layer = Layer("h");
    const Bytes stream = Payload(Layer("z"));
    Bytes ours(kChunkSize), theirs(kChunkSize);
    Compare(state, LayerDecode(layer, DecodeCmpHuffman, &ours), ZlibInflate(stream, &theirs), kChunkSize,
            layer.size());
}

// ---- encoding ---------------------------------------------------------------------

void BM_ZlibLayerEncode_vs_Compress(benchmark::State& state) {
    const Bytes& plain = Chunk();
    Bytes layer(2 * kChunkSize), stream(compressBound(kChunkSize));
    uint32_t layerSize = 0;
    auto project = [&] {
        void* target = layer.data();
        layerSize = static_cast<uint32_t>(layer.size());
        const bool ok = PackCmpZlib(plain.data(), static_cast<uint32_t>(plain.size()), &target, &layerSize, 0);
        benchmark::DoNotOptimize(layer.data());
        return ok;
    };
    auto peer = [&] {
        uLongf size = stream.size();
        const bool ok = compress2(stream.data(), &size, plain.data(), plain.size(), Z_DEFAULT_COMPRESSION) == Z_OK;
        benchmark::DoNotOptimize(stream.data());
        return ok;
    };
    if (!project()) std::abort();
    Compare(state, project, peer, kChunkSize, layerSize);
}

void BM_Lz4LayerEncode_vs_Lz4(benchmark::State& state) {
    if (!LoadLz4Library()) std::abort();
    const Bytes& plain = Chunk();
    Bytes layer(2 * kChunkSize), block(static_cast<size_t>(LZ4_compressBound(kChunkSize)));
    uint32_t layerSize = 0;
    auto project = [&] {
        void* target = layer.data();
        layerSize = static_cast<uint32_t>(layer.size());
        const bool ok = PackCmpLz4(plain.data(), static_cast<uint32_t>(plain.size()), &target, &layerSize);
        benchmark::DoNotOptimize(layer.data());
        return ok;
    };
    auto peer = [&] {
        const int size =
            LZ4_compress_default(reinterpret_cast<const char*>(plain.data()), reinterpret_cast<char*>(block.data()),
                                 static_cast<int>(plain.size()), static_cast<int>(block.size()));
        benchmark::DoNotOptimize(block.data());
        return size > 0;
    };
    if (!project()) std::abort();
    Compare(state, project, peer, kChunkSize, layerSize);
}

}  // namespace

BENCHMARK(BM_ZlibLayerDecode_vs_Inflate)->UseManualTime();
BENCHMARK(BM_Lz4LayerDecode_vs_Lz4)->UseManualTime();
BENCHMARK(BM_LzWindowDecode_vs_Lz4)->UseManualTime();
BENCHMARK(BM_LzVariantDecode_vs_Lz4)->UseManualTime();
BENCHMARK(BM_HuffmanDecode_vs_Inflate)->UseManualTime();
BENCHMARK(BM_ZlibLayerEncode_vs_Compress)->UseManualTime();
BENCHMARK(BM_Lz4LayerEncode_vs_Lz4)->UseManualTime();
