#pragma once
// The file system started in a temporary current folder with the archive
// registry made, as the presentation framework has them when it runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/wrap/tisk/common/tov_file.h"
#include "tests/file/file_system_fixture.h"

namespace tisktest {

class ArchiveTest : public filetest::FileSystemTest {
protected:
    void SetUp() override {
        start();
        g_FileRegistry = new clsFileRegistry;
        ASSERT_NE(g_FileRegistry, nullptr);
    }
    void TearDown() override {
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
        stop();
    }

    // The bytes of an entry read whole through the reader, once its read is done.
    static std::vector<uint8_t> ReadEntry(clsFileBase* archive, const char* name, uint32_t size, int32_t offset = 0) {
        std::vector<uint8_t> bytes(size, 0xEE);
        if (!archive->mRead(name, bytes.data(), size, offset)) return {};
        tovWaitFileIdle(archive);
        return bytes;
    }
};

inline std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    return std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(from),
                                bytes.begin() + static_cast<ptrdiff_t>(from + count));
}

}  // namespace tisktest
