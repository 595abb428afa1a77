/*
 * Draws the small pieces that menus are built from: help bars, captions, name plates, gauges,
 * icons, scroll arrows and window backdrops. The functions keep nothing between calls, so they can
 * be called in any order; what they show comes from their arguments and from shared game state
 * such as the game flags, the game work, the frame counter and the item and attack-map tables.
 * Lookup helpers turn a command, icon or gauge value into a text id, part id or length, and the
 * drawing functions pass that on to the UI kit. An id of 0 from a lookup means there is nothing to
 * show, and its caller then draws nothing.
 */
#include "game/add/pc/window_widgets.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/add/pc/pc_game_services.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/text_core.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

namespace {

constexpr int32_t kWidgetLayer = 7;
constexpr int32_t kPartBlend = 1;
constexpr int32_t kFillBlend = 7;
constexpr int32_t kNamePlateBlue[4] = {64, 64, 128, 128};
constexpr int32_t kBadgeColour[4] = {64, 128, 64, 128};

// The layer sits in the top four bits of the 16-bit key: 7 * 4096 is 0x7000. A layer above 15
// would not fit and would wrap in the cast.
uint16_t WidgetSortKey() { return static_cast<uint16_t>(kWidgetLayer * 4096); }

// mitem.dat row bytes the help line reads: the category byte and the
// description text (128 bytes from byte 96, after the name field).
constexpr size_t kItemRowCategory = 235;
// The description field ends at byte 224, below the category byte at 235, so a read held to its
// 128 bytes stays clear of the category.
constexpr size_t kItemRowDescription = 96;
constexpr size_t kItemRowDescriptionSize = 128;
constexpr int32_t kHelpPieceMax = 126;

// Any type outside 0-2 gets the shade colour, including 3, which gDrawNameWithPortrait catches
// before it calls here.
const int32_t* PlateColour(int32_t type) {
    switch (type) {
        case 0: return g_UiColorBase;
        case 1: return g_UiColorRed;
        case 2: return g_UiColorBlue;
        default: return g_UiColorShade;
    }
}

// Appends at most 126 characters of a piece (of at most `pieceMax` bytes)
// through the game's one text copy, reporting a longer one; never leaves
// the buffer.
void AppendPiece(char* out, int32_t size, const char* piece, size_t pieceMax) {
    // `out` must already hold a terminated string, since the piece goes after the text found
    // there. Searching only size - 1 bytes leaves at least one byte for the copy, enough for the
    // terminator even when the buffer is full.
    if (piece == nullptr || size <= 0) return;
    const size_t used = strnlen(out, static_cast<size_t>(size) - 1);
    gCopyText(out + used, static_cast<size_t>(size) - used, piece, kHelpPieceMax, pieceMax);
}

// The name starts at x + 42, to the right of the small portrait, whose backing ends at x + 37. A
// null name is drawn as an empty string.
void DrawName(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], const char* name) {
    gDrawText(x + 42, y + 1, depth, colour, name != nullptr ? name : "", kWidgetLayer, 1);
}

void DrawPlate(int32_t x, int32_t y, uint32_t depth, int32_t classId, int32_t colourNumber, int32_t large) {
    if (large == 0) {
        gDrawRect(x + 9, y - 1, depth, 28, 28, g_UiColorPortraitBack, kWidgetLayer);
        gDrawCharaPortrait(x + 10, y, depth, 26, 26, classId, colourNumber);
    } else {
        // The large plate reaches x + 47 and so runs under the start of the name at x + 42; it
        // gets a depth of its own, one less than the name's. Depth is unsigned, so 0 stays 0
        // instead of wrapping to the largest value.
        const uint32_t back = depth > 0 ? depth - 1 : 0;
        gDrawRect(x - 1, y - 11, back, 48, 48, g_UiColorPortraitBackLarge, kWidgetLayer);
        gDrawCharaPortrait(x, y - 10, back, 46, 46, classId, colourNumber);
    }
}

// Stretches a strip of the system texture, five texels high, to `length` by 10. Zero and negative
// lengths draw nothing.
void DrawGaugeFill(int32_t x, int32_t y, uint32_t depth, int64_t length, int32_t u, int32_t texelWidth,
                   const int32_t colour[4]) {
    if (length <= 0) return;
    // The length is held to INT32_MAX while still 64 bits wide; casting first could turn a huge
    // gauge value into a negative or arbitrary width.
    tovDrawSprite(x, y, gUiDepth(depth), static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX)), 10,
                  g_Sys1ZttTexture, u, 240, texelWidth, 5, gPackColor(colour), WidgetSortKey(), kFillBlend, 0);
}

}  // namespace

// ---- help bars

void gDrawHelpBarScaled(const char* text, const int32_t colour[4], int32_t y, uint32_t depth, int32_t halfWidth) {
    // The frame is drawn before the null test, so a null text still gives an empty bar.
    gDrawWindowFrame(48, y, depth, 864, 40, kWidgetLayer);
    if (text == nullptr) return;
    // The text starts 12 units inside the 864-wide frame, which leaves 840 between equal margins.
    // From a measured width of 847 it shrinks to 0.93 in both directions: 900 becomes 837 and
    // fits. The measure is the half-width one whatever `halfWidth` says.
    const float scale = gGetHalfWidthTextWidth(text) >= 847 ? 0.93f : 1.0f;
    gDrawTextScaled(60, y + 8, depth, colour, text, scale, scale, kWidgetLayer, halfWidth);
}

// Returns the hide flag's value, so 0 means the bar was drawn and anything else that it was
// suppressed.
int32_t gDrawBottomHelpBar(const char* text, const int32_t colour[4], int32_t halfWidth) {
    const int32_t hidden = gCheckGameFlag(kFlagHideHelpBar);
    if (hidden == 0) gDrawHelpBarScaled(text, colour, 477, 35, halfWidth);
    return hidden;
}

// Unlike gDrawBottomHelpBar this ignores the hide flag, and it draws at depth 20 instead of 35.
void gDrawBottomHelpBarFront(const char* text, const int32_t colour[4]) {
    gDrawHelpBarScaled(text, colour, 477, 20, 0);
}

void gDrawHelpBarAt(const char* text, int32_t y, const int32_t colour[4]) {
    gDrawHelpBarScaled(text, colour, y, 35, 0);
}

void gDrawTopHelpBar(const char* text, const int32_t colour[4]) { gDrawHelpBarScaled(text, colour, 27, 35, 0); }

// The text ids follow no sequence, so each command is listed. Commands 13 and 18 share one text. A
// command added here usually needs its icon in gCommandIconPart too; 99 has an icon there but no
// help text.
int32_t gCommandHelpTextId(int32_t commandId) {
    switch (commandId) {
        case 1: return 40221;
        case 2: return 40218;
        case 3: return 40222;
        case 6: return 40314;
        case 7: return 40328;
        case 13:
        case 18: return 40232;
        case 15: return 40277;
        case 22: return 40275;
        case 23: return 40315;
        case 24: return 40316;
        case 26: return 40182;
        case 27: return 40162;
        default: return 0;
    }
}

void gDrawCommandHelpBar(int32_t commandId) {
    const int32_t text = gCommandHelpTextId(commandId);
    if (text == 0 || gCheckGameFlag(kFlagHideHelpBar) != 0) return;
    gDrawHelpBarScaled(gUiText(text), g_UiColorBase, 477, 35, 0);
}

// Builds the line in one of three ways: composed from parts for an item with its table flag set,
// formatted from a message for certain ids, or copied from the item's row. False means there is
// nothing to show; `out` is then an empty string, provided it is a usable buffer.
bool gComposeItemHelpLine(const stcItemWork* item, char* out, int32_t size) {
    if (out == nullptr || size <= 0) return false;
    out[0] = '\0';
    if (item == nullptr || item->itemId == 0) return false;
    const stcItemDatRow* row = g_ItemDat.mFindRow(item->itemId);
    if (row == nullptr) return false;
    if (item->mGetTableFlag() != 0) {
        int32_t prefix = 0;
        switch (row->mBytes[kItemRowCategory]) {
            case 1: prefix = 50293; break;
            case 2: prefix = 50292; break;
            case 3: prefix = 50296; break;
            case 4: prefix = 50291; break;
            case 5: prefix = 50294; break;
            case 6: prefix = 50297; break;
            case 7: prefix = 50295; break;
            default: break;
        }
        // A category outside 1-7 has no prefix; the line then starts with the item's own text and
        // still counts as composed.
        if (prefix != 0) AppendPiece(out, size, gUiText(prefix), SIZE_MAX);
        AppendPiece(out, size, item->text325, sizeof item->text325);
        AppendPiece(out, size, gUiText(80485), SIZE_MAX);
        return true;
    }
    const int32_t id = item->itemId;
    // Ids from 5501 run in groups of five, and only the last two of each group take this path. For
    // 5514 the offset is 13: the remainder 3 passes and the group is 2. Ids 5501-5503 have
    // remainders 0-2 and use the row's description below.
    if (id >= 5501 && id <= 5599 && (id - 5501) % 5 > 2) {
        const int32_t d = (id - 5501) / 5;
        // Name entry 2 is skipped: groups 0 and 1 map to entries 0 and 1, group 2 to entry 3, and
        // the last group, 19, to entry 20.
        const int32_t e = d > 1 ? d + 1 : d;
        // The value is the byte stored directly before `kind` in the item work, so moving or
        // inserting a field there changes what the message shows.
        const uint8_t value = reinterpret_cast<const uint8_t*>(item)[offsetof(stcItemWork, kind) - 1];
        gFormatMessageV(out, static_cast<size_t>(size), gUiText(60249), gGetNameTableEntry(e), int32_t{value});
        return true;
    }
    // The field size is passed as the limit, so a description that fills all 128 bytes without a
    // terminator is not read past its end.
    AppendPiece(out, size, reinterpret_cast<const char*>(row->mBytes + kItemRowDescription), kItemRowDescriptionSize);
    return true;
}

// Draws nothing, not even the frame, when the item has no line. The hide flag is not consulted
// here.
void gDrawItemHelpLine(const stcItemWork* item, int32_t y) {
    char line[128];
    if (!gComposeItemHelpLine(item, line, sizeof line)) return;
    gDrawHelpBarScaled(line, g_UiColorBase, y, 35, 0);
}

// ---- captions and boxes

void gDrawTopCaption(const char* text, uint32_t depth, const int32_t colour[4]) {
    const char* shown = text != nullptr ? text : "";
    const int32_t w = gGetTextWidth(shown, 1.0f);
    // Centres the frame, which is 20 wider than the text, on the 960-wide screen. A text 200 wide
    // gives x = 370 and a frame from 370 to 590, with its middle at 480.
    const int32_t x = (940 - w) / 2;
    gDrawWindowFrame(x, 27, depth, w + 20, 40, kWidgetLayer);
    gDrawText(x + 10, 33, depth, colour, shown, kWidgetLayer, 0);
}

void gDrawMoneyBox(int32_t x, int32_t y, uint32_t depth) {
    gDrawWindowFrame(x, y, depth, 188, 45, kWidgetLayer);
    gDrawIcon(x + 10, y + 6, depth, 62, g_UiColorWhite, 100, kWidgetLayer);
    gDrawNumberSigned(x + 166, y + 22, depth, g_UiColorWhite, g_GameWork.money, kWidgetLayer);
}

void gDrawEditMoneyBox(int32_t x, int32_t y, uint32_t depth) {
    gDrawWindowFrame(x, y, depth, 188, 45, kWidgetLayer);
    gDrawIcon(x + 10, y + 6, depth, 69, g_UiColorWhite, 100, kWidgetLayer);
    gDrawNumberSigned(x + 166, y + 20, depth, g_UiColorWhite, g_GameWork.editPoints, kWidgetLayer);
}

// ---- arrows

stcArrowPulse gArrowPulse(uint32_t frames) {
    // Counts 31 down to 0 over 32 frames and then jumps back. Frame 0 gives bob 3 and alpha 124,
    // frame 10 gives 2 and 84, frame 31 gives 0 and 0. Masking before the cast keeps the value
    // small, and the cycle stays even when the frame counter wraps.
    const int32_t k = 31 - static_cast<int32_t>(frames & 31);
    return {k >> 3, (4 * k) & 255};
}

// `top` is the index of the first visible row. With 12 rows and 8 visible, top 4 shows the up
// arrow only, because 4 + 8 is not below 12. The bob is added at the top and subtracted at the
// bottom, so both arrows drift outwards as they fade.
void gDrawScrollArrowsUD(int32_t x, int32_t y, int32_t w, int32_t h, int32_t top, int32_t visible, int32_t total) {
    const stcArrowPulse pulse = gArrowPulse(g_PlayTime.mTotalFrames);
    const uint32_t colour = gPackColor(128, 128, 128, pulse.mAlpha);
    const int32_t left = x + w / 2 - 32;
    if (top > 0) gDrawUiPart(18, left, y + pulse.mBob, 10, 64, 10, 10642, colour, kWidgetLayer, kPartBlend);
    if (top + visible < total) {
        gDrawUiPart(18, left, y + h - pulse.mBob - 10, 10, 64, 10, 10643, colour, kWidgetLayer, kPartBlend);
    }
}

void gDrawPageArrowsLR(int32_t x, int32_t y, int32_t w, int32_t h, int32_t page, int32_t lastPage,
                       int32_t arrowWidth, int32_t arrowHeight) {
    // Both arrows reuse the up arrow's part, turned by -90 and 90 degrees. Its texture rectangle
    // is looked up here because the rotating draw call takes raw texture coordinates; without it
    // neither arrow is drawn.
    const stcTextureInfo* part = gFindTextureInfo(10642);
    if (part == nullptr) return;
    const stcArrowPulse pulse = gArrowPulse(g_PlayTime.mTotalFrames);
    const uint32_t colour = gPackColor(128, 128, 128, pulse.mAlpha);
    const int32_t ay = y + h / 2;
    if (page > 0) {
        gDrawRegistryTexture(18, x - arrowWidth / 2 + pulse.mBob, ay, 34, arrowWidth, arrowHeight, part->mU, part->mV,
                             part->mTexelWidth, part->mTexelHeight, colour, 0, 0, -90, kWidgetLayer, kPartBlend);
    }
    // `lastPage` is the index of the last page, not the number of pages: for three pages pass 2.
    // Passing 3 would leave the right arrow showing on the final page.
    if (page < lastPage) {
        gDrawRegistryTexture(18, x + w - arrowWidth / 2 - pulse.mBob, ay, 34, arrowWidth, arrowHeight, part->mU,
                             part->mV, part->mTexelWidth, part->mTexelHeight, colour, 0, 0, 90, kWidgetLayer,
                             kPartBlend);
    }
}

// ---- portraits and name plates

void gDrawCharaPortrait(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, int32_t classId,
                        int32_t colour) {
    gDrawKindIcon(x, y, depth, w, h, classId, colour);
}

// Takes the portrait colour from the record's small stats, where gDrawNameWithPortrait has the
// caller supply it. Colour type 3 gives the shade colour here, but the plate blue there.
void gDrawCharaNameWithPortrait(int32_t x, int32_t y, uint32_t depth, const stcCharaRecord* chara,
                                int32_t colourType, int32_t large) {
    if (chara == nullptr) return;
    DrawPlate(x, y, depth, chara->classId, gCharaSmallStat(chara, kSmallStatPortrait), large);
    DrawName(x, y, depth, PlateColour(colourType), chara->name);
}

void gDrawNameWithPortrait(int32_t x, int32_t y, uint32_t depth, const char* name, int32_t classId,
                           int32_t colourNumber, int32_t colourType, int32_t large) {
    DrawPlate(x, y, depth, classId, colourNumber, large);
    DrawName(x, y, depth, colourType == 3 ? kNamePlateBlue : PlateColour(colourType), name);
}

void gDrawCharaNameSmall(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], const stcCharaRecord* chara) {
    if (chara == nullptr) return;
    DrawPlate(x, y, depth, chara->classId, gCharaSmallStat(chara, kSmallStatPortrait), 0);
    DrawName(x, y, depth, colour, chara->name);
}

void gDrawRosterRow(int32_t x, int32_t y, uint32_t depth, const stcCharaRecord* chara, int32_t index, int32_t large) {
    if (chara == nullptr) return;
    DrawPlate(x, y, depth, chara->classId, gCharaSmallStat(chara, kSmallStatPortrait), large);
    // From index 100 on, the row shows the record's title in place of its name.
    DrawName(x, y, depth, g_UiColorBase, index >= 100 ? chara->title : chara->name);
    // The level is drawn at a fixed depth of 20, whatever depth the caller gave for the rest of
    // the row.
    gDrawNumber(x + 284 - 10, y + 5, 20, g_UiColorWhite, chara->level, kWidgetLayer);
}

// ---- gauges

namespace {
// value x width / max, with the product in 128 bits: a record's damaged
// 64-bit value must not overflow it; a quotient past 64 bits is held there.
int64_t ScaledLength(int64_t value, int64_t width, int64_t max) {
    // `max` must not be 0; both callers test for it first. The division truncates towards zero,
    // which is why a small positive value can come out as 0.
    const __int128 q = static_cast<__int128>(value) * width / max;
    if (q > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    if (q < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(q);
}
}  // namespace

// The usable length is w - 6, three units of border on each side. With w = 106, 500 of 1000 gives
// 50. 1 of 1000 would truncate to 0 and is raised to 1, so a gauge that is not quite empty still
// shows.
int64_t gGaugeFillLength(int32_t w, int64_t value, int64_t max) {
    if (max == 0) return 0;
    int64_t length = ScaledLength(value, w - 6, max);
    if (length == 0 && value > 0) length = 1;
    return length;
}

// Has no one-unit minimum, unlike gGaugeFillLength: 1 of 1000 at w = 106 stays 0 and draws no
// fill.
int64_t gThinGaugeLength(int32_t w, int64_t value, int64_t max) {
    return max == 0 ? 0 : ScaledLength(value, w - 6, max);
}

void gDrawGaugeBar(int32_t x, int32_t y, uint32_t depth, int32_t w, int64_t value, int64_t max,
                   const int32_t colour[4]) {
    // With a maximum of 0 the frame is left out as well, not just the fill.
    if (max == 0) return;
    gDrawBevelRect(x - 1, y, depth, w, 14, kWidgetLayer);
    // The bevel starts at x - 1 and is 14 high, so a full fill from x + 2, y + 2 leaves three
    // units at either end and two above and below.
    DrawGaugeFill(x + 2, y + 2, depth, gGaugeFillLength(w, value, max), 1, 14, colour);
}

void gDrawGaugeBarB(int32_t x, int32_t y, uint32_t depth, int32_t w, int64_t value, int64_t max,
                    const int32_t colour[4]) {
    gDrawGaugeBar(x, y, depth, w, value, max, colour);
}

// Draws the fill alone, without a bevel, so the caller provides whatever lies behind it.
void gDrawThinGaugeBar(int32_t x, int32_t y, uint32_t depth, int32_t w, int64_t value, int64_t max,
                       const int32_t colour[4]) {
    if (max == 0) return;
    DrawGaugeFill(x + 3, y + 4, depth, gThinGaugeLength(w, value, max), 0, 15, colour);
}

void gDrawGradientQuad(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, int32_t texture, int32_t u,
                       int32_t v, int32_t texelWidth, int32_t texelHeight, const int32_t* colours[4], int32_t blend,
                       int32_t flag) {
    uint32_t packed[4];
    // `colours` must have four entries, but any of them may be null; that corner is then white.
    for (int32_t i = 0; i < 4; ++i) packed[i] = colours[i] != nullptr ? gPackColor(colours[i]) : kUiColorWhite;
    // Only the low four bits of `blend` are kept, shifted to the top of the 16-bit argument: 7
    // gives 0x7000, the same value WidgetSortKey() builds.
    tovDrawSpriteGradient(x, y, static_cast<float>(depth) / 65535.0f, w, h, gGetUiTexture(texture), u, v, texelWidth,
                          texelHeight, packed, static_cast<uint16_t>((blend & 15) << 12), flag, 0);
}

// ---- the unit command menu

int32_t gCommandIconPart(int32_t commandId) {
    switch (commandId) {
        case 1: return 10817;
        case 2: return 10818;
        case 3: return 10819;
        case 6: return 10820;
        case 7: return 10821;
        case 13:
        case 18: return 10822;
        case 15: return 10823;
        case 22: return 10824;
        case 23: return 10826;
        case 24: return 10825;
        case 26: return 10828;
        case 27: return 10827;
        case 99: return 10829;
        default: return 0;
    }
}

void gDrawCommandIcon(int32_t x, int32_t y, uint32_t depth, int32_t commandId) {
    const int32_t part = gCommandIconPart(commandId);
    if (part != 0) gDrawUiPart(32, x, y, depth, 32, 32, part, kUiColorWhite, kWidgetLayer, kPartBlend);
}

// Texts 80488-80509 follow the index order, but 5, 10, 13 and 18 take texts from elsewhere and
// some indices share one, so the offset changes after each gap. Index 24 gives 80504 + 2 = 80506.
// Outside 0-27 the result is 0 and gDrawCommandName draws nothing.
int32_t gCommandNameTextId(int32_t index) {
    if (index >= 0 && index <= 4) return 80488 + index;
    if (index >= 6 && index <= 9) return 80493 + (index - 6);
    if (index >= 22 && index <= 27) return 80504 + (index - 22);
    switch (index) {
        case 5: return 10264;
        case 10: return 50286;
        case 11: return 80497;
        case 12: return 80498;
        case 13:
        case 18: return 10274;
        case 14: return 80499;
        case 15:
        case 16: return 80500;
        case 17:
        case 21: return 80501;
        case 19: return 80502;
        case 20: return 80503;
        default: return 0;
    }
}

void gDrawCommandName(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], int32_t index) {
    const int32_t text = gCommandNameTextId(index);
    if (text != 0) gDrawText(x, y, depth, colour, gUiText(text), kWidgetLayer, 0);
}

// ---- icons

int32_t gCommitteeIconPart(int32_t n) {
    // There is no icon 15, and the parts leave no gap for it: 14 gives 10709 and 16 gives 10710.
    // That is why the second range starts from a base one lower.
    if (n >= 0 && n <= 14) return 10695 + n;
    if (n >= 16 && n <= 26) return 10694 + n;
    return 0;
}

void gDrawCommitteeIcon(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, int32_t n) {
    const int32_t part = gCommitteeIconPart(n);
    if (part != 0) gDrawUiPart(23, x, y, depth, w, h, part, kUiColorWhite, kWidgetLayer, kPartBlend);
}

// The icon number comes from the committee row of the piece's id. A null piece or an id without a
// row draws nothing.
void gDrawPieceCommitteeIcon(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, const stcLayoutPiece* piece) {
    if (piece == nullptr) return;
    const uint8_t* row = gFindCommitteeRow(piece->id);
    if (row != nullptr) gDrawCommitteeIcon(x, y, depth, w, h, row[CommitteeRow::kIcon]);
}

// `n` is not range-checked; it is added straight to the first part id, so the caller must pass a
// valid sheet index.
void gDrawSheetIcon(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, int32_t n) {
    gDrawUiPart(14, x, y, depth, w, h, 10375 + n, kUiColorWhite, kWidgetLayer, kPartBlend);
}

void gDrawSkillLevelBadge(int32_t x, int32_t y, uint32_t depth, int32_t level) {
    // The digits run 0-9; a higher level shows its last digit.
    if (level <= 0) return;
    gDrawIcon(x + 2, y + 15, depth, 33, kBadgeColour, 80, kWidgetLayer);
    // Icons 21-30 are the digits 0-9: level 7 uses icon 28, and level 12 uses icon 23, a 2.
    gDrawIcon(x + 14, y + 15, depth, 21 + level % 10, kBadgeColour, 80, kWidgetLayer);
}

// The text is moved 27 units right, exactly the width of the icon. The badge goes over the icon's
// lower part and is left out for level 0 or below.
void gDrawSkillNameWithIcon(int32_t x, int32_t y, uint32_t depth, int32_t kind, int32_t level, const char* name,
                            const int32_t colour[4]) {
    gDrawText(x + 27, y, depth, colour, name != nullptr ? name : "", kWidgetLayer, 0);
    gDrawSheetIcon(x, y, depth, 27, 27, kind);
    gDrawSkillLevelBadge(x, y, depth, level);
}

void gDrawStateIcon(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, int32_t state) {
    // Out-of-range states are clamped here: anything below 0 looks like 0 and anything above 2
    // like 2. gDrawStatePanel draws nothing for them instead.
    const int32_t part = state <= 0 ? 10207 : (state == 1 ? 10208 : 10209);
    // Keeps the icon centred on a 24 x 24 cell at x, y + 2 whatever its size: at 32 x 32 it moves
    // 4 left and 4 up before the 2 down.
    gDrawUiPart(7, x - (w - 24) / 2, y - (h - 24) / 2 + 2, depth, w, h, part, kUiColorWhite, kWidgetLayer,
                kPartBlend);
}

void gDrawStatePanel(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, int32_t state) {
    if (state < 0 || state > 2) return;
    gDrawUiPart(7, x, y, depth, w, h, 10261 + state, kUiColorWhite, kWidgetLayer, kPartBlend);
}

void gDrawDungeonMark(int32_t x, int32_t y, uint32_t depth) {
    gDrawIcon(x, y, depth, 105, g_UiColorWhite, 123, kWidgetLayer);
}

int32_t gGetDungeonMarkWidth() {
    int32_t texture = 0, part = 0;
    // The width is 0 when the icon or its texture part cannot be found, so a caller can add it to
    // a layout without a test. The scaled width is truncated: 33 gives 49.
    if (!gFindIcon(105, &texture, &part)) return 0;
    const stcTextureInfo* info = gFindTextureInfo(part);
    return info != nullptr ? static_cast<int32_t>(info->mWidth * 1.5f) : 0;
}

// ---- backdrops and windows

void gDrawUnitMenuBackdrop(int32_t layout) {
    // Layout 3 is layout 0 moved down by 40: 67 against 27 here, 148 against 108 for the lower
    // part, and 272 against 232 for the rule.
    const int32_t top = layout == 3 ? 67 : 27;
    gDrawUiPart(20, 48, top, 35, -1, -1, 10681, kUiColorWhite, kWidgetLayer, kPartBlend);
    // The header badge: 10002 in a pirate battle (never under squad mode),
    // else 10003.
    const bool pirate = gIsPirateBattle() && gIsSquadModeOn() == 0;
    gDrawUiPartRgba2(47, top, 34, pirate ? 2 : 0, g_UiColorWhite);
    gDrawUiPart(20, 198, top, 35, -1, -1, 10682, kUiColorWhite, kWidgetLayer, kPartBlend);
    if (layout == 0 || layout == 3) {
        gDrawUiPart(20, 198, layout == 3 ? 148 : 108, 35, -1, -1, 10683, kUiColorWhite, kWidgetLayer, kPartBlend);
    }
    if (layout == 1 || layout == 2) {
        // Layouts 1 and 2 differ only in the height of the middle piece. The bottom piece follows
        // at 140 + h, which is 190 or 218.
        const int32_t h = layout == 1 ? 50 : 78;
        gDrawUiPart(21, 198, 112, 35, -1, -1, 10689, kUiColorWhite, kWidgetLayer, kPartBlend);
        gDrawUiPart(21, 198, 140, 35, -1, h, 10690, kUiColorWhite, kWidgetLayer, kPartBlend);
        gDrawUiPart(21, 198, 140 + h, 35, -1, -1, 10691, kUiColorWhite, kWidgetLayer, kPartBlend);
    }
    if (gCheckGameFlag(3409) == 0) {
        // Indexed by layout. The entries for 1 and 2 lie 9 below the top of the bottom piece, 190
        // + 9 and 218 + 9, so a change to `h` above needs the same change here.
        static constexpr int32_t kRuleY[4] = {232, 199, 227, 272};
        if (layout >= 0 && layout <= 3) {
            gDrawUiPart(20, 198, kRuleY[layout], 35, -1, -1, 10684, kUiColorWhite, kWidgetLayer, kPartBlend);
        }
    }
}

// Cells are filled top to bottom, then left to right, three to a column. The frame has room for
// nine: the ninth square ends at x + 250, y + 245, while a tenth would start a column that crosses
// the right edge. Entries from `available` on are drawn dimmed.
void gDrawAreaPreviewWindow(int32_t x, int32_t y, int32_t count, int32_t available) {
    static constexpr int32_t kSquare[4] = {16, 16, 16, 112};
    static constexpr int32_t kSquareDim[4] = {16, 16, 16, 56};
    static constexpr int32_t kCell[4] = {128, 128, 64, 128};
    static constexpr int32_t kCellDim[4] = {128, 128, 64, 64};
    gDrawWindowFrame(x, y, 35, 270, 259, kWidgetLayer);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t cx = x + (i / 3) * 80;
        const int32_t cy = y + (i % 3) * 74;
        const bool dim = i >= available;
        gDrawRect(cx + 20, cy + 27, 20, 70, 70, dim ? kSquareDim : kSquare, kWidgetLayer);
        // Areas are numbered from 1 in the attack map, while the loop counts from 0.
        const int16_t area = static_cast<int16_t>(i + 1);
        const int32_t cells = g_AttackMapDataBase.mGetCellCount(area);
        for (int32_t c = 0; c < cells; ++c) {
            const uint8_t* cell = g_AttackMapDataBase.mFindCell(area, c);
            if (cell == nullptr) continue;
            // The offsets are stored as signed bytes, so the cast must stay: 0xFE is -2, not 254.
            const int32_t dx = static_cast<int8_t>(cell[0]);
            const int32_t dz = static_cast<int8_t>(cell[1]);
            // Each 8-unit cell sits on a 10-unit grid around the middle of the square. Offsets
            // from -3 to 3 stay inside the 70-unit square: -3 starts at cx + 20 and 3 ends at cx +
            // 88.
            gDrawRect(cx + 50 + 10 * dx, cy + 57 + 10 * dz, 20, 8, 8, dim ? kCellDim : kCell, kWidgetLayer);
        }
    }
}
