// The renderer's recording side without a device: sort runs and modes,
// transform snapshots, chains, record positions, passes and targets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/memory/delay_delete.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_frame_heap.h"
#include "gra/gra_render_target.h"
#include "gra/gra_renderer.h"

using namespace Zant::Gra::Renderer;
using Zant::Core::CMatrix44;

namespace {

// Writes only the diagonal and keeps the last cell at 1, so Scale(1.0f) can stand in for the
// identity and Scale(2.0f) changes x, y and z alone.
CMatrix44 Scale(float s) {
    CMatrix44 m{};
    m.row[0].x = s;
    m.row[1].y = s;
    m.row[2].z = s;
    m.row[3].w = 1.0f;
    return m;
}

// A renderer over a small frame heap and allocator, as the graphics start-up
// installs them; no device.
class RendererRecord : public testing::Test {
protected:
    // The heap and the allocator are published through their globals before the renderer is built
    // and its first frame begins, so both are in place for anything the renderer takes from them.
    void SetUp() override {
        heap = new Zant::Gra::CGraFrameHeap(4, 8);
        g_GraFrameHeap = heap;
        allocator = new Zant::Gra::CGraFrameAllocator(1, 1);
        g_GraFrameAllocator = allocator;
        renderer = new CGraRenderer;
        // Starts the frame here so that each test records into an empty list.
        renderer->beginFrame();
    }
    // Undoes SetUp in reverse. The renderer goes first, while the heap and the allocator still
    // exist, and each global is cleared before its object is deleted so that it never dangles.
    void TearDown() override {
        delete renderer;
        g_GraFrameAllocator = nullptr;
        delete allocator;
        g_GraFrameHeap = nullptr;
        delete heap;
    }

    CGraCommandList& list() { return *renderer->currentList; }
    // Indexes the list in recording order, not sorted order. Chained commands have no index of
    // their own. Sequences count from 1, so at(999) has sequence 1000. Fetch the reference again
    // after recording more, because the array can grow.
    CGraRenderCommand& at(uint64_t i) { return list().commands[i]; }
    // The renderer takes the secondary key before the primary one, the reverse of this helper's
    // parameters. Every draw made here points at the same vertices, so these draws cannot be told
    // apart by tag.
    void drawKey(float primary, float secondary = 0.0f) {
        renderer->draw(secondary, primary, vertices, nullptr, 16, 3, 3, TopologyTriangleList);
    }
    // The vertices pointer doubles as a tag telling the draws apart.
    void drawTagged(float primary, float secondary, int tag) {
        // The tag must be an index into tags, 0 to 15, because sortedTags turns the pointer back
        // into a number by subtraction.
        renderer->draw(secondary, primary, &tags[tag], nullptr, 16, 3, 3, TopologyTriangleList);
    }
    // Returns the tags in the order the renderer would submit the draws. It only makes sense for
    // draws from drawTagged, since subtracting pointers into different arrays has no meaning.
    std::vector<int> sortedTags() {
        std::vector<int> out;
        for (CGraRenderCommand* c : renderer->sortedCommands()) {
            // Passes and other state commands are in the sorted list too and carry no tag, so they
            // are skipped.
            if (c->type == CmdDraw) out.push_back(static_cast<const int*>(c->draw.vertices) - tags);
        }
        return out;
    }

    Zant::Gra::CGraFrameHeap* heap = nullptr;
    Zant::Gra::CGraFrameAllocator* allocator = nullptr;
    CGraRenderer* renderer = nullptr;
    float vertices[32] = {};
    int tags[16] = {};
};

// Starts from words whose bits differ from the reset values, then checks field by field what the
// reset writes and what it must leave as it was.
TEST(RenderState, ResetKeepsDepthTestClientModeAndUninterpretedBits) {
    CGraRenderState state{};
    state.word[0] = 0xabcdef30u;  // depth test on, func 0, writes off, high bits set
    // The 0xc3 part sets bits 0, 1, 6 and 7, which must all read 0 after the reset. Bit 5 starts
    // at 0 and must become 1. The client mode 5 and the top byte 0xff must come through unchanged.
    state.word[1] = 0xff000000u | (5u << 2) | 0xc3u | (0x7u << 21) | (1u << 19);
    state.word[2] = 0x12345678u;
    state.word[3] = 0x9abc0000u;
    resetRenderState(state);
    EXPECT_EQ(state.depthFunc(), 1u);
    EXPECT_TRUE(state.depthTest());
    EXPECT_EQ((state.word[0] >> 6) & 3u, 1u);
    // Only the low byte of word 0 may change; the upper 24 bits keep their pattern.
    EXPECT_EQ(state.word[0] & 0xffffff00u, 0xabcdef00u);
    EXPECT_EQ(state.clientMode(), 5u);
    EXPECT_EQ(state.word[1] & 0x3u, 0u);
    EXPECT_EQ((state.word[1] >> 5) & 1u, 1u);
    EXPECT_EQ((state.word[1] >> 6) & 3u, 0u);
    EXPECT_EQ(state.cullMode(), 0u);
    EXPECT_EQ(state.winding(), 0u);
    EXPECT_EQ(state.word[1] >> 24, 0xffu);
    EXPECT_EQ(state.stencilFunc(), 7u);
    // The OR of the three operations is 0 only if each of them is 0.
    EXPECT_EQ(state.stencilFailOp() | state.stencilDepthFailOp() | state.stencilPassOp(), 0u);
    EXPECT_EQ(state.stencilReadMask(), 0xffu);
    EXPECT_EQ(state.stencilWriteMask(), 0xffu);
    // The low half goes from 0 to 4 while the high half 0x9abc is kept.
    EXPECT_EQ(state.word[3], 0x9abc0004u);
}

// The constructor and the reset disagree on the depth function: a new renderer has 7, and 1
// appears only after the first submit, even when that submit had nothing to draw.
TEST_F(RendererRecord, NewRendererStartsWithDepthAlwaysAndResetGivesLess) {
    EXPECT_EQ(renderer->renderState.depthFunc(), 7u);
    EXPECT_EQ(list().capacity, 1024u);
    EXPECT_EQ(renderer->parallelSubmit, 1);
    renderer->submit();  // nothing recorded: no device needed
    EXPECT_EQ(renderer->renderState.depthFunc(), 1u);
}

// One sorting case. primary and secondary run in parallel and must have the same length, at most
// 16. The index of an entry is the tag of its draw, and expected lists those tags in submission
// order: keys {3, 1, 2} sorted upwards give {1, 2, 0}.
struct SortCase {
    const char* name;
    int32_t mode;
    std::vector<float> primary;
    std::vector<float> secondary;
    std::vector<int> expected;
};

class RendererSort : public RendererRecord, public testing::WithParamInterface<SortCase> {};

TEST_P(RendererSort, RunSortedByTheModeAtClosingTime) {
    const SortCase& c = GetParam();
    // Records under mode 0, so a sort that used the mode at recording time would leave the draws
    // as they came and fail the sorted cases.
    renderer->setSortMode(0);
    renderer->beginPass();
    for (size_t i = 0; i < c.primary.size(); ++i) drawTagged(c.primary[i], c.secondary[i], static_cast<int>(i));
    renderer->setSortMode(c.mode);  // the mode when the run closes applies
    // Ending the pass adds a state command to the list, which closes the run and sorts it.
    renderer->endPass();
    EXPECT_EQ(sortedTags(), c.expected);
}

// Each ordered comparison with NaN is false, so a plain less-than would treat it as equal to every
// key and upset the order. The cases below expect it behind the numbers in both directions.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The secondary key rises in both two-key modes. With primaries {2, 1, 2, 1} and secondaries {5,
// 9, 1, 3}, mode 3 puts the pair with primary 1 first, as tags 3 and 1, then tags 2 and 0. Mode 4
// swaps the pairs but not the order inside them: 2, 0, 3, 1.
INSTANTIATE_TEST_SUITE_P(
    Modes, RendererSort,
    testing::Values(SortCase{"None", 0, {3, 1, 2}, {0, 0, 0}, {0, 1, 2}},
                    SortCase{"Ascending", 1, {3, 1, 2}, {0, 0, 0}, {1, 2, 0}},
                    SortCase{"DescendingKeepsEqualKeysInOrder", 2, {1, 3, 3}, {0, 0, 0}, {1, 2, 0}},
                    SortCase{"AscendingThenSecondary", 3, {2, 1, 2, 1}, {5, 9, 1, 3}, {3, 1, 2, 0}},
                    SortCase{"DescendingThenSecondary", 4, {2, 1, 2, 1}, {5, 9, 1, 3}, {2, 0, 3, 1}},
                    SortCase{"UnknownModeIsNone", 7, {3, 1, 2}, {0, 0, 0}, {0, 1, 2}},
                    SortCase{"NaNNeverFirstAscending", 1, {kNaN, 2, 1}, {0, 0, 0}, {2, 1, 0}},
                    SortCase{"NaNNeverFirstDescending", 2, {kNaN, 1, 2}, {0, 0, 0}, {2, 1, 0}}),
    [](const testing::TestParamInfo<SortCase>& info) { return info.param.name; });

TEST_F(RendererRecord, DrawsAfterTheLastStateCommandStayInRecordingOrder) {
    renderer->setSortMode(1);
    renderer->beginPass();
    drawTagged(3, 0, 0);
    drawTagged(1, 0, 1);
    // The run is still open: no state command has followed the draws, so there is nothing to sort
    // yet.
    EXPECT_TRUE(list().sortRuns.empty());
    EXPECT_EQ(sortedTags(), (std::vector<int>{0, 1}));
    // Closing by hand does what a state command would do, and key 1 now comes before key 3.
    renderer->closeSortRun();
    ASSERT_EQ(list().sortRuns.size(), 1u);
    EXPECT_EQ(sortedTags(), (std::vector<int>{1, 0}));
}

// Blocks are found by sequence rather than stored in each command. A new one is made by the first
// command recorded after a matrix change, not by the setter itself.
TEST_F(RendererRecord, ConsecutiveCommandsShareATransformBlockUntilAMatrixChanges) {
    renderer->beginPass();  // command 1
    drawKey(0);
    drawKey(0);
    drawKey(0);  // commands 2 to 4
    renderer->setWorldMatrix(Scale(2.0f));
    drawKey(0);  // command 5
    ASSERT_EQ(renderer->transformBlocks.size(), 2u);
    const CGraTransformBlock* first = renderer->findTransformBlock(at(1).sequence);
    EXPECT_EQ(first, renderer->findTransformBlock(at(3).sequence));
    // The begin-pass command at index 0 falls into the same block as the draws behind it.
    EXPECT_EQ(first, renderer->findTransformBlock(at(0).sequence));
    const CGraTransformBlock* fifth = renderer->findTransformBlock(at(4).sequence);
    EXPECT_NE(first, fifth);
    EXPECT_EQ(fifth->world.row[0].x, 2.0f);
    // The first block is a snapshot, so the later world matrix must not show through in it.
    EXPECT_EQ(first->world.row[0].x, 1.0f);
}

TEST_F(RendererRecord, BlocksHoldTransposedMatricesAndTheirProduct) {
    CMatrix44 view = Scale(1.0f);
    view.row[3].x = 5.0f;  // translation in row 3
    renderer->setViewMatrix(view);
    renderer->setProjectionMatrix(Scale(2.0f));
    // A command has to be recorded before there is a block to look at.
    drawKey(0);
    const CGraTransformBlock& block = renderer->transformBlocks.back();
    // Transposing moves the translation from row 3, column x to row 0, column w.
    EXPECT_EQ(block.view.row[0].w, 5.0f);
    // The view is applied first and the projection then scales its translation: 5 * 2 = 10. The
    // opposite order would leave 5.
    EXPECT_EQ(block.viewProjection.row[0].w, 10.0f);
    EXPECT_EQ(block.viewProjection.row[0].x, 2.0f);
}

// Splits a pass around one draw. The commands before and after it are chained to that draw, so the
// sort moves all of them as one unit.
TEST_F(RendererRecord, ChainsTravelWithTheirDrawThroughTheSort) {
    renderer->setSortMode(2);
    renderer->beginPass();
    drawTagged(1, 0, 0);
    // From here on commands are held back for the next command that enters the list, which is the
    // draw with tag 1.
    renderer->setRecordMode(RecordBeforeNext);
    renderer->endPass();
    renderer->pushTargets();
    // Changes the targets inside the chain, so that the next beginPass records a CmdSetTargets as
    // well.
    renderer->clearTargets();
    renderer->beginPass();
    renderer->setRecordMode(RecordInList);
    drawTagged(5, 0, 1);  // gets the before chain
    // From here on commands are hung on the last one in the list, again the draw with tag 1.
    renderer->setRecordMode(RecordAfterLast);
    renderer->endPass();
    renderer->popTargets();
    renderer->beginPass();
    renderer->setRecordMode(RecordInList);
    drawTagged(3, 0, 2);
    renderer->endPass();

    // The chained state commands did not close the run.
    ASSERT_EQ(list().sortRuns.size(), 1u);
    // The first beginPass, three draws and the last endPass. The six chained commands are not
    // counted.
    EXPECT_EQ(list().count, 5u);
    const std::vector<CGraRenderCommand*> order = renderer->sortedCommands();
    EXPECT_EQ(sortedTags(), (std::vector<int>{1, 2, 0}));
    // Index 0 is the begin-pass command, which stays ahead of the run; index 1 is the draw with
    // the highest key, 5.
    CGraRenderCommand* chained = order[1];
    std::vector<int32_t> before, after;
    for (CGraRenderCommand* c = chained->nextBefore; c; c = c->nextBefore) before.push_back(c->type);
    for (CGraRenderCommand* c = chained->nextAfter; c; c = c->nextAfter) after.push_back(c->type);
    EXPECT_EQ(before, (std::vector<int32_t>{CmdEndPass, CmdSetTargets, CmdBeginPass}));
    EXPECT_EQ(after, (std::vector<int32_t>{CmdEndPass, CmdSetTargets, CmdBeginPass}));
    // Record positions: the before chain takes the draw's sequence, the
    // after chain that of the command it follows; both carry own transforms.
    for (CGraRenderCommand* c = chained->nextBefore; c; c = c->nextBefore) {
        EXPECT_EQ(c->sequence, chained->sequence);
        EXPECT_NE(c->transforms, nullptr);
    }
    for (CGraRenderCommand* c = chained->nextAfter; c; c = c->nextAfter) EXPECT_EQ(c->sequence, chained->sequence);
    // The draw needs no transforms of its own, because its block is found through its sequence.
    EXPECT_EQ(chained->transforms, nullptr);
}

// Outside a pass the viewport is a list command like any other. Inside a pass it is chained to the
// next list command, while the open pass is flagged through beginPassIndex.
TEST_F(RendererRecord, ViewportInsideAPassTravelsWithTheNextListCommand) {
    renderer->setViewport(0, 0, 100, 50);
    EXPECT_EQ(at(0).type, CmdViewport);
    renderer->beginPass();
    const uint64_t passIndex = list().count - 1;
    EXPECT_EQ(list().beginPassIndex, static_cast<int32_t>(passIndex));
    renderer->setViewport(10, 20, 30, 40);
    EXPECT_EQ(list().count, passIndex + 1);  // not in the array
    EXPECT_EQ(at(passIndex).pass.viewportChanged, 1);
    EXPECT_EQ(at(passIndex).pass.scissorChanged, 0);
    const float* rect = renderer->threadState().viewportRect;
    // The rectangle is kept as left, right, top, bottom: 10, 10 + 30, 20, 20 + 40.
    EXPECT_EQ(rect[0], 10.0f);
    EXPECT_EQ(rect[1], 40.0f);
    EXPECT_EQ(rect[2], 20.0f);
    EXPECT_EQ(rect[3], 60.0f);
    drawKey(0);
    CGraRenderCommand& draw = at(list().count - 1);
    ASSERT_NE(draw.nextBefore, nullptr);
    EXPECT_EQ(draw.nextBefore->type, CmdViewportInPass);
    EXPECT_EQ(draw.nextBefore->rect.width, 30);
    EXPECT_EQ(draw.nextBefore->nextBefore, nullptr);
    int32_t x, y, w, h;
    renderer->getViewport(x, y, w, h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 40);
    // Chaining the viewport switches the record mode only for that one command; the caller's mode
    // must be back afterwards.
    EXPECT_EQ(renderer->recordMode, RecordInList);
}

TEST_F(RendererRecord, ScissorInsideAPassMarksThePassAndLeavesTheThreadRectAlone) {
    renderer->beginPass();
    const float before = renderer->threadState().scissorRect[1];
    renderer->setScissor(1, 2, 3, 4);
    EXPECT_EQ(at(list().count - 1).pass.scissorChanged, 1);
    // Unlike the viewport, a scissor change inside a pass is not written to the thread's
    // rectangle.
    EXPECT_EQ(renderer->threadState().scissorRect[1], before);
    renderer->endPass();
    EXPECT_EQ(at(list().count - 1).type, CmdEndPass);
    // No draw followed, so the end-pass command is the next list command and takes the chain.
    EXPECT_EQ(at(list().count - 1).nextBefore->type, CmdScissorInPass);
}

TEST_F(RendererRecord, BeginPassRecordsTargetsOnlyWhenChangedAndTakesTheClears) {
    Zant::Gra::Renderer::CGraRenderTarget target;
    renderer->setColorTarget(&target, 0);
    renderer->setClearColor(0xff0000ffu);
    renderer->setClearDepthStencil(0.5f, 3);
    renderer->setClearFlags(true, true);
    renderer->beginPass();
    ASSERT_EQ(list().count, 2u);
    EXPECT_EQ(at(0).type, CmdSetTargets);
    EXPECT_EQ(at(0).targets.colour[0], &target);
    EXPECT_EQ(at(1).type, CmdBeginPass);
    EXPECT_EQ(at(1).pass.clearColour, 0xff0000ffu);
    EXPECT_EQ(at(1).pass.clearStencil, 3);
    EXPECT_EQ(at(1).pass.clearColourFlag, 1);
    // beginPass uses up the clear request, so the second pass below does not clear again.
    EXPECT_EQ(renderer->clearColourFlag, 0);
    renderer->endPass();
    renderer->beginPass();
    EXPECT_EQ(at(list().count - 1).type, CmdBeginPass);
    EXPECT_EQ(at(list().count - 1).pass.clearColourFlag, 0);
    // The targets have not changed since the first pass, so the command in front of the new pass
    // is the old pass's end and not a CmdSetTargets.
    EXPECT_EQ(at(list().count - 2).type, CmdEndPass);
    // popTargets marks the targets changed even when they are the same.
    renderer->pushTargets();
    renderer->popTargets();
    renderer->beginPass();
    EXPECT_EQ(at(list().count - 2).type, CmdSetTargets);
}

// Each call records a viewport and then a scissor of the same size. With both targets set, the
// depth target's 16 by 8 wins over the colour target's 64 by 32.
TEST_F(RendererRecord, ViewportToTargetTakesTheDepthTargetsSize) {
    Zant::Gra::Renderer::CGraRenderTarget colour, depth;
    colour.width = 64;
    colour.height = 32;
    depth.width = 16;
    depth.height = 8;
    renderer->setColorTarget(&colour, 0);
    renderer->setViewportToTarget(0, 0);
    EXPECT_EQ(at(list().count - 1).type, CmdScissor);
    EXPECT_EQ(at(list().count - 1).rect.width, 64);
    renderer->setDepthTarget(&depth);
    renderer->setViewportToTarget(0, 0);
    EXPECT_EQ(at(list().count - 2).type, CmdViewport);
    EXPECT_EQ(at(list().count - 2).rect.width, 16);
    EXPECT_EQ(at(list().count - 1).rect.height, 8);
}

// Also follows the buffer's reference count through the command, the frame change and the delayed
// release.
TEST_F(RendererRecord, ADrawWithAParameterBufferCapturesNoBinding) {
    drawKey(0);
    ASSERT_NE(at(0).draw.binding, nullptr);  // no buffer: a snapshot
    EXPECT_EQ(at(0).draw.binding->shader.get(), nullptr);
    auto buffer = Zant::Core::intrusive_ptr<Zant::Gra::CGraShaderParameterBuffer>(
        new Zant::Gra::CGraShaderParameterBuffer(nullptr, 0));
    Zant::Core::Memory::CDelayDeleteMgr delays;
    g_DelayDeleteMgr = &delays;
    renderer->setParameterBuffer(buffer.get());
    renderer->setSamplerModes(1, 3);
    drawKey(0);
    EXPECT_EQ(at(1).draw.binding, nullptr);
    EXPECT_EQ(at(1).parameterBuffer.get(), buffer.get());
    EXPECT_EQ(delays.count(), 1u);
    EXPECT_EQ(buffer->refCount(), 4);  // ours, the renderer's, the command's, the delayed entry's
    // Drops the renderer's reference, and beginFrame then drops the command's by clearing the
    // list: 4 - 2 leaves ours and the delayed entry's.
    renderer->setParameterBuffer(nullptr);
    renderer->beginFrame();
    EXPECT_EQ(buffer->refCount(), 2);
    delays.update();
    EXPECT_EQ(delays.count(), 1u);  // survives the first update
    delays.update();
    EXPECT_EQ(delays.count(), 0u);
    EXPECT_EQ(buffer->refCount(), 1);
    // The manager is local to this test, so the global must not outlive it.
    g_DelayDeleteMgr = nullptr;
}

// 1500 draws pass the starting capacity of 1024 once. Command 999 was recorded before the growth
// and command 1200 after it, so both sides are checked.
TEST_F(RendererRecord, ArrayGrowthKeepsCommandsAndChains) {
    for (int i = 0; i < 1500; ++i) {
        if (i == 1200) {
            renderer->setRecordMode(RecordBeforeNext);
            // Chained to draw 1200, which is why the count below is 1500 and not 1501.
            renderer->addCallback(nullptr, nullptr);
            renderer->setRecordMode(RecordInList);
        }
        drawKey(static_cast<float>(i));
    }
    EXPECT_EQ(list().count, 1500u);
    EXPECT_EQ(list().capacity, 2048u);
    EXPECT_EQ(at(999).sequence, 1000u);
    ASSERT_NE(at(1200).nextBefore, nullptr);
    EXPECT_EQ(at(1200).nextBefore->type, CmdCallback);
    renderer->beginFrame();
    EXPECT_EQ(list().count, 0u);
    EXPECT_EQ(renderer->transformBlocks.size(), 1u);
    // One block stays after the frame change, but no command belongs to it yet.
    EXPECT_EQ(renderer->transformBlocks[0].lastSequence, 0u);
}

// With no last command to hang on, the call returns null and leaves the list as it was.
TEST_F(RendererRecord, AfterLastOnAnEmptyListRecordsNothing) {
    renderer->setRecordMode(RecordAfterLast);
    EXPECT_EQ(renderer->addCallback(nullptr, nullptr), nullptr);
    renderer->setRecordMode(RecordInList);
    EXPECT_EQ(list().count, 0u);
}

TEST_F(RendererRecord, MatrixStackRestoresAndMarksTransformsChanged) {
    renderer->setViewMatrix(Scale(3.0f));
    renderer->pushMatrices();
    renderer->setViewMatrix(Scale(4.0f));
    drawKey(0);
    renderer->popMatrices();
    EXPECT_EQ(renderer->viewMatrix.row[0].x, 3.0f);
    // The block made by the draw holds scale 4 while the restored view is 3 again, so the next
    // command needs a new block.
    EXPECT_EQ(renderer->transformsDirty, 1);
}

// A job should not end in state commands whose draws fall to the next job, so the cut moves back
// to just behind the last draw.
TEST_F(RendererRecord, JobSplitMovesTrailingStateCommandsForward) {
    // draw, draw, viewport | draw, draw, draw with two jobs: 6 / 2 = 3 each.
    renderer->setViewport(0, 0, 1, 1);
    // Sized before any address is taken, so the pointers in order stay valid.
    std::vector<CGraRenderCommand> commands(6);
    std::vector<CGraRenderCommand*> order;
    const int32_t types[] = {CmdDraw, CmdDraw, CmdViewport, CmdDraw, CmdDraw, CmdDraw};
    for (int i = 0; i < 6; ++i) {
        commands[i].type = types[i];
        order.push_back(&commands[i]);
    }
    auto jobs = CGraRenderer::splitJobs(order, 2);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].start, 0u);
    // The even cut after three commands would leave the viewport at the end of job 0, so job 0
    // keeps two and job 1 takes the viewport and three draws.
    EXPECT_EQ(jobs[0].count, 2u);
    EXPECT_EQ(jobs[1].start, 2u);
    EXPECT_EQ(jobs[1].count, 4u);
    // All state commands in the first job: it ends up empty.
    for (auto& c : commands) c.type = CmdViewport;
    commands[5].type = CmdDraw;
    // An even cut gives 2 each, but the only draw is the last command. Both early jobs hand
    // everything on, and the third starts at 0 with all 6.
    jobs = CGraRenderer::splitJobs(order, 3);
    EXPECT_EQ(jobs[0].count, 0u);
    EXPECT_EQ(jobs[1].count, 0u);
    EXPECT_EQ(jobs[2].start, 0u);
    EXPECT_EQ(jobs[2].count, 6u);
}

// The worker pool is shared and counted by g_RendererCount. The test uses no fixture, because a
// renderer left alive would already hold the pool and break the first check.
TEST(RendererPool, TheLastRendererTakesThePoolWithIt) {
    ASSERT_EQ(g_RenderJobWorker, nullptr);
    auto* first = new CGraRenderer;
    auto* second = new CGraRenderer;
    EXPECT_EQ(g_RendererCount, 2);
    EXPECT_NE(g_RenderJobWorker, nullptr);
    delete first;
    EXPECT_NE(g_RenderJobWorker, nullptr);
    delete second;
    EXPECT_EQ(g_RenderJobWorker, nullptr);
    EXPECT_EQ(g_RendererCount, 0);
}

}  // namespace
