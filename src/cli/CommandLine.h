#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// The program started with arguments: a command of the command line instead
// of the window. `args` are the arguments after the program's name. Returns
// the exit status: 0 done, 1 failed, 2 a command line that is not ours (the
// usage goes to `err`).
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// "empleados 1.0.0".
std::string VersionText();
