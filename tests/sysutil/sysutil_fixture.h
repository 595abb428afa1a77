#pragma once
// The system-utility layer as the engine starts it, over a file system in a
// temporary working folder, with the first pad driven by the test: requests
// are started and the frames stepped as the game's main loop steps them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "file/file_mgr.h"
#include "input/pad.h"
#include "sysutil/save_util.h"
#include "sysutil/sysutil.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/wait.h"

namespace sysutil_test {

using Zant::SysUtil::stcSaveRequest;

inline stcSaveRequest Request(uint32_t kind, uint32_t mode, const char* name) {
    stcSaveRequest request;
    std::memset(&request, 0, sizeof request);
    request.kind = kind;
    request.mode = mode;
    std::snprintf(request.name, sizeof request.name, "%s", name);
    return request;
}

class SysUtilTest : public testing::Test {
protected:
    void SetUp() override {
        InitFile(nullptr);
        InitSysUtil(nullptr);
        clearPad();
    }
    void TearDown() override {
        TermSysUtil();
        TermFile();
        clearPad();
    }

    // One frame of the game's loop as far as the utility sees it.
    static void frame() {
        UpdateFile();
        UpdateSysUtil();
    }
    // Steps frames until the condition holds (false after the wait limit).
    template <class Condition>
    static bool stepUntil(Condition&& condition) {
        return fixtures::WaitUntil([&] {
            frame();
            return condition();
        });
    }
    static bool finish() { return stepUntil([] { return g_SaveUtil->isFinished(); }); }
    // Starts the request and steps until it has finished; its result.
    static int32_t run(const stcSaveRequest& request) {
        if (!g_SaveUtil->startRequest(request)) return -1;
        if (!finish()) return -2;
        return g_SaveUtil->getResult();
    }
    static bool waitForChoice() { return stepUntil([] { return g_SaveUtil->isWaiting(); }); }
    // A new press of the buttons in one frame of a waiting list job
    // (`fresh` false: a held button's automatic repeat).
    static void press(uint64_t buttons, bool fresh = true) {
        ASSERT_TRUE(waitForChoice());
        Zant::Input::CPad& pad = Zant::Input::g_InputPadSlots[0];
        pad.held = buttons;
        pad.repeat = buttons;
        pad.pressed = fresh ? buttons : 0;
        UpdateSysUtil();
        clearPad();
    }
    static void clearPad() {
        Zant::Input::CPad& pad = Zant::Input::g_InputPadSlots[0];
        pad.held = pad.pressed = pad.repeat = 0;
    }
    std::string path(const char* name) const { return (folder.path() / name).string(); }
    bool exists(const char* name) const { return std::filesystem::exists(folder.path() / name); }
    std::vector<uint8_t> bytesOf(const char* name) const { return fixtures::ReadFileBytes(folder.path() / name); }
    void write(const char* name, const std::vector<uint8_t>& bytes) const {
        fixtures::WriteFileBytes(folder.path() / name, bytes);
    }

    static constexpr uint64_t kUp = 1u << 0, kDown = 1u << 1, kLeft = 1u << 2, kRight = 1u << 3;
    static constexpr uint64_t kCancel = 1u << 12, kDecide = 1u << 13;

    fixtures::TempFolder folder;
    fixtures::CurrentFolder here{folder.path()};
};

}  // namespace sysutil_test
