/*
 * Keeps a pointer to the service table in force; it starts at the do-nothing defaults, so the
 * getter dereferences it without a null test. An installed table is not copied and must outlive
 * its use.
 */
#include "game/rt560e/field/cursor/cursor_services.h"


namespace {

bool NoMouse() { return false; }
bool NoMouseBits(uint32_t) { return false; }
void NoPointer(int32_t* x, int32_t* y) {
    *x = -1;
    *y = -1;
}
void NoClear() {}
bool NotOverCell(int32_t, int32_t) { return false; }
int32_t NoPopups() { return 0; }

const stcCursorServices kDefaults = {
    NoMouse, NoMouseBits, NoPointer, NoMouse, NoClear, NotOverCell, NoPopups,
};

const stcCursorServices* g_Services = &kDefaults;

}  // namespace

const stcCursorServices& gCursorServices() { return *g_Services; }

void gSetCursorServices(const stcCursorServices* services) { g_Services = services != nullptr ? services : &kDefaults; }
