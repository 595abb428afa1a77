// Fuzz target: the run-length layer decoder (type 1).
#include "fuzz/cmp_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cmp_fuzz::FuzzLayer(data, size, Zant::Core::kCmpRle, DecodeCmpRle);
    return 0;
}
