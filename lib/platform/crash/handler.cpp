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
std::atomic<unsigned> gFilterSecondsAllowed{30};

std::atomic<ExceptionFilter> gFilter{nullptr};
std::atomic<bool> gInstalled{false};
// The thread that is running the filter, 0 while none is.
std::atomic<long> gCrashingThread{0};
// The signal the process ends by once the filter is over: the one that
// brought it there (SIGABRT for an uncaught C++ exception).
std::atomic<int> gEndingSignal{0};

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

// Ends the process at once by the signal the filter was entered for
// (`otherwise` before one is known), from inside a handler: its default
// action back, the signal let through on this thread and raised.
[[noreturn]] void EndByTheEnteringSignal(int otherwise) {
    const int entering = gEndingSignal.load();
    const int signal = entering != 0 ? entering : otherwise;
    RestoreDefault(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    // Each of them ends the process by default; should the raise still
    // come back, the exit gives the code a shell shows for that signal.
    _exit(128 + signal);
}

// The filter has run out of its time (hung on a lock the crashed code
// holds, or on a window system that does not answer): the process ends as
// it would have had the filter returned, not by the alarm.
void FilterTimeUp(int) { EndByTheEnteringSignal(SIGABRT); }

// Becomes the one thread that reports. A thread that crashes while another
// reports waits for the process to end; the reporting thread crashing again
// (inside the filter) gets false and ends the process by the first signal.
bool EnterFilter() {
    const long self = CurrentThreadId();
    long expected = 0;
    if (gCrashingThread.compare_exchange_strong(expected, self)) return true;
    if (expected == self) return false;
    for (;;) pause();
}

// Runs the filter for a process that, unless the filter lets a signal's
// code go on, is to end by `endingSignal`; so it does too when the filter
// does not come back within its time.
int32_t RunFilter(ExceptionRecord& record, void* context, int endingSignal) {
    ExceptionFilter filter = gFilter.load();
    if (filter == nullptr) return kExceptionContinueSearch;
    ExceptionPointers pointers{&record, context};
    gEndingSignal.store(endingSignal);
    struct sigaction timeUp {};
    struct sigaction previous {};
    timeUp.sa_handler = &FilterTimeUp;
    timeUp.sa_flags = SA_ONSTACK;
    sigemptyset(&timeUp.sa_mask);
    sigaction(SIGALRM, &timeUp, &previous);
    alarm(gFilterSecondsAllowed.load());
    const int32_t result = filter(&pointers);
    alarm(0);
    sigaction(SIGALRM, &previous, nullptr);
    return result;
}

void SignalHandler(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    if (!EnterFilter()) EndByTheEnteringSignal(signal);
    ExceptionRecord record{ExceptionCode(signal, info), 0, InstructionAddress(info, context), signal};
    if (RunFilter(record, context, signal) == kExceptionContinueExecution) {
        gEndingSignal.store(0);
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
        RunFilter(record, nullptr, SIGABRT);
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

void SetFilterTimeLimit(unsigned seconds) { gFilterSecondsAllowed.store(seconds > 0 ? seconds : 1); }

ExceptionFilter SetUnhandledExceptionFilter(ExceptionFilter filter) {
    const ExceptionFilter previous = gFilter.exchange(filter);
    bool expected = false;
    if (gInstalled.compare_exchange_strong(expected, true)) Install();
    return previous;
}

}  // namespace platform::crash
