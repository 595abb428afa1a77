#pragma once
// The cabinet of the base field: one post per MinistryMap.dat row, the
// first the head post, each held by at most one roster character (the game
// work's ministry posts, `worldBlock`). Three kinds of special post keep a
// full copy of their holder's record in the game work. The screens are
// modes of the base field: the post screen (210) with its head box and a
// list of three boxes, the pickers that fill a post (200, 205, 206, 211),
// the title entry (204), the emblem choice of the first special kind (183)
// and the closing display of the cabinet (201, 203, 212); mode 213 builds
// the list and opens the post screen. Main thread only.

#include <cstddef>
#include <cstdint>

struct stcBaseField;
struct stcCharaRecord;

enum : int32_t {
    kBaseModeMinistryEmblem = 183,
    kBaseModeMinistryAppointFirst = 200,
    kBaseModeMinistryDisplay = 201,
    kBaseModeMinistryDisplayAfterPopup = 203,
    kBaseModeMinistryTitle = 204,
    kBaseModeMinistryAppointSecond = 205,
    kBaseModeMinistryAppointThird = 206,
    kBaseModeMinistryScreen = 210,
    kBaseModeMinistryAppointOrdinary = 211,
    kBaseModeMinistryDisplayWait = 212,
    kBaseModeMinistryOpen = 213,
};

// MinistryMap.dat rows (186 bytes): the post id word at 0 (the row's place
// in the table), the name at 2, the lock flag at 34 (a game flag; while it is
// set the post is left out), the kind byte at 48 (0 ordinary, 1-3 special),
// the description at 49 and the passive skill at 178.
namespace MinistryRow {
inline constexpr size_t kId = 0, kName = 2, kNameSize = 32, kLockFlag = 34, kKind = 48, kText = 49;
inline constexpr size_t kTextSize = 129, kSkill = 178, kSize = 186;
}  // namespace MinistryRow

inline constexpr int32_t kMinistryListCapacity = 32;
inline constexpr int32_t kMinistryEmblemCount = 11;
inline constexpr int32_t kMinistryVisibleRows = 3;

// The list of the screens: entry 0 the head post (the table's first row).
extern const uint8_t* g_MinistryPostList[kMinistryListCapacity];
extern int16_t g_MinistryPostCount;
// The screen cursors: the list row, the column (0 the head box, 1 the list),
// the scroll and the emblem row.
extern int32_t g_MinistryRow;
extern int32_t g_MinistryColumn;
extern int32_t g_MinistryScroll;
extern int32_t g_MinistryEmblemRow;
// Set when a holder or a special copy changed since the list was built.
extern uint8_t g_MinistryPostsChanged;
extern uint8_t g_MinistrySpecialChanged;

// ---- Rows and the game work's special copies
// The post id of a row (its id word; 32 or more names no post).
int32_t gMinistryPostId(const uint8_t* row);
int32_t gMinistryPostKind(const uint8_t* row);
int32_t gMinistryPostLockFlag(const uint8_t* row);
// The name and description of a row as texts (cut at their fields' ends).
void gMinistryPostName(const uint8_t* row, char* out, size_t size);
void gMinistryPostText(const uint8_t* row, char* out, size_t size);
// The copy of special kind 1-3 (null for any other kind), its in-use byte and
// holder-id word; the emblem byte of kind 1.
stcCharaRecord* gMinistrySpecialCopy(int32_t kind);
void gClearMinistrySpecialCopy(int32_t kind);
// Whether the copy of special kind 1-3 is in use (false for any other kind).
bool gIsSpecialPostCopyInUse(int32_t kind);
uint8_t gGetMinistryEmblem();
// The list entry the cursors point at (0 in column 0, 1 + scroll + row in
// column 1) and its row (null when past the list).
int32_t gMinistryCurrentEntry();
const uint8_t* gMinistryCurrentRow();
// The roster index of the holder of the current post, -1 when none.
int32_t gMinistryCurrentHolder();

// ---- Screens
// Builds the list (every row whose lock flag is clear; with heldOnly only
// the posts that have a holder), drops holders who left the roster with
// their special copies, resets the base menu and pushes 210.
void gBuildMinistryPostList(stcBaseField* field, int32_t heldOnly);
void gMinistryScreenStep(stcBaseField* field);
void gMinistryScreenDraw(stcBaseField* field);
void gMinistryButtonsDraw(stcBaseField* field);
// Modes 200, 205 and 206: a special post filled from the roster picker.
void gMinistryAppointStep(stcBaseField* field);
// Mode 211: an ordinary post filled from the roster list.
void gMinistryAppointOrdinaryStep(stcBaseField* field);
// Mode 204: the chosen character's title.
void gMinistryTitleEntryStep(stcBaseField* field);
// Mode 183: the emblem of the first special kind.
void gMinistryEmblemStep(stcBaseField* field);
// The number of emblems offered to the holder of the current post: 11 for
// a class of weapon kind 1, else 10.
int32_t gMinistryEmblemRows();
// The cabinet display: the held posts laid out in up to three rows, each
// holder's name with its post's, and script 2209.
void gShowMinistryDisplay(stcBaseField* field, int32_t withPlayers);
void gMinistryDisplayStep(stcBaseField* field);

// Where position j of the display's rows puts a post: the x offset, the
// text y, the depth, the facing and the row's offset.
struct stcMinistrySpot {
    int32_t xOffset;
    int32_t textY;
    int32_t depth;
    int32_t facing;
    int32_t rowOffset;
};
// The spots of the first n list entries in list order (the front row first);
// 0 for n of 0 or above 14.
int32_t gMinistryDisplaySpots(int32_t n, stcMinistrySpot* out);

// One portrait of the display with its tags in play slot `slot` (0-31):
// the class's character.dat row gives the figure; a class without a row
// has none.
void gMakeMinistryPortrait(stcBaseField* field, int32_t slot, int32_t classId, int32_t pose, int32_t x, int32_t y,
                           int32_t depth, int32_t facing);
// The offset and scale of a portrait's tag of kind 0-5 for animation id a.
struct stcMinistryTagPlace {
    int32_t dx;
    int32_t dy;
    float scale;
};
stcMinistryTagPlace gMinistryTagPlace(int32_t animId, int32_t kind);
// The first tag's kind for animation id a, -1 when it is drawn by lot.
int32_t gMinistryTagKind(int32_t animId);
// The display's 96 portrait players (portrait, first tag, second tag per
// slot) and its 2 frame players are released and nulled.
void gReleaseMinistryPlayers();
// Players in use (for the display's tests).
int32_t gCountMinistryPlayers();

// The frame step of the base field for the ministry modes; false for any
// other mode.
bool gMinistryModeStep(stcBaseField* field, int32_t mode);
