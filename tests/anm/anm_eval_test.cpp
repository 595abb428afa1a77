// Track evaluation into quads, the draw queue, and the managers' placement
// on the screen and in the world, as the 2D draw interface receives them.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "tests/anm/anm_test_util.h"

namespace {

using anmtest::AnmTest;
using anmtest::IndexOf;
using anmtest::Recorded;
using fixtures::AnmKeyDesc;
using fixtures::AnmRecordDesc;

constexpr uint16_t kEntry = 700;

// The key's parameter and colour set keep their defaults here; a test that needs them sets them on
// the finished record.
AnmKeyDesc DrawKey(int16_t frame, int16_t sprite, int16_t transform, uint8_t control = 0, uint8_t action = 0) {
    AnmKeyDesc key;
    key.frame = frame;
    key.control = control;
    key.action = action;
    key.sprite = sprite;
    key.transform = transform;
    return key;
}

// Animation 1: a long control track and a drawing root with one key showing
// sprite 0 (16 x 8, pivot (4, 2)) at (10, 20).
AnmRecordDesc OneSprite(uint16_t id = kEntry) {
    AnmRecordDesc r;
    r.id = id;
    r.anims = {{1, 0}};
    r.keys = anmtest::ControlKeys({{0, 1}, {100, 5}});
    // The control track holds keys 0 and 1, so the drawing key is keys[2], the index the tests
    // below use to change it.
    r.keys.push_back(DrawKey(0, 0, 0));
    r.headers = {{0, 0, 0, 2}, {0, 0, 2, 1}};
    // The last three values are width 16, height 8 and priority 3.
    r.sprites = {{0, 0, 0, 0, 0, 0, 0, 0, 16, 8, 3}};
    r.transforms = {{10, 20, 0}};
    r.points = {{4, 2}};
    r.images = {{0, 16, 8, std::vector<uint32_t>(128, 0xFF0000FFu)}};
    return r;
}

using Corners = std::array<std::array<float, 2>, 4>;

// Compares in the quad's own corner order, so a flip that only swaps corners of the same rectangle
// still shows.
void ExpectCorners(const stcAnmQuad& quad, const Corners& expected) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(quad.points[i][0], expected[i][0], 1e-3) << "corner " << i;
        EXPECT_NEAR(quad.points[i][1], expected[i][1], 1e-3) << "corner " << i;
    }
}

// ---- corners ---------------------------------------------------------------------------------------

struct CornerCase {
    const char* name;
    void (*setUp)(AnmRecordDesc* r, clsAnimPlayManager* m);
    Corners corners;  // top-left, top-right, bottom-left, bottom-right
};

// The plain rectangle starts at the track position less the pivot: 10 - 4 = 6 and 20 - 2 = 18, and
// is 16 by 8. A manager mirror negates a coordinate, while a sprite flip swaps corners inside the
// same rectangle. A manager scale of 2 doubles the finished coordinates, so 6 becomes 12. Position
// (0, 0) moves the origin by (-480, -272), so 6 becomes -474 and 18 becomes -254.
const CornerCase kCorners[] = {
    {"Plain", [](AnmRecordDesc*, clsAnimPlayManager*) {}, {{{6, 18}, {22, 18}, {6, 26}, {22, 26}}}},
    {"NegativeAnimationIdMirrorsAboutTheOrigin", [](AnmRecordDesc*, clsAnimPlayManager* m) { m->animId = -1; },
     {{{-6, 18}, {-22, 18}, {-6, 26}, {-22, 26}}}},
    {"MirrorYByte", [](AnmRecordDesc*, clsAnimPlayManager* m) { m->mirrorY = 1; },
     {{{6, -18}, {22, -18}, {6, -26}, {22, -26}}}},
    {"FlipXKeepsTheRectangle", [](AnmRecordDesc* r, clsAnimPlayManager*) { r->sprites[0].flipX = 1; },
     {{{22, 18}, {6, 18}, {22, 26}, {6, 26}}}},
    {"FlipYKeepsTheRectangle", [](AnmRecordDesc* r, clsAnimPlayManager*) { r->sprites[0].flipY = 1; },
     {{{6, 26}, {22, 26}, {6, 18}, {22, 18}}}},
    {"ManagerScale", [](AnmRecordDesc*, clsAnimPlayManager* m) { m->mSetScale(2, 2, 0); },
     {{{12, 36}, {44, 36}, {12, 52}, {44, 52}}}},
    {"ScreenOffsetFromTheCentre", [](AnmRecordDesc*, clsAnimPlayManager* m) { m->mSetPositionXYZ(0, 0, 0, 0); },
     {{{-474, -254}, {-458, -254}, {-474, -246}, {-458, -246}}}},
    {"TrackScaleAndRotation",
     [](AnmRecordDesc* r, clsAnimPlayManager*) {
         // Scale is in percent and applies before the rotation, both about the pivot. The
         // top-right corner lies at (12, -2) from the pivot, is halved to (6, -1), turns by 90
         // degrees to (1, 6) and lands on (11, 26).
         r->transforms[0].scaleX = 50;
         r->transforms[0].scaleY = 50;
         r->transforms[0].rotation = 90;
     },
     {{{11, 18}, {11, 26}, {7, 18}, {7, 26}}}},
};

class CornerTest : public AnmTest, public testing::WithParamInterface<CornerCase> {};

TEST_P(CornerTest, QuadCornersFollowPivotTransformAndManager) {
    AnmRecordDesc r = OneSprite();
    // Each case's change runs twice. This run alters the record before it is loaded and wastes any
    // manager change on the probe; the second run, after Play, reaches the manager that is drawn.
    clsAnimPlayManager probe = {};
    GetParam().setUp(&r, &probe);  // record changes only
    LoadSlot(10, {r});
    clsAnimPlayManager* m = Play(kEntry, 1);
    GetParam().setUp(&r, m);
    anmDrawAll(5120.0f);
    ASSERT_EQ(Recorded().quads.size(), 1u);
    const stcAnmQuad& quad = Recorded().quads[0];
    ExpectCorners(quad, GetParam().corners);
    EXPECT_EQ(quad.shape, 4);
    // Index 0 is the shadow texture, so the slot's first image is 1.
    EXPECT_EQ(anmtest::IndexOf(quad.image), 1);
    EXPECT_FLOAT_EQ(quad.w, 1.0f);
    EXPECT_FLOAT_EQ(quad.h, 1.0f);
    EXPECT_EQ(quad.sortValue, 6 << 12);
    EXPECT_EQ(quad.blend, 7);
    EXPECT_EQ(m->nothingDrawn, 0);
}

INSTANTIATE_TEST_SUITE_P(Screen, CornerTest, testing::ValuesIn(kCorners),
                         [](const testing::TestParamInfo<CornerCase>& info) { return info.param.name; });

TEST_F(AnmTest, AMeshTrackPlacesItsFivePointsAndTexelOffsets) {
    AnmRecordDesc r = OneSprite();
    // For a mesh the point list is no pivot: the first five points are positions about the track's
    // origin and the next five are texel offsets, passed on as ten numbers.
    r.headers[1].kind = 1;
    r.points = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {0, 0}, {1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
    r.sprites[0].flipX = 1;
    LoadSlot(10, {r});
    Play(kEntry, 1);
    anmDrawAll(5120.0f);
    ASSERT_EQ(Recorded().quads.size(), 1u);
    const stcAnmQuad& quad = Recorded().quads[0];
    EXPECT_EQ(quad.shape, 5);
    // Flip x mirrors the mesh about the track's origin (10, 20).
    EXPECT_FLOAT_EQ(quad.points[0][0], 15);
    EXPECT_FLOAT_EQ(quad.points[1][0], 5);
    EXPECT_FLOAT_EQ(quad.points[4][1], 20);
    EXPECT_EQ(quad.texOffsets[0], 1);
    EXPECT_EQ(quad.texOffsets[9], 10);
}

// ---- the queue -------------------------------------------------------------------------------------

// Three child tracks of the root, in file order, each a sprite at its own x.
AnmRecordDesc ThreeTracks(const std::array<int16_t, 3>& priorities, const std::array<uint32_t, 3>& sources) {
    AnmRecordDesc r = OneSprite();
    // Keeps just the two control keys. The drawing root then has no key of its own, only a first
    // child, header 2; the children are chained by their last field, 2 to 3 to 4, and -1 ends the
    // chain.
    r.keys.resize(2);
    r.headers = {{0, 0, 0, 2}, {0, 0, 0, 0, 2}};
    for (int i = 0; i < 3; ++i) {
        r.keys.push_back(DrawKey(0, int16_t(i), int16_t(i)));
        r.headers.push_back({sources[size_t(i)], 0, int16_t(2 + i), 1, -1, int16_t(i < 2 ? 3 + i : -1)});
        r.sprites.push_back({0, 0, 0, 0, 0, 0, 0, 0, 16, 8, priorities[size_t(i)]});
        r.transforms.push_back({int16_t(100 * (i + 1)), 0, 0});
    }
    // The sprite and transform that OneSprite made go last, so that entry i of each list belongs
    // to child i, as the keys above assume.
    r.sprites.erase(r.sprites.begin());
    r.transforms.erase(r.transforms.begin());
    return r;
}

// Names each quad by its track's x: the left edge lies 4 to the left of the track because of the
// pivot, so 96 gives 100.
std::vector<float> DrawnXs() {
    std::vector<float> xs;
    for (const stcAnmQuad& quad : Recorded().quads) xs.push_back(quad.points[0][0] + 4);
    return xs;
}

TEST_F(AnmTest, QuadsAreDrawnByPriorityAndInQueueOrderWithinOne) {
    // Child tracks are evaluated last file entry first: 300, 200, 100.
    LoadSlot(10, {ThreeTracks({5, 2, 5}, {0, 0, 0})});
    Play(kEntry, 1);
    anmDrawAll(5120.0f);
    // The track at 200 has priority 2 and comes first. The tracks at 300 and 100 share priority 5
    // and keep the order of their evaluation.
    EXPECT_EQ(DrawnXs(), (std::vector<float>{200, 300, 100}));
    Recorded().clear();
    // A step of 10 tenths is one whole unit, so the depth falls by 1/65536 with each quad. It is
    // counted in evaluation order, not in drawing order, which is why quads[1] holds the first
    // step.
    g_AnmTableControl.mFirstManager()->depthStep = 10;
    anmDrawAll(5120.0f);
    ASSERT_EQ(Recorded().quads.size(), 3u);
    // Each quad drawn moves the next one's depth by a step of tenths.
    EXPECT_FLOAT_EQ(Recorded().quads[1].depth, -1.0f / 65536.0f);  // 300: the first evaluated
    EXPECT_FLOAT_EQ(Recorded().quads[0].depth, -2.0f / 65536.0f);
    EXPECT_FLOAT_EQ(Recorded().quads[2].depth, -3.0f / 65536.0f);
}

TEST_F(AnmTest, TheDrawQueueSortsAscendingAndKeepsEqualPrioritiesInOrder) {
    anmClearDrawQueue();
    const uint8_t priorities[] = {5, 2, 5, 1, 2, 255, 0};
    for (uint8_t p : priorities) {
        stcAnmDrawItem* item = anmAllocDrawItem();
        item->priority = p;
        // The queue's count before the insertion is the item's own arrival number, 0 to 6, which
        // lets the walk below tell items of equal priority apart.
        item->variant2 = int32_t(anmDrawQueueCount());
        ASSERT_TRUE(anmQueueDrawItem(item));
    }
    EXPECT_FALSE(anmQueueDrawItem(nullptr));
    std::vector<int32_t> order;
    for (stcAnmQueueNode* node = anmDrawQueueFirst(); node != nullptr; node = node->next) {
        order.push_back(node->item->variant2);
    }
    // Priority 0 arrived as number 6 and priority 1 as number 3. The two 2s arrived as 1 and 4,
    // the two 5s as 0 and 2, and 255 arrived as 5, so each pair stays in order.
    EXPECT_EQ(order, (std::vector<int32_t>{6, 3, 1, 4, 0, 2, 5}));
    EXPECT_EQ(anmDrawQueueCount(), 7);
    anmClearDrawQueue();
    EXPECT_EQ(anmDrawQueueFirst(), nullptr);
}

struct FlagCase {
    int32_t mode;
    std::vector<uint8_t> flags;  // for nibbles 2, 1, 0 (the evaluation order)
};

class FlagTest : public AnmTest, public testing::WithParamInterface<FlagCase> {};

TEST_P(FlagTest, TheDrawFlagFollowsTheModeAndTheSourceNibble) {
    // The top four bits of the sources are 0, 1 and 2. All priorities are equal, so the quads come
    // out in evaluation order, last track first, which is the order of the expected flags.
    LoadSlot(10, {ThreeTracks({1, 1, 1}, {0x00000000u, 0x10000000u, 0x20000000u})});
    Play(kEntry, 1);
    anmSetDrawFlagMode(GetParam().mode);
    EXPECT_EQ(anmGetDrawFlagMode(), GetParam().mode);
    anmDrawAll(5120.0f);
    std::vector<uint8_t> flags;
    for (const stcAnmQuad& quad : Recorded().quads) flags.push_back(quad.drawFlag);
    EXPECT_EQ(flags, GetParam().flags);
    // Each quad's image texture carries its flag to the drawing.
    std::vector<uint8_t> textureFlags;
    for (const auto& [texture, flag] : Recorded().textureFlags) {
        // The number of flags gathered so far is the index of the quad that this entry belongs to.
        EXPECT_EQ(texture, IndexOf(Recorded().quads[textureFlags.size()].image));
        textureFlags.push_back(flag);
    }
    EXPECT_EQ(textureFlags, GetParam().flags);
}

TEST(AnmTextureFlag, TheFlagIsWrittenIntoTheTextureAndAFreshTextureHasNone) {
    clsTovTexture texture;
    EXPECT_EQ(texture.mShaderFlag, 0);
    // With no setter installed the flag goes straight into the texture's own field, where the test
    // can read it.
    anmSetTextureFlagSetter(nullptr);
    anmSetTextureShaderFlag(&texture, 1);
    EXPECT_EQ(texture.mShaderFlag, 1);
    anmSetTextureShaderFlag(nullptr, 1);  // ignored
    texture.mReset();
    EXPECT_EQ(texture.mShaderFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, FlagTest,
                         testing::Values(FlagCase{0, {0, 1, 0}}, FlagCase{1, {1, 1, 0}}, FlagCase{2, {0, 0, 0}}),
                         [](const testing::TestParamInfo<FlagCase>& info) {
                             return "Mode" + std::to_string(info.param.mode);
                         });

TEST_F(AnmTest, ASkippedFrameEvaluatesButDrawsNothing) {
    LoadSlot(10, {OneSprite()});
    clsAnimPlayManager* m = Play(kEntry, 1);
    m->mSetScale(2, 2, 4);
    tovSetDrawSkip();
    anmDrawAll(5120.0f);
    tovFrameBegin();
    EXPECT_TRUE(Recorded().quads.empty());
    // Scale 1 is stored as 256. Going to 2 over four frames adds 64 a frame, so one evaluated
    // frame leaves 320, even though nothing was drawn.
    EXPECT_EQ(m->scaleX, 320) << "transitions advance";
    EXPECT_EQ(anmDrawQueueCount(), 0);
}

// ---- interpolation ---------------------------------------------------------------------------------

AnmRecordDesc Moving(uint8_t action, int32_t endRotation) {
    // Builds a track with two keys, at frames 0 and 10, that moves from (0, 0) to (100, 40). Both
    // transforms use point 1, a pivot of (0, 0), so the top-left corner is the track's position.
    // The first key's control byte of 1 asks for interpolation towards the second.
    AnmRecordDesc r = OneSprite();
    r.keys.resize(2);
    r.keys.push_back(DrawKey(0, 0, 0, 1, action));
    r.keys.push_back(DrawKey(10, 0, 1));
    r.headers[1].keyCount = 2;
    r.transforms = {{0, 0, 1}, {100, 40, 1, 100, 100, endRotation}};
    r.points = {{4, 2}, {0, 0}};
    return r;
}

TEST_F(AnmTest, BetweenKeysThePositionIsInterpolated) {
    LoadSlot(10, {Moving(0, 0)});
    Play(kEntry, 1, 5);
    anmDrawAll(5120.0f);
    ASSERT_EQ(Recorded().quads.size(), 1u);
    // Frame 5 is half-way, so the position is (50, 20), and the 16 by 8 sprite reaches to (66,
    // 28).
    ExpectCorners(Recorded().quads[0], {{{50, 20}, {66, 20}, {50, 28}, {66, 28}}});
}

TEST_F(AnmTest, ActionFourDrawsWithoutRotationUntilTheNextKey) {
    LoadSlot(10, {Moving(4, 90)});
    Play(kEntry, 1, 5);
    anmDrawAll(5120.0f);
    ASSERT_EQ(Recorded().quads.size(), 1u);
    // Both ends of the top edge at the same height mean that the sprite is not turned.
    EXPECT_FLOAT_EQ(Recorded().quads[0].points[0][1], Recorded().quads[0].points[1][1]);
    // The same slot is loaded again below, so the first record, its managers and the recorded
    // quads are cleared first.
    g_AnimeFileTables[10].mUnload();
    g_AnimeFileTables[10].mClear();
    anmReleaseAllPlayManagers();
    Recorded().clear();
    LoadSlot(10, {Moving(0, 90)});
    Play(kEntry, 1, 5);
    anmDrawAll(5120.0f);
    ASSERT_EQ(Recorded().quads.size(), 1u);
    // Without action 4 the sprite has turned by 45 degrees at frame 5. Its 16 wide top edge then
    // rises or falls by about 11.3, well over the 5 asked for.
    EXPECT_GT(std::fabs(Recorded().quads[0].points[0][1] - Recorded().quads[0].points[1][1]), 5.0f);
}

// The rotations of two keys may lie further apart than a 32-bit integer
// holds: the step between them is taken wide, so half-way between -2e9 and
// 2e9 degrees the sprite is not turned at all.
TEST_F(AnmTest, RotationsFurtherApartThanAnIntegerHoldsAreInterpolatedWide) {
    AnmRecordDesc r = Moving(0, 2000000000);
    r.transforms[0].rotation = -2000000000;
    LoadSlot(10, {r});
    Play(kEntry, 1, 5);
    anmDrawAll(5120.0f);
    ASSERT_EQ(Recorded().quads.size(), 1u);
    ExpectCorners(Recorded().quads[0], {{{50, 20}, {66, 20}, {50, 28}, {66, 28}}});
}

TEST_F(AnmTest, ColourSetsKeepTheirOrderBetweenKeysAndSwapTwoSlotsOnASingleKey) {
    // The five colours differ, so any exchange of slots shows. At frame 0 the second key has no
    // weight yet, and its different colours would show if it were read.
    const std::array<uint32_t, 5> first = {0x10203040u, 0x50607080u, 0x90A0B0C0u, 0xD0E0F000u, 0x11223344u};
    const std::array<uint32_t, 5> second = {0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u, 0};
    for (uint8_t control : {1, 0}) {
        AnmRecordDesc r = Moving(0, 0);
        // With control 1 the track runs between two keys; with control 0 the first key stands
        // alone.
        r.keys[2].control = control;
        r.keys[2].colourSet = 0;
        r.keys[3].colourSet = 1;
        r.colourSets = {first, second};
        LoadSlot(10, {r});
        Play(kEntry, 1, 0);
        anmDrawAll(5120.0f);
        ASSERT_EQ(Recorded().quads.size(), 1u);
        const uint32_t root = 0x80808080u;  // the default manager colour in quad order
        // Indexed by the control byte: row 0 exchanges slots 2 and 3, row 1 leaves the order as it
        // is. The expected value comes from anmModulate itself, so this checks which colour lands
        // in which slot and not the product.
        const int order[2][5] = {{0, 1, 3, 2, 4}, {0, 1, 2, 3, 4}};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Recorded().quads[0].colours[i], anmModulate(first[size_t(order[control][i])], root))
                << "control " << int(control) << " slot " << i;
        }
        // The next pass loads slot 10 again, so the managers, the file table and the recorded
        // quads of this pass must go first.
        anmReleaseAllPlayManagers();
        g_AnimeFileTables[10].mUnload();
        g_AnimeFileTables[10].mClear();
        Recorded().clear();
    }
}

TEST_F(AnmTest, ATrackThatSpawnedAChildDrawsTheChildInItsPlace) {
    AnmRecordDesc r = OneSprite();
    // Animation 2 starts at header 2. Its control track shares keys 0 and 1 with animation 1, and
    // its drawing track, header 3, uses key 3.
    r.anims = {{1, 0}, {2, 2}};
    // Action 1 spawns the animation that the parameter list names from index 0 on, here animation
    // 2. Just one quad is expected, so the parent's own 16 by 8 sprite is not drawn.
    r.keys[2].action = 1;
    r.keys[2].param = 0;
    r.params = {2, 0, -1};
    r.keys.push_back(DrawKey(0, 1, 1));
    r.headers.push_back({0, 0, 0, 2});
    r.headers.push_back({0, 0, 3, 1});
    r.sprites.push_back({0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 7});
    r.transforms.push_back({1, 1, 1});
    r.points.push_back({0, 0});
    LoadSlot(10, {r});
    Play(kEntry, 1);
    anmDrawAll(5120.0f);
    ASSERT_EQ(Recorded().quads.size(), 1u);
    // The child's sprite at (1, 1), under the parent track's (10, 20).
    ExpectCorners(Recorded().quads[0], {{{11, 21}, {15, 21}, {11, 25}, {15, 25}}});
}

// Stands in for the game's option query: option 0 answers 5, any other option 0.
int32_t OptionZeroIsFive(int32_t number) { return number == 0 ? 5 : 0; }

TEST_F(AnmTest, Entry3705DrawsTheImageItsPaletteVariantNames) {
    AnmRecordDesc r = OneSprite(3705);
    r.images.push_back({9, 16, 8, std::vector<uint32_t>(128, 1)});
    r.palettes = {{}, {}};
    r.sprites[0].palette = 1;
    LoadSlot(10, {r});
    Play(3705, 1);
    anmDrawAll(5120.0f);
    // The recorder is not cleared between the two draws, so quads[0] is the result without a query
    // and quads[1] the result with option 0 at 5.
    anmSetOptionQuery(OptionZeroIsFive);
    anmDrawAll(5120.0f);
    ASSERT_EQ(Recorded().quads.size(), 2u);
    // Textures: shadow 0, images 1 and 2, palettes 3 and 4.
    EXPECT_EQ(anmtest::IndexOf(Recorded().quads[0].image), 1);
    EXPECT_EQ(Recorded().quads[0].palette, nullptr) << "a 32-bit image of a loaded slot takes no palette";
    EXPECT_EQ(anmtest::IndexOf(Recorded().quads[1].image), 2);
    // The palettes follow the images, starting at 3, so the sprite's palette 1 is texture 4.
    EXPECT_EQ(anmtest::IndexOf(Recorded().quads[1].palette), 4);
}

TEST_F(AnmTest, AManagerWithAlphaZeroDrawsNothingOnTheScreen) {
    LoadSlot(10, {OneSprite()});
    clsAnimPlayManager* parent = Play(kEntry, 1);
    clsAnimPlayManager* child = Play(kEntry, 1);
    child->mAttachTo(parent);
    anmDrawAll(5120.0f);
    EXPECT_EQ(Recorded().quads.size(), 2u);
    Recorded().clear();
    // The lowest byte is alpha. On the screen an alpha of zero on the parent silences its attached
    // child too, although the child's own colour is unchanged.
    parent->mSetColour(0x80808000u, 0);
    anmDrawAll(5120.0f);
    EXPECT_TRUE(Recorded().quads.empty());
    EXPECT_EQ(parent->nothingDrawn, 1);
}

// ---- screen and world placement --------------------------------------------------------------------

// x and y pass through to the screen; w is 672, so that a sprite of a
// factor-1 entry draws at scale 1 at camera distance 5120.
const float kWorldView[16] = {672.0f / 480.0f, 0, 0, 0, 0, -672.0f / 272.0f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 672.0f};
const float* WorldView() { return kWorldView; }
// The last column is all zeros, so w is 0 for every point and there is nothing to divide by.
const float kBehindView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
const float* BehindView() { return kBehindView; }

clsAnimPlayManager* PlayInWorld(float x, float y) {
    clsAnimPlayManager* m = anmCreatePlayManager();
    m->mSetAnimation(9000, 1, 255, 255);
    m->mPlay(0);
    m->mSetVisible(1);
    m->mSetPositionXYZ(x, y, 0, 0);
    return m;
}

struct CullCase {
    const char* name;
    float x, y;
    int16_t w, h;  // half diagonal 50 or 25: r = 100 or 50
    bool drawn;
};

// The radius r is twice the half diagonal: 48 and 14 give 50, so r is 100; 24 and 7 give 25, so r
// is 50. Taking r from the centre's distance leaves 600 and 620 for the drawn cases in x and 750
// for the dropped one, and in y 320 for the drawn and 370 for the dropped one. The limits lie
// between these values.
const CullCase kCulls[] = {
    {"CentreAt700WithR100IsDrawn", 700, 0, 96, 28, true},
    {"CentreAt800WithR50IsDropped", 800, 0, 48, 14, false},
    {"CentreAtMinus720WithR100IsDrawn", -720, 0, 96, 28, true},
    {"CentreBelowTheScreenIsDropped", 0, 420, 48, 14, false},
    {"CentreAt420WithR100IsDrawn", 0, -420, 96, 28, true},
};

class CullTest : public AnmTest, public testing::WithParamInterface<CullCase> {};

TEST_P(CullTest, WorldQuadsFarOutsideTheScreenAreDropped) {
    AnmRecordDesc r = OneSprite(9000);
    r.sprites[0].w = GetParam().w;
    r.sprites[0].h = GetParam().h;
    // The pivot is the middle of the sprite and the track sits at 0, so the manager's position is
    // the quad's centre. The left edge is then at x less half the width: 700 - 48 = 652.
    r.points = {{int16_t(GetParam().w / 2), int16_t(GetParam().h / 2)}};
    r.transforms[0] = {0, 0, 0};
    LoadSlot(10, {r});
    anmSetViewProjSource(WorldView);
    PlayInWorld(GetParam().x, GetParam().y);
    anmDrawAll(5120.0f);
    EXPECT_EQ(Recorded().quads.size(), GetParam().drawn ? 1u : 0u);
    if (GetParam().drawn && !Recorded().quads.empty()) {
        EXPECT_NEAR(Recorded().quads[0].points[0][0], GetParam().x - GetParam().w / 2, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(World, CullTest, testing::ValuesIn(kCulls),
                         [](const testing::TestParamInfo<CullCase>& info) { return info.param.name; });

TEST_F(AnmTest, APointOnOrBehindTheEyeIsNotPlaced) {
    LoadSlot(10, {OneSprite(9000)});
    anmSetViewProjSource(BehindView);
    clsAnimPlayManager* m = PlayInWorld(10, 10);
    // The shadow gets a size so that its absence below is due to the view and not to an empty
    // shadow.
    m->shadowWidth = 16;
    m->shadowDepth = 8;
    anmDrawAll(5120.0f);
    EXPECT_TRUE(Recorded().quads.empty());
    EXPECT_TRUE(Recorded().shadows.empty());
    EXPECT_EQ(m->nothingDrawn, 1);
}

TEST_F(AnmTest, AGroundShadowIsCentredUnderTheWorldPosition) {
    LoadSlot(10, {OneSprite(9000)});
    anmSetViewProjSource(WorldView);
    clsAnimPlayManager* m = PlayInWorld(100, 0);
    m->position[2] = 50;
    m->shadowWidth = 16;
    m->shadowDepth = 8;
    m->shadowHeight = 3;
    m->shadowLayer = 40;
    anmDrawAll(5120.0f);
    ASSERT_EQ(Recorded().shadows.size(), 1u);
    const stcAnmShadowQuad& s = Recorded().shadows[0];
    // Width and depth count to each side of the centre: 100 - 16 = 84 and 100 + 16 = 116 in x, 50
    // + 8 = 58 and 50 - 8 = 42 in z. The height is the shadow's own 3, not the manager's y of 0.
    const float expected[4][3] = {{84, 3, 58}, {116, 3, 58}, {84, 3, 42}, {116, 3, 42}};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(s.corners[i][j], expected[i][j]) << i << "," << j;
    }
    // The shadow is drawn two layers below the one set: 40 - 2 = 38.
    EXPECT_EQ(s.layer, 38);
    EXPECT_EQ(s.colour, 0x80808080u);
    EXPECT_EQ(s.texture, anmGetShadowTexture());
    EXPECT_NE(s.texture, nullptr) << "without its archive the shadow is generated";
}

struct PivotCase {
    const char* name;
    bool world;
    int16_t x, y;
};

class PivotTest : public AnmTest, public testing::WithParamInterface<PivotCase> {};

// The sprite's pivot is (0, 0), so its top-left corner sits on the track's position. Each case
// puts that corner on the manager's rotation pivot, where a turn must leave it. The same pivot (1,
// 2) lies at (1, 2) on the screen but at (-1, -2) in the world, hence the signs of the two cases.
TEST_P(PivotTest, ARotationAboutThePivotLeavesThePivotPointInPlace) {
    AnmRecordDesc r = OneSprite(9000);
    r.transforms[0] = {GetParam().x, GetParam().y, 0};
    r.points = {{0, 0}};
    LoadSlot(10, {r});
    anmSetViewProjSource(WorldView);
    clsAnimPlayManager* m = GetParam().world ? PlayInWorld(0, 0) : Play(9000, 1);
    m->mSetRotation(90, 1, 2, 0);
    // The pivot is kept in sixteenths, so 1 is stored as 16.
    EXPECT_EQ(m->pivotX, 16);
    anmDrawAll(5120.0f);
    ASSERT_EQ(Recorded().quads.size(), 1u);
    EXPECT_NEAR(Recorded().quads[0].points[0][0], GetParam().x, 1e-3);
    EXPECT_NEAR(Recorded().quads[0].points[0][1], GetParam().y, 1e-3);
    // The far corner turned: it is no longer 16 to the right.
    EXPECT_GT(std::fabs(Recorded().quads[0].points[1][1] - Recorded().quads[0].points[0][1]), 15.0f);
}

INSTANTIATE_TEST_SUITE_P(Modes, PivotTest,
                         testing::Values(PivotCase{"Screen", false, 1, 2}, PivotCase{"World", true, -1, -2}),
                         [](const testing::TestParamInfo<PivotCase>& info) { return info.param.name; });

TEST_F(AnmTest, InTheWorldAlphaZeroStillDrawsTheChildManagers) {
    LoadSlot(10, {OneSprite(9000)});
    anmSetViewProjSource(WorldView);
    clsAnimPlayManager* parent = PlayInWorld(0, 0);
    clsAnimPlayManager* child = PlayInWorld(100, 0);
    child->mAttachTo(parent);
    parent->mSetColour(0x80808000u, 0);
    anmDrawAll(5120.0f);
    ASSERT_EQ(Recorded().quads.size(), 1u);
    // The one quad left is the child's: 100 + 10 - 4 = 106. This differs from the screen, where
    // the parent's zero alpha stops the child as well.
    EXPECT_NEAR(Recorded().quads[0].points[0][0], 106, 1e-2);
}

TEST_F(AnmTest, WorldRotationsFollowTheRotationOrder) {
    clsAnimPlayManager* m = anmCreatePlayManager();
    m->rotationOrder = 3;
    m->rotation3D[0] = 90;
    m->rotation3D[2] = 90;
    m->mUpdateTransform();
    // X first: y -> z; then Z: x -> y. The x axis ends on y, y on z... as row vectors.
    EXPECT_NEAR(m->world[0][1], 1.0f, 1e-5);
    EXPECT_NEAR(m->world[1][2], 1.0f, 1e-5);
    EXPECT_NEAR(m->world[2][0], 1.0f, 1e-5);
    m->rotationOrder = 0;
    m->mUpdateTransform();
    EXPECT_NEAR(m->world[0][0], 1.0f, 1e-5) << "order 0 applies no rotation";
    // Order 3 would bring world[0][0] to 0 if the matrix were rebuilt; it stays 1 because a pause
    // skips the update.
    anmSetPaused(1);
    m->rotationOrder = 3;
    m->mUpdateTransform();
    EXPECT_NEAR(m->world[0][0], 1.0f, 1e-5) << "paused: the matrix keeps its value";
}

TEST(AnmDegrees, AnglesAreFoldedIntoPlusMinus180) {
    EXPECT_FLOAT_EQ(anmDegreesToRadians(90), 90 * 0.0174533f);
    EXPECT_FLOAT_EQ(anmDegreesToRadians(270), -90 * 0.0174533f);
    EXPECT_FLOAT_EQ(anmDegreesToRadians(-270), 90 * 0.0174533f);
    // 765 degrees is two full turns and 45, so taking off a single turn would not be enough.
    EXPECT_FLOAT_EQ(anmDegreesToRadians(720 + 45), 45 * 0.0174533f);
}

TEST(AnmColours, ModulationScalesAroundHalfIntensity) {
    anmBuildModulateTable();
    EXPECT_EQ(g_AnmModulateTable[128][128], 128);
    EXPECT_EQ(g_AnmModulateTable[255][255], 255);
    // Against 128 a channel of 64 keeps its value, so 128 stands for full strength in the second
    // factor here.
    EXPECT_EQ(g_AnmModulateTable[64][128], 64);
    // File colour R, G, B, A by a parent A, B, G, R: the result is A, B, G, R.
    EXPECT_EQ(anmModulate(0xFF204080u, 0x80808080u), 0x80402080u);
}

}  // namespace

// ---- hit areas -----------------------------------------------------------------------------------

struct HitCase {
    const char* name;
    uint8_t action;
    int16_t param;
    int16_t spriteW, spriteH;
    int32_t rotation;
    int16_t mirrorX, mirrorY;
    std::vector<Corners> areas;  // the expected corners (the key value is always 77)
};

// Sprite 16 x 8 with its pivot at (4, 2), placed at (10, 20): y points up, so
// the rectangle spans x 6 to 22 and y -18 (top) to -26 (bottom).
const HitCase kHitCases[] = {
    {"Plain", 64, 0, 16, 8, 0, 0, 0, {{{{6, -18}, {22, -18}, {6, -26}, {22, -26}}}}},
    {"MirrorX", 64, 0, 16, 8, 0, 1, 0, {{{{22, -18}, {6, -18}, {22, -26}, {6, -26}}}}},
    {"MirrorY", 64, 0, 16, 8, 0, 0, 1, {{{{6, -26}, {22, -26}, {6, -18}, {22, -18}}}}},
    // The key's rotation turns the other way in the y-up space.
    {"Rotated", 64, 0, 16, 8, 90, 0, 0, {{{{12, -16}, {12, -32}, {4, -16}, {4, -32}}}}},
    {"NoParameter", 64, -1, 16, 8, 0, 0, 0, {}},
    {"OtherAction", 0, 0, 16, 8, 0, 0, 0, {}},
    {"ZeroSizeSprite", 64, 0, 0, 0, 0, 0, 0, {}},
    // Only a sprite of no size at all is skipped.
    {"FlatSprite", 64, 0, 16, 0, 0, 0, 0, {{{{6, -18}, {22, -18}, {6, -18}, {22, -18}}}}},
};

class HitTest : public AnmTest, public testing::WithParamInterface<HitCase> {};

TEST_P(HitTest, KeysOfTheHitActionAddAreasUnderTheManagersRoot) {
    const HitCase& c = GetParam();
    AnmRecordDesc r = OneSprite();
    r.keys[2].action = c.action;
    r.keys[2].param = c.param;
    r.params = {5, 77};
    // The valid cases point at index 1, so reading the list from its start would give 5 instead of
    // the expected 77. A negative parameter stays as it is and means that the key has no area.
    r.keys[2].param = c.param >= 0 ? 1 : c.param;
    // The flat case has height 0, so its top and bottom edges both lie at y -18, yet it still
    // gives an area.
    r.sprites[0].w = c.spriteW;
    r.sprites[0].h = c.spriteH;
    // In the y-up space the top-right corner lies at (12, 2) from the pivot. Turned by 90 degrees
    // the other way it is (2, -12), and around (10, -20) it lands on (12, -32).
    r.transforms[0].rotation = c.rotation;
    LoadSlot(10, {r});
    clsAnimPlayManager* m = Play(kEntry, 1);
    ASSERT_NE(m, nullptr);
    stcAnmDrawContext context = {};
    context.manager = m;
    // Here a mirror exchanges the corners within the same rectangle: x still spans 6 to 22, but
    // the left corners change places with the right ones. The drawing's manager mirror negates the
    // coordinate instead.
    context.mirrorX = c.mirrorX;
    context.mirrorY = c.mirrorY;
    stcAnmDrawState parent;
    parent.mInit();
    m->item->mCollectHitAreas(&context, parent);
    // The root is made even when no key gives an area, so the empty cases reach the loop with no
    // children.
    ASSERT_NE(m->hitRoot, nullptr);
    size_t count = 0;
    for (stcAnmNode* node = m->hitRoot->links.child; node != nullptr; node = node->next, ++count) {
        // Stops at the first surplus area, before it would be used as an index beyond the expected
        // ones.
        ASSERT_LT(count, c.areas.size());
        // The list links nodes, and the cast relies on each hit area beginning with its node.
        const stcAnmHitArea* area = reinterpret_cast<const stcAnmHitArea*>(node);
        EXPECT_EQ(area->key, 77);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(area->corner[i][0], c.areas[count][size_t(i)][0], 1e-3) << "corner " << i;
            EXPECT_NEAR(area->corner[i][1], c.areas[count][size_t(i)][1], 1e-3) << "corner " << i;
        }
    }
    EXPECT_EQ(count, c.areas.size());
    EXPECT_EQ(m->mFindHitArea(77) != nullptr, !c.areas.empty());
    // The areas go back with the manager.
    anmReleasePlayManager(m);
    // The count covers the root as well as its areas, so the release must give back the whole
    // tree.
    EXPECT_EQ(g_AnmTableControl.hitAreas.mUsed, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, HitTest, testing::ValuesIn(kHitCases),
                         [](const testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

TEST_F(AnmTest, CollectedAreasOfTwoManagersAreTestedForOverlap) {
    AnmRecordDesc r = OneSprite();
    r.keys[2].action = 64;
    r.keys[2].param = 0;
    r.params = {3};
    LoadSlot(10, {r});
    clsAnimPlayManager* a = Play(kEntry, 1);
    clsAnimPlayManager* b = Play(kEntry, 1);
    stcAnmDrawState parent;
    parent.mInit();
    for (const auto& [manager, shift] : {std::pair{a, 0.0f}, std::pair{b, 8.0f}}) {
        stcAnmDrawContext context = {};
        context.manager = manager;
        stcAnmDrawState moved = parent;
        // Row 2 of the matrix holds the translation. The first manager's area spans x 6 to 22 and
        // the second's 14 to 30, so they share 14 to 22.
        moved.matrix.m[2][0] = shift;
        manager->item->mCollectHitAreas(&context, moved);
    }
    EXPECT_TRUE(anmHitAreasOverlap(a, b, 3, 3));
    EXPECT_FALSE(anmHitAreasOverlap(a, b, 3, 4)) << "no area has key 4";
    // Emptying the pool must also clear the roots held by the managers, or they would keep
    // pointing at areas already handed back. With no root the overlap test finds nothing.
    anmResetHitAreaPool();
    EXPECT_EQ(a->hitRoot, nullptr);
    EXPECT_FALSE(anmHitAreasOverlap(a, b, 3, 3));
}
