#pragma once
#include <iosfwd>
#include <string>

struct PrintOptions;

// The window and printing live in the graphical module, empleados-graphical.so
// (graphical/GraphicalEntry.h), loaded here only when one of them is asked
// for: the command line's other commands never load Qt Gui or Widgets, and
// start several times faster.
//
// The module is looked for by an absolute path from the program's own file:
// beside it (the build folder), then in the installed library folder
// (../lib/<arch>/empleados from the program's folder). Never through the
// library search path or the current folder.

// The window program, or, when the module cannot be loaded, 1 after saying
// why on standard error.
int RunGraphicalWindow(int argc, char** argv, bool exitAtFirstPaint = false);

// `empleados imprimir` through the module; as above when it cannot be loaded.
int RunGraphicalImprimir(const std::string& dataFile, const PrintOptions& options, std::ostream& err);
