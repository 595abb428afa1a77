#pragma once
// A developer's panel for trying passive skills on a character: the pad
// steps a passive-skill id through 1-1000 and a press adds it to the
// character's learned passive skills. Drawn with the 2D interface. Nothing
// in the game opens it. Main thread only.

#include <cstdint>

struct stcCharaRecord;

class clsSkillDebugPanel {
public:
    // From this frame's buttons: 27 and 28 step the id 10 down and up, 23
    // and 24 by 1 (auto-repeat included); a new press of game button 6 adds
    // the id to the record's `learnedPassive` when it has a passive-skill row
    // and is allowed. The add's result (gAddDebugPassiveSkill), or -3 when
    // nothing was asked.
    int32_t mUpdate(stcCharaRecord* record);
    // The id with its name at (x, y), the caption one line below.
    void mDraw(int32_t x, int32_t y, uint32_t depth) const;

    int32_t mGetSkillId() const { return mSkillId; }
    // Held to 1-1000.
    void mSetSkillId(int32_t id);

private:
    int32_t mSkillId = 1;
};

// The caption in the text language (Japanese for language 1).
const char* gGetSkillDebugCaption(uint32_t textLanguage);
