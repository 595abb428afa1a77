/*
 * Creates, flags and frees textures through three replaceable function pointers. By default they
 * build an engine texture and wrap it for the presentation layer, write the flag into the texture,
 * and release the wrapper. The public functions filter out null textures before a free or a flag
 * write, so a replacement never has to handle them there.
 */
#include "anm/anm_texture.h"

#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture_create.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"

namespace {

// An engine texture of the pixels, wrapped into a presentation-layer texture;
// null without a texture manager or when either cannot be made.
clsTovTexture* MakeWrapperTexture(const void* pixels, uint32_t width, uint32_t height, uint32_t format,
                                  const char* name) {
    if (g_GraTexMgr == nullptr || pixels == nullptr || width == 0 || height == 0) return nullptr;
    // A 64 x 32 image at 32 bits a pixel gives 64 * 32 * 4 = 8192 bytes.
    const uint32_t bytes = width * height * (Zant::Gra::TexFormatBits(format) / 8);
    Zant::Gra::CGraTexPtr made = g_GraTexMgr->createTexture(pixels, width, height, bytes, format,
                                                            Zant::Gra::kTexLayoutLinear, name, 0, false, false);
    if (!made) return nullptr;
    return tovNewTextureFromEngine(std::move(made));
}

void ReleaseWrapperTexture(clsTovTexture* texture) { tovReleaseTexture(texture); }

void WriteShaderFlag(clsTovTexture* texture, uint8_t flag) { texture->mShaderFlag = flag; }

AnmTextureMaker g_Maker = MakeWrapperTexture;
AnmTextureFlagSetter g_FlagSetter = WriteShaderFlag;
AnmTextureRelease g_Release = ReleaseWrapperTexture;

}  // namespace

clsTovTexture* anmMakeTexture(const void* pixels, uint32_t width, uint32_t height, uint32_t format,
                              const char* name) {
    return g_Maker(pixels, width, height, format, name);
}

void anmFreeTexture(clsTovTexture* texture) {
    if (texture != nullptr) g_Release(texture);
}

// The two belong together: a texture goes to whichever release is installed when it is freed, so
// swap them while no texture of the previous maker is still alive.
void anmSetTextureMaker(AnmTextureMaker maker, AnmTextureRelease release) {
    g_Maker = maker != nullptr ? maker : MakeWrapperTexture;
    g_Release = release != nullptr ? release : ReleaseWrapperTexture;
}

void anmSetTextureShaderFlag(clsTovTexture* texture, uint8_t flag) {
    if (texture != nullptr) g_FlagSetter(texture, flag);
}

void anmSetTextureFlagSetter(AnmTextureFlagSetter setter) {
    g_FlagSetter = setter != nullptr ? setter : WriteShaderFlag;
}
