/*
 * Runs key and pad rebinding against a config manager whose key settings the fixture has loaded.
 * The keyboard tests follow a key between the first-key and second-key tables. The pad tests use
 * two tables: a remap from slot to pad bit, and an assignment from button to remap value. Tests
 * that check the bindings file point g_ConfigManager at a second manager, read the file through
 * it, and then point the global back.
 */
#include "game/add/pc/key_config.h"

#include <gtest/gtest.h>

#include "game/add/pc/window_hook.h"
#include "game/add/settings/configmanager.h"
#include "platform/window/window.h"
#include "tests/game/add/settings/settings_fixture.h"

namespace {

class KeyConfigTest : public settings_test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // The base SetUp has to come first, since config is used here.
        config->mReadKeySettings();
    }
    // The button holding `key` as key 1, or -1.
    int32_t holder(uint64_t key) const {
        for (int32_t b = 0; b < kGameButtonCount; ++b)
            if (config->mGetKey1(b) == key) return b;
        return -1;
    }
};

TEST_F(KeyConfigTest, BindingSwapsWithTheHolderAndRefusesMovementAndSystemKeys) {
    // Rows and buttons are numbered differently: row 1 is button 8 and row 2 is button 7. The
    // asserts stop the test before a wrong button number is used as an index.
    const int32_t decide = gKeyConfigKeyboardButton(1);
    const int32_t cancel = gKeyConfigKeyboardButton(2);
    ASSERT_EQ(decide, 8);
    ASSERT_EQ(cancel, 7);
    const uint64_t decideKey = config->mGetKey1(decide);
    const uint64_t cancelKey = config->mGetKey1(cancel);

    EXPECT_EQ(gKeyConfigBindKey(decide, cancelKey), kKeyConfigSeAccept);
    EXPECT_EQ(config->mGetKey1(decide), cancelKey);
    EXPECT_EQ(config->mGetKey1(cancel), decideKey);

    const struct {
        const char* name;
        uint64_t key;
    } refused[] = {{"movement key", config->mGetKey1(0)}, {"left shift", 42}, {"media key", 162}, {"right alt", 184}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // The snapshot is taken afresh for each case, so a refusal that had already moved one key
        // would show up at that button.
        uint64_t before[kGameButtonCount];
        for (int32_t b = 0; b < kGameButtonCount; ++b) before[b] = config->mGetKey1(b);
        EXPECT_EQ(gKeyConfigBindKey(decide, c.key), kKeyConfigSeRefuse);
        for (int32_t b = 0; b < kGameButtonCount; ++b) EXPECT_EQ(config->mGetKey1(b), before[b]) << b;
    }
}

TEST_F(KeyConfigTest, ABoundKeyLeavesEverySecondKey) {
    // Key 46 starts as the second key of button 13. Binding it as the first key of button 9 leaves
    // 0 there, so one key never drives two buttons.
    config->mSetKey2(13, 46);
    EXPECT_EQ(gKeyConfigBindKey(9, 46), kKeyConfigSeAccept);
    EXPECT_EQ(config->mGetKey1(9), 46u);
    EXPECT_EQ(config->mGetKey2(13), 0u);
}

TEST_F(KeyConfigTest, TheArrowPresetHandsTheOldMovementKeyToTheButtonThatHeldLeft) {
    // Preset 0 gives button 0 a known key, 30. Preset 1 then wants 203 for button 0, which button
    // 23 holds, so 30 goes to button 23 in exchange.
    gKeyConfigApplyPreset(0);
    config->mSetKey1(23, 203);  // Left arrow
    gKeyConfigApplyPreset(1);
    EXPECT_EQ(config->mGetKey1(0), 203u);
    EXPECT_EQ(config->mGetKey1(23), 30u);  // A
    EXPECT_EQ(gKeyConfigCurrentPreset(), 1);
    gKeyConfigApplyPreset(2);
    EXPECT_EQ(gKeyConfigCurrentPreset(), 2);
}

TEST_F(KeyConfigTest, ResettingTheKeyboardRestoresOnlyFirstKeys) {
    config->mSetKey1(9, 46);
    // The second key differs from the first, so a reset that touched both tables would be noticed.
    config->mSetKey2(9, 47);
    gKeyConfigResetKeyboard();
    EXPECT_EQ(config->mGetKey1(9), config->mGetDefaultKey1(9));
    EXPECT_EQ(config->mGetKey2(9), 47u);
}

TEST_F(KeyConfigTest, APadAssignmentSwapsWithTheButtonThatHadTheSlot) {
    const int32_t slot = gKeyConfigPositionSlot(0);  // 8
    const int32_t value = config->mGetPadRemap(slot);
    // The holder has to be found before the assignment, because afterwards the value sits on the
    // row's button.
    const int32_t holderButton = [&] {
        for (int32_t b = 0; b < kGameButtonCount; ++b)
            if (config->mGetPadAssign(b) == value) return b;
        return -1;
    }();
    const int32_t rowButton = gKeyConfigPadButton(1);  // cancel
    const int32_t former = config->mGetPadAssign(rowButton);
    gKeyConfigAssignPad(1, 0);
    EXPECT_EQ(config->mGetPadAssign(rowButton), value);
    // Without another holder nobody receives the former value, so there is no swap to check.
    if (holderButton >= 0 && holderButton != rowButton) {
        EXPECT_EQ(config->mGetPadAssign(holderButton), former);
    }
}

TEST_F(KeyConfigTest, RegistrationAsksTheSlotsInOrderAndRefusesABitTwice) {
    clsPadRegistration registration;
    registration.mBegin();
    // Slots 4 and 5 come last and in reverse, so slot 6 gets bit 4 and slot 4 gets bit 11.
    const int32_t order[] = {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 5, 4};
    const int32_t bits[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(registration.mCurrentSlot(), order[i]) << i;
        // Bit 0 already belongs to slot 0 here. The refusal must not advance the step, or bit 3
        // would land in slot 6.
        if (i == 3) {
            EXPECT_EQ(registration.mCapture(bits[0]), kKeyConfigSeRefuse);
        }
        EXPECT_EQ(registration.mCapture(bits[i]), kKeyConfigSeAccept);
    }
    ASSERT_TRUE(registration.mIsDone());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(config->mGetPadRemap(order[i]), bits[i]);
    EXPECT_EQ(registration.mMarkers[clsPadRegistration::mMarkerOfSlot(0)], 1);
}

TEST_F(KeyConfigTest, SkippingEveryStepLeavesMinusOneAndCancellingRestoresTheRemap) {
    int32_t before[24];
    for (int32_t s = 0; s < 24; ++s) before[s] = config->mGetPadRemap(s);
    clsPadRegistration registration;
    registration.mBegin();
    for (int i = 0; i < 12; ++i) registration.mSkip();
    ASSERT_TRUE(registration.mIsDone());
    for (int32_t s = 0; s < 12; ++s) EXPECT_EQ(config->mGetPadRemap(s), -1) << s;
    // Cancelling still works after the last step, so the old remap has to outlive the
    // registration's end.
    registration.mCancel();
    for (int32_t s = 0; s < 24; ++s) EXPECT_EQ(config->mGetPadRemap(s), before[s]) << s;
}

TEST_F(KeyConfigTest, RegisteredBitsAreOnesTheBindingsFileCanHold) {
    clsPadRegistration registration;
    registration.mBegin();
    EXPECT_EQ(registration.mCapture(13), 0);  // the direction pad is not asked
    EXPECT_EQ(registration.mCapture(20), kKeyConfigSeRefuse);
    // Neither the ignored bit nor the refused one moved the registration on.
    EXPECT_EQ(registration.mCurrentSlot(), 0);
    for (int i = 0; i < 12; ++i) registration.mSkip();
    // All steps are over, so this capture must change nothing: slot 0 is still -1 when read back.
    registration.mCapture(0);
    config->mWriteKeySettings();
    clsConfigManager reread;
    g_ConfigManager = &reread;
    reread.mReadKeySettings();
    EXPECT_EQ(reread.mGetPadRemap(0), -1);
    // The second manager is a local, so the global must leave it before the test returns.
    g_ConfigManager = config.get();
}

TEST_F(KeyConfigTest, ARebindingReachesTheBindingsFileWhenTheWindowIsDestroyed) {
    ASSERT_EQ(gKeyConfigBindKey(gKeyConfigKeyboardButton(3), 46), kKeyConfigSeAccept);
    intptr_t result = -1;
    // Nothing here calls mWriteKeySettings; the destroy message alone has to save the binding.
    gWindowMessageHook(nullptr, system->hWnd, platform::window::kWmDestroy, 0, 0, result);
    clsConfigManager reread;
    g_ConfigManager = &reread;
    reread.mReadKeySettings();
    EXPECT_EQ(reread.mGetKey1(9), 46u);
    g_ConfigManager = config.get();
}

}  // namespace
