/*
 * Sets up what the effect player tests need and drives the player one frame at a time. SetUp swaps
 * the two frame-memory globals for small ones and makes a manager; load writes a package image,
 * inserts it and starts a player; frameAt then runs a whole frame at a chosen time. A test must
 * call load before frameAt or drawnIds, since both use the player that load creates. TearDown
 * takes everything down and puts the saved globals back.
 */
#pragma once
// A manager without workers, frame memory and the hit-shape pool, and one
// package whose resource 0 is the animation "fx", played as entry 1.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gra/gra_frame_allocator.h"
#include "gra/gra_frame_heap.h"
#include "lumet/frame_block.h"
#include "lumet/hit_shape.h"
#include "lumet/lumet_mgr.h"
#include "lumet/player.h"
#include "tests/fixtures/lumet_writer.h"

namespace lumet_test {

using namespace Zant::Lumet;
using fixtures::LumetKeyDesc;

class LumetUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        savedHeap = g_GraFrameHeap;
        savedAllocator = g_GraFrameAllocator;
        g_GraFrameHeap = new Zant::Gra::CGraFrameHeap(1, 4);
        g_GraFrameAllocator = new Zant::Gra::CGraFrameAllocator(1, 1);
        InitLumetHitShapePool();
        mgr.reset(new CLumetMgr(0x40000, 8, 7, 0));
    }
    // The player is released while its manager still exists, and the frame blocks are dropped
    // before the allocator and heap are deleted. A test that never called load has no player,
    // hence the null check.
    void TearDown() override {
        if (player != nullptr) CLumetPlayer::release(player);
        mgr.reset();
        LumetDropFrameBlocks();
        TermLumetHitShapePool();
        delete g_GraFrameAllocator;
        delete g_GraFrameHeap;
        g_GraFrameAllocator = savedAllocator;
        g_GraFrameHeap = savedHeap;
    }
    // Entries in more follow "fx", so they become resources 1, 2 and so on, the numbers a key's
    // resource field uses.
    void load(const fixtures::LumetAnimationDesc& anim, std::vector<fixtures::LumetTypedDesc> more = {}) {
        fixtures::LumetPackageDesc desc;
        desc.typed = {{"fx", fixtures::kLumetBlockAnimation, fixtures::LumetAnimationTablesBody(anim)}};
        for (auto& t : more) desc.typed.push_back(t);
        bytes = fixtures::WriteLumetPackage(desc);
        ASSERT_TRUE(mgr->insertPackageImage(1, bytes.data(), bytes.size(), false, 0));
        player = mgr->createPlayer(1, MakeLumetResourceId("fx"));
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->play(1, false, true));
    }
    // One frame of 1/60 s at the given time.
    void frameAt(float time) {
        // Frame memory is reset and the blocks refreshed before update builds the new frame.
        // Update also advances the clock, so frameAt(12) leaves the time at 13.
        g_GraFrameAllocator->reset(true);
        LumetRefreshFrameBlocks();
        player->mTimeline.mTime = time;
        player->update(1.0f / 60.0f);
        player->postUpdate();
    }
    std::vector<uint64_t> drawnIds() const {
        std::vector<uint64_t> ids;
        for (int32_t i = 0; i < player->drawNodeCount(); ++i) ids.push_back(player->drawNode(i)->nodeId);
        return ids;
    }

    Zant::Gra::CGraFrameHeap* savedHeap = nullptr;
    Zant::Gra::CGraFrameAllocator* savedAllocator = nullptr;
    std::unique_ptr<CLumetMgr> mgr;
    std::vector<uint8_t> bytes;
    CLumetPlayer* player = nullptr;
};

inline LumetKeyDesc Key(uint32_t start, float w = 8, float h = 8) {
    LumetKeyDesc k;
    k.start = start;
    k.params[2] = w;
    k.params[3] = h;
    return k;
}

}  // namespace lumet_test
