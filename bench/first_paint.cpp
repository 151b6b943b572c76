// The program as the start-up benchmark times it: the real window program,
// started as main() starts it (the graphical module loaded), which ends as
// soon as its main window paints for the first time.
#include "app/GraphicalPart.h"

int main(int argc, char* argv[]) { return RunGraphicalWindow(argc, argv, /*exitAtFirstPaint=*/true); }
