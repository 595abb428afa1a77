#pragma once
// The game's handle on a block of dynamic vertices that it fills itself each
// frame and draws as one draw packet (cell markers, editor cursors and grids,
// particle strips): a presentation-layer vertex buffer with a position, a
// colour, a texture and a draw count.
//
// Constructed (no buffer) -> mInit (empty buffer) -> mResize (storage for n
// vertices) -> filled through mGetVertexData and drawn each frame ->
// mRelease / mReset.

#include <cstdint>

class clsTovTexture;
struct stcTovVertexBuffer;

struct stcVertexArray {
    // The presentation layer's vertex: 40 bytes.
    static constexpr int32_t kVertexSize = 40;

    // The owner releases the buffer with mRelease or mReset; the record
    // itself never does.
    stcVertexArray();
    stcVertexArray(const stcVertexArray&) = delete;
    stcVertexArray& operator=(const stcVertexArray&) = delete;

    // The defaults, and an empty vertex buffer (a buffer held before is
    // released).
    void mInit();
    // Storage for n vertices; capacity and draw count become n. When the
    // storage cannot be had (or n is negative) the assertion "ret == TOV_OK"
    // is reported and the array is left without storage (capacity -1).
    void mResize(int32_t n);
    // The buffer's storage (null when it has none), also kept in the record.
    void* mGetVertexData();
    // 0 when the buffer has storage, 1 otherwise.
    int32_t mCheck() const;
    // Release the vertex buffer, if one is held; a second call does nothing.
    void mRelease();
    void mReset();
    void mSetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void mSetPosition(float x, float y, float z);
    void mSetPositionVec(const float position[4]);
    // The number of vertices to draw; a negative n draws all.
    void mSetCount(int32_t n);
    // A null texture is reported (assertion "texture") and stored.
    void mSetTexture(clsTovTexture* texture);
    // Queues one draw packet of the first draw-count vertices (at most the
    // capacity); nothing without storage or with a draw count of 0.
    void mDraw();

    uint32_t mDepth;
    int32_t mDrawValue;
    int32_t mDrawValue2;
    int32_t mPrimitiveKind;
    int32_t mPrimitiveMode;
    clsTovTexture* mTexture;
    float mPosition[4];  // x, y, z and a fourth value
    stcTovVertexBuffer* mVertexBuffer;
    void* mVertexData;
    int32_t mSpare;
    int32_t mCapacity;   // -1: no storage
    int32_t mDrawCount;  // -1 after construction
    uint8_t mColor[4];   // R, G, B, A
    float mTransform[4][4];

private:
    void mSetDefaults();
    void mReleaseBuffer();
};
