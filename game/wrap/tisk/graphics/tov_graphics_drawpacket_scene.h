#pragma once
// What the packets read of the rest of the presentation layer: the texture
// handle's frames and drawing properties, the camera state, the render
// context's lights and the per-frame draw buffer. Kept in one place so the
// packet code does not depend on how those objects are laid out.

#include <cstddef>
#include <cstdint>

#include "core/mtx/matrix.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"

namespace Zant::Gra {
class CGraTex;
}

namespace tov_packet {

// Textures. A texture without frames draws with nothing bound.
uint32_t FrameCount(const clsTovTexture* texture);
Zant::Gra::CGraTex* Frame(const clsTovTexture* texture, uint32_t index);
bool IsLoading(const clsTovTexture* texture);
int32_t Width(const clsTovTexture* texture);
int32_t Height(const clsTovTexture* texture);
int32_t CaptureKind(const clsTovTexture* texture);
int32_t Filter(const clsTovTexture* texture);
uint32_t FirstFrameFormat(const clsTovTexture* texture);

// Camera and lights (row-major, row vectors).
Zant::Core::CMatrix44 ViewMatrix();
Zant::Core::CMatrix44 ProjectionMatrix();
const float* ViewProjMatrixT();
const float* ViewDirection();
const float* LightDirection();
const float* LightColor(int32_t index);  // 0 to 2

// Per-frame memory for packets and their vertices; null when the frame's
// buffer has no room.
void* DrawBufferAlloc(uint64_t size, uint64_t alignment);

}  // namespace tov_packet
