#pragma once
// The directory of loaded textures by number: interface and system
// textures, WF textures (portraits and class icons, by class id plus
// variant) and save icons, three separate id spaces. The registry does not
// own the textures; an id never set answers null. Main thread only.

#include <cstdint>
#include <unordered_map>

#include "core/memory/engine_allocator.h"

class clsTovTexture;

// WF texture shown for a class id and variant that was never loaded.
inline constexpr int32_t kWfFallbackTexture = 9998;

class clsResourceRegistry {
public:
    void mSetTexture(int32_t id, clsTovTexture* texture) { mTextures[id] = texture; }
    void mSetWfTexture(int32_t id, clsTovTexture* texture) { mWfTextures[id] = texture; }
    void mSetIcon(int32_t id, clsTovTexture* texture) { mIcons[id] = texture; }

    clsTovTexture* mGetTexture(int32_t id) { return mTextures[id]; }
    clsTovTexture* mGetIcon(int32_t id) { return mIcons[id]; }
    // The texture of class id + variant, else the fallback WF texture.
    clsTovTexture* mGetWfTexture(int32_t classId, int32_t variant);

    // Forgets every entry, at shut-down.
    void mRelease();

private:
    using Map = std::unordered_map<int32_t, clsTovTexture*, std::hash<int32_t>, std::equal_to<int32_t>,
                                   Zant::Core::CEngineAllocator<std::pair<const int32_t, clsTovTexture*>>>;
    Map mTextures;
    Map mWfTextures;
    Map mIcons;
};

extern clsResourceRegistry* g_ResourceRegistry;
