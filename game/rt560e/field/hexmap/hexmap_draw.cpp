/*
 * Steps and draws the terrain map. mUpdate advances the models, the running fade and the part
 * animations, then hands the plain m_colour to the models and the terrain array. mDraw afterwards
 * tints some models by screen task and g_MapDrawMode and draws terrain, models, overlays, cell
 * highlights and parts, in that order. It leaves m_colour alone, so tints do not build up between
 * frames. The task id and sprite rectangle come through g_DrawHooks.
 */
#include "game/rt560e/field/hexmap/hexmap_draw.h"

#include <cstring>

#include "core/assert.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/dimensionmap.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/range_overlay.h"
#include "game/rt560e/field/hexmap/reach_overlay.h"
#include "game/wrap/tisk/common/tov_math.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/other/tov3dmanager.h"

namespace {

constexpr int32_t kHighlightTexture = 18;
constexpr int32_t kHighlightSprite = 10653;
constexpr int32_t kBaseFieldTask = 7;

int32_t NoTask() { return -1; }
bool NoSprite(int32_t, int32_t*) { return false; }

// Task -1 matches no task branch in mDraw, so g_MapDrawMode alone picks the tint, and the refused
// sprite leaves cell highlights undrawn.
const stcHexMapDrawHooks kDefaultDrawHooks = {NoTask, NoSprite};
const stcHexMapDrawHooks* g_DrawHooks = &kDefaultDrawHooks;

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Truncates, so 0.5 gives 127. The negated test also sends NaN to 0, since casting NaN to uint8_t
// is undefined.
uint8_t ColourByte(float v) {
    const float b = v * 255.0f;
    if (!(b > 0.0f)) return 0;
    return b >= 255.0f ? 255 : static_cast<uint8_t>(b);
}

void SetColour(C_Tov3DObject& object, float r, float g, float b, float a) {
    object.mColour[0] = r;
    object.mColour[1] = g;
    object.mColour[2] = b;
    object.mColour[3] = a;
}

// Keeps loops inside the fixed arrays: 95 against a capacity of 90 gives 90, and a negative count
// gives 0.
int32_t Bounded(int32_t n, int32_t capacity) { return n < 0 ? 0 : (n > capacity ? capacity : n); }

void SetPartRowRelease(uint32_t atOnce) {
    if (g_Tov3DManager != nullptr) g_Tov3DManager->mSetReleaseImmediate(kHexMapPartMeshRow, atOnce);
}

}  // namespace

const stcHexMapDrawHooks& gHexMapDrawHooks() { return *g_DrawHooks; }
// Keeps the pointer, not a copy, so the table must stay alive while installed. Both members are
// called without a null test and must be filled in.
void gSetHexMapDrawHooks(const stcHexMapDrawHooks* hooks) {
    g_DrawHooks = hooks != nullptr ? hooks : &kDefaultDrawHooks;
}

// The division counts the full turns beyond the first: 541 gives (541 - 181) / 360 = 1, so 541 -
// 360 - 360 = -179. Both 180 and -180 stay as they are.
int32_t gNormaliseMapYaw(int32_t yaw) {
    if (yaw > 180) return yaw - 360 - 360 * ((yaw - 181) / 360);
    if (yaw < -180) return yaw + 360 + 360 * ((-181 - yaw) / 360);
    return yaw;
}

// The ranges overlap at their ends: 45 gives 1 + 4 = 5, but 0 gives 1 + 2 + 4 = 7 and 90 gives 1 +
// 4 + 8 = 13. A yaw beyond 180 either way would get bit 8 alone, so mDraw normalises first.
uint32_t gMapSideModelMask(int32_t yaw) {
    uint32_t mask = 0;
    if (yaw >= 0 && yaw <= 180) mask |= 1u;
    if (yaw >= -180 && yaw <= 0) mask |= 2u;
    if (yaw >= -90 && yaw <= 90) mask |= 4u;
    if (yaw < -89 || yaw > 89) mask |= 8u;
    return mask;
}

void gSetPartRowReleaseLater() { SetPartRowRelease(0); }
void gSetPartRowReleaseAtOnce() { SetPartRowRelease(1); }

void gRebuildMarkersNow() { gRebuildCellMarkers(); }

void gRebuildDimensionMapArray(clsDimensionMap* map) {
    if (map == nullptr || !map->mIsLoaded()) return;
    const int32_t count = map->mWidth * map->mHeight * 6;
    if (map->mMesh.mCapacity < count) map->mMesh.mResize(count);
    // Taken after the resize so that it points into the current buffer; the capacity is tested
    // again in case the resize fell short.
    auto* vertices = static_cast<stcTerrainMeshVertex*>(map->mMesh.mGetVertexData());
    if (vertices == nullptr || map->mMesh.mCapacity < count) return;
    const int32_t written = gWriteTerrainBlockMesh(vertices, count, map->mHeightsB, clsDimensionMap::mGridIndex,
                                                   map->mWidth, map->mHeight, 0, false);
    for (int32_t i = 0; i < written && i < count; ++i)
        for (uint8_t& c : vertices[i].colour) c = 128;
    map->mMesh.mSetCount(written < count ? written : count);
}

void clsHexMap::mUpdate() {
    // 1.
    m_groundModel.mUpdate();
    m_extraModel.mUpdate();
    for (C_TovModel& side : m_sideModels) side.mUpdate();
    // 2. The steps are kept as A, R, B, G.
    if (m_fadeFrames > 0) {
        // One step per update: red 0.5 with a step of 0.25 and two frames left goes to 0.75, then
        // 1.0. No target is set at the end, so the result is the clamped sum of the steps.
        --m_fadeFrames;
        m_colour[0] = Clamp01(m_colour[0] + m_fadeStep[1]);
        m_colour[1] = Clamp01(m_colour[1] + m_fadeStep[3]);
        m_colour[2] = Clamp01(m_colour[2] + m_fadeStep[2]);
        m_colour[3] = Clamp01(m_colour[3] + m_fadeStep[0]);
    }
    // 3.
    const float r = m_colour[0], g = m_colour[1], b = m_colour[2], a = m_colour[3];
    // Clears the tints left by the last mDraw; its branches that skip a model rely on this plain
    // colour.
    SetColour(m_groundModel, r, g, b, a);
    SetColour(m_extraModel, r, g, b, a);
    for (C_TovModel& side : m_sideModels) SetColour(side, r, g, b, a);
    // 4.
    m_terrainArray.mSetColor(ColourByte(r), ColourByte(g), ColourByte(b), ColourByte(a));
    // 5.
    if (m_partMode == 1) {
        for (int32_t i = 0; i < Bounded(m_partMeshCount, 90); ++i) m_partMeshes[i].mAdvance();
        for (int32_t i = 0; i < Bounded(m_partModelCount, 16); ++i) m_partModels[i].mUpdate();
    } else if (m_partMode == 2) {
        for (int32_t i = 0; i < Bounded(m_partMeshCount, 90); ++i) m_partMeshes2[i].mAdvance();
    }
}

void clsHexMap::mDraw(int32_t yawDegrees) {
    // 1. and 2.
    if (m_drawEnabled == 0) return;
    const int32_t yaw = gNormaliseMapYaw(yawDegrees);
    // 3.
    m_terrainArray.mDraw();
    // 4.
    const float r = m_colour[0], g = m_colour[1], b = m_colour[2], a = m_colour[3];
    const int32_t task = g_DrawHooks->mCurrentTaskId();
    // Mode 3 counts only under task 7, modes 1 and 2 only under other tasks. The factors can pass
    // 1: red 1.0 in mode 3 gives the ground 1.5.
    if (task == kBaseFieldTask) {
        if (g_MapDrawMode == 3) {
            SetColour(m_groundModel, 1.5f * r, 1.3f * g, 1.5f * b, a);
            for (C_TovModel& side : m_sideModels) SetColour(side, r, 0.8f * g, b, a);
        } else {
            SetColour(m_groundModel, 2.0f * r, 2.0f * g, 2.0f * b, a);
        }
    } else if (g_MapDrawMode == 1) {
        SetColour(m_groundModel, 1.3f * r, 1.3f * g, 1.3f * b, a);
    } else if (g_MapDrawMode == 2) {
        SetColour(m_groundModel, 1.2f * r, 0.7f * g, 0.7f * b, a);
        SetColour(m_extraModel, 1.2f * r, 0.7f * g, 0.7f * b, a);
        for (C_TovModel& side : m_sideModels) SetColour(side, r, 0.5f * g, 0.5f * b, a);
    }
    // 5.
    m_groundModel.mDraw();
    m_extraModel.mDraw();
    // 6.
    if (m_sidesEnabled != 0) {
        const uint32_t sides = gMapSideModelMask(yaw);
        for (int32_t i = 0; i < 4; ++i)
            if ((sides & (1u << i)) != 0) m_sideModels[i].mDraw();
    }
    // 7.
    gDrawCellMarkers();
    gDrawReachOverlay();
    gDrawRangeOverlay();
    // 8.
    if (m_highlightOn != 0) {
        if (clsTovTexture* texture = g_CellMarkerTextureHook(kHighlightTexture)) {
            uint32_t colour;
            std::memcpy(&colour, m_highlightColour, sizeof colour);
            for (int32_t i = 0; i < Bounded(m_highlightCount, 32); ++i)
                mDrawCellHighlight(m_highlightX[i], m_highlightZ[i], texture, colour);
        }
    }
    // 9.
    if (m_partMode == 1) {
        for (int32_t i = 0; i < Bounded(m_partMeshCount, 90); ++i) {
            SetColour(m_partMeshes[i], 2.0f * r, 2.0f * g, 2.0f * b, a);
            m_partMeshes[i].mDraw();
        }
        for (int32_t i = 0; i < Bounded(m_partModelCount, 16); ++i) {
            SetColour(m_partModels[i], r, g, b, a);
            m_partModels[i].mDraw();
        }
    } else if (m_partMode == 2) {
        // The second mesh array shares m_partMeshCount with the first, and here takes the map
        // colour undoubled.
        for (int32_t i = 0; i < Bounded(m_partMeshCount, 90); ++i) {
            SetColour(m_partMeshes2[i], r, g, b, a);
            m_partMeshes2[i].mDraw();
        }
    }
}

// Lays one sprite over a cell, with a single depth for the whole quad. Cells off the map are
// dropped here, so callers may pass unchecked ones.
void clsHexMap::mDrawCellHighlight(int32_t cx, int32_t cz, clsTovTexture* texture, uint32_t colour) {
    // 1.
    if (cx < 0 || cz < 0 || cx >= m_width || cz >= m_height || !mHoldsCell(cx, cz)) return;
    int32_t rect[4];
    if (!g_DrawHooks->mSpriteRect(kHighlightSprite, rect)) return;
    // 2.
    const float x0 = static_cast<float>(12 * cx), x1 = x0 + 12.0f;
    const float z0 = static_cast<float>(12 * cz), z1 = z0 + 12.0f;
    const uint8_t split = m_splitGrid[mCellIndex(cx, cz)];
    const stcHexVertex& h = m_cornerHeights[mCellIndex(cx, cz)];
    struct Corner {
        float x, z, h;
    };
    const Corner plain[4] = {{x0, z0, h.h[0]}, {x0, z1, h.h[1]}, {x1, z0, h.h[2]}, {x1, z1, h.h[3]}};
    // Same corners, but the middle two entries move from the (x0, z1) to (x1, z0) diagonal to the
    // other one. Each height must travel with its corner.
    const Corner turned[4] = {{x1, z0, h.h[2]}, {x1, z1, h.h[3]}, {x0, z0, h.h[0]}, {x0, z1, h.h[1]}};
    const Corner* corners = split == 0 ? plain : turned;
    // 3.
    const float mx = static_cast<float>(12 * cx + 6), mz = static_cast<float>(12 * cz + 6);
    const float ground = gGetGroundHeight(mx, mz);
    const float top = gGetUnitsTopHeight(mx, mz, -1);
    const float drop = split != 0 ? 0.3f : 1.4f;
    float quad[4][4];
    stcTovVector centre{0.0f, 0.0f, 0.0f, 1.0f};
    for (int32_t i = 0; i < 4; ++i) {
        quad[i][0] = corners[i].x;
        // While ground is less than top the quad follows the corner heights; otherwise, equality
        // included, it lies flat at top. Ground 10 and top 7 on a cell with split 0 put all four
        // corners at 7 - 1.4 = 5.6.
        quad[i][1] = (ground < top ? corners[i].h : top) - drop;
        quad[i][2] = corners[i].z;
        quad[i][3] = 1.0f;
        centre.x += quad[i][0] * 0.25f;
        centre.y += quad[i][1] * 0.25f;
        centre.z += quad[i][2] * 0.25f;
    }
    // 4.
    stcTovMatrix viewProj;
    std::memcpy(&viewProj, tovGetViewProjMatrix(), sizeof viewProj);
    stcTovVector clip;
    tovVecTransformPoint(&clip, &centre, &viewProj);
    // A clip.w of exactly 1 would divide by zero, so depth falls back to 0.
    const float depth = clip.w != 1.0f ? (clip.z - 1.0f) / (clip.w - 1.0f) : 0.0f;
    // 5.
    tovDrawQuad3D(quad, depth, -4.0f, texture, rect[0], rect[1], rect[2], rect[3], colour, 0x6000, 1);
}

// Replaces the whole list with one unchecked cell. m_highlightOn is not touched, so nothing shows
// while it is 0.
int32_t clsHexMap::mSetHighlightCell(int32_t cx, int32_t cz) {
    m_highlightX[0] = cx;
    m_highlightZ[0] = cz;
    m_highlightCount = 1;
    return 1;
}

void clsHexMap::mHideMarkerOverlay() {
    // Empties the vertex array but leaves the m_markers list and its count as they were.
    if (m_markers.mCount > 0) m_markerArray.mSetCount(0);
}

void clsHexMap::mSetTerrainTexture(clsTovTexture* texture) {
    // The assertion names the texture as the surface's owner knows it.
    clsTovTexture* pTex = texture;
    ZANT_ASSERT(pTex);
    m_terrainArray.mSetTexture(pTex);
}
