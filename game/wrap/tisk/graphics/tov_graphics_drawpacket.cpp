#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"

#include "game/wrap/tisk/utility/tov_utility_framework.h"

namespace {

int32_t g_PacketCount = 0;
int32_t g_LastScenePacketCount = 0;
stcTovVertexBufferDraw g_LastVertexBufferDraw{};
bool g_HasVertexBufferDraw = false;

bool TakeSlot() {
    if (tovIsDrawSkipped() || g_PacketCount >= kTovPacketQueueSize) return false;
    ++g_PacketCount;
    return true;
}

}  // namespace

void tovDrawRect(int32_t, int32_t, float, int32_t, int32_t, uint32_t, uint32_t, int32_t, int32_t) { TakeSlot(); }

void tovDrawVertexBuffer(const stcTovVertexBufferDraw& draw) {
    if (!TakeSlot()) return;
    g_LastVertexBufferDraw = draw;
    g_HasVertexBufferDraw = true;
}

int32_t tovGetQueuedPacketCount() { return g_PacketCount; }

const stcTovVertexBufferDraw* tovGetLastVertexBufferDraw() {
    return g_HasVertexBufferDraw ? &g_LastVertexBufferDraw : nullptr;
}

int32_t tovGetLastScenePacketCount() { return g_LastScenePacketCount; }

void tovClearPacketQueue() {
    g_LastScenePacketCount = g_PacketCount;
    g_PacketCount = 0;
    g_HasVertexBufferDraw = false;
}
