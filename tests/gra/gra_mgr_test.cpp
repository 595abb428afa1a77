// The device manager end to end: start-up as the engine does it, frames
// presented and read back from the window, display requests posted on the
// window thread, device loss and the start-up failure boxes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "gra/gra_deferred_free.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_frame_heap.h"
#include "gra/gra_mgr_internal.h"
#include "gra_fixture.h"
#include "platform/window/display.h"
#include "platform/window/window.h"

namespace gpu = platform::gpu;
using Zant::Core::System::MsgBufferSize;
using Zant::Core::System::MsgScreenMode;
using Zant::Core::System::MsgTargetSize;
using Zant::Gra::IGraLostDeviceResourceInterface;

namespace gra_test {
namespace {

// Drives the global g_GraMgr through the GraphicsTest fixture and judges it by its public state,
// the pixels of the last presented frame and the message boxes the fixture records. Most tests
// start the graphics and then settle them, which presents four frames, so that later checks begin
// with no display request pending. Size changes are posted to the window thread, recorded there
// under requestLock and carried out by present on the test's thread, which is also where a lost
// device is replaced. Failures are injected at chosen points of the gpu layer and strike a given
// number of times. The display-mode choice is a plain function over a list and is tested without a
// device.
constexpr uint32_t kRed = 0xFFFF0000;  // as B8G8R8A8 read into a little-endian word
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

// Puts each text in brackets so that a failed check prints every box. An empty result means no box
// was shown, which is how tests assert a quiet run.
std::string Joined(const std::vector<ShownBox>& boxes) {
    std::string all;
    for (const ShownBox& box : boxes) all += "[" + box.text + "] ";
    return all;
}

TEST_F(GraphicsTest, StartsAsTheEngineDoesAndPresentsTheMainColourTarget) {
    ASSERT_TRUE(startGraphics());
    EXPECT_TRUE(g_GraFrameHeap && g_GraFrameAllocator && g_GraDeferredFree);
    // The region parameters count MiB: 1024 << 20 is 1 GiB for the static region, 128 << 20 is 128
    // MiB for the dynamic one.
    EXPECT_EQ(g_GraFrameHeap->staticSize, 1024u << 20);
    EXPECT_EQ(g_GraFrameHeap->dynamicSize, 128u << 20);
    EXPECT_EQ(g_GraFrameAllocator->generalCapacity, 8u << 20);
    EXPECT_TRUE(g_GraMgr->title == "Graphics Test");
    EXPECT_TRUE(system->windowTitle == "Graphics Test");
    EXPECT_TRUE(g_GraMgr->isPlatformImpl());
    EXPECT_EQ(g_GraMgr->getShaderModel(), 50) << "all seven levels: 11_1 first";
    EXPECT_EQ(g_GraMgr->driverTypeIndex, 0);
    // Start-up leaves the index at 1, not 0; the expected sequence in the timing test builds on
    // that.
    EXPECT_EQ(g_GraMgr->frameIndex, 1);
    EXPECT_EQ(g_GraMgr->timingIndex, 1);
    EXPECT_EQ(g_GraMgr->pacingPeriod, 160000);
    EXPECT_FALSE(g_GraMgr->pacingEnabled);
    EXPECT_NE(g_GraMgr->formatSupport[static_cast<uint32_t>(gpu::Format::B8G8R8A8_UNORM)], 0u);
    ASSERT_NE(system->hWnd, nullptr);
    EXPECT_EQ(g_GraMgr->hWnd, system->hWnd);
    EXPECT_EQ(system->requestedWidth, 1280);
    EXPECT_EQ(system->requestedHeight, 720);

    g_GraMgr->swapChain->debugCapturePresents(true);
    // Has to come before the red frame, since a present that finds a request pending applies it
    // and does not show its frame.
    settle();
    presentColor(0x00, 0x00, 0xFF);
    const Presented frame = readPresented();
    ASSERT_EQ(frame.width, 1280u);
    ASSERT_EQ(frame.height, 720u);
    EXPECT_EQ(frame.at(0, 0), kRed);
    // The last pixel sits at index 719 * 1280 + 1279 = 921599, the final one of 921600, so a frame
    // that was cut short or only partly cleared would show here.
    EXPECT_EQ(frame.at(1279, 719), kRed);
    EXPECT_EQ(frame.at(640, 360), kRed);

    EXPECT_EQ(g_GraMgr->renderWidth, 1280u);
    EXPECT_EQ(g_GraMgr->renderHeight, 720u);
    EXPECT_EQ(g_GraMgr->windowWidth, 1280u);
    EXPECT_EQ(g_GraMgr->windowHeight, 720u);
    EXPECT_EQ(clientWidth(), 1280u);
    EXPECT_EQ(clientHeight(), 720u);
    EXPECT_EQ(Joined(TakeShownBoxes()), "");
}

// The window and the swap chain are made at the size asked for: nothing is
// left to apply, and the very first present shows its frame.
TEST_F(GraphicsTest, StartUpLeavesNoRequestAndTheFirstPresentShows) {
    ASSERT_TRUE(startGraphics());
    // Checked without settle, whose four presents would apply a leftover request and hide it.
    EXPECT_FALSE(requestPending());
    g_GraMgr->swapChain->debugCapturePresents(true);
    presentColor(0x00, 0xFF, 0x00);
    const Presented frame = readPresented();
    ASSERT_EQ(frame.width, 1280u);
    EXPECT_EQ(frame.at(640, 360), kGreen);
    // Nor was a message left on its way: one posted now comes after any.
    postAndWait(MsgTargetSize, 0, 1280, 720);
    // Held over both reads, so the window thread cannot record a request between them.
    Zant::Core::CScopedLock lock(g_GraMgr->requestLock);
    EXPECT_FALSE(g_GraMgr->bufferSizeRequest.pending);
    EXPECT_FALSE(g_GraMgr->screenModeRequest.pending);
}

TEST_F(GraphicsTest, CanCopyResourceNeedsEqualTexturesAtTheOrigin) {
    ASSERT_TRUE(startGraphics());
    // Each texture made here differs from a in at most one property, so a wrong answer points at
    // the property that was misjudged. The check is an EXPECT because a fatal assertion returns no
    // value, which a lambda returning a texture does not allow.
    const auto make = [](uint32_t width, gpu::Format format, uint32_t mips) {
        const gpu::Texture2DDesc desc{width, 64, mips, 1, format, {1, 0}, gpu::Usage::Default,
                                      gpu::kBindRenderTarget | gpu::kBindShaderResource, 0, 0};
        gpu::Texture2D* texture = nullptr;
        EXPECT_EQ(g_GraMgr->device->createTexture2D(desc, nullptr, &texture), gpu::kOk);
        return texture;
    };
    gpu::Texture2D* a = make(64, gpu::Format::B8G8R8A8_UNORM, 1);
    gpu::Texture2D* same = make(64, gpu::Format::B8G8R8A8_UNORM, 1);
    gpu::Texture2D* wider = make(128, gpu::Format::B8G8R8A8_UNORM, 1);
    gpu::Texture2D* otherFormat = make(64, gpu::Format::R8G8B8A8_UNORM, 1);
    gpu::Texture2D* mipped = make(64, gpu::Format::B8G8R8A8_UNORM, 2);
    const int32_t origin[2] = {0, 0};
    const int32_t shifted[2] = {0, 1};
    EXPECT_TRUE(Zant::Gra::CanCopyResource(a, same, origin));
    EXPECT_FALSE(Zant::Gra::CanCopyResource(a, same, shifted));
    EXPECT_FALSE(Zant::Gra::CanCopyResource(a, wider, origin));
    EXPECT_FALSE(Zant::Gra::CanCopyResource(a, otherFormat, origin));
    EXPECT_FALSE(Zant::Gra::CanCopyResource(a, mipped, origin));
    EXPECT_FALSE(Zant::Gra::CanCopyResource(a, nullptr, origin));
    // A texture left unreleased could keep the device alive, and TearDown expects no live device
    // after the graphics end.
    for (gpu::Texture2D* texture : {a, same, wider, otherFormat, mipped}) texture->release();
}

TEST_F(GraphicsTest, DefaultRecordGivesFullHdAndVsync) {
    GraInitParams params;
    InitGraParams(&params);
    EXPECT_EQ(params.renderWidth, 1920u);
    EXPECT_EQ(params.renderHeight, 1080u);
    // The levels are indexes into a list of seven that starts with the highest, 11_1. So 6 as the
    // lowest and 0 as the highest admit the whole list, while the reverse, 0 and 6, admits none.
    EXPECT_EQ(params.lowestFeatureLevel, 6);
    EXPECT_EQ(params.highestFeatureLevel, 0);
    EXPECT_EQ(params.vsync, 1);
    // Smaller heaps than the defaults keep the test light; the rest is default.
    params.staticRegionSize = 16;
    // The dynamic region has to hold the three frames' general arenas: at the default of 32 MiB
    // each that is 96 MiB, so 128 is enough where 64 would not be.
    params.dynamicRegionSize = 128;
    ASSERT_TRUE(startGraphics(params));
    EXPECT_EQ(g_GraMgr->renderWidth, 1920u);
    EXPECT_EQ(g_GraMgr->windowHeight, 1080u);
    EXPECT_EQ(g_GraMgr->vsync, 1);
    EXPECT_EQ(g_GraFrameAllocator->generalCapacity, 32u << 20);
    EXPECT_EQ(g_GraFrameAllocator->recordCapacity, 16u << 20);
}

TEST_F(GraphicsTest, ScreenModeRequestFromTheWindowThreadIsAppliedAtTheNextPresent) {
    ASSERT_TRUE(startGraphics());
    g_GraMgr->swapChain->debugCapturePresents(true);
    settle();
    // A red frame is shown first, so that the read-back after the request can tell an unshown
    // green frame from a shown one.
    presentColor(0x00, 0x00, 0xFF);

    // Returns once the request is recorded. A bare post could still be on its way when present
    // runs, and the frame would then be shown after all.
    postAndWait(MsgScreenMode, 0, 800, 450);
    // The frame with a request pending is not shown; the request is applied.
    presentColor(0x00, 0xFF, 0x00);
    EXPECT_FALSE(requestPending());
    Presented frame = readPresented();
    // Still the old size and colour: what is read back is the last frame that reached the window,
    // the red one from before the request.
    EXPECT_EQ(frame.width, 1280u);
    EXPECT_EQ(frame.at(0, 0), kRed);
    EXPECT_EQ(g_GraMgr->renderWidth, 800u);
    EXPECT_EQ(g_GraMgr->renderHeight, 450u);
    EXPECT_EQ(g_GraMgr->windowWidth, 800u);
    EXPECT_EQ(g_GraMgr->windowHeight, 450u);
    EXPECT_EQ(g_GraMgr->timingIndex, g_GraMgr->frameIndex);
    EXPECT_EQ(clientWidth(), 800u);
    EXPECT_EQ(clientHeight(), 450u);

    // The same green frame again, now with no request pending, so it is shown, and at the new
    // size.
    presentColor(0x00, 0xFF, 0x00);
    frame = readPresented();
    ASSERT_EQ(frame.width, 800u);
    ASSERT_EQ(frame.height, 450u);
    EXPECT_EQ(frame.at(799, 449), kGreen);
    EXPECT_EQ(Joined(TakeShownBoxes()), "");
}

TEST_F(GraphicsTest, BufferSizeRequestResizesTheBackBufferButNotTheRenderSize) {
    ASSERT_TRUE(startGraphics());
    g_GraMgr->swapChain->debugCapturePresents(true);
    settle();

    postAndWait(MsgBufferSize, 0, 640, 360);
    g_GraMgr->present();
    EXPECT_EQ(g_GraMgr->windowWidth, 640u);
    EXPECT_EQ(g_GraMgr->windowHeight, 360u);
    EXPECT_EQ(g_GraMgr->renderWidth, 1280u) << "the render size stays";
    EXPECT_EQ(g_GraMgr->renderHeight, 720u);
    // The colour and depth targets follow the back buffer, not the render size, which stays at
    // 1280.
    EXPECT_EQ(g_GraMgr->mainColorTarget->width, 640u);
    EXPECT_EQ(g_GraMgr->mainDepthTarget->width, 640u);

    // The smaller back buffer is stretched over the unchanged window.
    presentColor(0xFF, 0x00, 0x00);
    const Presented frame = readPresented();
    // The read-back has the window's size, so the 640x360 buffer appears doubled both ways.
    // Checking opposite corners shows that it fills the window instead of sitting in one part of
    // it.
    ASSERT_EQ(frame.width, 1280u);
    ASSERT_EQ(frame.height, 720u);
    EXPECT_EQ(frame.at(0, 0), kBlue);
    EXPECT_EQ(frame.at(1279, 719), kBlue);
    EXPECT_EQ(clientWidth(), 1280u);
}

TEST_F(GraphicsTest, ScreenModeRequestClearsEarlierRequestsButNotLaterOnes) {
    ASSERT_TRUE(startGraphics());
    settle();
    // Takes the request by reference and reads its flag under the lock, because the window thread
    // may be recording at the same time.
    auto pending = [](auto& request) {
        Zant::Core::CScopedLock lock(g_GraMgr->requestLock);
        return request.pending != 0;
    };

    postAndWait(MsgBufferSize, 1, 640, 360);
    postAndWait(MsgTargetSize, 0, 1024, 576);
    // No present runs between these posts, so the requests pile up. Recording a screen mode drops
    // the two earlier ones, whose sizes it makes pointless.
    postAndWait(MsgScreenMode, 0, 960, 540);
    EXPECT_TRUE(pending(g_GraMgr->screenModeRequest));
    EXPECT_FALSE(pending(g_GraMgr->bufferSizeRequest));
    EXPECT_FALSE(pending(g_GraMgr->targetSizeRequest));

    // Posted after the screen mode, this request is kept beside it; order of arrival decides, not
    // the kind of request.
    postAndWait(MsgBufferSize, 1, 800, 450);
    EXPECT_TRUE(pending(g_GraMgr->screenModeRequest));
    EXPECT_TRUE(pending(g_GraMgr->bufferSizeRequest));
    // The flag carries the message's wParam, 1 in the post above.
    EXPECT_EQ(g_GraMgr->bufferSizeRequest.flag, 1);
}

TEST_F(GraphicsTest, TargetSizeRequestResizesTheWindowAndTheRenderSize) {
    ASSERT_TRUE(startGraphics());
    settle();
    postAndWait(MsgTargetSize, 0, 1024, 576);
    g_GraMgr->present();
    EXPECT_EQ(g_GraMgr->renderWidth, 1024u);
    EXPECT_EQ(g_GraMgr->windowHeight, 576u);
    // Polled instead of read once, since the window belongs to another thread and may take its new
    // size a little later.
    EXPECT_TRUE(WaitUntil([&] { return clientWidth() == 1024u && clientHeight() == 576u; }));
    EXPECT_FALSE(g_GraMgr->busy.load());
}

TEST_F(GraphicsTest, DisplayChangesOfZeroSizeDoNothing) {
    ASSERT_TRUE(startGraphics());
    settle();
    EXPECT_EQ(g_GraMgr->setScreenMode(0, 720, false), gpu::kOk);
    // The two calls report in different ways: setScreenMode returns a gpu result, where a zero
    // size counts as kOk, while resizeBuffers returns 1 when it resized and 0 when it did not.
    EXPECT_EQ(g_GraMgr->resizeBuffers(1280, 0, false), 0);
    EXPECT_EQ(g_GraMgr->windowWidth, 1280u);
    EXPECT_FALSE(g_GraMgr->busy.load());
}

TEST_F(GraphicsTest, FailedScreenModeStepReturnsItsResult) {
    ASSERT_TRUE(startGraphics());
    settle();
    TakeShownBoxes();
    // With a count of 1 the failure is used up by the next call that reaches its point, so each
    // injection belongs to the setScreenMode call right below it.
    gpu::DebugInjectFailure(gpu::FailurePoint::ResizeTarget, gpu::kFail, 1);
    EXPECT_EQ(g_GraMgr->setScreenMode(800, 450, false), gpu::kFail);
    gpu::DebugInjectFailure(gpu::FailurePoint::ResizeBuffers, gpu::kOutOfMemory, 1);
    EXPECT_EQ(g_GraMgr->setScreenMode(800, 450, false), gpu::kOutOfMemory);
    gpu::DebugInjectFailure(gpu::FailurePoint::GetBuffer, gpu::kFail, 1);
    EXPECT_EQ(g_GraMgr->setScreenMode(800, 450, false), gpu::kFail);
    gpu::DebugInjectFailure(gpu::FailurePoint::GetContainingOutput, gpu::kErrorUnsupported, 1);
    EXPECT_EQ(g_GraMgr->setScreenMode(800, 450, false), gpu::kErrorUnsupported);
    // Every failing path has to clear busy as well, or the manager would go on looking as if a
    // display change were under way.
    EXPECT_FALSE(g_GraMgr->busy.load());

    const std::vector<ShownBox> boxes = TakeShownBoxes();
    // One box for each failed call, in call order. The process code names the step: 205 for the
    // window size, 208 for the buffers, 209 for fetching the back buffer and 200 for finding the
    // output.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_NE(boxes[0].text.find("Failed to resize the window size.\nProcess Code:205\nError Code:0x80004005"),
              std::string::npos)
        << boxes[0].text;
    EXPECT_NE(boxes[1].text.find("Process Code:208\nError Code:0x8007000e"), std::string::npos) << boxes[1].text;
    EXPECT_NE(boxes[2].text.find("Process Code:209"), std::string::npos) << boxes[2].text;
    EXPECT_NE(boxes[3].text.find("The specified output device or OpenGL 4.5 is not supported on this "
                                 "system.\nProcess Code:200"),
              std::string::npos)
        << boxes[3].text;

    // Still able to change the mode afterwards.
    EXPECT_EQ(g_GraMgr->setScreenMode(800, 450, false), gpu::kOk);
    // The good call asks for the same 800x450 as the failed ones, so those must not have left the
    // manager believing it already had that size.
    EXPECT_EQ(g_GraMgr->renderWidth, 800u);
}

TEST_F(GraphicsTest, FailedBufferResizeReportsFailureAndCanBeRetried) {
    ASSERT_TRUE(startGraphics());
    settle();
    gpu::DebugInjectFailure(gpu::FailurePoint::GetBuffer, gpu::kFail, 1);
    EXPECT_EQ(g_GraMgr->resizeBuffers(640, 360, false), 0);
    // The window size is kept although the failure strikes as late as the fetch of the back
    // buffer; the new size counts only once the whole change has worked.
    EXPECT_EQ(g_GraMgr->windowWidth, 1280u);
    EXPECT_FALSE(g_GraMgr->busy.load());
    EXPECT_EQ(g_GraMgr->resizeBuffers(640, 360, false), 1) << "works again once the back buffer can be had";
    EXPECT_EQ(g_GraMgr->windowWidth, 640u);
}

// A GPU resource that notes the order in which it was rebuilt.
class NotedResource final : public IGraLostDeviceResourceInterface {
public:
    // Keeps a reference to the log, so the log has to outlive the resource. The test declares it
    // first, and locals are destroyed in reverse order.
    NotedResource(std::vector<int>& log, int id) : mLog(log), mId(id) {}
    uint8_t onDeviceLost() override {
        mLog.push_back(mId);
        return true;
    }

private:
    std::vector<int>& mLog;
    int mId;
};

TEST_F(GraphicsTest, DeviceLossRecreatesTheDeviceAndRebuildsResourcesInOrder) {
    std::vector<int> rebuilt;
    NotedResource early(rebuilt, 0);  // made before the device manager: never linked
    ASSERT_TRUE(startGraphics());
    settle();
    // Constructing a resource while the manager exists links it for rebuilding, and its place in
    // the order comes from when it was made.
    NotedResource first(rebuilt, 1);
    auto* second = new NotedResource(rebuilt, 2);
    NotedResource third(rebuilt, 3);
    delete second;  // unlinks itself
    gpu::Device* lostDevice = g_GraMgr->device;
    // Keeps the old device's memory in use. Without this reference the new device could get the
    // same address, and the comparison below would fail for no good reason.
    lostDevice->addRef();
    g_GraMgr->swapChain->debugCapturePresents(true);
    TakeShownBoxes();

    lostDevice->debugForceDeviceLoss(gpu::kErrorDeviceReset);
    presentColor(0x00, 0x00, 0xFF);

    // Resource 0 was made too early to be linked and 2 unlinked itself on deletion; 1 and 3 are
    // left, each rebuilt once and in the order they were made.
    EXPECT_EQ(rebuilt, (std::vector<int>{1, 3}));
    EXPECT_FALSE(g_GraMgr->deviceLost.load());
    EXPECT_NE(g_GraMgr->device, lostDevice);
    EXPECT_EQ(g_GraMgr->device->getDeviceRemovedReason(), gpu::kOk);
    lostDevice->release();
    const std::vector<ShownBox> boxes = TakeShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The error code is the reason given to debugForceDeviceLoss, printed in hexadecimal.
    EXPECT_EQ(boxes[0].text, "ERROR_CODE:887a0007\nPROCESS_NUMBER:501\nDevice Lost!!\xE3\x80\x82");
    EXPECT_EQ(boxes[0].caption, "Error");

    // Frames go on with the new device.
    g_GraMgr->swapChain->debugCapturePresents(true);
    presentColor(0xFF, 0x00, 0x00);
    const Presented frame = readPresented();
    ASSERT_EQ(frame.width, 1280u);
    EXPECT_EQ(frame.at(10, 10), kBlue);
    gpu::Buffer* scratch = g_GraMgr->getScratchVertexBuffer(100);
    EXPECT_NE(scratch, nullptr);
    if (scratch) scratch->release();  // a new reference: the device would outlive the graphics
    // Called here while first and third still exist: they are destroyed at the end of the test,
    // after the manager has gone. TearDown then calls TermGra a second time, which has to do no
    // harm.
    TermGra();
    EXPECT_EQ(gpu::DebugLiveDeviceCount(), 0u) << "a device outlived the graphics";
}

// Each loss, and each failed try on the way, lets go of the device it
// replaces: once the graphics end no device is left, with no GL context and
// no compiling thread of one.
TEST_F(GraphicsTest, EveryDeviceOfALossAndItsRetriesGoesWithTheGraphics) {
    ASSERT_TRUE(startGraphics());
    settle();
    EXPECT_EQ(gpu::DebugLiveDeviceCount(), 1u);
    // One loss, then a loss whose first re-creation fails after the device
    // was made (its swap chain is refused) and is tried again.
    g_GraMgr->device->debugForceDeviceLoss();
    // present notices the loss and replaces the device before it returns, so the state can be
    // checked right away.
    g_GraMgr->present();
    EXPECT_FALSE(g_GraMgr->deviceLost.load());
    EXPECT_EQ(gpu::DebugLiveDeviceCount(), 1u) << "the lost device went at its re-creation";
    // Strikes after the new device has been made, so that device has to be released before the
    // next try makes another. A leak would show as a count of 2.
    gpu::DebugInjectFailure(gpu::FailurePoint::CreateSwapChain, gpu::kFail, 1);
    g_GraMgr->device->debugForceDeviceLoss();
    g_GraMgr->present();
    EXPECT_FALSE(g_GraMgr->deviceLost.load());
    EXPECT_EQ(gpu::DebugLiveDeviceCount(), 1u) << "the failed try's device went at the next try";
    // A device that cannot be made again: the tries end the program, and
    // the shut-down leaves no device behind.
    TakeShownBoxes();
    // A count of -1 does not run out: device creation keeps failing until the injections are
    // cleared, which TearDown does.
    gpu::DebugInjectFailure(gpu::FailurePoint::CreateDevice, gpu::kFail, -1);
    g_GraMgr->device->debugForceDeviceLoss();
    g_GraMgr->present();
    EXPECT_TRUE(g_QuitRequested.load());
    TermGra();
    EXPECT_EQ(g_GraMgr, nullptr);
    EXPECT_EQ(gpu::DebugLiveDeviceCount(), 0u);
}

TEST_F(GraphicsTest, DeviceRecreationMovesToANewAdapterAfterBoundedRetries) {
    ASSERT_TRUE(startGraphics());
    settle();
    const gpu::AdapterDesc actual = g_GraMgr->adapterDesc;
    // An exclusive or with a non-zero value always changes the id, whatever adapter the machine
    // has, so the recorded adapter no longer matches the one that is found.
    g_GraMgr->adapterDesc.deviceId ^= 0x5A5A;  // as if the device was made on another adapter
    g_GraMgr->device->debugForceDeviceLoss();
    g_GraMgr->present();
    EXPECT_FALSE(g_GraMgr->deviceLost.load());
    // The recorded description is overwritten with the real one, which shows that the search for
    // the altered id was given up.
    EXPECT_EQ(g_GraMgr->adapterDesc.deviceId, actual.deviceId) << "the adapter now first is accepted";
}

TEST_F(GraphicsTest, FailedRecreationShowsItsBoxAndIsRetried) {
    ASSERT_TRUE(startGraphics());
    settle();
    TakeShownBoxes();
    gpu::DebugInjectFailure(gpu::FailurePoint::CreateSwapChain, gpu::kFail, 1);
    g_GraMgr->device->debugForceDeviceLoss();
    g_GraMgr->present();
    EXPECT_FALSE(g_GraMgr->deviceLost.load());
    const std::vector<ShownBox> boxes = TakeShownBoxes();
    // One box for the loss itself and one for the refused swap chain; the second try works and
    // adds none.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find("PROCESS_NUMBER:501"), std::string::npos);
    EXPECT_EQ(boxes[1].text, "ERROR_CODE:80004005\n PROCESS_NUMBER:406\n Failed to create the swapchain.");
}

size_t CountContaining(const std::vector<ShownBox>& boxes, const char* text) {
    size_t count = 0;
    // The comparison yields 0 or 1, so a box counts once even if the text occurs in it several
    // times.
    for (const ShownBox& box : boxes) count += box.text.find(text) != std::string::npos;
    return count;
}

TEST_F(GraphicsTest, DeviceThatCannotBeMadeAgainEndsTheProgramAfterBoundedTries) {
    ASSERT_TRUE(startGraphics());
    settle();
    TakeShownBoxes();
    gpu::DebugInjectFailure(gpu::FailurePoint::CreateDevice, gpu::kFail, -1);
    g_GraMgr->device->debugForceDeviceLoss();
    g_GraMgr->present();  // returns: no endless retrying

    // The flag stays set because no device took the lost one's place; callers can tell from it
    // that there is nothing to draw with.
    EXPECT_TRUE(g_GraMgr->deviceLost.load());
    EXPECT_TRUE(g_QuitRequested.load());
    // Giving up sets the failure exit code, unlike a quit that was asked for during the tries,
    // which leaves it at 0.
    EXPECT_EQ(g_QuitExitCode.load(), kQuitExitFailure);
    const std::vector<ShownBox> boxes = TakeShownBoxes();
    EXPECT_EQ(CountContaining(boxes, "PROCESS_NUMBER:501"), 1u) << Joined(boxes);
    // Ten is the limit on the tries, and each one shows its own box after the single box for the
    // loss.
    EXPECT_EQ(CountContaining(boxes, "PROCESS_NUMBER:401"), 10u) << Joined(boxes);
    EXPECT_EQ(boxes.back().text, "ERROR_CODE:80004005\n PROCESS_NUMBER:401\n Failed to create the OpenGL 4.5 device.");
    // The frame loop's next present closes the window, on no device.
    g_GraMgr->present();
    // With the quit flag set, present takes its closing path and has to get through it without a
    // working device.
    EXPECT_EQ(g_GraMgr->hWnd, nullptr);
}

std::atomic<int> g_RecreationBoxes{0};

// Asks the program to quit when the first re-creation failure is shown.
int QuitOnRecreationBox(platform::window::WindowHandle, const char* text, const char*, uint32_t) {
    // The box for the loss itself carries 501 and comes first. Quitting on it would end the
    // program before a single re-creation had been tried, so the handler waits for a 401.
    if (std::string(text).find("PROCESS_NUMBER:401") != std::string::npos) {
        ++g_RecreationBoxes;
        g_QuitRequested.store(true);
    }
    return platform::window::kIdOk;
}

TEST_F(GraphicsTest, QuitRequestEndsTheDeviceRecreationTries) {
    ASSERT_TRUE(startGraphics());
    settle();
    gpu::DebugInjectFailure(gpu::FailurePoint::CreateDevice, gpu::kFail, -1);
    g_RecreationBoxes = 0;
    // Takes the place of the fixture's recorder, so no boxes are recorded in this test. The next
    // SetUp installs the recorder again.
    platform::window::SetMessageBoxHandler(&QuitOnRecreationBox);
    g_GraMgr->device->debugForceDeviceLoss();
    g_GraMgr->present();

    // The flag is set while the first failure's box is being shown, and the loop must look at it
    // before trying again: one box here, against ten when nobody quits.
    EXPECT_EQ(g_RecreationBoxes.load(), 1);
    EXPECT_TRUE(g_GraMgr->deviceLost.load());
    EXPECT_EQ(g_QuitExitCode.load(), 0) << "a quit that was asked for is no failure";
}

TEST_F(GraphicsTest, ScratchBuffersComeInSizeClassesAndReturnThreeFramesLater) {
    ASSERT_TRUE(startGraphics());
    settle();
    const auto sizeOf = [](gpu::Buffer* buffer) {
        gpu::BufferDesc desc{};
        buffer->getDesc(&desc);
        return desc.byteWidth;
    };
    gpu::Buffer* small = g_GraMgr->getScratchVertexBuffer(8);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(sizeOf(small), 16u);
    gpu::Buffer* large = g_GraMgr->getScratchIndexBuffer(4194303);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(sizeOf(large), 4u << 20);
    gpu::BufferDesc desc{};
    large->getDesc(&desc);
    EXPECT_EQ(desc.bindFlags, gpu::kBindIndexBuffer);
    // The largest class is 4 MiB, but a request has to stay below it: 4194303 bytes get a buffer
    // of 4194304, while asking for exactly 4194304 gets null.
    EXPECT_EQ(g_GraMgr->getScratchVertexBuffer(4194304), nullptr);

    // One buffer before the first present and one after each of three, all for the same size, so
    // that they come from the same size class in consecutive frames.
    std::vector<gpu::Buffer*> handedOut{g_GraMgr->getScratchVertexBuffer(3000)};
    for (int frame = 1; frame <= 3; ++frame) {
        g_GraMgr->present();
        handedOut.push_back(g_GraMgr->getScratchVertexBuffer(3000));
    }
    EXPECT_NE(handedOut[1], handedOut[0]);
    EXPECT_NE(handedOut[2], handedOut[0]);
    // Scratch buffers are kept apart by frame, and the fourth request meets the first frame's
    // buffer again. Its contents must therefore not be relied on for longer than that.
    EXPECT_EQ(handedOut[3], handedOut[0]) << "the same buffer three frames later";
    // Each call handed out a reference of its own, so the buffer that came twice, as entries 0 and
    // 3, is rightly released twice.
    for (gpu::Buffer* buffer : handedOut) buffer->release();
    small->release();
    large->release();
}

TEST_F(GraphicsTest, TimingStartsAtZeroAndFollowsTheFrames) {
    ASSERT_TRUE(startGraphics());
    EXPECT_EQ(g_GraMgr->getGpuLoad(), 0.0f);
    EXPECT_EQ(g_GraMgr->getGpuFrameTicks(), 0u);
    // The index starts at 1 and wraps after 2, so the presents lead to 2, 0, 1 and 2. Calling
    // settle first would add four presents and shift the sequence.
    const int expected[] = {2, 0, 1, 2};
    for (int frame : expected) {
        g_GraMgr->present();
        EXPECT_EQ(g_GraMgr->frameIndex, frame);
        EXPECT_EQ(g_GraMgr->timingIndex, frame);
        // Adding 1 modulo 3 is the same as going back two frames: at index 2 the frame that just
        // ended is 1, and the one before it is 0.
        EXPECT_EQ(g_GraMgr->statisticsIndex, (frame + 1) % 3) << "the frame before the one that ended";
    }
    for (int frame = 0; frame < 6; ++frame) g_GraMgr->present();
    EXPECT_GT(g_GraMgr->getCpuFrameTicks(), 0u);
    EXPECT_GE(g_GraMgr->getCpuLoad(), 0.0f);
    // The GPU's timestamps arrive some time after the frame that asked for them, so each poll
    // presents another frame until a frequency has been read.
    EXPECT_TRUE(WaitUntil([] {
        g_GraMgr->present();
        return g_GraMgr->gpuTimestampFrequency != 0;
    }));
}

TEST_F(GraphicsTest, NothingIsPresentedOrTimedWhileAMoviePlays) {
    ASSERT_TRUE(startGraphics());
    g_GraMgr->swapChain->debugCapturePresents(true);
    settle();
    presentColor(0x00, 0x00, 0xFF);
    // A global hook: it has to be set back to null before the test ends, or the tests that follow
    // would present nothing.
    Zant::Gra::g_GraMoviePlaying = [] { return true; };
    g_GraMgr->present();  // the movie is seen at this frame's begin
    postAndWait(MsgScreenMode, 0, 800, 450);
    // Copied after the present that noticed the movie, so that the two presents below are compared
    // with a state in which timing has already stopped.
    const uint8_t issued[3] = {g_GraMgr->queryIssued[0], g_GraMgr->queryIssued[1], g_GraMgr->queryIssued[2]};
    presentColor(0x00, 0xFF, 0x00);
    presentColor(0x00, 0xFF, 0x00);
    EXPECT_EQ(readPresented().at(0, 0), kRed) << "nothing presented";
    EXPECT_TRUE(requestPending()) << "requests wait for the movie to end";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_GraMgr->queryIssued[i], issued[i]);
    EXPECT_EQ(g_GraMgr->renderWidth, 1280u);

    Zant::Gra::g_GraMoviePlaying = nullptr;
    // The first present after the movie applies the request that waited through it.
    g_GraMgr->present();
    EXPECT_FALSE(requestPending());
    EXPECT_EQ(g_GraMgr->renderWidth, 800u);
}

// A window-thread hook reads the manager only while the graphics are up, and
// the shut-down waits for a hook that is reading it.
TEST_F(GraphicsTest, TheWindowThreadsAccessOpensWithTheGraphicsAndTheShutDownWaitsForItsHolder) {
    using Zant::Gra::CGraWindowThreadAccess;
    // The temporary gives its access back at the end of the statement, so this check cannot hold
    // up a later shut-down.
    EXPECT_FALSE(CGraWindowThreadAccess()) << "before the graphics are up";
    ASSERT_TRUE(startGraphics());
    std::atomic<bool> holding{false}, letGo{false}, sawTheDoorShut{false};
    // Stands in for a hook on the window thread: it takes access, keeps it until the shut-down has
    // begun, and then lets go.
    std::thread hook([&] {
        const CGraWindowThreadAccess access;
        holding.store(static_cast<bool>(access));
        if (!access) return;
        // Held until the shut-down has begun (a later access is refused).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The time limit keeps the test from hanging if the shut-down never closes access;
        // sawTheDoorShut then stays false and fails the check below.
        while (std::chrono::steady_clock::now() < giveUp) {
            // Asks for a second access while the first is still held, so holders must not exclude
            // each other. A refusal means that TermGra has begun.
            if (!CGraWindowThreadAccess()) {
                sawTheDoorShut.store(true);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_NE(g_GraMgr, nullptr) << "the manager went while a hook held it";
        // Stored while access is still held, as its destructor runs after this line. If TermGra
        // returns and letGo is false, it did not wait.
        letGo.store(true);
    });
    // Without this wait TermGra could run before the thread has its access, and there would be no
    // holder to wait for.
    ASSERT_TRUE(WaitUntil([&] { return holding.load(); }));
    TermGra();
    EXPECT_TRUE(sawTheDoorShut.load());
    EXPECT_TRUE(letGo.load()) << "the shut-down did not wait for the hook";
    // Joined after the checks: joining earlier would let the thread finish and make letGo true
    // whether or not TermGra had waited.
    hook.join();
    EXPECT_FALSE(CGraWindowThreadAccess()) << "after the shut-down";
}

TEST_F(GraphicsTest, QuitFlagClosesTheWindowWithoutBeginningAFrame) {
    ASSERT_TRUE(startGraphics());
    settle();
    const int32_t frame = g_GraMgr->frameIndex;
    g_QuitRequested.store(true);
    g_GraMgr->present();
    // The manager drops its handle, but the system object keeps its own, which the message below
    // and TearDown still need.
    EXPECT_EQ(g_GraMgr->hWnd, nullptr);
    EXPECT_EQ(g_GraMgr->frameIndex, frame);
    platform::window::PostMessage(system->hWnd, platform::window::kWmNull, 0, 0);  // lets the window thread see it
}

TEST_F(GraphicsTest, PacedPresentsKeepThePeriodInItsBounds) {
    ASSERT_TRUE(startGraphics());
    settle();
    // Pacing is off after start-up, so the test has to turn it on for the period to be adjusted at
    // all.
    g_GraMgr->pacingEnabled = 1;
    for (int frame = 0; frame < 20; ++frame) {
        g_GraMgr->present();
        // The period starts at 160000, inside both limits, and is checked after each of 20 frames,
        // because an adjustment that drifts would leave the range only after several of them.
        EXPECT_GE(g_GraMgr->pacingPeriod, 100000);
        EXPECT_LE(g_GraMgr->pacingPeriod, 166667);
    }
}

TEST_F(GraphicsTest, RenderJobsGetDeferredContextsReplayedInJobOrder) {
    ASSERT_TRUE(startGraphics());
    g_GraMgr->swapChain->debugCapturePresents(true);
    settle();
    EXPECT_EQ(g_GraMgr->getDeviceContext(), g_GraMgr->immediateContext);
    g_GraMgr->setContextMode(Zant::Gra::CGraMgrWin::kContextModeDeferred);
    // The deferred mode is set first and then a job index; with both in place getDeviceContext
    // hands out that job's context. The index of -1 further down takes the choice back.
    Zant::Gra::CGraMgrWin::setDeferredContextIndex(0);
    gpu::DeviceContext* deferred = g_GraMgr->getDeviceContext();
    EXPECT_NE(deferred, g_GraMgr->immediateContext);
    const float green[4] = {0, 1, 0, 1};
    // Only recorded at this point: the target turns green when the recorded commands are replayed
    // on the immediate context.
    deferred->clearRenderTargetView(g_GraMgr->mainColorTarget->renderTargetView, green);
    Zant::Gra::CGraMgrWin::setDeferredContextIndex(-1);
    g_GraMgr->setContextMode(3);
    EXPECT_EQ(g_GraMgr->getDeviceContext(), g_GraMgr->immediateContext);
    // A bare present instead of presentColor, whose own clear on the immediate context would hide
    // whether the recorded one had been replayed.
    g_GraMgr->present();
    EXPECT_EQ(readPresented().at(5, 5), kGreen);

    // The array comes back to the pool three frames after its frame began again.
    EXPECT_TRUE(g_GraMgr->contextPool.empty());
    for (int frame = 0; frame < 8; ++frame) {
        g_GraMgr->present();
        // Delayed deletion is stepped along with the frames, and eight rounds leave a margin over
        // the three frames that the array needs.
        g_DelayDeleteMgr->update();
    }
    EXPECT_EQ(g_GraMgr->contextPool.size(), 1u);
}

// ---------------------------------------------------------------- start-up failures

struct StartFailure {
    const char* name;
    gpu::FailurePoint point;
    // How many calls at the point fail before it works again: 2 for adapter_desc, 3 for device and
    // 1 for the other cases.
    int count;
    // The beginning of the expected box text. The error value that follows it in some cases is not
    // compared.
    const char* text;
};

class GraphicsStartFailure : public GraphicsTest, public testing::WithParamInterface<StartFailure> {};

TEST_P(GraphicsStartFailure, ShowsTheInitErrorAndGoesOn) {
    const StartFailure& failure = GetParam();
    // Outputs exist once video runs; the mode-list failure needs them.
    platform::window::GetSystemMetrics(0);
    gpu::DebugInjectFailure(failure.point, gpu::kFail, failure.count);
    // The failed assertion result is what the test wants here; startGraphics itself also checks
    // that InitGra returned -1.
    EXPECT_FALSE(startGraphics());
    // A failed start leaves the manager object in place with state 0, so code must look at the
    // state and not just at the pointer.
    ASSERT_NE(g_GraMgr, nullptr);
    EXPECT_EQ(g_GraMgr->state, 0);
    EXPECT_FALSE(g_GraMgr->busy.load());
    const std::vector<ShownBox> boxes = TakeShownBoxes();
    ASSERT_EQ(boxes.size(), 1u) << Joined(boxes);
    // Searching backwards from position 0 can match at the very start alone, so a result of 0
    // means that the text begins with the expected part.
    EXPECT_EQ(boxes[0].text.rfind(failure.text, 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, "Error");
    // Cleared so that a leftover failure cannot reach the two calls below, which have to cope with
    // a manager that never came up.
    gpu::DebugClearInjectedFailures();
    UpdateGra();
    g_GraMgr->present();  // a manager that never came up presents nothing
}

// The names end up in the test names, so they have to be unique and made of characters that an
// identifier allows.
INSTANTIATE_TEST_SUITE_P(
    Codes, GraphicsStartFailure,
    testing::Values(StartFailure{"factory", gpu::FailurePoint::CreateFactory, 1,
                                 "Failed to initialize the window.\nProcess Code:101"},
                    StartFailure{"adapter", gpu::FailurePoint::EnumAdapters, 1,
                                 "Failed to initialize the window.\nProcess Code:102"},
                    StartFailure{"mode_list", gpu::FailurePoint::GetDisplayModeList, 1,
                                 "Failed to initialize the window.\nProcess Code:103\nError Code:"},
                    StartFailure{"adapter_desc", gpu::FailurePoint::GetAdapterDesc, 2,
                                 "Failed to initialize the window.\nProcess Code:106\nError Code:"},
                    StartFailure{"device", gpu::FailurePoint::CreateDevice, 3,
                                 "Failed to create the OpenGL 4.5 device.\nProcess Code:107\nError Code:"},
                    StartFailure{"swap_chain", gpu::FailurePoint::CreateSwapChain, 1,
                                 "Failed to create the OpenGL 4.5 device.\nProcess Code:108\nError Code:"},
                    StartFailure{"back_buffer", gpu::FailurePoint::GetBuffer, 1,
                                 "Failed to initialize the window.\nProcess Code:109\nError Code:"}),
    [](const testing::TestParamInfo<StartFailure>& info) { return info.param.name; });

TEST_F(GraphicsTest, FeatureRangeThatExcludesEveryLevelFailsWith107) {
    GraInitParams params = EngineGraParams();
    params.lowestFeatureLevel = 0;
    params.highestFeatureLevel = 6;
    EXPECT_FALSE(startGraphics(params));
    const std::vector<ShownBox> boxes = TakeShownBoxes();
    ASSERT_EQ(boxes.size(), 1u) << Joined(boxes);
    // An empty range ends with the same code as a device that could not be created, since there is
    // no level left to create one with.
    EXPECT_NE(boxes[0].text.find("Process Code:107"), std::string::npos);
}

TEST_F(GraphicsTest, NarrowFeatureRangeSetsTheShaderModel) {
    GraInitParams params = EngineGraParams();
    params.lowestFeatureLevel = 3;
    params.highestFeatureLevel = 2;
    ASSERT_TRUE(startGraphics(params));
    // Indexes 3 to 2 admit two levels, 10_0 and 10_1; the higher one is taken and gives shader
    // model 41.
    EXPECT_EQ(g_GraMgr->getShaderModel(), 41);
    EXPECT_EQ(g_GraMgr->featureLevel, static_cast<int32_t>(gpu::FeatureLevel::Level10_1));
}

// ---------------------------------------------------------------- display-mode choice

gpu::ModeDesc Mode(uint32_t width, uint32_t height, uint32_t rate, bool progressive = true) {
    return {width,
            height,
            {rate, 1},
            gpu::Format::B8G8R8A8_UNORM,
            progressive ? gpu::ScanlineOrder::Progressive : gpu::ScanlineOrder::Unspecified,
            gpu::ModeScaling::Unspecified};
}

struct ModeChoice {
    const char* name;
    std::vector<gpu::ModeDesc> modes;
    int winner;  // index, -1 for none
};

class DisplayModeChoice : public testing::TestWithParam<ModeChoice> {};

TEST_P(DisplayModeChoice, PicksTheModeAtOrNearestTheRefreshRate) {
    const ModeChoice& c = GetParam();
    // The result points into the list that was passed, so it is compared by address. That tells
    // apart entries with equal values, such as the two 60 Hz modes of one case, where the first
    // has to win.
    const gpu::ModeDesc* chosen =
        Zant::Gra::Detail::ChooseDisplayMode(c.modes.data(), static_cast<uint32_t>(c.modes.size()), 1280, 720, 60);
    if (c.winner < 0)
        EXPECT_EQ(chosen, nullptr);
    else
        EXPECT_EQ(chosen, &c.modes[static_cast<size_t>(c.winner)]);
}

// The wanted mode is 1280x720 at 60. Rates of 75, 50 and 58 are 15, 10 and 2 away, so 58 wins; 59
// and 61 are both 1 away, and the earlier one stays because a later mode has to be strictly
// nearer. A progressive mode at 60 ends the search at once. Once a progressive mode is held, an
// interlaced one no longer replaces it, not even at the exact rate: 50 progressive beats 60
// interlaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayModeChoice,
    testing::Values(
        ModeChoice{"first_of_equal_distance", {Mode(1920, 1080, 60), Mode(1280, 720, 59), Mode(1280, 720, 61)}, 1},
        ModeChoice{"exact_progressive_wins_at_once",
                   {Mode(1280, 720, 59), Mode(1280, 720, 61), Mode(1280, 720, 60), Mode(1280, 720, 60)},
                   2},
        ModeChoice{"nearest_rate", {Mode(1280, 720, 75), Mode(1280, 720, 50), Mode(1280, 720, 58)}, 2},
        ModeChoice{"interlaced_at_rate_does_not_win_at_once", {Mode(1280, 720, 60, false), Mode(1280, 720, 60)}, 1},
        ModeChoice{
            "interlaced_no_longer_replaces_after_progressive", {Mode(1280, 720, 50), Mode(1280, 720, 60, false)}, 0},
        ModeChoice{"progressive_replaces_worse_interlaced", {Mode(1280, 720, 30, false), Mode(1280, 720, 59)}, 1},
        ModeChoice{"no_mode_of_that_size", {Mode(1920, 1080, 60), Mode(1366, 768, 60)}, -1}),
    [](const testing::TestParamInfo<ModeChoice>& info) { return info.param.name; });

TEST_F(GraphicsTest, FindDisplayModeFallsBackToTheWantedSizeAtTheDesktopRate) {
    ASSERT_TRUE(startGraphics());
    settle();
    gpu::ModeDesc mode{};
    // A size that is not in the mode list still gives kOk: the caller gets a mode made up from the
    // wanted size, not a failure or the nearest listed size.
    ASSERT_EQ(g_GraMgr->findDisplayMode(1234, 567, &mode), gpu::kOk);
    EXPECT_EQ(mode.width, 1234u);
    EXPECT_EQ(mode.height, 567u);
    EXPECT_EQ(mode.refreshRate.denominator, 1u);
    // The rate comes from the display the window is on, as a whole number over 1, so the check
    // holds on whatever rate the test machine runs.
    EXPECT_EQ(mode.refreshRate.numerator, Zant::Gra::Detail::CurrentDisplayFrequency(system->hWnd));
    EXPECT_EQ(mode.scanlineOrder, gpu::ScanlineOrder::Unspecified);
    EXPECT_EQ(mode.scaling, gpu::ModeScaling::Centered);
    EXPECT_EQ(mode.format, gpu::Format::B8G8R8A8_UNORM);
}

}  // namespace
}  // namespace gra_test
