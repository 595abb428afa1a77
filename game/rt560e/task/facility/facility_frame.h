#pragma once
// What the base's facility screens share: the state value and list cursor
// several of them use, the frame of a facility task (first-call reset,
// background, the screen's own step, the map and ship draw tail), the way a
// facility is left (event script 10 decides where the game goes; the task
// itself asks for no switch), the caption at the top of the screen, and the
// base field's view save, reset and cursor step that live beside them.
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/game/game_work.h"

// The shared state value and list cursor live with the facility services
// (game/rt560e/task/facility/services/facility_services.h).

// The room of the current random floor (a room.dat kind; 0 outside the
// random floors), which the captions read. The room drawn for the next
// floor sets it and the base field's set-up clears it. No rule places the
// byte in the game work, so it takes byte 96 of the first reserve, which
// nothing else reads.
inline uint8_t& g_CurrentRoomId = g_GameWork.reserveA[47];

// The PC layer's draws a facility screen uses. Installed by the game's hook
// set-up (gInstallGameHooks); the defaults draw nothing.
struct stcFacilityHooks {
    // The party's money in its 188 x 45 box (gDrawMoneyBox).
    void (*mDrawMoneyBox)(int32_t x, int32_t y, uint32_t depth);
    // The help line at y 477 (gDrawBottomHelpBar).
    int32_t (*mDrawBottomHelpBar)(const char* text, const int32_t colour[4], int32_t halfWidth);
};
const stcFacilityHooks& gFacilityHooks();
// Null puts the defaults back.
void gSetFacilityHooks(const stcFacilityHooks* hooks);

// ---- The frame ----
// The reset of a facility's first call: shared state and cursor 0, stick
// deflections count as direction presses (input mode 2).
void gFacilityReset();
// The facility background (resource texture 33 over the screen, at full
// intensity) while backgrounds are enabled.
void gFacilityBackground();
// The draw tail of every facility frame: the terrain's update and draw (yaw
// 0), then the ship's update with the shared ship switch and its parts'
// draw (with the switch, or nothing when `shipParts` is false).
void gFacilityDrawTail(bool shipParts = true);
// The leave step of a facility's top state: on a newly pressed cancel (or,
// with `acceptMouse`, the right button's press) the frame's input is
// consumed, input mode 1 comes back, event script 10 starts and the cancel
// sound plays; true then. The task stays current until the script changes
// the screen.
bool gFacilityLeaveOnCancel(bool acceptMouse = true);

// The caption texts' buffer: 127 bytes and the terminator.
inline constexpr size_t kFacilityCaptionSize = 128;
// The caption of a facility type (0-25) into `out`: the type's game text,
// chosen by game flags, the map kind and the current room; a type outside
// 0-25 or without a row gives "". A text of more than 126 bytes is reported
// ("max > len") and cut between characters. Returns `out`.
const char* gFacilityCaptionText(uint32_t type, char out[kFacilityCaptionSize]);
// The caption plate with the type's text, centred over the 806 pixels left
// of the money box at the top of the screen.
void DrawFacilityCaption(uint32_t type, int32_t plateDepth, int32_t textDepth);
// A screen's own caption: a window centred at the top (y 27, the text's
// width + 20 wide, 40 high, depth 30) with the text 10 pixels in (depth 20).
void gDrawFacilityTopCaption(const char* text);
// The item shop's caption of its special room (type 18), kept here until the
// item shop sets it.
extern char g_ItemShopRoomCaption[64];

// One frame of a facility that has no screen of its own yet: the frame with
// its caption and the money box, left by cancel.
void gFacilityBareFrame(int32_t firstCall, uint32_t captionType);

// ---- Base field steps ----
// The base field's reset of its field state (scene taken down, avatar back
// at the saved field position).
void gBaseFieldReset();
// The base field's cursor step: the avatar's movement of the frame cleared;
// then, while no talk runs and no popup is open, the avatar moved by the
// direction input or the pointer, and the mouse drag at the screen edges
// applied with a copy of the game camera.
void gBaseFieldCursorStep();
// The field view into the game work's five words: camera pitch (whole
// degrees), yaw rounded to a multiple of 45, the camera distance, the
// avatar's x and z.
void gSaveFieldView();
