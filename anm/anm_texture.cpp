#include "anm/anm_texture.h"

namespace {

// Until the presentation layer's textures can be made from pixels, no
// texture is made and every quad of the library draws untextured.
clsTovTexture* MakeWrapperTexture(const void*, uint32_t, uint32_t, uint32_t, const char*) { return nullptr; }
void ReleaseWrapperTexture(clsTovTexture*) {}

AnmTextureMaker g_Maker = MakeWrapperTexture;
AnmTextureRelease g_Release = ReleaseWrapperTexture;

}  // namespace

clsTovTexture* anmMakeTexture(const void* pixels, uint32_t width, uint32_t height, uint32_t format,
                              const char* name) {
    return g_Maker(pixels, width, height, format, name);
}

void anmFreeTexture(clsTovTexture* texture) {
    if (texture != nullptr) g_Release(texture);
}

void anmSetTextureMaker(AnmTextureMaker maker, AnmTextureRelease release) {
    g_Maker = maker != nullptr ? maker : MakeWrapperTexture;
    g_Release = release != nullptr ? release : ReleaseWrapperTexture;
}
