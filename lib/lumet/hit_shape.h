#pragma once
// Hit shapes of effect nodes: quads and circles that a player rebuilds from
// its draw nodes after every update, so that effects can be tested for
// overlap by group. Records come from one process-wide pool of 2048.

#include <cstdint>

namespace Zant::Lumet {

inline constexpr int32_t kLumetHitShapePoolSize = 2048;

enum LumetHitShapeKind : uint8_t {
    kLumetHitQuad = 1,
    kLumetHitCircle = 2,
};

struct CLumetHitShape {
    CLumetHitShape* previous;
    CLumetHitShape* next;
    float offsetX, offsetY;
    float positionX, positionY;
    // A quad's four corners (x0, y0 .. x3, y3, in strip order); a circle's
    // centre x, y and its size (the diameter).
    float data[8];
    uint8_t group;
    uint8_t kind;
    uint8_t pad[70];
};
static_assert(sizeof(CLumetHitShape) == 136);

// The pool: every record chained free, and its mutex. Called by the library
// start-up and shut-down.
void InitLumetHitShapePool();
void TermLumetHitShapePool();
// A zeroed record from the pool; null when all are in use.
CLumetHitShape* TakeLumetHitShape();
// Gives back a chain of records linked through `next`.
void ReturnLumetHitShapes(CLumetHitShape* first);
int32_t LumetHitShapesInUse();
void ClearLumetHitShape(CLumetHitShape* shape);

// A player's shapes: a list through next and previous, and the groups in it.
struct LumetHitShapeList {
    CLumetHitShape* first = nullptr;
    uint16_t groupMask = 0;

    // Takes a record and puts it at the front; false when the pool is empty.
    bool add(uint8_t kind, uint8_t group, const float extents[8], float x, float y);
    void clear();
};

bool LumetSegmentCircleTest(float px, float py, float r, float ax, float ay, float bx, float by);
bool LumetPointInQuad(float px, float py, const float corners[8]);
bool LumetQuadCircleTest(float cx, float cy, float r, const float corners[8]);
float LumetCross2(float ux, float uy, float vx, float vy);
// Half the size of a circle; -1 for other shapes or a negative size.
float LumetHitShapeRadius(const CLumetHitShape& shape);
bool LumetShapesOverlap(const CLumetHitShape& a, const CLumetHitShape& b);
// Whether any shape of list a in group ga overlaps any of list b in group gb.
bool LumetHitTest(const CLumetHitShape* a, uint8_t ga, const CLumetHitShape* b, uint8_t gb);

// Debug outlines: the packed colour of a group (r lowest, alpha on top) and
// the points of a shape's outline (a closed strip of 5 points for a quad; n
// spokes, centre then rim, for a circle), into `points` (x, y pairs, room for
// `capacity` points). Returns the number of points.
uint32_t LumetHitShapeColour(uint8_t group, uint8_t alpha);
int32_t LumetHitShapeOutline(const CLumetHitShape& shape, int32_t n, float* points, int32_t capacity);
// Draws the outline through the graphics utilities' point drawing, into
// their renderer while its pass is open (nothing otherwise), at depth 0: a
// quad's four edges and a circle's spokes, as line lists (the renderer has no
// line strip). The vertices live in the effect frame memory.
void DrawLumetHitShape(const CLumetHitShape& shape, uint8_t alpha, int32_t n);
// Every shape of a list, last to first.
void DrawLumetHitShapes(const CLumetHitShape* list, uint8_t alpha, int32_t n);

}  // namespace Zant::Lumet
