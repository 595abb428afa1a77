#pragma once
// The map parts of the random floors beside the terrain object: the weighted
// part pick, the floor size roll, the floor template level and the route
// record groups of RMDUNGEON2.dat. The part records themselves, their
// lookups and the floor helpers are members of clsHexMap (hexmap.h).
// Main thread only.

#include <cstdint>

// The part table row (RMDUNGEON.dat, 24 bytes): u16 id, int16 type, 20
// weight columns.
inline constexpr int32_t kPartRowId = 0;
inline constexpr int32_t kPartRowType = 2;
inline constexpr int32_t kPartRowWeights = 4;
inline constexpr int32_t kPartWeightColumns = 20;

// The rows of the part table and their fields; 0 / -1 past the table.
int32_t gPartRowCount();
int32_t gPartRowId(int32_t row);
int32_t gPartRowType(int32_t row);
// The row whose id is `id`; -1 when none.
int32_t gFindPartRow(int32_t id);

// The id of a row drawn by its weight in the column (one gRand draw over
// the columns' total weight); the id of row 0 for a column outside 0..19
// or when every weight is 0.
int32_t gPickWeightedPart(int32_t column);

// Width and depth of the floor (size[0], size[1]) from route record `route`
// by floor kind (the layout mode); handed to the map's particle layers.
void gRollFloorSize(int32_t* size, int32_t kind, int32_t route);

// The floor level whose layout rules apply, and the real one kept while
// game flag 3434 is set.
extern int16_t g_FloorTemplateLevel;
extern int16_t g_SavedFloorLevel;
void gSetFloorTemplateLevel();
void gRestoreFloorTemplateLevel();

// Route records (RMDUNGEON2.dat, 18 bytes): the record count, a record's
// bytes (null past the table), the groups between the separators: the
// number of groups and the first and last record of group g.
inline constexpr int32_t kRouteRecordSize = 18;
int32_t gRouteRecordCount();
const uint8_t* gRouteRecord(int32_t index);
int32_t gRouteGroupCount();
int32_t gRouteGroupFirst(int32_t group);
int32_t gRouteGroupLast(int32_t group);
// A record of the floor's group drawn by weight + 1; -1 when the group is
// empty.
int32_t gPickRouteByFloor(int32_t level);
int32_t gGetRouteGroupSize(int32_t level);

// The first record whose type is not 0, as the part index fills it (0
// until then).
extern int16_t g_FirstTypedPart;

// The wall feet of model `model` of 3D object-file row `row` fitted as the
// editors fit a part preview's: a foot of vertex kind 2 (source y below
// -0.5) gets y = heightKind2, one of any other kind (source y above 0.5)
// y = heightOther, each with v = -y / 12. Nothing without the row.
void gFitEditorPartFeet(int32_t row, int32_t model, float heightKind2, float heightOther);
