// Drawing an effect player: draw items from its draw nodes, the emitters on
// its nodes, and the hand-over of both to the renderer.
#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "lumet/frame_block.h"
#include "lumet/lumet_mgr.h"
#include "lumet/player.h"
#include "lumet/resource.h"

namespace Zant::Lumet {

// ---- Emitter control --------------------------------------------------------

void CLumetPlayer::stopAllEmitters() {
    for (auto* map : {&mAttached, &mDetached}) {
        for (auto& [key, slot] : *map) {
            slot.emitter->mSkipDraw = slot.emitter->mSkipUpdate = 0;
            slot.emitter->mDrawMask = mDrawMask;
            slot.emitter->mState = 2;
            CLumetEfctPlayer::release(slot.emitter);
        }
        map->clear();
    }
}

void CLumetPlayer::killAllEmitters() {
    for (auto* map : {&mAttached, &mDetached}) {
        for (auto& [key, slot] : *map) {
            slot.emitter->mSkipDraw = slot.emitter->mSkipUpdate = 0;
            slot.emitter->mState = 2;
            slot.emitter->clearParticles();
            CLumetEfctPlayer::release(slot.emitter);
        }
        map->clear();
    }
}

void CLumetPlayer::detachAllEmitters() {
    for (auto& [key, slot] : mAttached) {
        slot.emitter->mState = 2;
        slot.emitter->mSkipDraw = slot.emitter->mSkipUpdate = 0;
        slot.emitter->mDrawMask = mDrawMask;
        mDetached[reinterpret_cast<uintptr_t>(slot.emitter)] = slot;
    }
    mAttached.clear();
}

}  // namespace Zant::Lumet
