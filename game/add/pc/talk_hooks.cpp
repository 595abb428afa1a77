/*
 * Connects the talk layer and the scene commands to the engine by filling two tables of function
 * pointers, kTalkServices and kSceneServices. gInstallTalkHooks hands both out, after which the
 * script side reaches input, sound, drawing, portraits, backgrounds and animation files through
 * them. Most entries are thin adapters that fix a layer or depth or guard against a missing
 * manager. State kept here is the animation handles of the window parts and portraits and the
 * colour fades of the background layers. gRemoveTalkHooks withdraws the tables first and then
 * stops the animations.
 */
#include "game/add/pc/talk_hooks.h"

#include <cstdint>

#include "anm/anm_file.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/window_widgets.h"
#include "game/add/system/load/loadqueue/anime_manager.h"
#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/flows/loading/startup_items.h"
#include "game/rt560e/flows/script/script_scene_commands.h"
#include "game/rt560e/flows/script/script_talk.h"
#include "game/rt560e/kit/system/arc_motion.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/tovtxffile.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/wrap/tisk/other/tov3dmanager.h"

namespace {

// ---- input

int32_t TalkButton(int32_t button) {
    // The two symbolic buttons are looked up at each call, so a change of g_DecideButton or
    // g_CancelButton takes effect at once. Any other value passes through as a button number.
    if (button == kTalkDecide) return g_DecideButton;
    if (button == kTalkCancel) return g_CancelButton;
    return button;
}
bool TalkButtonNew(int32_t button) { return gIsButtonTriggered(TalkButton(button), 0); }
bool TalkButtonHeld(int32_t button) { return gIsKeyHeld(TalkButton(button), 0); }
bool TalkButtonRepeat(int32_t button) { return gIsButtonPressed(TalkButton(button), 0) != 0; }
bool TalkScriptedInput() { return gIsScriptedInput() != 0; }
bool TalkMouseBit(uint32_t bit) { return g_PcMouse != nullptr && g_PcMouse->mTestBit(bit); }
// Writes the position even when the mouse has not moved; the result tells whether it has. Without
// a mouse object out is left untouched, so the caller must not read it then.
bool TalkMouse(int32_t out[2]) {
    if (g_PcMouse == nullptr) return false;
    out[0] = g_PcMouse->mGetX();
    out[1] = g_PcMouse->mGetY();
    return g_PcMouse->mHasMoved();
}
void TalkClearMouse() {
    if (g_PcMouse != nullptr) g_PcMouse->mClearEvents();
}

// ---- sound

void TalkPlayVoice(int32_t channel, int32_t voice, int32_t volume) { gPlayMsgVoice(channel, voice, volume); }
void TalkRequestVoice(int32_t channel, int32_t voice) { gRequestMsgVoice(channel, voice); }
void TalkPlaySe(int32_t number) { gPlaySe(number); }

// ---- the window: its four parts (frame, second part, speaker plate, name
// tag) are effect animations of the animation manager, which draws the
// playing ones each frame. A frame animation missing from the effect list
// leaves the window kit's frame in its place.

constexpr int32_t kMessageWindowX = 156;
constexpr int32_t kMessageWindowY = 392;
// The right edge lies at 156 + 648 = 804 and the bottom edge at 392 + 128 = 520. These bounds
// serve only the substitute frame in TalkDrawWindowPart.
constexpr int32_t kMessageWindowWidth = 648;
constexpr int32_t kMessageWindowHeight = 128;
constexpr int32_t kUiLayer = 7;

// What a part plays: asked once for each animation and start frame, so an
// animation the effect list lacks is not asked for again every frame.
struct stcTalkPartPlay {
    // Null when nothing plays, and also when the requested animation could not be started;
    // mAnimation then still holds its number.
    clsAnimePtr mAnime;
    int32_t mAnimation = 0;
    // The start frame last asked for, not the frame the animation has reached.
    int32_t mFrame = 0;
};
stcTalkPartPlay g_TalkParts[kTalkWindowPartCount];

// Going back to number 0 and frame 0 makes the next request for a real animation count as a
// change. Without a manager only the handle is dropped.
void TalkStopPart(stcTalkPartPlay& part) {
    if (part.mAnime != nullptr && g_AnimeManager != nullptr) g_AnimeManager->mStop(part.mAnime);
    part = stcTalkPartPlay{};
}

void TalkDrawWindowPart(int32_t part, int32_t animation, int32_t frame, int32_t) {
    if (part < 0 || part >= kTalkWindowPartCount) return;
    stcTalkPartPlay& play = g_TalkParts[part];
    // Acts only on a change. Asking for animation 5 at frame 0 on every frame starts it once and
    // then lets it run on; asking for frame 10 stops it and starts it again from there. Animation
    // 0 stops the part.
    if (animation != play.mAnimation || frame != play.mFrame) {
        TalkStopPart(play);
        if (animation != 0 && g_AnimeManager != nullptr) play.mAnime = g_AnimeManager->mPlay(animation);
        if (play.mAnime != nullptr) play.mAnime->mSetFrame(frame);
        // Stored even when mPlay gave nothing, which is what keeps a missing animation from being
        // requested on every call.
        play.mAnimation = animation;
        play.mFrame = frame;
    }
    // Outside the change test because the window kit's frame has to be drawn again on each call,
    // unlike an animation.
    if (part == kWindowFrame && animation != 0 && play.mAnime == nullptr) {
        gDrawWindowFrame(kMessageWindowX, kMessageWindowY, 35, kMessageWindowWidth, kMessageWindowHeight, kUiLayer);
    }
}
void TalkDrawText(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], const char* text, int32_t layer,
                  float sx, float sy) {
    if (text == nullptr) return;
    // An exact comparison is enough: only a scale of precisely 1 takes the plain path.
    if (sx == 1.0f && sy == 1.0f) {
        gDrawText(x, y, depth, colour, text, layer, 0);
    } else {
        gDrawTextScaled(x, y, depth, colour, text, sx, sy, layer, 0);
    }
}
int32_t TalkTextWidth(const char* text) { return text != nullptr ? gGetTextWidth(text, 1.0f) : 0; }
void TalkDrawButtonIcon(int32_t x, int32_t y, int32_t size, const int32_t colour[4]) {
    gDrawButtonIcon(x, y, 15, size, size, colour, 0, kUiLayer);
}
void TalkDrawUiPart(int32_t part, int32_t x, int32_t y, int32_t width, int32_t height, const int32_t colour[4]) {
    gDrawUiPartRgba(x, y, 15, width, height, colour, 0, part, kUiLayer);
}
void TalkDrawBox(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, const int32_t colour[4]) {
    gDrawRect(x, y, depth, width, height, colour, kUiLayer);
}
void TalkDrawFrame(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height) {
    gDrawWindowFrame(x, y, depth, width, height, kUiLayer);
}
void TalkDrawArrow(int32_t x, int32_t y, uint32_t depth) { gDrawCursorArrow(x, y, depth, 1); }

// ---- portraits: eight animations of the animation manager

clsAnimePtr g_TalkPortraits[kPortraitSlotCount];

// The slot indexes the array unchecked here and in the other portrait functions, so it must lie in
// 0 to kPortraitSlotCount - 1. False means that the slot is now empty.
bool TalkPortraitLoad(int32_t slot, int32_t picture) {
    g_TalkPortraits[slot] = g_AnimeManager != nullptr ? g_AnimeManager->mPlay(picture) : clsAnimePtr();
    return g_TalkPortraits[slot] != nullptr;
}
// An empty slot is accepted, which lets gRemoveTalkHooks run over all of them. The animation is
// stopped before the handle is given up, as the handle is what names it to the manager.
void TalkPortraitRelease(int32_t slot) {
    if (g_TalkPortraits[slot] != nullptr && g_AnimeManager != nullptr) g_AnimeManager->mStop(g_TalkPortraits[slot]);
    g_TalkPortraits[slot].reset();
}
bool TalkPortraitHas(int32_t slot) { return g_TalkPortraits[slot] != nullptr; }
void TalkPortraitMotion(int32_t slot, int32_t motion, int32_t frame) {
    if (g_TalkPortraits[slot] == nullptr) return;
    // The motion is set first so that the frame applies to the new motion and not to the old one.
    g_TalkPortraits[slot]->mSetAnimation(motion, false);
    g_TalkPortraits[slot]->mSetFrame(frame);
}
void TalkPortraitRate(int32_t slot, float rate) {
    if (g_TalkPortraits[slot] != nullptr) g_TalkPortraits[slot]->mSetSpeed(rate);
}
void TalkPortraitTime(int32_t slot, int32_t time) {
    if (g_TalkPortraits[slot] != nullptr) g_TalkPortraits[slot]->mSetFrame(time);
}
void TalkPortraitVisible(int32_t slot, bool on) {
    // Showing and hiding goes through the animation's running flag.
    if (g_TalkPortraits[slot] != nullptr) g_TalkPortraits[slot]->mSetRunning(on ? 1 : 0);
}
// Clamps before narrowing, so 300 gives 255 and -5 gives 0; a bare cast would wrap 300 to 44.
uint8_t TalkChannel(int32_t value) { return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value)); }
void TalkPortraitPlace(int32_t slot, float x, float y, float sx, float sy, const int32_t colour[4], int32_t value) {
    clsAnime* anime = g_TalkPortraits[slot].get();
    if (anime == nullptr) return;
    anime->mSetPosition(x, y, 0.0f);
    anime->mSetScale(sx, sy);
    anime->mSetColor(TalkChannel(colour[0]), TalkChannel(colour[1]), TalkChannel(colour[2]), TalkChannel(colour[3]));
    anime->mSetDrawParam(value);
}

// ---- the scene

bool TalkSceneLoading(int32_t first, int32_t last) {
    // Both ends are included and slots outside the table are skipped: -1 to 2 checks slots 0, 1
    // and 2. A range with first above last checks no slot, but the tests below still count.
    for (int32_t slot = first; slot <= last && slot < kAnmFileTableCount; ++slot) {
        if (slot >= 0 && g_AnimeFileTables[slot].mGetLoadState() != 0) return true;
    }
    if (gIsAnimeTableLoading() || gBgIsLoading()) return true;
    // A missing 3D manager counts as idle, so it cannot hold up a script that waits for loading to
    // end.
    if (g_Tov3DManager != nullptr && !g_Tov3DManager->mIsIdle()) return true;
    for (int32_t layer = 0; layer < kBgLayerCount; ++layer) {
        stcTxfFile* file = gBgGetLayer(layer);
        if (file != nullptr && file->mIsLoading()) return true;
    }
    return false;
}
void TalkSetCameraYaw(float yaw) {
    float angles[3];
    // Reads the present angles so that only the middle one changes.
    g_GameCamera.mGetAngles(angles);
    g_GameCamera.mSetAngles(angles[0], yaw, angles[2], 0.0f);
}

void TalkClearCameraExtraMotion() { g_GameCamera.mStopAngleAnimation(); }

void TalkDrawSpeaker(int32_t x, int32_t y, uint32_t depth, int32_t size, int32_t icon, int32_t pose) {
    gDrawCharaPortrait(x, y, depth, size, size, icon, pose);
}

void TalkStopUnitMotions() {
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive()) unit.mStopMotion(false);
    }
}
void TalkResetScreenTransition() {
    gBgSetTileGrid(1, 1);
    gBgSetPatternFlags(1 | 4 | 8, 0);
}

// Handed out by address, so it must have static lifetime. The designators have to follow the order
// in which the struct declares its members.
const stcTalkServices kTalkServices = {
    .mIsButtonNew = TalkButtonNew,
    .mIsButtonHeld = TalkButtonHeld,
    .mIsButtonRepeat = TalkButtonRepeat,
    .mIsScriptedInput = TalkScriptedInput,
    .mTestMouseBit = TalkMouseBit,
    .mGetMouse = TalkMouse,
    .mClearMouseEvents = TalkClearMouse,
    .mResetButtonStates = gResetButtonStates,
    .mPlayMsgVoice = TalkPlayVoice,
    .mRequestMsgVoice = TalkRequestVoice,
    .mPlaySe = TalkPlaySe,
    .mDrawWindowPart = TalkDrawWindowPart,
    .mPortraitLoad = TalkPortraitLoad,
    .mPortraitRelease = TalkPortraitRelease,
    .mPortraitHas = TalkPortraitHas,
    .mPortraitMotion = TalkPortraitMotion,
    .mPortraitRate = TalkPortraitRate,
    .mPortraitTime = TalkPortraitTime,
    .mPortraitVisible = TalkPortraitVisible,
    .mPortraitPlace = TalkPortraitPlace,
    .mDrawText = TalkDrawText,
    .mTextWidth = TalkTextWidth,
    .mDrawButtonIcon = TalkDrawButtonIcon,
    .mDrawUiPart = TalkDrawUiPart,
    .mDrawBox = TalkDrawBox,
    .mDrawWindowFrame = TalkDrawFrame,
    .mDrawCursorArrow = TalkDrawArrow,
    .mDrawCharaPortrait = TalkDrawSpeaker,
    .mIsSceneLoading = TalkSceneLoading,
    .mSetCameraYaw = TalkSetCameraYaw,
    .mClearCameraExtraMotion = TalkClearCameraExtraMotion,
    .mStopUnitMotions = TalkStopUnitMotions,
    .mResetScreenTransition = TalkResetScreenTransition,
};

// ---- the scene commands

bool SceneAnimeFileIdle(int32_t slot) { return g_AnimeFileTables[slot].mGetLoadState() == 0; }
bool SceneAnimeFileUpdateLoad(int32_t slot) { return g_AnimeFileTables[slot].mUpdateLoad(); }
int32_t SceneAnimeFileSize(const char* name) {
    // The archive is selected by name before it is looked up. A name without an archive gives size
    // 0.
    gSelectArchive(name);
    clsFileBasePtr archive = gGetArchiveFor(name);
    return archive ? static_cast<int32_t>(archive->mGetSize(name)) : 0;
}
void SceneAnimeFileStart(int32_t slot, const char* name) {
    clsAnimeFileTable& table = g_AnimeFileTables[slot];
    // The old contents go before the new load starts. If no archive is found the slot therefore
    // stays empty and does not keep the previous file.
    table.mUnload();
    table.mClear();
    clsFileBasePtr archive = gGetArchiveFor(name);
    if (archive) table.mStartLoadLzs(archive.get(), name);
}
void SceneAnimeFileRelease(int32_t slot) {
    g_AnimeFileTables[slot].mUnload();
    g_AnimeFileTables[slot].mClear();
}
// The layers' colour fades, written into the layers' colour factors.
stcVec4Fade g_SceneBgLayerFades[kBgLayerCount];
void SceneApplyBgLayerFade(int32_t layer) {
    // Values 8 to 11 of the layer's parameters are its four colour factors, in the order r, g, b,
    // a.
    for (int32_t i = 0; i < 4; ++i) g_Bg.mLayerParams[layer].mValues[8 + i] = g_SceneBgLayerFades[layer].mCurrent[i];
}
void SceneBgLayerColour(int32_t layer, int32_t r, int32_t g, int32_t b, int32_t a, int32_t frames) {
    stcVec4Fade& fade = g_SceneBgLayerFades[layer];
    // Starts from the colour the layer has now, so a fade begun in the middle of another continues
    // without a jump.
    for (int32_t i = 0; i < 4; ++i) fade.mCurrent[i] = g_Bg.mLayerParams[layer].mValues[8 + i];
    gVec4FadeStart(&fade, static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a),
                   static_cast<float>(frames));
    // Written at once because SceneStepFades passes over a fade with no frames left; a change over
    // 0 frames would otherwise not reach the layer.
    SceneApplyBgLayerFade(layer);
}
void SceneStepFades() {
    for (int32_t layer = 0; layer < kBgLayerCount; ++layer) {
        // Finished fades are skipped and not written again, which leaves the layer's factors free
        // for others to set.
        if (g_SceneBgLayerFades[layer].mFramesLeft <= 0) continue;
        gVec4FadeStep(&g_SceneBgLayerFades[layer]);
        SceneApplyBgLayerFade(layer);
    }
}
int32_t SceneBgLayerImage(int32_t layer) {
    stcTxfFile* file = gBgGetLayer(layer);
    // The state holds the number of the image, as set by SceneBgLoadImage; -1 stands for none and
    // is also the answer for a layer without a file.
    return file != nullptr ? file->mGetState() : -1;
}
void SceneBgSwapNow(int32_t layer) {
    stcTxfFile* file = gBgGetLayer(layer);
    if (file == nullptr) return;
    // Retires the current image and marks the layer as having none, so SceneBgLayerImage reports
    // -1 until the next load.
    file->mRetire();
    file->mSetState(-1);
}
void SceneBgLoadImage(int32_t layer, int32_t image, const char* name) {
    stcTxfFile* file = gBgGetLayer(layer);
    if (file == nullptr) return;
    // The number is set when the load starts, so SceneBgLayerImage already names the new image
    // while it is still loading. SceneBgLayerLoading tells when the load is over.
    file->mSetState(image);
    file->mLoad(g_BgArchive, name, 6);
}
bool SceneBgLayerLoading(int32_t layer) {
    stcTxfFile* file = gBgGetLayer(layer);
    return file != nullptr && file->mIsLoading();
}
void SceneBgCreateTexture(int32_t layer) {
    stcTxfFile* file = gBgGetLayer(layer);
    if (file != nullptr) file->mCreateTexture();
}
void SceneBgShowSlot(int32_t slot, int32_t layer) {
    if (slot < 0 || slot >= kBgLayerCount) return;
    // The slot is range-checked but layer is stored as given. With layer 2 the slot shows image 2
    // and keeps its priority; with -1 it is switched off and its priority goes back to 0.
    g_Bg.mLayerImage[slot] = layer;
    gBgEnableLayer(slot, layer >= 0 ? 1 : 0);
    if (layer < 0) gBgSetLayerPriority(slot, 0);
}
void SceneUnitDamageRule(int32_t classId, int32_t mode, int32_t value) {
    for (clsCharacter& unit : g_BattleUnits) {
        // The null test must come before the read of classId, since a unit can be active without a
        // record.
        if (!unit.mIsActive() || unit.mRecord == nullptr || unit.mRecord->classId != classId) continue;
        // Mode 3 changes sides and ignores value; a class operand of 258 (0x102) gives side 2. It
        // leaves the unit's damage rule as it was, while every other mode is stored as the rule
        // itself.
        if (mode == 3) {
            // The new side is the low byte of the class operand.
            unit.mSide = static_cast<uint8_t>(classId & 0xFF);
            unit.mSetHpGauge(unit.mRecord->hp, 0);
        } else {
            unit.DamageRule = static_cast<int16_t>(mode);
            unit.DamageRuleValue = static_cast<int16_t>(value);
        }
        // Only the first matching unit is changed; others of the same class stay as they are.
        return;
    }
}
int32_t SceneCurrentMapId() { return g_GameWork.currentMap.mapId; }

// Engine functions whose signature already fits are entered directly, without an adapter.
const stcSceneServices kSceneServices = {
    .mAnimeFileIdle = SceneAnimeFileIdle,
    .mAnimeFileUpdateLoad = SceneAnimeFileUpdateLoad,
    .mAnimeFileSize = SceneAnimeFileSize,
    .mAnimeFileStart = SceneAnimeFileStart,
    .mAnimeFileRelease = SceneAnimeFileRelease,
    .mIsAnimeTableLoading = gIsAnimeTableLoading,
    .mBgSetLayerPriority = gBgSetLayerPriority,
    .mBgLayerColour = SceneBgLayerColour,
    .mStepSceneFades = SceneStepFades,
    .mBgLayerImage = SceneBgLayerImage,
    .mBgSwapNow = SceneBgSwapNow,
    .mBgLoadImage = SceneBgLoadImage,
    .mBgLayerLoading = SceneBgLayerLoading,
    .mBgCreateTexture = SceneBgCreateTexture,
    .mBgShowSlot = SceneBgShowSlot,
    .mUnitDamageRule = SceneUnitDamageRule,
    .mBaseLayoutGroup = gSetBaseFieldObjectsMode,
    .mGetCurrentMapId = SceneCurrentMapId,
};

}  // namespace

void gInstallTalkHooks() {
    gSetTalkServices(&kTalkServices);
    gSetSceneServices(&kSceneServices);
}

const clsAnime* gTalkWindowPartAnime(int32_t part) {
    // The pointer is only lent: g_TalkParts keeps the handle, so do not hold on to it past the
    // part's next change. A part number out of range gives null.
    return part >= 0 && part < kTalkWindowPartCount ? g_TalkParts[part].mAnime.get() : nullptr;
}

void gRemoveTalkHooks() {
    // The tables go first so that nothing can start a new animation through them while the old
    // ones are being stopped. This should run while g_AnimeManager still exists; without it the
    // handles are dropped but no stop is issued.
    gSetTalkServices(nullptr);
    gSetSceneServices(nullptr);
    for (stcTalkPartPlay& part : g_TalkParts) TalkStopPart(part);
    for (int32_t slot = 0; slot < kPortraitSlotCount; ++slot) TalkPortraitRelease(slot);
}
