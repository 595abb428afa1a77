#pragma once
// The one 3D camera of all scenes, as the frame step reads it.
//
// Stand-in until the game camera is built: it stays where reset puts it.

class clsGameCamera {
public:
    // The distance as its ease curve stands this frame.
    float mGetEasedDistance() const { return mEasedDistance; }
    // The current yaw in radians, -pi..pi.
    float mGetYaw() const { return mAngles[1]; }

    float mEasedDistance = 0.0f;
    float mAngles[3] = {};  // pitch, yaw, roll
};

extern clsGameCamera g_GameCamera;
