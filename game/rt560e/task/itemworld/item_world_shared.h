#pragma once
// The machinery the item-world gate's sub-screens share: the gate's state
// record, its lists' entries and the scripts it starts, input, popups, the
// pair of item lists with their help window, and the yes/no window.

#include <cstdint>

struct stcItemHabit;
struct stcItemWork;

// The gate's state record (one for the whole run: g_SubscreenMenuState,
// itemworld/item_world_gate.h).
struct stcSubscreenMenuState {
    // Per list: 0 bag, 1 warehouse (sub-screens 1-4); 0 bag, 1 habit
    // storage, 2 warehouse (5 and 6).
    int32_t cursor[3];
    int32_t top[3];
    int32_t targetCursor[2];
    int32_t targetTop[2];
    int32_t subCursor;
    int32_t subTop;
    int16_t habitIndex[64];
    int16_t habitIndexCount;
    int16_t blockList[64];
    int16_t blockCount;
    int32_t listIndex;
    int32_t targetListIndex;
    int32_t menuCursor;
    int32_t subscreen;
    int16_t confirmFlag;
    int32_t transferPhase;
    int32_t raidPhase;
    int32_t entryPhase;
    int32_t sortRequest;
    int16_t itemCountAtEntry[2];
    int16_t listCapacity[2];
    int8_t menuEntries[6];
    uint8_t menuEntryCount;
    int16_t crewCursor;
    int16_t storagePhase;
    int16_t storageListCapacity[3];
    int32_t habitCursor;
    int32_t pairRelation;
};

// The rows a list shows.
inline constexpr int32_t kListRows = 8;
// The event scripts the screen starts: back to the base, into the dungeon.
inline constexpr uint32_t kLeaveFacilityScript = 10;
inline constexpr uint32_t kEnterDungeonScript = 13;

// The entry of a list (0 bag, 1 warehouse); null past its capacity.
stcItemWork* gGateListItem(int32_t list, int32_t entry);

namespace ItemWorldGate {

inline constexpr uint32_t kLeftPress = 0x1, kLeftHold = 0x2, kRightPress = 0x400, kMiddlePress = 0x100000;
inline constexpr uint32_t kWheelUp = 0x200000, kWheelDown = 0x400000;
inline constexpr int32_t kRow = 28;
inline constexpr int32_t kPopupY = 164, kLowPopupY = 246;
inline constexpr int32_t kDarkRed[4] = {64, 16, 16, 128};
inline constexpr int32_t kDarkBlue[4] = {16, 16, 64, 128};
inline constexpr int32_t kGreyArrow[4] = {128, 128, 128, 64};

// A game button newly pressed (not a repeat), and pressed or repeating.
bool Pressed(int32_t button);
bool PressedOrHeld(int32_t button);
bool Mouse(uint32_t mask);
bool MouseMoved();
bool MouseAt(int32_t* x, int32_t* y);
bool MouseIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
bool ClickIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void ClearMouse();
bool PopupShown();
void Consume();
uint32_t Language();
bool LanguageEnOrFr();
void Popup(int32_t y, int32_t frames, const int32_t colour[4], int32_t text1, int32_t text2);
void PopupText(int32_t y, int32_t frames, const int32_t colour[4], const char* text1, const char* text2);
const char* Text(int32_t id);

// Rows of 28 px from y0 between x0 and x1: when the pointer moved or the
// left button went down over row r, r becomes the cursor (sound effect 2
// when it changed); true when the left button went down there.
bool HoverRows(int32_t* cursor, int32_t x0, int32_t x1, int32_t y0, int32_t rows);
// Up (button 3) and down (button 1) pressed or repeating move the cursor
// over `count` rows with wrap-around and sound effect 2; landing on the
// first row going up or the last going down resets the buttons.
void WrapCursor(int32_t* cursor, int32_t count);

// The capacity and the count of list 0 (bag) or 1 (warehouse).
int32_t ListCapacity(int32_t list);
bool BothListsEmpty();

// The outcome of one frame of the item-list pair's choosing phase.
struct stcPairInput {
    bool mDecide = false;
    bool mCancel = false;
};
// The choosing phase of sub-screens 1-4 on cursor/top/listIndex: cursor,
// mouse rows and help rows, wheel, scroll bar, sort key, sort, cancel,
// list switch. Decide and cancel are reported, not acted on.
stcPairInput UpdateListPair(stcSubscreenMenuState* s, int32_t step);
// The choosing phase as sub-screens 1-4 run it: the pair's input and its
// pending sort; cancel returns to the top menu (sound effect 3); true when
// an entry was decided.
bool ChooseFromListPair(stcSubscreenMenuState* s, int32_t step);
// Runs a pending sort of the current list.
void RunPendingSort(stcSubscreenMenuState* s);
// The wheel on a list view: top moves by `rows`, held to 0..total - rows.
void WheelList(int32_t* top, int32_t total, int32_t rows);
// The scroll track click/drag rule: true when it set *top.
bool ScrollTrack(int32_t x0, int32_t x1, int32_t y0, int32_t length, int32_t rows, int32_t total, int32_t* top);

// The item-list pair's windows at x 48 + step * i, rows from tops[i].
using DimRule = bool (*)(const stcItemWork& item);
void DrawListWindows(int32_t step, const int32_t tops[2], DimRule dim, uint32_t titleDepth, uint32_t rowDepth);
void DrawListCursor(int32_t step, int32_t list, int32_t top, int32_t cursor, bool translucent);
void DrawPairHelpWindow(const stcSubscreenMenuState* s);
void DrawHelpBar(const char* text, int32_t halfWidth);
void DrawItemPages(const stcItemWork* item, uint32_t depth);
void DrawWindow(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h);
void DrawTextAt(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], const char* text);
void DrawScrollArrows(int32_t x, int32_t y, int32_t w, int32_t h, int32_t top, int32_t visible, int32_t total);

// The yes/no window of title text `title`: 1 yes, -1 no, 0 neither.
int32_t UpdateYesNo(int32_t title);
void DrawYesNo(int32_t title);
// The three-line confirmation of a merge: yes and no rows at y 204 and 232
// of a window at x; its width.
int32_t MergeConfirmWidth();
void DrawMergeConfirm(int32_t x, int32_t w);

// A habit entry's display name and portrait class from the random-name
// data; the HABIT.dat name when that data holds none.
const char* HabitDisplayName(const stcItemHabit& entry, int32_t* classId, char* out, int32_t size);

}  // namespace ItemWorldGate
