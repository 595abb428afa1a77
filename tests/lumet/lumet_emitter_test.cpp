// Emitter players: how many particles a step spawns (rate, window, loop
// modes, the cap), where they are placed, how they age and die, and the
// states that stop spawning.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lumet/efct_player.h"
#include "lumet/package.h"
#include "lumet/transform.h"
#include "tests/fixtures/lumet_writer.h"

namespace {

using namespace Zant::Lumet;
using fixtures::LumetEmitterDesc;

// A package holding one emitter resource "em" of the given records.
struct EmitterPackage {
    // Declared before package, so it is destroyed after it: the image outlives the package that
    // was loaded from it.
    std::vector<uint8_t> bytes;
    std::unique_ptr<CLumetPackage> package{new CLumetPackage()};
    // Looked up in package and not deleted here. Each test declares its EmitterPackage ahead of
    // its Emitter, so the player goes first and the resource is still there while particles are
    // cleared.
    CLumetResEfct* resource = nullptr;

    EmitterPackage(const std::vector<LumetEmitterDesc>& records, float length) {
        fixtures::LumetPackageDesc desc;
        desc.typed = {{"em", fixtures::kLumetBlockEmitter, fixtures::LumetEmitterRecordsBody(records, length)}};
        bytes = fixtures::WriteLumetPackage(desc);
        // A null result means the image loaded. These checks are EXPECT because the fatal ASSERT
        // forms contain a return with a value of type void, which a constructor cannot have; after
        // a failure the constructor therefore runs on, and resource may stay null.
        EXPECT_EQ(package->loadImage(bytes.data(), bytes.size(), false, false), nullptr);
        resource = package->findEmitter(MakeLumetResourceId("em"));
        EXPECT_NE(resource, nullptr);
    }
};

struct Emitter {
    std::unique_ptr<CLumetEfctPlayer> player{new CLumetEfctPlayer()};
    // The destructor body runs before the members are destroyed, so the particles are given back
    // while the player still exists.
    ~Emitter() { player->clearParticles(); }
};

// One row of the spawn table: an emitter record, how it is played, the update steps in seconds and
// the number of particles alive at the end.
struct SpawnCase {
    const char* name;
    float rate;
    float start;
    float duration;
    // Length of the whole resource, apart from the record's own start and duration. Whichever ends
    // first limits the spawning.
    float length;
    // Passed to play: 1 runs once up to length, 2 carries on from zero when length is reached, 0
    // leaves the player not playing.
    uint32_t loopMode;
    float rateScale;
    std::vector<float> steps;
    int32_t expected;
};

class LumetSpawnCount : public ::testing::TestWithParam<SpawnCase> {};

// Since nothing dies within these steps, the number of live particles equals the total spawned,
// and that is what the table states.
TEST_P(LumetSpawnCount, MatchesTheWindowAndRate) {
    const SpawnCase& c = GetParam();
    LumetEmitterDesc e;
    e.rate = c.rate;
    e.start = c.start;
    e.duration = c.duration;
    e.base[0][0] = 100.0f;  // lifetimes long enough that no particle dies here
    EmitterPackage pkg({e}, c.length);
    Emitter em;
    LumetSeedRandom(1234u);
    em.player->start(1, pkg.resource);
    em.player->play(c.loopMode);
    em.player->mRateScale = c.rateScale;
    for (float step : c.steps) em.player->update(step, false);
    EXPECT_EQ(em.player->particleCount(), c.expected);
    // The player's running counter must agree with the count it reports.
    EXPECT_EQ(em.player->mLiveParticles, c.expected);
}

const float kInf = std::numeric_limits<float>::infinity();
// NaN compares false with everything, so a plain test for a rate at or below zero would let it
// through; it needs a row of its own.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The expected count is rate times rate scale times the seconds spent inside the window.
// WindowStartsLate has 0.25 of its 0.5 seconds inside, so 8 * 0.25 = 2. OnceStopsAtTheLength steps
// 1.75 seconds but stops at length 1, giving 8, while LoopGoesOnFromZero counts all 1.25 seconds,
// giving 10. A single step spawns at most 1024, and what exceeds that is not carried over: two
// capped steps give 2048. The times are exact binary fractions, so rounding cannot move a spawn
// across a step's edge.
INSTANTIATE_TEST_SUITE_P(
    Seeded, LumetSpawnCount,
    ::testing::Values(SpawnCase{"EightPerSecondHalfSecond", 8, 0, 1, 2, 1, 1, {0.5f}, 4},
                      SpawnCase{"CarryAcrossSteps", 8, 0, 1, 2, 1, 1, {0.1875f, 0.1875f, 0.125f}, 4},
                      SpawnCase{"WindowStartsLate", 8, 0.25f, 1, 2, 1, 1, {0.5f}, 2},
                      SpawnCase{"WindowEndsEarly", 8, 0, 0.25f, 2, 1, 1, {0.5f}, 2},
                      SpawnCase{"RateScaleDoubles", 8, 0, 1, 2, 1, 2, {0.5f}, 8},
                      SpawnCase{"OnceStopsAtTheLength", 8, 0, 2, 1, 1, 1, {0.75f, 0.5f, 0.5f}, 8},
                      SpawnCase{"LoopGoesOnFromZero", 8, 0, 2, 1, 2, 1, {0.75f, 0.5f}, 10},
                      SpawnCase{"RateZero", 0, 0, 1, 2, 1, 1, {0.5f}, 0},
                      SpawnCase{"RateScaleZero", 8, 0, 1, 2, 1, 0, {0.5f}, 0},
                      SpawnCase{"NegativeRate", -8, 0, 1, 2, 1, 1, {0.5f}, 0},
                      SpawnCase{"InfiniteRate", kInf, 0, 1, 2, 1, 1, {0.5f}, 0},
                      SpawnCase{"NaNRate", kNaN, 0, 1, 2, 1, 1, {0.5f}, 0},
                      SpawnCase{"HugeRateIsCapped", 1e9f, 0, 1, 2, 1, 1, {0.25f}, 1024},
                      SpawnCase{"CapDropsTheBacklog", 1e9f, 0, 1, 2, 1, 1, {0.25f, 0.25f}, 2048},
                      SpawnCase{"NotPlayingSpawnsNothing", 8, 0, 1, 2, 0, 1, {0.5f}, 0}),
    [](const ::testing::TestParamInfo<SpawnCase>& info) { return std::string(info.param.name); });

// The lifetime and the step are exact binary fractions, so the third step brings the age to
// exactly 0.25 and really tests the equal case.
TEST(LumetEmitter, AgeingKeepsAParticleUpToItsLifetime) {
    LumetEmitterDesc e;
    e.rate = 1;
    e.duration = 0.5f;  // one spawn, at 0
    e.base[0][0] = 0.25f;
    EmitterPackage pkg({e}, 4);
    Emitter em;
    em.player->start(1, pkg.resource);
    em.player->play(1);
    const int32_t alive[] = {1, 1, 1, 0};  // ages 0, 0.125, 0.25 (equal: kept), 0.375
    for (int32_t expected : alive) {
        em.player->update(0.125f, false);
        EXPECT_EQ(em.player->particleCount(), expected);
    }
}

TEST(LumetEmitter, StatesPauseStopAndVisibility) {
    LumetEmitterDesc e;
    e.rate = 8;
    e.duration = 4;
    // Longer than the first step of 0.25, so both particles from it are still alive when the pause
    // is tested.
    e.base[0][0] = 0.3f;
    EmitterPackage pkg({e}, 8);
    Emitter em;
    CLumetEfctPlayer& p = *em.player;
    p.start(1, pkg.resource);
    p.play(1);
    p.update(0.25f, false);
    ASSERT_EQ(p.particleCount(), 2);
    const float age = p.unit(0).particles[0]->age();
    // The return value is the state just entered: 3 for paused, 1 for playing again.
    EXPECT_EQ(p.togglePause(), 3u);
    p.update(0.25f, false);
    EXPECT_EQ(p.particleCount(), 2);
    // Exact equality is meant: a paused update must leave the age untouched, not merely add little
    // to it.
    EXPECT_EQ(p.unit(0).particles[0]->age(), age);
    EXPECT_EQ(p.togglePause(), 1u);
    // Invisible and not forced: nothing happens; forced: the step runs.
    p.mVisible = 0;
    p.update(0.125f, false);
    EXPECT_EQ(p.particleCount(), 2);
    // 0.125 seconds at 8 per second is one more particle, which shows that the pause and the
    // skipped step left no backlog to catch up.
    p.update(0.125f, true);
    EXPECT_EQ(p.particleCount(), 3);
    p.mVisible = 1;
    // Stopping: no more spawns, the live ones age out.
    p.stop();
    // Two steps are needed. The two older particles stand at 0.125 and pass 0.3 in the first; the
    // newest goes from 0 to 0.25 there and only dies in the second.
    p.update(0.25f, false);
    p.update(0.25f, false);
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_EQ(p.mLiveParticles, 0);
}

TEST(LumetEmitter, LongStepSpawnsAtTheCurrentPlaceShortStepAlongThePath) {
    LumetEmitterDesc e;
    e.rate = 16;
    e.duration = 8;
    e.base[0][0] = 100.0f;
    EmitterPackage pkg({e}, 8);
    // The two steps lie on either side of the limit: 0.5 still spreads the spawns along the path,
    // 0.625 puts them all at the current place.
    for (float step : {0.5f, 0.625f}) {
        Emitter em;
        CLumetEfctPlayer& p = *em.player;
        p.start(1, pkg.resource);
        p.play(1);
        p.update(0.0625f, false);  // spawns the first particle at the origin
        // A particle left at the origin would add a second x to the set and break the check for
        // the long step.
        p.clearParticles();
        p.mPosition[0] = 100.0f;
        p.mAngle = 1.0f;
        p.update(step, false);
        // A set folds equal positions together, so its size tells how many different places were
        // used.
        std::set<float> xs;
        for (const CLumetEfctPlayer::CParticle* q : p.unit(0).particles) xs.insert(q->v[5].x);
        ASSERT_FALSE(xs.empty());
        if (step > 0.5f) {
            EXPECT_EQ(xs.size(), 1u) << step;
            EXPECT_EQ(*xs.begin(), 100.0f);
        } else {
            EXPECT_GT(xs.size(), 1u) << step;
            // Spawns may reach the new position but must not overshoot it.
            EXPECT_LE(*xs.rbegin(), 100.0f);
            EXPECT_LT(*xs.begin(), 100.0f);
        }
    }
}

TEST(LumetEmitter, ShapesPlaceSpawnsOnTheirOutlineOrArea) {
    struct Case {
        const char* name;
        uint8_t shape;
        uint8_t outline;
    };
    const Case cases[] = {{"RectArea", 0, 0}, {"RectOutline", 0, 1}, {"ArcArea", 1, 0}, {"ArcRim", 1, 1}, {"Point", 5, 0}};
    for (const Case& c : cases) {
        LumetEmitterDesc e;
        e.shape = c.shape;
        e.outline = c.outline;
        e.sizeP = 8;
        e.sizeQ = 4;
        e.arcRadius = 10;
        e.arcSpan = 6.2831853f;
        e.offsetX = 1000;  // the record offset is added to every spawn offset
        e.rate = 256;
        e.duration = 1;
        e.base[0][0] = 100.0f;
        EmitterPackage pkg({e}, 2);
        Emitter em;
        em.player->start(1, pkg.resource);
        em.player->play(1);
        // Seeded for each shape, so the random places are the same on every run and do not depend
        // on the cases before.
        LumetSeedRandom(99u);
        em.player->update(0.25f, false);
        // 256 per second for 0.25 seconds gives 64 samples per shape.
        ASSERT_EQ(em.player->particleCount(), 64) << c.name;
        for (const CLumetEfctPlayer::CParticle* q : em.player->unit(0).particles) {
            // Taking the record offset off again leaves the place within the shape, centred on
            // zero.
            const float x = q->v[0].x - 1000.0f, y = q->v[0].y;
            if (c.shape == 0 && c.outline == 0) {
                // Half of sizeP and half of sizeQ, as the rectangle is centred.
                EXPECT_LE(std::fabs(x), 4.0f) << c.name;
                EXPECT_LE(std::fabs(y), 2.0f) << c.name;
            } else if (c.shape == 0) {
                const bool side = std::fabs(std::fabs(x) - 2.0f) < 1e-5f && std::fabs(y) <= 4.0f;
                const bool end = std::fabs(std::fabs(x) - 4.0f) < 1e-5f && std::fabs(y) <= 2.0f;
                EXPECT_TRUE(side || end) << c.name << " " << x << " " << y;
            } else if (c.shape == 1) {
                const float r = std::hypot(x, y);
                if (c.outline != 0) {
                    // Near 1000 neighbouring floats are about 0.00006 apart, so adding and
                    // removing the offset costs some precision; the tolerance allows for it.
                    EXPECT_NEAR(r, 10.0f, 1e-4f) << c.name;
                } else {
                    EXPECT_LE(r, 10.0f + 1e-4f) << c.name;
                }
            } else {
                // Shape 5 adds nothing to the record offset, so the comparison can be exact.
                EXPECT_EQ(x, 0.0f) << c.name;
                EXPECT_EQ(y, 0.0f) << c.name;
            }
        }
    }
}

TEST(LumetEmitter, MaskedOutDrawDropsMeshesButIsReady) {
    LumetEmitterDesc e;
    e.rate = 8;
    EmitterPackage pkg({e}, 2);
    Emitter em;
    em.player->start(1, pkg.resource);
    em.player->play(1);
    em.player->update(0.25f, false);
    em.player->mDrawMask = 2;
    // The masks 2 and 1 share no bit, so no mesh is built, yet the player must still report that
    // its preparation is done.
    em.player->prepareDraw(1, false);
    EXPECT_EQ(em.player->mReady.load(), 1);
    EXPECT_EQ(em.player->unit(0).mesh, nullptr);
    // Even a step of zero length clears the flag. The last check depends on this, since it must
    // start from 0 to show that prepareDraw did not set it.
    em.player->update(0.0f, false);
    EXPECT_EQ(em.player->mReady.load(), 0);
    // Invisible and not forced: the preparation leaves the flag clear.
    em.player->mDrawMask = 1;
    em.player->mVisible = 0;
    em.player->prepareDraw(1, false);
    EXPECT_EQ(em.player->mReady.load(), 0);
}

}  // namespace
