#pragma once
// The placed committee pieces of the base layout as the stand heights read
// them: while the base field raises its pieces, a point within a piece's
// level radius of its layout cell's centre stands on the piece's level
// height (y grows downward: the height is negated, so a positive height
// raises the ground).

#include <cstdint>

// Non-zero while the base field shows its pieces raised (set by the base
// field's set-up and its mode changes; 0 elsewhere).
extern int32_t g_PieceGroundRaise;

// The ground offset of the piece at the world point, 0 outside every piece
// or while the pieces are not raised.
float gFieldHeightAtPiece(float x, float z);
