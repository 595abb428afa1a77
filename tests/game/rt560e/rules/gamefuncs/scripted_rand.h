#pragma once
// A test's script of gRand's answers, with the ranges the rules asked for in
// order; the script ends with the object.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/rt560e/records/game/game_random.h"

namespace item_tests {

class ScriptedRand {
public:
    explicit ScriptedRand(std::vector<int32_t> values = {}) { set(std::move(values)); }
    ScriptedRand(const ScriptedRand&) = delete;
    ScriptedRand& operator=(const ScriptedRand&) = delete;
    ~ScriptedRand() { gSetRandScript(nullptr); }

    // Starts a new script (the ranges asked so far are forgotten).
    void set(std::vector<int32_t> values) {
        mValues = std::move(values);
        mScript = stcRandScript{};
        mScript.values = mValues.data();
        mScript.count = static_cast<int32_t>(mValues.size());
        gSetRandScript(&mScript);
    }
    std::vector<int32_t> asked() const {
        return std::vector<int32_t>(mScript.asked,
                                    mScript.asked + std::min(mScript.askedCount, stcRandScript::kAskedCapacity));
    }
    int32_t askedCount() const { return mScript.askedCount; }
    int32_t used() const { return mScript.used; }

private:
    std::vector<int32_t> mValues;
    stcRandScript mScript{};
};

// The script value that gRandomByte turns into the byte b.
inline int32_t RandomByteDraw(int32_t b) { return b * 11; }

}  // namespace item_tests
