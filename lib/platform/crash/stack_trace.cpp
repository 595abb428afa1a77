// The calling thread's stack, unwound with the C++ run-time's unwinder, and
// symbol and line look-ups through GCC's libbacktrace, which reads the
// program's own symbol tables and debugging information and takes its memory
// straight from the system, never from a heap the crash may have left broken.

#include <backtrace.h>
#include <cxxabi.h>
#include <unwind.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/crash/crash.h"

namespace platform::crash {
namespace {

std::atomic<backtrace_state*> gState{nullptr};

// Failures only mean "not known"; the callers test the results.
void IgnoreError(void*, const char*, int) {}

backtrace_state* State() {
    InitializeSymbols();
    return gState.load();
}

struct Unwinding {
    void** frames;
    uint32_t capacity;
    uint32_t count;
    uint32_t skip;
};

_Unwind_Reason_Code TakeFrame(_Unwind_Context* context, void* argument) {
    auto& unwinding = *static_cast<Unwinding*>(argument);
    int beforeInstruction = 0;
    uintptr_t address = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (address == 0) return _URC_END_OF_STACK;
    // A return address points after its call; a signal frame's address is
    // the faulting instruction itself.
    if (!beforeInstruction) --address;
    if (unwinding.skip > 0) {
        --unwinding.skip;
        return _URC_NO_REASON;
    }
    if (unwinding.count == unwinding.capacity) return _URC_END_OF_STACK;
    unwinding.frames[unwinding.count++] = reinterpret_cast<void*>(address);
    return _URC_NO_REASON;
}

struct SymbolSearch {
    Symbol* symbol;
    int64_t* displacement;
    const void* address;
    bool found;
};

void CopyName(const char* name, char* out, size_t size) {
    int status = -1;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const char* text = status == 0 && demangled != nullptr ? demangled : name;
    const size_t length = std::min(std::strlen(text), size - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
    std::free(demangled);
}

void TakeSymbol(void* argument, uintptr_t, const char* name, uintptr_t start, uintptr_t) {
    auto& search = *static_cast<SymbolSearch*>(argument);
    if (name == nullptr) return;
    search.found = true;
    search.symbol->address = start;
    CopyName(name, search.symbol->name, sizeof search.symbol->name);
    if (search.displacement) {
        *search.displacement = static_cast<int64_t>(reinterpret_cast<uintptr_t>(search.address) - start);
    }
}

struct LineSearch {
    SourceLine* line;
    bool found;
};

// Called innermost inlined function first; that one is the line of the address.
int TakeLine(void* argument, uintptr_t, const char* fileName, int lineNumber, const char*) {
    auto& search = *static_cast<LineSearch*>(argument);
    if (fileName == nullptr) return 0;
    search.line->fileName = fileName;
    search.line->lineNumber = static_cast<uint32_t>(lineNumber);
    search.found = true;
    return 1;
}

}  // namespace

bool InitializeSymbols() {
    if (gState.load() != nullptr) return true;
    // The state cannot be freed: one made by a thread that lost the race
    // stays unused.
    backtrace_state* state = backtrace_create_state(nullptr, 1, &IgnoreError, nullptr);
    if (state == nullptr) return false;
    backtrace_state* expected = nullptr;
    gState.compare_exchange_strong(expected, state);
    return true;
}

__attribute__((noinline)) uint32_t CaptureStackBackTrace(uint32_t skip, uint32_t count, void** frames) {
    if (frames == nullptr || count == 0) return 0;
    Unwinding unwinding{frames, count, 0, skip + 1};  // and this function's own frame
    _Unwind_Backtrace(&TakeFrame, &unwinding);
    return unwinding.count;
}

bool LookUpSymbol(const void* address, int64_t* displacement, Symbol* symbol) {
    backtrace_state* state = State();
    if (state == nullptr || symbol == nullptr) return false;
    SymbolSearch search{symbol, displacement, address, false};
    backtrace_syminfo(state, reinterpret_cast<uintptr_t>(address), &TakeSymbol, &IgnoreError, &search);
    return search.found;
}

bool LookUpSourceLine(const void* address, SourceLine* line) {
    backtrace_state* state = State();
    if (state == nullptr || line == nullptr) return false;
    LineSearch search{line, false};
    backtrace_pcinfo(state, reinterpret_cast<uintptr_t>(address), &TakeLine, &IgnoreError, &search);
    return search.found;
}

}  // namespace platform::crash
