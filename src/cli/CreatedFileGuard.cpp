#include "cli/CreatedFileGuard.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
// Filled before the handlers are installed and never changed while they
// are: all a handler may touch.
char createdPath[4096];
struct sigaction previous[sizeof Signals / sizeof Signals[0]];

void RemoveAndEnd(int signal) {
    // Only async-signal-safe calls here: unlink, sigaction, raise. The file
    // system's seam is not used: no test object may run inside a handler.
    ::unlink(createdPath);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

}  // namespace

CreatedFileGuard::CreatedFileGuard(const std::string& path) {
    if (path.size() >= sizeof createdPath) return;  // no such path can have been created
    std::memcpy(createdPath, path.c_str(), path.size() + 1);
    struct sigaction handler {};
    handler.sa_handler = RemoveAndEnd;
    sigemptyset(&handler.sa_mask);
    for (std::size_t i = 0; i < std::size(Signals); ++i) {
        sigaction(Signals[i], nullptr, &previous[i]);
        // A signal the caller ignores (nohup, a closed pipe ignored) stays ignored.
        if (previous[i].sa_handler == SIG_IGN) continue;
        sigaction(Signals[i], &handler, nullptr);
    }
    active_ = true;
}

CreatedFileGuard::~CreatedFileGuard() { Release(); }

void CreatedFileGuard::Release() {
    if (!active_) return;
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        if (previous[i].sa_handler != SIG_IGN) sigaction(Signals[i], &previous[i], nullptr);
    active_ = false;
}

GuardedSignalsHeld::GuardedSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : Signals) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &previous_);
}

GuardedSignalsHeld::~GuardedSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
