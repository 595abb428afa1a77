// lz4 layers (types 9 and 10): the payload is one lz4 block. The library is
// loaded at start-up through the platform's library service; without it the
// lz4 layers are neither written nor read.
#include <algorithm>
#include <climits>

#include "file/cmp_codec.h"
#include "platform/os/library.h"

namespace Zant::Core::Cmp {
namespace {

// The library's block API, looked up by name.
struct Lz4Library {
    platform::os::Library* library = nullptr;
    int (*compressBound)(int inputSize) = nullptr;
    int (*compressDefault)(const char* src, char* dst, int srcSize, int dstCapacity) = nullptr;
    int (*compressHc)(const char* src, char* dst, int srcSize, int dstCapacity, int level) = nullptr;
    int (*decompressSafe)(const char* src, char* dst, int srcSize, int dstCapacity) = nullptr;
    int (*decompressSafePartial)(const char* src, char* dst, int srcSize, int targetSize, int dstCapacity) = nullptr;
};

// Shared by the bound, the encoder and the decoder. The library field is set only together with
// all five function pointers, so testing it for null is enough before calling through the table.
Lz4Library g_Lz4;

// Function is deduced from the field passed in, so the cast takes on the signature declared in
// Lz4Library; nothing checks that signature against the loaded library.
template <typename Function>
bool LookUp(platform::os::Library* library, const char* name, Function* function) {
    *function = reinterpret_cast<Function>(platform::os::GetProcAddress(library, name));
    return *function != nullptr;
}

// The lz4 API takes sizes as int, so a larger value would turn negative in the casts that follow.
bool Fits(size_t size) { return size <= INT_MAX; }

}  // namespace

size_t Lz4Bound(uint32_t count) {
    if (!g_Lz4.library || !Fits(count)) return 0;
    const int bound = g_Lz4.compressBound(static_cast<int>(count));
    // The library answers 0 for an input too large for one block, and that 0 is passed on rather
    // than a bare header size. For 1000 bytes its bound is 1000 + 1000/255 + 16 = 1019.
    return bound > 0 ? kCmpHeaderSize + static_cast<size_t>(bound) : 0;
}

bool EncodeLz4(const uint8_t* in, uint32_t count, int level, Sink& sink) {
    if (!g_Lz4.library || !Fits(count) || !sink.advance(kCmpHeaderSize)) return false;
    // The library's optimal parser (levels 10-12) reads its source even when
    // there is nothing to compress.
    static const char kNothing = 0;
    const auto* src = count > 0 ? reinterpret_cast<const char*>(in) : &kNothing;
    auto* dst = reinterpret_cast<char*>(sink.tail());
    const int capacity = static_cast<int>(std::min<size_t>(sink.room(), INT_MAX));
    const int packed = level < 0 ? g_Lz4.compressDefault(src, dst, static_cast<int>(count), capacity)
                                 : g_Lz4.compressHc(src, dst, static_cast<int>(count), capacity, level);
    // Both compressors return 0 when the result does not fit the capacity.
    if (packed <= 0 || !sink.advance(static_cast<size_t>(packed))) return false;
    // The header comes last because the packed size is known only now; the first advance set its
    // room aside.
    WriteHeader(sink.data(), kCmpLz4, static_cast<uint32_t>(sink.size()), count);
    return true;
}

bool DecodeLz4(const Layer& layer, uint8_t* out, uint32_t outSize) {
    if (!g_Lz4.library || !Fits(layer.payloadSize) || !Fits(outSize)) return false;
    const auto* src = reinterpret_cast<const char*>(layer.payload);
    auto* dst = reinterpret_cast<char*>(out);
    const int srcSize = static_cast<int>(layer.payloadSize);
    const int size = static_cast<int>(outSize);
    // The strict call expects the block to end exactly with the output. A shorter read, say 100
    // bytes of 1000, takes the partial call, which stops once the target is reached.
    const int decoded = outSize == layer.unpackedSize ? g_Lz4.decompressSafe(src, dst, srcSize, size)
                                                      : g_Lz4.decompressSafePartial(src, dst, srcSize, size, size);
    // Errors come back negative and a block that runs short gives a smaller count, so one
    // comparison refuses both.
    return decoded == size;
}

}  // namespace Zant::Core::Cmp

bool LoadLz4Library() {
    using namespace Zant::Core::Cmp;
    if (g_Lz4.library) return true;
    // Filled locally first, so a failed lookup leaves g_Lz4 untouched.
    Lz4Library lz4;
    lz4.library = platform::os::LoadLibrary("lz4.dll");
    if (!lz4.library) return false;
    const bool complete = LookUp(lz4.library, "LZ4_compressBound", &lz4.compressBound) &&
                          LookUp(lz4.library, "LZ4_compress_default", &lz4.compressDefault) &&
                          LookUp(lz4.library, "LZ4_compress_HC", &lz4.compressHc) &&
                          LookUp(lz4.library, "LZ4_decompress_safe", &lz4.decompressSafe) &&
                          LookUp(lz4.library, "LZ4_decompress_safe_partial", &lz4.decompressSafePartial);
    if (!complete) {
        platform::os::FreeLibrary(lz4.library);
        return false;
    }
    g_Lz4 = lz4;
    return true;
}

void FreeLz4Library() {
    using namespace Zant::Core::Cmp;
    platform::os::Library* library = g_Lz4.library;
    // Cleared before the unload, so the table no longer points into the library when it goes.
    g_Lz4 = {};
    if (library) platform::os::FreeLibrary(library);
}
