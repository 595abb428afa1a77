#pragma once
// Standing heights: where a figure stands at a world point (y grows
// downward).
//
// Stand-in until the stand heights are built: every form answers the
// terrain's height at the point (no units or stacks are counted).

float gGetStandHeight(float x, float z);
// Counting the units standing there.
float gGetStandHeightOnUnits(float x, float z);
// On the ground and the units nobody carries.
float gGetStandHeightOnGround(float x, float z);
// The stored height of a cell.
float gGetCellStandHeight(int cx, int cz);
