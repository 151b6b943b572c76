#pragma once
#include <string>
#include <vector>

// The built program (or any other) run as a process of its own, with its
// standard descriptors arranged before it starts, as a shell's redirections
// would: each one closed (`>&-`), or opened on a file (`>> FILE`).
struct Redirection {
    enum class How { Closed, Append, Read };
    int fd;
    How how;
    std::string path;  // Append and Read
};

// Runs `argv` (argv[0] the program's path) with `descriptors` arranged;
// returns its exit status, or -1 when it did not exit normally.
int RunProcess(const std::vector<std::string>& argv, const std::vector<Redirection>& descriptors);

// The program under test: the `empleados` of this build.
inline std::string ProgramPath() { return EMPLEADOS_BINARY; }
