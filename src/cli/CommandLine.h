#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

struct PrintOptions;

// `imprimir`, given by whoever runs the command line: it needs the print
// layer, which the program loads only for it (app/GraphicalPart.h).
using PrintingCommand = std::function<int(const std::string& dataFile, const PrintOptions&, std::ostream& err)>;

// The program started with arguments: a command of the command line instead
// of the window. `args` are the arguments after the program's name. Returns
// the exit status: 0 done, 1 failed, 2 a command line that is not ours (the
// usage goes to `err`). Without `imprimir`, that command fails (exit 1).
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const PrintingCommand& imprimir = {});

// "empleados 1.0.0".
std::string VersionText();
