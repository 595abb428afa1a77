#pragma once
// The windows, sounds and item popups that the defeat rules announce with,
// and the battle-record services they feed (special-enemy counts). The
// survival score and clock are the survival mode's own (survival_mode.h).
// The sounds are the game's own sound effects, called
// directly; the rest lies above the units, in one replaceable table: the
// message windows and the item popups install theirs.
// Without an installed table the announcements go nowhere and the counts
// are kept in g_SpecialEnemyCounts. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcItemWork;

inline constexpr int32_t kNoticeBlue = 0;
inline constexpr int32_t kNoticeRed = 1;
// The windows' base colour (g_UiColorBase).
inline constexpr int32_t kNoticeBase = 2;

struct stcBattleNoticeHooks {
    // A window of one line (second null) or two, already formatted.
    void (*mWindow)(const char* first, const char* second, int32_t x, int32_t y, int32_t width, int32_t frames,
                    int32_t colour, int32_t delay);
    // An item shown with a text over it, `delay` frames from now.
    void (*mItemPopup)(const stcItemWork* item, const char* text, int32_t x, int32_t y, int32_t frames,
                       int32_t colour, int32_t sound, int32_t delay);
    // Message windows open now.
    int32_t (*mOpenWindowCount)();
    // The next free height and delay index of stacked popups.
    void (*mPopupStagger)(int32_t* y, int32_t* delayIndex);
};

const stcBattleNoticeHooks& gBattleNoticeHooks();
// Null puts the silent defaults back. The game's start-up installs the
// message windows, their count, the stacking slot and the item popups
// (gInstallGameHooks).
void gSetBattleNoticeHooks(const stcBattleNoticeHooks* hooks);

// Through the installed table; a null hook does nothing.
void gShowBattleNotice(const char* first, const char* second, int32_t x, int32_t y, int32_t width, int32_t frames,
                       int32_t colour, int32_t delay);
// The game's sound effect, at once (delay 0 or less) or that many frames
// later.
void gPlayBattleSound(int32_t id, int32_t delay);

// The special-enemy counts 1-4 (32-bit, not capped: ranks 131 or 135, 132 or
// 136, 133-134 or 137-138, and 1000), which the defeat hooks raise and the
// growth screens and the floor tally read, and the special-defeat byte.
extern int32_t g_SpecialEnemyCounts[4];
extern uint8_t g_SpecialDefeatByte;
