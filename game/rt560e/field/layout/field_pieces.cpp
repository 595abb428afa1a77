/*
 * Tells how far the ground is offset at a world point by the piece covering it. The point becomes
 * a layout cell, the cell a seat, the seat a piece id.
 */
#include "game/rt560e/field/layout/field_pieces.h"

#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/layout/layout_grid.h"

int32_t g_PieceGroundRaise = 0;

float gFieldHeightAtPiece(float x, float z) {
    if (g_PieceGroundRaise == 0) return 0.0f;
    const int32_t cell = gWorldToBaseGridCell(x, z);
    const int32_t cx = gLayoutCellX(cell);
    const int32_t cz = gLayoutCellY(cell);
    const stcPlacedSeat* seat = gFindSeatAt(cx, cz);
    if (seat == nullptr || seat->mGetCoveringPiece() == 0) return 0.0f;
    const stcLayoutPiece* piece = g_GameWork.baseLayout.mFindPiece(seat->mGetCoveringPiece());
    if (piece == nullptr) return 0.0f;
    // Offsets run from the layout cell's centre: cell 3 has its centre at 3 * 24 + 12 = 84.
    const float dx = x - static_cast<float>(cx * 2 * 12 + 12);
    const float dz = z - static_cast<float>(cz * 2 * 12 + 12);
    const float radius = static_cast<float>(piece->mGetLevelRadius());
    if (dx * dx + dz * dz < radius * radius) return -piece->mGetLevelHeight();
    return 0.0f;
}
