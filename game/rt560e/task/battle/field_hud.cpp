/*
 * Draws what belongs to the map cursor, one frame per call of gDrawFieldHud: it classifies the
 * cell and unit there, refreshes the panel unit's move range and reach, then places windows
 * downward, each step handing its height to the next. Values that must outlast a frame, such as
 * the eased strip position, the last panel unit and the marker's direction, sit in g_HudState.
 * Part of the windows is drawn through a replaceable hook table that starts with functions that do
 * nothing, so the drawing code calls its hooks without null tests.
 */
#include "game/rt560e/task/battle/field_hud.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "anm/anm_play.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/action_queue.h"
#include "game/rt560e/game/battle/field/battle_results.h"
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
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/hexmap/reach_overlay.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/damage_number_draw.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

namespace {

constexpr int32_t kFacingMarkerAnimation = 9010;
constexpr float kFacingMarkerScale = 1.2f;
constexpr int32_t kTurnButton = 6;
constexpr int32_t kStackButtonIcon = 8;
constexpr uint32_t kStackTitleText = 10255;
constexpr int32_t kStripIconSize = 24;
// The gauge panel sits above the map and below the windows.
constexpr uint32_t kHudGaugeDepth = 35;
// The 2D layer of the HUD's windows, over the map.
constexpr int32_t kHudLayer = 7;

stcFieldHudState g_HudState;
ChrAnmObj g_FacingMarker;
bool g_FacingMarkerShown = false;

void ResetState(stcFieldHudState& s) {
    s = {};
    // Unit index 0 and direction 0 are usable values, so "nothing yet" has to be -1; plain zeroing
    // would make the first comparison with unit 0 look unchanged.
    s.mLastPanelUnit = -1;
    s.mLastHoveredUnit = -1;
    s.mMarkerDirection = -1;
    for (int32_t& slot : s.mSlotStart) slot = -1;
    s.mSlideOffset[0] = 95;
    s.mSlideOffset[1] = 30;
    // Each partner icon starts 100 lower than the one before it, so the icons of a combo arrive
    // one after another.
    for (int32_t k = 0; k < 9; ++k) s.mRiseOffset[k] = 100 * (k + 1);
}

// Runs ResetState during static initialisation, so the -1 markers are in place even if the HUD is
// drawn before gResetFieldHud is first called.
struct stcHudStateInit {
    stcHudStateInit() { ResetState(g_HudState); }
} g_HudStateInit;

bool HudFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

// A unit without a record counts as an object here, so a caller that gets false may read mRecord
// without testing it.
bool IsObjectOrPrize(const clsCharacter& u) { return u.mRecord == nullptr || gIsObjectUnit(u.mRecord); }

void HideFacingMarker() {
    if (g_FacingMarkerShown) g_FacingMarker.mSetVisible(0);
    g_FacingMarkerShown = false;
    // Forgetting the direction forces ShowFacingMarker to choose a motion again the next time,
    // even when the new direction equals the old one.
    g_HudState.mMarkerDirection = -1;
}

// The marker over the unit, its motion following the camera.
void ShowFacingMarker(const clsCharacter& u) {
    if (!g_FacingMarkerShown) {
        // The animation is created only when none is active; after that the marker is just hidden
        // and shown, and its scale is set again on each change from hidden to shown.
        if (!g_FacingMarker.mIsActive()) g_FacingMarker.mCreateAnimation(kFacingMarkerAnimation, 0, 0);
        g_FacingMarker.mSetScale2D(kFacingMarkerScale, kFacingMarkerScale, 0);
        g_FacingMarker.mSetVisible(1);
        g_FacingMarkerShown = true;
    }
    g_FacingMarker.mPos[0] = u.mPos[0];
    g_FacingMarker.mPos[1] = u.mPos[1];
    g_FacingMarker.mPos[2] = u.mPos[2];
    // Turns facing plus camera yaw into a quarter from 0 to 3. The 180 turns the sum half way
    // round, the 22 shifts the borders between quarters, and the double modulo keeps a negative
    // sum within 0 to 359. With facing 0 and yaw 0 the sum is 562, which wraps to 202, and 202 /
    // 90 gives 2.
    const int32_t d = ((u.mFacing + gCameraYawDegrees(&g_GameCamera) + 180 + 22 + 360) % 360 + 360) % 360 / 90;
    if (d == g_HudState.mMarkerDirection) return;
    g_HudState.mMarkerDirection = d;
    static const int32_t kEven[4] = {51, 57, 199, 205};
    static const int32_t kOdd[4] = {63, 64, 61, 62};
    // The low bit of the camera quadrant picks the table and d the entry: d = 2 plays motion 61 in
    // quadrant 1 and motion 199 in quadrant 2.
    const int32_t motion = (gGetCameraQuadrant(&g_GameCamera) & 1) != 0 ? kOdd[d] : kEven[d];
    if (g_FacingMarker.mAnim != nullptr) g_FacingMarker.mAnim->mChangeAnimation(motion, false, 0);
}

void RefreshMoveRange(int32_t phase) {
    stcFieldHudState& s = g_HudState;
    clsCharacter* u = gGetBattleUnit(g_BattleWork.panelUnit);
    if (u == nullptr || !u->mIsActive()) return;
    // Building a range on every frame would be wasteful, so it is done only when the panel unit or
    // its x or z differs from the stored copy. A change of height alone does not count.
    if (u->mUnitIndex == s.mLastPanelUnit && u->mPos[0] == s.mLastPanelX && u->mPos[2] == s.mLastPanelZ) return;
    s.mLastPanelUnit = u->mUnitIndex;
    s.mLastPanelX = u->mPos[0];
    s.mLastPanelZ = u->mPos[2];
    // The unit was stored before this return, so a unit first seen in these two phases gets no new
    // range afterwards until it moves, another unit takes the panel or gHudRefresh is called.
    if (phase == BATTLE_PHASE_UNIT_ANIM_20 || phase == BATTLE_PHASE_EVENT_21) return;
    if (u->mMoveState != 0) gBuildUnitClimbRange(&g_HexMap, *u, 0);
    gBuildUnitMoveRange(&g_HexMap, *u, 0);
    ++s.mMoveRangeBuilds;
}

void ShowReach(int32_t phase) {
    clsCharacter* u = gGetBattleUnit(g_BattleWork.panelUnit);
    // Three things ask for the reach: button 6 held, a unit picked with the mouse, or the shortcut
    // phase. The null test in the next statement must stay ahead of the two calls that use the
    // unit.
    const bool asked = gIsButtonHeldRaw(kTurnButton, 0) || g_FieldPickedUnit >= 0 || phase == BATTLE_PHASE_COMMAND_SHORTCUT;
    const bool shown = asked && phase != BATTLE_PHASE_UNIT_ANIM_20 && phase != BATTLE_PHASE_EVENT_21 && u != nullptr &&
                       u->mIsActive() && !IsObjectOrPrize(*u);
    if (shown) {
        // The count grids are built only on the first frame of the press, while the reach mask
        // below is built anew on each frame the reach is shown.
        if (gIsButtonPressed(kTurnButton, 0) == 2) gBuildReachCountGrids();
        if (u->mMoveState != 0) {
            gBuildJumpReachMask(u->mGetMove());
        } else {
            gBuildMoveReachMask(u->mGetMove());
        }
    }
    // Outside the field phase this function leaves the marker as it is; gDrawFieldHud still hides
    // it once the cursor changes units.
    if (phase != BATTLE_PHASE_FIELD) return;
    if (shown) {
        ShowFacingMarker(*u);
    } else {
        HideFacingMarker();
    }
}

// Languages 0 and 2 use the wider chooser window, so it starts further left. gDrawStackChooser
// takes off another 48 for the same languages, which puts their frame at 700 - 48 = 652.
int32_t StackChooserX() {
    const uint32_t language = gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0;
    return language == 0 || language == 2 ? 700 : 748;
}

uint32_t TextLanguage() { return gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0; }

// ---- the PC layer's windows, drawn through the hooks
int32_t NoCellEffects(int32_t, int32_t, int32_t) { return 0; }
void NoButtonGuide(int32_t, int32_t, int32_t) {}
void NoCornerCounter(int32_t, int32_t) {}
void NoSurvivalCounter(int32_t) {}
void NoHelpBar(const char*) {}
void NoCommitteeIcons(int32_t, int32_t, int32_t) {}
const char* NoClassHelp(int32_t) { return nullptr; }
// The entries are matched to the hook fields by position, and several share one signature, so the
// compiler would not notice a swap. The results matter too: height 0 tells CellEffects that
// nothing was drawn, and a null class help leaves the help line empty.
const stcFieldHudHooks kDefaultFieldHudHooks = {NoCellEffects,   NoCellEffects,     NoCellEffects,
                                                NoButtonGuide,   NoCornerCounter,   NoSurvivalCounter,
                                                NoHelpBar,       NoCommitteeIcons,  NoClassHelp};
const stcFieldHudHooks* g_FieldHudHooks = &kDefaultFieldHudHooks;

constexpr int32_t kAreaEffectFamily = 481;
constexpr int32_t kAreaEffectVariants = 81;
constexpr int32_t kHelpTopPlain = 27;
constexpr int32_t kHelpTopLowered = 67;
constexpr int32_t kHelpLineSize = 192;

// The marks of the cursor's cell (step 1 of the HUD).
struct stcHudCellMarks {
    bool mKind11, mKind12, mSub, mStart, mFloor[3];
    bool mSpecial;
};

stcHudCellMarks CursorCellMarks(bool unitThere) {
    const int32_t cx = gFieldCellOf(g_Cursor.mPos[0]);
    const int32_t cz = gFieldCellOf(g_Cursor.mPos[2]);
    const clsMapGimmickSet& g = g_MapGimmicks;
    stcHudCellMarks m{};
    m.mKind11 = g.mIsKind11OnCell(cx, cz);
    m.mKind12 = g.mIsKind12OnCell(cx, cz);
    m.mSub = g.mIsSubOnCell(cx, cz);
    // A unit standing on the marker takes precedence: the marker's help line and the 40 units of
    // space below the effect windows are then dropped.
    m.mStart = !unitThere && g.mIsStartMarkerOnCell(cx, cz);
    m.mFloor[0] = g.mIsFloorGimmick1OnCell(cx, cz);
    m.mFloor[1] = g.mIsFloorGimmick2OnCell(cx, cz);
    m.mFloor[2] = g.mIsFloorGimmick3OnCell(cx, cz);
    m.mSpecial = m.mKind11 || m.mKind12 || m.mSub || m.mStart || m.mFloor[0] || m.mFloor[1] || m.mFloor[2];
    return m;
}

// An area-effect object (a placed geo symbol, variants 0 to 80).
bool IsAreaEffectObject(const clsCharacter* u) {
    if (u == nullptr || !u->mIsActive() || u->mRecord == nullptr || u->mRecord->classFamily != kAreaEffectFamily) {
        return false;
    }
    const int32_t variant = u->mGetObjectVariant();
    return variant >= 0 && variant < kAreaEffectVariants;
}

bool IsTalkClass(const clsCharacter* u) { return u != nullptr && u->mRecord != nullptr && u->mRecord->classId == 5222; }

bool TalkActive() { return script.mIsTalkActive(); }

// The geo effect's name (GE.dat row byte 2) into out.
void GeoEffectName(char* out, size_t size, int32_t effect) {
    // Ending the string first means that a missing table or an effect number out of range yields
    // an empty name. The buffer must hold at least one byte.
    out[0] = '\0';
    if (g_GeoEffectDat.mRows == nullptr || effect < 0 || effect >= g_GeoEffectDat.mCount) return;
    const uint8_t* field = g_GeoEffectDat.mRows[effect].mBytes + 2;
    size_t n = 0;
    // The first test keeps room for the terminator in out, and the 192 bounds the read when the
    // field holds no zero byte.
    while (n + 1 < size && n < 192 && field[n] != 0) {
        out[n] = static_cast<char>(field[n]);
        ++n;
    }
    out[n] = '\0';
}

// The help line of an area-effect object: text `plain` for the languages
// other than 0 and 2, else its effect's name and text `suffix`.
void AreaObjectHelp(char* out, size_t size, const clsCharacter& u, uint32_t plain, uint32_t suffix) {
    const uint32_t language = TextLanguage();
    if (language != 0 && language != 2) {
        std::snprintf(out, size, "%s", gGetText(plain));
        return;
    }
    char name[kHelpLineSize];
    // An area-effect object's variant is also its effect's row number in the table.
    GeoEffectName(name, sizeof name, u.mGetObjectVariant());
    std::snprintf(out, size, "%s %s", name, gGetText(suffix));
}

// The talk unit's help line (class 5222).
uint32_t TalkUnitHelpText() {
    // The order decides when both flags are set: 3430 wins over 3433.
    if (gCheckGameFlag(3430) != 0) return 50319;
    if (gCheckGameFlag(3433) != 0) return 50320;
    return 50209;
}

// The help line of the kind-11 gimmick.
void Kind11Help(char* out, size_t size) {
    const int32_t mapType = g_GameWork.g_MapType;
    if (mapType == 5 && g_PendingLevelGain == 9) {
        // Flag 3435 selects the neighbouring text, 30046 instead of 30045.
        std::snprintf(out, size, "%s", gGetText(30045 + (gCheckGameFlag(3435) != 0 ? 1 : 0)));
    } else if (mapType == 6 || mapType == 7) {
        std::snprintf(out, size, "%s", gGetText(30007));
    } else if (gCheckGameFlag(3431) != 0 && gCheckGameFlag(3433) != 0 && gCheckGameFlag(3432) == 0 &&
               gCheckGameFlag(3430) == 0) {
        const char* label = gSurvivalModeText();
        // The current mode's name is added only when the random floor number is greater than the
        // item's floorDepth; at an equal number the shorter message is used.
        if (g_GameWork.g_ItemWorldItem.floorDepth < g_RandomFloorNumber) {
            gFormatMessageV(out, size, gGetText(60084), label, gSurvivalCurrentModeName());
        } else {
            gFormatMessageV(out, size, gGetText(60085), label);
        }
    } else {
        std::snprintf(out, size, "%s", gGetText(30047));
    }
}

// The top help line of the cursor's cell and unit (step 9 of the HUD); the
// text id it came from (0 none, -1 a composed line).
int32_t CellHelpLine(char* out, size_t size, const stcHudCellMarks& m, const clsCharacter* u) {
    out[0] = '\0';
    const int32_t mapType = g_GameWork.g_MapType;
    // Writes the text and hands its id back, so each fixed line below can be written and returned
    // in one statement.
    auto text = [&](uint32_t id) {
        std::snprintf(out, size, "%s", gGetText(id));
        return static_cast<int32_t>(id);
    };
    // The first match wins, so marks on the cell hide whatever the unit standing there would say.
    if (m.mStart) return text(30027);
    if (m.mKind11) {
        Kind11Help(out, size);
        return -1;
    }
    if (m.mKind12) return text(30061);
    if (m.mSub) return text(30057);
    // Floor gimmicks have help lines on map type 3 only, although CursorCellMarks counts them as
    // special on every map type.
    if (mapType == 3) {
        if (m.mFloor[0]) return text(30066);
        if (m.mFloor[1]) return text(30065);
        if (m.mFloor[2]) return text(30067);
    }
    if (u == nullptr || u->mRecord == nullptr) return 0;
    if (IsTalkClass(u)) return text(TalkUnitHelpText());
    if (IsAreaEffectObject(u)) {
        if (u->mRecord->name[0] == '\0') return text(50088);
        // Variant 32 is shown by its name alone, without an effect text after it.
        if (u->mGetObjectVariant() == 32) {
            std::snprintf(out, size, "%.63s", u->mRecord->name);
        } else {
            char effect[kHelpLineSize];
            AreaObjectHelp(effect, sizeof effect, *u, 50136, 500056);
            // The two limits keep the line within its buffer: 63 + 1 + 120 is 184 bytes, plus the
            // terminator, against kHelpLineSize of 192.
            std::snprintf(out, size, "%.63s %.120s", u->mRecord->name, effect);
        }
        return -1;
    }
    if ((mapType == 6 || mapType == 7) && IsObjectOrPrize(*u)) {
        const int32_t cls = u->mRecord->classId;
        if (cls == 5200 || cls == 5201) return text(30036);
        if (cls == 5296) return text(30026);
        if (cls == 5298) return text(30049);
        const char* help = g_FieldHudHooks->mClassHelpText(cls);
        // A null or empty answer from the hook falls through to 0, and gDrawFieldHud then draws no
        // help bar.
        if (help != nullptr && help[0] != '\0') {
            std::snprintf(out, size, "%s", help);
            return -1;
        }
    }
    return 0;
}

// The effect windows of the cursor's cell at (48, y); with `help` the area
// object's help line is written too. The height drawn.
int32_t CellEffects(int32_t y, bool help) {
    const stcFieldHudHooks& hooks = *g_FieldHudHooks;
    const int32_t cx = gFieldCellOf(g_Cursor.mPos[0]);
    const int32_t cz = gFieldCellOf(g_Cursor.mPos[2]);
    if (g_HexMap.mRandomFloor != 0) {
        // Random floors number their cells by rows of 80, so cell (3, 2) is 3 + 160 = 163. Other
        // maps get their number from gGetCellIndex below. This path leaves mCellHelp at 0, so step
        // 9 may still write a help line.
        const int32_t plain = cx + 80 * cz;
        return help ? hooks.mDrawCellSymbolEffects(48, y, plain) : hooks.mDrawCellEffects(48, y, plain);
    }
    if (gGetStandHeight(g_Cursor.mPos[0], g_Cursor.mPos[2]) == 0.0f) return 0;
    clsCharacter* u = gGetCursorUnitObject();
    const bool object = IsAreaEffectObject(u);
    const int32_t area = gGetCellIndex(cx, cz);
    int32_t top = y;
    if (area > 0) {
        if (help && object) {
            char line[kHelpLineSize];
            AreaObjectHelp(line, sizeof line, *u, 50136, 500056);
            hooks.mDrawTopHelpBar(line);
            // Tells step 9 of gDrawFieldHud that the top bar is already written, so that it does
            // not draw a second line over it.
            g_HudState.mCellHelp = 1;
            top += 40;
        }
        const int32_t h = hooks.mDrawCellEffects(48, top, area);
        // The height includes the 40 taken by the help bar, so the caller can place the next
        // window below both. With y = 67, top = 107 and a drawn height of 50 the result is 50 + 40
        // = 90. When the hook draws nothing the result is 0.
        return h > 0 ? h + (top - y) : 0;
    }
    // Without an area number on the cell, only an area-effect object standing there is described,
    // by its own single effect and with its own pair of texts.
    if (!object) return 0;
    if (help) {
        char line[kHelpLineSize];
        AreaObjectHelp(line, sizeof line, *u, 50141, 500058);
        hooks.mDrawTopHelpBar(line);
        g_HudState.mCellHelp = 1;
        top += 40;
    }
    const int32_t h = hooks.mDrawSingleAreaEffect(48, top, u->mGetObjectVariant());
    return h > 0 ? h + (top - y) : 0;
}

}  // namespace

// Two slots of up to six skill ids each; an entry of 0 is empty and is skipped when the window is
// drawn.
int16_t g_CrewSkillEntries[2][6] = {};

const stcFieldHudHooks& gFieldHudHooks() { return *g_FieldHudHooks; }
void gSetFieldHudHooks(const stcFieldHudHooks* hooks) {
    // Passing null restores the do-nothing table, so the pointer is never null. The table is not
    // copied and must stay alive while it is set.
    g_FieldHudHooks = hooks != nullptr ? hooks : &kDefaultFieldHudHooks;
}

const stcFieldHudState& gFieldHudState() { return g_HudState; }

// Makes the next panel unit look new to RefreshMoveRange, for use when a range may be out of date
// although the unit has not moved.
void gHudRefresh() { g_HudState.mLastPanelUnit = -1; }

void gHudSetArrivalHeight(float height) { g_HudState.mArrivalHeight = height; }

void gResetFieldHud() {
    // The marker is only hidden, not destroyed, so ShowFacingMarker can use the same animation
    // object again.
    HideFacingMarker();
    ResetState(g_HudState);
}

ChrAnmObj& gFacingMarker() { return g_FacingMarker; }

int32_t gDrawCellEffectInfo(int32_t y) { return CellEffects(y, false); }

int32_t gDrawCellEffectHelp(int32_t y) { return CellEffects(y, true); }

int32_t gDrawCrewSkillWindow(int32_t y) {
    const int32_t cx = gFieldCellOf(g_Cursor.mPos[0]);
    const int32_t cz = gFieldCellOf(g_Cursor.mPos[2]);
    // Cells outside 0 to 78 must be turned away here, because the grid read below does not check
    // its index.
    if (cx < 0 || cx > 78 || cz < 0 || cz > 78) return 0;
    // This grid runs along z first, unlike the cx + 80 * cz numbering in CellEffects, so the two
    // cell numbers cannot be exchanged.
    const int32_t part = g_ShipPartGrid[cx * kShipGridSide + cz];
    for (int32_t slot = 0; slot < 2; ++slot) {
        if (part != slot) continue;
        int16_t skills[6];
        int32_t n = 0;
        for (int16_t skill : g_CrewSkillEntries[slot]) {
            // Closing up the empty entries lists the names without gaps. At most six are copied,
            // which is the size of skills.
            if (skill != 0) skills[n++] = skill;
        }
        if (n == 0) continue;
        const int32_t width = TextLanguage() == 2 ? 332 : 284;
        // The height is 40 for title and border plus 28 per skill, so three skills give 124.
        gDrawWindowFrame(48, y, 35, width, 28 * n + 40, kHudLayer);
        gDrawText(58, y + 6, 30, g_UiColorBlue, gGetText(10252), kHudLayer, 0);
        for (int32_t k = 0; k < n; ++k) {
            char name[64];
            gGetSkillRowName(skills[k], name, sizeof name);
            gDrawText(82, y + 34 + 28 * k, 30, g_UiColorBase, name, kHudLayer, 0);
        }
        // The result says only whether the window was drawn; unlike that of CellEffects it is not
        // a height.
        return 1;
    }
    return 0;
}

void gDrawActionCaption(const char* text, int32_t mode) {
    ++g_HudState.mCaptionsDrawn;
    char caption[64];
    // Mode 2 wraps the text in message 60206, which needs the larger buffer before the result is
    // cut to 62 bytes. A null text becomes an empty one in both modes, because a null argument for
    // %s is undefined.
    if (mode == 2) {
        char formatted[kHelpLineSize];
        gFormatMessageV(formatted, sizeof formatted, gGetText(60206), text != nullptr ? text : "");
        std::snprintf(caption, sizeof caption, "%.62s", formatted);
    } else {
        std::snprintf(caption, sizeof caption, "%.62s", text != nullptr ? text : "");
    }
    gDrawUiPart(0, 250, 27, 35, 460, 48, 10320, kUiColorWhite, kHudLayer, 1);
    const int32_t width = gGetTextWidth(caption, 1.0f);
    // Centres the text in the bar of width 460 that starts at 250: a text 200 wide begins at 250 +
    // 130 = 380.
    gDrawText(250 + (460 - width) / 2, 37, 30, g_UiColorBase, caption, kHudLayer, 0);
}

float gClassIconRow(int32_t) {
    // The icon sheet holds one band for every class: the row of a class the
    // offset table lacks.
    return 37.5f;
}

void gDrawClassIconFrame(int32_t x, int32_t y, uint32_t depth, int32_t width, int32_t height, float scale,
                         int32_t classId, int32_t style, int32_t variant) {
    // The opacity comes from the action strip's state, so icons drawn through this function fade
    // together with the strip.
    const uint32_t alpha = static_cast<uint32_t>(g_HudState.mStripAlpha & 0xFF);
    const int32_t frameColour[4] = {32, 32, 32, static_cast<int32_t>(alpha)};
    // The frame is drawn before the texture is looked up, so it appears even when the class has no
    // icon. A 24 by 24 icon at scale 1 gets a frame of 37 by 30.
    gDrawRect(x - 6, y - 3, depth, static_cast<int32_t>(width * scale) + 13, static_cast<int32_t>(height * scale) + 6,
              frameColour, style);
    clsTovTexture* texture = gGetClassIconTexture(classId, variant);
    if (texture == nullptr) return;
    // Converts the row to a texture position: 37.5 * 3.2 is 120.
    const int32_t v = static_cast<int32_t>(gClassIconRow(classId) * 3.2f);
    tovDrawSprite(x, y, gUiDepth(depth), static_cast<int32_t>(width * scale), static_cast<int32_t>(height * scale),
                  texture, 0, v, 256, 64, gPackColor(128, 128, 128, static_cast<int32_t>(alpha)),
                  static_cast<uint16_t>(kHudLayer * 4096), 1, 1);
}

void gUpdateCursorCellInfo(int32_t mode) { gDrawFieldHud(mode); }

int32_t gDrawFieldHud(int32_t mode) {
    stcBattleWork& w = g_BattleWork;
    // When the HUD is suppressed, nothing below runs, so g_HudState keeps the values of the last
    // frame drawn.
    if (HudFlag(4093) || (w.mHudMode & 1) != 0 || gBattleTaskHooks().mEffectPopupCount() != 0) return 0;
    const stcFieldHudHooks& hooks = *g_FieldHudHooks;
    const int32_t phase = gGetBattlePhase();
    clsCharacter* cursorUnit = gGetCursorUnitObject();
    const bool talk = TalkActive();
    const bool looking = gIsButtonHeldRaw(kTurnButton, 0) || g_FieldPickedUnit >= 0;
    // Both must be cleared before step 7, which may set mCellHelp for step 9 to read.
    g_HudState.mCellHelp = 0;
    g_HudState.mHelpText = 0;

    // 1. What marks the cursor's cell.
    const stcHudCellMarks marks = CursorCellMarks(cursorUnit != nullptr);

    // 2. The facing marker leaves the unit the cursor left.
    if (w.cursorUnit != g_HudState.mLastHoveredUnit) {
        HideFacingMarker();
        g_HudState.mLastHoveredUnit = w.cursorUnit;
    }
    // Has to come before steps 4 and 5, which work on panelUnit. Over an empty cell panelUnit
    // keeps its last value, and those steps go on using that unit.
    if (cursorUnit != nullptr && (phase == BATTLE_PHASE_FIELD || mode == 2)) w.panelUnit = static_cast<int16_t>(w.cursorUnit);

    // 3. The unit under the cursor lowers the windows below the help line.
    const bool placedObject = IsAreaEffectObject(cursorUnit);
    const bool raised = cursorUnit != nullptr && (placedObject || IsTalkClass(cursorUnit) || IsObjectOrPrize(*cursorUnit));
    // For an object or a talk unit the windows start at 67 instead of 27, which leaves room for
    // the help bar above them.
    const int32_t helpTop = raised ? kHelpTopLowered : kHelpTopPlain;
    g_HudState.mHelpTop = helpTop;

    // 4, 5. The panel unit's move range and reach.
    RefreshMoveRange(phase);
    ShowReach(phase);

    // 6. The summary and its committee icons.
    if (cursorUnit != nullptr && (mode == 0 || mode == 2)) {
        if (talk && HudFlag(3400)) {
            // During a talk with flag 3400 the summary moves to the top of the screen, and step 7
            // starts its windows 240 lower to clear it.
            gBattleTaskHooks().mDrawUnitSummary(48, 67, w.cursorUnit, mode);
        } else if (phase != BATTLE_PHASE_COMMAND_SHORTCUT && !(mode == 0 && looking)) {
            gBattleTaskHooks().mDrawUnitSummary(48, 321, w.cursorUnit, mode);
        }
        // While the summary makes room for the reach, the icons go lower.
        if (!IsObjectOrPrize(*cursorUnit)) hooks.mDrawCommitteeIcons(48, mode == 0 && looking ? 461 : 281, w.cursorUnit);
    }

    // 7. The cell's effect windows, the crew skills and the reserved area.
    const int32_t windowTop = helpTop + (talk && HudFlag(3400) ? 240 : 0);
    const int32_t effects = gDrawCellEffectHelp(windowTop);
    // A cell with effect windows 90 high, no start marker and a plain help line puts the crew
    // window at 27 + 90 = 117.
    const int32_t crewTop = windowTop + effects + (marks.mStart ? 40 : 0);
    const int32_t crew = gDrawCrewSkillWindow(crewTop);
    gDrawReservedAreaNotice(gFieldCellOf(g_Cursor.mPos[0]), gFieldCellOf(g_Cursor.mPos[2]), crewTop + (crew != 0 ? 68 : 0));

    // 8. The corner counter, the queue strip, the gauge and the survival count.
    if (!HudFlag(3400)) {
        hooks.mDrawCornerCounter(helpTop, static_cast<int32_t>(gGetStandHeight(g_Cursor.mPos[0], g_Cursor.mPos[2])));
        const bool shown = marks.mSpecial || effects > 0 || crew != 0 || cursorUnit != nullptr;
        // This is only the strip's target. The strip eases toward it over several frames, giving
        // way when the cell has something to show and returning when it has not.
        gDrawActionQueueStrip(shown ? 206 : 0, shown ? 10 : 0, 0);
        if (mode == 0 || mode == 1) {
            const bool low = cursorUnit != nullptr && (placedObject || IsTalkClass(cursorUnit) || IsObjectOrPrize(*cursorUnit));
            const int32_t gaugeY = low ? 147 : 107;
            gBattleTaskHooks().mDrawGaugePanel(686, gaugeY, kHudGaugeDepth);
            if (phase != BATTLE_PHASE_PANEL_CHAIN2) hooks.mDrawSurvivalCounter(gaugeY + 100);
        }
    }

    // 9. The help line at the top.
    if (g_HudState.mCellHelp == 0) {
        char line[kHelpLineSize];
        const int32_t id = CellHelpLine(line, sizeof line, marks, cursorUnit);
        // A composed line returns -1, so the test has to be against 0 and not for a positive id.
        if (id != 0) {
            g_HudState.mHelpText = id;
            hooks.mDrawTopHelpBar(line);
        }
    }

    // 10. The stack chooser.
    bool chooser = false;
    if ((mode == 0 || mode == 2) && w.mCellUnitCount >= 2) {
        int32_t d = 0;
        // In mode 0 the chooser stands at 434 - 124 = 310, or at 282 while the player is looking
        // at the reach, unless the unit there cannot be commanded. Mode 2 keeps it at 434.
        if (mode == 0) d = !looking || (cursorUnit != nullptr && !gIsCommandableUnit(cursorUnit)) ? -124 : -152;
        gDrawStackChooser(StackChooserX(), 434 + d);
        chooser = true;
    }
    // 11. The button guide.
    if (mode == 0 && phase == BATTLE_PHASE_FIELD) {
        hooks.mDrawButtonGuide(0, 0, w.cursorUnit);
        return 0;
    }
    if (chooser) return 0;
    return cursorUnit != nullptr ? 1 : 0;
}

void gDrawActionQueueStrip(int32_t x, int32_t y, int32_t mode) {
    stcBattleWork& w = g_BattleWork;
    // An empty queue also freezes the eased position and opacity, so the next strip starts from
    // where the last one stood.
    if (w.actionCount <= 0) return;
    stcFieldHudState& s = g_HudState;
    // Each call covers 35 percent of the remaining way, cut to a whole number: from 0 toward 206
    // the first step is 72. A gap of 2 or less gives a step of 0, so the strip comes to rest just
    // short of its target.
    s.mStripX += static_cast<int32_t>((x - s.mStripX) * 0.35f);
    s.mStripY += static_cast<int32_t>((y - s.mStripY) * 0.35f);
    // The test for 0 gives full opacity at home and also prevents a division by zero. On the way
    // out the strip fades: half way, at 103 of 206, the value is 128 - 56 = 72.
    s.mStripAlpha = x == 0 ? 128 : 128 - std::abs(s.mStripX * 112 / x);
    int32_t column = s.mStripX + 48;
    const int32_t row = s.mStripY + 27;
    const uint32_t colour = gPackColor(128, 128, 128, s.mStripAlpha);
    // The count is limited because a indexes the queue and mSlotStart alike; the capacity must
    // therefore not exceed the 96 entries of mSlotStart.
    const int32_t count = w.actionCount < kBattleActionQueueCapacity ? w.actionCount : kBattleActionQueueCapacity;
    bool drawn = false;
    int32_t i = 0;
    const auto icon = [](int32_t ix, int32_t iy, uint32_t depth, const clsCharacter& u) {
        gDrawClassIconFrame(ix, iy, depth, kStripIconSize, kStripIconSize, 1.0f, u.mRecord->classId, 7,
                            u.mRecord->variant);
    };
    for (int32_t a = w.actionPos < 0 ? 0 : w.actionPos; a < count; ++a) {
        const stcBattleAction& action = g_BattleActions[a];
        const clsCharacter* actor = gGetBattleUnit(action.mGetActor(0));
        // Skipped actions do not advance i, so the next living actor moves up and takes the front
        // place.
        if (actor == nullptr || !actor->mIsActive() || actor->mRecord == nullptr) continue;
        if (actor->mRecord->hp <= 0) continue;
        if (mode == 0) {
            if (actor->mSide != gGetBattleKindCode()) continue;
            // The list uses the target y directly, while its x still follows the eased position.
            icon(column + 53, y + 62 + 26 * i, 60, *actor);
            // Clearing the slot makes mode 1 play its entry animation from the start when it next
            // shows this action.
            s.mSlotStart[a] = -1;
            ++i;
        } else if (i == 0) {
            // The running action, its combo partners rising from below.
            if (s.mSlotStart[a] != w.actionPos) {
                s.mSlotStart[a] = w.actionPos;
                for (int32_t k = 0; k < 9; ++k) s.mRiseOffset[k] = 100 * (k + 1);
            }
            icon(column + 53, row + 35, 10, *actor);
            // Actor 0 is the one already drawn, so partners start at 1. The limit of 9 matches the
            // size of mRiseOffset.
            for (int32_t k = 1; k < action.mGetActorCount() && k <= 9; ++k) {
                const clsCharacter* partner = gGetBattleUnit(action.mGetActor(k));
                if (partner != nullptr && partner->mRecord != nullptr) {
                    icon(column + 138 + 85 * (k - 1), row + 35 + s.mRiseOffset[k - 1], 10, *partner);
                }
                // Whole-number decay brings the icon to rest: 100, 60, 36, 21, 12, 7, 4, 2, 1, 0.
                s.mRiseOffset[k - 1] = s.mRiseOffset[k - 1] * 60 / 100;
            }
            column += 48;
            ++i;
        } else if (i == 1) {
            // The next action slides in from the right.
            if (s.mSlotStart[a] != w.actionPos) {
                s.mSlotStart[a] = w.actionPos;
                s.mSlideOffset[0] = 95;
                s.mSlideOffset[1] = 30;
            }
            icon(column + 53 + s.mSlideOffset[0], row + 61 + s.mSlideOffset[1], 10, *actor);
            for (int32_t& offset : s.mSlideOffset) {
                // Each frame keeps three quarters of the offset, so 95 becomes 71, 53 and then 39;
                // below 5 it drops straight to 0.
                offset = offset * 75 / 100;
                if (offset < 5) offset = 0;
            }
            column += 48;
            ++i;
        } else {
            // From the third icon on, each stands 48 further right and 26 lower than the one
            // before, so i = 2 is drawn at row + 87.
            icon(column + 53, row + 61 + 26 * (i - 1), 10, *actor);
            column += 48;
            ++i;
        }
        drawn = true;
    }
    // The end pieces need at least one icon. In mode 1 column has moved 48 per icon, so they
    // follow the last one; in mode 0 it has not moved.
    if (drawn) {
        gDrawUiPart(0, column, row, 60, -1, -1, 10307, colour, kHudLayer, 1);
        gDrawUiPart(0, column + 41, row + 20, 60, -1, -1, 10308, colour, kHudLayer, 1);
    }
}

void gDrawStackChooser(int32_t x, int32_t y) {
    const stcBattleWork& w = g_BattleWork;
    const uint32_t language = gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0;
    const bool wide = language == 0 || language == 2;
    if (wide) x -= 48;
    const int32_t width = wide ? 212 : 164;
    gDrawWindowFrame(x, y, 35, width, 73, kHudLayer);
    gDrawText(x + 10, y + 6, 30, g_UiColorBase, gGetText(kStackTitleText), kHudLayer, 0);
    // A negative cycle index means that no choice was made yet, and the first unit of the stack is
    // shown.
    const int32_t chosen = w.mCellCycleIndex < 0 ? 0 : w.mCellCycleIndex;
    g_HudState.mStackChosen = chosen;
    // An index at or past the count asks for unit -1 instead of reading an unused entry of the
    // stack.
    const clsCharacter* u = gGetBattleUnit(chosen < w.mCellUnitCount ? w.mCellUnits[chosen] : -1);
    if (u != nullptr && u->mRecord != nullptr) {
        gDrawKindIcon(x + 20, y + 34, 30, 32, 32, u->mRecord->classId, u->mRecord->variant);
    }
    gDrawButtonIcon(x + width - 104, y + 31, 30, 24, 24, g_UiColorBase, kStackButtonIcon, kHudLayer);
    // The position is shown counting from one, so index 0 in a stack of three is passed as 1 and
    // 3.
    gDrawFraction(x + width - 25, y + 51, 30, g_UiColorBase, chosen + 1, w.mCellUnitCount, 0, kHudLayer);
}
