/*
 * Connects the PC mouse to the map cursor by filling a table of callbacks. The adapters look at
 * g_PcMouse on every call, so the table can be installed before the mouse exists.
 */
#include "game/add/pc/cursor_mouse.h"

#include "game/add/pc/effect_popups.h"
#include "game/add/pc/mouse_over_cell.h"
#include "game/add/pc/pc_mouse.h"
#include "game/rt560e/field/cursor/cursor_services.h"

namespace {

bool Moved() { return g_PcMouse != nullptr && g_PcMouse->mHasMoved(); }
bool Buttons(uint32_t mask) { return g_PcMouse != nullptr && g_PcMouse->mTestButtons(mask); }
void Position(int32_t* x, int32_t* y) {
    *x = g_PcMouse != nullptr ? g_PcMouse->mGetX() : -1;
    *y = g_PcMouse != nullptr ? g_PcMouse->mGetY() : -1;
}
bool InClient() { return g_PcMouse != nullptr && g_PcMouse->mIsCursorInClient(); }
void ClearEvents() {
    if (g_PcMouse != nullptr) g_PcMouse->mClearEvents();
}

// The effect popups, message windows and character popups hold the camera's
// mouse input while any is open.
int32_t OpenPopups() { return gIsEffectPopupActive() ? 1 : 0; }

// Static storage keeps the table valid after the install returns, since its address is handed
// over.
stcCursorServices g_Services;

}  // namespace

void gInstallCursorMouse() {
    gSetCursorServices(nullptr);
    // Copying the table in force after the null call keeps its values for entries not assigned
    // below.
    g_Services = gCursorServices();
    g_Services.mMouseMoved = Moved;
    g_Services.mMouseButtons = Buttons;
    g_Services.mMousePosition = Position;
    g_Services.mMouseInClient = InClient;
    g_Services.mMouseClearEvents = ClearEvents;
    g_Services.mMouseOverCell = gIsMouseOverCell;
    g_Services.mOpenPopups = OpenPopups;
    gSetCursorServices(&g_Services);
}
