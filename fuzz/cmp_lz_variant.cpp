// Fuzz target: the LZ-variant layer decoder (type 4).
#include "fuzz/cmp_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cmp_fuzz::FuzzLayer(data, size, Zant::Core::kCmpLzVariant, DecodeCmpLzVariant);
    return 0;
}
