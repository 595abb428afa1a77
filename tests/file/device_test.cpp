/*
 * Checks how a device number and a name become a path, and that the file queries use that same
 * path. The path tests compare text only, while the file test works in a temporary current folder
 * because the relative paths start there. The returned path lives in a buffer that belongs to the
 * calling thread.
 */
#include "file/device.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/fixtures/file_fixtures.h"

namespace {

using Zant::File::buildPath;

TEST(DevicePath, RootsTheLowerCasedNameOrTakesAFullPathAsItIs) {
    const struct {
        int32_t device;
        const char* name;
        const char* path;
    } cases[] = {
        {0, "Data/Sound.BIN", "./data/sound.bin"},
        {1, "DATA\\SE\\A.bin", "./data\\se\\a.bin"},
        {2, "save/slot0.dat", "./save/slot0.dat"},
        {3, "Data/X.bin", "data/x.bin"},
        {4, "/Tmp/Mixed Case.BIN", "/Tmp/Mixed Case.BIN"},
        {1, "", "./"},
        {5, "data/x.bin", ""},   // no such device
        {-1, "data/x.bin", ""},
    };
    // Devices 0 to 2 put "./" in front and lower the case, 3 only lowers it, and 4 changes
    // nothing. Backslashes stay, and an unknown device gives an empty string, not null.
    for (const auto& c : cases) {
        EXPECT_STREQ(buildPath(c.device, c.name), c.path) << c.device << " " << c.name;
    }
}

TEST(DevicePath, APathThatWouldNotFitItsBufferIsRefusedWhole) {
    const std::string fits(Zant::File::kDevicePathCapacity - 3, 'a');  // "./" + name + zero
    EXPECT_EQ(std::string(buildPath(1, fits.c_str())), "./" + fits);
    const std::string tooLong = fits + "b";
    EXPECT_STREQ(buildPath(1, tooLong.c_str()), "");
    // Device 4 adds no prefix, so a name one short of the capacity fills the buffer together with
    // its zero.
    const std::string fullFits(Zant::File::kDevicePathCapacity - 1, 'c');
    EXPECT_EQ(std::string(buildPath(4, fullFits.c_str())), fullFits);
    EXPECT_STREQ(buildPath(4, (fullFits + "c").c_str()), "");
}

TEST(DevicePath, EachThreadWritesItsOwnBuffer) {
    const char* mine = buildPath(0, "main.bin");
    std::string seenByOther;
    // The lambda copies the path into a string before its thread, and the buffer with it, ends.
    std::thread other([&] { seenByOther = buildPath(3, "Other.BIN"); });
    other.join();
    EXPECT_STREQ(mine, "./main.bin");
    EXPECT_EQ(seenByOther, "other.bin");
}

TEST(DeviceFiles, ExistSizeAndDeleteGoThroughTheDevicePath) {
    fixtures::TempFolder folder;
    fixtures::CurrentFolder current(folder.path());
    fixtures::WriteFileBytes(folder.path() / "data" / "file.bin", fixtures::PatternBytes(321));

    // Devices 0, 1 and 2 all root at the current folder, so these calls reach one file through
    // different numbers and spellings.
    EXPECT_TRUE(Zant::File::DeviceFileExists("DATA/File.bin", 1));
    EXPECT_EQ(Zant::File::DeviceFileSize("data/file.bin", 2), 321u);
    EXPECT_TRUE(Zant::File::DeviceFileExists(folder.file("data/file.bin").c_str(), 4));
    EXPECT_FALSE(Zant::File::DeviceFileExists("data/file.bin", 7));
    EXPECT_EQ(Zant::File::DeviceFileSize("data/none.bin", 1), 0u);

    EXPECT_TRUE(Zant::File::DeleteDeviceFile("Data/FILE.bin", 0));
    EXPECT_FALSE(Zant::File::DeviceFileExists("data/file.bin", 1));
    EXPECT_FALSE(Zant::File::DeleteDeviceFile("data/file.bin", 0));
}

}  // namespace
