#pragma once
// What the colour variant and family look facilities draw alike: the title
// window, the box of free changes left, and the look preview, the first
// event actor staged on its own camera. Main thread only.

#include <cstdint>

// The title text in a window centred over the top of the screen.
void gFacilityTitleWindow(uint32_t textId);
// The changes left while changes are free (text 60347 with allowance -
// changes), in a box at (724, y).
void gFacilityAllowanceBox(int32_t y, int32_t allowance, int32_t changes);
// The preview actor in the class and variant, standing at (x, y, 0) facing
// left; the class is loaded again only when it or the variant differs from
// the shown pair, which it then updates. A class of 0 or less shows nothing
// new.
void gFacilityShowLookPreview(int32_t classId, int32_t variant, int32_t& shownClass, int32_t& shownVariant, float x,
                              float y);
// The preview actor reset and its animations released; nothing shown.
void gFacilityResetLookPreview(int32_t& shownClass, int32_t& shownVariant);
