#include "game/add/pc/field_walk_hooks.h"

#include "game/add/pc/chara_summary_window.h"
#include "game/add/pc/effect_chara_popups.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/task/field/field_walk.h"

namespace {

int32_t FieldPopupCount() { return g_EffectPopupCount; }
int32_t FieldMessageCount() { return g_EffectMessageCount; }
int32_t FieldCharaPopupCount() { return g_EffectCharaPopupCount; }
void FieldSummary(int32_t x, int32_t y, clsCharacter* unit) { gDrawUnitSummaryWindow(x, y, unit, 0, 0); }
void FieldMenuReset(int32_t mode) { gFieldMenuReset(mode); }
void FieldMessage(int32_t y, int32_t frames, const int32_t colour[4], const char* text1, const char* text2,
                  int32_t delay) {
    gEffectMessageWindowAuto(-1, y, frames, colour, text1, text2, delay);
}
void FieldItemPopup(int32_t y, int32_t frames, const int32_t colour[4], const char* text, const stcItemWork* item) {
    gEffectItemPopup(-1, y, frames, colour, text, item, 0);
}
void FieldNamePopup(int32_t y, int32_t entry) {
    constexpr int32_t kCount = static_cast<int32_t>(sizeof g_GameWork.unlockedClasses / sizeof(stcUnlockedClass));
    if (entry < 0 || entry >= kCount) return;
    gEffectCharaNamePopup(-1, y, &g_GameWork.unlockedClasses[entry], 0);
}

const stcFieldWalkHooks kFieldWalkPc = {FieldPopupCount, FieldMessageCount, FieldCharaPopupCount,
                                        FieldSummary,    FieldMenuReset,    gFieldMenuFlow,
                                        FieldMessage,    FieldItemPopup,    FieldNamePopup};

}  // namespace

void gInstallFieldWalkHooks() {
    gSetFieldWalkHooks(&kFieldWalkPc);
}

void gRemoveFieldWalkHooks() {
    gSetFieldWalkHooks(nullptr);
}
