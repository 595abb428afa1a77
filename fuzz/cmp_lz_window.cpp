// Fuzz target: the window LZ layer decoder (type 2).
#include "fuzz/cmp_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cmp_fuzz::FuzzLayer(data, size, Zant::Core::kCmpLzWindow, DecodeCmpLzWindow);
    return 0;
}
