#pragma once
// The window widgets every screen draws its common elements with, so that
// they look alike everywhere: help bars at the bottom and top, the caption
// box, the money boxes, pulsing scroll and page arrows, portraits with
// names, gauge bars, the unit command menu's help, icons and names, and a
// few icon helpers. Each draws at once in the current frame through the
// interface kit and keeps nothing between frames but the frame counter it
// reads. Positions on the 960 x 544 screen; colours four ints with 128 full.
// Main thread only.

#include <cstdint>

#include "game/rt560e/system/window_kit.h"

struct stcLayoutPiece;

struct stcCharaRecord;
struct stcItemWork;

inline constexpr int32_t g_UiColorWhite[4] = {128, 128, 128, 128};
inline constexpr int32_t g_UiColorPortraitBack[4] = {0, 0, 0, 64};
inline constexpr int32_t g_UiColorPortraitBackLarge[4] = {0, 0, 0, 128};
// While set, the bottom help bar and the command help bar are not drawn.
inline constexpr int32_t kFlagHideHelpBar = 4093;

// ---- help bars: a frame of style 7 at (48, y), 864 x 40, the text at
// (60, y + 8), shrunk to 0.93 when it measures 847 pixels or more in the
// half-width font.
void gDrawHelpBarScaled(const char* text, const int32_t colour[4], int32_t y, uint32_t depth, int32_t halfWidth);
// At y 477, depth 35; nothing while flag 4093 is set. Answers that flag's
// state (non-zero when skipped).
int32_t gDrawBottomHelpBar(const char* text, const int32_t colour[4], int32_t halfWidth);
// At y 477, depth 20, always.
void gDrawBottomHelpBarFront(const char* text, const int32_t colour[4]);
void gDrawHelpBarAt(const char* text, int32_t y, const int32_t colour[4]);
void gDrawTopHelpBar(const char* text, const int32_t colour[4]);
// The help text of a unit command (ids 1-27) in the bottom bar; ids outside
// the table and flag 4093 draw nothing.
void gDrawCommandHelpBar(int32_t commandId);
// The help text id of a command; 0 outside the table.
int32_t gCommandHelpTextId(int32_t commandId);
// An item's help line at y: its description, or for table-flagged rows the
// category prefix, the item's own text and text 80485. Nothing for a null
// or empty item or one without a row. Composed in 128 bytes.
void gDrawItemHelpLine(const stcItemWork* item, int32_t y);
// The line gDrawItemHelpLine shows, into out (at least 128 bytes); false
// when it shows none.
bool gComposeItemHelpLine(const stcItemWork* item, char* out, int32_t size);

// ---- captions and boxes
void gDrawTopCaption(const char* text, uint32_t depth, const int32_t colour[4]);
void gDrawMoneyBox(int32_t x, int32_t y, uint32_t depth);
void gDrawEditMoneyBox(int32_t x, int32_t y, uint32_t depth);

// ---- arrows
// The arrows' animation of a frame count: bob 3..0 and alpha 124..0 over
// 32 frames.
struct stcArrowPulse {
    int32_t mBob;
    int32_t mAlpha;
};
stcArrowPulse gArrowPulse(uint32_t frames);
// Up arrow when top > 0, down arrow when top + visible < total, centred on
// the list and 3 pixels inside its edges at the start of the pulse.
void gDrawScrollArrowsUD(int32_t x, int32_t y, int32_t w, int32_t h, int32_t top, int32_t visible, int32_t total);
// Left arrow when page > 0, right arrow when page < last page.
void gDrawPageArrowsLR(int32_t x, int32_t y, int32_t w, int32_t h, int32_t page, int32_t lastPage,
                       int32_t arrowWidth, int32_t arrowHeight);

// ---- portraits and name plates (colour type 0 base, 1 red, 2 blue, 3 the
// name plate blue of gDrawNameWithPortrait, other shade)
void gDrawCharaPortrait(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, int32_t classId,
                        int32_t colour);
void gDrawCharaNameWithPortrait(int32_t x, int32_t y, uint32_t depth, const stcCharaRecord* chara,
                                int32_t colourType, int32_t large);
void gDrawNameWithPortrait(int32_t x, int32_t y, uint32_t depth, const char* name, int32_t classId,
                           int32_t colourNumber, int32_t colourType, int32_t large);
void gDrawCharaNameSmall(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], const stcCharaRecord* chara);
void gDrawRosterRow(int32_t x, int32_t y, uint32_t depth, const stcCharaRecord* chara, int32_t index, int32_t large);

// ---- gauges: nothing at all when max is 0
// Bevelled frame w x 14 and a fill 10 high at (x + 2, y + 2) of
// value * (w - 6) / max (1 for a positive value that rounds to 0; a value
// above max draws past the frame).
void gDrawGaugeBar(int32_t x, int32_t y, uint32_t depth, int32_t w, int64_t value, int64_t max,
                   const int32_t colour[4]);
void gDrawGaugeBarB(int32_t x, int32_t y, uint32_t depth, int32_t w, int64_t value, int64_t max,
                    const int32_t colour[4]);
// No frame; a fill at (x + 3, y + 4) with no minimum.
void gDrawThinGaugeBar(int32_t x, int32_t y, uint32_t depth, int32_t w, int64_t value, int64_t max,
                       const int32_t colour[4]);
// The gradient gauge (gDrawGradientGauge, gGradientGaugeLength) is the
// window kit's.
// The gauge fills' length rules, for the screens that place text by them.
int64_t gGaugeFillLength(int32_t w, int64_t value, int64_t max);
int64_t gThinGaugeLength(int32_t w, int64_t value, int64_t max);
void gDrawGradientQuad(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, int32_t texture, int32_t u,
                       int32_t v, int32_t texelWidth, int32_t texelHeight, const int32_t* colours[4], int32_t blend,
                       int32_t flag);

// ---- the unit command menu
void gDrawCommandIcon(int32_t x, int32_t y, uint32_t depth, int32_t commandId);
// The icon part of a command id; 0 outside the table.
int32_t gCommandIconPart(int32_t commandId);
void gDrawCommandName(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int32_t index);
int32_t gCommandNameTextId(int32_t index);

// ---- icons
// Part 10695 + n (0-14), none for 15, 10694 + n (16-26) of texture 23.
int32_t gCommitteeIconPart(int32_t n);
void gDrawCommitteeIcon(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, int32_t n);
// The committee icon its committee.dat row names for a base layout piece;
// nothing for a null piece or one without a row.
void gDrawPieceCommitteeIcon(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, const stcLayoutPiece* piece);
void gDrawSheetIcon(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, int32_t n);
// The kind icon 27 x 27 at (x, y), the name at (x + 27, y) and, for a level
// 1-9, its badge.
void gDrawSkillNameWithIcon(int32_t x, int32_t y, uint32_t depth, int32_t kind, int32_t level, const char* name,
                            const int32_t colour[4]);
void gDrawSkillLevelBadge(int32_t x, int32_t y, uint32_t depth, int32_t level);
void gDrawStateIcon(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, int32_t state);
void gDrawStatePanel(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, int32_t state);
void gDrawDungeonMark(int32_t x, int32_t y, uint32_t depth);
int32_t gGetDungeonMarkWidth();

// ---- backdrops and windows
// Layouts 0-3 of the unit and base menu screens.
void gDrawUnitMenuBackdrop(int32_t layout);
// Attack areas 1..count in columns of three; those from `available` on
// dimmed.
void gDrawAreaPreviewWindow(int32_t x, int32_t y, int32_t count, int32_t available);
