#pragma once
// The event viewer: task 50 builds the pages of viewable events from
// EventViewer.dat once, task 51 shows the pages, the events of a page, asks
// for confirmation and replays the chosen event as a talk sequence, then
// shows the event list again. Both are entered by event scripts; the viewer
// leaves through event script 10 or 2100. Main thread only.

#include <cstdint>

inline constexpr int32_t kEventViewerPageCapacity = 32;
inline constexpr int32_t kEventViewerEntriesPerPage = 48;
inline constexpr int32_t kEventViewerFlagSlots = 4;

// One event of a page.
struct stcEventViewerEntry {
    uint16_t mRow;
    int32_t mTalk;
    const char* mText;  // the row's name (row + 8)
    uint8_t mSetCount;
    uint8_t mClearCount;
    uint16_t mSetFlags[kEventViewerFlagSlots];
    uint16_t mClearFlags[kEventViewerFlagSlots];
};
static_assert(sizeof(stcEventViewerEntry) == 40);

// One page of the page list.
struct stcEventViewerPage {
    uint16_t mTitleRow;  // page - 1
    uint8_t mPage;       // 1-32
    const char* mTitle;  // the title row's text, null when the table has no such row
    uint16_t mCount;
};

// Viewer states.
inline constexpr uint8_t kEventViewerPages = 1;
inline constexpr uint8_t kEventViewerLeave = 2;
inline constexpr uint8_t kEventViewerPageChosen = 3;
inline constexpr uint8_t kEventViewerEvents = 4;
inline constexpr uint8_t kEventViewerConfirm = 5;
inline constexpr uint8_t kEventViewerFadeOut = 6;
inline constexpr uint8_t kEventViewerReplay = 7;
inline constexpr uint8_t kEventViewerReplaying = 8;

struct stcEventViewerState {
    uint8_t mState;
    int32_t mChosenEvent;
    int32_t mChosenPageIndex;
    int32_t mChosenPage;  // page number - 1
    int32_t mPageCount;
    uint8_t mAnswer;  // 1 yes, 0 no
    uint8_t mLeaving;
    int16_t mPageRow, mPageTop;
    int16_t mEventRow, mEventTop;
};

// Page p (1-32) holds its entries at index p - 1.
extern stcEventViewerEntry g_EventViewerEntries[kEventViewerPageCapacity][kEventViewerEntriesPerPage];
// The entry counts of the pages, by page number - 1.
extern uint16_t g_EventViewerPageCounts[kEventViewerPageCapacity];
extern stcEventViewerPage g_EventViewerPages[kEventViewerPageCapacity];
extern uint8_t g_EventViewerPageListCount;
extern stcEventViewerState g_EventViewerState;

// Builds the pages from the rows: keys below 100 title pages (row p - 1
// titles page p), others are events of page key / 100 listed when their
// flag conditions hold. Rows out of key order, a 49th event of a page and
// keys of 3300 or more are left out. Answers 1.
int32_t gBuildEventViewerPages();

void gEventViewerSetupTask(int32_t firstCall);
void gEventViewerTask(int32_t firstCall);
