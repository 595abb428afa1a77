// The compression container against the libraries it wraps, on a file chunk
// of 0x20000 bytes: its zlib and lz4 layers against calling zlib and liblz4
// directly (the container should cost no more than a tenth on top), and the
// engine's own LZ decoders (types 2 and 4) against liblz4's decoder.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>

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

void Report(benchmark::State& state, const Bytes& packed) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunkSize));
    state.counters["ratio"] = static_cast<double>(kChunkSize) / static_cast<double>(packed.size());
}

// ---- decoding ---------------------------------------------------------------------

void DecodeContainerLayer(benchmark::State& state, const char* recipe) {
    const Bytes layer = Layer(recipe);
    Bytes out(kChunkSize);
    for (auto _ : state) {
        void* target = out.data();
        uint32_t size = 0;
        if (!DecodeCmpLayer(layer.data(), static_cast<uint32_t>(layer.size()), &target, &size,
                            static_cast<uint32_t>(out.size()))) {
            state.SkipWithError("decode failed");
        }
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, layer);
}

void BM_ContainerZlibDecode(benchmark::State& state) { DecodeContainerLayer(state, "z"); }
void BM_ContainerLz4Decode(benchmark::State& state) { DecodeContainerLayer(state, "lz4"); }
void BM_EngineLzWindowDecode(benchmark::State& state) { DecodeContainerLayer(state, "s"); }
void BM_EngineLzVariantDecode(benchmark::State& state) { DecodeContainerLayer(state, "s2"); }

void BM_DirectZlibDecode(benchmark::State& state) {
    const Bytes stream = Payload(Layer("z"));
    Bytes out(kChunkSize);
    for (auto _ : state) {
        uLongf size = out.size();
        if (uncompress(out.data(), &size, stream.data(), stream.size()) != Z_OK) state.SkipWithError("zlib failed");
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, stream);
}

void BM_DirectLz4Decode(benchmark::State& state) {
    const Bytes block = Payload(Layer("lz4"));
    Bytes out(kChunkSize);
    for (auto _ : state) {
        const int size = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()),
                                             reinterpret_cast<char*>(out.data()), static_cast<int>(block.size()),
                                             static_cast<int>(out.size()));
        if (size != static_cast<int>(kChunkSize)) state.SkipWithError("lz4 failed");
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, block);
}

// ---- encoding ---------------------------------------------------------------------

using Packer = bool (*)(const void* source, uint32_t count, void** layer, uint32_t* layerSize);

void EncodeContainerLayer(benchmark::State& state, Packer pack) {
    if (!LoadLz4Library()) std::abort();
    const Bytes& plain = Chunk();
    Bytes layer(2 * kChunkSize);
    uint32_t size = 0;
    for (auto _ : state) {
        void* target = layer.data();
        size = static_cast<uint32_t>(layer.size());
        if (!pack(plain.data(), static_cast<uint32_t>(plain.size()), &target, &size)) state.SkipWithError("failed");
        benchmark::DoNotOptimize(layer.data());
    }
    layer.resize(size);
    Report(state, layer);
}

void BM_ContainerZlibEncode(benchmark::State& state) {
    EncodeContainerLayer(state, [](const void* source, uint32_t count, void** layer, uint32_t* layerSize) {
        return PackCmpZlib(source, count, layer, layerSize, 0);
    });
}

void BM_ContainerLz4Encode(benchmark::State& state) { EncodeContainerLayer(state, PackCmpLz4); }

void BM_DirectZlibEncode(benchmark::State& state) {
    const Bytes& plain = Chunk();
    Bytes stream(compressBound(kChunkSize));
    uLongf size = 0;
    for (auto _ : state) {
        size = stream.size();
        if (compress2(stream.data(), &size, plain.data(), plain.size(), Z_DEFAULT_COMPRESSION) != Z_OK) {
            state.SkipWithError("zlib failed");
        }
        benchmark::DoNotOptimize(stream.data());
    }
    stream.resize(size);
    Report(state, stream);
}

void BM_DirectLz4Encode(benchmark::State& state) {
    const Bytes& plain = Chunk();
    Bytes block(LZ4_compressBound(kChunkSize));
    int size = 0;
    for (auto _ : state) {
        size = LZ4_compress_default(reinterpret_cast<const char*>(plain.data()), reinterpret_cast<char*>(block.data()),
                                    static_cast<int>(plain.size()), static_cast<int>(block.size()));
        if (size <= 0) state.SkipWithError("lz4 failed");
        benchmark::DoNotOptimize(block.data());
    }
    block.resize(static_cast<size_t>(size));
    Report(state, block);
}

}  // namespace

BENCHMARK(BM_DirectZlibDecode);
BENCHMARK(BM_ContainerZlibDecode);
BENCHMARK(BM_DirectLz4Decode);
BENCHMARK(BM_ContainerLz4Decode);
BENCHMARK(BM_EngineLzWindowDecode);
BENCHMARK(BM_EngineLzVariantDecode);
BENCHMARK(BM_DirectZlibEncode);
BENCHMARK(BM_ContainerZlibEncode);
BENCHMARK(BM_DirectLz4Encode);
BENCHMARK(BM_ContainerLz4Encode);
