#pragma once
// The file items of the load queue: opening an archive and registering it,
// opening a font pack for the font manager, reading an image member into a
// texture (registered by number, as a save icon, as a WF texture or stored
// in a slot), and reading the script and talk data for the script manager.
//
// Files come from outside: a pack that does not open, or a member that is
// missing or empty, gives no buffer and no texture, the item still finishes
// (so the queue goes on) and the failure is written to standard error.

#include <cstdint>

#include "game/add/system/load/loadqueue/loadqueue.h"
#include "game/wrap/tisk/common/tov_file.h"

class clsTovTexture;

inline constexpr int32_t kPackKindArchive = 1;
inline constexpr int32_t kPackKindTov = 0;
inline constexpr uint64_t kTextureBufferAlignment = 128;

class clsLoadQueue_FilePack : public clsLoadQueue {
public:
    clsLoadQueue_FilePack(const char* path, int32_t kind = kPackKindArchive);
    void mStart() override;
    bool mIsDone() override;
    void mFinish() override;

    char mPath[264] = {};
    clsFileBasePtr mArchive;
    uint8_t mKind;
};

class clsLoadQueue_Font : public clsLoadQueue {
public:
    // The font language chooses the font manager's loader: 3 Korean, 4
    // traditional Chinese, 5 simplified Chinese, any other the default.
    clsLoadQueue_Font(const char* path, int32_t language);
    void mStart() override;
    bool mIsDone() override;
    void mFinish() override;

    char mPath[264] = {};
    clsFileArchivePtr mArchive;
    int32_t mLanguage;
};

// The reading shared by the texture items.
class clsLoadQueue_TextureBase : public clsLoadQueue {
public:
    clsLoadQueue_TextureBase(clsFileBase* archive, const char* member, int32_t kind);
    ~clsLoadQueue_TextureBase() override;
    void mStart() override;
    bool mIsDone() override;

    char mPath[264] = {};
    clsFileBasePtr mArchive;
    uint8_t* mBuffer = nullptr;
    uint32_t mSize = 0;
    int32_t mKind;

protected:
    // The texture of the buffer (null without one); the buffer is given
    // back either way.
    clsTovTexture* mMakeTexture();
    const char* mTag = "game/add/system/load/loadqueue/loadqueue_texture";
};

class clsLoadQueue_Texture : public clsLoadQueue_TextureBase {
public:
    clsLoadQueue_Texture(clsFileBase* archive, const char* member, int32_t number, int32_t kind)
        : clsLoadQueue_TextureBase(archive, member, kind), mNumber(number) {}
    void mFinish() override;

    int32_t mNumber;
};

class clsLoadQueue_Texture_Icon : public clsLoadQueue_TextureBase {
public:
    clsLoadQueue_Texture_Icon(clsFileBase* archive, const char* member, int32_t number, int32_t kind)
        : clsLoadQueue_TextureBase(archive, member, kind), mNumber(number) {}
    void mFinish() override;

    int32_t mNumber;
};

class clsLoadQueue_Texture_Old : public clsLoadQueue_TextureBase {
public:
    clsLoadQueue_Texture_Old(clsFileBase* archive, const char* member, clsTovTexture** slot, int32_t kind)
        : clsLoadQueue_TextureBase(archive, member, kind), mSlot(slot) {}
    void mFinish() override;

    clsTovTexture** mSlot;
};

class clsLoadQueue_WF : public clsLoadQueue_TextureBase {
public:
    clsLoadQueue_WF(clsFileBase* archive, const char* member, int32_t number, int32_t kind);
    void mStart() override;
    void mFinish() override;

    int32_t mNumber;
    uint8_t mLoaded = 0;
};

class clsLoadQueue_Script : public clsLoadQueue {
public:
    clsLoadQueue_Script(clsFileBase* archive, const char* scriptName, const char* talkName);
    void mStart() override;
    // One step a poll: blocks, script read, wait, talk read, wait.
    bool mIsDone() override;

    char mScriptName[64] = {};
    char mTalkName[64] = {};
    clsFileBasePtr mArchive;
    int32_t mScriptSize = 0;
    int32_t mTalkSize = 0;
    uint32_t mStep = 0;
};
