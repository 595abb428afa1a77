#pragma once
// The engine's system-utility layer: the services a console platform offers
// a game. The save utility (save_util.h) and the achievement queue
// (np_trophy.h) do work here; the web-page service and two further objects
// are stubs. InitSysUtil makes them at engine start-up, UpdateSysUtil steps
// them once a frame and TermSysUtil ends them at shut-down.

#include <cstdint>

namespace Zant::SysUtil {

class CSaveUtil;
class CNpTrophy;

struct stcSysUtilParam {
    int32_t queueSize;       // the most requests the achievement queue counts
    const char* titleId;     // the save utility's directory word
    const char* identifier;  // read by no service here
    int32_t slotCount;       // slots of the save list
};

// The web-page service: a stub whose page is never open.
class CWebBrowseBase {
public:
    CWebBrowseBase() = default;
    virtual ~CWebBrowseBase() = default;
    CWebBrowseBase(const CWebBrowseBase&) = delete;
    CWebBrowseBase& operator=(const CWebBrowseBase&) = delete;
    virtual void open() {}
    virtual void close() {}
    virtual void update() {}
    virtual bool isOpen() { return mOpen != 0; }

protected:
    uint8_t mOpen = 0;
};
class CWebBrowseWin : public CWebBrowseBase {};
class CWebBrowse final : public CWebBrowseWin {};

// An object of the layer with no state or operation here.
struct stcSysUtilStub {};

// One buffer pointer; its set-up allocates nothing here.
class CSysUtilBufferHolder {
public:
    static constexpr uint32_t kSetUpSize = 131072;
    CSysUtilBufferHolder() = default;
    ~CSysUtilBufferHolder();
    CSysUtilBufferHolder(const CSysUtilBufferHolder&) = delete;
    CSysUtilBufferHolder& operator=(const CSysUtilBufferHolder&) = delete;
    void setUp(uint32_t) {}
    void* buffer = nullptr;  // engine heap when held
};

}  // namespace Zant::SysUtil

// The engine's record: queue size 128, title id "TEST12345", the identifier
// and 128 slots.
Zant::SysUtil::stcSysUtilParam SysUtilDefaultParams();
// Makes the layer's objects; null takes the defaults. Returns 0.
int InitSysUtil(const Zant::SysUtil::stcSysUtilParam* params);
// The per-frame step: the achievement queue, the save utility, the web-page
// service. Returns 0.
int UpdateSysUtil();
// Ends the layer: a save job still running is ended (a list job's wait as a
// cancel) and joined, the achievement worker stopped. Returns 0.
int TermSysUtil();

// Set by InitSysUtil, cleared by TermSysUtil.
extern Zant::SysUtil::CSaveUtil* g_SaveUtil;
extern Zant::SysUtil::CNpTrophy* g_NpTrophy;
extern Zant::SysUtil::CWebBrowse* g_WebBrowse;
extern Zant::SysUtil::stcSysUtilStub* g_SysUtilStubA;
extern Zant::SysUtil::stcSysUtilStub* g_SysUtilStubB;
extern Zant::SysUtil::CSysUtilBufferHolder* g_SysUtilBufferHolder;
