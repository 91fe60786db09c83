/*
 * Records the first SIGINT or SIGTERM in an atomic flag that ordinary code polls.
 */
#include "interrupt.h"

#include <atomic>
#include <csignal>

#include <signal.h>

namespace word2tool {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");
std::atomic<int> gSignal{0};

extern "C" void OnSignal(int signo) {
    int none = 0;
    // Only a 0 is replaced, so a SIGTERM after a SIGINT leaves SIGINT recorded.
    gSignal.compare_exchange_strong(none, signo);
}

void Install(int signo) {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(signo, &action, nullptr);
}

}  // namespace

void InstallInterruptHandlers() {
    Install(SIGINT);
    Install(SIGTERM);
}

bool InterruptRequested() { return gSignal.load() != 0; }

int InterruptSignal() { return gSignal.load(); }

}  // namespace word2tool
