// Effect transform math: easing, the block and shape interpolations, the
// world matrices and accumulated values down the block chain, quad and grid
// vertices with their mirror bits and hook, and the random source's edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lumet/transform.h"
#include "tests/fixtures/lumet_writer.h"

namespace {

using namespace Zant::Lumet;
using Zant::Core::CVector4;
using fixtures::LumetGridDesc;
using fixtures::LumetKeyDesc;

// Checks the effect math on the processor alone, against numbers worked out by hand. Easing turns
// a time share into a factor, the two interpolations mix a pair of keys by such a factor, and the
// node transform carries the mixed values down a chain of blocks into vertices, mirror bits and
// hit extents. Scene owns the blocks, nodes, keys and vertices that one transform call reads and
// writes, and the tests read the results from the nodes. The random source keeps its state between
// calls, so its test seeds it before drawing.
struct EaseCase {
    const char* name;
    uint32_t mode;
    uint16_t e;
    float t;
    float expected;
};

class LumetEasing : public ::testing::TestWithParam<EaseCase> {};

TEST_P(LumetEasing, GivesTheFactorOfItsMode) {
    const EaseCase& c = GetParam();
    const float f = LumetEase(c.t, c.mode, c.e);
    EXPECT_TRUE(std::isfinite(f));
    EXPECT_NEAR(f, c.expected, 1e-5f);
}

// At t 0.5, strength 10 squares: easing in gives 0.5 x 0.5 = 0.25 and easing out gives 1 - 0.25 =
// 0.75. The exponential pair at strength 1 gives about 0.4142 in and 0.5858 out, which add up to
// 1. Strength 0 must fall back to the plain share in all four curves, and strength 40 must still
// meet its end points. A mode outside the table's known ones gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, LumetEasing,
    ::testing::Values(EaseCase{"LinearQuarter", 2, 7, 0.25f, 0.25f},
                      EaseCase{"EaseOutStrengthZeroIsLinear", 3, 0, 0.25f, 0.25f},
                      EaseCase{"EaseOutStrengthTen", 3, 10, 0.5f, 0.75f},
                      EaseCase{"EaseInStrengthTenIsSquare", 4, 10, 0.5f, 0.25f},
                      EaseCase{"EaseInStrengthZeroIsLinear", 4, 0, 0.7f, 0.7f},
                      EaseCase{"ExpOutStrengthOne", 5, 1, 0.5f, 2.0f - std::sqrt(2.0f)},
                      EaseCase{"ExpInStrengthOne", 6, 1, 0.5f, std::sqrt(2.0f) - 1.0f},
                      EaseCase{"ExpOutStrengthZeroIsLinear", 5, 0, 0.3f, 0.3f},
                      EaseCase{"ExpInStrengthZeroIsLinear", 6, 0, 0.3f, 0.3f},
                      EaseCase{"ExpInEndsAtOne", 6, 40, 1.0f, 1.0f},
                      EaseCase{"ExpOutStartsAtZero", 5, 40, 0.0f, 0.0f},
                      EaseCase{"UnknownModeIsZero", 9, 10, 0.5f, 0.0f}),
    [](const ::testing::TestParamInfo<EaseCase>& info) { return std::string(info.param.name); });

// Everything not set here is zero, the easing strength included, so mode 4 acts as a straight line
// in the test below.
LumetNodeConstants BlockBetween(uint8_t mode, float time, float start, float next) {
    LumetNodeConstants b{};
    b.attributeW = mode;
    b.time = time;
    b.startFrame = start;
    b.nextStartFrame = next;
    for (int i = 0; i < 4; ++i) {
        // Red runs from 0 to 1, so the mixed red is the share of the next key itself. The other
        // channels start and end elsewhere to show that each is mixed from its own pair.
        b.colours[i] = {0.0f, 0.2f, 1.0f, 1.0f};
        b.nextColours[i] = {1.0f, 0.6f, 0.0f, 0.0f};
    }
    b.value = {10.0f, 20.0f, 1.0f, 1.0f};
    b.nextValue = {30.0f, 40.0f, 3.0f, 5.0f};
    b.angle = 0.0f;
    b.nextAngle = 2.0f;
    return b;
}

TEST(LumetInterpolateConstants, ModeAndKeyFramesDecideTheMix) {
    struct Case {
        const char* name;
        uint8_t mode;
        float time, start, next;
        float c;  // expected share of the next key
    };
    // The share is (time - start) / (next - start): 15 between 10 and 20 gives 0.5. Equal start
    // frames would divide by zero and must give 0. A time of 30 gives 2.0, which carries value.x
    // on to 10 + 20 x 2 = 50.
    const Case cases[] = {{"Mode2Halfway", 2, 15, 10, 20, 0.5f},  {"Mode1KeepsCurrent", 1, 15, 10, 20, 0.0f},
                          {"Mode0KeepsCurrent", 0, 18, 10, 20, 0.0f}, {"SameStartFrames", 2, 15, 10, 10, 0.0f},
                          {"Mode4Strength0", 4, 12, 10, 20, 0.2f},    {"BeyondNextNotClamped", 2, 30, 10, 20, 2.0f}};
    for (const Case& c : cases) {
        const LumetNodeConstants b = BlockBetween(c.mode, c.time, c.start, c.next);
        LumetConstantsResult r;
        LumetInterpolateConstants(&r, b);
        EXPECT_NEAR(r.colours[2].x, c.c, 1e-5f) << c.name;
        EXPECT_NEAR(r.colours[2].y, 0.2f + 0.4f * c.c, 1e-5f) << c.name;
        EXPECT_NEAR(r.value.x, 10.0f + 20.0f * c.c, 1e-4f) << c.name;
        EXPECT_NEAR(r.value.w, 1.0f + 4.0f * c.c, 1e-5f) << c.name;
        EXPECT_NEAR(r.angle, 2.0f * c.c, 1e-5f) << c.name;
    }
}

// Copies the bytes into a real grid object, so the result outlives the byte vector and is properly
// aligned. The fixture must supply at least sizeof(LumetColourGrid) bytes in that type's layout.
LumetColourGrid GridOf(const LumetGridDesc& desc) {
    const std::vector<uint8_t> bytes = fixtures::LumetGridBytes(desc);
    LumetColourGrid g;
    std::memcpy(&g, bytes.data(), sizeof g);
    return g;
}

TEST(LumetInterpolateShape, KeysHoldRectangleAndGridsFollowTheRules) {
    LumetKeyDesc a;
    a.start = 10;
    a.params[0] = 0;
    a.params[2] = 32;
    a.params[4] = 4;
    a.value[0] = 0;
    a.attributeW = 2;
    // Starts as a copy, so the two keys differ only in the fields set below.
    LumetKeyDesc b = a;
    b.start = 20;
    b.params[0] = 16;
    b.params[2] = 64;
    b.params[4] = 8;
    b.value[0] = 100;
    b.float60 = 6;
    // The target colour is used only when the grids cannot be mixed point by point; red 0 and
    // alpha 0.5 give the 0.5 and 0.75 expected further down.
    b.target[0] = 0.0f;
    b.target[3] = 0.5f;
    const std::vector<uint8_t> ka = fixtures::LumetKeyBytes(a), kb = fixtures::LumetKeyBytes(b);
    LumetKeyDesc held = a;
    held.holdRect = 1;
    const std::vector<uint8_t> kh = fixtures::LumetKeyBytes(held);

    LumetShapeResult r;
    LumetColourGrid g;
    // Time 15 lies halfway between starts 10 and 20, so each field is the mean of its two keys:
    // rect.x (0 + 16) / 2 = 8, rect.z (32 + 64) / 2 = 48. Without grids the output grid is marked
    // empty by a column count of 0.
    LumetInterpolateShape(&r, &g, ka.data(), kb.data(), nullptr, nullptr, 15.0f, 2);
    EXPECT_FLOAT_EQ(r.rect.x, 8.0f);
    EXPECT_FLOAT_EQ(r.rect.z, 48.0f);
    EXPECT_FLOAT_EQ(r.pivot.x, 6.0f);
    EXPECT_FLOAT_EQ(r.pivot.z, 50.0f);
    EXPECT_FLOAT_EQ(r.rest.w, 3.0f);
    EXPECT_EQ(g.nc, 0);

    // The hold-rectangle flag keeps rectangle and pivot, the value still moves.
    LumetInterpolateShape(&r, &g, kh.data(), kb.data(), nullptr, nullptr, 15.0f, 2);
    EXPECT_FLOAT_EQ(r.rect.x, 0.0f);
    EXPECT_FLOAT_EQ(r.rect.z, 32.0f);
    EXPECT_FLOAT_EQ(r.pivot.x, 4.0f);
    EXPECT_FLOAT_EQ(r.pivot.z, 50.0f);

    // No next key, a time at or before the current key, mode 1, or a time at
    // or past the next key: one key's values unchanged.
    struct Whole {
        const char* name;
        const uint8_t* next;
        float time;
        uint32_t mode;
        float rectX;
    };
    // Past the next key the result stays at 16, unlike LumetInterpolateConstants, which runs on
    // beyond it. Mode 1 is taken from the argument, as the key itself still says 2.
    const Whole wholes[] = {{"NoNext", nullptr, 15, 2, 0}, {"AtCurrent", kb.data(), 10, 2, 0},
                            {"Mode1", kb.data(), 15, 1, 0}, {"AtNext", kb.data(), 20, 2, 16},
                            {"PastNext", kb.data(), 25, 2, 16}};
    for (const Whole& w : wholes) {
        LumetInterpolateShape(&r, &g, ka.data(), w.next, nullptr, nullptr, w.time, w.mode);
        EXPECT_FLOAT_EQ(r.rect.x, w.rectX) << w.name;
    }

    // Grids: equal layouts mix point by point; otherwise the offsets shrink
    // and the colours fade to the next key's colour at 64.
    LumetGridDesc ga{1, 1, {}}, gb{1, 1, {}}, gc{2, 1, {}};
    // A grid of one cell has four lattice corners and one centre, so index 4 is the centre.
    ga.points.assign(5, {});
    gb.points.assign(5, {});
    ga.points[4] = {4, 8, 2, 0, 1, 0, 0, 1};
    gb.points[4] = {8, 0, 4, 0, 0, 1, 0, 0};
    const LumetColourGrid gridA = GridOf(ga), gridB = GridOf(gb), gridC = GridOf(gc);
    // Equal layouts give the mean of the two centres: offset (4 + 8) / 2 = 6, red and alpha (1 +
    // 0) / 2 = 0.5.
    LumetInterpolateShape(&r, &g, ka.data(), kb.data(), &gridA, &gridB, 15.0f, 2);
    EXPECT_EQ(g.nc, 1);
    EXPECT_FLOAT_EQ(g.points[4].offsetX, 6.0f);
    EXPECT_FLOAT_EQ(g.points[4].r, 0.5f);
    EXPECT_FLOAT_EQ(g.points[4].a, 0.5f);
    // One column against two cannot be paired, so the current layout stays. Its offsets are
    // multiplied by 1 - 0.5: 4 becomes 2 and the texture offset 2 becomes 1. Alpha goes from 1
    // halfway to the target 0.5, which is 0.75.
    LumetInterpolateShape(&r, &g, ka.data(), kb.data(), &gridA, &gridC, 15.0f, 2);
    EXPECT_EQ(g.nc, 1);
    EXPECT_FLOAT_EQ(g.points[4].offsetX, 2.0f);
    EXPECT_FLOAT_EQ(g.points[4].texU, 1.0f);
    EXPECT_FLOAT_EQ(g.points[4].r, 0.5f);
    EXPECT_FLOAT_EQ(g.points[4].a, 0.75f);
    // Without a next key the current grid comes through unshrunk.
    LumetInterpolateShape(&r, &g, ka.data(), nullptr, &gridA, nullptr, 15.0f, 2);
    EXPECT_EQ(g.nc, 1);
    EXPECT_FLOAT_EQ(g.points[4].offsetX, 4.0f);
}

// A chain of blocks (root first) and draw nodes over them, as the walk
// leaves them.
struct Scene {
    // Sized once in the constructor. The block list, the parent links and the nodes point at its
    // elements, so it must not grow afterwards, and a copied Scene would still point into the
    // first one.
    std::vector<LumetNodeConstants> blocks;
    std::vector<LumetNodeConstants*> blockList;
    std::vector<CLumetDrawNode> nodes;
    std::vector<CLumetDrawNode*> nodeList;
    std::vector<std::vector<LumetVertex>> vertices;
    // May grow freely: moving an inner vector keeps its heap buffer, so the key pointers held by
    // the nodes stay valid.
    std::vector<std::vector<uint8_t>> keys;

    explicit Scene(size_t blockCount) : blocks(blockCount) {
        for (size_t i = 0; i < blockCount; ++i) {
            LumetNodeConstants& b = blocks[i];
            // Current and next are set alike, so no mix between them can change the result,
            // whatever the mode or time.
            for (int k = 0; k < 4; ++k) b.colours[k] = b.nextColours[k] = {1, 1, 1, 1};
            b.value = b.nextValue = {0, 0, 1, 1};
            // Block 0 is the root, and each later block hangs from the one before it, so Scene(3)
            // is a chain three deep.
            b.parent = i == 0 ? nullptr : &blocks[i - 1];
            blockList.push_back(&b);
        }
    }
    void setValue(size_t i, float x, float y, float sx, float sy, float angle) {
        blocks[i].value = blocks[i].nextValue = {x, y, sx, sy};
        blocks[i].angle = blocks[i].nextAngle = angle;
    }
    // Hands out a reference that must survive later calls, because tests add a second node and go
    // on using the first.
    CLumetDrawNode& addNode(size_t block, const LumetKeyDesc& key, int vertexCount) {
        keys.push_back(fixtures::LumetKeyBytes(key));
        // Room for 16 keeps the elements in place. A 17th node would reallocate the vector and
        // break the pointers in nodeList and the references already returned.
        nodes.reserve(16);
        vertices.reserve(16);
        nodes.push_back(CLumetDrawNode{});
        CLumetDrawNode& n = nodes.back();
        n.block = &blocks[block];
        n.key = keys.back().data();
        // Texture coordinates in the tests are texels over 64, so texel 16 comes out as 0.25.
        n.texWidth = n.texHeight = 64;
        n.tintMode = 255;
        n.texture = reinterpret_cast<CLumetResTex*>(&blocks[0]);  // only its presence matters here
        vertices.emplace_back(static_cast<size_t>(vertexCount), LumetVertex{});
        n.vertices = vertexCount > 0 ? vertices.back().data() : nullptr;
        n.vertexCount = vertexCount;
        nodeList.push_back(&n);
        return n;
    }
    // Can be called again on the same scene after a block is changed; the nodes are rewritten in
    // place.
    void run(LumetVertexHook hook = nullptr) {
        LumetTransformFrame frame{blockList.data(), static_cast<int32_t>(blockList.size()), nodeList.data(),
                                  static_cast<int32_t>(nodeList.size()), 0, 0.0f, hook, nullptr};
        LumetTransformNodes(frame);
    }
};

// The first two params, the rectangle's origin in the texture, are left at their defaults; the
// size and then the pivot follow.
LumetKeyDesc QuadKey(float w, float h, float px = 0, float py = 0) {
    LumetKeyDesc k;
    k.params[2] = w;
    k.params[3] = h;
    k.params[4] = px;
    k.params[5] = py;
    return k;
}

TEST(LumetTransformNodes, ChildOfARotatedScaledParentChainsItsMatrix) {
    // Three blocks, so the node hangs from a child whose parent is itself below the root.
    Scene s(3);
    s.setValue(1, 100, 50, 2, 1, static_cast<float>(M_PI / 2));
    s.setValue(2, 10, 0, 1, 1, 0.0f);
    CLumetDrawNode& n = s.addNode(2, QuadKey(4, 2), 4);
    n.nodeId = 7;
    s.run();
    // The child's origin: (10, 0) scaled by 2 in x, turned by 90 degrees, moved by (100, 50).
    EXPECT_NEAR(n.position[0], 100.0f, 1e-4f);
    EXPECT_NEAR(n.position[1], 70.0f, 1e-4f);
    EXPECT_NEAR(n.angle, static_cast<float>(M_PI / 2), 1e-6f);
    EXPECT_NEAR(n.scale[0], 2.0f, 1e-5f);
    EXPECT_NEAR(n.scale[1], 1.0f, 1e-5f);
    // Top right corner (4, 0) of the child.
    EXPECT_NEAR(n.vertices[1].x, 100.0f, 1e-4f);
    EXPECT_NEAR(n.vertices[1].y, 78.0f, 1e-4f);
    // Bottom left corner: (10, 2) scales to (20, 2), and the quarter turn makes its x -2, so 100 -
    // 2 = 98.
    EXPECT_NEAR(n.vertices[2].x, 98.0f, 1e-4f);
}

TEST(LumetTransformNodes, MirrorBitsFollowTheSignOfTheAccumulatedScale) {
    struct Case {
        float parentX, parentY, childX, childY;
        uint8_t flip;
    };
    // Bit 1 stands for a negative x scale and bit 2 for a negative y scale, judged on the product
    // down the chain: -1 x -2 = 2 is positive, so two mirrors cancel and no bit is set.
    const Case cases[] = {{1, 1, 1, 1, 0},  {-1, 1, 1, 1, 1},   {-1, 1, -2, 1, 0},
                          {1, -1, 1, 1, 2}, {-1, -1, 1, 1, 3}, {1, 1, 1, -0.5f, 2}};
    for (const Case& c : cases) {
        Scene s(3);
        s.setValue(1, 0, 0, c.parentX, c.parentY, 0);
        s.setValue(2, 0, 0, c.childX, c.childY, 0);
        CLumetDrawNode& n = s.addNode(2, QuadKey(4, 4), 4);
        s.run();
        EXPECT_EQ(n.flip, c.flip) << c.parentX << " " << c.parentY << " " << c.childX << " " << c.childY;
    }
}

TEST(LumetTransformNodes, QuadCornersTextureMirrorsAndZeroWidth) {
    Scene s(2);
    LumetKeyDesc k = QuadKey(16, 8, 8, 4);
    // The rectangle starts at texel (16, 32) and measures 16 by 8: u runs from 16 / 64 = 0.25 to
    // 32 / 64 = 0.5, and v from 0.5 to 40 / 64 = 0.625. With the pivot at (8, 4) the corners lie
    // between (-8, -4) and (8, 4).
    k.params[0] = 16;
    k.params[1] = 32;
    k.flags = 1;  // mirror u
    CLumetDrawNode& mirrored = s.addNode(1, k, 4);
    // Shares the block with the first node, which shows that losing the texture affects this node
    // alone.
    CLumetDrawNode& empty = s.addNode(1, QuadKey(0, 8), 4);
    s.run();
    // Corners about the pivot, u exchanged left to right.
    EXPECT_FLOAT_EQ(mirrored.vertices[0].x, -8.0f);
    EXPECT_FLOAT_EQ(mirrored.vertices[3].y, 4.0f);
    EXPECT_FLOAT_EQ(mirrored.vertices[0].u, 0.5f);
    EXPECT_FLOAT_EQ(mirrored.vertices[1].u, 0.25f);
    EXPECT_FLOAT_EQ(mirrored.vertices[0].v, 0.5f);
    EXPECT_FLOAT_EQ(mirrored.vertices[2].v, 0.625f);
    EXPECT_NE(mirrored.texture, nullptr);
    // Width 0: no texture, vertices still written.
    EXPECT_EQ(empty.texture, nullptr);
    EXPECT_FLOAT_EQ(empty.vertices[2].y, 8.0f);
    EXPECT_FLOAT_EQ(empty.vertices[2].a, 1.0f);
}

TEST(LumetTransformNodes, ColoursMultiplyDownTheChainUnlessCut) {
    Scene s(3);
    for (int k = 0; k < 4; ++k) {
        s.blocks[1].colours[k] = s.blocks[1].nextColours[k] = {0.5f, 0.5f, 0.5f, 0.5f};
        s.blocks[2].colours[k] = s.blocks[2].nextColours[k] = {0.5f, 1.0f, 1.0f, 1.0f};
    }
    s.blocks[2].marked = 1;
    CLumetDrawNode& n = s.addNode(2, QuadKey(4, 4), 4);
    s.run();
    EXPECT_FLOAT_EQ(n.vertices[0].r, 0.5f);  // 0.5 x 0.5, doubled by the marked flag
    EXPECT_FLOAT_EQ(n.vertices[0].g, 1.0f);
    EXPECT_FLOAT_EQ(n.vertices[0].a, 0.5f);  // alpha is not doubled
    s.blocks[2].noInherit = 1;
    s.run();
    // With the chain cut, the block's own red of 0.5 comes out undoubled although the marked flag
    // is still set, and alpha is its own 1.0.
    EXPECT_FLOAT_EQ(n.vertices[0].r, 0.5f);
    EXPECT_FLOAT_EQ(n.vertices[0].a, 1.0f);
}

// The hook is a plain function pointer and cannot capture, so it reports through this variable. A
// value of -1 means it has not been called.
int32_t g_HookCount = -1;
// Returning 0 leaves the node visible.
int32_t CountingHook(CLumetPlayer*, LumetVertex**, int32_t* count) {
    g_HookCount = *count;
    return 0;
}
int32_t HidingHook(CLumetPlayer*, LumetVertex**, int32_t*) { return 1; }

TEST(LumetTransformNodes, TwoByTwoGridWritesThirteenVerticesAndPassesFortyEight) {
    Scene s(2);
    LumetGridDesc desc{2, 2, {}};
    desc.points.assign(13, {});
    // The last cell's centre lies at (24, 12), and the offsets move it to (25, 14). Its u is (24 +
    // 8) / 64 = 0.5, while v stays at 12 / 64 = 0.1875.
    desc.points[12] = {1, 2, 8, 0, 0.5f, 0.5f, 0.5f, 1};  // centre of the last cell
    const LumetColourGrid grid = GridOf(desc);
    LumetKeyDesc k = QuadKey(32, 16);
    k.params[2] = 32;
    CLumetDrawNode& n = s.addNode(1, k, 13);
    // The node keeps only a pointer, so the grid has to live through both runs.
    n.grid = &grid;
    for (LumetVertex& v : s.vertices.back()) v.z = -99.0f;  // marks a vertex not written
    g_HookCount = -1;
    s.run(CountingHook);
    // The hook is given the count for drawing, not the 13 stored vertices: 4 cells of 4 triangles
    // with 3 corners each make 48.
    EXPECT_EQ(g_HookCount, 48);
    for (int i = 0; i < 13; ++i) EXPECT_NE(n.vertices[i].z, -99.0f) << i;
    // Lattice: 3 x 3 row after row, then the four centres.
    const struct {
        int index;
        float x, y, u, v;
    } expected[] = {{0, 0, 0, 0, 0},         {2, 32, 0, 0.5f, 0},         {4, 16, 8, 0.25f, 0.125f},
                    {6, 0, 16, 0, 0.25f},    {8, 32, 16, 0.5f, 0.25f},     {9, 8, 4, 0.125f, 0.0625f},
                    {12, 25, 14, 0.5f, 0.1875f}};
    for (const auto& e : expected) {
        EXPECT_FLOAT_EQ(n.vertices[e.index].x, e.x) << e.index;
        EXPECT_FLOAT_EQ(n.vertices[e.index].y, e.y) << e.index;
        EXPECT_FLOAT_EQ(n.vertices[e.index].u, e.u) << e.index;
        EXPECT_FLOAT_EQ(n.vertices[e.index].v, e.v) << e.index;
    }
    EXPECT_FLOAT_EQ(n.vertices[12].r, 0.5f);
    // A hook that returns 1 hides the node and takes its texture.
    s.run(HidingHook);
    EXPECT_EQ(n.hidden, 1);
    EXPECT_EQ(n.texture, nullptr);
}

TEST(LumetTransformNodes, OversizedGridWritesNothingPastItsVertices) {
    Scene s(2);
    LumetGridDesc desc{5, 4, {}};  // more columns than a grid holds
    const LumetColourGrid grid = GridOf(desc);
    // The node has room for a single vertex, so writing out a grid of this size would overrun it.
    CLumetDrawNode& n = s.addNode(1, QuadKey(8, 8), 1);
    n.grid = &grid;
    n.vertices[0].z = -5.0f;
    s.run();
    EXPECT_FLOAT_EQ(n.vertices[0].z, -5.0f);
}

TEST(LumetTransformNodes, HitShapeExtentsAreRelativeToTheRoot) {
    Scene s(2);
    // The root's shift of (100, 100) must not appear in the extents; with it the first corner
    // would be at (106, 118).
    s.setValue(0, 100, 100, 1, 1, 0);
    s.setValue(1, 10, 20, 1, 1, 0);
    LumetKeyDesc quad = QuadKey(8, 4, 4, 2);
    quad.hitKind = 1;
    LumetKeyDesc circle = QuadKey(6, 6, 3, 3);
    circle.hitKind = 2;
    CLumetDrawNode& q = s.addNode(1, quad, 4);
    CLumetDrawNode& c = s.addNode(1, circle, 4);
    s.run();
    // The quad's corners are the child's place less the pivot, (10 - 4, 20 - 2) = (6, 18), and
    // that plus the size, (14, 22).
    EXPECT_FLOAT_EQ(q.extents[0][0], 6.0f);
    EXPECT_FLOAT_EQ(q.extents[0][1], 18.0f);
    EXPECT_FLOAT_EQ(q.extents[3][0], 14.0f);
    EXPECT_FLOAT_EQ(q.extents[3][1], 22.0f);
    // For the circle the first pair is the centre, here the child's own place, and the next entry
    // is 6, equal to the full width and not half of it.
    EXPECT_FLOAT_EQ(c.extents[0][0], 10.0f);
    EXPECT_FLOAT_EQ(c.extents[0][1], 20.0f);
    EXPECT_FLOAT_EQ(c.extents[1][0], 6.0f);
}

TEST(LumetRandom, DrawsFollowTheStandardGeneratorAndScaleTo24Bits) {
    // 5489 is the default seed of std::mt19937, so the reference needs none. A thousand draws pass
    // the generator's 624 words of state, so its refill is checked as well.
    LumetSeedRandom(5489u);
    std::mt19937 reference;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(LumetRandomNext(), reference()) << i;
    // Edges of the scaling: the mask drops the top byte; the largest draw is 1.0.
    struct Case {
        uint32_t draw;
        float expected;
    };
    const Case cases[] = {{0u, 0.0f},
                          {1u, 5.9604652e-08f},
                          {0x00FFFFFFu, 1.0f},
                          {0xFF000000u, 0.0f},
                          {0xFFFFFFFFu, 1.0f},
                          {0x00800000u, 0.50000006f}};  // the unit is a hair above 2^-24
    // Exact equality is meant: the cases pin the rounding of the scale factor, which a tolerance
    // would hide.
    for (const Case& c : cases) EXPECT_EQ(LumetRandomUnit(c.draw), c.expected) << c.draw;
    // A vector holds four draws in reverse.
    LumetSeedRandom(77u);
    std::mt19937 again(77u);
    // Declarators in one statement are initialised from left to right, so r1 is the first draw.
    const uint32_t r1 = again(), r2 = again(), r3 = again(), r4 = again();
    const CVector4 v = LumetRandomVector();
    EXPECT_EQ(v.x, LumetRandomUnit(r4));
    EXPECT_EQ(v.y, LumetRandomUnit(r3));
    EXPECT_EQ(v.z, LumetRandomUnit(r2));
    EXPECT_EQ(v.w, LumetRandomUnit(r1));
    // Matching the fifth reference draw shows that the vector used up exactly four.
    EXPECT_EQ(LumetRandomFloat(), LumetRandomUnit(again()));
}

}  // namespace
