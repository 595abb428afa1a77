#pragma once
// The double temporary render buffer: two chains of render targets, each the
// full size and eight successively halved levels, that the post effects use
// as ping-pong work space. Every target can be read through a texture. One
// chain is current; flipping makes the other current, so that a pass reads
// the previous chain's level while it writes the current one.

#include <cstdint>

#include "gra/gra_tex.h"

namespace Zant::Gra {

namespace Renderer {
class CGraRenderTarget;
}

class CGraDoubleTempBuffer {
public:
    static constexpr uint32_t kChains = 2;
    static constexpr uint32_t kLevels = 9;
    static constexpr uint32_t kSmallestSide = 4;

    CGraDoubleTempBuffer() = default;
    ~CGraDoubleTempBuffer();
    CGraDoubleTempBuffer(const CGraDoubleTempBuffer&) = delete;
    CGraDoubleTempBuffer& operator=(const CGraDoubleTempBuffer&) = delete;

    // The size of a level: level 0 the full size, level i max(4, side >> i).
    static uint32_t LevelSide(uint32_t side, uint32_t level);

    uint32_t current = 0;
    Renderer::CGraRenderTarget* targets[kChains][kLevels] = {};
    CGraTexPtr textures[kChains][kLevels];
};

// Makes (or makes again, in place, at new sizes) every target with flags 1
// and a texture "DoubleTempBufferTex" over it; the first chain becomes current.
void DoubleTempBufferCreate(CGraDoubleTempBuffer& buffer, uint32_t width, uint32_t height, int32_t format);
// Drops every texture and releases every target's device objects.
void DoubleTempBufferRelease(CGraDoubleTempBuffer& buffer);
// The same, then destroys the 18 targets.
void DoubleTempBufferDestroy(CGraDoubleTempBuffer& buffer);
// Makes the other chain current and returns its index.
uint32_t DoubleTempBufferFlip(CGraDoubleTempBuffer& buffer);
// A level of the current chain, or of any chain; null before the buffer was made.
Renderer::CGraRenderTarget* DoubleTempBufferTarget(CGraDoubleTempBuffer& buffer, uint32_t level);
Renderer::CGraRenderTarget* DoubleTempBufferTarget(CGraDoubleTempBuffer& buffer, uint32_t chain, uint32_t level);
// The texture of a level of the chain that is not current, or of any chain.
const CGraTexPtr& DoubleTempBufferPreviousTexture(const CGraDoubleTempBuffer& buffer, uint32_t level);
const CGraTexPtr& DoubleTempBufferTexture(const CGraDoubleTempBuffer& buffer, uint32_t chain, uint32_t level);

}  // namespace Zant::Gra
