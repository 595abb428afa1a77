#include "platform/os/signal.h"

#include <signal.h>

namespace platform::os {
namespace {

// Only lock-free atomics are safe inside a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);

std::atomic<std::atomic<bool>*> g_quitFlag{nullptr};

void OnTerminationSignal(int) {
    if (std::atomic<bool>* flag = g_quitFlag.load()) flag->store(true);
}

}  // namespace

bool RouteTerminationSignals(std::atomic<bool>* quitFlag) {
    if (quitFlag == nullptr) return false;
    g_quitFlag.store(quitFlag);
    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // One-shot: the handler goes back to the default action once it has run,
    // so the second signal ends the process. Interrupted calls restart.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

bool IgnoreFileSizeLimitSignal() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGXFSZ, &action, nullptr) == 0;
}

}  // namespace platform::os
