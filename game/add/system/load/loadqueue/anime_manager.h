#pragma once
// Short effect animations of the PC layer: an effect animation id is looked
// up in the animation list of the PC tables and played by an effect player
// held in one of 50 pooled animations; each frame the playing ones are
// advanced and queued as draw packets among the scene's. Also the load item
// that brings an effect package in. Main thread only.

#include <cstdint>
#include <list>
#include <memory>

#include "core/memory/engine_allocator.h"
#include "game/add/system/load/loadqueue/loadqueue.h"

namespace Zant::Lumet {
class CLumetPlayer;
}
namespace Zant::Gra::Renderer {
class CGraRenderer;
}

inline constexpr int32_t kAnimePoolSize = 50;
// The draw layer of the animation packets.
inline constexpr uint16_t kAnimeDrawLayer = 0x6000;

class clsAnime {
public:
    clsAnime() = default;
    ~clsAnime();
    clsAnime(const clsAnime&) = delete;
    clsAnime& operator=(const clsAnime&) = delete;

    // Each does nothing while the animation has no player.
    // 128 and above is full intensity.
    void mSetColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    void mSetFrame(int32_t frame);
    void mSetPosition(float x, float y, float z);
    void mSetDrawParam(int32_t value);
    void mSetScale(float sx, float sy);
    void mSetAnimation(int32_t animation, bool keepTime);
    void mSetSpeed(float speed);
    void mSetRunning(uint8_t running);
    void mDraw();

    // Takes over the reference the caller holds; the previous player is released.
    void mSetPlayer(Zant::Lumet::CLumetPlayer* player);

    // First member: the draw packet's record begins with the player.
    Zant::Lumet::CLumetPlayer* mPlayer = nullptr;
    int32_t mId = 0;
    float mDepth = 0.0f;
    float mSpeed = 1.0f;
};

using clsAnimePtr = std::shared_ptr<clsAnime>;

class clsAnimeManager {
public:
    clsAnimeManager();
    ~clsAnimeManager();
    clsAnimeManager(const clsAnimeManager&) = delete;
    clsAnimeManager& operator=(const clsAnimeManager&) = delete;

    // The animation now playing the id; empty for id 0, an id not in the
    // list, when all 50 are playing or when no player can be made.
    clsAnimePtr mPlay(int32_t id);
    void mStop(const clsAnimePtr& anime);
    // The per-frame step, from the scene flush.
    void mUpdate();
    void mSetScreenScale(float scale);
    void mSetRenderer(Zant::Gra::Renderer::CGraRenderer* renderer) { mRenderer = renderer; }
    // Stops every animation, at shut-down.
    void mRelease();

    size_t mFreeCount() const { return mFreeList.size(); }
    size_t mPlayCount() const { return mPlayList.size(); }

    using List = std::list<clsAnimePtr, Zant::Core::CEngineAllocator<clsAnimePtr>>;
    clsAnimePtr mPool[kAnimePoolSize];
    List mFreeList;
    List mPlayList;
    Zant::Gra::Renderer::CGraRenderer* mRenderer = nullptr;
    float mScreenScale = 1.0f;
};

extern clsAnimeManager* g_AnimeManager;

// What the presentation layer calls on g_AnimeManager through its game
// hooks (each does nothing without the manager): the renderer at start-up,
// the scene begin, the update before the flush.
void gAnimeSetRenderer(Zant::Gra::Renderer::CGraRenderer* renderer);
void gAnimeSceneBegin(float scale);
void gAnimeUpdate();
// Installs the draw of an animation's packet among the draw-packet hooks.
void gInstallAnimeDrawHook();

// Loads an effect package in steps, one a poll, replacing a package of the
// same id.
class clsLoadQueue_AnimeBank : public clsLoadQueue {
public:
    clsLoadQueue_AnimeBank(int32_t packageId, const char* fileName, int32_t loadArg);
    bool mIsDone() override;

    int32_t mPackageId;
    char mFileName[260] = {};
    int32_t mLoadArg;
    int32_t mStep = 0;
};
