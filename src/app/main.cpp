#include <iostream>
#include <string>
#include <vector>
#include "cli/CommandLine.h"
#include "platform/HeapTuning.h"
#include "platform/StandardDescriptors.h"
#include "ui/Startup.h"

int main(int argc, char* argv[]) {
    // Before any file is opened: a data file must never become standard
    // output or error (see StandardDescriptors.h).
    if (!KeepStandardDescriptorsTaken()) return 1;
    // Printing a long listing allocates and frees a page's buffers again and
    // again: the allocator keeps them for the next page (see HeapTuning.cpp).
    KeepHeapBetweenPrintedPages();
    // With arguments the program is a command-line tool on the same data and
    // print layers: no window, and no display needed.
    if (argc > 1) return RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    return RunWindowProgram(argc, argv);
}
