// The sound manager's device side: the XAudio2 engine and mastering voice,
// the per-frame update, and the two decoder threads that feed the voices.
#include <atomic>
#include <cstring>

#include "core/memory/heap.h"
#include "core/sync.h"
#include "core/thread.h"
#include "platform/os/handle.h"
#include "platform/os/thread.h"
#include "platform/os/timer.h"
#include "sound/snd_mgr.h"

namespace Zant::Sound {

namespace audio = platform::audio;
namespace os = platform::os;

namespace {

constexpr int32_t kDecoderCount = 2;
constexpr size_t kDecoderStackSize = 0x3000;
constexpr int32_t kDecoderPeriodMs = 2;
constexpr const char* kDecoderNames[kDecoderCount] = {"WinSound_ADPCM", "WinSound_Stream"};

// A growable array of players in the engine heap.
class CPlayerList {
public:
    bool reserve(uint32_t capacity) {
        if (capacity <= mCapacity) return true;
        auto* grown = static_cast<CSndPlay**>(MemRealloc(mItems, capacity * sizeof(CSndPlay*)));
        if (!grown) return false;
        mItems = grown;
        mCapacity = capacity;
        return true;
    }
    bool append(CSndPlay* player) {
        if (mCount == mCapacity && !reserve(mCapacity ? mCapacity * 2 : 16)) return false;
        mItems[mCount++] = player;
        return true;
    }
    void release() {
        MemFree(mItems);
        mItems = nullptr;
        mCount = mCapacity = 0;
    }
    uint32_t mCount = 0;
    uint32_t mCapacity = 0;
    CSndPlay** mItems = nullptr;
};

struct CDecoder {
    Zant::Core::CThread* thread;
    CPlayerList pending;  // guarded by mutex
    CPlayerList active;   // the thread's own
    Zant::Core::CNamedMutex mutex;
    bool mutexMade;
    std::atomic<bool> hasPending;
    // Set (under the mutex) when a player is queued or the decoders stop: a
    // decoder with nothing to step sleeps on it instead of ticking.
    Zant::Core::CNamedEvent* work;
};

CDecoder g_Decoders[kDecoderCount];
std::atomic<uint8_t> g_DecoderStop{0};
std::atomic<bool> g_DecodersRunning{false};

void DecoderMain(int32_t index) {
    CDecoder& decoder = g_Decoders[index];
    os::Handle timer = os::CreateWaitableTimer(false, nullptr);
    if (!timer) return;
    // Due at once, then every 2 ms.
    if (!os::SetWaitableTimer(timer, 1, kDecoderPeriodMs)) {
        os::CloseHandle(timer);
        return;
    }
    while (!g_DecoderStop.load(std::memory_order_acquire)) {
        if (decoder.hasPending.load(std::memory_order_acquire)) {
            Zant::Core::CScopedLock lock(decoder.mutex);
            uint32_t moved = 0;
            while (moved < decoder.pending.mCount && decoder.active.append(decoder.pending.mItems[moved])) ++moved;
            // What did not fit (memory ran out) waits for the next tick, in order.
            const uint32_t left = decoder.pending.mCount - moved;
            std::memmove(decoder.pending.mItems, decoder.pending.mItems + moved, left * sizeof(CSndPlay*));
            decoder.pending.mCount = left;
            decoder.hasPending.store(left != 0, std::memory_order_release);
        }
        uint32_t kept = 0;
        for (uint32_t i = 0; i < decoder.active.mCount; ++i) {
            CSndPlay* player = decoder.active.mItems[i];
            if (player->voiceStep()) decoder.active.mItems[kept++] = player;
        }
        decoder.active.mCount = kept;
        if (kept == 0 && decoder.work && decoder.work->handle) {
            // Nothing to step: a tick would find nothing either, so the thread
            // sleeps until a player is queued or the decoders stop. The event
            // is reset and the queue looked at under the lock that queuing
            // and stopping set it under, so neither is missed.
            bool idle;
            {
                Zant::Core::CScopedLock lock(decoder.mutex);
                idle = !decoder.hasPending.load(std::memory_order_acquire) &&
                       !g_DecoderStop.load(std::memory_order_acquire);
                if (idle) decoder.work->reset();
            }
            if (idle) decoder.work->wait();
            continue;
        }
        os::WaitForSingleObject(timer, os::kInfinite);
    }
    os::CloseHandle(timer);
}

void StartDecoders(uint32_t playerCount) {
    g_DecoderStop.store(0);
    for (int32_t i = 0; i < kDecoderCount; ++i) {
        CDecoder& decoder = g_Decoders[i];
        if (!decoder.mutexMade) {
            decoder.mutex.create();
            decoder.mutexMade = true;
        }
        decoder.pending.mCount = 0;
        decoder.active.mCount = 0;
        // Room for every player of the pool: the lists grow only past it.
        decoder.pending.reserve(playerCount + 1);
        decoder.active.reserve(playerCount + 1);
        decoder.hasPending.store(false);
        if (!decoder.work) decoder.work = Zant::Core::CreateNamedEvent("SoundDecoderWork");
        decoder.thread = new Zant::Core::CThread([i] { DecoderMain(i); }, kDecoderStackSize, true, kDecoderNames[i]);
    }
    g_DecodersRunning.store(true);
}

void StopDecoders() {
    if (!g_DecodersRunning.exchange(false)) return;
    g_DecoderStop.store(1, std::memory_order_release);
    for (CDecoder& decoder : g_Decoders) {
        if (decoder.work) {
            Zant::Core::CScopedLock lock(decoder.mutex);
            decoder.work->set();
        }
    }
    for (CDecoder& decoder : g_Decoders) {
        if (decoder.thread) {
            decoder.thread->join();
            delete decoder.thread;
            decoder.thread = nullptr;
        }
        decoder.pending.release();
        decoder.active.release();
        decoder.hasPending.store(false);
        Zant::Core::CNamedEvent::destroy(decoder.work);
        decoder.work = nullptr;
    }
}

}  // namespace

bool QueueOnDecoder(int32_t index, CSndPlay* player) {
    if (index < 0 || index >= kDecoderCount || !g_DecodersRunning.load()) return false;
    CDecoder& decoder = g_Decoders[index];
    Zant::Core::CScopedLock lock(decoder.mutex);
    if (!decoder.pending.append(player)) return false;
    decoder.hasPending.store(true, std::memory_order_release);
    if (decoder.work) decoder.work->set();
    return true;
}

void SetDecoderThreadPriority(int32_t priority) {
    for (CDecoder& decoder : g_Decoders) {
        if (decoder.thread) os::SetThreadPriority(decoder.thread->handle, priority);
    }
}

// --- The manager --------------------------------------------------------------------

CSndMgrWin::CSndMgrWin(uint32_t playerCount, uint32_t dataCount, uint32_t heldSlotCount)
    : CSndMgrBase(playerCount, dataCount, heldSlotCount) {
    startDevice();
}

CSndMgrWin::~CSndMgrWin() {
    stopAll();
    StopDecoders();
    // Voices the decoder threads did not get to release go before the engine.
    for (uint32_t i = 0; i < mPlayerCount; ++i) {
        if (mPlayers[i].mVoice) mPlayers[i].mVoice->destroyVoice();
        mPlayers[i].mVoice.reset();
    }
    if (mMasteringVoice) mMasteringVoice->destroyVoice();
    mMasteringVoice.reset();
    if (mEngine) mEngine->release();
    mEngine.reset();
}

void CSndMgrWin::startDevice() {
    audio::HResult result = XA29::CreateXAudio2(0, &mEngine);
    if (result < 0) result = XA28::CreateXAudio2(0, &mEngine);
    if (result < 0) result = XA27::CreateXAudio2(0, &mEngine);
    if (result < 0 || !mEngine) {
        // No runtime at all: silent, as when the mastering voice fails.
        mDeviceFailed = 1;
        return;
    }
    if (mEngine->createMasteringVoice(&mMasteringVoice) < 0 || !mMasteringVoice) {
        mDeviceFailed = 1;
        return;
    }
    linkPools();
    mDeviceStarted = 1;
    mStartedMarker = 1;
    StartDecoders(mPlayerCount);
    setMasterVolume(1.0f);
}

void CSndMgrWin::setMasterVolume(float volume) {
    if (mMasteringVoice) mMasteringVoice->setVolume(volume, audio::kCommitNow);
}

void CSndMgrWin::update() {
    // The lists change only on the main thread (allocation and reclaiming),
    // so they are walked without the lock; the next link is read first
    // because reclaiming unlinks the player.
    for (CSndPlay* at = mPlayersOneShot.mNext; at != &mPlayersOneShot;) {
        CSndPlay* next = at->mNext;
        at->update();
        at = next;
    }
    for (CSndPlay* at = mPlayersReturned.mNext; at != &mPlayersReturned;) {
        CSndPlay* next = at->mNext;
        at->update();
        reclaimIfFinished(at);
        at = next;
    }
    for (CSndPlay* at = mPlayersOneShot.mNext; at != &mPlayersOneShot;) {
        CSndPlay* next = at->mNext;
        reclaimIfFinished(at);
        at = next;
    }
    drainHeldData();
}

}  // namespace Zant::Sound
