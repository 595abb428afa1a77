// Fuzz target: the zlib layer decoder (type 7).
#include "fuzz/cmp_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cmp_fuzz::FuzzLayer(data, size, Zant::Core::kCmpZlib, DecodeCmpZlib);
    return 0;
}
