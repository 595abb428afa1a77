/*
 * Thin helpers between game code and the 3D manager, the scene lights and the view projection. The
 * loading and row functions check that the manager exists and then pass the call on. The light
 * functions fill slots of a shared table of five, and the projection functions turn points into
 * screen pixels. The frame-skip flag, the boot mutex and the draw-layer calls stand apart from
 * these.
 */
#include "game/rt560e/kit/system/scene_helpers.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"

stcSceneLights g_SceneLights = {};

namespace {
int32_t g_FrameSkipAllowed = 0;
stcTovMutex* g_BootMutex = nullptr;
float g_ViewProjCopy[16];

int32_t Load(clsFile_Archive* archive, const char* name, int32_t row, bool packed) {
    if (!g_Tov3DManager || !archive) return 0;
    // A share of the handle for the call.
    clsFileArchivePtr share(archive);
    return g_Tov3DManager->mLoadObjectFile(share.get(), name, row, packed);
}

// The whole file at once (0 loaded, 1 failed).
int32_t LoadNow(clsFile_Archive* archive, const char* name, int32_t row, bool packed) {
    if (!g_Tov3DManager || !archive) return 0;
    clsFileArchivePtr share(archive);
    return g_Tov3DManager->mLoadArchiveSync(share.get(), name, row, packed);
}

// A zero vector is left as it is, which avoids dividing by 0.
void Normalise(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length <= 0.0f) return;
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

// out must not be a or b, because it is written while they are still being read.
void Cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
}  // namespace

int32_t gLoad3DObject(clsFile_Archive* archive, const char* name, int32_t row) { return Load(archive, name, row, false); }
int32_t gLoad3DObjectAlt(clsFile_Archive* archive, const char* name, int32_t row) {
    return Load(archive, name, row, true);
}
int32_t gLoad3DTextures(clsFile_Archive* archive, const char* name, int32_t row) {
    return LoadNow(archive, name, row, false);
}
int32_t gLoad3DTexturesAlt(clsFile_Archive* archive, const char* name, int32_t row) {
    return LoadNow(archive, name, row, true);
}

// Answers 1 when the row was built, and 0 on failure or when there is no manager or data.
int32_t gLoad3DObjectFromMemory(const void* data, uint32_t size, int32_t row) {
    if (!g_Tov3DManager || !data) return 0;
    return g_Tov3DManager->mBuildFromImage(data, size, row) ? 1 : 0;
}

int32_t gLoad3DObjectFromMemoryAlt(const void* data, uint32_t size, int32_t row) {
    if (!g_Tov3DManager || !data) return 0;
    return g_Tov3DManager->mBuildFromCompressed(data, size, row) ? 1 : 0;
}

int32_t gLoad3DFileRows(int32_t source, int32_t target, int32_t count, const uint16_t* ids, int32_t modelCount) {
    if (!g_Tov3DManager || !ids || count < 0) return 0;
    // The ids are widened into a copy because the manager takes 32-bit ones. The copy lives just
    // for the call.
    std::vector<int32_t> meshes(ids, ids + count);
    g_Tov3DManager->mBuildSubsetRow(source, target, count, meshes.data(), modelCount);
    return 0;
}

// Answers 0 whether or not the build succeeded; gLoad3DObjectFromMemory tells the two apart.
int32_t gLoad3DObjectFile(const void* image, uint32_t size, int32_t row) {
    gLoad3DObjectFromMemory(image, size, row);
    return 0;
}

void gReleaseModelRow(int32_t row) {
    if (g_Tov3DManager) g_Tov3DManager->mReleaseRow(row);
}

void gUnloadModelRow(int32_t row, uint8_t flag) {
    if (!g_Tov3DManager) return;
    // Set ahead of the unload so that the row already carries the flag when mUnloadRow runs.
    g_Tov3DManager->mSetReleaseImmediate(row, flag);
    g_Tov3DManager->mUnloadRow(row);
}

void gReleaseModelRowBuffer(int32_t row) {
    if (g_Tov3DManager) g_Tov3DManager->mReleaseVertices(row);
}

int32_t gBuildModelRow(int32_t row) { return g_Tov3DManager && g_Tov3DManager->mBuildVertices(row) ? 1 : 0; }

const void* gGetModelRowRecord(int32_t row) {
    // The range is checked here, so a bad row number gives null and never reaches the manager.
    return g_Tov3DManager && row >= 0 && row < kTovObfRowCount ? g_Tov3DManager->mGetRow(row) : nullptr;
}

int32_t gIsModelRowFlagSet(int32_t row) {
    return g_Tov3DManager && row >= 0 && row < kTovObfRowCount && g_Tov3DManager->mIsLoaded(row) ? 1 : 0;
}

int32_t gGetModelRowCount() { return kTovObfRowCount; }

// Never null: a number outside 0-4 or a slot that is not set falls back to slot 4, whether slot 4
// is set or not.
stcSceneLight* gGetSceneColorSlot(int32_t n) {
    if (n >= 0 && n < 5 && g_SceneLights.mSlots[n].mSet == 1) return &g_SceneLights.mSlots[n];
    return &g_SceneLights.mSlots[4];
}

// Changes the kind and the set mark and leaves the slot's other values as they were.
void gSetSceneColorSlot(int32_t n, int32_t kind) {
    if (n < 0 || n >= 5) return;
    g_SceneLights.mSlots[n].mKind = kind;
    g_SceneLights.mSlots[n].mSet = 1;
}

void gClearSceneColorSlot(int32_t n) {
    if (n < 0 || n >= 5) return;
    g_SceneLights.mSlots[n] = {};
}

void gLoadSceneColorSlot(int32_t n, const float* block) {
    if (n < 0 || n >= 5 || block == nullptr) return;
    // Cleared first so that nothing of the previous light remains, then marked as set, since the
    // clear removes that mark too.
    gClearSceneColorSlot(n);
    gSetSceneColorSlot(n, 0);
    stcSceneLight& slot = g_SceneLights.mSlots[n];
    // Offsets count floats: each vector starts on a multiple of 4, the three single values are at
    // 28-30 and the matrix begins at 32. The first four floats are not read.
    std::memcpy(slot.mPosition, block + 4, sizeof slot.mPosition);
    std::memcpy(slot.mDirection, block + 8, sizeof slot.mDirection);
    std::memcpy(slot.mVector, block + 12, sizeof slot.mVector);
    std::memcpy(slot.mAmbient, block + 16, sizeof slot.mAmbient);
    std::memcpy(slot.mDiffuse, block + 20, sizeof slot.mDiffuse);
    std::memcpy(slot.mSpecular, block + 24, sizeof slot.mSpecular);
    slot.mPower = block[28];
    slot.mValue2 = block[29];
    slot.mValue3 = block[30];
    std::memcpy(slot.mViewMatrix, block + 32, sizeof slot.mViewMatrix);
}

void gSetSceneGlobalColor(float r, float g, float b, float a) {
    g_SceneLights.mGlobal[0] = r;
    g_SceneLights.mGlobal[1] = g;
    g_SceneLights.mGlobal[2] = b;
    g_SceneLights.mGlobal[3] = a;
}

void gInitDirectionalLight(stcSceneLight* slot) {
    *slot = {};
    slot->mKind = 0;
    slot->mSet = 1;
    slot->mDirection[0] = -0.707f;
    slot->mDirection[1] = -0.707f;
    slot->mDirection[2] = -0.0f;
    for (int i = 0; i < 3; ++i) {
        slot->mAmbient[i] = 0.1f;
        slot->mDiffuse[i] = 1.0f;
        slot->mSpecular[i] = 0.7f;
    }
    slot->mPower = 5.0f;
    // Comes last because the matrix is computed from the direction and position set above.
    gUpdateLightMatrix(slot);
}

// Neither marks the light as set nor computes its matrix; a caller that needs them has to do both.
void gInitPointLight(stcSceneLight* slot) {
    *slot = {};
    for (int i = 0; i < 3; ++i) slot->mDiffuse[i] = 1.0f;
    slot->mPower = 5.0f;
    slot->mValue2 = 1.0f;
}

void gInitNullLight(stcSceneLight* slot) {
    *slot = {};
    slot->mDirection[2] = -1.0f;
}

void gUpdateLightMatrix(stcSceneLight* slot) {
    // Looking along the negated direction from the position, up (0, -1, 0).
    float forward[3] = {-slot->mDirection[0], -slot->mDirection[1], -slot->mDirection[2]};
    Normalise(forward);
    const float up[3] = {0.0f, -1.0f, 0.0f};
    float right[3];
    // The direction must not be parallel to the y axis, or this product is zero and gives no right
    // axis. For the default direction (-0.707, -0.707, 0), forward is (0.707, 0.707, 0) and right
    // becomes (0, 0, 1).
    Cross(up, forward, right);
    Normalise(right);
    float upAxis[3];
    Cross(forward, right, upAxis);
    Normalise(upAxis);
    const float* eye = slot->mPosition;
    // Laid out for a row vector times the matrix: the axes stand in the columns, and the last row
    // moves the eye to the origin.
    float view[4][4] = {
        {right[0], upAxis[0], forward[0], 0.0f},
        {right[1], upAxis[1], forward[1], 0.0f},
        {right[2], upAxis[2], forward[2], 0.0f},
        {-(right[0] * eye[0] + right[1] * eye[1] + right[2] * eye[2]),
         -(upAxis[0] * eye[0] + upAxis[1] * eye[1] + upAxis[2] * eye[2]),
         -(forward[0] * eye[0] + forward[1] * eye[1] + forward[2] * eye[2]), 1.0f},
    };
    std::memcpy(slot->mViewMatrix, view, sizeof view);
    // With these two changes the fourth component of a transformed point (x, y, z, 1) is 256 * z +
    // 512, so 512 at z = 0 and 768 at z = 1.
    slot->mViewMatrix[2][3] += 256.0f;
    slot->mViewMatrix[3][3] = 512.0f;
}

void gWorldToScreen(float out[4], const float point[4]) {
    const float* m = tovGetViewProjMatrix();
    float c[4];
    for (int j = 0; j < 4; ++j) {
        // The point is a row vector, so m is read as four rows of four floats.
        c[j] = point[0] * m[0 * 4 + j] + point[1] * m[1 * 4 + j] + point[2] * m[2 * 4 + j] + point[3] * m[3 * 4 + j];
    }
    // Maps -1..1 to 0..960 after the division by c[3], which must not be 0. A quotient of 0 lands
    // at 480 and one of 0.5 at 720. The y axis is not flipped.
    out[0] = (c[0] / c[3] + 1.0f) * 0.5f * 960.0f;
    out[1] = (c[1] / c[3] + 1.0f) * 0.5f * 544.0f;
    out[2] = c[2];
    out[3] = c[3];
}

void gProjectToScreen720(const float matrix[16], int32_t (*out)[4], const float (*points)[4], int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        float c[4];
        for (int j = 0; j < 4; ++j) {
            c[j] = points[k][0] * matrix[j] + points[k][1] * matrix[4 + j] + points[k][2] * matrix[8 + j] +
                   points[k][3] * matrix[12 + j];
        }
        // The same mapping for a fixed 1280 x 720 screen, with 0 landing at 640 and 360. The cast
        // drops the fraction, so 639.9 becomes 639.
        out[k][0] = static_cast<int32_t>((c[0] / c[3] + 1.0f) * 0.5f * 1280.0f);
        out[k][1] = static_cast<int32_t>((c[1] / c[3] + 1.0f) * 0.5f * 720.0f);
        out[k][2] = static_cast<int32_t>(c[2]);
        out[k][3] = static_cast<int32_t>(c[3]);
    }
}

// The answer points to one shared buffer that the next call overwrites. A caller that needs the
// matrix for longer has to copy it.
const float* gGetViewProjCopy() {
    std::memcpy(g_ViewProjCopy, tovGetViewProjMatrix(), sizeof g_ViewProjCopy);
    return g_ViewProjCopy;
}

// Either pointer may be null when that side is not wanted. The sizes are cut to 16 bits on the way
// out.
void gGetScreenSize(uint16_t* width, uint16_t* height) {
    int32_t w = 960;
    int32_t h = 544;
    tovGetScreenSize(&w, &h);
    if (width) *width = static_cast<uint16_t>(w);
    if (height) *height = static_cast<uint16_t>(h);
}

int32_t gIsFrameSkipAllowed() { return g_FrameSkipAllowed; }
void gSetFrameSkipAllowed(int32_t value) { g_FrameSkipAllowed = value; }

void gCreateBootMutex() {
    // Later calls keep the first mutex. The check itself is not locked, so the first call has to
    // be made before other threads can get here.
    if (!g_BootMutex) g_BootMutex = tovMutexCreate("LW_NO_NAME");
}

stcTovMutex* gGetBootMutex() { return g_BootMutex; }

// The layer is fixed at 0, and setting or restoring one has no effect.
int32_t gGetDrawLayer() { return 0; }
void gSetDrawLayer(int32_t) {}
void gRestoreDrawLayer(int32_t) {}
