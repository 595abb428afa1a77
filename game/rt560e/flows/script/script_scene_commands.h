#pragma once
// The scene and load commands (group 0x6e) and the empty group 0x8c: talks,
// animation files, the caption scroller, background layers, the talk
// portraits, a unit's damage rule and the base field's layout; and what
// they use of the layers above the game data.

#include <cstdint>

#include "game/rt560e/flows/script/script_forms.h"

// Installed by the game's start-up (gInstallGameHooks); until then nothing
// loads, the background layers and units are not reached.
struct stcSceneServices {
    // Animation file-table slots (2-5 from scripts): whether the slot's load
    // state is idle, one step of its load (true while it goes on), the entry
    // size of "anm%05d.lzs" in the archive that holds it (0 or less: none),
    // a load started (the slot emptied first) and the slot emptied.
    bool (*mAnimeFileIdle)(int32_t slot);
    bool (*mAnimeFileUpdateLoad)(int32_t slot);
    int32_t (*mAnimeFileSize)(const char* name);
    void (*mAnimeFileStart)(int32_t slot, const char* name);
    void (*mAnimeFileRelease)(int32_t slot);
    bool (*mIsAnimeTableLoading)();
    // Background layers 0-2: the depth, a colour fade (percent, frames), the
    // stored image id, made ready for a new image (its id -1), an image read
    // asynchronously by name with its id stored, still loading, its texture
    // made; a slot shown with a layer (-1: the slot disabled, depth 0).
    void (*mBgSetLayerPriority)(int32_t layer, int32_t depth);
    void (*mBgLayerColour)(int32_t layer, int32_t r, int32_t g, int32_t b, int32_t a, int32_t frames);
    // Steps the layers' colour fades once a frame (from the talk update).
    void (*mStepSceneFades)();
    int32_t (*mBgLayerImage)(int32_t layer);
    void (*mBgSwapNow)(int32_t layer);
    void (*mBgLoadImage)(int32_t layer, int32_t image, const char* name);
    bool (*mBgLayerLoading)(int32_t layer);
    void (*mBgCreateTexture)(int32_t layer);
    void (*mBgShowSlot)(int32_t slot, int32_t layer);
    // The first active battle unit of the class: mode 3 changes its side to
    // the value and refreshes its HP gauge at once; other modes set its
    // damage rule and value.
    void (*mUnitDamageRule)(int32_t classId, int32_t mode, int32_t value);
    // While the base field is active: its objects' layout group becomes the
    // group, kept, and the roster placed on the seats again.
    void (*mBaseLayoutGroup)(int32_t group);
    // The current map id (key b 0xffff of a talk start).
    int32_t (*mGetCurrentMapId)();
};
void gSetSceneServices(const stcSceneServices* services);
const stcSceneServices& gSceneServices();

// The image a background command's id 10000 stands for in the episode's
// chapter and entry (g_EpisodeChapter, g_EpisodeEntry of the game work).
int32_t gEpisodeBackgroundImage(int32_t chapter, int32_t entry);
// The pending-load flag of 0x6e10.
extern uint8_t g_SceneAnimeLoadPending;

namespace Script {
class clsScriptDecoder;
namespace Handlers {
using Int24 = Math::clsInt24<unsigned int>;
int32_t TalkStart(clsScriptDecoder*, stcScriptCallContext*, Int24 keyA, unsigned short keyB, short keyC);
int32_t TalkStartForced(clsScriptDecoder*, stcScriptCallContext*, Int24 keyA, unsigned short keyB, short keyC);
int32_t AnimeFileLoadWait(clsScriptDecoder*, stcScriptCallContext*, signed char slot, unsigned short file);
int32_t AnimeFileLoad(clsScriptDecoder*, stcScriptCallContext*, signed char slot, unsigned short file);
int32_t AnimeFileWait(clsScriptDecoder*, stcScriptCallContext*, signed char slot);
int32_t AnimeFileRelease(clsScriptDecoder*, stcScriptCallContext*, signed char slot);
int32_t TextLine(clsScriptDecoder*, stcScriptCallContext*);
int32_t TextClear(clsScriptDecoder*, stcScriptCallContext*);
int32_t WaitPress(clsScriptDecoder*, stcScriptCallContext*);
int32_t TextMessage(clsScriptDecoder*, stcScriptCallContext*, unsigned int id, unsigned short count);
int32_t TextColour(clsScriptDecoder*, stcScriptCallContext*, signed char r, signed char g, signed char b,
                   signed char a, short frames);
int32_t TextScale(clsScriptDecoder*, stcScriptCallContext*, short sx, short sy, short frames);
int32_t TextPosition(clsScriptDecoder*, stcScriptCallContext*, short x, short y);
int32_t TextShow(clsScriptDecoder*, stcScriptCallContext*, signed char mode, short y);
int32_t TextHide(clsScriptDecoder*, stcScriptCallContext*);
int32_t SceneNop(clsScriptDecoder*, stcScriptCallContext*);
int32_t SceneNopByte(clsScriptDecoder*, stcScriptCallContext*, signed char);
int32_t BgLayerDepth(clsScriptDecoder*, stcScriptCallContext*, signed char layer, int depth);
int32_t BgImageLoad(clsScriptDecoder*, stcScriptCallContext*, unsigned char layer, unsigned short image);
int32_t BgLayerColour(clsScriptDecoder*, stcScriptCallContext*, unsigned char layer, short r, short g, short b,
                      short a, short frames);
int32_t BgSlotShow(clsScriptDecoder*, stcScriptCallContext*, unsigned char image, signed char slot);
int32_t BgShow(clsScriptDecoder*, stcScriptCallContext*, unsigned char image);
int32_t WaitTalkAnime(clsScriptDecoder*, stcScriptCallContext*, short slot);
int32_t TalkAnimeRelease(clsScriptDecoder*, stcScriptCallContext*);
int32_t PortraitMove(clsScriptDecoder*, stcScriptCallContext*, short position, short dx, short dy, short frames);
int32_t PortraitScale(clsScriptDecoder*, stcScriptCallContext*, short position, short sx, short sy, short frames);
int32_t PortraitParams(clsScriptDecoder*, stcScriptCallContext*, short position, short keyA, short keyB, short value,
                       short frames);
int32_t UnitDamageRule(clsScriptDecoder*, stcScriptCallContext*, short classId, signed char mode, short value);
int32_t BaseLayout(clsScriptDecoder*, stcScriptCallContext*, signed char group);
int32_t WaitAnimeTables(clsScriptDecoder*, stcScriptCallContext*);
}  // namespace Handlers
}  // namespace Script
