#include <iostream>
#include <string>
#include <vector>
#include "app/GraphicalPart.h"
#include "app/StandardDescriptors.h"
#include "cli/CommandLine.h"

int main(int argc, char* argv[]) {
    // Before any file is opened: a data file must never become standard
    // output or error (see StandardDescriptors.h).
    if (!KeepStandardDescriptorsTaken()) return 1;
    // With arguments the program is a command-line tool on the same data
    // layer: no window, and no display needed. Only the window and
    // `imprimir` load the graphical part.
    if (argc > 1)
        return RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                              RunGraphicalImprimir);
    return RunGraphicalWindow(argc, argv);
}
