/*
 * Opens a real shared library through the loader: a Windows DLL name, in either letter case, must
 * give the Linux library and a callable entry, while names with no counterpart and null arguments
 * must fail.
 */
#include "platform/os/library.h"

#include <gtest/gtest.h>

namespace os = platform::os;

namespace {

TEST(LibraryTest, WindowsNameLoadsTheLinuxLibrary) {
    if (os::Library* direct = os::LoadLibrary("liblz4.so.1")) {
        os::FreeLibrary(direct);
    } else {
        GTEST_SKIP() << "liblz4 is not installed";
    }
    for (const char* name : {"lz4.dll", "LZ4.DLL"}) {
        os::Library* library = os::LoadLibrary(name);
        ASSERT_NE(library, nullptr) << name;
        using CompressBound = int (*)(int);
        auto bound = reinterpret_cast<CompressBound>(os::GetProcAddress(library, "LZ4_compressBound"));
        ASSERT_NE(bound, nullptr);
        // The bound lz4 defines for 1000 bytes: 1000 / 255 is 3 in integer division, so 1000 + 3 +
        // 16 = 1019.
        EXPECT_EQ(bound(1000), 1000 + 1000 / 255 + 16);
        EXPECT_EQ(os::GetProcAddress(library, "LZ4_noSuchEntry"), nullptr);
        EXPECT_TRUE(os::FreeLibrary(library));
    }
}

TEST(LibraryTest, LibrariesWithoutCounterpartFail) {
    for (const char* name : {"ntdll.dll", "NtDll.dll", "no-such-library.so", ""}) {
        EXPECT_EQ(os::LoadLibrary(name), nullptr) << name;
    }
    EXPECT_EQ(os::LoadLibrary(nullptr), nullptr);
    EXPECT_EQ(os::GetProcAddress(nullptr, "LZ4_compressBound"), nullptr);
    EXPECT_FALSE(os::FreeLibrary(nullptr));
}

}  // namespace
