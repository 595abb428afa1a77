#pragma once
// The sound manager: the one object through which the game makes sound. It
// owns fixed pools of players and sound data records, makes sound data from
// files, memory or text, hands out players and steps them once a frame, and
// owns the output device: the XAudio2 engine and its mastering voice, the
// "SoundPrepare" workers that prepare players, and the decoder threads
// "WinSound_ADPCM" and "WinSound_Stream" that feed the voices.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/memory/heap.h"
#include "core/sync.h"
#include "file/file_handle.h"
#include "platform/audio/xaudio2.h"
#include "sound/snd_data.h"
#include "sound/snd_play.h"

namespace Zant::Core {
class CJobWorker;
}

namespace Zant::Sound {

inline constexpr int32_t kSndPrepareThreads = 2;

class CSndMgrBase : public Zant::Core::CZeroFillNew {
public:
    CSndMgrBase(uint32_t playerCount, uint32_t dataCount, uint32_t heldSlotCount);
    virtual ~CSndMgrBase();
    CSndMgrBase(const CSndMgrBase&) = delete;
    CSndMgrBase& operator=(const CSndMgrBase&) = delete;

    // Sound data. Each answers a new reference for the caller, or null when
    // the data pool is empty (or the file handle is null, or the image does
    // not hold the sound its header describes).
    virtual CSndDataPtr createData(File::CFileHandlePtr file, bool loadWhole);
    virtual CSndDataPtr loadData(const char* name, bool loadWhole);
    virtual CSndDataPtr createData(const void* image, size_t size);
    // An empty or null text becomes "T40L1R&R&R".
    virtual CSndDataPtr createData(const char* text);

    // Makes a returned player on the data and starts it: a reference for the
    // caller, or null when no player is free. The loop count is the number of
    // extra passes of the loop part (-1 endless); rate 0 plays at the data's
    // own sample rate; the flag bytes are kept and have no effect.
    virtual CSndPlayPtr play(CSndData* data, float levelA, float levelB, int32_t loopCount, int32_t rate,
                             uint32_t startTimeMs, uint8_t flag0, uint8_t flag1);
    // The same with a player nobody holds; a negative loop count plays nothing.
    virtual void playOneShot(CSndData* data, float levelA, float levelB, int32_t loopCount, int32_t rate,
                             uint32_t startTimeMs, uint8_t flag);
    virtual CSndPlayPtr createPlayer(CSndData* data, int32_t kind);
    virtual CSndPlayPtr createPlayer(CSndData* data);
    // The per-frame step, on the main thread.
    virtual void update() {}
    virtual void freeData(CSndData* data);
    // Keeps a released record whose reads are still in flight until the next
    // update; takes over the reference it is given.
    virtual void holdData(CSndData* data);
    virtual void freePlayer(CSndPlay* player);
    virtual void retirePlayer(CSndPlay* player);
    virtual void setMasterVolume(float volume) = 0;
    virtual void pauseAll();
    virtual void resumeAll();
    virtual void stopAll();
    // True when no returned or one-shot player is loading, starting or playing.
    virtual bool isIdle();
    virtual void reserved0() {}
    virtual void reserved1() {}
    virtual void reserved2() {}
    virtual void reserved3() {}
    virtual void startDevice() = 0;
    virtual CSndData* allocData();
    virtual CSndPlay* allocPlayer(int32_t kind);

    Zant::Core::CJobWorker* prepareWorker() const { return mPrepareWorker; }
    uint32_t playerCount() const { return mPlayerCount; }
    uint32_t dataCount() const { return mDataCount; }
    // Pool queries: records in the free lists, and released records kept
    // for their reads (in the slots or waiting behind them).
    uint32_t freePlayerCount();
    uint32_t freeDataCount();
    uint32_t heldDataCount() const;

protected:
    // Links every player and data record into its free list and empties the
    // other lists.
    void linkPools();
    void drainHeldData();
    // Reclaims the player when it has finished and only its self-reference
    // holds it.
    static void reclaimIfFinished(CSndPlay* player);

    Zant::Core::CSpinLock mDataLock;
    Zant::Core::CSpinLock mPlayerLock;
    CSndData mDataInUse;
    CSndData mDataFree;
    CSndPlay mPlayersFree;
    CSndPlay mPlayersReturned;
    CSndPlay mPlayersOneShot;
    CSndPlay mPlayersRetired;
    uint8_t mDeviceStarted = 0;
    uint32_t mStartedMarker = 0;
    uint32_t mPlayerCount = 0;
    uint32_t mDataCount = 0;
    uint32_t mHeldSlotCount = 0;
    CSndPlay* mPlayers = nullptr;
    CSndData* mDatas = nullptr;
    CSndData** mHeldSlots = nullptr;
    Zant::Core::CJobWorker* mPrepareWorker = nullptr;
    // Released records kept for their reads when every slot was in use.
    CSndData* mHeldOverflow = nullptr;
};

class CSndMgrWin : public CSndMgrBase {
public:
    CSndMgrWin(uint32_t playerCount, uint32_t dataCount, uint32_t heldSlotCount);
    ~CSndMgrWin() override;

    void update() override;
    void setMasterVolume(float volume) override;
    void startDevice() override;

    const std::shared_ptr<CXAudio2>& engine() const { return mEngine; }
    const std::shared_ptr<CXAudio2MasteringVoice>& masteringVoice() const { return mMasteringVoice; }
    bool deviceFailed() const { return mDeviceFailed != 0; }

protected:
    std::shared_ptr<CXAudio2> mEngine;
    std::shared_ptr<CXAudio2MasteringVoice> mMasteringVoice;
    uint8_t mDeviceFailed = 0;
};

class CSndMgr final : public CSndMgrWin {
public:
    CSndMgr(uint32_t playerCount, uint32_t dataCount, uint32_t heldSlotCount);
};

// Hands a started player to its decoder thread (under the pending list's
// mutex); false when the thread does not run or its list cannot grow.
bool QueueOnDecoder(int32_t decoder, CSndPlay* player);
// Sets the priority of both decoder threads.
void SetDecoderThreadPriority(int32_t priority);

}  // namespace Zant::Sound

extern Zant::Sound::CSndMgr* g_SndMgr;
