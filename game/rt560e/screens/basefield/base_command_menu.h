#pragma once
// The base command menu: mode 50 of the base field, a column of up to
// eleven commands at the top right (seat editing, the room editor, the
// assembly, the ministry posts, the bag and warehouse, the character list,
// the torture room, two second-level menus and the closing script) with
// two counters of the roster and the seats below it. Main thread only.

#include <cstdint>

inline constexpr int32_t kBaseCommandCapacity = 11;
inline constexpr int32_t kCommandSubMenuCapacity = 6;

// The rows of the menu, made fresh each frame by the frame step.
class clsBaseCommandMenu {
public:
    int16_t ids[kBaseCommandCapacity] = {};
    int32_t enabled[kBaseCommandCapacity] = {};
    int32_t greyed[kBaseCommandCapacity] = {};
    int16_t count = 0;
    int32_t width = 0;

    // Layout flags updated; the rows offered now, then the sub-menu's.
    void mBuild();
    void mDraw() const;
    // One frame of the open sub-menu: -1 normally, 0 after the base switch
    // (the frame is not drawn).
    int32_t mSubMenuStep();
    void mSubMenuDraw() const;
    // The row of the command id, -1 when it is not offered.
    int32_t mFindRow(int32_t id) const;
};

// The second-level menu: kind 0 (talk, options, leave) or 1 (the second
// base's transfers and switch).
struct stcCommandSubMenu {
    int32_t open = 0;
    int32_t kind = 0;
    int32_t count = 0;
    int32_t cursor = 0;
    int16_t ids[8] = {};
    int32_t enabled[kCommandSubMenuCapacity] = {};
    int32_t greyed[kCommandSubMenuCapacity] = {};
};
extern stcCommandSubMenu g_CommandSubMenu;
// Set while the base-switch script runs: the menu neither reacts nor draws.
extern uint8_t g_BaseMenuHidden;

// One frame of mode 50: 1 when the menu closed this frame, else 0.
int32_t gBaseCommandMenuStep(clsBaseCommandMenu* menu);
void gBuildCommandSubMenu();
void gCloseCommandSubMenu();
// The width unit of the menu's rows (24 pixels each).
int32_t gBaseCommandWidthUnit();
