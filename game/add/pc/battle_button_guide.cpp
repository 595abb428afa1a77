/*
 * Decides which key hints the battle field shows and draws them as a window of 28-pixel text rows.
 * gLayoutBattleButtonGuide reads the game flags, the unit, the held button and the language and
 * fills a layout without drawing. gDrawBattleButtonGuide builds that layout afresh at each call
 * and draws it. The height is worked out apart from the row list, so a change to one needs the
 * matching change in the other.
 */
#include "game/add/pc/battle_button_guide.h"

#include "game/add/pc/pc_game_services.h"
#include "game/rt560e/rules/battle/battle_mode_checks.h"
#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/flows/battle/battle_small_ops.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"

namespace {

constexpr int32_t kGuideLayer = 7;
constexpr int32_t kGuideTurnButton = 6;
constexpr int32_t kGuideAreaObjectFamily = 481;

bool GuideFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

// The lift row: flag 3437 outside a pirate battle, for no unit or a unit
// that may be lifted.
bool LiftRowApplies(const clsCharacter* u) {
    if (!GuideFlag(3437) || gIsPirateBattle()) return false;
    if (u == nullptr) return true;
    const stcCharaRecord* r = u->mRecord;
    // A unit without a record passes the class tests, so only being carried rules it out.
    return u->mCarriedBy < 0 && (r == nullptr || gGetCharacterLifeState(r) != 2) &&
           (r == nullptr || !r->mIsClass5000Group()) && (r == nullptr || r->classFamily != kGuideAreaObjectFamily);
}

void AddRow(stcButtonGuideLayout& g, int32_t text, bool shaded = false) {
    // A row past the eighth is dropped, which keeps both arrays within bounds; the longest list
    // built below has five.
    if (g.mRowCount >= 8) return;
    g.mRows[g.mRowCount] = text;
    g.mShaded[g.mRowCount] = shaded;
    ++g.mRowCount;
}

}  // namespace

stcButtonGuideLayout gLayoutBattleButtonGuide(int32_t position, int32_t mode, int32_t unit) {
    stcButtonGuideLayout g{};
    const clsCharacter* u = unit >= 0 ? gGetBattleUnit(unit) : nullptr;
    // An inactive unit counts as an empty cell and gets the legend without a unit.
    if (u != nullptr && !u->mIsActive()) u = nullptr;
    const bool lift = LiftRowApplies(u);
    const int32_t bottom = position == 1 ? 477 : (position == 0 ? 507 : 517);
    if (mode == 1) {
        g.mShown = true;
        g.mX = 652;
        g.mY = position == 1 ? 437 : 477;
        g.mWidth = 260;
        g.mHeight = gIsPirateBattle() ? 40 : (GuideFlag(3437) ? 68 : 40);
        if (unit == 0) AddRow(g, 10125);
        if (unit == 1) AddRow(g, 10126);
        if (lift) g.mLiftHint = 10127;
        return g;
    }
    const bool held = gIsButtonHeldRaw(kGuideTurnButton, 0);
    const bool own = u != nullptr && (u->mSide == gGetBattleKindCode() || u->mIsSide3SpecialClass());
    // g is still all zero here, so mShown is false and the guide disappears while the button is
    // held over a unit that is not own.
    if (u != nullptr && !own && held) return g;

    const uint32_t language = gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0;
    const bool withUnit = u != nullptr;
    switch (language) {
    case 0: g.mWidth = withUnit ? 284 : 308; break;
    case 2: g.mWidth = withUnit ? 236 : 332; break;
    case 3: g.mWidth = withUnit ? 260 : 284; break;
    case 5: g.mWidth = withUnit ? 236 : 260; break;
    default: g.mWidth = withUnit ? 236 : 308; break;
    }
    // A row takes 28 pixels and the margins 12: 4 x 28 + 12 = 124 with a unit, 3 x 28 + 12 = 96
    // without. The list of five texts still fits four rows, because 80203 shares one.
    g.mHeight = withUnit ? 124 : 96;
    if (lift) g.mHeight += 28;
    const bool extraRow = !withUnit && g_HexMap.mRandomFloor == 0 && g_AreaSummary.mColoursPresent > 0;
    if (extraRow) g.mHeight += 28;
    // The right edge stays at 912 and the bottom is fixed, so a larger window grows left and up:
    // 96 high at position 0 starts at y 411.
    g.mX = 912 - g.mWidth;
    g.mY = bottom - g.mHeight;
    g.mShown = true;

    if (!withUnit) {
        AddRow(g, 10122);
        if (extraRow) AddRow(g, 10124);
        AddRow(g, (g_GameCamera.mLayoutValue & 1) != 0 ? 110983 : 110975);
        AddRow(g, 10121);
    } else if (own && held) {
        AddRow(g, 10117);
        const stcCharaRecord* r = u->mRecord;
        if (GuideFlag(3402)) {
            AddRow(g, 10009, true);
        } else if (r == nullptr || !gIsKind1Chara(r)) {
            AddRow(g, u->mCarrying < 0 ? 10118 : 80900, u->mIsSide3SpecialClass());
        } else if (GuideFlag(3404)) {
            AddRow(g, 10009, true);
        } else {
            switch (gGetLinkLiftOptions(u)) {
            case 0: AddRow(g, 80906, true); break;
            case 1: AddRow(g, 80906); break;
            case 2: AddRow(g, 80907); break;
            case 3: AddRow(g, 80908); break;
            default: break;
            }
        }
        AddRow(g, 10119);
        AddRow(g, 10121);
    } else {
        // Reached with the button up, whichever side the unit is on, since a unit that is not own
        // returned earlier when it was held.
        AddRow(g, 10122);
        AddRow(g, 10123);
        AddRow(g, 10120);
        AddRow(g, 80203);
        AddRow(g, 10121);
    }
    if (lift && (!withUnit || !held)) g.mLiftHint = 10127;
    return g;
}

void gDrawBattleButtonGuide(int32_t position, int32_t mode, int32_t unit) {
    const stcButtonGuideLayout g = gLayoutBattleButtonGuide(position, mode, unit);
    if (!g.mShown) return;
    gDrawWindowFrame(g.mX, g.mY, 45, g.mWidth, g.mHeight, kGuideLayer);
    const int32_t textX = g.mX + 10;
    int32_t row = 0;
    for (int32_t k = 0; k < g.mRowCount; ++k) {
        // Text 80203 shares the row of 10120 (the decide button's hint),
        // 2 pixels further right.
        const bool second = g.mRows[k] == 80203;
        // Stepping back puts the texts 10122, 10123, 10120, 80203, 10121 on rows 0, 1, 2, 2, 3.
        if (second && row > 0) --row;
        const int32_t* colour = g.mShaded[k] ? g_UiColorShade : g_UiColorBase;
        gDrawText(textX + (second ? 2 : 0), g.mY + 6 + 28 * row, 20, colour, gUiText(g.mRows[k]), kGuideLayer, 0);
        ++row;
    }
    if (g.mLiftHint != 0) {
        // row now counts drawn lines, not texts, so the hint falls right below the last one.
        gDrawText(textX, g.mY + row * 28 + 6, 20, g_UiColorBase, gUiText(g.mLiftHint), kGuideLayer, 0);
    }
}
