// The present, paced or not, leaves the main thread bound as it was: the
// thread (and every thread it starts) runs where it ran before, whatever
// that was.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "gra_fixture.h"
#include "platform/os/thread.h"

namespace os = platform::os;

namespace gra_test {
namespace {

// One parameter of the suite: the name ends the test's name, and the flag tells whether processor
// zero stays in the mask the thread is bound to.
struct BindingCase {
    const char* name;
    bool withProcessorZero;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const BindingCase& binding, std::ostream* out) { *out << binding.name; }

class PresentAffinity : public GraphicsTest, public testing::WithParamInterface<BindingCase> {};

TEST_P(PresentAffinity, LeavesTheThreadBoundAsItWas) {
    os::ProcessorSet outer;
    ASSERT_TRUE(os::GetCurrentThreadProcessors(&outer));
    // Asking for all 64 bits yields the mask the cases are cut from; zero counts as failure.
    const uint64_t available = os::SetCurrentThreadAffinityMask(~uint64_t{0});
    ASSERT_NE(available, 0u);
    uint64_t binding = available;
    if (!GetParam().withProcessorZero) binding &= ~uint64_t{1};
    // With a mask of 1, the case without processor zero is left with 0, and the other with
    // processor zero alone. The skip returns from the test, so the outer binding is put back
    // first.
    if (binding == 0 || binding == 1) {
        os::SetCurrentThreadProcessors(outer);
        GTEST_SKIP() << "needs a second processor";
    }
    ASSERT_NE(os::SetCurrentThreadAffinityMask(binding), 0u);
    os::ProcessorSet before;
    ASSERT_TRUE(os::GetCurrentThreadProcessors(&before));

    if (startGraphics()) {
        settle();
        for (const uint8_t pacing : {uint8_t{0}, uint8_t{1}}) {
            g_GraMgr->pacingEnabled = pacing;
            g_GraMgr->present();
            os::ProcessorSet after;
            ASSERT_TRUE(os::GetCurrentThreadProcessors(&after));
            EXPECT_EQ(std::memcmp(before.bits, after.bits, sizeof before.bits), 0) << "pacing " << int{pacing};
            // Binds the thread again, so the second pacing value starts from the same mask.
            EXPECT_EQ(os::SetCurrentThreadAffinityMask(binding), binding);
        }
    } else {
        ADD_FAILURE() << "graphics did not start";
    }
    os::SetCurrentThreadProcessors(outer);
}

INSTANTIATE_TEST_SUITE_P(Bindings, PresentAffinity,
                         testing::Values(BindingCase{"AllProcessors", true},
                                         BindingCase{"WithoutProcessorZero", false}),
                         [](const testing::TestParamInfo<BindingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gra_test
