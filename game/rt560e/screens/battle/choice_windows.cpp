/*
 * Keeps one current table of drawing and query callbacks, reached through a pointer that starts at
 * a table of do-nothing functions. Callers fetch the table by reference and call its members
 * without null checks on the table, since the setter swaps null for the defaults.
 */
#include "game/rt560e/screens/battle/choice_windows.h"

namespace {

void NoHelpBar(const char*, const int32_t*) {}
void NoNamePlate(int32_t, int32_t, uint32_t, const char*, int32_t, int32_t, int32_t, int32_t) {}
void NoArrows(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void NoForecast(int32_t, int32_t, const clsCharacter*, const int32_t*, int32_t) {}
void NoIcons(int32_t, int32_t, clsCharacter*) {}
bool NotOverCell() { return false; }
void NoItemName(const stcItemWork*, int32_t, int32_t, uint32_t, int32_t) {}
void NoItemPages(const stcItemWork*, int32_t, int32_t, uint32_t) {}
void NoHelpLine(const stcItemWork*, int32_t) {}
void NoMessage(int32_t, int32_t, int32_t, int32_t, int32_t, const int32_t*, const char*, const char*, int32_t) {}
void NoRegister(const stcItemWork*) {}
void NoPreview(const clsCharacter*, const clsCharacter*) {}
void NoSkillPreview(int32_t, int32_t, const stcBattleAction*, const clsCharacter*, const int32_t*, int32_t, int32_t,
                    int32_t) {}
void NoGrid(int32_t, int32_t, int32_t, int32_t) {}
void NoGauge(int32_t, int32_t, uint32_t, int32_t, int64_t, int64_t, const int32_t*) {}
void NoSkillName(int32_t, int32_t, uint32_t, int32_t, int32_t, const char*, const int32_t*) {}
void NoMagicWindow(int32_t, int32_t, const stcCharaRecord*, const stcMagicDatRow*, int32_t) {}

// Filled by position, so the order must follow the struct's members. A member added at the end
// without an entry here would be a null pointer and crash when called.
const stcChoiceWindowHooks kChoiceDefaults = {NoHelpBar,  NoNamePlate, NoArrows,    NoForecast, NoIcons,
                                              NotOverCell, NoItemName, NoItemPages, NoHelpLine, NoMessage,
                                              NoRegister, NoPreview,   NoPreview,   NoHelpBar,
                                              NoSkillPreview, NoGrid,  NoGauge,     NoSkillName, NoMagicWindow};
const stcChoiceWindowHooks* g_ChoiceHooks = &kChoiceDefaults;

}  // namespace

const stcChoiceWindowHooks& gChoiceWindowHooks() { return *g_ChoiceHooks; }
// Stores the address without copying, so the caller's table must outlive its use, and members it
// leaves null are not replaced by defaults.
void gSetChoiceWindowHooks(const stcChoiceWindowHooks* hooks) {
    g_ChoiceHooks = hooks != nullptr ? hooks : &kChoiceDefaults;
}
