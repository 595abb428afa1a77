#pragma once
// Which colour variants of a class family the player owns: one game flag
// per family of ten class ids and bought variant, shared by every character
// of the family. Main thread only.

#include <cstdint>

// The game flag of a class id and variant: classes 10-999 with variants 1-3
// from flag 6700, classes 1010-1309 and 2010-2299 with variants 6-8 from
// flags 7100 and 7300, three flags per family; -1 for any other pair.
int32_t gGetColourFlag(uint32_t classId, uint32_t variant);
// 1 when the pair's flag is set; 0 for a pair without a flag.
int32_t gIsColourOwned(uint32_t classId, uint32_t variant);
