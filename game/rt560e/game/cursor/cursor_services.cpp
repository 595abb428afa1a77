/*
 * Holds the default service table and the single pointer that decides which table callers get.
 * gCursorServices reads that pointer on every call, so a table installed by gSetCursorServices
 * takes effect at the next query.
 */
#include "game/rt560e/game/cursor/cursor_services.h"

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/system/game_buttons.h"

namespace {

bool ButtonHeld(int32_t button) { return gIsButtonHeldRaw(button, 0); }

int32_t ButtonPressed(int32_t button, bool repeat) {
    const int32_t state = gIsButtonPressed(button, 0);
    return repeat || state == 2 ? state : 0;
}

void Stick(int32_t stick, int32_t* x, int32_t* y) {
    *x = gGetStickX(stick, 0);
    *y = gGetStickY(stick, 0);
}

bool NoMouse() { return false; }
bool NoMouseBits(uint32_t) { return false; }
void NoPointer(int32_t* x, int32_t* y) {
    *x = -1;
    *y = -1;
}
void NoClear() {}
bool NotOverCell(int32_t, int32_t) { return false; }
float StandHeight(float x, float z) { return gGetStandHeight(x, z); }

// The height lookup takes the excluded unit by index, so a null unit becomes -1.
float StandHeightScaled(float x, float z, const clsCharacter* excluded, int32_t cell) {
    return gGetStandHeightScaled(x, z, excluded != nullptr ? excluded->mUnitIndex : -1, static_cast<float>(cell));
}

int32_t NoPopups() { return 0; }
int32_t NoFacility(int32_t) { return 0; }
void NoFieldObjects() {}
// The play-record counters of a jump come with the game flow.
void NoJumpCount() {}

// Filled by position, so the entries must keep the order of the struct's fields. NoMouse serves
// twice, for the moved and the in-client query.
const stcCursorServices kDefaults = {
    ButtonHeld, ButtonPressed,  Stick,       NoMouse,        NoMouseBits,       NoPointer, NoMouse, NoClear,
    NotOverCell, StandHeight,   StandHeightScaled, NoPopups, NoFacility,        NoFieldObjects, NoJumpCount,
};

const stcCursorServices* g_Services = &kDefaults;

}  // namespace

const stcCursorServices& gCursorServices() { return *g_Services; }

// Only the pointer is kept, so an installed table must stay alive until it is replaced.
void gSetCursorServices(const stcCursorServices* services) { g_Services = services != nullptr ? services : &kDefaults; }
