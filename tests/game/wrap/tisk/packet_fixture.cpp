/*
 * Builds a working draw packet manager out of process-wide globals and lets a test read back what
 * it did. SetUp installs the heap, allocator, renderer, program lookup and hooks before it creates
 * the manager; TearDown destroys the manager first, while the things it was built on still exist.
 * Tests queue packets, then look at the recorded commands or at g_Events, to which the hooks
 * append. FakeProgram and WhichProgram share one map, so a shader pointer found in a draw leads
 * back to its key.
 */
#include "tests/game/wrap/tisk/packet_fixture.h"

#include <cstring>
#include <deque>
#include <map>
#include <tuple>

#include "game/wrap/tisk/graphics/tov_graphics_drawpacket_scene.h"

namespace packet_test {

std::vector<std::string> g_Events;
bool g_FrameBufferCapture = false;
bool g_BackBufferCapture = false;

namespace {

// Allocated once and not deleted, so the shaders keep their addresses from test to test and are
// not destroyed at exit.
std::map<std::tuple<int32_t, int32_t, int32_t>, Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderBase>>& Programs() {
    static auto* programs =
        new std::map<std::tuple<int32_t, int32_t, int32_t>, Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderBase>>;
    return *programs;
}

// A deque, because appending leaves the earlier strings where they are; packets hold raw pointers
// to them.
std::deque<std::string> g_Tags;

void LogPost() { g_Events.push_back("post"); }
void LogDraw(void* record) { g_Events.push_back("draw:" + *static_cast<std::string*>(record)); }
bool FrameBufferOn() { return g_FrameBufferCapture; }
bool BackBufferOn() { return g_BackBufferCapture; }
void LogCopy(clsTovTexture* texture) {
    g_Events.push_back("copy:" + std::to_string(tov_packet::CaptureKind(texture)));
}

}  // namespace

Zant::Gra::CGraShaderBase* FakeProgram(int32_t group, int32_t program, int32_t variant) {
    auto& slot = Programs()[{group, program, variant}];
    if (!slot) slot = new Zant::Gra::CGraShader;
    return slot.get();
}

// Searches by address. A null shader gives -1s too, since FakeProgram leaves no slot empty.
ProgramId WhichProgram(const Zant::Gra::CGraShaderBase* shader) {
    for (const auto& [id, held] : Programs()) {
        if (held.get() == shader) return {std::get<0>(id), std::get<1>(id), std::get<2>(id)};
    }
    return {};
}

void PacketTest::SetUp() {
    heap = new Zant::Gra::CGraFrameHeap(8, 16);
    g_GraFrameHeap = heap;
    allocator = new Zant::Gra::CGraFrameAllocator(4, 4);
    g_GraFrameAllocator = allocator;
    renderer = new Zant::Gra::Renderer::CGraRenderer;
    renderer->beginFrame();
    tovSetDrawProgramLookup(FakeProgram);
    tovSetDrawPacketHooks({LogPost, LogCopy, FrameBufferOn, BackBufferOn, LogDraw});
    g_Events.clear();
    g_FrameBufferCapture = g_BackBufferCapture = false;
    ASSERT_EQ(tovCreateDrawPacketManager(renderer), 0);
    ASSERT_NE(g_DrawPacketManager, nullptr);
}

void PacketTest::TearDown() {
    tovDestroyDrawPacketManager();
    tovResetDrawPacketHooks();
    tovSetDrawProgramLookup(nullptr);
    delete renderer;
    // Each global is cleared before its object is deleted, so it does not point at freed memory.
    g_GraFrameAllocator = nullptr;
    delete allocator;
    g_GraFrameHeap = nullptr;
    delete heap;
}

std::vector<Zant::Gra::Renderer::CGraRenderCommand*> PacketTest::draws(int32_t type) {
    std::vector<Zant::Gra::Renderer::CGraRenderCommand*> out;
    const auto& list = *renderer->currentList;
    for (uint64_t i = 0; i < list.count; ++i) {
        if (list.commands[i].type == type) out.push_back(&list.commands[i]);
    }
    return out;
}

stcDrawPacket* PacketTest::queue(int8_t kind, uint16_t layer, float depth) {
    auto* packet = static_cast<stcDrawPacket*>(tov_packet::DrawBufferAlloc(kTovPacketBytes, 32));
    if (!packet) return nullptr;
    // Fields not set below, the callback object among them, start at zero.
    std::memset(packet, 0, sizeof *packet);
    packet->mState.mDepthTest = 1;
    packet->mState.mDepthFunc = 3;
    packet->mKind = kind;
    packet->mPrimitive = 3;
    packet->mSortKey = tovMakeSortKey(layer, tovDepthSortBits(depth));
    packet->mDepth = depth;
    tovQueuePacket(packet);
    return packet;
}

stcDrawPacket* PacketTest::queueTagged(const char* tag, uint16_t layer, float depth) {
    g_Tags.emplace_back(tag);
    stcDrawPacket* packet = queue(kTovPacketEffect, layer, depth);
    packet->mCallbackObject = &g_Tags.back();
    return packet;
}

void PacketTest::nextFrame() {
    // Frame resources are released before the allocator that backs the frame is reset; only then
    // does recording start again.
    tovReleaseFrameDrawResources();
    allocator->reset(true);
    renderer->beginFrame();
}

}  // namespace packet_test
