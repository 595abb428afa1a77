#pragma once
// The frame's queue of draw packets. A draw request of a frame whose drawing
// is skipped returns at once; a full queue drops the packet.
//
// Stand-in until the presentation layer's draw packets are built: the queue
// keeps only the number of packets of the frame and the last vertex-buffer
// packet; the scene end draws nothing but remembers how many there were.

#include <cstdint>

class clsTovTexture;
class clsTovVertexBuffer;

inline constexpr int32_t kTovPacketQueueSize = 5120;

// One untextured quad: screen position, depth, size, packed colour (blue in
// bits 24-31, green 16-23, red 8-15, alpha 0-7; 0x80 is full), sort key,
// blend mode and flag.
void tovDrawRect(int32_t x, int32_t y, float depth, int32_t width, int32_t height, uint32_t color, uint32_t sortKey,
                 int32_t blendMode, int32_t flag);

// What a vertex-buffer draw packet carries.
struct stcTovVertexBufferDraw {
    clsTovTexture* texture;  // null: untextured
    clsTovVertexBuffer* buffer;
    const void* vertices;
    int32_t count;
    const void* renderState;
    float depth;
    float transform[4][4];
    float color[4];
    float value1;
    float value2;
    int32_t drawValue;
    int32_t drawValue2;
    int32_t primitiveKind;
    int32_t primitiveMode;
    uint8_t strip;
};
void tovDrawVertexBuffer(const stcTovVertexBufferDraw& draw);

// The packets queued since the last scene end.
int32_t tovGetQueuedPacketCount();
// The last vertex-buffer packet queued since the last scene end; null when
// none was.
const stcTovVertexBufferDraw* tovGetLastVertexBufferDraw();
// The packets the last scene end took from the queue.
int32_t tovGetLastScenePacketCount();
// Empties the queue (the scene end's work).
void tovClearPacketQueue();
