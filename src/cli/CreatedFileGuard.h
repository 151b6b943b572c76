#pragma once
#include <csignal>
#include <string>

// While it lives, a data file that this command has just created, and has
// not yet started to fill, is removed if the command is interrupted by a
// signal that ends it (Ctrl+C, a hang-up, a termination, a write to a pipe
// nobody reads): an import cut off before it added anything leaves no empty
// data file where there was none. The signal then ends the command as it
// would have. One at a time.
class CreatedFileGuard {
public:
    explicit CreatedFileGuard(const std::string& path);
    ~CreatedFileGuard();
    CreatedFileGuard(const CreatedFileGuard&) = delete;
    CreatedFileGuard& operator=(const CreatedFileGuard&) = delete;
    // The file is being filled: from now on its journal protects it.
    void Release();

private:
    bool active_ = false;
};

// Holds back the signals a CreatedFileGuard handles for as long as it lives
// (they are delivered when it ends), so that the file is created and its
// guard installed as one step.
class GuardedSignalsHeld {
public:
    GuardedSignalsHeld();
    ~GuardedSignalsHeld();
    GuardedSignalsHeld(const GuardedSignalsHeld&) = delete;
    GuardedSignalsHeld& operator=(const GuardedSignalsHeld&) = delete;

private:
    sigset_t previous_;
};
