#pragma once
// Post effects: full-screen passes over a finished frame. An effect reads a
// source texture and draws into a destination target through the renderer,
// with a full-screen triangle of its own. CGraPostEffectFXAA anti-aliases in
// one pass that reads the source and writes the destination, of the
// source's size. CGraPostEffectWork chains effects over work targets that
// take turns as source and destination, between the renderer markers of the
// sequence.

#include <cstdint>

#include "core/intrusive_ptr.h"
#include "gra/gra_double_temp_buffer.h"
#include "gra/gra_mesh.h"
#include "gra/gra_render_target.h"
#include "gra/gra_shader.h"
#include "gra/gra_tex.h"

namespace platform::gpu {
class DeviceContext;
}

namespace Zant::Gra {

namespace Renderer {
class CGraRenderer;
}

class CGraPostEffectBase {
public:
    CGraPostEffectBase() = default;
    // Drops the mesh, extraA, source and extraB, in this order.
    virtual ~CGraPostEffectBase();
    CGraPostEffectBase(const CGraPostEffectBase&) = delete;
    CGraPostEffectBase& operator=(const CGraPostEffectBase&) = delete;

    // Records the effect's passes; destination and source must be set.
    virtual void apply(Renderer::CGraRenderer* renderer, platform::gpu::DeviceContext* context) = 0;

    // The full-screen triangle in the format "PostEffectFullScreenMesh"
    // (clip-space x, y; u, v), registered by the first effect that needs it.
    void createFullScreenMesh();

    Renderer::CGraRenderTarget* destination = nullptr;  // not owned
    CGraTexPtr extraB;
    CGraTexPtr source;
    CGraTexPtr extraA;
    CGraDoubleTempBuffer* tempBuffer = nullptr;  // the work unit's, not owned
    Core::intrusive_ptr<CGraMesh> mesh;
};

class CGraPostEffectFXAA final : public CGraPostEffectBase {
public:
    CGraPostEffectFXAA() = default;
    ~CGraPostEffectFXAA() override;

    // The mesh, the program and its instance. Once, on a new effect; the
    // one pass needs no target of its own, so the size and hdr choose
    // nothing.
    void createPasses(uint32_t width, uint32_t height, uint8_t hdr);
    void apply(Renderer::CGraRenderer* renderer, platform::gpu::DeviceContext* context) override;

    Core::intrusive_ptr<CGraShaderBase> fxaaShader;
    Core::intrusive_ptr<CGraMeshInstance> fxaaInstance;
};

class CGraPostEffectWork {
public:
    static constexpr int32_t kSlots = 3;

    struct CSlot {
        Renderer::CGraRenderTarget target;
        CGraTexPtr texture;
    };

    CGraPostEffectWork() = default;
    ~CGraPostEffectWork();
    CGraPostEffectWork(const CGraPostEffectWork&) = delete;
    CGraPostEffectWork& operator=(const CGraPostEffectWork&) = delete;

    // The three work targets with their textures and the temporary buffer.
    void create(uint32_t width, uint32_t height, int32_t format);
    // Starts a sequence over the source: slot 2 holds it, the next effect
    // reads it; depth tests always pass and write nothing from here on.
    void begin(Renderer::CGraRenderer* renderer, const CGraTexPtr& source, const CGraTexPtr& extraA,
               const CGraTexPtr& extraB);
    // Runs one effect from the current slot into the other work target.
    void apply(CGraPostEffectBase* effect);
    void end();

    // The slot the next effect reads; after a sequence, the one holding the
    // result.
    int32_t index = 0;
    CSlot slots[kSlots];
    CGraTexPtr extraA;
    CGraTexPtr extraB;
    Renderer::CGraRenderer* renderer = nullptr;  // of the running sequence, not owned
    CGraDoubleTempBuffer tempBuffer;
};

}  // namespace Zant::Gra
