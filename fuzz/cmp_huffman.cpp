// Fuzz target: the Huffman layer decoder (type 3).
#include "fuzz/cmp_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cmp_fuzz::FuzzLayer(data, size, Zant::Core::kCmpHuffman, DecodeCmpHuffman);
    return 0;
}
