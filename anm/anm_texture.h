#pragma once
// The textures of the animation library: the image and palette textures of
// the file tables and the ground-shadow texture. They are made through one
// maker, so the library's tests can watch what a load creates without a
// graphics device.

#include <cstdint>

class clsTovTexture;

// Makes a texture of width x height pixels in the engine format code; null
// when it cannot be made.
using AnmTextureMaker = clsTovTexture* (*)(const void* pixels, uint32_t width, uint32_t height, uint32_t format,
                                           const char* name);
using AnmTextureRelease = void (*)(clsTovTexture* texture);

clsTovTexture* anmMakeTexture(const void* pixels, uint32_t width, uint32_t height, uint32_t format,
                              const char* name);
// Null is ignored.
void anmFreeTexture(clsTovTexture* texture);
// Installs another maker and release (null for either restores the
// presentation layer's); returns nothing, tests restore what they replaced.
void anmSetTextureMaker(AnmTextureMaker maker, AnmTextureRelease release);

// Marks the texture with the draw flag of the quad about to be drawn with it;
// null is ignored.
using AnmTextureFlagSetter = void (*)(clsTovTexture* texture, uint8_t flag);
void anmSetTextureShaderFlag(clsTovTexture* texture, uint8_t flag);
// Installs another setter (null restores the one that writes the texture).
void anmSetTextureFlagSetter(AnmTextureFlagSetter setter);
