#include "game/wrap/tisk/other/tov3dobject.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/assert.h"
#include "core/byte_order.h"

using Zant::Core::ReadU32;

static_assert(sizeof(stcTovModelNode) <= kTovModelNodeUnit, "a node instance fits a pool unit");
static_assert(offsetof(stcTovModelNode, inUse) == 256, "the pool reads the in-use byte here");
static_assert(offsetof(stcTovModelNode, next) == 8, "the pool clears the next node here");

namespace {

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
    const uint8_t* start = row->section[section];
    return start + ReadU32(start + 4 + 4 * index);
}

// Wraps a scrolled offset back into range, as the scroll has always done.
float Wrap(float offset) {
    if (offset > 1.0f) return offset - 1.0f;
    if (offset < 0.0f) return offset + 1.0f;
    return offset;
}

void Multiply(stcTovMatrix* inOut, const stcTovMatrix* by) { tovMatrixMultiply(inOut, inOut, by); }

// The rotation of one order: 1 ZYX, 2 XYZ, 3 XZY, 4 YXZ, 5 YZX, other ZXY;
// the first letter is applied first.
void RotationInOrder(stcTovMatrix* out, uint32_t order, const float r[3]) {
    static const char* const kOrders[] = {"ZXY", "ZYX", "XYZ", "XZY", "YXZ", "YZX"};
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

}  // namespace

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

float tovInterpolateKey(const stcObfKey* p, const stcObfKey* n, const stcObfKey* a, float x) {
    // Two keys on one frame have no span to interpolate over.
    if (n->type == 4 || p == n || n->frame == p->frame) return p->value;
    const float t = (x - static_cast<float>(p->frame)) / static_cast<float>(n->frame - p->frame);
    if (n->type != 1) return (1.0f - t) * p->value + t * n->value;
    float f = 1.0f;
    if (a && a->frame != p->frame) {
        f = static_cast<float>(n->frame - p->frame) / static_cast<float>(a->frame - p->frame);
    }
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
    mBlendOverride = -1;
    mGroupOverride = -1;
    mScreenPlaced = 0;
}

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
    int32_t index = 0;
    for (uint32_t i = 0; file->section[kObfMeshIds] && i < file->sectionCount[kObfMeshIds]; ++i) {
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
    if (!file || !file->modelData || !file->section[kObfMeshes]) return 0;
    if (index < 0 || index >= static_cast<int32_t>(file->sectionCount[kObfMeshes])) return 0;
    mRowIndex = row;
    mRow = file;
    mMeshEntry = Record(file, kObfMeshes, static_cast<uint32_t>(index));
    mTextures = file->textures;
    mVerticesReady = file->convertedState != -1;
    mUStep = ReadF32(mMeshEntry + 4);
    mVStep = ReadF32(mMeshEntry + 8);
    mUvInterval = mMeshEntry[13];
    mUvCounter = 0;
    return 1;
}

void C_TovMesh::mUpdate() {
    if (++mUvCounter > mUvInterval) {
        mUOffset = Wrap(mUOffset + mUStep);
        mVOffset = Wrap(mVOffset + mVStep);
        mUvCounter = 0;
    }
    stcTovMatrix step;
    tovMatrixRotationZ(&mRotationMatrix, mRotation[2]);
    tovMatrixRotationX(&step, mRotation[0]);
    Multiply(&mRotationMatrix, &step);
    tovMatrixRotationY(&step, mRotation[1]);
    Multiply(&mRotationMatrix, &step);
    tovMatrixScaling(&mWorld, mScale[0], mScale[1], mScale[2]);
    Multiply(&mWorld, &mRotationMatrix);
    tovMatrixTranslation(&step, mPosition[0], mPosition[1], mPosition[2]);
    Multiply(&mWorld, &step);
    mWorldCopy = mWorld;
    if (mParent) Multiply(&mWorld, mParent);
}

// --- model -------------------------------------------------------------------------

void C_TovModel::mInit() {
    C_Tov3DObject::mInit();
    mRow = nullptr;
    mModelEntry = nullptr;
    mFirstNode = nullptr;
    mFrame = 0.0f;
    mSpeed = 1.0f;
    mLastFrame = 1;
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
    mSecondRotationOrder = 255;
    mId = 0;
    mExtraRotationY = 0.0f;
    mBillboard = 255;
    mDepthWrite = 1;
}

int32_t C_TovModel::mSetupById(int32_t row, int32_t id) {
    const stcObfFile* file = tovGetObjectFileRow(row);
    if (!file || !file->modelData) return 0;
    const uint8_t* table = file->section[kObfModelIds];
    const uint32_t count = table ? file->sectionCount[kObfModelIds] : 0;
    int32_t index = count ? ReadI16(table + 4 + 2) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (ReadI16(table + 4 + 4 * i) == id) {
            index = ReadI16(table + 4 + 4 * i + 2);
            break;
        }
    }
    const int32_t result = mSetupByIndex(row, index);
    if (result) mId = static_cast<int16_t>(id);
    return result;
}

void tovCountNodePrimitives(stcTovModelNode* node) {
    node->primitiveCount = 0;
    node->vertexTotal = 0;
    if (!node->meshEntry || !node->row) return;
    const uint32_t primitives = ReadU32(node->meshEntry);
    node->primitiveCount = static_cast<int32_t>(primitives);
    for (uint32_t p = 0; p < primitives; ++p) {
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
                stcTovModelNode* next = taken->next;
                g_Tov3DManager->mFreeNode(taken);
                taken = next;
            }
            return 0;
        }
        std::memset(static_cast<void*>(node), 0, sizeof *node);
        tovMatrixIdentity(&node->world);
        node->uvInterval = 1;
        node->inUse = 1;
        if (last) last->next = node;
        else first = node;
        last = node;
    }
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
        node->nodeRecord = Record(file, kObfNodes, ReadU32(entry + 28 + 4 * i));
        const int16_t parent = ReadI16(node->nodeRecord + 4);
        if (parent >= 0 && parent != i) {
            stcTovModelNode* found = first;
            for (int16_t p = 0; found && p < parent; ++p) found = found->next;
            node->parent = found;
            if (found) found->hasChildren = 1;
        }
        const int32_t mesh = ReadI32(node->nodeRecord);
        if (mesh >= 0) {
            node->meshEntry = Record(file, kObfMeshes, static_cast<uint32_t>(mesh));
            node->uStep = ReadF32(node->meshEntry + 4);
            node->vStep = ReadF32(node->meshEntry + 8);
            node->uvInterval = node->meshEntry[13];
        }
        node->uvCounter = 0;
        tovCountNodePrimitives(node);
    }
    return 1;
}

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
    mAdvanceMotion();
    mAdvanceUvScroll();
    mUpdateNodes();
}

void C_TovModel::mAdvanceMotion() {
    if (!mActive || mSpeed == 0.0f || !g_MotionEnabled) return;
    mFrame += mSpeed;
    const bool forward = mSpeed >= 0.0f;
    const bool ranOut = forward ? mFrame > static_cast<float>(mLastFrame + 1) : mFrame < -1.0f;
    if (!ranOut) return;
    if (mLooping) {
        if (mLoopCount == 0) {
            mActive = 0;
        } else if (mLoopCount > 0 && --mLoopCount == 0) {
            mActive = 0;
        }
        if (mActive) mFrame = forward ? 0.0f : static_cast<float>(mLastFrame);
        return;
    }
    mFrame = forward ? static_cast<float>(mLastFrame) : 0.0f;
}

void C_TovModel::mAdvanceUvScroll() {
    if (!mActive || mSpeed == 0.0f || !g_MotionEnabled) return;
    if (++mUvCounter > mUvInterval) {
        mUOffset = Wrap(mUOffset + mUStep);
        mVOffset = Wrap(mVOffset + mVStep);
        mUvCounter = 0;
    }
}

void C_TovModel::mUpdateNodes() {
    // The model's world: scale, rotations in the model's orders, the extra Y
    // turn, the position, then the parent.
    RotationInOrder(&mRotationMatrix, mRotationOrder, mRotation);
    tovMatrixScaling(&mWorld, mScale[0], mScale[1], mScale[2]);
    Multiply(&mWorld, &mRotationMatrix);
    if (mSecondRotationOrder >= 6 && mSecondRotationOrder <= 11) {
        RotationInOrder(&mRotationMatrix, mSecondRotationOrder - 6u, mSecondRotation);
        Multiply(&mWorld, &mRotationMatrix);
    }
    if (mExtraRotationY != 0.0f) {
        stcTovMatrix turn;
        tovMatrixRotationY(&turn, mExtraRotationY);
        Multiply(&mRotationMatrix, &turn);
        Multiply(&mWorld, &turn);
    }
    stcTovMatrix translation;
    tovMatrixTranslation(&translation, mPosition[0], mPosition[1], mPosition[2]);
    Multiply(&mWorld, &translation);
    if (mParent) Multiply(&mWorld, mParent);
    mWorldCopy = mWorld;
    for (stcTovModelNode* node = mFirstNode; node; node = node->next) {
        node->rotationZ = 0.0f;
        node->evaluated = 0;
        node->drawn = 0;
        tovMatrixIdentity(&node->rotation);
        if (node->hasChildren) tovMatrixIdentity(&node->world);
        else tovMatrixScaling(&node->world, mNodeScale[0], mNodeScale[1], mNodeScale[2]);
    }
    for (stcTovModelNode* node = mFirstNode; node; node = node->next) {
        if (!node->evaluated) tovEvaluateModelNode(node, mFrame, &mWorld, &mRotationMatrix, mRotation[2]);
    }
}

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
    const uint32_t sets = ReadU32(record + 8);
    if (!row->section[kObfKeySets] || !row->section[kObfKeys]) {
        ZANT_ASSERT(0);
    } else if (sets > 0) {
        auto keyIndex = [&](uint32_t set, uint32_t channel) {
            const uint32_t setIndex = ReadU32(record + 12 + 4 * set);
            return ReadU32(row->section[kObfKeySets] + kObfKeySetSize * setIndex + 4 * channel);
        };
        auto key = [&](uint32_t index) { return tovReadObfKey(row->section[kObfKeys] + kObfKeySize * index); };
        for (uint32_t channel = 0; channel < 10; ++channel) {
            if (sets == 1) {
                values[channel] = key(keyIndex(0, channel)).value;
                continue;
            }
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
            if (channel == 9) {
                float alpha = previous.value;
                if (previous.type != 4 && previous.frame != next.frame) {
                    const float t = (x - static_cast<float>(previous.frame)) / static_cast<float>(next.frame - previous.frame);
                    alpha = (1.0f - t) * previous.value + t * next.value;
                }
                values[9] = alpha;
                continue;
            }
            const bool hold = nextIndex == previousIndex || static_cast<float>(previous.frame) > x;
            values[channel] = tovInterpolateKey(&previous, hold ? &previous : &next, hasAfter ? &after : nullptr, x);
        }
    }
    node->alpha = std::fmin(1.0f, std::fmax(0.0f, values[9]));
    node->rotationZ += values[5];
    stcTovMatrix local, step;
    tovMatrixRotationZ(&local, values[5]);
    tovMatrixRotationX(&step, values[3]);
    Multiply(&local, &step);
    tovMatrixRotationY(&step, values[4]);
    Multiply(&local, &step);
    tovMatrixTranslation(&step, 10.0f * values[0], -10.0f * values[1], 10.0f * values[2]);
    Multiply(&local, &step);
    tovMatrixScaling(&step, values[6], values[7], values[8]);
    Multiply(&node->world, &step);
    Multiply(&node->world, &local);
    Multiply(&node->rotation, node->parent ? &node->parent->rotation : rotation);
    Multiply(&node->world, node->parent ? &node->parent->world : world);
    if (g_MotionEnabled && ++node->uvCounter > node->uvInterval) {
        node->uOffset = Wrap(node->uOffset + node->uStep);
        node->vOffset = Wrap(node->vOffset + node->vStep);
        node->uvCounter = 0;
    }
    node->evaluated = 1;
}

int32_t tovSelectAnimatedTexture(const stcObfFile* row, int32_t index, uint8_t steps, int32_t frame, int8_t start,
                                 int8_t period, uint8_t endMode) {
    if (steps == 0 || period <= 0 || !row || !row->textureInfo || index < 0) return index;
    if (static_cast<uint64_t>(index) + steps > row->textureCount) return index;
    const int32_t last = index + steps - 1;
    if (frame >= start + period && endMode != 0) return endMode == 2 ? last : index;
    int32_t r = frame - start > 0 ? (frame - start) % period : 0;
    for (int32_t i = 1; i < steps; ++i) {
        const int32_t duration = row->textureInfo[4 * (index + i) + 2];
        if (duration > r) return index + i - 1;
        r -= duration;
    }
    return last;
}

int32_t tovSelectTextureFrame(int32_t requested, int32_t frameCount) {
    if (requested < frameCount) return requested;
    return frameCount - 1 < 0 ? 0 : frameCount - 1;
}
