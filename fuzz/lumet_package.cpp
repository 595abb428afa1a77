// Effect packages from outside bytes: the load, then every resource looked
// at the way the players do (lookups, texture data, emitter shader data,
// holders of every resource with their nested references), the per-frame
// steps and the destruction.
#include <cstddef>
#include <cstdint>

#include "core/memory/engine_allocator.h"
#include "lumet/package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zant::Lumet;
    CLumetPackage package;
    if (package.loadImage(data, size, false, (size & 1) != 0) != nullptr) {
        if (package.resourceCount() != 0 || package.getResource(0) != nullptr) __builtin_trap();
        return 0;
    }
    volatile uint32_t sink = 0;
    Zant::Core::CEngineVector<uint8_t> pixels;
    uint8_t shaderData[656];
    for (int32_t i = -1; i <= package.resourceCount(); ++i) {
        CLumetResBase* resource = package.getResource(i);
        if (resource == nullptr) continue;
        if (resource->isClass(kLumetClassTex) && static_cast<CLumetResTex*>(resource)->unpackData(&pixels)) {
            for (uint8_t byte : pixels) sink = sink + byte;
        }
        if (resource->isClass(kLumetClassTex)) {
            // Without graphics no texture is made; the header checks still run.
            auto* texture = static_cast<CLumetResTex*>(resource);
            sink = sink + uint32_t(texture->getTexture(false) ? 1 : 0) +
                   LumetChooseTextureFormat(texture->formatCode(), texture->bitsPerPixel(), texture->paletteCount()).code;
        }
        if (resource->isClass(kLumetClassEfct)) {
            auto* emitter = static_cast<CLumetResEfct*>(resource);
            for (int32_t e = 0; e < emitter->emitterCount() && e < 8; ++e) {
                emitter->shaderData(e, shaderData);
                sink = sink + shaderData[655] + uint32_t(emitter->textureIndex(e));
            }
        }
        if (resource->isClass(kLumetClassAnm)) {
            auto* anm = static_cast<CLumetResAnm*>(resource);
            anm->hold(1);
            anm->unload();
        }
        auto holder = package.acquireResource(resource);
        sink = sink + uint32_t(holder ? holder->dependencyCount() : 0);
    }
    for (int32_t i = 0; i < package.shaderCount(); ++i) {
        if (CLumetResEfctShader* shader = package.getShader(i)) sink = sink + shader->mRecord[0];
    }
    uint32_t usage[4];
    package.getMemoryUsage(usage);
    sink = sink + usage[3];
    package.update();
    package.clearHolds();
    package.unloadAll();
    CResourceHolder::releaseThreadStack();
    return 0;
}
