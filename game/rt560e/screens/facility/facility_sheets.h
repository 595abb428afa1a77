#pragma once
// The facility layer's three current sheet textures: the map editor's part
// pictures (texture 16), its object pictures (texture 17) and the sheet of
// map-texture pictures. The facility screens that show editor objects take
// them up before drawing, and the map editor takes them over from here.
// Main thread only.

class clsTovTexture;

inline constexpr int kFacilitySheetCount = 3;
extern clsTovTexture* g_FacilitySheetTextures[kFacilitySheetCount];

// The three handles taken afresh from the loaded textures (null for one not
// loaded).
void gLoadFacilitySheetTextures();
