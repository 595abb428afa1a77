#include "game/rt560e/task/battle/field_hud.h"

#include <cstdlib>

#include "anm/anm_play.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/action_queue.h"
#include "game/rt560e/game/battle/field/battle_small_ops.h"
#include "game/rt560e/game/battle/field/move_range.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_cell_units.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/hexmap/reach_overlay.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/rt560e/task/battle/battle_standins.h"
#include "game/rt560e/task/battle/field_phase.h"

namespace {

constexpr int32_t kFacingMarkerAnimation = 9010;
constexpr float kFacingMarkerScale = 1.2f;
constexpr int32_t kTurnButton = 6;
constexpr int32_t kStackButtonIcon = 8;
constexpr uint32_t kStackTitleText = 10255;
constexpr int32_t kStripIconSize = 24;
// The gauge panel sits above the map and below the windows.
constexpr uint32_t kHudGaugeDepth = 35;

stcFieldHudState g_HudState;
ChrAnmObj g_FacingMarker;
bool g_FacingMarkerShown = false;

void ResetState(stcFieldHudState& s) {
    s = {};
    s.mLastPanelUnit = -1;
    s.mLastHoveredUnit = -1;
    s.mMarkerDirection = -1;
    for (int32_t& slot : s.mSlotStart) slot = -1;
    s.mSlideOffset[0] = 95;
    s.mSlideOffset[1] = 30;
    for (int32_t k = 0; k < 9; ++k) s.mRiseOffset[k] = 100 * (k + 1);
}

struct stcHudStateInit {
    stcHudStateInit() { ResetState(g_HudState); }
} g_HudStateInit;

bool HudFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

bool IsObjectOrPrize(const clsCharacter& u) { return u.mRecord == nullptr || gIsObjectUnit(u.mRecord); }

void HideFacingMarker() {
    if (g_FacingMarkerShown) g_FacingMarker.mSetVisible(0);
    g_FacingMarkerShown = false;
    g_HudState.mMarkerDirection = -1;
}

// The marker over the unit, its motion following the camera.
void ShowFacingMarker(const clsCharacter& u) {
    if (!g_FacingMarkerShown) {
        if (!g_FacingMarker.mIsActive()) g_FacingMarker.mCreateAnimation(kFacingMarkerAnimation, 0, 0);
        g_FacingMarker.mSetScale2D(kFacingMarkerScale, kFacingMarkerScale, 0);
        g_FacingMarker.mSetVisible(1);
        g_FacingMarkerShown = true;
    }
    g_FacingMarker.mPos[0] = u.mPos[0];
    g_FacingMarker.mPos[1] = u.mPos[1];
    g_FacingMarker.mPos[2] = u.mPos[2];
    const int32_t d = ((u.mFacing + gCameraYawDegrees(&g_GameCamera) + 180 + 22 + 360) % 360 + 360) % 360 / 90;
    if (d == g_HudState.mMarkerDirection) return;
    g_HudState.mMarkerDirection = d;
    static const int32_t kEven[4] = {51, 57, 199, 205};
    static const int32_t kOdd[4] = {63, 64, 61, 62};
    const int32_t motion = (gGetCameraQuadrant(&g_GameCamera) & 1) != 0 ? kOdd[d] : kEven[d];
    if (g_FacingMarker.mAnim != nullptr) g_FacingMarker.mAnim->mChangeAnimation(motion, false, 0);
}

void RefreshMoveRange(int32_t phase) {
    stcFieldHudState& s = g_HudState;
    clsCharacter* u = gGetBattleUnit(g_BattleWork.panelUnit);
    if (u == nullptr || !u->mIsActive()) return;
    if (u->mUnitIndex == s.mLastPanelUnit && u->mPos[0] == s.mLastPanelX && u->mPos[2] == s.mLastPanelZ) return;
    s.mLastPanelUnit = u->mUnitIndex;
    s.mLastPanelX = u->mPos[0];
    s.mLastPanelZ = u->mPos[2];
    if (phase == BATTLE_PHASE_UNIT_ANIM_20 || phase == BATTLE_PHASE_EVENT_21) return;
    if (u->mMoveState != 0) gBuildUnitClimbRange(&g_HexMap, *u, 0);
    gBuildUnitMoveRange(&g_HexMap, *u, 0);
    ++s.mMoveRangeBuilds;
}

void ShowReach(int32_t phase) {
    clsCharacter* u = gGetBattleUnit(g_BattleWork.panelUnit);
    const bool asked = gIsButtonHeldRaw(kTurnButton, 0) || g_FieldPickedUnit >= 0 || phase == BATTLE_PHASE_COMMAND_SHORTCUT;
    const bool shown = asked && phase != BATTLE_PHASE_UNIT_ANIM_20 && phase != BATTLE_PHASE_EVENT_21 && u != nullptr &&
                       u->mIsActive() && !IsObjectOrPrize(*u);
    if (shown) {
        if (gIsButtonPressed(kTurnButton, 0) == 2) gBuildReachCountGrids();
        if (u->mMoveState != 0) {
            gBuildJumpReachMask(u->mGetMove());
        } else {
            gBuildMoveReachMask(u->mGetMove());
        }
    }
    if (phase != BATTLE_PHASE_FIELD) return;
    if (shown) {
        ShowFacingMarker(*u);
    } else {
        HideFacingMarker();
    }
}

int32_t StackChooserX() {
    const uint32_t language = gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0;
    return language == 0 || language == 2 ? 700 : 748;
}

}  // namespace

const stcFieldHudState& gFieldHudState() { return g_HudState; }

void gResetFieldHud() {
    HideFacingMarker();
    ResetState(g_HudState);
}

ChrAnmObj& gFacingMarker() { return g_FacingMarker; }

int32_t gDrawFieldHud(int32_t mode) {
    stcBattleWork& w = g_BattleWork;
    if (HudFlag(4093) || (w.mHudMode & 1) != 0 || gBattleTaskHooks().mEffectPopupCount() != 0) return 0;
    const int32_t phase = gGetBattlePhase();
    clsCharacter* cursorUnit = gGetCursorUnitObject();

    // The facing marker leaves the unit the cursor left.
    if (w.cursorUnit != g_HudState.mLastHoveredUnit) {
        HideFacingMarker();
        g_HudState.mLastHoveredUnit = w.cursorUnit;
    }
    if (cursorUnit != nullptr && (phase == BATTLE_PHASE_FIELD || mode == 2)) w.panelUnit = static_cast<int16_t>(w.cursorUnit);

    RefreshMoveRange(phase);
    ShowReach(phase);

    if (cursorUnit != nullptr && (mode == 0 || mode == 2) && phase != BATTLE_PHASE_COMMAND_SHORTCUT &&
        !(mode == 0 && (gIsButtonHeldRaw(kTurnButton, 0) || g_FieldPickedUnit >= 0))) {
        gBattleTaskHooks().mDrawUnitSummary(48, 321, w.cursorUnit, mode);
    }
    if (!HudFlag(3400)) {
        gDrawActionQueueStrip(cursorUnit != nullptr ? 206 : 0, cursorUnit != nullptr ? 10 : 0, 0);
        if (mode == 0 || mode == 1) gBattleTaskHooks().mDrawGaugePanel(686, cursorUnit != nullptr && IsObjectOrPrize(*cursorUnit) ? 147 : 107,
                                                           kHudGaugeDepth);
    }

    bool chooser = false;
    if ((mode == 0 || mode == 2) && w.mCellUnitCount >= 2) {
        int32_t d = 0;
        if (mode == 0) {
            const bool looking = gIsButtonHeldRaw(kTurnButton, 0) || g_FieldPickedUnit >= 0;
            d = !looking || (cursorUnit != nullptr && !gIsCommandableUnit(cursorUnit)) ? -124 : -152;
        }
        gDrawStackChooser(StackChooserX(), 434 + d);
        chooser = true;
    }
    if (mode == 0 && phase == BATTLE_PHASE_FIELD) {
        gDrawFieldHintWindow(w.cursorUnit, cursorUnit != nullptr ? gGetLinkLiftOptions(cursorUnit) : 0);
        return 0;
    }
    if (chooser) return 0;
    return cursorUnit != nullptr ? 1 : 0;
}

void gDrawActionQueueStrip(int32_t x, int32_t y, int32_t mode) {
    stcBattleWork& w = g_BattleWork;
    if (w.actionCount <= 0) return;
    stcFieldHudState& s = g_HudState;
    s.mStripX += static_cast<int32_t>((x - s.mStripX) * 0.35f);
    s.mStripY += static_cast<int32_t>((y - s.mStripY) * 0.35f);
    s.mStripAlpha = x == 0 ? 128 : 128 - std::abs(s.mStripX * 112 / x);
    int32_t column = s.mStripX + 48;
    const int32_t row = s.mStripY + 27;
    const uint32_t colour = (static_cast<uint32_t>(s.mStripAlpha & 0xFF) << 24) | 0x808080u;
    const int32_t count = w.actionCount < kBattleActionQueueCapacity ? w.actionCount : kBattleActionQueueCapacity;
    bool drawn = false;
    int32_t i = 0;
    for (int32_t a = w.actionPos < 0 ? 0 : w.actionPos; a < count; ++a) {
        const stcBattleAction& action = g_BattleActions[a];
        const clsCharacter* actor = gGetBattleUnit(action.mGetActor(0));
        if (actor == nullptr || !actor->mIsActive() || actor->mRecord == nullptr) continue;
        if (actor->mRecord->hp <= 0) continue;
        if (mode == 0) {
            if (actor->mSide != gGetBattleKindCode()) continue;
            gDrawKindIcon(column + 53, y + 62 + 26 * i, 60, kStripIconSize, kStripIconSize, actor->mRecord->classId,
                          actor->mRecord->variant);
            s.mSlotStart[a] = -1;
            ++i;
        } else {
            const int32_t ay = i == 0 ? row + 35 : row + 61 + 26 * (i - 1);
            gDrawKindIcon(column + 53, ay, 10, kStripIconSize, kStripIconSize, actor->mRecord->classId,
                          actor->mRecord->variant);
            column += 48;
            ++i;
        }
        drawn = true;
    }
    if (drawn) {
        gDrawUiPart(0, column, row, 60, -1, -1, 10307, colour, 0, 0);
        gDrawUiPart(0, column + 41, row + 20, 60, -1, -1, 10308, colour, 0, 0);
    }
}

void gDrawStackChooser(int32_t x, int32_t y) {
    const stcBattleWork& w = g_BattleWork;
    const uint32_t language = gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0;
    const bool wide = language == 0 || language == 2;
    if (wide) x -= 48;
    const int32_t width = wide ? 212 : 164;
    gDrawWindowFrame(x, y, 35, width, 73, 0);
    gDrawText(x + 10, y + 6, 30, g_UiColorBase, gGetText(kStackTitleText), 0, 0);
    const int32_t chosen = w.mCellCycleIndex < 0 ? 0 : w.mCellCycleIndex;
    g_HudState.mStackChosen = chosen;
    const clsCharacter* u = gGetBattleUnit(chosen < w.mCellUnitCount ? w.mCellUnits[chosen] : -1);
    if (u != nullptr && u->mRecord != nullptr) {
        gDrawKindIcon(x + 20, y + 34, 30, 32, 32, u->mRecord->classId, u->mRecord->variant);
    }
    gDrawButtonIcon(x + width - 104, y + 31, 30, 24, 24, g_UiColorBase, kStackButtonIcon, 0);
    gDrawFraction(x + width - 25, y + 51, 30, g_UiColorBase, chosen + 1, w.mCellUnitCount, 0, 0);
}
