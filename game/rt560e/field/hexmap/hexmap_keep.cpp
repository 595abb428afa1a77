// The keep area of the terrain and the reset the editors build on.

#include <cstring>

#include "game/rt560e/field/hexmap/hexmap.h"

void clsHexMap::mKeepState() {
    m_keptWidth = m_width;
    m_keptHeight = m_height;
    std::memcpy(m_keptCellAttr, m_cellAttr, sizeof m_cellAttr);
    std::memcpy(m_keptCornerHeights, m_cornerHeights, sizeof m_cornerHeights);
}

void clsHexMap::mResetForEdit() {
    mReset();
    std::memset(m_cellClosed, 1, sizeof m_cellClosed);
}
