#include "game/add/system/load/loadqueue/resource_registry.h"

clsResourceRegistry* g_ResourceRegistry = nullptr;

clsTovTexture* clsResourceRegistry::mGetWfTexture(int32_t classId, int32_t variant) {
    // The sum wraps as 32-bit integers do, without overflowing a signed add.
    int32_t key = static_cast<int32_t>(static_cast<uint32_t>(classId) + static_cast<uint32_t>(variant));
    if (mWfTextures.find(key) == mWfTextures.end()) key = kWfFallbackTexture;
    return mWfTextures[key];
}

void clsResourceRegistry::mRelease() {
    mTextures.clear();
    mWfTextures.clear();
    mIcons.clear();
}
