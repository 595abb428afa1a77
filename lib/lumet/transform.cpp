/*
 * Poses an effect player's nodes for one update and supplies random numbers from a separate
 * generator per thread. LumetTransformNodes first walks the constant blocks, blending each between
 * its two keyframes and combining it with its parent into a world matrix plus accumulated colours,
 * angle and scale. It then walks the draw nodes, each of which looks up its block's results,
 * blends its own key and grid, and writes vertices, hit extents and placement values. The order
 * matters: parents come before children in the block list, and the draw pass reads what the block
 * pass left in the work array and in workIndex.
 */
#include "lumet/transform.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "core/byte_order.h"
#include "core/time.h"
#include "lumet/frame_block.h"

namespace Zant::Lumet {

using Zant::Core::CMatrix44;
using Zant::Core::CVector4;

// Copies the bytes instead of casting the pointer, so the address needs no float alignment.
float LumetReadF32(const uint8_t* bytes) {
    float value;
    std::memcpy(&value, bytes, 4);
    return value;
}

uint32_t LumetKeyStart(const uint8_t* key) { return Zant::Core::ReadU32(key + LumetKey::kStartFrame); }
uint16_t LumetKeyFlagsOf(const uint8_t* key) { return Zant::Core::ReadU16(key + LumetKey::kFlags); }

// The outputs are zeroed first, so each early return reports a 0 by 0 grid. The limit of 4
// protects the point array: 4 by 4 cells need 25 corners and 16 centres, exactly its 41 entries.
void LumetGridCells(const LumetColourGrid* grid, int32_t* nc, int32_t* nr) {
    *nc = *nr = 0;
    if (grid == nullptr) return;
    const int32_t c = grid->nc, r = grid->nr;
    if (c <= 0 || r <= 0 || c > kLumetGridMaxCells || r > kLumetGridMaxCells) return;
    *nc = c;
    *nr = r;
}

namespace {

CVector4 Mix(const CVector4& a, const CVector4& b, float c) {
    const float k = 1.0f - c;
    return {a.x * k + b.x * c, a.y * k + b.y * c, a.z * k + b.z * c, a.w * k + b.w * c};
}

CVector4 Mul(const CVector4& a, const CVector4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }

CVector4 ReadVector(const uint8_t* bytes) {
    CVector4 v;
    std::memcpy(&v, bytes, 16);
    return v;
}

// Row-vector convention: the point is multiplied from the left with an implied w of 1, so row 3
// holds the translation. Matrices built here must keep that layout.
CVector4 Transform(float x, float y, float z, const CMatrix44& m) {
    CVector4 out;
    out.x = x * m.row[0].x + y * m.row[1].x + z * m.row[2].x + m.row[3].x;
    out.y = x * m.row[0].y + y * m.row[1].y + z * m.row[2].y + m.row[3].y;
    out.z = x * m.row[0].z + y * m.row[1].z + z * m.row[2].z + m.row[3].z;
    out.w = x * m.row[0].w + y * m.row[1].w + z * m.row[2].w + m.row[3].w;
    return out;
}

void CopyKeyVectors(LumetShapeResult* result, const uint8_t* key) {
    result->rect = ReadVector(key + 16);
    result->pivot = ReadVector(key + 32);
    result->rest = ReadVector(key + 48);
}

// With no source grid the output keeps its old counts, so the caller must have zeroed them
// beforehand. The points are copied whole, whatever the counts say.
void CopyGrid(LumetColourGrid* out, const LumetColourGrid* grid) {
    if (grid == nullptr || out == nullptr) return;
    std::memcpy(out->points, grid->points, sizeof out->points);
    out->nc = grid->nc;
    out->nr = grid->nr;
}

// Accumulated results of one block; entry i belongs to frame.blocks[i]. The block pointer lets a
// lookup confirm that an entry is the wanted one. parentColours points into another entry of the
// same array, so the array must not move while it is in use.
struct BlockWork {
    const LumetNodeConstants* block;
    CVector4 colours[4];
    const CVector4* parentColours;
    float angle;
    float scaleX, scaleY;
};

const uint8_t kZeroKey[kLumetKeySize] = {};
const LumetColourGrid kZeroGrid = {};

}  // namespace

// Expects t between 0 and 1. With e = 10 the exponent is 2, so t = 0.5 gives 0.75 in mode 3 (fast
// start) and 0.25 in mode 4 (slow start). Any mode outside 2 to 6 gives 0, which leaves a blend at
// its first key.
float LumetEase(float t, uint32_t mode, uint16_t e) {
    const float ef = static_cast<float>(e);
    switch (mode) {
        case 2:
            return t;
        case 3:
            return 1.0f - std::pow(1.0f - t, ef / 10.0f + 1.0f);
        case 4:
            return std::pow(t, ef / 10.0f + 1.0f);
        case 5:
            // (e + 1)^x - 1 over e tends to x as e goes to 0.
            if (e == 0) return t;
            // Mirror image of mode 6, one minus its curve at 1 - t. With e = 3 and t = 0.5, mode 6
            // gives (2 - 1) / 3 = 1/3 and this gives 2/3.
            return 1.0f - (std::pow(ef + 1.0f, 1.0f - t) - 1.0f) / ef;
        case 6:
            if (e == 0) return t;
            return (std::pow(ef + 1.0f, t) - 1.0f) / ef;
        default:
            return 0.0f;
    }
}

void LumetInterpolateConstants(LumetConstantsResult* result, const LumetNodeConstants& block) {
    const uint32_t mode = block.attributeW;
    // Modes 0 and 1 hold the current values. Equal start frames also end here, which keeps the
    // division below from having a zero divisor.
    if (mode < 2 || block.startFrame == block.nextStartFrame) {
        for (int i = 0; i < 4; ++i) result->colours[i] = block.colours[i];
        result->value = block.value;
        result->angle = block.angle;
        return;
    }
    // From frame 10 to 20, time 15 gives t = 0.5. There is no clamp, so the block's time has to
    // lie between the two start frames for the blend to stay between the two keys.
    const float t = (block.time - block.startFrame) / (block.nextStartFrame - block.startFrame);
    const float c = LumetEase(t, mode, block.easing);
    for (int i = 0; i < 4; ++i) result->colours[i] = Mix(block.colours[i], block.nextColours[i], c);
    result->value = Mix(block.value, block.nextValue, c);
    // The angle is blended as a plain number with no wrap to the shorter way round: 0 to 6 radians
    // turns almost a full circle.
    result->angle = block.angle * (1.0f - c) + block.nextAngle * c;
}

// Gives the key's shape at the given time: the current key up to its start, the next key from its
// start on, and an eased blend between. The grid counts are cleared first, so a missing grid comes
// out as 0 by 0; its points are then left unset and must not be read.
void LumetInterpolateShape(LumetShapeResult* result, LumetColourGrid* gridResult, const uint8_t* key,
                           const uint8_t* nextKey, const LumetColourGrid* grid, const LumetColourGrid* nextGrid,
                           float time, uint32_t mode) {
    gridResult->nc = gridResult->nr = 0;
    std::memset(result, 0, sizeof *result);
    const uint32_t start = LumetKeyStart(key);
    if (static_cast<float>(start) >= time || nextKey == nullptr || mode < 2) {
        CopyKeyVectors(result, key);
        CopyGrid(gridResult, grid);
        return;
    }
    const uint32_t nextStart = LumetKeyStart(nextKey);
    if (time >= static_cast<float>(nextStart)) {
        CopyKeyVectors(result, nextKey);
        CopyGrid(gridResult, nextGrid);
        return;
    }
    // The two returns above leave only times strictly between the starts, so the span is not zero
    // and t lies between 0 and 1.
    const int32_t span = static_cast<int32_t>(nextStart - start);
    const float t = (time - static_cast<float>(start)) / static_cast<float>(span);
    const float c = LumetEase(t, mode, Zant::Core::ReadU16(key + LumetKey::kEasing));
    result->pivot = Mix(ReadVector(key + 32), ReadVector(nextKey + 32), c);
    result->rest = Mix(ReadVector(key + 48), ReadVector(nextKey + 48), c);
    // A held rectangle jumps at the next key instead of sliding, and the pivot's x and y jump with
    // it. This must follow the pivot blend above, because z and w keep their blended values.
    if (key[LumetKey::kHoldRect] != 0) {
        result->rect = ReadVector(key + 16);
        result->pivot.x = LumetReadF32(key + 32);
        result->pivot.y = LumetReadF32(key + 36);
    } else {
        result->rect = Mix(ReadVector(key + 16), ReadVector(nextKey + 16), c);
    }
    if (grid == nullptr || grid->nc <= 0) return;
    const int32_t points = kLumetGridMaxPoints;
    // Points can be blended index by index only when both grids have the same columns and rows;
    // otherwise one index means two different places. All 41 slots are processed whatever the grid
    // size.
    if (nextGrid != nullptr && nextGrid->nc == grid->nc && nextGrid->nr == grid->nr) {
        for (int32_t i = 0; i < points; ++i) {
            const LumetGridPoint& a = grid->points[i];
            const LumetGridPoint& b = nextGrid->points[i];
            LumetGridPoint& out = gridResult->points[i];
            const float k = 1.0f - c;
            out.offsetX = a.offsetX * k + b.offsetX * c;
            out.offsetY = a.offsetY * k + b.offsetY * c;
            out.texU = a.texU * k + b.texU * c;
            out.texV = a.texV * k + b.texV * c;
            out.r = a.r * k + b.r * c;
            out.g = a.g * k + b.g * c;
            out.b = a.b * k + b.b * c;
            out.a = a.a * k + b.a * c;
        }
    } else {
        // Without a matching next grid, offsets fade to zero, so the points settle on the plain
        // lattice, and colours move towards the one colour at byte 64 of the next key. At c = 0.25
        // an offset of 8 becomes 6.
        const CVector4 target = ReadVector(nextKey + 64);
        for (int32_t i = 0; i < points; ++i) {
            const LumetGridPoint& a = grid->points[i];
            LumetGridPoint& out = gridResult->points[i];
            const float k = 1.0f - c;
            out.offsetX = a.offsetX * k;
            out.offsetY = a.offsetY * k;
            out.texU = a.texU * k;
            out.texV = a.texV * k;
            out.r = a.r * k + target.x * c;
            out.g = a.g * k + target.y * c;
            out.b = a.b * k + target.z * c;
            out.a = a.a * k + target.w * c;
        }
    }
    // These counts are copied without a range check; TransformDrawNode passes them through
    // LumetGridCells before using them.
    gridResult->nc = grid->nc;
    gridResult->nr = grid->nr;
}

namespace {

// One forward pass. Each block stores its list position in workIndex before any child asks for it,
// and a child reads its parent's finished entry, so results build up from root to leaf.
void TransformBlocks(const LumetTransformFrame& frame, BlockWork* work) {
    for (int32_t i = 0; i < frame.blockCount; ++i) {
        LumetNodeConstants* block = frame.blocks[i];
        block->workIndex = i;
        LumetConstantsResult r;
        LumetInterpolateConstants(&r, *block);
        float s, c;
        sincosf(r.angle, &s, &c);
        CMatrix44 local{};
        // Scales, then rotates, then moves. With angle 0, scale 2 by 3 and position (10, 20), the
        // point (1, 1) lands on (12, 23).
        local.row[0] = {r.value.z * c, r.value.z * s, 0.0f, 0.0f};
        local.row[1] = {-r.value.w * s, r.value.w * c, 0.0f, 0.0f};
        local.row[2] = {0.0f, 0.0f, 1.0f, 0.0f};
        local.row[3] = {r.value.x, r.value.y, 0.0f, 1.0f};
        BlockWork& w = work[i];
        w.block = block;
        const BlockWork* parent = nullptr;
        // A parent always comes earlier in the list; one that does not is
        // treated as no parent rather than read from a later, unset entry.
        if (block->parent != nullptr) {
            const int32_t at = block->parent->workIndex;
            // The order of the tests matters: entries from i on are not filled yet, so the index
            // is checked before the entry is read. The pointer comparison then rejects a leftover
            // workIndex that happens to be in range.
            if (at >= 0 && at < i && work[at].block == block->parent) parent = &work[at];
        }
        float inheritedAngle = 0.0f, inheritedX = 1.0f, inheritedY = 1.0f;
        if (parent != nullptr) {
            block->world = Zant::Core::MatrixMultiply(local, parent->block->world);
            inheritedAngle = parent->angle;
            inheritedX = parent->scaleX;
            inheritedY = parent->scaleY;
            // Set even when noInherit is on: that flag affects the block's own colours below,
            // while grid nodes still read the parent's colours through this pointer.
            w.parentColours = parent->colours;
        } else {
            // Only a block without a parent takes the frame's z; its descendants receive it
            // through the world matrix.
            if (frame.worldSpace != 0) local.row[3].z = frame.z;
            block->world = local;
            w.parentColours = nullptr;
        }
        for (int k = 0; k < 4; ++k) w.colours[k] = r.colours[k];
        // The parent's colours are already accumulated, so tints multiply down the chain, corner
        // by corner. For a marked block the product's red, green and blue are doubled, which makes
        // 0.5 neutral (0.5 * 1 * 2 = 1); alpha is left out.
        if (w.parentColours != nullptr && block->noInherit == 0) {
            for (int k = 0; k < 4; ++k) {
                w.colours[k] = Mul(w.colours[k], w.parentColours[k]);
                if (block->marked != 0) {
                    w.colours[k].x *= 2.0f;
                    w.colours[k].y *= 2.0f;
                    w.colours[k].z *= 2.0f;
                }
            }
        }
        // Kept beside the matrix as a plain sum and products, because the signs of the scales
        // cannot be recovered from the lengths of the matrix rows.
        w.angle = inheritedAngle + r.angle;
        w.scaleX = inheritedX * r.value.z;
        w.scaleY = inheritedY * r.value.w;
    }
}

// Returns null for a block that was not in this frame's list. workIndex alone proves nothing, so
// the entry must also point back to the same block.
const BlockWork* FindBlock(const LumetTransformFrame& frame, const BlockWork* work, const LumetNodeConstants* block) {
    if (block == nullptr) return nullptr;
    const int32_t at = block->workIndex;
    if (at >= 0 && at < frame.blockCount && work[at].block == block) return &work[at];
    return nullptr;
}

float Length3(const CVector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Writes corners first, row by row, then one centre per cell. With 2 by 1 cells the stride is 3
// and centres start at 6, so the second cell uses corners 1, 2, 4, 5 and centre 7. Counts must
// come from LumetGridCells, and the vertex buffer must hold all the points.
void TransformGrid(CLumetDrawNode* n, const BlockWork& b, const LumetColourGrid& g, int32_t nc, int32_t nr, float x0,
                   float y0, float w, float h, float uLeft, float vTop, float tw, float th) {
    const CMatrix44& m = b.block->world;
    const uint16_t flags = LumetKeyFlagsOf(n->key);
    const float su = (flags & kLumetKeyMirrorU) != 0 ? -1.0f : 1.0f;
    const float sv = (flags & kLumetKeyMirrorV) != 0 ? -1.0f : 1.0f;
    const uint8_t gridMode = n->key[LumetKey::kGridMode];
    static const CVector4 kWhite[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    const CVector4* q = b.parentColours != nullptr ? b.parentColours : kWhite;
    // Doubling needs both the node's mark and the key's flag, and it applies only in grid mode 0.
    const bool doubled = n->marked != 0 && (flags & kLumetKeyMarked) != 0;
    bool written[kLumetGridMaxPoints] = {};
    const int32_t stride = nc + 1;
    const int32_t centres = stride * (nr + 1);
    for (int32_t r = 0; r < nr; ++r) {
        for (int32_t c = 0; c < nc; ++c) {
            const float dxL = w * static_cast<float>(c) / static_cast<float>(nc);
            const float dxR = w * static_cast<float>(c + 1) / static_cast<float>(nc);
            const float dyT = h * static_cast<float>(r) / static_cast<float>(nr);
            const float dyB = h * static_cast<float>(r + 1) / static_cast<float>(nr);
            const float left = x0 + dxL, right = x0 + dxR, top = y0 + dyT, bottom = y0 + dyB;
            // For a mirrored key the caller has already swapped the edges, so uLeft is the far
            // edge and su walks back from it. A 32 texel wide source at 0 in a 64 texel texture
            // runs from 0.5 down to 0.
            const float uL = uLeft + dxL * su / tw, uR = uLeft + dxR * su / tw;
            const float vT = vTop + dyT * sv / th, vB = vTop + dyB * sv / th;
            const struct {
                int32_t index;
                float x, y, u, v;
            } places[5] = {
                {stride * r + c, left, top, uL, vT},
                {stride * r + c + 1, right, top, uR, vT},
                {stride * (r + 1) + c, left, bottom, uL, vB},
                {stride * (r + 1) + c + 1, right, bottom, uR, vB},
                {centres + nc * r + c, (left + right) * 0.5f, (top + bottom) * 0.5f, (uL + uR) * 0.5f,
                 (vT + vB) * 0.5f},
            };
            for (const auto& p : places) {
                // Neighbouring cells share corners; each point is computed once, by the first cell
                // that reaches it.
                if (written[p.index]) continue;
                written[p.index] = true;
                const LumetGridPoint& point = g.points[p.index];
                // Fraction of the way across and down the shape, used to blend the four parent
                // colours. An empty side gives 0 instead of a division by zero.
                const float fx = w != 0.0f ? (p.x - x0) / w : 0.0f;
                const float fy = h != 0.0f ? (p.y - y0) / h : 0.0f;
                CVector4 colour = {point.r, point.g, point.b, point.a};
                // Mode 0 combines the point colour with the tint and the parent's colours. In
                // other modes the point colour stands as it is, unless tint mode 1 replaces it.
                if (gridMode == 0) {
                    if (n->tintMode == 0) colour = Mul(colour, n->tint);
                    const CVector4 top2 = Mix(q[0], q[1], fx);
                    const CVector4 bottom2 = Mix(q[2], q[3], fx);
                    colour = Mul(colour, Mix(top2, bottom2, fy));
                    if (doubled) {
                        colour.x *= 2.0f;
                        colour.y *= 2.0f;
                        colour.z *= 2.0f;
                    }
                } else if (n->tintMode == 1) {
                    colour = n->tint;
                }
                // The point's offset is added before the matrix, so it turns and scales with the
                // block.
                const CVector4 at = Transform(p.x + point.offsetX, p.y + point.offsetY, n->depth, m);
                LumetVertex& v = n->vertices[p.index];
                v = {at.x, at.y, at.z, colour.x, colour.y, colour.z, colour.w, point.texU / tw + p.u,
                     point.texV / th + p.v};
            }
        }
    }
}

void TransformDrawNode(const LumetTransformFrame& frame, const BlockWork* work, CLumetDrawNode* n) {
    const BlockWork* b = FindBlock(frame, work, n->block);
    if (b == nullptr) return;  // never made by the walk: nothing to place it by
    const CMatrix44& m = b->block->world;
    const uint8_t* key = n->key != nullptr ? n->key : kZeroKey;
    // The empty grid only feeds the shape step; the choice between quad and grid below still tests
    // the node's own pointer.
    const LumetColourGrid* grid = n->grid != nullptr ? n->grid : &kZeroGrid;
    LumetShapeResult shape;
    LumetColourGrid gridResult;
    LumetInterpolateShape(&shape, &gridResult, key, n->nextKey, grid, n->nextGrid, b->block->time, n->attributeW);
    const float rx = shape.rect.x, ry = shape.rect.y, w = shape.rect.z, h = shape.rect.w;
    const float px = shape.pivot.x, py = shape.pivot.y;
    // Stored in texels and before mirroring, so width and height keep the key's signs.
    n->source[0] = rx;
    n->source[1] = ry;
    n->source[2] = w;
    n->source[3] = h;
    n->angle = b->angle;
    // The row lengths below lose the sign, so negative scales are kept as bits: -1 by -2 gives 3.
    // Two negative scales along the parent chain cancel and set no bit.
    n->flip = static_cast<uint8_t>((b->scaleX < 0.0f ? 1 : 0) | (b->scaleY < 0.0f ? 2 : 0));
    n->scale[0] = Length3(m.row[0]);
    n->scale[1] = Length3(m.row[1]);
    n->keyFloat60 = shape.rest.w;
    const float tw = static_cast<float>(n->texWidth), th = static_cast<float>(n->texHeight);
    const uint16_t flags = LumetKeyFlagsOf(key);
    float uLeft = rx / tw, uRight = (rx + w) / tw, vTop = ry / th, vBottom = (ry + h) / th;
    if ((flags & kLumetKeyMirrorU) != 0) std::swap(uLeft, uRight);
    if ((flags & kLumetKeyMirrorV) != 0) std::swap(vTop, vBottom);
    // Puts the pivot at the local origin, so the block rotates and scales around it. A pivot of 16
    // in a width of 32 spans -16 to 16.
    const float x0 = -px, y0 = -py;
    int32_t hookCount = 4;
    if (n->grid == nullptr) {
        if (w == 0.0f || h == 0.0f) n->texture = nullptr;
        // Corner order is top left, top right, bottom left, bottom right, the same as the block
        // colours; the four arrays and the colours must stay in step.
        const float cx[4] = {x0, x0 + w, x0, x0 + w};
        const float cy[4] = {y0, y0, y0 + h, y0 + h};
        const float us[4] = {uLeft, uRight, uLeft, uRight};
        const float vs[4] = {vTop, vTop, vBottom, vBottom};
        if (n->vertices != nullptr) {
            for (int k = 0; k < 4; ++k) {
                const CVector4 at = Transform(cx[k], cy[k], n->depth, m);
                const CVector4& col = b->colours[k];
                n->vertices[k] = {at.x, at.y, at.z, col.x, col.y, col.z, col.w, us[k], vs[k]};
                if (n->nodeId != 0) n->colours[k] = col;
            }
        } else if (n->nodeId != 0) {
            for (int k = 0; k < 4; ++k) n->colours[k] = b->colours[k];
        }
        if (n->nodeId != 0) {
            n->position[0] = m.row[3].x;
            n->position[1] = m.row[3].y;
            n->position[2] = n->depth;
        }
        // Hit extents are relative to the translation of the first block in the list. The list
        // cannot be empty here, since this node's block was found in it.
        const CMatrix44& root = frame.blocks[0]->world;
        const uint8_t kind = key[LumetKey::kHitKind];
        // A circle: slot 0 is the centre, and slot 1 holds the radius twice. The radius is the
        // full transformed width, not half of it: width 10 at scale 2 gives 20. Slots 2 and 3 are
        // not written.
        if (kind == 2) {
            const CVector4 centre = Transform(0.0f, 0.0f, 0.0f, m);
            const CVector4 edge = Transform(w, 0.0f, 0.0f, m);
            const float radius = std::hypot(edge.x - centre.x, edge.y - centre.y);
            n->extents[0][0] = centre.x - root.row[3].x;
            n->extents[0][1] = centre.y - root.row[3].y;
            n->extents[1][0] = radius;
            n->extents[1][1] = radius;
        } else if (kind != 0) {
            // Other nonzero kinds store all four corners, taken at local depth 0 and not at the
            // node's depth.
            for (int k = 0; k < 4; ++k) {
                const CVector4 at = Transform(cx[k], cy[k], 0.0f, m);
                n->extents[k][0] = at.x - root.row[3].x;
                n->extents[k][1] = at.y - root.row[3].y;
            }
        }
    } else {
        if (w == 0.0f || h == 0.0f) n->texture = nullptr;
        int32_t nc, nr;
        // The blended grid can have the next key's size, while the vertex buffer has a fixed
        // count. Comparing the two keeps the writes inside the buffer; if it is too small, the
        // vertices are left as they were.
        LumetGridCells(&gridResult, &nc, &nr);
        int32_t ownC, ownR;
        LumetGridCells(n->grid, &ownC, &ownR);
        if (n->vertices != nullptr && nc * nr != 0 && n->vertexCount >= LumetGridVertexCount(nc, nr)) {
            TransformGrid(n, *b, gridResult, nc, nr, x0, y0, w, h, uLeft, vTop, tw, th);
        }
        // Twelve per cell of the node's own grid, even when the shape came from the next one. This
        // is not the vertex count: 2 by 1 cells give 24 here but have 8 vertices.
        hookCount = 12 * ownC * ownR;
    }
    if (frame.hook != nullptr) {
        // The hook gets the addresses of local copies, so a changed pointer or count does not
        // reach the node, though edits to the vertices themselves do. The pointer may be null. A
        // return of 1 hides the node.
        LumetVertex* vertices = n->vertices;
        int32_t count = hookCount;
        if (frame.hook(frame.player, &vertices, &count) == 1) {
            n->hidden = 1;
            n->texture = nullptr;
        }
    }
}

}  // namespace

void LumetTransformNodes(const LumetTransformFrame& frame) {
    if (frame.blockCount <= 0 || frame.blocks == nullptr) return;
    constexpr int32_t kOnStack = 128;
    BlockWork onStack[kOnStack];
    BlockWork* work = onStack;
    // Up to 128 blocks fit in the stack array; longer lists take frame memory, which is not
    // released here.
    if (frame.blockCount > kOnStack) {
        work = static_cast<BlockWork*>(LumetFrameAllocA(sizeof(BlockWork) * size_t(frame.blockCount), 16));
        if (work == nullptr) return;  // no frame memory: the nodes keep last frame's nothing
    }
    TransformBlocks(frame, work);
    for (int32_t i = 0; i < frame.drawCount; ++i) TransformDrawNode(frame, work, frame.drawNodes[i]);
}

// ---- Random source ----------------------------------------------------------

namespace {

// MT19937 with the reference tempering; constant-initialised, so a thread
// that never seeded it starts from the standard default seed on first use.
struct MtState {
    uint32_t words[624];
    uint32_t index;
    uint32_t seeded;
};
// One state per thread means no locking, but also that a sequence depends on which thread makes
// the draws.
constinit thread_local MtState t_Random = {};

void Seed(MtState& s, uint32_t seed) {
    s.words[0] = seed;
    for (uint32_t i = 1; i < 624; ++i) s.words[i] = 1812433253u * (s.words[i - 1] ^ (s.words[i - 1] >> 30)) + i;
    // Marks the words as used up, so the first draw runs Twist before reading any.
    s.index = 624;
    s.seeded = 1;
}

// Works in place, and the order matters: from i = 227 on, the word 397 places ahead wraps round to
// one already renewed in this pass.
void Twist(MtState& s) {
    for (uint32_t i = 0; i < 624; ++i) {
        const uint32_t y = (s.words[i] & 0x80000000u) | (s.words[(i + 1) % 624] & 0x7fffffffu);
        s.words[i] = s.words[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908b0dfu : 0u);
    }
    s.index = 0;
}

}  // namespace

// Keeping 24 bits lets the integer convert to float exactly. Both 0 and 1 can occur, so a caller
// that scales the result to an index must handle the top end.
float LumetRandomUnit(uint32_t r) {
    constexpr uint32_t kBits = 0x33800001u;  // one unit above 2^-24: the largest draw rounds to 1.0
    float unit;
    std::memcpy(&unit, &kBits, 4);
    return static_cast<float>(r & 0xFFFFFFu) * unit;
}

namespace {
const auto Scale = LumetRandomUnit;
}  // namespace

uint32_t LumetRandomNext() {
    MtState& s = t_Random;
    if (s.seeded == 0) Seed(s, 5489u);
    if (s.index >= 624) Twist(s);
    // The mixing below changes a local copy; the stored word must stay raw because the next Twist
    // builds on it.
    uint32_t y = s.words[s.index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

// Seeds from the given value and affects the calling thread alone; the same seed repeats the same
// sequence.
void LumetSeedRandom(uint32_t seed) { Seed(t_Random, seed); }

void SeedLumetWorkerRandom() {
    Seed(t_Random, 5489u);
    // The counter is cut to its low 32 bits, and seeding rewrites the whole state, so the sequence
    // that follows depends on this value.
    Seed(t_Random, static_cast<uint32_t>(::GetPerformanceCounter()));
}

float LumetRandomFloat() { return Scale(LumetRandomNext()); }

// The draws go into named variables to fix their order: the first ends up in w and the last in x.
// Drawing directly inside the braces would run left to right and reverse the components.
CVector4 LumetRandomVector() {
    const uint32_t r1 = LumetRandomNext();
    const uint32_t r2 = LumetRandomNext();
    const uint32_t r3 = LumetRandomNext();
    const uint32_t r4 = LumetRandomNext();
    return {Scale(r4), Scale(r3), Scale(r2), Scale(r1)};
}

}  // namespace Zant::Lumet
