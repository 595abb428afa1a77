#pragma once
// The bag and warehouse screen: the party's bag (64 items) on the left and
// the warehouse (999) on the right. Items move between the two one at a
// time or in a run, any two positions are swapped by holding one and
// deciding on the other, a list is sorted, the item help mode cycles, and an
// item decided on twice is used: on a character (through the party list
// window), by starting its talk, or by drawing a reward. One frame of the
// screen, run by the base menu and the base field's bag mode. Main thread
// only.

#include <cstdint>

struct stcItemWork;

inline constexpr int32_t kBagRows = 8;

// -1 when the screen closes or hands over to the party pick, 1 when an item
// started its talk (the menu then closes), 0 otherwise.
int32_t gBagWarehouseScreen();
// The talk key an item's use starts: item 2321 2722000 or 2721000 by
// chance, else with b = id - 2300: b / 10 x 10000 + (b mod 10) x 1000 +
// 2700000 (division truncating toward zero).
int32_t gBagItemTalkKey(uint16_t itemId);
// The x where the side panel's boxes start for the text language.
int32_t gBagPanelLeft();
