/*
 * Forwards battle announcements to a replaceable table of function pointers, while sounds go
 * straight to the sound effect calls. g_Hooks starts at an all-null table and is never null
 * itself, so callers test only the hook they want.
 */
#include "game/rt560e/field/unit/battle_notices.h"

#include "game/rt560e/kit/system/sound_changes.h"

int32_t g_SpecialEnemyCounts[4] = {};
uint8_t g_SpecialDefeatByte = 0;

namespace {

const stcBattleNoticeHooks kSilent = {};
const stcBattleNoticeHooks* g_Hooks = &kSilent;

}  // namespace

const stcBattleNoticeHooks& gBattleNoticeHooks() { return *g_Hooks; }

// The pointer is kept, not a copy, so the table must stay alive while installed.
void gSetBattleNoticeHooks(const stcBattleNoticeHooks* hooks) { g_Hooks = hooks != nullptr ? hooks : &kSilent; }

void gShowBattleNotice(const char* first, const char* second, int32_t x, int32_t y, int32_t width, int32_t frames,
                       int32_t colour, int32_t delay) {
    if (g_Hooks->mWindow != nullptr) g_Hooks->mWindow(first, second, x, y, width, frames, colour, delay);
}

void gPlayBattleSound(int32_t id, int32_t delay) {
    if (delay > 0) gPlaySeDelayed(id, delay);
    else gPlaySe(id);
}
