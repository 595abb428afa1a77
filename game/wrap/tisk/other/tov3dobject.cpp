/*
 * Sets up, animates and draws 3D objects whose data lies in the rows of g_Tov3DManager: single
 * meshes, and models built from a tree of nodes. A setup call finds a record in a loaded row and
 * keeps pointers into it, so the row has to stay loaded while the object is in use; a model also
 * takes pool nodes, which tovReleaseModelInstances gives back. mUpdate advances motion and texture
 * scroll and then builds the matrices, for a model by evaluating each node's keys after its
 * parent's. mDraw reads the primitive records and hands runs of converted vertices to tovDrawMesh.
 * Drawing changes matrices in place, so an update has to come before each draw.
 */
#include "game/wrap/tisk/other/tov3dobject.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_vertexbuffer.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"

using Zant::Core::ReadU32;

static_assert(sizeof(stcTovModelNode) <= kTovModelNodeUnit, "a node instance fits a pool unit");
static_assert(offsetof(stcTovModelNode, inUse) == 256, "the pool reads the in-use byte here");
static_assert(offsetof(stcTovModelNode, next) == 8, "the pool clears the next node here");

namespace {

// Shared by all models: while it is 0, their frames and texture scrolls stand still, but
// mUpdateNodes still evaluates the keys at the frozen frame. C_TovMesh::mUpdate does not look at
// it.
uint8_t g_MotionEnabled = 1;

float ReadF32(const uint8_t* bytes) {
    const uint32_t bits = ReadU32(bytes);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

int32_t ReadI32(const uint8_t* bytes) { return static_cast<int32_t>(ReadU32(bytes)); }
int16_t ReadI16(const uint8_t* bytes) { return static_cast<int16_t>(Zant::Core::ReadU16(bytes)); }

// Record `index` of a record section of a checked row.
const uint8_t* Record(const stcObfFile* row, EObfSection section, uint32_t index) {
    // The section starts with one 4-byte word, then a table of 4-byte offsets counted from the
    // section's start. The index is not tested here, so callers pass one they have checked or one
    // stored in the checked file.
    const uint8_t* start = row->section[section];
    return start + ReadU32(start + 4 + 4 * index);
}

// Wraps a scrolled offset back into range, as the scroll has always done.
float Wrap(float offset) {
    // Only one whole turn is added or taken off, so the result stays within 0 to 1 as long as a
    // step is no larger than 1: 1.25 becomes 0.25. Exactly 1.0 is left alone.
    if (offset > 1.0f) return offset - 1.0f;
    if (offset < 0.0f) return offset + 1.0f;
    return offset;
}

// Points are row vectors with the translation in row 3, so the matrix multiplied in last acts
// last. The order of the calls below is therefore the order in which the transforms are applied.
void Multiply(stcTovMatrix* inOut, const stcTovMatrix* by) { tovMatrixMultiply(inOut, inOut, by); }

// The rotation of one order: 1 ZYX, 2 XYZ, 3 XZY, 4 YXZ, 5 YZX, other ZXY;
// the first letter is applied first.
void RotationInOrder(stcTovMatrix* out, uint32_t order, const float r[3]) {
    static const char* const kOrders[] = {"ZXY", "ZYX", "XYZ", "XZY", "YXZ", "YZX"};
    // An order above 5 falls back to entry 0, ZXY.
    const char* letters = kOrders[order <= 5 ? order : 0];
    tovMatrixIdentity(out);
    for (int i = 0; i < 3; ++i) {
        stcTovMatrix step;
        switch (letters[i]) {
            case 'X': tovMatrixRotationX(&step, r[0]); break;
            case 'Y': tovMatrixRotationY(&step, r[1]); break;
            default: tovMatrixRotationZ(&step, r[2]); break;
        }
        Multiply(out, &step);
    }
}

stcTovMatrix CameraMatrix(const float* values) {
    stcTovMatrix out;
    std::memcpy(&out, values, sizeof out);
    return out;
}
stcTovMatrix ViewMatrix() { return CameraMatrix(tovGetViewMatrix()); }
stcTovMatrix ProjectionMatrix() { return CameraMatrix(tovGetProjectionMatrix()); }
stcTovMatrix ViewProjMatrix() { return CameraMatrix(tovGetViewProjMatrix()); }

float CameraDistance() {
    const float* eye = tovGetCameraEye();
    const float* target = tovGetCameraTarget();
    const stcTovVector between{target[0] - eye[0], target[1] - eye[1], target[2] - eye[2], 1.0f};
    return tovVecLength(&between);
}

}  // namespace

// A key takes 16 bytes: value, packed word, incoming and outgoing tangent. The word holds a signed
// 24-bit frame below an 8-bit type; shifting left and then right by 8 spreads the frame's sign.
// The word 0x01FFFFFF gives type 1 and frame -1.
stcObfKey tovReadObfKey(const uint8_t* key) {
    stcObfKey out{};
    out.value = ReadF32(key);
    const uint32_t word = ReadU32(key + 4);
    out.frame = static_cast<int32_t>(word << 8) >> 8;
    out.type = static_cast<uint8_t>(word >> 24);
    out.incoming = ReadF32(key + 8);
    out.outgoing = ReadF32(key + 12);
    return out;
}

// Value at frame x between key p and the next key n; a is the key after n, or null. The type of n
// picks the curve: 4 holds p, 1 is a cubic with tangents, others are linear. Passing the same
// pointer for p and n also holds p, which tovEvaluateModelNode relies on.
float tovInterpolateKey(const stcObfKey* p, const stcObfKey* n, const stcObfKey* a, float x) {
    // Two keys on one frame have no span to interpolate over.
    if (n->type == 4 || p == n || n->frame == p->frame) return p->value;
    // x is not clamped, so the caller has to keep it between the two frames. Frames 10 and 20 with
    // x at 15 give t = 0.5.
    const float t = (x - static_cast<float>(p->frame)) / static_cast<float>(n->frame - p->frame);
    if (n->type != 1) return (1.0f - t) * p->value + t * n->value;
    // Tangents are scaled by the share this span has of the span from p to a. With frames 0, 10
    // and 30 the factor is 10 / 30, a third; without a later key it stays 1.
    float f = 1.0f;
    if (a && a->frame != p->frame) {
        f = static_cast<float>(n->frame - p->frame) / static_cast<float>(a->frame - p->frame);
    }
    // Cubic Hermite weights: halfway, at t = 0.5, both values weigh 0.5, the outgoing tangent
    // 0.125 and the incoming one -0.125. At t = 0 and t = 1 the curve meets the keys exactly.
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p->value + (3 * t2 - 2 * t3) * n->value + (t3 - 2 * t2 + t) * f * p->outgoing +
           (t3 - t2) * f * n->incoming;
}

void tovSet3DMotionEnabled(uint8_t flag) { g_MotionEnabled = flag; }
uint8_t tovIs3DMotionEnabled() { return g_MotionEnabled; }

void tovUpdate3DObject(C_Tov3DObject* object) {
    if (object) object->mUpdate();
}

// --- base ------------------------------------------------------------------------

void C_Tov3DObject::mInit() {
    for (int i = 0; i < 3; ++i) {
        mPosition[i] = 0.0f;
        mRotation[i] = 0.0f;
        mScale[i] = 1.0f;
    }
    tovMatrixIdentity(&mWorld);
    mParent = nullptr;
    mRowIndex = 0;
    mShading = 0;
    mTextureFrame = 0;
    mVisible = 1;
    mVerticesReady = 0;
    for (float& c : mColour) c = 1.0f;
    // -1 leaves the choice to each primitive record; another value replaces it for the whole
    // object.
    mBlendOverride = -1;
    mGroupOverride = -1;
    mScreenPlaced = 0;
}

// The base has nothing to set up and answers 0, the failure value; the mesh and model forms answer
// 1 on success.
int32_t C_Tov3DObject::mSetupById(int32_t, int32_t) { return 0; }
int32_t C_Tov3DObject::mSetupByIndex(int32_t, int32_t) { return 0; }

// --- mesh --------------------------------------------------------------------------

void C_TovMesh::mInit() {
    C_Tov3DObject::mInit();
    mRow = nullptr;
    mMeshEntry = nullptr;
    mTextures = nullptr;
    mUOffset = mVOffset = mUStep = mVStep = 0.0f;
    mUvInterval = 1;
    mUvCounter = 0;
}

int32_t C_TovMesh::mSetupById(int32_t row, int32_t id) {
    const stcObfFile* file = tovGetObjectFileRow(row);
    if (!file || !file->modelData) return 0;
    // An unknown id, or a file without an id table, ends at mesh 0, so the call can succeed with a
    // mesh other than the one asked for.
    int32_t index = 0;
    for (uint32_t i = 0; file->section[kObfMeshIds] && i < file->sectionCount[kObfMeshIds]; ++i) {
        // After a leading word the table holds pairs of 16-bit numbers, the id and then the index.
        // The first match wins if an id occurs twice.
        const uint8_t* entry = file->section[kObfMeshIds] + 4 + 4 * i;
        if (ReadI16(entry) == id) {
            index = ReadI16(entry + 2);
            break;
        }
    }
    return mSetupByIndex(row, index);
}

int32_t C_TovMesh::mSetupByIndex(int32_t row, int32_t index) {
    stcObfFile* file = tovGetObjectFileRow(row);
    // Everything is checked before the first field is written, so a failed setup leaves the mesh
    // as it was.
    if (!file || !file->modelData || !file->section[kObfMeshes]) return 0;
    if (index < 0 || index >= static_cast<int32_t>(file->sectionCount[kObfMeshes])) return 0;
    mRowIndex = row;
    mRow = file;
    mMeshEntry = Record(file, kObfMeshes, static_cast<uint32_t>(index));
    mTextures = file->textures;
    // Taken once, at setup: converting the row's vertices later does not change it until the mesh
    // is set up again.
    mVerticesReady = file->convertedState != -1;
    mUStep = ReadF32(mMeshEntry + 4);
    mVStep = ReadF32(mMeshEntry + 8);
    mUvInterval = mMeshEntry[13];
    mUvCounter = 0;
    return 1;
}

void C_TovMesh::mUpdate() {
    // The counter has to pass the interval, so the offsets move once in every interval + 1
    // updates: with an interval of 1, on every second one.
    if (++mUvCounter > mUvInterval) {
        mUOffset = Wrap(mUOffset + mUStep);
        mVOffset = Wrap(mVOffset + mVStep);
        mUvCounter = 0;
    }
    stcTovMatrix step;
    // The turn is Z, then X, then Y. It is kept apart from the world matrix because the draw
    // passes both on; the parent's transform goes into mWorld only.
    tovMatrixRotationZ(&mRotationMatrix, mRotation[2]);
    tovMatrixRotationX(&step, mRotation[0]);
    Multiply(&mRotationMatrix, &step);
    tovMatrixRotationY(&step, mRotation[1]);
    Multiply(&mRotationMatrix, &step);
    tovMatrixScaling(&mWorld, mScale[0], mScale[1], mScale[2]);
    Multiply(&mWorld, &mRotationMatrix);
    tovMatrixTranslation(&step, mPosition[0], mPosition[1], mPosition[2]);
    Multiply(&mWorld, &step);
    // Taken before the parent is applied, so the copy is the mesh's own placement.
    // C_TovModel::mUpdateNodes takes its copy after the parent.
    mWorldCopy = mWorld;
    if (mParent) Multiply(&mWorld, mParent);
}

// --- model -------------------------------------------------------------------------

void C_TovModel::mInit() {
    C_Tov3DObject::mInit();
    mRow = nullptr;
    mModelEntry = nullptr;
    // Only the pointer is cleared; nothing goes back to the pool. A model that holds nodes has to
    // go through tovReleaseModelInstances before it is initialised or set up again.
    mFirstNode = nullptr;
    mFrame = 0.0f;
    mSpeed = 1.0f;
    mLastFrame = 1;
    // -1 loops without end; mAdvanceMotion counts a positive number down.
    mLoopCount = -1;
    mActive = 0;
    mLooping = 1;
    mUStep = mVStep = mUOffset = mVOffset = 0.0f;
    mUvInterval = 1;
    mUvCounter = 0;
    for (int i = 0; i < 3; ++i) {
        mNodeScale[i] = 1.0f;
        mSecondRotation[i] = 0.0f;
    }
    mRotationOrder = 0;
    // Only 6 to 11 select a second rotation, so 255 means none.
    mSecondRotationOrder = 255;
    mId = 0;
    mExtraRotationY = 0.0f;
    // 255 takes the billboard mode from the model's entry; another value replaces it.
    mBillboard = 255;
    mDepthWrite = 1;
}

int32_t C_TovModel::mSetupById(int32_t row, int32_t id) {
    const stcObfFile* file = tovGetObjectFileRow(row);
    if (!file || !file->modelData) return 0;
    const uint8_t* table = file->section[kObfModelIds];
    const uint32_t count = table ? file->sectionCount[kObfModelIds] : 0;
    // An id that is not found falls back to the first table entry's index, not to model 0. With
    // the pairs 10 to 3 and 20 to 5, id 20 gives model 5 and id 99 gives model 3. Only a file
    // without table entries falls back to 0.
    int32_t index = count ? ReadI16(table + 4 + 2) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (ReadI16(table + 4 + 4 * i) == id) {
            index = ReadI16(table + 4 + 4 * i + 2);
            break;
        }
    }
    const int32_t result = mSetupByIndex(row, index);
    // Keeps the id that was asked for, even when the fallback chose the model.
    if (result) mId = static_cast<int16_t>(id);
    return result;
}

void tovInitModelNode(stcTovModelNode* node) {
    if (!node) return;
    std::memset(static_cast<void*>(node), 0, sizeof *node);
    tovMatrixIdentity(&node->world);
    node->uvInterval = 1;
    // The clearing above also wiped the in-use byte. It has to be set again, or the pool would
    // take the unit for a free one.
    node->inUse = 1;
}

void tovCountNodePrimitives(stcTovModelNode* node) {
    node->primitiveCount = 0;
    node->vertexTotal = 0;
    // Both totals are already 0 here, so a node without a mesh counts as empty.
    if (!node->meshEntry || !node->row) return;
    const uint32_t primitives = ReadU32(node->meshEntry);
    node->primitiveCount = static_cast<int32_t>(primitives);
    for (uint32_t p = 0; p < primitives; ++p) {
        // A mesh entry lists its primitives from byte 28 on, as 4-byte indices into the primitive
        // section, and each record starts with its vertex count. Two primitives of 36 and 12
        // vertices give a vertexTotal of 48.
        const uint8_t* record = Record(node->row, kObfPrimitives, ReadU32(node->meshEntry + 28 + 4 * p));
        node->vertexTotal += static_cast<int32_t>(ReadU32(record));
    }
}

int32_t C_TovModel::mSetupByIndex(int32_t row, int32_t index) {
    stcObfFile* file = tovGetObjectFileRow(row);
    if (!g_Tov3DManager || !file || !file->modelData || !file->section[kObfModels]) return 0;
    if (index < 0 || index >= static_cast<int32_t>(file->sectionCount[kObfModels])) return 0;
    const uint8_t* entry = Record(file, kObfModels, static_cast<uint32_t>(index));
    const int32_t count = ReadI32(entry);
    // Every node first, so that an exhausted pool leaves the model as it was.
    stcTovModelNode* first = nullptr;
    stcTovModelNode* last = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        auto* node = static_cast<stcTovModelNode*>(g_Tov3DManager->mAllocNode());
        if (!node) {
            for (stcTovModelNode* taken = first; taken;) {
                // Read before the node is given back, because the pool clears the link.
                stcTovModelNode* next = taken->next;
                g_Tov3DManager->mFreeNode(taken);
                taken = next;
            }
            return 0;
        }
        tovInitModelNode(node);
        // Appending keeps the list in the order of the entry's node list, which the parent numbers
        // below count along.
        if (last) last->next = node;
        else first = node;
        last = node;
    }
    // From here on nothing can fail, so the model is only changed once all of its nodes are in
    // hand. mFrame, mSpeed and the loop settings are not touched and carry over from before.
    mRowIndex = row;
    mRow = file;
    mModelEntry = entry;
    mVerticesReady = file->convertedState != -1;
    mActive = 1;
    mLastFrame = ReadI32(entry + 4);
    mUStep = ReadF32(entry + 8);
    mVStep = ReadF32(entry + 12);
    mUvInterval = entry[17];
    mFirstNode = first;
    int32_t i = 0;
    for (stcTovModelNode* node = first; node; node = node->next, ++i) {
        node->rowIndex = row;
        node->row = file;
        node->modelEntry = entry;
        // The entry's node numbers start at byte 28 and index the file's whole node section.
        node->nodeRecord = Record(file, kObfNodes, ReadU32(entry + 28 + 4 * i));
        // The parent, in contrast, is a position within this model's own list. A negative number,
        // or the node's own position, makes it a root.
        const int16_t parent = ReadI16(node->nodeRecord + 4);
        if (parent >= 0 && parent != i) {
            stcTovModelNode* found = first;
            // Parent 2 takes two steps, to the third node. A number past the end of the list
            // leaves found null, and the node becomes a root. A parent may stand later in the list
            // than its child.
            for (int16_t p = 0; found && p < parent; ++p) found = found->next;
            node->parent = found;
            if (found) found->hasChildren = 1;
        }
        // A node with a negative mesh number draws nothing, but it is still evaluated so that its
        // children can hang from it.
        const int32_t mesh = ReadI32(node->nodeRecord);
        if (mesh >= 0) {
            node->meshEntry = Record(file, kObfMeshes, static_cast<uint32_t>(mesh));
            node->uStep = ReadF32(node->meshEntry + 4);
            node->vStep = ReadF32(node->meshEntry + 8);
            node->uvInterval = node->meshEntry[13];
        }
        node->uvCounter = 0;
        // Needs row and meshEntry, so it comes after both are set.
        tovCountNodePrimitives(node);
    }
    return 1;
}

// Gives the nodes back and returns the model to its state before setup. A second call finds no
// nodes and does no harm, and the model can be set up again afterwards.
void tovReleaseModelInstances(C_TovModel* model) {
    if (!model) return;
    for (stcTovModelNode* node = model->mFirstNode; node;) {
        stcTovModelNode* next = node->next;
        if (g_Tov3DManager) g_Tov3DManager->mFreeNode(node);
        node = next;
    }
    model->mRow = nullptr;
    model->mModelEntry = nullptr;
    model->mFirstNode = nullptr;
    model->mActive = 0;
}

void C_TovModel::mUpdate() {
    if (!mActive) return;
    // If this ends the motion, mActive drops to 0 but the nodes are still updated once more below.
    // Later updates return at once, and mDraw draws nothing.
    mAdvanceMotion();
    mAdvanceUvScroll();
    mUpdateNodes();
}

void C_TovModel::mAdvanceMotion() {
    if (!mActive || mSpeed == 0.0f || !g_MotionEnabled) return;
    mFrame += mSpeed;
    const bool forward = mSpeed >= 0.0f;
    // The range reaches one frame past either end. With mLastFrame 30 and speed 1, frame 31 still
    // passes and 32 has run out; backwards, -1 passes and anything below it has run out.
    const bool ranOut = forward ? mFrame > static_cast<float>(mLastFrame + 1) : mFrame < -1.0f;
    if (!ranOut) return;
    if (mLooping) {
        // A count of 2 plays twice: the first end lowers it to 1 and restarts, the second lowers
        // it to 0 and stops. A count already at 0 stops at the first end.
        if (mLoopCount == 0) {
            mActive = 0;
        } else if (mLoopCount > 0 && --mLoopCount == 0) {
            mActive = 0;
        }
        // The restart is exactly at the end frame; whatever the step overshot is dropped.
        if (mActive) mFrame = forward ? 0.0f : static_cast<float>(mLastFrame);
        return;
    }
    // Without looping the model stays active, so it goes on being drawn at its end pose.
    mFrame = forward ? static_cast<float>(mLastFrame) : 0.0f;
}

void C_TovModel::mAdvanceUvScroll() {
    // This scroll stops with the motion, speed 0 included. The nodes' own scroll in
    // tovEvaluateModelNode depends on the global switch only, and the draw adds the two offsets.
    if (!mActive || mSpeed == 0.0f || !g_MotionEnabled) return;
    if (++mUvCounter > mUvInterval) {
        mUOffset = Wrap(mUOffset + mUStep);
        mVOffset = Wrap(mVOffset + mVStep);
        mUvCounter = 0;
    }
}

void C_TovModel::mUpdateNodes() {
    if (!mModelEntry) return;
    const uint8_t entryBillboard = mModelEntry[16];
    const uint8_t billboard = mBillboard == 255 ? entryBillboard : mBillboard;
    stcTovMatrix step;
    if ((billboard == 1 || billboard == 2) && !mScreenPlaced) {
        // Facing the camera: the view's axes stand in for the model's turn,
        // which only spins it about the view axis.
        const stcTovMatrix view = ViewMatrix();
        const stcTovVector axis{view.m[0][2], view.m[1][2], view.m[2][2], 1.0f};
        stcTovMatrix facing;
        // Mode 1 faces the camera fully. The rows are the columns of the view's turn, which makes
        // its transpose and so its inverse: the view then cancels it.
        if (billboard == 1) {
            const float r0[4] = {view.m[0][0], view.m[1][0], view.m[2][0], 0.0f};
            const float r1[4] = {view.m[0][1], view.m[1][1], view.m[2][1], 0.0f};
            const float r2[4] = {view.m[0][2], view.m[1][2], view.m[2][2], 0.0f};
            tovMatrixFromRows(&facing, r0, r1, r2);
        } else {
            // Upright: the model keeps the world's up and turns only about it.
            const stcTovVector up{0.0f, 1.0f, 0.0f, 1.0f};
            // forward is the view axis with its height removed and its length set to 1. For the
            // axis (0, 0.6, 0.8), side is (1, 0, 0), forward (0, 0, 1) and first (1, 0, 0), so the
            // model stays upright however the camera is tilted.
            stcTovVector side, forward, first;
            tovVecCross(&side, &up, &axis);
            tovVecNormalize(&side, &side);
            tovVecCross(&forward, &side, &up);
            tovVecCross(&first, &up, &forward);
            const float r0[4] = {first.x, first.y, first.z, 0.0f};
            const float r1[4] = {0.0f, 1.0f, 0.0f, 0.0f};
            const float r2[4] = {forward.x, forward.y, forward.z, 0.0f};
            tovMatrixFromRows(&facing, r0, r1, r2);
        }
        // Only the Z angle counts for a billboard; the X and Y angles, the second rotation and the
        // extra Y turn belong to the other branch.
        tovMatrixRotationAxis(&mRotationMatrix, &axis, mRotation[2]);
        tovMatrixScaling(&mWorld, mScale[0], mScale[1], mScale[2]);
        Multiply(&mWorld, &facing);
        Multiply(&mWorld, &mRotationMatrix);
    } else {
        // Scale, rotations in the model's orders, the extra Y turn.
        RotationInOrder(&mRotationMatrix, mRotationOrder, mRotation);
        tovMatrixScaling(&mWorld, mScale[0], mScale[1], mScale[2]);
        Multiply(&mWorld, &mRotationMatrix);
        // Orders 6 to 11 stand for 0 to 5 of RotationInOrder: 6 is ZXY, 7 is ZYX.
        if (mSecondRotationOrder >= 6 && mSecondRotationOrder <= 11) {
            RotationInOrder(&mRotationMatrix, mSecondRotationOrder - 6u, mSecondRotation);
            Multiply(&mWorld, &mRotationMatrix);
        }
        if (mExtraRotationY != 0.0f) {
            tovMatrixRotationY(&step, mExtraRotationY);
            Multiply(&mRotationMatrix, &step);
            Multiply(&mWorld, &step);
        }
    }
    tovMatrixTranslation(&step, mPosition[0], mPosition[1], mPosition[2]);
    Multiply(&mWorld, &step);
    if (mParent) Multiply(&mWorld, mParent);
    // Kept before the screen adjustment below changes the translation in mWorld.
    mWorldCopy = mWorld;
    if (mScreenPlaced) {
        // The position's x and y are offsets on the screen: scaled so that
        // the draw's placement lands them there at the camera's distance.
        const stcTovMatrix projection = ProjectionMatrix();
        int32_t width = 0, height = 0;
        tovGetScreenSize(&width, &height);
        const float d = CameraDistance();
        // The tests keep the divisions from meeting a zero. An x of 320 at distance 10, with a
        // projection factor of 1 and a width of 1280, becomes 2.5; y is also negated.
        if (projection.m[0][0] != 0.0f && width) {
            mWorld.m[3][0] = mWorld.m[3][0] * d / (projection.m[0][0] * static_cast<float>(width));
        }
        if (projection.m[1][1] != 0.0f && height) {
            mWorld.m[3][1] = -mWorld.m[3][1] * d / (projection.m[1][1] * static_cast<float>(height));
        }
    }
    // All nodes are reset before the first is evaluated, because evaluating one can reach its
    // parent anywhere in the list. A stale evaluated flag would keep last update's matrix.
    for (stcTovModelNode* node = mFirstNode; node; node = node->next) {
        node->rotationZ = 0.0f;
        node->evaluated = 0;
        node->drawn = 0;
        tovMatrixIdentity(&node->rotation);
        // mNodeScale goes to the leaves only; on a node with children it would be passed down and
        // scale them as well.
        if (node->hasChildren) tovMatrixIdentity(&node->world);
        else tovMatrixScaling(&node->world, mNodeScale[0], mNodeScale[1], mNodeScale[2]);
    }
    for (stcTovModelNode* node = mFirstNode; node; node = node->next) {
        // Nodes already reached as somebody's parent are skipped.
        if (!node->evaluated) tovEvaluateModelNode(node, mFrame, &mWorld, &mRotationMatrix, mRotation[2]);
    }
    // Single nodes face the camera only if the model's entry does not do so as a whole; the
    // entry's own mode is tested, not the mBillboard override. This runs after all evaluation, so
    // children have been placed by their parent's unturned matrix.
    if (entryBillboard != 0 || mScreenPlaced) return;
    for (stcTovModelNode* node = mFirstNode; node; node = node->next) {
        if (node->meshEntry && node->meshEntry[12] == 1) tovBillboardModelNode(node);
    }
}

void tovBillboardModelNode(stcTovModelNode* node) {
    if (!node) return;
    stcTovMatrix& world = node->world;
    float length[3];
    for (int r = 0; r < 3; ++r) {
        // The length of each row is the scale along that axis: a row of (0, 2, 0) gives 2. Lengths
        // and position are saved because the matrix is rebuilt from nothing below.
        const stcTovVector row{world.m[r][0], world.m[r][1], world.m[r][2], 1.0f};
        length[r] = tovVecLength(&row);
    }
    const float place[3] = {world.m[3][0], world.m[3][1], world.m[3][2]};
    // The view's turn undone: the node's axes become the camera's.
    stcTovMatrix view = ViewMatrix();
    // With the translation gone only a rotation is left, and its transpose is its inverse.
    view.m[3][0] = view.m[3][1] = view.m[3][2] = 0.0f;
    stcTovMatrix inverseTurn;
    tovMatrixTranspose(&inverseTurn, &view);
    // The Z angles summed up during evaluation are put back as a spin, since facing the camera
    // discards the node's own turn.
    tovMatrixRotationZ(&node->rotation, -node->rotationZ);
    Multiply(&node->rotation, &inverseTurn);
    tovMatrixScaling(&world, length[0], length[1], length[2]);
    Multiply(&world, &node->rotation);
    world.m[3][0] = place[0];
    world.m[3][1] = place[1];
    world.m[3][2] = place[2];
}

// Builds the node's matrices for frame x, parent first. The results are multiplied onto what
// mUpdateNodes left in world and rotation, so that reset has to come before. The evaluated flag is
// set only at the end, so a chain of parents has to end at a root.
void tovEvaluateModelNode(stcTovModelNode* node, float x, const stcTovMatrix* world, const stcTovMatrix* rotation,
                          float rotationZ) {
    if (!node || node->evaluated) return;
    node->rotationZ += rotationZ;
    if (node->parent) {
        if (!node->parent->evaluated) tovEvaluateModelNode(node->parent, x, world, rotation, rotationZ);
        node->rotationZ += node->parent->rotationZ;
    }
    // Position, rotation, scale, alpha; a node without keys stays in place.
    float values[10] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
    const stcObfFile* row = node->row;
    const uint8_t* record = node->nodeRecord;
    // The number of key sets. At 0 the default values above stand.
    const uint32_t sets = ReadU32(record + 8);
    if (!row->section[kObfKeySets] || !row->section[kObfKeys]) {
        ZANT_ASSERT(0);
    } else if (sets > 0) {
        // Keys are reached in two steps: the node record names a key set, and the set holds one
        // key index for each channel. Channels 0 to 2 are position, 3 to 5 rotation, 6 to 8 scale
        // and 9 alpha.
        auto keyIndex = [&](uint32_t set, uint32_t channel) {
            const uint32_t setIndex = ReadU32(record + 12 + 4 * set);
            return ReadU32(row->section[kObfKeySets] + kObfKeySetSize * setIndex + 4 * channel);
        };
        auto key = [&](uint32_t index) { return tovReadObfKey(row->section[kObfKeys] + kObfKeySize * index); };
        for (uint32_t channel = 0; channel < 10; ++channel) {
            // A single set is a fixed pose, so its frames do not matter.
            if (sets == 1) {
                values[channel] = key(keyIndex(0, channel)).value;
                continue;
            }
            // Finds the first key later than x, for each channel on its own because their frames
            // can differ. With keys at 0, 10 and 30, x = 12 finds set 2; x = 30 finds none, so
            // found stays 0 and the last key is held.
            uint32_t found = 0;
            for (uint32_t i = 1; i < sets; ++i) {
                if (static_cast<float>(key(keyIndex(i, channel)).frame) > x) {
                    found = i;
                    break;
                }
            }
            uint32_t previousIndex, nextIndex;
            bool hasAfter = false;
            uint32_t afterIndex = 0;
            if (found) {
                previousIndex = keyIndex(found - 1, channel);
                nextIndex = keyIndex(found, channel);
                if (found < sets - 1) {
                    hasAfter = true;
                    afterIndex = keyIndex(found + 1, channel);
                }
            } else {
                previousIndex = nextIndex = keyIndex(sets - 1, channel);
            }
            const stcObfKey previous = key(previousIndex);
            const stcObfKey next = key(nextIndex);
            const stcObfKey after = hasAfter ? key(afterIndex) : stcObfKey{};
            // Alpha never uses tangents. It is linear unless the previous key has type 4, whereas
            // the other channels go by the type of the next key.
            if (channel == 9) {
                float alpha = previous.value;
                if (previous.type != 4 && previous.frame != next.frame) {
                    const float t = (x - static_cast<float>(previous.frame)) / static_cast<float>(next.frame - previous.frame);
                    alpha = (1.0f - t) * previous.value + t * next.value;
                }
                values[9] = alpha;
                continue;
            }
            // Before the first key or past the last there is nothing to blend. Passing the
            // previous key twice makes tovInterpolateKey return its value.
            const bool hold = nextIndex == previousIndex || static_cast<float>(previous.frame) > x;
            values[channel] = tovInterpolateKey(&previous, hold ? &previous : &next, hasAfter ? &after : nullptr, x);
        }
    }
    // Alpha is not held before its first key as the other channels are, so the blend can leave the
    // range and is clamped here.
    node->alpha = std::fmin(1.0f, std::fmax(0.0f, values[9]));
    node->rotationZ += values[5];
    stcTovMatrix local, step;
    tovMatrixRotationZ(&local, values[5]);
    tovMatrixRotationX(&step, values[3]);
    Multiply(&local, &step);
    tovMatrixRotationY(&step, values[4]);
    Multiply(&local, &step);
    // Stored positions are scaled by 10 and their y is flipped: (1, 2, 3) moves the node by (10,
    // -20, 30).
    tovMatrixTranslation(&step, 10.0f * values[0], -10.0f * values[1], 10.0f * values[2]);
    Multiply(&local, &step);
    tovMatrixScaling(&step, values[6], values[7], values[8]);
    // Scale first, then the local turn and move, then the parent. A root takes the model's
    // matrices instead; a child gets them through its parent and must not apply them again.
    Multiply(&node->world, &step);
    Multiply(&node->world, &local);
    Multiply(&node->rotation, node->parent ? &node->parent->rotation : rotation);
    Multiply(&node->world, node->parent ? &node->parent->world : world);
    // The evaluated flag lets this run once per update, however many children lead here.
    if (g_MotionEnabled && ++node->uvCounter > node->uvInterval) {
        node->uOffset = Wrap(node->uOffset + node->uStep);
        node->vOffset = Wrap(node->vOffset + node->vStep);
        node->uvCounter = 0;
    }
    node->evaluated = 1;
}

// Picks one texture of a run of consecutive ones starting at index. Step i - 1 lasts for the
// duration stored with texture index + i. With index 4, three steps, durations of 5, start 0 and
// period 15, frame 7 leaves 2 after the first step and gives texture 5.
int32_t tovSelectAnimatedTexture(const stcObfFile* row, int32_t index, uint8_t steps, int32_t frame, int8_t start,
                                 int8_t period, uint8_t endMode) {
    if (steps == 0 || period <= 0 || !row || !row->textureInfo || index < 0) return index;
    // Added in 64 bits so that the sum cannot wrap; a run that would leave the texture table shows
    // its first texture.
    if (static_cast<uint64_t>(index) + steps > row->textureCount) return index;
    const int32_t last = index + steps - 1;
    // After one full period, mode 0 repeats, 2 stays on the last texture and other modes return to
    // the first.
    if (frame >= start + period && endMode != 0) return endMode == 2 ? last : index;
    int32_t r = frame - start > 0 ? (frame - start) % period : 0;
    for (int32_t i = 1; i < steps; ++i) {
        const int32_t duration = row->textureInfo[4 * (index + i) + 2];
        if (duration > r) return index + i - 1;
        r -= duration;
    }
    return last;
}

// Keeps a request below the frame count: 5 of 3 frames gives 2, and a count of 0 gives 0.
int32_t tovSelectTextureFrame(int32_t requested, int32_t frameCount) {
    if (requested < frameCount) return requested;
    return frameCount - 1 < 0 ? 0 : frameCount - 1;
}

// --- drawing ----------------------------------------------------------------------

namespace {

// The fields of one primitive record the draws read.
struct stcPrimitive {
    uint32_t vertexCount;
    // Negative when the primitive has no texture.
    int32_t texture;
    uint8_t rgba[4];
    float extra[4];  // handed to the packet as they are stored
    // Applies to red, green and blue, not to alpha.
    float colourScale;
    int8_t blend;
    int8_t group;
    uint8_t endMode;
    uint8_t steps;
    uint8_t cull;
    int8_t animStart;
    int8_t animPeriod;
    // The first entry of the record's index list. The draws take vertexCount vertices in a row
    // from here and do not read the rest of the list.
    uint32_t firstVertex;
};

stcPrimitive ReadPrimitive(const stcObfFile* row, uint32_t index) {
    const uint8_t* at = Record(row, kObfPrimitives, index);
    stcPrimitive p{};
    p.vertexCount = ReadU32(at);
    p.texture = ReadI32(at + 4);
    std::memcpy(p.rgba, at + 8, 4);
    for (int i = 0; i < 4; ++i) p.extra[i] = ReadF32(at + 12 + 4 * i);
    p.colourScale = ReadF32(at + 28);
    p.blend = static_cast<int8_t>(at[32]);
    p.group = static_cast<int8_t>(at[33]);
    p.endMode = at[34];
    p.steps = at[35];
    p.cull = at[38];
    p.animStart = static_cast<int8_t>(at[39]);
    p.animPeriod = static_cast<int8_t>(at[40]);
    // The rest of the record is the same in both versions; the vertex
    // indices follow a shorter head in version 1.
    if (p.vertexCount) p.firstVertex = ReadU32(at + (row->version == 1 ? 24 : 48));
    return p;
}

uint32_t ConvertedStride(const stcObfFile* row) { return row->version == 1 ? 28 : 40; }

const uint8_t* ConvertedVertex(const stcObfFile* row, uint32_t index) {
    // Widened before multiplying, so that a large index cannot overflow 32 bits.
    return static_cast<const uint8_t*>(row->convertedData) + size_t{index} * ConvertedStride(row);
}

// Depth of the centre of a primitive's converted vertices under m, moved
// towards or away from the camera by bias as the lit program moves them.
float CentroidDepth(const stcObfFile* row, const stcPrimitive& p, const stcTovMatrix& m, float bias) {
    if (p.vertexCount == 0) return 0.0f;
    double sum[3] = {};
    for (uint32_t v = 0; v < p.vertexCount; ++v) {
        float position[3];
        std::memcpy(position, ConvertedVertex(row, p.firstVertex + v), sizeof position);
        for (int i = 0; i < 3; ++i) sum[i] += position[i];
    }
    float c[3];
    for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(sum[i] / p.vertexCount);
    const float z = c[0] * m.m[0][2] + c[1] * m.m[1][2] + c[2] * m.m[2][2] + m.m[3][2];
    const float w = c[0] * m.m[0][3] + c[1] * m.m[1][3] + c[2] * m.m[2][3] + m.m[3][3];
    // With z = 8 and w = 10 the depth is 0.8; a bias of 10 makes it 18 / 20 = 0.9. A zero divisor
    // gives 0.
    return bias + w != 0.0f ? (bias + z) / (bias + w) : 0.0f;
}

// A primitive's vertices lie inside the row's converted vertices (the file
// check holds every index below the vertex count; this keeps the run whole).
bool VerticesInside(const stcObfFile* row, const stcPrimitive& p) {
    // The sum is taken in 64 bits so that a large first index cannot wrap round and pass. A
    // primitive without vertices answers false too, and the draws skip it.
    return p.vertexCount && row->convertedData &&
           uint64_t{p.firstVertex} + p.vertexCount <= uint64_t{row->vertexCount};
}

void TransposeInPlace(stcTovMatrix* m) {
    const stcTovMatrix copy = *m;
    tovMatrixTranspose(m, &copy);
}

// Moves a screen-placed model's nodes so that its converted position is
// where it shows on the screen, at the camera's distance.
void PlaceNodesOnScreen(C_TovModel* model) {
    const stcTovMatrix projection = ProjectionMatrix();
    if (projection.m[0][0] == 0.0f || projection.m[1][1] == 0.0f) return;
    int32_t width = 0, height = 0;
    tovGetScreenSize(&width, &height);
    if (!width || !height) return;
    const float d = CameraDistance();
    stcTovMatrix q;
    tovMatrixTranslation(&q, 0.0f, 0.0f, d);
    Multiply(&q, &projection);
    // Row 2 carries the shift, so it grows with depth just as the perspective divisor does.
    q.m[2][0] = model->mWorld.m[3][0] / projection.m[0][0] * d / static_cast<float>(width);
    q.m[2][1] = -(model->mWorld.m[3][1] / projection.m[1][1] * d / static_cast<float>(height));
    stcTovMatrix viewProjection = ViewMatrix();
    Multiply(&viewProjection, &projection);
    stcTovMatrix inverse;
    if (!tovMatrixInverse(&inverse, &viewProjection)) return;
    // The inverse cancels the view-projection applied to the nodes later, so that q alone decides
    // where they land.
    Multiply(&q, &inverse);
    for (stcTovModelNode* node = model->mFirstNode; node; node = node->next) Multiply(&node->world, &q);
}

}  // namespace

void C_TovMesh::mDraw() {
    if (!mVisible || tovIsDrawSkipped()) return;
    if (!mRow || !mRow->modelData || !mMeshEntry) return;
    // Turned over in place for the draw call. mUpdate has to rebuild these matrices before the
    // next draw, or they would be turned back.
    TransposeInPlace(&mRotationMatrix);
    TransposeInPlace(&mWorldCopy);
    // The untransposed matrix is still needed for the depth below.
    mSavedWorld = mWorld;
    TransposeInPlace(&mWorld);
    if (mRow->version == 1 || !mRow->convertedData || !g_Tov3DManager) return;
    stcTovMatrix m = mSavedWorld;
    const stcTovMatrix viewProjection = ViewProjMatrix();
    Multiply(&m, &viewProjection);
    const uint32_t primitives = ReadU32(mMeshEntry);
    for (uint32_t i = 0; i < primitives; ++i) {
        const stcPrimitive p = ReadPrimitive(mRow, ReadU32(mMeshEntry + 28 + 4 * i));
        if (!VerticesInside(mRow, p)) continue;
        const int32_t group = p.group;
        const int32_t blend = mBlendOverride != -1 ? mBlendOverride : p.blend;
        clsTovTexture* texture = p.texture >= 0 && mTextures ? mTextures[p.texture] : nullptr;
        // Only group 4 is sorted by depth. It is the same group as 6 in tovDrawModelNode, which
        // adds the 2 when it reads the group.
        const float depth = group == 4 ? CentroidDepth(mRow, p, m, 0.0f) : 0.0f;
        const int32_t depthWrite = !(group == 4 || blend > 1);
        const float red = p.rgba[0] * mColour[0] / 255.0f * p.colourScale;
        const float green = p.rgba[1] * mColour[1] / 255.0f * p.colourScale;
        const float blue = p.rgba[2] * mColour[2] / 255.0f * p.colourScale;
        const float alpha = p.rgba[3] * mColour[3] / 255.0f;
        tovDrawMesh(texture, depth, 0, 0, 0, p.firstVertex, ConvertedVertex(mRow, p.firstVertex),
                    static_cast<uint16_t>(p.vertexCount), g_Tov3DManager->mSharedIndices(),
                    static_cast<float>(mShading), 0, &mWorld.m[0][0], &mRotationMatrix.m[0][0], red, green, blue,
                    alpha, p.extra, mUOffset, mVOffset, p.cull, static_cast<uint16_t>((group + 2) * 4096), blend,
                    depthWrite, 0, nullptr);
    }
}

void C_TovModel::mDraw() {
    if (!mVisible || !mActive || mColour[3] == 0.0f || tovIsDrawSkipped()) return;
    if (mScreenPlaced) PlaceNodesOnScreen(this);
    stcTovModelDrawParams params{};
    // Texture animation counts whole frames, so the fraction is cut off.
    params.frame = static_cast<int32_t>(mFrame);
    params.textureFrame = mTextureFrame;
    params.shading = mShading;
    for (int i = 0; i < 4; ++i) params.colour[i] = mColour[i];
    params.uOffset = mUOffset;
    params.vOffset = mVOffset;
    params.blendOverride = mBlendOverride;
    params.groupOverride = mGroupOverride;
    params.depthWrite = mDepthWrite;
    for (stcTovModelNode* node = mFirstNode; node; node = node->next) {
        // The drawn flag stays set until the next mUpdate, so a second draw in between does not
        // turn the rotation over again and shows nothing.
        if (node->meshEntry && !node->drawn) {
            TransposeInPlace(&node->rotation);
            // Transposed into a field of its own, because tovDrawModelNode still needs world as it
            // is for the sort depth.
            tovMatrixTranspose(&node->worldT, &node->world);
            tovDrawModelNode(node, &params);
        }
        node->drawn = 1;
    }
}

void tovDrawModelNode(stcTovModelNode* node, const stcTovModelDrawParams* params) {
    if (!node || !params || !node->meshEntry || !node->row || !g_Tov3DManager) return;
    const stcObfFile* row = node->row;
    if (!row->modelData || !row->convertedData) return;
    // Version-1 rows have no engine buffer contents: they draw from their
    // converted vertices.
    auto* engineBuffer = row->version != 1 && row->engineBuffer ? &row->engineBuffer->buffer : nullptr;
    // An override is indexed with the same texture numbers as the row's own table, so it needs as
    // many entries.
    clsTovTexture** textures = node->textureOverride ? node->textureOverride : row->textures;
    const uint32_t primitives = ReadU32(node->meshEntry);
    for (uint32_t i = 0; i < primitives; ++i) {
        const stcPrimitive p = ReadPrimitive(row, ReadU32(node->meshEntry + 28 + 4 * i));
        // Cut to a whole number: 255 at a node alpha of 0.5 gives 127, which is handed on as 127 /
        // 255.
        const int32_t alphaValue = static_cast<int32_t>(p.rgba[3] * node->alpha * params->colour[3]);
        if ((alphaValue & 255) == 0) return;
        if (!VerticesInside(row, p)) continue;
        const float red = p.rgba[0] * params->colour[0] / 255.0f * p.colourScale;
        const float green = p.rgba[1] * params->colour[1] / 255.0f * p.colourScale;
        const float blue = p.rgba[2] * params->colour[2] / 255.0f * p.colourScale;
        const float alpha = static_cast<float>(alphaValue & 255) / 255.0f;
        int32_t blend = params->blendOverride != -1 ? params->blendOverride : p.blend;
        // An override is taken as the final group number, while the record's own group is raised
        // by 2 first.
        int32_t group = params->groupOverride != -1 ? params->groupOverride : p.group + 2;
        clsTovTexture* texture = nullptr;
        uint32_t frameIndex = 0;
        if (p.texture >= 0 && textures) {
            // Byte 0 of a texture's four info bytes is its frame count.
            const int32_t frames = row->textureInfo ? row->textureInfo[4 * p.texture] : 0;
            frameIndex = static_cast<uint32_t>(tovSelectTextureFrame(params->textureFrame, frames));
            texture = textures[tovSelectAnimatedTexture(row, p.texture, p.steps, params->frame, p.animStart,
                                                        p.animPeriod, p.endMode)];
        }
        // A see-through opaque primitive is blended, and drawn among the
        // depth-sorted ones when it was in the first opaque group.
        if (blend == 0 && (alphaValue & 255) != 255) {
            blend = 1;
            if (group == 3) group = 6;
        }
        // Depth-sorted primitives and blends above 1 never write depth, whatever mDepthWrite says.
        const int32_t depthWrite = params->depthWrite && !(group == 6 || blend > 1);
        float depth = 0.0f;
        if (group == 6) {
            stcTovMatrix m = node->world;
            const stcTovMatrix viewProjection = ViewProjMatrix();
            Multiply(&m, &viewProjection);
            depth = CentroidDepth(row, p, m, static_cast<float>(params->shading));
        }
        // A long primitive goes out in pieces, since a draw takes a 16-bit vertex count. Each
        // piece starts at its own first vertex, so the shared indices can begin at 0 again, and
        // all pieces carry the same sort depth.
        uint32_t remaining = p.vertexCount;
        uint32_t offset = 0;
        while (remaining) {
            const uint32_t count = remaining >= kTovMeshChunkVertices ? kTovMeshChunkVertices : remaining;
            const uint32_t first = p.firstVertex + offset;
            tovDrawMesh(texture, depth, 0, 0, 0, first, ConvertedVertex(row, first), static_cast<uint16_t>(count),
                        g_Tov3DManager->mSharedIndices(), static_cast<float>(params->shading), frameIndex,
                        &node->worldT.m[0][0], &node->rotation.m[0][0], red, green, blue, alpha, p.extra,
                        params->uOffset + node->uOffset, params->vOffset + node->vOffset, p.cull,
                        static_cast<uint16_t>(group * 4096), blend, depthWrite, 0, engineBuffer);
            remaining -= count;
            offset += count;
        }
    }
}
