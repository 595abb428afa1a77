// Fuzz target: the lz4 layer decoder (types 9 and 10).
#include "fuzz/cmp_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cmp_fuzz::FuzzLayer(data, size, Zant::Core::kCmpLz4, DecodeCmpLz4);
    return 0;
}
