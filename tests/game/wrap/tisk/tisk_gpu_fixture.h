#pragma once
// The presentation layer brought up on the engine under the X server, as the
// game's start-up leaves it, for tests that draw through it and read back.

#include <memory>

#include "tests/fixtures/file_fixtures.h"
#include "tests/gra/gra_fixture.h"

namespace tisk_test {

class PresentationGpuTest : public gra_test::GraphicsTest {
protected:
    // Graphics at 960 x 544, the graphics utilities, the file manager with
    // the test's folder current, the render context, the framework and the
    // packet manager and texture pool, with identity camera matrices. False
    // (with the failure recorded) when a step fails.
    bool startPresentation();
    // Takes down what startPresentation brought up, in the reverse order.
    void stopPresentation();

    fixtures::TempFolder folder;
    std::unique_ptr<fixtures::CurrentFolder> current;

private:
    bool started_ = false;
    bool fileStarted_ = false;
    bool ownsManager_ = false;
    bool ownsPool_ = false;
};

}  // namespace tisk_test
