#pragma once
// The graphics utilities: a shared set of twelve small programs, each under
// the six blend presets, with their three vertex formats, and immediate
// drawing calls (lines, rectangles, caller vertex lists, textured quads) that
// record one renderer draw each, their vertices in per-frame memory. The
// presentation layer's draw packets, the glyph fonts and the picture drawer
// draw through the same set. InitGraUtil builds the set and the screen
// cameras at engine start-up; TermGraUtil takes them down first at shut-down.
//
// Colours are 32-bit words whose bytes in memory are R, G, B, A (0xAABBGGRR
// as an integer: 0xff000000 is opaque black).

#include <cstdint>

#include "core/intrusive_ptr.h"

namespace Zant::Gra {
class CGraTex;
void intrusive_ptr_add_ref(CGraTex* texture);
void intrusive_ptr_release(CGraTex* texture);
class CGraShader;
class CGraShaderBase;
class CGraMeshInstance;
class CGraVertexFormat;
}  // namespace Zant::Gra

namespace Zant::Gra::Renderer {
class CGraRenderer;
}

namespace Zant::Framework::GraUtil {

inline constexpr int32_t kGraUtilProgramCount = 12;
inline constexpr int32_t kGraUtilVariantCount = 6;

// Programs by what they draw (the presentation layer's packet type minus 1).
enum EGraUtilProgram : int32_t {
    kGraUtilColor = 0,               // c
    kGraUtilTexture = 1,             // t x c
    kGraUtilTextureAlpha = 2,        // (0, 0, 0, t.a)
    kGraUtilColorDiscard = 3,        // 0 to 2, not written where the alpha is 0
    kGraUtilTextureDiscard = 4,
    kGraUtilTextureAlphaDiscard = 5,
    kGraUtilColorBright = 6,         // 0.5 is neutral: below darkens, above adds
    kGraUtilTextureBright = 7,
    kGraUtilColorBrightDiscard = 8,
    kGraUtilTextureBrightDiscard = 9,
    kGraUtilCoverage = 10,           // (1, 1, 1, t.r) x c
    kGraUtilEdge = 11,               // outlined glyphs: "EdgeColor", "EdgeThreshold"
};

// Blend variants: the shader manager's blend presets.
enum EGraUtilVariant : int32_t {
    kGraUtilOpaque = 0,
    kGraUtilAlpha = 1,
    kGraUtilAdditive = 2,
    kGraUtilReverseSubtract = 3,
    kGraUtilMultiply = 4,
    kGraUtilKeepDestination = 5,
};

// Vertices of the three formats "GraUtil_VC", "GraUtil_VT", "GraUtil_VCT".
struct stcGraUtilVertexVC {
    float x, y, z;
    uint32_t color;
};
struct stcGraUtilVertexVT {
    float x, y, z;
    float u, v;
};
struct stcGraUtilVertexVCT {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(stcGraUtilVertexVC) == 16 && sizeof(stcGraUtilVertexVT) == 20 &&
              sizeof(stcGraUtilVertexVCT) == 24);

// The shader set (one, made by InitGraUtil).
struct stcGraUtilShaders {
    stcGraUtilShaders();
    ~stcGraUtilShaders();
    stcGraUtilShaders(const stcGraUtilShaders&) = delete;
    stcGraUtilShaders& operator=(const stcGraUtilShaders&) = delete;

    // Null outside the set or when the shader manager could not build it.
    Gra::CGraShader* shader(int32_t program, int32_t variant) const;
    // The program's vertex format id, -1 outside the set.
    int32_t formatId(int32_t program) const;

    void* vertexCode[kGraUtilProgramCount];  // aligned copies of the stored code
    void* pixelCode[kGraUtilProgramCount];
    Core::intrusive_ptr<Gra::CGraShaderBase> shaders[kGraUtilProgramCount * kGraUtilVariantCount];
    Gra::CGraVertexFormat* formats[kGraUtilProgramCount];
};

// The variant, or g_GraUtilDefaultVariant for -1.
int32_t GraUtilResolveVariant(int32_t variant);

// ---- immediate primitives
// Each records one draw into g_GraUtilRenderer while its pass is open, and
// does nothing otherwise (or when the frame's memory is used up). z is the
// vertices' depth and the draw's sort key; variant -1 is the default variant.
// Topologies are the renderer's (0 points, 1 lines, 2 triangles, 3 strip).

void GraUtilDrawRectLines(float x, float y, float z, float width, float height, uint32_t color, int32_t variant);
// Corners top-left, top-right, bottom-left, bottom-right.
void GraUtilDrawRect(float x, float y, float z, float width, float height, const uint32_t* colors, int32_t variant);
void GraUtilFillRect(float x, float y, float z, float width, float height, uint32_t color, int32_t variant);
void GraUtilDrawLine(float x0, float y0, float z, float x1, float y1, uint32_t color, int32_t variant);
void GraUtilDrawLine3D(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t color, int32_t variant);
// The caller's vertices are drawn where they lie: they must outlive the
// execution of the frame's commands. The sort key is their mean z.
void GraUtilDrawPoints(const stcGraUtilVertexVC* vertices, int32_t count, uint8_t topology, int32_t variant);
void GraUtilDrawPrimitivesTex(Core::intrusive_ptr<Gra::CGraTex> texture, const stcGraUtilVertexVCT* vertices,
                              int32_t count, uint8_t topology, int32_t variant);
// A quad with u, v from (left, top) to (right, bottom), turned by angle
// radians about its centre moved by the pivot. A negative width or height
// mirrors the texture. Colours: 4 corners as in GraUtilDrawRect, or null
// for white.
void GraUtilDrawTexture(Core::intrusive_ptr<Gra::CGraTex> texture, float x, float y, float z, float width,
                        float height, float leftU, float topV, float rightU, float bottomV, float angle, float pivotX,
                        float pivotY, const uint32_t* colors, int32_t variant);
void GraUtilDrawTextureRect(Core::intrusive_ptr<Gra::CGraTex> texture, float x, float y, float z, float width,
                            float height, float leftU, float topV, float rightU, float bottomV, const uint32_t* colors,
                            int32_t variant, int32_t unused);
// A draw of caller vertices on that renderer with whatever shader and
// textures it has set.
void GraUtilDrawVerticesVC(Gra::Renderer::CGraRenderer* renderer, float depth, const stcGraUtilVertexVC* vertices,
                           int32_t count, uint8_t topology);
void GraUtilDrawVerticesVCT(Gra::Renderer::CGraRenderer* renderer, float depth, const stcGraUtilVertexVCT* vertices,
                            int32_t count, uint8_t topology);

// ---- retained geometry: mesh instances the caller keeps and draws again
// (null without the set, or when the mesh could not be made).

Core::intrusive_ptr<Gra::CGraMeshInstance> GraUtilCreateStructuredMeshInstance(int32_t program, int32_t variant,
                                                                               uint32_t vertexCount, int32_t topology,
                                                                               int32_t meshFlags);
Core::intrusive_ptr<Gra::CGraMeshInstance> GraUtilCreateSegmentsMeshInstance(int32_t program, int32_t variant,
                                                                             uint32_t vertexCount, int32_t topology,
                                                                             int32_t meshFlags);
Core::intrusive_ptr<Gra::CGraMeshInstance> GraUtilCreateColorQuad(int32_t variant, uint32_t color, float x, float y,
                                                                  float z, float width, float height,
                                                                  int32_t meshFlags);
Core::intrusive_ptr<Gra::CGraMeshInstance> GraUtilCreateTextureQuad(int32_t variant, uint32_t color,
                                                                    Core::intrusive_ptr<Gra::CGraTex> texture, float x,
                                                                    float y, float z, float width, float height,
                                                                    int32_t meshFlags);

// A texture placed on the screen with a scale; reference counted.
class GraUtilPicture {
public:
    // One reference, held by the creator.
    static GraUtilPicture* create(Core::intrusive_ptr<Gra::CGraTex> texture, float x, float y, float z,
                                  float scaleX, float scaleY);

    // At the texture's size times the scale (a product of exactly 0 takes the
    // texture's own size); without a texture, opaque black over the render
    // area.
    void draw() const;
    void addRef();
    // The last release lets the texture go and frees the record.
    void release();

    Core::intrusive_ptr<Gra::CGraTex> texture;
    float x, y, z;
    float scaleX, scaleY;
    int32_t refCount;
};

}  // namespace Zant::Framework::GraUtil

// The shader set; null before InitGraUtil and after TermGraUtil.
extern Zant::Framework::GraUtil::stcGraUtilShaders* g_GraUtil;
// The renderer the primitives record into; set by its callers (the
// presentation layer while its frame pass is open), never by the utilities.
extern Zant::Gra::Renderer::CGraRenderer* g_GraUtilRenderer;
// The variant of -1: 0, no blending.
extern int32_t g_GraUtilDefaultVariant;

// Start-up, per-frame step and shut-down; each returns 0.
int InitGraUtil();
int UpdateGraUtil();
int TermGraUtil();
