#include "game/rt560e/kit/graphics/tovvertexarray.h"

#include <cstring>

#include "core/assert.h"
#include "game/wrap/tisk/common/tov_math.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_vertexbuffer.h"
#include "game/wrap/tisk/other/tov3dmanager.h"

stcVertexArray::stcVertexArray() : mVertexBuffer(nullptr) { mSetDefaults(); }

void stcVertexArray::mSetDefaults() {
    mDepth = 0;
    mDrawValue = 0;
    mDrawValue2 = 0;
    mPrimitiveKind = 3;
    mPrimitiveMode = 0;
    mTexture = nullptr;
    std::memset(mPosition, 0, sizeof(mPosition));
    mVertexData = nullptr;
    mSpare = 0;
    mCapacity = -1;
    mDrawCount = -1;
    std::memset(mColor, 0, sizeof(mColor));
    std::memset(mTransform, 0, sizeof(mTransform));
}

void stcVertexArray::mInit() {
    // A buffer of an earlier mInit would otherwise be lost.
    mReleaseBuffer();
    mSetDefaults();
    tovVertexBufferCreate(&mVertexBuffer);
}

void stcVertexArray::mResize(int32_t n) {
    int32_t ret = 1;
    if (mVertexBuffer && n >= 0) {
        ret = tovVertexBufferResize(mVertexBuffer, static_cast<size_t>(n) * kVertexSize);
    }
    ZANT_ASSERT(ret == TOV_OK);
    if (ret != TOV_OK) {
        // Without storage the array draws nothing and hands out no data.
        mVertexData = nullptr;
        mCapacity = -1;
        mDrawCount = -1;
        return;
    }
    mVertexData = tovVertexBufferGetData(mVertexBuffer, 0);
    mCapacity = n;
    mDrawCount = n;
}

void* stcVertexArray::mGetVertexData() {
    mVertexData = tovVertexBufferGetData(mVertexBuffer, 0);
    return mVertexData;
}

int32_t stcVertexArray::mCheck() const { return tovVertexBufferIsInvalid(mVertexBuffer); }

void stcVertexArray::mReleaseBuffer() {
    // Keyed on the buffer itself, not on the capacity: a buffer that never
    // got storage is released too, and only once.
    if (!mVertexBuffer) return;
    tovVertexBufferRelease(mVertexBuffer);
    mVertexBuffer = nullptr;
    mVertexData = nullptr;
    mCapacity = -1;
    mSpare = 0;
}

void stcVertexArray::mRelease() { mReleaseBuffer(); }

// A reset keys on the storage: an array made by mInit and not yet sized
// keeps its empty buffer for the mResize that follows (the set-ups that
// initialise, reset, colour and size an array in that order).
void stcVertexArray::mReset() {
    if (mCapacity == -1) return;
    mReleaseBuffer();
}

void stcVertexArray::mSetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    mColor[0] = r;
    mColor[1] = g;
    mColor[2] = b;
    mColor[3] = a;
}

void stcVertexArray::mSetPosition(float x, float y, float z) {
    mPosition[0] = x;
    mPosition[1] = y;
    mPosition[2] = z;
}

void stcVertexArray::mSetPositionVec(const float position[4]) { std::memcpy(mPosition, position, sizeof(mPosition)); }

void stcVertexArray::mSetCount(int32_t n) { mDrawCount = n < 0 ? mCapacity : n; }

void stcVertexArray::mSetTexture(clsTovTexture* texture) {
    ZANT_ASSERT(texture);
    mTexture = texture;
}

void stcVertexArray::mDraw() {
    if (mCapacity <= 0 || mDrawCount <= 0 || tovVertexBufferIsInvalid(mVertexBuffer)) return;
    tovMatrixTranslation(mTransform, mPosition[0], mPosition[1], mPosition[2]);
    tovMatrixTranspose(mTransform, mTransform);
    stcTovVertexBufferDraw draw{};
    draw.texture = mTexture;
    draw.buffer = mVertexBuffer;
    draw.vertices = tovVertexBufferGetData(mVertexBuffer, 0);
    // Never more vertices than the storage holds.
    draw.count = mDrawCount < mCapacity ? mDrawCount : mCapacity;
    draw.renderState = g_Tov3DManager ? g_Tov3DManager->mGetRenderState() : nullptr;
    draw.depth = static_cast<float>(mDepth);
    std::memcpy(draw.transform, mTransform, sizeof(mTransform));
    for (int i = 0; i < 4; ++i) draw.color[i] = static_cast<float>(mColor[i]) / 255.0f;
    draw.value1 = 1.0f;
    draw.value2 = 5.0f;
    draw.drawValue = mDrawValue;
    draw.drawValue2 = mDrawValue2;
    draw.primitiveKind = mPrimitiveKind;
    draw.primitiveMode = mPrimitiveMode;
    draw.strip = mPrimitiveMode < 2 && mPrimitiveKind != 6 ? 1 : 0;
    tovDrawVertexBuffer(draw);
}
