#pragma once
// The roster item-use window: the field menus' use of a consumable item on a
// roster character. It lists the roster seven rows at a time, lets the
// player pick a character with the keys, a pad or the mouse, applies the
// item, shows what it did in a popup and removes the item; the window closes
// in the frame after a use. Beside it the two tests the battle screens make
// before they let the same items be used. Plain functions over the module's
// state; main thread only.

#include <cstdint>

#include "game/rt560e/rules/gamefuncs/item_use_caps.h"

struct stcCharaRecord;
struct stcItemWork;

inline constexpr int32_t kRosterUseRows = 7;

// The item kinds the window applies: restore HP and SP, add points, add
// experience or levels, raise the eight base stats.
enum : uint8_t {
    kItemKindRestore = 20,
    kItemKindPoints = 27,
    kItemKindLevel = 28,
    kItemKindBaseStats = 29,
};

struct stcRosterUseWindow {
    int32_t mCursor;       // row 0-6 on screen
    int32_t mTop;          // roster index of the first row
    uint8_t mResetRequest; // the next opening starts at cursor 0, top 0
    uint8_t mUsedLastFrame;
    uint8_t mAnnounce;     // unlocked entries wait to be announced
    int32_t mAnnounceFirst;
    int32_t mAnnounceCount;
    stcItemWork* mItem;    // the pending use
    int32_t mList;
    int32_t mIndex;
};
extern stcRosterUseWindow g_RosterUseWindow;

// True for the four kinds above.
bool gIsRosterUseItem(const stcItemWork* item);
// Stores the pending use: the item, its list (0 bag, 1 warehouse) and index.
void gSetRosterUseItem(stcItemWork* item, int32_t list, int32_t index);
// One frame: -1 when the window closes, 0 while it stays.
int32_t gRunRosterUseWindow();
// False for item 7101 on a character above level 9998.
bool gCanUseLevelItemOn(const stcItemWork* item, const stcCharaRecord* chara);
// False for item 7102 on a character whose points are above 9,999,998.
bool gCanUsePointItemOn(const stcItemWork* item, const stcCharaRecord* chara);
