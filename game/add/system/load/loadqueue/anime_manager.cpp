/*
 * Plays effect animations from a fixed pool and loads the packages they come from. mPlay looks up
 * an id, creates a player and moves a pooled clsAnime from the free list to the play list; mStop
 * moves it back. Each frame mUpdate advances the players first and then queues one draw packet per
 * playing animation, and the installed hook turns such a packet into a call of mDraw. The load
 * queue item at the end replaces a package step by step as it is polled.
 */
#include "game/add/system/load/loadqueue/anime_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "lumet/lumet_mgr.h"
#include "lumet/player.h"

clsAnimeManager* g_AnimeManager = nullptr;

namespace {

// One sixtieth of a second.
constexpr float kFrameSeconds = 0.016666668f;
constexpr float kAnimeScale = 0.55f;
constexpr float kDepthRange = 65535.0f;
constexpr float kPositionZOffset = 10.0f;
constexpr uint32_t kAllDrawBits = 0xFFFFFFFFu;

// Doubles the byte and caps it at 255, so 128 and above give full strength: 64 gives 128 / 255,
// about 0.5, and 128 gives 1.0.
float Channel(uint8_t value) { return static_cast<float>(std::min(2 * static_cast<int32_t>(value), 255)) / 255.0f; }

}  // namespace

// ---- clsAnime -----------------------------------------------------------------------

clsAnime::~clsAnime() { mSetPlayer(nullptr); }

// The clsAnime owns its player. The new one is in place before the old one is released, and the
// destructor passes null to give up the last.
void clsAnime::mSetPlayer(Zant::Lumet::CLumetPlayer* player) {
    Zant::Lumet::CLumetPlayer* previous = mPlayer;
    mPlayer = player;
    Zant::Lumet::CLumetPlayer::release(previous);
}

void clsAnime::mSetColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    if (!mPlayer) return;
    mPlayer->mColour[0] = Channel(red);
    mPlayer->mColour[1] = Channel(green);
    mPlayer->mColour[2] = Channel(blue);
    mPlayer->mColour[3] = Channel(alpha);
}

void clsAnime::mSetFrame(int32_t frame) {
    if (mPlayer) mPlayer->setFrame(static_cast<uint32_t>(frame));
}

void clsAnime::mSetPosition(float x, float y, float z) {
    if (!mPlayer) return;
    mPlayer->mX = x;
    mPlayer->mY = y;
    mPlayer->mZ = z + kPositionZOffset;
    mPlayer->mForceUpdateOnce = 1;
    // Depth is z over 65535, without the offset added to mZ: z = 6553.5 gives depth 0.1 while mZ
    // becomes 6563.5.
    mPlayer->mDepthOffset = z / kDepthRange;
    // Kept here as well because mUpdate needs it for the packet's sort key and depth.
    mDepth = z / kDepthRange;
}

void clsAnime::mSetDrawParam(int32_t value) {
    if (!mPlayer) return;
    // The value becomes the player's angle.
    mPlayer->mAngle = static_cast<float>(value);
    mPlayer->mForceUpdateOnce = 1;
}

void clsAnime::mSetScale(float sx, float sy) {
    if (!mPlayer) return;
    // Callers' scales are relative to kAnimeScale: 1.0 reaches the player as 0.55, and 2.0 as 1.1.
    mPlayer->mScaleX = sx * kAnimeScale;
    mPlayer->mScaleY = sy * kAnimeScale;
    mPlayer->mForceUpdateOnce = 1;
}

void clsAnime::mSetAnimation(int32_t animation, bool keepTime) {
    if (mPlayer) mPlayer->play(animation, keepTime, true);
}

void clsAnime::mSetSpeed(float speed) {
    if (!mPlayer) return;
    mSpeed = speed;
    mPlayer->mTimeline.mStep = speed;
}

void clsAnime::mSetRunning(uint8_t running) {
    // The player holds the opposite sense: running 0 sets mFrozen to 1.
    if (mPlayer) mPlayer->mFrozen = running ? 0 : 1;
}

void clsAnime::mDraw() {
    // Every draw bit: the player builds its items from this frame's update
    // and, drawn by its owner, submits them to the effect manager's renderer
    // with the packet's 2D matrices.
    if (mPlayer) mPlayer->draw(kAllDrawBits);
}

// ---- clsAnimeManager ----------------------------------------------------------------

clsAnimeManager::clsAnimeManager() {
    // The pool keeps its own reference to each object, so one stays alive whichever list it is in;
    // the lists only tell free from playing.
    for (clsAnimePtr& anime : mPool) {
        anime = std::allocate_shared<clsAnime>(Zant::Core::CEngineAllocator<clsAnime>());
        mFreeList.push_back(anime);
    }
}

clsAnimeManager::~clsAnimeManager() {
    // Drops the manager's references only; an object that a caller still points to lives until
    // that pointer goes too.
    mFreeList.clear();
    mPlayList.clear();
    for (clsAnimePtr& anime : mPool) anime.reset();
}

clsAnimePtr clsAnimeManager::mPlay(int32_t id) {
    // Id 0 asks for no animation. This and the failures below return an empty pointer, which
    // callers must test before use.
    if (id == 0 || g_PcTables == nullptr) return {};
    const stcAnimeInfo* info = g_PcTables->mAnimeInfo.mFind(id);
    if (info == nullptr) return {};
    // All 50 are playing: the caller keeps an empty pointer, as for an id
    // that is not listed, instead of taking from an empty list.
    if (mFreeList.empty()) {
        std::fprintf(stderr, "anime: all %d animations are playing; %d is not played\n", kAnimePoolSize, id);
        return {};
    }
    uint8_t name[16] = {};
    std::memcpy(name, info->mName, 8);
    // The effect is looked up by its eight name bytes taken as one 64-bit number. Copying with
    // memcpy avoids reading the bytes through a pointer of another type.
    uint64_t effect = 0;
    std::memcpy(&effect, name, sizeof effect);
    Zant::Lumet::CLumetPlayer* player = g_LumetMgr ? g_LumetMgr->createPlayer(info->mPackageId, effect) : nullptr;
    // The player is made before a pool entry is taken, so a failure here leaves both lists as they
    // were.
    if (player == nullptr) return {};
    // Updated by the manager's hand-offs, drawn by its owner: the packet's
    // draw submits it, the library's own pass does not.
    player->mStandAlone = 0;
    player->mDrawImmediately = 1;

    clsAnimePtr anime = mFreeList.front();
    mFreeList.pop_front();
    // Releases the player left from the entry's previous use, since mStop does not detach it.
    anime->mSetPlayer(player);
    anime->mId = id;
    mPlayList.push_back(anime);
    return anime;
}

void clsAnimeManager::mStop(const clsAnimePtr& anime) {
    const clsAnimePtr held = anime;  // the caller's pointer may be an entry of the list
    // The player stays attached after this, but the animation gets no more draw packets because
    // mUpdate walks only the play list.
    mPlayList.remove(held);
    if (held) mFreeList.push_back(held);
}

void clsAnimeManager::mUpdate() {
    if (g_LumetMgr) {
        // Players placed in screen space, drawn into the presentation's
        // renderer.
        g_LumetMgr->mFrameFlag = 0;
        g_LumetMgr->mRenderer = mRenderer;
        // The step is fixed, whatever time has really passed, so animation speed follows how often
        // mUpdate is called. The update comes before the packets, so that drawing shows this
        // frame's state.
        g_LumetMgr->updatePlayers(kFrameSeconds);
        g_LumetMgr->postUpdatePlayers();
    }
    for (const clsAnimePtr& anime : mPlayList) {
        auto* packet = static_cast<stcDrawPacket*>(tovDrawBufferAlloc(kTovPacketBytes, 32));
        // A full draw buffer leaves the animation undrawn for the frame.
        if (packet == nullptr) continue;
        // Fields not set below must read as zero.
        std::memset(static_cast<void*>(packet), 0, kTovPacketBytes);
        packet->mState.mDepthTest = 1;
        packet->mState.mDepthWrite = 1;
        packet->mKind = kTovPacketEffect;
        // A plain pointer without ownership: the object must live until the packet is drawn, which
        // the manager's pool ensures while the manager exists.
        packet->mCallbackObject = anime.get();
        // Combines the animation layer with the depth, so the packets sort by depth within that
        // layer.
        packet->mSortKey = tovMakeSortKey(kAnimeDrawLayer, tovDepthSortBits(anime->mDepth));
        packet->mDepth = anime->mDepth;
        tovQueuePacket(packet);
    }
}

void clsAnimeManager::mSetScreenScale(float scale) {
    // The scale is global to the player class and so is not limited to this manager's animations.
    Zant::Lumet::CLumetPlayer::setGlobalScale(scale, scale);
    mScreenScale = scale;
}

// Each mStop removes the front entry, which ends the loop; the objects return to the free list for
// reuse.
void clsAnimeManager::mRelease() {
    while (!mPlayList.empty()) mStop(mPlayList.front());
}

void gAnimeSetRenderer(Zant::Gra::Renderer::CGraRenderer* renderer) {
    if (g_AnimeManager) g_AnimeManager->mSetRenderer(renderer);
}
void gAnimeSceneBegin(float scale) {
    if (g_AnimeManager) g_AnimeManager->mSetScreenScale(scale);
}
void gAnimeUpdate() {
    if (g_AnimeManager) g_AnimeManager->mUpdate();
}

namespace {
// The record must point to a clsAnime, which is what mUpdate stores as the packet's callback
// object.
void DrawAnime(void* record) { static_cast<clsAnime*>(record)->mDraw(); }
}  // namespace

void gInstallAnimeDrawHook() {
    // Reads the current hooks and changes one, so the others stay installed.
    stcDrawPacketHooks hooks = tovGetDrawPacketHooks();
    hooks.mDrawAnimeEffect = &DrawAnime;
    tovSetDrawPacketHooks(hooks);
}

// ---- clsLoadQueue_AnimeBank -----------------------------------------------------------

clsLoadQueue_AnimeBank::clsLoadQueue_AnimeBank(int32_t packageId, const char* fileName, int32_t loadArg)
    : mPackageId(packageId), mLoadArg(loadArg) {
    // The name is copied only if it fits together with its terminator.
    if (fileName && std::strlen(fileName) < sizeof mFileName) std::strcpy(mFileName, fileName);
}

// Meant to be polled until it returns true, doing at most one step per call. If the package is
// ready at the first check, the calls unload, load, check and then report done, so the fourth
// returns true; after a failed load the third does.
bool clsLoadQueue_AnimeBank::mIsDone() {
    Zant::Lumet::CLumetMgr* lumet = g_LumetMgr;
    switch (mStep) {
        case 0:
            // A package already loaded under this id is dropped first, so the new file can take
            // its place.
            if (lumet && lumet->isPackageLoaded(mPackageId)) lumet->unloadPackage(mPackageId);
            mStep = 1;
            return false;
        case 1:
            // A package that cannot be read stays unloaded; the item still
            // finishes rather than waiting for it for ever.
            if (!lumet || !lumet->loadPackage(mPackageId, mFileName, mLoadArg != 0, 1)) {
                std::fprintf(stderr, "load: effect package \"%s\" could not be loaded\n", mFileName);
                mStep = 3;
                return false;
            }
            mStep = 2;
            return false;
        case 2:
            // The load may still be running after loadPackage returns, so this step is repeated
            // until the package is reported as loaded.
            if (lumet && lumet->isPackageLoaded(mPackageId)) mStep = 3;
            return false;
        case 3:
            // The step no longer changes, so further calls keep returning true.
            return true;
        default:
            return false;
    }
}
