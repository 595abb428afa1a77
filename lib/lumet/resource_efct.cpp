// The device side of emitter resources: the shader data of every emitter
// record in a buffer of its own.

#include "gra/gra_mgr.h"
#include "gra/gra_shader_resource_buffer.h"
#include "lumet/resource.h"

namespace Zant::Lumet {

namespace {

constexpr uint32_t kShaderDataSize = 656;
constexpr int32_t kBufferUsage = 1;

}  // namespace

// While g_GraMgr is null nothing is made: count stays 0 and at() gives null. Runs once per object,
// since slots is overwritten without freeing an earlier array.
void LumetEmitterBuffers::create(const CLumetResEfct& emitter) {
    const int32_t records = emitter.emitterCount();
    if (records <= 0 || g_GraMgr == nullptr) return;
    // The trailing parentheses null the slots, so at() gives null and the destructor skips any
    // slot left without a buffer.
    slots = new Zant::Gra::CGraShaderResourceBuffer*[records]();
    if (slots == nullptr) return;
    count = records;
    for (int32_t i = 0; i < records; ++i) {
        auto* buffer = new Zant::Gra::CGraShaderResourceBuffer(kBufferUsage);
        if (buffer == nullptr) continue;
        // The slot's own reference, given back by the destructor.
        buffer->addRef();
        slots[i] = buffer;
        buffer->createConstant(1, kShaderDataSize, 256, nullptr);
        if (void* data = buffer->getDataForWrite()) emitter.shaderData(i, static_cast<uint8_t*>(data));
    }
}

LumetEmitterBuffers::~LumetEmitterBuffers() {
    for (int32_t i = 0; i < count; ++i) {
        if (slots[i] != nullptr) slots[i]->release();
    }
    delete[] slots;
    slots = nullptr;
    count = 0;
}

}  // namespace Zant::Lumet
