// Fuzz target: the TGA image decoder, directly and through the factory.
#include "img_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return img_fuzz::Run<Zant::Gra::CImgDecoderTga>(data, size);
}
