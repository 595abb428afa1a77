/*
 * Keeps parallel grids of render targets and of the textures that read them, indexed by chain and
 * level. After create, a pass draws into a target of the current chain and reads a texture of the
 * other, and a flip swaps these roles by changing only the index. Release keeps the target objects
 * so that a later create can reuse them, while destroy deletes them too.
 */
#include "gra/gra_double_temp_buffer.h"

#include <algorithm>

#include "gra/gra_render_target.h"

namespace Zant::Gra {

namespace {

constexpr uint32_t kTargetFlags = 1;
constexpr const char* kTextureName = "DoubleTempBufferTex";

}  // namespace

CGraDoubleTempBuffer::~CGraDoubleTempBuffer() { DoubleTempBufferDestroy(*this); }

// Level 0 is returned unclamped; the floor applies from level 1 on. A side of 720 gives 360 at
// level 1 and, since 720 >> 8 is 2, 4 at level 8.
uint32_t CGraDoubleTempBuffer::LevelSide(uint32_t side, uint32_t level) {
    return level == 0 ? side : std::max(kSmallestSide, side >> level);
}

void DoubleTempBufferCreate(CGraDoubleTempBuffer& buffer, uint32_t width, uint32_t height, int32_t format) {
    for (uint32_t chain = 0; chain < CGraDoubleTempBuffer::kChains; ++chain) {
        for (uint32_t level = 0; level < CGraDoubleTempBuffer::kLevels; ++level) {
            Renderer::CGraRenderTarget*& target = buffer.targets[chain][level];
            if (!target) target = new Renderer::CGraRenderTarget;
            if (!target) continue;
            target->create(format, CGraDoubleTempBuffer::LevelSide(width, level),
                           CGraDoubleTempBuffer::LevelSide(height, level), kTargetFlags);
            // Comes after create because it reads the target's width and height. Without a texture
            // manager the slot becomes empty, replacing any texture it held.
            buffer.textures[chain][level] = g_GraTexMgr ? g_GraTexMgr->createRenderTargetTexture(
                                                              target, target->width, target->height, kTextureName)
                                                        : CGraTexPtr();
        }
    }
    buffer.current = 0;
}

void DoubleTempBufferRelease(CGraDoubleTempBuffer& buffer) {
    for (uint32_t chain = 0; chain < CGraDoubleTempBuffer::kChains; ++chain) {
        for (uint32_t level = 0; level < CGraDoubleTempBuffer::kLevels; ++level) {
            buffer.textures[chain][level].reset();
            if (buffer.targets[chain][level]) buffer.targets[chain][level]->releaseGpu();
        }
    }
}

void DoubleTempBufferDestroy(CGraDoubleTempBuffer& buffer) {
    DoubleTempBufferRelease(buffer);
    for (auto& chain : buffer.targets) {
        for (Renderer::CGraRenderTarget*& target : chain) {
            delete target;
            // Cleared so that the destructor can follow an explicit destroy without deleting
            // twice.
            target = nullptr;
        }
    }
}

uint32_t DoubleTempBufferFlip(CGraDoubleTempBuffer& buffer) {
    buffer.current = 1 - buffer.current;
    return buffer.current;
}

Renderer::CGraRenderTarget* DoubleTempBufferTarget(CGraDoubleTempBuffer& buffer, uint32_t level) {
    return DoubleTempBufferTarget(buffer, buffer.current, level);
}

Renderer::CGraRenderTarget* DoubleTempBufferTarget(CGraDoubleTempBuffer& buffer, uint32_t chain, uint32_t level) {
    if (chain >= CGraDoubleTempBuffer::kChains || level >= CGraDoubleTempBuffer::kLevels) return nullptr;
    return buffer.targets[chain][level];
}

const CGraTexPtr& DoubleTempBufferPreviousTexture(const CGraDoubleTempBuffer& buffer, uint32_t level) {
    return DoubleTempBufferTexture(buffer, 1 - buffer.current, level);
}

const CGraTexPtr& DoubleTempBufferTexture(const CGraDoubleTempBuffer& buffer, uint32_t chain, uint32_t level) {
    // The function returns a reference, so the out-of-range answer must outlive the call.
    static const CGraTexPtr kNone;
    if (chain >= CGraDoubleTempBuffer::kChains || level >= CGraDoubleTempBuffer::kLevels) return kNone;
    return buffer.textures[chain][level];
}

}  // namespace Zant::Gra
