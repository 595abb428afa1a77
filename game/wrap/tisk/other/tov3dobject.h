#pragma once
// The game's 3D objects over rows of the 3D object-file manager: a mesh
// (one mesh entry drawn whole, with a texture scroll) and a model (a tree of
// node instances from the manager's pool, moved by the file's motion keys).
// Both keep their transform and colour in the common base; every update
// rebuilds their matrices.

#include <cstdint>

#include "game/wrap/tisk/common/tov_math.h"
#include "game/wrap/tisk/other/tov3dmanager.h"

class clsTovTexture;

// One motion key as the file stores it.
struct stcObfKey {
    float value;
    int32_t frame;  // sign-extended low 24 bits
    uint8_t type;   // 1 cubic Hermite, 4 step, other linear
    float incoming;
    float outgoing;
};

stcObfKey tovReadObfKey(const uint8_t* key);

// One channel value between the previous key p and the next key n (a: the
// key after next, or null) at frame x. p and n may be the same key.
float tovInterpolateKey(const stcObfKey* p, const stcObfKey* n, const stcObfKey* a, float x);

// One node instance of a model, a unit of the manager's node pool.
struct stcTovModelNode {
    stcTovModelNode* parent;
    stcTovModelNode* next;
    const uint8_t* modelEntry;
    int32_t rowIndex;
    stcObfFile* row;
    const uint8_t* meshEntry;   // null: the node shows no mesh
    const uint8_t* nodeRecord;
    clsTovTexture** textureOverride;
    stcTovMatrix world;
    stcTovMatrix worldT;
    stcTovMatrix rotation;
    uint8_t inUse;
    uint8_t evaluated;
    uint8_t drawn;
    uint8_t hasChildren;
    float alpha;
    float rotationZ;
    float uOffset, vOffset, uStep, vStep;
    int16_t uvInterval, uvCounter;
    int32_t primitiveCount;
    int32_t vertexTotal;
};

class C_Tov3DObject {
public:
    virtual ~C_Tov3DObject() = default;
    virtual void mInit();
    virtual int32_t mSetupById(int32_t row, int32_t id);
    virtual int32_t mSetupByIndex(int32_t row, int32_t index);
    virtual void mUpdate() {}
    virtual void mDraw() {}

    float mPosition[3];
    float mRotation[3];
    float mScale[3];
    stcTovMatrix mWorld;
    stcTovMatrix mSavedWorld;
    stcTovMatrix mWorldCopy;
    stcTovMatrix mRotationMatrix;
    const stcTovMatrix* mParent;
    int32_t mRowIndex;
    int32_t mShading;
    int8_t mTextureFrame;
    uint8_t mVisible;
    uint8_t mVerticesReady;
    float mColour[4];
    int32_t mBlendOverride;
    int8_t mGroupOverride;
    uint8_t mScreenPlaced;
};

class C_TovMesh : public C_Tov3DObject {
public:
    void mInit() override;
    int32_t mSetupById(int32_t row, int32_t id) override;
    int32_t mSetupByIndex(int32_t row, int32_t index) override;
    void mUpdate() override;
    // Queues one lit-mesh packet per primitive from the row's converted
    // vertices. The packets point at this object's matrices, which stay
    // transposed until the next update: the object must not change before
    // the scene is flushed.
    void mDraw() override;
    virtual void mAdvance() { mUpdate(); }

    stcObfFile* mRow;
    const uint8_t* mMeshEntry;
    clsTovTexture** mTextures;
    float mUOffset, mVOffset, mUStep, mVStep;
    int16_t mUvInterval, mUvCounter;
};

class C_TovModel : public C_Tov3DObject {
public:
    void mInit() override;
    int32_t mSetupById(int32_t row, int32_t id) override;
    // Takes one node per model node from the pool; when the pool runs out,
    // the nodes taken go back and the set-up fails.
    int32_t mSetupByIndex(int32_t row, int32_t index) override;
    void mUpdate() override;
    // Queues every node's primitives (screen-placed models are moved into
    // screen space first). Nothing for a model that is hidden, inactive or
    // wholly transparent.
    void mDraw() override;
    virtual void mAdvanceMotion();
    virtual void mAdvanceUvScroll();
    virtual void mUpdateNodes();

    float mGetFrame() const { return mFrame; }
    void mSetFrame(float frame) { mFrame = frame; }
    float mGetFrameCount() const { return static_cast<float>(mLastFrame + 1); }

    stcObfFile* mRow;
    const uint8_t* mModelEntry;
    stcTovModelNode* mFirstNode;
    float mFrame;
    float mSpeed;
    int32_t mLastFrame;
    int16_t mLoopCount;
    uint8_t mActive;
    uint8_t mLooping;
    float mUStep, mVStep, mUOffset, mVOffset;
    int16_t mUvInterval, mUvCounter;
    float mNodeScale[3];
    float mSecondRotation[3];
    uint8_t mRotationOrder;
    uint8_t mSecondRotationOrder;
    int16_t mId;
    float mExtraRotationY;
    uint8_t mBillboard;
    uint8_t mDepthWrite;
};

// What a model's draw hands each of its nodes.
struct stcTovModelDrawParams {
    int32_t frame;          // the current frame, truncated
    int32_t textureFrame;   // the frame of each texture to bind
    int32_t shading;
    float colour[4];
    float uOffset, vOffset;
    int32_t blendOverride;  // -1: each primitive's own
    int32_t groupOverride;  // -1: each primitive's own
    uint8_t depthWrite;
};

// Queues the node's primitives in order; a primitive that comes out wholly
// transparent ends the node's drawing. The node's transposed world and
// accumulated rotation are what the packets point at.
void tovDrawModelNode(stcTovModelNode* node, const stcTovModelDrawParams* params);
// Turns one node's world towards the camera, keeping its scale and place.
void tovBillboardModelNode(stcTovModelNode* node);

// Primitives of this many vertices or more go out in packets of this many.
inline constexpr uint32_t kTovMeshChunkVertices = 60000;

void tovReleaseModelInstances(C_TovModel* model);
void tovUpdate3DObject(C_Tov3DObject* object);
void tovSet3DMotionEnabled(uint8_t flag);
uint8_t tovIs3DMotionEnabled();
// A pool unit made a fresh node: cleared, identity world, uv interval 1, in use.
void tovInitModelNode(stcTovModelNode* node);
void tovCountNodePrimitives(stcTovModelNode* node);
// Evaluates the node (its unevaluated ancestors first) at frame x.
void tovEvaluateModelNode(stcTovModelNode* node, float x, const stcTovMatrix* world, const stcTovMatrix* rotation,
                          float rotationZ);

// The texture a primitive shows at frame F under its texture animation:
// `steps` textures from `index` on, each shown for its duration (info byte 2),
// from frame `start` with period `period`. A period of 0 or less, or steps
// running past the row's textures, show the first step.
int32_t tovSelectAnimatedTexture(const stcObfFile* row, int32_t index, uint8_t steps, int32_t frame, int8_t start,
                                 int8_t period, uint8_t endMode);
// The frame of a texture of frameCount frames bound for the requested one.
int32_t tovSelectTextureFrame(int32_t requested, int32_t frameCount);
