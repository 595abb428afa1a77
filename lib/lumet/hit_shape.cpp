/*
 * Keeps a fixed pool of shape records and tests lists of them for overlap. The free records form a
 * chain guarded by a mutex; a player's list takes records from it one by one and gives the whole
 * chain back when cleared. Overlap tests first move each shape to its position, then choose a test
 * by the two kinds. The same records can be turned into outlines for drawing.
 * InitLumetHitShapePool has to run first, since the chain is empty until then.
 */
#include "lumet/hit_shape.h"

#include <cmath>
#include <cstring>

#include "core/mtx/mathutl.h"
#include "core/sync.h"
#include "framework/gra_util.h"
#include "lumet/frame_block.h"

namespace Zant::Lumet {

namespace {

CLumetHitShape g_Pool[kLumetHitShapePoolSize];
CLumetHitShape* g_FreeHead = nullptr;
int32_t g_InUse = 0;
Zant::Core::CNamedMutex* g_PoolMutex = nullptr;
using Zant::Framework::GraUtil::GraUtilDrawPoints;
using Zant::Framework::GraUtil::stcGraUtilVertexVC;

// The renderer has no line strip: both outlines are drawn as line lists.
constexpr uint8_t kLineList = 1;

}  // namespace

void InitLumetHitShapePool() {
    std::memset(static_cast<void*>(g_Pool), 0, sizeof g_Pool);
    g_FreeHead = nullptr;
    // Chained from the last record to the first, so g_Pool[0] is handed out first.
    for (int32_t i = kLumetHitShapePoolSize - 1; i >= 0; --i) {
        g_Pool[i].next = g_FreeHead;
        if (g_FreeHead != nullptr) g_FreeHead->previous = &g_Pool[i];
        g_FreeHead = &g_Pool[i];
    }
    g_InUse = 0;
    // A repeated initialisation keeps the existing mutex.
    if (g_PoolMutex == nullptr) g_PoolMutex = Zant::Core::CNamedMutex::createNew();
}

void TermLumetHitShapePool() {
    Zant::Core::CNamedMutex::destroy(g_PoolMutex);
    g_PoolMutex = nullptr;
}

void ClearLumetHitShape(CLumetHitShape* shape) {
    if (shape != nullptr) std::memset(static_cast<void*>(shape), 0, sizeof *shape);
}

CLumetHitShape* TakeLumetHitShape() {
    Zant::Core::CScopedLock lock(g_PoolMutex != nullptr && !g_PoolMutex->unusable ? g_PoolMutex : nullptr);
    CLumetHitShape* shape = g_FreeHead;
    // Every record in use: no further shape this frame.
    if (shape == nullptr) return nullptr;
    g_FreeHead = shape->next;
    if (g_FreeHead != nullptr) g_FreeHead->previous = nullptr;
    ++g_InUse;
    // Wipes the links too, so the free list head has to be moved on before this.
    ClearLumetHitShape(shape);
    return shape;
}

// Follows next from the given record to the end, so pass the head of a chain to return all of it.
// Each next link is saved before the record is relinked, and the chain's last record ends up as
// the new free head.
void ReturnLumetHitShapes(CLumetHitShape* first) {
    Zant::Core::CScopedLock lock(g_PoolMutex != nullptr && !g_PoolMutex->unusable ? g_PoolMutex : nullptr);
    while (first != nullptr) {
        CLumetHitShape* next = first->next;
        first->previous = nullptr;
        first->next = g_FreeHead;
        if (g_FreeHead != nullptr) g_FreeHead->previous = first;
        g_FreeHead = first;
        --g_InUse;
        first = next;
    }
}

int32_t LumetHitShapesInUse() { return g_InUse; }

bool LumetHitShapeList::add(uint8_t kind, uint8_t group, const float extents[8], float x, float y) {
    CLumetHitShape* shape = TakeLumetHitShape();
    if (shape == nullptr) return false;
    shape->kind = kind;
    shape->group = group;
    // Copies all eight floats for either kind, so a circle's caller must also supply eight, though
    // only the first three are used.
    std::memcpy(shape->data, extents, sizeof shape->data);
    shape->positionX = x;
    shape->positionY = y;
    shape->next = first;
    if (first != nullptr) first->previous = shape;
    first = shape;
    // The mask has 16 bits: group 3 sets 0x0008, while a shape of group 16 or above is listed
    // without a bit.
    if (group < 16) groupMask = static_cast<uint16_t>(groupMask | (1u << group));
    return true;
}

void LumetHitShapeList::clear() {
    ReturnLumetHitShapes(first);
    first = nullptr;
    groupMask = 0;
}

float LumetCross2(float ux, float uy, float vx, float vy) { return ux * vy - uy * vx; }

// The cross product divided by the length is the distance to the infinite line; da and db have
// opposite signs when the centre projects between the ends. For a segment (0,0)-(10,0), centre
// (5,2) and r = 3, the distance is 20 / 10 = 2 and da * db = 50 * -50, so it hits. Centre (12,2)
// gives 120 * 20 and fails here.
bool LumetSegmentCircleTest(float px, float py, float r, float ax, float ay, float bx, float by) {
    const float ex = bx - ax, ey = by - ay;
    const float length = std::sqrt(ex * ex + ey * ey);
    if (length == 0.0f) return false;  // a point: the corner test covers it
    const float distance = std::fabs(LumetCross2(ex, ey, px - ax, py - ay)) / length;
    if (r < distance) return false;
    const float da = (px - ax) * ex + (py - ay) * ey;
    const float db = (px - bx) * ex + (py - by) * ey;
    return da * db <= 0.0f;
}

// Walks the strip corners around the perimeter as 0, 1, 3, 2 and counts on which side of each edge
// the point lies. Inside a convex quad all four signs agree, whichever way it winds. For the
// square (0,0)-(2,2), point (1,1) gives no negatives, and (3,1) gives one, so it is outside.
bool LumetPointInQuad(float px, float py, const float c[8]) {
    const int order[4] = {0, 1, 3, 2};
    int negative = 0;
    for (int i = 0; i < 4; ++i) {
        const int a = order[i], b = order[(i + 1) % 4];
        const float cross = LumetCross2(c[2 * b] - c[2 * a], c[2 * b + 1] - c[2 * a + 1], px - c[2 * a], py - c[2 * a + 1]);
        if (cross < 0.0f) ++negative;
    }
    return negative == 0 || negative == 4;
}

bool LumetQuadCircleTest(float cx, float cy, float r, const float c[8]) {
    for (int i = 0; i < 4; ++i) {
        const float dx = c[2 * i] - cx, dy = c[2 * i + 1] - cy;
        if (dx * dx + dy * dy <= r * r) return true;
    }
    const int edges[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    for (const auto& e : edges) {
        if (LumetSegmentCircleTest(cx, cy, r, c[2 * e[0]], c[2 * e[0] + 1], c[2 * e[1]], c[2 * e[1] + 1])) return true;
    }
    // Needed for a small circle wholly inside the quad, which reaches no corner or edge.
    return LumetPointInQuad(cx, cy, c);
}

float LumetHitShapeRadius(const CLumetHitShape& shape) {
    if (shape.kind != kLumetHitCircle || shape.data[2] < 0.0f) return -1.0f;
    return shape.data[2] / 2.0f;
}

namespace {

// Shifts all four pairs whatever the kind. For a circle only the first pair is a point; its
// diameter in data[2] gets shifted as well, so the radius must be read from the shape, not from
// out.
void Place(const CLumetHitShape& s, float out[8]) {
    const float dx = s.positionX + s.offsetX, dy = s.positionY + s.offsetY;
    for (int i = 0; i < 4; ++i) {
        out[2 * i] = s.data[2 * i] + dx;
        out[2 * i + 1] = s.data[2 * i + 1] + dy;
    }
}

Zant::Core::CQuad QuadOf(const float p[8]) {
    Zant::Core::CQuad q;
    for (int i = 0; i < 4; ++i) q.point[i] = {p[2 * i], p[2 * i + 1]};
    return q;
}

}  // namespace

bool LumetShapesOverlap(const CLumetHitShape& a, const CLumetHitShape& b) {
    float pa[8], pb[8];
    Place(a, pa);
    Place(b, pb);
    const bool circleA = a.kind == kLumetHitCircle, circleB = b.kind == kLumetHitCircle;
    if (!circleA && !circleB) return Zant::Core::QuadsOverlap(QuadOf(pa), QuadOf(pb));
    if (circleA && circleB) {
        const float r = LumetHitShapeRadius(a) + LumetHitShapeRadius(b);
        const float dx = pa[0] - pb[0], dy = pa[1] - pb[1];
        // Comparing squares avoids a root. Touching is not enough here: diameters 4 and 6 with
        // centres 5 apart give 25 > 25, which is false.
        return r * r > dx * dx + dy * dy;
    }
    const float* circle = circleA ? pa : pb;
    const float* quad = circleA ? pb : pa;
    const float r = LumetHitShapeRadius(circleA ? a : b);
    return LumetQuadCircleTest(circle[0], circle[1], r, quad);
}

bool LumetHitTest(const CLumetHitShape* a, uint8_t ga, const CLumetHitShape* b, uint8_t gb) {
    for (const CLumetHitShape* x = a; x != nullptr; x = x->next) {
        if (x->group != ga) continue;
        for (const CLumetHitShape* y = b; y != nullptr; y = y->next) {
            if (y->group == gb && LumetShapesOverlap(*x, *y)) return true;
        }
    }
    return false;
}

uint32_t LumetHitShapeColour(uint8_t group, uint8_t alpha) {
    static const float kColours[7][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 0}, {0.5f, 1, 0}};
    // Groups above 6 share the last colour. Group 6 with alpha 255 gives red 127 (127.5 cut off),
    // green 255 and blue 0, packed as 0xFF00FF7F.
    const float* c = kColours[group > 6 ? 6 : group];
    const uint32_t r = static_cast<uint32_t>(c[0] * 255.0f);
    const uint32_t g = static_cast<uint32_t>(c[1] * 255.0f);
    const uint32_t b = static_cast<uint32_t>(c[2] * 255.0f);
    return r | g << 8 | b << 16 | uint32_t(alpha) << 24;
}

int32_t LumetHitShapeOutline(const CLumetHitShape& shape, int32_t n, float* points, int32_t capacity) {
    const float dx = shape.positionX + shape.offsetX, dy = shape.positionY + shape.offsetY;
    if (shape.kind != kLumetHitCircle) {
        if (capacity < 5) return 0;
        const int order[5] = {0, 1, 3, 2, 0};
        for (int i = 0; i < 5; ++i) {
            points[2 * i] = shape.data[2 * order[i]] + dx;
            points[2 * i + 1] = shape.data[2 * order[i] + 1] + dy;
        }
        return 5;
    }
    const float r = LumetHitShapeRadius(shape);
    if (n < 1 || r < 0.0f) return 0;
    const float cx = shape.data[0] + dx, cy = shape.data[1] + dy;
    int32_t count = 0;
    // Writes whole spokes only: n = 4 with a capacity of 5 stops after two spokes and returns 4
    // points.
    for (int32_t i = 0; i < n && count + 2 <= capacity; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / static_cast<float>(n);
        points[2 * count] = cx;
        points[2 * count + 1] = cy;
        points[2 * count + 2] = cx + r * std::cos(a);
        points[2 * count + 3] = cy + r * std::sin(a);
        count += 2;
    }
    return count;
}

void DrawLumetHitShape(const CLumetHitShape& shape, uint8_t alpha, int32_t n) {
    const bool circle = shape.kind == kLumetHitCircle;
    // A circle with n = 8 needs 16 points and 16 vertices; a quad needs 5 points and 8 vertices,
    // two for each edge.
    const int32_t capacity = circle ? (n > 0 ? 2 * n : 0) : 5;
    if (capacity == 0) return;
    // The outline's points, then the line vertices made of them (a quad's
    // closed strip becomes its four edges): both in the effect frame memory,
    // which lasts until the frame's commands have run.
    const int32_t vertexCapacity = circle ? capacity : 8;
    float* points = static_cast<float*>(LumetFrameAllocA(sizeof(float) * 2 * size_t(capacity), 16));
    auto* vertices =
        static_cast<stcGraUtilVertexVC*>(LumetFrameAllocA(sizeof(stcGraUtilVertexVC) * size_t(vertexCapacity), 16));
    if (points == nullptr || vertices == nullptr) return;
    const int32_t count = LumetHitShapeOutline(shape, n, points, capacity);
    if (count <= 0) return;
    const uint32_t colour = LumetHitShapeColour(shape.group, alpha);
    const auto vertex = [&](int32_t i) { return stcGraUtilVertexVC{points[2 * i], points[2 * i + 1], 0.0f, colour}; };
    int32_t vertexCount = 0;
    if (circle) {
        for (int32_t i = 0; i < count; ++i) vertices[vertexCount++] = vertex(i);
    } else {
        for (int32_t i = 0; i + 1 < count; ++i) {
            vertices[vertexCount++] = vertex(i);
            vertices[vertexCount++] = vertex(i + 1);
        }
    }
    GraUtilDrawPoints(vertices, vertexCount, kLineList, -1);
}

// Finds the tail, then returns through previous, so those links must be intact and the head's must
// be null. As add() inserts at the front, this draws shapes in the order they were added.
void DrawLumetHitShapes(const CLumetHitShape* list, uint8_t alpha, int32_t n) {
    const CLumetHitShape* last = list;
    while (last != nullptr && last->next != nullptr) last = last->next;
    for (const CLumetHitShape* s = last; s != nullptr; s = s->previous) DrawLumetHitShape(*s, alpha, n);
}

}  // namespace Zant::Lumet
