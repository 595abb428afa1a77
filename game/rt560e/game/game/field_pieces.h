#pragma once
// The placed pieces of the base field as the stand heights read them: a
// piece raises (or lowers) the ground over its rectangle by its offset.
//
// Stand-in until the base field is built: the rectangles are placed by whoever
// sets up a field (tests, a tool); none is placed at the start.

#include <cstdint>

inline constexpr int32_t kFieldPieceCapacity = 16;

// World rectangle x0 <= x < x1, z0 <= z < z1 and its height offset (y grows
// downward: a negative offset raises the ground).
struct stcFieldPiece {
    float mX0, mZ0, mX1, mZ1;
    float mOffset;
};

// Places a piece; false when every place is taken.
bool gPlaceFieldPiece(const stcFieldPiece& piece);
void gClearFieldPieces();
// The offset of the first placed piece at the point, 0 outside every piece.
float gFieldHeightAtPiece(float x, float z);
