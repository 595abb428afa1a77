/*
 * Steps a skill id with the pad, adds it to a character's passive skills on a button press and
 * draws it above a caption; mSkillId is the state that updating and drawing share.
 */
#include "game/rt560e/kit/system/skill_debug_panel.h"

#include <cstdio>

#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_2d.h"

namespace {

constexpr int32_t kTextLayer = 7;
constexpr int32_t kLineHeight = 24;
constexpr int32_t kButtonAdd = 6;
constexpr int32_t kNothingAsked = -3;
constexpr int32_t kWhite[4] = {128, 128, 128, 128};

struct Step {
    int32_t button;
    int32_t amount;
};
constexpr Step kSteps[] = {{27, -10}, {28, 10}, {23, -1}, {24, 1}};

}  // namespace

const char* gGetSkillDebugCaption(uint32_t textLanguage) {
    return textLanguage == 1 ? "□追加　τ操作" : "□Add　τSelect";
}

void clsSkillDebugPanel::mSetSkillId(int32_t id) { mSkillId = id < 1 ? 1 : id > 1000 ? 1000 : id; }

int32_t clsSkillDebugPanel::mUpdate(stcCharaRecord* record) {
    // Each pressed button steps from the result of the one before. Stepping precedes the add test,
    // so a press in the same frame adds the id just reached.
    for (const Step& step : kSteps) {
        if (gIsButtonPressed(step.button, 0) != 0) mSkillId = gStepDebugSkillId(mSkillId, step.amount);
    }
    if (!gIsButtonTriggered(kButtonAdd, 0)) return kNothingAsked;
    return gAddDebugPassiveSkill(record, mSkillId);
}

void clsSkillDebugPanel::mDraw(int32_t x, int32_t y, uint32_t depth) const {
    char name[64];
    char line[96];
    // snprintf cuts whatever exceeds 96 bytes, so a long name is shortened.
    std::snprintf(line, sizeof line, "%4d %s", static_cast<int>(mSkillId),
                  gGetSkillRowName(mSkillId, name, sizeof name));
    gDrawText(x, y, depth, kWhite, line, kTextLayer, 0);
    gDrawText(x, y + kLineHeight, depth, kWhite, gGetSkillDebugCaption(gGetLanguageInfo()->mTextLanguage), kTextLayer,
              0);
}
