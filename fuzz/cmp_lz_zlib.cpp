// Fuzz target: the decoder of an LZ-variant layer holding a zlib layer (type 8).
#include "fuzz/cmp_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cmp_fuzz::FuzzLayer(data, size, Zant::Core::kCmpLzZlib, DecodeCmpLzZlib);
    return 0;
}
