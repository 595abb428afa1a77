#pragma once
// Where the game, the loaders, the fonts, the 3D object files and the
// animation bridge get their textures: each entry point takes a free object
// from the texture pool (tov_graphics_texture.h), fills it and returns it.
// When every object of the pool is in use they return null; the callers keep
// going without the texture.

#include <cstddef>
#include <cstdint>

#include "core/intrusive_ptr.h"

class clsTovTexture;
namespace Zant::Gra {
class CGraTex;
void intrusive_ptr_add_ref(CGraTex* texture);
void intrusive_ptr_release(CGraTex* texture);
}  // namespace Zant::Gra

// The data types of tovCreateTexture.
enum eTovTextureType : int32_t {
    kTovTextureTxf = 0,         // TXF record, big-endian header
    kTovTexturePalette = 1,     // paletted record
    kTovTextureZtt = 2,         // ztt record
    kTovTextureTxfLittle = 3,   // TXF record, little-endian header
    kTovTextureImage = 4,       // 4 to 6: an encoded image for the engine's decoders
    kTovTextureImageLast = 6,
};

// A texture from `size` bytes of data of that type, named after `name`. A
// null data pointer or a type above 6 gives an object without frames, as
// does data the converter or decoder refuses. `extra` is the callers' own
// value; no converter reads it. Null only when the pool is exhausted.
clsTovTexture* tovCreateTexture(const void* data, int32_t type, const char* name, int32_t extra, size_t size);
// A one-frame wrapper of an engine texture; the reference handed over is
// taken over (and dropped when no object is free).
clsTovTexture* tovNewTextureFromEngine(Zant::Core::intrusive_ptr<Zant::Gra::CGraTex> texture);
// A render-target texture of that render-target format and size.
clsTovTexture* tovNewRenderTargetTexture(int32_t format, int32_t width, int32_t height, const char* name);
// An object without frames, render target, pending load and size (capture
// kind and filter as the pool left them).
clsTovTexture* tovNewEmptyTexture();
// Decodes `size` bytes of an image through the engine's texture manager as
// "ZANT_Tex_" + name and appends it to the object's frames, the object taking
// its size. An image that cannot be decoded leaves the object as it was.
void tovLoadTextureImage(clsTovTexture* texture, const void* data, size_t size, const char* name);
