#pragma once
// The packet manager over a renderer without a device, as the graphics
// start-up builds it: a small frame heap and frame allocator (whose general
// arena is the draw buffer), a renderer that records, and programs that are
// plain shader objects, one per group, program and blend variant, so a test
// can tell which one a draw used.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/intrusive_ptr.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_frame_heap.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader.h"

namespace packet_test {

// The fake program of (group, program, variant); the same object each time.
Zant::Gra::CGraShaderBase* FakeProgram(int32_t group, int32_t program, int32_t variant);
// Which (group, program, variant) a fake program is; -1s for others.
struct ProgramId {
    int32_t group = -1, program = -1, variant = -1;
    bool operator==(const ProgramId&) const = default;
};
ProgramId WhichProgram(const Zant::Gra::CGraShaderBase* shader);

// What the walk's hooks saw, in order: "post", "copy:<tag>", "draw:<tag>"
// (kind-19 packets draw their callback object's tag).
extern std::vector<std::string> g_Events;
extern bool g_FrameBufferCapture;
extern bool g_BackBufferCapture;

class PacketTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    clsDrawPacketManager& manager() { return *g_DrawPacketManager; }
    // The draw commands the renderer recorded, in recording order.
    std::vector<Zant::Gra::Renderer::CGraRenderCommand*> draws(int32_t type = 0);
    // A zeroed packet of the kind in the draw buffer, keyed at (layer, depth)
    // and queued.
    stcDrawPacket* queue(int8_t kind, uint16_t layer, float depth);
    // A kind-19 packet whose execution logs "draw:<tag>".
    stcDrawPacket* queueTagged(const char* tag, uint16_t layer, float depth = 0.5f);
    // Ends the frame as the frame end does and starts the next one.
    void nextFrame();

    Zant::Gra::CGraFrameHeap* heap = nullptr;
    Zant::Gra::CGraFrameAllocator* allocator = nullptr;
    Zant::Gra::Renderer::CGraRenderer* renderer = nullptr;
    std::vector<std::string> tags;  // kept alive for the tagged packets
};

}  // namespace packet_test
