#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/add/settings/configmanager.h"
#include "game/add/settings/pad_kind.h"
#include "input/pad.h"
#include "tests/game/add/settings/settings_fixture.h"

namespace {

using settings_test::SettingsTest;

// The file's text in its stored form.
std::vector<uint8_t> Encoded(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (unsigned char b : text) bytes.push_back(static_cast<uint8_t>(((~b & 0x0F) << 4) | (b >> 4)));
    return bytes;
}

std::string Decoded(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t s : bytes) text += static_cast<char>(((s & 0x0F) << 4) | ((~s >> 4) & 0x0F));
    return text;
}

constexpr const char* kDefaultText =
    "30 0 12 31 0 15 32 0 13 17 0 14 42 0 4 15 0 5 36 0 2 38 0 0 37 0 1 23 0 3 16 0 6 201 0 8 48 0 10 18 0 7 "
    "209 0 9 47 0 11 0 0 -1 0 0 -1 15 0 -1 0 0 16 0 0 17 0 0 18 0 0 19 203 0 20 205 0 21 200 0 22 208 0 23 "
    "0 0 22 0 0 23 1 0 3 2 4 5 6 7 8 9 10 11 ";

// The pad records, so that pad 0 can be given a kind.
class KeySettingsTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        pads = new Zant::Input::CPadMgr();
        Zant::Input::g_InputPads = pads;
        config->mSetDefaultKeys();
    }
    void TearDown() override {
        for (int i = 0; i < Zant::Input::kPadCount; ++i) Zant::Input::g_InputPadStates[i] = Zant::Input::CPadState{};
        Zant::Input::g_InputPads = nullptr;
        delete pads;
        SettingsTest::TearDown();
    }
    // Pad 0's kind: "" generic, or any of "s34xnt" (Steam controller, PS3,
    // PS4, Xbox, Switch Pro, typed by Steam Input).
    void setPad0(const std::string& kinds, bool present = true) {
        Zant::Input::CPadState& state = *Zant::Input::GetPadState(0);
        state = Zant::Input::CPadState{};
        state.open = present;
        state.isSteamController = kinds.find('s') != std::string::npos;
        state.isPs3 = kinds.find('3') != std::string::npos;
        state.isPs4 = kinds.find('4') != std::string::npos;
        state.isXbox = kinds.find('x') != std::string::npos;
        state.isSwitchPro = kinds.find('n') != std::string::npos;
        state.typedBySteam = kinds.find('t') != std::string::npos;
    }
    std::vector<int32_t> remaps() const {
        std::vector<int32_t> out;
        for (int32_t slot = 0; slot < kPadSlotCount; ++slot) out.push_back(config->mGetPadRemap(slot));
        return out;
    }
    void expectDefaults() const {
        clsConfigManager fresh;
        fresh.mSetDefaultKeys();
        for (int32_t button = 0; button < kGameButtonCount; ++button) {
            EXPECT_EQ(config->mKey1[button], fresh.mKey1[button]) << button;
            EXPECT_EQ(config->mKey2[button], 0u) << button;
            EXPECT_EQ(config->mPadAssign[button], fresh.mPadAssign[button]) << button;
        }
        for (int32_t slot = 0; slot < kPadSlotCount; ++slot) EXPECT_EQ(config->mPadRemap[slot], fresh.mPadRemap[slot]);
    }

    Zant::Input::CPadMgr* pads = nullptr;
};

TEST_F(KeySettingsTest, TheDefaultFileIsTheKnownTextInItsStoredForm) {
    uint8_t bytes[kKeySettingsSize];
    const size_t length = config->mFormatKeySettings(bytes);
    EXPECT_EQ(length, 246u);
    EXPECT_EQ(std::string(kDefaultText).size(), 246u);
    EXPECT_EQ(Decoded(std::vector<uint8_t>(bytes, bytes + length)), kDefaultText);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 5), (std::vector<uint8_t>{0xC3, 0xF3, 0xF2, 0xF3, 0xF2}));

    config->mWriteKeySettings();
    EXPECT_EQ(Decoded(fixtures::ReadFileBytes(file("keysettings.bin"))), kDefaultText);
    // Written beside and renamed: nothing else is left in the folder.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename(), "keysettings.bin");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST_F(KeySettingsTest, ChangedBindingsReadBackTheSame) {
    config->mSetKey1(8, 28);    // decide on Enter
    config->mSetKey2(8, 156);   // and keypad Enter
    config->mSetKey1(7, 1);     // cancel on Escape
    config->mSetPadAssign(6, 11);
    config->mSetPadAssign(0, 5);  // the movement buttons keep their slots
    config->mSetPadRemap(0, 3);
    config->mSetPadRemap(11, 0);
    config->mWriteKeySettings();

    clsConfigManager again;
    g_ConfigManager = &again;
    again.mReadKeySettings();
    EXPECT_EQ(again.mGetKey1(8), 28u);
    EXPECT_EQ(again.mGetKey2(8), 156u);
    EXPECT_EQ(again.mGetKey1(7), 1u);
    EXPECT_EQ(again.mGetPadAssign(6), 11);
    EXPECT_EQ(again.mGetPadAssign(0), 12);
    EXPECT_EQ(again.mGetPadRemap(0), 3);
    EXPECT_EQ(again.mGetPadRemap(11), 0);
    // Buttons without a slot were written as "-1" and read back as none.
    EXPECT_EQ(again.mPadAssign[16], -1);
    EXPECT_EQ(again.mGetPadAssign(17), -1);
    uint8_t bytes[kKeySettingsSize];
    const size_t length = again.mFormatKeySettings(bytes);
    EXPECT_EQ(Decoded(fixtures::ReadFileBytes(file("keysettings.bin"))),
              Decoded(std::vector<uint8_t>(bytes, bytes + length)));
}

TEST_F(KeySettingsTest, AFileThatIsMalformedOrOutOfRangeLeavesExactlyTheDefaults) {
    const std::string good = kDefaultText;
    // Swaps the first group's numbers for others.
    auto withFirst = [&](const std::string& group) { return group + good.substr(std::string("30 0 12 ").size()); };
    const std::vector<std::string> texts = {
        "",
        good.substr(0, good.size() - 1),            // no space after the last remap
        good.substr(0, 100),                        // ends early
        withFirst("3000 0 12 "),                    // a fourth key digit
        withFirst("30 0 123 "),                     // a third pad digit
        withFirst("30 0  12 "),                     // an empty token
        withFirst("3a 0 12 "),                      // not a digit
        withFirst("256 0 12 "),                     // a key past 255
        withFirst("30 999 12 "),
        withFirst("30 0 24 "),                      // a pad slot past 23
        withFirst("30 0 -2 "),
        withFirst("-1 0 12 "),                      // "-1" is no key
        good.substr(0, good.size() - 3) + "16 ",    // a remap past 15
        good.substr(0, good.size() - 3) + "-5 ",
        std::string(4096, ' '),
    };
    for (const std::string& text : texts) {
        // Something else first, so that a fall-back to the defaults shows.
        config->mSetKey1(5, 99);
        fixtures::WriteFileBytes(file("keysettings.bin"), Encoded(text));
        config->mReadKeySettings();
        SCOPED_TRACE(text.substr(0, 40));
        expectDefaults();
    }
    // Bytes after the last remap are ignored; -1 and 0-15 are remaps.
    const std::string tail = good.substr(0, good.size() - 6) + "-1 11 and more";
    fixtures::WriteFileBytes(file("keysettings.bin"), Encoded(tail));
    config->mReadKeySettings();
    EXPECT_EQ(config->mPadRemap[10], -1);
    EXPECT_EQ(config->mPadRemap[11], 11);
    // No file: the defaults.
    std::filesystem::remove(file("keysettings.bin"));
    config->mSetKey1(5, 99);
    config->mReadKeySettings();
    expectDefaults();
}

TEST_F(KeySettingsTest, ThePadRemapFollowsTheKindOfPadZero) {
    struct Case {
        const char* kinds;
        std::vector<int32_t> first;
    };
    const Case cases[] = {
        {"", {1, 0, 3, 2}},    {"x", {0, 1, 2, 3}},  {"s", {0, 1, 2, 3}},  {"3", {0, 1, 2, 3}},
        {"4", {0, 1, 2, 3}},   {"n", {2, 0, 1, 3}},  {"nt", {0, 1, 2, 3}}, {"t", {1, 0, 3, 2}},
    };
    for (const Case& c : cases) {
        setPad0(c.kinds);
        std::vector<int32_t> expected = c.first;
        for (int32_t slot = 4; slot < 16; ++slot) expected.push_back(slot);
        for (int32_t slot = 16; slot < 24; ++slot) expected.push_back(-1);
        std::vector<int32_t> defaults;
        for (int32_t slot = 0; slot < kPadSlotCount; ++slot) defaults.push_back(config->mGetDefaultPadRemap(slot));
        EXPECT_EQ(defaults, expected) << c.kinds;
    }
    // A generic pad keeps the stored remap of slots 0-11; another kind always
    // answers its defaults.
    setPad0("");
    config->mSetPadRemap(0, 7);
    config->mSetPadRemap(12, 7);
    EXPECT_EQ(config->mGetPadRemap(0), 7);
    EXPECT_EQ(config->mGetPadRemap(12), 12);
    setPad0("4");
    EXPECT_EQ(config->mGetPadRemap(0), 0);

    // Saving with a PlayStation pad writes that pad's remap, not the stored one.
    config->mWriteKeySettings();
    const std::string text = Decoded(fixtures::ReadFileBytes(file("keysettings.bin")));
    EXPECT_EQ(text.substr(text.size() - 26), "0 1 2 3 4 5 6 7 8 9 10 11 ");
}

TEST_F(KeySettingsTest, PadButtonsGoThroughTheRemapOfTheirSlot) {
    setPad0("");
    EXPECT_EQ(config->mGetPadButton(8), 0);   // slot 1, remapped to 0 on a generic pad
    EXPECT_EQ(config->mGetPadButton(7), 1);
    EXPECT_EQ(config->mGetPadButton(3), 14);  // the movement slots stay themselves
    EXPECT_EQ(config->mGetPadButton(19), -1); // stick slots have no pad button
    EXPECT_EQ(config->mGetPadButton(16), -1);
    config->mSetPadAssign(8, 13);
    EXPECT_EQ(config->mGetPadButton(8), 0);  // a slot of 12 and above takes the default slot's remap
    config->mSetPadAssign(8, 40);
    EXPECT_EQ(config->mGetPadButton(8), -1);
}

TEST_F(KeySettingsTest, TheIconKindFollowsTheGuideSettingThenPadZero) {
    struct Case {
        int32_t guide;
        const char* kinds;
        bool present;
        uint8_t padInUse;
        int32_t kind;
    };
    const Case cases[] = {
        {0, "x", true, 1, 1}, {0, "s", true, 1, 1}, {0, "4", true, 1, 2}, {0, "3", true, 1, 2},
        {0, "n", true, 1, 3}, {0, "", true, 1, 3},  {0, "x", true, 0, 4}, {0, "x", false, 1, 4},
        {2, "x", true, 1, 2}, {4, "", false, 0, 4},
    };
    for (const Case& c : cases) {
        setPad0(c.kinds, c.present);
        config->mButtonGuide = c.guide;
        config->mIsPadInUse = c.padInUse;
        EXPECT_EQ(config->mGetInputDeviceKind(), c.kind) << c.kinds << " " << c.guide;
    }
}

TEST_F(KeySettingsTest, OutOfRangeQueriesAnswerTheirFallback) {
    EXPECT_EQ(config->mGetKeyIconIndex(0), 2u);
    EXPECT_EQ(config->mGetKeyIconIndex(49), 0u);
    EXPECT_EQ(config->mGetKeyIconIndex(71), 0u);
    EXPECT_EQ(config->mGetKeyIconIndex(75), 0u);
    EXPECT_EQ(config->mGetKeyIconIndex(101), 156u);
    EXPECT_EQ(config->mGetKeyIconIndex(102), 0u);
    EXPECT_EQ(config->mGetKeyIconIndex(-1), 0u);
    EXPECT_EQ(config->mGetKey1(29), 0u);
    EXPECT_EQ(config->mGetPadAssign(-1), -1);
    EXPECT_EQ(config->mGetPadRemap(24), -1);
    config->mSetKey1(29, 5);
    config->mSetPadRemap(24, 5);
    EXPECT_EQ(config->mGetDefaultKey1(8), 37u);
    EXPECT_EQ(config->mGetDefaultPadAssign(18), -1);
}

}  // namespace
