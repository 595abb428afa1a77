#pragma once
// The small panels the battle, base, facility and unit screens draw: effect
// windows of map cells and geo symbols, the item panel with its pages of
// residents, resident lines, the seat window, a yes/no selector, the
// confirmation dialog of script 17 and a description window. Each draws in the current frame; the
// item's resident page and the geo symbol list's scroll survive between
// frames. Positions on the 960 x 544 screen. Main thread only.

#include <cstddef>
#include <cstdint>

struct stcCharaRecord;
struct stcItemHabit;
struct stcItemWork;

// The page of an item's resident list, shared by the item panel and the
// resident pages.
extern int32_t g_ItemEntryPage;
// The first geo symbol pair the list shows.
extern int32_t g_SymbolListScroll;

// ---- effect windows (effect records by record index: a cell's on plain
// grid maps, a cell group's elsewhere)
// The window of a record's effects, 66 and 67 left out; its height, 0 for
// none (or a negative record).
int32_t gDrawCellEffectWindow(int32_t x, int32_t y, int32_t cell);
// cell >= 0: the record's effects (66 and 67 too) at depth 20; the y below
// the window. cell -1: the geo symbol list; 0.
int32_t gDrawCellEffectList(int32_t x, int32_t y, int32_t cell);
// For a group, or groups 0-8 (group -1): a window of each group's effects,
// or of its emptiness when its cells are on the map; the y below the last.
int32_t gDrawGroupEffectWindows(int32_t x, int32_t y, int32_t group);
// The same in the wide layout, the lines to the right of the title.
int32_t gDrawGroupEffectSummary(int32_t x, int32_t y, int32_t group);
// A window of one effect carried by a geo symbol; 68 (0 for a negative id).
int32_t gDrawSymbolEffectWindow(int32_t x, int32_t y, int32_t effect);
// The distinct (group, effect) pairs of the standing geo symbols, sorted by
// group then effect, packed group * 256 + effect; the number found (at most
// `capacity` stored).
int32_t gCollectGeoSymbolPairs(int32_t* pairs, int32_t capacity);

// ---- items
// The last page of r residents, four to a page: (r - 1) / 4 (0 for none).
int32_t gLastResidentPage(int32_t residents);
// That of the item's used residents.
int32_t gItemEntryLastPage(const stcItemWork* item);
// Types -1, 0 and 3 and others: the value block; 1 and 2 the resident list
// (type 2 opens on page 1 with more than 4 residents); other types page by
// buttons 23 and 24.
void gDrawItemPanel(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth, int32_t type);
// The resident pages panel: buttons 23/24 or a click on it turn the page.
void gDrawItemEntryPages(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth);
// A resident's panel at (x, y), 276 x 128: its personal name (and kind) from
// the name table seeded by the entry, its habit's name (the first HABIT.dat
// row's for an unknown id), value and kind portrait, and text 10514 in blue
// when the entry's flag byte (its random byte) or flag is set and the habit
// id lies outside 200-299, else text 10513 in red. Nothing for null.
void gDrawHabitPanel(int32_t x, int32_t y, const stcItemHabit* entry, int32_t flag);
void gDrawHabitLine(int32_t x, int32_t y, const stcItemHabit* entry);

// ---- seats
// The window of placed seat `seat` (absolute index): its map's title, the
// character on it and the characters on its member seat types. Nothing for
// a hidden seat or an index outside the placed seats; 0.
int32_t gDrawSeatWindow(int32_t seat, int32_t x, int32_t y);
// The members' window of seat index (no screen opens it): nothing when the
// current floor's seat at that index is hidden; 380 wide, a row per member
// of that floor seat's count (at most four), each the character on the
// index's member seat type with its portrait, name and level, or text 10158.
// Answers 0.
int32_t gDrawSeatMembersWindow(int32_t seat, int32_t x, int32_t y);

// ---- music
// A music.dat row (208 bytes): price (s64 at 0), BGM id (u16 at 8), the
// flags a new game gives it (byte 10), title (64 bytes from 11), help text
// (128 bytes from 75), its byte in the music flags (s16 at 204, -1 none).
inline constexpr size_t kMusicRowPrice = 0;
inline constexpr size_t kMusicRowBgmId = 8;
inline constexpr size_t kMusicRowInitialFlags = 10;
inline constexpr size_t kMusicRowTitle = 11;
inline constexpr size_t kMusicRowTitleSize = 64;
inline constexpr size_t kMusicRowHelp = 75;
inline constexpr size_t kMusicRowHelpSize = 128;
inline constexpr size_t kMusicRowFlagIndex = 204;
// A row of BGM id other than 0: its title at (x + 29, y) in the half-width
// font, dark, or shaded when dimmed, and unless noIcon the note icon (109)
// at (x, y), 133 %, white or faded to alpha 48 when dimmed. No row, or one
// of id 0: text 10007 at (x + 24, y).
void gDrawMusicTitle(const uint8_t* row, int32_t x, int32_t y, uint32_t depth, int32_t dimmed, int32_t noIcon);

// ---- characters
// The character's side note beside its panel: the note draws nothing.
void gDrawCharaSideNote(int32_t x, int32_t y, const stcCharaRecord* record, int32_t flags);

// ---- choices
// Buttons 3 and 1 newly pressed each flip the choice; answers it.
int32_t gSelectYesNo(int32_t x, int32_t y, int32_t choice);
// The dialog asking to start script 17, cursor g_FieldConfirmCursor: 1 when
// it closed without starting, 0 otherwise (also once the script started).
extern int32_t g_FieldConfirmCursor;
int32_t gConfirmScriptDialog();

// ---- helpers
bool gIsSpecialMagicFamily(int32_t magicId);
// A titled window of a charhelp.dat row's three lines at scale s.
void gDrawHelpTextWindow(const char* title, const uint8_t* helpRow, int32_t x, int32_t y, float scale);
void gCopyInt4(int32_t destination[4], const int32_t source[4]);
