#pragma once
// What the screens outside the menu group call of its screens: the name
// entry's starters, its frame and its answer, the base field's title entry,
// the survival-attack entry that the pirate-ship editor runs as one of its
// states, and the dungeon list's state and entry mode. Defined by the menu
// group's own screens. Main thread only.

#include <cstdint>

struct stcCharaRecord;

// ---- The name entry
// Results of gRunNameEntry (0: still open).
inline constexpr int32_t kNameEntryDecided = 1;
inline constexpr int32_t kNameEntryCancelled = 2;
// Starters of a character's and of an item's name (see task/menu/name_entry.h
// for what every starter does).
void gStartCharaNameEntry(int32_t id, const char* text);
void gStartNameEntry(int32_t id, const char* text);
void gSetNameEntryMode(int32_t mode);
// The text as the battle end resets it.
void gNameEntryClearText();
const char* gNameEntryText();
// One frame: 0 open, 1 decided, 2 cancelled.
int32_t gRunNameEntry();
// The base field's title entry (mode 204): prepared with the character's
// title, then run every frame; on decide the entered text becomes the
// title. Answers non-zero once finished.
void gPrepareTitleEntry(const stcCharaRecord* record);
int32_t gRunTitleEntry(stcCharaRecord* record);

// ---- The survival-attack entry
struct stcSurvivalEntryState {
    int32_t mMenuCursor;
    int32_t mCrewCursor, mCrewTop;
    // The two item lists: 0 bag (64 entries), 1 warehouse (999).
    int32_t mListCursor[2], mListTop[2];
    int32_t mActiveList;
    int32_t mSortPending;
    int32_t mMode;
    int16_t mConfirmShown;
    int32_t mStep;
    // A run was started from the confirmation; it takes no more input.
    uint8_t mStarted;
};

stcSurvivalEntryState* gSurvivalEntryGetState();
void gSurvivalEntryReset(stcSurvivalEntryState* state);
// One frame: -1 once the screen is left (mode 8), else 0.
int32_t gSurvivalEntryFrame(stcSurvivalEntryState* state);
// Releases the pirate ship's side models and resets its part slots from
// the ship part table: the stage commands' release, reached through a hook
// the game's start-up installs (gInstallGameHooks); unset, nothing happens.
void gResetPirateShipParts();

// ---- The dungeon list
inline constexpr int32_t kDungeonListCapacity = 256;
// Areas 0-99 hold up to 20 maps each.
inline constexpr int32_t kDungeonAreaCount = 100;
inline constexpr int32_t kDungeonMapsPerArea = 20;

struct stcDungeonListState {
    int32_t mKind;      // 0 the normal list, 1 maps unlocked by flags 5301-5599
    int32_t mMode;      // entry mode 0, 1 (back from a battle) or 2 (inactive)
    int32_t mScreen;    // kDungeonScreen...
    int32_t mSubState;  // areas: 0 input, 1 chosen, 2 online area; stages: 0 input, 1 confirmation
    int32_t mFrames;    // since an area was chosen
    int32_t mConfirmCursor[2];  // 0 yes, 1 no
    int32_t mAreaRow, mAreaTop;
    int32_t mStageRow, mStageTop;
    int16_t mStages[kDungeonListCapacity];  // map record indexes of the selected area
    int16_t mStageCount;
    int16_t mAreas[kDungeonListCapacity];  // areas (id / 100 - 1), ascending
    int16_t mAreaCount;
    int16_t mAreaMapCounts[kDungeonListCapacity];
    int16_t mAreaUnvisited[kDungeonListCapacity];
    int16_t mAreaNotes[kDungeonListCapacity];
    uint8_t mReturnFlag;  // an area was chosen and the area list not left since
    // The listed maps noted under each area while the area list is built.
    int16_t mAreaMaps[kDungeonAreaCount][kDungeonMapsPerArea];
    uint8_t mAreaMapTotal[kDungeonAreaCount];
};

// The one state, zero at start.
stcDungeonListState* gGetDungeonListState();
void gDungeonListSetMode(stcDungeonListState* state, int32_t mode);
