#include "platform/os/containers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "core/memory/heap.h"
#include "platform/os/file.h"
#include "platform/os/process.h"
#include "tests/fixtures/environment.h"

namespace {

// Takes every block the engine heaps still have, large to small, so that
// the next request of any size fails.
void ExhaustTheHeaps() {
    for (size_t size = kMemSmallBlockThreshold * 64; size > 0; size /= 2) {
        MemUseMainHeap(size > kMemSmallBlockThreshold);
        while (MemAlloc(size) != nullptr) {
        }
    }
    MemUseMainHeap(false);
}

// The platform's containers take their blocks from the program's heap.
TEST(PlatformContainers, BlocksComeFromTheEngineHeap) {
    platform::Vector<uint64_t> words(100, 7);
    platform::String text(200, 'x');
    platform::Map<int, platform::String> map;
    map[3] = "three";
    EXPECT_TRUE(MemIsEnginePointer(words.data()));
    EXPECT_TRUE(MemIsEnginePointer(text.data()));
    EXPECT_EQ(words[99], 7u);
    EXPECT_EQ(map.at(3), "three");
    EXPECT_EQ(platform::ToString(-42), "-42");
    EXPECT_EQ(platform::ToString(uint64_t{18446744073709551615u}), "18446744073709551615");
}

// On an exhausted heap a container, or a service that builds one, ends the
// program with a report of the request instead of writing through null.
TEST(PlatformContainersDeathTest, AnExhaustedHeapEndsTheProgramWithTheRequest) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        void (*use)();
        const char* report;
    } cases[] = {
        {"a vector", [] { platform::Vector<uint8_t>(1 << 20, 1); },
         "Out of memory: the heap cannot give 1048576 bytes for a platform container"},
        {"a string", [] { platform::String(100000, 'x'); },
         "Out of memory: the heap cannot give 100001 bytes for a platform container"},
        {"a map", [] { platform::Map<int, int>{{1, 2}}; }, "Out of memory: the heap cannot give [0-9]+ bytes"},
        {"a deque", [] { platform::Deque<int>{1}; }, "Out of memory: the heap cannot give [0-9]+ bytes"},
        {"a shared object", [] { platform::MakeShared<int>(5); }, "Out of memory: the heap cannot give [0-9]+ bytes"},
        {"a path resolved", [] { platform::os::ResolvePath("Data\\DATA\\Item.bin"); },
         "Out of memory: the heap cannot give [0-9]+ bytes"},
        {"the data folder", [] { platform::os::GetAppDataFolder(); },
         "Out of memory: the heap cannot give [0-9]+ bytes"},
        {"more than the address space", [] { platform::Allocator<uint64_t>().allocate(SIZE_MAX / 4); },
         "Out of memory: [0-9]+ blocks of 8 bytes for a platform container exceed the address space"},
    };
    // A data folder long enough to need a block of its own.
    const fixtures::ScopedEnv data("XDG_DATA_HOME", "/home/player/.local/share/an-own-data-folder");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                ExhaustTheHeaps();
                c.use();
                std::_Exit(0);
            },
            c.report);
    }
}

}  // namespace
