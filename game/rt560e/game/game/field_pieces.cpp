/*
 * Keeps the placed pieces in a fixed array where only the first g_PieceCount count, so clearing
 * just zeroes the count; on overlapping rectangles the piece placed earlier gives the height.
 */
#include "game/rt560e/game/game/field_pieces.h"

namespace {

stcFieldPiece g_Pieces[kFieldPieceCapacity];
int32_t g_PieceCount = 0;

}  // namespace

bool gPlaceFieldPiece(const stcFieldPiece& piece) {
    if (g_PieceCount >= kFieldPieceCapacity) return false;
    g_Pieces[g_PieceCount++] = piece;
    return true;
}

void gClearFieldPieces() { g_PieceCount = 0; }

float gFieldHeightAtPiece(float x, float z) {
    for (int32_t i = 0; i < g_PieceCount; ++i) {
        const stcFieldPiece& p = g_Pieces[i];
        if (x >= p.mX0 && x < p.mX1 && z >= p.mZ0 && z < p.mZ1) return p.mOffset;
    }
    return 0.0f;
}
