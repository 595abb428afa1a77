// Drawing an effect player: draw items from its draw nodes, the emitters on
// its nodes, and the hand-over of both to the renderer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/byte_order.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"
#include "gra/gra_shader.h"
#include "gra/gra_shader_param.h"
#include "gra/gra_tex.h"
#include "lumet/draw_item.h"
#include "lumet/frame_block.h"
#include "lumet/lumet_mgr.h"
#include "lumet/lumet_shaders.h"
#include "lumet/player.h"
#include "lumet/resource.h"

namespace Zant::Lumet {

namespace {

// Key bytes read by the drawing.
constexpr size_t kKeyStateSelect = 137;
constexpr size_t kKeyStateExtra = 138;
constexpr size_t kKeyStateReference = 139;
constexpr size_t kKeySampler = 141;
constexpr size_t kKeyDistortion = 142;
constexpr size_t kKeyCopy = 143;
// A key with this resource number is drawn even though its node has no texture.
constexpr int32_t kResourceAlwaysDrawn = -2;

// Makes the slot hold one reference to the texture and gives up the one it held before; null just
// empties the slot. The slot must already be null or hold a counted texture, so items are zeroed
// before their first use.
void Hold(Zant::Gra::CGraTex** slot, Zant::Gra::CGraTex* texture) {
    if (*slot == texture) return;
    if (texture != nullptr) intrusive_ptr_add_ref(texture);
    if (*slot != nullptr) intrusive_ptr_release(*slot);
    *slot = texture;
}

// Reads two bits as a signed number: 0 and 1 stay as they are, 2 becomes -2 and 3 becomes -1.
int32_t SignExtend2(uint32_t v) { return (v & 2u) != 0 ? static_cast<int32_t>(v) - 4 : static_cast<int32_t>(v); }

// What the parameter callback needs at draw time. The shader pointer is borrowed from the draw
// item and carries no reference of its own.
struct PassParameters {
    Zant::Gra::CGraShaderBase* shader;
    float screen[2];
    float distortion[4];
};

void SetPassParameters(void* context, const Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderParameterBufferBase>& buffer) {
    const PassParameters* p = static_cast<const PassParameters*>(context);
    if (p->shader == nullptr || !buffer) return;
    LumetSetShaderFloat2(p->shader, buffer.get(), "ScreenSize", p->screen, 0);
    LumetSetShaderFloat4(p->shader, buffer.get(), "DistortionInfo", p->distortion, 0);
}

}  // namespace

// Values 0 to 3 map to presets 1 to 4 and anything else to 0. Preset 5 does not come from here;
// buildDrawItem picks it itself.
int32_t LumetBlendPreset(uint8_t d) {
    static const int32_t kPresets[6] = {1, 2, 3, 4, 0, 0};
    return d < 6 ? kPresets[d] : 0;
}

// Selectors 0 to 6 go through the table; higher ones keep their low four bits, so 7 stays 7 and 18
// becomes 2.
uint32_t LumetStateNibble(uint8_t k) {
    static const uint32_t kNibbles[7] = {7, 2, 5, 1, 3, 6, 4};
    return k < 7 ? kNibbles[k] : k & 0xFu;
}

void CLumetDrawItem::release() {
    if (emitter != nullptr) CLumetEfctPlayer::release(emitter);
    if (shader != nullptr) shader->release();
    for (Zant::Gra::CGraTex*& t : textures) Hold(&t, nullptr);
    // Zeroing the item makes a second release do nothing. It also forgets the vertex and index
    // pointers without freeing them, as the item does not own that memory.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

// ---- Emitter control --------------------------------------------------------

void CLumetPlayer::stopAllEmitters() {
    for (auto* map : {&mAttached, &mDetached}) {
        for (auto& [key, slot] : *map) {
            slot.emitter->mSkipDraw = slot.emitter->mSkipUpdate = 0;
            slot.emitter->mDrawMask = mDrawMask;
            slot.emitter->mState = 2;
            // Gives up the slot's one reference. The emitter may live on through other holders,
            // which is why its flags, mask and state are set first; the map is cleared right after
            // so that no slot keeps a pointer it has no reference for.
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
            // Unlike stopAllEmitters, this also removes the living particles, so another holder of
            // the emitter has nothing left to show.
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
        // The slot moves with its reference, so there is neither an addRef nor a release, and
        // clearing mAttached afterwards only drops the old copies.
        mDetached[reinterpret_cast<uintptr_t>(slot.emitter)] = slot;
    }
    mAttached.clear();
}

// ---- Draw items -------------------------------------------------------------

void CLumetPlayer::releaseItems(Zant::Core::CEngineVector<CLumetDrawItem>* list) {
    for (CLumetDrawItem& item : *list) item.release();
    list->clear();
}

// Fills an item from a node and says where it goes: 0 for the main list, 1 for the second list, 2
// for not drawn. The item is overwritten without a release, so it must not hold references on
// entry. The textures and shader put in it are counted, and the caller must release the item or
// list it.
int32_t CLumetPlayer::buildDrawItem(CLumetDrawNode* n, CLumetDrawItem* item) {
    std::memset(static_cast<void*>(item), 0, sizeof *item);
    if (n->hidden != 0 || n->key == nullptr) return 2;
    const uint8_t* key = n->key;
    const int32_t resource = static_cast<int32_t>(Zant::Core::ReadU32(key + LumetKey::kResource));
    const uint16_t flags = LumetKeyFlagsOf(key);
    if (resource != kResourceAlwaysDrawn && n->texture == nullptr && (flags & kLumetKeyAlwaysDraw) == 0) return 2;
    const int32_t u = n->flagH != 0 || (flags & kLumetKeyMarked) != 0 ? 1 : 0;
    int32_t f = LumetBlendPreset(n->attributeD);
    int32_t a = 0;
    bool nibbleSet = false;
    const uint8_t k = key[kKeyStateSelect], extra = key[kKeyStateExtra];
    // The key's own state bytes win; the player's state mode applies only when both are zero.
    if (k != 0 || extra != 0) {
        if (k == 9) {
            a = 2;
        } else if (k == 8) {
            item->maskPass = key[kKeyStateReference] != 0 ? 17 : 16;
            a = 16;
        } else {
            // The nibble lands in bits 4 to 7 and the extra flag in bit 17. For k = 1 and extra =
            // 1 the nibble is 2 and the word becomes 0x20020; submitDrawItems shifts it down by
            // four and gets 0x2002.
            item->stateWord = (item->stateWord & ~0xFFFF0u) | LumetStateNibble(k) << 4;
            if (extra != 0) item->stateWord |= 1u << 17;
            item->stateReference = key[kKeyStateReference];
            if (extra == 2) f = 5;
            nibbleSet = true;
        }
    } else if (mStateMode >= 1 && mStateMode <= 5) {
        static const uint32_t kModeNibbles[6] = {0, 7, 2, 3, 5, 5};
        item->stateWord = (item->stateWord & ~0xFFFF0u) | kModeNibbles[mStateMode] << 4;
        if (mStateMode == 1 || mStateMode == 5) item->stateWord |= 1u << 17;
        item->stateReference = mStateReference;
        nibbleSet = true;
    }
    if (nibbleSet) {
        item->passFlags |= 1u << 4;
        a = 0;
    }
    // Textures: the node's own, its reference texture, a node state's pair.
    if (resource != kResourceAlwaysDrawn && n->texture != nullptr) {
        const bool second = mManager != nullptr && mManager->isTextureInSecondRegion(mPackageId, n->texture);
        Hold(&item->textures[0], n->texture->getTexture(second).get());
    }
    if (n->refTexture != nullptr) {
        const bool second = mManager != nullptr && mManager->isTextureInSecondRegion(mPackageId, n->refTexture);
        Hold(&item->textures[1], n->refTexture->getTexture(second).get());
    }
    // Textures of a node state come last because they replace the two set above; Hold gives back
    // the reference of the replaced one. A null entry leaves the slot alone.
    if (n->nodeId != 0) {
        auto state = mNodeStates.find(n->nodeId);
        if (state != mNodeStates.end()) {
            for (int t = 0; t < 2; ++t) {
                CLumetResTex* tex = state->second.textures[t];
                if (tex != nullptr) Hold(&item->textures[t], tex->getTexture(false).get());
            }
        }
    }
    const bool distortion = key[kKeyDistortion] == 1;
    // The variant number is a sum of separate parts: u adds 1, a adds 0, 2 or 16, distortion 4 and
    // a state switch 8. A marked key with distortion and no state gives 0 + 4 + 1 + 0 = 5.
    const int32_t v = a + (distortion ? 4 : 0) + u + ((item->passFlags & 0x30u) != 0 ? 8 : 0);
    Zant::Gra::CGraShader* shader = LumetGetShader(v, f);
    if (shader != nullptr) {
        // The item needs a reference of its own, which its release gives back.
        shader->addRef();
        item->shader = shader;
    }
    CLumetScreenTargets* screen = mManager != nullptr ? mManager->screenTargets() : nullptr;
    // True only for selector 9, where a is 2; the 16 of selector 8 does not touch this bit. The
    // alpha mask then takes slot 1 from any reference texture, and without screen targets the slot
    // is emptied.
    if (((a + u) & 2) != 0) {
        item->passFlags = static_cast<uint8_t>((item->passFlags & 0xF1u) | 1u);
        Hold(&item->textures[1], screen != nullptr ? screen->alphaMaskTexture.get() : nullptr);
    }
    item->order = mOrderOffsetFlag != 0 ? mOrderOffset + mY : 0.0f;
    item->depth = n->depth + mDepthOffset;
    if (distortion) {
        Hold(&item->textures[2], screen != nullptr ? screen->copyBufferTexture.get() : nullptr);
        item->passFlags |= kLumetPassDistortion;
    }
    // The low four bits hold two sampler values of two bits each. With attributeU 3 and key
    // sampler 1 they are 0111, which submitDrawItems reads back as -1 and 1.
    item->stateWord = (item->stateWord & ~0xFu) | (n->attributeU & 3u) | (key[kKeySampler] & 3u) << 2;
    item->drawFlags = 2;
    item->copyBefore = key[kKeyCopy] == 1 ? 1 : 0;
    // Vertices and indices are borrowed from the node, so the item can be drawn only as long as
    // the node's arrays exist.
    item->vertices = n->vertices;
    item->vertexCount = n->vertexCount;
    item->indices = n->indices;
    item->indexCount = n->indexCount;
    item->distortionStrength = n->keyFloat60;
    item->distortionAngle = n->angle;
    return key[kKeyDistortion] != 0 && key[kKeyCopy] == 2 ? 1 : 0;
}

namespace {

// The length of a matrix row is the scale along that axis. It loses the sign, so drawNodeEmitter
// puts mirroring back from the node's flip bits.
float RowLength(const Zant::Core::CVector4& r) { return std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z); }

}  // namespace

// Advances the emitters that belong to a node and lists an item for each one to be drawn. The
// attached emitter follows the node's block; detached ones with the same instance key get only the
// owner matrix and otherwise keep their last placement.
void CLumetPlayer::drawNodeEmitter(CLumetDrawNode* n) {
    const float seconds = mTimeline.mSeconds;
    const bool forced = mForcedThisFrame != 0;
    Zant::Core::CMatrix44 owner;
    std::memcpy(&owner, mMatrix, sizeof owner);
    auto attached = mAttached.find(n->instanceKey);
    if (attached != mAttached.end() && n->block != nullptr) {
        LumetEmitterSlot& slot = attached->second;
        CLumetEfctPlayer* e = slot.emitter;
        // Keeps the slot from being dropped in the sweep at the end of draw.
        slot.used = 1;
        const Zant::Core::CMatrix44& m = n->block->world;
        e->mPosition[0] = m.row[3].x;
        e->mPosition[1] = m.row[3].y;
        e->mPosition[2] = 0.0f;
        e->mScale[0] = RowLength(m.row[0]) * ((n->flip & 1) != 0 ? -1.0f : 1.0f);
        e->mScale[1] = RowLength(m.row[1]) * ((n->flip & 2) != 0 ? -1.0f : 1.0f);
        e->mScale[2] = 0.0f;
        e->mAngle = n->angle;
        std::memcpy(e->mColour, &n->colours[0], sizeof e->mColour);
        e->mOwnerMatrix = owner;
        // A new emitter has no earlier placement, so the previous values are set equal to the
        // current ones before the first update, which then sees no jump from old values.
        if (slot.fresh != 0) {
            std::memcpy(e->mPrevPosition, e->mPosition, sizeof e->mPosition);
            e->mPrevAngle = e->mAngle;
            std::memcpy(e->mPrevScale, e->mScale, sizeof e->mScale);
            std::memcpy(e->mPrevColour, e->mColour, sizeof e->mColour);
            slot.fresh = 0;
        }
        e->update(seconds, forced);
        e->prepareDraw(0xFFFFFFFFu, forced);
        CLumetDrawItem item{};
        // The item takes a reference beside the slot's, so the emitter stays alive until the item
        // is released even if the slot goes first.
        CLumetEfctPlayer::addRef(e);
        item.emitter = e;
        item.order = mOrderOffsetFlag != 0 ? mOrderOffset + mY : 0.0f;
        item.depth = n->depth + mDepthOffset;
        mMainItems.push_back(item);
    }
    for (auto& [address, slot] : mDetached) {
        if (slot.instanceKey != n->instanceKey) continue;
        CLumetEfctPlayer* e = slot.emitter;
        e->mOwnerMatrix = owner;
        e->update(seconds, forced);
        e->prepareDraw(0xFFFFFFFFu, forced);
        // A detached emitter lives on only while it has particles. With none left it gets no item,
        // and the zero lets the sweep in draw drop its slot.
        slot.used = e->particleCount() > 0 ? 1 : 0;
        if (slot.used == 0) continue;
        CLumetDrawItem item{};
        CLumetEfctPlayer::addRef(e);
        item.emitter = e;
        mMainItems.push_back(item);
    }
}

// Takes an emitter through one last update and stops it, then gives up the slot's reference. The
// slot's pointer must not be used afterwards, so the caller has to erase the slot at once.
void CLumetPlayer::stepSlotEmitter(LumetEmitterSlot& slot, bool) {
    CLumetEfctPlayer* e = slot.emitter;
    std::memcpy(&e->mOwnerMatrix, mMatrix, sizeof e->mOwnerMatrix);
    e->update(mTimeline.mSeconds, mForcedThisFrame != 0);
    e->prepareDraw(0xFFFFFFFFu, mForcedThisFrame != 0);
    e->mSkipDraw = e->mSkipUpdate = 0;
    e->mDrawMask = mDrawMask;
    e->mState = 2;
    CLumetEfctPlayer::release(e);
}

// Rebuilds both item lists from the last update's draw nodes, advances the emitters on the way,
// and drops the slots that no node claimed. The lists then wait for submitMain and submitSecond,
// unless the player draws immediately.
void CLumetPlayer::draw(uint32_t mask) {
    // Items that were built but not submitted still hold references, so they go first, even when
    // the player turns out not to be drawn.
    releaseItems(&mMainItems);
    releaseItems(&mSecondItems);
    // A player that shares no mask bit or has zero alpha leaves here before its emitters are
    // advanced or swept, so they stay as they were.
    if ((mask & mDrawMask) == 0 || mColour[3] == 0.0f) {
        mDisplayedThisFrame = 1;
        return;
    }
    for (auto* map : {&mAttached, &mDetached}) {
        for (auto& [key, slot] : *map) {
            // Mark and sweep: drawNodeEmitter sets the flag again for slots whose node is still
            // there. An invisible emitter keeps its old flag, so being hidden does not by itself
            // cost it the slot.
            if (slot.emitter->mVisible != 0) slot.used = 0;
        }
    }
    mMainItems.reserve(static_cast<size_t>(mDrawList.count));
    for (int32_t i = 0; i < mDrawList.count; ++i) {
        CLumetDrawNode* n = mDrawList.items[i];
        CLumetDrawItem item;
        const int32_t where = buildDrawItem(n, &item);
        if (where == 0) {
            // The references taken in buildDrawItem now belong to the listed item and are dropped
            // by releaseItems, so nothing is released here.
            mMainItems.push_back(item);
        } else if (where == 1) {
            mSecondItems.push_back(item);
        } else {
            item.release();
        }
        // Called whatever became of the node's own item, so a node that draws nothing itself can
        // still carry an emitter. Its item comes after the node's in the main list.
        drawNodeEmitter(n);
    }
    mDisplayedThisFrame = 1;
    for (auto* map : {&mAttached, &mDetached}) {
        for (auto it = map->begin(); it != map->end();) {
            if (it->second.used != 0) {
                ++it;
                continue;
            }
            stepSlotEmitter(it->second, map == &mDetached);
            // erase returns the next slot, which keeps the walk valid while entries are removed.
            it = map->erase(it);
        }
    }
    if (mBatch != 0) {
        batchDrawItems(&mMainItems);
        batchDrawItems(&mSecondItems);
    }
    // Cleared only now, because the emitter updates above still read it.
    mForcedThisFrame = 0;
    if (mDrawImmediately != 0) submitMain();
}

// Joins neighbouring items that draw alike into one, without changing the order of the list. The
// joined vertices and indices lie in frame memory; the later items of a run are emptied but stay
// in the list, so that their references are still released.
void CLumetPlayer::batchDrawItems(Zant::Core::CEngineVector<CLumetDrawItem>* list) {
    const int32_t count = static_cast<int32_t>(list->size());
    int32_t i = 0;
    while (i < count) {
        CLumetDrawItem* first = &(*list)[size_t(i)];
        int32_t end = i + 1;
        // An emitter submits itself, and an item that needs a screen copy must have it taken right
        // before it, so neither starts a run.
        if (first->emitter == nullptr && first->copyBefore == 0) {
            while (end < count) {
                const CLumetDrawItem* next = &(*list)[size_t(end)];
                if (next->emitter != nullptr || next->stateWord != first->stateWord || next->depth != first->depth ||
                    std::memcmp(next->textures, first->textures, sizeof first->textures) != 0)
                    break;
                ++end;
            }
        }
        if (end - i > 1) {
            // Summed in 64 bits so that a long run cannot overflow before the limit below is
            // checked.
            int64_t vertices = 0, indices = 0;
            for (int32_t k = i; k < end; ++k) {
                vertices += (*list)[size_t(k)].vertexCount;
                indices += (*list)[size_t(k)].indexCount;
            }
            // 16-bit indices reach 65535 vertices: a longer run stays apart.
            LumetVertex* v = vertices <= 65535 ? static_cast<LumetVertex*>(LumetFrameTakeA(sizeof(LumetVertex) * size_t(vertices), 16))
                                               : nullptr;
            uint16_t* x = v != nullptr ? static_cast<uint16_t*>(LumetFrameTakeA(sizeof(uint16_t) * size_t(indices), 16))
                                       : nullptr;
            // Without frame memory the run is left as it was and its items are drawn one by one.
            if (v != nullptr && (x != nullptr || indices == 0)) {
                int32_t vAt = 0, xAt = 0;
                for (int32_t k = i; k < end; ++k) {
                    CLumetDrawItem* item = &(*list)[size_t(k)];
                    if (item->vertices != nullptr && item->vertexCount > 0)
                        std::memcpy(v + vAt, item->vertices, sizeof(LumetVertex) * size_t(item->vertexCount));
                    // Indices count from each item's own first vertex, so they move up by the
                    // vertices already copied: after an item of 4 vertices, 0, 1, 2 become 4, 5,
                    // 6.
                    for (int32_t q = 0; q < item->indexCount && item->indices != nullptr; ++q)
                        x[xAt++] = static_cast<uint16_t>(item->indices[q] + vAt);
                    vAt += item->vertexCount;
                    if (k > i) {
                        item->vertices = nullptr;
                        item->vertexCount = item->indexCount = 0;
                        item->indices = nullptr;
                    }
                }
                // The first item is changed only after the loop, since the loop still copies from
                // its old arrays.
                first->vertices = v;
                first->vertexCount = vAt;
                first->indices = x;
                first->indexCount = xAt;
            }
        }
        i = end;
    }
}

// Sends a list to the renderer in order. Each item sets up its pass, state, shader and textures,
// draws, and undoes those settings, so the next item does not inherit them.
void CLumetPlayer::submitDrawItems(Zant::Core::CEngineVector<CLumetDrawItem>* list) {
    Zant::Gra::Renderer::CGraRenderer* renderer = mManager != nullptr ? mManager->mRenderer : nullptr;
    if (renderer == nullptr) return;
    CLumetScreenTargets* screen = mManager->screenTargets();
    for (CLumetDrawItem& entry : *list) {
        CLumetDrawItem* item = &entry;
        if (item->emitter != nullptr) {
            item->emitter->mOwnOrder = 1;
            item->emitter->mOrderValue = item->order;
            item->emitter->mDepthValue = item->depth;
            item->emitter->submitWith(item->order, item->depth, renderer);
            continue;
        }
        // Skips the items that batchDrawItems emptied as well as nodes without geometry.
        if (item->vertices == nullptr || item->vertexCount <= 0) continue;
        // Pass set-up.
        if (item->copyBefore != 0) mManager->copyScreen(item->order, item->depth);
        const bool maskPass = (item->maskPass == 16 || item->maskPass == 17) && screen != nullptr &&
                              screen->alphaMask.renderTargetView != nullptr;
        int32_t viewport[4] = {};
        if (maskPass) {
            // The running pass is closed before the targets change, and the viewport is read while
            // the scene's target is still set, so both can be put back after the draw.
            renderer->endPass();
            renderer->pushTargets();
            renderer->getViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
            for (uint32_t t = 0; t < 6; ++t) renderer->setColorTarget(nullptr, t);
            renderer->setColorTarget(&screen->alphaMask, 0);
            // The mask covers the screen: the same place on it whatever the
            // size of the target the scene is drawn to.
            renderer->setViewportToTarget(0, 0);
            // The mask is cleared once a frame (the client clears the frame
            // flag at its start), and by every item that asks for it.
            const bool clear = item->maskPass == 17 || mManager->mFrameFlag == 0;
            if (clear) mManager->mFrameFlag = 1;
            const uint32_t clearColour = renderer->clearColour;
            const uint8_t clearC = renderer->clearColourFlag, clearD = renderer->clearDepthFlag;
            renderer->setClearColor(0);
            renderer->setClearFlags(clear, false);
            renderer->beginPass();
            // The clear settings matter only as the mask pass begins. They are restored straight
            // away so that the scene's own values are not lost.
            renderer->setClearColor(clearColour);
            renderer->clearColourFlag = clearC;
            renderer->clearDepthFlag = clearD;
        }
        if ((item->passFlags & kLumetPassReadsMask) != 0 && screen != nullptr) renderer->syncTarget(&screen->alphaMask, 0);
        const Zant::Gra::Renderer::CGraRenderState saved = renderer->renderState;
        const bool stateSwitch = (item->passFlags & kLumetPassStateSwitch) != 0;
        if (stateSwitch) {
            // Replaces only the low half of the state word with bits 4 to 19 of the item's word;
            // the upper half keeps what the renderer had. The whole state is restored from the
            // saved copy after the draw.
            renderer->renderState.word[2] = (renderer->renderState.word[2] & 0xFFFF0000u) | ((item->stateWord >> 4) & 0xFFFFu);
            renderer->renderState.setStencilRef(item->stateReference);
        }
        renderer->setShader(static_cast<Zant::Gra::CGraShader*>(item->shader), g_LumetVctFormat);
        renderer->setSamplerModes(SignExtend2(item->stateWord & 3u), SignExtend2((item->stateWord >> 2) & 3u));
        for (uint32_t t = 0; t < 3; ++t) renderer->setTexture(t, item->textures[t]);
        // 0xCF is every bit but 4 and 5, so an item that only switches state needs no shader
        // parameters.
        const bool parameters = (item->passFlags & 0xCFu) != 0;
        if (parameters) {
            // The callback gets just a pointer, so the values sit in frame memory instead of a
            // local. If none can be had, the item is drawn without them.
            PassParameters* p = static_cast<PassParameters*>(LumetFrameTakeA(sizeof(PassParameters), 16));
            if (p != nullptr) {
                int32_t x, y, w, h;
                renderer->getViewport(x, y, w, h);
                p->shader = item->shader;
                p->screen[0] = static_cast<float>(w);
                p->screen[1] = static_cast<float>(h);
                const Zant::Gra::CGraTex* copy = item->textures[2];
                // Without a screen copy all four values are zero, strength included, so the shader
                // gets no distortion.
                p->distortion[0] = copy != nullptr ? static_cast<float>(copy->width) : 0.0f;
                p->distortion[1] = copy != nullptr ? static_cast<float>(copy->height) : 0.0f;
                p->distortion[2] = copy != nullptr ? item->distortionStrength : 0.0f;
                p->distortion[3] = copy != nullptr ? item->distortionAngle : 0.0f;
                renderer->setParameterCallback({SetPassParameters, p});
            }
        }
        LumetDrawVct(renderer, item->order, item->depth, reinterpret_cast<const LumetVertexVct*>(item->vertices),
                     item->indices, static_cast<uint32_t>(item->vertexCount), static_cast<uint32_t>(item->indexCount),
                     static_cast<uint8_t>(item->drawFlags & 0xFu));
        renderer->setParameterCallback({});
        // The textures are unbound because the item's references end soon after the list is
        // submitted.
        for (uint32_t t = 0; t < 3; ++t) renderer->setTexture(t, nullptr);
        if (stateSwitch) renderer->renderState = saved;
        if (maskPass) {
            renderer->endPass();
            renderer->popTargets();
            renderer->setViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
            const uint8_t clearC = renderer->clearColourFlag, clearD = renderer->clearDepthFlag;
            // The scene's pass is opened again with clearing off; otherwise everything drawn
            // before the mask would be wiped. The flags are then put back for later passes.
            renderer->setClearFlags(false, false);
            renderer->beginPass();
            renderer->clearColourFlag = clearC;
            renderer->clearDepthFlag = clearD;
        }
    }
}

void CLumetPlayer::submitMain() {
    Zant::Gra::Renderer::CGraRenderer* renderer = mManager != nullptr ? mManager->mRenderer : nullptr;
    if (renderer != nullptr) {
        Zant::Core::CMatrix44 world;
        std::memcpy(&world, mMatrix, sizeof world);
        // The items share the player's matrix as world matrix, so it must be set before the list
        // is sent.
        renderer->setWorldMatrix(world);
        submitDrawItems(&mMainItems);
    }
    // Runs without a renderer too, so references do not pile up; a second call in a row finds an
    // empty list and draws nothing.
    releaseItems(&mMainItems);
}

void CLumetPlayer::submitSecond() {
    // Leaves before the renderer's world matrix is touched when no node went to the second list.
    if (mSecondItems.empty()) return;
    Zant::Gra::Renderer::CGraRenderer* renderer = mManager != nullptr ? mManager->mRenderer : nullptr;
    if (renderer != nullptr) {
        Zant::Core::CMatrix44 world;
        std::memcpy(&world, mMatrix, sizeof world);
        renderer->setWorldMatrix(world);
        submitDrawItems(&mSecondItems);
    }
    releaseItems(&mMainItems);
}

}  // namespace Zant::Lumet
