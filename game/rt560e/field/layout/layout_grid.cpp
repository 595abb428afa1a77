/*
 * Converts between world points, map cells and layout cells, and searches the layout grid for a
 * walk between two cells. The search keeps one node per grid cell in a single block and moves it
 * from an open to a closed TovList; the nodes link themselves, so neither list allocates. A node's
 * mOwner doubles as its visited mark. gLayoutReachesGroup runs the same search towards a group's
 * anchor.
 */
#include "game/rt560e/field/layout/layout_grid.h"

#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/field/cells/stand_height.h"

namespace {

constexpr int32_t kLayoutGrid = 32;
constexpr float kMapCell = 12.0f;

int32_t Pack(int32_t x, int32_t y) { return gPackLayoutCell(x, y); }

bool OnGrid(int32_t x, int32_t y) { return x >= 0 && x < kLayoutGrid && y >= 0 && y < kLayoutGrid; }

}  // namespace

int32_t gWorldToBaseGridCell(float x, float z) {
    // World x 100 gives map cell 8 and layout cell 4. Truncation makes layout cell 0 wider than
    // the others: x -23 gives map cell -1, which halves to 0.
    const int32_t mx = static_cast<int32_t>(x / kMapCell);
    const int32_t mz = static_cast<int32_t>(z / kMapCell);
    return Pack(mx / 2, mz / 2);
}

int32_t gMapToBaseGridCell(int32_t mapX, int32_t mapY) { return Pack(mapX / 2, mapY / 2); }

int32_t gBaseGridToMapCell(int32_t x, int32_t y) { return Pack(2 * x, 2 * y); }

void gBaseGridCellCentre(float out[3], int32_t x, int32_t y) {
    // Layout cell 3 gives (6 + 1) * 12 = 84, the middle of the span 72 to 96.
    const int32_t x2 = static_cast<int16_t>(2 * x);
    const int32_t y2 = static_cast<int16_t>(2 * y);
    out[0] = static_cast<float>((x2 + 1) * 12);
    out[2] = static_cast<float>((y2 + 1) * 12);
    // The height comes last, as it is looked up at the X and Z just written.
    out[1] = gGetStandHeight(out[0], out[2]);
}

// ------------------------------------------------------------------ lists

TovList::TovList() {
    // With a sentinel at each end, linking and unlinking never meet a null neighbour. Their owner
    // is set too, so mAppend refuses them as items.
    mHeadItem.mNext = &mTailItem;
    mTailItem.mPrev = &mHeadItem;
    mHeadItem.mOwner = this;
    mTailItem.mOwner = this;
}

TovListItem* TovList::mGetItem(int32_t n) {
    if (n < 0 || n >= mCount) return nullptr;
    TovListItem* item = mHeadItem.mNext;
    for (int32_t i = 0; i < n && item != &mTailItem; ++i) item = item->mNext;
    return item == &mTailItem ? nullptr : item;
}

bool TovList::mAppend(TovListItem* item) {
    // An owned item is refused, since relinking it would break the chain of the list that holds
    // it.
    if (item == nullptr || item->mOwner != nullptr) return false;
    item->mPrev = mTailItem.mPrev;
    item->mNext = &mTailItem;
    mTailItem.mPrev->mNext = item;
    mTailItem.mPrev = item;
    item->mOwner = this;
    ++mCount;
    return true;
}

bool TovList::mUnlink(TovListItem* item) {
    if (item == nullptr || item->mOwner != this || item == &mHeadItem || item == &mTailItem) return false;
    item->mPrev->mNext = item->mNext;
    item->mNext->mPrev = item->mPrev;
    item->mPrev = item->mNext = nullptr;
    item->mOwner = nullptr;
    --mCount;
    return true;
}

// ------------------------------------------------------------ reachability

bool gLayoutReachable(const stcBaseLayout*, int32_t, int32_t start, int32_t goal, int32_t exclude, int32_t excluded) {
    using Node = stcWorldMap::clsNode;
    const int32_t sx = gLayoutCellX(start);
    const int32_t sy = gLayoutCellY(start);
    const int32_t gx = gLayoutCellX(goal);
    const int32_t gy = gLayoutCellY(goal);
    // Equal cells succeed before any other test, even off the grid or when the cell is the
    // excluded one.
    if (sx == gx && sy == gy) return true;
    // The search starts on the grid; a start off it leads nowhere.
    if (!OnGrid(sx, sy)) return false;
    Node* nodes = new Node[kLayoutGrid * kLayoutGrid];
    if (nodes == nullptr) return false;
    for (int32_t x = 0; x < kLayoutGrid; ++x) {
        for (int32_t y = 0; y < kLayoutGrid; ++y) {
            nodes[x * kLayoutGrid + y].mX = x;
            nodes[x * kLayoutGrid + y].mY = y;
        }
    }
    TovList open;
    TovList closed;
    open.mAppend(&nodes[sx * kLayoutGrid + sy]);
    // A goal off the grid becomes null, which matches no node: the search runs dry and returns
    // false.
    const Node* goalNode = OnGrid(gx, gy) ? &nodes[gx * kLayoutGrid + gy] : nullptr;
    const int32_t ex = gLayoutCellX(excluded);
    const int32_t ey = gLayoutCellY(excluded);
    static constexpr int32_t kSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    bool found = false;
    while (!found && !open.mIsEmpty()) {
        Node* current = nullptr;
        for (TovListItem* item = open.mHeadItem.mNext; item != &open.mTailItem; item = item->mNext) {
            Node* node = static_cast<Node*>(item);
            // Nodes in the open list still have mMark 0, and the strict comparison keeps the first
            // of equals. The oldest node is therefore taken each time, which makes the search
            // breadth-first.
            if (current == nullptr || node->mMark < current->mMark) current = node;
        }
        if (current == goalNode) {
            found = true;
            break;
        }
        current->mMark = 0;
        for (const auto& step : kSteps) {
            const int32_t nx = current->mX + step[0];
            const int32_t ny = current->mY + step[1];
            if (!OnGrid(nx, ny)) continue;
            // This comes before the goal test, so an excluded goal is not reached from another
            // cell. The start cell itself is not tested.
            if (exclude != 0 && nx == ex && ny == ey) continue;
            Node* next = &nodes[nx * kLayoutGrid + ny];
            // A node with an owner is already in the open or closed list. The current node stays
            // in the open list during this loop, so it is skipped as well.
            if (next->mOwner != nullptr) continue;
            if (next == goalNode) {
                found = true;
                break;
            }
            next->mParent = current;
            current->mMark = 1;
            open.mAppend(next);
        }
        if (found) break;
        // Unlinking must come first, because mAppend refuses a node that still has an owner.
        open.mUnlink(current);
        closed.mAppend(current);
    }
    // The lists hold nodes of the block: unlink them before it goes.
    while (!open.mIsEmpty()) open.mUnlink(open.mGetItem(0));
    while (!closed.mIsEmpty()) closed.mUnlink(closed.mGetItem(0));
    delete[] nodes;
    return found;
}

bool gLayoutReachesGroup(const stcBaseLayout* layout, int32_t groupId, int32_t cell) {
    if (layout == nullptr || groupId <= 0) return false;
    const stcLayoutGroup* group = layout->mFindGroup(static_cast<uint16_t>(groupId));
    if (group == nullptr) return false;
    // The exclude flag of 0 switches the excluded cell off, so the last argument has no effect.
    return gLayoutReachable(layout, groupId, cell, gPackLayoutCell(group->anchor.x, group->anchor.y), 0, 0);
}
