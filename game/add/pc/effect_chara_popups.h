#pragma once
// The richer popups over the message popups of effect_popups.h: a window
// with an animated class model beside its two text lines (one model or a
// pair), a window with an icon (an animated icon, a committee icon or a
// small icon), a window naming an item with its icon, and a message window
// that stays open until the player confirms it. Each is an effect task of
// priority 10 counted in the popup counters; frames step by gIsGameRunning.
//
// Character and icon popups hold slots of g_EffectPopupCharas: a popup takes
// the lowest free slot (a pair the two lowest), so that a popup still
// showing never shares its slot with a new one, whatever order they end in.
// Main thread only.

#include <cstdint>

#include "game/rt560e/records/character/item_work.h"

class ChrAnmObj;
struct stcUnlockedClass;

inline constexpr int32_t kEffectCharaSlotCount = 32;
inline constexpr int32_t kEffectShortTextSize = 128;

// One display object per character-popup slot.
extern ChrAnmObj g_EffectPopupCharas[kEffectCharaSlotCount];
// Bit n set while slot n is held by a popup.
extern uint32_t g_EffectCharaSlotMask;

struct stcEffectCharaPopup {
    int32_t mColour[4];
    char mText1[256];
    char mText2[256];
    int16_t mX, mY, mWidth, mLines;
    int16_t mElapsed, mFramesTotal, mDelay;
    int16_t mKindOrFirstSlot;  // single: kind (1 class model); pair: first slot
    int16_t mSlot;             // single: its slot; pair: second slot
    uint32_t mGeneration;
};

struct stcEffectIconPopup {
    int32_t mColour[4];
    char mText1[kEffectShortTextSize];
    char mText2[kEffectShortTextSize];
    int16_t mX, mY, mWidth, mLines;
    int16_t mElapsed, mFramesTotal, mDelay;
    int16_t mIconType;
    int16_t mSlot;  // -1: holds none (icon types without an animated icon)
    uint32_t mGeneration;
};

struct stcEffectItemPopup {
    int32_t mColour[4];
    char mText[kEffectShortTextSize];
    int16_t mX, mY, mWidth, mLines;
    int16_t mFrames, mFramesTotal, mNameWidth, mDelay;
    stcItemWork mItem;
    uint32_t mGeneration;
};

struct stcEffectConfirmWindow {
    int32_t mColour[4];
    char mText1[256];
    char mText2[256];
    int16_t mX, mY, mWidth, mRows;
    int16_t mFrames, mFramesTotal, mDelay;
    uint8_t mConfirmed;
    uint32_t mGeneration;
};

// A window with a class model. 0 (nothing made) while no slot is free or
// the block cannot be had; 1 when made.
int32_t gEffectCharaPopup(int32_t x, int32_t y, int32_t modelDx, int32_t modelDy, int32_t classId, int32_t motion,
                          float scale, int32_t spare, int32_t lines, const int32_t colour[4], const char* text1,
                          const char* text2, int32_t delay, int32_t framesTotal, int32_t kind);
// Two class models side by side; needs two free slots.
int32_t gEffectCharaPairPopup(int32_t x, int32_t y, int32_t modelDx, int32_t modelDy, int32_t classId1,
                              int32_t motion1, float scale1, int32_t classId2, int32_t motion2, float scale2,
                              int32_t spare, int32_t lines, const int32_t colour[4], const char* text1,
                              const char* text2, int32_t delay, int32_t framesTotal);
// The popup of an unlocked class entry {flag, class id}: its name and what
// became of it, the class model beside. 0 without a class row.
int32_t gEffectCharaNamePopup(int32_t x, int32_t y, const stcUnlockedClass* entry, int32_t delay);
// The popup of a committee: its name and icon. 0 without a committee row.
int32_t gEffectCharaTypePopup(int32_t x, int32_t y, int32_t committeeId, int32_t delay);
// A window with an icon and two lines for 120 frames. Icon types 0-8 are
// animated icons, 100-199 committee icons, 200 the small icon.
void gEffectIconPopup(int32_t x, int32_t y, int32_t width, const int32_t colour[4], int32_t iconType, int32_t delay,
                      const char* text1, const char* text2);
// The item's name with its icon over the text; nothing for a null or empty
// item. y < 0 gives 238.
void gEffectItemPopup(int32_t x, int32_t y, int32_t frames, const int32_t colour[4], const char* text,
                      const stcItemWork* item, int32_t delay);
// The item's name with its icon and the text on one line.
void gEffectItemLinePopup(int32_t x, int32_t y, int32_t width, int32_t lines, int32_t frames,
                          const int32_t colour[4], const char* text, const stcItemWork* item, int32_t delay);
// A message window that waits for the decide button or a click on its
// confirm label, then closes.
void gEffectConfirmWindow(int32_t x, int32_t y, int32_t width, int32_t lines, int32_t frames,
                          const int32_t colour[4], const char* text1, const char* text2, int32_t delay);
void gEffectConfirmWindowAuto(int32_t x, int32_t y, int32_t frames, const int32_t colour[4], const char* text1,
                              const char* text2, int32_t delay);

uint8_t gEffectCharaPopupUpdate(void* block);
uint8_t gEffectCharaPairPopupUpdate(void* block);
uint8_t gEffectIconPopupUpdate(void* block);
uint8_t gEffectItemPopupUpdate(void* block);
uint8_t gEffectItemLinePopupUpdate(void* block);
uint8_t gEffectConfirmWindowUpdate(void* block);

// Every slot object reset and every slot free (the game reset's part).
void gResetEffectPopupCharas();
