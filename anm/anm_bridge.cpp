/*
 * Drives the animation managers once per frame and hands their quads to the platform's draw calls.
 * anmInit must run first, since it sets up the manager table, the draw queue and the shadow
 * texture. anmDrawAll takes the managers one at a time: mUpdateTransform finds the place on the
 * screen, mEvaluate walks the tracks and fills the shared draw queue, and anmDrawQueued passes the
 * sorted items to the quad sink. The queue is emptied before the next manager, so priorities order
 * quads only within one manager's turn.
 */
#include <cmath>
#include <cstring>

#include "anm/anm_play.h"
#include "anm/anm_texture.h"
#include "anm/tovanm.h"
#include "core/assert.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture_create.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_tex_format.h"

float g_AnmWorldScale = 896.0f;
float g_AnmCameraDistance = 0.0f;
uint8_t g_AnmPaused = 0;
// -1 while running and 0 while paused. ApplyRunMask rewrites it at the start of anmStepAll and
// anmDrawAll, so a value set from outside lasts only until the next of those calls.
int32_t g_AnmRunMask = -1;
int32_t g_AnmDrawFlagMode = 1;

namespace {

constexpr float kProjectionEpsilon = 1e-4f;
constexpr const char* kShadowArchive = "Data/DATA/TOVANMSHADOW.dat";
constexpr const char* kShadowMember = "TovAnmShadow.txf";
constexpr int32_t kShadowSize = 32;

// The draw queue lives only between one manager's evaluation and its
// drawing, so its items and nodes are reused manager after manager; every
// quad comes from a track, so the track count bounds them.
constexpr int32_t kDrawItemCapacity = kAnmTrackCount;
stcAnmDrawItem g_DrawItems[kDrawItemCapacity];
stcAnmQueueNode g_QueueNodes[kDrawItemCapacity];
int32_t g_DrawItemsUsed = 0;

struct stcAnmDrawQueue {
    stcAnmQueueNode* first;
    stcAnmQueueNode* last;
    int32_t count;
} g_AnmDrawQueue;

// The 2D draw interface's animation quad.
void DrawQuad(const stcAnmQuad& quad) {
    tovDrawAnimQuad(&quad.points[0][0], quad.depth, quad.shape, quad.image, quad.palette,
                    static_cast<int8_t>(quad.variant2), quad.u, quad.v, quad.w, quad.h, quad.texOffsets, quad.colours,
                    quad.sortValue, quad.blend, quad.blend1);
}

// The world-space quad of the ground shadow.
void DrawShadow(const stcAnmShadowQuad& quad) {
    tovDrawQuad3D(quad.corners, quad.depth, 1.0f, quad.texture, 0, 0, kShadowSize, kShadowSize, quad.colour,
                  static_cast<uint16_t>(quad.layer), 0x6000);
}

AnmQuadSink g_QuadSink = DrawQuad;
AnmShadowSink g_ShadowSink = DrawShadow;

const float* CurrentViewProj() { return tovGetViewProjMatrix(); }
AnmViewProjSource g_ViewProjSource = CurrentViewProj;

clsTovTexture* g_AnmShadowTexture = nullptr;
uint8_t* g_ShadowBuffer = nullptr;

void ApplyRunMask() { g_AnmRunMask = g_AnmPaused == 0 ? -1 : 0; }

// Row vector times matrix: the translation sits in elements 12 to 14, which is why a manager's
// position goes into row 3 of world.
void Transform(const float v[4], const float* m, float out[4]) {
    for (int j = 0; j < 4; ++j) out[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + v[3] * m[12 + j];
}

// The product is built in a local copy, so out may be the same matrix as a or b; Rotate and
// mUpdateTransform rely on that.
void MatrixMultiply(float out[4][4], const float a[4][4], const float b[4][4]) {
    float r[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
        }
    }
    std::memcpy(out, r, sizeof r);
}

// Multiplies on the right, so the turn comes after whatever m already does.
void Rotate(float m[4][4], int axis, int16_t degrees) {
    if (degrees == 0) return;
    const float radians = anmDegreesToRadians(degrees);
    const float c = std::cos(radians), s = std::sin(radians);
    float r[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    r[a][a] = c;
    r[a][b] = s;
    r[b][a] = -s;
    r[b][b] = c;
    MatrixMultiply(m, m, r);
}

// A soft dark disc.
clsTovTexture* MakeRoundShadow() {
    // Only the alpha byte is written; the colour stays black. In row 15, column 15 lies next to
    // the centre and gets 254, column 0 gets 15, and the image corners, with d2 near 1.88, get 0.
    uint8_t pixels[kShadowSize * kShadowSize * 4] = {};
    const float centre = (kShadowSize - 1) / 2.0f;
    for (int y = 0; y < kShadowSize; ++y) {
        for (int x = 0; x < kShadowSize; ++x) {
            const float dx = (x - centre) / (kShadowSize / 2.0f), dy = (y - centre) / (kShadowSize / 2.0f);
            const float d2 = dx * dx + dy * dy;
            pixels[(y * kShadowSize + x) * 4 + 3] = d2 >= 1.0f ? 0 : static_cast<uint8_t>(255.0f * (1.0f - d2));
        }
    }
    return anmMakeTexture(pixels, kShadowSize, kShadowSize, Zant::Gra::kTexFormatB8G8R8A8, "TovAnmShadow");
}

}  // namespace

void anmSetQuadSink(AnmQuadSink quads, AnmShadowSink shadows) {
    g_QuadSink = quads != nullptr ? quads : DrawQuad;
    g_ShadowSink = shadows != nullptr ? shadows : DrawShadow;
}

void anmSetViewProjSource(AnmViewProjSource source) {
    g_ViewProjSource = source != nullptr ? source : CurrentViewProj;
}

const float* anmViewProj() { return g_ViewProjSource(); }

// ---- start-up and shut-down ----------------------------------------------------------------------

void anmInit() {
    for (clsAnimeFileTable& table : g_AnimeFileTables) table.mClear();
    anmInitDrawQueue();
    g_AnmTableControl.mInit();
    g_AnmTableControl.mReleaseAll();
    anmInitTweenPool();
    anmBuildModulateTable();
    g_AnmWorldScale = 896.0f;
    anmLoadShadowTexture();
}

void anmTerm() {
    for (clsAnimeFileTable& table : g_AnimeFileTables) table.mUnload();
}

void anmLoadShadowTexture() {
    // An earlier texture went with the texture pool it came from.
    g_AnmShadowTexture = nullptr;
    tovMemFree(g_ShadowBuffer);
    g_ShadowBuffer = nullptr;
    clsFileArchivePtr archive;
    if (g_FileRegistry != nullptr) archive = g_FileRegistry->mGetTovArchive(kShadowArchive);
    // -1 stands for a missing archive, so the test on size below also proves that archive can be
    // dereferenced.
    const int32_t size = archive ? archive->mGetSize(kShadowMember) : -1;
    if (size > 0) {
        g_ShadowBuffer = static_cast<uint8_t*>(tovMemAlloc(size_t(size), 16, "tovanm", __LINE__));
        if (g_ShadowBuffer != nullptr && archive->mRead(kShadowMember, g_ShadowBuffer, uint32_t(size), 0)) {
            // The read has to finish before the handle's error state means anything and before the
            // buffer is turned into a texture.
            tovWaitFileIdle(archive.get());
            const Zant::File::CFileHandle* handle = archive->mGetHandle();
            if (handle != nullptr && handle->error() >= 0) {
                g_AnmShadowTexture =
                    tovCreateTexture(g_ShadowBuffer, kTovTextureTxf, "TovAnmShadow", 0, size_t(size));
                // A record the converter refused leaves a texture without frames.
                if (g_AnmShadowTexture != nullptr && g_AnmShadowTexture->mGetFrameCount() == 0) {
                    tovReleaseTexture(g_AnmShadowTexture);
                    g_AnmShadowTexture = nullptr;
                }
            }
        }
    }
    // A failure at one of the steps above arrives here as a null pointer, and the generated disc
    // takes over.
    if (g_AnmShadowTexture == nullptr) g_AnmShadowTexture = MakeRoundShadow();
}

clsTovTexture* anmGetShadowTexture() { return g_AnmShadowTexture; }

// ---- per frame -----------------------------------------------------------------------------------

void anmSetPaused(uint8_t paused) { g_AnmPaused = paused; }
bool anmIsPaused() { return g_AnmPaused != 0; }
void anmSetRunMask(int32_t mask) { g_AnmRunMask = mask; }
void anmSetRunFromFlag(int32_t flag) { g_AnmRunMask = flag == 0 ? -1 : 0; }
void anmSetWorldScale(float value) { g_AnmWorldScale = value; }

void anmStepAll() {
    ApplyRunMask();
    if (g_AnmTableControl.items.mCapacity == 0) return;
    g_AnmTableControl.mStepItems();
}

void anmDrawAll(float cameraDistance) {
    g_AnmCameraDistance = cameraDistance;
    ApplyRunMask();
    if (g_AnmTableControl.managers.mCapacity == 0) return;
    g_AnmTableControl.mDrawManagers();
}

// The transform comes first because the evaluation reads the screen position and projectedW it
// leaves behind. The queue is cleared even when drawing is skipped; otherwise this manager's items
// would be drawn in the next manager's turn.
void clsAnmTableControl::mDrawManagers() {
    for (clsAnimPlayManager* manager = mFirstManager(); manager != nullptr; manager = manager->mGetNext()) {
        manager->mUpdateTransform();
        manager->mEvaluate();
        if (!tovIsDrawSkipped()) anmDrawQueued();
        anmClearDrawQueue();
    }
}

clsAnimPlayManager* anmCreatePlayManager() {
    if (g_AnmTableControl.managers.mCapacity == 0) return nullptr;
    return g_AnmTableControl.mTakeManager();
}

void anmReleasePlayManager(clsAnimPlayManager* manager) {
    if (manager == nullptr) return;
    manager->mStop();
    g_AnmTableControl.mReleaseManager(manager);
}

void anmReleaseAllPlayManagers() { g_AnmTableControl.mReleaseAll(); }

namespace {
// A manager and every manager attached below it stop; each keeps its owner.
void anmStopManagerTree(clsAnimPlayManager* manager) {
    // Siblings are taken by the loop and children by recursion, so children stop before their
    // parent. mGetNext is read after mStop, which therefore has to leave the sibling link alone.
    for (; manager != nullptr; manager = manager->mGetNext()) {
        anmStopManagerTree(manager->mGetFirstChild());
        manager->mStop();
    }
}
}  // namespace

void anmStopAllPlayManagers() { anmStopManagerTree(g_AnmTableControl.mFirstManager()); }

void anmResetHitAreaPool() {
    g_AnmTableControl.hitAreas.mReset();
    // The roots went back with the pool: no manager may keep pointing at one.
    clsAnmPool& managers = g_AnmTableControl.managers;
    for (int32_t i = 0; i < managers.mCapacity; ++i) {
        reinterpret_cast<clsAnimPlayManager*>(managers.mStorage + size_t(i) * managers.mElementSize)->hitRoot =
            nullptr;
    }
}

// ---- the draw queue ------------------------------------------------------------------------------

void anmInitDrawQueue() {
    g_AnmDrawQueue = {};
    anmClearDrawQueue();
}

// Hands out the next zeroed slot, or null once the track count is reached. The pointer holds good
// only until anmClearDrawQueue, and nothing is drawn unless the item is also passed to
// anmQueueDrawItem.
stcAnmDrawItem* anmAllocDrawItem() {
    if (g_DrawItemsUsed >= kDrawItemCapacity) return nullptr;
    stcAnmDrawItem* item = &g_DrawItems[g_DrawItemsUsed++];
    *item = {};
    return item;
}

// Sorted insert from the tail. Priorities 5, 2, 5, 3 queued in that order end up as 2, 3, 5, 5,
// with the earlier 5 in front: equal priorities keep the order in which they came.
bool anmQueueDrawItem(stcAnmDrawItem* item) {
    if (item == nullptr) {
        Zant::Core::ReportAssertion("pNewItem", "playmanager", __LINE__);
        return false;
    }
    // The node shares the item's index, so the item must come from anmAllocDrawItem and be queued
    // once at most before a clear; a second insert would overwrite links that are in use.
    stcAnmQueueNode* node = &g_QueueNodes[item - g_DrawItems];
    *node = {nullptr, nullptr, item};
    item->node = node;
    stcAnmQueueNode* after = g_AnmDrawQueue.last;
    while (after != nullptr && after->item->priority > item->priority) after = after->prev;
    if (after == nullptr) {
        node->next = g_AnmDrawQueue.first;
        if (g_AnmDrawQueue.first != nullptr) g_AnmDrawQueue.first->prev = node;
        g_AnmDrawQueue.first = node;
        if (g_AnmDrawQueue.last == nullptr) g_AnmDrawQueue.last = node;
    } else {
        node->prev = after;
        node->next = after->next;
        if (after->next != nullptr) {
            after->next->prev = node;
        } else {
            g_AnmDrawQueue.last = node;
        }
        after->next = node;
    }
    ++g_AnmDrawQueue.count;
    return true;
}

// Nothing is freed: the slots are simply handed out again, so item and node pointers from before
// the call go stale.
void anmClearDrawQueue() {
    g_AnmDrawQueue = {};
    g_DrawItemsUsed = 0;
}

stcAnmQueueNode* anmDrawQueueFirst() { return g_AnmDrawQueue.first; }
int32_t anmDrawQueueCount() { return g_AnmDrawQueue.count; }

void anmSetDrawFlagMode(int32_t mode) { g_AnmDrawFlagMode = mode; }
int32_t anmGetDrawFlagMode() { return g_AnmDrawFlagMode; }

void anmDrawQueued() {
    for (stcAnmQueueNode* node = g_AnmDrawQueue.first; node != nullptr; node = node->next) {
        const stcAnmDrawItem& item = *node->item;
        bool flag = false;
        if (g_AnmDrawFlagMode == 0) {
            flag = item.drawFlagNibble == 1;
        } else if (g_AnmDrawFlagMode == 1) {
            flag = item.drawFlagNibble != 0;
        }
        // Set anew for each item, since two items may share an image but differ in the nibble.
        if (item.image != nullptr) anmSetTextureShaderFlag(item.image, flag ? 1 : 0);
        stcAnmQuad quad = {};
        std::memcpy(quad.points, item.corners, sizeof item.corners);
        quad.points[4][0] = item.centre[0];
        quad.points[4][1] = item.centre[1];
        quad.depth = item.depth;
        quad.shape = item.primitive;
        quad.image = item.image;
        quad.palette = item.palette;
        quad.variant2 = item.variant2;
        // Texels become fractions of the texture: u = 64 in a 256 wide image gives 0.25. With an
        // image size of 0 the inverse is 0 and so is the result.
        quad.u = item.sprite.u * item.invWidth;
        quad.v = item.sprite.v * item.invHeight;
        quad.w = item.sprite.w * item.invWidth;
        quad.h = item.sprite.h * item.invHeight;
        std::memcpy(quad.texOffsets, item.texOffsets, sizeof quad.texOffsets);
        std::memcpy(quad.colours, item.colours, sizeof quad.colours);
        quad.sortValue = item.sortValue;
        quad.blend = item.blend;
        quad.blend1 = item.blend1;
        quad.drawFlag = flag ? 1 : 0;
        g_QuadSink(quad);
    }
}

// ---- manager transform and evaluation ------------------------------------------------------------

void clsAnimPlayManager::mUpdateTransform() {
    if (screenMode != 0) {
        // Screen mode takes pixels from the top left and moves the origin to the middle of a 960
        // by 544 screen: position (480, 272) becomes (0, 0).
        screenX = position[0] - 480.0f;
        screenY = position[1] - 272.0f;
        screenZ = position[2];
        return;
    }
    // While paused the world matrix stays as it was, but the projection below still runs, so the
    // picture keeps following the camera.
    if (g_AnmPaused == 0) {
        std::memset(world, 0, sizeof world);
        for (int i = 0; i < 3; ++i) world[i][i] = scale3D[i] / 256.0f;
        world[3][3] = 1.0f;
        // Each row lists the axes in the order they are applied; rotationOrder 3 turns about 0,
        // then 1, then 2. An order outside 1 to 6 means no rotation.
        static constexpr int kOrders[7][3] = {{-1, -1, -1}, {1, 0, 2}, {1, 2, 0}, {0, 1, 2},
                                              {0, 2, 1},    {2, 0, 1}, {2, 1, 0}};
        if (rotationOrder >= 1 && rotationOrder <= 6) {
            for (int axis : kOrders[rotationOrder]) Rotate(world, axis, rotation3D[axis]);
        }
        // Written after the turns so that they do not move the position itself. The parent's
        // matrix is applied last and has to be current, hence the child loop at the end.
        world[3][0] = position[0];
        world[3][1] = position[1];
        world[3][2] = position[2];
        if (clsAnimPlayManager* parent = mGetParent()) MatrixMultiply(world, world, parent->world);
    }
    for (int i = 0; i < 4; ++i) worldPosition[i] = world[3][i];
    const float point[4] = {world[3][0], world[3][1], world[3][2], 1.0f};
    float clip[4];
    Transform(point, anmViewProj(), clip);
    if (std::fabs(clip[3]) > kProjectionEpsilon) {
        // From -1..1 to pixels around the centre, with y turned to point down: clip x = 1, y = 1,
        // w = 2 gives (240, -136).
        screenX = clip[0] / clip[3] * 480.0f;
        screenY = -272.0f * clip[1] / clip[3];
    } else {
        screenX = screenY = 0.0f;
    }
    screenZ = clip[2];
    screenW = projectedW = clip[3];
    for (clsAnimPlayManager* child = mGetFirstChild(); child != nullptr; child = child->mGetNext()) {
        child->mUpdateTransform();
    }
}

// Builds the state the root track inherits: colour, then a matrix whose steps act on a point in
// the order written. The mirror bits also go into the context, and each negates one axis of the
// scale.
void clsAnimPlayManager::mRootState(stcAnmDrawContext* context, stcAnmDrawState* state, bool worldMode) const {
    float sx = scaleX / 256.0f;
    float sy = scaleY / 256.0f;
    context->mirrorX = (animId & 0x8000) != 0 ? 1 : 0;
    context->mirrorY = mirrorY != 0 ? 1 : 0;
    if (context->mirrorX != 0) sx = -sx;
    if (context->mirrorY != 0) sy = -sy;
    const uint32_t a = colour & 0xFF, r = (colour >> 8) & 0xFF, g = (colour >> 16) & 0xFF, b = colour >> 24;
    state->mInit();
    // Turns the order of the upper three bytes round and leaves alpha lowest: 0x332211FF becomes
    // 0x112233FF. That is the parent layout anmModulate expects.
    state->mSetColour(r << 24 | g << 16 | b << 8 | a);
    // A plain transform leaves matrixFlag at 0, which lets unturned and unscaled tracks take the
    // short path in PlaceUnderParent.
    const bool plain =
        rotation == 0 && pivotX == 0 && pivotY == 0 && scaleX == 256 && scaleY == 256 && scale2X == 256 &&
        scale2Y == 256;
    const float px = pivotX / 16.0f, py = pivotY / 16.0f;
    int32_t degrees = rotation % 360;
    if (degrees < 0) degrees += 360;
    const float radians = anmDegreesToRadians(degrees);
    stcAnmMatrix3& m = state->matrix;
    anmMatrixIdentity(&m);
    if (!worldMode) {
        if (plain) {
            anmMatrixScale(&m, sx, sy);
        } else {
            // Moving the pivot to the origin and back keeps it fixed under the first scale and the
            // turn; the second scale then acts about the origin.
            anmMatrixTranslate(&m, -px, -py);
            anmMatrixScale(&m, sx, sy);
            anmMatrixRotate(&m, radians);
            anmMatrixTranslate(&m, px, py);
            anmMatrixScale(&m, scale2X / 256.0f, scale2Y / 256.0f);
            state->matrixFlag = 1;
        }
        return;
    }
    const float c = context->scaleX;
    if (plain) {
        anmMatrixScale(&m, sx * c, sy * c);
    } else {
        // Here the scale comes first, so the pivot distances are multiplied by it as well. The
        // perspective factor c enters with the last scale and covers the steps before it.
        anmMatrixScale(&m, sx, sy);
        anmMatrixTranslate(&m, px * sx, py * sy);
        anmMatrixRotate(&m, radians);
        anmMatrixTranslate(&m, -px * sx, -py * sy);
        anmMatrixScale(&m, scale2X / 256.0f * c, scale2Y / 256.0f * c);
        state->matrixFlag = 1;
    }
    m.m[2][0] += offsetX * c;
    m.m[2][1] += offsetY * c;
}

void clsAnimPlayManager::mEvaluate() {
    if (item == nullptr || suppress != 0) return;
    stcAnmDrawContext context = {};
    context.manager = this;
    context.depthStep = depthStep;
    context.quadCount = 0;
    context.one = 1;
    context.reserved = reservedByte;
    if (screenMode != 0) {
        mEvaluateScreen(&context);
        return;
    }
    // A point on or behind the eye has no place on the screen.
    if (!(projectedW > kProjectionEpsilon)) {
        nothingDrawn = 1;
        return;
    }
    // The shadow goes straight to its sink, ahead of the body's quads, which wait in the queue.
    if (item->visible != 0) mDrawShadow();
    // With a world scale of 896, a scale factor of 1 and a camera distance of 5120, w = 672 gives
    // 1.0 and w = 1344 gives 0.5.
    const float s = g_AnmWorldScale * (mGetScaleFactor() * 0.75f) / projectedW * (g_AnmCameraDistance / 5120.0f);
    context.scaleX = context.scaleY = s;
    mEvaluateWorld(&context);
}

bool clsAnimPlayManager::mEvaluateScreen(stcAnmDrawContext* context) {
    context->manager = this;
    context->mirrorX = (animId & 0x8000) != 0 ? 1 : 0;
    context->mirrorY = mirrorY != 0 ? 1 : 0;
    // Stepped before the alpha test, so a fully transparent manager's tweens still advance.
    if (g_AnmPaused == 0) mStepTweens();
    if ((colour & 0xFF) == 0) {
        nothingDrawn = 1;
        return false;
    }
    stcAnmDrawState state;
    mRootState(context, &state, false);
    context->offsetX = screenX;
    context->offsetY = screenY;
    context->depthBase = static_cast<float>(layer) + screenZ;
    context->w = context->depthBase + 1.0f;
    context->layer = layer;
    bool drawn = item != nullptr && item->mEvaluateScreen(context, state);
    // Children share the context, so quadCount runs on and their depth bias follows the parent's.
    // They also overwrite the context's manager and offsets, which is why the parent's own item
    // goes first.
    for (clsAnimPlayManager* child = mGetFirstChild(); child != nullptr; child = child->mGetNext()) {
        drawn |= child->mEvaluateScreen(context);
    }
    nothingDrawn = drawn ? 0 : 1;
    return drawn;
}

bool clsAnimPlayManager::mEvaluateWorld(stcAnmDrawContext* context) {
    context->manager = this;
    context->mirrorX = (animId & 0x8000) != 0 ? 1 : 0;
    context->mirrorY = mirrorY != 0 ? 1 : 0;
    if (g_AnmPaused == 0) mStepTweens();
    if ((colour & 0xFF) == 0) {
        // Unlike screen mode, a fully transparent parent still has its children evaluated.
        for (clsAnimPlayManager* child = mGetFirstChild(); child != nullptr; child = child->mGetNext()) {
            child->mEvaluate();
        }
        nothingDrawn = 1;
        return false;
    }
    stcAnmDrawState state;
    mRootState(context, &state, true);
    context->offsetX = screenX;
    context->offsetY = screenY;
    context->depthBase = static_cast<float>(layer) + screenZ;
    context->w = static_cast<float>(layer) + screenW;
    context->layer = layer;
    const bool drawn = item != nullptr && item->mEvaluateWorld(context, state);
    // Each child gets a fresh context through mEvaluate, since its scale depends on its own
    // distance. Their results do not count in the return value.
    for (clsAnimPlayManager* child = mGetFirstChild(); child != nullptr; child = child->mGetNext()) {
        child->mEvaluate();
    }
    nothingDrawn = drawn ? 0 : 1;
    return drawn;
}

void clsAnimPlayManager::mDrawShadow() {
    if (!(shadowWidth > 0.0f) || !(shadowDepth > 0.0f)) return;
    // Both scales hold 256 as 1.0, so their product is divided by 65536; a shadowWidth of 20 at
    // normal scale gives a half width of 20.
    const float hw = scaleX * shadowWidth * scale2X / 65536.0f;
    const float hd = scaleY * shadowDepth * scale2Y / 65536.0f;
    const float cx = world[3][0], cz = world[3][2], h = shadowHeight;
    stcAnmShadowQuad quad = {};
    const float corners[4][4] = {
        {cx - hw, h, cz + hd, 1}, {cx + hw, h, cz + hd, 1}, {cx - hw, h, cz - hd, 1}, {cx + hw, h, cz - hd, 1}};
    std::memcpy(quad.corners, corners, sizeof corners);
    const float centre[4] = {cx, h, cz, 1};
    float clip[4];
    Transform(centre, anmViewProj(), clip);
    // Guards the division by w - 1 below. Taking 1 from both z and w lowers the depth a little
    // when z < w and w > 1: z = 99, w = 101 gives 0.98 instead of about 0.9802.
    if (std::fabs(clip[3] - 1.0f) <= kProjectionEpsilon) return;
    quad.depth = (clip[2] - 1.0f) / (clip[3] - 1.0f);
    quad.layer = shadowLayer - 2;
    quad.texture = g_AnmShadowTexture;
    // Alpha comes from the manager's colour, so the shadow fades along with it; the other bytes
    // are fixed.
    quad.colour = 0x80808000u | (colour & 0xFF);
    g_ShadowSink(quad);
}
