// The top-level exception filter on POSIX signals and the C++ terminate
// handler.

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>

#include "platform/crash/crash.h"
#include "platform/crash/crash_internal.h"
#include "platform/os/thread.h"

namespace platform::crash {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};

// The filter does real work (symbol tables, the window picture): a stack of
// its own that is generous.
constexpr size_t kAlternateStackSize = 256 * 1024;

// A filter that hangs (a lock of the C library held by the crashed code, a
// window system that does not answer) must not keep the process alive.
constexpr unsigned kFilterSecondsAllowed = 30;

std::atomic<ExceptionFilter> gFilter{nullptr};
std::atomic<bool> gInstalled{false};
// The thread that is running the filter, 0 while none is.
std::atomic<long> gCrashingThread{0};

// Plain data, set when a thread starts: no construction on first use.
struct ThreadStack {
    void* alternate;      // our mapping, null when none was made
    uintptr_t lowest;     // the lowest address of the thread's own stack, 0 when unknown
};
thread_local ThreadStack tStack;

long CurrentThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

void FreeAlternateStack(void*) {
    if (tStack.alternate == nullptr) return;
    stack_t none{};
    none.ss_flags = SS_DISABLE;
    sigaltstack(&none, nullptr);
    munmap(tStack.alternate, kAlternateStackSize);
    tStack.alternate = nullptr;
}

void RecordStackBounds() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
    void* base = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &base, &size) == 0) tStack.lowest = reinterpret_cast<uintptr_t>(base);
    pthread_attr_destroy(&attributes);
}

// Gives the calling thread its own stack for the signal handlers.
void PrepareThread() {
    if (tStack.alternate != nullptr) return;
    RecordStackBounds();
    void* memory = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                        -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, kAlternateStackSize);
        return;
    }
    tStack.alternate = memory;
    platform::os::AtThreadExit(&FreeAlternateStack, nullptr);
}

void* InstructionAddress(const siginfo_t* info, const void* context) {
    const auto* machine = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    if (machine) return reinterpret_cast<void*>(machine->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (machine) return reinterpret_cast<void*>(machine->uc_mcontext.pc);
#endif
    return info ? info->si_addr : nullptr;
}

// A fault just below the thread's stack is the stack running out.
bool IsStackOverflow(const siginfo_t* info) {
    if (info == nullptr || tStack.lowest == 0) return false;
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    constexpr uintptr_t kGuardReach = 1024 * 1024;
    return address < tStack.lowest + 4096 && address + kGuardReach >= tStack.lowest;
}

uint32_t ExceptionCode(int signal, const siginfo_t* info) {
    const int code = info ? info->si_code : 0;
    switch (signal) {
        case SIGSEGV: return IsStackOverflow(info) ? kExceptionStackOverflow : kExceptionAccessViolation;
        case SIGBUS: return kExceptionInPageError;
        case SIGILL: return kExceptionIllegalInstruction;
        case SIGTRAP: return kExceptionBreakpoint;
        case SIGABRT: return kExceptionFatalAppExit;
        case SIGFPE:
            switch (code) {
                case FPE_INTDIV: return kExceptionIntegerDivideByZero;
                case FPE_INTOVF: return kExceptionIntegerOverflow;
                case FPE_FLTDIV: return kExceptionFloatDivideByZero;
                case FPE_FLTOVF: return kExceptionFloatOverflow;
                case FPE_FLTUND: return kExceptionFloatUnderflow;
                case FPE_FLTRES: return kExceptionFloatInexactResult;
                default: return kExceptionFloatInvalidOperation;
            }
        default: return kExceptionAccessViolation;
    }
}

void RestoreDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// Becomes the one thread that reports. A thread that crashes while another
// reports waits for the process to end; the reporting thread crashing again
// (inside the filter) gets false and ends the process.
bool EnterFilter() {
    const long self = CurrentThreadId();
    long expected = 0;
    if (gCrashingThread.compare_exchange_strong(expected, self)) return true;
    if (expected == self) return false;
    for (;;) pause();
}

int32_t RunFilter(ExceptionRecord& record, void* context) {
    ExceptionFilter filter = gFilter.load();
    if (filter == nullptr) return kExceptionContinueSearch;
    ExceptionPointers pointers{&record, context};
    alarm(kFilterSecondsAllowed);
    const int32_t result = filter(&pointers);
    alarm(0);
    return result;
}

void SignalHandler(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    if (!EnterFilter()) {
        RestoreDefault(signal);
        raise(signal);
        return;
    }
    ExceptionRecord record{ExceptionCode(signal, info), 0, InstructionAddress(info, context), signal};
    if (RunFilter(record, context) == kExceptionContinueExecution) {
        gCrashingThread.store(0);
        errno = savedErrno;
        return;
    }
    // Ends the process as the signal would have without us: a fault comes
    // back when the instruction is run again, a sent signal is raised anew
    // and arrives when the handler returns.
    RestoreDefault(signal);
    raise(signal);
}

[[noreturn]] void TerminateHandler() {
    if (EnterFilter()) {
        const bool exceptionInFlight = std::current_exception() != nullptr;
        ExceptionRecord record{exceptionInFlight ? kExceptionCpp : kExceptionFatalAppExit, kExceptionNoncontinuable,
                               __builtin_return_address(0), 0};
        RunFilter(record, nullptr);
    }
    RestoreDefault(SIGABRT);
    std::abort();
}

void Install() {
    PrepareThread();
    platform::os::AtEveryThreadStart(&PrepareThread);
    CacheExecutableModule();
    InitializeSymbols();
    struct sigaction action {};
    action.sa_sigaction = &SignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Other fatal signals wait while the handler runs.
    for (int signal : kFatalSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
    std::set_terminate(&TerminateHandler);
}

}  // namespace

ExceptionFilter SetUnhandledExceptionFilter(ExceptionFilter filter) {
    const ExceptionFilter previous = gFilter.exchange(filter);
    bool expected = false;
    if (gInstalled.compare_exchange_strong(expected, true)) Install();
    return previous;
}

}  // namespace platform::crash
