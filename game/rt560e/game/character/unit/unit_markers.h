#pragma once
// The small animations above a battle unit's head (status, turn state,
// alert, special object and two further icons), its HP gauge, its short
// reaction effect, and the chain of base-field followers behind the map
// cursor. The members live on clsCharacter (unit/unit_markers.cpp); what
// they need of subsystems above the units comes through one replaceable
// table. Main thread only.

#include <cstdint>

class ChrAnmObj;
class clsCharacter;
struct stcCharaRecord;

// The effect animations above the units, installed by the program
// (gInstallGameHooks); the defaults play none.
struct stcMarkerHooks {
    // An effect animation at a point (scale percent, frames).
    void (*mPlayEffect)(int32_t anim, const float position[3], int32_t scale, int32_t frames);
    // The dust (quad 207) where a pushed unit lands, shown for the frames.
    void (*mPlayDust)(const float position[3], int32_t frames);
};

const stcMarkerHooks& gMarkerHooks();
// Null puts the defaults back (no effect).
void gSetMarkerHooks(const stcMarkerHooks* hooks);

// The cell of the status icon animation for a character status code.
int32_t gGetStatusIconIndex(int32_t status);

// The gauge colour rows (left, right), packed as the 2D draw takes them.
void gGaugeColours(int32_t row, uint32_t out[2]);

// The geometry of one gauge frame: the frame rectangle and the drawn part
// of the bar, in screen pixels. Exposed so the draw can be checked without
// a GPU; filled is 0 when nothing of the bar shows.
struct stcGaugeLayout {
    float scale;
    int32_t frameX, frameY, frameWidth, frameHeight;
    int32_t fillX, fillWidth;
};
// The layout at screen point (x, y) with camera distance d; false when the
// unit has no maximum HP to measure against.
bool gLayoutHpGauge(const clsCharacter& unit, float x, float y, float distance, stcGaugeLayout* out);

// Followers of the base field.
inline constexpr int32_t kFollowerSpotCount = 10;
// The chain takes its places from the follower slots' preset positions
// (gGetFollowerPreset, follower_slots.h), else from the followers' saved
// places (follower_positions.h), and registers its units there.
// The registered followers (-1 none) and their count.
extern int16_t g_FollowerUnits[kFollowerSpotCount];
extern int32_t g_FollowerCount;

// A waiting follower's place near its target (clsCharacter::mPlaceNearTarget)
// for the display objects' follow step; objects that are no battle unit
// stay where they are.
void gPlaceFollowerNearTarget(ChrAnmObj* object);
// The leader is the map cursor on the base field (any display object).
void gSpawnFollowerUnits(ChrAnmObj* leader, const int32_t* classIds, stcCharaRecord* const* records, int32_t count);
void gReleaseFollowerUnits();
