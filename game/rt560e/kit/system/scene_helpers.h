#pragma once
// The game code's thin helpers over the 3D side of the presentation layer:
// 3D manager wrappers, the scene's light slots, the world-to-screen
// projection, the frame-skip permission, the boot mutex and the draw-layer
// brackets. Main thread only.

#include <cstdint>

class clsFile_Archive;
struct stcTovMutex;

// --- 3D manager wrappers (0 when there is no manager)
// One step of a paced object-file load into the row; mode 1 reads the
// packed form. 0 while it goes on, 1 finished, -1 failed.
int32_t gLoad3DObject(clsFile_Archive* archive, const char* name, int32_t row);
int32_t gLoad3DObjectAlt(clsFile_Archive* archive, const char* name, int32_t row);
// The whole object file (with its textures) loaded into the row at once,
// without pacing: 0 loaded, 1 failed.
int32_t gLoad3DTextures(clsFile_Archive* archive, const char* name, int32_t row);
int32_t gLoad3DTexturesAlt(clsFile_Archive* archive, const char* name, int32_t row);
// A row built over a file image in memory of `size` bytes (mode 1: the
// packed form); 1 built, 0 not.
int32_t gLoad3DObjectFromMemory(const void* data, uint32_t size, int32_t row);
int32_t gLoad3DObjectFromMemoryAlt(const void* data, uint32_t size, int32_t row);
int32_t gLoad3DObjectFile(const void* image, uint32_t size, int32_t row);
// Builds row `target` from `count` meshes of row `source`, in the order of
// `ids` (mesh indices), with `modelCount` model ids. Always 0: callers learn
// of the row through its record; a null list or a negative count builds
// nothing.
int32_t gLoad3DFileRows(int32_t source, int32_t target, int32_t count, const uint16_t* ids, int32_t modelCount);
void gReleaseModelRow(int32_t row);
void gUnloadModelRow(int32_t row, uint8_t flag);
void gReleaseModelRowBuffer(int32_t row);
int32_t gBuildModelRow(int32_t row);
const void* gGetModelRowRecord(int32_t row);
int32_t gIsModelRowFlagSet(int32_t row);
int32_t gGetModelRowCount();

// --- light slots
struct stcSceneLight {
    int32_t mKind;
    int32_t mSet;
    int32_t mValue;
    float mPosition[4];
    float mDirection[4];
    float mVector[4];
    float mAmbient[4];
    float mDiffuse[4];
    float mSpecular[4];
    float mPower;
    float mValue2;
    float mValue3;
    float mViewMatrix[4][4];
};
struct stcSceneLights {
    float mGlobal[4];
    stcSceneLight mSlots[5];  // slot 4 is the default
};
extern stcSceneLights g_SceneLights;

// Slot n when it is set, else the default slot 4 (also for n outside 0-4).
stcSceneLight* gGetSceneColorSlot(int32_t n);
void gSetSceneColorSlot(int32_t n, int32_t kind);
void gClearSceneColorSlot(int32_t n);
// Clears slot n, marks it set (kind 0) and fills it from a light block of
// 12 vectors of four floats: vector 1 the position, 2 the direction, 3 the
// vector, 4-6 the ambient, diffuse and specular colours, 7 the power and the
// two values after it, 8-11 the view matrix (vector 0 and the fourth value
// of vector 7 have no place in the slot). Nothing for n outside 0-4.
void gLoadSceneColorSlot(int32_t n, const float* block);
void gSetSceneGlobalColor(float r, float g, float b, float a);
void gInitDirectionalLight(stcSceneLight* slot);
void gInitPointLight(stcSceneLight* slot);
void gInitNullLight(stcSceneLight* slot);
void gUpdateLightMatrix(stcSceneLight* slot);

// --- projection
// out: screen x, y on 960 x 544 (y down), clip z and w.
void gWorldToScreen(float out[4], const float point[4]);
// Points through a matrix into integer 1280 x 720 positions (x, y, z, w).
void gProjectToScreen720(const float matrix[16], int32_t (*out)[4], const float (*points)[4], int32_t count);
const float* gGetViewProjCopy();
void gGetScreenSize(uint16_t* width, uint16_t* height);

// --- frame skipping: 0 at boot.
int32_t gIsFrameSkipAllowed();
void gSetFrameSkipAllowed(int32_t value);

// --- the boot mutex ("LW_NO_NAME"), made once by the game's start-up.
void gCreateBootMutex();
stcTovMutex* gGetBootMutex();

// --- draw layers: no layers here.
int32_t gGetDrawLayer();
void gSetDrawLayer(int32_t layer);
void gRestoreDrawLayer(int32_t layer);
