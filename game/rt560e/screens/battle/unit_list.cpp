/*
 * Runs the list of battle units one frame at a time. gOpenUnitList has to come first, because it
 * stores the map cursor's position for cancel and resets the list position kept in g_BattleWork.
 * Each frame gUnitList rebuilds the list, lets keys and mouse change the row and the top entry,
 * clamps both, moves the map cursor if the chosen entry changed, and then leaves or draws. Drawing
 * and mouse tests rely on the same layout numbers, so a change to one has to reach the other.
 */
#include "game/rt560e/screens/battle/unit_list.h"

#include <cstdio>

#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/traceobj/traceobj.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/battle/battle_list_hooks.h"
#include "game/rt560e/screens/battle/intro_standins.h"
#include "game/rt560e/screens/battle/status_phases.h"

namespace {

constexpr int32_t kUlDecide = 8, kUlCancel = 7;
constexpr uint32_t kUlLeft = 1, kUlLeftHeld = 2, kUlRight = 0x400, kUlWheelUp = 0x200000, kUlWheelDown = 0x400000;
constexpr int32_t kUlSeCursor = 2, kUlSeCancel = 3;
constexpr float kUlGlideFrames = 15.0f;
constexpr int32_t kUlX = 498, kUlRowY = 73, kUlRowH = 28, kUlRowRight = 896;
constexpr int32_t kUlBarY = 67, kUlBarRight = 916;
constexpr int32_t kUlTextX = 508;
constexpr uint32_t kUlTitle = 10251, kUlObjectNumber = 60125, kUlCountName = 60223;
constexpr uint32_t kUlVariantAlone = 60371, kUlVariantKind = 60123, kUlKindTexts = 80442;

bool UlNewPress(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
bool UlMouse(uint32_t mask) { return gCursorServices().mMouseButtons(mask); }

bool UlListed(const clsCharacter& u, int32_t group) {
    // The record is tested before its class is asked. Side 2 is split over two groups by class and
    // the other sides have one group each, so no unit is listed twice.
    if (!u.mIsActive() || u.mRecord == nullptr || u.mRecord->mIsClassFamily370or523()) return false;
    switch (group) {
    case 0: return u.mSide == 0;
    case 1: return u.mSide == 3;
    case 2: return u.mSide == 1;
    case 3: return u.mSide == 2 && u.mRecord->mIsClass5222();
    default: return u.mSide == 2 && !u.mRecord->mIsClass5222();
    }
}

void UlGlideTo(float x, float z) {
    gCallMoveTo(&g_Cursor, x, gGetStandHeight(x, z), z, kUlGlideFrames);
}

// The name of a listed unit as the list shows it.
void UlName(const clsCharacter& u, char* out, size_t size) {
    const stcCharaRecord* r = u.mRecord;
    char name[64];
    gCopyText(name, sizeof name, r->name, kMaxNameText, sizeof r->name);
    if (!gIsObjectUnit(r)) {
        gCopyText(out, size, name);
        return;
    }
    // Under flag 3435 an object with a positive mObjectSub shows a text built from that number in
    // place of its record name. The suffix below then adds mObjectKind plus one, so kind 0 reads
    // as 1.
    if (gCheckGameFlag(3435) != 0 && u.mObjectSub > 0) {
        const char* f = gGetText(kUlCountName);
        gFormatMessageV(name, sizeof name, f != nullptr ? f : "", static_cast<int32_t>(u.mObjectSub));
    }
    char suffix[64];
    const char* f = gGetText(kUlObjectNumber);
    gFormatMessageV(suffix, sizeof suffix, f != nullptr ? f : "", static_cast<int32_t>(u.mObjectKind) + 1);
    std::snprintf(out, size, "%s%s", name, suffix);
}

void UlDraw(const int16_t* list, int32_t n, int32_t visible) {
    stcBattleWork& w = g_BattleWork;
    const stcBattleListHooks& hooks = gBattleListHooks();
    gDrawWindowFrame(kUlX, 27, 35, 414, 40, 7);
    const char* title = gGetText(kUlTitle);
    gDrawText(kUlTextX, 33, 20, g_UiColorBase, title != nullptr ? title : "", 0, 0);
    // Has to agree with barH in gUnitList: 28 for each row plus 12, so eight rows give 236.
    const int32_t frameH = kUlRowH * visible + 12;
    gDrawWindowFrame(kUlX, 67, 35, 398, frameH, 7);
    for (int32_t r = 0; r < visible && w.unitListTop + r < n; ++r) {
        const clsCharacter& u = g_BattleUnits[list[w.unitListTop + r]];
        char name[128];
        UlName(u, name, sizeof name);
        hooks.mNameWithPortrait(kUlTextX, kUlRowY + kUlRowH * r, 20, name, u.mRecord->classId, u.mRecord->modelVariant,
                                u.mSide, r == w.unitListCursor ? 1 : 0);
    }
    gDrawScrollBar(896, 67, 35, 16, frameH, w.unitListTop, visible, n);
    hooks.mScrollArrows(kUlX, 67, 398, frameH, w.unitListTop, visible, n);
    gDrawCursorArrow(kUlTextX, kUlRowY + kUlRowH * w.unitListCursor, 10, 1);
    // An empty list keeps its frames and arrow. Without this return the next line would read a
    // list entry that was never filled.
    if (n <= 0) return;
    clsCharacter& chosen = g_BattleUnits[list[w.unitListTop + w.unitListCursor]];
    gStatusPhaseHooks().mStatusWindow(48, 321, 0, chosen.mRecord, &chosen);
    const int32_t variant = chosen.mGetObjectVariant();
    const int32_t classId = chosen.mRecord->classId;
    if (variant < 0 || (classId >= 4810 && classId <= 4819)) return;
    char effect[128];
    gFormatPassiveSkillText(effect, sizeof effect, variant, 1);
    char text[128];
    const int32_t kind = chosen.mObjectPose;
    if (kind < 0) {
        const char* f = gGetText(kUlVariantAlone);
        gFormatMessageV(text, sizeof text, f != nullptr ? f : "", effect);
    } else {
        const char* f = gGetText(kUlVariantKind);
        // Values 0 to 8 pick consecutive texts, so 3 reads text 80445; a higher one leaves this
        // part of the line empty.
        const char* k = kind <= 8 ? gGetText(kUlKindTexts + static_cast<uint32_t>(kind)) : nullptr;
        gFormatMessageV(text, sizeof text, f != nullptr ? f : "", k != nullptr ? k : "", effect);
    }
    // Ten pixels of margin on each side: a text of 300 gives a box of 320, while one of 200 gives
    // 220 and is widened to 248 when drawn.
    const int32_t width = gGetTextWidth(text, 1.0f) + 20;
    static const int32_t kShade[4] = {0, 0, 0, 64};
    static const int32_t kWhite[4] = {128, 128, 128, 128};
    gDrawRect(48, 281, 35, width > 248 ? width : 248, 40, kShade, 7);
    gDrawText(58, 287, 20, kWhite, text, 0, 0);
}

}  // namespace

int32_t gListBarTop(int32_t pointerY, int32_t barY, int32_t length, int32_t count, int32_t visible) {
    if (length <= 0 || visible <= 0 || count <= visible) return 0;
    // The cast keeps the fraction that integer division would drop. With the bar at 67, 236 long,
    // 20 entries and 8 shown, a pointer at 185 has share 0.5 and picks entry 6; above or below the
    // bar the share is held at 0 or 1.
    double share = static_cast<double>(pointerY - barY) / length;
    share = share < 0.0 ? 0.0 : (share > 1.0 ? 1.0 : share);
    return static_cast<int32_t>(share * (count - visible) + 0.5);
}

int32_t gBuildUnitList(int16_t* out, int32_t capacity) {
    int32_t n = 0;
    // One pass over the units for each group gives the order. When the capacity is reached the
    // rest is left out, so the later groups are the ones cut short.
    for (int32_t group = 0; group < 5; ++group) {
        for (int32_t i = 0; i < kBattleUnitCount && n < capacity; ++i) {
            if (UlListed(g_BattleUnits[i], group)) out[n++] = static_cast<int16_t>(i);
        }
    }
    return n;
}

void gOpenUnitList() {
    stcBattleWork& w = g_BattleWork;
    w.unitListReturnX = g_Cursor.mPos[0];
    w.unitListReturnZ = g_Cursor.mPos[2];
    w.unitListLastSum = -1;
    w.unitListCursor = 0;
    w.unitListTop = 0;
}

void gUnitList() {
    stcBattleWork& w = g_BattleWork;
    int16_t list[kBattleUnitCount];
    const int32_t n = gBuildUnitList(list, kBattleUnitCount);
    const int32_t visible = n < kUnitListRows ? n : kUnitListRows;
    // Taken before any input, to tell further down whether the chosen entry changed. Row 2 with
    // top 3 and row 1 with top 4 both give 5, the same entry, and start no glide.
    w.unitListLastSum = w.unitListCursor + w.unitListTop;
    stcListCursor step{};
    gUpdateListCursor(&step, w.unitListCursor, w.unitListTop, n, kUnitListRows, 0);
    w.unitListCursor = step.mRow;
    w.unitListTop = step.mTop;
    bool decided = UlNewPress(kUlDecide);
    const bool leftDown = UlMouse(kUlLeft);
    // The pointer picks a row only when it moved or was pressed; a mouse at rest would otherwise
    // pull the list cursor back from where the keys put it.
    if (gCursorServices().mMouseMoved() || leftDown) {
        int32_t mx = 0, my = 0;
        gCursorServices().mMousePosition(&mx, &my);
        for (int32_t r = 0; r < visible; ++r) {
            // Rows start at y 73 and are 28 high, so a pointer at y 130 lies in row 2, which
            // covers 129 to 156.
            if (mx < kUlX || mx >= kUlRowRight || my < kUlRowY + kUlRowH * r || my >= kUlRowY + kUlRowH * (r + 1)) continue;
            if (r != w.unitListCursor) gPlaySe(kUlSeCursor);
            w.unitListCursor = r;
            if (leftDown) decided = true;
            break;
        }
    }
    if (UlMouse(kUlWheelUp)) w.unitListTop = w.unitListTop - visible > 0 ? w.unitListTop - visible : 0;
    // Turns a whole page but stops at the last full one: 20 entries with top 8 go to 16, which is
    // cut to 12.
    if (UlMouse(kUlWheelDown)) {
        w.unitListTop += visible;
        if (w.unitListTop + visible >= n) w.unitListTop = n - visible > 0 ? n - visible : 0;
    }
    // A press or a drag on the scroll bar.
    if (leftDown || (UlMouse(kUlLeftHeld) && gCursorServices().mMouseMoved())) {
        // The bar's x range begins where the rows end, so a press on it cannot also count as a
        // decision on a row.
        int32_t mx = 0, my = 0;
        gCursorServices().mMousePosition(&mx, &my);
        const int32_t barH = kUlRowH * visible + 12;
        if (mx >= kUlRowRight && mx < kUlBarRight && my >= kUlBarY && my < kUlBarY + barH)
            w.unitListTop = gListBarTop(my, kUlBarY, barH, n, visible);
    }
    // The cursor never points past the list.
    if (w.unitListTop < 0 || n == 0) w.unitListTop = 0;
    if (w.unitListCursor >= visible) w.unitListCursor = visible > 0 ? visible - 1 : 0;
    if (w.unitListCursor < 0) w.unitListCursor = 0;
    // The list is rebuilt each frame and may have become shorter. With 5 entries, top 2 and row 4
    // point at 6, so the top drops to 0 and the last entry is chosen.
    if (n > 0 && w.unitListTop + w.unitListCursor >= n) w.unitListTop = n - 1 - w.unitListCursor;
    if (n > 0 && w.unitListCursor + w.unitListTop != w.unitListLastSum) {
        const clsCharacter& u = g_BattleUnits[list[w.unitListTop + w.unitListCursor]];
        gCallMoveTo(&g_Cursor, u.mPos[0], u.mPos[1], u.mPos[2], kUlGlideFrames);
    }
    // Tested before decide, so a frame with both takes the map cursor back. Neither way out draws
    // the list.
    if (UlNewPress(kUlCancel) || UlMouse(kUlRight)) {
        gDisableInputThisFrame();
        gPlaySe(kUlSeCancel);
        UlGlideTo(w.unitListReturnX, w.unitListReturnZ);
        gPopBattlePhase();
        return;
    }
    if (decided && n > 0) {
        // No glide is started here: the map cursor keeps the target it was given when the entry
        // was chosen.
        gDisableInputThisFrame();
        gPlaySe(kUlSeCancel);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gSetDirectionInputMode(1);
        return;
    }
    UlDraw(list, n, visible);
}
