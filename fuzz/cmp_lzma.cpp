// Fuzz target: the LZMA layer decoder (type 11).
#include "fuzz/cmp_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cmp_fuzz::FuzzLayer(data, size, Zant::Core::kCmpLzma, DecodeCmpLzma);
    return 0;
}
