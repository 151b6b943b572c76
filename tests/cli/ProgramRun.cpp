/*
 * Starts a program with posix_spawn and waits for it to end. The descriptors become file actions
 * that the child carries out in the order given, before the program itself starts, so the caller's
 * own descriptors stay as they are. A failed spawn and an end by signal both come back as -1, so a
 * caller cannot tell them apart.
 */
#include "ProgramRun.h"
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int RunProcess(const std::vector<std::string>& argv, const std::vector<Redirection>& descriptors) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const Redirection& d : descriptors) {
        switch (d.how) {
            case Redirection::How::Closed: posix_spawn_file_actions_addclose(&actions, d.fd); break;
            case Redirection::How::Append:
                posix_spawn_file_actions_addopen(&actions, d.fd, d.path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
                break;
            case Redirection::How::Read:
                posix_spawn_file_actions_addopen(&actions, d.fd, d.path.c_str(), O_RDONLY, 0);
                break;
        }
    }
    std::vector<char*> args;
    // The pointers borrow argv's strings, which outlive the spawn.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
