#pragma once
// What the character display objects take from the rest of the game: the
// animation-table banks that load character and weapon animations and a few
// facts of the running game. (The 3D figures' models come from the game
// system's model-effect pool, game/rt560e/kit/system/model_effect_pool.h.)

#include <cstdint>

class clsAnimPlayManager;
struct stcCharaRecord;

// The animation banks as the figures use them (the play managers are the
// animation library's own: anmCreatePlayManager, anmReleasePlayManager,
// anmFindTableIndex; the wait for every bank is gWaitAnimeTables).
// Asks bank n for the animation id: the slot it loads in, -1 when it is
// there already (or bank or id is out of range).
int32_t gRequestBankAnime(int32_t bank, int32_t animId);
// The slot of bank n has finished loading (a failed load counts as finished).
bool gIsBankAnimeReady(int32_t bank, int32_t slot);
void gRequestBankAnimeAndWait(int32_t bank, int32_t animId);
// The character's extra animation file "anm<number>.lzs" in bank 2, when the
// main archive holds it.
void gRequestCharaAnimeFileNo(int32_t animeNo);
// The character's animation file (its animation number) asked of bank 2
// with preloading, when the main archive holds it; nothing on screen task
// 47.
void gRequestCharaAnimation(const stcCharaRecord* record);
// The same for every roster character, then the wait for bank 2.
void gRequestRosterAnimations();

// The file number handed to the animation library for display type 0:
// numbers above 9 become 1 while option 31 is 1, else 2.
int32_t gResolveAnmBank(int32_t number);

// The stagger switch of the animation frames, which a system call sets; it
// starts at 0. (The map type byte and the map number are the game work's
// own, g_GameWork.g_MapType and its current map's id; the current screen
// task is the task system's, gGetCurrentTaskId; the game mode type the
// script actors', gGetGameModeType.)
struct stcChrAnmGameState {
    uint8_t mStagger;
};
extern stcChrAnmGameState g_ChrAnmGameState;
// The direction variant switch that a game system call sets: its low byte
// becomes the stagger switch (g_ChrAnmGameState.mStagger), so while it is
// not 0 the direction each unit resolves also offsets its animation frame
// by the unit's index.
void gSetDirectionVariantSwitch(int32_t value);
