#pragma once
// A small stand-alone scene for looking at one animation by itself: a
// developer harness that the game never runs. It expects the engine services
// (file manager, graphics device) to be up, as the program's start-up leaves
// them, and plays entry 9010, animation 1 of "anm00000.dat" at the screen
// centre.

#include <cstdint>

#include "game/wrap/tisk/common/tov_math.h"

class clsAnimPlayManager;

namespace Zant::Framework::GraUtil {
class CMojiFont;
class CMojiTextContext;
}  // namespace Zant::Framework::GraUtil
namespace Zant::Gra::Renderer {
class CGraRenderer;
class CGraRenderTarget;
}  // namespace Zant::Gra::Renderer

// Perspective of the scene camera at distance a (row vectors; w = z).
void anmTestProjection(stcTovMatrix* out, float distance, float nearZ, float farZ);
// Camera at (x, y, z) turned by the angles (radians), pulled back by offset.
void anmTestView(stcTovMatrix* out, float offset, float x, float y, float z, float ax, float ay, float az);

// The scene's manager, or null before a set-up or when it failed.
extern clsAnimPlayManager* g_AnmTestManager;
// Render context, presentation framework and animation library up, the file
// loaded into slot 0 and the animation playing; false (with the reason on
// standard error) when the file cannot be loaded or no manager is left.
bool anmTestSceneSetUp();
// The set-up, then frames until the quit flag is set; false when the set-up
// failed (nothing runs then).
bool anmTestSceneRun();
// Undoes what the set-up made.
void anmTestSceneTerm();
// Optional hook, observed by tests only: called at the end of every frame of
// the run with the frame's number (from 0). Null for none; the program never
// installs it.
using AnmTestFrameHook = void (*)(int32_t frame);
void anmSetTestFrameHook(AnmTestFrameHook hook);

// The debug text of the scene: "font.bin" read through the engine's file
// manager, a glyph font and text context over it, a renderer and a render
// target of the back-buffer size named "LumetTestRT". False (with the reason
// on standard error, nothing kept) when the font file is missing or damaged.
bool anmTestDebugSetUp();
void anmTestDebugTerm();
extern Zant::Framework::GraUtil::CMojiFont* g_AnmTestFont;
extern Zant::Framework::GraUtil::CMojiTextContext* g_AnmTestText;
extern Zant::Gra::Renderer::CGraRenderer* g_AnmTestRenderer;
extern Zant::Gra::Renderer::CGraRenderTarget* g_AnmTestTarget;
