#pragma once
// The presentation layer brought up on the engine under the X server, as the
// game's start-up leaves it, for tests that draw through it and read back.

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/gra/gpu_read.h"
#include "tests/gra/gra_fixture.h"

namespace tisk_test {

struct Rgb {
    int r, g, b;
};

class PresentationGpuTest : public gra_test::GraphicsTest {
protected:
    // Graphics at 960 x 544, the graphics utilities, the file manager with
    // the test's folder current, the render context, the framework and the
    // packet manager and texture pool, with identity camera matrices. False
    // (with the failure recorded) when a step fails.
    bool startPresentation();
    // Takes down what startPresentation brought up, in the reverse order.
    void stopPresentation();
    // A camera looking down the y axis at the ground plane: world x runs
    // right and z down the 960 x 544 frame at `pixelsPerUnit` from (0, 0) at
    // the top left, and every clip coordinate is scaled by a w of `clipW`,
    // as far as a real camera stands, so depth biases act as in the game.
    static void useFlatCamera(float pixelsPerUnit, float clipW);
    // A camera looking along the z axis: world x runs right and y down the
    // frame at `pixelsPerUnit` from (0, 0) at the top left, z into it (up to
    // 500 units), so a point's height above another shows on the screen.
    static void useSideCamera(float pixelsPerUnit, float clipW);

    // One frame over a grey-64 background, drawn by `draw`, read back from
    // the scene's picture (960 x 544). The background stands at depth
    // 0.9 unless given: a scene seen through the game camera, whose depths
    // lie beyond, takes a farther one.
    template <class Draw>
    std::vector<gra_test::Texel> frame(Draw draw, float backgroundDepth = 0.9f) {
        tovFrameBegin();
        tovSceneBegin();
        tovDrawRect(0, 0, backgroundDepth, 960, 544, 0x20202080, 0x1000, 0, 1);
        draw();
        tovFlushPackets();
        tovSceneFlush();
        std::vector<gra_test::Texel> pixels = gra_test::SampleView(g_RenderContext->sceneTarget->shaderResourceView);
        tovFrameEnd();
        tovReleaseFrameDrawResources();
        return pixels;
    }
    static Rgb at(const std::vector<gra_test::Texel>& pixels, int x, int y) {
        const gra_test::Texel& t = pixels[size_t(y) * 960 + size_t(x)];
        return {int(std::lround(t[0] * 255)), int(std::lround(t[1] * 255)), int(std::lround(t[2] * 255))};
    }

    fixtures::TempFolder folder;
    std::unique_ptr<fixtures::CurrentFolder> current;

private:
    bool started_ = false;
    bool fileStarted_ = false;
    bool ownsManager_ = false;
    bool ownsPool_ = false;
};

}  // namespace tisk_test
