/*
 * Supplies the pieces a facility screen puts together in a frame: background, caption plate, money
 * box, cancel step, and the map and ship drawn last. gFacilityBareFrame shows the order they run
 * in, with the shared state and cursor reset when firstCall is 0. A caption type becomes a text id
 * through game flags, map type and room, then a bounded string in the caller's buffer, which is
 * measured to centre its plate. Leaving starts a script and changes no screen here. The base field
 * functions at the end work on the global cursor and camera instead.
 */
#include "game/rt560e/task/facility/facility_frame.h"

#include <cmath>

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/base_field_entry.h"
#include "game/rt560e/task/facility/services/facility_services.h"

char g_ItemShopRoomCaption[64] = {};

namespace {

constexpr int32_t kFacilityCancelButton = 7;
constexpr uint32_t kFacilityMouseRightPress = 0x400;
constexpr int32_t kFacilityLeaveScript = 10;
constexpr int32_t kFacilityBackgroundTexture = 1;
constexpr int32_t kFacilityFullColour[4] = {128, 128, 128, 128};
constexpr float kFacilityDegreesPerRadian = 180.0f / 3.14159265358979f;

// Do-nothing entries, so callers can call a hook without testing it for null. It stands before
// g_FacilityHooks, which starts as a copy of it.
const stcFacilityHooks kFacilityHookDefaults = {
    [](int32_t, int32_t, uint32_t) {},
    [](const char*, const int32_t*, int32_t) -> int32_t { return 0; },
};
stcFacilityHooks g_FacilityHooks = kFacilityHookDefaults;

bool Flag(int32_t n) { return gCheckGameFlag(n) != 0; }
// The text of the one flag most types test: the story's second text when
// flag 3221 is set.
uint32_t By3221(uint32_t set, uint32_t clear) { return Flag(3221) ? set : clear; }

// The text id of a caption type; 0 for no text. Type 0 in a room without a
// text of its own takes text 50159 as a format (kFormatWithFloorItem).
constexpr uint32_t kFormatWithFloorItem = 0xFFFFFFFFu;
// The order of the flag tests decides the text when several flags are set. Type 1 looks at 3221
// before 3413, while type 12 looks at 3413 first, so with both set type 1 gives 50220 and type 12
// gives 50150.
uint32_t CaptionTextId(uint32_t type) {
    switch (type) {
        case 0:
            // Flag 2319 outranks the map type and the room. Without it, map type 0 is settled on
            // the next line, so the room tests apply to the other map types only.
            if (Flag(2319)) return By3221(50226, 50285);
            if (g_GameWork.g_MapType == 0) return Flag(3221) ? 50160 : (Flag(1400) ? 80899 : 50161);
            if (g_CurrentRoomId == 26) return 50157;
            if (g_CurrentRoomId == 33) return 50079;
            return kFormatWithFloorItem;
        case 1: return Flag(3221) ? 50220 : (Flag(3413) ? 50056 : 50275);
        case 2:
            // The inner switch returns in its default too, so with 3413 set flag 3221 has no say
            // for this type: room 87 gives 50312 and an unlisted room 50311.
            if (Flag(3413)) {
                switch (g_CurrentRoomId) {
                    case 86:
                    case 96: return 50004;
                    case 87:
                    case 97: return 50312;
                    case 101: return 50003;
                    default: return 50311;
                }
            }
            return By3221(50219, 50178);
        case 3: return 50198;
        case 4: return By3221(50214, 50078);
        case 5: return 50061;
        case 6: return 50310;
        case 7: return By3221(50215, 50270);
        case 8: return By3221(50216, 50271);
        case 9: return 50107;
        case 10: return By3221(50218, 50274);
        case 11: return 50108;
        case 12: return Flag(3413) ? 50150 : By3221(50217, 50273);
        case 13: return Flag(3221) ? 50213 : (Flag(1400) ? 80942 : 50045);
        case 14: return By3221(50223, 50170);
        case 15: return By3221(50221, 50148);
        case 16: return By3221(50224, 50184);
        case 17: return By3221(50222, 50168);
        case 19: return Flag(1400) ? 80941 : 80064;
        case 20: return By3221(50225, 50277);
        case 21: return By3221(80898, 80866);
        case 22: return By3221(502052, 502051);
        case 24: return 550026;
        case 25: return 550028;
        // Types 18 and 23 end here with the unlisted ones. For 18 the 0 does not matter, because
        // gFacilityCaptionText picks that type out before it looks at the id.
        default: return 0;
    }
}

}  // namespace

const stcFacilityHooks& gFacilityHooks() { return g_FacilityHooks; }

void gSetFacilityHooks(const stcFacilityHooks* hooks) {
    // The table is copied, so the caller's struct need not outlive the call. The two tests below
    // fill null entries from the defaults, which lets a caller install just one hook.
    g_FacilityHooks = hooks != nullptr ? *hooks : kFacilityHookDefaults;
    if (g_FacilityHooks.mDrawMoneyBox == nullptr) g_FacilityHooks.mDrawMoneyBox = kFacilityHookDefaults.mDrawMoneyBox;
    if (g_FacilityHooks.mDrawBottomHelpBar == nullptr)
        g_FacilityHooks.mDrawBottomHelpBar = kFacilityHookDefaults.mDrawBottomHelpBar;
}

void gFacilityReset() {
    g_FacilityState = 0;
    g_FacilityCursor = {0, 0};
    gSetDirectionInputMode(2);
}

void gFacilityBackground() { gBgDrawFullScreenTexture(kFacilityBackgroundTexture, kFacilityFullColour); }

void gFacilityDrawTail(bool shipParts) {
    g_HexMap.mUpdate();
    g_HexMap.mDraw(0);
    g_PirateShip.mUpdate(g_PirateShipShown);
    g_PirateShip.mDrawParts(shipParts ? g_PirateShipShown : 0);
}

bool gFacilityLeaveOnCancel(bool acceptMouse) {
    bool cancel = gIsButtonPressed(kFacilityCancelButton, 0) == 2;
    // The mouse is asked only when the button did not already cancel, and its hook may be null, in
    // which case the button is the one way out.
    if (!cancel && acceptMouse) {
        const stcCursorServices& s = gCursorServices();
        cancel = s.mMouseButtons != nullptr && s.mMouseButtons(kFacilityMouseRightPress);
    }
    if (!cancel) return false;
    gDisableInputThisFrame();
    // Undoes the mode 2 that gFacilityReset set, so direction input is back in its other mode once
    // the facility is left.
    gSetDirectionInputMode(1);
    gStartScript(kFacilityLeaveScript, nullptr);
    gPlaySe(3);
    return true;
}

const char* gFacilityCaptionText(uint32_t type, char out[kFacilityCaptionSize]) {
    const uint32_t id = CaptionTextId(type);
    const char* text = "";
    char formatted[kFacilityCaptionSize * 2] = {};
    // Must come before the id tests: type 18 has id 0 and would otherwise end up with the empty
    // text.
    if (type == 18) {
        text = g_ItemShopRoomCaption;
    } else if (id == kFormatWithFloorItem) {
        // The room's caption names the floor's item (its name field, cut at
        // its end even without a terminator).
        char name[64] = {};
        gCopyText(name, sizeof name, g_GameWork.g_ItemWorldItem.name, kMaxNameText, sizeof g_GameWork.g_ItemWorldItem.name);
        gFormatMessageV(formatted, sizeof formatted, gGetTextOrEmpty(50159), name);
        text = formatted;
    } else if (id != 0) {
        text = gGetTextOrEmpty(id);
    }
    // Lookup, formatted and room texts all pass through this one bounded copy, so the result fits
    // `out` even when `formatted`, at twice the size, is full.
    gCopyText(out, kFacilityCaptionSize, text, kFacilityCaptionSize - 2);
    return out;
}

void DrawFacilityCaption(uint32_t type, int32_t plateDepth, int32_t textDepth) {
    char caption[kFacilityCaptionSize];
    gFacilityCaptionText(type, caption);
    // Splits the spare width evenly: a text 206 pixels wide starts at x 300. One wider than 806
    // gives a negative x and runs out over the left edge.
    const int32_t x = (806 - gGetTextWidth(caption, 1.0f)) / 2;
    gDrawCaptionPlate(x, -1, caption, static_cast<uint32_t>(plateDepth), static_cast<uint32_t>(textDepth));
}

void gDrawFacilityTopCaption(const char* text) {
    const char* shown = text != nullptr ? text : "";
    // The 20 extra pixels are 10 on either side of the text. A 200 pixel text gives a 220 pixel
    // window at x 360, with the text at 370.
    const int32_t width = gGetTextWidth(shown, 1.0f) + 20;
    const int32_t x = (940 - width) / 2;
    gDrawWindowFrame(x, 27, 30, width, 40, 7);
    gDrawText(x + 10, 33, 20, g_UiColorBase, shown, 7, 0);
}

void gFacilityBareFrame(int32_t firstCall, uint32_t captionType) {
    if (firstCall == 0) gFacilityReset();
    gFacilityBackground();
    DrawFacilityCaption(captionType, 35, 20);
    g_FacilityHooks.mDrawMoneyBox(724, 432, 35);
    // The result is dropped on purpose of a complete picture: the frame that starts the leave
    // script still gets its map and ship drawn below.
    gFacilityLeaveOnCancel();
    gFacilityDrawTail();
}

// ---------------------------------------------------------------- base field

void gBaseFieldReset() { gLeaveBaseField(&g_BaseField); }

void gBaseFieldCursorStep() {
    // Cleared before the early returns, so a talk or an open popup does not leave the avatar with
    // last frame's velocity. The vertical part, mVel[1], is left alone.
    g_Cursor.mVel[0] = 0.0f;
    g_Cursor.mVel[2] = 0.0f;
    if (script.mIsTalkActive()) return;
    const stcCursorServices& s = gCursorServices();
    if (s.mOpenPopups != nullptr && s.mOpenPopups() != 0) return;
    // The avatar walks by the direction input or toward a click.
    g_Cursor.mUpdate();
    const clsGameCamera camera = g_GameCamera;
    g_Cursor.mMouseDrag(&camera);
}

void gSaveFieldView() {
    int16_t* view = g_GameWork.baseFieldPos;
    // The casts cut toward zero, so a pitch of 30.9 degrees is saved as 30 and -30.9 as -30. Going
    // through int32_t first keeps the float conversion itself in range for angles an int16_t could
    // not hold.
    view[0] = static_cast<int16_t>(static_cast<int32_t>(g_GameCamera.mAngles[0] * kFacilityDegreesPerRadian));
    view[1] = static_cast<int16_t>(gRoundSavedYaw(g_GameCamera.mAngles[1] * kFacilityDegreesPerRadian));
    view[2] = g_GameWork.g_CameraDistance;
    // The position is cut to whole units, 12.75 becoming 12, so a restored avatar can stand up to
    // a unit away from where it was. The height, mPos[1], is not saved.
    view[3] = static_cast<int16_t>(static_cast<int32_t>(g_Cursor.mPos[0]));
    view[4] = static_cast<int16_t>(static_cast<int32_t>(g_Cursor.mPos[2]));
}
