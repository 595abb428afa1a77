/*
 * Turns the glyphs a text context has gathered into one textured triangle list, and holds the
 * helpers that put shader constants into a parameter buffer by name. flush() takes the batch,
 * finds its atlas page, picks a program to suit the font, writes six vertices a glyph into
 * per-frame memory and draws them. Colour, depth, character height and edge settings are read at
 * that moment and not kept with each glyph, so glyphs still waiting take on the new values if one
 * of them changes before the flush.
 */
#include <cstring>

#include "core/mtx/matrix.h"
#include "framework/gra_util.h"
#include "framework/moji_font.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_tex.h"

namespace Zant::Framework::GraUtil {

namespace {

constexpr uint32_t kStagePixel = 2;

// Sets the constant in stages 0 to 2, so a caller need not know which of them reads it; flush()
// gives the texture to kStagePixel alone.
void SetAllStages(Gra::CGraShaderBase* shader, Gra::CGraShaderParameterBufferBase* buffer, const char* name,
                  const float* values, uint32_t count) {
    for (uint32_t stage = 0; stage < 3; ++stage) SetShaderParameterByName(shader, buffer, name, 0, count, values, stage);
}

}  // namespace

void SetShaderParameterAllStages(Gra::CGraShaderBase* shader, Gra::CGraShaderParameterBufferBase* buffer,
                                 const char* name, float x) {
    SetAllStages(shader, buffer, name, &x, 1);
}

void SetShaderParameterAllStages(Gra::CGraShaderBase* shader, Gra::CGraShaderParameterBufferBase* buffer,
                                 const char* name, float x, float y) {
    const float values[2] = {x, y};
    SetAllStages(shader, buffer, name, values, 2);
}

void SetShaderParameterAllStages(Gra::CGraShaderBase* shader, Gra::CGraShaderParameterBufferBase* buffer,
                                 const char* name, float x, float y, float z) {
    const float values[3] = {x, y, z};
    SetAllStages(shader, buffer, name, values, 3);
}

void SetShaderParameterStage(Gra::CGraShaderBase* shader, Gra::CGraShaderParameterBufferBase* buffer,
                             const char* name, const float* values, uint32_t count, uint32_t stage) {
    SetShaderParameterByName(shader, buffer, name, 0, count, values, stage);
}

void CMojiTextContext::flush() {
    if (batchCount == 0) return;
    const auto count = static_cast<uint32_t>(batchCount);
    // Emptied before the checks, so a batch that cannot be drawn is dropped and not kept for the
    // next flush.
    batchCount = 0;
    Gra::Renderer::CGraRenderer* target = renderer;
    if (!target || !target->currentList || target->currentList->inPass != 1 || !g_GraUtil || !font) return;

    // A page the font does not have (a cell number from a damaged file) has
    // nothing to draw from.
    const int32_t page = batch[0].page;
    if (page < 0 || static_cast<size_t>(page) >= font->pages.size() || !font->pages[static_cast<size_t>(page)]) {
        return;
    }
    // Only the first entry's page is looked at: a glyph of another page in the same batch would
    // show texels of this one.
    Gra::CGraTex* texture = font->pages[static_cast<size_t>(page)].get();
    const float texWidth = texture->width ? texture->width : 1.0f;
    const float texHeight = texture->height ? texture->height : 1.0f;

    // A font with a colour image takes the plain texture program even when an edge is asked for.
    const int32_t program = font->colourImage() != 0 ? kGraUtilTexture : (edge ? kGraUtilEdge : kGraUtilCoverage);
    Gra::CGraShader* shader = g_GraUtil->shader(program, kGraUtilAlpha);
    const int32_t format = g_GraUtil->formatId(program);
    if (!shader || format < 0 || !g_GraFrameAllocator) return;
    target->setShader(shader, format);

    auto* vertices = static_cast<stcGraUtilVertexVCT*>(g_GraFrameAllocator->alloc(32, size_t{count} * 144));
    if (!vertices) return;
    for (uint32_t i = 0; i < count; ++i) {
        const stcBatchEntry& e = batch[i];
        const float u0 = e.u0 / texWidth, u1 = e.u1 / texWidth;
        // Texels become texture coordinates: u 128 on a page 512 wide is 0.25. The quad is
        // charHeight high whatever the cell is, so a 32-texel cell drawn with charHeight 16 is
        // halved.
        const float v0 = e.v / texHeight, v1 = (e.v + font->cellHeight) / texHeight;
        const float y1 = e.y + charHeight;
        const stcGraUtilVertexVCT topLeft{e.x0, e.y, z, colour, u0, v0};
        const stcGraUtilVertexVCT topRight{e.x1, e.y, z, colour, u1, v0};
        const stcGraUtilVertexVCT bottomLeft{e.x0, y1, z, colour, u0, v1};
        const stcGraUtilVertexVCT bottomRight{e.x1, y1, z, colour, u1, v1};
        stcGraUtilVertexVCT* out = vertices + size_t{i} * 6;
        out[0] = topLeft;
        out[1] = topRight;
        out[2] = bottomLeft;
        out[3] = bottomRight;
        // The second triangle shares the diagonal but winds the other way from the first, so
        // back-face culling would lose half of each glyph.
        out[4] = topRight;
        out[5] = bottomLeft;
    }

    if (program == kGraUtilEdge) {
        Core::intrusive_ptr<Gra::CGraShaderParameterBuffer> parameters =
            Gra::CGraShaderParameterBuffer::createForFrame(shader);
        if (!parameters) return;
        SetShaderParameterAllStages(shader, parameters.get(), "InvTexSize", 1.0f / texWidth, 1.0f / texHeight);
        SetShaderParameterAllStages(shader, parameters.get(), "EdgeColor", edgeColour[0] / 255.0f,
                                    edgeColour[1] / 255.0f, edgeColour[2] / 255.0f);
        SetShaderParameterAllStages(shader, parameters.get(), "EdgeThreshold", edgeThreshold);
        SetShaderTexture(shader, parameters.get(), 0, *texture->getShaderResourceView(), kStagePixel);
        target->setParameterBuffer(parameters.get());
    } else {
        target->setTexture(0, texture);
    }
    // The vertices already hold final positions, so a world matrix left by an earlier draw must
    // not move them.
    target->setWorldMatrix(Core::MatrixIdentity());
    target->setSamplerModes(1, 0);
    target->draw(0, z, vertices, nullptr, 24, count * 6, count * 6, Gra::Renderer::TopologyTriangleList);
    target->setParameterBuffer(nullptr);
}

}  // namespace Zant::Framework::GraUtil
