#pragma once
// The base layout's grid helpers: conversions between world points, map
// cells (12 world units) and layout cells (2 x 2 map cells, a 24 x 24 square
// of the world), and the layout's reachability search. Cell values carry x
// in the low 16 bits and y (the world z axis) in the high 16 bits, both
// signed. Main thread only.

#include <cstdint>

struct stcBaseLayout;

// The layout cell of a world point: each coordinate / 12, then / 2, both
// truncating toward zero.
int32_t gWorldToBaseGridCell(float x, float z);
// The layout cell of a map cell (halved toward zero).
int32_t gMapToBaseGridCell(int32_t mapX, int32_t mapY);
// The map cell at the corner of a layout cell.
int32_t gBaseGridToMapCell(int32_t x, int32_t y);
// The world centre of a layout cell: X = (2x + 1) x 12, Z = (2y + 1) x 12
// (2x and 2y taken as 16-bit values) and Y the stand height there.
void gBaseGridCellCentre(float out[3], int32_t x, int32_t y);

// ---------------------------------------------------------- reachability
// An intrusive list: items link themselves into one list at a time.
class TovBaseListItem {
public:
    virtual ~TovBaseListItem() = default;
    virtual TovBaseListItem* mPrevItem() const = 0;
    virtual TovBaseListItem* mNextItem() const = 0;
};

class TovList;

class TovListItem : public TovBaseListItem {
public:
    ~TovListItem() override = default;
    TovBaseListItem* mPrevItem() const override { return mPrev; }
    TovBaseListItem* mNextItem() const override { return mNext; }

    TovListItem* mPrev = nullptr;
    TovListItem* mNext = nullptr;
    TovList* mOwner = nullptr;  // null while in no list
};

class TovBaseList {
public:
    virtual ~TovBaseList() = default;
    virtual TovListItem* mGetItem(int32_t n) = 0;
    virtual TovListItem* mHead() = 0;
    virtual TovListItem* mTail() = 0;
};

// A doubly linked list between two sentinel items of its own.
class TovList : public TovBaseList {
public:
    TovList();
    ~TovList() override = default;
    TovList(const TovList&) = delete;
    TovList& operator=(const TovList&) = delete;
    // The n-th item after the head; null when n is not below the count.
    TovListItem* mGetItem(int32_t n) override;
    TovListItem* mHead() override { return &mHeadItem; }
    TovListItem* mTail() override { return &mTailItem; }
    // Links an item that is in no list before the tail; false otherwise.
    bool mAppend(TovListItem* item);
    // Unlinks an item of this list (never a sentinel); false otherwise.
    bool mUnlink(TovListItem* item);
    bool mIsEmpty() const { return mCount == 0; }

    TovListItem mHeadItem;
    TovListItem mTailItem;
    int32_t mCount = 0;
};

struct stcWorldMap {
    // One grid cell of the search.
    class clsNode : public TovListItem {
    public:
        int32_t mX = 0;
        int32_t mY = 0;
        int32_t mMark = 0;
        clsNode* mParent = nullptr;
    };
};

// True when a walk in the four axis directions over the 32 x 32 grid leads
// from the start cell to the goal cell without stepping on the excluded cell
// (when the exclude flag is set). The layout and group are not consulted.
// A start off the grid reaches nothing but itself.
bool gLayoutReachable(const stcBaseLayout* layout, int32_t groupId, int32_t start, int32_t goal, int32_t exclude,
                      int32_t excluded);
// From a cell to the anchor of the group with the id (false without one).
bool gLayoutReachesGroup(const stcBaseLayout* layout, int32_t groupId, int32_t cell);
