/*
 * Draws one 12 by 12 map cell as a textured, coloured 3D quad set slightly off the terrain. The
 * corners take their heights from g_HexMap or from one flat height, and the projected centre gives
 * the depth passed to tovDrawQuad3D. Nothing is kept between calls.
 */
#include "game/rt560e/field/hexmap/overlay_quads.h"

#include <cstring>

#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/wrap/tisk/common/tov_math.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

namespace {

constexpr int32_t kOverlayTexture = 19;
constexpr uint16_t kOverlayLayer = 0x6000;
constexpr float kOverlayLift = 1.2f;

}  // namespace

void gDrawOverlayCellQuad(int32_t x, int32_t z, bool flat, float flatHeight, const uint8_t rgb[3], uint8_t alpha,
                          float sortValue) {
    if (!clsHexMap::mHoldsCell(x, z)) return;
    const stcHexVertex& h = g_HexMap.mCorners(x, z);
    const float x0 = static_cast<float>(x * 12), z0 = static_cast<float>(z * 12);
    float y[4];
    // A flat quad ignores the slope: flatHeight 6 puts all four corners at 4.8. Otherwise each
    // corner is offset from its own height.
    for (int32_t i = 0; i < 4; ++i) y[i] = (flat ? flatHeight : h.h[i]) - kOverlayLift;
    const float quad[4][4] = {{x0, y[0], z0, 1.0f},
                              {x0, y[1], z0 + 12.0f, 1.0f},
                              {x0 + 12.0f, y[2], z0, 1.0f},
                              {x0 + 12.0f, y[3], z0 + 12.0f, 1.0f}};
    stcTovMatrix viewProj;
    std::memcpy(&viewProj, tovGetViewProjMatrix(), sizeof viewProj);
    stcTovVector centre{0.0f, 0.0f, 0.0f, 1.0f};
    for (const auto& p : quad) {
        centre.x += p[0] * 0.25f;
        centre.y += p[1] * 0.25f;
        centre.z += p[2] * 0.25f;
    }
    stcTovVector clip;
    tovVecTransformPoint(&clip, &centre, &viewProj);
    // The test avoids dividing by zero when clip.w is exactly 1.
    const float depth = clip.w != 1.0f ? (clip.z - 1.0f) / (clip.w - 1.0f) : 0.0f;
    // The presentation layer's colour word: blue, green, red, alpha from the top byte.
    const uint32_t colour = static_cast<uint32_t>(rgb[2]) << 24 | static_cast<uint32_t>(rgb[1]) << 16 |
                            static_cast<uint32_t>(rgb[0]) << 8 | alpha;
    tovDrawQuad3D(quad, depth, sortValue, g_CellMarkerTextureHook(kOverlayTexture), 0, 0, 64, 64, colour,
                  kOverlayLayer, 1);
}
